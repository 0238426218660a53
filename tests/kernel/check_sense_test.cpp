// The body check's sense tests decide from quick integrals where their sign is clear: every
// verdict must be the full integration's, the quick value must lie within its stated margin of
// the full one, and where the quick value is too close to zero the full integration decides.
#include "kv_face_integral.hpp"
#include "kv_pool.hpp"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

double full_area(const TopoDS_Shape &s)
{
    GProp_GProps g;
    BRepGProp::SurfaceProperties(s, g);
    return g.Mass();
}

double full_volume(const TopoDS_Shape &s)
{
    GProp_GProps g;
    BRepGProp::VolumeProperties(s, g);
    return g.Mass();
}

// The loop verdict by full integration alone: the whole face where it has a seam or one loop,
// else each loop as a face of its own, the largest outer and positive, the others negative.
bool full_loops_bad(const TopoDS_Face &f)
{
    TopoDS_Face base = f;
    base.Orientation(TopAbs_FORWARD);
    std::vector<TopoDS_Wire> wires;
    for (TopExp_Explorer wx(base, TopAbs_WIRE); wx.More(); wx.Next())
        wires.push_back(TopoDS::Wire(wx.Current()));
    bool seam = false;
    for (TopExp_Explorer ex(base, TopAbs_EDGE); ex.More(); ex.Next())
        seam |= BRep_Tool::IsClosed(TopoDS::Edge(ex.Current()), base);
    if (seam || wires.size() < 2) return full_area(base) <= 1e-16;
    BRep_Builder B;
    std::vector<double> area;
    for (const TopoDS_Wire &w : wires) {
        TopoDS_Face one;
        B.MakeFace(one, BRep_Tool::Surface(base), BRep_Tool::Tolerance(base));
        B.Add(one, w);
        area.push_back(full_area(one));
    }
    size_t outer = 0;
    double total = 0;
    for (size_t i = 0; i < area.size(); i++) {
        if (std::abs(area[i]) > std::abs(area[outer])) outer = i;
        total += area[i];
    }
    for (size_t i = 0; i < area.size(); i++)
        if (i == outer ? area[i] < 0 : area[i] > 0) return true;
    return total <= 1e-16;
}

TopoDS_Shape moved(const TopoDS_Shape &s, double x, double y, double z)
{
    gp_Trsf t;
    t.SetTranslation(gp_Vec(x, y, z));
    return BRepBuilderAPI_Transform(s, t, true).Shape();
}

// A turn and a shift, for shapes placed by a location.
TopLoc_Location placed()
{
    gp_Trsf t;
    t.SetRotation(gp_Ax1(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 0)), 0.7);
    t.SetTranslationPart(gp_Vec(-40, 25, 60));
    return TopLoc_Location(t);
}

TopoDS_Shape nurbs(const TopoDS_Shape &s) { return BRepBuilderAPI_NurbsConvert(s).Shape(); }

// A solid of the given shells, each taken as it is or reversed.
TopoDS_Solid solid_of(const std::vector<std::pair<TopoDS_Shape, bool>> &shells)
{
    BRep_Builder B;
    TopoDS_Solid s;
    B.MakeSolid(s);
    for (auto &[from, reversed] : shells)
        for (TopExp_Explorer sx(from, TopAbs_SHELL); sx.More(); sx.Next())
            B.Add(s, reversed ? sx.Current().Reversed() : sx.Current());
    return s;
}

// A box with one face left out, as a solid.
TopoDS_Solid open_box()
{
    BRep_Builder B;
    TopoDS_Shell sh;
    B.MakeShell(sh);
    TopExp_Explorer fx(BRepPrimAPI_MakeBox(1, 2, 3).Shape(), TopAbs_FACE);
    for (fx.Next(); fx.More(); fx.Next()) B.Add(sh, fx.Current());
    TopoDS_Solid s;
    B.MakeSolid(s);
    B.Add(s, sh);
    return s;
}

struct Solid {
    std::string what;
    TopoDS_Shape shape;
    bool quick; // whether the quick integrals must settle it
};

