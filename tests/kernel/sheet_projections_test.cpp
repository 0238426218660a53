// Parameter-plane curves of a trimmed sheet's loop curves kept between tries: a copy of a curve
// must get exactly what projecting it gives, a curve that differs in any value or range, or the
// same curve on another surface, must get its own projection, and what is handed out must be
// the caller's to change. The store stays within its bound and is emptied once a face is
// trimmed. The 3-D forms of SP-curves are kept and checked the same way. Projections made
// together on the pool's threads must be those each piece gets alone, and curves or surfaces of
// kinds that carry state of their own must be left to the one-at-a-time road.
#include "kernel_fixtures.hpp"
#include "kv_pool.hpp"
#include "kv_sheet_projections.hpp"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace kv {
Handle(Geom2d_Curve) project_2d(const Handle(Geom_Curve) & c, double t0, double t1,
                                const Handle(Geom_Surface) & s, double &reached);
Handle(Geom2d_Curve) sheet_piece_2d(const Handle(Geom_Curve) & c, double t0, double t1,
                                    const Handle(Geom_Surface) & s, double &reached);
Handle(Geom2d_Curve) sheet_piece_2d(const Handle(Geom_Curve) & c, double t0, double t1,
                                    const Handle(Geom_Surface) & s, double &reached, bool &exact);
Handle(Geom_Curve) spcurve_3d(const Handle(Geom2d_Curve) & c2, const Handle(Geom_Surface) & s);
Handle(Geom_Curve) kept_spcurve_3d(const Handle(Geom2d_Curve) & c2, const Handle(Geom_Surface) & s);
size_t sheet_projections_kept();
void drop_sheet_projections();
} // namespace kv

namespace {

// A biquadratic B-surface over [0, 4] x [0, 4], its middle pole raised by bump.
Handle(Geom_BSplineSurface) dome(double bump)
{
    TColgp_Array2OfPnt poles(1, 3, 1, 3);
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 3; j++)
            poles(i, j) = gp_Pnt(2.0 * (i - 1), 2.0 * (j - 1), i == 2 && j == 2 ? bump : 0);
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = mults(2) = 3;
    return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 2, 2);
}

// The cubic B-curve of one span over [0, 1] with these four poles.
template <class Curve, class Poles> Handle(Curve) cubic(const Poles &poles)
{
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = mults(2) = 4;
    return new Curve(poles, knots, mults, 3);
}

// A cubic B-curve through the dome's parameter plane at height z above it.
Handle(Geom_Curve) bcurve(double lift, double z = 0)
{
    TColgp_Array1OfPnt poles(1, 4);
    poles(1) = gp_Pnt(0.5, 0.5, z);
    poles(2) = gp_Pnt(1.5, 2.5 + lift, z);
    poles(3) = gp_Pnt(2.5, 1.0, z);
    poles(4) = gp_Pnt(3.5, 3.0, z);
    return cubic<Geom_BSplineCurve>(poles);
}

bool same(const gp_Pnt2d &p, const gp_Pnt2d &q) { return p.X() == q.X() && p.Y() == q.Y(); }

bool same(const gp_Pnt &p, const gp_Pnt &q)
{
    return p.X() == q.X() && p.Y() == q.Y() && p.Z() == q.Z();
}

// Whether two curves (of the parameter plane or of space) agree bit for bit at 9 points of
// their range.
template <class Curve> bool same_values(const Handle(Curve) & x, const Handle(Curve) & y)
{
    if (x.IsNull() || y.IsNull()) return x.IsNull() && y.IsNull();
    if (x->FirstParameter() != y->FirstParameter() || x->LastParameter() != y->LastParameter())
        return false;
    const double a = x->FirstParameter(), b = x->LastParameter();
    for (int i = 0; i <= 8; i++)
        if (!same(x->Value(a + (b - a) * i / 8), y->Value(a + (b - a) * i / 8))) return false;
    return true;
}

