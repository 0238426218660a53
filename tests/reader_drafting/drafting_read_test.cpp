// Drafting objects made with the drafting creators, read into records 250 and 260 (texts,
// origin, preferences that differ from the part's, associativities with their points,
// boundaries, fill, apex, annotation geometry), and built again from those records.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <array>
#include <string>
#include <vector>

#include "bld_dispatch.h"
#include "cadapi/draft.h"
#include "cadapi/draft_objects.h"
#include "cadapi/draft_read.h"
#include "drf_common.h"
#include "drafting_support.h"
#include "wfi.h"
#include "zqi_drafting.h"
#include "zqi_entity.h"
#include "zqi_masks.h"

extern "C" {
// The tests create CAD objects, read them into records of the export part through im2000 or a
// single zqi reader, and check the record's elements by descriptor number and 1-based position.
// The fixture wraps creation, reading and rebuilding, while at and count give access to the
// elements. The last test also sends records back through om2000 into new parts and compares Info
// snapshots taken before and after. Part preferences matter to the order of calls: a test that
// needs certain values sets them before it creates its objects.
int zqof5546a(int n_boundaries, const int *counts, const int *curves, int *tag);
int zqof5546b(const double *points, int n_doubles, int *tag, WFI_ENTITY *record);
int zqof5530(int subtype, int object1, int s2a, int s2b, int object2, int s3a, int s3b,
             const char *text, int n_lines, const char *lines, const double origin[3], int *tag);
int zqof5532(int setting, int object1, int s2b, int object2, int s3b, const char *text, int n_lines,
             const char *lines, const double origin[3], int *tag);
}

using namespace readertest;
using draftingtest::count;

namespace {

// Positions count from 1. A failed lookup marks the test as failed but does not stop it, so tests
// assert the count first where a missing element would otherwise be dereferenced.
template <int ID> typename wfi_layout<ID>::element *at(WFI_ENTITY *e, int i)
{
    typename wfi_layout<ID>::element *p = nullptr;
    EXPECT_EQ(wfi_element<ID>(e, i, &p), 0) << "descriptor " << ID << " #" << i;
    return p;
}

std::vector<std::string> texts_201(WFI_ENTITY *e)
{
    std::vector<std::string> v;
    for (int i = 1; i <= count(e, 201); ++i) v.push_back(at<201>(e, i)->text);
    return v;
}

// A snapshot that owns copies of its strings and settings, so it stays usable after the queried
// data is freed and after another part becomes the work part.
struct Info {
    int type = 0, subtype = 0;
    std::vector<std::string> texts, appended;
    double origin[3] = {0, 0, 0};
    std::vector<int> settings;
    int n_assoc = 0, n_lines = 0, n_arcs = 0, n_arrows = 0;
};

Info info_of(tag_t t)
{
    Info r;
    EXPECT_EQ(QF_OBJ_ask_type_and_subtype(t, &r.type, &r.subtype), 0);
    QF_DRF_draft_info_t i;
    // When the query gives no drafting data, the snapshot keeps the type and subtype and leaves
    // the other fields at their defaults.
    if (QF_DRF_ask_draft_info(t, &i) != 0) return r;
    for (int k = 0; k < i.n_texts; ++k) r.texts.push_back(i.texts[k]);
    for (int k = 0; k < i.n_appended; ++k) r.appended.push_back(i.appended[k]);
    memcpy(r.origin, i.origin, sizeof r.origin);
    r.settings.assign(i.settings, i.settings + i.n_settings);
    r.n_assoc = i.n_assoc;
    r.n_lines = i.n_lines;
    r.n_arcs = i.n_arcs;
    r.n_arrows = i.n_arrows;
    // Freeing is possible here because the loops above copied the texts into std::string and the
    // settings into a vector.
    QF_DRF_free_draft_info(&i);
    return r;
}

class DraftingRead : public draftingtest::DraftingTest {
protected:
    // The checks are non-fatal because a function that returns a value cannot use ASSERT macros.
    // The result can therefore be null, and callers assert it before use.
    WFI_ENTITY *read(tag_t t)
    {
        WFI_ENTITY *e = nullptr;
        EXPECT_EQ(im2000(t, WFI_PART_EXPORT, &e), 0);
        EXPECT_NE(e, nullptr);
        return e;
    }

    // The flag comes back as the value of descriptor 38. The cast is there because the creator
    // takes non-const text pointers.
    tag_t note(std::vector<const char *> lines, double x, double y, int flag = 0)
    {
        int tag = 0;
        const double p[3] = {x, y, 0};
        zqof5540(const_cast<char **>(lines.data()), (int)lines.size(), p, &tag, flag);
        EXPECT_NE(tag, 0);
        return tag;
    }