std::vector<Solid> solids()
{
    TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    TopoDS_Shape cyl = BRepPrimAPI_MakeCylinder(1.5, 4).Shape();
    TopoDS_Shape apex = BRepPrimAPI_MakeCone(2, 0, 3).Shape();
    TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(2).Shape();
    TopoDS_Shape torus = BRepPrimAPI_MakeTorus(3, 1).Shape();
    TopoDS_Shape big = BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, -1), 3, 3, 3).Shape();
    return {
        {"box", box, true},
        {"box inside out", box.Reversed(), true},
        {"box far from the origin", moved(box, 900, -700, 400), true},
        {"box placed by a location", box.Moved(placed()), true},
        {"cylinder", cyl, true},
        {"cylinder inside out", cyl.Reversed(), true},
        {"cone to its apex", apex, true},
        {"sphere", sphere, true},
        {"sphere inside out", sphere.Reversed(), true},
        {"torus", torus, true},
        {"B-spline box", nurbs(moved(box, 5, 5, 5)), true},
        {"B-spline cylinder inside out", nurbs(cyl).Reversed(), true},
        {"B-spline sphere", nurbs(sphere), true},
        {"box with a box-shaped void", solid_of({{big, false}, {box, true}}), true},
        // Equal shells the two ways round enclose nothing: the quick value is about zero.
        {"a shell and its reverse", solid_of({{box, false}, {box, true}}), false},
        // An open shell's volume hangs on the point it is taken from: left to the full one.
        {"open box", open_box(), false},
    };
}

TEST(CheckSense, SolidVerdictsAreTheFullIntegrations)
{
    for (const Solid &s : solids()) {
        SCOPED_TRACE(s.what);
        bool quick = false;
        EXPECT_EQ(kv::solid_inside_out(s.shape, &quick), full_volume(s.shape) < 0);
        EXPECT_EQ(quick, s.quick);
    }
}

TEST(CheckSense, QuickIntegralsLieWithinTheirMarginOfTheFullOnes)
{
    // Every face's area, and each closed solid's volume as the sum of its faces' cones from a
    // point (here the origin; an open shell's volume would hang on the point).
    for (const Solid &s : solids()) {
        SCOPED_TRACE(s.what);
        if (!s.quick) continue;
        double volume = 0, within = 0;
        for (TopExp_Explorer fx(s.shape, TopAbs_FACE); fx.More(); fx.Next()) {
            TopoDS_Face f = TopoDS::Face(fx.Current());
            f.Orientation(TopAbs_FORWARD);
            kv::QuickIntegral area, cone;
            ASSERT_TRUE(kv::quick_face_integral(f, f, false, gp_XYZ(), area));
            ASSERT_TRUE(kv::quick_face_integral(f, f, true, gp_XYZ(), cone));
            EXPECT_GT(area.value, 0);
            EXPECT_NEAR(area.value, full_area(f), kv::quick_margin(area));
            volume += fx.Current().Orientation() == TopAbs_REVERSED ? -cone.value : cone.value;
            within += kv::quick_margin(cone);
        }
        EXPECT_NEAR(volume, full_volume(s.shape), within);
    }
}

// The loops test of a solid's faces keeps their volume integrals for the sense test: each kept
// integral is, to the last bit, the one the sense test would take itself, the area it judged the
// loops by is the one it takes without keeping, and the verdicts come out the same either way.
// Faces placed by a location are not kept (their integrals are of other placements).
TEST(CheckSense, VolumesKeptByTheLoopsTestAreTheSenseTestsOwn)
{
    auto same = [](const kv::QuickIntegral &a, const kv::QuickIntegral &b) {
        return a.value == b.value && a.error == b.error && a.content == b.content;
    };
    for (const Solid &s : solids()) {
        SCOPED_TRACE(s.what);
        kv::FaceVolumes volumes;
        kv::start_face_volumes(volumes, s.shape);
        size_t whole_faces = 0;
        for (TopExp_Explorer fx(s.shape, TopAbs_FACE); fx.More(); fx.Next()) {
            const TopoDS_Face &face = TopoDS::Face(fx.Current());
            bool quick_alone = false, quick_kept = false;
            const bool alone = kv::loops_bad(face, &quick_alone);
            EXPECT_EQ(kv::loops_bad(face, &quick_kept, &volumes), alone);
            EXPECT_EQ(quick_kept, quick_alone);
            TopoDS_Face base = face;
            base.Orientation(TopAbs_FORWARD);
            kv::QuickBoth both;
            kv::quick_face_integrals(base, base, &volumes.centre, both);
            kv::QuickIntegral area, cone;
            ASSERT_EQ(kv::quick_face_integral(base, base, false, gp_XYZ(), area), both.area_ok);
            ASSERT_EQ(kv::quick_face_integral(base, base, true, volumes.centre, cone),
                      both.volume_ok);
            if (both.area_ok) {
                EXPECT_TRUE(same(both.area, area));
            }
            if (both.volume_ok) {
                EXPECT_TRUE(same(both.volume, cone));
            }
            auto kept = volumes.faces.find(face.TShape().get());
            if (!face.Location().IsIdentity()) {
                EXPECT_TRUE(kept == volumes.faces.end());
                continue;
            }
            ASSERT_TRUE(kept != volumes.faces.end());
            whole_faces++;
            EXPECT_EQ(kept->second.ok, both.volume_ok);
            if (both.volume_ok) {
                EXPECT_TRUE(same(kept->second.q, cone));
            }
        }
        if (s.what == "box placed by a location") {
            EXPECT_EQ(whole_faces, 0u);
        } else {
            EXPECT_GT(whole_faces, 0u);
        }
        bool quick_alone = false, quick_kept = false;
        const bool alone = kv::solid_inside_out(s.shape, &quick_alone);
        EXPECT_EQ(alone, full_volume(s.shape) < 0);
        EXPECT_EQ(kv::solid_inside_out(s.shape, &quick_kept, &volumes), alone);
        EXPECT_EQ(quick_kept, quick_alone);
    }
}

