// Drawing conversion: units of the drawing against the part, preferences with the part's
// defaults, and drafting records moved from drawing coordinates into their view.
#include <gtest/gtest.h>

#include <string.h>

#include "wfi.h"
#include "wfi_types.h"
#include "xlf_bits.h"
#include "xlf_dimconv.h"
#include "zq_test_support.h"

namespace {

template <int ID> typename wfi_layout<ID>::element *add(WFI_ENTITY *e)
{
    void *p = nullptr;
    EXPECT_EQ(wfi_create_record_of_type(e, WFI_DESC(ID), &p), 0);
    return static_cast<typename wfi_layout<ID>::element *>(p);
}

template <int ID> typename wfi_layout<ID>::element *at(WFI_ENTITY *e, int i)
{
    typename wfi_layout<ID>::element *p = nullptr;
    EXPECT_EQ(wfi_element<ID>(e, i, &p), 0) << ID << " #" << i;
    return p;
}

int count(WFI_ENTITY *e, int id)
{
    int n = 0;
    return wfi305(e, wfi_record_desc(id), &n) == 0 ? n : 0;
}

class DimViews : public zqtest::SessionTest {
protected:
    void SetUp() override
    {
        zqtest::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        resetModParmObj();
        units = record(WFI_TYPE_PART_UNITS);
        *add<23>(units) = 1; // millimetre part
        WFI_ENTITY *defaults = record(WFI_TYPE_DRAFTING_PARAMETERS);
        for (int i = 1; i <= 90; ++i) *add<213>(defaults) = WFI_INT_PREFERENCE{(int16_t)i, 0};
        for (int i = 1; i <= 49; ++i)
            *add<214>(defaults) = WFI_REAL_PREFERENCE{(double)i, (int16_t)i};
        for (int k = 1; k <= 2; ++k) {
            WFI_TEXT_PREFERENCE *s = add<215>(defaults);
            wfi901(k == 1 ? "R" : "DIA", &s->text);
            s->number = (int16_t)k;
        }
        drawing = record(WFI_TYPE_DRAWING);
        *add<23>(drawing) = 2; // millimetre drawing
        view = make_view(2.0);
    }
    void TearDown() override
    {
        resetModParmObj();
        zqtest::SessionTest::TearDown();
    }
    WFI_ENTITY *record(int type)
    {
        WFI_ENTITY *e = nullptr;
        EXPECT_EQ(wfi200(type, &e), 0);
        EXPECT_EQ(wfi115(1, e), 0);
        return e;
    }
    // A view placed on the drawing at (100, 50) with its bounds and layer 5 visible.
    WFI_ENTITY *make_view(double scale)
    {
        WFI_ENTITY *v = record(WFI_TYPE_VIEW);
        *add<16>(v) = WFI_MATRIX{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        *add<1>(v) = WFI_XYZ{0, 0, 0};
        *add<1>(v) = WFI_XYZ{0, 0, 0};
        *add<18>(v) = 1.0;
        *add<18>(v) = scale;
        WFI_BOX *b = add<13>(v);
        memset(b, 0, sizeof *b);
        b->v[0] = -10, b->v[1] = 10, b->v[2] = -10, b->v[3] = 10;
        WFI_LAYER_MASK *mask = add<22>(v);
        memset(mask, 0, sizeof *mask);
        xlfbit_Set(mask->words, 4);
        WFI_VIEW_MEMBER *m = add<109>(drawing);
        memset(m, 0, sizeof *m);
        m->record = v;
        m->x = 100;
        m->y = 50;
        return v;
    }
    // A dimension on the drawing at drawing position (110, 60) with one line, in the view.
    WFI_ENTITY *dimension(WFI_ENTITY *in_view, WFI_ENTITY *second_view = nullptr)
    {
        WFI_ENTITY *d = record(260);
        *add<1>(d) = WFI_XYZ{110, 60, 0};
        *add<209>(d) = WFI_DRAFT_LINE{100, 50, 120, 50, 1, 10};
        add<109>(d)->record = in_view;
        if (second_view) add<109>(d)->record = second_view;
        *add<106>(d) = WFI_OWNER_LINK{drawing, 0};
        *add<106>(drawing) = WFI_OWNER_LINK{d, 0};
        return d;
    }
    WFI_ENTITY *units = nullptr, *drawing = nullptr, *view = nullptr;
};

TEST_F(DimViews, UnitsChooseTheConversion)
{
    struct Case {
        int part, drawing, conversion_code, get_conversion;
        double converted;
    };
    const Case cases[] = {
        {1, 2, 0, 1, 10},        // millimetre drawing, millimetre part
        {2, 2, 1, 2, 10 / 25.4}, // millimetre drawing in an inch part
        {1, 1, 2, 3, 254},       // inch drawing in a millimetre part
        {2, 1, 0, 0, 10},        // inch drawing in an inch part
        {1, 7, 0, 1, 10},        // an unknown drawing code takes the part's
    };
    for (const Case &c : cases) {
        *at<23>(units, 1) = (uint8_t)c.part;
        *at<23>(drawing, 1) = (uint8_t)c.drawing;
        ASSERT_EQ(initializeDrawingConvUtils(drawing), 0);
        EXPECT_NEAR(adjustForUnitsDifference(10), c.converted, 1e-12) << c.part << c.drawing;
        EXPECT_EQ(getPartType(), c.part - 1);
    }
    *at<23>(units, 1) = 2;
    *at<23>(drawing, 1) = 1;
    EXPECT_EQ(getConversion(view), 0);
    *at<23>(drawing, 1) = 2;
    EXPECT_EQ(getConversion(view), 2);
}

TEST_F(DimViews, PreferencesFallBackToThePartsDefaults)
{
    WFI_ENTITY *d = dimension(view);
    double r = 0;
    ASSERT_EQ(retrieveModParmR(d, 7, &r), 0);
    EXPECT_EQ(r, 7.0);
    *add<214>(d) = WFI_REAL_PREFERENCE{0.5, 7};
    ASSERT_EQ(retrieveModParmR(d, 7, &r), 0);
    EXPECT_EQ(r, 0.5);
    EXPECT_STREQ(retrieveModParmS(d, 2), "DIA");
    EXPECT_EQ(PUT_MOD_PARM_R(d, 8, 3.0), WFI_NONE);
    EXPECT_EQ(setModParmR(d, 8, 3.0), 0);
    EXPECT_EQ(PUT_MOD_PARM_R(d, 8, 4.0), 0);
    ASSERT_EQ(retrieveModParmR(d, 8, &r), 0);
    EXPECT_EQ(r, 4.0);
    WFI_ENTITY *loose = nullptr;
    ASSERT_EQ(wfi200(260, &loose), 0); // in part 0, which has no defaults
    EXPECT_EQ(retrieveModParmR(loose, 7, &r), 1);
}

TEST_F(DimViews, ScalingByOneChangesNothing)
{
    WFI_ENTITY *d = dimension(view);
    EXPECT_EQ(Scale_Dim(d, 1), 0);
    EXPECT_EQ(at<1>(d, 1)->x, 110);
    EXPECT_EQ(count(d, 214), 0);
    ASSERT_EQ(Scale_Dim(d, 2), 0);
    EXPECT_EQ(at<209>(d, 1)->x2, 240);
    double r = 0;
    ASSERT_EQ(retrieveModParmR(d, 5, &r), 0);
    EXPECT_EQ(r, 10.0); // scaled from the default 5
    ASSERT_EQ(retrieveModParmR(d, 12, &r), 0);
    EXPECT_EQ(r, 12.0); // not a length
}

TEST_F(DimViews, ARecordMovesIntoItsViewAndGrowsItsBounds)
{
    ASSERT_EQ(initializeDrawingConvUtils(drawing), 0);
    WFI_ENTITY *d = dimension(view);
    WFI_ENTITY *v2 = make_view(1.0);
    WFI_ENTITY *shared = dimension(view, v2);
    ASSERT_EQ(adjustDraftingAids(), 0);
    // Moved by minus the view's place on the drawing and scaled by 1 / 2.
    EXPECT_NEAR(at<1>(d, 1)->x, 5, 1e-12);
    EXPECT_NEAR(at<1>(d, 1)->y, 5, 1e-12);
    EXPECT_NEAR(at<209>(d, 1)->x2, 10, 1e-12);
    EXPECT_EQ(at<106>(d, 1)->entity, view);
    bool listed = false;
    for (int i = 1; i <= count(drawing, 106); ++i) listed |= at<106>(drawing, i)->entity == d;
    EXPECT_FALSE(listed);
    EXPECT_EQ(at<106>(view, 1)->entity, d);
    // The grown bounds took the box with its margin, and became the view's bounds.
    ASSERT_EQ(count(view, 13), 2);
    EXPECT_NEAR(at<13>(view, 1)->v[1], 10 + 6.35 / 2, 1e-12);
    EXPECT_EQ(at<13>(view, 1)->v[0], -10);
    int selector = 0, value = 0, display = 0;
    wfi245(d, &selector, &value, &display);
    EXPECT_EQ(wfi_unpack_display(display).layer, 5);
    // A record of two views stays where it was.
    EXPECT_EQ(at<1>(shared, 1)->x, 110);
    EXPECT_EQ(at<106>(shared, 1)->entity, drawing);
}

TEST_F(DimViews, AViewWithoutVisibleLayersLeavesTheLayer)
{
    ASSERT_EQ(initializeDrawingConvUtils(drawing), 0);
    memset(at<22>(view, 1)->words, 0, sizeof(WFI_LAYER_MASK));
    WFI_ENTITY *d = dimension(view);
    WFI_DISPLAY_WORD w = {9, 3, 0, 0, 0};
    wfi246(d, 0, 0, wfi_pack_display(w));
    *at<18>(view, 2) = 0; // a scale of 0 neither scales nor divides the margin
    ASSERT_EQ(Move_Dim_to_View(d), 0);
    int selector = 0, value = 0, display = 0;
    wfi245(d, &selector, &value, &display);
    EXPECT_EQ(wfi_unpack_display(display).layer, 9);
    EXPECT_NEAR(at<13>(view, 2)->v[1], 20 + 6.35, 1e-12);
    double box[6];
    ASSERT_EQ(Calc_Dim_Box(d, box), 0);
    EXPECT_EQ(box[0], 20);
    EXPECT_EQ(box[1], 0);
}

} // namespace