    // A dimension between two objects with the settings of their associativities.
    tag_t linear_dimension(tag_t a, tag_t b, const char *text, const char *appended)
    {
        // The creator takes texts in slots of fixed size. Filling them with zeros leaves each
        // copied text terminated.
        std::vector<char> main(QF_DRF_TEXT_SLOT, 0), more(QF_DRF_TEXT_SLOT, 0);
        strcpy(main.data(), text);
        strcpy(more.data(), appended);
        const double origin[3] = {5, 8, 0};
        int tag = 0;
        // After each object come its associativity type, 1, and its modifier, 30 or 70. A reader
        // returns these pairs in descriptor 206, after the status element.
        zqof5530(1, a, 1, 30, b, 1, 70, main.data(), 1, more.data(), origin, &tag);
        EXPECT_NE(tag, 0);
        return tag;
    }

    // Makes a copy part the work part and builds the record there, as the import builds it:
    // no record of the read part names a CAD object yet.
    tag_t rebuild(WFI_ENTITY *record, const char *name)
    {
        WFI_ENTITY *e = nullptr;
        // The loop goes over the whole part and not just the record passed in, because a label or
        // dimension also refers to the records of its associated curves.
        for (int s = wfi130(WFI_PART_EXPORT, &e); s == 0 && e; s = wfi131(WFI_PART_EXPORT, &e))
            wfi256(e, 0);
        tag_t copy = 0;
        // Every call needs a name not used before, since a new part is created in the fixture's
        // directory.
        EXPECT_EQ(QF_PART_new((dir + "/" + name).c_str(), QF_PART_METRIC, &copy), 0);
        int tag = 0;
        om2000(record, &tag);
        EXPECT_NE(tag, 0);
        return tag;
    }
};

TEST_F(DraftingRead, NotesKeepTheirTextsOriginFlagAndTextSegments)
{
    tag_t t = note({"FIRST", "SECOND LINE"}, 10, 20);
    tag_t v = note({"UP"}, 1, 2, 1);
    WFI_ENTITY *e = read(t);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(*at<8>(e, 1), 1);
    EXPECT_EQ(texts_201(e), (std::vector<std::string>{"FIRST", "SECOND LINE"}));
    WFI_XYZ *o = at<1>(e, 1);
    EXPECT_EQ(o->x, 10);
    EXPECT_EQ(o->y, 20);
    EXPECT_EQ(*at<38>(e, 1), 0);
    // No associativity: the status element stays 0.
    EXPECT_EQ(at<206>(e, 1)->v[0], 0);
    // One segment per line of text, and descriptors 6 and 40 have one element per segment
    // alongside it.
    ASSERT_EQ(count(e, 211), 2);
    EXPECT_EQ(count(e, 6), 2);
    EXPECT_EQ(count(e, 40), 2);
    WFI_TEXT_SEGMENT *second = at<211>(e, 2);
    EXPECT_STREQ(second->text, "SECOND LINE");
    // Six letters, a space and four letters make 11. Descriptor 40 repeats this length below.
    EXPECT_EQ(second->length, 11);
    EXPECT_EQ(second->words[0], 1); // block
    EXPECT_EQ(second->words[1], 2); // line
    // The second line lies below the origin's y of 20.
    EXPECT_LT(second->y, 20.0);
    EXPECT_EQ(*at<40>(e, 2), 11);
    ASSERT_EQ(count(e, 13), 1);
    WFI_BOX *box = at<13>(e, 1);
    // The box holds minimum and maximum x first, so the text starts at the origin's x of 10 and
    // extends to the right.
    EXPECT_EQ(box->v[0], 10);
    EXPECT_GT(box->v[1], 10);
    EXPECT_EQ(*at<38>(read(v), 1), 1);
}

TEST_F(DraftingRead, ADraftingPointIsSkipped)
{
    // The pointer starts as a non-null value, so the null check below proves that the reader
    // cleared it.
    WFI_ENTITY *e = reinterpret_cast<WFI_ENTITY *>(1);
    // The object is an ordinary note. The subtype 37 passed in is what makes the reader skip it,
    // and a skip returns 0 like a success.
    EXPECT_EQ(zqi0250(note({"X"}, 0, 0), 37, WFI_PART_EXPORT, &e), 0);
    EXPECT_EQ(e, nullptr);
}

TEST_F(DraftingRead, OnlyPreferencesThatDifferAreWritten)
{
    int ints[100];
    double reals[70];
    char rs[8], ds[8];
    ASSERT_EQ(QF_DRF_ask_preferences(ints, reals, rs, ds), 0);
    // The base value is exactly 0, so the differences of 0.00001 and 0.00002 used below are the
    // stored values themselves and no subtraction rounds them across the tolerance.
    reals[19] = 0.0; // real preference 20
    // This has to come before the notes are created: they start with the part's preferences, which
    // is why the case "equal" expects nothing to be written.
    ASSERT_EQ(QF_DRF_set_preferences(ints, reals, rs, ds), 0);
    struct Case {
        const char *what;
        int int_number, int_value; // 0: unchanged
        int real_number;
        double real_value;
        const char *radius;
        int n213, n214, n215;
    };
    // Changed values are built from the part's own, such as ints[4] + 3, so they differ whatever
    // the defaults are. Integer 91 and real 50 differ as well but lie outside the compared ranges.
    // A real must differ by more than 0.00001 to be written.
    const Case cases[] = {
        {"equal", 0, 0, 0, 0, nullptr, 0, 0, 0},
        {"integer 5", 5, ints[4] + 3, 0, 0, nullptr, 1, 0, 0},
        {"integer 91 is not compared", 91, ints[90] + 3, 0, 0, nullptr, 0, 0, 0},
        {"real by exactly 0.00001", 0, 0, 20, 0.00001, nullptr, 0, 0, 0},
        {"real by 0.00002", 0, 0, 20, 0.00002, nullptr, 0, 1, 0},
        {"real 50 is not compared", 0, 0, 50, reals[49] + 1, nullptr, 0, 0, 0},
        {"radius symbol", 0, 0, 0, 0, "RAD", 0, 0, 1},
    };
    for (const Case &c : cases) {
        // A new note for each case keeps the change of one case out of the next.
        tag_t t = note({"P"}, 0, 0);
        int own_i[100];
        double own_r[70];
        char own_rs[8], own_ds[8];
        ASSERT_EQ(QF_DRF_ask_object_preferences(t, own_i, own_r, own_rs, own_ds), 0);
        // Preference numbers count from 1 and the arrays from 0, so integer 5 is own_i[4].
        if (c.int_number) own_i[c.int_number - 1] = c.int_value;
        if (c.real_number) own_r[c.real_number - 1] = c.real_value;
        ASSERT_EQ(
            QF_DRF_set_object_preferences(t, own_i, own_r, c.radius ? c.radius : own_rs, own_ds),
            0);
        WFI_ENTITY *e = read(t);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(count(e, 213), c.n213) << c.what;
        EXPECT_EQ(count(e, 214), c.n214) << c.what;
        EXPECT_EQ(count(e, 215), c.n215) << c.what;
        // The element is looked at only when one is expected, as the lookup itself would fail the
        // test otherwise.
        if (c.n213) {
            EXPECT_EQ(at<213>(e, 1)->number, c.int_number) << c.what;
            EXPECT_EQ(at<213>(e, 1)->value, c.int_value) << c.what;
        }
        if (c.n214) {
            EXPECT_EQ(at<214>(e, 1)->value, c.real_value) << c.what;
        }
        if (c.n215) {
            EXPECT_STREQ(at<215>(e, 1)->text, "RAD") << c.what;
            EXPECT_EQ(at<215>(e, 1)->number, 1) << c.what;
        }
    }
}

TEST_F(DraftingRead, AssociatedObjectsComeWithTheirTypesAndPoints)
{
    tag_t a = line(0, 0, 0, 10, 0, 0), b = line(0, 5, 0, 10, 5, 0);
    tag_t d = linear_dimension(a, b, "12.5", "REF");
    WFI_ENTITY *e = read(d);
    ASSERT_NE(e, nullptr);
    WFI_DIMENSION_TEXT *main = at<202>(e, 1);
    EXPECT_EQ(main->subtype, 1);
    EXPECT_STREQ(main->text, "12.5");
    ASSERT_EQ(count(e, 205), 1);
    EXPECT_STREQ(at<205>(e, 1)->text, "REF");
    // The first element of descriptor 206 is the status, 1 once associated objects were read. The
    // pairs of the two objects follow as elements 2 and 3.
    EXPECT_EQ(at<206>(e, 1)->v[0], 1);
    ASSERT_EQ(count(e, 111), 2);
    WFI_ENTITY *first = at<111>(e, 1)->entity;
    ASSERT_NE(first, nullptr);
    int type = 0;
    ASSERT_EQ(wfi230(first, &type), 0);
    EXPECT_EQ(type, 30);
    // Associativity {type, modifier} and the point at modifier percent along each line.
    EXPECT_EQ(at<206>(e, 2)->v[0], 1);
    EXPECT_EQ(at<206>(e, 2)->v[1], 30);
    EXPECT_EQ(at<206>(e, 3)->v[1], 70);
    // The origin comes first, then one point for each associated object.
    ASSERT_EQ(count(e, 1), 3);
    // 30 percent along the line from x = 0 to x = 10 is 3, and 70 percent along the second line is
    // 7, at its y of 5.
    EXPECT_NEAR(at<1>(e, 2)->x, 3.0, 1e-9);
    EXPECT_NEAR(at<1>(e, 3)->x, 7.0, 1e-9);
    EXPECT_NEAR(at<1>(e, 3)->y, 5.0, 1e-9);
    // The texts are the annotation's text segments.
    ASSERT_EQ(count(e, 211), 2);
    EXPECT_STREQ(at<211>(e, 1)->text, "12.5");
}

TEST_F(DraftingRead, DraftingPointsGiveTheirObjectsOrAPointOfTheirOwn)
{
    tag_t on = line(0, 0, 0, 10, 0, 0);
    const double param = 2.7, p1[3] = {1, 2, 0}, p2[3] = {0.5, 0.5, 0};
    tag_t along = 0, free = 0;
    // This point lies on the line and carries a parameter. The next one has no object, so the
    // reader has to supply a record for it.
    ASSERT_EQ(QF_DRF_create_drafting_point(1, &on, &param, p1, p2, &along), 0);
    ASSERT_EQ(QF_DRF_create_drafting_point(0, nullptr, nullptr, p2, p2, &free), 0);
    tag_t d = linear_dimension(along, free, "7", "");
    WFI_ENTITY *e = read(d);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(count(e, 111), 2);
    EXPECT_EQ(at<206>(e, 1)->v[0], 1);
    int type = 0;
    ASSERT_EQ(wfi230(at<111>(e, 1)->entity, &type), 0);
    EXPECT_EQ(type, 30); // the line the first point lies on
    EXPECT_EQ(at<206>(e, 2)->v[0], 0);
    EXPECT_EQ(at<206>(e, 2)->v[1], 2); // its parameter, truncated
    EXPECT_EQ(at<1>(e, 2)->x, 1.5);    // the sum of its two points
    // For y the sum is 2 + 0.5 = 2.5.
    EXPECT_EQ(at<1>(e, 2)->y, 2.5);
    WFI_ENTITY *own = at<111>(e, 2)->entity;
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(wfi230(own, &type), 0);
    EXPECT_EQ(type, 20); // a point record made for the free drafting point
    // The free point was created with p2 twice, so its x is 0.5 + 0.5 = 1.
    EXPECT_EQ(at<1>(own, 1)->x, 1.0);
    int part = 0;
    ASSERT_EQ(wfi235(own, &part), 0);
    EXPECT_EQ(part, WFI_PART_EXPORT);
    // A drafting point on an object that is gone ends the reading of associativities.
    ASSERT_EQ(QF_OBJ_delete_object(on), 0);
    WFI_ENTITY *again = nullptr;
    // A new dimension on the same two drafting points is read directly with subtype 1.
    ASSERT_EQ(zqi0260(linear_dimension(along, free, "8", ""), 1, WFI_PART_EXPORT, &again), 0);
    ASSERT_NE(again, nullptr);
    // The free point is still intact, yet nothing is stored for it either, because the reading
    // stopped at the first point.
    EXPECT_EQ(at<206>(again, 1)->v[0], 0);
    EXPECT_EQ(count(again, 111), 0);
}

TEST_F(DraftingRead, ADeletedAssociatedObjectLeavesTheStatusAtZero)
{
    tag_t a = line(0, 0, 0, 10, 0, 0), b = line(0, 5, 0, 10, 5, 0);
    tag_t d = linear_dimension(a, b, "1", "");
    // Only the first line is deleted. The second still exists, but the record gets no associated
    // object at all.
    ASSERT_EQ(QF_OBJ_delete_object(a), 0);
    WFI_ENTITY *e = read(d);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(at<206>(e, 1)->v[0], 0);
    EXPECT_EQ(count(e, 111), 0);
}

TEST_F(DraftingRead, AngularDimensionsGetTheApexAlongEachLine)
{
    struct Case {
        const char *what;
        double second[4]; // x1 y1 x2 y2 of the second line
        double apex1, apex2;
    };
    // The apex is where the two lines meet, given for each line as 100 * s / (s + e), with s and e
    // its distances from the line's start and end. Crossing at (5, 0) gives 5 / (5 + 5) = 50 and 2
    // / (2 + 8) = 20. Meeting at (20, 0), beyond the first line, gives 20 / (20 + 10) = 66.7 and 5
    // / (5 + 5) = 50. Parallel lines have no meeting point and get 0 for both.
    const Case cases[] = {
        {"crossing", {5, -2, 5, 8}, 50, 20},
        {"meeting beyond the first line", {20, -5, 20, 5}, 200.0 / 3.0, 50},
        {"parallel", {0, 1, 10, 1}, 0, 0},
    };
    for (const Case &c : cases) {
        tag_t a = line(0, 0, 0, 10, 0, 0);
        tag_t b = line(c.second[0], c.second[1], 0, c.second[2], c.second[3], 0);
        std::vector<char> text(QF_DRF_TEXT_SLOT, 0), more(QF_DRF_TEXT_SLOT, 0);
        strcpy(text.data(), "30");
        const double origin[3] = {1, 1, 0};
        int d = 0;
        zqof5532(1, a, 0, b, 0, text.data(), 1, more.data(), origin, &d);
        ASSERT_NE(d, 0) << c.what;
        WFI_ENTITY *e = read(d);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(count(e, 1102), 2) << c.what;
        double v[2];
        // The element is raw bytes, so the double is copied out and not read through a cast
        // pointer.
        memcpy(&v[0], at<1102>(e, 1)->bytes, 8);
        memcpy(&v[1], at<1102>(e, 2)->bytes, 8);
        EXPECT_NEAR(v[0], c.apex1, 1e-9) << c.what;
        EXPECT_NEAR(v[1], c.apex2, 1e-9) << c.what;
    }
}

TEST_F(DraftingRead, CrosshatchBoundariesAndPattern)
{
    // Four segments of x1, y1, x2, y2. Each starts where the one before ended, and the last
    // returns to (0, 0), so 16 doubles describe the closed square.
    const double square[] = {0, 0, 4, 0, 4, 0, 4, 4, 4, 4, 0, 4, 0, 4, 0, 0};
    WFI_ENTITY *empty = nullptr;
    ASSERT_EQ(wfi200(256, &empty), 0);
    int polygon = 0, retained = 0;
    zqof5546b(square, 16, &polygon, empty);
    zqof5546b(square, 16, &retained, empty);
    ASSERT_NE(polygon, 0);
    // The retained mark is the only difference between this crosshatch and the polygon above, so
    // the differing status and boundary count checked below come from it.
    ASSERT_EQ(QF_TEST_set_retained(retained, 1), 0);
    tag_t sides[4] = {line(0, 0, 0, 4, 0, 0), line(4, 0, 0, 4, 4, 0), line(4, 4, 0, 0, 4, 0),
                      line(0, 4, 0, 0, 0, 0)};
    // One boundary made of four curves: counts gives the number of curves in each boundary, and
    // curves lists them in order.
    const int counts[1] = {4};
    const int curves[4] = {sides[0], sides[1], sides[2], sides[3]};
    int bounded = 0;
    zqof5546a(1, counts, curves, &bounded);
    ASSERT_NE(bounded, 0);

    WFI_ENTITY *p = nullptr;
    ASSERT_EQ(zqi0250(polygon, 6, WFI_PART_EXPORT, &p), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*at<8>(p, 1), 6);
    EXPECT_EQ(count(p, 111), 0); // a crosshatch's associativities are not read
    EXPECT_EQ(at<206>(p, 1)->v[0], 1);
    ASSERT_EQ(count(p, 71), 1);
    int32_t words[2];
    // Two 32-bit words lie at byte 48 of the boundary element. The second is the number of
    // boundary curves, 0 here because the polygon was made from points.
    memcpy(words, at<71>(p, 1)->bytes + 48, sizeof words);
    EXPECT_EQ(words[1], 0);
    ASSERT_EQ(count(p, 235), 1);
    WFI_AREA_FILL *fill = at<235>(p, 1);
    EXPECT_STREQ(fill->name, "IRON/GENERAL USE");
    EXPECT_EQ(fill->real6, 0.025);
    EXPECT_EQ(fill->real10, 0.01);
    EXPECT_EQ(fill->integer2, 1);
    EXPECT_EQ(fill->integer4, 7);

    WFI_ENTITY *r = read(retained);
    ASSERT_NE(r, nullptr);
    // A retained crosshatch keeps status 0 and gets no boundary element.
    EXPECT_EQ(at<206>(r, 1)->v[0], 0);
    EXPECT_EQ(count(r, 71), 0);

    WFI_ENTITY *b = read(bounded);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(at<206>(b, 1)->v[0], 1);
    ASSERT_EQ(count(b, 71), 1);
    memcpy(words, at<71>(b, 1)->bytes + 48, sizeof words);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 4);
    WFI_LIST *members = nullptr;
    // The member list's pointer follows the two words, at 48 + 8 = 56. Its length has to agree
    // with the curve count in the second word.
    memcpy(&members, at<71>(b, 1)->bytes + 56, sizeof members);
    ASSERT_NE(members, nullptr);
    int n = 0;
    ASSERT_EQ(wfi810(members, &n), 0);
    EXPECT_EQ(n, 4);
}

