// The face kinds of the CAD interface by the kernel class of the face's surface.
#pragma once

namespace cad {

// QF_MODL_*_FACE of a surface class (an offset surface: QF_MODL_OFFSET_FACE; an unknown class:
// QF_MODL_INVALID_FACE).
int face_kind_of_class(int cls);

} // namespace cad
