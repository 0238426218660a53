// The loops of the corpus files' surface models and bounded surfaces: each body record's faces
// get their surfaces, and every loop of every face gets its SP-curves and per-edge curves from
// the edges' 3-D curves, closing within the topology fix-up tolerance.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "brep.h"
#include "cadapi/qf_legacy.h"
#include "face_loops.h"
#include "geo.h"
#include "geo_links.h"
#include "kvkernel/vk.h"
#include "loops.h"
#include "loops_support.h"
#include "sheet_face_surface.h"
#include "solid_support.h"
#include "stepkit/stepkit.h"
#include "wfi.h"
#include "zqo_options.h"

namespace {

using FaceLoopsCorpus = solidtest::CorpusTest;

// Totals over all the bodies of one test. A loop counts as built when it has both its SP-curve
// list and its edge list, so built equal to loops means that none came out incomplete.
struct Outcome {
    int faces = 0, loops = 0, built = 0;
    double largest_gap = 0;
};

// Every face of the body record through its loops in mode 0.
void build_faces(WFI_ENTITY *record, Outcome &out)
{
    WFI_TOPO_LISTS *tl = nullptr;
    ASSERT_EQ(wfi_element<127>(record, 1, &tl), 0);
    wf_topo_lists lists;
    ASSERT_EQ(build_wf_topo_lists(tl->types, tl->labels, tl->children, tl->entities, &lists), 0);
    WFI_SOLID_INFO *info = nullptr;
    // A positive tolerance on the record replaces both fix-up tolerances before any face is built;
    // otherwise the values already in force stay.
    if (wfi_element<128>(record, 1, &info) == 0 && info && info->max_tolerance > 0) {
        SetGeometryFixupTol(info->max_tolerance);
        SetTopologyFixupTol(info->max_tolerance);
    }
    const double scale = pxsfac_()[0];
    for (int i = 0; i < lists.n; i++) {
        if (lists.types[i] != BREP_FACE) continue;
        SCOPED_TRACE(lists.labels[i]);
        out.faces++;
        // Each face is built in a partition of its own, made current first so that its surface and
        // curves are created there.
        VK_tag_t partition = 0;
        ASSERT_EQ(VK_PARTITION_create(&partition), 0);
        ASSERT_EQ(VK_PARTITION_set_current(partition), 0);
        int32_t surface = 0;
        int sense = 1, status = -1;
        const char *name = "";
        double map[12];
        sheet_face_surface(lists.entities[i], scale, GetGeometryFixupTol() / scale, 0, &surface,
                           map, &sense, &status, &name);
        ASSERT_EQ(status, 0) << name;
        // Starts below zero so that a call which leaves the gap unset cannot raise the largest
        // one.
        double gap = -1;
        // The surface goes in by address because the builder may replace it, as it does for a cone
        // that has to be mirrored.
        EXPECT_EQ(
            create_face_loops(&lists, lists.entities[i], &surface, scale, map, i, 0, sense, &gap),
            0);
        if (gap > out.largest_gap) out.largest_gap = gap;
        const int32_t *loops = lists.children[i];
        // A child list holds its count at index 0 and the items from 1. The sign gives the
        // direction and the size the index, so -2 is item 2 reversed, while -1 marks a label that
        // no item has and must be ruled out before the sign is dropped.
        for (int k = 1; loops && k <= loops[0]; k++) {
            ASSERT_NE(-1, loops[k]);
            WFI_ENTITY *loop = lists.entities[loops[k] < 0 ? -loops[k] : loops[k]];
            out.loops++;
            const int32_t sp = loop_list(loop, LOOP_LIST_SPCURVES),
                          edges = loop_list(loop, LOOP_LIST_EDGES);
            EXPECT_NE(0, sp) << "loop " << k;
            EXPECT_NE(0, edges) << "loop " << k;
            // Still 0 when the loop was built in mode 0 without falling back to mode 1.
            EXPECT_EQ(loop_word(loop, LOOP_WORD_TRIED), 0);
            EXPECT_EQ(loop_word(loop, LOOP_WORD_FAILED_0), 0);
            EXPECT_EQ(loop_word(loop, LOOP_WORD_FAILED_1), 0);
            out.built += sp != 0 && edges != 0;
        }
    }
    free_wf_topo_lists(&lists);
}

TEST_F(FaceLoopsCorpus, OpenShellsOfTrj1GetEveryLoopFromTheirEdges)
{
    double frame[12] = {};
    if (!looptest::open_corpus(design_, "trj1_t4m-pe.stp", frame)) GTEST_SKIP() << "no corpus";
    Outcome out;
    for (stepkit::Instance *s : design_->instances_of("shell_based_surface_model")) {
        WFI_ENTITY *rec = nullptr;
        ASSERT_EQ(map_shell_based_surface_model(s, frame, &rec), 0);
    }
    // One body record per open shell.
    int bodies = 0;
    // The walk covers the body records by type, as one model may hold several shells. A fatal
    // assertion in build_faces leaves only that body, and the walk goes on to the next.
    WFI_ENTITY *rec = nullptr;
    for (int st = wfi135(WFI_PART_MAIN, WFI_TYPE_BREP_BODY, &rec); st == 0 && rec;
         st = wfi136(WFI_PART_MAIN, WFI_TYPE_BREP_BODY, &rec)) {
        bodies++;
        build_faces(rec, out);
    }
    EXPECT_EQ(bodies, 3);
    EXPECT_EQ(out.faces, 11);
    // Three more loops than faces, so at least one face has more than one loop.
    EXPECT_EQ(out.loops, 14);
    EXPECT_EQ(out.built, 14);
    EXPECT_LE(out.largest_gap, GetTopologyFixupTol());
}

TEST_F(FaceLoopsCorpus, CurveBoundedSurfaceOfTrj9GetsItsOneLoop)
{
    double frame[12] = {};
    if (!looptest::open_corpus(design_, "trj9_c2-pe-203.stp", frame)) GTEST_SKIP() << "no corpus";
    Outcome out;
    // Here the mapper's own record is built directly, without a walk over the part.
    for (stepkit::Instance *s : design_->instances_of("curve_bounded_surface")) {
        WFI_ENTITY *rec = nullptr;
        ASSERT_EQ(map_curve_bounded_surface(s, frame, &rec), 0);
        ASSERT_NE(nullptr, rec);
        build_faces(rec, out);
    }
    EXPECT_EQ(out.faces, 1);
    EXPECT_EQ(out.loops, 1);
    EXPECT_EQ(out.built, 1);
    EXPECT_LE(out.largest_gap, GetTopologyFixupTol());
}

} // namespace
