// Drafting objects, view data, view-dependent objects, view edits and drawings by name: what
// they hold, what they refuse, and that part files keep them (and older files still load).
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "cad_fixture.h"
#include "cadapi/draft.h"
#include "cadapi/drafting.h"
#include "cadapi/views.h"
#include "platsys/sm.h"
#include "platsys/text.h"

namespace {

// Drives the drafting, view and drawing calls against one fresh metric part that already holds the
// standard views. The helpers make or look up objects and fail the test if a call does not return
// 0, so the tests can work with plain tags and vectors. Tests of stored data save, close and open
// the part again, then find their objects anew by view name or creation order instead of using the
// tags from before. The last two tests also change the saved file with SQL and open it again, to
// see what the loader refuses and what it converts.
class Drafting : public CadTest {
protected:
    void SetUp() override
    {
        CadTest::SetUp();
        // The part is named without an extension. On disk it is drf.prt, which the file tests read
        // and alter directly.
        ASSERT_EQ(QF_PART_new(path("drf").c_str(), QF_PART_METRIC, &part_), 0);
        // The tests look up TOP, FRONT and RIGHT by name, so these views have to exist before a
        // test body runs.
        ASSERT_EQ(QF_VIEW_make_standard_views(), 0);
    }
    static tag_t view(const char *name)
    {
        tag_t v = 0;
        EXPECT_EQ(QF_VIEW_ask_tag_of_view_name(name, &v), 0);
        return v;
    }
    static tag_t line()
    {
        QF_CURVE_line_t l = {{0, 0, 0}, {10, 0, 0}};
        tag_t t = 0;
        EXPECT_EQ(QF_CURVE_create_line(&l, &t), 0);
        return t;
    }
    // Copies the returned array into a vector and frees it, so callers have nothing to release.
    // With no edits, n is 0 and the vector is empty.
    static std::vector<QF_VIEW_vde_data_t> edits(tag_t object)
    {
        int n = 0;
        QF_VIEW_vde_data_t *e = nullptr;
        EXPECT_EQ(QF_VIEW_ask_vde_data(object, &n, &e), 0);
        std::vector<QF_VIEW_vde_data_t> v(e, e + n);
        QF_free(e);
        return v;
    }
    // Saves, closes and opens the part again.
    void reopen()
    {
        // Saving has to come first, since closing ends the session's hold on the part and the open
        // reads only what reached the disk.
        ASSERT_EQ(QF_PART_save(), 0);
        ASSERT_EQ(QF_PART_close_all(), 0);
        ASSERT_EQ(QF_PART_open(path("drf").c_str(), &part_, nullptr), 0);
    }
    // The n-th object (from 1) of that type in creation order.
    tag_t nth(int type, int n) const
    {
        // The cycle starts from 0 and ends when it gives 0. Because of the &&, n is counted down
        // only on objects of the wanted type: for n = 2 the first match leaves 1 and the second
        // leaves 0 and is returned. With too few matches the result is 0.
        for (tag_t t = QF_OBJ_cycle_all(part_, 0); t; t = QF_OBJ_cycle_all(part_, t)) {
            int ty = 0, st = 0;
            QF_OBJ_ask_type_and_subtype(t, &ty, &st);
            if (ty == type && --n == 0) return t;
        }
        return 0;
    }
    tag_t part_ = 0;
};

TEST_F(Drafting, StandardViewsHaveTheirOrientationsAndAreModelViews)
{
    double m[9];
    ASSERT_EQ(uc6433("FRONT", m), 0);
    // The rows are the view's X, Y and Z axes in model coordinates: X stays X, view Y is model Z,
    // and view Z is (0,-1,0), their cross product. The entries are exact, so they are compared
    // without a tolerance.
    const double front[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(m[i], front[i]);
    ASSERT_EQ(uc6433("TFR-ISO", m), 0);
    // m[6] starts the third row, the view's Z axis. An isometric direction has equal parts along
    // the three model axes, so each has the size 1/sqrt(3), about 0.577.
    EXPECT_NEAR(m[6], 1 / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(m[2], 0, 1e-12); // X stays level
    int kind = -1, sub = -1;
    ASSERT_EQ(QF_VIEW_ask_type(view("RIGHT"), &kind, &sub), 0);
    EXPECT_EQ(kind, QF_VIEW_MODEL_KIND);
    EXPECT_EQ(uc6433("front", m), QF_ERR_NOT_FOUND); // names are compared exactly
}

TEST_F(Drafting, ViewDependencyMovesBetweenViewsAndEndsWithTheObject)
{
    tag_t l = line(), top = view("TOP"), front = view("FRONT");
    EXPECT_EQ(es0009_(&l), 0);
    ASSERT_EQ(uc6402("TOP", l), 0);
    EXPECT_EQ(es0152_(&l), top);
    EXPECT_EQ(es0009_(&l), 1);
    ASSERT_EQ(uc6402("FRONT", l), 0); // one view at a time
    EXPECT_EQ(es0152_(&l), front);
    QF_VIEW_info_t info;
    // Moving the line to FRONT must also take it off TOP's own list, not just change what the line
    // answers.
    ASSERT_EQ(QF_VIEW_ask_info(top, &info), 0);
    EXPECT_EQ(info.n_dependents, 0);
    ASSERT_EQ(uc6401("", l), 0);
    EXPECT_EQ(es0009_(&l), 0);
    // es0159_ makes a new object dependent where es0152_ says; view 0 leaves it alone.
    tag_t none = 0;
    es0159_(&none, &l);
    EXPECT_EQ(es0009_(&l), 0);
    es0159_(&front, &l);
    EXPECT_EQ(es0152_(&l), front);
    EXPECT_EQ(uc6402("TOP", front), QF_ERR_WRONG_TYPE); // a view depends on no view
    ASSERT_EQ(QF_OBJ_delete_object(l), 0);
    tag_t *deps = nullptr;
    // Starts at -1, so the 0 expected below shows that the call wrote the count.
    int n = -1;
    ASSERT_EQ(QF_VIEW_ask_dependents(front, &deps, &n), 0);
    EXPECT_EQ(n, 0);
    QF_free(deps);
}

TEST_F(Drafting, EditsErasuresAndTheirRemoval)
{
    tag_t l = line(), top = view("TOP"), front = view("FRONT");
    const double half[2] = {0.5, 1.0};
    // The last three numbers are color, font and width, in that order; the range comes before
    // them.
    ASSERT_EQ(uc6406("FRONT", l, half, 3, 2, 1), 0);
    // -1 is accepted as color and width here, while 300 is refused as a color further down.
    ASSERT_EQ(uc6406("TOP", l, half, -1, 5, -1), 0);
    // An edit that shows only part of the line does not count as an erasure.
    EXPECT_EQ(ES_VDE_is_erased_in_view(l, top), 0);
    ASSERT_EQ(uc6400("TOP", l), 0); // the erasure replaces the edit there
    EXPECT_EQ(ES_VDE_is_modified(l), 1);
    EXPECT_EQ(ES_VDE_is_erased_in_view(l, top), 1);
    EXPECT_EQ(ES_VDE_is_erased_in_view(l, front), 0);
    auto e = edits(l);
    ASSERT_EQ(e.size(), 2u);
    // FRONT was edited first and TOP second, and the list comes back in that order.
    EXPECT_EQ(e[0].view, front);
    EXPECT_EQ(e[0].start, 0.5);
    EXPECT_EQ(e[0].color, 3);
    EXPECT_EQ(e[1].view, top);
    // The edit in TOP had font 5 and the range 0.5 to 1. Font 0 and the full range 0 to 1 show
    // that nothing of it is left in the erasure.
    EXPECT_EQ(e[1].font, 0);
    EXPECT_EQ(e[1].start, 0.0);
    EXPECT_EQ(e[1].end, 1.0);
    // Ranges that are empty, reversed or outside 0..1 are refused and change nothing.
    const double bad[][2] = {{0.5, 0.5}, {0.7, 0.2}, {-0.1, 0.5}, {0.5, 1.5}};
    for (const auto &r : bad) EXPECT_EQ(uc6406("FRONT", l, r, 3, 2, 1), QF_ERR_BAD_ARGUMENT);
    // The range is a good one here, so the refusal comes from the color alone, with its own error
    // code.
    EXPECT_EQ(uc6406("FRONT", l, half, 300, 2, 1), QF_ERR_BAD_DISPLAY);
    EXPECT_EQ(edits(l).size(), 2u);
    // Removes the edit in the named view only; the erasure in TOP has to stay.
    ASSERT_EQ(uc6403("FRONT", l), 0);
    e = edits(l);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].view, top);
    // Deleting the view takes its edits off the objects.
    tag_t m = line();
    ASSERT_EQ(uc6400("TOP", m), 0);
    ASSERT_EQ(QF_OBJ_delete_object(top), 0);
    EXPECT_TRUE(edits(l).empty());
    EXPECT_TRUE(edits(m).empty());
    EXPECT_EQ(uc6400("NOSUCH", m), QF_ERR_NOT_FOUND);
}

TEST_F(Drafting, DrawingsAndPlacedViewsByName)
{
    double size[2] = {297, 420};
    ASSERT_EQ(uc6478("SHEET1", QF_PART_METRIC, 0, size), 0);
    tag_t d1 = 0;
    // A new drawing becomes the current one, so this must be asked before SHEET2 is made for d1 to
    // be SHEET1.
    ASSERT_EQ(QF_DRAW_ask_current_drawing(&d1), 0);
    ASSERT_EQ(uc6478("SHEET2", QF_PART_METRIC, 0, size), 0);
    // A name whose own view would not fit makes a drawing without one.
    ASSERT_EQ(uc6478("A_DRAWING_NAME_OF_29_CHARS_XY", QF_PART_METRIC, 0, size), 0);
    // The name has 29 characters and "@0" adds two, giving 31. The lookup gives 0, yet the drawing
    // itself appears in the list below.
    EXPECT_EQ(uc0640("A_DRAWING_NAME_OF_29_CHARS_XY@0", 1), 0);
    // An empty name starts the walk. Each call replaces the name with the next one, and an empty
    // name marks the end, which is why the loop tests name[0] as well as the return code.
    char name[QF_VIEW_NAME_SIZE] = "";
    std::vector<std::string> names;
    while (uc6497(name) == 0 && name[0]) names.push_back(name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"SHEET1", "SHEET2", "A_DRAWING_NAME_OF_29_CHARS_XY"}));
    // An unknown name is an error, not a fresh start of the walk.
    std::strcpy(name, "NOSUCH");
    EXPECT_EQ(uc6497(name), QF_ERR_NOT_FOUND);

    int kind = -1, sub = 0;
    ASSERT_EQ(QF_VIEW_ask_type(uc0640("SHEET1@0", 1), &kind, &sub), 0);
    EXPECT_EQ(kind, QF_VIEW_DRAWING_KIND);
    const double at[2] = {10, 20}, at2[2] = {100, 20};
    tag_t placed = 0;
    int opts[5] = {1, 0, 1, 1, 0};
    ASSERT_EQ(QF_DRAW_import_view(d1, view("TOP"), at, opts, &placed), 0);
    ASSERT_EQ(QF_DRAW_import_view(d1, view("FRONT"), at2, opts, &placed), 0);
    // Once imported, the view found under the name TOP is of the placed kind.
    ASSERT_EQ(QF_VIEW_ask_type(view("TOP"), &kind, &sub), 0);
    EXPECT_EQ(kind, QF_VIEW_PLACED_KIND);
    int n = 0;
    ASSERT_EQ(uc6498("SHEET1", &n), 0);
    // The drawing's own view, SHEET1@0, is not counted among the placed ones.
    EXPECT_EQ(n, 2);
    // The failed walk above started from NOSUCH, so the name is emptied to begin at the first
    // view.
    name[0] = '\0';
    names.clear();
    while (uc6499("SHEET1", name) == 0 && name[0]) names.push_back(name);
    // The order is that of placing; sorted by name, FRONT would come first.
    EXPECT_EQ(names, (std::vector<std::string>{"TOP", "FRONT"}));
    double xy[2];
    ASSERT_EQ(uc6483("SHEET1", "FRONT", xy), 0);
    EXPECT_EQ(xy[0], 100);
    const double moved[2] = {120, 25};
    ASSERT_EQ(uc6484("SHEET1", "FRONT", moved), 0);
    ASSERT_EQ(uc6483("SHEET1", "FRONT", xy), 0);
    EXPECT_EQ(xy[1], 25);
    // FRONT exists, but on SHEET1, so the lookup is by drawing as well as by view name.
    EXPECT_EQ(uc6483("SHEET2", "FRONT", xy), QF_ERR_NOT_FOUND);
    EXPECT_EQ(uc6489("SHEET1", "TOP", 2), 0);
    EXPECT_EQ(uc6489("SHEET2", "TOP", 2), QF_ERR_NOT_FOUND);

    // The model-to-drawing mapping: position plus scale times the rotated offset from the centre.
    const double centre[3] = {1, 2, 3}, p[3] = {3, 2, 13};
    ASSERT_EQ(uc6431("FRONT", centre, 2.0), 0);
    ASSERT_EQ(QF_VIEW_map_model_to_drawing(view("FRONT"), p, xy), 0);
    // The offset from the centre is (3-1, 2-2, 13-3) = (2, 0, 10). FRONT takes model X across and
    // model Z up, giving (2, 10), and scale 2 makes it (4, 20). Added to the place (120, 25) set
    // by uc6484 above, the result is (124, 45).
    EXPECT_DOUBLE_EQ(xy[0], 120 + 2 * 2);
    EXPECT_DOUBLE_EQ(xy[1], 25 + 2 * 10);

    // While a drawing is shown the work view is its own view.
    ASSERT_EQ(QF_DRAW_open_drawing(d1), 0);
    ASSERT_EQ(uc6448(name), 0);
    EXPECT_STREQ(name, "SHEET1@0");
    ASSERT_EQ(QF_DRAW_set_display_state(1), 0);
    ASSERT_EQ(uc6464("", "", "RIGHT"), 0);
    ASSERT_EQ(uc6448(name), 0);
    EXPECT_STREQ(name, "RIGHT");
    double size2[2];
    int units = 0;
    const double bigger[2] = {400, 600};
    ASSERT_EQ(uc6480("SHEET2", QF_PART_METRIC, 0, bigger), 0);
    // SHEET2 was made 420 high, so reading 600 back shows that the new size was stored.
    ASSERT_EQ(uc6479("SHEET2", &units, size2), 0);
    EXPECT_EQ(size2[1], 600);
}

