// The values that tell geometry made anew from other geometry: a copy has the values of its
// original, and a change of any one defining number (a placement's reference direction or
// handedness included, which move the parameters though not the points) gives other values.
// Curves of a surface's parameter space are told apart alike.
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Hyperbola.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kv {
// These declarations are written out here, so their signatures must stay in step with the
// definitions or the test will not link. A result is a list of 64-bit words plus a flag; the tests
// ask that the first word alone sets a line apart from a plane and from a parameter-space line.
bool curve_values(const Handle(Geom_Curve) & c, std::vector<uint64_t> &out);
bool surface_values(const Handle(Geom_Surface) & s, std::vector<uint64_t> &out);
bool curve2d_values(const Handle(Geom2d_Curve) & c, std::vector<uint64_t> &out);
} // namespace kv

namespace {

// The values of a curve, surface or parameter-space curve; false for a kind not known.
bool values(const Handle(Standard_Transient) & g, std::vector<uint64_t> &out)
{
    // DownCast gives a null handle when the object is of another class, so each test falls through
    // to the next. Space and parameter-space curves share no curve base class, hence the two
    // separate tests.
    if (auto c = Handle(Geom_Curve)::DownCast(g); !c.IsNull()) return kv::curve_values(c, out);
    if (auto c = Handle(Geom2d_Curve)::DownCast(g); !c.IsNull()) return kv::curve2d_values(c, out);
    // Whatever is no curve goes on as a surface. An object that is neither would arrive as a null
    // handle, so callers must pass geometry only.
    return kv::surface_values(Handle(Geom_Surface)::DownCast(g), out);
}

// The two geometry families have separate Copy methods, so the family is found first. The argument
// must belong to one of them, as the second cast is used without a null check. Copy makes a new
// object, so equal values cannot come from comparing an object with itself.
Handle(Standard_Transient) copy_of(const Handle(Standard_Transient) & g)
{
    if (auto c = Handle(Geom2d_Geometry)::DownCast(g); !c.IsNull()) return c->Copy();
    return Handle(Geom_Geometry)::DownCast(g)->Copy();
}

// Doubles just above 1 lie about 2.2e-16 apart, so 1 + 1e-15 lands some five steps away and does
// not round back to 1. Radii of 2 are changed by twice this, as the steps there are twice as wide.
const double A_HAIR = 1e-15; // far below any tolerance, but another number

// The reference direction stays perpendicular to Z for any rx, and gp_Dir scales it to unit
// length. With rx = 0.5 it becomes about (0.894, 0.447, 0), a turn of some 26.6 degrees about the
// same origin and normal.
gp_Ax2 ax2(double rx = 0) { return gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(0, 0, 1), gp_Dir(1, rx, 0)); }
gp_Ax3 ax3(double rx = 0) { return gp_Ax3(ax2(rx)); }
gp_Ax3 left_handed()
{
    // A gp_Ax2 is right-handed by construction, so handedness can be changed only on a gp_Ax3.
    // Reversing Y keeps the origin, the normal and the X direction.
    gp_Ax3 a = ax3();
    a.YReverse();
    return a;
}

// A cubic of one span. The multiplicities must sum to poles + degree + 1: 4 + 4 = 4 + 3 + 1, or
// the constructor throws. The knot argument must be above 0, since knots have to increase, and the
// weight must be positive.
Handle(Geom_BSplineCurve) bcurve(double pole_z = 0, double knot = 1, double weight = 1)
{
    TColgp_Array1OfPnt p(1, 4);
    // Only the third pole's height varies, from a default of exactly 0, so adding a hair gives
    // 1e-15 itself with no rounding. The default poles are (1, 0.1, 0), (2, 0.4, 0), (3, 0.9, 0)
    // and (4, 1.6, 0).
    for (int i = 1; i <= 4; i++) p(i) = gp_Pnt(i, i * i * 0.1, i == 3 ? pole_z : 0);
    TColStd_Array1OfReal w(1, 4), k(1, 2);
    w.Init(1);
    // Set after Init, which would otherwise overwrite it. With all weights at 1 the curve is
    // polynomial; 1.5 on this one pole makes it rational.
    w(2) = weight;
    k(1) = 0;
    k(2) = knot;
    TColStd_Array1OfInteger m(1, 2);
    m.Init(4);
    return new Geom_BSplineCurve(p, w, k, m, 3);
}

