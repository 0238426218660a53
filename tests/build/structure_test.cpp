// Groups, reference sets, component instances, layer categories and part attributes built from
// hand-made neutral records through the dispatcher, with the real creators of points.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bld_dispatch.h"
#include "bld_parts.h"
#include "bld_structure.h"
#include "build_parts.h"
#include "build_support.h"
#include "cadapi/qf.h"
#include "kvkernel/vkx.h"
#include "wfi_types.h"
#include "xlfui_runstate.h"
#include "zq_test_dir.h"
#include "zq_test_text.h"
#include "zqo_options.h"

namespace fs = std::filesystem;
using namespace buildtest;

namespace {

// A point record the real creator builds; without its point the creation fails.
WFI_ENTITY *point_at(double x, double y, double z, bool buildable = true)
{
    WFI_ENTITY *e = entity(WFI_TYPE_CAD_POINT);
    if (buildable) *add_record<1>(e) = WFI_XYZ{x, y, z};
    return e;
}

// Each call adds one more descriptor 111 record, so a holder can have several members, and the
// order of the calls is the order the group test expects back.
void add_member(WFI_ENTITY *holder, WFI_ENTITY *member)
{
    add_record<111>(holder)->entity = member;
}

// The array comes from the CAD side and is released with QF_free once it is copied. The vector
// keeps the order given, so a test can check order as well as content. With m null and n zero at
// the start, a query that leaves them alone yields an empty vector.
std::vector<tag_t> members_of_group(tag_t group)
{
    tag_t *m = nullptr;
    int n = 0;
    EXPECT_EQ(QF_GROUP_ask_group_data(group, &m, &n), 0);
    std::vector<tag_t> out(m, m + n);
    QF_free(m);
    return out;
}

// A set is returned because the tests compare which objects are listed, not their order. The name
// is handed back only when the caller passes a string for it.
std::set<tag_t> members_of_refset(tag_t refset, std::string *name = nullptr)
{
    char text[QF_MAX_NAME_LEN + 1] = "";
    double origin[3], matrix[9];
    tag_t *m = nullptr;
    int n = 0;
    EXPECT_EQ(QF_ASSEM_ask_ref_set_data(refset, text, origin, matrix, &n, &m), 0);
    std::set<tag_t> out(m, m + n);
    QF_free(m);
    if (name) *name = text;
    return out;
}

// Runs one record through the dispatcher. The result starts at 0, so 0 means nothing was made. A
// failed record then differs in its two answers: 0 from here, but WFI_TAG_FAILED in its own tag
// word, which is why many tests check both.
int built(WFI_ENTITY *e)
{
    int tag = 0;
    om2000(e, &tag);
    return tag;
}

// Gives each test a temporary directory of its own as the current directory, fresh component
// bookkeeping and the assembly map switched off. Tests may therefore use relative file names and
// leave parts open or faults set.
class Structure : public solidtest::SolidTest {
protected:
    void SetUp() override
    {
        solidtest::SolidTest::SetUp();
        work = zqtest::make_temp_dir("build_structure");
        ASSERT_FALSE(work.empty());
        old_cwd = fs::current_path().string();
        fs::current_path(work);
        XLF_set_default_dir(ZQ_BINARY_DIR "/home/"); // where the seed parts are
        initCompCntl();
        SetAssemblyMap(0);
    }
    void TearDown() override
    {
        // The order matters. A fault a test left set is cleared before anything else runs, the
        // parts are closed while their directory still exists, and the current directory is moved
        // back before the temporary one is removed.
        VKX_fault_clear();
        SetAssemblyMap(0);
        cleanupCompCntl();
        QF_PART_close_all();
        fs::current_path(old_cwd);
        zqtest::remove_temp_dir(work);
        solidtest::SolidTest::TearDown();
    }
    std::string work, old_cwd;
};

TEST_F(Structure, GroupHoldsTheMembersThatCouldBeBuilt)
{
    WFI_ENTITY *a = point_at(1, 0, 0), *failed = point_at(0, 0, 0, false);
    WFI_ENTITY *dependent = point_at(3, 0, 0), *b = point_at(2, 0, 0);
    ASSERT_EQ(wfi241(dependent, 2), 0); // used only by others: built through them, not here
    WFI_ENTITY *group = entity(WFI_TYPE_GROUP);
    // The two members that must be left out stand before and between the good ones. The expected
    // list {a, b} thus shows that a skipped member leaves no gap and that the others keep their
    // order.
    for (WFI_ENTITY *m : {failed, a, dependent, b}) add_member(group, m);

    // None of the members has been built at this point, so the tags of a and b read below come
    // from building the group itself.
    int g = built(group);
    ASSERT_NE(0, g);
    EXPECT_EQ(tag_word(failed), WFI_TAG_FAILED);
    EXPECT_EQ(tag_word(dependent), 0);
    EXPECT_EQ((std::vector<tag_t>{(tag_t)tag_word(a), (tag_t)tag_word(b)}), members_of_group(g));

    // Nothing to hold: no group.
    WFI_ENTITY *empty = entity(WFI_TYPE_GROUP);
    // This member already carries the failed mark from the first group, so the second group ends
    // up with no members at all.
    add_member(empty, failed);
    EXPECT_EQ(built(empty), 0);
    EXPECT_EQ(tag_word(empty), WFI_TAG_FAILED);
}

TEST_F(Structure, ReferenceSetListsOnlyMembersBuiltBeforeIt)
{
    WFI_ENTITY *before = point_at(1, 0, 0), *after = point_at(2, 0, 0);
    WFI_ENTITY *failed = point_at(0, 0, 0, false);
    int first = built(before);
    built(failed);
    WFI_ENTITY *rs = entity(WFI_TYPE_REFERENCE_SET);
    add_record<30>(rs)->text = pooled_text("BODY");
    *add_record<1>(rs) = WFI_XYZ{5, 6, 7};
    // The three members are in the three possible states when the set is built: before has a tag,
    // failed has the failed mark, after is still 0. Only the first may be listed.
    for (WFI_ENTITY *m : {before, failed, after}) add_member(rs, m);

    int set = built(rs);
    ASSERT_NE(0, set);
    std::string name;
    EXPECT_EQ(std::set<tag_t>{(tag_t)first}, members_of_refset(set, &name));
    EXPECT_EQ(name, "BODY");
    EXPECT_EQ(tag_word(after), 0); // not built by the reference set
    double origin[3], matrix[9];
    // Null is passed for the outputs that are not wanted, leaving the origin and the matrix. The
    // origin is the descriptor 1 record {5, 6, 7}, so its third value is 7.
    ASSERT_EQ(QF_ASSEM_ask_ref_set_data(set, nullptr, origin, matrix, nullptr, nullptr), 0);
    EXPECT_EQ(origin[2], 7);
    EXPECT_EQ(matrix[8], 1); // the identity without an orientation

    // Without a name nothing is made.
    WFI_ENTITY *unnamed = entity(WFI_TYPE_REFERENCE_SET);
    // The member is already built and would be listed, so the missing name is the only thing that
    // can stop this set.
    add_member(unnamed, before);
    EXPECT_EQ(built(unnamed), 0);
}

TEST_F(Structure, GroupInAReferenceSetBringsItsMembersDownToNestedGroups)
{
    WFI_ENTITY *p1 = point_at(1, 0, 0), *p2 = point_at(2, 0, 0), *p3 = point_at(3, 0, 0);
    WFI_ENTITY *inner = entity(WFI_TYPE_GROUP);
    add_member(inner, p2);
    add_member(inner, p3);
    WFI_ENTITY *outer = entity(WFI_TYPE_GROUP);
    add_member(outer, p1);
    add_member(outer, inner);
    // Building the outer group builds the inner one and its points too; their tag words are used
    // below without any further call.
    int g = built(outer);
    ASSERT_NE(0, g);

    int refset = 0;
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, origin[3] = {0, 0, 0};
    // With refset at 0 the call makes the set and stores its tag there. The later calls pass the
    // same variable and add to that set. A member of 0 adds nothing, so the new set is empty.
    ASSERT_EQ(zqof5810("ALL", identity, origin, &refset, 0), 0);
    ASSERT_NE(0, refset);
    EXPECT_TRUE(members_of_refset(refset).empty());
    // The failed mark is taken like 0: the call succeeds and the set stays empty, so a caller can
    // pass a record's tag word on unchecked.
    EXPECT_EQ(zqof5810("ALL", identity, origin, &refset, WFI_TAG_FAILED), 0);
    EXPECT_TRUE(members_of_refset(refset).empty());
    ASSERT_EQ(zqof5810("ALL", identity, origin, &refset, g), 0);
    // Five objects follow from the one tag g: both groups and all three points, p2 and p3 being
    // reached through the inner group.
    std::set<tag_t> expect = {(tag_t)g, (tag_t)tag_word(inner), (tag_t)tag_word(p1),
                              (tag_t)tag_word(p2), (tag_t)tag_word(p3)};
    EXPECT_EQ(expect, members_of_refset(refset));

    // Blanking a group reaches the points of its member group too.
    EXPECT_EQ(blankGroupMembers(g), 2);
    for (WFI_ENTITY *p : {p1, p2, p3}) {
        QF_OBJ_disp_props_t d;
        ASSERT_EQ(QF_OBJ_ask_display_properties((tag_t)tag_word(p), &d), 0);
        EXPECT_EQ(d.blank_status, 1);
    }
}

TEST_F(Structure, LayerCategoriesKeepTheLayersInRangeAndAShortName)
{
    WFI_ENTITY *category = entity(WFI_TYPE_LAYER_CATEGORY);
    // Layers run from 1 to 256, so 300 and 0 are dropped and 3 and 1 stay. The record holds a
    // pointer to this array, which is static so that it outlives the record.
    static int32_t layers[] = {3, 1, 300, 0};
    WFI_LAYER_CATEGORY *c = add_record<73>(category);
    c->name = pooled_text("A_CATEGORY_NAME_OF_FORTY_CHARACTERS_LONG");
    c->count = 4;
    c->layers = layers;
    int tag = built(category);
    ASSERT_NE(0, tag);
    char name[QF_MAX_NAME_LEN + 1], description[QF_MAX_NAME_LEN + 1];
    logical mask[256];
    ASSERT_EQ(QF_LAYER_ask_category_info(tag, name, description, mask), 0);
    // The 40 characters of the record's name are cut to the first 30, ending within the word
    // CHARACTERS.
    EXPECT_STREQ("A_CATEGORY_NAME_OF_FORTY_CHARA", name);
    EXPECT_STREQ("", description);
    std::vector<int> on;
    // Entry l - 1 of the mask stands for layer l. Reading it upwards gives the layers sorted, so
    // the record's 3, 1 comes back as 1, 3.
    for (int l = 1; l <= 256; ++l)
        if (mask[l - 1]) on.push_back(l);
    EXPECT_EQ((std::vector<int>{1, 3}), on);

    // The level record of other translators: its descriptor-40 layers.
    WFI_ENTITY *level = entity(WFI_TYPE_LAYER_CATEGORY);
    add_record<1075>(level)->name = pooled_text("LEVELS");
    // The values test the upper limit: 256 is the last layer and is kept, 257 is one too many and
    // is dropped.
    for (int32_t l : {256, 7, 257}) *add_record<40>(level) = l;
    int lt = 0;
    ASSERT_EQ(zqoigslevelfunction(level, &lt), 0);
    ASSERT_EQ(QF_LAYER_ask_category_info(lt, name, description, mask), 0);
    EXPECT_STREQ("LEVELS", name);
    on.clear();
    for (int l = 1; l <= 256; ++l)
        if (mask[l - 1]) on.push_back(l);
    EXPECT_EQ((std::vector<int>{7, 256}), on);
}

// The category as a user sees it in the saved part: no import writes record 120, so a
// hand-made record stands in for one.
TEST_F(Structure, ACategoryIsSavedAndShownByThePartDump)
{
    WFI_ENTITY *category = entity(WFI_TYPE_LAYER_CATEGORY);
    static int32_t layers[] = {3, 1, 300};
    WFI_LAYER_CATEGORY *c = add_record<73>(category);
    c->name = pooled_text("SOLIDS");
    c->count = 3;
    c->layers = layers;
    ASSERT_NE(0, built(category));
    std::string file = work + "/category.prt";
    ASSERT_EQ(QF_PART_save_as(file.c_str()), 0);
    // The single quotes keep each path one argument for the shell even if a directory name
    // contains a space.
    std::string command = std::string("'") + ZQ_BINARY_DIR + "/bin/prtdump' '" + file + "' --json";
    int status = -1;
    std::string out = zqtest::command_output(command, &status);
    EXPECT_EQ(status, 0);
    size_t at = out.find("\"name\": \"SOLIDS\"");
    ASSERT_NE(std::string::npos, at) << out;
    size_t layer_list = out.find("\"layers\": [1, 3]", at);
    EXPECT_NE(std::string::npos, layer_list) << out;
    // The search for the layers starts at the name, but could run on into a later object.
    // Requiring it to come before the next "tag" key ties it to this category. If no such key
    // follows, find returns npos, the largest value, and the check still holds.
    EXPECT_LT(layer_list, out.find("\"tag\"", at)) << "the layers belong to the category object";
}

TEST_F(Structure, PartAttributesAreStringsOfAtMost132Characters)
{
    tag_t holder = 0;
    ASSERT_EQ(QF_ATTR_ask_part_attribute(&holder), 0);
    struct Case {
        const char *title;
        std::string value;
        std::string kept;
    } cases[] = {
        {"dea_volume", "1.600000e+04", "1.600000e+04"},
        {"LONG", std::string(200, 'v') + "end", std::string(132, 'v')},
        {"EMPTY", "", ""},
    };
    for (const Case &c : cases) {
        WFI_ENTITY *r = entity(WFI_TYPE_PART_ATTRIBUTES);
        WFI_TEXT_ATTRIBUTE *a = add_record<234>(r);
        a->title = pooled_text(c.title);
        a->value = pooled_text(c.value.c_str());
        // All the records share one result: the tag of the part's attribute object, not a new
        // object per attribute.
        EXPECT_EQ((int)holder, built(r)) << c.title;
        QF_ATTR_value_t v{};
        ASSERT_EQ(QF_ATTR_read_value(holder, c.title, QF_ATTR_string, &v), 0) << c.title;
        // The long value has 203 characters, 200 times v and then "end"; the first 132 are kept,
        // so the ending is lost. An empty value is still assigned and read back as empty.
        EXPECT_EQ(c.kept, v.value.string) << c.title;
        // Reading a value hands over two strings, the value and the title, and the caller must
        // free both.
        QF_free((void *)v.value.string);
        QF_free((void *)v.title);
    }
    // A record without its text: the part's attribute object, nothing assigned.
    int before = 0, after = 0;
    QF_ATTR_count_attributes(holder, 0, &before);
    EXPECT_EQ((int)holder, built(entity(WFI_TYPE_PART_ATTRIBUTES)));
    QF_ATTR_count_attributes(holder, 0, &after);
    EXPECT_EQ(before, after);
}

// ---- components ---------------------------------------------------------------------------

// A component record as the STEP side writes it, or with items left out.
struct ComponentFields {
    // The defaults give a complete record except for the part, which each test sets itself, so a
    // test changes only the item it is about. The pointers are borrowed and must stay valid until
    // component() has run.
    const char *instance = "inst";
    const char *part = nullptr; // descriptor 30 element 3
    double factor = 1.0;
    double origin[3] = {10, 20, 30};
    bool orientation = true; // a quarter turn about z
    bool layer = true;
    const uint16_t *mask = nullptr;
};

WFI_ENTITY *component(const ComponentFields &s)
{
    WFI_ENTITY *e = entity(WFI_TYPE_COMPONENT);
    if (s.instance) add_record<30>(e)->text = pooled_text(s.instance);
    if (s.part) {
        // The descriptor 30 records are told apart by position: instance name, reference set, part
        // file. Without an instance name an empty record still takes the first place; otherwise
        // the part file would move up to the second and be read as something else.
        if (!s.instance) add_record<30>(e);
        add_record<30>(e)->text = nullptr; // no reference set
        add_record<30>(e)->text = pooled_text(s.part);
    }
    *add_record<18>(e) = s.factor;
    *add_record<1>(e) = WFI_XYZ{s.origin[0], s.origin[1], s.origin[2]};
    // Read by rows, the x axis turns to (0, 1, 0) and the y axis to (-1, 0, 0).
    if (s.orientation) *add_record<16>(e) = WFI_MATRIX{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
    if (s.layer) *add_record<208>(e) = 1;
    // Copies a whole WFI_LAYER_MASK, so the caller's array must be at least that long.
    if (s.mask) memcpy(add_record<22>(e)->words, s.mask, sizeof(WFI_LAYER_MASK));
    return e;
}

class Components : public Structure {
protected:
    void SetUp() override
    {
        Structure::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure must
        // be asked for here before going on.
        if (HasFatalFailure()) return;
        main = QF_ASSEM_ask_work_part();
        child = work + "/child.prt";
        // The child part: a point on layer 5, one on layer 1 and a ball, saved.
        tag_t part = 0, p = 0, q = 0;
        // The new part becomes the work part, so the objects below go into the child. The work
        // part is set back to main after the save; without that the tests would build their
        // components in the child.
        ASSERT_EQ(QF_PART_new(child.c_str(), QF_PART_METRIC, &part), 0);
        const double at5[3] = {1, 0, 0}, at1[3] = {0, 2, 0}, centre[3] = {0, 0, 0};
        ASSERT_EQ(QF_CURVE_create_point(at5, &p), 0);
        ASSERT_EQ(QF_OBJ_set_layer(p, 5), 0);
        ASSERT_EQ(QF_CURVE_create_point(at1, &q), 0);
        // The ball is made only for the fixture that asks for a body; the other tests have a child
        // with just the two points.
        if (with_body) {
            tag_t ball = 0;
            ASSERT_EQ(QF_MODL_create_sphere1(0, centre, "2", &ball), 0);
        }
        ASSERT_EQ(QF_PART_save(), 0);
        ASSERT_EQ(QF_ASSEM_set_work_part(main), 0);
        // Registers the file as an existing component part. A part that is not registered is
        // created empty instead, as the test with later.prt shows.
        addExistingComp(child.c_str());
        log();
    }
    // The objects of an occurrence on the given layer, and how many of them are blanked.
    std::pair<int, int> on_layer(tag_t occurrence, int layer)
    {
        int n = 0, blanked = 0;
        for (tag_t t = QF_ASSEM_cycle_ents_in_part_occ(occurrence, 0); t;
             t = QF_ASSEM_cycle_ents_in_part_occ(occurrence, t)) {
            int type = 0, sub = 0;
            QF_OBJ_ask_type_and_subtype(t, &type, &sub);
            QF_OBJ_disp_props_t d;
            // Only points are counted, so the ball never shows up in either number.
            if (type != QF_point_type || QF_OBJ_ask_display_properties(t, &d) != 0) continue;
            if (d.layer != layer) continue;
            ++n;
            blanked += d.blank_status;
        }
        return {n, blanked};
    }
    // Walks the main part only. Objects inside the child part are not counted, so before and after
    // counts show what a component added to main.
    std::vector<tag_t> objects_of_type(int wanted)
    {
        std::vector<tag_t> out;
        for (tag_t t = QF_OBJ_cycle_all(main, 0); t; t = QF_OBJ_cycle_all(main, t)) {
            int type = 0, sub = 0;
            QF_OBJ_ask_type_and_subtype(t, &type, &sub);
            if (type == wanted) out.push_back(t);
        }
        return out;
    }
    tag_t main = 0;
    std::string child;
    // Read while the child part is being made, so a derived fixture must set it before it calls
    // SetUp of this class.
    bool with_body = false;
};

TEST_F(Components, AnExistingPartIsInstancedWhereTheRecordPlacesIt)
{
    ComponentFields s;
    s.part = child.c_str();
    WFI_ENTITY *r = component(s);
    int occ = built(r);
    ASSERT_NE(0, occ) << log();
    EXPECT_EQ(occ, tag_word(r));
    char file[QF_MAX_FSPEC_LEN + 1], rs[QF_MAX_NAME_LEN + 1], name[QF_MAX_NAME_LEN + 1];
    double origin[3], m[9];
    ASSERT_EQ(QF_ASSEM_ask_component_data(occ, file, rs, name, origin, m, nullptr), 0);
    EXPECT_EQ(child, file);
    EXPECT_STREQ("inst", name);
    EXPECT_STREQ("", rs);
    EXPECT_EQ((std::vector<double>{10, 20, 30}), std::vector<double>(origin, origin + 3));
    EXPECT_EQ((std::vector<double>{0, 1, 0, -1, 0, 0, 0, 0, 1}), std::vector<double>(m, m + 9));
    EXPECT_EQ(main, QF_ASSEM_ask_work_part());
    EXPECT_EQ(std::pair(1, 0), on_layer(occ, 5)); // no mask: nothing blanked
}

// Descriptor 22 holds bit n-1 for layer n, as every layer mask of the neutral store does.
TEST_F(Components, LayerMaskBlanksTheOccurrencesObjectsOnLayersItLeavesOut)
{
    struct Case {
        const char *what;
        uint16_t word0;
        int blanked5, blanked1;
    } cases[] = {
        {"every layer shown", 0xffff, 0, 0},
        {"layer 5 left out (bit 4 clear)", 0xffef, 1, 0},
        {"only layer 5 shown (bit 4)", 0x0010, 0, 1},
        {"bit 5 only: layer 6, not 5", 0x0020, 1, 1},
    };
    for (const Case &c : cases) {
        uint16_t mask[17];
        for (uint16_t &w : mask) w = 0xffff;
        // Only the first word changes; it holds layers 1 to 16. Layer 5 is bit 4 (0x0010) and
        // layer 1 is bit 0 (0x0001). So 0xffef blanks layer 5 alone, and 0x0010 shows layer 5 but
        // blanks layer 1.
        mask[0] = c.word0;
        ComponentFields s;
        s.part = child.c_str();
        s.mask = mask;
        int occ = built(component(s));
        ASSERT_NE(0, occ) << c.what;
        // The child has one point on each of the two layers, so the number of blanked points is
        // either 0 or 1.
        EXPECT_EQ(c.blanked5, on_layer(occ, 5).second) << c.what;
        EXPECT_EQ(c.blanked1, on_layer(occ, 1).second) << c.what;
        // Unblank for the next case: the objects belong to the one loaded child part.
        for (tag_t t = QF_ASSEM_cycle_ents_in_part_occ(occ, 0); t;
             t = QF_ASSEM_cycle_ents_in_part_occ(occ, t))
            QF_OBJ_set_blank_status(t, 0);
    }
}

TEST_F(Components, APartNotBuiltYetIsCreatedEmptyAndItsFileKeptUntilItIsSaved)
{
    std::string later = work + "/later.prt";
    // The text is no valid part, so the component cannot come from loading this file. The stream
    // is a temporary and closes at the end of the statement, so the text is on disk before the
    // build starts.
    std::ofstream(later) << "an earlier file";
    ComponentFields s;
    s.instance = "bolt_1";
    s.part = later.c_str();
    WFI_ENTITY *r = component(s);
    int occ = built(r);
    ASSERT_NE(0, occ);
    std::string out = log();
    EXPECT_NE(std::string::npos, out.find("Component bolt_1 created.")) << out;
    // The part now counts both as empty, still to be filled, and as existing, so a later record
    // instances it instead of creating it again.
    EXPECT_EQ(isEmptyComp(later.c_str()), 1);
    EXPECT_EQ(isExistingComp(later.c_str()), 1);
    // The earlier file stays until the component's own part replaces it.
    std::ifstream in(later);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "an earlier file");
    EXPECT_NE(0, QF_ASSEM_ask_prototype_of_occ(occ)); // the empty part is loaded

    // The next usage of that part instances the loaded component part.
    s.instance = "bolt_2";
    int second = built(component(s));
    ASSERT_NE(0, second) << log();
    EXPECT_EQ(QF_ASSEM_ask_prototype_of_occ(occ), QF_ASSEM_ask_prototype_of_occ(second));
}

TEST_F(Components, AScaledComponentIsImportedWhenItsPartExists)
{
    struct Case {
        const char *what;
        double factor;
        int assembly_map;
    } cases[] = {
        {"millimetres in an inch part", 25.4, 0},
        {"unscaled with the assembly map on", 1.0, 1},
        {"within the unit tolerance, assembly map on", 1.0009, 1},
    };
    // Either reason alone leads to an import: a real scale with the map off, or the map on with a
    // factor that counts as 1. The factor is still applied in full, so 1.0009 puts the child's
    // point at x = 1.0009.
    for (const Case &c : cases) {
        SetAssemblyMap(c.assembly_map);
        ComponentFields s;
        s.part = child.c_str();
        s.factor = c.factor;
        // With no turn and no shift, the child's point (1, 0, 0) must land exactly at (factor, 0,
        // 0).
        s.orientation = false;
        s.origin[0] = s.origin[1] = s.origin[2] = 0;
        // The groups of earlier cases stay in the main part, so each case compares with the count
        // just before it.
        size_t groups = objects_of_type(QF_group_type).size();
        int tag = built(component(s));
        ASSERT_NE(0, tag) << c.what << "\n" << log();
        int type = 0, sub = 0;
        QF_OBJ_ask_type_and_subtype(tag, &type, &sub);
        EXPECT_EQ(QF_group_type, type) << c.what;
        EXPECT_EQ(groups + 1, objects_of_type(QF_group_type).size()) << c.what;
        // The point at (1, 0, 0) of the child, scaled.
        bool found = false;
        // The child's other point, (0, 2, 0), keeps a y value other than 0 and is passed over by
        // the test on p[1].
        for (tag_t m : members_of_group(tag)) {
            double p[3];
            if (QF_CURVE_ask_point_data(m, p) == 0 && p[1] == 0 && p[2] == 0)
                found = fabs(p[0] - c.factor) < 1e-12;
        }
        EXPECT_TRUE(found) << c.what;
    }
    EXPECT_TRUE(objects_of_type(QF_component_type).empty());
}

TEST_F(Components, ScaledComponentWithoutItsPartIsNotMade)
{
    ComponentFields s;
    s.part = "/nowhere/unbuilt.prt";
    s.factor = 25.4;
    WFI_ENTITY *r = component(s);
    EXPECT_EQ(built(r), 0);
    EXPECT_EQ(tag_word(r), WFI_TAG_FAILED);
    std::string out = log();
    EXPECT_NE(
        std::string::npos,
        out.find("Component part /nowhere/unbuilt.prt does not exist and cannot be imported."))
        << out;
    // A scaled component needs its geometry at once, so no empty part is made to be filled later,
    // unlike the unscaled case.
    EXPECT_EQ(isEmptyComp("/nowhere/unbuilt.prt"), 0);
}

class ComponentsWithBodies : public Components {
protected:
    void SetUp() override
    {
        with_body = true;
        Components::SetUp();
    }
};

// When the import fails, the part is instanced in its place: the instance is the record's tag.
TEST_F(ComponentsWithBodies, AFailedImportFallsBackToAnInstance)
{
    // The component is not scaled, so it is the map that sends it to the import, where the fault
    // can strike.
    SetAssemblyMap(1);
    VKX_fault_set("VK_ENTITY_copy", 1, 942, 1); // the child's ball cannot be copied
    ComponentFields s;
    s.part = child.c_str();
    WFI_ENTITY *r = component(s);
    int tag = built(r);
    std::string out = log();
    ASSERT_NE(0, tag) << out;
    ASSERT_NE(WFI_TAG_FAILED, tag);
    int type = 0, sub = 0;
    QF_OBJ_ask_type_and_subtype(tag, &type, &sub);
    EXPECT_EQ(QF_component_type, type);
    EXPECT_NE(std::string::npos,
              out.find("Part " + child + ": import or placement reported a problem."))
        << out;
    EXPECT_EQ(std::string::npos, out.find("could not be made")) << out;
    EXPECT_EQ(std::string::npos, out.find("no object was created")) << out;
    // The failed import leaves no group behind beside the instance.
    EXPECT_TRUE(objects_of_type(QF_group_type).empty());
}

TEST_F(ComponentsWithBodies, AFailedImportAndAFailedInstanceLeaveTheRecordFailed)
{
    SetAssemblyMap(1);
    VKX_fault_set("VK_ENTITY_copy", 1, 942, 1);
    // An instance name longer than the CAD system takes: the instance is refused too.
    const std::string name(140, 'n');
    ComponentFields s;
    s.part = child.c_str();
    s.instance = name.c_str();
    WFI_ENTITY *r = component(s);
    EXPECT_EQ(built(r), 0);
    EXPECT_EQ(tag_word(r), WFI_TAG_FAILED);
    std::string out = log();
    EXPECT_NE(std::string::npos,
              out.find("Component " + name + " (" + child + ") could not be made as requested."))
        << out;
    EXPECT_NE(std::string::npos, out.find("Component " + name + " cannot be added:")) << out;
    // That message belongs to the case where the instance stands in for the import. Here the
    // instance fails as well, so the log must report the component as not made.
    EXPECT_EQ(std::string::npos, out.find("import or placement reported a problem")) << out;
    EXPECT_TRUE(objects_of_type(QF_component_type).empty());
}

TEST_F(Components, MissingItemsOfTheRecordMakeNothing)
{
    struct Case {
        const char *what;
        void (*change)(ComponentFields &);
        bool made;
    } cases[] = {
        {"no instance name", [](ComponentFields &c) { c.instance = nullptr; }, false},
        {"no layer", [](ComponentFields &c) { c.layer = false; }, false},
        {"no part file", [](ComponentFields &c) { c.part = nullptr; }, false},
        {"no orientation: the identity", [](ComponentFields &c) { c.orientation = false; }, true},
    };
    for (const Case &c : cases) {
        ComponentFields fields;
        fields.part = child.c_str();
        c.change(fields);
        size_t before = objects_of_type(QF_component_type).size();
        WFI_ENTITY *r = component(fields);
        int tag = built(r);
        EXPECT_EQ(c.made, tag != 0) << c.what;
        EXPECT_EQ(c.made ? tag : WFI_TAG_FAILED, tag_word(r)) << c.what;
        EXPECT_EQ(before + (c.made ? 1 : 0), objects_of_type(QF_component_type).size()) << c.what;
        if (c.made) {
            double m[9];
            ASSERT_EQ(
                QF_ASSEM_ask_component_data(tag, nullptr, nullptr, nullptr, nullptr, m, nullptr),
                0);
            // The identity has 1 here while the quarter turn of the default record has 0, so this
            // one value tells them apart.
            EXPECT_EQ(m[0], 1) << c.what;
        }
    }
}

TEST_F(Components, FilesThatDoNotLoadAreListed)
{
    std::string gone = work + "/gone.prt";
    // The file is registered but was never written. The build therefore tries to load it rather
    // than create an empty part, and the load fails.
    addExistingComp(gone.c_str());
    ComponentFields s;
    s.part = gone.c_str();
    EXPECT_EQ(built(component(s)), 0);
    std::string out = log();
    EXPECT_NE(std::string::npos, out.find("Some files did not load while a component was added:"))
        << out;
    EXPECT_NE(std::string::npos, out.find("  " + gone + ": File not found")) << out;
}

// An assembly whose sub-assembly comes before its own component in the store: the component is
// created empty while the sub-assembly is built, then filled and saved in its turn, replacing an
// earlier file of its name only then.
TEST_F(Structure, AComponentBuiltAfterItsParentIsFilledAndSavedInItsTurn)
{
    *add_record<23>(entity(WFI_TYPE_PART_UNITS)) = 1;
    int sub = -1, leaf = -1;
    ASSERT_EQ(wfi102("sub", &sub), 0);
    ASSERT_EQ(wfi102("leaf", &leaf), 0);
    // Writes a component into the part numbered in. The child is named by its part number in
    // descriptor 41, not by a file name as in component(), and without an orientation it is not
    // turned.
    auto place = [](int in, int part, const char *name, double x) {
        WFI_ENTITY *e = entity(WFI_TYPE_COMPONENT, in);
        add_record<30>(e)->text = pooled_text(name);
        *add_record<18>(e) = 1.0;
        *add_record<1>(e) = WFI_XYZ{x, 0, 0};
        *add_record<41>(e) = (int16_t)part;
        *add_record<208>(e) = 1;
    };
    place(sub, leaf, "leaf_1", 5);
    place(WFI_PART_MAIN, sub, "sub_1", 100);
    WFI_ENTITY *point = entity(WFI_TYPE_CAD_POINT, leaf);
    *add_record<1>(point) = WFI_XYZ{1, 2, 3};
    std::ofstream("leaf.prt") << "an earlier file";
    char output[] = "top";
    // This local hides the helper of the same name, and its meaning is the reverse: 0 is success
    // here.
    int built = build_cad_parts(output);
    std::string out = log();
    ASSERT_EQ(built, 0) << out;
    size_t created = out.find("Component leaf_1 created."), saved = out.find("part file leaf.");
    ASSERT_NE(std::string::npos, created) << out;
    ASSERT_NE(std::string::npos, saved) << out;
    // If the message about sub is missing, find returns npos and this check fails too, so it tests
    // both presence and order.
    EXPECT_LT(out.find("Writing new part file sub."), saved) << out;
    EXPECT_LT(created, saved);
    EXPECT_EQ(std::string::npos, out.find("cannot be")) << out;

    // The top part brings its sub-assembly and, through it, the filled leaf.
    tag_t top = 0;
    QF_PART_load_status_t st;
    ASSERT_EQ(QF_PART_open("top.prt", &top, &st), 0);
    EXPECT_FALSE(st.failed);
    QF_PART_free_load_status(&st);
    std::vector<tag_t> subs, leaves;
    for (tag_t t = QF_OBJ_cycle_all(top, 0); t; t = QF_OBJ_cycle_all(top, t))
        if (QF_ASSEM_is_occurrence(t)) subs.push_back(t);
    ASSERT_EQ(subs.size(), 1u);
    tag_t sub_part = QF_ASSEM_ask_prototype_of_occ(subs[0]);
    for (tag_t t = QF_OBJ_cycle_all(sub_part, 0); t; t = QF_OBJ_cycle_all(sub_part, t))
        if (QF_ASSEM_is_occurrence(t)) leaves.push_back(t);
    ASSERT_EQ(leaves.size(), 1u);
    double origin[3];
    ASSERT_EQ(
        QF_ASSEM_ask_component_data(leaves[0], nullptr, nullptr, nullptr, origin, nullptr, nullptr),
        0);
    // The origin is given within the sub-assembly: 5 as placed there, not 105 with the 100 of
    // sub_1 added.
    EXPECT_EQ(origin[0], 5);
    tag_t leaf_part = QF_ASSEM_ask_prototype_of_occ(leaves[0]);
    ASSERT_NE(0, leaf_part);
    int points = 0;
    for (tag_t t = QF_OBJ_cycle_all(leaf_part, 0); t; t = QF_OBJ_cycle_all(leaf_part, t)) {
        double p[3];
        // The query fails for anything that is not a point, which passes over other objects. The
        // comparison adds 1 for a point at exactly (1, 2, 3), so a total of 1 shows that the leaf
        // was filled once.
        if (QF_CURVE_ask_point_data(t, p) == 0) points += p[0] == 1 && p[1] == 2 && p[2] == 3;
    }
    EXPECT_EQ(points, 1);
}

} // namespace
