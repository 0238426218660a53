// Projections onto a surface run with one analysis kept for the surface and precision. A kept
// analysis has searched the surface before, for other edges: every parameter-space curve it gives
// must be, bit for bit, the one a projection with a new analysis of its own gives. Projections
// in millimetres made ahead, on threads, must leave on every edge what its own request would.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <ShapeFix_Edge.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax3.hxx>
#include <gtest/gtest.h>

#include "kernel_fixtures.hpp"
#include "kv_pcurve_scaled.hpp"
#include "kv_pool.hpp"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// A bicubic-like patch over [0, 1] x [0, 1] of the given size with a bump, optionally rational, or
// with a crease along u = 0.5 (a knot of full multiplicity, where the patch bends).
Handle(Geom_BSplineSurface) patch(double size, bool rational, bool creased)
{
    const int nu = creased ? 5 : 4, nv = 4;
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int i = 1; i <= nu; ++i)
        for (int j = 1; j <= nv; ++j) {
            const double x = double(i - 1) / (nu - 1), y = double(j - 1) / (nv - 1);
            double z = 0.3 * std::sin(2.1 * x + 0.4) * std::cos(1.7 * y - 0.2);
            if (creased && i == 3) z += 0.25;
            poles(i, j) = gp_Pnt(x * size, y * size, z * size);
            weights(i, j) = rational ? 1.0 + 0.4 * std::sin(1.3 * i + 0.7 * j) : 1.0;
        }
    TColStd_Array1OfReal vk(1, 2);
    TColStd_Array1OfInteger vm(1, 2);
    vk(1) = 0, vk(2) = 1, vm(1) = vm(2) = 4;
    if (!creased) {
        TColStd_Array1OfReal uk(1, 2);
        TColStd_Array1OfInteger um(1, 2);
        uk(1) = 0, uk(2) = 1, um(1) = um(2) = 4;
        return rational ? new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, 3, 3)
                        : new Geom_BSplineSurface(poles, uk, vk, um, vm, 3, 3);
    }
    TColStd_Array1OfReal uk(1, 3);
    TColStd_Array1OfInteger um(1, 3);
    uk(1) = 0, uk(2) = 0.5, uk(3) = 1, um(1) = 3, um(2) = 2, um(3) = 3;
    return new Geom_BSplineSurface(poles, uk, vk, um, vm, 2, 3);
}

// A closed B-surface: a cylinder of radius r about z, as rational B-splines, its seam at u = 0.
Handle(Geom_BSplineSurface) closed_tube(double r)
{
    Handle(Geom_Surface) cyl = new Geom_CylindricalSurface(gp_Ax3(), r);
    return GeomConvert::SurfaceToBSplineSurface(
        new Geom_RectangularTrimmedSurface(cyl, 0, 2 * M_PI, 0, 2 * r));
}

// A B-curve through points of the surface along a path of its parameters, lifted off it by lift
// (along z, as a fraction of the surface's size).
Handle(Geom_Curve)
    across(const Handle(Geom_Surface) & s, double u0, double v0, double u1, double v1, double lift)
{
    double ua, ub, va, vb;
    s->Bounds(ua, ub, va, vb);
    const int n = 11;
    TColgp_Array1OfPnt pts(1, n);
    for (int i = 1; i <= n; ++i) {
        const double t = double(i - 1) / (n - 1);
        const double u = ua + (ub - ua) * (u0 + (u1 - u0) * t);
        const double v = va + (vb - va) * (v0 + (v1 - v0) * t + 0.05 * std::sin(3 * t));
        gp_Pnt p = s->Value(u, v);
        pts(i) = p.Translated(gp_Vec(0, 0, lift * (1 + 0.5 * std::sin(5 * t))));
    }
    GeomAPI_PointsToBSpline fit(pts, 3, 8, GeomAbs_C2, 1e-9);
    Handle(Geom_BSplineCurve) b = fit.Curve();
    Handle(Geom_Curve) c = b;
    return c;
}

