// Parameter-space curves written down on B-surfaces whose map is affine: on flat parallelograms
// of degree 1 and of higher degrees with uneven knots, lines, conics and B-curves must get a
// curve that lies on them all along and agrees with the library's general projection; patches
// that are twisted, flat but not parallelograms, or rational with unequal weights, and curves
// off the patch, must be refused, and the projection then be the library's own. The gaps of
// curves from the patch and the space curves of parameter curves on it, both found through the
// map, must be the library's distances and approximations, and a gap's bound from the curve's
// hull never below them.
#include <GC_MakeArcOfCircle.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomConvert.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gtest/gtest.h>

#include "kv_affine_patch.hpp"
#include "kv_model.hpp"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kv {
Handle(Geom2d_Curve) closed_form_pcurve(const Handle(Geom_Curve) & curve, double a, double b,
                                        const Handle(Geom_Surface) & surface);
Handle(Geom2d_Curve) project_2d(const Handle(Geom_Curve) & c, double t0, double t1,
                                const Handle(Geom_Surface) & s, double &reached);
Handle(Geom_Curve) spcurve_3d(const Handle(Geom2d_Curve) & c2, const Handle(Geom_Surface) & s);
} // namespace kv

namespace {

// The map of the patches: tilted out of the world's planes, its sides of unequal lengths and
// not at right angles, so that neither an isometry nor the world's frame is assumed.
const gp_Pnt ORIGIN(3, -2, 5);
const gp_Vec DU(2.0, 1.0, -0.5), DV(0.4, -1.5, 1.2);
// A second map whose sides are at right angles and of unequal lengths, which keeps a circle
// along them a conic of the parameter plane.
const gp_Vec RU(3.0, 0.0, 0.0), RV(0.0, 1.5, 2.0);

gp_Pnt image(const gp_Vec &du, const gp_Vec &dv, double u, double v)
{
    return ORIGIN.Translated(du * u + dv * v);
}

// The bilinear patch of the map over [u0, u1] x [v0, v1].
Handle(Geom_BSplineSurface) bilinear(const gp_Vec &du, const gp_Vec &dv, double u0 = 0,
                                     double u1 = 2, double v0 = -1, double v1 = 1.5)
{
    TColgp_Array2OfPnt poles(1, 2, 1, 2);
    poles(1, 1) = image(du, dv, u0, v0);
    poles(2, 1) = image(du, dv, u1, v0);
    poles(1, 2) = image(du, dv, u0, v1);
    poles(2, 2) = image(du, dv, u1, v1);
    TColStd_Array1OfReal uk(1, 2), vk(1, 2);
    uk(1) = u0;
    uk(2) = u1;
    vk(1) = v0;
    vk(2) = v1;
    TColStd_Array1OfInteger m(1, 2);
    m.Init(2);
    return new Geom_BSplineSurface(poles, uk, vk, m, m, 1, 1);
}

// The same patch raised to degrees 3 x 2 with knots put in at uneven places: the library moves
// the poles, so they sit at the Greville points' images only up to its round-off.
Handle(Geom_BSplineSurface) raised(const gp_Vec &du, const gp_Vec &dv)
{
    Handle(Geom_BSplineSurface) s = bilinear(du, dv);
    s->IncreaseDegree(3, 2);
    s->InsertUKnot(0.3, 1, 1e-12);
    s->InsertUKnot(0.37, 2, 1e-12);
    s->InsertUKnot(1.6, 1, 1e-12);
    s->InsertVKnot(-0.8, 1, 1e-12);
    s->InsertVKnot(0.9, 2, 1e-12);
    return s;
}

// The raised patch with every weight equal, which leaves its map as it is.
Handle(Geom_BSplineSurface) equal_weights(const gp_Vec &du, const gp_Vec &dv)
{
    Handle(Geom_BSplineSurface) s = raised(du, dv);
    for (int i = 1; i <= s->NbUPoles(); i++)
        for (int j = 1; j <= s->NbVPoles(); j++) s->SetWeight(i, j, 2.5);
    return s;
}

// A cubic B-curve of the map with uneven knots, through these parameter points.
Handle(Geom_Curve) bcurve_on(const gp_Vec &du, const gp_Vec &dv)
{
    const double uv[6][2] = {{0.2, -0.7}, {0.6, 1.2}, {1.0, -0.4},
                             {1.3, 0.8},  {1.7, 1.3}, {1.9, -0.9}};
    TColgp_Array1OfPnt poles(1, 6);
    for (int i = 0; i < 6; i++) poles(i + 1) = image(du, dv, uv[i][0], uv[i][1]);
    TColStd_Array1OfReal knots(1, 4);
    knots(1) = 0.5;
    knots(2) = 0.8;
    knots(3) = 2.1;
    knots(4) = 3.0;
    TColStd_Array1OfInteger mults(1, 4);
    mults(1) = mults(4) = 4;
    mults(2) = mults(3) = 1;
    return new Geom_BSplineCurve(poles, knots, mults, 3);
}

// A frame of the plane of RU and RV at the image of (1, 0.2), its axes along them: its X axis
// along RV, the side the map shortens least, so that a circle's X axis stays the longer one of
// the conic in the parameter plane.
gp_Ax2 circle_frame(bool turned)
{
    gp_Dir n(RU.Crossed(RV));
    return gp_Ax2(image(RU, RV, 1, 0.2), turned ? -n : n, gp_Dir(RV));
}

struct Case {
    std::string name;
    std::function<Handle(Geom_Surface)()> surface;
    std::function<Handle(Geom_Curve)()> curve;
    double a, b;
};

Handle(Geom_Curve) line_across(const gp_Vec &du, const gp_Vec &dv)
{
    gp_Pnt p = image(du, dv, 0.1, -0.9), q = image(du, dv, 1.8, 1.4);
    return new Geom_Line(p, gp_Dir(gp_Vec(p, q)));
}

double length_across(const gp_Vec &du, const gp_Vec &dv)
{
    return image(du, dv, 0.1, -0.9).Distance(image(du, dv, 1.8, 1.4));
}

const std::vector<Case> &on_patch_cases()
{
    static const std::vector<Case> cases = {
        {"line across a bilinear patch", [] { return bilinear(DU, DV); },
         [] { return line_across(DU, DV); }, 0, length_across(DU, DV)},
        {"line along a bilinear patch's border", [] { return bilinear(DU, DV); },
         [] { return new Geom_Line(image(DU, DV, 2, -1), gp_Dir(DV)); }, 0, 2.5 * DV.Magnitude()},
        {"trimmed line on a raised patch", [] { return raised(DU, DV); },
         [] { return new Geom_TrimmedCurve(line_across(DU, DV), -1, length_across(DU, DV) + 1); },
         0.2, length_across(DU, DV) - 0.1},
        {"line on a patch with equal weights", [] { return equal_weights(DU, DV); },
         [] { return line_across(DU, DV); }, 0.3, length_across(DU, DV)},
        {"B-curve on a bilinear patch", [] { return bilinear(DU, DV); },
         [] { return bcurve_on(DU, DV); }, 0.5, 3.0},
        {"B-curve on a raised patch over part of its range", [] { return raised(DU, DV); },
         [] { return bcurve_on(DU, DV); }, 0.9, 2.6},
        {"B-curve on a trimmed raised patch",
         [] { return new Geom_RectangularTrimmedSurface(raised(DU, DV), 0, 2, -1, 1.5); },
         [] { return bcurve_on(DU, DV); }, 0.5, 3.0},
        {"rational B-curve on a patch with equal weights", [] { return equal_weights(RU, RV); },
         [] {
             gp_Circ c(circle_frame(false), 0.6);
             Handle(Geom_TrimmedCurve) arc = GC_MakeArcOfCircle(c, 0.4, 2.9, true).Value();
             return Handle(Geom_Curve)(GeomConvert::CurveToBSplineCurve(arc));
         },
         0.4, 2.9},
        {"Bezier curve on a bilinear patch", [] { return bilinear(DU, DV); },
         [] {
             TColgp_Array1OfPnt poles(1, 4);
             poles(1) = image(DU, DV, 0.1, 1.2);
             poles(2) = image(DU, DV, 0.9, -0.8);
             poles(3) = image(DU, DV, 1.4, 1.4);
             poles(4) = image(DU, DV, 1.9, -0.2);
             return new Geom_BezierCurve(poles);
         },
         0, 1},
        {"circle along the sides of a right-angled patch", [] { return bilinear(RU, RV); },
         [] { return new Geom_Circle(circle_frame(false), 0.6); }, 0.3, 5.5},
        {"circle turned against a right-angled raised patch", [] { return raised(RU, RV); },
         [] { return new Geom_Circle(circle_frame(true), 0.6); }, 1.0, 4.0},
        {"ellipse on a right-angled patch", [] { return bilinear(RU, RV); },
         [] { return new Geom_Ellipse(circle_frame(false), 1.2, 1.0); }, 0, 6.0},
    };
    return cases;
}

Handle(Geom2d_Curve) library_projection(const Handle(Geom_Curve) & c, double a, double b,
                                        const Handle(Geom_Surface) & s)
{
    double reached = 0;
    return GeomProjLib::Curve2d(c, a, b, s, reached);
}

TEST(AffinePatch, CurvesOnThePatchLieOnItAndAgreeWithGeneralProjection)
{
    for (const Case &k : on_patch_cases()) {
        SCOPED_TRACE(k.name);
        Handle(Geom_Surface) s = k.surface();
        Handle(Geom_Curve) c = k.curve();
        double deviation = -1;
        Handle(Geom2d_Curve) pc = kv::affine_pcurve(c, k.a, k.b, s, deviation);
        ASSERT_FALSE(pc.IsNull());
        EXPECT_GE(deviation, 0);
        EXPECT_LT(deviation, 1e-9);
        Handle(Geom2d_Curve) general = library_projection(c, k.a, k.b, s);
        ASSERT_FALSE(general.IsNull());
        // Between and beyond the points the closed form is checked at.
        for (int i = 0; i <= 37; i++) {
            double t = k.a + (k.b - k.a) * i / 37;
            gp_Pnt2d uv = pc->Value(t);
            EXPECT_LT(s->Value(uv.X(), uv.Y()).Distance(c->Value(t)), 1e-9) << "at " << t;
            EXPECT_LT(uv.Distance(general->Value(t)), 1e-6) << "at " << t;
        }
        // The solid road's closed forms and the sheet road's projection take the same curve, the
        // latter bounded to the piece.
        Handle(Geom2d_Curve) closed = kv::closed_form_pcurve(c, k.a, k.b, s);
        ASSERT_FALSE(closed.IsNull());
        double reached = -1;
        Handle(Geom2d_Curve) sheet = kv::project_2d(c, k.a, k.b, s, reached);
        ASSERT_FALSE(sheet.IsNull());
        EXPECT_EQ(reached, deviation);
        EXPECT_EQ(sheet->FirstParameter(), k.a);
        EXPECT_EQ(sheet->LastParameter(), k.b);
        for (int i = 0; i <= 8; i++) {
            double t = k.a + (k.b - k.a) * i / 8;
            EXPECT_EQ(closed->Value(t).X(), pc->Value(t).X());
            EXPECT_EQ(closed->Value(t).Y(), pc->Value(t).Y());
            EXPECT_EQ(sheet->Value(t).X(), pc->Value(t).X());
            EXPECT_EQ(sheet->Value(t).Y(), pc->Value(t).Y());
        }
    }
}

// A point's parameters on the patch come from the map's 2 x 2 system: the surface at them is
// the point, and a point off the patch gets those of its foot.
TEST(AffinePatch, PointsOfThePatchGetTheirParameters)
{
    for (const auto &[name, s] :
         {std::pair<const char *, Handle(Geom_Surface)>{"bilinear", bilinear(DU, DV)},
          {"raised", raised(DU, DV)},
          {"trimmed", new Geom_RectangularTrimmedSurface(raised(DU, DV), 0.5, 1.5, 0.0, 1.0)}}) {
        SCOPED_TRACE(name);
        kv::AffineMap m;
        ASSERT_TRUE(kv::affine_map_of(s, m));
        gp_Vec n = DU.Crossed(DV).Normalized();
        for (double u : {0.0, 0.35, 1.2, 2.0})
            for (double v : {-1.0, 0.1, 1.5}) {
                gp_Pnt2d uv = m.parameters(s->Value(u, v));
                EXPECT_NEAR(uv.X(), u, 1e-12);
                EXPECT_NEAR(uv.Y(), v, 1e-12);
                gp_Pnt2d foot = m.parameters(s->Value(u, v).Translated(n * 0.7));
                EXPECT_NEAR(foot.X(), u, 1e-12);
                EXPECT_NEAR(foot.Y(), v, 1e-12);
            }
    }
}

// Each of these is refused, by the closed forms of both roads, and the sheet road's projection
// is then the library's own, value for value.
TEST(AffinePatch, PatchesNotAffineAndCurvesOffThePatchAreLeftToProjection)
{
    struct Refused {
        const char *name;
        Handle(Geom_Surface) surface;
        Handle(Geom_Curve) curve;
        double a, b;
    };
    Handle(Geom_BSplineSurface) twisted = bilinear(DU, DV);
    twisted->SetPole(2, 2, twisted->Pole(2, 2).Translated(DU.Crossed(DV).Normalized() * 0.3));
    // Flat, but a quadrilateral whose sides are not parallel: its map is bilinear.
    Handle(Geom_BSplineSurface) kite = bilinear(DU, DV);
    kite->SetPole(2, 2, kite->Pole(2, 2).Translated(DU * 0.4));
    Handle(Geom_BSplineSurface) weighted = raised(DU, DV);
    weighted->SetWeight(2, 3, 1.7);
    gp_Vec n = DU.Crossed(DV).Normalized();
    Handle(Geom_Curve) off =
        new Geom_Line(image(DU, DV, 0.1, -0.9).Translated(n * 1e-5),
                      gp_Dir(gp_Vec(image(DU, DV, 0.1, -0.9), image(DU, DV, 1.8, 1.4))));
    // A B-curve whose middle pole alone leaves the plane: its ends lie on the patch.
    Handle(Geom_BSplineCurve) bulging = Handle(Geom_BSplineCurve)::DownCast(bcurve_on(DU, DV));
    bulging->SetPole(3, bulging->Pole(3).Translated(n * 1e-4));
    // A line that runs off the patch's parameter range.
    Handle(Geom_Curve) beyond = new Geom_Line(image(DU, DV, 1.5, 0), gp_Dir(DU));
    const Refused cases[] = {
        {"line on a twisted bilinear patch", twisted, line_across(DU, DV), 0,
         length_across(DU, DV)},
        {"line on a flat patch that is no parallelogram", kite, line_across(DU, DV), 0,
         length_across(DU, DV)},
        {"line on a rational patch with unequal weights", weighted, line_across(DU, DV), 0,
         length_across(DU, DV)},
        {"line off the patch", bilinear(DU, DV), off, 0, length_across(DU, DV)},
        {"B-curve bulging off the patch", bilinear(DU, DV), bulging, 0.5, 3.0},
        {"line leaving the patch's range", bilinear(DU, DV), beyond, 0, 2 * DU.Magnitude()},
        {"circle the map makes no conic of", bilinear(DU, DV),
         new Geom_Circle(gp_Ax2(image(DU, DV, 1, 0.2), gp_Dir(DU.Crossed(DV)), gp_Dir(DU)), 0.3), 0,
         6},
    };
    for (const Refused &k : cases) {
        SCOPED_TRACE(k.name);
        double deviation = -1;
        EXPECT_TRUE(kv::affine_pcurve(k.curve, k.a, k.b, k.surface, deviation).IsNull());
        EXPECT_TRUE(kv::closed_form_pcurve(k.curve, k.a, k.b, k.surface).IsNull());
        double reached = -1, library_reached = -1;
        Handle(Geom2d_Curve) sheet = kv::project_2d(k.curve, k.a, k.b, k.surface, reached);
        Handle(Geom2d_Curve) library =
            GeomProjLib::Curve2d(k.curve, k.a, k.b, k.surface, library_reached);
        ASSERT_EQ(sheet.IsNull(), library.IsNull());
        if (library.IsNull()) continue;
        EXPECT_EQ(reached, library_reached);
        for (int i = 0; i <= 8; i++) {
            double t = k.a + (k.b - k.a) * i / 8;
            EXPECT_EQ(sheet->Value(t).X(), library->Value(t).X()) << "at " << t;
            EXPECT_EQ(sheet->Value(t).Y(), library->Value(t).Y()) << "at " << t;
        }
    }
}

// A curve's gap from the patch by the map's feet is the library's distance to the surface at
// each sample, for curves on it, on its border and off it, and settles the gap measures' gap
// where it is within CERTIFIED; a foot outside the parameter range is refused.
TEST(AffinePatch, TheGapOfACurveIsItsSamplesDistanceToThePatch)
{
    const gp_Vec n = DU.Crossed(DV).Normalized();
    struct Gap {
        const char *name;
        Handle(Geom_Surface) surface;
        Handle(Geom_Curve) curve;
        double a, b;
        bool inside;
    };
    Handle(Geom_Curve) lifted = bcurve_on(DU, DV);
    lifted->Translate(n * 2e-4);
    const Gap gaps[] = {
        {"B-curve on a raised patch", raised(DU, DV), bcurve_on(DU, DV), 0.5, 3.0, true},
        {"B-curve lifted off a bilinear patch", bilinear(DU, DV), lifted, 0.9, 2.6, true},
        {"line across, on the patch", bilinear(DU, DV), line_across(DU, DV), 0,
         length_across(DU, DV), true},
        {"line along the border of a raised patch", raised(DU, DV),
         new Geom_Line(image(DU, DV, 2, 1.5), -gp_Dir(DV)), 0, 2.5 * DV.Magnitude(), true},
        {"line running out of the range", bilinear(DU, DV),
         new Geom_Line(image(DU, DV, 1.5, 0), gp_Dir(DU)), 0, 2 * DU.Magnitude(), false},
    };
    for (const Gap &k : gaps) {
        SCOPED_TRACE(k.name);
        kv::AffineMap m;
        ASSERT_TRUE(kv::affine_map_of(k.surface, m));
        double gap = -1;
        ASSERT_EQ(kv::affine_curve_gap(m, k.surface, k.curve, k.a, k.b, 16, gap), k.inside);
        if (!k.inside) continue;
        double most = 0;
        for (int i = 0; i <= 16; i++) {
            GeomAPI_ProjectPointOnSurf foot(k.curve->Value(k.a + (k.b - k.a) * i / 16), k.surface);
            ASSERT_GT(foot.NbPoints(), 0);
            most = std::max(most, foot.LowerDistance());
        }
        EXPECT_NEAR(gap, most, 1e-12);
        // The gap measures take it as settled where every foot lies within CERTIFIED.
        double certified = -1;
        EXPECT_EQ(kv::certified_curve_gap(k.curve, k.surface, k.a, k.b, certified),
                  most <= kv::CERTIFIED);
        if (most <= kv::CERTIFIED) {
            EXPECT_LE(certified, kv::CERTIFIED);
        }
    }
}

// The bound of a piece's gap from the points whose hull holds it (a line's ends, a curve's
// poles) is at least the library's distance to the surface all along the piece, and as tight as
// those points are: nothing for curves on the patch, the lift for a lifted one. A line running
// out of the range, a pole whose foot is outside it, a piece reaching beyond a B-curve's own
// range and a kind of curve without such points are refused, and the gap measures then settle
// the piece by its samples as before.
TEST(AffinePatch, TheHullOfACurveBoundsItsGapFromThePatch)
{
    const gp_Vec n = DU.Crossed(DV).Normalized();
    Handle(Geom_Curve) lifted = bcurve_on(DU, DV);
    lifted->Translate(n * 2e-4);
    Handle(Geom_BSplineCurve) tented = Handle(Geom_BSplineCurve)::DownCast(bcurve_on(DU, DV));
    tented->SetPole(3, tented->Pole(3).Translated(n * 3e-4));
    // An arch whose middle pole stands beyond the border v = 1.5 while the arch stays inside.
    TColgp_Array1OfPnt arch(1, 3);
    arch(1) = image(DU, DV, 0.2, 1.0);
    arch(2) = image(DU, DV, 1.0, 1.9);
    arch(3) = image(DU, DV, 1.8, 1.0);
    const gp_Ax2 frame = circle_frame(false);
    // A line of degree 1 on the patch whose second pole stands 1e-10 off it: asked for a piece
    // eighteen times its range, the library carries the line on to 1.8e-9 off the patch, beyond
    // CERTIFIED, though both poles lie within it.
    TColgp_Array1OfPnt rising(1, 2);
    rising(1) = image(DU, DV, 0.1, 0);
    rising(2) = image(DU, DV, 0.2, 0).Translated(n * 1e-10);
    TColStd_Array1OfReal ends(1, 2);
    ends(1) = 0;
    ends(2) = 1;
    TColStd_Array1OfInteger twice(1, 2);
    twice.Init(2);
    struct Hull {
        const char *name;
        Handle(Geom_Surface) surface;
        Handle(Geom_Curve) curve;
        double a, b;
        bool bounded;
        double bound; // what the bound is, within 1e-12
        bool settled; // by the gap measures, within CERTIFIED
    };
    const Hull hulls[] = {
        {"B-curve on a raised patch", raised(DU, DV), bcurve_on(DU, DV), 0.5, 3.0, true, 0, true},
        {"B-curve lifted off a bilinear patch, part of it", bilinear(DU, DV), lifted, 0.9, 2.6,
         true, 2e-4, false},
        {"B-curve with one pole lifted", bilinear(DU, DV), tented, 0.5, 3.0, true, 3e-4, false},
        {"trimmed line across, on the patch", bilinear(DU, DV),
         new Geom_TrimmedCurve(line_across(DU, DV), -1, length_across(DU, DV) + 1), 0.2,
         length_across(DU, DV) - 0.1, true, 0, true},
        {"line along the border of a raised patch", raised(DU, DV),
         new Geom_Line(image(DU, DV, 2, 1.5), -gp_Dir(DV)), 0, 2.5 * DV.Magnitude(), true, 0, true},
        {"line running out of the range", bilinear(DU, DV),
         new Geom_Line(image(DU, DV, 1.5, 0), gp_Dir(DU)), 0, 2 * DU.Magnitude(), false, 0, false},
        {"arch with a pole beyond the border", bilinear(DU, DV), new Geom_BezierCurve(arch), 0, 1,
         false, 0, true},
        {"circle on the patch", bilinear(RU, RV), new Geom_Circle(frame, 0.3), 0, 2 * M_PI, false,
         0, true},
        {"B-curve asked beyond its range", bilinear(DU, DV),
         new Geom_BSplineCurve(rising, ends, twice, 1), 0, 18, false, 0, false},
    };
    for (const Hull &k : hulls) {
        SCOPED_TRACE(k.name);
        kv::AffineMap m;
        ASSERT_TRUE(kv::affine_map_of(k.surface, m));
        double most = 0;
        for (int i = 0; i <= 64; i++) {
            GeomAPI_ProjectPointOnSurf foot(k.curve->Value(k.a + (k.b - k.a) * i / 64), k.surface);
            ASSERT_GT(foot.NbPoints(), 0);
            most = std::max(most, foot.LowerDistance());
        }
        double bound = -1;
        const bool bounded = kv::affine_hull_gap(m, k.surface, k.curve, k.a, k.b, bound);
        EXPECT_EQ(bounded, k.bounded);
        if (bounded && k.bounded) {
            EXPECT_NEAR(bound, k.bound, 1e-12);
            EXPECT_GE(bound, most - 1e-12); // up to the map's round-off
        }
        // The gap measures settle a piece on the patch whether the hull bounds it or not.
        double certified = -1;
        EXPECT_EQ(kv::certified_curve_gap(k.curve, k.surface, k.a, k.b, certified), k.settled);
        if (k.settled) {
            EXPECT_LE(certified, kv::CERTIFIED);
            EXPECT_GE(certified, most - 1e-12);
        }
    }
}

// The 3-D curve of a parameter curve on the patch lies on the surface along it all the way, has
// its range, and agrees with the library's approximation; other surfaces, and poles outside the
// parameter range, are left to the library.
TEST(AffinePatch, TheSpaceCurveOfAParameterCurveIsItsImage)
{
    for (const auto &[name, s] :
         {std::pair<const char *, Handle(Geom_Surface)>{"bilinear", bilinear(DU, DV)},
          {"raised", raised(DU, DV)},
          {"equal weights", equal_weights(DU, DV)}}) {
        SCOPED_TRACE(name);
        double deviation = 0;
        Handle(Geom2d_Curve) whole = kv::affine_pcurve(bcurve_on(DU, DV), 0.5, 3.0, s, deviation);
        ASSERT_FALSE(whole.IsNull());
        for (const Handle(Geom2d_Curve) & c2 :
             {whole, Handle(Geom2d_Curve)(new Geom2d_TrimmedCurve(whole, 0.9, 2.6))}) {
            Handle(Geom_Curve) c3 = kv::affine_curve_3d(c2, s);
            ASSERT_FALSE(c3.IsNull());
            EXPECT_EQ(c3->FirstParameter(), c2->FirstParameter());
            EXPECT_EQ(c3->LastParameter(), c2->LastParameter());
            Handle(Geom_Curve) library = kv::spcurve_3d(c2, s);
            ASSERT_FALSE(library.IsNull());
            const double a = c2->FirstParameter(), b = c2->LastParameter();
            for (int i = 0; i <= 37; i++) {
                double t = a + (b - a) * i / 37;
                gp_Pnt2d uv = c2->Value(t);
                EXPECT_LT(c3->Value(t).Distance(s->Value(uv.X(), uv.Y())), 1e-12) << "at " << t;
                EXPECT_LT(c3->Value(t).Distance(library->Value(t)), 1e-7) << "at " << t;
            }
        }
    }
    Handle(Geom_BSplineSurface) twisted = bilinear(DU, DV);
    twisted->SetPole(2, 2, twisted->Pole(2, 2).Translated(gp_Vec(0, 0, 0.3)));
    double deviation = 0;
    Handle(Geom2d_Curve) c2 =
        kv::affine_pcurve(bcurve_on(DU, DV), 0.5, 3.0, bilinear(DU, DV), deviation);
    ASSERT_FALSE(c2.IsNull());
    EXPECT_TRUE(kv::affine_curve_3d(c2, twisted).IsNull());
    TColgp_Array1OfPnt2d outside(1, 2);
    outside(1) = gp_Pnt2d(0.5, 0.5);
    outside(2) = gp_Pnt2d(2.5, 0.5);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults.Init(2);
    EXPECT_TRUE(
        kv::affine_curve_3d(new Geom2d_BSplineCurve(outside, knots, mults, 1), bilinear(DU, DV))
            .IsNull());
}

// Patches whose map cannot be affine are not taken for one.
TEST(AffinePatch, OnlyAffineBSurfacesHaveAMap)
{
    kv::AffineMap m;
    Handle(Geom_BSplineSurface) twisted = bilinear(DU, DV);
    twisted->SetPole(1, 2, twisted->Pole(1, 2).Translated(gp_Vec(0, 0, 1e-6)));
    EXPECT_FALSE(kv::affine_map_of(twisted, m));
    Handle(Geom_BSplineSurface) moved = raised(DU, DV);
    moved->SetPole(3, 2, moved->Pole(3, 2).Translated(DU * 1e-6));
    EXPECT_FALSE(kv::affine_map_of(moved, m));
    Handle(Geom_BSplineSurface) weighted = equal_weights(DU, DV);
    weighted->SetWeight(4, 2, 2.6);
    EXPECT_FALSE(kv::affine_map_of(weighted, m));
    // Sides running together leave no plane.
    EXPECT_FALSE(kv::affine_map_of(bilinear(DU, DU * 2), m));
    EXPECT_TRUE(kv::affine_map_of(equal_weights(DU, DV), m));
}

} // namespace
