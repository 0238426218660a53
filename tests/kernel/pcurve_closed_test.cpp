// Parameter-space curves written down in closed form: where a curve lies on an elementary surface
// in one of the surface's own families the curve must lie on the surface all along, agree with
// general projection up to whole periods and start in the surface's first period; anything else
// must be refused so that general projection takes it.
#include <GC_MakeArcOfCircle.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ShapeConstruct_ProjectCurveOnSurface.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kv {
// The tests hold the result to the 3D curve's own parameter: at the same t in [a, b] both must
// give the same point. A null handle means refusal, so callers have to test for it before
// evaluating.
Handle(Geom2d_Curve) closed_form_pcurve(const Handle(Geom_Curve) & curve, double a, double b,
                                        const Handle(Geom_Surface) & surface);
// Takes the curve already found for one side of a seam and gives the one a whole period away,
// under the same parameter. The result is null when pc does not run along a seam.
Handle(Geom2d_Curve) other_side_of_seam(const Handle(Geom_Surface) & surface,
                                        const Handle(Geom2d_Curve) & pc, double a, double b);
} // namespace kv

namespace {

// A frame away from the world's axes, so that the surfaces' own frames are exercised.
gp_Ax3 tilted(void) { return gp_Ax3(gp_Pnt(3, -2, 5), gp_Dir(1, 2, 2), gp_Dir(2, -1, 0)); }

gp_Ax2 frame(const gp_Ax3 &a) { return a.Ax2(); }

// The same frame moved along its axis by h.
gp_Ax2 along(double h)
{
    // The main and X directions given to tilted() are perpendicular (2 - 2 + 0 = 0), so the X
    // direction is kept as given. The main direction is stored as a unit vector, which makes h a
    // true length.
    gp_Ax3 a = tilted();
    return gp_Ax2(a.Location().Translated(gp_Vec(a.Direction()) * h), a.Direction(),
                  a.XDirection());
}

// Surface and curve are held as functions, so each run of a case builds fresh geometry. The range
// a to b is in the curve's parameter, not the surface's.
struct Case {
    std::string name;
    std::function<Handle(Geom_Surface)()> surface;
    std::function<Handle(Geom_Curve)()> curve;
    double a, b;
};

Handle(Geom_Surface) plane(void) { return new Geom_Plane(tilted()); }
Handle(Geom_Surface) cylinder(void) { return new Geom_CylindricalSurface(tilted(), 4.0); }
// The radius at v is 3 + v sin 0.4, so the apex lies at about v = -7.7. The cone cases stay at
// positive v, well away from it.
Handle(Geom_Surface) cone(void) { return new Geom_ConicalSurface(tilted(), 0.4, 3.0); }
Handle(Geom_Surface) sphere(void) { return new Geom_SphericalSurface(tilted(), 5.0); }
Handle(Geom_Surface) torus(void) { return new Geom_ToroidalSurface(tilted(), 6.0, 1.5); }

// A point of the cylinder and its ruling there.
Handle(Geom_Curve) ruling(double angle)
{
    // The line starts at v = 0 and runs along the axis with unit speed, so its parameter is v
    // itself and u stays at the given angle.
    gp_Pnt p = cylinder()->Value(angle, 0);
    return new Geom_Line(p, tilted().Direction());
}

const std::vector<Case> &on_surface_cases(void)
{
    static const std::vector<Case> cases = {
        {"line in a plane", plane,
         [] { return new Geom_Line(plane()->Value(1, 2), gp_Dir(tilted().XDirection())); }, -3, 4},
        {"circle in a plane", plane, [] { return new Geom_Circle(frame(tilted()), 2.5); }, 0.3,
         5.0},
        {"circle turned against its plane", plane,
         [] {
             // Turning the normal while keeping the X direction also flips the Y direction. In the
             // plane's parameters the circle then runs clockwise, as (2.5 cos t, -2.5 sin t).
             gp_Ax2 f = frame(tilted());
             return new Geom_Circle(gp_Ax2(f.Location(), -f.Direction(), f.XDirection()), 2.5);
         },
         1.0, 4.0},
        {"ellipse in a plane", plane, [] { return new Geom_Ellipse(frame(tilted()), 4, 1.5); }, 0,
         6.0},
        {"rational spline in a plane", plane,
         [] {
             // An exact arc as a B-spline needs weights, so a parameter curve that carried over
             // the poles without them would leave the arc between its ends.
             Handle(Geom_TrimmedCurve) arc =
                 GC_MakeArcOfCircle(gp_Circ(frame(tilted()), 3), 0.2, 2.5, true).Value();
             return Handle(Geom_Curve)(GeomConvert::CurveToBSplineCurve(arc));
         },
         0.2, 2.5},
        {"cross-section of a cylinder", cylinder, [] { return new Geom_Circle(along(1.5), 4.0); },
         0.5, 2.0},
        {"cross-section over the seam", cylinder, [] { return new Geom_Circle(along(-2), 4.0); },
         5.0, 7.5},
        {"cross-section turned against the cylinder", cylinder,
         [] {
             // Here u falls as t grows: u = -t. The start at t = 0.5 would be -0.5, below the
             // first period, so the curve has to be shifted by 2 pi and run from about 5.78 down
             // to 3.28.
             gp_Ax2 f = along(2);
             return new Geom_Circle(gp_Ax2(f.Location(), -f.Direction(), f.XDirection()), 4.0);
         },
         0.5, 3.0},
        {"ruling of a cylinder", cylinder, [] { return ruling(1.2); }, -2, 3},
        {"generatrix of a cone", cone,
         [] {
             Handle(Geom_Surface) s = cone();
             // On a cone v is the length along the generatrix, so the line from v = 0 towards v =
             // 1 has v as its parameter, at constant u = 2.
             gp_Pnt p = s->Value(2.0, 0), q = s->Value(2.0, 1);
             return new Geom_Line(p, gp_Dir(gp_Vec(p, q)));
         },
         0.5, 4},
        {"cross-section of a cone", cone,
         [] {
             Handle(Geom_ConicalSurface) s = Handle(Geom_ConicalSurface)::DownCast(cone());
             return Handle(Geom_Curve)(s->VIso(2.0));
         },
         1.0, 5.0},
        {"parallel of a sphere", sphere, [] { return Handle(Geom_Curve)(sphere()->VIso(0.6)); },
         0.2, 5.5},
        {"meridian of a sphere", sphere, [] { return Handle(Geom_Curve)(sphere()->UIso(2.0)); },
         -1.2, 1.3},
        {"parallel of a torus", torus, [] { return Handle(Geom_Curve)(torus()->VIso(2.0)); }, 0.1,
         6.0},
        {"meridian of a torus", torus, [] { return Handle(Geom_Curve)(torus()->UIso(4.0)); }, 1.0,
         5.5},
    };
    return cases;
}

// The distance between two parameter points once whole periods of the surface are taken out.
double distance_up_to_periods(const Handle(Geom_Surface) & s, gp_Pnt2d p, gp_Pnt2d q)
{
    // Rounding to the nearest whole number of periods leaves the shortest difference of either
    // sign: du = 6.30 on a period of 6.283 becomes about 0.017. A direction without a period, such
    // as v on a cylinder, is compared as it stands.
    double du = p.X() - q.X(), dv = p.Y() - q.Y();
    if (s->IsUPeriodic()) du -= std::round(du / s->UPeriod()) * s->UPeriod();
    if (s->IsVPeriodic()) dv -= std::round(dv / s->VPeriod()) * s->VPeriod();
    return std::hypot(du, dv);
}

TEST(ClosedFormPcurve, LiesOnTheSurfaceAndAgreesWithGeneralProjection)
{
    for (const Case &k : on_surface_cases()) {
        SCOPED_TRACE(k.name);
        Handle(Geom_Surface) s = k.surface();
        Handle(Geom_Curve) c = k.curve();
        Handle(Geom2d_Curve) pc = kv::closed_form_pcurve(c, k.a, k.b, s);
        // The checks below evaluate pc, so a null one ends the whole test here and the later cases
        // do not run.
        ASSERT_FALSE(pc.IsNull());
        Handle(ShapeConstruct_ProjectCurveOnSurface) general =
            new ShapeConstruct_ProjectCurveOnSurface;
        general->Init(s, 1e-7);
        Handle(Geom2d_Curve) g;
        ASSERT_TRUE(general->Perform(c, k.a, k.b, g));
        // Between and beyond the points the closed form is checked at.
        for (int i = 0; i <= 37; i++) {
            // Both ends are included. The same t goes to the closed form, the curve and the
            // projection, so a parameter curve of the right shape but another speed fails too.
            double t = k.a + (k.b - k.a) * i / 37;
            gp_Pnt2d uv = pc->Value(t);
            // Closeness to the surface is held to 1e-9, while the comparison below allows 1e-6
            // because the projection it is measured against is itself made to a precision of 1e-7.
            EXPECT_LT(s->Value(uv.X(), uv.Y()).Distance(c->Value(t)), 1e-9) << "at " << t;
            EXPECT_LT(distance_up_to_periods(s, uv, g->Value(t)), 1e-6) << "at " << t;
        }
        double u1, u2, v1, v2;
        s->Bounds(u1, u2, v1, v2);
        // Only the start is tied to the first period. The cross-section over the seam runs from u
        // = 5 to 7.5, past 2 pi, and must go on without a jump rather than be wrapped.
        gp_Pnt2d start = pc->Value(k.a);
        if (s->IsUPeriodic()) {
            // The slack lets a start on the seam come out a rounding error below the bound. The
            // upper limit is strict, since a start one full period up belongs at the lower bound.
            EXPECT_GE(start.X(), u1 - 1e-9);
            EXPECT_LT(start.X(), u1 + s->UPeriod());
        }
        if (s->IsVPeriodic()) {
            EXPECT_GE(start.Y(), v1 - 1e-9);
            EXPECT_LT(start.Y(), v1 + s->VPeriod());
        }
    }
}

TEST(ClosedFormPcurve, CurvesOfNoFamilyOfTheSurfaceAreLeftToProjection)
{
    struct Refused {
        const char *name;
        Handle(Geom_Surface) surface;
        Handle(Geom_Curve) curve;
    };
    // The axis leans about 4 degrees from the surfaces' axis, while the X direction is
    // perpendicular to both and so is shared.
    gp_Ax2 slanted(along(1).Location(), gp_Dir(1, 2, 2.3), gp_Dir(2, -1, 0));
    gp_Ax2 f = along(1.0);
    // Radius and axis direction still match the cylinder, so only the position of the centre can
    // tell this circle from a cross-section.
    gp_Ax2 shifted(f.Location().Translated(gp_Vec(f.XDirection()) * 0.5), f.Direction(),
                   f.XDirection());
    // The line keeps a direction parallel to the plane and misses it by 1e-5 alone, far more than
    // the 1e-9 asked of accepted curves.
    gp_Pnt off_plane = plane()->Value(1, 2).Translated(gp_Vec(tilted().Direction()) * 1e-5);
    const Refused cases[] = {
        {"oblique section of a cylinder", cylinder(), new Geom_Ellipse(slanted, 4.4, 4.0)},
        {"circle beside the cylinder's axis", cylinder(), new Geom_Circle(shifted, 4.0)},
        {"circle of another radius", cylinder(), new Geom_Circle(f, 4.1)},
        {"line a little off the plane", plane(),
         new Geom_Line(off_plane, gp_Dir(tilted().XDirection()))},
        {"line across a cylinder", cylinder(), new Geom_Line(f.Location(), f.XDirection())},
        {"line through a sphere", sphere(), new Geom_Line(f.Location(), f.XDirection())},
        {"circle tilted on a sphere", sphere(), new Geom_Circle(slanted, 3.0)},
        {"line across a cone", cone(), new Geom_Line(f.Location(), f.XDirection())},
    };
    for (const Refused &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_TRUE(kv::closed_form_pcurve(k.curve, 0.1, 1.0, k.surface).IsNull());
    }
}

// A meridian circle framed from the sphere's pole has points whose closed-form parameters can
// run past the poles (the same points again): such a curve must be refused or brought inside the
// sphere's parameter bounds, agreeing with general projection.
TEST(ClosedFormPcurve, SphereCurvesStayWithinThePoles)
{
    Handle(Geom_Surface) s = sphere();
    gp_Ax3 f = tilted();
    for (double sense : {1.0, -1.0}) {
        // With the sphere's axis as X direction the circle is at the pole at t = 0, and its
        // latitude is pi/2 - t up to t = pi. At t = 3.3 that formula gives -1.73, beyond the pole,
        // where the point's true latitude is 3.3 - 3 pi/2 = -1.41, half a turn away in u.
        gp_Ax2 meridian(f.Location(), gp_Dir(gp_Vec(f.YDirection()) * sense), f.Direction());
        Handle(Geom_Curve) c = new Geom_Circle(meridian, 5.0);
        // Each range lies within one quarter of the circle, so none of them crosses a pole or the
        // equator.
        for (auto [a, b] : {std::pair{0.2, 1.4}, {1.8, 3.0}, {3.3, 4.6}, {4.9, 6.1}}) {
            SCOPED_TRACE(testing::Message() << "sense " << sense << " over " << a << ", " << b);
            Handle(Geom2d_Curve) pc = kv::closed_form_pcurve(c, a, b, s);
            if (pc.IsNull()) continue;
            Handle(ShapeConstruct_ProjectCurveOnSurface) general =
                new ShapeConstruct_ProjectCurveOnSurface;
            general->Init(s, 1e-7);
            Handle(Geom2d_Curve) g;
            ASSERT_TRUE(general->Perform(c, a, b, g));
            for (int i = 0; i <= 10; i++) {
                double t = a + (b - a) * i / 10;
                gp_Pnt2d uv = pc->Value(t);
                // A check of points in space would not notice a latitude beyond the pole, because
                // the sphere gives the same points there.
                EXPECT_LE(std::abs(uv.Y()), M_PI / 2 + 1e-9) << "at " << t;
                EXPECT_LT(distance_up_to_periods(s, uv, g->Value(t)), 1e-6) << "at " << t;
            }
        }
    }
}

// A seam's two curves lie a period apart and both on the surface; a ruling that is not the
// seam has no other side.
TEST(ClosedFormPcurve, SeamSidesLieOnePeriodApart)
{
    struct Seam {
        const char *name;
        Handle(Geom_Surface) surface;
        Handle(Geom_Curve) curve;
        double a, b;
        // The step from the first curve to the other, sign included: the first is expected at the
        // low side of the period and the other 2 pi above it. A seam along u is therefore apart in
        // v, and the reverse.
        gp_Vec2d apart;
    };
    const Seam seams[] = {
        {"cylinder", cylinder(), ruling(0.0), -1, 2, gp_Vec2d(2 * M_PI, 0)},
        {"sphere", sphere(), sphere()->UIso(0.0), -1.5, 1.5, gp_Vec2d(2 * M_PI, 0)},
        {"torus along u", torus(), torus()->VIso(0.0), 0, 2 * M_PI, gp_Vec2d(0, 2 * M_PI)},
        {"torus along v", torus(), torus()->UIso(0.0), 0, 2 * M_PI, gp_Vec2d(2 * M_PI, 0)},
    };
    for (const Seam &k : seams) {
        SCOPED_TRACE(k.name);
        Handle(Geom2d_Curve) pc = kv::closed_form_pcurve(k.curve, k.a, k.b, k.surface);
        ASSERT_FALSE(pc.IsNull());
        Handle(Geom2d_Curve) other = kv::other_side_of_seam(k.surface, pc, k.a, k.b);
        ASSERT_FALSE(other.IsNull());
        for (double t : {k.a, 0.5 * (k.a + k.b), k.b}) {
            gp_Pnt2d p = pc->Value(t), q = other->Value(t);
            EXPECT_LT((gp_Vec2d(p, q) - k.apart).Magnitude(), 1e-12);
            // Evaluated at the other side's parameters, the surface must still give the curve's
            // point at the same t, so both sides share one parametrisation.
            EXPECT_LT(k.surface->Value(q.X(), q.Y()).Distance(k.curve->Value(t)), 1e-9);
        }
    }
    // The ruling at u = 1 does have a closed form, so the null below can come only from its not
    // lying on the seam.
    Handle(Geom2d_Curve) pc = kv::closed_form_pcurve(ruling(1.0), 0, 1, cylinder());
    ASSERT_FALSE(pc.IsNull());
    EXPECT_TRUE(kv::other_side_of_seam(cylinder(), pc, 0, 1).IsNull());
}

} // namespace