// The surface's iso-line at the fraction f of its v range.
Handle(Geom_Curve) iso_v(const Handle(Geom_Surface) & s, double f)
{
    double ua, ub, va, vb;
    s->Bounds(ua, ub, va, vb);
    return s->VIso(va + (vb - va) * f);
}

// The surface's iso-line at its first u: the seam of a closed surface.
Handle(Geom_Curve) iso_u0(const Handle(Geom_Surface) & s)
{
    double ua, ub, va, vb;
    s->Bounds(ua, ub, va, vb);
    return s->UIso(ua);
}

void put(std::string &s, double d)
{
    char b[40];
    snprintf(b, sizeof b, " %a", d);
    s += b;
}

// Every defining number of a parameter-space curve, bit for bit.
void curve_text(std::string &s, const Handle(Geom2d_Curve) & c)
{
    if (c.IsNull()) {
        s += " none";
        return;
    }
    s += std::string(" ") + c->DynamicType()->Name();
    if (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(c)) {
        put(s, t->FirstParameter());
        put(s, t->LastParameter());
        return curve_text(s, t->BasisCurve());
    }
    if (auto l = Handle(Geom2d_Line)::DownCast(c)) {
        for (double d :
             {l->Location().X(), l->Location().Y(), l->Direction().X(), l->Direction().Y()})
            put(s, d);
        return;
    }
    if (auto b = Handle(Geom2d_BSplineCurve)::DownCast(c)) {
        s += " degree " + std::to_string(b->Degree()) + (b->IsPeriodic() ? " periodic" : "");
        for (int i = 1; i <= b->NbPoles(); ++i)
            for (double d : {b->Pole(i).X(), b->Pole(i).Y(), b->Weight(i)}) put(s, d);
        for (int i = 1; i <= b->NbKnots(); ++i) {
            put(s, b->Knot(i));
            s += " x" + std::to_string(b->Multiplicity(i));
        }
        return;
    }
    put(s, c->FirstParameter());
    put(s, c->LastParameter());
}

// What a projection left on the edge for the face: its curves (both, on a seam) with their
// range, the edge's tolerance and flags.
std::string pcurve_text(const TopoDS_Edge &E, const TopoDS_Face &F)
{
    std::string s;
    double f = 0, l = 0;
    Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(E, F, f, l);
    EXPECT_FALSE(pc.IsNull()) << "the projection gave no curve";
    curve_text(s, pc);
    put(s, f);
    put(s, l);
    if (!pc.IsNull() && BRep_Tool::IsClosed(E, F)) {
        s += " | other side";
        curve_text(s, BRep_Tool::CurveOnSurface(TopoDS::Edge(E.Reversed()), F, f, l));
    }
    put(s, BRep_Tool::Tolerance(E));
    s += BRep_Tool::SameParameter(E) ? " same parameter" : "";
    s += BRep_Tool::SameRange(E) ? " same range" : "";
    return s;
}

TopoDS_Edge edge_of(const Handle(Geom_Curve) & c) { return BRepBuilderAPI_MakeEdge(c).Edge(); }

TopoDS_Face face_on(const Handle(Geom_Surface) & s)
{
    TopoDS_Face F;
    BRep_Builder().MakeFace(F, s, 1e-7);
    return F;
}

// Projection onto the face's surface at the precision with a new analysis of its own.
std::string with_new_analysis(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s,
                              bool seam, double precision)
{
    TopoDS_Edge E = edge_of(c);
    TopoDS_Face F = face_on(s);
    ShapeFix_Edge().FixAddPCurve(E, F, seam, precision);
    return pcurve_text(E, F);
}

// The same with the analysis kept for the surface (asked for as keyed_by).
std::string with_kept_analysis(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s,
                               const Handle(Geom_Surface) & keyed_by, bool seam, double precision)
{
    TopoDS_Edge E = edge_of(c);
    TopoDS_Face F = face_on(s);
    ShapeFix_Edge().FixAddPCurve(E, s, TopLoc_Location(), seam,
                                 kv::projection_analysis(keyed_by, precision, false), precision);
    return pcurve_text(E, F);
}

