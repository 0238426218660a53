// Curves of edges on planes kept by their values: given again bit for bit as the modelling
// library projects them, only for the same curve, range and plane, and never in place of a
// curve the edge stores.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>
#include <gtest/gtest.h>

#include "kv_geom_values.hpp"
#include "kv_plane_curves.hpp"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using kv::curve_on_face;

const gp_Ax3 TILTED(gp_Pnt(1, 2, 3), gp_Dir(0.3, -0.2, 1), gp_Dir(1, 0, -0.3));

Handle(Geom_Curve) wavy_in(const gp_Ax3 &at)
{
    TColgp_Array1OfPnt poles(1, 6);
    const double u[6] = {0, 1, 2, 3, 4.5, 6}, v[6] = {0, 2, -1, 1.5, 0.5, 2};
    for (int i = 0; i < 6; i++)
        poles(i + 1) = at.Location().Translated(gp_Vec(at.XDirection()) * u[i] +
                                                gp_Vec(at.YDirection()) * v[i]);
    TColStd_Array1OfReal knots(1, 4);
    TColStd_Array1OfInteger mults(1, 4);
    const double k[4] = {0, 1, 2.5, 3};
    const int m[4] = {4, 1, 1, 4};
    for (int i = 0; i < 4; i++) knots(i + 1) = k[i], mults(i + 1) = m[i];
    return new Geom_BSplineCurve(poles, knots, mults, 3);
}

TopoDS_Edge edge_of(const Handle(Geom_Curve) & c, double a, double b)
{
    return BRepBuilderAPI_MakeEdge(c, a, b).Edge();
}

TopoDS_Face face_of(const Handle(Geom_Surface) & s)
{
    return BRepBuilderAPI_MakeFace(s, -50, 50, -50, 50, 1e-7).Face();
}

// The curve's words and its range, for comparing two curves bit for bit.
std::vector<uint64_t> words_of(const Handle(Geom2d_Curve) & c, double first, double last)
{
    std::vector<uint64_t> w;
    if (c.IsNull()) return w;
    EXPECT_TRUE(kv::curve2d_values(c, w));
    for (double d : {first, last}) {
        uint64_t bits;
        memcpy(&bits, &d, sizeof bits);
        w.push_back(bits);
    }
    return w;
}

std::vector<uint64_t> library(const TopoDS_Edge &e, const TopoDS_Face &f)
{
    double a = 0, b = 0;
    Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(e, f, a, b);
    return words_of(c, a, b);
}

std::vector<uint64_t> kept(const TopoDS_Edge &e, const TopoDS_Face &f,
                           Handle(Geom2d_Curve) *out = nullptr)
{
    double a = 0, b = 0;
    Handle(Geom2d_Curve) c = curve_on_face(e, f, a, b);
    if (out) *out = c;
    return words_of(c, a, b);
}

struct Case {
    std::string name;
    std::function<TopoDS_Edge()> edge;
    std::function<TopoDS_Face()> face;
};

// Edges with no curve on the plane: each kind of curve, on a plane and on a trimmed one.
TEST(PlaneCurves, ProjectedOnceAndGivenAgainAsTheLibraryProjects)
{
    const gp_Ax3 flat;
    const std::vector<Case> cases = {
        {"line", [] { return edge_of(new Geom_Line(gp_Pnt(1, 1, 0), gp_Dir(1, 2, 0)), -1, 4); },
         [&] { return face_of(new Geom_Plane(flat)); }},
        {"circle on a tilted plane",
         [] {
             return edge_of(
                 new Geom_Circle(gp_Ax2(TILTED.Location(), TILTED.Direction(), TILTED.XDirection()),
                                 2.5),
                 0.3, 5.1);
         },
         [] { return face_of(new Geom_Plane(TILTED)); }},
        {"ellipse",
         [] {
             return edge_of(new Geom_Ellipse(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 4, 1.5), 1,
                            2);
         },
         [&] { return face_of(new Geom_Plane(flat)); }},
        {"B-curve on a trimmed plane", [] { return edge_of(wavy_in(TILTED), 0.2, 2.9); },
         [] {
             return face_of(new Geom_RectangularTrimmedSurface(new Geom_Plane(TILTED), -20.0, 20.0,
                                                               -20.0, 20.0));
         }},
        {"curve off the plane",
         [] { return edge_of(new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 2), gp_Dir(0, 1, 1)), 1), 0, 3); },
         [&] { return face_of(new Geom_Plane(flat)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TopoDS_Edge e = c.edge();
        const TopoDS_Face f = c.face();
        const std::vector<uint64_t> want = library(e, f);
        ASSERT_FALSE(want.empty());
        const kv::PlaneCurveCounts before = kv::plane_curve_counts();
        Handle(Geom2d_Curve) first, again;
        EXPECT_EQ(kept(e, f, &first), want);
        // The same values from shapes made anew, the edge run the other way round.
        const TopoDS_Edge e2 = TopoDS::Edge(c.edge().Reversed());
        EXPECT_EQ(kept(e2, c.face(), &again), library(e2, c.face()));
        const kv::PlaneCurveCounts after = kv::plane_curve_counts();
        EXPECT_EQ(after.projected - before.projected, 1);
        EXPECT_EQ(after.again - before.again, 1);
        // Each asking gets a curve of its own, which its user may change.
        EXPECT_NE(first.get(), again.get());
        again->Translate(gp_Vec2d(5, 5));
        EXPECT_EQ(kept(e, f), want);
    }
}