// Kept volume integrals are taken only from the centre of the solid asked about: a solid that
// shares its faces with the one they were kept for but has another centre integrates them afresh.
// Kept integrals made wrong on purpose, so that they would turn the verdict, show which were taken.
TEST(CheckSense, VolumesKeptForAnotherCentreAreNotTaken)
{
    TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    TopoDS_Shape big = BRepPrimAPI_MakeBox(gp_Pnt(-1, -1, -1), 3, 3, 3).Shape();
    TopoDS_Solid hollow = solid_of({{big, false}, {box, true}});
    kv::FaceVolumes volumes;
    kv::start_face_volumes(volumes, box);
    for (TopExp_Explorer fx(box, TopAbs_FACE); fx.More(); fx.Next())
        kv::loops_bad(TopoDS::Face(fx.Current()), nullptr, &volumes);
    ASSERT_EQ(volumes.faces.size(), 6u);
    // Each face's wrong integral counts negative, or positive, the way the box takes it.
    auto wrong = [&](double sign) {
        for (TopExp_Explorer fx(box, TopAbs_FACE); fx.More(); fx.Next()) {
            const double s = fx.Current().Orientation() == TopAbs_REVERSED ? -sign : sign;
            volumes.faces.at(fx.Current().TShape().get()).q = kv::QuickIntegral{s * 1e6, 0, 1e6};
        }
    };
    // The box itself: from the same centre, the wrong integrals are taken.
    wrong(-1);
    EXPECT_TRUE(kv::solid_inside_out(box, nullptr, &volumes));
    // The box as the void of a bigger box takes the same faces the other way round, from
    // another centre: integrals that would count negative there are not taken.
    wrong(1);
    EXPECT_FALSE(kv::solid_inside_out(hollow, nullptr, &volumes));
    EXPECT_FALSE(kv::solid_inside_out(box, nullptr, &volumes));
    // Volumes never started are never taken.
    wrong(-1);
    volumes.started = false;
    EXPECT_FALSE(kv::solid_inside_out(box, nullptr, &volumes));
}

// The moments a face's loops test takes give its volume integral from any centre within their
// stated bounds of the integral itself, and the bounds of a solid's faces together are far
// smaller than its volume; the area integrated with them is the one integrated alone, to the
// last bit.
TEST(CheckSense, MomentsGiveTheVolumeIntegralWithinTheirBounds)
{
    const gp_XYZ centres[] = {gp_XYZ(0, 0, 0), gp_XYZ(0.3, 0.7, 1.1), gp_XYZ(400, -300, 250)};
    for (const Solid &s : solids()) {
        SCOPED_TRACE(s.what);
        if (!s.quick) continue;
        double bounds[3] = {0, 0, 0};
        for (TopExp_Explorer fx(s.shape, TopAbs_FACE); fx.More(); fx.Next()) {
            TopoDS_Face base = TopoDS::Face(fx.Current());
            base.Orientation(TopAbs_FORWARD);
            kv::QuickBoth both;
            kv::FaceMoments moments;
            kv::quick_face_integrals(base, base, nullptr, both, &moments);
            ASSERT_TRUE(both.area_ok);
            ASSERT_TRUE(moments.ok);
            kv::QuickIntegral area;
            ASSERT_TRUE(kv::quick_face_integral(base, base, false, gp_XYZ(), area));
            EXPECT_EQ(both.area.value, area.value);
            EXPECT_EQ(both.area.error, area.error);
            EXPECT_EQ(both.area.content, area.content);
            for (int i = 0; i < 3; i++) {
                kv::QuickIntegral exact, q, off;
                ASSERT_TRUE(kv::quick_face_integral(base, base, true, centres[i], exact));
                ASSERT_TRUE(kv::volume_from_moments(moments, centres[i], q, off));
                EXPECT_LE(std::abs(q.value - exact.value), off.value);
                EXPECT_LE(std::abs(q.error - exact.error), off.error);
                EXPECT_LE(std::abs(q.content - exact.content), off.content);
                bounds[i] += off.value + kv::quick_margin(off);
            }
        }
        for (double b : bounds) EXPECT_LT(b, 1e-4 * std::abs(full_volume(s.shape)));
    }
}