TEST_F(DraftingRead, SectionLinesGiveAnArrowPerCutSegment)
{
    int ints[100];
    double reals[70];
    char rs[8], ds[8];
    ASSERT_EQ(QF_DRF_ask_preferences(ints, reals, rs, ds), 0);
    // The checks below look for integer 30 with value 1 and real 6 with value 4.0. Both are set to
    // 0 in the part first, since a preference equal to the part's would not be written.
    ints[29] = 0;   // integer preference 30
    reals[5] = 0.0; // real preference 6
    ASSERT_EQ(QF_DRF_set_preferences(ints, reals, rs, ds), 0);
    struct Case {
        const char *what;
        int type, placement;
        double x, y, angle;
    };
    // The cut segment runs from (0, 0) to (10, 0). An arrow at its start has angle 0, and one at
    // its end points back along the segment with angle pi.
    const Case cases[] = {
        {"simple: arrow at the start", QF_DRAW_SIMPLE_SXLINE, 1, 0, 0, 0},
        {"arrows at the ends", QF_DRAW_STEPPED_SXLINE, 3, 10, 0, M_PI},
        {"revolved: at the end", QF_DRAW_REVOLVED_SXLINE, 1, 10, 0, M_PI},
    };
    // A line of no length: its creation is refused, an edit of its ends still makes one.
    auto no_length = [&](double x, double y) {
        const tag_t t = line(x, y, 0, x + 1, y, 0);
        const QF_CURVE_line_t l = {{x, y, 0}, {x, y, 0}};
        EXPECT_EQ(QF_CURVE_edit_line_data(t, &l), 0);
        return t;
    };
    for (const Case &c : cases) {
        // A cut segment, one of no length (no direction, no arrow) and a bend.
        const tag_t curves[3] = {line(0, 0, 0, 10, 0, 0), no_length(5, 5), line(0, 0, 0, 0, 10, 0)};
        const int kinds[3] = {1, 1, 2};
        QF_DRAW_sxline_display_t display = {{4.0, 30.0, 2.5, 1.0, 6.0}, c.placement, 1};
        tag_t sx = 0;
        ASSERT_EQ(QF_DRAW_create_sxline(c.type, &display, 3, kinds, curves, &sx), 0);
        WFI_ENTITY *e = read(sx);
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_EQ(*at<8>(e, 1), 7) << c.what;
        // There are two cut segments, but the one without length has no direction and adds no
        // arrow.
        ASSERT_EQ(count(e, 212), 1) << c.what;
        WFI_DRAFT_ARROW *a = at<212>(e, 1);
        EXPECT_EQ(a->x, c.x) << c.what;
        EXPECT_EQ(a->y, c.y) << c.what;
        // Comparing cosine and sine accepts angles that differ by a full turn, such as pi and -pi.
        EXPECT_NEAR(cos(a->angle), cos(c.angle), 1e-12) << c.what;
        EXPECT_NEAR(sin(a->angle), sin(c.angle), 1e-12) << c.what;
        EXPECT_EQ(a->kind, 1) << c.what;
        // The segment without length at (5, 5) is the last cut segment. It gives no arrow but
        // still sets the origin, hence x = 5.
        EXPECT_EQ(at<1>(e, 1)->x, 5) << c.what; // the start of the last cut segment read
        // The two preferences are searched for by number, as their position among the written ones
        // is not fixed by this test.
        bool arrow_pref = false, length_pref = false;
        for (int i = 1; i <= count(e, 213); ++i)
            arrow_pref |= at<213>(e, i)->number == 30 && at<213>(e, i)->value == 1;
        for (int i = 1; i <= count(e, 214); ++i)
            length_pref |= at<214>(e, i)->number == 6 && at<214>(e, i)->value == 4.0;
        EXPECT_TRUE(arrow_pref) << c.what;
        EXPECT_TRUE(length_pref) << c.what;
    }
}

