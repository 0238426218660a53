// The debug part named by DEBUG_PART beside the application part, and the control nets and
// polygons drawn into it, read back from the saved part file through prtdump --json.
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "diag.h"
#include "json_reader.h"
#include "kvkernel/vk.h"
#include "solid_support.h"
#include "zq_test_dir.h"
#include "zq_test_support.h"

namespace {

// Drives the debug part routines in a live session, with a temporary directory per test for the
// part files. A typical test makes an application part, names the debug part through DEBUG_PART
// and a numeric suffix, opens it, draws or looks up objects, and then closes or deletes it.
// Results are read from the session through tags, or from the saved file through prtdump once the
// part is closed. The environment variable, the work part and the remembered debug part outlive a
// single call, so the order of these steps matters. The tests derived from ControlNet draw
// straight into the application part instead.
class DebugPart : public zqtest::SessionTest {
protected:
    void SetUp() override
    {
        zqtest::SessionTest::SetUp();
        // A fatal failure in the base set-up only leaves that function, so without this check the
        // set-up would go on without a session.
        if (HasFatalFailure()) return;
        dir_ = zqtest::make_temp_dir("diag_part");
        ASSERT_FALSE(dir_.empty());
        ASSERT_EQ(QF_initialize(), 0);
        DP_forget_debug_part();
    }
    void TearDown() override
    {
        // GoogleTest runs this even after a failed set-up or test. The debug part is forgotten
        // while the session still exists, and the directory goes only after QF_terminate.
        DP_forget_debug_part();
        unsetenv("DEBUG_PART");
        QF_terminate();
        zqtest::remove_temp_dir(dir_);
        zqtest::SessionTest::TearDown();
    }
    tag_t new_app_part()
    {
        tag_t app = 0;
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(QF_PART_new((dir_ + "/app").c_str(), QF_PART_METRIC, &app), 0);
        return app;
    }
    std::string dir_;
};

// The occurrences (type 63) of a part, and their children.
std::vector<tag_t> children_of(tag_t part)
{
    std::vector<tag_t> kids;
    tag_t occ = 0;
    // The cycle starts from a null tag and ends when it gives null again or an error. What is
    // collected is the prototype of each occurrence, which is what the tests compare with the
    // debug part's tag.
    while (QF_OBJ_cycle_objs_in_part(part, QF_component_type, &occ) == 0 && occ)
        kids.push_back(QF_ASSEM_ask_prototype_of_occ(occ));
    return kids;
}

jsonr::Value dump(const std::string &path)
{
    // Standard error is joined to the output so that a message from the tool shows up in the parse
    // failure below; the empty standard input keeps it from waiting for a reply.
    const std::string out = zqtest::command_output(
        "'" + std::string(ZQ_BINARY_DIR) + "/bin/prtdump' '" + path + "' --json </dev/null 2>&1");
    jsonr::Value v;
    std::string error;
    EXPECT_TRUE(jsonr::parse(out, &v, &error)) << path << ": " << error << "\n" << out;
    return v;
}

int colour_of(tag_t object)
{
    QF_OBJ_disp_props_t d{};
    EXPECT_EQ(QF_OBJ_ask_display_properties(object, &d), 0);
    return d.color;
}

TEST(DebugPartName, WidthPadsTheSuffixAndLongNamesNeverOverrun)
{
    char out[QF_MAX_FSPEC_LEN + 1];
    struct Case {
        const char *base;
        int width, suffix;
        const char *name;
    } cases[] = {
        {"dbg", 3, 5, "dbg_005.prt"}, {"dbg", 0, 5, "dbg_5.prt"}, {"d/b", -2, 12, "d/b_12.prt"}};
    // The width is a minimum number of digits: 3 turns 5 into 005, while 0 and -2 add no padding.
    // A slash in the base is kept as it is.
    for (const Case &c : cases) {
        ASSERT_EQ(DP_part_file_name(c.base, c.width, c.suffix, out, sizeof out), 0);
        EXPECT_STREQ(out, c.name);
    }
    const std::string base(100, 'n');
    ASSERT_EQ(DP_part_file_name(base.c_str(), 0, 1, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), base + "_1.prt");
    // dbg_005.prt needs 12 bytes with its terminator, so 8 must give -1.
    char small[8];
    EXPECT_EQ(DP_part_file_name("dbg", 3, 5, small, sizeof small), -1);
}

TEST_F(DebugPart, WithoutTheVariableNothingOpens)
{
    const tag_t app = new_app_part();
    unsetenv("DEBUG_PART");
    EXPECT_EQ(DP_open_part(), -1);
    // A width with no name before the colon counts as no name at all.
    setenv("DEBUG_PART", ":3", 1);
    EXPECT_EQ(DP_open_part(), -1);
    setenv("DEBUG_PART", std::string(QF_MAX_FSPEC_LEN + 10, 'n').c_str(), 1);
    EXPECT_EQ(DP_open_part(), -1); // a name longer than any part file name is refused, not cut
    // The refused opens must leave no trace: the application part is still the work part and has
    // no instance.
    EXPECT_EQ(QF_ASSEM_ask_work_part(), app);
    EXPECT_TRUE(children_of(app).empty());
}

TEST_F(DebugPart, NetOfABSurfaceRecordIsSavedInTheDebugPartBesideTheApplicationPart)
{
    const tag_t app = new_app_part();
    // The number after the colon is the width, so suffix 5 gives the file dbg_005.prt read below.
    setenv("DEBUG_PART", (dir_ + "/dbg:3").c_str(), 1);
    DP_set_debug_suffix(5);
    ASSERT_EQ(DP_open_part(), 0);
    const tag_t debug = QF_ASSEM_ask_work_part();
    EXPECT_NE(debug, app);
    EXPECT_EQ(children_of(app), std::vector<tag_t>{debug});
    int layer = 0;
    ASSERT_EQ(QF_LAYER_ask_work_layer(&layer), 0);
    EXPECT_EQ(layer, 1);

    // The same name again: no second part or instance, the next layer.
    ASSERT_EQ(DP_open_part(), 0);
    EXPECT_EQ(QF_ASSEM_ask_work_part(), debug);
    EXPECT_EQ(children_of(app), std::vector<tag_t>{debug});
    ASSERT_EQ(QF_LAYER_ask_work_layer(&layer), 0);
    EXPECT_EQ(layer, 2);

    // 3 rows (v) of 4 poles (u), u fastest.
    std::vector<double> net;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++) net.insert(net.end(), {10.0 * c, 10.0 * r, 1.0 * r * c});
    // Both directions have order 2: 4 poles need 6 knots and 3 poles need 5.
    WFI_ENTITY *surface =
        solidtest::bsurface_record(net, 4, 3, 2, 2, {0, 0, .3, .6, 1, 1}, {0, 0, .5, 1, 1});
    solidtest::set_source_id(surface, 77);
    ASSERT_EQ(control_wf_ki_net(surface, "top"), 0);