// The sense test takes the volume integrals of faces from their moments where the sums settle
// the verdict whatever within the moments' bounds the integrals are, and integrates the faces
// where they do not: its verdicts are the ones it reaches without moments. Moments made wrong on
// purpose show which way it went.
TEST(CheckSense, SenseFromMomentsIsTheSenseTestsOwn)
{
    auto with_moments = [](const TopoDS_Shape &solid, kv::FaceVolumes &volumes) {
        kv::start_face_volumes(volumes, solid);
        for (TopExp_Explorer fx(solid, TopAbs_FACE); fx.More(); fx.Next()) {
            TopoDS_Face base = TopoDS::Face(fx.Current());
            base.Orientation(TopAbs_FORWARD);
            auto m = std::make_shared<kv::FaceMoments>();
            kv::QuickBoth both;
            kv::quick_face_integrals(base, base, nullptr, both, m.get());
            if (m->ok && fx.Current().Location().IsIdentity())
                volumes.moments[fx.Current().TShape().get()] = m;
        }
    };
    for (const Solid &s : solids()) {
        SCOPED_TRACE(s.what);
        kv::FaceVolumes volumes;
        with_moments(s.shape, volumes);
        bool quick_alone = false, quick_moments = false;
        const bool alone = kv::solid_inside_out(s.shape, &quick_alone);
        EXPECT_EQ(kv::solid_inside_out(s.shape, &quick_moments, &volumes), alone);
        EXPECT_EQ(quick_moments, quick_alone);
    }
    // A box whose moments are turned, so that each face's volume comes out the other way round:
    // they settle it, wrongly.
    TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    kv::FaceVolumes volumes;
    with_moments(box, volumes);
    ASSERT_EQ(volumes.moments.size(), 6u);
    auto wrong = [&](double mag) {
        with_moments(box, volumes);
        for (auto &[face, kept] : volumes.moments) {
            auto m = std::make_shared<kv::FaceMoments>(*kept);
            for (auto &points : m->points)
                for (auto &p : points) {
                    p.g = -p.g;
                    for (double &h : p.h) h = -h;
                    p.mag += mag;
                }
            kept = m;
        }
    };
    wrong(0);
    EXPECT_TRUE(kv::solid_inside_out(box, nullptr, &volumes));
    // The same turned moments, with bounds too wide to settle anything: the faces are integrated.
    wrong(1e12);
    bool quick = false;
    EXPECT_FALSE(kv::solid_inside_out(box, &quick, &volumes));
    EXPECT_TRUE(quick);
}

// A planar square face of side a at (x0, y0) on z = 0; with reversed, its loop runs clockwise.
// Made edge by edge, as squares below the modelling libraries' confusion length can be.
TopoDS_Face square(double a, double x0 = 0, double y0 = 0, bool reversed = false)
{
    BRep_Builder B;
    gp_Pnt p[4] = {{x0, y0, 0}, {x0 + a, y0, 0}, {x0 + a, y0 + a, 0}, {x0, y0 + a, 0}};
    TopoDS_Vertex v[4];
    for (int i = 0; i < 4; i++) B.MakeVertex(v[i], p[i], 1e-12);
    TopoDS_Wire w;
    B.MakeWire(w);
    for (int i = 0; i < 4; i++) {
        gp_Pnt from = p[i], to = p[(i + 1) % 4];
        TopoDS_Edge e;
        B.MakeEdge(e, new Geom_Line(from, gp_Dir(gp_Vec(from, to))), 1e-12);
        B.Add(e, v[i].Oriented(TopAbs_FORWARD));
        B.Add(e, v[(i + 1) % 4].Oriented(TopAbs_REVERSED));
        B.Range(e, 0, a);
        B.Add(w, e);
    }
    TopoDS_Face f;
    B.MakeFace(f, new Geom_Plane(gp_Pln()), 1e-12);
    B.Add(f, reversed ? TopoDS::Wire(w.Reversed()) : w);
    return f;
}

