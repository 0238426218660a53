// The projection of a B-curve edge onto a B-surface in millimetres, in three steps: the numbers
// it reads from the edge, the projection of scaled copies made from them alone (on any thread,
// with an analysis that thread owns), and the curve, range, tolerance and flags it gives the
// edge. And the projections the builds of a body make ahead, on the pool's threads, for
// add_projected_pcurve to find.
#pragma once

#include "kv_model.hpp"

#include <gp_Pnt.hxx>

#include <cstdint>
#include <vector>

namespace kv {

// What a projection in millimetres reads of its edge: the curve, its range, and the points and
// tolerances of its vertices (first, then last; present false for a missing one).
struct ScaledInput {
    struct End {
        bool present = false;
        gp_Pnt point;
        double tolerance = 0;
    };
    Handle(Geom_Curve) curve;
    double first = 0, last = 0;
    End ends[2];
};

// What it leaves on the edge: the curve on the face over its range, the scaled copy's tolerance
// back in the kernel's lengths (the edge's is raised to it), and the copy's flags.
struct ScaledProjection {
    Handle(Geom2d_Curve) pcurve;
    double first = 0, last = 0;
    double tolerance = 0;
    bool same_parameter = false, same_range = false;
};

// The numbers of the forward edge; false unless its curve and the surface are B-splines or
// Bezier.
bool scaled_input(const TopoDS_Edge &fwd, const Handle(Geom_Surface) & surface, ScaledInput &in);

// The same numbers of any edge with a curve.
bool edge_input(const TopoDS_Edge &fwd, ScaledInput &in);

// Projects the scaled copy of the edge with the analysis of the surface's copy scaled to
// millimetres (made at the precision in millimetres); false when nothing came of it or the
// projection gave the copy another curve or range. Reads and changes nothing but its arguments
// and the analysis.
bool project_scaled(const ScaledInput &in, const Handle(ShapeAnalysis_Surface) & analysis,
                    double precision, ScaledProjection &out);

void give_scaled_projection(const TopoDS_Edge &fwd, const TopoDS_Face &F,
                            const ScaledProjection &p);

// The analysis of a new copy of the surface scaled to millimetres, for projections at the
// precision (in millimetres); a task's own, kept nowhere.
Handle(ShapeAnalysis_Surface) new_scaled_analysis(const Handle(Geom_Surface) & surface);

// An edge's curve on a face that a build of a body will ask add_projected_pcurve for, with the
// same edge, surface and seam flag (the face is made later, unlocated).
struct PcurveRequest {
    TopoDS_Edge edge;
    Handle(Geom_Surface) surface;
    bool seam = false;
};

// Begins on the pool's threads the projections that the requests would make for the first
// time, and keeps them for add_projected_pcurve while the body lives and is the one built: a
// request that asks for the projection of the same values is given it, in its turn, once,
// waiting for it where it is still being made. Those that failed are left to their requests.
// The first own requests are the calling build's: while it waits for one of them, it makes
// those of the others that no thread has begun.
void project_ahead(const std::vector<PcurveRequest> &requests, size_t own = SIZE_MAX);

// Begins the projections every face of the body will ask for (as at its first build of some
// faces), unless that was done for it; the builds that follow take them.
void project_body_ahead(int32_t body);

// True at the first asking for the body being built, false after.
bool first_look_ahead();

// How many projections made ahead for the body being built no request has taken yet, once all
// of them have been made.
size_t projections_ahead();

// How many projections made ahead requests have taken since the process started.
size_t projections_taken_ahead();

} // namespace kv
