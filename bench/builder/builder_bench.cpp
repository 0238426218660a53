// Speed of the CAD object builder: the time per record (or per member) must stay flat as the
// number of records grows.
//
//   Lines          kernel line records (2630), each a CAD line; 10k to 1M
//   BSplines       kernel B-curve records (2690) of 8 poles, order 4, each through the spline
//                  fix, smoothing and creation; 10k to 1M
//   RefSetMembers  one reference-set record (640) of 1k to 100k point members built before it
//   Instances      1k to 10k component records (630), each an instance of one existing part
//
// Every run builds its records afresh into a new empty work part; making the records and the
// part is outside the timing.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include "bench_session.h"
#include "bld_dispatch.h"
#include "bld_parts.h"
#include "cadapi/qf.h"
#include "wfi.h"
#include "wfi_types.h"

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
    long built = 0, expected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!fresh_part()) {
            state.SkipWithError("no work part");
            return;
        }
        std::vector<WFI_ENTITY *> records;
        records.reserve(n);
        make(records, n);
        expected += (long)records.size();
        state.ResumeTiming();
        for (WFI_ENTITY *e : records) {
            int tag = 0;
            om2000(e, &tag);
            built += tag > 0;
        }
    }
    if (expected == 0 || built < expected) state.SkipWithError("records were not built");
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

char *text(const char *s)
{
    char *out = nullptr;
    wfi901(s, &out);
    return out;
}

// Point records of the work part, built now (outside the timing), as members of a reference set.
void refset(std::vector<WFI_ENTITY *> &out, long n)
{
    WFI_ENTITY *set = record(WFI_TYPE_REFERENCE_SET);
    add<30>(set)->text = text("BODIES");
    *add<1>(set) = WFI_XYZ{0, 0, 0};
    for (long i = 0; i < n; i++) {
        WFI_ENTITY *p = record(WFI_TYPE_CAD_POINT);
        *add<1>(p) = WFI_XYZ{(double)(i % 1000), (double)(i / 1000), 0};
        int tag = 0;
        om2000(p, &tag);
        add<111>(set)->entity = p;
    }
    out.push_back(set);
}

// Component records placing one part file that exists on disk (made here once).
void instances(std::vector<WFI_ENTITY *> &out, long n)
{
    static const char *child = "/tmp/builder_bench_child.prt";
    tag_t work = QF_ASSEM_ask_work_part(), part = 0, point = 0;
    const double origin[3] = {0, 0, 0};
    if (QF_PART_new(child, QF_PART_METRIC, &part) != 0 || QF_CURVE_create_point(origin, &point) ||
        QF_PART_save() != 0 || QF_ASSEM_set_work_part(work) != 0)
        return;
    cleanupCompCntl();
    initCompCntl();
    addExistingComp(child);
    for (long i = 0; i < n; i++) {
        WFI_ENTITY *e = record(WFI_TYPE_COMPONENT);
        char name[32];
        snprintf(name, sizeof name, "inst_%ld", i);
        add<30>(e)->text = text(name);
        add<30>(e)->text = nullptr;
        add<30>(e)->text = text(child);
        *add<18>(e) = 1.0;
        *add<1>(e) = WFI_XYZ{(double)(i % 100) * 10, (double)(i / 100) * 10, 0};
        *add<16>(e) = WFI_MATRIX{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        *add<208>(e) = 1;
        out.push_back(e);
    }
}

void Lines(benchmark::State &state) { build(state, lines); }
void BSplines(benchmark::State &state) { build(state, bsplines); }

// One record whose work grows with n: the items are the members.
void RefSetMembers(benchmark::State &state)
{
    build(state, refset);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void Instances(benchmark::State &state) { build(state, instances); }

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
BENCHMARK(RefSetMembers)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(Instances)
    ->RangeMultiplier(10)
    ->Range(1000, 10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
