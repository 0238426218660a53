// Neutral body records through the body entry and the solid builder into CAD bodies.
#include <math.h>
#include <setjmp.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "body_entry.h"
#include "cadapi/qf.h"
#include "kv_journal.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "solid_body.h"
#include "solid_stats.h"
#include "solid_support.h"
#include "zqo_options.h"
#include "zq_test_dir.h"
#include "platsys/error.h"
#include "zq_test_leaks.h"

using namespace solidtest;

namespace {

struct Counts {
    int good, bad, to_sheets;
};
Counts counts()
{
    return {get_numpostsolids_good(), get_numpostsolids_bad(), get_numpostsolids_to_sheets()};
}

class SolidBuild : public SolidTest {};

struct Case {
    const char *name;
    Body (*make)();
    double volume; // mm3
    int faces;
};

const Case cases[] = {
    {"block", [] { return block(10, 20, 30); }, 6000.0, 6},
    {"cylinder with seam", [] { return cylinder(5, 10); }, M_PI * 25 * 10, 3},
    // Top z = 30 + 4 t (1 - t) over x = 10 t: mean height 30 + 2/3.
    {"B-surface top", [] { return block(10, 10, 30, 1.0); }, 10 * 10 * (30 + 2.0 / 3.0), 6},
    {"ruled side", [] { return block(10, 20, 30, 0, true); }, 6000.0, 6},
};

} // namespace

TEST_F(SolidBuild, HandWrittenSolidsBecomeCheckedCadSolidsOfTheirExactVolume)
{
    for (const char *correction : {"Tolerant Modelling", "Check only"}) {
        set_option("SOLID_CORRECTION", correction);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " / " + correction);
            initialize_post_numsolids();
            WFI_ENTITY *rec = c.make().record(4, "PART_BODY");
            int tag = -1;
            EXPECT_EQ(zqo2530(rec, &tag), 0);
            ASSERT_NE(0, tag) << log();
            int type = 0;
            ASSERT_EQ(QF_MODL_ask_body_type(tag, &type), 0);
            EXPECT_EQ(type, QF_MODL_SOLID_BODY);
            EXPECT_EQ(body_faults(tag), 0);
            EXPECT_NEAR(c.volume, volume_mm3(tag), c.volume * 1e-4);
            Counts k = counts();
            EXPECT_EQ(k.good, 1);
            EXPECT_EQ(k.bad, 0);
            EXPECT_EQ(k.to_sheets, 0);
            int faces = 0;
            VKX_body_counts(QF_KV_ask_kv_tag_of_object(tag), &faces, nullptr, nullptr, nullptr);
            EXPECT_EQ(c.faces, faces);
        }
        std::string l = log();
        if (std::string(correction) == "Check only")
            EXPECT_NE(std::string::npos, l.find("only checked")) << l;
        else
            EXPECT_NE(std::string::npos, l.find("removing any duplicate geometry")) << l;
    }
}

TEST_F(SolidBuild, FaceNamesReachTheCadFaces)
{
    Body b = block(10, 10, 10);
    // The top face's surface record carries a name.
    WFI_ENTITY *top = b.geometry[8 + 12 + 2 * 1 + 1];
    char *name = nullptr;
    ASSERT_EQ(wfi901("TOP_FACE", &name), 0);
    void *p = nullptr;
    ASSERT_EQ(wfi_create_record_of_type(top, WFI_DESC(30), &p), 0);
    static_cast<WFI_TEXT_REF *>(p)->text = name;
    int tag = 0, faults = 0;
    WFI_ENTITY *rec = b.record(4);
    WFI_TOPO_LISTS *t = nullptr;
    ASSERT_EQ(wfi_element<127>(rec, 1, &t), 0);
    ASSERT_EQ(
        0, zqofsolidbody(rec, 3, 0, t->types, t->labels, t->children, t->entities, &tag, &faults));
    ASSERT_NE(0, tag);
    QF_list_p_t faces = nullptr;
    ASSERT_EQ(QF_MODL_ask_body_faces(tag, &faces), 0);
    int n = 0, named = 0;
    QF_MODL_ask_list_count(faces, &n);
    for (int i = 0; i < n; i++) {
        tag_t f = 0;
        QF_MODL_ask_list_item(faces, i, &f);
        char got[QF_MAX_NAME_LEN + 1] = "";
        QF_OBJ_ask_name(f, got);
        if (std::string(got) == "TOP_FACE") named++;
    }
    QF_MODL_delete_list(&faces);
    EXPECT_EQ(named, 1);
    EXPECT_EQ(counts().good, 1);
}

