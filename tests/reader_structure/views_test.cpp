// Views, layouts and drawings read for export, and the links of a converted object to the
// views it depends on, is erased in or is drawn differently in.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "cadapi/drafting.h"
#include "cadapi/qf_legacy.h"
#include "cadapi/views.h"
#include "reader_support.h"
#include "records.h"
#include "wfi.h"
#include "wfi_types.h"
#include "zqi_entity.h"
#include "zqi_masks.h"
#include "zqi_readers.h"
#include "zqi_switches.h"
#include "zqi_views.h"

// Builds views, layouts and drawings in a new part, reads them and checks the links between the
// records. Most links are held at both ends: element 106 ties an object to the view it depends on,
// 107 to a view it is erased in, and 109 a drawing to its views. Differences in display are kept
// as spans on the view, in element 42, with matching elements 108 on the curve. The array behind
// the erasures outlives a single call and lasts until process_erasures frees it.
extern "C" int XlfProcessErasuresMemInsure(int index);

using namespace readertest;
using namespace structtest;

namespace {

class Views : public ReaderTest {
protected:
    // The masks are not built here, unlike in the fixtures for solids and structure objects. A
    // test first adds its views, drawings and objects and then calls masks() before it reads. TOP
    // is made the work view, which the flag checks rely on.
    void SetUp() override
    {
        ReaderTest::SetUp();
        ASSERT_EQ(QF_VIEW_make_standard_views(), 0);
        ASSERT_EQ(uc6464("", "", "TOP"), 0);
    }

    // The masks built once the part has its views and drawings.
    void masks() { zqi_mask_const(); }

    static tag_t view(const char *name)
    {
        tag_t v = 0;
        EXPECT_EQ(QF_VIEW_ask_tag_of_view_name(name, &v), 0) << name;
        return v;
    }

    // Gives null for an object that has not been read, so it also tells whether a reader brought a
    // view along.
    static WFI_ENTITY *record_of(tag_t t)
    {
        WFI_ENTITY *e = nullptr;
        check_entity_processed(t, &e);
        return e;
    }

    static std::string work_view()
    {
        char name[QF_VIEW_NAME_SIZE] = "";
        uc6448(name);
        return name;
    }
};

// Returns -1 when the element is missing, which matches neither expected value. The meaning
// depends on the record: 1 marks the work view, but 0 marks the current drawing.
int16_t flag_of(WFI_ENTITY *e)
{
    int16_t *f = nullptr;
    return wfi_element<38>(e, 1, &f) == 0 && f ? *f : -1;
}

std::vector<WFI_SPAN> spans_of(WFI_ENTITY *view)
{
    std::vector<WFI_SPAN> out;
    for (int i = 1; i <= count_of_desc(view, 42); ++i) {
        WFI_SPAN *s = nullptr;
        if (wfi_element<42>(view, i, &s) == 0) out.push_back(*s);
    }
    return out;
}

} // namespace