struct Case {
    std::string name;
    std::function<Handle(Geom_Curve)()> curve; // each call makes a new, equal curve
    double a, b;
    Handle(Geom_Surface) surface = dome(0);
};

// A cylinder of radius 2 about the z axis.
Handle(Geom_Surface) cylinder()
{
    return new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2);
}

// Curves of several kinds on the flat dome (bump 0): lines, conics and B-curves, trimmed or not,
// and a Bezier curve; a line on a plane, and a circle and a line on a cylinder, which the library
// projects in closed form.
std::vector<Case> cases()
{
    const Handle(Geom_Surface) plane = new Geom_Plane(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 1));
    return {
        {"line on a plane", [] { return new Geom_Line(gp_Pnt(1, 2, 3), gp_Dir(1, -1, 0)); }, -2, 5,
         plane},
        {"circle on a cylinder",
         [] { return new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 1.5), gp_Dir(0, 0, 1)), 2); }, 0.25, 4,
         cylinder()},
        {"line along a cylinder", [] { return new Geom_Line(gp_Pnt(0, -2, 0), gp_Dir(0, 0, 1)); },
         -1, 3, cylinder()},
        {"trimmed line",
         [] {
             return new Geom_TrimmedCurve(new Geom_Line(gp_Pnt(0.5, 1, 0), gp_Dir(1, 1, 0)), 0, 3);
         },
         0, 3},
        {"circle", [] { return new Geom_Circle(gp_Ax2(gp_Pnt(2, 2, 0), gp_Dir(0, 0, 1)), 1.5); },
         0.5, 5.5},
        {"B-curve", [] { return bcurve(0); }, 0.1, 0.9},
        {"Bezier curve",
         [] {
             TColgp_Array1OfPnt poles(1, 3);
             poles(1) = gp_Pnt(0.5, 3, 0);
             poles(2) = gp_Pnt(2, 0.5, 0);
             poles(3) = gp_Pnt(3.5, 3, 0);
             return new Geom_BezierCurve(poles);
         },
         0, 1},
    };
}

TEST(SheetPieces, CopiesOfACurveGetExactlyItsProjection)
{
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const Handle(Geom_Surface) &s = c.surface;
        double fresh_reached = -1, first_reached = -1, again_reached = -1;
        Handle(Geom2d_Curve) fresh = kv::project_2d(c.curve(), c.a, c.b, s, fresh_reached);
        ASSERT_FALSE(fresh.IsNull());
        Handle(Geom2d_Curve) first = kv::sheet_piece_2d(c.curve(), c.a, c.b, s, first_reached);
        Handle(Geom2d_Curve) again = kv::sheet_piece_2d(c.curve(), c.a, c.b, s, again_reached);
        EXPECT_TRUE(same_values(fresh, first));
        EXPECT_TRUE(same_values(fresh, again));
        EXPECT_EQ(first_reached, fresh_reached);
        EXPECT_EQ(again_reached, fresh_reached);
        EXPECT_NE(first.get(), again.get()); // each caller gets a curve of its own
    }
}

TEST(SheetPieces, ChangingAnAnswerLeavesTheNextOneAlone)
{
    const Handle(Geom_Surface) s = dome(0);
    double reached = 0;
    Handle(Geom2d_Curve) fresh = kv::project_2d(bcurve(0), 0, 1, s, reached);
    Handle(Geom2d_Curve) first = kv::sheet_piece_2d(bcurve(0), 0, 1, s, reached);
    first->Translate(gp_Vec2d(0.25, -0.5));
    ASSERT_FALSE(same_values(fresh, first));
    EXPECT_TRUE(same_values(fresh, kv::sheet_piece_2d(bcurve(0), 0, 1, s, reached)));
}

