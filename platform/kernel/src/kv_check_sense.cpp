// The body check's sense tests: whether a face's loops run the right way round it and whether a
// solid is inside out. Each needs only which side of zero an area or a volume lies; quick
// integrals decide where their value stands clear of its error, the full integration elsewhere.
#include "kv_face_integral.hpp"
#include "kv_pool.hpp"
#include "kv_worked_ahead.hpp"

#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kv {

// How far from a quick value the full integration's may lie: the quick value's error estimate
// four times over, and a twentieth of what cancelled on the way (the full integration takes a
// fixed number of points, and is a few parts in a thousand out on some B-surfaces).
double quick_margin(const QuickIntegral &q) { return 4 * q.error + 0.05 * q.content; }

namespace {

// Faces enclosing no more area than this (a square of the check's resolution) enclose none.
constexpr double ZERO_AREA = 1e-16;

// The full integration of a face's area.
double full_area(const TopoDS_Shape &face)
{
    GProp_GProps g;
    BRepGProp::SurfaceProperties(face, g);
    return g.Mass();
}

// The verdict on a face from the areas of its loops: the outer loop alone encloses a positive
// area, each hole a negative one, and together they enclose some. Which loop is outer is not
// told by the loops' order (a face read from a file that marks no outer bound lists its holes
// first as readily as last): it is the loop enclosing the largest area.
bool loop_areas_bad(const std::vector<double> &area)
{
    size_t outer = 0;
    for (size_t i = 1; i < area.size(); i++)
        if (std::abs(area[i]) > std::abs(area[outer])) outer = i;
    double total = 0;
    for (double a : area) total += a;
    for (size_t i = 0; i < area.size(); i++)
        if (i == outer ? area[i] < 0 : area[i] > 0) return true;
    return total <= ZERO_AREA;
}

// The verdict from quick integrals of each loop, or -1 where one of the comparisons it rests on
// (each loop's sign, which loop is largest, the total against no area) is too close to tell.
int quick_loops_verdict(const TopoDS_Face &base, const std::vector<TopoDS_Wire> &wires)
{
    // A loop alone is integrated on the face's own surface, where the face's curves lie.
    if (!base.Location().IsIdentity()) return -1;
    std::vector<double> area, within;
    double total = 0, total_within = 0;
    for (const TopoDS_Wire &w : wires) {
        QuickIntegral q;
        if (!quick_face_integral(base, w, false, gp_XYZ(), q)) return -1;
        area.push_back(q.value);
        within.push_back(quick_margin(q));
        total += q.value;
        total_within += quick_margin(q);
        if (std::abs(q.value) <= quick_margin(q)) return -1;
    }
    size_t outer = 0;
    for (size_t i = 1; i < area.size(); i++)
        if (std::abs(area[i]) > std::abs(area[outer])) outer = i;
    for (size_t i = 0; i < area.size(); i++)
        if (i != outer && std::abs(area[outer]) - within[outer] <= std::abs(area[i]) + within[i])
            return -1;
    if (std::abs(total - ZERO_AREA) <= total_within) return -1;
    return loop_areas_bad(area);
}

// The same verdict from the full integration of each loop as a face of its own.
bool full_loops_verdict(const TopoDS_Face &base, const std::vector<TopoDS_Wire> &wires)
{
    BRep_Builder B;
    std::vector<double> area;
    for (const TopoDS_Wire &w : wires) {
        TopoDS_Face one;
        B.MakeFace(one, BRep_Tool::Surface(base), BRep_Tool::Tolerance(base));
        B.Add(one, w);
        area.push_back(full_area(one));
    }
    return loop_areas_bad(area);
}

// Whether every shell of the shape is closed and its faces agree in orientation: each edge
// that is not degenerate is used once each way round.
bool shells_closed(const TopoDS_Shape &shape)
{
    if (TopExp_Explorer(shape, TopAbs_FACE, TopAbs_SHELL).More()) return false;
    for (TopExp_Explorer sx(shape, TopAbs_SHELL); sx.More(); sx.Next()) {
        std::unordered_map<const TopoDS_TShape *, std::pair<int, int>> uses;
        for (TopExp_Explorer ex(sx.Current(), TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopoDS_Edge &e = TopoDS::Edge(ex.Current());
            if (BRep_Tool::Degenerated(e)) continue;
            auto &u = uses[e.TShape().get()];
            if (e.Orientation() == TopAbs_FORWARD)
                u.first++;
            else if (e.Orientation() == TopAbs_REVERSED)
                u.second++;
            else
                return false;
        }
        for (auto &[edge, u] : uses)
            if (u.first != 1 || u.second != 1) return false;
    }
    return true;
}

// The mean of the shape's vertices (each counted at every use).
gp_XYZ vertex_mean(const TopoDS_Shape &shape)
{
    gp_XYZ sum(0, 0, 0);
    int n = 0;
    for (TopExp_Explorer vx(shape, TopAbs_VERTEX); vx.More(); vx.Next(), n++)
        sum += BRep_Tool::Pnt(TopoDS::Vertex(vx.Current())).XYZ();
    return n ? sum / n : sum;
}

// The sign of a solid's volume from quick integrals over its faces of the cones from a point
// amid its vertices: 1 negative, 0 positive, -1 too close to tell. Only closed shells are
// taken, whose volume does not hang on the point the cones are from.
// The integrals kept from the same centre are taken for faces placed by no location, which are
// the faces' own objects as the loops test integrated them. With estimate, faces with moments are
// taken from them: the verdict stands where the sums would settle it however far within their
// bounds the integrals of those faces lie, and else they are integrated.
int quick_inside_out(const TopoDS_Shape &solid, const FaceVolumes *volumes, bool estimate)
{
    if (!shells_closed(solid)) return -1;
    const gp_XYZ centre = vertex_mean(solid);
    if (volumes && !(volumes->started && volumes->centre.X() == centre.X() &&
                     volumes->centre.Y() == centre.Y() && volumes->centre.Z() == centre.Z()))
        volumes = nullptr;
    double total = 0, within = 0, total_off = 0, within_off = 0, magnitude = 0;
    bool estimated = false;
    for (TopExp_Explorer fx(solid, TopAbs_FACE); fx.More(); fx.Next()) {
        const TopoDS_Face &face = TopoDS::Face(fx.Current());
        TopoDS_Face base = face;
        base.Orientation(TopAbs_FORWARD);
        const FaceVolumes::Kept *kept = nullptr;
        const FaceMoments *moments = nullptr;
        if (volumes && face.Location().IsIdentity()) {
            if (auto at = volumes->faces.find(face.TShape().get()); at != volumes->faces.end())
                kept = &at->second;
            else if (auto m = volumes->moments.find(face.TShape().get());
                     estimate && m != volumes->moments.end())
                moments = m->second.get();
        }
        QuickIntegral q, off;
        if (kept) {
            if (!kept->ok) return -1;
            q = kept->q;
        } else if (moments && volume_from_moments(*moments, centre, q, off)) {
            estimated = true;
            total_off += off.value;
            within_off +=
                quick_margin(off); // how far the margin may move with off's error and content
        } else if (!quick_face_integral(base, base, true, centre, q))
            return -1;
        total += face.Orientation() == TopAbs_REVERSED ? -q.value : q.value;
        within += quick_margin(q);
        magnitude += std::abs(q.value);
    }
    if (estimated) {
        // The sums over the faces round too, in the same order.
        total_off += MOMENT_SLACK * magnitude;
        within_off += MOMENT_SLACK * within;
        if (std::abs(total) - total_off > within + within_off) return total < 0;
        if (std::abs(total) + total_off < within - within_off) return -1;
        return quick_inside_out(solid, volumes, false);
    }
    if (!(std::abs(total) > within)) return -1;
    return total < 0;
}

} // namespace

void start_face_volumes(FaceVolumes &volumes, const TopoDS_Shape &solid)
{
    volumes.faces.clear();
    volumes.centre = vertex_mean(solid);
    volumes.started = true;
}

namespace {

// A face's loops as the verdict takes them: the face FORWARD, its wires, and whether its area is
// integrated as a whole (it has a seam, or one loop at most) rather than loop by loop.
struct Loops {
    TopoDS_Face base;
    std::vector<TopoDS_Wire> wires;
    bool whole = false;
};

Loops loops_of(const TopoDS_Face &face)
{
    Loops l;
    l.base = face;
    l.base.Orientation(TopAbs_FORWARD);
    for (TopExp_Explorer wx(l.base, TopAbs_WIRE); wx.More(); wx.Next())
        l.wires.push_back(TopoDS::Wire(wx.Current()));
    bool seam = false;
    for (TopExp_Explorer ex(l.base, TopAbs_EDGE); ex.More(); ex.Next())
        seam |= BRep_Tool::IsClosed(TopoDS::Edge(ex.Current()), l.base);
    l.whole = seam || l.wires.size() < 2;
    return l;
}

// A volume integral the loops verdict made, to be kept for the sense test.
struct MadeVolume {
    bool made = false;
    FaceVolumes::Kept kept;
};

// The loops verdict from quick integrals, or -1 where the full integration must decide. With
// centre (the volumes kept from it), the face's volume integral from it is made from the same
// points where its area is integrated as a whole, and with moments (and no centre) its moments.
// Reads the face and nothing else.
int quick_loops_bad(const TopoDS_Face &face, const Loops &l, const gp_XYZ *centre,
                    MadeVolume &volume, FaceMoments *moments)
{
    if (!l.whole) return quick_loops_verdict(l.base, l.wires);
    // A face that encloses no area is as broken as one whose loops run backwards. Where the
    // solid's sense test will integrate the same face, its volume comes from the same points.
    QuickIntegral q;
    bool ok;
    if ((centre || moments) && face.Location().IsIdentity()) {
        QuickBoth both;
        quick_face_integrals(l.base, l.base, centre, both, centre ? nullptr : moments);
        if (centre) volume = MadeVolume{true, FaceVolumes::Kept{both.volume, both.volume_ok}};
        q = both.area;
        ok = both.area_ok;
    } else
        ok = quick_face_integral(l.base, l.base, false, gp_XYZ(), q);
    if (ok && std::abs(q.value - ZERO_AREA) > quick_margin(q)) return q.value <= ZERO_AREA;
    return -1;
}

// The verdict from the full integration, where the quick integrals could not give it.
bool full_loops_bad(const Loops &l)
{
    return l.whole ? full_area(l.base) <= ZERO_AREA : full_loops_verdict(l.base, l.wires);
}

// The quick verdicts worked out ahead, by face, while a LoopsAhead is held.
struct Ahead {
    TopoDS_Face face;
    bool keep = false; // made with volumes from centre
    gp_XYZ centre;
    bool done = false; // the task ended without a failure
    int verdict = -1;
    MadeVolume volume;
};

using VerdictsAhead = std::unordered_map<const TopoDS_TShape *, Ahead>;

// The verdicts of the LoopsAhead held now.
WorkedAhead<VerdictsAhead> ahead;

bool same_point(const gp_XYZ &a, const gp_XYZ &b)
{
    return a.X() == b.X() && a.Y() == b.Y() && a.Z() == b.Z();
}

} // namespace

struct LoopsAhead::Held {
    VerdictsAhead by_face;
};

LoopsAhead::LoopsAhead(const std::vector<TopoDS_Face> &faces, const FaceVolumes *volumes)
{
    if (ahead.busy() || faces.size() < 2 || pool_threads() < 2) return;
    const bool keep = volumes && volumes->started;
    std::vector<Ahead> work;
    for (const TopoDS_Face &f : faces) {
        TopoDS_Face base = f;
        base.Orientation(TopAbs_FORWARD);
        if (!f.IsNull() && integrals_threadable(base))
            work.push_back(Ahead{f, keep, keep ? volumes->centre : gp_XYZ(), false, -1, {}});
    }
    if (work.size() < 2) return;
    parallel_for(work.size(), [&](size_t i) {
        Ahead &a = work[i];
        try {
            a.verdict = quick_loops_bad(a.face, loops_of(a.face), a.keep ? &a.centre : nullptr,
                                        a.volume, nullptr);
            a.done = true;
        } catch (...) {
            // The call itself integrates the face again, and fails as it fails.
        }
    });
    held = std::make_unique<Held>();
    for (Ahead &a : work)
        if (a.done) held->by_face.emplace(a.face.TShape().get(), std::move(a));
    ahead.start(held->by_face);
}

LoopsAhead::~LoopsAhead() { ahead.end(held ? &held->by_face : nullptr); }

size_t LoopsAhead::taken() const { return ahead.taken_from(held ? &held->by_face : nullptr); }

bool loops_bad(const TopoDS_Face &face, bool *quick, FaceVolumes *volumes, FaceMoments *moments)
{
    if (quick) *quick = true;
    if (moments) *moments = FaceMoments();
    const bool keep = volumes && volumes->started;
    MadeVolume volume;
    int verdict = -1;
    bool worked = false;
    // A verdict worked out ahead is taken where it was made as this call makes it.
    if (!moments)
        if (const Ahead *a = ahead.take(face.TShape().get(), [&](const Ahead &made) {
                return made.face.IsEqual(face) && made.keep == keep &&
                       (!keep || same_point(made.centre, volumes->centre));
            })) {
            verdict = a->verdict;
            volume = a->volume;
            worked = true;
        }
    std::optional<Loops> loops;
    if (!worked) {
        loops = loops_of(face);
        verdict = quick_loops_bad(face, *loops, keep ? &volumes->centre : nullptr, volume, moments);
    }
    if (volume.made) volumes->faces[face.TShape().get()] = volume.kept;
    if (verdict >= 0) return verdict;
    if (quick) *quick = false;
    if (!loops) loops = loops_of(face);
    return full_loops_bad(*loops);
}

bool solid_inside_out(const TopoDS_Shape &solid, bool *quick, const FaceVolumes *volumes)
{
    int verdict = quick_inside_out(solid, volumes, true);
    if (quick) *quick = verdict >= 0;
    if (verdict >= 0) return verdict;
    GProp_GProps g;
    BRepGProp::VolumeProperties(solid, g);
    return g.Mass() < 0;
}

} // namespace kv
