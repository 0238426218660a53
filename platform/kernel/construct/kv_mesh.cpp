// The meshing library: the kernel's triangulations of faces (kv_construct.hpp), by the modelling
// library's incremental mesher.
#include "kv_construct.hpp"

#include <BRepMesh_IncrementalMesh.hxx>

namespace {

void mesh(const TopoDS_Shape &shape, double deflection, double angle)
{
    BRepMesh_IncrementalMesh made(shape, deflection, Standard_False, angle, Standard_False);
}

const kv::Meshing TABLE = {mesh};

} // namespace

extern "C" const kv::Meshing *kv_meshing(void) { return &TABLE; }
