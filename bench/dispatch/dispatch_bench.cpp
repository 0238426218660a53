// Speed of the entity dispatch over a generated AP203 file (body_text.h: one part holding a
// manifold solid and a faceted solid on tori, with its product structure) of 10k to 500k
// instances, written top-down (the product and the solids first, the points last: the families
// named top_down) or bottom-up (bottom_up).
// The file is written once per size into this benchmark's build folder and read from there.
//
//   CountInstances   the walk that marks and counts every instance on its table row
//   GeometryPass     the geometry pass through the real mappers: walk, dispatch, the part's
//                    instance map filled; a fresh neutral store each run
//   ProductDataPass  the product-data pass walk over the same design (geometry is dispatched and
//                    marked without mappers, the product structure taken by its mappers)
//   ProductDataPassAssembly
//                    the product-data pass over a generated assembly of 1k to 10k products
//                    (assembly_text.h) with the real mappers: the set-up of the pass (usage
//                    entries and their occurrence records, the assignment lists) and the walk;
//                    passes 0 and 1 run before the timing, on a fresh store each run
//   MapLookup        every instance looked up in the instance map the geometry pass filled
//   InstanceMapFill  a flat file of 250k to 2M points, every one paired in the instance map by a
//                    mapper that stands in for the point mapper: the map's growth alone
//   LabelPairs       250k to 4M label-instance pairs of the body export added, then looked up,
//                    into a list grown from nothing (fresh) or one that kept its room (kept_room)
//
// Time per instance must stay flat as the file grows.
#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>

#include "assembly_text.h"
#include "asm_import.h"
#include "bench_session.h"
#include "body_text.h"
#include "brep.h"
#include "dispatch.h"
#include "geo.h"
#include "geo_links.h"
#include "opt_flags.h"
#include "pl_links.h"
#include "ps_structure.h"
#include "stepkit/stepkit.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "zqi_switches.h"

