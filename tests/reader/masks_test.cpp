// The reader masks: the class index, the class edits of the STEP translator, the layer mask at
// both set levels, and the view, drawing and reference-set selections with their messages.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "cadapi/drafting.h"
#include "cadapi/qf_legacy.h"
#include "reader_support.h"
#include "xlf_lists.h"
#include "xlfui_menu.h"
#include "xlfui_runstate.h"
#include "zqi_masks.h"
#include "zqi_road.h"
#include "zqi_switches.h"

using namespace readertest;

namespace {

// Objects are made in the work part by these helpers, and their tags are then looked up in the
// masks. The helpers return a value, and gtest's ASSERT macros need a void function, so a failed
// step is recorded by EXPECT and the helper still returns whatever tag it has.
class Masks : public ReaderTest {
protected:
    tag_t view(const std::string &name)
    {
        EXPECT_EQ(uc6450("", name.c_str(), 0, 0), 0);
        tag_t v = 0;
        EXPECT_EQ(QF_VIEW_ask_tag_of_view_name(name.c_str(), &v), 0);
        return v;
    }
    // The mask sets hold positions in a named entity list, not tags, so a tag is first turned into
    // its position in viewMaskEntityList. Asking a set about the tag itself would test an
    // unrelated number.
    int view_index(tag_t v)
    {
        int n = -1;
        XlfEntlistGetIndex("viewMaskEntityList", (int)v, &n);
        return n;
    }
    bool view_in(tag_t v) { return XlfSetIsMember(zqi_mask_view_set(), view_index(v)) != 0; }
    // The new drawing's tag is read back as the current drawing, so nothing that changes the
    // current drawing may come between the two calls. A member of 0 gives a drawing with no view
    // placed on it.
    tag_t drawing(const std::string &name, tag_t member)
    {
        double size[2] = {297, 420};
        EXPECT_EQ(uc6478(name.c_str(), QF_PART_METRIC, 0, size), 0);
        tag_t d = 0;
        EXPECT_EQ(QF_DRAW_ask_current_drawing(&d), 0);
        if (member) {
            double xy[2] = {10, 10};
            int options[5] = {0, 0, 0, 0, 0};
            tag_t placed = 0;
            EXPECT_EQ(QF_DRAW_import_view(d, member, xy, options, &placed), 0);
        }
        return d;
    }
    tag_t refset(const char *name, tag_t member)
    {
        double origin[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        tag_t r = 0;
        EXPECT_EQ(QF_ASSEM_create_ref_set(name, origin, m, &member, 1, &r), 0);
        return r;
    }
};

} // namespace

TEST_F(Masks, ClassIndexFollowsTheLargestSubtypes)
{
    EXPECT_EQ(zqi_mask_class_offsets(), ZQI_CLASS_SET_SIZE);
    // A class index is the start of the type plus the subtype. Type 2 starts at 2 and ends with
    // subtype 2 at 4, so type 3 starts at 5 and 3/101 gives 5 + 101 = 106. A subtype past the end,
    // such as 2/3 or 25/38, and negative input give 0. For type 60 the subtype does not move the
    // index: 60/0 and 60/7 are both 485.
    struct Row {
        int type, subtype, index;
    } rows[] = {
        {0, 0, 0},      {1, 0, 1},     {2, 0, 2},    {2, 2, 4},     {2, 3, 0},
        {3, 0, 5},      {3, 101, 106}, {25, 0, 340}, {25, 37, 377}, {25, 38, 0},
        {60, 0, 485},   {60, 7, 485},  {64, 4, 496}, {70, 2, 504},  {201, 2, 1473},
        {255, 0, 1529}, {255, 1, 0},   {-1, 0, 0},   {3, -1, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.type) + "/" + std::to_string(r.subtype));
        EXPECT_EQ(r.index, zqi_mask_hash(r.type, r.subtype));
    }
    int type = -1, subtype = -1;
    // The two variables are reused by the three lookups. The last one must therefore write 0 and 0
    // over the 70 and 3 left by "Solid Edges" for an unknown name to pass.
    zqi_mask_ui("Reference Sets", &type, &subtype);
    EXPECT_EQ(type, 64);
    EXPECT_EQ(subtype, -1);
    zqi_mask_ui("Solid Edges", &type, &subtype);
    EXPECT_EQ(type, 70);
    EXPECT_EQ(subtype, 3);
    zqi_mask_ui("Nothing of that name", &type, &subtype);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(subtype, 0);
}

