// Body entry on import: a neutral B-rep body record goes by its body kind to the solid or the
// sheet builder, a failed solid falls back to sheets, and the outcome is reported.
#pragma once

struct WFI_ENTITY;

extern "C" {

// Always 0; *tag the CAD object made (solid body, sheet body or group of sheets), 0 when none.
int zqo2530(WFI_ENTITY *record, int *tag);
// A trimmed surface (710) from its base surface and boundary loops: 0, 1 for a base type that
// cannot be trimmed, or the status of the last step; *tag the CAD object, 0 or -99999.
int zqo0710(WFI_ENTITY *record, int *tag);
// 1 for the base surface types a trimmed surface may have.
int is_trim_base_type(int type);

} // extern "C"