namespace {

using benchgen::session;

struct Loaded {
    stepkit::Design *design = nullptr;
    size_t instances = 0;
};

// The design of a size and order, generated into the build folder and read once.
Loaded &loaded(long instances, bool top_down)
{
    static std::map<std::pair<long, bool>, Loaded> cache;
    Loaded &l = cache[{instances, top_down}];
    if (l.design) return l;
    std::string path = std::string(BENCH_DIR) + "/torus_" + std::to_string(instances) +
                       (top_down ? "_top_down" : "_bottom_up") + ".stp";
    if (FILE *f = fopen(path.c_str(), "rb")) {
        fclose(f);
    } else {
        std::string text = benchgen::ap203_file(instances, top_down);
        std::string partial = path + ".part";
        FILE *out = fopen(partial.c_str(), "wb");
        if (!out) return l;
        bool written = fwrite(text.data(), 1, text.size(), out) == text.size();
        written = fclose(out) == 0 && written;
        if (!written || rename(partial.c_str(), path.c_str()) != 0) {
            remove(partial.c_str());
            return l;
        }
    }
    stepkit::ReadReport report;
    l.design = stepkit::Design::read(path.c_str(), &report);
    if (l.design) {
        stepkit::Cursor c = l.design->instances();
        c.rewind();
        while (c.next()) ++l.instances;
    }
    return l;
}

// The run's set-up before a pass: every module, the product data, a fresh store with one part
// and its instance map, the links through the dispatch.
void fresh(stepkit::Design *d)
{
    wfi001();
    wfi000();
    geo_links_reset();
    geo_links_use_own(false, WFI_PART_MAIN);
    reset_unit_state();
    reset_entity_counts();
    enable_solids_to_brep();
    enable_surface();
    enable_wireframe();
    set_product_data_flag();
    d->make_current();
    set_next_edge_number((int)d->largest_id() + 1);
    alloc_part_instance_maps(1);
    set_current_part(WFI_PART_MAIN, nullptr);
}

Loaded *prepare(benchmark::State &state, bool top_down)
{
    if (!session().ok) {
        state.SkipWithError("no menu file or store");
        return nullptr;
    }
    Loaded &l = loaded(state.range(0), top_down);
    if (!l.design) {
        state.SkipWithError("generated file not written or read");
        return nullptr;
    }
    return &l;
}

void report(benchmark::State &state, const Loaded &l)
{
    state.SetComplexityN((int64_t)l.instances);
    state.counters["instances"] = (double)l.instances;
    state.counters["inst/s"] =
        benchmark::Counter((double)l.instances, benchmark::Counter::kIsIterationInvariantRate);
}

void CountInstances(benchmark::State &state, bool top_down)
{
    Loaded *l = prepare(state, top_down);
    if (!l) return;
    l->design->make_current();
    for (auto _ : state) {
        reset_entity_counts();
        count_step_instances();
    }
    int row = 0, total = 0;
    const char *name = nullptr;
    for (int n; (n = next_counted_entity_type(&row, &name)) != 0; ++row) total += n;
    state.counters["counted"] = total;
    report(state, *l);
}

// A pass of the dispatch over the whole design, from a fresh store each run.
void run_pass(benchmark::State &state, bool top_down, void (*set_pass)(void))
{
    Loaded *l = prepare(state, top_down);
    if (!l) return;
    for (auto _ : state) {
        state.PauseTiming();
        fresh(l->design);
        set_pass();
        state.ResumeTiming();
        map_all_step_instances();
    }
    state.counters["mapped"] = current_instance_map_count();
    set_pass_assembly();
    report(state, *l);
}

void GeometryPass(benchmark::State &state, bool top_down)
{
    run_pass(state, top_down, set_pass_geometry);
}
void ProductDataPass(benchmark::State &state, bool top_down)
{
    run_pass(state, top_down, set_pass_product_data);
}

void MapLookup(benchmark::State &state, bool top_down)
{
    Loaded *l = prepare(state, top_down);
    if (!l) return;
    fresh(l->design);
    set_pass_geometry();
    map_all_step_instances();
    set_pass_assembly();
    int found = 0;
    for (auto _ : state) {
        found = 0;
        stepkit::Cursor c = l->design->instances();
        c.rewind();
        while (stepkit::Instance *i = c.next()) {
            WFI_ENTITY *e = nullptr;
            found += lookup_mapped_instance(i, &e);
            benchmark::DoNotOptimize(e);
        }
    }
    state.counters["found"] = found;
    report(state, *l);
}

// A flat design of n cartesian points, read once.
stepkit::Design *points_design(long n)
{
    static std::map<long, stepkit::Design *> cache;
    stepkit::Design *&d = cache[n];
    if (d) return d;
    benchgen::Records r;
    for (long k = 0; k < n; ++k) {
        double p[3] = {(double)(k % 1000), (double)(k / 1000), 0.0};
        r.point(p);
    }
    std::string text = benchgen::p21(r.data(false));
    d = stepkit::Design::read_buffer(text.data(), text.size(), "points.stp");
    return d;
}

// One record that stands for every point, so that the run measures the dispatch and the
// instance map rather than the point mapper.
WFI_ENTITY *shared_record = nullptr;
int shared_record_mapper(stepkit::Instance *instance, double *, WFI_ENTITY **out)
{
    instance->mark();
    *out = shared_record;
    return 0;
}

// The geometry pass over n points with every point paired in the part's instance map: the
// map's growth as it is filled.
void InstanceMapFill(benchmark::State &state)
{
    if (!session().ok) {
        state.SkipWithError("no menu file or store");
        return;
    }
    stepkit::Design *d = points_design(state.range(0));
    step_entity_map *row = find_step_entity_row("cartesian_point");
    if (!d || !row) {
        state.SkipWithError("no design or no cartesian_point row");
        return;
    }
    step_mapper own = row->mapper[1];
    row->mapper[1] = shared_record_mapper;
    for (auto _ : state) {
        state.PauseTiming();
        fresh(d);
        set_pass_geometry();
        shared_record = nullptr;
        wfi200(2620, &shared_record);
        wfi115(WFI_PART_MAIN, shared_record);
        state.ResumeTiming();
        map_all_step_instances();
        if (current_instance_map_count() != state.range(0)) {
            state.SkipWithError("not every point paired");
            break;
        }
    }
    row->mapper[1] = own;
    set_pass_assembly();
    state.SetComplexityN(state.range(0));
    state.counters["pairs"] = current_instance_map_count();
}
BENCHMARK(InstanceMapFill)
    ->RangeMultiplier(2)
    ->Range(250000, 2000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The label-instance pairs of the body export: n labels added to the list, then each looked up.
// fresh: the list emptied with its room given back (reset_pair_list), so every run grows it
// from nothing; kept_room: emptied keeping its room (clear_pair_count), the room made before the
// timing. The difference is the cost of the list's growth.
void LabelPairs(benchmark::State &state, bool fresh_room)
{
    const int n = (int)state.range(0);
    reset_pair_list();
    if (!fresh_room)
        for (int k = 1; k <= n; ++k)
            add_int_pointer_pair(k, nullptr); // the room, outside the timing
    for (auto _ : state) {
        fresh_room ? reset_pair_list() : clear_pair_count();
        for (int k = 1; k <= n; ++k) add_int_pointer_pair(k, nullptr);
        int found = 0;
        stepkit::Instance *i = nullptr;
        for (int k = 1; k <= n; ++k) found += lookup_int_pointer_pair(k, &i);
        if (found != n) {
            state.SkipWithError("a label was not found");
            break;
        }
    }
    reset_pair_list();
    state.SetComplexityN(n);
}
void pair_sizes(benchmark::internal::Benchmark *b)
{
    b->RangeMultiplier(2)
        ->Range(250000, 4000000)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
}
BENCHMARK_CAPTURE(LabelPairs, fresh, true)->Apply(pair_sizes);
BENCHMARK_CAPTURE(LabelPairs, kept_room, false)->Apply(pair_sizes);

// The assembly of n products, read once.
stepkit::Design *assembly_design(int n)
{
    static std::map<int, stepkit::Design *> cache;
    stepkit::Design *&d = cache[n];
    if (d) return d;
    std::string text = benchgen::assembly_file(n);
    d = stepkit::Design::read_buffer(text.data(), text.size(), "assembly.stp");
    return d;
}

void ProductDataPassAssembly(benchmark::State &state)
{
    if (!session().ok) {
        state.SkipWithError("no menu file or store");
        return;
    }
    const int n = (int)state.range(0);
    stepkit::Design *d = assembly_design(n);
    if (!d) {
        state.SkipWithError("generated assembly not read");
        return;
    }
    std::string output_text = std::string(BENCH_DIR) + "/assembly_out/top.prt";
    char *output = strdup(output_text.c_str());
    int attributes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        free_instance_maps();
        fresh(d);
        create_product_lists();
        set_pass_assembly();
        import_product_structure(&output);
        set_pass_geometry();
        import_step_design(&output);
        state.ResumeTiming();
        import_pdm_graph();
        map_all_step_instances();
        state.PauseTiming();
        int k = 0;
        wfi140(WFI_PART_MAIN, 110, &k);
        attributes = k;
        state.ResumeTiming();
    }
    free_instance_maps();
    free(output);
    set_pass_assembly();
    state.counters["top_attributes"] = attributes;
    state.SetComplexityN(n);
}
BENCHMARK(ProductDataPassAssembly)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Sizes of 10k to 500k instances, each order a family of its own so that each gets its fit.
void sizes(benchmark::internal::Benchmark *b)
{
    for (long n : {10000L, 50000L, 100000L, 250000L, 500000L}) b->Arg(n);
    b->ArgName("instances")->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

#define BOTH_ORDERS(f)                                                                             \
    BENCHMARK_CAPTURE(f, top_down, true)->Apply(sizes);                                            \
    BENCHMARK_CAPTURE(f, bottom_up, false)->Apply(sizes)
BOTH_ORDERS(CountInstances);
BOTH_ORDERS(GeometryPass);
BOTH_ORDERS(ProductDataPass);
BOTH_ORDERS(MapLookup);

} // namespace

BENCHMARK_MAIN();
