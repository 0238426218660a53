// Texts of drafting objects with expression and attribute references evaluated, and the strokes
// and transforms of user-defined symbols.
#include <gtest/gtest.h>

#include <math.h>

#include <cmath>
#include <string.h>

#include <string>
#include <vector>

#include "cadapi/draft.h"
#include "cadapi/draft_read.h"
#include "drf_common.h"
#include "drafting_support.h"
#include "wfi.h"
#include "zqi_drafting.h"
#include "zqi_entity.h"
#include "zqi_masks.h"

using namespace readertest;
using draftingtest::count;

namespace {

// Seeds the work part with an expression, a part attribute and a named point that carries its own
// attribute, so that references in texts have something to resolve to. The tests either hand a
// string straight to the evaluator or create an object, read it back through im2000 and check the
// elements on its record.
class DraftingText : public draftingtest::DraftingTest {
protected:
    void SetUp() override
    {
        DraftingTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function; without this check
        // the setup would go on after a failed start.
        if (HasFatalFailure()) return;
        ASSERT_EQ(QF_MODL_create_exp("len=3.14159"), 0);
        tag_t attributes = 0;
        ASSERT_EQ(QF_ATTR_ask_part_attribute(&attributes), 0);
        QF_ATTR_value_t v;
        v.type = QF_ATTR_string;
        v.title = "MATERIAL";
        v.value.string = "STEEL";
        ASSERT_EQ(QF_ATTR_assign(attributes, v), 0);
        named = point(1, 2, 3);
        ASSERT_EQ(QF_OBJ_set_name(named, "PIN"), 0);
        v.title = "FINISH";
        v.value.string = "POLISHED";
        ASSERT_EQ(QF_ATTR_assign(named, v), 0);
    }

    // A non-zero result gives the input back. The case with 200 letters relies on this: its 204
    // characters cannot fit into the 64 byte buffer, so the expected text can only come from this
    // return.
    std::string evaluated(const std::string &text)
    {
        char out[64];
        memset(out, 0, sizeof out);
        if (zqi_drf_evaluate_text(text.c_str(), out, sizeof out) != 0) return text;
        return out;
    }

    // A one-line note at the origin, read.
    WFI_ENTITY *read_note(const char *text)
    {
        char *lines[] = {const_cast<char *>(text)};
        const double p[3] = {0, 0, 0};
        int t = 0;
        zqof5540(lines, 1, p, &t, 0);
        // Expectations instead of assertions, because a fatal assertion cannot be used in a
        // function that returns a value. Callers must check the record for null themselves.
        EXPECT_NE(t, 0);
        WFI_ENTITY *e = nullptr;
        EXPECT_EQ(im2000(t, WFI_PART_EXPORT, &e), 0);
        return e;
    }

    tag_t named = 0;
};

TEST_F(DraftingText, ReferencesInTextsBecomeTheirValues)
{
    // The tag is known only at run time, so the reference that names the point by number is put
    // together here.
    const std::string by_number = "<W!" + std::to_string(named) + "@FINISH>";
    // The digits after the point set the decimals, with rounding: 3.14159 gives 3.14 for 2 and
    // 3.142 for 3. References that cannot be resolved are expected back unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"<X0.2@len>", "3.14"},
        {"<X.3@len>", "3.142"},
        {"<X0.0@len>", "3"},
        {"<XA@len>", "len=3.14159"},
        {"<X0.99@len>", "3.141590000000000"}, // decimals are bounded
        {"<X0.2@unknown>", "<X0.2@unknown>"},
        {"<W@MATERIAL>", "STEEL"},
        {"<W@COLOUR>", "<W@COLOUR>"}, // a title the part does not have stays
        {by_number, "POLISHED"},
        {"<WPIN@FINISH>", "POLISHED"},
        {"<WNONE@FINISH>", "<WNONE@FINISH>"},
        {"plain", "plain"},
        {"<W@" + std::string(200, 'A') + ">", "<W@" + std::string(200, 'A') + ">"},
    };
    for (const auto &c : cases) EXPECT_EQ(evaluated(c.first), c.second) << c.first;
}

