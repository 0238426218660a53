// Per-edge enquiries must not grow with the number of entities in the session (an import holds
// many bodies), sewing must stay near linear in the number of sheets, and a loop's crossing test
// pays little for curve pairs that lie apart.
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Faces of every edge of every block, with n blocks in the session.
void BM_EdgeFacesAcrossBlocks(benchmark::State &state)
{
    VKX_session_reset();
    std::vector<int32_t> edges;
    for (int i = 0; i < state.range(0); i++) {
        int32_t b = 0;
        VKX_make_block(1, 1, 1, &b);
        int n = 0;
        int32_t *e = nullptr;
        VK_BODY_ask_edges(b, &n, &e);
        edges.insert(edges.end(), e, e + n);
        VK_MEMORY_free(e);
    }
    for (auto _ : state) {
        for (int32_t e : edges) {
            int n = 0;
            int32_t *f = nullptr;
            VK_EDGE_ask_faces(e, &n, &f);
            VK_MEMORY_free(f);
        }
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(edges.size()));
}
BENCHMARK(BM_EdgeFacesAcrossBlocks)->RangeMultiplier(4)->Range(16, 1024)->Complexity();

// A mark, a tolerance change and a roll-back for each edge of the body, per iteration.
void mark_per_edge(benchmark::State &state, int32_t body)
{
    int n = 0;
    int32_t *edges = nullptr;
    VK_BODY_ask_edges(body, &n, &edges);
    for (auto _ : state) {
        for (int i = 0; i < n; i++) {
            int32_t mark = 0;
            VK_MARK_create(&mark);
            double needed = 0;
            VKX_tolerance_set(edges[i], 1e-6, &needed);
            VK_MARK_goto(mark);
            VK_MARK_delete(mark);
        }
    }
    VK_MEMORY_free(edges);
    VK_PARTITION_set_current(0);
    state.SetComplexityN(state.range(0));
}

// A mark, a change and a roll-back per edge of one body (the repair's per-edge marks) in its
// own partition, with n other bodies in the session: the cost must not grow with n.
void BM_MarkPerEdgeBesideOtherBodies(benchmark::State &state)
{
    VKX_session_reset();
    for (int i = 0; i < state.range(0); i++) {
        int32_t b = 0;
        VKX_make_block(1, 1, 1, &b);
    }
    int32_t part = 0, body = 0;
    VK_PARTITION_create(&part);
    VK_PARTITION_set_current(part);
    VKX_make_block(1, 2, 3, &body);
    mark_per_edge(state, body);
}
BENCHMARK(BM_MarkPerEdgeBesideOtherBodies)->RangeMultiplier(4)->Range(16, 1024)->Complexity();

// The same per-edge marks with the n other bodies in the body's own partition, as an import's
// part holds every body built so far: a mark costs what is changed after it, so this too must
// not grow with n.
void BM_MarkPerEdgeAmongBodiesOfItsPartition(benchmark::State &state)
{
    VKX_session_reset();
    int32_t part = 0, body = 0;
    VK_PARTITION_create(&part);
    VK_PARTITION_set_current(part);
    for (int i = 0; i < state.range(0); i++) {
        int32_t b = 0;
        VKX_make_block(1, 1, 1, &b);
    }
    VKX_make_block(1, 2, 3, &body);
    mark_per_edge(state, body);
}
BENCHMARK(BM_MarkPerEdgeAmongBodiesOfItsPartition)
    ->RangeMultiplier(4)
    ->Range(16, 1024)
    ->Complexity();

// A k x k grid of unit squares, each a sheet of its own, sewn into one sheet.
void BM_SewGrid(benchmark::State &state)
{
    const int k = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        VKX_session_reset();
        std::vector<int32_t> sheets;
        for (int i = 0; i < k; i++)
            for (int j = 0; j < k; j++) {
                VK_AXIS2_sf_t ax{};
                ax.location[0] = i;
                ax.location[1] = j;
                ax.axis[2] = 1;
                ax.ref_direction[0] = 1;
                int32_t pl = 0, sheet = 0;
                VK_PLANE_create(&ax, &pl);
                double u[2] = {0, 1}, v[2] = {0, 1};
                VKX_sheet_from_surface(pl, u, v, &sheet);
                sheets.push_back(sheet);
            }
        state.ResumeTiming();
        int ns = 0, nu = 0, ng = 0;
        VK_tag_t *s = nullptr, *un = nullptr;
        VK_sew_problem_group_t *g = nullptr;
        VK_BODY_sew_bodies(int(sheets.size()), sheets.data(), 1e-6, nullptr, &ns, &s, &nu, &un, &ng,
                           &g);
        for (int i = 0; i < ng; i++) VK_MEMORY_free(g[i].edges);
        VK_MEMORY_free(s);
        VK_MEMORY_free(un);
        VK_MEMORY_free(g);
    }
    state.SetComplexityN(int64_t(k) * k);
}
BENCHMARK(BM_SewGrid)->DenseRange(4, 16, 4)->Unit(benchmark::kMillisecond)->Complexity();

// Every pair of the curves of a parameter-plane loop intersected, as a loop repair's crossing
// test does: a polygon of n bowed degree-2 pieces round the unit circle, most pairs far apart.
void BM_IntersectLoopCurvePairs(benchmark::State &state)
{
    VKX_session_reset();
    const int n = int(state.range(0));
    std::vector<int32_t> curves;
    for (int i = 0; i < n; i++) {
        const double a0 = 6.283185307179586 * i / n, a1 = 6.283185307179586 * (i + 1) / n;
        const double am = (a0 + a1) / 2, r = 1.05;
        double poles[6] = {std::cos(a0),     std::sin(a0), r * std::cos(am),
                           r * std::sin(am), std::cos(a1), std::sin(a1)};
        double knots[2] = {0, 1};
        int mult[2] = {3, 3};
        VK_BCURVE_sf_t b{};
        b.degree = 2;
        b.n_vertices = 3;
        b.vertex_dim = 2;
        b.is_2d = 1;
        b.vertex = poles;
        b.n_knots = 2;
        b.knot = knots;
        b.knot_mult = mult;
        int32_t t = 0;
        VK_BCURVE_create(&b, &t);
        curves.push_back(t);
    }
    for (auto _ : state)
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++) {
                int k = 0;
                VK_intersect_t *hits = nullptr;
                VK_CURVE_intersect_curve(curves[i], curves[j], &k, &hits);
                benchmark::DoNotOptimize(k);
                if (hits) VK_MEMORY_free(hits);
            }
    state.SetComplexityN(n);
    state.SetItemsProcessed(int64_t(state.iterations()) * n * (n - 1) / 2);
}
BENCHMARK(BM_IntersectLoopCurvePairs)->RangeMultiplier(2)->Range(8, 64)->Complexity();

} // namespace

BENCHMARK_MAIN();