// The projection in millimetres of a B-curve edge as it is made without a kept analysis: on
// copies of curve, surface and vertices scaled from metres, its curve then given to the edge.
std::string scaled_with_new_analysis(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s,
                                     double precision)
{
    TopoDS_Edge E = edge_of(c);
    TopoDS_Face F = face_on(s);
    Handle(Geom_Curve) sc = Handle(Geom_Curve)::DownCast(c->Copy());
    Handle(Geom_Surface) ss = Handle(Geom_Surface)::DownCast(s->Copy());
    sc->Scale(gp::Origin(), 1000);
    ss->Scale(gp::Origin(), 1000);
    BRep_Builder B;
    TopoDS_Edge e;
    B.MakeEdge(e, sc, precision * 1000);
    TopoDS_Vertex v1, v2;
    TopExp::Vertices(E, v1, v2);
    for (auto [v, o] : {std::pair{v1, TopAbs_FORWARD}, std::pair{v2, TopAbs_REVERSED}}) {
        TopoDS_Vertex sv;
        B.MakeVertex(sv, gp_Pnt(BRep_Tool::Pnt(v).XYZ() * 1000), BRep_Tool::Tolerance(v) * 1000);
        B.Add(e, sv.Oriented(o));
    }
    double a, b;
    BRep_Tool::Range(E, a, b);
    B.Range(e, a, b);
    TopoDS_Face f;
    B.MakeFace(f, ss, precision * 1000);
    ShapeFix_Edge().FixAddPCurve(e, f, false, precision * 1000);
    double f0, l0;
    Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e, f, f0, l0);
    if (pc.IsNull()) return "nothing came of it";
    B.UpdateEdge(E, pc, F, 0.0);
    B.Range(E, F, f0, l0);
    if (BRep_Tool::Tolerance(e) / 1000 > BRep_Tool::Tolerance(E))
        B.UpdateEdge(E, BRep_Tool::Tolerance(e) / 1000);
    B.SameParameter(E, BRep_Tool::SameParameter(e));
    B.SameRange(E, BRep_Tool::SameRange(e));
    return pcurve_text(E, F);
}

std::string scaled_with_kept_analysis(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s,
                                      double precision)
{
    TopoDS_Edge E = edge_of(c);
    TopoDS_Face F = face_on(s);
    if (!kv::project_in_millimetres(E, F, s, precision)) return "nothing came of it";
    return pcurve_text(E, F);
}

struct Case {
    const char *what;
    std::function<Handle(Geom_Surface)()> surface;
    std::function<Handle(Geom_Curve)(const Handle(Geom_Surface) &)> curve;
    bool seam;
};

// Surfaces in metres: parts of about 2 m, and a part of 2 mm.
const Case cases[] = {
    {"plain patch", [] { return patch(2, false, false); },
     [](const Handle(Geom_Surface) & s) { return across(s, 0.1, 0.2, 0.9, 0.7, 0); }, false},
    {"plain patch, curve off it", [] { return patch(2, false, false); },
     [](const Handle(Geom_Surface) & s) { return across(s, 0.2, 0.9, 0.8, 0.1, 0.01); }, false},
    {"rational patch", [] { return patch(2, true, false); },
     [](const Handle(Geom_Surface) & s) { return across(s, 0.1, 0.2, 0.9, 0.7, 0); }, false},
    {"creased patch, curve over the crease", [] { return patch(2, false, true); },
     [](const Handle(Geom_Surface) & s) { return across(s, 0.05, 0.3, 0.95, 0.6, 0); }, false},
    {"creased patch, curve from the crease", [] { return patch(2, false, true); },
     [](const Handle(Geom_Surface) & s) { return across(s, 0.5, 0.1, 0.9, 0.8, 0); }, false},
    {"millimetre part in metres", [] { return patch(2e-3, false, false); },
     [](const Handle(Geom_Surface) & s) { return across(s, 0.1, 0.2, 0.9, 0.7, 0); }, false},
    {"iso-line edge", [] { return patch(2, true, false); },
     [](const Handle(Geom_Surface) & s) { return iso_v(s, 0.35); }, false},
    {"seam of a closed surface", [] { return closed_tube(0.5); },
     [](const Handle(Geom_Surface) & s) { return iso_u0(s); }, true},
};

