// The shape checker's analysis of a face must give, status by status, what the modelling
// library's analyzer gives, also when its loops' crossing tests are settled from intersections
// kept from an earlier analysis of the same curves with other tolerances or other curves.
#include "kv_face_analysis.hpp"
#include "kv_wire_cross.hpp"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListIteratorOfListOfStatus.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TVertex.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kv::FaceAnalysis;

std::string text(const BRepCheck_ListOfStatus &l)
{
    std::ostringstream o;
    for (BRepCheck_ListIteratorOfListOfStatus it(l); it.More(); it.Next()) o << it.Value() << ' ';
    return o.str();
}

// Every status of every result, in each context, of the analysis against the library's
// analyzer; empty when they agree.
std::string differences(const TopoDS_Face &f, bool keep = false,
                        const kv::AnalysisAhead *ahead = nullptr)
{
    FaceAnalysis ours(f, keep, ahead);
    BRepCheck_Analyzer lib(f, Standard_True);
    std::ostringstream o;
    if (ours.IsValid() != lib.IsValid()) o << "validity differs; ";
    for (int i = 1; i <= ours.results.Extent(); i++) {
        const TopoDS_Shape &s = ours.results.FindKey(i);
        Handle(BRepCheck_Result) a = ours.results(i), b = lib.Result(s);
        if (a.IsNull() || b.IsNull()) {
            if (a.IsNull() != b.IsNull()) o << "result " << i << " missing; ";
            continue;
        }
        if (text(a->Status()) != text(b->Status()))
            o << "shape " << i << ": " << text(a->Status()) << "against " << text(b->Status());
        int contexts = 0, theirs = 0;
        for (a->InitContextIterator(); a->MoreShapeInContext(); a->NextShapeInContext()) {
            contexts++;
            const TopoDS_Shape &c = a->ContextualShape();
            if (!b->IsStatusOnShape(c))
                o << "shape " << i << " has a context the library's lacks; ";
            else if (text(a->StatusOnShape()) != text(b->StatusOnShape(c)))
                o << "shape " << i << " in context: " << text(a->StatusOnShape()) << "against "
                  << text(b->StatusOnShape(c));
        }
        for (b->InitContextIterator(); b->MoreShapeInContext(); b->NextShapeInContext()) theirs++;
        if (contexts != theirs) o << "shape " << i << " context count differs; ";
    }
    return o.str();
}

// Whether a loop of the face is found crossing itself.
bool crosses(const TopoDS_Face &f, bool keep = false, const kv::AnalysisAhead *ahead = nullptr)
{
    FaceAnalysis a(f, keep, ahead);
    for (TopoDS_Iterator w(f); w.More(); w.Next()) {
        Handle(BRepCheck_Result) r = a.Result(w.Value());
        if (r.IsNull() || !r->IsStatusOnShape(f)) continue;
        for (BRepCheck_ListIteratorOfListOfStatus it(r->StatusOnShape(f)); it.More(); it.Next())
            if (it.Value() == BRepCheck_SelfIntersectingWire) return true;
    }
    return false;
}

TopoDS_Face polygon_face(std::vector<gp_Pnt> pts, std::vector<std::vector<gp_Pnt>> holes = {})
{
    BRepBuilderAPI_MakePolygon outer;
    for (const gp_Pnt &p : pts) outer.Add(p);
    outer.Close();
    // On the plane z = 0 itself, so that its parameters are x and y.
    BRepBuilderAPI_MakeFace mf(gp_Pln(gp::XOY()), outer.Wire(), Standard_True);
    for (auto &h : holes) {
        BRepBuilderAPI_MakePolygon in;
        for (const gp_Pnt &p : h) in.Add(p);
        in.Close();
        mf.Add(TopoDS::Wire(in.Wire().Reversed()));
    }
    return mf.Face();
}

// A triangle on the plane z = 0 whose first two sides overshoot the corner they share: the
// bottom side runs along y = 0 to x = 1.002, the right side up x = 1 from y = -0.002, so their
// curves cross at (1, 0), 0.0014 from the corner vertex at (1.001, -0.001). The corner's
// tolerance decides whether that crossing is the vertex's.
struct Overshoot {
    BRep_Builder bb;
    TopoDS_Face face;
    TopoDS_Vertex corner;

    TopoDS_Edge side(const TopoDS_Vertex &a, double ta, const TopoDS_Vertex &b, double tb,
                     gp_Pnt2d at, gp_Dir2d dir)
    {
        Handle(Geom_Line) c = new Geom_Line(gp_Pnt(at.X(), at.Y(), 0), gp_Dir(dir.X(), dir.Y(), 0));
        TopoDS_Edge e;
        bb.MakeEdge(e, c, 1e-7);
        bb.Add(e, a.Oriented(TopAbs_FORWARD));
        bb.Add(e, b.Oriented(TopAbs_REVERSED));
        bb.Range(e, ta, tb);
        bb.UpdateEdge(e, new Geom2d_Line(at, dir), face, 1e-7);
        bb.UpdateVertex(a, ta, e, 1e-7);
        bb.UpdateVertex(b, tb, e, 1e-7);
        return e;
    }

