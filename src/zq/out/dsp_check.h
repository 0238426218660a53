// Whether objects of a CAD object type are displayable.
#pragma once

extern "C" {

// 1 when the CAD interface says objects of that type are displayable, else 0. No failure.
int dspchk(int type);

} // extern "C"
