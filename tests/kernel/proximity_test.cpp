// The face proximity bound of the body check: "apart" must never be said of two faces that the
// exact distance finds within the gap, and should be said of faces clearly apart, for every kind
// of surface and edge curve it bounds.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepOffsetAPI_MakeOffsetShape.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Poly_Triangulation.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>
#include <gtest/gtest.h>

#include "kv_plane_curves.hpp"
#include "kv_pool.hpp"
#include "kv_proximity_ahead.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

namespace kv {
bool faces_apart(const TopoDS_Face &a, const TopoDS_Face &b, double gap, int splits = 4000,
                 int classify_cost = 0);
bool faces_apart_about_axis(const TopoDS_Face &a, const TopoDS_Face &b, double gap);
bool faces_apart_across_plane(const TopoDS_Face &a, const TopoDS_Face &b, double gap);
bool faces_soon_apart(const TopoDS_Face &a, const TopoDS_Face &b, double gap, bool split,
                      int splits, int classify_cost, bool &by_boxes);
bool faces_share_axis(const TopoDS_Face &a, const TopoDS_Face &b);
bool face_flat_across_axis(const TopoDS_Face &a, const TopoDS_Face &b);
long &splits_spent();
void forget_face_bounds();
bool curve_safe_box(const Handle(Geom_Curve) & c, double t0, double t1, gp_XYZ &lo, gp_XYZ &hi);
void near_face_pairs(const std::vector<TopoDS_Face> &faces, double gap,
                     const std::unordered_set<uint64_t> &skip, std::vector<bool> &meshed,
                     std::unordered_set<uint64_t> &near,
                     const std::unordered_set<uint64_t> *among = nullptr);
} // namespace kv

namespace {

struct Named {
    std::string name;
    TopoDS_Shape shape;
};

// A prism swept from a B-curve wave: extrusion faces over a B-spline basis, planar caps absent.
TopoDS_Shape wave_prism()
{
    TColgp_Array1OfPnt pts(1, 6);
    for (int i = 1; i <= 6; i++) pts(i) = gp_Pnt(0.4 * i, 0.3 * std::sin(i), 0);
    GeomAPI_PointsToBSpline fit(pts);
    TopoDS_Edge e = BRepBuilderAPI_MakeEdge(fit.Curve());
    return BRepPrimAPI_MakePrism(e, gp_Vec(0, 0, 1.5)).Shape();
}

// One shape of each kind the bound knows: planes and lines, cylinders and circles, cones,
// spheres, tori, B-surfaces with B-curves, extrusions of a B-curve, an arc-bounded plane.
std::vector<Named> shapes()
{
    std::vector<Named> v;
    v.push_back({"box", BRepPrimAPI_MakeBox(1.0, 2.0, 0.5).Shape()});
    v.push_back({"cylinder", BRepPrimAPI_MakeCylinder(0.7, 1.2).Shape()});
    v.push_back({"cone", BRepPrimAPI_MakeCone(0.8, 0.3, 1.0).Shape()});
    v.push_back({"sphere", BRepPrimAPI_MakeSphere(0.6).Shape()});
    v.push_back({"torus", BRepPrimAPI_MakeTorus(0.9, 0.25).Shape()});
    v.push_back({"nurbs cylinder",
                 BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeCylinder(0.5, 1.0).Shape()).Shape()});
    v.push_back(
        {"nurbs sphere", BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeSphere(0.4).Shape()).Shape()});
    v.push_back({"wave prism", wave_prism()});
    return v;
}

std::vector<TopoDS_Face> faces_of(const TopoDS_Shape &s)
{
    std::vector<TopoDS_Face> out;
    for (TopExp_Explorer x(s, TopAbs_FACE); x.More(); x.Next())
        out.push_back(TopoDS::Face(x.Current()));
    return out;
}

// The shape turned about a slanted axis and moved by (dx, 0.1, 0.2).
TopoDS_Shape placed(const TopoDS_Shape &s, double dx, double angle)
{
    gp_Trsf turn, move;
    turn.SetRotation(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(1, 2, 3)), angle);
    move.SetTranslation(gp_Vec(dx, 0.1, 0.2));
    return s.Moved(TopLoc_Location(move * turn));
}

double distance(const TopoDS_Face &a, const TopoDS_Face &b)
{
    BRepExtrema_DistShapeShape d(a, b);
    return d.IsDone() && d.NbSolution() > 0 ? d.Value() : -1;
}

} // namespace

TEST(FaceProximity, ApartIsNeverSaidOfFacesWithinTheGap)
{
    // Every face of every kind against every face of every kind, at separations from touching
    // and overlapping to clear, with gaps from tiny to coarse.
    std::vector<Named> all = shapes();
    int said_apart = 0, compared = 0;
    for (size_t i = 0; i < all.size(); i++)
        for (size_t j = i; j < all.size(); j++)
            for (double dx : {0.3, 1.0, 2.5}) {
                TopoDS_Shape other = placed(all[j].shape, dx, 0.4 + 0.1 * (double)j);
                for (const TopoDS_Face &a : faces_of(all[i].shape))
                    for (const TopoDS_Face &b : faces_of(other))
                        for (double gap : {2e-8, 1e-3, 0.2}) {
                            if (!kv::faces_apart(a, b, gap)) continue;
                            said_apart++;
                            double d = distance(a, b);
                            compared++;
                            EXPECT_GT(d, gap)
                                << all[i].name << " / " << all[j].name << " at " << dx;
                        }
            }
    // The bound does its work: most pairs of these faces are shown apart without measuring.
    EXPECT_GT(said_apart, 200);
    EXPECT_EQ(said_apart, compared);
}

TEST(FaceProximity, FacesThatTouchOrCrossAreNotApart)
{
    // A box face against the same face moved by less than the gap, and a cylinder through a
    // box's face.
    TopoDS_Shape box = BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape();
    std::vector<TopoDS_Face> fb = faces_of(box);
    gp_Trsf tiny;
    tiny.SetTranslation(gp_Vec(0, 0, 1e-9));
    TopoDS_Face moved = TopoDS::Face(fb[0].Moved(TopLoc_Location(tiny)));
    EXPECT_FALSE(kv::faces_apart(fb[0], moved, 2e-8));
    TopoDS_Shape cyl =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.5, 0.5, -1), gp_Dir(0, 0, 1)), 0.2, 3.0).Shape();
    for (const TopoDS_Face &c : faces_of(cyl))
        for (const TopoDS_Face &f : fb)
            if (distance(c, f) <= 2e-8) {
                EXPECT_FALSE(kv::faces_apart(c, f, 2e-8));
            }
}

TEST(FaceProximity, CloseButSeparateCurvedFacesAreShownApart)
{
    // Two spheres 1e-3 apart at the nearest, and two tori side by side 0.01 apart: the bound
    // refines its pieces until they clear, and never clears a gap wider than the distance.
    TopoDS_Face s1 = faces_of(BRepPrimAPI_MakeSphere(1.0).Shape())[0];
    TopoDS_Face s2 = faces_of(BRepPrimAPI_MakeSphere(gp_Pnt(2.001, 0, 0), 1.0).Shape())[0];
    EXPECT_TRUE(kv::faces_apart(s1, s2, 2e-8));
    EXPECT_FALSE(kv::faces_apart(s1, s2, 0.002));
    TopoDS_Face t1 = faces_of(BRepPrimAPI_MakeTorus(1.0, 0.2).Shape())[0];
    TopoDS_Face t2 = faces_of(
        BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(2.41, 0, 0), gp_Dir(0, 0, 1)), 1.0, 0.2).Shape())[0];
    EXPECT_TRUE(kv::faces_apart(t1, t2, 1e-3));
    EXPECT_FALSE(kv::faces_apart(t1, t2, 0.02));
}