// A leader through points M(1)..M(n) with a terminator of kind k at L4.
QF_GDT_leader_t leader(std::vector<std::array<double, 3>> &points, int k)
{
    QF_GDT_leader_t l;
    memset(&l, 0, sizeof l);
    const double l1[3] = {0, 0, 0}, l2[3] = {10, 0, 0}, l3[3] = {0, 10, 0}, l4[3] = {2, 3, 0};
    memcpy(l.l1, l1, sizeof l1);
    memcpy(l.l2, l2, sizeof l2);
    memcpy(l.l3, l3, sizeof l3);
    memcpy(l.l4, l4, sizeof l4);
    l.n_points = (int)points.size();
    // The leader only points into the caller's vector. The vector must outlive the leader and must
    // not be resized while the leader is in use.
    l.points = points.empty() ? nullptr : reinterpret_cast<double(*)[3]>(points.data());
    l.terminator = k;
    // This value comes back as real preference 29 of the terminator's record, and arrow_kind as
    // the kind of its arrow.
    l.value104 = 1.25;
    l.arrow_kind = 2;
    l.terminator_colour = 5;
    l.terminator_width = 1.9;
    l.angle = M_PI / 2;
    return l;
}

TEST_F(DraftingRead, GdtLeadersBecomeLinesAndTerminatorArrows)
{
    // These axes turn the plane by 90 degrees, so (x, y) maps to (-y, x). L4 at (2, 3) therefore
    // becomes (-3, 2), and L3 at (0, 10) becomes (-10, 0).
    const double x[3] = {0, 1, 0}, y[3] = {-1, 0, 0};
    double m[9];
    tag_t matrix = 0, gdt = 0, wcs_before = 0, wcs_after = 0;
    QF_MTX3_initialize(x, y, m);
    ASSERT_EQ(QF_CSYS_create_matrix(m, &matrix), 0);
    tag_t frame = note({"FRAME"}, 0, 0), member = line(0, 0, 0, 1, 1, 0);
    std::vector<std::array<double, 3>> none, three = {{{10, 5, 0}}, {{10, 10, 0}}, {{5, 10, 0}}};
    // The first leader has no points and no terminator, so it gives two lines and no arrow. The
    // second has three points, which add three lines, and a terminator.
    const QF_GDT_leader_t leaders[2] = {leader(none, 0), leader(three, 3)};
    ASSERT_EQ(QF_GDT_create(1, &frame, 1, &member, matrix, 2, leaders, &gdt), 0);
    ASSERT_EQ(QF_CSYS_ask_wcs(&wcs_before), 0);
    WFI_ENTITY *out = reinterpret_cast<WFI_ENTITY *>(1);
    ASSERT_EQ(im2000(gdt, WFI_PART_EXPORT, &out), 0);
    ASSERT_EQ(QF_CSYS_ask_wcs(&wcs_after), 0);
    // Reading the leaders must leave the work coordinate system as it was.
    EXPECT_EQ(wcs_after, wcs_before);
    int lines = 0, aids = 0;
    ASSERT_EQ(wfi140(WFI_PART_EXPORT, 30, &lines), 0);
    ASSERT_EQ(wfi140(WFI_PART_EXPORT, 250, &aids), 0);
    EXPECT_EQ(lines, 1 + 2 + 5); // the member, then 2 and 5 leader lines
    EXPECT_EQ(aids, 2);          // the frame and one terminator
    WFI_ENTITY *arrow = nullptr;
    // The frame's note is the first record of type 250, and the terminator's is the second.
    ASSERT_EQ(wfi123(WFI_PART_EXPORT, 250, 2, &arrow), 0);
    intptr_t tag = -1;
    wfi255(arrow, &tag);
    // The terminator's record was made by the reader and stands for no CAD object of its own, so
    // its tag is 0.
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(count(arrow, 102), 1);
    WFI_DRAFT_ARROW *a = at<212>(arrow, 1);
    EXPECT_NEAR(a->x, -3, 1e-12); // L4 through the matrix
    EXPECT_NEAR(a->y, 2, 1e-12);
    EXPECT_EQ(a->kind, 2);
    bool real29 = false;
    for (int i = 1; i <= count(arrow, 214); ++i)
        real29 |= at<214>(arrow, i)->number == 29 && at<214>(arrow, i)->value == 1.25;
    EXPECT_TRUE(real29);
    // The direction line runs from K (L3 mapped) toward N (M(1) mapped).
    WFI_DRAFT_LINE *d = at<209>(arrow, 1);
    EXPECT_NEAR(d->x1, -10, 1e-12);
    EXPECT_GT(d->x2 - d->x1, 0);
    // M(1) at (10, 5) maps to (-5, 10) and K is (-10, 0), so the slope is (10 - 0) / (-5 + 10) =
    // 2.
    EXPECT_NEAR((d->y2 - d->y1) / (d->x2 - d->x1), 2, 1e-6);
}