// Other edges projected onto the surface first, so that its kept analysis has searched it.
void warm(const Handle(Geom_Surface) & s, const Handle(Geom_Surface) & keyed_by, double precision)
{
    for (auto [u0, v0, u1, v1] : {std::array{0.0, 0.0, 1.0, 1.0}, std::array{0.7, 0.1, 0.2, 0.95}})
        with_kept_analysis(across(s, u0, v0, u1, v1, 0.002), s, keyed_by, false, precision);
}

} // namespace

TEST(KeptProjectionAnalyses, AUsedAnalysisGivesTheCurvesOfANewOne)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        kv::drop_projection_analyses();
        Handle(Geom_Surface) s = c.surface();
        Handle(Geom_Curve) curve = c.curve(s);
        warm(s, s, 1e-7);
        // Asked again at once, the analysis has searched for this very curve; another precision
        // has an analysis of its own.
        for (double precision : {1e-7, 1e-7, 1e-3, 1e-7}) {
            SCOPED_TRACE(precision);
            EXPECT_EQ(with_kept_analysis(curve, s, s, c.seam, precision),
                      with_new_analysis(curve, s, c.seam, precision));
        }
        // The analysis kept for one object serves a face on another with the same values.
        Handle(Geom_Surface) again = Handle(Geom_Surface)::DownCast(s->Copy());
        EXPECT_EQ(with_kept_analysis(curve, again, s, c.seam, 1e-7),
                  with_new_analysis(curve, again, c.seam, 1e-7));
    }
    kv::drop_projection_analyses();
}

TEST(KeptProjectionAnalyses, TheScaledRoadGivesTheCurvesOfNewScaledCopies)
{
    // B-curves on B-surfaces are projected on copies scaled to millimetres; the copy and its
    // analysis are kept, and used again at other precisions they are not.
    for (const Case &c : cases) {
        if (c.seam) continue; // seams take the road in place
        SCOPED_TRACE(c.what);
        kv::drop_projection_analyses();
        Handle(Geom_Surface) s = c.surface();
        Handle(Geom_Curve) curve = c.curve(s);
        for (auto [u0, v0, u1, v1] :
             {std::array{0.0, 0.0, 1.0, 1.0}, std::array{0.7, 0.1, 0.2, 0.95}})
            scaled_with_kept_analysis(across(s, u0, v0, u1, v1, 0.002), s, 1e-10);
        for (double precision : {1e-10, 1e-6, 1e-10}) {
            SCOPED_TRACE(precision);
            const std::string kept = scaled_with_kept_analysis(curve, s, precision);
            EXPECT_EQ(kept, scaled_with_new_analysis(curve, s, precision));
            EXPECT_NE(kept, "nothing came of it");
        }
    }
    kv::drop_projection_analyses();
}

TEST(KeptProjectionAnalyses, EachSurfacePrecisionAndRoadHasItsOwn)
{
    kv::drop_projection_analyses();
    const Handle(Geom_Surface) s = patch(2, false, false), t = patch(2, false, false);
    const Handle(ShapeAnalysis_Surface) a = kv::projection_analysis(s, 1e-7, false);
    EXPECT_EQ(a->Surface(), s);
    EXPECT_EQ(kv::projection_analysis(s, 1e-7, false), a);
    const Handle(ShapeAnalysis_Surface) other = kv::projection_analysis(t, 1e-7, false);
    EXPECT_NE(other, a);
    EXPECT_EQ(other->Surface(), t);
    EXPECT_NE(kv::projection_analysis(s, 1e-3, false), a);
    const Handle(ShapeAnalysis_Surface) scaled = kv::projection_analysis(s, 1e-7, true);
    EXPECT_NE(scaled, a);
    EXPECT_NE(scaled->Surface(), s);
    kv::drop_projection_analyses();
}