TEST_F(Drafting, CreatorsGiveTheirSubtypesTextsAndAssociations)
{
    tag_t l = line();
    double at[3] = {1, 2, 0}, p2[3] = {5, 5, 0};
    char slots[2 * QF_DRF_TEXT_SLOT];
    // Texts are passed as slots of fixed width laid end to end, padded with blanks and without a
    // terminator. Text i starts at i * QF_DRF_TEXT_SLOT, which is why memcpy is used and not
    // strcpy.
    std::memset(slots, ' ', sizeof slots);
    std::memcpy(slots, "FIRST", 5);
    std::memcpy(slots + QF_DRF_TEXT_SLOT, "SECOND", 6);
    struct Case {
        const char *what;
        int subtype;
        tag_t t;
    };
    tag_t label = 0, user = 0, idsym = 0, note = 0, d7 = 0, d10 = 0, d11 = 0;
    ASSERT_EQ(uc5541(2, slots, at, 1, l, p2, &label), 0);
    ASSERT_EQ(uc5543(1, slots, at, 2, 1, 0, p2, 3, &user), 0);
    ASSERT_EQ(QF_DRF_create_id_symbol(4, "A", "      ", at, 1, 2, l, p2, &idsym), 0);
    const char *lines[] = {"ONE", "TWO"};
    ASSERT_EQ(QF_DRF_create_note(2, lines, at, 0, &note), 0);
    // The first argument picks the subtype: kind 1 gives 7 and kind 4 gives 10. Kind 5 is refused
    // below, and subtype 11 comes from uc5534 instead.
    ASSERT_EQ(uc5533(1, l, "TEXT", 0, nullptr, at, &d7), 0);
    ASSERT_EQ(uc5533(4, l, "TEXT", 2, slots, at, &d10), 0);
    ASSERT_EQ(uc5534(l, l, "T", 0, nullptr, at, &d11), 0);
    // The table copies the tags, so it has to be built after the objects are created.
    const Case cases[] = {{"label", QF_label_subtype, label},
                          {"user text", 4, user},
                          {"ID symbol", 3, idsym},
                          {"note", 1, note},
                          {"angular kind 1", 7, d7},
                          {"kind 4", 10, d10},
                          {"subtype 11", 11, d11}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int type = 0, sub = 0;
        ASSERT_EQ(QF_OBJ_ask_type_and_subtype(c.t, &type, &sub), 0);
        EXPECT_EQ(sub, c.subtype);
        // Only the three dimensions are of the dimension type; the other objects share the
        // drafting entity type and differ by subtype.
        EXPECT_EQ(type, c.t == d7 || c.t == d10 || c.t == d11 ? QF_dimension_type
                                                              : QF_drafting_entity_type);
    }
    QF_DRF_draft_info_t i;
    ASSERT_EQ(QF_DRF_ask_draft_info(label, &i), 0);
    // The counts are asserted before the arrays are indexed, so a short result stops the test
    // instead of reading past the end.
    ASSERT_EQ(i.n_texts, 2);
    EXPECT_STREQ(i.texts[1], "SECOND"); // trailing blanks of the slot cut
    ASSERT_EQ(i.n_assoc, 1);
    EXPECT_EQ(i.assoc[0], l);
    EXPECT_EQ(i.point2[0], 5);
    // The info owns its arrays. They are freed before i is filled again for the next object.
    QF_DRF_free_draft_info(&i);
    ASSERT_EQ(QF_DRF_ask_draft_info(d10, &i), 0);
    EXPECT_EQ(i.n_appended, 2);
    ASSERT_EQ(i.n_settings, 1);
    // The kind given to uc5533 is kept as the dimension's single setting.
    EXPECT_EQ(i.settings[0], 4);
    QF_DRF_free_draft_info(&i);

    // Refusals: no text, a kind outside its range, a target that is not a live object.
    tag_t t = 1;
    EXPECT_EQ(QF_DRF_create_note(0, lines, at, 0, &t), QF_ERR_DRF_NO_TEXT);
    // t held 1 before the call, so this shows that a refusal also clears the output tag.
    EXPECT_EQ(t, 0);
    EXPECT_EQ(uc5533(5, l, "T", 0, nullptr, at, &t), QF_ERR_BAD_ARGUMENT);
    EXPECT_EQ(uc5541(1, slots, at, 1, 99999, p2, &t), QF_ERR_BAD_TAG);
    EXPECT_EQ(uc5530(1, l, 0, 0, -99999, 0, 0, "T", 0, nullptr, at, &t), QF_ERR_BAD_TAG);
}