TEST_F(DraftingRead, AVerticalLeaderHasADirectionAndNoPointAtAnotherX)
{
    // M(1) has the same x as L3 at (0, 10), which makes the direction line vertical, a case where
    // a slope cannot be computed.
    std::vector<std::array<double, 3>> up = {{{0, 20, 0}}};
    const QF_GDT_leader_t l = leader(up, 1);
    tag_t gdt = 0;
    ASSERT_EQ(QF_GDT_create(0, nullptr, 0, nullptr, 0, 1, &l, &gdt), 0);
    WFI_ENTITY *out = nullptr;
    ASSERT_EQ(zqi0248(gdt, WFI_PART_EXPORT, &out), 0);
    // The reader returns no record for the leader object itself. The terminator's record has to be
    // fetched from the part.
    EXPECT_EQ(out, nullptr);
    WFI_ENTITY *arrow = nullptr;
    ASSERT_EQ(wfi135(WFI_PART_EXPORT, 250, &arrow), 0);
    WFI_DRAFT_LINE *d = at<209>(arrow, 1);
    EXPECT_EQ(d->x2, d->x1);
    EXPECT_GT(d->y2, d->y1);
    const double k[3] = {0, 10, 0}, n[3] = {0, 20, 0}, slanted[3] = {10, 20, 0};
    double p[3] = {7, 7, 7};
    // On a vertical line no point exists at another x. The call returns -1 and leaves p as it was,
    // which the value 7 shows.
    EXPECT_EQ(gdt_line_point_at(k, n, p), -1);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(gdt_line_point_at(k, slanted, p), 0);
    // The point is taken 1e-7 to the left of k. The line to (10, 20) has slope 1, so y drops by
    // the same amount, from 10 to 10 - 1e-7.
    EXPECT_NEAR(p[0], -1e-7, 1e-18);
    EXPECT_NEAR(p[1], 10 - 1e-7, 1e-15);
}

