// Gaps of curves and points from surfaces kept by their values: given again only for a curve,
// range (or point) and surface with the same values, bit for bit as measuring them again gives
// them, and never from searches whose answers depend on what their surface was asked before.
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gtest/gtest.h>

#include "kernel_fixtures.hpp"
#include "kv_model.hpp"
#include "kv_pool.hpp"
#include "kv_seed_grid.hpp"
#include "kvkernel/vkx_model.h"

#include <cmath>
#include <set>
#include <vector>

namespace kv {
bool surface_uv_near(const Handle(Geom_Surface) & s, const gp_Pnt &p, double su, double sv,
                     double within, double &u, double &v, double &dist);
} // namespace kv

namespace {

// A gently domed square patch of side size (a cubic Bezier patch on [0, 1] x [0, 1]).
Handle(Geom_Surface) dome(double size, double rise = 0.1)
{
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) {
            const bool inner = (i == 1 || i == 2) && (j == 1 || j == 2);
            poles(i + 1, j + 1) = gp_Pnt(i / 3.0 * size, j / 3.0 * size, inner ? rise * size : 0);
        }
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults.Init(4);
    return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
}

// The quartic Bezier curve (a B-curve on [0, 1]) with the five poles.
Handle(Geom_Curve) quartic(const std::vector<gp_Pnt> &pts)
{
    TColgp_Array1OfPnt poles(1, 5);
    for (int k = 1; k <= 5; k++) poles(k) = pts[k - 1];
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0;
    knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults.Init(5);
    return new Geom_BSplineCurve(poles, knots, mults, 4);
}

// A B-curve over the dome along v = 0.4, its poles lifted off the surface by lift (most in the
// middle).
Handle(Geom_Curve) lifted(const Handle(Geom_Surface) & s, double lift)
{
    std::vector<gp_Pnt> poles;
    for (int i = 0; i < 5; i++) {
        gp_Pnt p = s->Value(0.1 + 0.2 * i, 0.4);
        p.SetZ(p.Z() + lift * (i == 2 ? 1 : 0.5));
        poles.push_back(p);
    }
    return quartic(poles);
}

// A wavy arc swept along a line without end: a surface our own steps have no grid on.
Handle(Geom_Surface) swept_arc()
{
    std::vector<gp_Pnt> arc;
    for (int k = 1; k <= 5; k++) arc.push_back(gp_Pnt(0.005 * k, 0, 0.002 * std::sin(k * 0.7)));
    return new Geom_SurfaceOfLinearExtrusion(quartic(arc), gp_Dir(0, 1, 0));
}

template <class T> Handle(T) copy_of(const Handle(T) & g) { return Handle(T)::DownCast(g->Copy()); }

// The gap of the piece measured in turn on copies of its curve and surface, as a measure
// without the pool takes it.
double measured_in_turn(const kv::GapPiece &p)
{
    const Handle(Geom_Curve) c = copy_of(p.curve);
    const Handle(Geom_Surface) s = copy_of(p.surface);
    double gap;
    if (!kv::certified_curve_gap(c, s, p.a, p.b, gap) && !kv::own_curve_gap(c, s, p.a, p.b, gap))
        gap = kv::measure_curve_surface_gap(c, s, p.a, p.b);
    return gap;
}

// The gap measured again: by our own steps where they settle, else by the library's searches.
double measured_again(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s, double a,
                      double b)
{
    double gap;
    return kv::own_curve_gap(c, s, a, b, gap) ? gap : kv::measure_curve_surface_gap(c, s, a, b);
}

// The gaps given to the pieces of a settle asked for in the reverse order, the settle then
// dropped, each checked to be the gap measured in turn on copies.
std::vector<double> given_in_reverse(const std::vector<kv::GapPiece> &pieces)
{
    std::vector<double> given(pieces.size());
    for (size_t i = pieces.size(); i-- > 0;)
        given[i] =
            kv::curve_surface_gap(pieces[i].curve, pieces[i].surface, pieces[i].a, pieces[i].b);
    kv::drop_gaps_settled_ahead();
    for (size_t i = 0; i < pieces.size(); i++)
        EXPECT_EQ(given[i], measured_in_turn(pieces[i])) << i;
    return given;
}