TEST_F(DraftingText, ANoteWithAReferenceIsReadWithItsValue)
{
    WFI_ENTITY *e = read_note("L=<X0.2@len> MM");
    ASSERT_NE(e, nullptr);
    // The reference splits the line: the text before it, its value and the text after it are
    // separate segments.
    ASSERT_EQ(count(e, 211), 3);
    std::vector<std::string> texts;
    for (int i = 1; i <= 3; ++i) {
        WFI_TEXT_SEGMENT *s = nullptr;
        ASSERT_EQ(wfi_element<211>(e, i, &s), 0);
        texts.push_back(s->text);
        EXPECT_EQ(s->words[2], i); // substring number
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"L=", "3.14", " MM"}));
    // The record keeps the object's own text for the creators.
    WFI_TEXT_REF *own = nullptr;
    ASSERT_EQ(wfi_element<201>(e, 1, &own), 0);
    EXPECT_STREQ(own->text, "L=<X0.2@len> MM");
}

TEST_F(DraftingText, SymbolsNamedInTextAreDrawnAfterTheLines)
{
    struct Case {
        const char *text;
        int segments, strokes;
    };
    // A known name gives its strokes, even in lower case; an unknown or overlong one leaves a
    // single segment and no strokes.
    const Case cases[] = {{"A<%square>B", 3, 4}, {"<%NOPE>", 1, 0}, {"<%WAYTOOLONGNAME>", 1, 0}};
    for (const Case &c : cases) {
        WFI_ENTITY *e = read_note(c.text);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(count(e, 211), c.segments) << c.text;
        ASSERT_EQ(count(e, 209), c.strokes) << c.text;
        for (int i = 1; i <= c.strokes; ++i) {
            WFI_DRAFT_LINE *l = nullptr;
            ASSERT_EQ(wfi_element<209>(e, i, &l), 0);
            EXPECT_EQ(l->kind, 15) << c.text;
        }
    }
}

TEST_F(DraftingText, StandAloneSymbolsAreStrokesPlacedFlippedOrMirrored)
{
    struct Case {
        const char *what;
        int flags;
        double x1, y1, x2, y2; // the first stroke line
    };
    // The symbol is 4 long. Plain, its first stroke runs from the origin at x = 10 to 14;
    // mirrored, from the direction point at x = 20 back to 16. Flag value 2 mirrors and 1 flips;
    // the flip does not move this stroke, because it lies on the line y = 10 itself.
    const Case cases[] = {
        {"plain", 0, 10, 10, 14, 10},
        {"mirrored: drawn from the direction point back", 2, 20, 10, 16, 10},
        {"mirrored and flipped, then mirrored through the origin's line", 3, 20, 10, 16, 10},
    };
    for (const Case &c : cases) {
        const double origin[3] = {10, 10, 0}, direction[3] = {20, 10, 0};
        tag_t s = 0;
        ASSERT_EQ(QF_DRF_create_symbol("SQUARE", origin, direction, c.flags, 0, 4, 2, &s), 0);
        WFI_ENTITY *e = nullptr;
        ASSERT_EQ(im2000(s, WFI_PART_EXPORT, &e), 0) << c.what;
        ASSERT_NE(e, nullptr);
        int32_t *subtype = nullptr;
        ASSERT_EQ(wfi_element<8>(e, 1, &subtype), 0);
        EXPECT_EQ(*subtype, 10);
        ASSERT_EQ(count(e, 209), 4) << c.what;
        EXPECT_EQ(count(e, 211), 0) << c.what;
        WFI_DRAFT_LINE *l = nullptr;
        ASSERT_EQ(wfi_element<209>(e, 1, &l), 0);
        EXPECT_NEAR(l->x1, c.x1, 1e-9) << c.what;
        EXPECT_NEAR(l->y1, c.y1, 1e-9) << c.what;
        EXPECT_NEAR(l->x2, c.x2, 1e-9) << c.what;
        EXPECT_NEAR(l->y2, c.y2, 1e-9) << c.what;
        EXPECT_EQ(l->kind, 15);
        EXPECT_EQ(count(e, 13), 1) << c.what;
    }
    WFI_ENTITY *record = nullptr;
    ASSERT_EQ(wfi200(250, &record), 0);
    EXPECT_EQ(zqif518X(2, 0, record), -1);
}