TEST_F(SolidBuild, RejectedTopologyIsReportedAndCountedAsToSheets)
{
    Body b = block(10, 10, 10);
    b.labels[1] = b.labels[0]; // two vertices with one id
    WFI_ENTITY *rec = b.record(4, "DUP");
    int tag = -1;
    EXPECT_EQ(zqo2530(rec, &tag), 0);
    EXPECT_EQ(tag, 0);
    Counts k = counts();
    EXPECT_EQ(k.to_sheets, 1);
    EXPECT_EQ(k.good, 0);
    std::string l = log();
    EXPECT_NE(std::string::npos, l.find("15103")) << l;
    EXPECT_NE(std::string::npos, l.find("Duplicate id. : 1")) << l;
    EXPECT_NE(std::string::npos, l.find("built as a sheet instead")) << l;
}

jmp_buf escape;
void escape_hook(int, const char *) { longjmp(escape, 1); }

// zqo2530 left by a kernel failure that jumps past the builder's own frames; true when it did.
bool build_escapes(WFI_ENTITY *rec, int *tag)
{
    // The jump out skips the builder's own failure frames: they are cancelled afterwards, so
    // that no later failure in this process jumps into a frame that is gone.
    const int depth = ERROR_ask_frame_count();
    if (setjmp(escape) == 0) {
        zqo2530(rec, tag);
        return false;
    }
    ERROR_cancel_to_depth(depth);
    return true;
}

// Every solid that reaches the builder is counted once, whatever becomes of it: a failure that
// escapes the build in the middle of its correction leaves it counted as not built.
TEST_F(SolidBuild, EverySolidReachingTheBuilderIsCountedOnce)
{
    int tag = 0;
    EXPECT_FALSE(build_escapes(block(10, 10, 10).record(4), &tag));
    EXPECT_NE(0, tag);
    Counts k = counts();
    EXPECT_EQ(k.good + k.bad + k.to_sheets, 1);
    EXPECT_EQ(k.good, 1);

    initialize_post_numsolids();
    WFI_ENTITY *rec = block(10, 10, 10).record(4);
    VKX_fault_set("VKX_merge_faces", 1, 911, 0);
    VKX_set_error_hook(escape_hook);
    tag = 0;
    bool escaped = false;
    {
        zqtest::LeaksIgnored skipped_frames;
        escaped = build_escapes(rec, &tag);
    }
    VKX_set_error_hook(nullptr);
    VKX_fault_clear();
    ASSERT_TRUE(escaped) << "the injected failure never reached the hook";
    EXPECT_EQ(tag, 0);
    k = counts();
    EXPECT_EQ(k.good, 0);
    EXPECT_EQ(k.bad, 0);
    EXPECT_EQ(k.to_sheets, 1);
    log();
}

TEST_F(SolidBuild, MissingGeometryLeavesNoBodyAndNamesTheRecord)
{
    Body b = block(10, 10, 10);
    b.geometry[8] = nullptr; // the first edge has no curve record
    int tag = -1;
    EXPECT_EQ(zqo2530(b.record(4), &tag), 0);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(counts().to_sheets, 1);
    EXPECT_NE(std::string::npos, log().find("(code 19)"));
}

