// Quick integrals over faces, with an estimate of their error, for the signs the body check needs.
#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_XYZ.hxx>

#include <cstddef>

namespace kv {

// An integral with an estimate of its error and the sum of the magnitudes of its terms (how
// much cancelled on the way).
struct QuickIntegral {
    double value = 0, error = 0, content = 0;
};

// The integral over the face, taken FORWARD, within the edges of from (the face or one of its
// wires): of its area element, or with volume of the volume element from centre. False where it
// cannot be taken this way.
bool quick_face_integral(const TopoDS_Face &face, const TopoDS_Shape &from, bool volume,
                         const gp_XYZ &centre, QuickIntegral &out);

// The span caches one integral over a B-surface holds at most at once, and the most any has
// held since the process started.
constexpr size_t SPAN_CACHES_CAP = 1024;
size_t most_span_caches_held();

// How far from a quick value the full integration's may lie.
double quick_margin(const QuickIntegral &q);

// Whether the loops of a face run the wrong way round it, or enclose no area. With quick, tells
// whether the quick integrals settled it without the full integration.
bool loops_bad(const TopoDS_Face &face, bool *quick = nullptr);

// Whether a solid's volume comes out negative, told the same way.
bool solid_inside_out(const TopoDS_Shape &solid, bool *quick = nullptr);

} // namespace kv