TEST(KeptProjectionAnalyses, EachRoadKeepsItsOwnThroughTheOthers)
{
    // A face's edges take the two roads in turn: the analysis kept for one road stays kept while
    // the other is used, and a drop lets go of both.
    kv::drop_projection_analyses();
    const Handle(Geom_Surface) s = patch(2, false, false);
    const Handle(ShapeAnalysis_Surface) in_place = kv::projection_analysis(s, 1e-7, false);
    const Handle(ShapeAnalysis_Surface) scaled = kv::projection_analysis(s, 1e-7, true);
    EXPECT_EQ(kv::projection_analysis(s, 1e-7, false), in_place);
    EXPECT_EQ(kv::projection_analysis(s, 1e-7, true), scaled);
    kv::drop_projection_analyses();
    EXPECT_NE(kv::projection_analysis(s, 1e-7, false), in_place);
    EXPECT_NE(kv::projection_analysis(s, 1e-7, true), scaled);
    kv::drop_projection_analyses();
}

TEST(KeptProjectionAnalyses, OnlyAFewAreKept)
{
    // Each analysis holds its surface's search grid: after others, or once dropped, a surface
    // gets an analysis made anew.
    kv::drop_projection_analyses();
    const Handle(Geom_Surface) first = patch(1, false, false);
    // Held here, so that no later analysis can take its address.
    const Handle(ShapeAnalysis_Surface) kept = kv::projection_analysis(first, 1e-7, false);
    std::vector<Handle(Geom_Surface)> others;
    for (int i = 0; i < 20; ++i) {
        others.push_back(patch(2 + i, false, false));
        kv::projection_analysis(others.back(), 1e-7, false);
    }
    EXPECT_NE(kv::projection_analysis(first, 1e-7, false), kept);
    const Handle(ShapeAnalysis_Surface) again = kv::projection_analysis(first, 1e-7, false);
    kv::drop_projection_analyses();
    EXPECT_NE(kv::projection_analysis(first, 1e-7, false), again);
    kv::drop_projection_analyses();
}

namespace {

// The requests of a few faces on B-surfaces, made anew for each use (a projection changes its
// edge): B-curves across two patches, one of them asked for again on a face whose surface has
// the values of the first, a B-curve asked for as a seam, and a line, which is projected in
// place rather than in millimetres.
struct Requests {
    Handle(Geom_Surface) plain = patch(2, false, false), rational = patch(2, true, false),
                         plain_again = Handle(Geom_Surface)::DownCast(plain->Copy());
    std::vector<Handle(Geom_Curve)> on_plain = {across(plain, 0.1, 0.2, 0.9, 0.7, 0),
                                                across(plain, 0.2, 0.9, 0.8, 0.1, 0.01),
                                                across(plain, 0.05, 0.5, 0.95, 0.45, 0.002)},
                                    on_rational = {across(rational, 0.1, 0.2, 0.9, 0.7, 0),
                                                   iso_v(rational, 0.35)};
    Handle(Geom_Curve) line = new Geom_TrimmedCurve(new Geom_Line(gp_Pnt(0.1, 0.1, 0.2),
                                                                  gp_Dir(1, 1, 0)),
                                                    0, 0.5);

    struct Asked {
        TopoDS_Edge edge;
        TopoDS_Face face;
        Handle(Geom_Surface) surface;
        bool seam;
    };
    std::vector<Asked> asked;

    Requests() { fresh(); }

    // New edges and faces for every request.
    void fresh()
    {
        asked.clear();
        std::map<const Geom_Surface *, TopoDS_Face> faces;
        auto add = [&](const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s, bool seam) {
            auto [at, added] = faces.try_emplace(s.get());
            if (added) at->second = face_on(s);
            asked.push_back({edge_of(c), at->second, s, seam});
        };
        for (const Handle(Geom_Curve) & c : on_plain) add(c, plain, false);
        for (const Handle(Geom_Curve) & c : on_rational) add(c, rational, false);
        add(on_plain[0], plain_again, false);
        add(on_plain[1], plain_again, true);
        add(line, plain, false);
    }

