// Check-fault report (zqof_analyze_ferr, declared with the solid builder's interfaces) and the
// text of each body-check code.
#pragma once

extern "C" {

// The kernel's name for a body-check code; some texts depend on the class of the entity
// concerned (2003 surface, 5004 face). Unknown codes have the text of 13811.
const char *zqof_check_fault_text(int code, int entity_class);

} // extern "C"
