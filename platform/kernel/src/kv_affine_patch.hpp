// B-surfaces that are flat parallelograms mapped affinely from their parameter plane, and the
// parameter-space curves of curves lying on them, written down without any search.
#pragma once

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <gp_Vec2d.hxx>
#include <gp_XYZ.hxx>

#include <functional>

namespace kv {

// The map (u, v) -> origin + u * du + v * dv of a surface that is one.
struct AffineMap {
    gp_XYZ origin, du, dv;
    // The Gram matrix of du and dv and its determinant, for the way back.
    double uu = 0, uv = 0, vv = 0, det = 0;
    // The parameters of the foot of p on the map's plane.
    gp_Pnt2d parameters(const gp_Pnt &p) const;
    // The change of parameters along a vector of the map's plane.
    gp_Vec2d parameters(const gp_Vec &w) const;
};

// Whether the surface (or the surface it trims) is a B-surface whose map is affine, and that
// map: not periodic, no weights or all weights equal, and every pole the image of its Greville
// point up to round-off. Such a surface is its map over its whole parameter range, whatever its
// degrees and knots, since its basis functions reproduce linear functions.
bool affine_map_of(const Handle(Geom_Surface) & surface, AffineMap &map);

// The parameter-space curve over [a, b] of a curve lying on an affine B-surface: a line's is a
// line of the parameter plane (a B-curve of degree 1, carrying the curve's own parameter), a
// B-curve's or Bezier curve's the curve through its mapped poles, a circle's or ellipse's the
// mapped conic where the map keeps it one. Checked against the curve as the other closed forms
// are and null unless it lies on it; deviation is set to the largest distance found between the
// surface along the result and the curve. Null too for any other surface or curve.
Handle(Geom2d_Curve) affine_pcurve(const Handle(Geom_Curve) & curve, double a, double b,
                                   const Handle(Geom_Surface) & surface, double &deviation);

// The largest distance from the patch of samples + 1 points of the curve's piece [a, b], ends
// included, each the distance to its foot, found by the map's 2 x 2 system (a foot beyond the
// border by round-off taken on it); false where a foot falls outside the patch's parameter
// range (the nearest point then lies elsewhere on its border).
bool affine_curve_gap(const AffineMap &map, const Handle(Geom_Surface) & surface,
                      const Handle(Geom_Curve) & curve, double a, double b, int samples,
                      double &gap);

// A bound from above of the distance from the patch of the curve's piece [a, b], from points
// whose convex hull holds the piece: a line's two ends, a B-curve's or Bezier curve's poles.
// Each point of the piece is a mix of those points, and the same mix of their nearest points of
// the patch lies on the patch (the map is affine and the parameter range convex), no farther
// from it than the largest of their distances: that largest is the bound. False for another
// kind of curve, for a piece reaching beyond the range of a B-curve or Bezier curve that is not
// periodic, or where a point's foot falls outside the patch's parameter range (the feet are
// taken as affine_curve_gap takes them).
bool affine_hull_gap(const AffineMap &map, const Handle(Geom_Surface) & surface,
                     const Handle(Geom_Curve) & curve, double a, double b, double &gap);

// The 3-D curve of a parameter-plane B-curve (or a trim of one) on a B-surface whose map is
// affine: the B-curve through the surface's points at its poles, weights and knots kept, over
// the parameter curve's range; null for another surface or curve, or for poles outside the
// surface's parameter range.
Handle(Geom_Curve)
    affine_curve_3d(const Handle(Geom2d_Curve) & c2, const Handle(Geom_Surface) & surface);

// The parameters of a pole of a curve lying on a surface whose map is affine (a plane's or an
// affine B-surface's): false to refuse the curve.
using PoleMap = std::function<bool(const gp_Pnt &, gp_Pnt2d &)>;

// The parameter-plane curve through the mapped poles of a B-curve or Bezier curve, weights,
// knots and parameter kept: the curve itself, the map being affine. Null for another kind of
// curve, or where a pole is refused.
Handle(Geom2d_Curve)
    curve_through_mapped_poles(const Handle(Geom_Curve) & c, const PoleMap &parameters_of);

} // namespace kv