    explicit Overshoot(double corner_tol)
    {
        bb.MakeFace(face, new Geom_Plane(gp::XOY()), 1e-7);
        TopoDS_Vertex v1, v3;
        bb.MakeVertex(v1, gp_Pnt(0, 0, 0), 1e-7);
        bb.MakeVertex(corner, gp_Pnt(1.001, -0.001, 0), 1e-7);
        bb.MakeVertex(v3, gp_Pnt(1, 1, 0), 1e-7);
        TopoDS_Wire w;
        bb.MakeWire(w);
        bb.Add(w, side(v1, 0, corner, 1.002, gp_Pnt2d(0, 0), gp_Dir2d(1, 0)));
        bb.Add(w, side(corner, 0, v3, 1.002, gp_Pnt2d(1, -0.002), gp_Dir2d(0, 1)));
        const double d = std::sqrt(2.0);
        bb.Add(w, side(v3, 0, v1, d, gp_Pnt2d(1, 1), gp_Dir2d(-1, -1)));
        bb.Add(face, w);
        tolerance(corner_tol);
    }

    // Sets the corner's tolerance, lower or higher than it was.
    void tolerance(double t) { Handle(BRep_TVertex)::DownCast(corner.TShape())->Tolerance(t); }
};

// Two arcs of the unit circle on the plane z = 0 that run together from (0, 1) to their shared
// end at (-1, 0): the upper half circle from (1, 0), and the quarter from (0, 1). Where they part
// the longer arc runs on inside, but their other ends meet at an end of both.
TopoDS_Face arcs_running_together(bool inside)
{
    gp_Circ unit(gp::XOY(), 1.0);
    BRep_Builder bb;
    TopoDS_Vertex right, top, left;
    bb.MakeVertex(right, gp_Pnt(1, 0, 0), 1e-7);
    bb.MakeVertex(top, gp_Pnt(0, 1, 0), 1e-7);
    bb.MakeVertex(left, gp_Pnt(-1, 0, 0), 1e-7);
    TopoDS_Face f;
    bb.MakeFace(f, new Geom_Plane(gp::XOY()), 1e-7);
    TopoDS_Wire w;
    bb.MakeWire(w);
    bb.Add(w, BRepBuilderAPI_MakeEdge(unit, right, left).Edge());
    // Or, inside, an eighth on either side of (0, 1) that lies wholly within the half circle.
    if (inside)
        bb.Add(w, BRepBuilderAPI_MakeEdge(unit, M_PI / 4, 3 * M_PI / 4).Edge());
    else
        bb.Add(w, BRepBuilderAPI_MakeEdge(unit, top, left).Edge());
    bb.Add(f, w);
    return f;
}

// The knots 0, 1, 2, ... of a clamped B-curve of n poles and the degree given, the ends of full
// multiplicity.
struct ClampedKnots {
    TColStd_Array1OfReal knots;
    TColStd_Array1OfInteger mults;
    ClampedKnots(int n, int degree) : knots(1, n - degree + 1), mults(1, n - degree + 1)
    {
        for (int i = 1; i <= n - degree + 1; i++) {
            knots(i) = i - 1;
            mults(i) = i == 1 || i == n - degree + 1 ? degree + 1 : 1;
        }
    }
};

// A square 2 across on the plane z = 0 whose bottom side is a cubic B-curve through the poles
// given, from (0, 0) to (2, 0).
TopoDS_Face curved_bottom(std::vector<gp_Pnt> poles)
{
    TColgp_Array1OfPnt p(1, int(poles.size()));
    for (int i = 0; i < int(poles.size()); i++) p(i + 1) = poles[i];
    const ClampedKnots k(int(poles.size()), 3);
    Handle(Geom_BSplineCurve) c = new Geom_BSplineCurve(p, k.knots, k.mults, 3);
    BRepBuilderAPI_MakeWire w(BRepBuilderAPI_MakeEdge(c).Edge(),
                              BRepBuilderAPI_MakeEdge(gp_Pnt(2, 0, 0), gp_Pnt(2, 2, 0)).Edge(),
                              BRepBuilderAPI_MakeEdge(gp_Pnt(2, 2, 0), gp_Pnt(0, 2, 0)).Edge(),
                              BRepBuilderAPI_MakeEdge(gp_Pnt(0, 2, 0), gp_Pnt(0, 0, 0)).Edge());
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), w.Wire(), Standard_True).Face();
}

// A face on the plane z = 0 bounded by one loop of sides, each through the poles given: a line
// for two, else a cubic B-curve (of lower degree for three poles). Each side starts where the
// last ended.
TopoDS_Face loop_face(std::vector<std::vector<gp_Pnt>> sides)
{
    BRepBuilderAPI_MakeWire w;
    for (const auto &poles : sides) {
        if (poles.size() == 2) {
            w.Add(BRepBuilderAPI_MakeEdge(poles[0], poles[1]).Edge());
            continue;
        }
        const int n = int(poles.size()), degree = std::min(3, n - 1);
        TColgp_Array1OfPnt p(1, n);
        for (int i = 0; i < n; i++) p(i + 1) = poles[i];
        const ClampedKnots k(n, degree);
        w.Add(BRepBuilderAPI_MakeEdge(new Geom_BSplineCurve(p, k.knots, k.mults, degree)).Edge());
    }
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), w.Wire(), Standard_True).Face();
}