    std::vector<kv::PcurveRequest> requests() const
    {
        std::vector<kv::PcurveRequest> out;
        for (const Asked &a : asked) out.push_back({a.edge, a.surface, a.seam});
        return out;
    }

    // What each request, asked in turn, left on its edge.
    std::vector<std::string> answers() const
    {
        std::vector<std::string> out;
        for (const Asked &a : asked) {
            kv::add_projected_pcurve(a.edge, a.face, a.surface, a.seam);
            out.push_back(pcurve_text(a.edge, a.face));
        }
        return out;
    }
};

// The projection stores of a body of its own for each part of a test (no body of these tags
// exists, so building another body does not keep them).
constexpr int32_t SERIAL = 1'000'001, AHEAD = 1'000'002, OTHER = 1'000'003;

// Curves asked for on surfaces, each on a face of its surface's (one face for each surface).
struct Asking {
    Handle(Geom_Curve) curve;
    Handle(Geom_Surface) surface;
};

// Expects every case to be made ahead, in the stores of body AHEAD + at, and its request to
// get from it what the serial road gives it in those of body SERIAL + at, bit for bit.
void expect_all_made_ahead_as_in_turn(const std::vector<Asking> &cases, int32_t at)
{
    auto fresh = [&] {
        std::map<const Geom_Surface *, TopoDS_Face> faces;
        std::vector<std::pair<TopoDS_Edge, TopoDS_Face>> asked;
        for (const Asking &c : cases) {
            auto [face, added] = faces.try_emplace(c.surface.get());
            if (added) face->second = face_on(c.surface);
            asked.push_back({edge_of(c.curve), face->second});
        }
        return asked;
    };
    auto answers = [&](const std::vector<std::pair<TopoDS_Edge, TopoDS_Face>> &asked) {
        std::vector<std::string> out;
        for (size_t i = 0; i < asked.size(); i++) {
            kv::add_projected_pcurve(asked[i].first, asked[i].second, cases[i].surface, false);
            out.push_back(pcurve_text(asked[i].first, asked[i].second));
        }
        return out;
    };
    kv::projected_pcurves_for(SERIAL + at);
    const std::vector<std::string> serial = answers(fresh());
    const auto asked = fresh();
    std::vector<kv::PcurveRequest> requests;
    for (size_t i = 0; i < asked.size(); i++)
        requests.push_back({asked[i].first, cases[i].surface, false});
    kv::projected_pcurves_for(AHEAD + at);
    kv::project_ahead(requests);
    EXPECT_EQ(kv::projections_ahead(), cases.size());
    EXPECT_EQ(answers(asked), serial);
    EXPECT_EQ(kv::projections_ahead(), 0u);
    kv::projected_pcurves_for(OTHER);
}

} // namespace

TEST(ProjectionsAhead, EveryRequestGetsWhatItsOwnProjectionGives)
{
    Requests r;
    kv::projected_pcurves_for(SERIAL);
    const std::vector<std::string> serial = r.answers();
    r.fresh();
    kv::projected_pcurves_for(AHEAD);
    // With more than one thread (the default, on a machine of several processors) the six
    // projections below run on the pool's threads.
    kv::project_ahead(r.requests());
    // The five B-curves on B-surfaces once each, and the line: the repeat on the copy and the
    // seam are not made ahead.
    EXPECT_EQ(kv::projections_ahead(), 6u);
    EXPECT_EQ(r.answers(), serial);
    EXPECT_EQ(kv::projections_ahead(), 0u);
    // Asked for again, the requests are answered from the kept projections, as they are after
    // their own.
    r.fresh();
    kv::project_ahead(r.requests());
    EXPECT_EQ(kv::projections_ahead(), 0u);
    EXPECT_EQ(r.answers(), serial);
    kv::projected_pcurves_for(OTHER);
}

