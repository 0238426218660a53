// Reading one body of k x k square plane faces (a grid sheet made from topology lists) into its
// record 700 and body record 2530: every face, loop, fin, edge and vertex listed with its
// geometry record. The time per face should not grow with the body.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <vector>

#include "bench_cad.h"
#include "cadapi/qf.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"
#include "zqi_bodies.h"
#include "zqi_switches.h"

namespace {

// Builds a k x k sheet body in the kernel from topology lists, wraps it as a CAD object and times
// how long zqi0700 takes to read it. grid_sheet works in two passes: it first lists the topology
// under ids of its own, then uses those ids to find the entities the kernel made and attach their
// geometry. BM_ReadGridSheet sets up the part before it builds the body, and builds the body once
// for all timed reads. The times of the four sizes are fitted to a linear law in the number of
// faces.
int32_t int_list(const std::vector<int32_t> &v)
{
    int32_t l = 0;
    VKX_list_create(VK_LIST_INT, &l);
    if (!v.empty()) VKX_list_put_ints(l, 0, (int)v.size(), v.data());
    return l;
}

// A sheet of k x k unit squares on one plane, each face bounded by four line edges.
int32_t grid_sheet(int k)
{
    std::vector<int32_t> types, ids;
    int32_t children = 0;
    VKX_list_create(VK_LIST_TAG, &children);
    int next = 1;
    // Each call adds one entry to types, one to ids and one to children, with 0 standing for an
    // item without kids. Ids run from 1 in call order, so kids must be listed before the item that
    // names them, and at() can later turn an id into an index.
    auto item = [&](int type, const std::vector<int32_t> &kids) {
        types.push_back(type);
        ids.push_back(next);
        int32_t c = kids.empty() ? 0 : int_list(kids);
        VKX_list_put_ints(children, 0, 1, &c);
        return next++;
    };
    const int nv = (k + 1) * (k + 1);
    std::vector<int> vertex(nv), horizontal(k * (k + 1)), vertical(k * (k + 1));
    for (int i = 0; i < nv; i++) vertex[i] = item(VK_CLASS_VERTEX, {});
    auto v = [&](int i, int j) { return vertex[j * (k + 1) + i]; };
    for (int j = 0; j <= k; j++)
        for (int i = 0; i < k; i++)
            horizontal[j * k + i] = item(VK_CLASS_EDGE, {v(i, j), v(i + 1, j)});
    for (int i = 0; i <= k; i++)
        for (int j = 0; j < k; j++)
            vertical[i * k + j] = item(VK_CLASS_EDGE, {v(i, j), v(i, j + 1)});
    std::vector<int32_t> faces;
    for (int j = 0; j < k; j++)
        for (int i = 0; i < k; i++) {
            // Runs counter-clockwise: bottom, right, top, left. Edges were made pointing towards
            // +x and +y, so the top and left ones are walked backwards and carry a negative id.
            int loop = item(VK_CLASS_LOOP, {horizontal[j * k + i], vertical[(i + 1) * k + j],
                                            -horizontal[(j + 1) * k + i], -vertical[i * k + j]});
            faces.push_back(item(VK_CLASS_FACE, {loop}));
        }
    int shell = item(VK_CLASS_SHELL, faces);
    item(VK_CLASS_BODY, {shell});
    int32_t body = 0, created = 0;
    int state = 0, offending = 0;
    VKX_body_create_from_lists(VKX_BODY_SHEET, int_list(types), int_list(ids), children, &body,
                               &created, &state, &offending);
    if (state != VKX_TOPOL_OK) return 0;
    VK_AXIS2_sf_t ax = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    int32_t plane = 0;
    VK_PLANE_create(&ax, &plane);
    std::vector<int32_t> made(types.size());
    VKX_list_get_ints(created, 1, (int)made.size(), made.data());
    // Ids start at 1 and made at 0, so id 1 is made[0].
    auto at = [&](int id) { return made[id - 1]; };
    for (int i = 0; i < nv; i++) {
        // Undoes the index used by v(i, j): with k = 2, vertex 5 gives 5 % 3 = 2 and 5 / 3 = 1,
        // the point (2, 1, 0).
        const double p[3] = {double(i % (k + 1)), double(i / (k + 1)), 0};
        int32_t pt = 0;
        VK_POINT_create(p, &pt);
        VKX_attach_geometry(at(vertex[i]), pt, 1);
    }
    for (int j = 0; j <= k; j++)
        for (int i = 0; i < k; i++) {
            const double p[3] = {double(i), double(j), 0}, d[3] = {1, 0, 0};
            int32_t l = 0;
            VK_LINE_create(p, d, &l);
            VKX_attach_geometry(at(horizontal[j * k + i]), l, 1);
        }
    for (int i = 0; i <= k; i++)
        for (int j = 0; j < k; j++) {
            const double p[3] = {double(i), double(j), 0}, d[3] = {0, 1, 0};
            int32_t l = 0;
            VK_LINE_create(p, d, &l);
            VKX_attach_geometry(at(vertical[i * k + j]), l, 1);
        }
    for (int32_t f : faces) VKX_attach_geometry(at(f), plane, 1);
    return body;
}

struct Cad {
    bool ok = false;
    Cad()
    {
        ok = benchgen::new_cad_part("reader_bench");
        if (!ok) return;
        enable_sheets_to_brep();
        enable_solid_info();
        enable_kv_bspline_in_zq_form();
    }
};

void BM_ReadGridSheet(benchmark::State &state)
{
    static Cad cad;
    const int k = int(state.range(0));
    int32_t body = grid_sheet(k), object = 0;
    if (!cad.ok || !body || QF_KV_create_obj_from_kv_tag(body, &object) != 0) {
        state.SkipWithError("no grid sheet");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        wfi001();
        wfi000();
        state.ResumeTiming();
        WFI_ENTITY *rec = nullptr;
        zqi0700(object, 0, WFI_PART_EXPORT, &rec);
        benchmark::DoNotOptimize(rec);
    }
    // N is the number of faces, not k, so the linear fit checks the cost per face.
    state.SetComplexityN(int64_t(k) * k);
    state.SetItemsProcessed(int64_t(state.iterations()) * k * k);
}
BENCHMARK(BM_ReadGridSheet)
    ->Arg(32)
    ->Arg(100)
    ->Arg(174)
    ->Arg(316)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