TEST_F(Masks, ClassOptionsTakeOutTheUnselectedItems)
{
    // Chosen items are separated by the character \003. The octal form matters: it ends after
    // three digits, while a hexadecimal \x03 would take the A of "Arcs" as another digit.
    set_option("ZQI_CURVE_MASK", "Lines\003Arcs");
    zqi_mask_const();
    EXPECT_FALSE(zqi_mask_type_mask(2, 0));
    EXPECT_FALSE(zqi_mask_type_mask(2, 2));
    EXPECT_TRUE(zqi_mask_type_mask(3, 101));
    EXPECT_FALSE(zqi_mask_type_mask(9, 1));
    EXPECT_FALSE(zqi_mask_type_mask(201, 0));
    EXPECT_TRUE(zqi_mask_type_mask(70, 0));
    tag_t p = point(0, 0, 0);
    tag_t l = line(0, 0, 0, 1, 0, 0);
    // The same class set now decides on real objects: the point has type 2 and is refused, the
    // line passes, and the null tag is refused instead of being looked up.
    EXPECT_EQ(zqi_mask(p), 0);
    EXPECT_EQ(zqi_mask(l), 1);
    EXPECT_EQ(zqi_mask(0), 0);
}

TEST_F(Masks, StepClassEditsFollowTheModules)
{
    struct Row {
        int type, subtype;
        bool wireframe_on, wireframe_off; // in the class set after zqimpre
    } rows[] = {
        {2, 0, true, false},    {3, 101, true, false},  {9, 1, true, false},
        {7, 0, true, false},    {8, 0, true, false},    {7, 1, true, false},
        {10, 0, false, false},  {25, 1, false, false},  {25, 22, false, false},
        {25, 23, true, true},   {25, 37, false, false}, {26, 18, false, false},
        {29, 0, false, false},  {42, 3, false, false},  {53, 20, true, true},
        {53, 25, true, true},   {53, 19, false, false}, {53, 26, false, false},
        {60, 0, false, false},  {62, 0, false, false},  {201, 1, false, false},
        {251, 0, false, false}, {70, 0, true, true},    {64, 0, true, true},
    };
    // Both module states run over the same rows. The masks are rebuilt before zqimpre in each
    // round, because its edits change the class set in place and the second round would otherwise
    // start from the first one's result.
    for (int on = 1; on >= 0; --on) {
        if (on)
            enable_wireframe();
        else
            disable_wireframe();
        zqi_mask_const();
        zqimpre("p.prt", 1);
        // Type 53 shows the edges of a kept range: subtypes 20 and 25 stay, while 19 and 26 are
        // taken out. Of the type 25 rows, 23 alone stays.
        for (const Row &r : rows) {
            SCOPED_TRACE(std::to_string(r.type) + "/" + std::to_string(r.subtype) +
                         (on ? " wireframe" : " no wireframe"));
            EXPECT_EQ(on ? r.wireframe_on : r.wireframe_off,
                      zqi_mask_type_mask(r.type, r.subtype) != 0);
        }
    }
    // Planes follow the Surfaces module.
    enable_surface();
    zqi_mask_const();
    zqimpre("p.prt", 1);
    EXPECT_TRUE(zqi_mask_type_mask(46, 1));
    disable_surface();
    // The set is not rebuilt here, so this call has to take planes out of a set that already holds
    // them.
    zqimpre("p.prt", 1);
    EXPECT_FALSE(zqi_mask_type_mask(46, 1));
    // Another translator's name leaves the class set alone.
    zqi_mask_const();
    // Class 60/0 is taken out by the edits under the name step203zq, which the fixture sets, so
    // finding it still present shows that no edit was made.
    XLF_set_ex_name("c4xtrans");
    zqimpre("p.prt", 1);
    EXPECT_TRUE(zqi_mask_type_mask(60, 0));
    // Without a class set, edits do nothing.
    zqi_mask_destr();
    // With the set destroyed, adding and removing both return 1, and a class query answers false
    // instead of reading a set that is gone.
    EXPECT_EQ(zqi_mask_add(2, 0), 1);
    EXPECT_EQ(zqi_mask_remove(2, 0), 1);
    EXPECT_FALSE(zqi_mask_type_mask(2, 0));
}

