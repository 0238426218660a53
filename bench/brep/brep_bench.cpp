// Speed of the topology mappers on generated closed bodies of 1k to 100k faces (see
// body_text.h): the time per face must stay flat as the body grows.
//
//   FacetedBrep       faceted_brep of triangles bounded by poly loops (edge table, point table)
//   SurfaceModel      the same triangles as an open shell of a shell_based_surface_model
//   ManifoldBrep      manifold_solid_brep of quadrilateral faces bounded by edge loops
//   EdgeTable         the vertex-pair edge table alone, three pairs per triangle, refilled
//   EdgeTableGrowth   one filling of 3M edges beyond the room the table has so far
//   SmallBodyAfterLarge  a 1k-triangle body after the table once held a body of 1k to 1M faces
//
// Every run maps the body afresh into an empty neutral store; the store's reset, the design's
// fresh traversal and the reading of the file are outside the timing.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <map>
#include <memory>

#include "bench_session.h"
#include "body_text.h"
#include "brep.h"
#include "geo.h"
#include "geo_links.h"
#include "stepkit/stepkit.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"

namespace {

// The menu (options and messages) and a log that goes nowhere, once for the process.
using benchgen::session;

enum Body { FACETED, SHEET, MANIFOLD };

struct Loaded {
    stepkit::Design *design = nullptr;
    stepkit::Instance *top = nullptr;
    long faces = 0;
};

// One design per body kind and size, read once.
Loaded &loaded(Body kind, long faces)
{
    static std::map<std::pair<int, long>, Loaded> cache;
    Loaded &l = cache[{kind, faces}];
    if (l.design) return l;
    benchgen::Records r;
    uint32_t top = 0;
    if (kind == MANIFOLD) {
        int s = benchgen::side_for(faces, false);
        top = benchgen::manifold_brep(r, benchgen::Torus(s, s));
        l.faces = (long)s * s;
    } else {
        int s = benchgen::side_for(faces, true);
        benchgen::Torus t(s, s);
        top = kind == FACETED ? benchgen::faceted_brep(r, t) : benchgen::surface_model(r, t);
        l.faces = 2L * s * s;
    }
    std::string text = benchgen::p21(r.data(false));
    l.design = stepkit::Design::read_buffer(text.data(), text.size(), "bench.stp");
    if (l.design) l.top = l.design->find(top);
    return l;
}

// A fresh store and traversal, as at the start of a part's import.
void fresh(stepkit::Design *d)
{
    wfi001();
    wfi000();
    geo_links_reset();
    geo_links_use_own(true, WFI_PART_MAIN);
    reset_unit_state();
    d->make_current();
    d->begin_traversal();
    int largest = (int)d->largest_id();
    set_next_edge_number(largest + 1);
}

void run_mapper(benchmark::State &state, Body kind,
                int (*mapper)(stepkit::Instance *, double *, WFI_ENTITY **))
{
    if (!session().ok) {
        state.SkipWithError("no menu file or store");
        return;
    }
    Loaded &l = loaded(kind, state.range(0));
    if (!l.top) {
        state.SkipWithError("generated body not read");
        return;
    }
    double frame[12] = {};
    for (auto _ : state) {
        state.PauseTiming();
        fresh(l.design);
        state.ResumeTiming();
        WFI_ENTITY *body = nullptr;
        int status = mapper(l.top, frame, &body);
        benchmark::DoNotOptimize(body);
        if (status != 0 || !body) {
            state.SkipWithError("the mapper made no body");
            break;
        }
    }
    l.design->end_traversal();
    state.SetComplexityN(l.faces);
    state.counters["faces"] = (double)l.faces;
    state.counters["faces/s"] =
        benchmark::Counter((double)l.faces, benchmark::Counter::kIsIterationInvariantRate);
}

void FacetedBrep(benchmark::State &state) { run_mapper(state, FACETED, map_faceted_brep); }
void SurfaceModel(benchmark::State &state)
{
    run_mapper(state, SHEET, map_shell_based_surface_model);
}
void ManifoldBrep(benchmark::State &state) { run_mapper(state, MANIFOLD, map_manifold_solid_brep); }

// The three pairs of every triangle of an s x s torus grid, each pair met once each way round.
bool fill_edge_table(int s)
{
    auto id = [s](int i, int j) { return (uint32_t)(1 + ((i % s) * s + (j % s))); };
    reset_edge_table();
    set_next_edge_number(1 << 24);
    int n = 0, sign = 0;
    for (int i = 0; i < s; ++i)
        for (int j = 0; j < s; ++j) {
            find_or_add_edge(id(i, j), id(i + 1, j), &n, &sign);
            find_or_add_edge(id(i + 1, j), id(i + 1, j + 1), &n, &sign);
            find_or_add_edge(id(i + 1, j + 1), id(i, j), &n, &sign);
            find_or_add_edge(id(i, j), id(i + 1, j + 1), &n, &sign);
            find_or_add_edge(id(i + 1, j + 1), id(i, j + 1), &n, &sign);
            find_or_add_edge(id(i, j + 1), id(i, j), &n, &sign);
        }
    benchmark::DoNotOptimize(n);
    return edge_table_count() == 3 * s * s;
}

// The edge table alone, refilled: after the first run the table keeps its room.
void EdgeTable(benchmark::State &state)
{
    int s = benchgen::side_for(state.range(0), true);
    for (auto _ : state)
        if (!fill_edge_table(s)) {
            state.SkipWithError("edge table count wrong");
            break;
        }
    state.SetComplexityN(2L * s * s);
    state.counters["faces"] = 2.0 * s * s;
}

// One filling of 2M triangles (3M edges) beyond the room the table has so far (that of the runs
// before it, at most 150k edges): the cost of growing the table. EdgeTable/2000000, run after it
// on the room it left, is the same filling without the growth.
void EdgeTableGrowth(benchmark::State &state)
{
    int s = benchgen::side_for(state.range(0), true);
    for (auto _ : state)
        if (!fill_edge_table(s)) state.SkipWithError("edge table count wrong");
    state.counters["edges"] = 3.0 * s * s;
}

// A small body (1k triangles) after the table once held a body of the argument's size: the cost
// of each small body must not depend on the largest body met before it.
void SmallBodyAfterLarge(benchmark::State &state)
{
    fill_edge_table(benchgen::side_for(state.range(0), true));
    int small = benchgen::side_for(1000, true);
    for (auto _ : state)
        if (!fill_edge_table(small)) {
            state.SkipWithError("edge table count wrong");
            break;
        }
    state.SetComplexityN(state.range(0));
    state.counters["large_faces"] = (double)state.range(0);
}

#define SIZES                                                                                      \
    RangeMultiplier(10)                                                                            \
        ->Range(1000, 100000)                                                                      \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Complexity(benchmark::oN)
BENCHMARK(FacetedBrep)->SIZES;
BENCHMARK(SurfaceModel)->SIZES;
BENCHMARK(ManifoldBrep)->SIZES;
BENCHMARK(EdgeTable)->SIZES;
BENCHMARK(EdgeTableGrowth)->Arg(2000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(EdgeTable)->Arg(2000000)->Unit(benchmark::kMillisecond);
BENCHMARK(SmallBodyAfterLarge)->SIZES->Arg(1000000);

} // namespace

BENCHMARK_MAIN();
