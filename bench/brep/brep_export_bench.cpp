// Speed of the body export on generated solid records of 1k to 100k faces: a closed torus of
// n x n quadrilateral plane faces (n^2 vertices, 2 n^2 line edges) in the export form the CAD
// part reader writes, written as one manifold_solid_brep. The time per face must stay flat as
// the body grows (labels are found through the topology copy's index, edges and vertices
// through the label-instance pairs).
//
//   build/bin/brep_export_bench [--benchmark_filter=...]
//
// The records are made once per size; each run writes into a fresh design, made and deleted
// outside the timing.
#include <benchmark/benchmark.h>

#include <math.h>

#include <map>
#include <vector>

#include "bench_session.h"
#include "brep.h"
#include "brep_export.h"
#include "stepkit/stepkit.h"
#include "wfi_types.h"

namespace {

using benchgen::session;

template <int ID> typename wfi_layout<ID>::element *add(WFI_ENTITY *e)
{
    typename wfi_layout<ID>::element *p = nullptr;
    wfi300(e, WFI_DESC(ID), 1);
    int n = 0;
    wfi305(e, WFI_DESC(ID), &n);
    wfi_element<ID>(e, n, &p);
    return p;
}

WFI_ENTITY *record(int type)
{
    WFI_ENTITY *e = nullptr;
    wfi200(type, &e);
    return e;
}

WFI_LIST *list_of(std::initializer_list<WFI_VALUE> values)
{
    WFI_LIST *l = nullptr;
    wfi800(&l);
    for (WFI_VALUE v : values) wfi811(l, v);
    return l;
}

struct Torus {
    int n;
    double x(int i, int j, int k) const
    {
        double u = 2 * M_PI * i / n, v = 2 * M_PI * j / n;
        double r = 10 + 3 * cos(v);
        return k == 0 ? r * cos(u) : k == 1 ? r * sin(u) : 3 * sin(v);
    }
};

// The solid record of the torus: items grouped kind by kind, labels from 1.
WFI_ENTITY *make_torus_solid(int n)
{
    Torus t{n};
    WFI_LIST *kinds = nullptr, *labels = nullptr, *children = nullptr, *entities = nullptr;
    wfi800(&kinds), wfi800(&labels), wfi800(&children), wfi800(&entities);
    auto item = [&](int kind, int label, WFI_LIST *c, WFI_VALUE e) {
        wfi811(kinds, kind), wfi811(labels, label), wfi811(children, (WFI_VALUE)c);
        wfi811(entities, e);
    };
    long nn = (long)n * n;
    // Labels: vertex (i, j) 1 + v, edges along i and j, fins, loops, faces, shell, body.
    auto vertex = [&](int i, int j) { return 1 + (int)(((i + n) % n) * (long)n + (j + n) % n); };
    auto edge_i = [&](int i, int j) { return (int)(1 + nn + ((i % n) * (long)n + j % n)); };
    auto edge_j = [&](int i, int j) { return (int)(1 + 2 * nn + ((i % n) * (long)n + j % n)); };
    int fin0 = (int)(1 + 3 * nn), loop0 = (int)(fin0 + 4 * nn), face0 = (int)(loop0 + nn);
    int shell = (int)(face0 + nn), body = shell + 1;
    auto point = [&](int i, int j) {
        WFI_ENTITY *p = record(WFI_TYPE_KV_POINT);
        add<WFI_TYPE_KV_POINT>(p)->position = WFI_XYZ{t.x(i, j, 0), t.x(i, j, 1), t.x(i, j, 2)};
        return p;
    };
    auto line = [&](int i0, int j0, int i1, int j1) {
        WFI_ENTITY *l = record(WFI_TYPE_KV_LINE);
        WFI_LINE *g = add<WFI_TYPE_KV_LINE>(l);
        g->start = WFI_XYZ{t.x(i0, j0, 0), t.x(i0, j0, 1), t.x(i0, j0, 2)};
        g->end = WFI_XYZ{t.x(i1, j1, 0), t.x(i1, j1, 1), t.x(i1, j1, 2)};
        g->direction = WFI_XYZ{g->end.x - g->start.x, g->end.y - g->start.y, g->end.z - g->start.z};
        g->bounded = 1;
        return l;
    };
    WFI_LIST *faces = list_of({});
    item(BREP_BODY, body, list_of({shell}), 0);
    item(BREP_SHELL, shell, faces, 0);
    for (long f = 0; f < nn; ++f) {
        int i = (int)(f / n), j = (int)(f % n);
        WFI_ENTITY *plane = record(WFI_TYPE_KV_PLANE);
        WFI_PLANE *p = add<WFI_TYPE_KV_PLANE>(plane);
        p->origin = WFI_XYZ{t.x(i, j, 0), t.x(i, j, 1), t.x(i, j, 2)};
        p->normal = WFI_XYZ{0, 0, 1};
        p->x_direction = WFI_XYZ{1, 0, 0};
        p->y_direction = WFI_XYZ{0, 1, 0};
        wfi811(faces, face0 + f);
        item(BREP_FACE, (int)(face0 + f), list_of({loop0 + f}), (WFI_VALUE)plane);
    }
    for (long f = 0; f < nn; ++f)
        item(BREP_LOOP, (int)(loop0 + f),
             list_of({fin0 + 4 * f, fin0 + 4 * f + 1, fin0 + 4 * f + 2, fin0 + 4 * f + 3}), 5402);
    for (long f = 0; f < nn; ++f) {
        int i = (int)(f / n), j = (int)(f % n);
        int e[4] = {edge_i(i, j), edge_j(i + 1, j), -edge_i(i, j + 1), -edge_j(i, j)};
        for (int k = 0; k < 4; ++k) item(BREP_FIN, (int)(fin0 + 4 * f + k), list_of({e[k]}), 0);
    }
    for (long f = 0; f < nn; ++f) {
        int i = (int)(f / n), j = (int)(f % n);
        item(BREP_EDGE, edge_i(i, j), list_of({vertex(i, j), vertex(i + 1, j)}),
             (WFI_VALUE)line(i, j, i + 1, j));
    }
    for (long f = 0; f < nn; ++f) {
        int i = (int)(f / n), j = (int)(f % n);
        item(BREP_EDGE, edge_j(i, j), list_of({vertex(i, j), vertex(i, j + 1)}),
             (WFI_VALUE)line(i, j, i, j + 1));
    }
    for (long v = 0; v < nn; ++v)
        item(BREP_VERTEX, (int)(1 + v), nullptr, (WFI_VALUE)point((int)(v / n), (int)(v % n)));

    WFI_ENTITY *brep = record(WFI_TYPE_BREP_BODY);
    WFI_TOPO_LISTS *lists = add<127>(brep);
    *lists = WFI_TOPO_LISTS{kinds, labels, children, entities, BREP_KIND_SOLID};
    WFI_ENTITY *solid = record(WFI_TYPE_SOLID);
    add<150>(solid)->entity = brep;
    return solid;
}

WFI_ENTITY *solid_of(int n)
{
    static std::map<int, WFI_ENTITY *> made;
    WFI_ENTITY *&s = made[n];
    if (!s) s = make_torus_solid(n);
    return s;
}

void BodyExport(benchmark::State &state)
{
    if (!session().ok) {
        state.SkipWithError("no menu file");
        return;
    }
    int n = (int)llround(sqrt((double)state.range(0)));
    WFI_ENTITY *solid = solid_of(n);
    double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (auto _ : state) {
        state.PauseTiming();
        stepkit::Design *d = stepkit::Design::new_design("bench");
        state.ResumeTiming();
        stepkit::Instance *out = nullptr;
        export_body(solid, 0, 0, identity, 2, &out);
        benchmark::DoNotOptimize(out);
        state.PauseTiming();
        stepkit::Design::destroy(d);
        state.ResumeTiming();
    }
    state.SetComplexityN((int64_t)n * n);
    state.counters["per_face"] = benchmark::Counter(
        (double)n * n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BodyExport)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