namespace {

// A thin flat triangle on the segment from p to q, its third corner off the segment's middle by
// the given step.
TopoDS_Face sliver(const gp_Pnt &p, const gp_Pnt &q, const gp_Vec &off)
{
    gp_Pnt mid((p.XYZ() + q.XYZ()) / 2);
    return BRepBuilderAPI_MakeFace(
               BRepBuilderAPI_MakePolygon(p, q, mid.Translated(off), true).Wire(), true)
        .Face();
}

} // namespace

TEST(FaceProximity, StraightEdgesAskewToTheAxesAreSplitUntilTheyClear)
{
    // Two slivers whose long straight edges pass each other askew to the coordinate axes, each
    // in the other's box: the edges' halves and quarters hug them closer, until they clear. Slid
    // along their common normal until the edges cross, or nearly, they are never apart.
    const gp_Vec normal = gp_Vec(-1, -1, 2).Normalized(); // square to both edges
    const gp_Pnt a0(0, 0, 0), a1(1, 1, 1), b0(1, 0, 0.5), b1(0, 1, 0.5);
    const TopoDS_Face a = sliver(a0, a1, -0.05 * normal);
    for (double lift : {0.4, 0.2, 0.0, 1e-9}) {
        const gp_Vec up(0, 0, lift);
        const TopoDS_Face b = sliver(b0.Translated(up), b1.Translated(up), 0.05 * normal);
        const double d = distance(a, b);
        EXPECT_NEAR(d, lift * 2 / std::sqrt(6.0), 1e-9) << "lifted " << lift;
        kv::forget_face_bounds();
        EXPECT_EQ(kv::faces_apart(a, b, 2e-7, 700, 4), d > 0.01) << "lifted " << lift;
        EXPECT_EQ(kv::faces_apart(b, a, 2e-7, 700, 4), d > 0.01) << "lifted " << lift;
    }
    kv::forget_face_bounds();
}

namespace {

// A flat face (z = 0) within the polygon through the corners, with a round hole of the given
// radius about the given centre when the radius is above 0.
TopoDS_Face flat_face(const std::vector<gp_Pnt> &corners, gp_Pnt centre = gp_Pnt(), double hole = 0)
{
    BRepBuilderAPI_MakePolygon outline;
    for (const gp_Pnt &p : corners) outline.Add(p);
    outline.Close();
    BRepBuilderAPI_MakeFace face(outline.Wire(), true);
    if (hole > 0) {
        // Clockwise seen from above, as a hole runs.
        gp_Circ c(gp_Ax2(centre, gp_Dir(0, 0, -1)), hole);
        face.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(c).Edge()).Wire());
    }
    return face.Face();
}

TopoDS_Face nurbs(const TopoDS_Face &f)
{
    return TopoDS::Face(BRepBuilderAPI_NurbsConvert(f).Shape());
}

// The B-surface form (rational, one knot span each way) of the patch of a unit sphere about
// (x, 0, 0) that faces along +x (or -x, back) from its equator up to 60 degrees.
TopoDS_Face sphere_patch(double x, bool back)
{
    double u = back ? M_PI : 0;
    Handle(Geom_Surface) s = new Geom_RectangularTrimmedSurface(
        new Geom_SphericalSurface(gp_Ax3(gp_Pnt(x, 0, 0), gp_Dir(0, 0, 1)), 1.0), u - M_PI / 4,
        u + M_PI / 4, 0, M_PI / 3);
    Handle(Geom_Surface) b = GeomConvert::SurfaceToBSplineSurface(s);
    return BRepBuilderAPI_MakeFace(b, 1e-7).Face();
}

// A face spun a quarter turn about the z axis from a bulging B-curve profile at radius 1 to
// 1.05, centred on the +x axis (or turned to face -x and moved by x).
TopoDS_Face spun_patch(double x, bool back)
{
    TColgp_Array1OfPnt pts(1, 3);
    pts(1) = gp_Pnt(1, 0, 0), pts(2) = gp_Pnt(1.05, 0, 0.3), pts(3) = gp_Pnt(1, 0, 0.6);
    TopoDS_Edge profile = BRepBuilderAPI_MakeEdge(GeomAPI_PointsToBSpline(pts).Curve());
    TopoDS_Shape spun = BRepPrimAPI_MakeRevol(profile, gp_Ax1(gp_Pnt(), gp_Dir(0, 0, 1)), M_PI / 2);
    gp_Trsf turn, move;
    turn.SetRotation(gp_Ax1(gp_Pnt(), gp_Dir(0, 0, 1)), (back ? M_PI : 0) - M_PI / 4);
    move.SetTranslation(gp_Vec(x, 0, 0));
    return TopoDS::Face(faces_of(spun)[0].Moved(TopLoc_Location(move * turn)));
}

TopoDS_Face shifted(const TopoDS_Face &f, double dx)
{
    gp_Trsf move;
    move.SetTranslation(gp_Vec(dx, 0, 0));
    return TopoDS::Face(f.Moved(TopLoc_Location(move)));
}

} // namespace

TEST(FaceProximity, FacesWithinEachOthersBoxesAreBoundedByTheirBoundaries)
{
    // Faces that lie in the box of each other's surface: a square in the notch of an L-shaped
    // face of the same plane (also as B-surfaces), a disc in the hole of a plate; two
    // B-surfaces of one knot span, whose poles' boxes overlap, and two surfaces of revolution.
    // The faces are shown apart at a gap below their distance, and never at one above it.
    TopoDS_Face ell = flat_face({gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 1, 0), gp_Pnt(1, 1, 0),
                                 gp_Pnt(1, 2, 0), gp_Pnt(0, 2, 0)});
    TopoDS_Face notch =
        flat_face({gp_Pnt(1.1, 1.1, 0), gp_Pnt(2, 1.1, 0), gp_Pnt(2, 2, 0), gp_Pnt(1.1, 2, 0)});
    TopoDS_Face plate =
        flat_face({gp_Pnt(-1, -1, 0), gp_Pnt(1, -1, 0), gp_Pnt(1, 1, 0), gp_Pnt(-1, 1, 0)},
                  gp_Pnt(0, 0, 0), 0.5);
    TopoDS_Face disc =
        BRepBuilderAPI_MakeFace(
            gp_Pln(),
            BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(), 0.4)).Edge()).Wire())
            .Face();
    struct Case {
        const char *name;
        TopoDS_Face a, b;
        double apart_at, not_apart_at; // gaps below and above the faces' distance
    };
    const Case cases[] = {
        {"notch", ell, notch, 0.05, 0.15},
        {"disc in hole", plate, disc, 0.02, 0.15},
        {"B-surface notch", nurbs(ell), nurbs(notch), 0.05, 0.15},
        {"sphere patches", sphere_patch(0, false), sphere_patch(2.1, true), 0.02, 0.15},
        {"spun patches", spun_patch(0, false), spun_patch(2.2, true), 0.02, 0.15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        double d = distance(c.a, c.b);
        ASSERT_GT(d, c.apart_at);
        ASSERT_LT(d, c.not_apart_at);
        EXPECT_TRUE(kv::faces_apart(c.a, c.b, c.apart_at));
        EXPECT_FALSE(kv::faces_apart(c.a, c.b, c.not_apart_at));
        // Moved nearer, into and across the other: apart only when the distance says so.
        for (double dx : {-0.15, -0.04, 0.02, 0.15})
            for (double gap : {0.01, 0.05}) {
                TopoDS_Face moved = shifted(c.b, dx);
                if (kv::faces_apart(c.a, moved, gap)) {
                    EXPECT_GT(distance(c.a, moved), gap) << "moved by " << dx << ", gap " << gap;
                }
            }
    }
}

