// Quick integrals over faces, with an estimate of their error, for the signs the body check needs.
#pragma once

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_TShape.hxx>
#include <gp_XYZ.hxx>

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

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

// What a face's volume integral from any centre is made of, taken while its area is integrated
// from the same points, about a point c0 of the face: at each point of the boundary, for each of
// the two rules, the weight and dv of its term, the integrals along u of (P - c0) . N / 3 and of
// N / 3, and of the magnitudes of what they sum.
struct FaceMoments {
    bool ok = false;
    gp_XYZ c0;
    double gap_uses = 0; // what the largest integral along u counts for in the error
    struct Point {
        double w, dv, g, h[3], mag, nmag;
    };
    std::vector<Point> points[2]; // of the low rule, of the high one
};

// How far apart two computations of the same sums in floating point may come out, as a part of
// the magnitudes summed: far above what rounding makes of the sums taken here (some 1e-14 for a
// million terms), far below the integrals' margins.
constexpr double MOMENT_SLACK = 1e-9;

// The volume integral from centre as quick_face_integral would give it, computed from the moments
// of the face, with how far each of its value, error and content may lie from that one's. False
// where the moments cannot give it.
bool volume_from_moments(const FaceMoments &moments, const gp_XYZ &centre, QuickIntegral &q,
                         QuickIntegral &off);

// The area integral and the volume integral from centre (or the moments, without a centre) of
// the face within the edges of from, from the same points: each the same as quick_face_integral
// gives it, with whether it gives it.
struct QuickBoth {
    QuickIntegral area, volume;
    bool area_ok = false, volume_ok = false;
};
void quick_face_integrals(const TopoDS_Face &face, const TopoDS_Shape &from, const gp_XYZ *centre,
                          QuickBoth &out, FaceMoments *moments = nullptr);

// The volume integrals of a solid's faces made while their loops were judged, for the solid's
// sense test: the faces' surfaces are evaluated once for both. They are of the faces of one
// shape as built (its faces' own objects, placed by no location), from the mean of its vertices;
// moments stand for the faces whose loops were judged on a face with the same words alone.
struct FaceVolumes {
    bool started = false;
    gp_XYZ centre;
    struct Kept {
        QuickIntegral q;
        bool ok;
    };
    std::unordered_map<const TopoDS_TShape *, Kept> faces;
    std::unordered_map<const TopoDS_TShape *, std::shared_ptr<const FaceMoments>> moments;
};

// The volume integrals of solid's faces are kept in volumes from here on, from the solid's centre.
void start_face_volumes(FaceVolumes &volumes, const TopoDS_Shape &solid);

// The span caches one integral over a B-surface holds at most at once, and the most any has
// held since the process started.
constexpr size_t SPAN_CACHES_CAP = 1024;
size_t most_span_caches_held();

// Whether a surface or a curve (of space or of the parameter plane) keeps no mutable state of
// its own, so that it may be evaluated on several threads at once (not null).
bool stateless(Handle(Geom_Surface) s);
bool stateless(Handle(Geom_Curve) c);
bool stateless(Handle(Geom2d_Curve) c);

// Whether the quick integrals of the face may be taken on several threads at once: its surface
// and its edges' curves on it hold no mutable state, and those curves are stored on the face
// (none is projected and kept on asking).
bool integrals_threadable(const TopoDS_Face &face);

// How far from a quick value the full integration's may lie; given the bounds by which an
// integral's error and content may move, how far that margin may move.
double quick_margin(const QuickIntegral &q);

// Whether the loops of a face run the wrong way round it, or enclose no area. With quick, tells
// whether the quick integrals settled it without the full integration. With volumes (started on
// the solid the face is of), the face's volume integral is kept there where its loops are
// integrated as a whole.
// With moments, the moments of a face whose loops are integrated as a whole (else not ok).
bool loops_bad(const TopoDS_Face &face, bool *quick = nullptr, FaceVolumes *volumes = nullptr,
               FaceMoments *moments = nullptr);

// The loops verdicts of faces worked out ahead on the kernel's threads, for the calls of
// loops_bad on them that follow while this is held, made with volumes as it is now (null for
// none) and without moments: such a call takes its face's quick integrals from here, and does
// with them all it would do with its own (the volume integral kept, the full integration where
// they do not settle it). Faces whose integrals may not be taken on several threads are left to
// their calls, as are the faces of a call asked otherwise. One is held at a time; another made
// while it is held works nothing out.
class LoopsAhead {
public:
    LoopsAhead(const std::vector<TopoDS_Face> &faces, const FaceVolumes *volumes);
    ~LoopsAhead();
    LoopsAhead(const LoopsAhead &) = delete;
    LoopsAhead &operator=(const LoopsAhead &) = delete;

    // How many calls have taken their verdict from here so far.
    size_t taken() const;

private:
    struct Held;
    std::unique_ptr<Held> held;
};

// Whether a solid's volume comes out negative, told the same way; the volume integrals of its
// faces kept in volumes (started on this solid) are taken from there.
bool solid_inside_out(const TopoDS_Shape &solid, bool *quick = nullptr,
                      const FaceVolumes *volumes = nullptr);

} // namespace kv
