// The import dispatcher with its counters, the drafting preferences around a creation, the
// display attributes of created objects and the orientation wrappers.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include "bld_creators.h"
#include "bld_dispatch.h"
#include "bld_display.h"
#include "bld_orient.h"
#include "bld_prefs.h"
#include "build_support.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "platsys/error.h"
#include "wfi_types.h"

using namespace buildtest;

namespace {

// Drives the import dispatcher om2000 with hand-made entities and checks what it leaves behind:
// the tag handed back, the tag word kept on the entity, the per-type counters and the message log.
// The fixture clears counters that live outside it, so a test can compare them with absolute
// numbers. Reading log() also empties it, and the checks for an empty log rely on that, so the
// order of calls and log() readings matters. The last test also calls orientation, group and unit
// functions directly, without the dispatcher.
class Dispatch : public solidtest::SolidTest {
protected:
    void SetUp() override
    {
        solidtest::SolidTest::SetUp();
        // The tables belong to the code under test and outlive a test object. They are cleared
        // through the pointers handed out, by byte size, so the slot constants must match the real
        // table lengths.
        memset(XLF_ask_Entities_Created(), 0, sizeof(int32_t) * BLD_TYPE_SLOTS);
        memset(XLF_ask_Drafting_Aids(), 0, sizeof(int32_t) * BLD_DRAFTING_SLOTS);
        memset(XLF_ask_Dimensions(), 0, sizeof(int32_t) * BLD_DIMENSION_SLOTS);
        bld_reset_missing_creators();
        // The first test expects exactly 1 and then 2 calls, which only holds when the count
        // starts from 0.
        point_creator_calls = 0;
    }
    // Reads the live table on each call, so it can be asked before and after a step. The type is
    // used as an index without a check and must lie below BLD_TYPE_SLOTS.
    int created(int type) { return XLF_ask_Entities_Created()[type]; }
};

// The tag word acts as the memory between calls. A live tag is handed back as it is,
// WFI_TAG_FAILED stops a second attempt, and the tag of a deleted object leads to a new build.
TEST_F(Dispatch, BuildsEachEntityOnceAndKeepsTheOutcomeInItsTagWord)
{
    WFI_ENTITY *good = cad_point(1, 2, 3);
    solidtest::set_source_id(good, 41);
    int tag = 0;
    EXPECT_EQ(om2000(good, &tag), 0);
    ASSERT_NE(0, tag);
    EXPECT_EQ(tag, tag_word(good));
    EXPECT_EQ(QF_OBJ_ask_status(tag), QF_OBJ_ALIVE);
    EXPECT_EQ(created(QF_point_type), 1);
    // Called only to empty the log, so that the empty log expected after the second call speaks
    // for that call alone.
    log();

    // Asked again (a second parent): the same object, nothing created, counted or reported.
    int again = 0;
    EXPECT_EQ(om2000(good, &again), 0);
    EXPECT_EQ(tag, again);
    EXPECT_EQ(point_creator_calls, 1);
    EXPECT_EQ(created(QF_point_type), 1);
    EXPECT_EQ(log(), "");

    // A failed creation: reported once, -99999 for ever after, never handed on as a tag.
    WFI_ENTITY *bad = cad_point(0, 0, 0, WFI_PART_MAIN, true);
    solidtest::set_source_id(bad, 42);
    // Starts at 7 so that the 0 expected below proves om2000 wrote the result. The first failing
    // call gives 0, but the repeated call gives WFI_TAG_FAILED, so a caller has to treat both as
    // no object.
    int failed = 7;
    om2000(bad, &failed);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(tag_word(bad), WFI_TAG_FAILED);
    EXPECT_EQ(count_of(log(), "STEP #42: no object was created."), 1);
    om2000(bad, &failed);
    EXPECT_EQ(failed, WFI_TAG_FAILED);
    // One call for the good point and one for the bad one; neither repeated request reached the
    // creator.
    EXPECT_EQ(point_creator_calls, 2);
    EXPECT_EQ(log(), "");

    // The object of a built entity was deleted since: built and counted again.
    ASSERT_EQ(QF_OBJ_delete_object(tag), 0);
    int rebuilt = 0;
    om2000(good, &rebuilt);
    EXPECT_NE(0, rebuilt);
    EXPECT_NE(tag, rebuilt);
    // The counter counts creations, not living objects: deleting the first point did not take it
    // back from 1.
    EXPECT_EQ(created(QF_point_type), 2);
}

// The creator of the fitted spline raises an error instead of returning. The dispatcher has to
// catch it, mark the record as failed and leave the error frames as it found them.
TEST_F(Dispatch, AFailureRaisedInsideACreatorEndsThatCreationOnly)
{
    WFI_ENTITY *spline = entity(WFI_TYPE_FITTED_SPLINE);
    solidtest::set_source_id(spline, 77);
    // Compared again after the call: a frame left behind by the raised error would make the count
    // grow with every failing record.
    int frames = ERROR_ask_frame_count();
    int tag = 0;
    EXPECT_NE(0, om2000(spline, &tag));
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(tag_word(spline), WFI_TAG_FAILED);
    EXPECT_EQ(frames, ERROR_ask_frame_count());
    std::string out = log();
    EXPECT_EQ(count_of(out, "Entity #77: creation failed: failure code 4242"), 1) << out;
    EXPECT_EQ(count_of(out, "STEP #77: no object was created."), 1) << out;
    // The next record is built as usual.
    int point = 0;
    om2000(cad_point(1, 1, 1), &point);
    EXPECT_NE(0, point);
}

// Covers records that end without an object for a reason known beforehand. They are marked
// WFI_TAG_FAILED like a failed creation, but the general "no object was created" line must not
// appear for them.
TEST_F(Dispatch, RefusedUnsupportedAndMissingCreatorTypes)
{
    struct Case {
        int type;
        const char *message; // expected once, or nullptr for silence
    } cases[] = {
        {230, "Records of type 230 are not supported."},
        {WFI_TYPE_PART_HEADER, nullptr},
        {WFI_TYPE_SOLID, nullptr},
        {WFI_TYPE_KV_CURVE_ON_SURFACE, nullptr},
    };
    for (const Case &c : cases) {
        WFI_ENTITY *e = entity(c.type);
        solidtest::set_source_id(e, 900 + c.type);
        // Starts at 5, a value the dispatcher has to overwrite with 0 even when it builds nothing.
        int tag = 5;
        om2000(e, &tag);
        std::string out = log();
        EXPECT_EQ(tag, 0) << c.type;
        EXPECT_EQ(tag_word(e), WFI_TAG_FAILED) << c.type;
        EXPECT_EQ(count_of(out, "no object was created"), 0) << c.type << out;
        if (c.message)
            EXPECT_EQ(count_of(out, c.message), 1) << out;
        else
            EXPECT_EQ(out, "") << c.type;
    }

    // A table type whose creator is not linked into this build: counted and reported as not
    // created, with no per-record message.
    struct Row {
        int type;
        bld_creator creator;
    } rows[] = {{610, zqo0610},
                {620, zqo0620},
                {600, zqo0600},
                {4065, zqowidenconic},
                {1131, zqocreateoffsetcurve}};
    // A creator that is not linked in compares equal to null. The loop does not stop at the first
    // such row, so the last one in the list is used.
    const Row *missing = nullptr;
    for (const Row &r : rows)
        if (!r.creator) missing = &r;
    if (!missing) GTEST_SKIP() << "every listed creator is linked in";
    for (int i = 0; i < 3; ++i) {
        WFI_ENTITY *e = entity(missing->type);
        solidtest::set_source_id(e, 700 + i);
        int tag = 0;
        om2000(e, &tag);
        EXPECT_EQ(tag_word(e), WFI_TAG_FAILED);
    }
    // The three records raise only the counter, and the log is still empty at this point.
    // bld_report_missing_creators then writes the summary and returns the total, so the empty-log
    // check has to come before it.
    EXPECT_EQ(bld_missing_creator_count(missing->type), 3);
    EXPECT_EQ(log(), "");
    EXPECT_EQ(bld_report_missing_creators(), 3);
    EXPECT_NE(std::string::npos, log().find("3 records of type " + std::to_string(missing->type) +
                                            " were not created"));
}

// Each source of values has its own number range, so a value seen in the creator tells where it
// came from: ints[0] is 1000 from the base set, and would be 0 if the earlier preferences had
// leaked in.
TEST_F(Dispatch, PreferenceRecordsOverrideTheBaseSetForOneCreationOnly)
{
    int *base = XLF_ask_impi_pt();
    for (int i = 0; i < 100; ++i) base[i] = 1000 + i;
    for (int i = 0; i < 10; ++i) XLF_ask_idpi()[i] = 50 + i;
    strcpy(XLF_ask_irsym(), "      ");
    strcpy(XLF_ask_idsym(), "      ");
    // What was in force before: different from the base set.
    int before[100], before2[10];
    double reals[70], reals2[5];
    for (int i = 0; i < 100; ++i) before[i] = i;
    for (int i = 0; i < 10; ++i) before2[i] = -i;
    memset(reals, 0, sizeof reals);
    memset(reals2, 0, sizeof reals2);
    // The text lengths are passed by address: 3 characters of RAD and 1 of D.
    int rl = 3, dl = 1;
    qf5521_(before, reals, "RAD", "D", &rl, &dl);
    qf5524_(before2, reals2);

    // Preference numbers count from 1, so integer number 100 lands in ints[99] and real number 70
    // in reals[69]. The integer records hold the number first and then the value, the real records
    // the value first and then the number.
    WFI_ENTITY *note = entity(WFI_TYPE_NOTE);
    *add_record<216>(note) = WFI_INT_PREFERENCE{3, 7};
    *add_record<213>(note) = WFI_INT_PREFERENCE{0, 99};   // out of range: ignored
    *add_record<213>(note) = WFI_INT_PREFERENCE{101, 99}; // out of range: ignored
    *add_record<213>(note) = WFI_INT_PREFERENCE{100, -2};
    *add_record<217>(note) = WFI_REAL_PREFERENCE{9.5, 6}; // out of range: ignored
    *add_record<214>(note) = WFI_REAL_PREFERENCE{2.5, 70};
    *add_record<215>(note) = WFI_TEXT_PREFERENCE{pooled_text("R"), 1};
    *add_record<215>(note) = WFI_TEXT_PREFERENCE{pooled_text("DIAMETER"), 2}; // first 6 only
    *add_record<215>(note) = WFI_TEXT_PREFERENCE{nullptr, 1};                 // no text: ignored
    int tag = 0;
    om2000(note, &tag);
    ASSERT_NE(0, tag);

    // Filled while the note was being created, which is the only time the overrides are in force.
    // The texts show the fixed width of six: R is padded with blanks and DIAMETER is cut to
    // DIAMET.
    const SeenPreferences &s = seen_preferences;
    EXPECT_EQ(s.ints2[2], 7);
    EXPECT_EQ(s.ints2[0], 50); // the base set, not what was in force before
    EXPECT_EQ(s.ints[0], 1000);
    EXPECT_EQ(s.ints[99], -2);
    EXPECT_EQ(s.reals[69], 2.5);
    EXPECT_EQ(s.reals2[4], 0.0);
    EXPECT_STREQ("R     ", s.radius);
    EXPECT_STREQ("DIAMET", s.diameter);

    // Afterwards the preferences in force are back.
    int now[100], now2[10];
    char r[8] = "      ", d[8] = "      ";
    rl = 6, dl = 6;
    // The array reals serves as scratch space here; only the integers and the two texts are
    // compared with what was in force before.
    qf5520_(now, reals, r, d, &rl, &dl);
    qf5523_(now2, reals2);
    EXPECT_EQ(memcmp(now, before, sizeof now), 0);
    EXPECT_EQ(memcmp(now2, before2, sizeof now2), 0);
    EXPECT_STREQ("RAD", r);
    EXPECT_STREQ("D", d);
    EXPECT_EQ(has_property_records(cad_point(0, 0, 0)), 0);
}

TEST_F(Dispatch, DisplayAttributesReachTheCreatedObject)
{
    // A display word of 0 and no records: layer 1, nothing else touched.
    WFI_ENTITY *plain = cad_point(0, 0, 0);
    int tag = 0;
    om2000(plain, &tag);
    QF_OBJ_disp_props_t before{};
    ASSERT_EQ(QF_OBJ_ask_display_properties(tag, &before), 0);
    EXPECT_EQ(before.layer, 1);
    EXPECT_EQ(before.blank_status, 0);

    // The display word gives layer 17 and font 3 but no colour, so the colour checked below can
    // only come from the WFI_COLOUR record.
    WFI_ENTITY *styled = cad_point(1, 0, 0);
    WFI_DISPLAY_WORD d{17, 0, 1, 3, 1};
    ASSERT_EQ(wfi246(styled, 0, 0, wfi_pack_display(d)), 0);
    *add_record<1002>(styled) = WFI_COLOUR{1.0, 0.0, 0.0, nullptr, 0};
    add_record<30>(styled)->text = pooled_text("corner");
    *add_record<234>(styled) = WFI_TEXT_ATTRIBUTE{pooled_text("MATERIAL"), pooled_text("steel")};
    *add_record<234>(styled) = WFI_TEXT_ATTRIBUTE{pooled_text("EMPTY"), nullptr}; // skipped
    *add_record<230>(styled) = WFI_INT_ATTRIBUTE{pooled_text("COUNT"), 4};
    *add_record<231>(styled) = WFI_REAL_ATTRIBUTE{pooled_text("MASS"), 2.5};
    *add_record<233>(styled) = WFI_NULL_ATTRIBUTE{pooled_text("FLAG")};
    om2000(styled, &tag);
    QF_OBJ_disp_props_t p{};
    ASSERT_EQ(QF_OBJ_ask_display_properties(tag, &p), 0);
    EXPECT_EQ(p.layer, 17);
    double red[3] = {1, 0, 0};
    int red_index = 0;
    // The expected index is looked up with the same closest-colour search instead of being written
    // down, because it depends on the colour table of the part.
    ASSERT_EQ(QF_DISP_ask_closest_color(0, red, 1, &red_index), 0);
    EXPECT_EQ(red_index, p.color);
    EXPECT_EQ(p.blank_status, 1);
    EXPECT_EQ(p.font, 3);
    EXPECT_EQ(p.line_width, 1);
    char name[QF_MAX_NAME_LEN + 1] = "";
    QF_OBJ_ask_name(tag, name);
    EXPECT_STREQ("corner", name);
    int n = 0;
    QF_ATTR_count_attributes(tag, QF_ATTR_string, &n);
    // Two text attributes were added, but EMPTY has no value and makes no attribute.
    EXPECT_EQ(n, 1);
    QF_ATTR_value_t v{};
    ASSERT_EQ(QF_ATTR_read_value(tag, "MATERIAL", QF_ATTR_string, &v), 0);
    EXPECT_STREQ("steel", v.value.string);
    // The strings returned by QF_ATTR_read_value are the caller's to free. They are freed before v
    // is used again, since the next read overwrites the pointers.
    QF_free((void *)v.value.string);
    QF_free((void *)v.title);
    ASSERT_EQ(QF_ATTR_read_value(tag, "COUNT", QF_ATTR_integer, &v), 0);
    EXPECT_EQ(v.value.integer, 4);
    QF_free((void *)v.title);
    ASSERT_EQ(QF_ATTR_read_value(tag, "MASS", QF_ATTR_real, &v), 0);
    EXPECT_EQ(v.value.real, 2.5);
    QF_free((void *)v.title);
    QF_ATTR_count_attributes(tag, QF_ATTR_null, &n);
    EXPECT_EQ(n, 1);

    // A kind outside 0..4 is ignored.
    AttributeValue odd{};
    odd.kind = 9;
    odd.title = "X";
    EXPECT_EQ(AssignAttribute(&tag, odd), 0);
    // Type 0 counts attributes of every kind: MATERIAL, COUNT, MASS and FLAG make 4, so the odd
    // one added nothing and still returned 0.
    QF_ATTR_count_attributes(tag, 0, &n);
    EXPECT_EQ(n, 4);
}

// An occurrence takes only the blank status from its display word. Layer 9, colour 30 and the name
// record must not reach it, although the same data would change an ordinary object.
TEST_F(Dispatch, AComponentIsOnlyBlankedAndCounted)
{
    WFI_ENTITY *component = entity(WFI_TYPE_COMPONENT);
    WFI_DISPLAY_WORD d{9, 30, 2, 4, 1};
    ASSERT_EQ(wfi246(component, 0, 0, wfi_pack_display(d)), 0);
    add_record<30>(component)->text = pooled_text("renamed");
    int occurrence = 0;
    om2000(component, &occurrence);
    ASSERT_NE(0, occurrence);
    int type = 0, subtype = 0;
    ASSERT_EQ(QF_OBJ_ask_type_and_subtype(occurrence, &type, &subtype), 0);
    ASSERT_EQ(QF_component_type, type);
    EXPECT_EQ(created(QF_component_type), 1);
    QF_OBJ_disp_props_t p{};
    ASSERT_EQ(QF_OBJ_ask_display_properties(occurrence, &p), 0);
    EXPECT_EQ(p.blank_status, 1);
    EXPECT_NE(9, p.layer);
    EXPECT_NE(30, p.color);
    char name[QF_MAX_NAME_LEN + 1] = "";
    QF_OBJ_ask_name(occurrence, name);
    EXPECT_STRNE("renamed", name);
}

TEST_F(Dispatch, OrientationMatricesAndSmallWrappers)
{
    // The record carries no matrix data, and the object built from it is the identity.
    WFI_ENTITY *identity = entity(WFI_TYPE_MATRIX);
    int m = 0;
    om2000(identity, &m);
    ASSERT_NE(0, m);
    double values[9];
    ASSERT_EQ(QF_CSYS_ask_matrix_values(m, values), 0);
    const double eye[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(eye[i], values[i], 1e-12);
    EXPECT_EQ(created(QF_matrix_type), 1);

    // Slightly skewed: orthonormalised first. Degenerate: reported and not made.
    const double skewed[9] = {1, 0.001, 0, 0, 1, 0, 0, 0, 1};
    // The first two rows of skewed have a dot product of 0.001, which orthonormalising removes. In
    // flat, further down, the first two rows are equal, so they span no plane and no third axis
    // can be derived.
    int s = 0;
    EXPECT_EQ(zqof5030(skewed, &s), 0);
    EXPECT_NE(0, s);
    log();
    const double flat[9] = {1, 0, 0, 1, 0, 0, 0, 0, 0};
    int f = 0;
    EXPECT_NE(0, zqof5030(flat, &f));
    EXPECT_EQ(f, 0);
    EXPECT_NE(std::string::npos, log().find("matrix failed")) << log();

    // A matrix record that failed before is not handed on as a matrix object.
    WFI_ENTITY *bad_matrix = entity(WFI_TYPE_MATRIX);
    // Writes the failure marker straight into the tag word, which puts the record in the state a
    // failed creation leaves behind.
    ASSERT_EQ(wfi256(bad_matrix, WFI_TAG_FAILED), 0);
    WFI_ENTITY *user = entity(WFI_TYPE_CSYS);
    add_record<102>(user)->entity = bad_matrix;
    const double origin[3] = {0, 0, 0}, axes[6] = {0, 1, 0, -1, 0, 0};
    int csys = 0;
    ASSERT_EQ(zqof5035(origin, axes, &csys), 0);
    // The matrix the coordinate system has before zqo0550a runs. The same tag afterwards shows
    // that the failure marker was not used as a matrix.
    tag_t own = 0;
    ASSERT_EQ(QF_CSYS_ask_matrix_of_object(csys, &own), 0);
    EXPECT_EQ(zqo0550a(user, &csys), 0);
    tag_t still = 0;
    QF_CSYS_ask_matrix_of_object(csys, &still);
    EXPECT_EQ(own, still);
    // zqof5034 refuses a non-matrix and keeps a matrix already in place.
    int point = 0;
    om2000(cad_point(0, 0, 0), &point);
    EXPECT_EQ(zqof5034(&csys, point), 1);
    EXPECT_EQ(zqof5034(&csys, own), 0);

    // The factor turns part units into metres, and it follows the current part: 0.001 for
    // millimetres, then 0.0254 once the inch part has been made. The rest of this test runs in the
    // inch part.
    EXPECT_EQ(getzq2kv(), 0.001);
    tag_t inch = 0;
    ASSERT_EQ(QF_PART_new("/tmp/build_test_inch", QF_PART_ENGLISH, &inch), 0);
    EXPECT_EQ(getzq2kv(), 0.0254);

    // The model bounds record sets the bounds and makes no object.
    WFI_ENTITY *bounds = entity(WFI_TYPE_MODEL_BOUNDS);
    *add_record<13>(bounds) = WFI_BOX{{-1, -2, -3, 4, 5, 6}, {0, 0}, 0};
    int none = 0;
    EXPECT_EQ(zqo0002(bounds, &none), 0);
    EXPECT_EQ(none, 0);
    tag_t bt = 0;
    ASSERT_EQ(QF_DISP_ask_model_bounds_tag(&bt), 0);
    double b[6];
    ASSERT_EQ(QF_DISP_ask_model_bounds(bt, b), 0);
    EXPECT_EQ(b[2], -3);
    EXPECT_EQ(b[5], 6);
    // A bounds record without its box is an error, not an empty box.
    EXPECT_NE(0, zqo0002(entity(WFI_TYPE_MODEL_BOUNDS), &none));

    // A group tag of 0 makes zqof5510 create the group and store its tag; the second call finds it
    // set and adds p2 to the same group.
    int group = 0, p1 = 0, p2 = 0;
    om2000(cad_point(1, 1, 1), &p1);
    om2000(cad_point(2, 2, 2), &p2);
    ASSERT_EQ(zqof5510(&group, p1), 0);
    ASSERT_NE(0, group);
    ASSERT_EQ(zqof5510(&group, p2), 0);
    tag_t *members = nullptr;
    int count = 0;
    ASSERT_EQ(QF_GROUP_ask_group_data(group, &members, &count), 0);
    EXPECT_EQ(count, 2);
    QF_free(members);
}

} // namespace