// One biquadratic patch. In each direction the multiplicities 3 + 3 equal 3 poles + degree 2 + 1,
// which is why the same array m serves for both u and v.
Handle(Geom_BSplineSurface) bsurface(double pole_z = 0, double uknot = 1, double weight = 1)
{
    TColgp_Array2OfPnt p(1, 3, 1, 3);
    TColStd_Array2OfReal w(1, 3, 1, 3);
    // The height is 0.1, 0.2 or 0.3 by row, except at the middle pole, which takes pole_z and so
    // is 0 by default.
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 3; j++) p(i, j) = gp_Pnt(i, j, i == 2 && j == 2 ? pole_z : 0.1 * i);
    w.Init(1);
    w(1, 2) = weight;
    TColStd_Array1OfReal uk(1, 2), vk(1, 2);
    uk(1) = vk(1) = 0;
    // Only the u range can be changed; v runs from 0 to 1 in each surface made here.
    uk(2) = uknot;
    vk(2) = 1;
    TColStd_Array1OfInteger m(1, 2);
    m.Init(3);
    return new Geom_BSplineSurface(p, w, uk, vk, m, m, 2, 2);
}

// Three poles give degree 2, as a Bezier curve's degree follows from its pole count. Both
// arguments act on the middle pole, so the ends stay at x = 0 and x = 2.
Handle(Geom_BezierCurve) bezier(double pole_y = 1, double weight = 1)
{
    TColgp_Array1OfPnt p(1, 3);
    p(1) = gp_Pnt(0, 0, 0), p(2) = gp_Pnt(1, pole_y, 0), p(3) = gp_Pnt(2, 0, 0);
    TColStd_Array1OfReal w(1, 3);
    w.Init(1);
    w(2) = weight;
    return new Geom_BezierCurve(p, w);
}

// A flat 3 by 3 grid with its middle pole raised to pole_z. No weights are passed, so this surface
// is not rational.
Handle(Geom_BezierSurface) bezier_surface(double pole_z = 1)
{
    TColgp_Array2OfPnt p(1, 3, 1, 3);
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 3; j++) p.SetValue(i, j, gp_Pnt(i, j, i == 2 && j == 2 ? pole_z : 0));
    return new Geom_BezierSurface(p);
}

Handle(Geom2d_BSplineCurve) bcurve_2d(double pole_y = 0, double knot = 1, double weight = 1)
{
    TColgp_Array1OfPnt2d p(1, 4);
    // Unlike in the space curve, the third pole's y is replaced outright: the default poles are
    // (1, 0.1), (2, 0.4), (3, 0) and (4, 1.6). Starting from 0 lets a change of 1e-15 survive in
    // full.
    for (int i = 1; i <= 4; i++) p(i) = gp_Pnt2d(i, i == 3 ? pole_y : i * i * 0.1);
    TColStd_Array1OfReal w(1, 4), k(1, 2);
    w.Init(1);
    w(2) = weight;
    k(1) = 0;
    k(2) = knot;
    TColStd_Array1OfInteger m(1, 2);
    m.Init(4);
    return new Geom2d_BSplineCurve(p, w, k, m, 3);
}

Handle(Geom2d_BezierCurve) bezier_2d(double pole_y = 1, double weight = 1)
{
    TColgp_Array1OfPnt2d p(1, 3);
    p(1) = gp_Pnt2d(0, 0), p(2) = gp_Pnt2d(1, pole_y), p(3) = gp_Pnt2d(2, 0);
    TColStd_Array1OfReal w(1, 3);
    w.Init(1);
    w(2) = weight;
    return new Geom2d_BezierCurve(p, w);
}

// With direct set to false the Y direction is reversed, so a circle on this placement covers the
// same points clockwise.
gp_Ax22d ax22d(double rx = 0, bool direct = true)
{
    return gp_Ax22d(gp_Pnt2d(1, 2), gp_Dir2d(1, rx), direct);
}

using Make = std::function<Handle(Standard_Transient)()>;