TEST(FaceProximity, AFaceWhoseLoopIsOpenIsBoundedByItsWholeSurface)
{
    // The L-shaped face with one edge of its loop left out: which side of its boundary a point
    // lies on is no longer sure, so the square in the notch is not shown apart from it.
    std::vector<gp_Pnt> corners = {gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 1, 0),
                                   gp_Pnt(1, 1, 0), gp_Pnt(1, 2, 0), gp_Pnt(0, 2, 0)};
    BRepBuilderAPI_MakeWire open;
    for (size_t i = 0; i + 1 < corners.size(); i++)
        open.Add(BRepBuilderAPI_MakeEdge(corners[i], corners[i + 1]).Edge());
    TopoDS_Face ell;
    BRep_Builder build;
    build.MakeFace(ell, new Geom_Plane(gp_Pln()), 1e-7);
    build.Add(ell, open.Wire());
    TopoDS_Face notch =
        flat_face({gp_Pnt(1.1, 1.1, 0), gp_Pnt(2, 1.1, 0), gp_Pnt(2, 2, 0), gp_Pnt(1.1, 2, 0)});
    EXPECT_TRUE(kv::faces_apart(flat_face(corners), notch, 0.02));
    EXPECT_FALSE(kv::faces_apart(ell, notch, 0.02));
}

namespace {

uint64_t pair_key(size_t a, size_t b) { return uint64_t(std::min(a, b)) << 32 | std::max(a, b); }

// The faces of the shapes side by side, each shape placed as placed() puts it.
std::vector<TopoDS_Face> scene(const std::vector<Named> &all, double dx)
{
    std::vector<TopoDS_Face> faces;
    for (size_t j = 0; j < all.size(); j++)
        for (const TopoDS_Face &f : faces_of(placed(all[j].shape, dx * (double)j, 0.3 * (double)j)))
            faces.push_back(f);
    return faces;
}

} // namespace

TEST(FaceProximity, TriangulationNeverLeavesOutAPairWithinTheGap)
{
    // Every pair of faces of every kind, crowded together and spread out: a pair that the exact
    // distance finds within the gap is always among the near pairs, and the near pairs are
    // fewer than all pairs once the shapes stand apart.
    for (double dx : {0.5, 1.5}) {
        std::vector<TopoDS_Face> faces = scene(shapes(), dx);
        std::vector<std::vector<double>> d(faces.size(), std::vector<double>(faces.size()));
        for (size_t i = 0; i < faces.size(); i++)
            for (size_t j = i + 1; j < faces.size(); j++) d[i][j] = distance(faces[i], faces[j]);
        for (double gap : {2e-7, 0.05}) {
            std::vector<bool> meshed;
            std::unordered_set<uint64_t> near, none;
            kv::near_face_pairs(faces, gap, none, meshed, near);
            size_t pairs = 0;
            for (size_t i = 0; i < faces.size(); i++) {
                ASSERT_TRUE(meshed[i]) << "face " << i;
                for (size_t j = i + 1; j < faces.size(); j++, pairs++)
                    if (d[i][j] <= gap) {
                        EXPECT_TRUE(near.count(pair_key(i, j)))
                            << "faces " << i << " and " << j << " at " << dx << ", gap " << gap;
                    }
            }
            if (dx > 1) {
                EXPECT_LT(near.size(), pairs / 2);
            }
        }
    }
}

TEST(FaceProximity, PairsAskedForAloneAreLookedAtAndTheirFacesAloneMeshed)
{
    // The crowded scene with every third pair asked for: the near pairs are among those asked,
    // none of them within the gap is left out, and faces of no pair asked are not meshed.
    std::vector<TopoDS_Face> faces = scene(shapes(), 0.5);
    std::unordered_set<uint64_t> asked, none, near;
    std::vector<bool> in_pair(faces.size(), false);
    for (size_t i = 0; i < faces.size(); i++)
        for (size_t j = i + 1; j < faces.size(); j++)
            if ((i + 2 * j) % 3 == 0 && i % 4 != 1 && j % 4 != 1) {
                asked.insert(pair_key(i, j));
                in_pair[i] = in_pair[j] = true;
            }
    ASSERT_FALSE(asked.empty());
    const double gap = 0.05;
    std::vector<bool> meshed;
    kv::near_face_pairs(faces, gap, none, meshed, near, &asked);
    for (uint64_t key : near) EXPECT_TRUE(asked.count(key));
    int within = 0;
    for (size_t i = 0; i < faces.size(); i++) {
        EXPECT_EQ(meshed[i], in_pair[i]) << "face " << i;
        for (size_t j = i + 1; j < faces.size(); j++)
            if (asked.count(pair_key(i, j)) && distance(faces[i], faces[j]) <= gap) {
                within++;
                EXPECT_TRUE(near.count(pair_key(i, j))) << "faces " << i << " and " << j;
            }
    }
    EXPECT_GT(within, 0) << "the scene has pairs asked for within the gap";
    EXPECT_LT(near.size(), asked.size());
}

TEST(FaceProximity, CloseWallsAreToldFromFacesThatMeet)
{
    // A tube's inner and outer walls 3 mm apart on a radius of 1: not near at a small gap, near
    // at a gap wider than the wall; a cylinder through a box face is near; pairs to skip (faces
    // of the box that share edges) are never reported.
    TopoDS_Face outer = faces_of(BRepPrimAPI_MakeCylinder(1.003, 2.0).Shape())[0];
    TopoDS_Face inner = faces_of(BRepPrimAPI_MakeCylinder(1.0, 2.0).Shape())[0];
    std::vector<bool> meshed;
    std::unordered_set<uint64_t> near, none;
    kv::near_face_pairs({outer, inner}, 2e-7, none, meshed, near);
    EXPECT_TRUE(near.empty());
    kv::near_face_pairs({outer, inner}, 0.004, none, meshed, near);
    EXPECT_EQ(near.count(pair_key(0, 1)), 1u);

    std::vector<TopoDS_Face> box = faces_of(BRepPrimAPI_MakeBox(1.0, 1.0, 1.0).Shape());
    TopoDS_Shape cyl =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0.5, 0.5, -1), gp_Dir(0, 0, 1)), 0.2, 3.0).Shape();
    std::vector<TopoDS_Face> faces = box;
    faces.push_back(faces_of(cyl)[0]);
    std::unordered_set<uint64_t> skip;
    for (size_t i = 0; i < box.size(); i++)
        for (size_t j = i + 1; j < box.size(); j++) skip.insert(pair_key(i, j));
    kv::near_face_pairs(faces, 2e-7, skip, meshed, near);
    for (uint64_t k : skip) EXPECT_EQ(near.count(k), 0u);
    const size_t c = box.size();
    int crossed = 0;
    for (size_t i = 0; i < box.size(); i++)
        if (distance(box[i], faces[c]) <= 2e-7) {
            crossed++;
            EXPECT_EQ(near.count(pair_key(i, c)), 1u) << "box face " << i;
        }
    EXPECT_EQ(crossed, 2);
}

namespace {

// Two faces about one axis, made in a frame, and whether the bound is to show them apart.
struct AxialPair {
    std::string name;
    TopoDS_Face a, b;
    bool shown = true;
};

// A full turn about the frame's axis of a bulging B-curve profile from radius r up to height 0.6.
TopoDS_Face spun_profile(const gp_Ax2 &at, double r)
{
    TColgp_Array1OfPnt pts(1, 3);
    pts(1) = gp_Pnt(r, 0, 0), pts(2) = gp_Pnt(r + 0.05, 0, 0.3), pts(3) = gp_Pnt(r, 0, 0.6);
    gp_Trsf to;
    to.SetTransformation(gp_Ax3(at), gp_Ax3());
    for (int i = 1; i <= 3; i++) pts(i).Transform(to);
    TopoDS_Edge profile = BRepBuilderAPI_MakeEdge(GeomAPI_PointsToBSpline(pts).Curve());
    return faces_of(BRepPrimAPI_MakeRevol(profile, at.Axis()).Shape())[0];
}

// A round flat face of radius r across the frame's axis at height h.
TopoDS_Face disc(const gp_Ax2 &at, double h, double r)
{
    gp_Ax2 up(at.Location().Translated(gp_Vec(at.Direction()) * h), at.Direction());
    TopoDS_Wire rim = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(up, r)).Edge());
    return BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(up)), rim).Face();
}