// Each question asked in turn, some twice, must get the answer of its own projection.
TEST(SheetPieces, OtherCurvesRangesAndSurfacesGetTheirOwn)
{
    const Handle(Geom_Surface) flat = dome(0), raised = dome(1);
    struct Ask {
        const char *name;
        Handle(Geom_Curve) curve;
        double a, b;
        Handle(Geom_Surface) surface;
    };
    const std::vector<Ask> asks = {
        {"curve", bcurve(0), 0, 1, flat},
        {"one pole moved by 1e-9", bcurve(1e-9), 0, 1, flat},
        {"another range", bcurve(0), 0, 0.75, flat},
        {"another surface", bcurve(0, 0.5), 0, 1, raised},
        {"the first surface again", bcurve(0), 0, 1, flat},
        {"the moved curve again", bcurve(1e-9), 0, 1, flat},
    };
    std::vector<Handle(Geom2d_Curve)> fresh;
    for (const Ask &q : asks) {
        double reached = 0;
        fresh.push_back(kv::project_2d(q.curve, q.a, q.b, q.surface, reached));
    }
    // The questions must differ in their answers, or the test could not tell them apart.
    ASSERT_FALSE(same_values(fresh[0], fresh[1]));
    ASSERT_FALSE(same_values(fresh[0], fresh[2]));
    ASSERT_FALSE(same_values(fresh[0], fresh[3]));
    for (size_t i = 0; i < asks.size(); i++) {
        SCOPED_TRACE(asks[i].name);
        double reached = 0;
        EXPECT_TRUE(same_values(fresh[i], kv::sheet_piece_2d(asks[i].curve, asks[i].a, asks[i].b,
                                                             asks[i].surface, reached)));
    }
}

// More questions than the store keeps, on one surface: it holds no more than its bound of 256
// answers, lets go of them when full, and answers every question again as a fresh projection
// does, the first asked (let go) and the last (kept) alike.
TEST(SheetPieces, TheStoreStaysBoundedAndRight)
{
    const Handle(Geom_Surface) plane = new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    auto line = [](int k) { return new Geom_Line(gp_Pnt(0, 0.01 * k, 0), gp_Dir(1, 0, 0)); };
    const int asked = 300;
    kv::drop_sheet_projections();
    size_t most = 0, last = 0;
    bool dropped = false;
    for (int k = 0; k < asked; k++) {
        double reached = 0;
        ASSERT_FALSE(kv::sheet_piece_2d(line(k), 0, 1, plane, reached).IsNull());
        const size_t now = kv::sheet_projections_kept();
        most = std::max(most, now);
        dropped = dropped || now < last;
        last = now;
    }
    EXPECT_LE(most, 256u);
    EXPECT_TRUE(dropped);
    for (int k : {0, asked - 1}) {
        SCOPED_TRACE(k);
        double fresh_reached = -1, kept_reached = -2;
        Handle(Geom2d_Curve) fresh = kv::project_2d(line(k), 0, 1, plane, fresh_reached);
        EXPECT_TRUE(same_values(fresh, kv::sheet_piece_2d(line(k), 0, 1, plane, kept_reached)));
        EXPECT_EQ(kept_reached, fresh_reached);
    }
}