    // The close comes before the dump because prtdump reads the file on disk, not the session.
    ASSERT_EQ(DP_close_part(), 0);
    EXPECT_EQ(QF_ASSEM_ask_work_part(), app);
    const std::string file = dir_ + "/dbg_005.prt";
    ASSERT_TRUE(zqtest::read_file(file).size() > 0) << file;

    const jsonr::Value objects = dump(file)["objects"];
    std::map<std::string, int> points;
    std::map<int, int> lines;
    std::vector<const jsonr::Value *> groups;
    for (const jsonr::Value &o : objects.items) {
        const int type = (int)o["type"].number, colour = (int)o["colour"].number;
        if (type == QF_point_type) points[o["name"].text] = colour;
        if (type == QF_line_type) lines[colour]++;
        if (type == QF_group_type) groups.push_back(&o);
    }
    std::map<std::string, int> expected_points;
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 4; c++)
            expected_points[std::to_string(r) + "," + std::to_string(c)] = 2;
    EXPECT_EQ(points, expected_points);
    // The 3 rows have 3 sides each, 9 lines of colour 6; the 4 columns have 2 sides each, 8 lines
    // of colour 3.
    EXPECT_EQ(lines, (std::map<int, int>{{3, 8}, {6, 9}}));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ((*groups[0])["name"].text, "Entity_77:top");
    // 12 points, 8 lines and 9 lines make 29. The count also catches two points of one name, which
    // the map above would merge.
    EXPECT_EQ((*groups[0])["members"].size(), 29u);
}