TEST_F(Drafting, TextMeasureFollowsTheCharacterSize)
{
    // The rest of the slot is zero characters here, not blanks, and the text still measures as
    // four characters.
    char slot[QF_DRF_TEXT_SLOT] = "ABCD";
    double at[3] = {10, 20, 0}, lo[3], hi[3];
    tag_t n = 0;
    ASSERT_EQ(uc5540(1, slot, at, &n), 0);
    int st = -1;
    qf5575_(&n, lo, hi, &st);
    ASSERT_EQ(st, 0);
    // The box is one character size wide per character, so ABCD is four sizes wide.
    EXPECT_DOUBLE_EQ(hi[0] - lo[0], 4 * QF_DRF_DEFAULT_CHAR_SIZE);
    int ints[100];
    double reals[70];
    char rs[8], ds[8];
    // Setting takes the whole set of preferences, so the current one is read first and only
    // reals[3], the character size, is changed.
    ASSERT_EQ(QF_DRF_ask_preferences(ints, reals, rs, ds), 0);
    reals[3] = 2.0;
    ASSERT_EQ(QF_DRF_set_preferences(ints, reals, rs, ds), 0);
    tag_t m = 0;
    ASSERT_EQ(uc5540(1, slot, at, &m), 0);
    QF_DRF_text_info_t ti;
    ASSERT_EQ(QF_DRF_ask_draft_aid_text_info(m, &ti), 0);
    // Four characters at size 2.0 make a width of 8.0, and the height is one character size.
    EXPECT_DOUBLE_EQ(ti.size, 8.0);
    EXPECT_DOUBLE_EQ(ti.height, 2.0);
    QF_DRF_free_text_info(&ti);
    double o[3];
    // qf5552_ and qf5553_ return 1 on success and 0 on refusal, the reverse of the calls that
    // return an error code.
    ASSERT_EQ(qf5552_(&m, o), 1);
    o[1] -= 2;
    ASSERT_EQ(qf5553_(&m, o), 1);
    ASSERT_EQ(qf5552_(&m, o), 1);
    // The note was placed at y = 20 and moved down by 2. The second read fetches the stored
    // origin, not the local change to o.
    EXPECT_EQ(o[1], 18);
    tag_t l = line();
    EXPECT_EQ(qf5552_(&l, o), 0); // not a drafting object
}

