// The back end of an import: every neutral part built as a CAD part, the extra parts (one per
// component part file) first, the main part last under the output name.
#pragma once

extern "C" {

// The result of building the main part (0 when it was saved).
int build_cad_parts(char *output);
// Builds the extra parts that hold entities, by level and then index; 0.
int build_parts_by_level(void);
// Opens (or creates from the seed part), fills, sews, saves and reports one CAD part: 0 when
// saved, else the status of the open or the save. A part that cannot be opened is left unbuilt
// and nothing is saved for it.
int build_cad_part_from_neutral(int part, const char *name);
// The callback of the sewing run: message 37176 "Retry ".
void sew_retry_message(void);

} // extern "C"
