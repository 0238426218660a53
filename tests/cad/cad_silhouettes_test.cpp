// Silhouette curves of bodies in views, and the view names of a layout.
#include <setjmp.h>

#include <string>
#include <vector>

#include "cad_fixture.h"
#include "cadapi/silhouettes.h"
#include "cadapi/view_enquiries.h"
#include "cadapi/views.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "platsys/error.h"

using Silhouettes = CadTest;

namespace {

tag_t view_of(const char *name)
{
    tag_t v = 0;
    EXPECT_EQ(QF_VIEW_ask_tag_of_view_name(name, &v), 0) << name;
    return v;
}

} // namespace

// Along a main axis only the edges around the face that looks at the viewer are outline; seen
// from a corner the outline is the hexagon between the three faces seen and the three not.
TEST_F(Silhouettes, ABlocksOutlineIsWhereItsFacesTurnFromTheViewer)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("block").c_str(), QF_PART_METRIC, &part), 0);
    ASSERT_EQ(QF_VIEW_make_standard_views(), 0);
    int32_t kernel = 0;
    tag_t body = make_block_body(0.01, 0.02, 0.03, &kernel);
    QF_OBJ_defaults_t d = {120, 7, 1, 2};
    ASSERT_EQ(QF_OBJ_modify_defaults(&d), 0);

    const struct {
        const char *view;
        int outline;
    } cases[] = {{"TOP", 4}, {"FRONT", 4}, {"RIGHT", 4}, {"TFR-ISO", 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view);
        int n = -1;
        tag_t *curves = nullptr;
        ASSERT_EQ(QF_CURVE_create_silhouette(body, view_of(c.view), &n, &curves), 0);
        ASSERT_EQ(n, c.outline);
        for (int i = 0; i < n; ++i) {
            int type = 0, subtype = -1;
            ASSERT_EQ(QF_OBJ_ask_type_and_subtype(curves[i], &type, &subtype), 0);
            EXPECT_EQ(type, QF_silhouette_type);
            EXPECT_EQ(subtype, 0); // a block's edges are lines
            int dependent = 0;
            char name[QF_VIEW_NAME_SIZE] = "";
            ASSERT_EQ(uc6409(curves[i], &dependent, name), 0);
            EXPECT_EQ(dependent, 1);
            EXPECT_STREQ(name, c.view);
            QF_OBJ_disp_props_t props;
            ASSERT_EQ(QF_OBJ_ask_display_properties(curves[i], &props), 0);
            EXPECT_EQ(props.color, 120);
            EXPECT_EQ(props.layer, 7);
        }
        QF_free(curves);
    }
    ASSERT_EQ(QF_OBJ_return_prev_defaults(), 0);
    // Without the out arguments the curves are made all the same.
    ASSERT_EQ(QF_CURVE_create_silhouette(body, view_of("TOP"), nullptr, nullptr), 0);
    int silhouettes = 0;
    for (tag_t t = 0; QF_OBJ_cycle_objs_in_part(part, QF_silhouette_type, &t) == 0 && t;)
        ++silhouettes;
    EXPECT_EQ(silhouettes, 4 + 4 + 4 + 6 + 4);
}

TEST_F(Silhouettes, OnlyABodyInAViewOfTheWorkPartHasAnOutline)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("wrong").c_str(), QF_PART_METRIC, &part), 0);
    ASSERT_EQ(QF_VIEW_make_standard_views(), 0);
    int32_t kernel = 0;
    tag_t body = make_block_body(0.01, 0.01, 0.01, &kernel);
    tag_t point = make_point(0, 0, 0);
    int n = -1;
    EXPECT_EQ(QF_CURVE_create_silhouette(point, view_of("TOP"), &n, nullptr), QF_ERR_BAD_TAG);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(QF_CURVE_create_silhouette(body, point, &n, nullptr), QF_ERR_BAD_TAG);
    tag_t top = view_of("TOP");
    tag_t other = 0;
    ASSERT_EQ(QF_PART_new(path("other").c_str(), QF_PART_METRIC, &other), 0);
    EXPECT_EQ(QF_CURVE_create_silhouette(body, top, &n, nullptr), QF_ERR_NOT_SAME_PART);
}