TEST(FaceAnalysis, GivesWhatTheLibrarysAnalyzerGives)
{
    kv::wire_crossings_for(1);
    const gp_Pnt o(0, 0, 0);
    TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape();
    TopoDS_Face side;
    for (TopExp_Explorer x(cylinder, TopAbs_FACE); x.More() && side.IsNull(); x.Next()) {
        TopoDS_Face f = TopoDS::Face(x.Current());
        if (BRep_Tool::Surface(f)->DynamicType() != STANDARD_TYPE(Geom_Plane)) side = f;
    }
    ASSERT_FALSE(side.IsNull());
    struct Case {
        const char *name;
        std::function<TopoDS_Face()> make;
        bool crossing;
    } cases[] = {
        {"square",
         [&] {
             return polygon_face({o, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
         },
         false},
        {"bow tie",
         [&] {
             return polygon_face({o, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}});
         },
         true},
        {"square with a hole",
         [&] {
             return polygon_face({o, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                                 {{{1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}}});
         },
         false},
        {"hole crossing itself",
         [&] {
             return polygon_face({o, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}},
                                 {{{1, 1, 0}, {2, 2, 0}, {2, 1, 0}, {1, 2, 0}}});
         },
         true},
        {"cylinder side along its seam", [&] { return side; }, false},
        {"arcs running together to a shared end", [] { return arcs_running_together(false); },
         false},
        {"an arc running inside another", [] { return arcs_running_together(true); }, true},
        {"a side that waves but runs one way",
         [&] {
             return curved_bottom({o, {0.5, 0.3, 0}, {1, -0.3, 0}, {1.5, 0.3, 0}, {2, 0, 0}});
         },
         false},
        {"a side that turns back in both parameters but runs one way on a slant",
         [&] {
             return curved_bottom({o, {0.6, -0.5, 0}, {0.4, -0.2, 0}, {2, 0, 0}});
         },
         false},
        {"a side that bulges out round more than half a turn on convex poles",
         [&] {
             return curved_bottom({o, {-0.5, -1, 0}, {1, -1.6, 0}, {2.5, -1, 0}, {2, 0, 0}});
         },
         false},
        {"a side whose poles all turn one way but go round twice and loop",
         [&] {
             return curved_bottom({o, {2, -1.5, 0}, {1.5, -0.2, 0}, {1, -1.5, 0}, {2, 0, 0}});
         },
         true},
        {"a side that loops over itself",
         [&] {
             return curved_bottom({o, {3, 0.8, 0}, {-1, 0.8, 0}, {2, 0, 0}});
         },
         true},
        {"a lens of two curves that part at both ends they share",
         [&] {
             return loop_face({{o, {0.7, -1, 0}, {1.3, -1, 0}, {2, 0, 0}},
                               {{2, 0, 0}, {1.3, 1, 0}, {0.7, 1, 0}, o}});
         },
         false},
        {"a lens whose second curve dips across the first",
         [&] {
             return loop_face({{o, {0.7, -1, 0}, {1.3, -1, 0}, {2, 0, 0}},
                               {{2, 0, 0}, {1.5, 1, 0}, {0.8, -1.5, 0}, o}});
         },
         true},
        {"curves that meet at a corner and part",
         [&] {
             return loop_face({{o, {1, -0.5, 0}, {2, 0, 0}},
                               {{2, 0, 0}, {2.5, 1, 0}, {2, 2, 0}},
                               {{2, 2, 0}, o}});
         },
         false},
        {"a side that runs out past a corner and back across the next side",
         [&] {
             return loop_face({{o, {3, 1, 0}, {2, 0, 0}}, {{2, 0, 0}, {2, 2, 0}}, {{2, 2, 0}, o}});
         },
         true},
        {"overshooting corner within tolerance", [&] { return Overshoot(0.002).face; }, false},
        {"overshooting corner out of tolerance", [&] { return Overshoot(0.001).face; }, true},
    };
    kv::face_tests_for(1);
    for (const Case &c : cases) {
        TopoDS_Face f = c.make();
        // Twice: first with the intersections made anew, then with them kept.
        EXPECT_EQ(differences(f), "") << c.name;
        EXPECT_EQ(differences(f), "") << c.name << ", again";
        EXPECT_EQ(crosses(f), c.crossing) << c.name;
        // With the tests of the edges and loops in the face kept: made, then given from before.
        EXPECT_EQ(differences(f, true), "") << c.name << ", tests kept";
        EXPECT_EQ(differences(f, true), "") << c.name << ", tests given";
        EXPECT_EQ(crosses(f, true), c.crossing) << c.name << ", tests given";
    }
    // With the intersections made ahead (as on the pool's threads) and none kept: the analysis
    // takes those made ahead, and finds what the library finds.
    int body = 100;
    for (const Case &c : cases) {
        TopoDS_Face f = c.make();
        kv::AnalysisAhead ahead;
        kv::crossings_ahead(f, ahead.crossings);
        kv::wire_crossings_for(body++);
        EXPECT_EQ(differences(f, false, &ahead), "") << c.name << ", made ahead";
        kv::wire_crossings_for(body++);
        EXPECT_EQ(crosses(f, false, &ahead), c.crossing) << c.name << ", made ahead";
        // Intersections made ahead that found nothing inside the curves are what the test goes
        // by: said so of a loop that crosses itself, they let it pass.
        if (!c.crossing || ahead.crossings.found.empty()) continue;
        kv::AnalysisAhead said = ahead;
        for (auto &[key, found] : said.crossings.found) found = kv::Intersections();
        kv::wire_crossings_for(body++);
        EXPECT_FALSE(crosses(f, false, &said)) << c.name << ", said to cross nowhere";
    }
}

// The edge as the face uses it.
TopoDS_Edge edge_of(const TopoDS_Face &f, int n)
{
    TopExp_Explorer x(f, TopAbs_EDGE);
    for (int i = 0; i < n && x.More(); i++) x.Next();
    return x.More() ? TopoDS::Edge(x.Current()) : TopoDS_Edge();
}

// Whether the test of the edge in the face finds its parameter curve off its curve.
bool curve_off(const TopoDS_Face &f, const TopoDS_Edge &e)
{
    Handle(BRepCheck_Result) r = FaceAnalysis(f, true).Result(e);
    if (r.IsNull() || !r->IsStatusOnShape(f)) return false;
    for (BRepCheck_ListIteratorOfListOfStatus it(r->StatusOnShape(f)); it.More(); it.Next())
        if (it.Value() == BRepCheck_InvalidCurveOnSurface) return true;
    return false;
}

// A face on a bumped B-surface over [0, 4] x [0, 4] built as a trimmed sheet is: each loop's
// sides given by their parameter curves through the points given (a line for two, else a
// B-curve of degree 2 or 3), with vertices on the surface, 3-D curves built from the parameter
// curves and their parameters made the same; turned, the face is reversed.
TopoDS_Face trimmed_on_bump(const std::vector<std::vector<std::vector<gp_Pnt2d>>> &loops,
                            bool turned)
{
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    const double z[4][4] = {
        {0, 0.3, 0.1, 0}, {0.2, 1.4, 0.9, 0.1}, {0, 1.1, 1.6, 0.4}, {0.1, 0.2, 0.5, 0}};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) poles(i + 1, j + 1) = gp_Pnt(4.0 * i / 3, 4.0 * j / 3, z[i][j]);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 4;
    TColStd_Array1OfInteger mults(1, 2);
    mults.Init(4);
    Handle(Geom_BSplineSurface) bump =
        new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    BRep_Builder bb;
    TopoDS_Face f;
    bb.MakeFace(f, bump, 1e-7);
    for (const auto &loop : loops) {
        const size_t n = loop.size();
        std::vector<TopoDS_Vertex> vs(n);
        for (size_t i = 0; i < n; i++)
            bb.MakeVertex(vs[i], bump->Value(loop[i].front().X(), loop[i].front().Y()), 1e-7);
        TopoDS_Wire w;
        bb.MakeWire(w);
        for (size_t i = 0; i < n; i++) {
            std::vector<gp_Pnt2d> pts = loop[i];
            pts.push_back(loop[(i + 1) % n].front());
            const int np = int(pts.size()), degree = std::min(3, np - 1);
            TColgp_Array1OfPnt2d p(1, np);
            for (int k = 0; k < np; k++) p(k + 1) = pts[k];
            const ClampedKnots k(np, degree);
            Handle(Geom2d_BSplineCurve) c2 = new Geom2d_BSplineCurve(p, k.knots, k.mults, degree);
            TopoDS_Edge e;
            bb.MakeEdge(e);
            bb.UpdateEdge(e, c2, f, 1e-7);
            bb.Range(e, c2->FirstParameter(), c2->LastParameter());
            TopoDS_Vertex v0 = vs[i], v1 = vs[(i + 1) % n];
            v0.Orientation(TopAbs_FORWARD);
            v1.Orientation(TopAbs_REVERSED);
            bb.Add(e, v0);
            bb.Add(e, v1);
            BRepLib::BuildCurve3d(e, 1e-7);
            bb.Add(w, e);
        }
        w.Closed(true);
        bb.Add(f, w);
    }
    BRepLib::SameParameter(f, 1e-7, Standard_True);
    if (turned) f.Reverse();
    return f;
}