TEST_F(Masks, LayerMaskHoldsOnlyWhileTheRootPartIsRead)
{
    // Layer 6 lies in the gap between the single layer 5 and the range 7-9, so it is the layer
    // that must fail.
    set_option("ZQI_LAYER_MASK", "5,7-9");
    tag_t on5 = point(0, 0, 0), on6 = point(1, 0, 0);
    ASSERT_EQ(QF_OBJ_set_layer(on5, 5), 0);
    ASSERT_EQ(QF_OBJ_set_layer(on6, 6), 0);
    XLF_set_set_level(1);
    zqi_mask_const();
    EXPECT_EQ(zqi_mask(on5), 1);
    EXPECT_EQ(zqi_mask(on6), 0);
    // The option text stays the same and the level alone changes. After the rebuild the point on
    // layer 6 passes too.
    XLF_set_set_level(0);
    zqi_mask_const();
    EXPECT_EQ(zqi_mask(on5), 1);
    EXPECT_EQ(zqi_mask(on6), 1);
}

TEST_F(Masks, ViewsPassByStandardAndUserNames)
{
    tag_t top = view("TOP"), front = view("FRONT"), mine = view("MINE"), other = view("OTHER");
    set_option("ZQI_VIEW_MASK", "TOP\003User Defined");
    // The name is given in lower case and still matches the view MINE. GHOST has no view and is
    // the one name reported.
    ASSERT_EQ(xlfui_setStringField_str("ZQI_USER_DEFINED_VIEWS", "mine, GHOST"), 0);
    zqi_mask_const();
    EXPECT_TRUE(view_in(top));
    EXPECT_FALSE(view_in(front));
    EXPECT_TRUE(view_in(mine));
    EXPECT_FALSE(view_in(other));
    EXPECT_EQ(seen("View GHOST was not found in the part."), 1);
    EXPECT_EQ(seen("View mine was not found"), 0);
    EXPECT_EQ(zqi_mask_view_name("top"), 1);
    EXPECT_EQ(zqi_mask_view_name("front"), 0);

    // Without the user-defined item, no user view passes.
    set_option("ZQI_VIEW_MASK", "TOP");
    // ZQI_USER_DEFINED_VIEWS still names the view here. The names count only while "User Defined"
    // is among the chosen items.
    zqi_mask_const();
    EXPECT_FALSE(view_in(mine));
    // Views not selected at all leave the set empty.
    set_option("ZQI_STRUCT_MASK", "Groups\003Drawings");
    zqi_mask_const();
    EXPECT_FALSE(view_in(top));
}

TEST_F(Masks, DrawingsBringTheirViewsAndTheirOwnViewUpToThirtyCharacters)
{
    set_option("ZQI_VIEW_MASK", "FRONT");
    // A drawing's own view is named after it with "@0" added. 28 characters plus 2 make 30, which
    // is still matched. For 29 characters the name would need 31, and a view named by the first 28
    // plus "@0" must not be taken for it.
    std::string name28(28, 'D'), name29(29, 'E');
    tag_t placed_view = view("TOP");
    tag_t own28 = view(name28 + "@0");
    tag_t own29 = view(name29.substr(0, 28) + "@0");
    tag_t d28 = drawing(name28, placed_view);
    tag_t d29 = drawing(name29, 0);
    zqi_mask_const();
    EXPECT_TRUE(view_in(placed_view)); // TOP is not selected, but its drawing brings it
    EXPECT_TRUE(view_in(own28));
    EXPECT_FALSE(view_in(own29));
    EXPECT_EQ(zqi_mask(d28), 1);
    EXPECT_EQ(zqi_mask(d29), 1);

    // Named drawings only: the other drawing and its views go out, unmatched names are told.
    ASSERT_EQ(xlfui_setStringField_str("ZQI_DRAWING_NAMES", (name29 + " NOSUCH").c_str()), 0);
    zqi_mask_const();
    int n28 = -1;
    // The unselected drawing is still expected in the entity list. Selection is told by membership
    // in the set, so being listed proves nothing.
    ASSERT_TRUE(XlfEntlistGetIndex("drawingMaskEntityList", (int)d28, &n28));
    EXPECT_FALSE(XlfSetIsMember(zqi_mask_drawing_set(), n28));
    // This view was in the set through its drawing, as the view option names FRONT alone. It has
    // to leave together with that drawing.
    EXPECT_FALSE(view_in(placed_view));
    EXPECT_FALSE(view_in(own28));
    EXPECT_EQ(seen("Drawing NOSUCH was not found in the part."), 1);
    EXPECT_EQ(seen("Drawing " + name29 + " was not found"), 0);
}