// Pieces our own steps settle, none alike: on domes of two sizes rising by rise (and trimmed
// ones rising by half as much), an isoline of each and two curves lifted off it, over two
// ranges.
std::vector<kv::GapPiece> domed_pieces(double rise)
{
    std::vector<kv::GapPiece> pieces;
    for (double size : {2e-2, 1e-3}) {
        const Handle(Geom_Surface) domed = dome(size, rise);
        const Handle(Geom_Surface) trimmed =
            new Geom_RectangularTrimmedSurface(dome(size, rise / 2), 0.05, 0.95, 0.05, 0.95);
        for (const Handle(Geom_Surface) & s : {domed, trimmed})
            for (const Handle(Geom_Curve) & c :
                 {s->UIso(0.37), lifted(s, size * 1e-4), lifted(s, size * 3e-4)})
                for (auto [a, b] : {std::pair{0.1, 0.9}, std::pair{0.2, 0.7}})
                    pieces.push_back({c, s, a, b});
    }
    return pieces;
}

} // namespace

TEST(KeptGaps, GivenAgainOnlyForTheSameCurveRangeAndSurface)
{
    // A 20 mm patch, whose local searches step, and a 1 mm one held in metres, whose local
    // searches all search the whole surface.
    for (double size : {2e-2, 1e-3}) {
        SCOPED_TRACE(size);
        const Handle(Geom_Surface) s = dome(size);
        const Handle(Geom_Curve) c = lifted(s, size * 1e-4);
        const double first = kv::curve_surface_gap(c, s, 0, 1);
        ASSERT_GT(first, size * 1e-5);
        Handle(Geom_BSplineCurve) moved = copy_of(Handle(Geom_BSplineCurve)::DownCast(c));
        gp_Pnt pole = moved->Pole(3);
        moved->SetPole(3, gp_Pnt(pole.X(), pole.Y(), pole.Z() + size * 1e-7));
        struct Case {
            const char *what;
            Handle(Geom_Curve) c;
            Handle(Geom_Surface) s;
            double a, b;
            bool same;
        } cases[] = {
            {"the same objects", c, s, 0, 1, true},
            {"copies of both", copy_of(c), copy_of(s), 0, 1, true},
            {"a curve lifted twice as far", lifted(s, size * 2e-4), s, 0, 1, false},
            {"one pole moved", moved, s, 0, 1, false},
            {"a shorter range", c, s, 0, 0.4, false},
            {"a range shifted", c, s, 0.25, 1, false},
            {"a flatter surface", c, dome(size, 0.099), 0, 1, false},
            {"a larger surface", c, dome(size * 1.001), 0, 1, false},
        };
        for (const Case &k : cases) {
            SCOPED_TRACE(k.what);
            const double kept = kv::curve_surface_gap(k.c, k.s, k.a, k.b);
            // Measured again on objects of their own, whatever is kept.
            const double fresh = measured_again(copy_of(k.c), copy_of(k.s), k.a, k.b);
            EXPECT_EQ(kept, fresh);
            if (k.same)
                EXPECT_EQ(kept, first);
            else
                EXPECT_NE(fresh, first); // the case really asks another gap
        }
    }
}

TEST(KeptGaps, OnlyAnswersOfPlainSearchesAreKept)
{
    const gp_Pnt off(5e-3, 6e-3, 3e-3);
    double u, v, d;
    // A surface swept along a line without end, whose gaps the library's searches measure, asked
    // within a tolerance: its grid may take its margins from that tolerance.
    const Handle(Geom_Surface) s = swept_arc();
    std::vector<gp_Pnt> near;
    for (int k = 1; k <= 5; k++)
        near.push_back(s->Value(0.25 * (k - 1), 0.01 * k).Translated(gp_Vec(0, 0, 2e-6)));
    const Handle(Geom_Curve) c = quartic(near);
    double own;
    ASSERT_FALSE(kv::own_curve_gap(c, s, 0, 1, own));
    kv::curve_surface_gap(c, s, 0, 1);
    EXPECT_TRUE(kv::surface_answers_plain(s));
    kv::surface_uv_near(s, off, 0.5, 0.5, 1e-5, u, v, d);
    EXPECT_FALSE(kv::surface_answers_plain(s));
    // What it gives now is measured on it, not the kept gap of another surface with its values.
    const Handle(Geom_Surface) twin = copy_of(s);
    const double kept = kv::curve_surface_gap(c, twin, 0, 1);
    EXPECT_EQ(kv::curve_surface_gap(c, s, 0, 1), kv::measure_curve_surface_gap(c, s, 0, 1));
    EXPECT_EQ(kept, kv::measure_curve_surface_gap(c, copy_of(s), 0, 1));
    // A B-surface's gaps found by our own steps make no search: they are given whatever the
    // surface was asked before.
    const Handle(Geom_Surface) b = dome(2e-2);
    const Handle(Geom_Curve) over = lifted(b, 2e-6);
    ASSERT_TRUE(kv::own_curve_gap(over, b, 0, 1, own));
    kv::surface_uv_near(b, off, 0.5, 0.5, 1e-5, u, v, d);
    EXPECT_FALSE(kv::surface_answers_plain(b));
    EXPECT_EQ(kv::curve_surface_gap(over, b, 0, 1), own);
    EXPECT_EQ(kv::curve_surface_gap(over, copy_of(b), 0, 1), own);
    // A plane's points are found in closed form, whatever it was asked before.
    const Handle(Geom_Surface) p = new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    kv::surface_uv_near(p, off, 0, 0, 1e-5, u, v, d);
    EXPECT_TRUE(kv::surface_answers_plain(p));
}

