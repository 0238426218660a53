// Speed of the reader road: the time per object of im1200 (masks, conversion, tag table,
// attributes, report) must stay flat as the part grows.
//
//   Points      a part of 1k to 100k points, each read into a record 20
//   Mixed       a part of 1k to 100k objects, points and lines in turn, every tenth named and
//               carrying a string attribute
//   NotRead     a part of 1k to 100k reference sets of one point, which have no reader in this
//               build: each is counted not read
//
// Every run reads a fresh neutral store; making the part is outside the timing.
#include <benchmark/benchmark.h>

#include <stdio.h>

#include <string>

#include "bench_session.h"
#include "cadapi/qf.h"
#include "wfi.h"
#include "xlfui_runstate.h"
#include "zqi_entity.h"
#include "zqi_road.h"
#include "zqi_switches.h"

namespace {

using benchgen::session;

enum Kind { POINTS, MIXED, REFSETS };

// A new work part holding n objects of the kind.
bool make_part(Kind kind, long n)
{
    static int serial = 0;
    QF_PART_close_all();
    char name[64];
    snprintf(name, sizeof name, "/tmp/reader_bench_%d", serial++);
    tag_t part = 0;
    if (QF_PART_new(name, QF_PART_METRIC, &part) != 0) return false;
    tag_t member = 0;
    double origin[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (kind == REFSETS && QF_CURVE_create_point(origin, &member) != 0) return false;
    for (long i = 0; i < n; ++i) {
        double p[3] = {(double)i, 0, 0}, q[3] = {(double)i, 1, 0};
        tag_t t = 0;
        if (kind == REFSETS) {
            std::string name = "R" + std::to_string(i);
            if (QF_ASSEM_create_ref_set(name.c_str(), origin, m, &member, 1, &t) != 0) return false;
        } else if (kind == MIXED && i % 2) {
            QF_CURVE_line_t l = {{p[0], p[1], p[2]}, {q[0], q[1], q[2]}};
            if (QF_CURVE_create_line(&l, &t) != 0) return false;
        } else if (QF_CURVE_create_point(p, &t) != 0) {
            return false;
        }
        if (kind == MIXED && i % 10 == 0) {
            std::string label = "OBJ" + std::to_string(i);
            QF_OBJ_set_name(t, label.c_str());
            QF_ATTR_value_t v{};
            v.type = QF_ATTR_string;
            v.title = "NOTE";
            v.value.string = label.c_str();
            QF_ATTR_assign(t, v);
        }
    }
    return true;
}

void read_part(benchmark::State &state, Kind kind)
{
    if (!session().ok || QF_initialize() != 0) {
        state.SkipWithError("no session");
        return;
    }
    XLF_set_ex_name("step203zq");
    const long n = state.range(0);
    if (!make_part(kind, n)) {
        state.SkipWithError("no part");
        return;
    }
    int counted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        wfi001();
        wfi000();
        zqi_set_default_behavior();
        enable_wireframe();
        XLF_set_set_level(1);
        resetZQErrorCount();
        state.ResumeTiming();
        im1200(1, "bench.prt");
        state.PauseTiming();
        counted = kind == REFSETS ? zqi_ask_not_read_count(64)
                                  : zqi_ask_read_count(2) + zqi_ask_read_count(3);
        free_hash_server();
        state.ResumeTiming();
    }
    if (counted < n) state.SkipWithError("objects were not read or counted");
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}

void Points(benchmark::State &state) { read_part(state, POINTS); }
void Mixed(benchmark::State &state) { read_part(state, MIXED); }
void NotRead(benchmark::State &state) { read_part(state, REFSETS); }

} // namespace

BENCHMARK(Points)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Mixed)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(NotRead)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