TEST(ProjectionsAhead, RequestsTakeTheirProjectionsWhileTheyAreBeingMade)
{
    // The requests ask at once, while the projections are still being made on the pool's
    // threads: each takes its own when it is done, or makes it, or another of the build's own
    // that no thread has begun, while it waits. Every build's own requests first (all, or the
    // first two), then the whole set of the requests again.
    Requests r;
    kv::projected_pcurves_for(SERIAL + 40);
    const std::vector<std::string> serial = r.answers();
    for (size_t own : {size_t(SIZE_MAX), size_t(2), size_t(0)}) {
        r.fresh();
        kv::projected_pcurves_for(AHEAD + 40);
        const size_t taken = kv::projections_taken_ahead();
        kv::project_ahead(r.requests(), own);
        EXPECT_EQ(r.answers(), serial) << own;
        // The five B-curves on B-surfaces and the line, each made once and taken by its request.
        EXPECT_EQ(kv::projections_taken_ahead() - taken, 6u) << own;
        EXPECT_EQ(kv::projections_ahead(), 0u) << own;
        kv::projected_pcurves_for(OTHER);
    }
}

// The curves the built top face of a bowed block (a B-surface, its edges a B-curve and three
// lines) gives its edges, each with the edge's tolerance and flags, in the order of its edges.
std::vector<std::string> top_face_curves(const kvt::Bowed &bowed)
{
    kv::ShapeMap map;
    TopoDS_Shape shape;
    const std::set<int32_t> top{bowed.top};
    EXPECT_TRUE(kv::build_shape(bowed.b.body, shape, &map, nullptr, &top));
    const TopoDS_Face face = TopoDS::Face(map.shapes.at(bowed.top));
    std::vector<std::string> out;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next())
        out.push_back(pcurve_text(TopoDS::Edge(it.Current()), face));
    return out;
}

TEST(ProjectionsAhead, ABodysProjectionsBegunBeforeItsBuildsAreTakenByThem)
{
    // The projections of a body begun ahead of its first build of a face alone (as before the
    // repairs of its B-surface faces) are those that build takes, and it gives what the same
    // build of a copy of the body gives where they are begun only by that build.
    if (kv::pool_threads() < 2) GTEST_SKIP() << "no projections are made ahead on one thread";
    kvt::Bowed begun(1, 0, 3e-6, 0.02), built(1, 0, 3e-6, 0.02);
    kv::project_body_ahead(begun.b.body);
    // The B-curve in millimetres and the three lines in place, on the top face: the others
    // are planes.
    EXPECT_EQ(kv::projections_ahead(), 4u);
    const size_t taken = kv::projections_taken_ahead();
    const std::vector<std::string> ahead = top_face_curves(begun);
    EXPECT_EQ(kv::projections_taken_ahead() - taken, 4u);
    EXPECT_EQ(kv::projections_ahead(), 0u);
    EXPECT_EQ(top_face_curves(built), ahead);
    VK_ENTITY_delete(1, &begun.b.body);
    VK_ENTITY_delete(1, &built.b.body);
}

TEST(ProjectionsAhead, AnEdgeChangedSinceItsRequestIsProjectedForWhatItIsNow)
{
    // A vertex's tolerance is read by the projections, and the edge's own by those in place:
    // raised after the projections were made ahead, the edges are projected as they stand, and
    // what was made for them before stays untaken.
    auto raise = [](Requests &r) {
        TopoDS_Vertex v1, v2;
        TopExp::Vertices(r.asked[1].edge, v1, v2);
        BRep_Builder().UpdateVertex(v1, 5e-3);
        BRep_Builder().UpdateEdge(r.asked.back().edge, 1e-3);
    };
    Requests r;
    raise(r);
    kv::projected_pcurves_for(SERIAL + 10);
    const std::vector<std::string> serial = r.answers();
    r.fresh();
    kv::projected_pcurves_for(AHEAD + 10);
    kv::project_ahead(r.requests());
    raise(r);
    const std::vector<std::string> ahead = r.answers();
    EXPECT_EQ(ahead, serial);
    EXPECT_EQ(kv::projections_ahead(), 2u);
    // Another body's build drops what this one's left untaken.
    kv::projected_pcurves_for(OTHER);
    kv::projected_pcurves_for(AHEAD + 10);
    EXPECT_EQ(kv::projections_ahead(), 0u);
    kv::projected_pcurves_for(OTHER);
}