// A full turn about the frame's axis of a B-curve profile that slopes out from radius 0.5 at
// height 0 to radius 0.9 at height 0.6.
TopoDS_Face sloping_profile(const gp_Ax2 &at)
{
    TColgp_Array1OfPnt pts(1, 3);
    pts(1) = gp_Pnt(0.5, 0, 0), pts(2) = gp_Pnt(0.75, 0, 0.35), pts(3) = gp_Pnt(0.9, 0, 0.6);
    gp_Trsf to;
    to.SetTransformation(gp_Ax3(at), gp_Ax3());
    for (int i = 1; i <= 3; i++) pts(i).Transform(to);
    TopoDS_Edge profile = BRepBuilderAPI_MakeEdge(GeomAPI_PointsToBSpline(pts).Curve());
    return faces_of(BRepPrimAPI_MakeRevol(profile, at.Axis()).Shape())[0];
}

// The frame moved along its axis by h.
gp_Ax2 raised(const gp_Ax2 &at, double h)
{
    return gp_Ax2(at.Location().Translated(gp_Vec(at.Direction()) * h), at.Direction(),
                  at.XDirection());
}

// A flat ring across the frame's axis at height h, from radius inner out to radius outer.
TopoDS_Face washer(const gp_Ax2 &at, double h, double inner, double outer)
{
    gp_Ax2 up = raised(at, h), down(up.Location(), -up.Direction());
    BRepBuilderAPI_MakeFace face(
        gp_Pln(gp_Ax3(up)),
        BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(up, outer))).Wire());
    face.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(down, inner))).Wire());
    return face.Face();
}

// Walls that run side by side a few thousandths apart about one axis.
std::vector<AxialPair> axial_pairs(const gp_Ax2 &at)
{
    gp_Ax2 above(at.Location().Translated(gp_Vec(at.Direction()) * 0.4), at.Direction());
    // A ball that turns about an axis across the frame's.
    gp_Ax2 across(at.Location(), at.XDirection());
    return {
        {"tube walls", faces_of(BRepPrimAPI_MakeCylinder(at, 1.0, 2.0).Shape())[0],
         faces_of(BRepPrimAPI_MakeCylinder(at, 1.003, 2.0).Shape())[0]},
        {"ball in its seat", faces_of(BRepPrimAPI_MakeSphere(at, 1.0).Shape())[0],
         faces_of(BRepPrimAPI_MakeSphere(at, 1.002).Shape())[0]},
        {"ball on a tube", faces_of(BRepPrimAPI_MakeSphere(at, 1.0).Shape())[0],
         faces_of(BRepPrimAPI_MakeCylinder(above, 1.004, 1.0).Shape())[0]},
        {"cone in a sleeve", faces_of(BRepPrimAPI_MakeCone(at, 0.5, 1.0, 1.0).Shape())[0],
         faces_of(BRepPrimAPI_MakeCylinder(at, 1.004, 1.0).Shape())[0]},
        {"cap over a tube", faces_of(BRepPrimAPI_MakeCylinder(at, 1.0, 2.0).Shape())[0],
         disc(at, 2.003, 1.2)},
        {"spun profiles", spun_profile(at, 1.0), spun_profile(at, 1.004)},
        {"sloping profile in a sleeve", sloping_profile(at),
         faces_of(BRepPrimAPI_MakeCylinder(at, 0.903, 0.6).Shape())[0]},
        {"ball turned across a tube", faces_of(BRepPrimAPI_MakeSphere(across, 1.0).Shape())[0],
         faces_of(BRepPrimAPI_MakeCylinder(raised(at, -1.5), 1.003, 3.0).Shape())[0]},
        {"washer round a pin", faces_of(BRepPrimAPI_MakeCylinder(at, 1.0, 2.0).Shape())[0],
         washer(at, 1.0, 1.004, 1.5)},
    };
}

} // namespace

TEST(FaceProximity, WallsAboutOneAxisAreShownApartByTheirDistancesFromIt)
{
    // Each pair, about the z axis and about a slanted one, is shown apart at half its distance,
    // never at its distance; moved off the axis or turned a little,
    // it is never said apart at a gap at or beyond its new distance.
    for (const gp_Ax2 &at : {gp_Ax2(), gp_Ax2(gp_Pnt(0.3, -0.2, 0.5), gp_Dir(1, 2, 3))})
        for (const AxialPair &p : axial_pairs(at)) {
            double d = distance(p.a, p.b);
            ASSERT_GT(d, 1e-3) << p.name;
            if (p.shown) {
                EXPECT_TRUE(kv::faces_apart_about_axis(p.a, p.b, d / 2)) << p.name;
                EXPECT_TRUE(kv::faces_apart_about_axis(p.b, p.a, d / 2)) << p.name;
            }
            EXPECT_FALSE(kv::faces_apart_about_axis(p.a, p.b, d * 1.001)) << p.name;
            EXPECT_FALSE(kv::faces_apart_about_axis(p.b, p.a, d * 1.001)) << p.name;
            gp_Trsf off, turn;
            off.SetTranslation(gp_Vec(at.XDirection()) * 2.5e-3);
            turn.SetRotation(gp_Ax1(at.Location(), at.XDirection()), 1e-7);
            for (const gp_Trsf &t : {off, turn}) {
                TopoDS_Face moved = TopoDS::Face(p.b.Moved(TopLoc_Location(t)));
                double dm = distance(p.a, moved);
                for (double gap : {dm / 2, dm, dm * 1.001, dm + 1e-3})
                    if (kv::faces_apart_about_axis(p.a, moved, gap)) {
                        EXPECT_GT(dm, gap) << p.name << " moved";
                    }
            }
        }
}

TEST(FaceProximity, APairTheBoundsGiveUpOnIsToldByTheTriangulations)
{
    // Tube walls whose axes lean 0.02 apart: no bound about one axis holds, and the split boxes
    // give up within the quick budget. Well apart, the triangulations leave them out; leaning
    // into each other until they cross, the triangulations keep them.
    TopoDS_Face outer = faces_of(BRepPrimAPI_MakeCylinder(1.01, 2.0).Shape())[0];
    gp_Trsf lean;
    lean.SetRotation(gp_Ax1(gp_Pnt(0, 0, 1), gp_Dir(1, 0, 0)), 0.02);
    const double gap = 2e-7;
    for (double r : {0.95, 1.0}) {
        TopoDS_Face inner =
            TopoDS::Face(faces_of(BRepPrimAPI_MakeCylinder(r, 2.0).Shape())[0].Moved(lean));
        double d = distance(outer, inner);
        ASSERT_EQ(d > 0.01, r < 0.96) << "inner radius " << r << " at " << d;
        ASSERT_FALSE(kv::faces_apart_about_axis(outer, inner, gap));
        ASSERT_FALSE(kv::faces_apart(outer, inner, gap, 700, 4));
        std::vector<bool> meshed;
        std::unordered_set<uint64_t> near, none;
        kv::near_face_pairs({outer, inner}, gap, none, meshed, near);
        EXPECT_EQ(near.count(pair_key(0, 1)), d <= gap ? 1u : 0u) << "inner radius " << r;
    }
}