// Makers are held rather than finished objects, so geometry is built only when its case runs. Each
// entry in changed should differ from the original in one respect; entries are compared with the
// original, not with one another. The labels appear in failure messages.
struct Case {
    const char *what;
    Make original;
    std::vector<std::pair<const char *, Make>> changed;
};

// Being at namespace scope, it can be used by the lambdas below without a capture.
const gp_Dir Z(0, 0, 1);

std::vector<Case> curve_cases()
{
    // Each entry gives a name, the original and its changes. Numbers must stay valid for their
    // kind, such as an ellipse's major radius not below its minor one. An offset curve needs a
    // basis that is at least C1, which the single-span bcurve meets.
    return {
        {"line",
         [] { return new Geom_Line(gp_Pnt(1, 2, 3), Z); },
         {{"moved a hair", [] { return new Geom_Line(gp_Pnt(1 + A_HAIR, 2, 3), Z); }},
          {"turned", [] { return new Geom_Line(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 1)); }}}},
        {"circle",
         [] { return new Geom_Circle(ax2(), 2); },
         {{"radius", [] { return new Geom_Circle(ax2(), 2 + 2 * A_HAIR); }},
          {"reference direction", [] { return new Geom_Circle(ax2(0.5), 2); }}}},
        {"ellipse",
         [] { return new Geom_Ellipse(ax2(), 3, 2); },
         {{"minor radius", [] { return new Geom_Ellipse(ax2(), 3, 2.5); }}}},
        {"hyperbola",
         [] { return new Geom_Hyperbola(ax2(), 3, 2); },
         {{"major radius", [] { return new Geom_Hyperbola(ax2(), 3.5, 2); }}}},
        {"parabola",
         [] { return new Geom_Parabola(ax2(), 2); },
         {{"focal length", [] { return new Geom_Parabola(ax2(), 2.5); }}}},
        {"B-curve",
         [] { return bcurve(); },
         {{"a pole", [] { return bcurve(A_HAIR); }},
          {"a knot", [] { return bcurve(0, 2); }},
          {"a weight", [] { return bcurve(0, 1, 1.5); }}}},
        {"Bezier curve",
         [] { return bezier(); },
         {{"a pole", [] { return bezier(1.5); }}, {"a weight", [] { return bezier(1, 2); }}}},
        {"trimmed curve",
         [] { return new Geom_TrimmedCurve(new Geom_Circle(ax2(), 2), 0, 1); },
         {{"its end", [] { return new Geom_TrimmedCurve(new Geom_Circle(ax2(), 2), 0, 1.5); }},
          {"its basis", [] { return new Geom_TrimmedCurve(new Geom_Circle(ax2(), 2.5), 0, 1); }}}},
        {"offset curve",
         [] { return new Geom_OffsetCurve(bcurve(), 0.5, Z); },
         {{"its offset", [] { return new Geom_OffsetCurve(bcurve(), 0.25, Z); }},
          {"its direction", [] { return new Geom_OffsetCurve(bcurve(), 0.5, gp_Dir(0, 1, 1)); }}}},
    };
}