TEST(ProjectionsAhead, SurfacesWithAnAdaptorAreProjectedOnCopiesAsOntoThemselves)
{
    // A surface of extrusion or of revolution (its u the angle) evaluates through an adaptor of its own: the
    // projections in place onto one are made ahead on a copy for each run, and give what the
    // serial projection onto the original gives. Five curves onto the extrusion make two runs,
    // so that two tasks project onto copies of one surface at once.
    TColgp_Array1OfPnt profile(1, 5);
    for (int i = 1; i <= 5; ++i)
        profile(i) = gp_Pnt(0.25 * (i - 1), 0.2 * std::sin(1.3 * i), 0.05 * i);
    Handle(Geom_BSplineCurve) fit =
        GeomAPI_PointsToBSpline(profile, 3, 8, GeomAbs_C2, 1e-9).Curve();
    const Handle(Geom_Curve) basis = fit;
    const Handle(Geom_Surface) extrusion =
        new Geom_SurfaceOfLinearExtrusion(basis, gp_Dir(0.1, 0, 1));
    const Handle(Geom_Surface) revolution =
        new Geom_SurfaceOfRevolution(basis, gp_Ax1(gp_Pnt(0, -1, 0), gp_Dir(1, 0, 0)));
    const double ua = basis->FirstParameter(), ub = basis->LastParameter();
    const Handle(Geom_Surface) extrusion_part =
        new Geom_RectangularTrimmedSurface(extrusion, ua, ub, 0.0, 2.0);
    const Handle(Geom_Surface) revolution_part =
        new Geom_RectangularTrimmedSurface(revolution, 0.0, 1.5, ua, ub);
    const std::vector<Asking> cases = {
        {across(extrusion_part, 0.1, 0.2, 0.9, 0.7, 0), extrusion},
        {across(extrusion_part, 0.2, 0.9, 0.8, 0.1, 0.01), extrusion},
        {across(extrusion_part, 0.05, 0.5, 0.95, 0.45, 0.002), extrusion},
        {across(extrusion_part, 0.3, 0.1, 0.6, 0.9, 0), extrusion},
        {across(extrusion_part, 0.9, 0.3, 0.1, 0.6, 0.005), extrusion},
        {across(revolution_part, 0.1, 0.2, 0.9, 0.7, 0), revolution},
        {across(revolution_part, 0.7, 0.1, 0.2, 0.95, 0.003), revolution}};
    expect_all_made_ahead_as_in_turn(cases, 20);
}

TEST(ProjectionsAhead, RunsTakenCostliestFirstGiveWhatEachRequestGives)
{
    // The runs are taken out of the order met: those in millimetres onto the surface of more
    // poles first, then those onto the smaller patch, and the projections in place (met first
    // here) last. Each request still gets the projection made for its own values.
    const Handle(Geom_Surface) small = patch(1, false, false), creased = patch(3, false, true),
                               tube = closed_tube(0.5);
    const Handle(Geom_Curve) line =
        new Geom_TrimmedCurve(new Geom_Line(gp_Pnt(0.1, 0.1, 0.2), gp_Dir(1, 1, 0)), 0, 0.5);
    const std::vector<Asking> cases = {{line, small},
                                       {line, creased},
                                       {across(small, 0.1, 0.2, 0.9, 0.7, 0), small},
                                       {across(small, 0.2, 0.9, 0.8, 0.1, 0.01), small},
                                       {across(creased, 0.1, 0.2, 0.9, 0.7, 0), creased},
                                       {across(creased, 0.05, 0.5, 0.95, 0.45, 0.002), creased},
                                       {across(tube, 0.1, 0.3, 0.4, 0.7, 0.001), tube},
                                       {across(small, 0.05, 0.5, 0.95, 0.45, 0.002), small}};
    expect_all_made_ahead_as_in_turn(cases, 30);
}