TEST_F(DebugPart, AnExistingDebugPartFileIsOpenedAndKeptNotDeleted)
{
    // A part file of that name from an earlier session, with no instance in the application.
    tag_t old = 0, keep = 0;
    const double at[3] = {1, 2, 3};
    ASSERT_EQ(QF_PART_new((dir_ + "/dbg_5").c_str(), QF_PART_METRIC, &old), 0);
    ASSERT_EQ(QF_CURVE_create_point(at, &keep), 0);
    ASSERT_EQ(QF_OBJ_set_name(keep, "keep"), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    // Closed after saving, so that DP_open_part has to find the part on disk and not in the
    // session.
    ASSERT_EQ(QF_PART_close(old, 0, 1), 0);

    const tag_t app = new_app_part();
    setenv("DEBUG_PART", (dir_ + "/dbg").c_str(), 1);
    DP_set_debug_suffix(5);
    ASSERT_EQ(DP_open_part(), 0);
    const tag_t debug = QF_ASSEM_ask_work_part();
    tag_t found = 0;
    ASSERT_EQ(QF_OBJ_cycle_by_name("keep", &found), 0);
    EXPECT_NE(found, 0);
    EXPECT_EQ(children_of(app), std::vector<tag_t>{debug});
    ASSERT_EQ(DP_close_part(), 0);

    int kept = 0;
    const jsonr::Value part = dump(dir_ + "/dbg_5.prt");
    // Each comparison adds 0 or 1; exactly one point of that name shows that the old contents
    // survived the save.
    for (const jsonr::Value &o : part["objects"].items) kept += o["name"].text == "keep";
    EXPECT_EQ(kept, 1);
}

TEST_F(DebugPart, DeleteRemovesTheInstanceAndGivesBackTheApplicationPart)
{
    const tag_t app = new_app_part();
    setenv("DEBUG_PART", (dir_ + "/gone").c_str(), 1);
    ASSERT_EQ(DP_open_part(), 0);
    // Without an instance here, the empty list after the delete would prove nothing.
    ASSERT_EQ(children_of(app).size(), 1u);
    EXPECT_EQ(DP_delete_part(), 0);
    EXPECT_TRUE(children_of(app).empty());
    EXPECT_EQ(QF_ASSEM_ask_work_part(), app);
}

class ControlNet : public DebugPart {
protected:
    void SetUp() override
    {
        DebugPart::SetUp();
        if (!HasFatalFailure()) new_app_part();
    }
    // The group's members by type and colour ("<type>/<colour>").
    static std::map<std::string, int> members(tag_t group)
    {
        tag_t *m = nullptr;
        int n = 0;
        EXPECT_EQ(QF_GROUP_ask_group_data(group, &m, &n), 0);
        std::map<std::string, int> kinds;
        for (int i = 0; i < n; i++) {
            int type = 0, sub = 0;
            QF_OBJ_ask_type_and_subtype(m[i], &type, &sub);
            kinds[std::to_string(type) + "/" + std::to_string(colour_of(m[i]))]++;
        }
        // The member array is allocated for the caller, who frees it with QF_free.
        QF_free(m);
        return kinds;
    }
};

TEST_F(ControlNet, RefusedLineBecomesAPointOfColour5AtTheMidpoint)
{
    // The ends a and b coincide, so no line can be made and the midpoint is a itself, which allows
    // the exact comparison below.
    const double a[3] = {4, 2, 0}, b[3] = {4, 2, 0}, c[3] = {8, 2, 0};
    tag_t object = 0;
    ASSERT_EQ(create_net_line(a, b, 6, &object), 0);
    int type = 0, sub = 0;
    QF_OBJ_ask_type_and_subtype(object, &type, &sub);
    EXPECT_EQ(type, QF_point_type);
    EXPECT_EQ(colour_of(object), 5);
    double p[3];
    ASSERT_EQ(QF_CURVE_ask_point_data(object, p), 0);
    EXPECT_EQ(std::vector<double>(p, p + 3), std::vector<double>(a, a + 3));

    ASSERT_EQ(create_net_line(a, c, 6, &object), 0);
    QF_OBJ_ask_type_and_subtype(object, &type, &sub);
    EXPECT_EQ(type, QF_line_type);
    EXPECT_EQ(colour_of(object), 6);

    // A polygon whose first two poles coincide: its first side stands in as a point.
    const double poles[9] = {0, 0, 0, 0, 0, 0, 1, 0, 0};
    tag_t group = 0;
    ASSERT_EQ(create_control_polygon(poles, 3, 3, &group), 0);
    // Three poles give three points of colour 2. Of the two sides, the first has no length and
    // becomes the point of colour 5; the second is a line of colour 6.
    EXPECT_EQ(members(group), (std::map<std::string, int>{{"2/2", 3}, {"2/5", 1}, {"3/6", 1}}));
}

TEST_F(ControlNet, KernelSplinesAreDrawnInPartUnitsWithTheirWeightsTakenOut)
{
    // A rational quadratic B-curve in kernel units (metres): vertices (x w, y w, z w, w).
    double vertices[12] = {0, 0, 0, 1, 0.002, 0.002, 0, 2, 0.003, 0, 0, 1};
    double knots[2] = {0, 1};
    // The multiplicities add up to 6, which is 3 vertices plus degree 2 plus 1.
    int mult[2] = {3, 3};
    VK_BCURVE_sf_t sf{};
    sf.degree = 2;
    sf.n_vertices = 3;
    sf.vertex_dim = 4;
    sf.is_rational = 1;
    sf.vertex = vertices;
    sf.n_knots = 2;
    sf.knot = knots;
    sf.knot_mult = mult;
    VK_tag_t curve = 0;
    ASSERT_EQ(VK_BCURVE_create(&sf, &curve), 0);
    WFI_ENTITY *record = nullptr;
    // The record carries no geometry here: it gives the group its name through source id 12, while
    // the curve comes in by its own tag.
    ASSERT_EQ(wfi200(2690, &record), 0);
    solidtest::set_source_id(record, 12);
    control_ki_net(record, curve, 0.001, "arc");

    tag_t group = 0;
    ASSERT_EQ(QF_OBJ_cycle_by_name("Entity_12:arc", &group), 0);
    ASSERT_NE(group, 0);
    EXPECT_EQ(members(group), (std::map<std::string, int>{{"2/2", 3}, {"3/6", 2}}));
    tag_t middle = 0;
    // Poles of a curve are named by one index from 0, so this is the second, the only one with a
    // weight other than 1.
    ASSERT_EQ(QF_OBJ_cycle_by_name("1", &middle), 0);
    double p[3];
    ASSERT_EQ(QF_CURVE_ask_point_data(middle, p), 0);
    // 0.002 divided by the weight 2 is 0.001 metres, and divided by the scale 0.001 it is 1 mm.
    // With the weight left in, it would be 2.
    EXPECT_NEAR(p[0], 1, 1e-9);
    EXPECT_NEAR(p[1], 1, 1e-9);
    EXPECT_NEAR(p[2], 0, 1e-9);
}

} // namespace
