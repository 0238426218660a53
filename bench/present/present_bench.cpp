// Speed of the presentation import over a generated file of N faces on one plane, each with a
// styled item (every tenth over-ridden by another colour) and each in one of 50 layer
// assignments, one invisible:
//   FaceColours   import_styled_items for every face, onto a fresh surface record
//   ItemStyles    import_item_style for every face's styled plane item (colour, layer, grid)
// The layers are renumbered and the invisibility collected once per design, outside the timing.
// Time per face must stay flat from 1k to 100k faces.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "bench_session.h"
#include "geo_links.h"
#include "pd_layers.h"
#include "pd_styles.h"
#include "ps_structure.h"
#include "stepkit/stepkit.h"

namespace {

using benchgen::session;

// Instance ids: face k is 1000 + 4k, its styled item 1001 + 4k, its over-riding one 1002 + 4k.
std::string generated(long faces)
{
    std::string t =
        "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
        "FILE_NAME('bench','',(''),(''),'','','');\nFILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\n"
        "ENDSEC;\nDATA;\n"
        "#1=CARTESIAN_POINT('',(0.,0.,0.));\n#2=AXIS2_PLACEMENT_3D('',#1,$,$);\n#3=PLANE('',#2);\n"
        "#4=DRAUGHTING_PRE_DEFINED_COLOUR('yellow');\n#5=DRAUGHTING_PRE_DEFINED_COLOUR('red');\n";
    for (int c = 0; c < 2; ++c) {
        int b = 10 + 10 * c;
        t += "#" + std::to_string(b) + "=FILL_AREA_STYLE_COLOUR('',#" + std::to_string(4 + c) +
             ");\n";
        t += "#" + std::to_string(b + 1) + "=FILL_AREA_STYLE('',(#" + std::to_string(b) + "));\n";
        t += "#" + std::to_string(b + 2) + "=SURFACE_STYLE_FILL_AREA(#" + std::to_string(b + 1) +
             ");\n";
        t += "#" + std::to_string(b + 3) + "=SURFACE_SIDE_STYLE('',(#" + std::to_string(b + 2) +
             "));\n";
        t += "#" + std::to_string(b + 4) + "=SURFACE_STYLE_USAGE(.BOTH.,#" + std::to_string(b + 3) +
             ");\n";
        t += "#" + std::to_string(b + 5) + "=PRESENTATION_STYLE_ASSIGNMENT((#" +
             std::to_string(b + 4) + "));\n";
    }
    std::map<int, std::string> layers;
    for (long k = 0; k < faces; ++k) {
        long f = 1000 + 4 * k;
        t += "#" + std::to_string(f) + "=FACE_SURFACE('',(),#3,.T.);\n";
        t += "#" + std::to_string(f + 1) + "=STYLED_ITEM('',(#15),#" + std::to_string(f) + ");\n";
        if (k % 10 == 0)
            t += "#" + std::to_string(f + 2) + "=OVER_RIDING_STYLED_ITEM('',(#25),#" +
                 std::to_string(f) + ",#" + std::to_string(f + 1) + ");\n";
        std::string &members = layers[(int)(k % 50)];
        members += (members.empty() ? "#" : ",#") + std::to_string(f);
    }
    long id = 1000 + 4 * faces + 10;
    for (auto &l : layers)
        t += "#" + std::to_string(id++) + "=PRESENTATION_LAYER_ASSIGNMENT('L" +
             std::to_string(l.first) + "','',(" + l.second + "));\n";
    t += "#" + std::to_string(id) + "=INVISIBILITY((#" + std::to_string(id - 1) + "));\n";
    return t + "ENDSEC;\nEND-ISO-10303-21;\n";
}

stepkit::Design *design_of(long faces)
{
    static std::map<long, stepkit::Design *> cache;
    stepkit::Design *&d = cache[faces];
    if (!d) {
        std::string text = generated(faces);
        d = stepkit::Design::read_buffer(text.data(), text.size(), "bench.stp");
        // The reverse index is built by the first search of a design, once per import.
        if (d) d->users_of(d->find(3));
    }
    if (d) {
        d->make_current();
        renumber_presentation_layers();
        import_layers_and_visibility();
    }
    return d;
}

WFI_ENTITY *fresh_record()
{
    WFI_ENTITY *e = nullptr;
    wfi200(2960, &e);
    return e;
}

// Every face of the design handed to a style import, onto a fresh record each, on a fresh store.
template <typename Import> void each_face(benchmark::State &state, Import import)
{
    if (!session().ok) return state.SkipWithError("no session");
    stepkit::Design *d = design_of(state.range(0));
    if (!d) return state.SkipWithError("unreadable");
    set_current_part(2, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        wfi001();
        wfi000();
        state.ResumeTiming();
        for (long k = 0; k < state.range(0); ++k)
            import(d->find((uint32_t)(1000 + 4 * k)), fresh_record());
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void FaceColours(benchmark::State &state) { each_face(state, import_styled_items); }
void ItemStyles(benchmark::State &state) { each_face(state, import_item_style); }

BENCHMARK(FaceColours)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ItemStyles)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