TEST_F(DraftingRead, AreaFillPatternsOutsideOneToNineHaveNoName)
{
    // The cases include both ends of the range and the numbers next to them. Outside the range the
    // result is an empty string and not a null pointer.
    const std::pair<int, const char *> cases[] = {
        {1, "CORK/FELT/FIBER"}, {5, "ROCK"}, {9, "WOOD-WITHGRAIN"}, {0, ""}, {10, ""}, {-3, ""}};
    for (const auto &c : cases) EXPECT_STREQ(zqi_areafill_material(c.first), c.second) << c.first;
}

// Each kind of drafting object read and built again: the same type, subtype, texts, origin and
// creation settings.
TEST_F(DraftingRead, RecordsBuildTheSameDraftingObjectsAgain)
{
    tag_t target = line(0, 0, 0, 10, 0, 0);
    tag_t b = line(0, 5, 0, 10, 5, 0);
    const double p[3] = {3, 4, 0}, second[3] = {1, 1, 0};
    std::vector<tag_t> made;
    made.push_back(note({"A NOTE", "TWO"}, 3, 4));
    // Each creator below overwrites this variable, so its value is stored in made before the next
    // call.
    int t = 0;
    char *label[] = {const_cast<char *>("LABEL")};
    zqof5541(label, 1, p, 1, target, second, &t);
    made.push_back(t);
    zqof5542(2, "UP", "LOW", p, 1, 2, 0, second, &t);
    made.push_back(t);
    char *user[] = {const_cast<char *>("USER"), const_cast<char *>("TEXT")};
    zqof5543(user, 2, p, 1, 2, 0, second, 1, &t);
    made.push_back(t);
    made.push_back(linear_dimension(target, b, "10", "MAX"));
    draftingtest::PartsAid pa;
    // The aid holds fixed arrays with separate counts, so each count is set to match the entries
    // filled in after it.
    pa.lines.n = 2;
    const double l[2][4] = {{0, 0, 5, 0}, {5, 0, 5, 5}};
    memcpy(pa.lines.lines, l, sizeof l);
    pa.lines.segments[0] = pa.lines.segments[1] = 1;
    pa.arcs.n = 1;
    const double a[5] = {1, 1, 2, 0, 1.5};
    memcpy(pa.arcs.arcs[0], a, sizeof a);
    pa.arrows.n = 1;
    pa.arrows.arrows[0][0] = 2;
    pa.arrows.types[0] = 1;
    pa.texts.n_groups = 1;
    pa.texts.n_lines = 1;
    pa.texts.positions[0][0] = 7;
    pa.texts.line_counts[0] = 1;
    strcpy(pa.texts.lines[0], "PARTS");
    tag_t parts = pa.make();
    ASSERT_NE(parts, 0);
    made.push_back(parts);

    std::vector<WFI_ENTITY *> records;
    std::vector<Info> before;
    // Everything is read and recorded before the first rebuild, because rebuild clears the tags in
    // the export part and changes the work part.
    for (tag_t m : made) {
        records.push_back(read(m));
        before.push_back(info_of(m));
    }
    for (size_t i = 0; i < made.size(); ++i) {
        ASSERT_NE(records[i], nullptr);
        tag_t copy = rebuild(records[i], ("copy" + std::to_string(i)).c_str());
        Info after = info_of(copy);
        const Info &was = before[i];
        EXPECT_EQ(after.type, was.type) << i;
        EXPECT_EQ(after.subtype, was.subtype) << i;
        EXPECT_EQ(after.texts, was.texts) << i;
        EXPECT_EQ(after.appended, was.appended) << i;
        EXPECT_EQ(after.settings, was.settings) << i;
        EXPECT_EQ(after.n_assoc, was.n_assoc) << i;
        EXPECT_EQ(after.n_lines, was.n_lines) << i;
        EXPECT_EQ(after.n_arcs, was.n_arcs) << i;
        EXPECT_EQ(after.n_arrows, was.n_arrows) << i;
        // The origin is compared exactly, as it should pass through the record without any
        // calculation.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(after.origin[k], was.origin[k]) << i;
    }
    // Reading changed nothing of the objects read.
    for (size_t i = 0; i < made.size(); ++i) {
        // The originals are queried again after all copies were built, so a change made while
        // reading or rebuilding would show here.
        Info again = info_of(made[i]);
        EXPECT_EQ(again.texts, before[i].texts);
        EXPECT_EQ(again.settings, before[i].settings);
    }
}

} // namespace