// Pieces asked for together: made on the pool's threads, each is kept with exactly the answer
// of its own projection alone, a piece asked twice is made once, a piece kept already stays as
// it was, and the requests that follow find every one kept. A piece whose projection gives
// nothing (a curve well above the surface) is not kept: its request projects it again and gives
// nothing, as alone.
TEST(SheetPiecesTogether, EachIsKeptAsItsOwnProjectionGivesIt)
{
    if (kv::pool_threads() < 2) GTEST_SKIP() << "one thread: the pieces are made one at a time";
    // The flat dome with its middle pole moved within the plane: the same square, but its map
    // is not affine, so that no piece is written down exact and every one is made ahead.
    const Handle(Geom_BSplineSurface) s = dome(0);
    s->SetPole(2, 2, gp_Pnt(2.6, 1.7, 0));
    std::vector<kv::SheetPiece> pieces;
    std::vector<std::string> names;
    for (const Case &c : cases())
        if (c.surface->DynamicType() == STANDARD_TYPE(Geom_BSplineSurface)) {
            pieces.push_back({c.curve(), c.a, c.b});
            names.push_back(c.name);
        }
    pieces.push_back({bcurve(0), 0.2, 0.6});
    names.push_back("B-curve over another range");
    pieces.push_back({bcurve(0, 0.5), 0, 1});
    names.push_back("B-curve 0.5 above");
    std::vector<Handle(Geom2d_Curve)> fresh;
    std::vector<double> fresh_reached;
    size_t made = 0;
    for (size_t i = 0; i < pieces.size(); i++) {
        double reached = -1;
        fresh.push_back(kv::project_2d(pieces[i].curve, pieces[i].t0, pieces[i].t1, s, reached));
        fresh_reached.push_back(reached);
        ASSERT_EQ(fresh[i].IsNull(), names[i] == "B-curve 0.5 above") << names[i];
        made += !fresh[i].IsNull();
    }
    ASSERT_GE(made, 4u);
    kv::drop_sheet_projections();
    double reached = -1;
    // The B-curve, kept before the pieces are asked for together.
    const size_t b = std::find(names.begin(), names.end(), "B-curve") - names.begin();
    ASSERT_LT(b, pieces.size());
    Handle(Geom2d_Curve) before =
        kv::sheet_piece_2d(pieces[b].curve, pieces[b].t0, pieces[b].t1, s, reached);
    std::vector<kv::SheetPiece> asked = pieces;
    asked.push_back({bcurve(0), 0.2, 0.6}); // an equal curve asked again
    kv::keep_sheet_pieces_2d(asked, s);
    EXPECT_EQ(kv::sheet_projections_kept(), made);
    for (size_t i = 0; i < pieces.size(); i++) {
        SCOPED_TRACE(names[i]);
        double kept_reached = -2;
        EXPECT_TRUE(same_values(fresh[i], kv::sheet_piece_2d(pieces[i].curve, pieces[i].t0,
                                                             pieces[i].t1, s, kept_reached)));
        EXPECT_EQ(kept_reached, fresh_reached[i]);
    }
    EXPECT_EQ(kv::sheet_projections_kept(), pieces.size());
    EXPECT_TRUE(same_values(fresh[b], before));
}

// Pieces on a B-surface whose map is affine are written down exact, which costs less than a
// task: they are made on the calling thread, with none left to the pool, and kept as their
// requests would make them; each request then finds its piece kept, gives what projecting it
// gives, and says that it is the exact curve. Pieces on a surface whose map is not affine are
// not exact, whether made ahead or by their requests.
TEST(SheetPiecesTogether, PiecesWrittenDownExactAreKeptAsTheirRequestsMakeThem)
{
    if (kv::pool_threads() < 2) GTEST_SKIP() << "one thread: the pieces are made one at a time";
    const Handle(Geom_BSplineSurface) flat = dome(0), moved = dome(0);
    moved->SetPole(2, 2, gp_Pnt(2.6, 1.7, 0));
    std::vector<kv::SheetPiece> pieces;
    for (const Case &c : cases())
        if (c.surface->DynamicType() == STANDARD_TYPE(Geom_BSplineSurface))
            pieces.push_back({c.curve(), c.a, c.b});
    ASSERT_GE(pieces.size(), 4u);
    for (const Handle(Geom_Surface) & s : {Handle(Geom_Surface)(flat), Handle(Geom_Surface)(moved)})
        for (const bool ahead : {true, false}) {
            SCOPED_TRACE(std::string(s == flat ? "affine" : "not affine") +
                         (ahead ? ", made ahead" : ", made by the requests"));
            kv::drop_sheet_projections();
            if (ahead) {
                kv::keep_sheet_pieces_2d(pieces, s);
                EXPECT_EQ(kv::sheet_projections_kept(), pieces.size());
            }
            for (const kv::SheetPiece &p : pieces) {
                double fresh_reached = -1, reached = -2;
                bool exact = s != flat;
                Handle(Geom2d_Curve) fresh = kv::project_2d(p.curve, p.t0, p.t1, s, fresh_reached);
                ASSERT_FALSE(fresh.IsNull());
                EXPECT_TRUE(
                    same_values(fresh, kv::sheet_piece_2d(p.curve, p.t0, p.t1, s, reached, exact)));
                EXPECT_EQ(reached, fresh_reached);
                EXPECT_EQ(exact, s == flat);
            }
            EXPECT_EQ(kv::sheet_projections_kept(), pieces.size());
        }
}

