// The sewing engine over k x k separate square sheets of 1 mm on one plane, as CAD sheet bodies
// of a millimetre part: touching squares sew into one sheet; squares 0.005 mm apart are too far
// to sew and near enough to be problem edges, which the engine tallies per sheet and probes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <vector>

#include "bench_cad.h"
#include "cadapi/qf.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"
#include "platsys/sm.h"
#include "sew.h"

namespace {

int32_t int_list(const std::vector<int32_t> &v)
{
    int32_t l = 0;
    VKX_list_create(VK_LIST_INT, &l);
    if (!v.empty()) VKX_list_put_ints(l, 0, (int)v.size(), v.data());
    return l;
}

// A one-face square sheet with its corner at (x, y) and side s (kernel units), normal +z.
int32_t square(double x, double y, double s)
{
    std::vector<int32_t> types, ids;
    int32_t children = 0;
    VKX_list_create(VK_LIST_TAG, &children);
    auto item = [&](int type, int id, const std::vector<int32_t> &kids) {
        types.push_back(type);
        ids.push_back(id);
        int32_t c = kids.empty() ? 0 : int_list(kids);
        VKX_list_put_ints(children, 0, 1, &c);
    };
    for (int i = 0; i < 4; i++) item(VK_CLASS_VERTEX, 1 + i, {});
    for (int i = 0; i < 4; i++) item(VK_CLASS_EDGE, 11 + i, {1 + i, 1 + (i + 1) % 4});
    item(VK_CLASS_LOOP, 31, {11, 12, 13, 14});
    item(VK_CLASS_FACE, 41, {31});
    item(VK_CLASS_SHELL, 51, {41});
    item(VK_CLASS_BODY, 61, {51});
    int32_t body = 0, created = 0;
    int st = 0, offending = 0;
    VKX_body_create_from_lists(VKX_BODY_SHEET, int_list(types), int_list(ids), children, &body,
                               &created, &st, &offending);
    if (st != VKX_TOPOL_OK) return 0;
    std::vector<int32_t> made(types.size());
    VKX_list_get_ints(created, 1, (int)made.size(), made.data());
    const double c[4][3] = {{x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}};
    for (int i = 0; i < 4; i++) {
        int32_t p = 0, l = 0;
        VK_POINT_create(c[i], &p);
        VKX_attach_geometry(made[i], p, 1);
        const double *a = c[i], *b = c[(i + 1) % 4];
        const double d[3] = {b[0] - a[0], b[1] - a[1], 0};
        VK_LINE_create(a, d, &l);
        VKX_attach_geometry(made[4 + i], l, 1);
    }
    VK_AXIS2_sf_t ax = {{x, y, 0}, {0, 0, 1}, {1, 0, 0}};
    int32_t plane = 0;
    VK_PLANE_create(&ax, &plane);
    VKX_attach_geometry(made[9], plane, 1);
    return body;
}

struct Cad {
    bool ok = false;
    Cad() { ok = benchgen::new_cad_part("sewing_bench"); }
};

// k x k squares of 1 mm, gap mm apart, as CAD sheets.
std::vector<tag_t> squares(int k, double gap)
{
    std::vector<tag_t> out;
    const double mm = 0.001;
    for (int j = 0; j < k; j++)
        for (int i = 0; i < k; i++) {
            tag_t object = 0;
            const int32_t body = square(i * (1 + gap) * mm, j * (1 + gap) * mm, mm);
            if (body && QF_KV_create_obj_from_kv_tag(body, &object) == 0) out.push_back(object);
        }
    return out;
}

void run(benchmark::State &state, double gap)
{
    static Cad cad;
    const int k = int(state.range(0));
    const sew_params params = {0.0001, 0.0001, 100.0, 4, 0};
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<tag_t> sheets = squares(k, gap);
        state.ResumeTiming();
        if (!cad.ok || (int)sheets.size() != k * k) {
            state.SkipWithError("no sheets");
            return;
        }
        sew_stats stats;
        int n_new = 0, n_kept = 0;
        int32_t *made = nullptr, *kept = nullptr;
        sew_list_of_sheets(k * k, sheets.data(), &params, nullptr, &n_new, &made, &n_kept, &kept,
                           &stats);
        state.PauseTiming();
        for (int i = 0; i < n_new; i++) QF_OBJ_delete_object(made[i]);
        for (int i = 0; i < n_kept; i++) QF_OBJ_delete_object(kept[i]);
        SM_free(made);
        SM_free(kept);
        state.ResumeTiming();
    }
    state.SetComplexityN(int64_t(k) * k);
    state.SetItemsProcessed(int64_t(state.iterations()) * k * k);
}

void BM_SewTouchingSquares(benchmark::State &state) { run(state, 0); }
void BM_SewSquaresWithGaps(benchmark::State &state) { run(state, 0.005); }

BENCHMARK(BM_SewTouchingSquares)
    ->Arg(32)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SewSquaresWithGaps)
    ->Arg(32)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

} // namespace

BENCHMARK_MAIN();