TEST_F(SolidBuild, UnknownBodyKindsAndRecordsWithoutListsMakeNothingSilently)
{
    int tag = -1;
    Body b = block(1, 1, 1);
    EXPECT_EQ(zqo2530(b.record(7), &tag), 0);
    EXPECT_EQ(tag, 0);
    WFI_ENTITY *bare = nullptr;
    ASSERT_EQ(wfi200(2530, &bare), 0);
    EXPECT_EQ(zqo2530(bare, &tag), 0);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(counts().to_sheets, 0);
    EXPECT_EQ(log(), "");
}

TEST_F(SolidBuild, ABodysOwnFixupToleranceDoesNotLeakIntoTheNext)
{
    SetGeometryFixupTol(1e-6);
    SetTopologyFixupTol(2e-6);
    Body b = block(10, 10, 10);
    WFI_ENTITY *rec = b.record(4);
    void *p = nullptr;
    ASSERT_EQ(wfi_create_record_of_type(rec, WFI_DESC(128), &p), 0);
    static_cast<WFI_SOLID_INFO *>(p)->max_tolerance = 5e-5;
    int tag = 0;
    zqo2530(rec, &tag);
    EXPECT_NE(0, tag);
    EXPECT_DOUBLE_EQ(1e-6, GetGeometryFixupTol());
    EXPECT_DOUBLE_EQ(2e-6, GetTopologyFixupTol());
}

TEST_F(SolidBuild, AnInvalidLoopIsMendedAndBuiltOnRetry)
{
    Body b = block(10, 10, 10);
    // Edge 11 joins vertices 1 and 3; its list names vertex 4 instead of 3, so the loops it
    // bounds do not close until the loop fix-up puts vertex 3 back.
    int e = 8;
    ASSERT_EQ(b.labels[e], 11);
    b.kids[e] = {1, 4};
    WFI_ENTITY *rec = b.record(4);
    set_source_id(rec, 77);
    int tag = 0;
    zqo2530(rec, &tag);
    std::string l = log();
    EXPECT_NE(std::string::npos, l.find("invalid loop topology failure fixed")) << l;
    EXPECT_NE(0, tag) << l;
    EXPECT_NEAR(1000.0, volume_mm3(tag), 0.1);
}

// Run in a child process with KAVE_KID set (the journal opens once per process).
TEST(JournalChild, BuildsOneBody)
{
    if (!getenv("ZQ_SOLID_JOURNAL_CHILD")) GTEST_SKIP() << "runs as the journal test's child";
    struct Child : SolidTest {
        void TestBody() override {}
    } fixture;
    fixture.SetUp();
    int tag = 0;
    zqo2530(block(10, 10, 10).record(4), &tag);
    EXPECT_NE(0, tag);
    int32_t e = 3;
    int v = 5, n = 0, nf = 0, ifail = 0;
    int32_t c = 0, en = 0, d = 0;
    kid_chcken_(&e, &v, &n, nullptr, &nf, &c, &en, &d, &ifail);
    double pt[3] = {1, 2, 3};
    int32_t ints[2] = {11, 12};
    double reals[2] = {0.5, 0.25};
    kid_journal_clpten(pt, 7, 2, ints, reals);
    fixture.TearDown();
}

