// Speed of the CAD object builder on curve records: the time per record must stay flat as the
// number of records grows from 10k to 1M.
//
//   Lines     kernel line records (2630), each a CAD line
//   BSplines  kernel B-curve records (2690) of 8 poles, order 4, each through the spline fix,
//             smoothing and creation
//
// Every run builds its records afresh into a new empty work part; making the records and the
// part is outside the timing.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include "bench_session.h"
#include "bld_dispatch.h"
#include "cadapi/qf.h"
#include "wfi.h"

namespace {

using benchgen::session;

// A fresh store and a new empty work part.
bool fresh_part()
{
    static int n = 0;
    wfi001();
    wfi000();
    QF_PART_close_all();
    char name[64];
    snprintf(name, sizeof name, "/tmp/builder_bench_%d", n++);
    tag_t part = 0;
    return QF_PART_new(name, QF_PART_METRIC, &part) == 0;
}

WFI_ENTITY *record(int type)
{
    WFI_ENTITY *e = nullptr;
    wfi200(type, &e);
    wfi115(WFI_PART_MAIN, e);
    return e;
}

template <int ID> typename wfi_layout<ID>::element *add(WFI_ENTITY *e)
{
    void *p = nullptr;
    wfi_create_record_of_type(e, WFI_DESC(ID), &p);
    return static_cast<typename wfi_layout<ID>::element *>(p);
}

// Pooled copy of n doubles.
double *pooled(const double *v, int n)
{
    void *mem = nullptr;
    wfi005((int)(sizeof(double) * n), &mem);
    for (int i = 0; i < n; i++) static_cast<double *>(mem)[i] = v[i];
    return static_cast<double *>(mem);
}

void lines(std::vector<WFI_ENTITY *> &out, long n)
{
    for (long i = 0; i < n; i++) {
        WFI_ENTITY *e = record(2630);
        WFI_LINE *l = add<2630>(e);
        double y = (double)(i % 1000), z = (double)(i / 1000);
        l->start = WFI_XYZ{0, y, z};
        l->end = WFI_XYZ{10, y, z};
        l->direction = WFI_XYZ{1, 0, 0};
        out.push_back(e);
    }
}

void bsplines(std::vector<WFI_ENTITY *> &out, long n)
{
    const double knots[12] = {0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1, 1};
    for (long i = 0; i < n; i++) {
        WFI_ENTITY *e = record(2690);
        WFI_BCURVE *b = add<2690>(e);
        double poles[24];
        for (int k = 0; k < 8; k++) {
            poles[3 * k] = k;
            poles[3 * k + 1] = (k % 2 ? 1.0 : 0.0) + (double)(i % 1000);
            poles[3 * k + 2] = (double)(i / 1000);
        }
        b->dimension = 3;
        b->order = 4;
        b->poles_count = 8;
        b->poles = pooled(poles, 24);
        b->knots = pooled(knots, 12);
        out.push_back(e);
    }
}

void build(benchmark::State &state, void (*make)(std::vector<WFI_ENTITY *> &, long))
{
    if (!session().ok || QF_initialize() != 0) {
        state.SkipWithError("no session");
        return;
    }
    const long n = state.range(0);
    long built = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!fresh_part()) {
            state.SkipWithError("no work part");
            return;
        }
        std::vector<WFI_ENTITY *> records;
        records.reserve(n);
        make(records, n);
        state.ResumeTiming();
        for (WFI_ENTITY *e : records) {
            int tag = 0;
            om2000(e, &tag);
            built += tag > 0;
        }
    }
    if (built < n) state.SkipWithError("records were not built");
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

void Lines(benchmark::State &state) { build(state, lines); }
void BSplines(benchmark::State &state) { build(state, bsplines); }

BENCHMARK(Lines)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BSplines)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
