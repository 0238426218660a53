// The check-fault report, the internal category and the validation comparison.
#include <math.h>

#include <string>

#include "cadapi/qf.h"
#include "cat_internal.h"
#include "chk_report.h"
#include "kernel_fixtures.hpp"
#include "solid_repair.h"
#include "solid_support.h"
#include "vpc_validation.h"
#include "wfi.h"
#include "xlfui_menu.h"

using namespace solidtest;

namespace {

bool contains(const std::string &s, const std::string &what)
{
    return s.find(what) != std::string::npos;
}

class Report : public SolidTest {};

// Some codes have several texts, and the class of the faulty entity picks one: 13805 speaks of a
// face surface for a surface and of an edge curve for a curve. Class 0 stands for cases where the
// entity does not matter.
TEST_F(Report, TextsOfTheCheckCodes)
{
    struct Case {
        int code, cls;
        const char *text;
    } cases[] = {
        {13801, 0, "RTSTNG: Body is inside out."},
        {13803, 0, "RTSTMG: Missing Geometry."},
        {13805, VK_CLASS_SURFACE, "RTSTGX: Self-intersecting face surface"},
        {13805, VK_CLASS_CURVE, "RTSTGX: Self-intersecting edge curve."},
        {13808, VK_CLASS_SURFACE, "RTSTIG: Invalid face surface geometry."},
        {13808, VK_CLASS_EDGE, "RTSTIG: Invalid edge curve geometry."},
        {13811, 0, "------: Return Code UNKNOWN."},
        {13827, VK_CLASS_FACE, "RTSTGC: Face surface not G1-continuous."},
        {13827, VK_CLASS_EDGE, "RTSTGC: Edge curve not G1-continuous."},
        {13833, 0, "RTSTSG: Shell geometry snd topology inconsistent."},
        {13836, 0, "RTSTID: Invalid or duplicate identifiers."},
        {13899, 0, "------: Return Code UNKNOWN."},
    };
    for (const Case &c : cases)
        EXPECT_STREQ(c.text, zqof_check_fault_text(c.code, c.cls)) << c.code;
    for (int code = 13801; code <= 13836; code++)
        if (code != 13811) {
            // Each code in the range must have a text even when no class is known. The std::string
            // makes this a comparison of characters and not of pointers.
            EXPECT_NE(std::string("------: Return Code UNKNOWN."), zqof_check_fault_text(code, 0))
                << code;
        }
}

// One line per fault through 37150 (solid kind 4) or 37134 with the kind word; missing
// geometry anywhere sets the flag; an invalid SP-curve is passed over.
TEST_F(Report, OneLinePerFaultByKind)
{
    int32_t surface = kvt::plane({0, 0, 0}, {0, 0, 1});
    int32_t sp = 0;
    ASSERT_EQ(VK_SPCURVE_create(surface, kvt::clamped_bcurve({0, 0, 1, 1}, 1, 2), &sp), 0);
    // Codes and entities pair up by position: 13805 belongs to the surface and 13808 to the
    // SP-curve, while 13803 and 13816 carry no entity. The tag 0 must not stop those two from
    // being reported.
    std::vector<int32_t> codes{13805, 13808, 13803, 13816}, ents{surface, sp, 0, 0};
    int32_t cl = kvt::int_list(codes), el = 0;
    VKX_list_create(VK_LIST_TAG, &el);
    VKX_list_put_ints(el, 0, 4, ents.data());
    struct Case {
        int kind;
        const char *word;
    } cases[] = {{4, "solid"}, {3, "solid"}, {2, "sheet"}, {1, "sheet"}};
    for (const Case &c : cases) {
        // The flag is cleared for every kind, so each call has to set it again from the 13803
        // entry.
        int no_body = 0;
        EXPECT_EQ(zqof_analyze_ferr(4, cl, el, &no_body, c.kind), 0);
        EXPECT_EQ(no_body, 1);
        std::string l = log(), w = c.word;
        EXPECT_TRUE(contains(l, w + " check fault 13805: RTSTGX: Self-intersecting face surface"))
            << l;
        EXPECT_TRUE(contains(l, w + " check fault 13803: RTSTMG: Missing Geometry.")) << l;
        EXPECT_TRUE(contains(l, w + " check fault 13816: RTSTFF: Face-Face inconsistency.")) << l;
        EXPECT_FALSE(contains(l, "13808")) << l;
    }
    // The lists still hold four faults, but the count passed is 0. The count alone must decide,
    // leaving the flag at 0 and the log empty.
    int no_body = 0;
    EXPECT_EQ(zqof_analyze_ferr(0, cl, el, &no_body, 4), 0);
    EXPECT_EQ(no_body, 0);
    EXPECT_EQ(log(), "");
}

// The name goes into a type 30 record and each member into its own type 111 record, in the order
// given and with repeats kept.
WFI_ENTITY *group(const char *name, std::vector<WFI_ENTITY *> members)
{
    WFI_ENTITY *g = nullptr;
    EXPECT_EQ(wfi200(150, &g), 0);
    EXPECT_EQ(wfi115(WFI_PART_MAIN, g), 0);
    void *p = nullptr;
    char *text = nullptr;
    // The extra byte is for the terminating zero that strcpy writes. The record keeps this
    // pointer, so the text must not be freed here.
    EXPECT_EQ(wfi005((int)strlen(name) + 1, (void **)&text), 0);
    strcpy(text, name);
    EXPECT_EQ(wfi_create_record_of_type(g, WFI_DESC(30), &p), 0);
    static_cast<WFI_TEXT_REF *>(p)->text = text;
    for (WFI_ENTITY *m : members) {
        EXPECT_EQ(wfi_create_record_of_type(g, WFI_DESC(111), &p), 0);
        static_cast<WFI_ENTITY_REF *>(p)->entity = m;
    }
    return g;
}

TEST_F(Report, InternalCategoryMembersAreFoundByHalving)
{
    intptr_t *ids = nullptr;
    int count = -1;
    EXPECT_EQ(find_ngroup("CAT_INTERNAL"), nullptr);
    // A null group is an accepted input: it gives a null list and a count of 0, replacing the -1
    // set above.
    EXPECT_EQ(read_internal(nullptr, &ids, &count), 0);
    EXPECT_EQ(ids, nullptr);
    EXPECT_EQ(count, 0);
    WFI_ENTITY *a = line_record({0, 0, 0}, {1, 0, 0}), *b = line_record({0, 0, 0}, {0, 1, 0}),
               *c = line_record({0, 0, 0}, {0, 0, 1}), *outside = line_record({1, 1, 1}, {2, 2, 2});
    // The lower-case name differs from the one looked up only in case. This group must not be
    // found, so its member counts as outside.
    group("cat_internal", {outside});
    // The members are given out of order and with one repeat, so both the sorting and the handling
    // of duplicates are put to the test.
    WFI_ENTITY *g = group("CAT_INTERNAL", {b, a, c, a});
    EXPECT_EQ(g, find_ngroup("CAT_INTERNAL"));
    WFI_ENTITY *found_group = nullptr;
    EXPECT_EQ(count_internal(&found_group, &count), 0);
    EXPECT_EQ(g, found_group);
    EXPECT_EQ(count, 4);
    ASSERT_EQ(read_internal(g, &ids, &count), 0);
    ASSERT_EQ(count, 4);
    // The list runs from the highest address to the lowest, with equal neighbours allowed. The
    // search by halving relies on this order, and the unsigned casts compare the ids as addresses.
    for (int i = 1; i < count; i++) EXPECT_GE((uintptr_t)ids[i - 1], (uintptr_t)ids[i]);
    int same = 0;
    for (int i = 1; i < count; i++) same += ids[i] == ids[i - 1];
    EXPECT_EQ(same, 1) << "the repeated member stays, next to itself";
    int32_t tags[5] = {0};
    int found = 0;
    // The tags passed are 101 for a, 102 for b and 100 for the other two. Each of the three
    // members adds one tag, a too although it is listed twice. The outsider adds none, so tags[3]
    // keeps its 0.
    for (WFI_ENTITY *e : {a, b, c, outside})
        check_internal(e, 100 + (e == a) + 2 * (e == b), tags, &found, ids, count);
    EXPECT_EQ(found, 3);
    EXPECT_EQ(tags[3], 0);
    found = 0;
    // The list still contains a, but a count of 0 leaves nothing to search.
    check_internal(a, 7, tags, &found, ids, 0);
    EXPECT_EQ(found, 0);
    // read_internal allocates the list and the caller releases it with free.
    free(ids);
}

// A millimetre part: the CAD interface gives centimetres, which are compared as millimetres.
TEST_F(Report, ComparisonInMillimetres)
{
    // The file record starts with the area, 600, then the volume, 1000, and the centre. The body
    // array has the volume first and the area second, so the two cannot be compared place by
    // place.
    WFI_SOLID_VALIDATION file{600.0, 1000.0, 5.0, 5.0, 5.0};
    struct Case {
        // In centimetres, a volume of 1.0 is 1000 cubic millimetres and an area of 6.0 is 600
        // square millimetres. The volume 1.0011 is off by 0.11%, the area 6.1 by about 1.7%, and
        // the centre 0.52 by 0.2 mm. The verdicts are 1 for volume, 2 for area and 4 for the
        // centre.
        double body[5];
        int verdict;
    } cases[] = {
        {{1.0, 6.0, 0.5, 0.5, 0.5}, 0},
        {{1.001, 6.0, 0.5, 0.5, 0.5}, 0}, // a difference of exactly the criterion is OK
        {{1.0011, 6.0, 0.5, 0.5, 0.5}, 1},
        {{1.0, 6.1, 0.5, 0.5, 0.5}, 2},
        {{1.0, 6.0, 0.5, 0.5, 0.52}, 4},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.verdict, zqof_validation_compare(&file, 3, c.body)) << c.body[0];
    std::string l = log();
    EXPECT_TRUE(contains(l, "MM**3")) << l;
    EXPECT_TRUE(contains(l, "% volume difference OK, less than 0.1%")) << l;
    EXPECT_TRUE(contains(l, "% volume difference unacceptable, greater than 0.1%")) << l;
    EXPECT_TRUE(contains(l, "CofG distance difference unacceptable, greater than 0.1 mm")) << l;
    // Inches: values as given, only the centre distance in millimetres.
    WFI_SOLID_VALIDATION inch{6.0, 1.0, 0.5, 0.5, 0.5};
    // The centre is moved by 0.05 mm, expressed in inches, which is half of the 0.1 mm allowed.
    double body[5] = {1.0, 6.0, 0.5, 0.5, 0.5 + 0.1 / 25.4 * 0.5};
    EXPECT_EQ(zqof_validation_compare(&inch, 1, body), 0);
    EXPECT_TRUE(contains(log(), "INCH**3"));
    // A file volume of 0 with a body of some volume is beyond any criterion, not a division.
    WFI_SOLID_VALIDATION empty{600.0, 0.0, 5.0, 5.0, 5.0};
    double some[5] = {1.0, 6.0, 0.5, 0.5, 0.5};
    // Area and centre agree with the file here, so the verdict 1 comes from the volume alone.
    EXPECT_EQ(zqof_validation_compare(&empty, 3, some), 1);
}

WFI_ENTITY *validated(const WFI_SOLID_VALIDATION &v)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(2530, &e), 0);
    EXPECT_EQ(wfi115(WFI_PART_MAIN, e), 0);
    void *p = nullptr;
    EXPECT_EQ(wfi_create_record_of_type(e, WFI_DESC(161), &p), 0);
    *static_cast<WFI_SOLID_VALIDATION *>(p) = v;
    return e;
}

