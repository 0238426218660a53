// Validation property comparison of imported solids (zqof_validation_values, declared with the
// solid builder's interfaces) and the comparison report it prints.
#pragma once
#include "wfi.h"

extern "C" {

// Prints the file's values beside the body's (volume, area, centre x, y, z as the CAD interface
// gives them in units 3 (centimetres, printed as millimetres) or 1 (inches)), their differences
// and the verdicts. Bits of the result: 1 volume, 2 area, 4 centre beyond their criteria.
int zqof_validation_compare(const WFI_SOLID_VALIDATION *file, int units, const double body[5]);

} // extern "C"
