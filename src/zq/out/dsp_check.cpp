// The display check of CAD object types: what the CAD interface answers, taken as a byte. This
// is the whole of it; the boundary-curve fix-ups beside it come with their own module.
#include "dsp_check.h"

#include "cadapi/qf.h"

extern "C" int dspchk(int type)
{
    logical displayable = 0;
    if (QF_OBJ_is_type_displayable(type, &displayable) != 0) return 0;
    return (unsigned char)displayable ? 1 : 0;
}