// A circle of radius r about (cx, cy) on z = 0 as a wire, anticlockwise or not.
TopoDS_Wire ring(double r, double cx, double cy, bool anticlockwise)
{
    gp_Ax2 ax(gp_Pnt(cx, cy, 0), gp::DZ());
    TopoDS_Wire w = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(ax, r)).Edge()).Wire();
    return anticlockwise ? w : TopoDS::Wire(w.Reversed());
}

// A 4 by 4 plate with a hole of radius 1, the hole's loop either way round, the loops in
// either order.
TopoDS_Face plate(bool hole_clockwise, bool hole_first)
{
    BRep_Builder B;
    TopoDS_Face f;
    B.MakeFace(f, new Geom_Plane(gp_Pln()), 1e-7);
    TopoDS_Wire outer = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0),
                                                   gp_Pnt(4, 4, 0), gp_Pnt(0, 4, 0), true)
                            .Wire();
    TopoDS_Wire hole = ring(1, 2, 2, !hole_clockwise);
    if (hole_first) B.Add(f, hole);
    B.Add(f, outer);
    if (!hole_first) B.Add(f, hole);
    return f;
}

// The first face of a shape whose surface is not a plane.
TopoDS_Face curved_face(const TopoDS_Shape &s)
{
    for (TopExp_Explorer fx(s, TopAbs_FACE); fx.More(); fx.Next()) {
        TopoDS_Face f = TopoDS::Face(fx.Current());
        if (BRep_Tool::Surface(f)->DynamicType() != STANDARD_TYPE(Geom_Plane)) return f;
    }
    return TopoDS_Face();
}

TopoDS_Face reversed_loops(const TopoDS_Face &f)
{
    BRep_Builder B;
    TopoDS_Face out;
    B.MakeFace(out, BRep_Tool::Surface(f), BRep_Tool::Tolerance(f));
    for (TopExp_Explorer wx(f.Oriented(TopAbs_FORWARD), TopAbs_WIRE); wx.More(); wx.Next())
        B.Add(out, wx.Current().Reversed());
    return out;
}

TEST(CheckSense, LoopVerdictsAreTheFullIntegrations)
{
    TopoDS_Face side = curved_face(BRepPrimAPI_MakeCylinder(1.5, 4).Shape());
    TopoDS_Face apex = curved_face(BRepPrimAPI_MakeCone(2, 0, 3).Shape());
    TopoDS_Face ball = curved_face(BRepPrimAPI_MakeSphere(2).Shape());
    TopoDS_Face spline = curved_face(nurbs(BRepPrimAPI_MakeSphere(2).Shape()));
    struct Case {
        const char *what;
        TopoDS_Face face;
        bool bad, quick;
    } cases[] = {
        {"square", square(2, 3, -1), false, true},
        {"square run clockwise", square(2, 3, -1, true), true, true},
        {"plate with a hole", plate(true, false), false, true},
        {"plate with its hole listed first", plate(true, true), false, true},
        {"plate with its hole run the outer loop's way", plate(false, false), true, true},
        // Its loops alone would lie on another copy of its surface: the full integration decides.
        {"plate placed by a location", TopoDS::Face(plate(true, false).Moved(placed())), false,
         false},
        {"square placed by a location", TopoDS::Face(square(2, 3, -1).Moved(placed())), false,
         true},
        {"cylinder side round its seam", side, false, true},
        // Each use of the seam takes the other side's curve: the loop does not close in the
        // parameter plane, and the full integration decides.
        {"cylinder side with its loop reversed", reversed_loops(side), false, false},
        {"cone through its apex", apex, false, true},
        {"cone through its apex with its loop reversed", reversed_loops(apex), false, false},
        {"sphere with its poles", ball, false, true},
        {"B-spline sphere", spline, false, true},
        {"B-spline sphere with its loop reversed", reversed_loops(spline), false, false},
        {"tiny face, 1e-7 across", square(1e-7, 5, 5), false, true},
        {"tinier than no area, 1e-9 across", square(1e-9, 5, 5), true, true},
        // An area of about the one taken as none: the full integration decides.
        {"face of about no area", square(1e-8), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.face.IsNull());
        ASSERT_EQ(full_loops_bad(c.face), c.bad);
        bool quick = false;
        EXPECT_EQ(kv::loops_bad(c.face, &quick), c.bad);
        EXPECT_EQ(quick, c.quick);
    }
}