// The faces a trimmed sheet is built as, on a curved B-surface, with their loops' crossing tests
// settled from intersections or made by the library, get the analyzer's statuses.
TEST(FaceAnalysis, GivesTheAnalyzersStatusesOnFacesTrimmedFromParameterCurves)
{
    kv::wire_crossings_for(2);
    using Loop = std::vector<std::vector<gp_Pnt2d>>;
    auto polygon = [](std::vector<gp_Pnt2d> pts) {
        Loop l;
        for (const gp_Pnt2d &p : pts) l.push_back({p});
        return l;
    };
    const Loop square = polygon({{0.5, 0.5}, {3.5, 0.5}, {3.5, 3.5}, {0.5, 3.5}});
    struct Case {
        const char *name;
        std::vector<Loop> loops;
        bool crossing, valid; // a loop found crossing itself; the face valid
    } cases[] = {
        {"square", {square}, false, true},
        {"bow tie", {polygon({{0.5, 0.5}, {3.5, 3.5}, {3.5, 0.5}, {0.5, 3.5}})}, true, false},
        {"a notch crossing the first side",
         {polygon({{0.5, 0.5}, {3.5, 0.5}, {3.5, 3}, {2, 0.2}, {0.5, 3}})},
         true,
         false},
        {"a notch short of the first side",
         {polygon({{0.5, 0.5}, {3.5, 0.5}, {3.5, 3}, {2, 1}, {0.5, 3}})},
         false,
         true},
        {"square with a hole", {square, polygon({{1, 1}, {1, 2}, {2, 2}, {2, 1}})}, false, true},
        {"a hole crossing the outer loop",
         {square, polygon({{1, 1}, {1, 2}, {3.8, 2}, {2, 1}})},
         false,
         false},
        {"curved sides that wave but run one way",
         {{{{0.5, 0.5}, {1.5, 0.2}, {2.5, 0.9}},
           {{3.5, 0.5}, {3.8, 2}},
           {{3.5, 3.5}},
           {{0.5, 3.5}}}},
         false,
         true},
        {"a curved side that loops over itself",
         {{{{0.5, 0.5}, {3.8, 1.5}, {0.2, 1.5}}, {{3.5, 0.5}}, {{3.5, 3.5}}, {{0.5, 3.5}}}},
         true,
         false},
    };
    for (const Case &c : cases)
        for (bool turned : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (turned ? ", turned" : ""));
            const TopoDS_Face f = trimmed_on_bump(c.loops, turned);
            EXPECT_EQ(differences(f), "");
            EXPECT_EQ(differences(f), ""); // the intersections kept
            EXPECT_EQ(crosses(f), c.crossing);
            EXPECT_EQ(FaceAnalysis(f).IsValid(), c.valid);
            // The crossing tests the analysis leaves out, where the intersections show the
            // loops' curves cannot cross, are what the comparison tries.
            for (TopoDS_Iterator w(f); w.More() && !c.crossing; w.Next()) {
                EXPECT_TRUE(kv::wire_cannot_cross(TopoDS::Wire(w.Value()), f));
            }
        }
}