// The views of a layout by name in their order, "" the current layout.
TEST_F(Silhouettes, ALayoutsViewNamesComeInTurn)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("layout").c_str(), QF_PART_METRIC, &part), 0);
    char names[2][31] = {"TOP", "RIGHT"};
    ASSERT_EQ(uc6460("TWO", 2, names[0], 1, 0, 0), 0);
    int n = -1;
    EXPECT_EQ(uc6472("", &n), QF_ERR_NOT_FOUND); // no current layout yet
    ASSERT_EQ(uc6472("TWO", &n), 0);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(uc6467("TWO"), 0);
    ASSERT_EQ(uc6472("", &n), 0);
    EXPECT_EQ(n, 2);
    std::vector<std::string> seen;
    char name[QF_VIEW_NAME_SIZE] = "";
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(uc6473("", name), 0);
        seen.push_back(name);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"TOP", "RIGHT", ""}));
    EXPECT_EQ(uc6472("NONE", &n), QF_ERR_NOT_FOUND);
    EXPECT_EQ(uc6473("NONE", name), QF_ERR_NOT_FOUND);
}

// Silhouette curves are saved with their part: lines and arcs come back as what they were, in
// the view they outline.
TEST_F(Silhouettes, ASavedPartKeepsItsSilhouetteCurves)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("kept").c_str(), QF_PART_METRIC, &part), 0);
    ASSERT_EQ(QF_VIEW_make_standard_views(), 0);
    int32_t kernel = 0;
    tag_t block = make_block_body(0.01, 0.02, 0.03, &kernel);
    const double base[3] = {0.05, 0, 0}, axis[3] = {0, 0, 1};
    int32_t round = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.004, 0.01, &round), 0);
    tag_t cylinder = 0;
    ASSERT_EQ(QF_KV_create_obj_from_kv_tag(round, &cylinder), 0);
    int n = 0;
    ASSERT_EQ(QF_CURVE_create_silhouette(block, view_of("TOP"), &n, nullptr), 0);
    ASSERT_EQ(n, 4);
    // From above only the top rim is outline: the side is seen edge-on.
    ASSERT_EQ(QF_CURVE_create_silhouette(cylinder, view_of("TOP"), &n, nullptr), 0);
    ASSERT_EQ(n, 1);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);

    ASSERT_EQ(QF_PART_open(path("kept").c_str(), &part, nullptr), 0);
    int lines = 0, arcs = 0;
    for (tag_t t = 0; QF_OBJ_cycle_objs_in_part(part, QF_silhouette_type, &t) == 0 && t;) {
        int type = 0, subtype = -1, dependent = 0;
        ASSERT_EQ(QF_OBJ_ask_type_and_subtype(t, &type, &subtype), 0);
        lines += subtype == 0;
        arcs += subtype == 1;
        char name[QF_VIEW_NAME_SIZE] = "";
        ASSERT_EQ(uc6409(t, &dependent, name), 0);
        EXPECT_EQ(dependent, 1);
        EXPECT_STREQ(name, "TOP");
    }
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(arcs, 1);
}

// A kernel enquiry that fails while a failure frame is armed costs that edge its outline, and
// never jumps out of the routine into the caller's frame.
TEST_F(Silhouettes, AKernelFailureIsAnAnswerNotAJump)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("failing").c_str(), QF_PART_METRIC, &part), 0);
    ASSERT_EQ(QF_VIEW_make_standard_views(), 0);
    int32_t kernel = 0;
    tag_t body = make_block_body(0.01, 0.02, 0.03, &kernel);
    tag_t top = view_of("TOP");
    static jmp_buf frame;
    static volatile int jumped;
    static volatile int rc, n;
    jumped = 0;
    rc = -1;
    n = -1;
    int handle = 0;
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        ASSERT_EQ(VKX_fault_set("VK_EDGE_ask_faces", 1, VK_ERR_GENERAL, 1), 0);
        int count = 0;
        rc = QF_CURVE_create_silhouette(body, top, &count, nullptr);
        n = count;
    } else {
        jumped = 1;
        ERROR_acknowledge_handled();
    }
    ERROR_cancel_handler(handle);
    VKX_fault_clear();
    EXPECT_EQ(jumped, 0);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(n, 0) << "no edge's faces were known";
    int count = 0;
    ASSERT_EQ(QF_CURVE_create_silhouette(body, top, &count, nullptr), 0);
    EXPECT_EQ(count, 4);
}
