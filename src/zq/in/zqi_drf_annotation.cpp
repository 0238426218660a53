// The annotation of a drafting aid or dimension as flat 2D records: lines (209), arcs (210),
// text segments (211 with 6 and 40) with their expression and attribute references evaluated,
// arrows (212) and the annotation box (13).
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "cadapi/draft.h"
#include "cadapi/draft_read.h"
#include "cadapi/drafting.h"
#include "zqi_drafting.h"
#include "zqi_structure.h"

namespace {

// MAX_DECIMALS caps the precision an expression reference can ask for. MAX_REF_NAME bounds the
// names and titles cut out of a reference; a longer one fails the evaluation instead of being
// truncated.
enum { MAX_DECIMALS = 15, MAX_REF_NAME = 132, FONT_TABLE_TYPE = 27 };

// What the text segments of an annotation marked, and the block and text counters.
struct TextState {
    // Raised once per text step in the writing walk, so the first block is 1; it becomes the first
    // of the four words stored with each segment.
    int block = 0;
    int id_shape = 0;
    bool gdt = false;
    int separators = 0;
    int bars = 0;
    // Non-empty substrings found by the counting walk. The writing walk starts with this total, so
    // it knows from its first step whether the annotation has any readable text.
    int counted = 0;
};

bool ends_with(const std::string &s, const char *tail)
{
    // The size test comes first because s.size() - n would wrap around for a string shorter than
    // the tail.
    size_t n = strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool starts_with(const std::string &s, const char *head) { return s.rfind(head, 0) == 0; }

// The text between the first `open` after `from` and the last ">", length-checked.
bool between(const std::string &s, size_t from, char open, std::string *out)
{
    // The closing bracket is the last one in the string, so a name that itself contains ">" stays
    // whole. A `from` of npos finds nothing and gives false.
    size_t a = s.find(open, from), b = s.rfind('>');
    if (a == std::string::npos || b == std::string::npos || b <= a) return false;
    *out = s.substr(a + 1, b - a - 1);
    return !out->empty() && out->size() <= MAX_REF_NAME;
}

// The string value of the attribute of that title on the object.
bool attribute_text(tag_t object, const std::string &title, char *out, size_t size)
{
    QF_ATTR_value_t v;
    memset(&v, 0, sizeof v);
    // A zero object is refused before the call, which lets attribute_reference pass on a lookup
    // that left its tag at 0.
    if (!object || QF_ATTR_read_value(object, title.c_str(), QF_ATTR_string, &v) != 0) return false;
    // A missing string becomes empty text and still counts as success; a long one is cut to fit.
    // The copy has to precede the two frees below.
    snprintf(out, size, "%s", v.value.string ? v.value.string : "");
    QF_free(const_cast<char *>(v.title));
    QF_free(const_cast<char *>(v.value.string));
    return true;
}

// An expression reference "<X...@name>": its text ("<XA@") or its value with the decimals the
// sequence gives.
bool expression_text(const std::string &s, char *out, size_t size)
{
    size_t at = s.find('@');
    std::string name;
    if (at == std::string::npos || !between(s, at, '@', &name)) return false;
    // This form copies the expression's text unchanged, so no decimals are parsed for it.
    if (s.find("<XA@") != std::string::npos) {
        char *text = nullptr;
        if (QF_MODL_ask_exp(name.c_str(), &text) != 0 || !text) return false;
        snprintf(out, size, "%s", text);
        QF_free(text);
        return true;
    }
    size_t x = s.find("<X");
    // What stands between "<X" and "@" is the format. For "<X0.3@len>", x is 0 and at is 5, giving
    // "0.3"; the digits after the dot ask for 3 decimals, and 12.5 prints as "12.500". Without a
    // dot the value is rounded to a whole number.
    std::string format = s.substr(x + 2, at - x - 2);
    size_t dot = format.find('.');
    int decimals = 0;
    if (dot != std::string::npos) decimals = atoi(format.c_str() + dot + 1);
    // A negative precision would make printf ignore it and fall back to six decimals.
    if (decimals < 0) decimals = 0;
    if (decimals > MAX_DECIMALS) decimals = MAX_DECIMALS;
    double value = 0;
    if (QF_MODL_eval_exp(name.c_str(), &value) != 0) return false;
    snprintf(out, size, "%.*f", decimals, value);
    return true;
}

// An attribute reference "<W@title>", "<W!number@title>" or "<Wname@title>".
bool attribute_reference(const std::string &s, char *out, size_t size)
{
    size_t w = s.find("<W");
    size_t at = s.find('@', w);
    std::string title;
    if (at == std::string::npos || !between(s, at, '@', &title)) return false;
    tag_t object = 0;
    // The two marked forms must be tested before the name form, which would otherwise take "!42"
    // in "<W!42@title>" as an object name.
    if (s.compare(w, 3, "<W@") == 0) {
        if (QF_ATTR_ask_part_attribute(&object) != 0) return false;
    } else if (s.compare(w, 3, "<W!") == 0) {
        int number = 0;
        // The scan stops at "@", so "<W!42@title>" yields 42, which is then used directly as the
        // object's tag.
        if (sscanf(s.c_str() + w + 3, "%d", &number) != 1) return false;
        object = number;
    } else {
        std::string name = s.substr(w + 2, at - w - 2);
        if (name.empty() || name.size() > MAX_REF_NAME) return false;
        if (QF_OBJ_cycle_by_name(name.c_str(), &object) != 0) return false;
    }
    return attribute_text(object, title, out, size);
}

// Marks an ID symbol or a GD&T frame from the first text segment type that gives one.
void mark_text_type(int t, TextState *st)
{
    // The first match wins and later types change nothing. Both ranges map to shapes 1 to 10:
    // types 10 and 21 each give 3. Types outside the ranges leave the state open for a later step.
    if (st->id_shape || st->gdt) return;
    if (t >= 8 && t <= 17) st->id_shape = t - 7;
    if (t >= 19 && t <= 28) st->id_shape = t - 18;
    if (t == 18 || t == 29) st->gdt = true;
}

// Counts the separators and bar-making sequences of a kind-3 substring.
void count_sequences(const std::string &s, TextState *st)
{
    if (s == "<&80>" || s == "<&90>") ++st->separators;
    for (const char *bar : {"<A>", "<U>", "<Q!>", "<R!>", "<V!>"})
        if (starts_with(s, bar)) ++st->bars;
}

// One text segment: elements 211, 6 and 40.
int put_text(WFI_ENTITY *record, const QF_DRF_substring_t &sub, const std::string &text,
             const std::string &font, int font_number, const int words[4])
{
    int rc = 0;
    // The segment is filled completely before the appends of 6 and 40 below, because adding
    // elements to a record may move its arrays.
    WFI_TEXT_SEGMENT *t = zqi_append<211>(record, &rc);
    if (!t) return rc;
    memset(t, 0, sizeof *t);
    rc |= wfi901(text.c_str(), &t->text);
    if (!font.empty()) rc |= wfi901(font.c_str(), &t->font);
    t->x = sub.position[0];
    t->y = sub.position[1];
    t->angle = sub.params[5];
    t->slant = sub.params[4];
    t->height = sub.params[0];
    t->width = sub.params[1];
    t->value1 = sub.params[2];
    t->value2 = sub.params[3];
    t->length = sub.length;
    t->font_number = font_number;
    memcpy(t->words, words, 4 * sizeof(int));
    // Each segment adds one element to each of 211, 6 and 40, so equal indexes in the three arrays
    // belong to the same segment.
    if (double *w = zqi_append<6>(record, &rc)) *w = sub.params[1];
    if (int32_t *n = zqi_append<40>(record, &rc)) *n = sub.length;
    return rc;
}

// The text segments of a text step; with `write` clear only counts them.
int text_step(const QF_DRF_ann_step_t &step, WFI_ENTITY *record, bool write, TextState *st)
{
    // Done in both walks and ahead of the substring loop, since the error rule below depends on
    // the marks.
    mark_text_type(step.type, st);
    int font_number = du130_(&step);
    std::string font = write ? zqi_drf_font_name(font_number) : "";
    if (write) ++st->block;
    for (int line = 1; line <= step.count; ++line) {
        int n = 0;
        if (QF_DRF_count_text_substring(&step, line, &n) != 0) continue;
        for (int k = 1; k <= n; ++k) {
            QF_DRF_substring_t sub;
            int rc = QF_DRF_get_text_substring(&step, line, k, &sub);
            if (rc != 0) {
                // A substring that cannot be read is normally skipped. It is fatal only while
                // writing, when the counting walk found no text and no ID symbol or GD&T frame has
                // been marked so far.
                if (write && st->counted == 0 && !st->id_shape && !st->gdt) return rc;
                continue;
            }
            std::string text = sub.text ? sub.text : "";
            if (!text.empty()) {
                if (!write) {
                    ++st->counted;
                } else {
                    char value[256];
                    // When evaluation fails the raw text is kept, so sequences that are not
                    // references, such as "<%...>", are stored as they stand.
                    if (ends_with(text, ">") &&
                        zqi_drf_evaluate_text(text.c_str(), value, sizeof value) == 0)
                        text = value;
                    const int words[4] = {st->block, line, k, step.type};
                    rc = put_text(record, sub, text, font, font_number, words);
                    // Uses the substring as it was read, not the evaluated text.
                    if (sub.kind == 3) count_sequences(sub.text, st);
                    // A symbol named in the text: its strokes follow the lines so far.
                    if (rc == 0 && sub.kind == 3 && starts_with(text, "<%") && ends_with(text, ">"))
                        processTextUDS(0, record, text.c_str(), sub.position, sub.params);
                }
            }
            // Freed before rc is tested, so a failed put_text does not leak the substring.
            QF_free(sub.text);
            if (rc != 0) return rc;
        }
    }
    return 0;
}

// The line, arc or arrow elements of one step.
int geometry_step(const QF_DRF_ann_step_t &step, WFI_ENTITY *record)
{
    int rc = 0;
    for (int i = 1; i <= step.count && rc == 0; ++i) {
        if (step.kind == QF_DRF_ANN_LINES) {
            double ends[6];
            // A segment whose data cannot be asked is skipped; only a failed append ends the loop.
            // The ends are two 3D points, and their z values, ends[2] and ends[5], are dropped.
            if (QF_DRF_ask_ann_line_seg_ends(&step, i, ends) != 0) continue;
            if (WFI_DRAFT_LINE *l = zqi_append<209>(record, &rc))
                *l = WFI_DRAFT_LINE{ends[0], ends[1],           ends[3],
                                    ends[4], es2612_(&step, i), (int16_t)step.type};
        } else if (step.kind == QF_DRF_ANN_ARCS) {
            // Only the angles are asked per segment; the centre and step.value come from the step,
            // so all its arcs share them.
            double angles[2];
            if (QF_DRF_ask_ann_arc_seg_angles(&step, i, angles) != 0) continue;
            if (WFI_DRAFT_ARC *a = zqi_append<210>(record, &rc))
                *a = WFI_DRAFT_ARC{step.point[0], step.point[1], step.value,
                                   angles[0],     angles[1],     es2612_(&step, i)};
        } else if (step.kind == QF_DRF_ANN_ARROWS) {
            if (WFI_DRAFT_ARROW *a = zqi_append<212>(record, &rc))
                *a = WFI_DRAFT_ARROW{step.point[0], step.point[1], step.value, es2612_(&step, i),
                                     (int16_t)step.type};
        }
    }
    return rc;
}

// One walk over the annotation: counting (write clear) or writing.
int walk(WFI_ENTITY *record, bool write, TextState *st)
{
    QF_DRF_ann_step_t step;
    // The step starts zeroed and the same struct goes back into each ask call, so it must not be
    // reset inside the loop. The helpers take it as const. A kind of 0 marks the end.
    memset(&step, 0, sizeof step);
    for (;;) {
        if (int rc = QF_DRF_ask_ann_data(&step)) return rc;
        if (step.kind == 0) return 0;
        int rc = 0;
        if (step.kind == QF_DRF_ANN_TEXT)
            rc = text_step(step, record, write, st);
        else if (write)
            rc = geometry_step(step, record);
        if (rc != 0) return rc;
    }
}

} // namespace

std::string zqi_drf_font_name(int font)
{
    // Takes the first font table found in the work part. Any failure gives an empty name, and
    // put_text then leaves the font field zeroed.
    tag_t table = 0;
    if (QF_OBJ_cycle_objs_in_part(QF_ASSEM_ask_work_part(), FONT_TABLE_TYPE, &table) != 0 || !table)
        return "";
    char *name = nullptr;
    if (QF_ZQFONT_ask_font_name(table, font, &name) != 0 || !name) return "";
    std::string s = name;
    QF_free(name);
    // The cast to unsigned char matters because toupper is undefined for negative char values.
    for (char &c : s) c = (char)toupper((unsigned char)c);
    return s;
}

// Returns 0 when the reference was evaluated and 1 otherwise, leaving `out` untouched in that
// case. Null text counts as empty and is refused. "<X" is looked for first, so text holding both
// kinds is treated as an expression.
int zqi_drf_evaluate_text(const char *text, char *out, size_t size)
{
    std::string s = text ? text : "";
    if (!ends_with(s, ">") || size == 0) return 1;
    bool done = false;
    if (s.find("<X") != std::string::npos)
        done = expression_text(s, out, size);
    else if (s.find("<W") != std::string::npos)
        done = attribute_reference(s, out, size);
    return done ? 0 : 1;
}

extern "C" {

int getBounds(ZQI_DRF_ARGS a)
{
    double lower[3], upper[3];
    int status = 1;
    qf5575_(&a.object, lower, upper, &status);
    // An object without bounds is not an error: it simply gets no box.
    if (status != 0) return 0;
    int rc = 0;
    if (WFI_BOX *b = zqi_append<13>(a.record, &rc)) {
        memset(b, 0, sizeof *b);
        // The order is x range, then y range: corners (1, 2) and (5, 8) are stored as 1, 5, 2, 8.
        // The z values are not used.
        b->v[0] = lower[0];
        b->v[1] = upper[0];
        b->v[2] = lower[1];
        b->v[3] = upper[1];
    }
    return rc;
}

int zqif557X(ZQI_DRF_ARGS a)
{
    if (int rc = QF_DRF_set_draft_common(a.object)) return rc;
    // Two states keep the walks apart. The counting walk adds nothing to the record, and only its
    // text total is carried over, so blocks number from 1 and the marks are found afresh while
    // writing. The box comes last, once both walks have succeeded.
    TextState counting, writing;
    if (int rc = walk(a.record, false, &counting)) return rc;
    writing.counted = counting.counted;
    if (int rc = walk(a.record, true, &writing)) return rc;
    return getBounds(a);
}

} // extern "C"