// A curve or surface whose evaluation changes state of its own (an offset curve, a surface of
// extrusion) is never read from the pool's threads: nothing is made ahead for it, and its
// requests project it as before.
TEST(SheetPiecesTogether, KindsWithStateOfTheirOwnAreLeftToTheRequests)
{
    const Handle(Geom_Surface) flat = dome(0);
    const Handle(Geom_Surface) swept =
        new Geom_SurfaceOfLinearExtrusion(bcurve(0.5, 0.25), gp_Dir(0, 0, 1));
    const gp_Dir up(0, 0, 1);
    struct Ask {
        const char *name;
        std::vector<kv::SheetPiece> pieces;
        Handle(Geom_Surface) surface;
    };
    const std::vector<Ask> asks = {
        {"offset curves",
         {{new Geom_OffsetCurve(bcurve(0), 0.1, up), 0, 1},
          {new Geom_OffsetCurve(bcurve(0.25), 0.1, up), 0, 1}},
         flat},
        {"a surface of extrusion",
         {{new Geom_Line(gp_Pnt(0.5, 0.5, 0), gp_Dir(0, 0, 1)), 0, 1},
          {new Geom_Line(gp_Pnt(3.5, 3.0, 0), gp_Dir(0, 0, 1)), 0, 1}},
         swept},
    };
    for (const Ask &q : asks) {
        SCOPED_TRACE(q.name);
        kv::drop_sheet_projections();
        kv::keep_sheet_pieces_2d(q.pieces, q.surface);
        EXPECT_EQ(kv::sheet_projections_kept(), 0u);
        for (const kv::SheetPiece &p : q.pieces) {
            double fresh_reached = -1, reached = -2;
            Handle(Geom2d_Curve) fresh =
                kv::project_2d(p.curve, p.t0, p.t1, q.surface, fresh_reached);
            ASSERT_FALSE(fresh.IsNull());
            EXPECT_TRUE(
                same_values(fresh, kv::sheet_piece_2d(p.curve, p.t0, p.t1, q.surface, reached)));
            EXPECT_EQ(reached, fresh_reached);
        }
    }
}