TEST_F(Drafting, PartFilesKeepDraftingViewsAndEdits)
{
    tag_t l = line();
    ASSERT_EQ(uc6402("TOP", l), 0);
    const double r[2] = {0.25, 0.5};
    ASSERT_EQ(uc6406("FRONT", l, r, 4, 3, 2), 0);
    const double centre[3] = {1, 2, 3}, clip[4] = {-5, 5, -6, 6};
    ASSERT_EQ(uc6431("FRONT", centre, 2.5), 0);
    ASSERT_EQ(QF_VIEW_set_xy_clip(view("FRONT"), clip), 0);
    int flags[256] = {0};
    // Entries 0 and 9 are set and those between stay 0, so the reload check can see both a set and
    // a clear one.
    flags[0] = flags[9] = 1;
    ASSERT_EQ(uc6447("FRONT", 2, flags), 0);
    char slot[QF_DRF_TEXT_SLOT] = "NOTE TEXT";
    double at[3] = {1, 2, 3};
    tag_t note = 0, hatch = 0;
    ASSERT_EQ(uc5541(1, slot, at, 1, l, at, &note), 0);
    int ints[100];
    double reals[70];
    char rs[8], ds[8];
    ASSERT_EQ(QF_DRF_ask_object_preferences(note, ints, reals, rs, ds), 0);
    // One value of the note's own preferences is changed, and it has to come back from the file
    // together with the two strings.
    reals[45] = 0.75;
    ASSERT_EQ(QF_DRF_set_object_preferences(note, ints, reals, "R", "D"), 0);
    int nb = 1, counts[1] = {1};
    qf5546_(&nb, counts, &l, &hatch);
    // The status of qf5546_ is not looked at; a tag other than 0 shows that the hatch was made.
    ASSERT_NE(hatch, 0);
    // A placed view keeps its view data beside its place on the drawing.
    double size[2] = {100, 200}, place[2] = {5, 6};
    ASSERT_EQ(uc6478("SH", QF_PART_METRIC, 0, size), 0);
    tag_t d = 0, placed = 0;
    ASSERT_EQ(QF_DRAW_ask_current_drawing(&d), 0);
    ASSERT_EQ(QF_DRAW_import_view(d, view("FRONT"), place, nullptr, &placed), 0);
    reopen();

    // The tags from before the reopen are not used again. The line is the first of its type, and
    // the note and the hatch are the first and second drafting entities, in the order they were
    // made.
    tag_t l2 = nth(QF_line_type, 1), front = view("FRONT"), top = view("TOP");
    EXPECT_EQ(es0152_(&l2), top);
    auto e = edits(l2);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].view, front);
    EXPECT_EQ(e[0].end, 0.5);
    EXPECT_EQ(e[0].width, 2);
    QF_VIEW_info_t info;
    ASSERT_EQ(QF_VIEW_ask_info(front, &info), 0);
    EXPECT_EQ(info.scale, 2.5);
    double xy[2];
    ASSERT_EQ(uc6483("SH", "FRONT", xy), 0);
    EXPECT_EQ(xy[1], 6);
    EXPECT_EQ(info.clip[3], 6);
    EXPECT_EQ(info.layers[9], 1);
    EXPECT_EQ(info.layers[1], 0);
    tag_t note2 = nth(QF_drafting_entity_type, 1);
    QF_DRF_draft_info_t i;
    ASSERT_EQ(QF_DRF_ask_draft_info(note2, &i), 0);
    ASSERT_EQ(i.n_texts, 1);
    EXPECT_STREQ(i.texts[0], "NOTE TEXT");
    ASSERT_EQ(i.n_assoc, 1);
    // The association has to lead to the line as loaded now, so it is compared with l2, not with
    // l.
    EXPECT_EQ(i.assoc[0], l2);
    QF_DRF_free_draft_info(&i);
    ASSERT_EQ(QF_DRF_ask_object_preferences(note2, ints, reals, rs, ds), 0);
    EXPECT_EQ(reals[45], 0.75);
    EXPECT_STREQ(rs, "R");
    ASSERT_EQ(QF_DRF_ask_draft_info(nth(QF_drafting_entity_type, 2), &i), 0);
    ASSERT_EQ(i.n_counts, 1);
    EXPECT_EQ(i.assoc[0], l2);
    QF_DRF_free_draft_info(&i);
    ASSERT_EQ(QF_PART_close_all(), 0);

    // An edit naming something that is not a view, and a drafting row without its object
    // type, are damage.
    const std::string saved = zqtest::read_file(path("drf.prt"));
    // Each copy starts from the same saved bytes, so each open meets just one kind of damage.
    auto edited = [&](const char *leaf, const char *sql) { edited_copy(leaf, saved, sql); };
    tag_t again = 0;
    edited("badedit.prt", "UPDATE view_edit SET view=(SELECT MIN(id) FROM object WHERE type=3)");
    EXPECT_EQ(QF_PART_open(path("badedit").c_str(), &again, nullptr), QF_ERR_PART_DAMAGED);
    // The stored edit ends at 0.5, so a start of 0.9 reverses its range. The loader refuses it
    // just as uc6406 refuses such a range.
    edited("badrange.prt", "UPDATE view_edit SET start_param=0.9");
    EXPECT_EQ(QF_PART_open(path("badrange").c_str(), &again, nullptr), QF_ERR_PART_DAMAGED);
    edited("nodraft.prt", "DELETE FROM draft");
    EXPECT_EQ(QF_PART_open(path("nodraft").c_str(), &again, nullptr), QF_ERR_PART_DAMAGED);
    // A member row that ties the first object of type 60 to the last one is refused as well.
    edited("viewmember.prt", "INSERT INTO member VALUES((SELECT MIN(id) FROM object WHERE "
                             "type=60), 99, (SELECT MAX(id) FROM object WHERE type=60))");
    EXPECT_EQ(QF_PART_open(path("viewmember").c_str(), &again, nullptr), QF_ERR_PART_DAMAGED);
}