// Which geometry the pool's threads may evaluate at once: the kinds without an evaluator of
// their own, and trimmed forms of them however deep; an offset, an extrusion or a revolution
// is not, nor is any trimmed form of one.
TEST(CheckSense, GeometryReadOnSeveralThreadsIsToldThroughItsTrims)
{
    const gp_Ax2 at(gp_Pnt(0, 0, 0), gp::DZ());
    const Handle(Geom_Curve) circle = new Geom_Circle(at, 2);
    const Handle(Geom_Curve) bcurve =
        GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(circle, 0, 1));
    const Handle(Geom_Curve) offset = new Geom_OffsetCurve(bcurve, 0.1, gp::DZ());
    auto trim = [](const Handle(Geom_Curve) & c) -> Handle(Geom_Curve) {
        return new Geom_TrimmedCurve(c, c->FirstParameter() + 0.1, c->LastParameter() - 0.1);
    };
    struct CurveCase {
        const char *name;
        Handle(Geom_Curve) c;
        bool stateless;
    } curves[] = {
        {"circle", circle, true},
        {"line", new Geom_Line(gp_Pnt(0, 0, 0), gp::DX()), true},
        {"B-curve", bcurve, true},
        {"trimmed B-curve", trim(bcurve), true},
        {"trimmed trimmed circle", trim(trim(circle)), true},
        {"offset", offset, false},
        {"trimmed offset", trim(offset), false},
        {"trimmed trimmed offset", trim(trim(offset)), false},
        {"offset of an offset", new Geom_OffsetCurve(offset, 0.1, gp::DZ()), false},
    };
    for (const CurveCase &c : curves) EXPECT_EQ(kv::stateless(c.c), c.stateless) << c.name;

    const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(at), 1);
    const Handle(Geom_Surface) bsurface = GeomConvert::SurfaceToBSplineSurface(
        new Geom_RectangularTrimmedSurface(cylinder, 0.0, 1.0, 0.0, 1.0));
    auto cut = [](const Handle(Geom_Surface) & s) -> Handle(Geom_Surface) {
        return new Geom_RectangularTrimmedSurface(s, 0.1, 0.5, 0.1, 0.5);
    };
    const Handle(Geom_Surface) swept = new Geom_SurfaceOfLinearExtrusion(bcurve, gp::DZ());
    const Handle(Geom_Surface) spun = new Geom_SurfaceOfRevolution(bcurve, gp::OX());
    const Handle(Geom_Surface) lifted = new Geom_OffsetSurface(bsurface, 0.1);
    struct SurfaceCase {
        const char *name;
        Handle(Geom_Surface) s;
        bool stateless;
    } surfaces[] = {
        {"plane", new Geom_Plane(gp_Pln(at)), true},
        {"cylinder", cylinder, true},
        {"torus", new Geom_ToroidalSurface(gp_Ax3(at), 3, 1), true},
        {"B-surface", bsurface, true},
        {"trimmed trimmed B-surface", cut(cut(bsurface)), true},
        {"extrusion", swept, false},
        {"trimmed extrusion", cut(swept), false},
        {"trimmed revolution", cut(spun), false},
        {"offset", lifted, false},
        {"trimmed trimmed offset", cut(cut(lifted)), false},
    };
    for (const SurfaceCase &c : surfaces) EXPECT_EQ(kv::stateless(c.s), c.stateless) << c.name;

    const Handle(Geom2d_Curve) circle2 = new Geom2d_Circle(gp_Ax22d(), 1);
    const Handle(Geom2d_Curve) bcurve2 =
        Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(circle2, 0, 1));
    const Handle(Geom2d_Curve) offset2 = new Geom2d_OffsetCurve(bcurve2, 0.1);
    auto trim2 = [](const Handle(Geom2d_Curve) & c) -> Handle(Geom2d_Curve) {
        return new Geom2d_TrimmedCurve(c, c->FirstParameter() + 0.1, c->LastParameter() - 0.1);
    };
    struct PlaneCurveCase {
        const char *name;
        Handle(Geom2d_Curve) c;
        bool stateless;
    } plane_curves[] = {
        {"circle", circle2, true},
        {"line", new Geom2d_Line(gp_Pnt2d(0, 0), gp_Dir2d(1, 0)), true},
        {"trimmed trimmed B-curve", trim2(trim2(bcurve2)), true},
        {"offset", offset2, false},
        {"trimmed trimmed offset", trim2(trim2(offset2)), false},
    };
    for (const PlaneCurveCase &c : plane_curves)
        EXPECT_EQ(kv::stateless(c.c), c.stateless) << c.name;
}