TEST(FaceAnalysis, AKeptTestIsMadeAgainWhenWhatItReadsChanges)
{
    kv::wire_crossings_for(5);
    kv::face_tests_for(5);
    // The corner's tolerance decides the loop's crossing test.
    Overshoot t(0.002);
    EXPECT_FALSE(crosses(t.face, true));
    t.tolerance(0.001);
    EXPECT_TRUE(crosses(t.face, true));
    EXPECT_EQ(differences(t.face, true), "");
    t.tolerance(0.002);
    EXPECT_FALSE(crosses(t.face, true));

    // A side whose parameter curve runs 0.01 beside its curve: within the side's tolerance, then
    // out of it, then within it again.
    TopoDS_Face f = polygon_face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const TopoDS_Edge bottom = edge_of(f, 0);
    double t0, t1;
    BRep_Tool::Range(bottom, t0, t1);
    Handle(Geom_Curve) line = BRep_Tool::Curve(bottom, t0, t1);
    const gp_Pnt a = line->Value(t0), b = line->Value(t1);
    gp_Vec2d along(b.X() - a.X(), b.Y() - a.Y());
    along.Normalize();
    BRep_Builder bb;
    bb.UpdateEdge(bottom, new Geom2d_Line(gp_Pnt2d(a.X(), a.Y() + 0.01), gp_Dir2d(along)), f, 0.02);
    bb.Range(bottom, f, t0, t1);
    auto tolerance = [&](double tol) {
        Handle(BRep_TEdge)::DownCast(bottom.TShape())->Tolerance(tol);
    };
    EXPECT_FALSE(curve_off(f, bottom));
    EXPECT_EQ(differences(f, true), "");
    tolerance(0.005);
    EXPECT_TRUE(curve_off(f, bottom));
    EXPECT_EQ(differences(f, true), "");
    tolerance(0.02);
    EXPECT_FALSE(curve_off(f, bottom));

    // The same side given a parameter curve 0.1 beside its curve, out of its tolerance.
    bb.UpdateEdge(bottom, new Geom2d_Line(gp_Pnt2d(a.X(), a.Y() + 0.1), gp_Dir2d(along)), f, 0.02);
    bb.Range(bottom, f, t0, t1);
    EXPECT_TRUE(curve_off(f, bottom));
    EXPECT_EQ(differences(f, true), "");

    // A side whose parameter curve is a B-curve with the same ends and range: straight, on its
    // curve, then bowed 0.025 off it in the middle.
    TopoDS_Face g = polygon_face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    const TopoDS_Edge side = edge_of(g, 0);
    auto bowed = [&](double by) {
        BRep_Tool::Range(side, t0, t1);
        const gp_Pnt p = BRep_Tool::Curve(side, t0, t1)->Value(t0),
                     q = BRep_Tool::Curve(side, t0, t1)->Value(t1);
        TColgp_Array1OfPnt2d poles(1, 3);
        poles(1) = gp_Pnt2d(p.X(), p.Y());
        poles(2) = gp_Pnt2d((p.X() + q.X()) / 2 - by * (q.Y() - p.Y()),
                            (p.Y() + q.Y()) / 2 + by * (q.X() - p.X()));
        poles(3) = gp_Pnt2d(q.X(), q.Y());
        TColStd_Array1OfReal knots(1, 2);
        TColStd_Array1OfInteger mults(1, 2);
        knots(1) = t0;
        knots(2) = t1;
        mults(1) = mults(2) = 3;
        bb.UpdateEdge(side, new Geom2d_BSplineCurve(poles, knots, mults, 2), g, 1e-7);
        bb.Range(side, g, t0, t1);
    };
    bowed(0);
    EXPECT_FALSE(curve_off(g, side));
    bowed(0.05);
    EXPECT_TRUE(curve_off(g, side));
    EXPECT_EQ(differences(g, true), "");

    // The square's loop with one of its sides run the other way: the loop no longer runs head
    // to tail.
    TopoDS_Face h = polygon_face({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    EXPECT_TRUE(FaceAnalysis(h, true).IsValid());
    TopoDS_Face broken = TopoDS::Face(h.EmptyCopied());
    TopoDS_Wire w;
    bb.MakeWire(w);
    int n = 0;
    for (TopExp_Explorer x(h, TopAbs_EDGE); x.More(); x.Next(), n++)
        bb.Add(w, n == 1 ? x.Current().Reversed() : x.Current());
    w.Closed(TopoDS_Iterator(h).Value().Closed());
    bb.Add(broken, w);
    EXPECT_FALSE(FaceAnalysis(broken, true).IsValid());
    EXPECT_EQ(differences(broken, true), "");

    // The square with its loop turned round, of the same edges: the loop now runs against it.
    TopoDS_Face square = polygon_face({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}});
    EXPECT_TRUE(FaceAnalysis(square, true).IsValid());
    TopoDS_Face turned = TopoDS::Face(square.EmptyCopied());
    for (TopoDS_Iterator w(square); w.More(); w.Next()) bb.Add(turned, w.Value().Reversed());
    EXPECT_FALSE(FaceAnalysis(turned, true).IsValid());
    EXPECT_EQ(differences(turned, true), "");
}

TEST(FaceAnalysis, AKeptCrossingIsJudgedAgainWithTheNewTolerances)
{
    // The same curves analysed with the corner's tolerance raised, lowered and raised again:
    // the crossing the kept intersections hold is held by the vertex only while its tolerance
    // reaches it.
    kv::wire_crossings_for(2);
    Overshoot t(0.002);
    EXPECT_FALSE(crosses(t.face));
    t.tolerance(0.001);
    EXPECT_TRUE(crosses(t.face));
    EXPECT_EQ(differences(t.face), "");
    t.tolerance(0.002);
    EXPECT_FALSE(crosses(t.face));
    EXPECT_EQ(differences(t.face), "");
}

TEST(FaceAnalysis, AChangedCurveIsIntersectedAnew)
{
    // A square's left side given a parameter curve that runs the long way round the square's
    // circumcircle, out across the other three sides: its pairs are new values, so the crossing
    // is found although the same edges passed before.
    kv::wire_crossings_for(3);
    TopoDS_Face f = polygon_face({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    EXPECT_FALSE(crosses(f));
    TopoDS_Edge left;
    for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next()) {
        double t0, t1;
        Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(TopoDS::Edge(x.Current()), f, t0, t1);
        if (std::abs(c->Value(t0).X()) < 1e-12 && std::abs(c->Value(t1).X()) < 1e-12)
            left = TopoDS::Edge(x.Current());
    }
    ASSERT_FALSE(left.IsNull());
    // The side runs from (0, 1) down to (0, 0). The circle runs clockwise: (0, 1) at -pi/4,
    // then over the top, down the right and under the bottom to (0, 0) at 5/4 pi.
    Handle(Geom2d_Circle) round = new Geom2d_Circle(
        gp_Ax22d(gp_Pnt2d(0.5, 0.5), gp_Dir2d(0, 1), gp_Dir2d(1, 0)), std::sqrt(0.5));
    BRep_Builder bb;
    bb.UpdateEdge(left, round, f, 1e-7);
    bb.Range(left, f, -0.25 * M_PI, 1.25 * M_PI);
    EXPECT_TRUE(crosses(f));
    EXPECT_EQ(differences(f), "");
}

TEST(FaceAnalysis, ALoopTurnedRoundIsNotGivenTheOrientationItPassedBefore)
{
    // A square analysed, then the same square on the same plane with its loop turned round, so
    // that it runs against the face: the orientation passed before must not be given again.
    kv::wire_crossings_for(4);
    TopoDS_Face f = polygon_face({{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}});
    EXPECT_EQ(differences(f), "");
    EXPECT_TRUE(FaceAnalysis(f).IsValid());
    TopoDS_Face turned = TopoDS::Face(f.EmptyCopied());
    BRep_Builder bb;
    for (TopoDS_Iterator w(f); w.More(); w.Next()) bb.Add(turned, w.Value().Reversed());
    EXPECT_EQ(differences(turned), "");
    EXPECT_FALSE(FaceAnalysis(turned).IsValid());
    // And the square as it was still passes.
    EXPECT_EQ(differences(f), "");
    EXPECT_TRUE(FaceAnalysis(f).IsValid());
}

// The face with each edge's curve on it stored in the edge (a plane's are otherwise made from
// the edges' curves when asked for).
TopoDS_Face with_curves_on(const TopoDS_Face &f)
{
    BRep_Builder bb;
    for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next()) {
        const TopoDS_Edge &e = TopoDS::Edge(x.Current());
        double t0, t1;
        Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(e, f, t0, t1);
        bb.UpdateEdge(e, c, f, BRep_Tool::Tolerance(e));
    }
    return f;
}

TEST(FaceAnalysis, TestsMadeAheadOnThePoolGiveTheSerialAnalysis)
{
    kv::wire_crossings_for(6);
    BRep_Builder bb;
    auto turned = [&](const TopoDS_Face &f) {
        TopoDS_Face t = TopoDS::Face(f.EmptyCopied());
        for (TopoDS_Iterator w(f); w.More(); w.Next()) bb.Add(t, w.Value().Reversed());
        return t;
    };
    // ahead: the loops' orientation test is made ahead, shared out test by test and face by
    // face; loops, edges: the tests of the loops, of the edges in the face are.
    struct Case {
        const char *name;
        TopoDS_Face face;
        bool ahead_by_test, ahead_by_face, loops, edges, valid;
    };
    // The faces at height y, of coordinates no other test uses, so that no pass of theirs is
    // kept already.
    auto cases_at = [&](double y) {
        auto square = [y](double x, std::vector<std::vector<gp_Pnt>> holes = {}) {
            for (auto &h : holes)
                for (gp_Pnt &p : h) p.SetY(p.Y() + y);
            return with_curves_on(polygon_face(
                {{x, 50 + y, 0}, {x + 4, 50 + y, 0}, {x + 4, 54 + y, 0}, {x, 54 + y, 0}}, holes));
        };
        TopoDS_Face side;
        for (TopExp_Explorer x(
                 BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 70 + y, 0), gp::DZ()), 1.5, 2.5).Shape(),
                 TopAbs_FACE);
             x.More() && side.IsNull(); x.Next())
            if (BRep_Tool::Surface(TopoDS::Face(x.Current()))->DynamicType() !=
                STANDARD_TYPE(Geom_Plane))
                side = TopoDS::Face(x.Current());
        EXPECT_FALSE(side.IsNull());
        // A plane offset is a surface with an evaluator of its own: its face is left to the
        // analysis on the calling thread.
        TopoDS_Face offset = BRepBuilderAPI_MakeFace(
            new Geom_OffsetSurface(new Geom_Plane(gp_Pln(gp_Pnt(0, y, 3), gp::DZ())), 0.5), 0, 1, 0,
            1, 1e-7);
        TopoDS_Face holed = square(100, {{{101, 51, 0}, {102, 51, 0}, {102, 52, 0}, {101, 52, 0}}});
        // The hole run the same way as the outer loop: its loops then run against each other.
        TopoDS_Face hole_turned = TopoDS::Face(holed.EmptyCopied());
        int n = 0;
        for (TopoDS_Iterator w(holed); w.More(); w.Next(), n++)
            bb.Add(hole_turned, n == 1 ? w.Value().Reversed() : w.Value());
        // A square whose first side's curve on it is moved off the side's own curve.
        TopoDS_Face off = square(60);
        {
            const TopoDS_Edge e = TopoDS::Edge(TopExp_Explorer(off, TopAbs_EDGE).Current());
            double t0, t1;
            Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(e, off, t0, t1);
            bb.UpdateEdge(e, Handle(Geom2d_Curve)::DownCast(c->Translated(gp_Vec2d(0, 0.1))), off,
                          BRep_Tool::Tolerance(e));
        }
        // A square with its last side left out of its loop, which does not close.
        TopoDS_Face open = square(120);
        {
            TopoDS_Wire w = TopoDS::Wire(TopoDS_Iterator(open).Value());
            TopoDS_Wire three;
            bb.MakeWire(three);
            int k = 0;
            for (TopoDS_Iterator x(w); x.More(); x.Next())
                if (++k < 4) bb.Add(three, x.Value());
            open = TopoDS::Face(open.EmptyCopied());
            bb.Add(open, three);
        }
        std::vector<Case> cases = {
            {"square", square(0), true, true, true, true, true},
            {"square turned round", turned(square(10)), true, true, true, true, false},
            {"square with a hole", holed, true, true, true, true, true},
            // It shares holed's outer loop.
            {"hole run as the outer loop", hole_turned, false, false, false, true, false},
            {"cylinder's side", side, true, true, true, true, true},
            {"offset plane", offset, false, false, false, false, true},
            {"square without its curves stored",
             polygon_face({{20, 50 + y, 0}, {21, 50 + y, 0}, {21, 51 + y, 0}}), true, true, true,
             true, true},
            // Its loops' orientation is not tested after its edges' tests, which find the side
            // off its curve: the analysis leaves it out for such a face. Face by face it is
            // tested, beside the edges' tests, and the analysis does not take it.
            {"square with a side off its curve", off, false, true, true, true, false},
            // Its loop does not close: its orientation is not tested either way.
            {"square with a side left out", open, false, false, true, true, false},
            // Its loop's test made ahead lacks the crossing test, which this loop needs.
            {"bow tie",
             with_curves_on(
                 polygon_face({{0, 90 + y, 0}, {1, 91 + y, 0}, {1, 90 + y, 0}, {0, 91 + y, 0}})),
             true, true, true, true, false},
            {"the first square again", {}, false, false, false, true, true},
        };
        cases.back().face = cases.front().face;
        return cases;
    };
    // Face by face, the tests are begun on the pool's helpers: all taken before the first
    // analysis, or each face's taken as its analysis comes, the analysis of one face (and the
    // library's, which it is compared with) running while the helpers test the faces after it.
    enum class Way { test_by_test, face_by_face, taken_one_by_one };
    for (Way way : {Way::test_by_test, Way::face_by_face, Way::taken_one_by_one}) {
        const bool by_face = way != Way::test_by_test;
        SCOPED_TRACE(way == Way::test_by_test   ? "test by test"
                     : way == Way::face_by_face ? "face by face"
                                                : "face by face, taken one by one");
        const std::vector<Case> cases = cases_at(way == Way::test_by_test   ? 0
                                                 : way == Way::face_by_face ? 100
                                                                            : 200);
        std::vector<TopoDS_Face> faces;
        for (const Case &c : cases) faces.push_back(c.face);
        std::vector<kv::AnalysisAhead> all;
        std::optional<kv::AnalysesAhead> begun;
        if (way == Way::taken_one_by_one)
            begun.emplace(faces, nullptr, kv::AheadTasks::by_face);
        else
            all = kv::analyses_ahead(faces, nullptr,
                                     by_face ? kv::AheadTasks::by_face : kv::AheadTasks::by_test);
        ASSERT_EQ(begun ? begun->size() : all.size(), faces.size());
        for (size_t i = 0; i < faces.size(); i++) {
            SCOPED_TRACE(cases[i].name);
            const kv::AnalysisAhead &ahead = begun ? begun->take(i) : all[i];
            EXPECT_EQ(ahead.usable, by_face ? cases[i].ahead_by_face : cases[i].ahead_by_test);
            EXPECT_EQ(ahead.loops.empty(), !cases[i].loops);
            EXPECT_EQ(ahead.edges.empty(), !cases[i].edges);
            for (const auto *tests : {&ahead.loops, &ahead.edges})
                for (const kv::TestAhead &t : *tests) EXPECT_TRUE(t.usable);
            // The analysis's results are made ahead with the loops' tests (the table is within
            // the faces that get them), and taken by the first analysis; the next makes its own.
            EXPECT_EQ(ahead.results.IsEmpty(), !cases[i].loops);
            // Once with the tests of edges and loops kept (what is taken is kept too), once not.
            EXPECT_EQ(differences(faces[i], true, &ahead), "");
            EXPECT_TRUE(ahead.results.IsEmpty());
            EXPECT_EQ(FaceAnalysis(faces[i], false, &ahead).IsValid(), cases[i].valid);
        }
    }
    auto square = [](double x) {
        return with_curves_on(
            polygon_face({{x, 50, 0}, {x + 4, 50, 0}, {x + 4, 54, 0}, {x, 54, 0}}));
    };
    // The intersections of the loops' curves are made ahead only for the faces asked.
    {
        const std::vector<bool> asked = {false, true};
        std::vector<kv::AnalysisAhead> made = kv::analyses_ahead(
            {square(130), square(140)}, nullptr, kv::AheadTasks::by_test, &asked);
        EXPECT_TRUE(made[0].crossings.found.empty());
        EXPECT_FALSE(made[1].crossings.found.empty());
    }
    // A loop that a face before it holds too, left to the calling thread (on a plane offset, a
    // surface with an evaluator of its own), is not tested ahead: that face's analysis builds
    // faces of its loops and may run while the helpers test the faces after it. Held by a face
    // after it, the loop is tested ahead.
    {
        const TopoDS_Face plate = square(150);
        TopoDS_Face offset;
        bb.MakeFace(
            offset,
            new Geom_OffsetSurface(new Geom_Plane(gp_Pln(gp_Pnt(0, 0, -0.5), gp::DZ())), 0.5),
            1e-7);
        bb.Add(offset, TopoDS_Iterator(plate).Value());
        for (kv::AheadTasks tasks : {kv::AheadTasks::by_test, kv::AheadTasks::by_face}) {
            EXPECT_TRUE(kv::analyses_ahead({offset, plate}, nullptr, tasks)[1].loops.empty());
            EXPECT_FALSE(kv::analyses_ahead({plate, offset}, nullptr, tasks)[0].loops.empty());
        }
    }
    // What was made ahead is what the analysis takes: a test said to have found the loops
    // turned makes a sound face's analysis find them so.
    kv::AnalysisAhead said = kv::analyses_ahead({square(30), square(40)})[0];
    ASSERT_TRUE(said.usable);
    said.found = BRepCheck_BadOrientationOfSubshape;
    said.after = {BRepCheck_BadOrientationOfSubshape};
    EXPECT_FALSE(FaceAnalysis(square(30), false, &said).IsValid());
    // And an edge's test said to have found its curve off the face.
    said = kv::analyses_ahead({square(70), square(80)})[0];
    ASSERT_FALSE(said.edges.empty());
    said.edges[0].in_face = {BRepCheck_InvalidCurveOnSurface};
    EXPECT_FALSE(FaceAnalysis(square(70), false, &said).IsValid());
    // And a loop's test said to have found it open.
    said = kv::analyses_ahead({square(90), square(110)})[0];
    ASSERT_EQ(said.loops.size(), 1u);
    said.loops[0].in_face = {BRepCheck_NotClosed};
    EXPECT_FALSE(FaceAnalysis(square(90), false, &said).IsValid());
}

} // namespace