TEST(FaceProximity, ASlopingProfileIsApartFromItsSleeveOnlyWhenItIs)
{
    // The profile's top rim against sleeves 3e-3 and 1e-6 beyond it, touching it and cutting
    // into it: the bound says apart only of the pairs farther apart than the gap, and says it of
    // the one well apart; the triangulations keep the pairs that touch or cross.
    const double gap = 2e-7;
    for (const gp_Ax2 &at : {gp_Ax2(), gp_Ax2(gp_Pnt(0.3, -0.2, 0.5), gp_Dir(1, 2, 3))}) {
        TopoDS_Face profile = sloping_profile(at);
        for (double clear : {3e-3, 1e-6, 0.0, -0.01}) {
            TopoDS_Face sleeve =
                faces_of(BRepPrimAPI_MakeCylinder(raised(at, -0.2), 0.9 + clear, 1.0).Shape())[0];
            double d = distance(profile, sleeve);
            ASSERT_GE(d, 0) << clear;
            bool apart = kv::faces_apart_about_axis(profile, sleeve, gap);
            if (apart) {
                EXPECT_GT(d, gap) << clear;
            }
            if (clear > 1e-3) {
                EXPECT_TRUE(apart) << d;
            }
            if (clear <= 0) {
                std::vector<bool> meshed;
                std::unordered_set<uint64_t> near, none;
                kv::near_face_pairs({profile, sleeve}, 1e-3, none, meshed, near);
                EXPECT_EQ(near.count(pair_key(0, 1)), 1u) << clear;
            }
        }
    }
}

namespace {

// Two faces side by side, and whether one lies wholly on one side of the other's plane.
struct SidePair {
    std::string name;
    TopoDS_Face a, b;
};

// A rectangle in the plane through the frame's origin across its x direction, at x = h, over
// y in [-1, 1] and z in [z0, z0 + 2].
TopoDS_Face wall(const gp_Ax2 &at, double h, double z0 = 0)
{
    gp_Ax3 w(at.Location().Translated(gp_Vec(at.XDirection()) * h), at.XDirection(),
             at.YDirection());
    return BRepBuilderAPI_MakeFace(gp_Pln(w), -1, 1, z0 - 2, z0).Face();
}

// Faces beside a flat face a few thousandths away, in a frame.
std::vector<SidePair> side_pairs(const gp_Ax2 &at)
{
    gp_Ax2 lying(at.Location(), at.XDirection(), at.YDirection());
    return {
        {"plates", wall(at, 0.0), wall(at, 0.003, 0.5)},
        {"tube by a wall", faces_of(BRepPrimAPI_MakeCylinder(at, 1.0, 2.0).Shape())[0],
         wall(at, 1.003, 1.0)},
        {"ball by a wall", faces_of(BRepPrimAPI_MakeSphere(at, 1.0).Shape())[0], wall(at, 1.002)},
        {"ring by a wall", faces_of(BRepPrimAPI_MakeTorus(lying, 0.8, 0.2).Shape())[0],
         wall(at, 0.204, 0.5)},
        {"cone by a wall", faces_of(BRepPrimAPI_MakeCone(at, 0.5, 1.0, 1.0).Shape())[0],
         wall(at, 1.003, 1.0)},
    };
}

} // namespace

TEST(FaceProximity, FacesOnOneSideOfAFlatFaceAreShownApartByTheirHeightsAboveIt)
{
    // Each pair, in the coordinate frame and in a slanted one, is shown apart at half its
    // distance, never at its distance, in either order; pushed into the flat face's plane by
    // the distance and a little more, it is never said apart at a gap at or beyond its new one.
    for (const gp_Ax2 &at : {gp_Ax2(), gp_Ax2(gp_Pnt(0.3, -0.2, 0.5), gp_Dir(1, 2, 3))})
        for (const SidePair &p : side_pairs(at)) {
            double d = distance(p.a, p.b);
            ASSERT_GT(d, 1e-3) << p.name;
            EXPECT_TRUE(kv::faces_apart_across_plane(p.a, p.b, d / 2)) << p.name;
            EXPECT_TRUE(kv::faces_apart_across_plane(p.b, p.a, d / 2)) << p.name;
            EXPECT_FALSE(kv::faces_apart_across_plane(p.a, p.b, d * 1.001)) << p.name;
            EXPECT_FALSE(kv::faces_apart_across_plane(p.b, p.a, d * 1.001)) << p.name;
            for (double push : {d - 1e-6, d, d + 0.01}) {
                gp_Trsf t;
                t.SetTranslation(gp_Vec(at.XDirection()) * -push);
                TopoDS_Face moved = TopoDS::Face(p.b.Moved(TopLoc_Location(t)));
                double dm = distance(p.a, moved);
                for (double gap : {1e-7, dm / 2, dm, dm + 1e-3})
                    if (kv::faces_apart_across_plane(p.a, moved, gap)) {
                        EXPECT_GT(dm, gap) << p.name << " pushed " << push;
                    }
            }
        }
}

TEST(FaceProximity, WallsAboutOneAxisAreNeverSplitFor)
{
    // Walls side by side about one axis, and flat faces square across a wall's axis, are told
    // apart by their distances from it, and flat plates side by side by their heights, before
    // the split boxes spend anything on them; walls beside a flat face are split for first, and
    // shown apart either way; tube walls that lean apart, which no cheap bound tells, are split
    // for up to the budget (and not at all when splitting is not asked for).
    const double gap = 2e-7;
    std::vector<AxialPair> all = axial_pairs(gp_Ax2());
    for (const SidePair &p : side_pairs(gp_Ax2())) all.push_back({p.name, p.a, p.b});
    int about_axis = 0, across_axis = 0;
    for (const AxialPair &p : all) {
        long before = kv::splits_spent();
        bool by_boxes = true;
        EXPECT_TRUE(kv::faces_soon_apart(p.a, p.b, gap, true, 700, 4, by_boxes)) << p.name;
        const bool share = kv::faces_share_axis(p.a, p.b);
        const bool across = kv::face_flat_across_axis(p.a, p.b);
        about_axis += share, across_axis += across;
        if (share || across || p.name == "plates") {
            EXPECT_EQ(kv::splits_spent(), before) << p.name;
            EXPECT_FALSE(by_boxes) << p.name;
        }
    }
    // The cap over a tube, the washer round a pin and the ring by a wall lie across an axis.
    EXPECT_EQ(about_axis, 6);
    EXPECT_EQ(across_axis, 3);
    TopoDS_Face outer = faces_of(BRepPrimAPI_MakeCylinder(1.01, 2.0).Shape())[0];
    gp_Trsf lean;
    lean.SetRotation(gp_Ax1(gp_Pnt(0, 0, 1), gp_Dir(1, 0, 0)), 0.02);
    TopoDS_Face inner =
        TopoDS::Face(faces_of(BRepPrimAPI_MakeCylinder(0.95, 2.0).Shape())[0].Moved(lean));
    ASSERT_FALSE(kv::faces_share_axis(outer, inner));
    long before = kv::splits_spent();
    bool by_boxes = true;
    EXPECT_FALSE(kv::faces_soon_apart(outer, inner, gap, false, 700, 4, by_boxes));
    EXPECT_FALSE(by_boxes);
    EXPECT_EQ(kv::splits_spent(), before);
    EXPECT_FALSE(kv::faces_soon_apart(outer, inner, gap, true, 700, 4, by_boxes));
    EXPECT_GT(kv::splits_spent(), before);
    EXPECT_LE(kv::splits_spent(), before + 701);
    kv::forget_face_bounds();
}

