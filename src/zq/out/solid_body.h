// Solid body building: one neutral B-rep body record becomes one kernel body, built from its
// topology lists in one call, with the kernel geometry of every face, edge and vertex, names and
// colours as kernel attributes, then corrected (or only checked), and made a CAD body whose
// faces and edges carry the names. The outcome is counted in the solid statistics.
#pragma once
#include <stdint.h>

struct WFI_ENTITY;
struct WFI_LIST;

extern "C" {

// solid kind 1 and 2 build a kernel sheet body, 3 and 4 a solid; status bits 2 mark a record
// used only by others. *tag the CAD body (0 when none); *faults 1 when the final check left
// faults. Result: 0, a topology state or kernel failure code, 1 when the kernel lists were not
// made, 914 when the CAD body was not created.
int zqofsolidbody(WFI_ENTITY *record, int solid_kind, int status, WFI_LIST *types, WFI_LIST *labels,
                  WFI_LIST *children, WFI_LIST *entities, int *tag, int *faults);
// 1 when SOLID_CORRECTION is missing or chooses "Tolerant Modelling", else 0.
int get_solid_correction(void);

} // extern "C"