// A face on an extrusion of a circle, which evaluates through an adaptor it holds.
TopoDS_Face extrusion_face()
{
    Handle(Geom_Curve) circle = new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 2);
    Handle(Geom_Surface) s = new Geom_SurfaceOfLinearExtrusion(circle, gp::DZ());
    return BRepBuilderAPI_MakeFace(s, 0, 2 * M_PI, 0, 3, 1e-7).Face();
}

// Loops verdicts worked out ahead on the kernel's threads are the calls' own: each verdict, its
// quick flag and the volume integral kept for the sense test come out to the last bit as a call
// without them gives them, with volumes and without. Faces whose integrals may not be taken on
// several threads (an extrusion), and calls asked otherwise than the faces were worked out
// (with volumes, or for the face turned round), are left to the call.
TEST(CheckSense, LoopVerdictsWorkedOutAheadAreTheCallsOwn)
{
    std::vector<TopoDS_Face> faces;
    for (const TopoDS_Shape &s :
         {nurbs(BRepPrimAPI_MakeBox(1, 2, 3).Shape()), BRepPrimAPI_MakeCylinder(1.5, 4).Shape(),
          BRepPrimAPI_MakeCone(2, 0, 3).Shape(), nurbs(BRepPrimAPI_MakeSphere(2).Shape()),
          BRepPrimAPI_MakeTorus(3, 1).Shape(),
          nurbs(moved(BRepPrimAPI_MakeBox(1, 1, 1).Shape(), 4, 0, 0)).Moved(placed())})
        for (TopExp_Explorer fx(s, TopAbs_FACE); fx.More(); fx.Next())
            faces.push_back(TopoDS::Face(fx.Current()));
    faces.push_back(reversed_loops(curved_face(nurbs(BRepPrimAPI_MakeSphere(2).Shape()))));
    faces.push_back(reversed_loops(curved_face(BRepPrimAPI_MakeCone(2, 0, 3).Shape())));
    faces.push_back(reversed_loops(faces.front())); // runs backwards round its one loop
    faces.push_back(extrusion_face());
    size_t threadable = 0;
    for (const TopoDS_Face &f : faces) threadable += kv::integrals_threadable(f);
    ASSERT_EQ(kv::integrals_threadable(faces.back()), false);
    ASSERT_EQ(threadable, faces.size() - 1);

    auto same = [](const kv::FaceVolumes &a, const kv::FaceVolumes &b) {
        if (a.faces.size() != b.faces.size()) return false;
        for (auto &[face, k] : a.faces) {
            auto at = b.faces.find(face);
            if (at == b.faces.end() || at->second.ok != k.ok || at->second.q.value != k.q.value ||
                at->second.q.error != k.q.error || at->second.q.content != k.q.content)
                return false;
        }
        return true;
    };
    struct Verdict {
        bool bad, quick;
        bool operator==(const Verdict &o) const { return bad == o.bad && quick == o.quick; }
    };
    for (bool with_volumes : {false, true}) {
        SCOPED_TRACE(with_volumes ? "with volumes" : "without volumes");
        kv::FaceVolumes own, ahead_volumes;
        kv::start_face_volumes(own, faces.front());
        kv::start_face_volumes(ahead_volumes, faces.front());
        std::vector<Verdict> serial, ahead;
        for (const TopoDS_Face &f : faces) {
            Verdict v;
            v.bad = kv::loops_bad(f, &v.quick, with_volumes ? &own : nullptr);
            serial.push_back(v);
        }
        {
            const kv::LoopsAhead worked(faces, with_volumes ? &ahead_volumes : nullptr);
            for (const TopoDS_Face &f : faces) {
                Verdict v;
                v.bad = kv::loops_bad(f, &v.quick, with_volumes ? &ahead_volumes : nullptr);
                ahead.push_back(v);
            }
            EXPECT_EQ(worked.taken(), kv::pool_threads() > 1 ? threadable : 0);
        }
        for (size_t i = 0; i < faces.size(); i++)
            EXPECT_TRUE(serial[i] == ahead[i]) << "face " << i;
        EXPECT_TRUE(same(own, ahead_volumes));
        EXPECT_EQ(own.faces.empty(), !with_volumes);
        EXPECT_TRUE(std::count_if(serial.begin(), serial.end(),
                                  [](const Verdict &v) { return v.bad; }) > 0);
        EXPECT_TRUE(std::count_if(serial.begin(), serial.end(),
                                  [](const Verdict &v) { return !v.quick; }) > 0);
    }

    // Worked out with volumes and asked without them, or the other way, or asked for the face
    // turned round: the call's own.
    bool quick_own[2];
    const bool own[2] = {kv::loops_bad(faces[0], &quick_own[0]),
                         kv::loops_bad(faces[1], &quick_own[1])};
    for (bool ahead_with_volumes : {false, true}) {
        kv::FaceVolumes volumes;
        kv::start_face_volumes(volumes, faces.front());
        const kv::LoopsAhead worked(faces, ahead_with_volumes ? &volumes : nullptr);
        for (int i = 0; i < 2; i++) {
            bool quick = false;
            EXPECT_EQ(kv::loops_bad(faces[i], &quick, ahead_with_volumes ? nullptr : &volumes),
                      own[i]);
            EXPECT_EQ(quick, quick_own[i]);
            EXPECT_EQ(kv::loops_bad(TopoDS::Face(faces[i].Reversed()), &quick), own[i]);
        }
        EXPECT_EQ(worked.taken(), 0u);
        EXPECT_EQ(volumes.faces.size(), ahead_with_volumes ? 0u : 2u);
    }

    // One is held at a time: another made while it is held works nothing out, and once that
    // one ends, the calls still take the first one's verdicts.
    {
        const kv::LoopsAhead first(faces, nullptr);
        {
            const kv::LoopsAhead second(faces, nullptr);
            EXPECT_EQ(kv::loops_bad(faces[0]), own[0]);
            EXPECT_EQ(second.taken(), 0u);
        }
        EXPECT_EQ(kv::loops_bad(faces[1]), own[1]);
        EXPECT_EQ(first.taken(), kv::pool_threads() > 1 ? 2u : 0u);
    }
}

} // namespace

