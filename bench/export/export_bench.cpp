// Speed of the export walk over neutral part 1 holding 10k to 1M CAD point and line records
// (every second one a line), each noted with its CAD source as the reader leaves it: each record
// dispatched through the exporter table, written into the current design, cached and filed
// under the part's node "none".
//
//   ExportWalk   run_export over the part; a fresh store, design and part file each run
//
// Time per record must stay flat as the part grows.
#include <benchmark/benchmark.h>

#include "bench_session.h"
#include "exp_driver.h"
#include "geo.h"
#include "ps_structure.h"
#include "stepkit/stepkit.h"
#include "wfi_types.h"

namespace {

using benchgen::session;

template <int ID> typename wfi_layout<ID>::element *add_element(WFI_ENTITY *e, int n)
{
    wfi300(e, WFI_DESC(ID), n);
    typename wfi_layout<ID>::element *p = nullptr;
    wfi_element<ID>(e, 1, &p);
    return p;
}

// A fresh store with n records in part 1, a new current design and the part file of part 1.
stepkit::Design *prepare(long n)
{
    wfi001();
    wfi000();
    for (long i = 0; i < n; ++i) {
        WFI_ENTITY *e = nullptr;
        bool line = i % 2 == 1;
        wfi200(line ? WFI_TYPE_CAD_LINE : WFI_TYPE_CAD_POINT, &e);
        WFI_XYZ *p = add_element<1>(e, line ? 2 : 1);
        p[0] = WFI_XYZ{(double)i, 0, 0};
        if (line) p[1] = WFI_XYZ{(double)i, 1, 0};
        wfi264((int)i + 1, line ? 3 : 2, 0, e); // the CAD object read, as the reader notes it
        wfi115(WFI_PART_EXPORT, e);
    }
    stepkit::Design *d = stepkit::Design::new_design("bench_export");
    free_part_lists();
    create_part_lists();
    set_current_node_name("none");
    part_file_list->append(PartFile::create("bench", WFI_PART_EXPORT, nullptr));
    double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    set_default_placement(copy_axis2_placement_3d_frame(identity));
    return d;
}

void ExportWalk(benchmark::State &state)
{
    if (!session().ok) {
        state.SkipWithError("no menu file");
        return;
    }
    long n = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        stepkit::Design *d = prepare(n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(run_export(nullptr));
        state.PauseTiming();
        stepkit::Design::destroy(d);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetComplexityN(n);
}
BENCHMARK(ExportWalk)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