// A kept curve is given only for the same curve, range and plane: any of them changed gives the
// library's projection of the changed one.
TEST(PlaneCurves, OtherRangeCurveOrPlaneIsProjectedAnew)
{
    Handle(Geom_Curve) wavy = wavy_in(TILTED);
    const TopoDS_Face on_tilted = face_of(new Geom_Plane(TILTED));
    const std::vector<uint64_t> whole = kept(edge_of(wavy, 0, 3), on_tilted);
    ASSERT_EQ(whole, library(edge_of(wavy, 0, 3), on_tilted));

    // Ranges that differ at one end.
    for (double a : {0.0, 0.5})
        for (double b : {2.0, 3.0}) {
            const TopoDS_Edge part = edge_of(wavy, a, b);
            EXPECT_EQ(kept(part, on_tilted), library(part, on_tilted));
            if (a != 0 || b != 3) {
                EXPECT_NE(kept(part, on_tilted), whole);
            }
        }

    // The same curve, one pole moved within the plane.
    Handle(Geom_BSplineCurve) moved = Handle(Geom_BSplineCurve)::DownCast(wavy->Copy());
    moved->SetPole(3, moved->Pole(3).Translated(gp_Vec(TILTED.XDirection()) * 0.25));
    const TopoDS_Edge other = edge_of(moved, 0, 3);
    EXPECT_EQ(kept(other, on_tilted), library(other, on_tilted));
    EXPECT_NE(kept(other, on_tilted), whole);

    // The same plane turned about its normal: the points are the same, their parameters not.
    gp_Ax3 turned = TILTED;
    turned.Rotate(gp_Ax1(TILTED.Location(), TILTED.Direction()), 0.7);
    const TopoDS_Face on_turned = face_of(new Geom_Plane(turned));
    EXPECT_EQ(kept(edge_of(wavy, 0, 3), on_turned), library(edge_of(wavy, 0, 3), on_turned));
    EXPECT_NE(kept(edge_of(wavy, 0, 3), on_turned), whole);
}

// A curve the edge stores on the face is the one given, as the library gives it; faces that are
// not planes and edges placed apart from their face are left to the library too.
TEST(PlaneCurves, StoredCurvesAndOtherFacesAreTheLibrarys)
{
    const TopoDS_Face plane = face_of(new Geom_Plane(gp_Ax3()));
    TopoDS_Edge e = edge_of(new Geom_Line(gp_Pnt(0, 0, 0), gp_Dir(1, 0, 0)), 0, 2);
    Handle(Geom2d_Curve) stored = new Geom2d_Line(gp_Pnt2d(0, 0.001), gp_Dir2d(1, 0));
    BRep_Builder().UpdateEdge(e, stored, plane, 1e-3);
    double a = 0, b = 0;
    EXPECT_EQ(curve_on_face(e, plane, a, b).get(), stored.get());
    EXPECT_EQ(kept(e, plane), library(e, plane));

    const TopoDS_Face cylinder = face_of(new Geom_CylindricalSurface(gp_Ax3(), 1));
    const TopoDS_Edge loose = edge_of(new Geom_Line(gp_Pnt(1, 0, 0), gp_Dir(0, 0, 1)), 0, 1);
    EXPECT_TRUE(library(loose, cylinder).empty());
    EXPECT_TRUE(kept(loose, cylinder).empty());

    // An edge placed by a location: its curve is moved before it is projected.
    TopoDS_Edge placed = edge_of(wavy_in(gp_Ax3()), 0, 3);
    gp_Trsf up;
    up.SetTranslation(gp_Vec(0.5, -1, 0));
    placed.Move(TopLoc_Location(up));
    EXPECT_EQ(kept(placed, plane), library(placed, plane));
    EXPECT_NE(kept(placed, plane), kept(edge_of(wavy_in(gp_Ax3()), 0, 3), plane));
}

// The kept curves of large B-curves are let go before they hold more numbers than the bound
// (the store would otherwise keep tens of thousands of them, whatever their size), and a curve
// let go is projected again just as the library projects it.
TEST(PlaneCurves, LargeCurvesKeptWithinABound)
{
    const TopoDS_Face plane = face_of(new Geom_Plane(gp_Ax3()));
    const int n = 3000; // poles of each curve, each one its own by the height of its middle pole
    auto zigzag = [&](int k) {
        TColgp_Array1OfPnt poles(1, n);
        for (int i = 1; i <= n; i++) poles(i) = gp_Pnt(0.01 * i, (i % 2) * 0.01, 0);
        poles(n / 2).SetY(1 + 0.001 * k);
        TColStd_Array1OfReal knots(1, n);
        TColStd_Array1OfInteger mults(1, n);
        for (int i = 1; i <= n; i++) knots(i) = i, mults(i) = 1;
        mults(1) = mults(n) = 2;
        return edge_of(new Geom_BSplineCurve(poles, knots, mults, 1), 1, n);
    };
    const int curves = int(kv::PLANE_CURVES_HELD_CAP / (2 * n)) + 8;
    for (int k = 0; k < curves; k++) {
        const TopoDS_Edge e = zigzag(k);
        EXPECT_EQ(kept(e, plane), library(e, plane)) << "curve " << k;
        ASSERT_LE(kv::plane_curve_counts().held, kv::PLANE_CURVES_HELD_CAP) << "curve " << k;
    }
    const kv::PlaneCurveCounts before = kv::plane_curve_counts();
    const TopoDS_Edge first = zigzag(0);
    EXPECT_EQ(kept(first, plane), library(first, plane));
    EXPECT_EQ(kv::plane_curve_counts().projected - before.projected, 1); // let go, made again
    const TopoDS_Edge last = zigzag(curves - 1);
    EXPECT_EQ(kept(last, plane), library(last, plane));
    EXPECT_EQ(kv::plane_curve_counts().again - before.again, 1); // still kept
}

} // namespace
