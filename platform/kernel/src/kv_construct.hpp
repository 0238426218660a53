// The constructions that need the modelling library's primitive, sweep, feature and Boolean
// packages: solid primitives, prisms and revolutions, ruled faces and the division of a face by an
// edge. They live in a library of their own (libkvconstruct.so), loaded on the first call, so a
// run that never makes such a shape neither loads those packages nor resolves their symbols: they
// weigh some megabytes of mapped code and tables in every process that links them. The meshing
// package is loaded the same way, by a library of its own (libkvmesh.so): most bodies are
// checked without triangulating a face.
#pragma once

#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <functional>
#include <memory>

namespace kv {

// A shape with one face divided by an edge, and what became of each face of the shape given.
struct Division {
    TopoDS_Shape shape;
    std::function<const TopTools_ListOfShape &(const TopoDS_Shape &)> modified;
    std::shared_ptr<void> maker; // the algorithm the answers of modified come from
};

// The routines of the construction library. Each throws the modelling library's failures as
// the algorithm behind it does.
struct Constructions {
    // Divides face F of shape with E: by splitting the face along the edge, or where that fails
    // (an edge from pole to pole) by the general splitter. False when the face stays one piece.
    bool (*divide)(const TopoDS_Shape &shape, const TopoDS_Face &F, const TopoDS_Edge &E,
                   Division *out);
    // The ruled face between two edges (null when there is none).
    TopoDS_Face (*ruled_face)(const TopoDS_Edge &a, const TopoDS_Edge &b);
    // The profile swept along v, and about the axis by the angle; false when the sweep fails.
    bool (*prism)(const TopoDS_Shape &profile, const gp_Vec &v, TopoDS_Shape *out);
    bool (*revolution)(const TopoDS_Shape &profile, const gp_Ax1 &axis, double angle,
                       TopoDS_Shape *out);
    // Solid primitives.
    TopoDS_Shape (*cylinder)(const gp_Ax2 &frame, double radius, double height);
    TopoDS_Shape (*cone)(const gp_Ax2 &frame, double base_radius, double top_radius, double height);
    TopoDS_Shape (*sphere)(const gp_Pnt &centre, double radius);
    TopoDS_Shape (*box)(double x, double y, double z);
};

// The routine of the meshing library.
struct Meshing {
    // Triangulates the faces of the shape, each within the deflection and the angle, in this
    // thread; the triangulations stay on the faces. Throws the mesher's failures.
    void (*mesh)(const TopoDS_Shape &shape, double deflection, double angle);
};

// The routines of the construction and meshing libraries, each loaded on its first call; throw
// std::runtime_error saying why when the library cannot be loaded.
const Constructions &constructions();
const Meshing &meshing();

} // namespace kv

// The tables of the two libraries, the one name the kernel looks each up by.
extern "C" const kv::Constructions *kv_constructions(void);
extern "C" const kv::Meshing *kv_meshing(void);
