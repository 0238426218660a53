// Tolerance-problem extraction over a kernel block: labels written to the file in a first run
// and read back in a second, named CAD objects of the labelled entities, and the texts of
// failed calls on standard error.
#include <stdlib.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "diag.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "wfi.h"
#include "zq_test_dir.h"
#include "zq_test_records.h"
#include "zq_test_support.h"

namespace {

// Gives each test a new metric part that holds one kernel block, and clears the extraction's state
// before and after. The tests set the environment variables themselves, then label entities, call
// extract_pre_fixup, add correspondents and call extract_post_fixup, in that order.
class TolProb : public zqtest::SessionTest {
protected:
    void SetUp() override
    {
        zqtest::SessionTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before going on without a session.
        if (HasFatalFailure()) return;
        dir_ = zqtest::make_temp_dir("diag_tolprob");
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(QF_initialize(), 0);
        tag_t part = 0;
        ASSERT_EQ(QF_PART_new((dir_ + "/app").c_str(), QF_PART_METRIC, &part), 0);
        reset_tol_prob_state();
        // A block of 1 x 2 x 3 mm in kernel units (metres), as a body of the part.
        ASSERT_EQ(VKX_make_block(0.001, 0.002, 0.003, &body_), 0);
        // The object's tag is not used afterwards; the call is made to give the part an object for
        // the kernel body.
        tag_t object = 0;
        ASSERT_EQ(QF_KV_create_obj_from_kv_tag(body_, &object), 0);
    }
    void TearDown() override
    {
        reset_tol_prob_state();
        // Environment variables belong to the whole process, so a value left set would reach the
        // tests that run later.
        unsetenv("TOL_PROB_INPUT");
        unsetenv("TOL_PROB_OUTPUT");
        QF_terminate();
        zqtest::remove_temp_dir(dir_);
        zqtest::SessionTest::TearDown();
    }
    // Returns the tags of the block's edges, or of its vertices when edges is false. The kernel's
    // array is copied into the vector before it is freed, so the caller has nothing to release.
    std::vector<int32_t> entities(bool edges)
    {
        int n = 0;
        VK_tag_t *v = nullptr;
        EXPECT_EQ(edges ? VK_BODY_ask_edges(body_, &n, &v) : VK_BODY_ask_vertices(body_, &n, &v),
                  0);
        std::vector<int32_t> out(v, v + n);
        VK_MEMORY_free(v);
        return out;
    }
    std::string dir_;
    int32_t body_ = 0;
};

std::vector<tag_t> named(const char *name)
{
    std::vector<tag_t> found;
    // The cycle starts from tag 0 and each call replaces t by the next object of that name. It
    // ends when t comes back as 0 or the call fails.
    for (tag_t t = 0; QF_OBJ_cycle_by_name(name, &t) == 0 && t;) found.push_back(t);
    return found;
}

// Returns -1 when the attribute cannot be read, a value that none of the labels used here has. The
// title that comes back with the value is freed by this caller.
int int_attribute(tag_t object, const char *title)
{
    QF_ATTR_value_t v{};
    if (QF_ATTR_read_value(object, title, QF_ATTR_integer, &v) != 0) return -1;
    QF_free(const_cast<char *>(v.title));
    return v.value.integer;
}

// A set, so the comparison depends neither on the order of the lines nor on how often a line
// occurs.
std::set<std::string> lines_of(const std::string &text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.insert(l);
    return lines;
}

TEST_F(TolProb, SharedFileIsWrittenByTheFirstRunAndReadByTheNext)
{
    const std::string file = dir_ + "/problems.txt";
    setenv("TOL_PROB_INPUT", file.c_str(), 1);
    setenv("TOL_PROB_OUTPUT", file.c_str(), 1);
    const std::vector<int32_t> e = entities(true);
    ASSERT_GE(e.size(), 3u);
    add_ent_label(e[0], 4);
    add_ent_label(e[1], 7);
    add_ent_label(e[2], 9);
    add_ent_label(e[0], 5); // labelled already: stays 4
    ASSERT_EQ(extract_pre_fixup(body_, nullptr), 0);
    add_corr_ent_label(e[0], e[1]);
    add_corr_ent_label(e[0], e[2]);
    add_corr_ent_label(e[0], e[2]); // once only
    ASSERT_EQ(extract_post_fixup(body_), 0);

    const std::string written = zqtest::read_file(file);
    // The line of label 4 lists its correspondents in the order they were added. Edges 7 and 9 got
    // none of their own, so their lines have no colon: the relation is written on one side only.
    EXPECT_EQ(lines_of(written), (std::set<std::string>{"edge=4:7,9", "edge=7", "edge=9"}))
        << written;
    // No input was read, so the labelled edges became curves named after their labels.
    const std::vector<tag_t> first = named("4");
    ASSERT_EQ(first.size(), 1u);
    // Correspondents become integer attributes numbered from 0, so 7 is in CORR_0 and 9 in CORR_1.
    EXPECT_EQ(int_attribute(first[0], "CORR_0"), 7);
    EXPECT_EQ(int_attribute(first[0], "CORR_1"), 9);
    EXPECT_EQ(named("7").size(), 1u);

    // A later run: the file is read, the input record of label 4 is made again, nothing is
    // written.
    reset_tol_prob_state();
    WFI_ENTITY *line = nullptr;
    ASSERT_EQ(wfi200(30, &line), 0);
    ASSERT_EQ(wfi115(WFI_PART_MAIN, line), 0);
    ASSERT_EQ(wfi264(4, 0, 0, line), 0);
    WFI_XYZ *ends = zqtest::add_elements<1>(line, 2);
    ends[0] = WFI_XYZ{0, 0, 0};
    ends[1] = WFI_XYZ{5, 0, 0};
    // The record was given the number 4 above and is found by it; a number that no record has
    // gives a null pointer.
    EXPECT_EQ(find_ent_by_trace_id(4, line), line);
    EXPECT_EQ(find_ent_by_trace_id(8, line), nullptr);

    testing::internal::CaptureStderr();
    // Label 7 comes from the file but has no input record, unlike label 4. That is reported on
    // standard error and the call still returns 0.
    ASSERT_EQ(extract_pre_fixup(body_, line), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(extract_post_fixup(body_), 0);
    // The output variable still names this file, so equal contents show that the second run left
    // it alone.
    EXPECT_EQ(zqtest::read_file(file), written);
    EXPECT_NE(err.find("Entity 7 from input has no generic create\n"), std::string::npos) << err;
    const std::vector<tag_t> again = named("4");
    // The part is still open and keeps the curve of the first run, so there are now two objects
    // named 4. The test takes the second one as the new curve.
    ASSERT_EQ(again.size(), 2u);
    QF_CURVE_line_t data{};
    ASSERT_EQ(QF_CURVE_ask_line_data(again[1], &data), 0);
    // The 5 comes from the record's second end point. No side of the block is longer than 3 mm, so
    // it cannot have come from a labelled edge.
    EXPECT_EQ(data.end_point[0], 5);
    // No correspondent was added after the reset, so the 7 can only come from the line
    // "edge=4:7,9" of the file.
    EXPECT_EQ(int_attribute(again[1], "CORR_0"), 7);
}

TEST_F(TolProb, LabelledFaceBecomesASheetOfItsOwn)
{
    setenv("TOL_PROB_OUTPUT", (dir_ + "/faces.txt").c_str(), 1);
    int n = 0;
    VK_tag_t *faces = nullptr;
    ASSERT_EQ(VK_BODY_ask_faces(body_, &n, &faces), 0);
    ASSERT_EQ(n, 6);
    add_ent_label(faces[0], 41);
    add_ent_label(faces[1], 42);
    ASSERT_EQ(extract_pre_fixup(body_, nullptr), 0);
    add_corr_ent_label(faces[0], faces[1]);
    // The array is freed only here because the labelling calls above still take tags from it.
    VK_MEMORY_free(faces);
    ASSERT_EQ(extract_post_fixup(body_), 0);
    EXPECT_EQ(lines_of(zqtest::read_file(dir_ + "/faces.txt")),
              (std::set<std::string>{"face=41:42", "face=42"}));
    for (const char *name : {"41", "42"}) {
        const std::vector<tag_t> sheet = named(name);
        ASSERT_EQ(sheet.size(), 1u) << name;
        int type = 0, count = 0;
        ASSERT_EQ(QF_MODL_ask_body_type(sheet[0], &type), 0);
        EXPECT_EQ(type, QF_MODL_SHEET_BODY);
        QF_list_p_t list = nullptr;
        // Each sheet must hold a single face, which shows that the labelled face was taken out
        // alone and not with the rest of the block.
        ASSERT_EQ(QF_MODL_ask_body_faces(sheet[0], &list), 0);
        QF_MODL_ask_list_count(list, &count);
        QF_MODL_delete_list(&list);
        EXPECT_EQ(count, 1) << name;
    }
    EXPECT_EQ(int_attribute(named("41")[0], "CORR_0"), 42);
}

TEST_F(TolProb, LabelledVertexBecomesAPointInPartUnits)
{
    const std::string file = dir_ + "/out.txt";
    setenv("TOL_PROB_OUTPUT", file.c_str(), 1);
    int32_t at_x = 0, other = 0;
    for (int32_t v : entities(false)) {
        VK_tag_t point = 0;
        double xyz[3];
        ASSERT_EQ(VK_VERTEX_ask_point(v, &point), 0);
        ASSERT_EQ(VK_POINT_ask(point, xyz), 0);
        // Picks the corner on the positive x axis, which is at (0.001, 0, 0) in metres. The first
        // vertex that is not this corner becomes the other one.
        if (xyz[0] > 0 && xyz[1] == 0 && xyz[2] == 0)
            at_x = v;
        else if (!other)
            other = v;
    }
    ASSERT_NE(at_x, 0);
    add_ent_label(at_x, 21);
    add_ent_label(other, 22);
    ASSERT_EQ(extract_pre_fixup(body_, nullptr), 0);
    add_corr_ent_label(other, at_x);
    ASSERT_EQ(extract_post_fixup(body_), 0);
    EXPECT_EQ(lines_of(zqtest::read_file(file)),
              (std::set<std::string>{"vertex=21", "vertex=22:21"}));
    const std::vector<tag_t> point = named("21");
    ASSERT_EQ(point.size(), 1u);
    double xyz[3];
    ASSERT_EQ(QF_CURVE_ask_point_data(point[0], xyz), 0);
    // The kernel's 0.001 m has become 1 mm, the unit of the part.
    EXPECT_EQ(std::vector<double>(xyz, xyz + 3), (std::vector<double>{1, 0, 0}));
}

TEST_F(TolProb, FailuresArePrintedOnStandardErrorAndTheStepGoesOn)
{
    setenv("TOL_PROB_OUTPUT", (dir_ + "/no/such/dir/out.txt").c_str(), 1);
    testing::internal::CaptureStderr();
    // 999999 is no entity of the session, so the step fails, and the message names ask_vertices as
    // the failed call.
    EXPECT_NE(extract_pre_fixup(999999, nullptr), 0);
    // No label was added in this test, so the first edge has no entry that could take a
    // correspondent.
    add_corr_ent_label(entities(true)[0], entities(true)[1]);
    // The output file's folder does not exist. The step prints that and still returns 0.
    EXPECT_EQ(extract_post_fixup(body_), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("qfunc or vk error code "), std::string::npos) << err;
    EXPECT_NE(err.find(" on ask_vertices\n"), std::string::npos) << err;
    EXPECT_NE(err.find("trying to add correspondent to unlabelled ent "), std::string::npos) << err;
    EXPECT_NE(err.find("unable to open output file " + dir_ + "/no/such/dir/out.txt\n"),
              std::string::npos)
        << err;
}

} // namespace
