// Silhouette curves made in the views of the current layout before a part is walked: only when
// the curve mask asks for them, no surface is read, drawings allow it and the STEP class edits
// (which never read silhouette curves) are off.
#include <gtest/gtest.h>

#include <string>

#include "cadapi/drafting.h"
#include "cadapi/qf_legacy.h"
#include "cadapi/silhouettes.h"
#include "cadapi/view_enquiries.h"
#include "cadapi/views.h"
#include "kvkernel/vkx.h"
#include "reader_support.h"
#include "xlfui_menu.h"
#include "xlfui_runstate.h"
#include "zqi_readers.h"
#include "zqi_views.h"

using namespace readertest;

namespace {

class Silhouettes : public ReaderTest {
protected:
    // A new work part with the standard views, the current layout "PAIR" of TOP and TFR-ISO,
    // a block of 10 x 20 x 30 mm and a blanked block that gets no outline.
    void fresh_part(const std::string &leaf)
    {
        tag_t part = 0;
        ASSERT_EQ(QF_PART_new((dir + "/" + leaf).c_str(), QF_PART_METRIC, &part), 0);
        ASSERT_EQ(QF_VIEW_make_standard_views(), 0);
        char names[2][31] = {"TOP", "TFR-ISO"};
        ASSERT_EQ(uc6460("PAIR", 2, names[0], 1, 0, 0), 0);
        ASSERT_EQ(uc6467("PAIR"), 0);
        body = block(0.01, 0.02, 0.03);
        tag_t hidden = block(0.005, 0.005, 0.005);
        ASSERT_EQ(QF_OBJ_set_blank_status(hidden, 1), 0);
        ASSERT_EQ(QF_OBJ_set_color(body, 42), 0);
    }

    static tag_t block(double x, double y, double z)
    {
        int32_t kernel = 0;
        EXPECT_EQ(VKX_make_block(x, y, z, &kernel), 0);
        tag_t b = 0;
        EXPECT_EQ(QF_KV_create_obj_from_kv_tag(kernel, &b), 0);
        return b;
    }

    // Nothing chosen in the list option.
    static void choose_none(const char *keyword)
    {
        int type = 0;
        void *value = nullptr;
        ASSERT_EQ(ui0499(XLF_ask_main_menu(), keyword, &type, &value), 0);
        ASSERT_EQ(type, 6);
        ui_select_value *select = static_cast<ui_select_value *>(value);
        ASSERT_NE(select->chosen, nullptr);
        select->chosen[0] = -1;
    }

    static int silhouettes_in_work_part()
    {
        int n = 0;
        for (tag_t t = 0;
             QF_OBJ_cycle_objs_in_part(QF_ASSEM_ask_work_part(), QF_silhouette_type, &t) == 0 && t;)
            ++n;
        return n;
    }

    tag_t body = 0;
};

} // namespace

TEST_F(Silhouettes, AreMadeOnlyWhenAskedForAndReadable)
{
    const struct Case {
        const char *name;
        const char *translator;
        bool silhouette_item, surface_chosen, drawing, drawings_read;
        int made; // the outline of the block: 4 edges from the top, 6 from a corner
    } cases[] = {
        {"asked for", "c4xtrans", true, false, false, true, 10},
        {"the STEP class edits drop them", "step203zq", true, false, false, true, 0},
        {"not in the curve mask", "c4xtrans", false, false, false, true, 0},
        {"a surface is read", "c4xtrans", true, true, false, true, 0},
        {"drawings are read and the part has one", "c4xtrans", true, false, true, true, 0},
        {"the part's drawing is not read", "c4xtrans", true, false, true, false, 10},
    };
    int k = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fresh_part("case" + std::to_string(++k));
        if (HasFatalFailure()) return;
        XLF_set_ex_name(c.translator);
        set_option("ZQI_CURVE_MASK", c.silhouette_item ? "Lines\003Silhouette Curves" : "Lines");
        if (c.surface_chosen)
            set_option("ZQI_SURF_MASK", "Cylinders");
        else
            choose_none("ZQI_SURF_MASK");
        set_option("ZQI_STRUCT_MASK", c.drawings_read ? "Views\003Drawings" : "Views");
        if (c.drawing) {
            const double size[2] = {297, 420};
            ASSERT_EQ(uc6478("SHEET", QF_PART_METRIC, 0, size), 0);
            ASSERT_EQ(uc6476(2), 0);
        }
        QF_OBJ_defaults_t before, after;
        ASSERT_EQ(QF_OBJ_ask_defaults(&before), 0);
        zqi_create_silhouette();
        EXPECT_EQ(silhouettes_in_work_part(), c.made);
        ASSERT_EQ(QF_OBJ_ask_defaults(&after), 0);
        EXPECT_EQ(after.color, before.color) << "the defaults are restored";
        int mode = 0;
        ASSERT_EQ(uc6477(&mode), 0);
        EXPECT_EQ(mode, c.drawing ? 2 : 1) << "the drawing display comes back";
    }
}

// Each silhouette curve is drawn as its body is and depends on the view it outlines.
TEST_F(Silhouettes, TakeTheirBodysDisplayInTheirView)
{
    fresh_part("display");
    XLF_set_ex_name("c4xtrans");
    set_option("ZQI_CURVE_MASK", "Silhouette Curves");
    choose_none("ZQI_SURF_MASK");
    ASSERT_EQ(create_silhouettes(), 0);
    int in_top = 0, in_iso = 0;
    for (tag_t t = 0;
         QF_OBJ_cycle_objs_in_part(QF_ASSEM_ask_work_part(), QF_silhouette_type, &t) == 0 && t;) {
        QF_OBJ_disp_props_t props;
        ASSERT_EQ(QF_OBJ_ask_display_properties(t, &props), 0);
        EXPECT_EQ(props.color, 42);
        int dependent = 0;
        char view[QF_VIEW_NAME_SIZE] = "";
        ASSERT_EQ(uc6409(t, &dependent, view), 0);
        EXPECT_EQ(dependent, 1);
        in_top += std::string(view) == "TOP";
        in_iso += std::string(view) == "TFR-ISO";
    }
    EXPECT_EQ(in_top, 4);
    EXPECT_EQ(in_iso, 6);
}