// A Geom2d_Hyperbola cannot be listed here: expect_told_apart requires values for each case, while
// the last test expects that kind to have none.
std::vector<Case> curve_2d_cases()
{
    return {
        {"line",
         [] { return new Geom2d_Line(gp_Pnt2d(1, 2), gp_Dir2d(0, 1)); },
         {{"moved a hair", [] { return new Geom2d_Line(gp_Pnt2d(1 + A_HAIR, 2), gp_Dir2d(0, 1)); }},
          {"turned", [] { return new Geom2d_Line(gp_Pnt2d(1, 2), gp_Dir2d(1, 1)); }}}},
        {"circle",
         [] { return new Geom2d_Circle(ax22d(), 2); },
         {{"radius", [] { return new Geom2d_Circle(ax22d(), 2 + 2 * A_HAIR); }},
          {"reference direction", [] { return new Geom2d_Circle(ax22d(0.5), 2); }},
          {"run the other way", [] { return new Geom2d_Circle(ax22d(0, false), 2); }}}},
        {"ellipse",
         [] { return new Geom2d_Ellipse(ax22d(), 3, 2); },
         {{"minor radius", [] { return new Geom2d_Ellipse(ax22d(), 3, 2.5); }},
          {"major radius", [] { return new Geom2d_Ellipse(ax22d(), 3.5, 2); }}}},
        {"B-curve",
         [] { return bcurve_2d(); },
         {{"a pole", [] { return bcurve_2d(A_HAIR); }},
          {"a knot", [] { return bcurve_2d(0, 2); }},
          {"a weight", [] { return bcurve_2d(0, 1, 1.5); }}}},
        {"Bezier curve",
         [] { return bezier_2d(); },
         {{"a pole", [] { return bezier_2d(1.5); }}, {"a weight", [] { return bezier_2d(1, 2); }}}},
        {"trimmed curve",
         [] { return new Geom2d_TrimmedCurve(new Geom2d_Circle(ax22d(), 2), 0, 1); },
         {{"its end",
           [] { return new Geom2d_TrimmedCurve(new Geom2d_Circle(ax22d(), 2), 0, 1.5); }},
          {"its basis",
           [] { return new Geom2d_TrimmedCurve(new Geom2d_Circle(ax22d(), 2.5), 0, 1); }}}},
        {"offset curve",
         [] { return new Geom2d_OffsetCurve(bcurve_2d(), 0.5); },
         {{"its offset", [] { return new Geom2d_OffsetCurve(bcurve_2d(), 0.25); }},
          {"its basis", [] { return new Geom2d_OffsetCurve(bcurve_2d(0.5), 0.5); }}}},
    };
}

std::vector<Case> surface_cases()
{
    // The plane's origin moves from (1, 2, 3) to (2, 2, 3), so it holds the same points while u
    // shifts by 1. The torus keeps its major radius above its minor one in each variant. The
    // revolution axes at y = -5 and y = -6 stay clear of the curve, whose poles have y from 0.1 to
    // 1.6.
    return {
        {"plane",
         [] { return new Geom_Plane(ax3()); },
         {{"origin moved within the plane",
           [] { return new Geom_Plane(gp_Ax3(gp_Pnt(2, 2, 3), Z, gp_Dir(1, 0, 0))); }},
          {"reference direction", [] { return new Geom_Plane(ax3(0.5)); }},
          {"left-handed", [] { return new Geom_Plane(left_handed()); }}}},
        {"cylinder",
         [] { return new Geom_CylindricalSurface(ax3(), 2); },
         {{"radius", [] { return new Geom_CylindricalSurface(ax3(), 2 + 2 * A_HAIR); }},
          {"left-handed", [] { return new Geom_CylindricalSurface(left_handed(), 2); }}}},
        {"cone",
         [] { return new Geom_ConicalSurface(ax3(), 0.3, 2); },
         {{"half angle", [] { return new Geom_ConicalSurface(ax3(), 0.35, 2); }},
          {"reference radius", [] { return new Geom_ConicalSurface(ax3(), 0.3, 2.5); }}}},
        {"sphere",
         [] { return new Geom_SphericalSurface(ax3(), 2); },
         {{"radius", [] { return new Geom_SphericalSurface(ax3(), 2.5); }}}},
        {"torus",
         [] { return new Geom_ToroidalSurface(ax3(), 3, 1); },
         {{"minor radius", [] { return new Geom_ToroidalSurface(ax3(), 3, 1.5); }},
          {"major radius", [] { return new Geom_ToroidalSurface(ax3(), 3.5, 1); }}}},
        {"B-surface",
         [] { return bsurface(); },
         {{"a pole", [] { return bsurface(A_HAIR); }},
          {"a knot", [] { return bsurface(0, 2); }},
          {"a weight", [] { return bsurface(0, 1, 1.5); }}}},
        {"Bezier surface",
         [] { return bezier_surface(); },
         {{"a pole", [] { return bezier_surface(1.5); }}}},
        {"extrusion",
         [] { return new Geom_SurfaceOfLinearExtrusion(bcurve(), Z); },
         {{"its direction",
           [] { return new Geom_SurfaceOfLinearExtrusion(bcurve(), gp_Dir(0, 1, 1)); }},
          {"its curve", [] { return new Geom_SurfaceOfLinearExtrusion(bcurve(0.5), Z); }}}},
        {"revolution",
         [] { return new Geom_SurfaceOfRevolution(bcurve(), gp_Ax1(gp_Pnt(0, -5, 0), Z)); },
         {{"its axis",
           [] { return new Geom_SurfaceOfRevolution(bcurve(), gp_Ax1(gp_Pnt(0, -6, 0), Z)); }},
          {"its curve",
           [] { return new Geom_SurfaceOfRevolution(bcurve(0.5), gp_Ax1(gp_Pnt(0, -5, 0), Z)); }}}},
        {"offset surface",
         [] { return new Geom_OffsetSurface(bsurface(), 0.5); },
         {{"its offset", [] { return new Geom_OffsetSurface(bsurface(), 0.25); }},
          {"its basis", [] { return new Geom_OffsetSurface(bsurface(0.5), 0.5); }}}},
    };
}