TEST_F(Masks, ReferenceSetSelections)
{
    tag_t p = point(0, 0, 0);
    tag_t a = refset("A", p), b = refset("B", p);
    // A reference set missing from the list counts as not selected, so the set is not asked about
    // a position that was never found.
    auto in_set = [](tag_t r) {
        int n = -1;
        if (!XlfEntlistGetIndex("refsetMaskEntityList", (int)r, &n)) return false;
        return XlfSetIsMember(zqi_mask_refset_set(), n) != 0;
    };
    set_option("REFSET_MODE", "Names");

    struct Row {
        const char *names;
        bool selected_mode, a_read, b_read;
        const char *message;
    } rows[] = {
        {"All", false, true, true, nullptr},
        {"all", false, true, true, nullptr},
        {"a C", true, true, false, "Reference set C was not found in the part."},
        {"", false, true, true, nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.names);
        // The third row turns the selection on. Without this reset its mode could carry over into
        // the next row, which expects it off.
        disable_sel_ref_sets();
        ASSERT_EQ(xlfui_setStringField_str("REFSET_NAME", r.names), 0);
        zqi_mask_const();
        EXPECT_EQ(r.selected_mode, process_sel_ref_sets() != 0);
        EXPECT_EQ(r.a_read, zqi_mask(a) == 1);
        EXPECT_EQ(r.b_read, zqi_mask(b) == 1);
        if (r.selected_mode) {
            EXPECT_TRUE(in_set(a));
            EXPECT_FALSE(in_set(b));
            // Outside reference sets only reference sets are read.
            EXPECT_EQ(zqi_mask(p), 0);
            enable_in_ref_set();
            EXPECT_EQ(zqi_mask(p), 1);
            // The flag is put back so that later checks again start outside a reference set.
            disable_in_ref_set();
        } else {
            EXPECT_EQ(zqi_mask(p), 1);
        }
        if (r.message) {
            EXPECT_EQ(seen(r.message), 1);
        }
    }

    // From a file of names.
    set_option("REFSET_MODE", "File");
    std::string list = dir + "/sets.txt";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the mask code reads it.
    std::ofstream(list) << "B\nZ\n";
    ASSERT_EQ(xlfui_setStringField_str("REFSET_FILE", list.c_str()), 0);
    zqi_mask_const();
    EXPECT_TRUE(process_sel_ref_sets());
    EXPECT_FALSE(in_set(a));
    EXPECT_TRUE(in_set(b));
    EXPECT_EQ(seen("Reference set Z was not found in the part."), 1);

    // A file that cannot be read: 517, no reference sets, and everything else read as without a
    // selection (not nothing at all).
    std::string missing = dir + "/missing.txt";
    ASSERT_EQ(xlfui_setStringField_str("REFSET_FILE", missing.c_str()), 0);
    // The selection is still on from the file read just before, and nothing here switches it off
    // by hand. The rebuild itself must clear it when the list cannot be read.
    zqi_mask_const();
    EXPECT_EQ(seen("Reference-set list " + missing + " cannot be read"), 1);
    EXPECT_FALSE(process_sel_ref_sets());
    EXPECT_EQ(zqi_mask_refset_flag(), 0);
    EXPECT_EQ(zqi_mask(a), 0);
    EXPECT_EQ(zqi_mask(p), 1);

    // Components (set level 0) leave the selection as the root part set it.
    set_option("REFSET_MODE", "Names");
    ASSERT_EQ(xlfui_setStringField_str("REFSET_NAME", "A"), 0);
    zqi_mask_const();
    ASSERT_TRUE(process_sel_ref_sets());
    XLF_set_set_level(0);
    // At level 1 the name "All" would switch the selection off, as the rows above show. At level 0
    // the rebuild must ignore it, so the mode set for "A" stays on.
    ASSERT_EQ(xlfui_setStringField_str("REFSET_NAME", "All"), 0);
    zqi_mask_const();
    EXPECT_TRUE(process_sel_ref_sets());
}
