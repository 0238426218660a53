// The search grids of the surface searches: held within a number of bytes, let go of when another
// body's searches begin, and made again so that they give the answers of the grid let go.
#include <Geom_Surface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <gtest/gtest.h>

#include "creased_surface.hpp"
#include "kvkernel/vkx.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace kv {
bool surface_uv(const Handle(Geom_Surface) & s, const gp_Pnt &p, double &u, double &v,
                double &dist);
bool surface_uv_near(const Handle(Geom_Surface) & s, const gp_Pnt &p, double su, double sv,
                     double within, double &u, double &v, double &dist);
void surface_searches_for(int32_t body);
void surface_grids(int32_t &held, size_t &bytes, int32_t &made);
size_t surface_grid_bytes(size_t bound);
void surface_grids_let_go();
} // namespace kv

namespace {

using kvtest::creased;

struct Answer {
    double u, v, dist;
    bool operator==(const Answer &o) const { return memcmp(this, &o, sizeof *this) == 0; }
};

// What the library's own analysis finds for q searched over the whole surface at precision,
// after a whole search of first at first_precision (none when that is 0), with q's distance from
// the point found.
Answer library(const Handle(Geom_Surface) & s, const gp_Pnt &first, double first_precision,
               const gp_Pnt &q, double precision)
{
    Handle(ShapeAnalysis_Surface) a = new ShapeAnalysis_Surface(s);
    if (first_precision > 0) a->ValueOfUV(first, first_precision);
    gp_Pnt2d uv = a->ValueOfUV(q, precision);
    return {uv.X(), uv.Y(), s->Value(uv.X(), uv.Y()).Distance(q)};
}

// The local search of q within, seeded on the crease.
Answer on_crease(const Handle(Geom_Surface) & s, const gp_Pnt &q, double sv, double within)
{
    Answer a{};
    kv::surface_uv_near(s, q, 1.0, sv, within, a.u, a.v, a.dist);
    return a;
}

struct Grids {
    int32_t held = 0, made = 0;
    size_t bytes = 0;
};

Grids grids()
{
    Grids g;
    kv::surface_grids(g.held, g.bytes, g.made);
    return g;
}

// Searches a point of the surface over its whole grid.
void whole_search(const Handle(Geom_Surface) & s, double u, double v)
{
    double fu, fv, d;
    kv::surface_uv(s, s->Value(u, v), fu, fv, d);
}

// A point off the creased surface, the seed's v on the crease and the distance asked within.
struct Off {
    double u, v, off, sv, within;
};

const Off OFF_CASES[] = {
    {0.3, 0.6, 1.0, 0.1, 1e-3},   {1.5, 0.5, 2.5, 0.5, 1e-4}, {0.05, 0.95, 0.7, 0.9, 1e-2},
    {1.8, 0.2, 1.5, 0.3, 1e-3},   {0.6, 0.4, 0.3, 0.0, 5e-3}, {1.02, 0.5, 0.01, 0.5, 2e-2},
    {1.97, 0.98, 0.2, 0.7, 4e-2},
};

gp_Pnt off_point(const Handle(Geom_Surface) & s, const Off &f)
{
    return s->Value(f.u, f.v).Translated(gp_Vec(0, 0, f.off));
}

} // namespace