TEST_F(Report, ValidationAttributesAndComparisonOfACadBody)
{
    int32_t kv = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &kv), 0); // 10 x 20 x 30 mm in kernel metres
    tag_t body = 0;
    ASSERT_EQ(QF_KV_create_obj_from_kv_tag(kv, &body), 0);
    // These are the block's true values: the area is 2 x (200 + 300 + 600) = 2200, the volume 10 x
    // 20 x 30 = 6000, and the centre lies at half of each side.
    WFI_ENTITY *record = validated({2200.0, 6000.0, 5.0, 10.0, 15.0});
    // Option off: the attributes are written, nothing is printed.
    set_option("COMPARE_SOLID_IMPORT_MASSPROP", "Off");
    EXPECT_EQ(zqof_validation_values(record, body, 0.001), 0);
    EXPECT_EQ(log(), "");
    QF_ATTR_value_t v{};
    ASSERT_EQ(QF_ATTR_read_value(body, "dea_volume", QF_ATTR_real, &v), 0);
    EXPECT_EQ(v.value.real, 6000.0);
    // The title returned by the read belongs to the caller. It has to be freed before the next
    // read overwrites v and the pointer is lost.
    QF_free((void *)v.title);
    ASSERT_EQ(QF_ATTR_read_value(body, "dea_cofgz", QF_ATTR_real, &v), 0);
    EXPECT_EQ(v.value.real, 15.0);
    QF_free((void *)v.title);
    // A missing body is no error in either setting of the option: the call returns 0 both times.
    // With the option off it says nothing, and with it on it reports that no solid was created.
    EXPECT_EQ(zqof_validation_values(record, 0, 0.001), 0);
    EXPECT_EQ(log(), "");
    set_option("COMPARE_SOLID_IMPORT_MASSPROP", "On");
    EXPECT_EQ(zqof_validation_values(record, body, 0.001), 0);
    std::string l = log();
    EXPECT_TRUE(contains(l, "% volume difference OK")) << l;
    EXPECT_TRUE(contains(l, "% area difference OK")) << l;
    EXPECT_TRUE(contains(l, "CofG distance difference OK")) << l;
    EXPECT_EQ(zqof_validation_values(record, 0, 0.001), 0);
    EXPECT_TRUE(contains(log(), "No ZQ solid created."));
}

} // namespace
