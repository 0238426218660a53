// The steps of one translation pair: opening the input (a STEP file read into a toolkit design,
// or a CAD part read into neutral part 1), the import passes or the export walk, and the output
// step (building CAD parts, or writing the STEP file).
#pragma once

#include <string>

// Splits an output name into directory (text before the last separator, "." when none), name
// (what follows, without its extension) and extension (without its dot, "" when none). The
// extension is only looked for after the last separator, so a dot in a directory name does not
// cut the path.
void split_output_name(const char *output, std::string &directory, std::string &name,
                       std::string *extension = nullptr);

extern "C" {

// Phase-0 work of a pair: 0 when the input is open.
int open_translation_input(char *output, char *input);
// Reads a STEP file into a new current toolkit design: 0 read, 1 bad file name (the extension
// must be ".step" or ".stp" in any case), 2 not readable, 3 no file name. Not quiet: the
// reader's switches and the import modules are set, the header is reported and a failure is
// reported with message 37108. The output name is not used.
int open_step_file(char *output, char *step_file, int quiet);
// The solids (manifold_solid_brep and its subtypes) of the STEP file the last import opened.
int step_file_solid_count(void);
// Messages 103 to 105 and 100 to 102 for the current design; 0.
int report_step_file_header(void);
// Reads the CAD part named by input into neutral part 1; 0 when read.
int read_cad_part_for_export(char *output, char *input);
// Phase-1 work once the direction is known: the import passes (direction 0) or the export
// walk; output is the address of the pair's output name. 0 when the pair can go on.
int run_translation_passes(char **output, int direction);
// Frees the instance maps and part lists of the import passes when the passes left them (a
// stopped or exhausted pair, the pre-STEP-file mode); called when the pair ends.
void release_pass_lists(void);
// The output step of a pair.
int run_chosen_direction(char *output);

// Presentation state around the two roads: the read design's layers renumbered before an
// import, the occurrence list and the colour, style and validation-unit caches emptied before
// an export.
void prepare_presentation_import(void);
void reset_presentation_caches(void);

// Deletes the toolkit design the pair read or made when the pair ends without the output step
// having taken it over (a failed or stopped pair).
void release_pair_design(void);

// The pre-STEP-file mode of the pair being translated (PRE_STEP_FILE not empty).
int run_pre_step_file_mode(void);

// Says with a numbered message that the pair cannot get past the named stage in this build;
// returns 1 (the pair's result).
int run_stage_not_available(const char *stage);

} // extern "C"