TEST_F(DraftingText, SymbolsEmbeddedInLinesAndArcsFollowThem)
{
    draftingtest::PartsAid pa;
    pa.lines.n = 1;
    const double l[4] = {0, 0, 10, 0};
    memcpy(pa.lines.lines[0], l, sizeof l);
    pa.lines.segments[0] = 1;
    pa.arcs.n = 1;
    const double a[5] = {0, 0, 5, 5.5, 0.5}; // runs through angle 0
    memcpy(pa.arcs.arcs[0], a, sizeof a);
    tag_t aid = pa.make();
    ASSERT_NE(aid, 0);
    // The second argument chooses lines (1) or arcs (2), and 50 places the symbol half way, at x =
    // 5 on this line from 0 to 10.
    ASSERT_EQ(QF_DRF_embed_symbol(aid, 1, 1, "SQUARE", 50, 0, 2, 2), 0);
    ASSERT_EQ(QF_DRF_embed_symbol(aid, 2, 1, "CROSS", 50, 0, 2, 2), 0);
    // Half its length reaches the radius: left out, never drawn at NaN.
    ASSERT_EQ(QF_DRF_embed_symbol(aid, 2, 1, "SQUARE", 10, 0, 10, 2), 0);
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(im2000(aid, WFI_PART_EXPORT, &e), 0);
    ASSERT_NE(e, nullptr);
    // The oversized square would bring four more lines, so a total of 7 also shows that it was
    // left out.
    ASSERT_EQ(count(e, 209), 1 + 4 + 2); // the line, a square on it, a cross on the arc
    WFI_DRAFT_LINE *first = nullptr, *cross = nullptr;
    ASSERT_EQ(wfi_element<209>(e, 2, &first), 0);
    // The square's anchor (its grid origin) sits half way along the line.
    EXPECT_NEAR(first->x1, 5, 1e-9);
    EXPECT_NEAR(first->y1, 0, 1e-9);
    EXPECT_EQ(first->kind, 15);
    // Element 1 is the line itself and 2 to 5 are the square, so the cross begins at 6.
    ASSERT_EQ(wfi_element<209>(e, 6, &cross), 0);
    // The arc ends at a smaller angle than it starts, so a full turn is added: the sweep is about
    // 1.283 and its middle 6.142. Without the turn the middle would be 3.0, on the far side of the
    // circle.
    double mid = 5.5 + 0.5 * (0.5 + 2 * M_PI - 5.5);
    double ux = cos(mid), uy = sin(mid);
    // The cross starts on the arc at the middle of its sweep through angle 0, not at 3 o'clock
    // of a backwards sweep; its first stroke runs from its lower left corner.
    EXPECT_TRUE(std::isfinite(cross->x1) && std::isfinite(cross->y1));
    EXPECT_NEAR(cross->x1 * uy - cross->y1 * ux, 0, 1.0); // close to the radius through mid
    // The check above also holds on the opposite side of the centre. The distance along the radius
    // is negative there, so this one tells the two apart.
    EXPECT_GT(cross->x1 * ux + cross->y1 * uy, 3.0);
}

// Stroke words: x grid in bits 7 to 13, y grid in bits 0 to 6, bit 15 a move.
int32_t word(int x, int y, bool move = false) { return (x << 7) | y | (move ? 0x8000 : 0); }

// x, y and z hold the images of the three axes and t the shift, so a point p goes to p[0] * x +
// p[1] * y + p[2] * z + t.
const ZQI_XFORM identity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

// Works on a bare record instead of a drafting object, so that stroke words and transforms can be
// checked directly.
class Strokes : public zqtest::SessionTest {
protected:
    void SetUp() override
    {
        zqtest::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(wfi200(250, &record), 0);
    }
    int lines() { return count(record, 209); }
    WFI_ENTITY *record = nullptr;
};