TEST(Journal, OneBodyIsJournalledCallByCall)
{
    const std::string dir = zqtest::make_temp_dir("solid_kid");
    ASSERT_FALSE(dir.empty());
    std::string file = dir + "/kid.lsp";
    std::string cmd = "KAVE_KID=" + file + " ZQ_SOLID_JOURNAL_CHILD=1 /proc/" +
                      std::to_string(getpid()) + "/exe --gtest_filter=JournalChild.* > " + dir +
                      "/out.txt 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    std::string j = zqtest::read_file(file);
    std::vector<std::string> lines;
    std::string line;
    std::istringstream all(j);
    while (std::getline(all, line)) lines.push_back(line);
    // Topology entities are read from the created list item by item, geometry attached to
    // each face, edge and vertex (26 of them), orphans cleared; reals and counts as given.
    int gttgli = 0, attgeo = 0, dlorph = 0, chcken_body = 0;
    for (auto &l : lines) {
        if (l.rfind("(gttgli '", 0) == 0) gttgli++;
        if (l.rfind("(attgeo '", 0) == 0) attgeo++;
        if (l == "(dlorph '1001)") dlorph++;
        if (l.rfind("(chcken '", 0) == 0 && l.find("'(16603)") != std::string::npos) chcken_body++;
    }
    EXPECT_EQ(attgeo, 26) << j;
    EXPECT_GE(gttgli, 26) << j;
    EXPECT_GE(dlorph, 1) << j;
    EXPECT_EQ(chcken_body, 1) << j;
    EXPECT_NE(std::string::npos, j.find("\n(chcken '3 '5 )\n")) << j;
    EXPECT_NE(std::string::npos, j.find("\n(clpten '(1 2 3) '7(11 (0.5) 12 (0.25)) )\n")) << j;
    zqtest::remove_temp_dir(dir);
}

TEST_F(SolidBuild, AnOpenShellIsClosedByACapFaceThatIsPiercedAgain)
{
    // The block without its top face, as a sheet (body kind 2, solid kind 1).
    Body b = block(10, 10, 10);
    Body o;
    for (size_t i = 0; i < b.types.size(); i++) {
        if (b.labels[i] == 32 || b.labels[i] == 42) continue;
        o.add(b.types[i], b.labels[i],
              b.types[i] == 5005 ? std::vector<int>{41, 43, 44, 45, 46} : b.kids[i], b.geometry[i]);
    }
    int tag = 0;
    EXPECT_EQ(zqo2530(o.record(2), &tag), 0);
    std::string l = log();
    ASSERT_NE(0, tag) << l;
    int type = 0;
    ASSERT_EQ(QF_MODL_ask_body_type(tag, &type), 0);
    int faces = 0, is_solid = -1;
    VKX_body_counts(QF_KV_ask_kv_tag_of_object(tag), &faces, nullptr, nullptr, &is_solid);
    EXPECT_EQ(faces, 5) << l;
    EXPECT_EQ(type, QF_MODL_SHEET_BODY) << l;
    // Sheets are not counted among the solids.
    Counts k = counts();
    EXPECT_EQ(k.good + k.bad + k.to_sheets, 0);
}

TEST_F(SolidBuild, TrimmedSurfaceEntryRefusesBasesItCannotTrimAndReusesMadeBases)
{
    auto entity = [](int type) {
        WFI_ENTITY *e = nullptr;
        EXPECT_EQ(wfi200(type, &e), 0);
        EXPECT_EQ(wfi115(WFI_PART_MAIN, e), 0);
        return e;
    };
    auto with_base = [&](WFI_ENTITY *base) {
        WFI_ENTITY *t = entity(710);
        void *p = nullptr;
        EXPECT_EQ(wfi_create_record_of_type(t, WFI_DESC(123), &p), 0);
        static_cast<WFI_ENTITY_REF *>(p)->entity = base;
        return t;
    };
    int tag = 77;
    // No base record: the look-up's status, the tag untouched.
    EXPECT_NE(0, zqo0710(entity(710), &tag));
    EXPECT_EQ(tag, 77);
    // A point is no surface to trim.
    EXPECT_EQ(zqo0710(with_base(point_record(0, 0, 0)), &tag), 1);
    EXPECT_EQ(tag, 0);
    // A base that already has its CAD object is not made again: without loops that object is the
    // result.
    WFI_ENTITY *base = entity(430);
    ASSERT_EQ(wfi256(base, 4242), 0);
    EXPECT_EQ(zqo0710(with_base(base), &tag), 0);
    EXPECT_EQ(tag, 4242);
}