// A bumpy bicubic B-surface of 48 by 48 knot spans, and a face on it within a polygon of many
// sides: the quick integral of its area meets most spans, holds no more span caches than the
// bound at once (each one its span's polynomials), and still lies within its margin of the full
// integration's.
TEST(CheckSense, AQuickIntegralOverManySpansHoldsBoundedCaches)
{
    const int spans = 48, n = spans + 3;
    TColgp_Array2OfPnt poles(1, n, 1, n);
    for (int i = 1; i <= n; i++)
        for (int j = 1; j <= n; j++)
            poles(i, j) = gp_Pnt(i, j, 0.3 * std::sin(0.7 * i) * std::cos(0.5 * j));
    TColStd_Array1OfReal knots(1, spans + 1);
    TColStd_Array1OfInteger mults(1, spans + 1);
    for (int k = 1; k <= spans + 1; k++) knots(k) = k, mults(k) = 1;
    mults(1) = mults(spans + 1) = 4;
    Handle(Geom_BSplineSurface) s =
        new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    const int sides = 96;
    std::vector<gp_Pnt2d> corner;
    std::vector<TopoDS_Vertex> vertex;
    for (int k = 0; k < sides; k++) {
        const double t = 2 * M_PI * k / sides;
        corner.emplace_back(25 + 23 * std::cos(t), 25 + 23 * std::sin(t));
        vertex.push_back(BRepBuilderAPI_MakeVertex(s->Value(corner[k].X(), corner[k].Y())));
    }
    BRepBuilderAPI_MakeWire wire;
    for (int k = 0; k < sides; k++) {
        const gp_Pnt2d &p = corner[k], &q = corner[(k + 1) % sides];
        Handle(Geom2d_Line) side = new Geom2d_Line(p, gp_Dir2d(gp_Vec2d(p, q)));
        wire.Add(
            BRepBuilderAPI_MakeEdge(side, s, vertex[k], vertex[(k + 1) % sides], 0, p.Distance(q)));
    }
    ASSERT_TRUE(wire.IsDone());
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(s, wire.Wire()).Face();
    kv::QuickIntegral q;
    ASSERT_TRUE(kv::quick_face_integral(face, face, false, gp_XYZ(), q));
    EXPECT_LE(kv::most_span_caches_held(), kv::SPAN_CACHES_CAP);
    EXPECT_NEAR(q.value, full_area(face), kv::quick_margin(q));
    EXPECT_GT(q.value, 1000);
}
