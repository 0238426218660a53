// The modelling library's shape checker run on one face, with its loops' self-crossing test
// left out where kept intersections settle it.
#pragma once

#include <BRepCheck_IndexedDataMapOfShapeResult.hxx>
#include <BRepCheck_Result.hxx>
#include <TopoDS_Face.hxx>

namespace kv {

// What the library's analyzer with geometric controls finds in a face and everything it is
// made of, result by result and status by status, made by the library's own per-shape checks
// in the analyzer's order. The one test skipped is a loop's self-crossing test where
// wire_cannot_cross shows it would find nothing (it runs first and, passing, adds nothing).
struct FaceAnalysis {
    TopoDS_Face face;
    BRepCheck_IndexedDataMapOfShapeResult results;

    explicit FaceAnalysis(const TopoDS_Face &f);
    // The result of the face or one of its sub-shapes (null for one it does not hold).
    Handle(BRepCheck_Result) Result(const TopoDS_Shape &s) const;
    // Whether the face is valid, as the analyzer says it.
    bool IsValid() const;
};

} // namespace kv