// A loop of four trimmed lines round the square [0, 2] x [0, 2] of the plane z = 0, counter-
// clockwise seen from +z, or the other way.
int32_t square_of_lines(bool counter_clockwise)
{
    const double c[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    int32_t loop = 0;
    VKX_list_create(VK_LIST_TAG, &loop);
    for (int i = 0; i < 4; i++) {
        const double *a = c[counter_clockwise ? i : (4 - i) % 4];
        const double *b = c[counter_clockwise ? (i + 1) % 4 : 3 - i];
        int32_t trimmed = 0;
        VK_TRCURVE_create(kvt::line(a, b), 0, 2, &trimmed);
        VKX_list_put_ints(loop, 0, 1, &trimmed);
    }
    int32_t loops = 0;
    VKX_list_create(VK_LIST_TAG, &loops);
    VKX_list_put_ints(loops, 0, 1, &loop);
    return loops;
}

// A try whose loops fail leaves their projections kept for the next try; a face trimmed lets
// them go.
TEST(SheetPieces, ATrimmedFaceLetsItsProjectionsGo)
{
    const int32_t pl = kvt::plane({0, 0, 0}, {0, 0, 1});
    int32_t body = 0;
    int state = 0;
    ASSERT_EQ(VKX_sheet_from_loops(pl, 1, square_of_lines(false), 1e-6, &body, &state, nullptr,
                                   nullptr, nullptr),
              0);
    EXPECT_EQ(state, VKX_TRIM_LOOPS_NEST);
    EXPECT_GT(kv::sheet_projections_kept(), 0u);
    ASSERT_EQ(VKX_sheet_from_loops(pl, 1, square_of_lines(true), 1e-6, &body, &state, nullptr,
                                   nullptr, nullptr),
              0);
    EXPECT_EQ(state, VKX_TRIM_OK);
    EXPECT_NE(body, 0);
    EXPECT_EQ(kv::sheet_projections_kept(), 0u);
}

// The points of an SP-curve at 9 places over its interval (exactly on its surface, through its
// parameter-plane curve), after the interval itself.
std::vector<double> spcurve_points(int32_t spcurves)
{
    int32_t sp = 0;
    VKX_list_get_ints(spcurves, 1, 1, &sp);
    double iv[2] = {0, 0};
    VK_CURVE_ask_interval(sp, iv);
    std::vector<double> out{iv[0], iv[1]};
    for (int i = 0; i <= 8; i++) {
        double p[3];
        VK_CURVE_eval(sp, iv[0] + (iv[1] - iv[0]) * i / 8, 0, p);
        out.insert(out.end(), p, p + 3);
    }
    return out;
}

// The loop builder tries a piece slightly off its surface at rising tolerances: the try turned
// down keeps the piece's projection (with its 3-D form), the next try takes both from the store
// and adds nothing, and the SP-curve it makes and the tolerance it reports are those of a try
// from an empty store.
TEST(SheetPieces, APieceTriedAgainAtAnotherToleranceTakesItsKeptProjection)
{
    const int32_t roof = kvt::roof_bsurf();
    const double a[3] = {0.1, 0, 0.06 + 1e-6}, d[3] = {0.3, 1, 0.18}; // 1e-6 above a facet
    int32_t l = 0;
    VK_LINE_create(a, d, &l);
    kv::drop_sheet_projections();
    int32_t fresh = 0;
    double fresh_needed = -1;
    ASSERT_EQ(VKX_project_curve(l, roof, 0, 1, 1e-5, &fresh, &fresh_needed), 0);
    kv::drop_sheet_projections();
    int32_t none = 0, again = 0;
    double low_needed = -1, again_needed = -1;
    ASSERT_EQ(VKX_project_curve(l, roof, 0, 1, 1e-8, &none, &low_needed), VK_ERR_TOL_TOO_SMALL);
    EXPECT_EQ(kv::sheet_projections_kept(), 2u);
    ASSERT_EQ(VKX_project_curve(l, roof, 0, 1, 1e-5, &again, &again_needed), 0);
    EXPECT_EQ(kv::sheet_projections_kept(), 2u);
    EXPECT_EQ(spcurve_points(again), spcurve_points(fresh));
    EXPECT_EQ(again_needed, fresh_needed);
}

// A cubic parameter-plane B-curve across the dome's [0, 1] x [0, 1], a pole moved by lift.
Handle(Geom2d_Curve) bcurve_2d(double lift)
{
    TColgp_Array1OfPnt2d poles(1, 4);
    poles(1) = gp_Pnt2d(0.1, 0.1);
    poles(2) = gp_Pnt2d(0.4, 0.7 + lift);
    poles(3) = gp_Pnt2d(0.6, 0.2);
    poles(4) = gp_Pnt2d(0.9, 0.8);
    return cubic<Geom2d_BSplineCurve>(poles);
}

struct Form {
    std::string name;
    std::function<Handle(Geom2d_Curve)()> curve; // each call makes a new, equal curve
};

// Parameter-plane curves of the kinds the kept forms spell out, and one they do not.
std::vector<Form> forms()
{
    return {
        {"B-curve", [] { return bcurve_2d(0); }},
        {"trimmed B-curve", [] { return new Geom2d_TrimmedCurve(bcurve_2d(0), 0.2, 0.7); }},
        {"trimmed line",
         [] {
             return new Geom2d_TrimmedCurve(new Geom2d_Line(gp_Pnt2d(0.1, 0.2), gp_Dir2d(1, 1)), 0,
                                            1);
         }},
    };
}

TEST(SpCurveForms, CopiesOfACurveGetExactlyItsForm)
{
    const Handle(Geom_Surface) s = dome(1);
    for (const Form &f : forms()) {
        SCOPED_TRACE(f.name);
        Handle(Geom_Curve) fresh = kv::spcurve_3d(f.curve(), s);
        ASSERT_FALSE(fresh.IsNull());
        Handle(Geom_Curve) first = kv::kept_spcurve_3d(f.curve(), s);
        Handle(Geom_Curve) again = kv::kept_spcurve_3d(f.curve(), s);
        EXPECT_TRUE(same_values(fresh, first));
        EXPECT_TRUE(same_values(fresh, again));
        EXPECT_NE(first.get(), again.get()); // each caller gets a curve of its own
    }
}

TEST(SpCurveForms, ChangingAFormLeavesTheNextOneAlone)
{
    const Handle(Geom_Surface) s = dome(1);
    Handle(Geom_Curve) fresh = kv::spcurve_3d(bcurve_2d(0), s);
    Handle(Geom_Curve) first = kv::kept_spcurve_3d(bcurve_2d(0), s);
    first->Translate(gp_Vec(0.25, -0.5, 1));
    ASSERT_FALSE(same_values(fresh, first));
    EXPECT_TRUE(same_values(fresh, kv::kept_spcurve_3d(bcurve_2d(0), s)));
}

// Each curve asked in turn, some twice, must get the form of its own.
TEST(SpCurveForms, OtherCurvesRangesAndSurfacesGetTheirOwn)
{
    const Handle(Geom_Surface) low = dome(1), high = dome(2);
    struct Ask {
        const char *name;
        Handle(Geom2d_Curve) curve;
        Handle(Geom_Surface) surface;
    };
    const std::vector<Ask> asks = {
        {"curve", bcurve_2d(0), low},
        // Given the form kept for the curve: the edge it is made from takes the trim as the curve
        // it trims, over the same range.
        {"a trim over the curve's own range", new Geom2d_TrimmedCurve(bcurve_2d(0), 0, 1), low},
        {"one pole moved by 1e-9", bcurve_2d(1e-9), low},
        {"a range", new Geom2d_TrimmedCurve(bcurve_2d(0), 0.2, 0.7), low},
        {"another range", new Geom2d_TrimmedCurve(bcurve_2d(0), 0, 0.75), low},
        {"another surface", bcurve_2d(0), high},
        {"the first surface again", bcurve_2d(0), low},
        {"the moved curve again", bcurve_2d(1e-9), low},
    };
    std::vector<Handle(Geom_Curve)> fresh;
    for (const Ask &q : asks) fresh.push_back(kv::spcurve_3d(q.curve, q.surface));
    // The questions must differ in their answers, or the test could not tell them apart.
    ASSERT_FALSE(same_values(fresh[0], fresh[2]));
    ASSERT_FALSE(same_values(fresh[3], fresh[4]));
    ASSERT_FALSE(same_values(fresh[0], fresh[5]));
    for (size_t i = 0; i < asks.size(); i++) {
        SCOPED_TRACE(asks[i].name);
        EXPECT_TRUE(same_values(fresh[i], kv::kept_spcurve_3d(asks[i].curve, asks[i].surface)));
    }
}

} // namespace