TEST_F(Views, AViewGivesItsGeometryAndOnlyTheWorkViewIsFlagged)
{
    int layers[256];
    for (int &l : layers) l = 1;
    // Index 4 is layer 5, the one layer switched off in FRONT.
    layers[4] = 0;
    ASSERT_EQ(uc6447("FRONT", 2, layers), 0);
    masks();
    WFI_ENTITY *front = nullptr, *top = nullptr;
    ASSERT_EQ(zqi0600(view("FRONT"), 1, &front), 0);
    ASSERT_EQ(zqi0600(view("TOP"), 1, &top), 0);
    ASSERT_NE(front, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(part_of(front), 1);
    // Reading made each view current for a while; the work view is TOP again.
    EXPECT_EQ(work_view(), "TOP");
    EXPECT_EQ(flag_of(front), 0);
    EXPECT_EQ(flag_of(top), 1);

    double m[9], centre[3], scale = 0;
    // The expected geometry is asked from the part itself, so the test holds whatever scale and
    // centre the standard view has.
    ASSERT_EQ(uc6433("FRONT", m), 0);
    ASSERT_EQ(uc6430("FRONT", centre, &scale), 0);
    WFI_MATRIX *mx = nullptr;
    WFI_XYZ *first = nullptr;
    double *first_scale = nullptr;
    ASSERT_EQ(wfi_element<16>(front, 1, &mx), 0);
    ASSERT_EQ(wfi_element<1>(front, 1, &first), 0);
    ASSERT_EQ(wfi_element<18>(front, 1, &first_scale), 0);
    EXPECT_EQ(memcmp(mx->m, m, sizeof m), 0);
    EXPECT_EQ(first->x, centre[0]);
    EXPECT_EQ(*first_scale, scale);
    WFI_LAYER_MASK *mask = nullptr;
    ASSERT_EQ(wfi_element<22>(front, 1, &mask), 0);
    // Layer n is bit (n - 1) % 16 of word (n - 1) / 16. Layer 5 is therefore bit 4 of word 0 and
    // must be off, layer 4 is bit 3 beside it and must be on, and layer 256 is bit 15 of word 15.
    EXPECT_EQ((mask->words[0] >> 4) & 1, 0);
    EXPECT_EQ((mask->words[0] >> 3) & 1, 1);
    EXPECT_EQ((mask->words[15] >> 15) & 1, 1); // layer 256
}

TEST_F(Views, AnErasedAndADashedCurveGetsAnErasureAndSpansCoveringItsRange)
{
    tag_t l = line(0, 0, 0, 10, 0, 0);
    ASSERT_EQ(uc6400("TOP", l), 0);
    // The range is given as fractions of the curve, from 0 at its start to 1 at its end.
    const double half[2] = {0.0, 0.5};
    ASSERT_EQ(uc6406("FRONT", l, half, 5, 2, 1), 0);
    masks();
    WFI_ENTITY *e = nullptr;
    // Only the line is read here. The records of TOP and FRONT found below were made along with
    // it, because the line is erased in one and drawn differently in the other.
    ASSERT_EQ(im2000(l, 1, &e), 0);
    ASSERT_NE(e, nullptr);
    WFI_ENTITY *top = record_of(view("TOP")), *front = record_of(view("FRONT"));
    ASSERT_NE(top, nullptr);
    ASSERT_NE(front, nullptr);
    // Erased in TOP: one link each way, and no span there.
    ASSERT_EQ(count_of_desc(top, 107), 1);
    WFI_ENTITY_REF *r = nullptr;
    ASSERT_EQ(wfi_element<107>(top, 1, &r), 0);
    EXPECT_EQ(r->entity, e);
    ASSERT_EQ(count_of_desc(e, 107), 1);
    ASSERT_EQ(wfi_element<107>(e, 1, &r), 0);
    EXPECT_EQ(r->entity, top);
    EXPECT_TRUE(spans_of(top).empty());
    // Dashed over the first half in FRONT, the rest in the curve's own display.
    int selector = 0, value = 0, word = 0;
    wfi245(e, &selector, &value, &word);
    // The packed display word gives the curve's own colour, font and width, which the second span
    // has to repeat.
    WFI_DISPLAY_WORD own = wfi_unpack_display(word);
    std::vector<WFI_SPAN> spans = spans_of(front);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].entity, e);
    EXPECT_EQ(spans[0].start, 0.0);
    EXPECT_EQ(spans[0].end, 0.5);
    EXPECT_EQ(spans[0].colour, 5);
    EXPECT_EQ(spans[0].font, 2);
    EXPECT_EQ(spans[0].width, 1);
    EXPECT_EQ(spans[1].entity, e);
    EXPECT_EQ(spans[1].start, 0.5);
    EXPECT_EQ(spans[1].end, 1.0);
    EXPECT_EQ(spans[1].colour, own.colour);
    EXPECT_EQ(spans[1].font, own.font);
    EXPECT_EQ(spans[1].width, own.width);
    // The curve holds one element for each of the two spans in FRONT.
    ASSERT_EQ(count_of_desc(e, 108), 2);
}

TEST_F(Views, SpansAreOrderedByTheirEndAndGapsAreFilled)
{
    tag_t l = line(0, 0, 0, 10, 0, 0);
    // The later range is set first, so the spans can come out in order only if the reader sorts
    // them.
    const double late[2] = {0.6, 0.8}, early[2] = {0.1, 0.3};
    ASSERT_EQ(uc6406("FRONT", l, late, 3, 2, 0), 0);
    ASSERT_EQ(uc6406("FRONT", l, early, 4, 3, 0), 0);
    masks();
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(im2000(l, 1, &e), 0);
    std::vector<WFI_SPAN> spans = spans_of(record_of(view("FRONT")));
    std::vector<std::pair<double, double>> ranges;
    for (const WFI_SPAN &s : spans) ranges.push_back({s.start, s.end});
    // Two ranges give five spans, since the stretches before, between and after them are filled: 0
    // to 0.1, 0.3 to 0.6 and 0.8 to 1. The ranges that were set are thus at index 1 and 3.
    EXPECT_EQ(ranges, (std::vector<std::pair<double, double>>{
                          {0.0, 0.1}, {0.1, 0.3}, {0.3, 0.6}, {0.6, 0.8}, {0.8, 1.0}}));
    EXPECT_EQ(spans[1].colour, 4);
    EXPECT_EQ(spans[3].colour, 3);
}