TEST(KeptGaps, PointGapsGivenAgainOnlyForTheSamePointAndSurface)
{
    const Handle(Geom_Surface) s = dome(2e-2);
    const gp_Pnt off = s->Value(0.3, 0.6).Translated(gp_Vec(1e-7, -2e-7, 3e-6));
    double first = -1;
    ASSERT_TRUE(kv::own_point_surface_gap(s, off, first));
    // The gap as our own steps settle it afresh, on objects of their own.
    auto fresh = [](const Handle(Geom_Surface) & surface, const gp_Pnt &p, double &gap) {
        const Handle(Geom_Surface) copy = copy_of(surface);
        return kv::certified_point_gap(copy, p, gap) || kv::own_point_gap(copy, p, gap);
    };
    struct Case {
        const char *what;
        Handle(Geom_Surface) s;
        gp_Pnt p;
        bool same;
    } cases[] = {
        {"the same objects", s, off, true},
        {"a copy of the surface", copy_of(s), off, true},
        {"the point moved along x", s, off.Translated(gp_Vec(1e-6, 0, 0)), false},
        {"the point moved along y", s, off.Translated(gp_Vec(0, 1e-6, 0)), false},
        {"the point moved along z", s, off.Translated(gp_Vec(0, 0, 1e-6)), false},
        {"a flatter surface", dome(2e-2, 0.099), off, false},
        {"a point on the surface", s, s->Value(0.7, 0.2), false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        double kept = -1, again = -2;
        ASSERT_TRUE(kv::own_point_surface_gap(k.s, k.p, kept));
        ASSERT_TRUE(fresh(k.s, k.p, again));
        EXPECT_EQ(kept, again);
        if (k.same)
            EXPECT_EQ(kept, first);
        else
            EXPECT_NE(again, first); // the case really asks another gap
    }
    // Where our own steps take no step (a plane, found in closed form) or cannot settle (a
    // surface without bounds), the caller searches, the second time as the first.
    const Handle(Geom_Surface) swept = swept_arc();
    const Handle(Geom_Surface) plane = new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    for (int round = 0; round < 2; round++) {
        double gap;
        EXPECT_FALSE(kv::own_point_surface_gap(swept, off, gap));
        EXPECT_FALSE(kv::own_point_surface_gap(plane, off, gap));
    }
}

namespace {

// A 1 x 2 x 3 block whose edge from vertex 1 (0, 0, 0) to vertex 2 (1, 0, 0) lies on the planes
// z = 0 and y = 0.
struct Box {
    kvt::Block blk{1, 2, 3};
    kvt::Built b;
    int32_t edge = 0;
    Box()
    {
        b = kvt::build(blk.topo, VKX_BODY_SOLID);
        blk.attach(b);
        edge = b.tag.at(blk.edge_of.at({1, 2}));
    }
    // The edge's line, lifted by dz off the plane z = 0.
    void lift(double dz) const
    {
        const double a[3] = {0, 0, dz}, d[3] = {1, 0, 0};
        int32_t l = 0;
        ASSERT_EQ(VK_LINE_create(a, d, &l), 0);
        ASSERT_EQ(VKX_attach_geometry(edge, l, 1), 0);
    }
    double needed() const
    {
        double need = -1;
        EXPECT_EQ(VKX_tolerance_set(edge, 1e-4, &need), 0);
        return need;
    }
};

} // namespace

TEST(KeptGaps, ARollBackThatPutsTheOldCurveBackGetsItsGap)
{
    Box box;
    const double on = box.needed();
    EXPECT_LT(on, 1e-8);
    int32_t mark = 0;
    ASSERT_EQ(VK_MARK_create(&mark), 0);
    box.lift(1e-5);
    const double lifted = box.needed();
    EXPECT_NEAR(lifted, 1e-5, 1e-9);
    ASSERT_EQ(VK_MARK_goto(mark), 0);
    EXPECT_EQ(box.needed(), on);
    // A new line with the lifted values gets the lifted gap; one lifted further its own.
    box.lift(1e-5);
    EXPECT_EQ(box.needed(), lifted);
    box.lift(2e-5);
    EXPECT_NEAR(box.needed(), 2e-5, 1e-9);
    ASSERT_EQ(VK_MARK_goto(mark), 0);
    EXPECT_EQ(box.needed(), on);
    ASSERT_EQ(VK_MARK_delete(mark), 0);
}

TEST(KeptGaps, GapsSettledAheadOnThePoolAreTheGapsMeasuredInTurn)
{
    // Pieces on B-surfaces (one trimmed), on them (an isoline) and off them, over two ranges;
    // on a flat patch whose map is affine, on it and off it by less than CERTIFIED, whose gaps
    // come from the map's feet; on a plane, whose points the library finds in closed form,
    // measured ahead by its searches; a piece asked twice; and one the pool leaves alone, on a
    // surface swept along a line, whose evaluator no two threads may share.
    std::vector<kv::GapPiece> pieces = domed_pieces(0.13), left;
    size_t eligible = pieces.size();
    const Handle(Geom_Surface) flat = dome(2e-2, 0);
    for (const Handle(Geom_Curve) & c : {flat->UIso(0.37), lifted(flat, 4e-10)}) {
        pieces.push_back({c, flat, 0.1, 0.9});
        eligible++;
    }
    pieces.push_back(pieces.front());
    const Handle(Geom_Surface) swept = swept_arc();
    const Handle(Geom_Surface) plane = new Geom_Plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    std::vector<gp_Pnt> near;
    for (int k = 1; k <= 5; k++)
        near.push_back(swept->Value(0.2 * (k - 1), 0.02 * k).Translated(gp_Vec(0, 0, 3e-6)));
    pieces.push_back(
        {quartic({{0, 0, 1e-6}, {1e-3, 0, 0}, {2e-3, 1e-3, 0}, {3e-3, 0, 0}, {4e-3, 0, 2e-6}}),
         plane, 0, 1});
    eligible++;
    left.push_back({quartic(near), swept, 0, 1});
    pieces.insert(pieces.end(), left.begin(), left.end());

    const size_t before = kv::gaps_settled_ahead();
    kv::settle_gaps_ahead(pieces);
    EXPECT_EQ(kv::gaps_settled_ahead(), before + eligible);
    std::vector<double> given;
    for (const kv::GapPiece &p : pieces)
        given.push_back(kv::curve_surface_gap(p.curve, p.surface, p.a, p.b));
    kv::drop_gaps_settled_ahead();

    // Measured in turn on objects of their own, as a measure without the pool takes them.
    for (size_t i = 0; i < pieces.size(); i++)
        EXPECT_EQ(given[i], measured_in_turn(pieces[i])) << i;
    // The pieces are not alike, so that a gap given to another piece shows; the isoline lies on
    // its surface.
    EXPECT_LT(given[0], 1e-9);
    EXPECT_NE(given[2], given[4]);
    EXPECT_NE(given[2], given[3]);

    // Kept now, they are not settled again.
    kv::settle_gaps_ahead(pieces);
    EXPECT_EQ(kv::gaps_settled_ahead(), before + eligible);
    kv::drop_gaps_settled_ahead();
}

TEST(KeptGaps, PiecesBegunAheadAreGivenInAnyOrderAndThoseLeftAtTheEndAreMeasuredInTurn)
{
    // The pieces of a settle are begun on the pool's helpers and taken as they are asked for:
    // here the last first, then every third from the second (the ones between are made on the
    // way, or by the helpers); the settle then ends with the others not asked for, some of
    // them perhaps still being made, and each is measured in turn when asked for afterwards.
    const std::vector<kv::GapPiece> pieces = domed_pieces(0.15);
    std::vector<double> given(pieces.size(), -1);
    const auto ask = [&](size_t i) {
        given[i] =
            kv::curve_surface_gap(pieces[i].curve, pieces[i].surface, pieces[i].a, pieces[i].b);
    };
    const size_t before = kv::gaps_settled_ahead();
    kv::settle_gaps_ahead(pieces);
    EXPECT_EQ(kv::gaps_settled_ahead(), before + pieces.size());
    ask(pieces.size() - 1);
    for (size_t i = 1; i + 1 < pieces.size(); i += 3) ask(i);
    kv::drop_gaps_settled_ahead();
    for (size_t i = 0; i < pieces.size(); i++)
        if (given[i] < 0) ask(i);
    for (size_t i = 0; i < pieces.size(); i++)
        EXPECT_EQ(given[i], measured_in_turn(pieces[i])) << i;
    // Each piece has a gap of its own, so that a gap given to another piece shows.
    EXPECT_EQ(std::set<double>(given.begin(), given.end()).size(), pieces.size());
}

TEST(KeptGaps, PiecesAlikeByValuesAreMeasuredAheadOnceAndEachIsGivenItsGap)
{
    // A curve lifted off a dome over two ranges and another curve: three measures; pieces
    // alike to each of them, on copies of the curves and of the surface (other objects with the
    // same values); a curve of its own lifted off the copy of the dome, measured on the dome's
    // grid; and a curve lifted off a steeper dome, on a grid of its own.
    const Handle(Geom_Surface) s = dome(2e-2, 0.17), s_again = copy_of(s), steep = dome(2e-2, 0.23);
    const Handle(Geom_Curve) c = lifted(s, 2.5e-6), c_again = copy_of(c), other = lifted(s, 7e-6);
    const std::vector<kv::GapPiece> pieces{{c, s, 0.15, 0.85},
                                           {c, s, 0.25, 0.75},
                                           {other, s, 0.15, 0.85},
                                           {c_again, s, 0.15, 0.85},
                                           {c, s_again, 0.15, 0.85},
                                           {c_again, s_again, 0.15, 0.85},
                                           {c_again, s_again, 0.25, 0.75},
                                           {copy_of(other), s_again, 0.15, 0.85},
                                           {lifted(s_again, 4e-6), s_again, 0.15, 0.85},
                                           {lifted(steep, 3e-6), steep, 0.15, 0.85}};
    const size_t settled = kv::gaps_settled_ahead(), measured = kv::gaps_measured_ahead();
    kv::settle_gaps_ahead(pieces);
    EXPECT_EQ(kv::gaps_settled_ahead(), settled + pieces.size());
    EXPECT_EQ(kv::gaps_measured_ahead(), measured + 5);
    // Each asked for in the reverse order, so that the copies are asked for first.
    const std::vector<double> given = given_in_reverse(pieces);
    // The five measured have gaps of their own, so that a gap given to the wrong piece shows.
    const std::set<double> own{given[0], given[1], given[2], given[8], given[9]};
    EXPECT_EQ(own.size(), 5u);
    EXPECT_GT(given[0], 1e-6);
}

TEST(KeptGaps, APieceOnTheFirstObjectsMetWithThePiecesValuesTakesThatPiecesGap)
{
    // The first piece meets the curve; the second, on another dome, is a copy of the curve, so
    // that the first objects met with its values are not its own; the third is the curve on that
    // dome: alike to the second, not the second asked again.
    const Handle(Geom_Surface) s = dome(2e-2, 0.19), other = dome(2e-2, 0.191);
    const Handle(Geom_Curve) c = lifted(s, 3e-6), c_again = copy_of(c);
    const std::vector<kv::GapPiece> pieces{
        {c, s, 0.15, 0.85}, {c_again, other, 0.15, 0.85}, {c, other, 0.15, 0.85}};
    const size_t settled = kv::gaps_settled_ahead(), measured = kv::gaps_measured_ahead();
    kv::settle_gaps_ahead(pieces);
    EXPECT_EQ(kv::gaps_settled_ahead(), settled + 3);
    EXPECT_EQ(kv::gaps_measured_ahead(), measured + 2);
    const std::vector<double> given = given_in_reverse(pieces);
    EXPECT_NE(given[0], given[1]);
}

TEST(KeptGaps, TheRepairTakesTheGapsSettledAheadOfAFacesEdgesOrOfEdges)
{
    // A cube whose top face is a dome and whose top front edge rises off it: the four edges of
    // the top face are measured ahead on the dome and on their other faces, planes whose points
    // the library finds in closed form, asked for by the face or by its edges. The second cube's
    // planes have the first's values, and their pieces are kept but for the bowed edge's, whose
    // rise is another.
    for (bool by_face : {true, false}) {
        SCOPED_TRACE(by_face);
        kvt::Bowed bowed(1, 0, by_face ? 3e-6 : 5e-6, by_face ? 0.02 : 0.03);
        int n = 0;
        int32_t *edges = nullptr;
        ASSERT_EQ(VK_FACE_ask_edges(bowed.top, &n, &edges), 0);
        ASSERT_EQ(n, 4);
        const size_t before = kv::gaps_settled_ahead();
        ASSERT_EQ(by_face ? VKX_settle_gaps(1, &bowed.top, 0) : VKX_settle_gaps(n, edges, 0), 0);
        EXPECT_EQ(kv::gaps_settled_ahead(),
                  before + (kv::pool_threads() > 1 ? by_face ? 8 : 5 : 0));
        VK_EDGE_repair_o_t o{2, 1, 0.001, 0};
        int nr = 0;
        int32_t *repaired = nullptr;
        ASSERT_EQ(VK_EDGE_repair(n, edges, &o, &nr, &repaired), 0);
        ASSERT_EQ(VKX_settle_gaps(0, nullptr, 0), 0);
        EXPECT_EQ(nr, 1);
        ASSERT_GE(nr, 1);
        EXPECT_EQ(repaired[0], bowed.edge);
        // The tolerance covers the gap measured in turn on objects of its own.
        const kv::Entity *e = kv::look(bowed.edge);
        const Handle(Geom_Curve) c = copy_of(kv::curve_of(e->geom));
        const Handle(Geom_Surface) s = copy_of(kv::surface_of(kv::look(bowed.top)->geom));
        double a = c->FirstParameter(), b = c->LastParameter(), gap;
        if (!kv::certified_curve_gap(c, s, a, b, gap) && !kv::own_curve_gap(c, s, a, b, gap))
            gap = kv::measure_curve_surface_gap(c, s, a, b);
        double tol = 0;
        VKX_tolerance_ask(bowed.edge, &tol);
        EXPECT_GT(gap, 1e-6);
        EXPECT_EQ(tol, gap * 1.01);
        VK_MEMORY_free(repaired);
        VK_MEMORY_free(edges);
        VK_ENTITY_delete(1, &bowed.b.body);
    }
}

TEST(KeptGaps, ASettleOfManySurfacesHoldsTheirGridsAFewAtATime)
{
    // A hundred domes of 17 by 17 knot spans, each rising a little more than the one before, with
    // two lifted curves over each, the second ones listed in the surfaces' reverse order: their
    // grids together hold far more points than the grids kept may hold.
    std::vector<Handle(Geom_Surface)> surfaces;
    for (int k = 0; k < 100; k++) {
        Handle(Geom_BSplineSurface) s =
            Handle(Geom_BSplineSurface)::DownCast(dome(2e-2, 0.11 + 1e-3 * k));
        for (int i = 1; i <= 16; i++) {
            s->InsertUKnot(i / 17.0, 1, 1e-12);
            s->InsertVKnot(i / 17.0, 1, 1e-12);
        }
        surfaces.push_back(s);
    }
    std::vector<kv::GapPiece> pieces;
    for (const Handle(Geom_Surface) & s : surfaces) pieces.push_back({lifted(s, 2e-6), s, 0, 1});
    for (size_t k = surfaces.size(); k-- > 0;)
        pieces.push_back({lifted(surfaces[k], 6e-6), surfaces[k], 0.1, 0.8});

    const size_t before = kv::gaps_settled_ahead();
    kv::settle_gaps_ahead(pieces);
    EXPECT_EQ(kv::gaps_settled_ahead(), before + pieces.size());
    std::vector<double> given;
    for (const kv::GapPiece &p : pieces)
        given.push_back(kv::curve_surface_gap(p.curve, p.surface, p.a, p.b));
    kv::drop_gaps_settled_ahead();
    EXPECT_GT(kv::most_grid_points_settling(), 0u);
    EXPECT_LE(kv::most_grid_points_settling(), kv::GRID_POINTS_KEPT);

    // Each piece measured on its own surface, as a measure without the pool takes it.
    for (size_t i = 0; i < pieces.size(); i++) {
        SCOPED_TRACE(i);
        const double gap = measured_in_turn(pieces[i]);
        EXPECT_EQ(given[i], gap);
        EXPECT_GT(gap, 1e-7);
    }
}