TEST_F(Strokes, DrawStrokesBecomeLinesOfKind15)
{
    struct Case {
        const char *what;
        std::vector<int32_t> strokes;
        int lines;
    };
    std::vector<int32_t> many(1 + 2000);
    many[0] = 2000;
    // Neighbouring points differ, so each stroke after the first would draw. The limit of 1024
    // strokes leaves 1023 lines, as the first only sets the start.
    for (int i = 1; i <= 2000; ++i) many[i] = word(i % 2 ? 10 : 20, 5);
    const Case cases[] = {
        {"move then two draws", {3, word(0, 0, true), word(10, 0), word(10, 10)}, 2},
        {"a first stroke never draws", {2, word(5, 5), word(5, 6, true)}, 0},
        {"a draw onto the same point writes nothing",
         {3, word(1, 1, true), word(1, 1), word(2, 1)},
         1},
        {"at most 1024 strokes", many, 1023},
    };
    for (const Case &c : cases) {
        // A record of its own for each case, so that the count holds this case's lines only.
        ASSERT_EQ(wfi200(250, &record), 0);
        ASSERT_EQ(createStrokeData(c.strokes.data(), 127, 127, &identity, record), 0) << c.what;
        EXPECT_EQ(lines(), c.lines) << c.what;
    }
    ASSERT_EQ(wfi200(250, &record), 0);
    const std::vector<int32_t> s = {2, word(0, 0, true), word(127, 0)};
    ASSERT_EQ(createStrokeData(s.data(), 2.0, 1.0, &identity, record), 0);
    WFI_DRAFT_LINE *l = nullptr;
    ASSERT_EQ(wfi_element<209>(record, 1, &l), 0);
    EXPECT_EQ(l->kind, 15);
    // A grid value maps to (grid - 0.5) / 127 times the size: for size 2, 0 gives about -0.0079
    // and 127 about 1.992.
    EXPECT_NEAR(l->x1, -0.5 / 127 * 2, 1e-12);
    EXPECT_NEAR(l->x2, 126.5 / 127 * 2, 1e-12);
    EXPECT_NEAR(l->y1, -0.5 / 127, 1e-12);
}

TEST_F(Strokes, TransformsPlaceMirrorAndRefuseDegenerateAnchors)
{
    // The anchor lands on A, the x axis runs towards B.
    const double a[3] = {10, 5, 0}, b[3] = {10, 15, 0};
    ZQI_XFORM m;
    getUDSxform(word(20, 30), a, b, 0, 0, 4, 2, &m);
    double s0[3];
    zqi_stroke_point(word(20, 30), 4, 2, s0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(s0[0] * m.x[i] + s0[1] * m.y[i] + s0[2] * m.z[i] + m.t[i], a[i], 1e-12);
    // B lies straight above A, so the x axis turns to (0, 1) and the y axis to (-1, 0).
    EXPECT_NEAR(m.x[1], 1, 1e-12);
    EXPECT_NEAR(m.y[0], -1, 1e-12);
    getUDSxform(word(0, 0), a, b, 1, 0, 4, 2, &m);
    EXPECT_EQ(m.z[2], -1);

    // Mirror through the x axis: (1, 1) goes to (1, -1).
    const double origin[3] = {0, 0, 0};
    getMirrorXform(origin, 0, &m);
    EXPECT_NEAR(m.x[0] + m.y[0] + m.t[0], 1, 1e-12);
    EXPECT_NEAR(m.x[1] + m.y[1] + m.t[1], -1, 1e-12);

    // Anchors on one vertical give no transform instead of NaN.
    const double pos[3] = {1, 2, 0}, params[6] = {3.5, 3.5, 5, 0, 0, 0};
    ZQI_XFORM untouched = identity;
    EXPECT_EQ(getUDSxformTXT(pos, params, word(10, 0), word(10, 50), &untouched), -1);
    // A refused call must leave the caller's transform as it was.
    EXPECT_EQ(untouched.x[0], 1);
    EXPECT_EQ(getUDSxformTXT(pos, params, word(0, 0), word(127, 0), &untouched), 0);
    EXPECT_NEAR(untouched.x[0], 1, 1e-12);
    EXPECT_NEAR(untouched.y[1], 5, 1e-12);
    EXPECT_EQ(untouched.t[1], 2);
}

} // namespace