namespace {

// A face beside a flat face across the frame's axis at height 0, at a clearance c from it (c < 0
// cuts into it).
struct FlatPair {
    std::string name;
    TopoDS_Face flat, other;
};

// The 2 by 2 square plate about the frame's origin across its axis, with a round hole of the
// given radius about (0.5, 0) when the radius is above 0.
TopoDS_Face plate(const gp_Ax2 &at, double hole = 0)
{
    gp_Trsf to;
    to.SetTransformation(gp_Ax3(at), gp_Ax3());
    TopoDS_Face f =
        flat_face({gp_Pnt(-1, -1, 0), gp_Pnt(1, -1, 0), gp_Pnt(1, 1, 0), gp_Pnt(-1, 1, 0)},
                  gp_Pnt(0.5, 0, 0), hole);
    return TopoDS::Face(f.Moved(TopLoc_Location(to)));
}

// Faces of each kind that turn about the axis of a disc of radius 1, and another flat face, set
// c away from it: walls round its rim, a ball and a spun profile over it, a ring round it in its
// plane. Then a pin standing on the square plate off its centre, whose axis pierces the plate
// inside it: the plate's edges come no nearer that axis than 0.5, yet the pin of radius 0.2
// stands on the plate between them. And a pin through a hole in the plate, c clear of its rim.
std::vector<FlatPair> flat_pairs(const gp_Ax2 &at, double c)
{
    TopoDS_Face flat = disc(at, 0, 1.0);
    gp_Ax2 aside(at.Location().Translated(gp_Vec(at.XDirection()) * 0.5), at.Direction(),
                 at.XDirection());
    return {
        {"cylinder round a disc", flat,
         faces_of(BRepPrimAPI_MakeCylinder(raised(at, -0.5), 1 + c, 1.0).Shape())[0]},
        {"cone round a disc", flat,
         faces_of(BRepPrimAPI_MakeCone(raised(at, -0.5), 1.25 + c, 0.75 + c, 1.0).Shape())[0]},
        {"torus round a disc", flat, faces_of(BRepPrimAPI_MakeTorus(at, 1.3, 0.3 - c).Shape())[0]},
        {"ball over a disc", flat,
         faces_of(BRepPrimAPI_MakeSphere(raised(at, 0.5 + c), 0.5).Shape())[0]},
        {"profile over a disc", flat, spun_profile(raised(at, c), 0.5)},
        {"ring round a disc", flat, washer(at, 0, 1 + c, 1.5)},
        {"pin on a plate", plate(at),
         faces_of(BRepPrimAPI_MakeCylinder(raised(aside, c), 0.2, 1.0).Shape())[0]},
        {"pin through a plate", plate(at, 0.2 + std::max(c, 0.0)),
         faces_of(BRepPrimAPI_MakeCylinder(raised(aside, -0.5), 0.2 - std::min(c, 0.0), 1.0)
                      .Shape())[0]},
    };
}

} // namespace

// The bounds about an axis worked out ahead on the kernel's threads give faces_soon_apart the
// verdicts it finds itself: walls about one axis, and flat faces square across the axis of what
// they face, at gaps on both sides of their distance, about the z axis and a slanted one, among
// pairs that share no axis. Every such pair whose faces may be read on several threads takes its
// verdict from there (the spun and sloping profiles, on surfaces of revolution, are left to the
// call), and none else does. The flat faces store no curves on their planes: the tasks project
// them afresh and leave the kept plane curves, which are the calling thread's alone, untouched.
TEST(FaceProximity, BoundsAboutAnAxisWorkedOutAheadAreTheTestsOwn)
{
    std::vector<AxialPair> all;
    for (const gp_Ax2 &at : {gp_Ax2(), gp_Ax2(gp_Pnt(0.3, -0.2, 0.5), gp_Dir(1, 2, 3))}) {
        for (const AxialPair &p : axial_pairs(at)) all.push_back(p);
        for (const SidePair &p : side_pairs(at)) all.push_back({p.name, p.a, p.b});
        for (const FlatPair &p : flat_pairs(at, 1e-3)) all.push_back({p.name, p.flat, p.other});
    }
    std::vector<kv::FacePairAhead> pairs;
    size_t shared = 0, across = 0, revolved = 0, unstored = 0;
    for (const AxialPair &p : all) {
        const double d = distance(p.a, p.b);
        for (double gap : {d / 2, d * 1.001}) pairs.push_back({p.a, p.b, gap});
        const bool spun = p.name == "spun profiles" || p.name == "sloping profile in a sleeve" ||
                          p.name == "profile over a disc";
        if (kv::faces_share_axis(p.a, p.b)) (spun ? revolved : shared) += 2;
        if (kv::face_flat_across_axis(p.a, p.b)) {
            (spun ? revolved : across) += 2;
            for (const TopoDS_Face &f : {p.a, p.b})
                for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next())
                    unstored += !spun && !kv::curve_stored_on_face(TopoDS::Edge(ex.Current()), f);
        }
    }
    ASSERT_GT(shared, 0u);
    ASSERT_GT(across, 0u);
    ASSERT_GT(revolved, 0u);
    ASSERT_GT(unstored, 0u);
    struct Verdict {
        bool apart, by_boxes;
    };
    auto verdicts = [&] {
        kv::forget_face_bounds();
        std::vector<Verdict> out;
        for (const kv::FacePairAhead &p : pairs) {
            Verdict v{false, true};
            v.apart = kv::faces_soon_apart(p.a, p.b, p.gap, true, 700, 4, v.by_boxes);
            out.push_back(v);
        }
        return out;
    };
    const std::vector<Verdict> own = verdicts();
    size_t apart = 0;
    for (const Verdict &v : own) apart += v.apart;
    EXPECT_GT(apart, 0u);
    EXPECT_LT(apart, own.size());
    const kv::PlaneCurveCounts before = kv::plane_curve_counts();
    const kv::AxisBoundsAhead ahead(pairs);
    const kv::PlaneCurveCounts after = kv::plane_curve_counts();
    EXPECT_EQ(after.projected, before.projected);
    EXPECT_EQ(after.again, before.again);
    const std::vector<Verdict> taken = verdicts();
    for (size_t i = 0; i < pairs.size(); i++) {
        EXPECT_EQ(taken[i].apart, own[i].apart) << all[i / 2].name << " pair " << i;
        EXPECT_EQ(taken[i].by_boxes, own[i].by_boxes) << all[i / 2].name << " pair " << i;
    }
    EXPECT_EQ(ahead.taken(), kv::pool_threads() > 1 ? shared + across : 0);
    kv::forget_face_bounds();
}

TEST(FaceProximity, AFlatFaceIsApartFromWhatTurnsAboutAnAxisOnlyWhenTheDistanceSaysSo)
{
    // A flat face's points lie no farther from an axis than its boundary, however far its
    // parameter rectangle's corners reach; and no nearer than its boundary only where the axis
    // pierces its plane outside it. The triangulations' road, which the bound spares, settles
    // each pair it keeps by the exact distance and keeps every pair within the gap (see
    // TriangulationNeverLeavesOutAPairWithinTheGap), so its verdict is the exact distance's: at
    // clearances of 1e-3 and 1e-5 the bound must show each pair apart, touching and crossing it
    // must not. The pin on the plate is the trap: were the plate floored by its edges, the pin
    // would be said clear of the plate it stands on.
    const double gap = 2e-7;
    for (const gp_Ax2 &at : {gp_Ax2(), gp_Ax2(gp_Pnt(0.3, -0.2, 0.5), gp_Dir(1, 2, 3))})
        for (double c : {1e-3, 1e-5, 0.0, -1e-3})
            for (const FlatPair &p : flat_pairs(at, c)) {
                const std::string what = p.name + " at " + std::to_string(c);
                double d = distance(p.flat, p.other);
                ASSERT_GE(d, 0) << what;
                ASSERT_EQ(d > gap, c > 0) << what << ": " << d;
                for (bool swap : {false, true}) {
                    bool apart = swap ? kv::faces_apart_about_axis(p.other, p.flat, gap)
                                      : kv::faces_apart_about_axis(p.flat, p.other, gap);
                    EXPECT_EQ(apart, c > 0) << what << (swap ? " swapped" : "");
                }
            }
}