TEST_F(Views, AViewDependentObjectIsLinkedToItsViewBothWays)
{
    tag_t p = point(1, 2, 3);
    ASSERT_EQ(uc6402("RIGHT", p), 0);
    masks();
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(im2000(p, 1, &e), 0);
    // The view was not read by the test; reading the point that depends on it made its record.
    WFI_ENTITY *right = record_of(view("RIGHT"));
    ASSERT_NE(right, nullptr);
    WFI_OWNER_LINK *a = nullptr, *b = nullptr;
    ASSERT_EQ(wfi_element<106>(e, 1, &a), 0);
    ASSERT_EQ(wfi_element<106>(right, 1, &b), 0);
    EXPECT_EQ(a->entity, right);
    EXPECT_EQ(b->entity, e);
}

TEST_F(Views, LayoutsGiveTheirConvertedViewsButNotTheModelLayout)
{
    // The layout call gets a pointer to the first name and a count, so the names must lie one
    // after another in slots of equal size.
    char names[2][31] = {"TOP", "FRONT"};
    ASSERT_EQ(uc6460("PAIR", 2, names[0], 1, 0, 0), 0);
    ASSERT_EQ(uc6460("!MODEL", 1, names[0], 1, 0, 0), 0);
    ASSERT_EQ(uc6468("PAIR", 1, 1.0), 0);
    masks();
    WFI_ENTITY *e = nullptr;
    // The layout named "!MODEL" is passed over without a failure: the call returns 0 and the
    // record stays null.
    ASSERT_EQ(zqi0610(uc0640("!MODEL", 1), 1, &e), 0);
    EXPECT_EQ(e, nullptr);
    ASSERT_EQ(zqi0610(uc0640("PAIR", 1), 1, &e), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(flag_of(e), 1);
    ASSERT_EQ(count_of_desc(e, 109), 2);
    ASSERT_EQ(count_of_desc(e, 13), 2);
    WFI_VIEW_MEMBER *m = nullptr;
    // The members keep the order in which the views were named, so FRONT is the second.
    ASSERT_EQ(wfi_element<109>(e, 2, &m), 0);
    EXPECT_EQ(m->record, record_of(view("FRONT")));
    EXPECT_EQ(records_of(1, WFI_TYPE_LAYOUT).size(), 1u);
}

TEST_F(Views, ADrawingGivesItsSizeOwnViewAndPlacedViews)
{
    const double size[2] = {297, 420};
    ASSERT_EQ(uc6478("SHEET", QF_PART_METRIC, 0, size), 0);
    tag_t drawing = 0;
    ASSERT_EQ(QF_DRAW_ask_current_drawing(&drawing), 0);
    const double at[2] = {100, 50};
    tag_t placed = 0;
    ASSERT_EQ(QF_DRAW_import_view(drawing, view("FRONT"), at, nullptr, &placed), 0);
    masks();
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(zqi0620(drawing, 1, &e), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(text_of(e, 1), "SHEET");
    EXPECT_EQ(flag_of(e), 0); // the current drawing
    WFI_SHEET_SIZE *s = nullptr;
    ASSERT_EQ(wfi_element<24>(e, 1, &s), 0);
    // The first number of the size given is the height and the second the width, so 297 and 420
    // come back as width 420 and height 297.
    EXPECT_EQ(s->width, 420.0);
    EXPECT_EQ(s->height, 297.0);
    ASSERT_EQ(count_of_desc(e, 109), 2);
    WFI_VIEW_MEMBER *own = nullptr, *member = nullptr;
    // The drawing's own view is the first member and the placed view the second.
    ASSERT_EQ(wfi_element<109>(e, 1, &own), 0);
    ASSERT_EQ(wfi_element<109>(e, 2, &member), 0);
    EXPECT_EQ(record_name(own->record), "SHEET@0");
    EXPECT_EQ(member->record, record_of(view("FRONT")));
    EXPECT_EQ(member->x, 100.0);
    EXPECT_EQ(member->y, 50.0);
    // Both views are marked as used through the drawing, and each one points back at it.
    for (WFI_ENTITY *v : {own->record, member->record}) {
        int status = -1;
        wfi240(v, &status);
        EXPECT_EQ(status, WFI_STATUS_USED_BY_OTHERS);
        WFI_VIEW_MEMBER *back = nullptr;
        ASSERT_EQ(wfi_element<109>(v, 1, &back), 0);
        EXPECT_EQ(back->record, e);
    }
    ASSERT_EQ(countDwngViews(), 0);
    // The views have to be counted before the total is asked for. It is 1, although the record of
    // the drawing lists two members.
    EXPECT_EQ(queryDrwngVwCount(), 1);
}

TEST_F(Views, ADrawingWithoutItsOwnViewIsReported)
{
    const double size[2] = {100, 200};
    ASSERT_EQ(uc6478("LOOSE", QF_PART_METRIC, 0, size), 0);
    tag_t drawing = 0;
    ASSERT_EQ(QF_DRAW_ask_current_drawing(&drawing), 0);
    // A drawing's own view bears its name followed by "@0". Without that view the reader cannot
    // make a record: it returns 43 and reports the drawing once.
    ASSERT_EQ(QF_OBJ_delete_object(view("LOOSE@0")), 0);
    masks();
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(zqi0620(drawing, 1, &e), 43);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(seen("Failed to find a valid drawing view."), 1);
    EXPECT_TRUE(records_of(1, WFI_TYPE_DRAWING).empty());
}

TEST_F(Views, TheFirstOfTheDrawingNamesIsTheCurrentDrawing)
{
    set_option("ZQI_DRAWING_NAMES", "B A");
    int flag = -1;
    // The option lists B before A, so B is the current drawing and gets 0. The lower-case "b"
    // shows that case does not matter.
    ASSERT_EQ(zqi_set_cur_dwg_flag(1, "b", &flag), 0);
    EXPECT_EQ(flag, 0);
    // A stands in the list too, but only the first name counts, so its flag is 1.
    ASSERT_EQ(zqi_set_cur_dwg_flag(1, "A", &flag), 0);
    EXPECT_EQ(flag, 1);
}

TEST_F(Views, ErasuresLinkWhatDependsOnAViewAndNothingElse)
{
    tag_t p = point(1, 2, 3), q = point(4, 5, 6);
    double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    tag_t body = 0;
    ASSERT_EQ(QF_MODL_create_cyl1(0, origin, "10", "4", up, &body), 0);
    ASSERT_EQ(uc6402("RIGHT", p), 0);
    masks();
    // The links join records that exist already, so the points and views are read before
    // process_erasures runs. The body is not in this list.
    for (tag_t object : {p, q, view("RIGHT"), view("FRONT")}) {
        WFI_ENTITY *e = nullptr;
        ASSERT_EQ(im2000(object, 1, &e), 0);
    }
    enableEdges();
    process_erasures();
    WFI_ENTITY *right = record_of(view("RIGHT")), *front = record_of(view("FRONT"));
    ASSERT_EQ(count_of_desc(right, 107), 1);
    WFI_ENTITY_REF *r = nullptr;
    ASSERT_EQ(wfi_element<107>(right, 1, &r), 0);
    EXPECT_EQ(r->entity, record_of(p));
    ASSERT_EQ(wfi_element<107>(record_of(p), 1, &r), 0);
    EXPECT_EQ(r->entity, right);
    // Nothing depends on FRONT, whose name holds no "@": no link, not even to the body.
    EXPECT_EQ(count_of_desc(front, 107), 0);
    // The second point depends on no view and therefore gets no link.
    EXPECT_EQ(count_of_desc(record_of(q), 107), 0);
}

TEST_F(Views, TheErasureArrayGrowsByAStepThatBecomesHalfTheNewCapacity)
{
    // The result has two meanings. When the index does not fit, the array grows by the current
    // step and the new step is returned; otherwise the result is the index plus 1. Index 10 does
    // not fit a capacity of 10, so 10 + 5 gives 15 and the step becomes 15 / 2 = 7. Index 14 then
    // fits and returns 15.
    EXPECT_EQ(XlfProcessErasuresMemInsure(0), 5); // capacity 10, step 5
    EXPECT_EQ(XlfProcessErasuresMemInsure(9), 10);
    EXPECT_EQ(XlfProcessErasuresMemInsure(10), 7); // capacity 15, step 7
    EXPECT_EQ(XlfProcessErasuresMemInsure(14), 15);
    process_erasures(); // frees the array and resets the step
    EXPECT_EQ(XlfProcessErasuresMemInsure(0), 5);
    // The last growth is undone here, so the next user of the array starts from the first step
    // again.
    process_erasures();
}