TEST(FaceAnalysis, ALoopsKeptTestOutlivesTheStoreStartingAfresh)
{
    // A loop of 200 sides, turned round against its face, whose test is kept while most of its
    // sides' tests are not: the store of tests was full when the face was first analysed, and
    // started afresh in the middle of its sides. The store is filled again, so that it starts
    // afresh once more among the sides as the face is analysed again, after the loop's kept test
    // was looked up: that test is gone with the rest, and the loop's statuses must still be the
    // ones the library gives.
    kv::wire_crossings_for(5);
    kv::face_tests_for(-5);
    std::vector<gp_Pnt> ring;
    for (int i = 0; i < 200; i++)
        ring.emplace_back(10 * std::cos(2 * M_PI * i / 200), 10 * std::sin(2 * M_PI * i / 200), 0);
    TopoDS_Face round = polygon_face(ring);
    TopoDS_Face turned = TopoDS::Face(round.EmptyCopied());
    BRep_Builder bb;
    for (TopoDS_Iterator w(round); w.More(); w.Next()) bb.Add(turned, w.Value().Reversed());
    // Squares of new curves, each four sides' tests and a loop's.
    auto fill = [](int squares) {
        for (int k = 0; k < squares; k++) {
            const double x = 3.0 * k;
            FaceAnalysis(polygon_face({{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 0}}), true);
        }
    };
    fill(780);
    EXPECT_FALSE(FaceAnalysis(turned, true).IsValid());
    fill(790);
    EXPECT_EQ(differences(turned, true), "");
    EXPECT_FALSE(FaceAnalysis(turned, true).IsValid());
}
