// Views, layouts and drawings read for export, and the links of converted objects to them.
#pragma once

#include "cadapi/qf.h"
#include "wfi.h"

extern "C" {

// A span of the object in the view inserted at position (1-based) on the view record, with
// the back link on the object record: 0 or a store failure.
int zqies0600_insert_span(WFI_ENTITY *record, WFI_ENTITY *view, int position, int colour, int font,
                          int width, double start, double end);
// The object recorded as erased in the view (descriptor 107 both ways): 0 or a store failure.
int XlfProcessErasuresRecord(WFI_ENTITY *view, WFI_ENTITY *record);
// The current-drawing flag of the drawing (0 current, else 1): 0 or the count's result.
int zqi_set_cur_dwg_flag(int part, const char *drawing_name, int *flag);
// Silhouette curves of the shown solid bodies in every view of the current layout: 0 or the
// first failing enquiry's result.
int create_silhouettes(void);

} // extern "C"