// A grid let go (for the bytes of another grid, before work that takes much memory, or as a body
// is saved, when the searches are done with) and made again for a search at another precision is
// made at the precision of the surface's first grid: the answer is the library's from an analysis
// that kept its first grid, and not what a fresh analysis searching at the new precision gives.
TEST(SearchGrids, MadeAgainAtTheFirstGridsPrecision)
{
    Handle(Geom_Surface) s = creased(20), other = creased(15);
    int differing = 0, body = -100;
    // Let go for the bytes of another grid, before the meshing, or as a body is saved.
    enum Way { BY_BYTES, LET_GO, BY_SAVE };
    for (Way way : {BY_BYTES, LET_GO, BY_SAVE})
        for (const Off &f : OFF_CASES) {
            // A body saved is the body searched for: a shape built for another begins afresh.
            int32_t block = 0;
            if (way == BY_SAVE) {
                ASSERT_EQ(VKX_make_block(1, 1, 1, &block), 0);
            }
            kv::surface_searches_for(way == BY_SAVE ? block : --body);
            const gp_Pnt first = s->Value(0.25, 0.75), q = off_point(s, f);
            whole_search(s, 0.25, 0.75); // the grid is made at the whole searches' 1e-9
            const int32_t made = grids().made;
            const bool by_bytes = way == BY_BYTES;
            if (by_bytes) {
                const size_t bound = kv::surface_grid_bytes(0); // every other grid is let go
                whole_search(other, 0.5, 0.5);
                kv::surface_grid_bytes(bound);
            } else if (way == LET_GO) {
                kv::surface_grids_let_go();
            } else {
                char *bytes = nullptr;
                size_t n = 0;
                ASSERT_EQ(VKX_body_save(block, &bytes, &n), 0);
                free(bytes);
            }
            EXPECT_EQ(grids().held, by_bytes ? 1 : 0);
            const Answer got = on_crease(s, q, f.sv, f.within);
            EXPECT_EQ(grids().made, made + 1 + by_bytes) << "the grid let go is made again";
            EXPECT_EQ(got, library(s, first, 1e-9, q, f.within / 2)) << f.u << " " << f.v;
            differing += !(got == library(s, first, 0, q, f.within / 2));
        }
    // The fixture bites: a grid made at the new precision answers otherwise.
    EXPECT_GT(differing, 0);
    kv::surface_searches_for(-199);
}

// The grids held take no more bytes than the bound, but for the grid searched last, which is held
// whatever its size; within the bound they stay held.
TEST(SearchGrids, HeldWithinTheirBytes)
{
    kv::surface_searches_for(-200);
    std::vector<Handle(Geom_Surface)> surfaces;
    for (int i = 0; i < 3; i++) surfaces.push_back(creased(10 + 5 * i));
    whole_search(surfaces[0], 0.5, 0.5);
    const Grids one = grids();
    ASSERT_EQ(one.held, 1);
    ASSERT_GT(one.bytes, 0u);

    // Room for two grids: the third search lets the first go.
    const size_t bound = kv::surface_grid_bytes(one.bytes * 5 / 2);
    for (size_t i = 1; i < surfaces.size(); i++) whole_search(surfaces[i], 0.5, 0.5);
    Grids g = grids();
    EXPECT_EQ(g.held, 2);
    EXPECT_LE(g.bytes, one.bytes * 5 / 2);
    EXPECT_EQ(g.made, one.made + 2);
    // A point searched before is answered without a grid; a new one makes the grid again.
    whole_search(surfaces[0], 0.5, 0.5);
    EXPECT_EQ(grids().made, g.made);
    whole_search(surfaces[0], 0.3, 0.3);
    EXPECT_EQ(grids().made, g.made + 1);
    EXPECT_LE(grids().bytes, one.bytes * 5 / 2);

    // A bound below one grid holds the last grid alone.
    kv::surface_grid_bytes(one.bytes / 2);
    whole_search(surfaces[1], 0.2, 0.7);
    g = grids();
    EXPECT_EQ(g.held, 1);
    EXPECT_GT(g.bytes, one.bytes / 2);

    // Within a bound of four grids all three are held.
    kv::surface_grid_bytes(one.bytes * 4);
    kv::surface_searches_for(-201);
    for (const auto &s : surfaces) whole_search(s, 0.5, 0.5);
    EXPECT_EQ(grids().held, 3);
    kv::surface_grid_bytes(bound);
    kv::surface_searches_for(-202);
    EXPECT_EQ(grids().held, 0);
    EXPECT_EQ(grids().bytes, 0u);
}

// When another body's searches begin, what the last body's searches kept is let go, and the next
// body's answers are those of a fresh start, whatever was searched before and at what precision.
TEST(SearchGrids, TheNextBodyGetsTheAnswersOfAFreshStart)
{
    Handle(Geom_Surface) s = creased(20);
    int body = -300;
    for (const Off &f : OFF_CASES) {
        const gp_Pnt q = off_point(s, f);
        kv::surface_searches_for(--body);
        const Answer fresh = on_crease(s, q, f.sv, f.within);
        EXPECT_EQ(fresh, library(s, q, 0, q, f.within / 2));
        // The last body searched the same surface at the whole searches' precision first.
        kv::surface_searches_for(--body);
        whole_search(s, 0.25, 0.75);
        kv::surface_searches_for(--body);
        EXPECT_EQ(on_crease(s, q, f.sv, f.within), fresh) << f.u << " " << f.v;
        EXPECT_EQ(grids().held, 1);
    }
    kv::surface_searches_for(-399);
}