// A file written before this schema version keeps its labels (which had subtype 3 then) and
// loads without any of the new tables.
TEST_F(Drafting, OlderFilesLoadWithTheirLabels)
{
    ANN_LABEL_creation_data_t *data = nullptr;
    ASSERT_EQ(ANN_LABEL_init_creation_defaults(&data), 0);
    // The array and its string come from the library's own allocation calls, since data is handed
    // to ANN_LABEL_free_data afterwards. n_texts has to match the entries filled in.
    data->texts = static_cast<char **>(SM_calloc(1, sizeof(char *)));
    data->texts[0] = TEXT_init_string("OLD");
    data->n_texts = 1;
    tag_t label = 0;
    ASSERT_EQ(ANN_LABEL_create(data, &label), 0);
    ANN_LABEL_free_data(data);
    ASSERT_EQ(QF_PART_save(), 0);
    // The part is closed before SQLite changes its file, so the open below reads the altered rows.
    ASSERT_EQ(QF_PART_close_all(), 0);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path("drf.prt").c_str(), &db), SQLITE_OK);
    // Takes the file back to schema version 4: the label gets its former subtype and the five
    // tables go. The version has to change with them, because a current file whose drafting object
    // lacks its draft row is refused as damaged.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE object SET subtype=3 WHERE type=25; DROP TABLE draft; "
                           "DROP TABLE draft_text; DROP TABLE draft_assoc; DROP TABLE view_data; "
                           "DROP TABLE view_edit; "
                           "UPDATE part_info SET value='4' WHERE key='schema_version'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(QF_PART_open(path("drf").c_str(), &part_, nullptr), 0);
    tag_t l = nth(QF_drafting_entity_type, 1);
    int type = 0, sub = 0;
    ASSERT_EQ(QF_OBJ_ask_type_and_subtype(l, &type, &sub), 0);
    // Subtype 3 now belongs to ID symbols, so the loader has to turn the old 3 into the label
    // subtype.
    EXPECT_EQ(sub, QF_label_subtype);
    QF_DRF_label_info_t i;
    ASSERT_EQ(QF_DRF_ask_label_info(l, &i), 0);
    ASSERT_EQ(i.n_texts, 1);
    EXPECT_STREQ(i.texts[0], "OLD");
    QF_free_string_array(i.n_texts, i.texts);
    // Views of such a file have the defaults.
    QF_VIEW_info_t v;
    ASSERT_EQ(QF_VIEW_ask_info(view("TOP"), &v), 0);
    EXPECT_EQ(v.scale, 1.0);
}

} // namespace