// While an AxisBoundsKept is held, what the bounds about an axis find of a face alone is kept for
// the pairs that follow, about each axis apart: a plate with a round hole, paired in turn with
// pins through the hole (about its axis) and pins beside it (about another), gives every pair the
// verdict it gets alone (pairs that touch are never apart; the plate's bounds held within the
// hole's rim are not those held within its outline), and the plate's bounds about the hole's axis
// are given again. An Aside keeps nothing and takes nothing, and one held inside
// another keeps nothing of its own.
TEST(FaceProximity, BoundsOfAFaceAboutAnAxisAreKeptForThePairsThatFollow)
{
    const double gap = 2e-7;
    for (const gp_Ax2 &at : {gp_Ax2(), gp_Ax2(gp_Pnt(0.3, -0.2, 0.5), gp_Dir(1, 2, 3))}) {
        const TopoDS_Face holed = plate(at, 0.201);
        auto pin = [&](double x, double lift, double r) {
            gp_Ax2 spot(at.Location().Translated(gp_Vec(at.XDirection()) * x), at.Direction(),
                        at.XDirection());
            return faces_of(BRepPrimAPI_MakeCylinder(raised(spot, lift), r, 1.0).Shape())[0];
        };
        const std::vector<std::pair<std::string, TopoDS_Face>> pins = {
            {"through the hole", pin(0.5, -0.5, 0.2)},
            {"thinner through the hole", pin(0.5, -0.5, 0.15)},
            {"into the hole's rim", pin(0.5, -0.5, 0.2015)},
            {"standing into the plate", pin(-0.5, -1e-3, 0.2)},
            {"hovering over the plate", pin(-0.5, 1e-3, 0.2)},
            {"standing into the plate by the hole", pin(0.1, -1e-3, 0.1)},
        };
        std::vector<bool> own;
        for (const auto &[name, face] : pins) {
            own.push_back(kv::faces_apart_about_axis(holed, face, gap));
            if (distance(holed, face) <= gap) {
                EXPECT_FALSE(own.back()) << name;
            }
        }
        ASSERT_GT(std::count(own.begin(), own.end(), true), 0);
        ASSERT_GT(std::count(own.begin(), own.end(), false), 0);
        const kv::AxisBoundsKept kept;
        for (int round = 0; round < 2; round++)
            for (size_t i = 0; i < pins.size(); i++) {
                EXPECT_EQ(kv::faces_apart_about_axis(holed, pins[i].second, gap), own[i])
                    << pins[i].first;
                EXPECT_EQ(kv::faces_apart_about_axis(pins[i].second, holed, gap), own[i])
                    << pins[i].first;
            }
        const size_t taken = kept.taken();
        EXPECT_GT(taken, 0u);
        {
            const kv::AxisBoundsKept::Aside aside;
            for (size_t i = 0; i < pins.size(); i++)
                EXPECT_EQ(kv::faces_apart_about_axis(holed, pins[i].second, gap), own[i])
                    << pins[i].first;
        }
        EXPECT_EQ(kept.taken(), taken);
        const kv::AxisBoundsKept inner;
        EXPECT_EQ(kv::faces_apart_about_axis(holed, pins[0].second, gap), own[0]);
        EXPECT_EQ(inner.taken(), 0u);
        EXPECT_GT(kept.taken(), taken);
    }
}

TEST(FaceProximity, BSurfacePairsTheBoxesShowApartAreNotMeshed)
{
    // Two square B-surface sheets, the upper lifted above the lower: lifted well clear, the pair
    // asked about is shown apart by its split boxes, and both faces count as meshed without a
    // triangulation being made; lifted within the gap, the pair is near and both are meshed.
    struct Case {
        double lift;
        bool near;
    };
    for (Case c : {Case{0.3, false}, Case{0.01, true}, Case{0.0, true}}) {
        auto sheet = [](double z) {
            gp_Pln pln(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1));
            TopoDS_Shape f = BRepBuilderAPI_MakeFace(pln, 0, 1, 0, 1).Shape();
            return TopoDS::Face(BRepBuilderAPI_NurbsConvert(f).Shape());
        };
        std::vector<TopoDS_Face> faces = {sheet(0), sheet(c.lift)};
        std::unordered_set<uint64_t> asked = {pair_key(0, 1)}, none, near;
        std::vector<bool> meshed;
        kv::near_face_pairs(faces, 0.05, none, meshed, near, &asked);
        EXPECT_EQ(near.count(pair_key(0, 1)), c.near ? 1u : 0u) << "lifted " << c.lift;
        for (const TopoDS_Face &f : faces) {
            TopLoc_Location at;
            EXPECT_EQ(BRep_Tool::Triangulation(f, at).IsNull(), !c.near) << "lifted " << c.lift;
        }
        EXPECT_TRUE(meshed[0] && meshed[1]) << "lifted " << c.lift;
    }
}