// A failed ASSERT returns from this function only, so the calling loop still goes on to the next
// case.
void expect_told_apart(const Case &c)
{
    SCOPED_TRACE(c.what);
    Handle(Standard_Transient) g = c.original();
    std::vector<uint64_t> mine, copy;
    ASSERT_TRUE(values(g, mine));
    ASSERT_TRUE(values(copy_of(g), copy));
    // The words are compared exactly, with no tolerance, so a copy must match its original in each
    // word and in length.
    EXPECT_EQ(mine, copy) << "a copy";
    for (auto &[what, make] : c.changed) {
        std::vector<uint64_t> other;
        // Without this check a refused geometry could leave the list empty, and the inequality
        // below would then pass for the wrong reason.
        ASSERT_TRUE(values(make(), other)) << what;
        EXPECT_NE(mine, other) << what;
    }
}

} // namespace

TEST(GeometryValues, CurvesAreToldApartByEveryDefiningNumber)
{
    for (const Case &c : curve_cases()) expect_told_apart(c);
}

TEST(GeometryValues, SurfacesAreToldApartByEveryDefiningNumber)
{
    for (const Case &c : surface_cases()) expect_told_apart(c);
}

TEST(GeometryValues, ParameterSpaceCurvesAreToldApartByEveryDefiningNumber)
{
    for (const Case &c : curve_2d_cases()) expect_told_apart(c);
}

TEST(GeometryValues, CurvesAreNeverTakenForSurfaces)
{
    // A plane and a line through the same point along its normal start with the same numbers.
    std::vector<uint64_t> line, plane;
    ASSERT_TRUE(values(new Geom_Line(gp_Ax1(gp_Pnt(1, 2, 3), Z)), line));
    ASSERT_TRUE(values(new Geom_Plane(ax3()), plane));
    // Only the first word is compared. Whole lists could differ merely in length or in later
    // numbers, which would not show that the kinds are kept apart from the start.
    EXPECT_NE(line.front(), plane.front());
    // Nor are parameter-space curves taken for curves in space.
    std::vector<uint64_t> line_2d;
    // This line has the same first two coordinates as the space line, 1 and 2, so the kind must
    // make the difference here too.
    ASSERT_TRUE(values(new Geom2d_Line(gp_Pnt2d(1, 2), gp_Dir2d(0, 1)), line_2d));
    EXPECT_NE(line.front(), line_2d.front());
}

TEST(GeometryValues, AKindNotKnownHasNoValues)
{
    std::vector<uint64_t> out;
    // The patch is cut to the lower half of its u range, 0 to 0.5, with v left whole. It is still
    // a Geom_Surface, so it reaches surface_values and must be refused there. Only the returned
    // flag matters, so one list serves all three calls.
    EXPECT_FALSE(values(new Geom_RectangularTrimmedSurface(bsurface(), 0.0, 0.5, 0.0, 1.0), out));
    // Nor has a known kind built on one.
    EXPECT_FALSE(
        values(new Geom_OffsetSurface(
                   new Geom_RectangularTrimmedSurface(bsurface(), 0.0, 0.5, 0.0, 1.0), 0.5),
               out));
    // The refusal here is expected from curve2d_values; the hyperbola in space is a known kind and
    // has its own case among the curves.
    EXPECT_FALSE(values(new Geom2d_Hyperbola(ax22d(), 3, 2), out));
}
