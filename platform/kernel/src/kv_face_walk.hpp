// The boundary of a face as the face-face bounds walk it: its edges' 3-D curves and its vertices.
#pragma once

#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

namespace kv {

// Calls on_edge(E, curve, first, last) for each edge of the face but the degenerate ones, then
// on_vertex(V) for each vertex, each once; false as soon as a call gives false or an edge has no
// 3-D curve.
template <class OnEdge, class OnVertex>
bool walk_boundary(const TopoDS_Face &F, OnEdge on_edge, OnVertex on_vertex)
{
    TopTools_IndexedMapOfShape edges, vertices;
    TopExp::MapShapes(F, TopAbs_EDGE, edges);
    TopExp::MapShapes(F, TopAbs_VERTEX, vertices);
    for (int i = 1; i <= edges.Extent(); i++) {
        const TopoDS_Edge &E = TopoDS::Edge(edges(i));
        if (BRep_Tool::Degenerated(E)) continue;
        double f, l;
        Handle(Geom_Curve) c = BRep_Tool::Curve(E, f, l);
        if (c.IsNull() || !on_edge(E, c, f, l)) return false;
    }
    for (int i = 1; i <= vertices.Extent(); i++)
        if (!on_vertex(TopoDS::Vertex(vertices(i)))) return false;
    return true;
}

} // namespace kv