namespace {

// A face whose boundary runs past the ends of its surface: made on whole over [u0, u1] x
// [v0, v1], then put on cut, whole cut short of that box with the same parameters. The cut
// surface is evaluated past its ends by its end spans, as whole is there, so that the face keeps
// its shape.
TopoDS_Face face_past_ends(const Handle(Geom_Surface) & whole, const Handle(Geom_Surface) & cut,
                           double u0, double u1, double v0, double v1)
{
    TopoDS_Face on_whole = BRepBuilderAPI_MakeFace(whole, u0, u1, v0, v1, 1e-7);
    BRep_Builder B;
    TopoDS_Face F;
    B.MakeFace(F, cut, 1e-7);
    for (TopExp_Explorer ex(on_whole, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge &E = TopoDS::Edge(ex.Current());
        double f, l;
        Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(E, on_whole, f, l);
        B.UpdateEdge(E, pc, F, 1e-7);
    }
    for (TopExp_Explorer wx(on_whole, TopAbs_WIRE); wx.More(); wx.Next()) B.Add(F, wx.Current());
    return F;
}

// A small square in the plane touching the surface at (u, v), lifted along its normal.
TopoDS_Face square_over(const Handle(Geom_Surface) & s, double u, double v, double lift)
{
    gp_Pnt p;
    gp_Vec du, dv;
    s->D1(u, v, p, du, dv);
    gp_Dir n(du.Crossed(dv));
    return BRepBuilderAPI_MakeFace(gp_Pln(p.Translated(gp_Vec(n) * lift), n), -0.01, 0.01, -0.01,
                                   0.01);
}

} // namespace

TEST(FaceProximity, FacesRunningPastTheirSurfacesEndsAreBoundedThere)
{
    // Faces whose boundary runs past the ends of their surface, by half its end span: a rational
    // B-surface fillet past one end along u, the same past the far end along u and the near end
    // along v (a corner beyond both), and an extrusion past its B-curve's far end. A small square
    // over the middle of the strip beyond the ends, touching the face there, is farther than the
    // gap from the rest of the face: it must never be said apart. Lifted clear, it is shown apart.
    Handle(Geom_BSplineSurface) fillet =
        GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(
            new Geom_CylindricalSurface(gp_Ax3(), 1.0), 0.0, M_PI / 2, 0.0, 2.0));
    ASSERT_TRUE(fillet->IsURational() || fillet->IsVRational());
    double a0, a1, b0, b1;
    fillet->Bounds(a0, a1, b0, b1);
    const double du = (fillet->UKnot(2) - a0) / 2, dv = (fillet->VKnot(2) - b0) / 2;
    auto fillet_cut = [&](double u0, double u1, double v0, double v1) {
        Handle(Geom_BSplineSurface) c = Handle(Geom_BSplineSurface)::DownCast(fillet->Copy());
        c->Segment(u0, u1, v0, v1);
        return c;
    };
    Handle(Geom_BSplineCurve) wave = GeomAPI_PointsToBSpline([] {
                                         TColgp_Array1OfPnt pts(1, 6);
                                         for (int i = 1; i <= 6; i++)
                                             pts(i) = gp_Pnt(0.4 * i, 0.3 * std::sin(i), 0);
                                         return pts;
                                     }())
                                         .Curve();
    const double c0 = wave->FirstParameter(), c1 = wave->LastParameter();
    const double dc = (c1 - wave->Knot(wave->NbKnots() - 1)) / 2;
    Handle(Geom_BSplineCurve) wave_cut = Handle(Geom_BSplineCurve)::DownCast(wave->Copy());
    wave_cut->Segment(c0, c1 - dc);
    struct Case {
        const char *name;
        Handle(Geom_Surface) whole, cut;
        double u0, u1, v0, v1; // the face's box on whole
        double u, v;           // where the square touches, past the cut's ends
    };
    const Case cases[] = {
        {"fillet past u's start", fillet, fillet_cut(a0 + du, a1, b0, b1), a0, a1, b0, b1,
         a0 + du / 2, (b0 + b1) / 2},
        {"fillet past a corner", fillet, fillet_cut(a0, a1 - du, b0 + dv, b1), a0, a1, b0, b1,
         a1 - du / 2, b0 + dv / 2},
        {"extrusion past its curve's end", new Geom_SurfaceOfLinearExtrusion(wave, gp_Dir(0, 0, 1)),
         new Geom_SurfaceOfLinearExtrusion(wave_cut, gp_Dir(0, 0, 1)), c0, c1, 0, 1.5, c1 - dc / 2,
         0.75},
    };
    const double gap = 1e-3;
    for (const Case &c : cases) {
        TopoDS_Face face = face_past_ends(c.whole, c.cut, c.u0, c.u1, c.v0, c.v1);
        TopoDS_Face same = BRepBuilderAPI_MakeFace(c.whole, c.u0, c.u1, c.v0, c.v1, 1e-7);
        double cu0, cu1, cv0, cv1;
        c.cut->Bounds(cu0, cu1, cv0, cv1);
        TopoDS_Face short_of_it =
            BRepBuilderAPI_MakeFace(c.cut, std::max(cu0, c.u0), std::min(cu1, c.u1),
                                    std::max(cv0, c.v0), std::min(cv1, c.v1), 1e-7);
        for (double lift : {0.0, -0.0005, 0.2}) {
            kv::forget_face_bounds();
            TopoDS_Face square = square_over(c.whole, c.u, c.v, lift);
            const double d = distance(same, square);
            ASSERT_GE(d, 0) << c.name;
            // Only the strip past the ends comes within the gap of the touching square.
            if (lift <= 0) {
                ASSERT_LE(d, gap) << c.name << " lifted " << lift;
                ASSERT_GT(distance(short_of_it, square), gap) << c.name << " lifted " << lift;
            }
            EXPECT_EQ(kv::faces_apart(face, square, gap), d > gap) << c.name << " lifted " << lift;
            EXPECT_EQ(kv::faces_apart(square, face, gap), d > gap) << c.name << " lifted " << lift;
        }
    }
}

TEST(FaceProximity, ACurvesBoxesAskedInTurnEachHoldTheirOwnRange)
{
    // The quarters and the whole of one B-curve and of a moved copy, asked for in turn and again
    // (as the bounds about an axis ask for a face's edges pair after pair): each box holds the
    // points of its own range, and a range asked again gets the box it got the first time.
    TColgp_Array1OfPnt pts(1, 8);
    for (int i = 1; i <= 8; i++) pts(i) = gp_Pnt(0.5 * i, std::sin(i), 0.2 * std::cos(2.0 * i));
    Handle(Geom_BSplineCurve) c = GeomAPI_PointsToBSpline(pts).Curve();
    Handle(Geom_BSplineCurve) moved = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
    moved->Translate(gp_Vec(0, 0, 5));
    const double a = c->FirstParameter(), b = c->LastParameter();
    kv::forget_face_bounds();
    std::vector<std::array<gp_XYZ, 2>> first;
    for (int round = 0; round < 2; round++) {
        int k = 0;
        for (const Handle(Geom_Curve) & curve : {Handle(Geom_Curve)(c), Handle(Geom_Curve)(moved)})
            for (int piece = 0; piece <= 4; piece++, k++) {
                // Four quarters, then the whole range (from where the first quarter starts).
                const double t0 = piece < 4 ? a + (b - a) * piece / 4 : a,
                             t1 = piece < 4 ? a + (b - a) * (piece + 1) / 4 : b;
                gp_XYZ lo, hi;
                ASSERT_TRUE(kv::curve_safe_box(curve, t0, t1, lo, hi));
                for (int s = 0; s <= 20; s++) {
                    gp_XYZ p = curve->Value(t0 + (t1 - t0) * s / 20).XYZ();
                    for (int x = 1; x <= 3; x++) {
                        EXPECT_LE(lo.Coord(x), p.Coord(x) + 1e-12) << "piece " << k;
                        EXPECT_GE(hi.Coord(x), p.Coord(x) - 1e-12) << "piece " << k;
                    }
                }
                if (round == 0) {
                    first.push_back({lo, hi});
                } else {
                    EXPECT_TRUE(lo.IsEqual(first[k][0], 0) && hi.IsEqual(first[k][1], 0))
                        << "piece " << k;
                }
            }
    }
    kv::forget_face_bounds();
}

TEST(FaceProximity, AFaceUnderAWavyEdgeIsBoundedUpToTheWave)
{
    // A flat face below a wavy cubic B-curve edge, and small upright squares standing on the face
    // a hair inside the wave, all along it: they touch the face, so they are never apart from it,
    // though the edge itself lies farther than the gap from them.
    TColgp_Array1OfPnt pts(1, 9);
    for (int i = 1; i <= 9; i++) pts(i) = gp_Pnt(0.25 * (i - 1), 0.3 * std::sin(1.7 * i), 0);
    TColStd_Array1OfReal knots(1, 7);
    TColStd_Array1OfInteger mults(1, 7);
    for (int i = 1; i <= 7; i++) knots(i) = i, mults(i) = i == 1 || i == 7 ? 4 : 1;
    // Poles running along x: the curve runs along x too, and waves across it.
    Handle(Geom_BSplineCurve) wave = new Geom_BSplineCurve(pts, knots, mults, 3);
    BRepBuilderAPI_MakeWire outline;
    outline.Add(BRepBuilderAPI_MakeEdge(wave).Edge());
    outline.Add(BRepBuilderAPI_MakeEdge(pts(9), gp_Pnt(2, -1, 0)).Edge());
    outline.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(2, -1, 0), gp_Pnt(0, -1, 0)).Edge());
    outline.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, -1, 0), pts(1)).Edge());
    TopoDS_Face face = BRepBuilderAPI_MakeFace(outline.Wire(), true).Face();
    for (int k = 1; k < 40; k++) {
        gp_Pnt p;
        gp_Vec d;
        wave->D1(wave->FirstParameter() + k * (wave->LastParameter() - wave->FirstParameter()) / 40,
                 p, d);
        gp_Vec inward(d.Y(), -d.X(), 0);
        inward.Normalize();
        // Upright along the wave, 0.01 inside it, from the face up.
        gp_Pln upright(gp_Ax3(p.Translated(inward * 0.01), gp_Dir(inward), gp_Dir(0, 0, 1)));
        TopoDS_Face square = BRepBuilderAPI_MakeFace(upright, 0, 0.02, -0.01, 0.01);
        ASSERT_LT(distance(face, square), 1e-7) << k;
        kv::forget_face_bounds();
        EXPECT_FALSE(kv::faces_apart(face, square, 0.003)) << k;
    }
}
