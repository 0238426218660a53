// Drafting objects, coordinate systems, crosshatch, views, layouts and drawings built from
// hand-made neutral records through the dispatcher with their real creators, saved, and read
// back as a user reads them: through prtdump --json.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bld_dispatch.h"
#include "build_support.h"
#include "cadapi/draft.h"
#include "cadapi/drafting.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "cadapi/views.h"
#include "wfi_types.h"
#include "zq_test_dir.h"
#include "zq_test_support.h"
#include "zq_test_text.h"

namespace fs = std::filesystem;
using namespace buildtest;

namespace {

// Feeds hand-made neutral records to the dispatcher and checks the notes, dimensions, hatches,
// views, layouts and drawings that come out. Small helpers append descriptor records to an entity,
// and built() passes it to om2000 and returns the tag, which is 0 when a first attempt makes
// nothing. The fixture opens a new metric part whose current layout is L1 with work view TOP, and
// several tests expect to find that state again afterwards. Results are read from the live part by
// query calls, or from the saved file through dump() and object_of().
int built(WFI_ENTITY *e)
{
    int tag = 0;
    om2000(e, &tag);
    return tag;
}

// Repeated calls append lines in order. The text goes through pooled_text, so the caller may pass
// a temporary string.
void add_text(WFI_ENTITY *e, const char *text) { add_record<201>(e)->text = pooled_text(text); }
// Points are told apart by their order alone: a line takes its start and then its end, and a view
// its centre and then its reference point.
void add_point(WFI_ENTITY *e, double x, double y, double z)
{
    *add_record<1>(e) = WFI_XYZ{x, y, z};
}
// Order matters here as well: for a note record the first integer is the kind (1 note, 2 label, 3
// ID symbol, 4 user text, 7 draft aids) and the following ones are its settings.
void add_int(WFI_ENTITY *e, int32_t v) { *add_record<8>(e) = v; }
// Numbers count from 1, so number 4 is read back as reals[3]. The number is narrowed to 16 bits.
void add_real_pref(WFI_ENTITY *e, int number, double value)
{
    WFI_REAL_PREFERENCE *p = add_record<214>(e);
    p->value = value;
    p->number = (int16_t)number;
}
// The target need not be built yet: the creator of the referring record has it built through the
// dispatcher when it needs it.
void add_ref(WFI_ENTITY *e, WFI_ENTITY *target) { add_record<111>(e)->entity = target; }

// An arc record without an orientation: it takes the WCS's orientation when it is built.
WFI_ENTITY *arc_record()
{
    WFI_ENTITY *a = entity(WFI_TYPE_CAD_ARC);
    add_point(a, 0, 0, 0);
    *add_record<3>(a) = 5.0;
    *add_record<4>(a) = 0.0;
    *add_record<4>(a) = 1.0;
    return a;
}

// A line record (type 30) from a to b.
WFI_ENTITY *line_record(double x1, double y1, double x2, double y2)
{
    // Both points are required. A line record left without them is what the tests below use as a
    // creation that fails.
    WFI_ENTITY *l = entity(WFI_TYPE_CAD_LINE);
    add_point(l, x1, y1, 0);
    add_point(l, x2, y2, 0);
    return l;
}

// Copies the lines into strings, because QF_DRF_free_draft_info releases the lists. With appended
// set it reads the lines that go with a dimension's text instead of the main texts.
std::vector<std::string> texts_of(tag_t t, bool appended = false)
{
    QF_DRF_draft_info_t i;
    EXPECT_EQ(QF_DRF_ask_draft_info(t, &i), 0);
    std::vector<std::string> v;
    char **list = appended ? i.appended : i.texts;
    int n = appended ? i.n_appended : i.n_texts;
    for (int k = 0; k < n; ++k) v.push_back(list[k]);
    QF_DRF_free_draft_info(&i);
    return v;
}

class Drafting : public zqtest::SessionTest {
protected:
    void SetUp() override
    {
        zqtest::SessionTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be looked for
        // here before the session is used.
        if (HasFatalFailure()) return;
        work = zqtest::make_temp_dir("build_drafting");
        ASSERT_FALSE(work.empty());
        ASSERT_EQ(QF_initialize(), 0);
        // The name is given without an extension; dump() finds the saved part as drafting.prt in
        // the same directory.
        ASSERT_EQ(QF_PART_new((work + "/drafting").c_str(), QF_PART_METRIC, &part), 0);
        // As in a seed part: the standard views, and a layout whose work view is TOP.
        ASSERT_EQ(QF_VIEW_make_standard_views(), 0);
        // The views have to exist before this, because the layout refers to TOP by name.
        char names[31] = "TOP";
        ASSERT_EQ(uc6460("L1", 1, names, 1, 0, 0), 0);
        ASSERT_EQ(uc6467("L1"), 0);
    }
    void TearDown() override
    {
        // Undone in reverse order: the parts are closed while the session still runs, and the
        // directory goes only after the session has ended.
        QF_PART_close_all();
        QF_terminate();
        zqtest::remove_temp_dir(work);
        zqtest::SessionTest::TearDown();
    }
    // The part saved and printed by prtdump --json.
    std::string dump()
    {
        // prtdump reads the file and not the session, so the part is saved first. Objects made
        // after this call are missing from the returned text.
        std::string file = work + "/drafting.prt";
        EXPECT_EQ(QF_PART_save(), 0);
        // The quotes keep paths with blanks together when the shell splits the command.
        std::string command =
            std::string("'") + ZQ_BINARY_DIR + "/bin/prtdump' '" + file + "' --json";
        int status = -1;
        std::string out = zqtest::command_output(command, &status);
        EXPECT_EQ(status, 0);
        return out;
    }
    // The JSON of one object of the dump, found by its position in the part (tags differ from
    // run to run), up to the next object.
    std::string object_of(const std::string &dump, tag_t t) const
    {
        // Positions count from 1 in the order of QF_OBJ_cycle_all, and 0 means that the object is
        // not in the part. The match only holds if nothing was added or removed between dump() and
        // this call.
        int position = 0, n = 0;
        for (tag_t o = QF_OBJ_cycle_all(part, 0); o; o = QF_OBJ_cycle_all(part, o)) {
            ++n;
            if (o == t) position = n;
        }
        // The comma belongs to the key: without it, position 1 would also match 10 or 12.
        std::string key = "\"id\": " + std::to_string(position) + ",";
        size_t at = dump.find(key);
        // An empty string makes the caller's searches fail as ordinary expectations.
        if (position == 0 || at == std::string::npos) return "";
        size_t next = dump.find("\"tag\": ", at);
        return dump.substr(at, next == std::string::npos ? std::string::npos : next - at);
    }
    tag_t view(const char *name)
    {
        tag_t v = 0;
        QF_VIEW_ask_tag_of_view_name(name, &v);
        return v;
    }
    std::string work;
    tag_t part = 0;
};

// ---- notes, labels, ID symbols, coordinate systems ----------------------------------------

TEST_F(Drafting, ParagraphNotesSplitAtMarksAndWrapWordByWord)
{
    // The source text \\P is the two characters of the paragraph mark, and a width of 0 means no
    // wrapping. Six character sizes hold the five characters of AB CD but not the eight of AB CD
    // EF, so that case breaks before EF. A word wider than the limit is not split: with width 1.0
    // every word gets its own line.
    struct Case {
        const char *what, *text;
        double width;
        std::vector<std::string> lines;
    } cases[] = {
        {"two paragraphs", "ONE\\PTWO", 0, {"ONE", "TWO"}},
        {"a trailing mark", "ONE TWO\\P", 0, {"ONE TWO"}},
        {"a wrap narrower than a word", "ALPHA BETA GAMMA", 1.0, {"ALPHA", "BETA", "GAMMA"}},
        {"a wrap of two words", "AB CD EF", 6 * QF_DRF_DEFAULT_CHAR_SIZE, {"AB CD", "EF"}},
        {"paragraphs and wrapping", "AB CD\\PEF", 100.0, {"AB CD", "EF"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WFI_ENTITY *r = entity(WFI_TYPE_PARAGRAPH_NOTE);
        add_text(r, c.text);
        add_point(r, 10, 20, 0);
        *add_record<6>(r) = c.width;
        add_real_pref(r, 1, 0);
        add_real_pref(r, 4, 2.5);
        int t = built(r);
        ASSERT_NE(0, t);
        EXPECT_EQ(c.lines, texts_of(t));
        // The size preference of the record is the note's, though it was measured at 0.
        int ints[100];
        double reals[70];
        char rs[8], ds[8];
        // Asks for the preferences stored with this note, not for those in force in the session.
        ASSERT_EQ(QF_DRF_ask_object_preferences(t, ints, reals, rs, ds), 0);
        EXPECT_EQ(ints[9], 4);
        EXPECT_EQ(reals[3], 2.5);
    }
    std::string d = dump();
    // The quotes are part of the search, so ALPHA has to stand in the file as a line of its own
    // and not as the start of a longer one.
    EXPECT_NE(std::string::npos, d.find("\"ALPHA\"")) << d;
    // No temporary measuring note is left behind.
    int notes = 0;
    for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) {
        int type = 0, sub = 0;
        QF_OBJ_ask_type_and_subtype(t, &type, &sub);
        if (type == QF_drafting_entity_type) ++notes;
    }
    // One object for each of the five cases. A note made only for measuring and not deleted would
    // raise the count.
    EXPECT_EQ(notes, 5);
}

// The factor is the reference value divided by the measured width: 28 / 14 = 2 and 7 / 14 = 0.5. A
// negative fallback is not divided, so -3 becomes the factor 3. The wrap width, when there is one,
// serves as the reference; otherwise the fallback in real preference 5 does.
TEST_F(Drafting, NoteWidthFactorFitsTheReferenceValue)
{
    struct Case {
        const char *what;
        double width, fallback, factor;
        double size = 0; // character size of the note (descriptor 214 element 2, number 4)
    } cases[] = {
        // The text "ABCD" measures 4 x 3.5 = 14.
        {"wrap width", 28.0, 0, 2.0},
        {"fallback value", 0, 7.0, 0.5},
        {"negative fallback taken as it is", 0, -3.0, 3.0},
        // A text too small to measure keeps its width (no division by its tiny size).
        {"fallback with a text too small to measure", 0, 7.0, 1.0, 1e-10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WFI_ENTITY *r = entity(WFI_TYPE_PARAGRAPH_NOTE);
        add_text(r, "ABCD");
        add_point(r, 0, 0, 0);
        *add_record<6>(r) = c.width;
        add_real_pref(r, 1, 0);
        // Without a size of its own the case puts number 2 here instead of 4, so the note keeps
        // the default size while the records after this one keep their places.
        add_real_pref(r, c.size > 0 ? 4 : 2, c.size);
        add_real_pref(r, 3, 0);
        add_real_pref(r, 5, c.fallback);
        int t = built(r);
        ASSERT_NE(0, t);
        int ints[100];
        double reals[70];
        char rs[8], ds[8];
        ASSERT_EQ(QF_DRF_ask_object_preferences(t, ints, reals, rs, ds), 0);
        // The width factor is real preference number 46. EXPECT_DOUBLE_EQ allows for rounding in
        // the division.
        EXPECT_DOUBLE_EQ(c.factor, reals[45]);
    }
}

// A 140-character line is cut to 132 and counted with 4 extra bytes. Four lines take 4 x 136 = 544
// bytes, and a fifth would make 680, above 600. The note is still made from the lines that fit,
// and a message tells that some were dropped.
TEST_F(Drafting, NotesKeepTheLinesThatFitIn600Bytes)
{
    // Each 132-character line counts 136 bytes: four fit, the fifth passes 600.
    std::string line(140, 'X');
    WFI_ENTITY *r = entity(WFI_TYPE_NOTE);
    add_int(r, 1);
    add_point(r, 0, 0, 0);
    for (int i = 0; i < 5; ++i) add_text(r, line.c_str());
    // Empties the log, so that the message looked for below can only come from this note.
    log();
    int t = built(r);
    ASSERT_NE(0, t);
    std::vector<std::string> lines = texts_of(t);
    // Has to be fatal, since lines[0] is read next.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(std::string(132, 'X'), lines[0]);
    EXPECT_NE(std::string::npos, log().find("too many lines"));
    // Short lines stay whole and give no message.
    WFI_ENTITY *s = entity(WFI_TYPE_NOTE);
    add_int(s, 1);
    add_point(s, 0, 0, 0);
    add_text(s, "A");
    add_text(s, "B");
    ASSERT_NE(0, built(s));
    EXPECT_EQ(std::string::npos, log().find("too many lines"));
}

// The integers after the kind do not keep their order in the object. The ID symbol's 1, 2, 9 come
// out as 9, 2, 1 and the user text's 1, 2, 3 as 2, 1, 3, while the label uses only the first, 7.
TEST_F(Drafting, LabelsIdSymbolsAndUserTextByKind)
{
    WFI_ENTITY *target = line_record(0, 0, 10, 0);
    // Builds a record with the same parts for every kind: two points, one leader target and the
    // given texts. What differs in the results therefore comes from the kind and the settings.
    auto aid = [&](int kind, std::vector<const char *> texts, int g1, int g2, int g3) {
        WFI_ENTITY *r = entity(WFI_TYPE_NOTE);
        for (int v : {kind, g1, g2, g3}) add_int(r, v);
        add_point(r, 1, 2, 0);
        add_point(r, 5, 6, 0);
        add_ref(r, target);
        for (const char *t : texts) add_text(r, t);
        return r;
    };
    int label = built(aid(2, {"LABEL"}, 7, 0, 0));
    int symbol = built(aid(3, {"UP"}, 1, 2, 9));
    int user = built(aid(4, {"USER"}, 1, 2, 3));
    // A plain note without any text makes nothing, and neither does the unknown kind 5.
    int none = built(aid(1, {}, 0, 0, 0));
    int unknown = built(aid(5, {"X"}, 0, 0, 0));
    EXPECT_EQ(none, 0);
    EXPECT_EQ(unknown, 0);
    // Taken once after all five builds, because object_of looks an object up by its position in
    // the part.
    std::string d = dump();
    std::string l = object_of(d, label), s = object_of(d, symbol), u = object_of(d, user);
    EXPECT_NE(std::string::npos, l.find("\"subtype\": 2")) << l;
    EXPECT_NE(std::string::npos, l.find("\"settings\": [7]")) << l;
    EXPECT_NE(std::string::npos, l.find("\"point2\": [5, 6, 0]")) << l;
    // An ID symbol without lower text gets six blanks; its settings are 1 or 2.
    EXPECT_NE(std::string::npos, s.find("\"subtype\": 3")) << s;
    // The upper text is padded to six characters, so UP is followed by four blanks.
    EXPECT_NE(std::string::npos, s.find("\"UP    \"")) << s;
    EXPECT_NE(std::string::npos, s.find("\"      \"")) << s;
    EXPECT_NE(std::string::npos, s.find("\"settings\": [9, 2, 1]")) << s;
    EXPECT_NE(std::string::npos, u.find("\"settings\": [2, 1, 3]")) << u;
    EXPECT_NE(std::string::npos, u.find("\"subtype\": 4")) << u;
}

// Record 38 marks a note as vertical. Its origin then moves down from y = 20 by one character
// height; with flag 0 it stays at 20.
TEST_F(Drafting, VerticalNotesMoveDownByTheCharacterHeight)
{
    for (int flag : {0, 1}) {
        WFI_ENTITY *r = entity(WFI_TYPE_NOTE);
        add_int(r, 1);
        add_point(r, 10, 20, 0);
        add_text(r, "V");
        *add_record<38>(r) = (int16_t)flag;
        int t = built(r);
        ASSERT_NE(0, t);
        double o[3];
        // This call takes the tag by address and returns 1 when it succeeds, unlike the QF_ calls,
        // which return 0.
        ASSERT_EQ(qf5552_(&t, o), 1);
        EXPECT_DOUBLE_EQ(flag ? 20 - QF_DRF_DEFAULT_CHAR_SIZE : 20, o[1]);
    }
}

// Faults: a leader target whose creation failed is no target; a target is built in the part's
// own WCS, not in the note's temporary one.
TEST_F(Drafting, LeaderTargetsAreBuiltBeforeTheTemporaryWcsAndFailedOnesAreLeftOut)
{
    // The first round shows that a failed target does not cost the note: it is made with no
    // associated object. The second uses an arc without an orientation, which takes whatever WCS
    // is in force when it is built and so reveals the order of the steps.
    WFI_ENTITY *failed = entity(WFI_TYPE_CAD_POINT); // no point: its creation fails
    WFI_ENTITY *arc = arc_record();
    for (WFI_ENTITY *target : {failed, arc}) {
        WFI_ENTITY *r = entity(WFI_TYPE_NOTE);
        add_int(r, 2);
        add_point(r, 1, 2, 0);
        add_ref(r, target);
        add_text(r, "L");
        *add_record<16>(r) = WFI_MATRIX{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
        int t = built(r);
        ASSERT_NE(0, t);
        QF_DRF_draft_info_t i;
        ASSERT_EQ(QF_DRF_ask_draft_info(t, &i), 0);
        if (target == failed) {
            EXPECT_EQ(tag_word(failed), WFI_TAG_FAILED);
            EXPECT_EQ(i.n_assoc, 0);
        } else {
            ASSERT_EQ(i.n_assoc, 1);
            QF_CURVE_arc_t a;
            ASSERT_EQ(QF_CURVE_ask_arc_data(i.assoc[0], &a), 0);
            double m[9];
            ASSERT_EQ(QF_CSYS_ask_matrix_values(a.matrix_tag, m), 0);
            // The record's matrix has the x axis (0, 1, 0). Built after the switch to the
            // temporary WCS, the arc would show m[0] = 0 and m[1] = 1, as the note itself does.
            EXPECT_EQ(m[0], 1.0) << "the arc took the note's orientation";
            // The note itself lies in its own orientation.
            tag_t nm = 0;
            ASSERT_EQ(QF_CSYS_ask_matrix_of_object(t, &nm), 0);
            ASSERT_EQ(QF_CSYS_ask_matrix_values(nm, m), 0);
            EXPECT_EQ(m[1], 1.0);
        }
        QF_DRF_free_draft_info(&i);
    }
    // The WCS is the part's again.
    tag_t wcs = 0, mx = 0;
    double m[9];
    // Checked after both notes: the temporary orientation must have been taken back, whether or
    // not the target could be built.
    ASSERT_EQ(QF_CSYS_ask_wcs(&wcs), 0);
    ASSERT_EQ(QF_CSYS_ask_matrix_of_object(wcs, &mx), 0);
    ASSERT_EQ(QF_CSYS_ask_matrix_values(mx, m), 0);
    EXPECT_EQ(m[0], 1.0);
}

TEST_F(Drafting, CoordinateSystemsBecomeTheWcsOnlyWithFlagOne)
{
    // A value of -1 leaves the record out. Descriptor 8 has to be exactly 1, since 2 does not make
    // the system the WCS, and descriptor 38 can give the same order instead.
    struct Case {
        const char *what;
        int flag8, flag38;
        bool becomes_wcs;
    } cases[] = {
        {"descriptor 8 is 1", 1, -1, true},
        {"descriptor 8 is 2", 2, -1, false},
        {"descriptor 38 is 1", -1, 1, true},
        {"no flag", -1, -1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Asked anew in every round, because the first and third cases change the WCS and the case
        // after them has to be compared with that new state.
        tag_t before = 0;
        ASSERT_EQ(QF_CSYS_ask_wcs(&before), 0);
        WFI_ENTITY *r = entity(WFI_TYPE_CSYS);
        add_point(r, 1, 2, 3);
        *add_record<16>(r) = WFI_MATRIX{{0, 1, 0, -1, 0, 0, 0, 0, 1}};
        if (c.flag8 >= 0) add_int(r, c.flag8);
        if (c.flag38 >= 0) *add_record<38>(r) = (int16_t)c.flag38;
        int t = built(r);
        ASSERT_NE(0, t);
        tag_t after = 0;
        ASSERT_EQ(QF_CSYS_ask_wcs(&after), 0);
        EXPECT_EQ(c.becomes_wcs ? (tag_t)t : before, after);
        tag_t m = 0;
        double origin[3];
        ASSERT_EQ(QF_CSYS_ask_csys_info(t, &m, origin), 0);
        // The origin comes from the record's point (1, 2, 3) in every case, whether or not the
        // system becomes the WCS.
        EXPECT_EQ(origin[2], 3);
    }
}

// ---- dimensions and draft aids of parts ----------------------------------------------------

WFI_ENTITY *dimension(int subtype, std::vector<WFI_ENTITY *> refs, int16_t setting = 0)
{
    // Makes a dimension record with three pairs of shorts, whose distinct numbers show in the dump
    // which of them a subtype uses. The leading 1 marks a dimension; the test of draft aids puts 0
    // there in a record of the same type.
    WFI_ENTITY *r = entity(WFI_TYPE_DIMENSION);
    *add_record<206>(r) = WFI_SHORT2{{1, setting}};
    *add_record<206>(r) = WFI_SHORT2{{21, 22}};
    *add_record<206>(r) = WFI_SHORT2{{31, 32}};
    WFI_DIMENSION_TEXT *t = add_record<202>(r);
    // The subtype is carried by the text record and not by the entity, so a dimension needs this
    // record even where the text is of no interest.
    t->text = pooled_text("<D>");
    t->subtype = (int16_t)subtype;
    add_point(r, 3, 4, 0);
    for (WFI_ENTITY *e : refs) add_ref(r, e);
    return r;
}

// Which settings reach the object depends on the subtype. With the setting 7, subtype 5 keeps only
// the last pair, 31 and 32, while subtype 6 keeps the setting and the second number of the two
// later pairs: 7, 22, 32. Subtypes 12 and 15 make nothing.
TEST_F(Drafting, DimensionsOfEverySubtype)
{
    WFI_ENTITY *a = line_record(0, 0, 10, 0), *b = line_record(0, 5, 10, 5);
    struct Case {
        int subtype;
        int cad_subtype;      // 0: nothing made
        std::string settings; // as prtdump shows them
    } cases[] = {
        {1, 1, "[1, 21, 22, 31, 32]"},
        {4, 4, "[4, 21, 22, 31, 32]"},
        {5, 5, "[31, 32]"},
        {6, 6, "[7, 22, 32]"},
        {7, 7, "[1]"},
        {8, 8, "[2]"},
        {10, 10, "[4]"},
        {11, 11, "[]"},
        {12, 0, ""},
        {15, 0, ""},
    };
    std::vector<std::pair<int, const Case *>> made;
    for (const Case &c : cases) {
        // All dimensions share the two lines; the dispatcher builds each line once and afterwards
        // hands back the same tag.
        int t = built(dimension(c.subtype, {a, b}, 7));
        if (c.cad_subtype == 0) {
            EXPECT_EQ(t, 0) << c.subtype;
            continue;
        }
        ASSERT_NE(0, t) << c.subtype;
        // Keeps a pointer into cases, which lives until the end of the test.
        made.push_back({t, &c});
    }
    std::string d = dump();
    for (auto &[t, c] : made) {
        SCOPED_TRACE(c->subtype);
        std::string o = object_of(d, t);
        EXPECT_NE(std::string::npos, o.find("\"type\": 26")) << o;
        // The comma after the number keeps subtype 1 from matching 10 or 11.
        EXPECT_NE(std::string::npos, o.find("\"subtype\": " + std::to_string(c->cad_subtype) + ","))
            << o;
        EXPECT_NE(std::string::npos, o.find("\"settings\": " + c->settings)) << o;
        EXPECT_NE(std::string::npos, o.find("\"<D>\"")) << o;
    }
    // Subtype 6 sets integer preference 95 of the new dimension.
    int ints[100];
    double reals[70];
    char rs[8], ds[8];
    // Only dimensions that were made are in the list, so index 3 is subtype 6, after 1, 4 and 5.
    ASSERT_EQ(QF_DRF_ask_object_preferences(made[3].first, ints, reals, rs, ds), 0);
    EXPECT_EQ(ints[94], 1);
}

// Appended lines are cut to 132 characters, but a line end inside them stays part of the text.
// Draft aid texts are treated differently: they are split there.
TEST_F(Drafting, DimensionTextsAreCutAndCrLfTextsKeepTheirCharacters)
{
    WFI_ENTITY *a = line_record(0, 0, 10, 0);
    WFI_ENTITY *r = dimension(7, {a});
    add_record<205>(r)->text = pooled_text("FIRST\r\n");
    add_record<205>(r)->text = pooled_text(std::string(140, 'A').c_str());
    *add_record<77>(r) = 4.5;
    int t = built(r);
    ASSERT_NE(0, t);
    std::vector<std::string> appended = texts_of(t, true);
    ASSERT_EQ(appended.size(), 2u);
    EXPECT_EQ(appended[0], "FIRST\r\n");
    EXPECT_EQ(appended[1].size(), 132u);
    int ints[100];
    double reals[70];
    char rs[8], ds[8];
    ASSERT_EQ(QF_DRF_ask_object_preferences(t, ints, reals, rs, ds), 0);
    EXPECT_EQ(ints[9], 4);
    // The 4.5 given in record 77 ends up as real preference 4, the character size.
    EXPECT_EQ(reals[3], 4.5);
    // Without appended lines one blank line goes with the dimension.
    int u = built(dimension(7, {a}));
    EXPECT_EQ(std::vector<std::string>{""}, texts_of(u, true));
}

// The value 2 in record 62 marks a reference that is needed only to create the dimension. It is
// condemned after the creation, not before, because the dimension has to refer to it.
TEST_F(Drafting, AuxiliaryReferencesAreCondemnedOnceTheDimensionExists)
{
    WFI_ENTITY *aux = line_record(0, 0, 10, 0), *plain = line_record(0, 5, 10, 5);
    *add_record<62>(aux) = 2;
    int t = built(dimension(1, {aux, plain}));
    ASSERT_NE(0, t);
    EXPECT_EQ(QF_OBJ_ask_status((tag_t)tag_word(aux)), QF_OBJ_CONDEMNED);
    EXPECT_EQ(QF_OBJ_ask_status((tag_t)tag_word(plain)), QF_OBJ_ALIVE);
    QF_DRF_draft_info_t i;
    ASSERT_EQ(QF_DRF_ask_draft_info(t, &i), 0);
    ASSERT_EQ(i.n_assoc, 2);
    // The condemned line is still listed as the first associated object, so its tag stays known to
    // the dimension.
    EXPECT_EQ((tag_t)tag_word(aux), i.assoc[0]);
    QF_DRF_free_draft_info(&i);
}

// Fault: a reference in another neutral part stops the dimension before anything is built.
TEST_F(Drafting, ReferencesOfAnotherPartStopTheDimensionBeforeAnythingIsBuilt)
{
    // Opens a second neutral part, so that one of the two references can live outside the part of
    // the dimension.
    int other = 0;
    ASSERT_EQ(wfi100(3, &other), 0);
    WFI_ENTITY *here = line_record(0, 0, 10, 0);
    WFI_ENTITY *elsewhere = entity(WFI_TYPE_CAD_LINE, other);
    add_point(elsewhere, 0, 0, 0);
    add_point(elsewhere, 1, 0, 0);
    // The local line comes first on purpose. A creator that built references while going through
    // them would have made it before reaching the foreign one, and its tag word would no longer be
    // 0.
    WFI_ENTITY *r = dimension(1, {here, elsewhere});
    // The name lets the message tell the user which dimension was refused.
    add_record<30>(r)->text = pooled_text("DIM-7");
    log();
    EXPECT_EQ(built(r), 0);
    std::string messages = log();
    EXPECT_NE(std::string::npos, messages.find("another part")) << messages;
    EXPECT_NE(std::string::npos, messages.find("DIM-7")) << messages;
    EXPECT_EQ(tag_word(here), 0) << "nothing of the dimension was built";
    EXPECT_EQ(tag_word(elsewhere), 0);
}

// One record yields three linked objects. The dimension refers to the margin first and to the
// measured line second, and the margin holds its own position as a single number.
TEST_F(Drafting, OrdinateDimensionsMakeOriginMarginAndDimension)
{
    WFI_ENTITY *a = line_record(0, 0, 10, 0), *b = line_record(0, 5, 10, 5),
               *c = line_record(0, 9, 10, 9);
    WFI_ENTITY *r = dimension(13, {a, b, c});
    *add_record<206>(r) = WFI_SHORT2{{41, 42}};
    // Six integers are required, and the fifth is the kind of margin, here 1. It decides the
    // subtype of the dimension and which coordinate the margin keeps.
    for (int k : {11, 12, 13, 14, 1, 16}) add_int(r, k);
    *add_record<4>(r) = 2.5;
    *add_record<6>(r) = 3.5;
    int t = built(r);
    ASSERT_NE(0, t);
    int type = 0, sub = 0;
    ASSERT_EQ(QF_OBJ_ask_type_and_subtype(t, &type, &sub), 0);
    EXPECT_EQ(sub, 13) << "a margin of kind 1";
    QF_DRF_draft_info_t i;
    ASSERT_EQ(QF_DRF_ask_draft_info(t, &i), 0);
    ASSERT_EQ(i.n_assoc, 2);
    EXPECT_EQ((tag_t)tag_word(c), i.assoc[1]);
    ASSERT_EQ(i.n_reals, 2);
    // The second number of the dimension is the 3.5 from record 6.
    EXPECT_EQ(i.reals[1], 3.5);
    // Copied before the info is freed, because the assoc list goes with it and i is filled again
    // for the margin.
    tag_t margin = i.assoc[0];
    QF_DRF_free_draft_info(&i);
    ASSERT_EQ(QF_DRF_ask_draft_info(margin, &i), 0);
    ASSERT_EQ(i.n_reals, 1);
    // The origin point is the (3, 4, 0) that dimension() gives to every record.
    EXPECT_EQ(i.reals[0], 4) << "kind 1: the origin point's y";
    QF_DRF_free_draft_info(&i);
    // A missing ordinate setting makes nothing.
    WFI_ENTITY *short_of_one = dimension(14, {a, b, c});
    // Only five integers, so the sixth setting is absent. Nothing is made, rather than a dimension
    // with a made-up value.
    for (int k : {11, 12, 13, 14, 2}) add_int(short_of_one, k);
    *add_record<4>(short_of_one) = 2.5;
    *add_record<6>(short_of_one) = 3.5;
    EXPECT_EQ(built(short_of_one), 0);
}

// Elements beyond the limits are dropped and the object is still made: 101 of the 120 lines and 16
// of the 20 arcs remain.
TEST_F(Drafting, DraftAidsOfPartsKeepTheirLimitsAndSplitTextsAtLineEnds)
{
    WFI_ENTITY *r = entity(WFI_TYPE_DIMENSION);
    *add_record<206>(r) = WFI_SHORT2{{0, 0}};
    for (int i = 0; i < 120; ++i)
        *add_record<209>(r) = WFI_DRAFT_LINE{0, (double)i, 1, (double)i, 0, 0};
    for (int i = 0; i < 20; ++i) *add_record<210>(r) = WFI_DRAFT_ARC{0, 0, 1.0 + i, 0, 1, 0};
    // CR and LF each end a line. A\nB gives 2 lines, and C\r\nD gives C, an empty line and D.
    // Together that is 5 texts in one list, with the empty one at index 3; text_line_counts tells
    // which lines belong to which group.
    WFI_TEXT_SEGMENT *t1 = add_record<211>(r);
    t1->text = pooled_text("A\nB");
    t1->x = 1;
    t1->y = 2;
    WFI_TEXT_SEGMENT *t2 = add_record<211>(r);
    t2->text = pooled_text("C\r\nD");
    WFI_DRAFT_ARROW *arrow = add_record<212>(r);
    arrow->x = 4;
    arrow->kind = 3;
    int t = built(r);
    ASSERT_NE(0, t);
    QF_DRF_draft_info_t i;
    ASSERT_EQ(QF_DRF_ask_draft_info(t, &i), 0);
    EXPECT_EQ(i.n_lines, 101);
    EXPECT_EQ(i.n_arcs, 16);
    ASSERT_EQ(i.n_text_groups, 2);
    EXPECT_EQ(i.text_line_counts[0], 2);
    EXPECT_EQ(i.text_line_counts[1], 3) << "CR LF leaves an empty line between";
    ASSERT_EQ(i.n_texts, 5);
    EXPECT_STREQ("", i.texts[3]);
    EXPECT_STREQ("D", i.texts[4]);
    ASSERT_EQ(i.n_arrows, 1);
    // Each arrow is stored as a run of numbers, the fourth of which is its kind.
    EXPECT_EQ(i.arrows[3], 3);
    QF_DRF_free_draft_info(&i);
    int type = 0, sub = 0;
    ASSERT_EQ(QF_OBJ_ask_type_and_subtype(t, &type, &sub), 0);
    EXPECT_EQ(QF_drafting_entity_type, type);
    EXPECT_EQ(QF_assorted_parts_subtype, sub);
    // Drafting aids of kind 7 build the same object.
    WFI_ENTITY *aid = entity(WFI_TYPE_NOTE);
    // Kind 7 selects draft aids in a note record, and the result has the same subtype as the one
    // made from a dimension record.
    add_int(aid, 7);
    *add_record<209>(aid) = WFI_DRAFT_LINE{0, 0, 1, 1, 0, 0};
    int u = built(aid);
    ASSERT_EQ(QF_OBJ_ask_type_and_subtype(u, &type, &sub), 0);
    EXPECT_EQ(QF_assorted_parts_subtype, sub);
}

// ---- crosshatch ------------------------------------------------------------------------------

WFI_ENTITY *polygon(std::vector<std::pair<double, double>> points)
{
    // Makes a crosshatch bounded by points. The 0 in the first short selects this form; the
    // curve-bounded test further down puts 1 there.
    WFI_ENTITY *r = entity(WFI_TYPE_CROSSHATCH);
    *add_record<206>(r) = WFI_SHORT2{{0, 0}};
    for (auto &[x, y] : points) add_point(r, x, y, 0);
    return r;
}

TEST_F(Drafting, PolygonCrosshatchTakesPairsOfPointsWithItsPattern)
{
    // Points are taken two at a time as lines: the four corners give (0, 0) to (10, 0) and (10, 5)
    // to (0, 5). An odd number, such as the 5 and 3 below, leaves a point without a partner and
    // makes nothing.
    WFI_ENTITY *four = polygon({{0, 0}, {10, 0}, {10, 5}, {0, 5}});
    // Integer preference 31 with value 3 shows up as the leading setting and goes with the
    // material BRASS/COPPER; the 2 given for number 68 is the only 2 among the settings.
    WFI_INT_PREFERENCE *p = add_record<213>(four);
    *p = WFI_INT_PREFERENCE{31, 3};
    *add_record<213>(four) = WFI_INT_PREFERENCE{68, 2};
    WFI_ENTITY *five = polygon({{0, 0}, {10, 0}, {10, 5}, {0, 5}, {1, 1}});
    WFI_ENTITY *three = polygon({{0, 0}, {10, 0}, {10, 5}});
    int t = built(four);
    ASSERT_NE(0, t);
    EXPECT_EQ(built(five), 0);
    EXPECT_EQ(built(three), 0);
    std::string o = object_of(dump(), t);
    EXPECT_NE(std::string::npos, o.find("\"subtype\": 6,")) << o;
    EXPECT_NE(std::string::npos, o.find("\"settings\": [3, 1, 1, 2, 0, 1, 0, 0, 0]")) << o;
    EXPECT_NE(std::string::npos, o.find("\"material\": \"BRASS/COPPER\"")) << o;
    EXPECT_NE(std::string::npos, o.find("[0, 0, 10, 0]")) << o;
    EXPECT_NE(std::string::npos, o.find("[10, 5, 0, 5]")) << o;
    // 0.025 has no exact binary form, and the dump prints it with 17 significant digits. The
    // expected text therefore has to carry the trailing 1.
    EXPECT_NE(std::string::npos,
              o.find("\"reals\": [0.025000000000000001, 0.025000000000000001, 0, 0, 0, "
                     "0.025000000000000001"))
        << o;
}

// Fault: the box of a polygon comes from its points, wherever they lie.
TEST_F(Drafting, CrosshatchBoxesComeFromThePointsAlsoAtNegativeCoordinates)
{
    // All coordinates are negative, because a box grown from a starting value of 0 would still
    // look right for positive points. Here it would give 0 instead of -2 as its right edge and 0
    // instead of -3 as its top.
    int t = built(polygon({{-10, -8}, {-2, -8}, {-2, -3}, {-10, -3}}));
    ASSERT_NE(0, t);
    QF_DRF_draft_info_t i;
    ASSERT_EQ(QF_DRF_ask_draft_info(t, &i), 0);
    EXPECT_EQ(i.box[0], -10);
    EXPECT_EQ(i.box[1], -8);
    EXPECT_EQ(i.box[2], -2);
    EXPECT_EQ(i.box[3], -3);
    EXPECT_EQ(i.box[4], -10);
    QF_DRF_free_draft_info(&i);
}

TEST_F(Drafting, CurveBoundedCrosshatchNeedsEveryCurve)
{
    // Each boundary is a group record that refers to its curves, and the hatch refers to the
    // groups. The 1 in the first short selects the curve-bounded form.
    auto hatch = [&](std::vector<std::vector<WFI_ENTITY *>> boundaries) {
        WFI_ENTITY *r = entity(WFI_TYPE_CROSSHATCH);
        *add_record<206>(r) = WFI_SHORT2{{1, 0}};
        for (auto &curves : boundaries) {
            WFI_ENTITY *b = entity(WFI_TYPE_GROUP);
            for (WFI_ENTITY *c : curves) add_ref(b, c);
            add_ref(r, b);
        }
        return r;
    };
    WFI_ENTITY *a = line_record(0, 0, 1, 0), *b = line_record(1, 0, 1, 1),
               *c = line_record(1, 1, 0, 0);
    WFI_ENTITY *broken = entity(WFI_TYPE_CAD_LINE); // no points: fails
    // The line a belongs to both boundaries and is listed for each of them: the counts are 3 and
    // 1, which makes 4 associated objects from three different lines.
    int t = built(hatch({{a, b, c}, {a}}));
    ASSERT_NE(0, t);
    QF_DRF_draft_info_t i;
    ASSERT_EQ(QF_DRF_ask_draft_info(t, &i), 0);
    ASSERT_EQ(i.n_counts, 2);
    EXPECT_EQ(i.counts[0], 3);
    EXPECT_EQ(i.n_assoc, 4);
    QF_DRF_free_draft_info(&i);
    // Built beforehand, so its tag word already holds the failure marker when the hatch asks for
    // it. That marker must not be taken for the tag of a curve. One failed curve among good ones
    // is enough to refuse the whole hatch.
    built(broken);
    EXPECT_EQ(built(hatch({{a, broken, c}})), 0);
    EXPECT_EQ(built(hatch({{broken}})), 0);
}

// ---- views, layouts and drawings -------------------------------------------------------------

WFI_ENTITY *view_record(const char *name, double cx = 0, double cy = 0)
{
    // Makes a complete view record: name, identity orientation, centre, a scale of 1 and a clip
    // box. No second point is added, so a test that needs a reference point appends it.
    WFI_ENTITY *r = entity(WFI_TYPE_VIEW);
    add_record<30>(r)->text = pooled_text(name);
    *add_record<16>(r) = WFI_MATRIX{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    add_point(r, cx, cy, 0);
    *add_record<18>(r) = 1.0;
    WFI_BOX *clip = add_record<13>(r);
    // Only the first four numbers are set below; the rest of the box has to be 0. The order is
    // left, right, bottom, top, unlike the model bounds, which give one whole corner and then the
    // other.
    memset(clip, 0, sizeof *clip);
    clip->v[0] = -5;
    clip->v[1] = 5;
    clip->v[2] = -4;
    clip->v[3] = 4;
    return r;
}

// Names are compared with their case: FRONT is the standard view and is adjusted in place, while
// front is an ordinary name and makes a new view.
TEST_F(Drafting, StandardViewsAreAdjustedOtherNamesMakeViews)
{
    int views_before = 0;
    for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) {
        int type = 0, sub = 0;
        QF_OBJ_ask_type_and_subtype(t, &type, &sub);
        if (type == QF_view_type) ++views_before;
    }
    tag_t front = view("FRONT");
    WFI_ENTITY *adjusted = view_record("FRONT");
    add_point(adjusted, 7, 8, 9); // second point
    WFI_ENTITY *created = view_record("front");
    WFI_LAYER_MASK *mask = add_record<22>(created);
    for (uint16_t &w : mask->words) w = 0xFFFF;
    // The lowest bit of the first word stands for layer 1, which is why layers[0] is 0 and
    // layers[1] is 1 below.
    mask->words[0] = 0xFFFE; // layer 1 hidden
    // The tag handed back is that of the view already in the part, so later references to this
    // record reach the standard view.
    EXPECT_EQ((int)front, built(adjusted));
    int f = built(created);
    ASSERT_NE(0, f);
    EXPECT_NE((int)front, f);
    QF_VIEW_info_t info;
    ASSERT_EQ(QF_VIEW_ask_info(front, &info), 0);
    EXPECT_EQ(info.reference[1], 8);
    EXPECT_EQ(info.clip[3], 4);
    double m[9];
    ASSERT_EQ(uc6433("FRONT", m), 0);
    // The record asked for the identity, which would give 0 here. The -1 shows that only the other
    // view data was taken over.
    EXPECT_EQ(m[7], -1) << "the standard orientation stays";
    ASSERT_EQ(QF_VIEW_ask_info(f, &info), 0);
    EXPECT_EQ(info.layers[0], 0);
    EXPECT_EQ(info.layers[1], 1);
    EXPECT_EQ(info.setting, 3);
    int views_after = 0;
    for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) {
        int type = 0, sub = 0;
        QF_OBJ_ask_type_and_subtype(t, &type, &sub);
        if (type == QF_view_type) ++views_after;
    }
    // Two records were built but only one view was added, the one named front.
    EXPECT_EQ(views_before + 1, views_after);
    // The current layout and work view are those found.
    char layout[31], work_view[31];
    // Building views may switch layouts for a while, so the state set up by the fixture is checked
    // at the end.
    ASSERT_EQ(uc6466(layout, work_view), 0);
    EXPECT_STREQ("L1", layout);
    EXPECT_STREQ("TOP", work_view);
}

TEST_F(Drafting, ViewMembersBecomeDependentErasedOrEdited)
{
    // Record 106 makes a member dependent on the view, 107 erases it there, and 42 changes how it
    // looks in this view only. The failed line is among the dependents to show that one bad member
    // does not stop the view.
    WFI_ENTITY *dep = line_record(0, 0, 1, 0), *erased = line_record(0, 1, 1, 1);
    WFI_ENTITY *edited = line_record(0, 2, 1, 2), *failed = entity(WFI_TYPE_CAD_LINE);
    *add_record<2>(edited) = WFI_RANGE{2, 4};
    WFI_ENTITY *plain = line_record(0, 3, 1, 3), *empty = line_record(0, 4, 1, 4);
    *add_record<2>(empty) = WFI_RANGE{2, 2};
    WFI_ENTITY *r = view_record("DETAIL");
    add_record<106>(r)->entity = dep;
    add_record<106>(r)->entity = failed;
    add_record<107>(r)->entity = erased;
    // Adds an edit together with its colour record. The two lists run in parallel, so every span
    // needs a colour, even where that colour is not examined.
    auto span = [&](WFI_ENTITY *e, double s, double en, int colour) {
        WFI_SPAN *sp = add_record<42>(r);
        *sp = WFI_SPAN{e, s, en, 1, (int16_t)colour, 2, 1};
        WFI_COLOUR *c = add_record<1002>(r);
        *c = WFI_COLOUR{1, 0, 0, nullptr, 0};
    };
    // Parameters are scaled to the range of the curve: (3 - 2) / (4 - 2) = 0.5. The start value
    // 100 lies outside the range and comes back as 0. For the empty range [2, 2] the same division
    // would have 0 below the line.
    span(edited, 100.0, 3.0, 300); // range [2, 4]: 0 to 0.5, colour the closest to red
    span(plain, 100.0, 0.25, 5);   // no range: start 0
    span(empty, 100.0, 2.0, 5);    // an empty range is not applied
    int v = built(r);
    ASSERT_NE(0, v);
    tag_t d = (tag_t)tag_word(dep);
    // es0152_ returns the view an object depends on, which here has to be the new one.
    EXPECT_EQ((tag_t)v, es0152_(&d));
    int n = 0;
    QF_VIEW_vde_data_t *e = nullptr;
    ASSERT_EQ(QF_VIEW_ask_vde_data((tag_t)tag_word(erased), &n, &e), 0);
    ASSERT_EQ(n, 1);
    // An erased object is recorded as an ordinary view-dependent edit whose font is 0.
    EXPECT_EQ(e[0].font, 0);
    QF_free(e);
    ASSERT_EQ(QF_VIEW_ask_vde_data((tag_t)tag_word(edited), &n, &e), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(e[0].start, 0.0);
    EXPECT_EQ(e[0].end, 0.5);
    int red = 0;
    const double rgb[3] = {1, 0, 0};
    ASSERT_EQ(QF_DISP_ask_closest_color(0, rgb, 1, &red), 0);
    EXPECT_EQ(red, e[0].color);
    QF_free(e);
    ASSERT_EQ(QF_VIEW_ask_vde_data((tag_t)tag_word(plain), &n, &e), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(e[0].start, 0.0);
    EXPECT_EQ(e[0].end, 0.25);
    QF_free(e);
    ASSERT_EQ(QF_VIEW_ask_vde_data((tag_t)tag_word(empty), &n, &e), 0);
    // The empty range leaves the line without any edit in this view, so its colour change is
    // dropped too.
    EXPECT_EQ(n, 0);
    QF_free(e);
    std::string o = object_of(dump(), v);
    EXPECT_NE(std::string::npos, o.find("\"dependents\"")) << o;
}

// The arrangement follows from the number of views that remain: 6 give arrangement 5, 3 give 4 and
// 2 give 2. Views beyond the sixth are dropped with a message, and so is a view that is marked as
// left out.
TEST_F(Drafting, LayoutsArrangeUpToSixViews)
{
    struct Case {
        const char *name;
        int views, left_out;
        int arrangement, count;
        bool too_many;
    } cases[] = {
        {"EIGHT", 8, 0, 5, 6, true},
        {"THREE", 3, 0, 4, 3, false},
        {"ONE_LEFT_OUT", 3, 1, 2, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WFI_ENTITY *r = entity(WFI_TYPE_LAYOUT);
        add_record<30>(r)->text = pooled_text(c.name);
        for (int i = 0; i < c.views; ++i) {
            // View names must differ across all cases, since they share one part. The first six
            // characters of the layout name keep them apart, as in EIGHT_V0 and ONE_LE_V0.
            std::string name = std::string(c.name).substr(0, 6) + "_V" + std::to_string(i);
            WFI_ENTITY *v = view_record(name.c_str());
            // A view record with the integer 2 is left out of the layout, which leaves two of the
            // three views in the last case.
            if (i < c.left_out) add_int(v, 2);
            add_record<109>(r)->record = v;
        }
        log();
        int t = built(r);
        ASSERT_NE(0, t);
        std::string messages = log();
        EXPECT_EQ(c.too_many, messages.find("more than six views") != std::string::npos)
            << messages;
        EXPECT_EQ(c.left_out > 0, messages.find("is left out of layout") != std::string::npos)
            << messages;
        int type = 0, sub = 0;
        ASSERT_EQ(QF_OBJ_ask_type_and_subtype(t, &type, &sub), 0);
        EXPECT_EQ(c.arrangement, sub);
        int n = 0;
        ASSERT_EQ(LAYOUT_ask_num_views_in_layout(t, &n), 0);
        EXPECT_EQ(c.count, n);
        // Without its flag the layout found stays current.
        char layout[31], work_view[31];
        ASSERT_EQ(uc6466(layout, work_view), 0);
        EXPECT_STREQ("L1", layout);
    }
    // With record 38 set to 1 the new layout stays current, so L1 is no longer found. This runs
    // after the loop because each case there expects L1.
    WFI_ENTITY *current = entity(WFI_TYPE_LAYOUT);
    add_record<30>(current)->text = pooled_text("MADE_CURRENT");
    add_record<109>(current)->record = view_record("CUR_V");
    *add_record<38>(current) = 1;
    ASSERT_NE(0, built(current));
    char layout[31], work_view[31];
    ASSERT_EQ(uc6466(layout, work_view), 0);
    EXPECT_STREQ("MADE_CURRENT", layout);
}

WFI_ENTITY *drawing_record(const char *name, std::vector<std::pair<WFI_ENTITY *, double>> views,
                           bool sized = true)
{
    // Makes a drawing record whose first member is the sheet's own view, without a name or a
    // position. The views to be placed follow it, each at the given x and at y = 10.
    WFI_ENTITY *r = entity(WFI_TYPE_DRAWING);
    add_record<30>(r)->text = pooled_text(name);
    // Leaving this record out is how the test of a missing size gets its drawing.
    if (sized) *add_record<24>(r) = WFI_SHEET_SIZE{420, 297};
    WFI_ENTITY *sheet = entity(WFI_TYPE_VIEW);
    add_record<109>(r)->record = sheet;
    for (auto &[v, x] : views) {
        WFI_VIEW_MEMBER *m = add_record<109>(r);
        m->record = v;
        m->x = x;
        m->y = 10;
    }
    return r;
}

TEST_F(Drafting, DrawingViewsAreShiftedToNonNegativeSheetCoordinates)
{
    // The smallest x is -20, so every view moves right by 20: 30 becomes 50 and -20 becomes 0. The
    // y of 10 is not negative and stays as it is.
    WFI_ENTITY *first = view_record("FIRST"), *second = view_record("SECOND");
    int d = built(drawing_record("SH1", {{first, 30}, {second, -20}}));
    ASSERT_NE(0, d);
    double xy[2];
    ASSERT_EQ(uc6483("SH1", "FIRST", xy), 0);
    EXPECT_DOUBLE_EQ(50, xy[0]) << "shifted by 20";
    ASSERT_EQ(uc6483("SH1", "SECOND", xy), 0);
    EXPECT_DOUBLE_EQ(0, xy[0]);
    EXPECT_DOUBLE_EQ(10, xy[1]);
    double size[2];
    int units = 0;
    ASSERT_EQ(uc6479("SH1", &units, size), 0);
    // The height comes first here, although the record gives the width first. The width is 420
    // plus the shift of 20.
    EXPECT_EQ(size[0], 297);
    EXPECT_EQ(size[1], 440) << "the sheet grew to hold both views after the shift";
    // The bounds of a placed view are its clip box about its centre on the sheet, and move
    // with the view.
    QF_VIEW_info_t info;
    // The centre (50, 10) with half sizes 5 and 4 from the clip box gives 45, 6, 55 and 14.
    ASSERT_EQ(QF_VIEW_ask_info((tag_t)tag_word(first), &info), 0);
    EXPECT_DOUBLE_EQ(45, info.bounds[0]);
    EXPECT_DOUBLE_EQ(6, info.bounds[1]);
    EXPECT_DOUBLE_EQ(55, info.bounds[2]);
    EXPECT_DOUBLE_EQ(14, info.bounds[3]);
    // Model display and the layout found are back.
    int state = 0;
    // State 1 is the display of the model. Placing views needs the drawing, so the creator has to
    // switch back afterwards.
    ASSERT_EQ(QF_DRAW_ask_display_state(&state), 0);
    EXPECT_EQ(state, 1);
    char layout[31], work_view[31];
    ASSERT_EQ(uc6466(layout, work_view), 0);
    EXPECT_STREQ("L1", layout);
    EXPECT_STREQ("TOP", work_view);
    std::string o = object_of(dump(), d);
    EXPECT_NE(std::string::npos, o.find("\"drawing\"")) << o;
}

// Fault: without a sheet size there is no drawing and no view is placed anywhere.
TEST_F(Drafting, ADrawingWithoutSizePlacesNoView)
{
    // An earlier drawing is there to catch a misplaced view: if the creator went on after the
    // missing size, LOOSE could end up on this sheet.
    double size[2] = {100, 100};
    ASSERT_EQ(uc6478("EARLIER", QF_PART_METRIC, 0, size), 0);
    ASSERT_EQ(QF_DRAW_set_display_state(1), 0);
    WFI_ENTITY *v = view_record("LOOSE");
    EXPECT_EQ(built(drawing_record("NOSIZE", {{v, 10}}, false)), 0);
    // Starts at -1, so that the 0 below is a count really given by the call.
    int n = -1;
    ASSERT_EQ(uc6498("EARLIER", &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(tag_word(v), 0) << "the member view was not even built";
}

TEST_F(Drafting, SheetMembersDependOnTheDrawingsOwnView)
{
    WFI_ENTITY *r = drawing_record("SH2", {});
    WFI_VIEW_MEMBER *first = nullptr;
    // Members count from 1, so this is the sheet's own view, added first by drawing_record.
    ASSERT_EQ(wfi_element<109>(r, 1, &first), 0);
    WFI_ENTITY *border = line_record(0, 0, 420, 0);
    // Has to be added before the drawing is built, since members are read from the record during
    // the creation.
    add_record<106>(first->record)->entity = border;
    ASSERT_NE(0, built(r));
    tag_t b = (tag_t)tag_word(border);
    // The drawing's own view is found under the name of the drawing followed by @0, and the border
    // line has to depend on exactly that view.
    EXPECT_EQ(uc0640("SH2@0", 1), es0152_(&b));
}

} // namespace
