// Drafting aids of record 250 (notes, labels, ID symbols, user text, draft aids of parts) and the
// finishing steps every note shares: text limits, character width preference, vertical shift
// and the record's size preference.
#include <math.h>
#include <string.h>

#include "bld_creators.h"
#include "bld_dispatch.h"
#include "bld_records.h"
#include "cadapi/draft.h"
#include "cadapi/qf.h"
#include "drf_common.h"
#include "drf_notes.h"
#include "wfi.h"
#include "xlfui_message.h"

namespace {

// Values of the record's first descriptor-8 word. A kind not listed here builds nothing.
enum { KIND_NOTE = 1, KIND_LABEL = 2, KIND_ID_SYMBOL = 3, KIND_USER_TEXT = 4, KIND_PARTS = 7 };

// Six characters of a text, blank-filled; six blanks for none.
std::string six(const char *text)
{
    // strnlen reads at most six characters, so a longer text is cut; "AB" becomes "AB" and four
    // blanks.
    std::string s = text ? std::string(text, strnlen(text, 6)) : "";
    s.resize(6, ' ');
    return s;
}

// A null line becomes an empty one, so the result has as many lines as count says.
std::vector<std::string> texts_of(char **lines, int count)
{
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) v.push_back(lines[i] ? lines[i] : "");
    return v;
}

} // namespace

// Hands the lines on as they are; the limits on length and number are applied beforehand by
// drf_make_note. A failed creation shows only as *tag 0, as in the three calls below.
extern "C" int zqof5540(char **lines, int count, const double position[3], int *tag, int flag)
{
    *tag = 0;
    tag_t note = 0;
    if (QF_DRF_create_note(count, lines, position, flag, &note) == 0) *tag = note;
    return 0;
}

extern "C" int zqof5541(char **lines, int count, const double position[3], int g1, int target,
                        const double second[3], int *tag)
{
    *tag = 0;
    // The slots must stay in a variable until uc5541 returns, since it is given a pointer into
    // them.
    std::vector<char> slots = drf_slots(texts_of(lines, count));
    tag_t label = 0;
    if (uc5541(count, slots.data(), position, (int16_t)g1, (tag_t)target, second, &label) == 0)
        *tag = label;
    return 0;
}

extern "C" int zqof5542(int symbol_type, const char *upper, const char *lower,
                        const double position[3], int g2, int g1, int target,
                        const double second[3], int *tag)
{
    *tag = 0;
    tag_t symbol = 0;
    // The temporary strings live until the whole call has ended, so their c_str() pointers stay
    // valid for it. For g2 and g1, 1 stays 1 and any other value becomes 2.
    if (QF_DRF_create_id_symbol(symbol_type, six(upper).c_str(), six(lower).c_str(), position,
                                g2 == 1 ? 1 : 2, g1 == 1 ? 1 : 2, (tag_t)target, second,
                                &symbol) == 0)
        *tag = symbol;
    return 0;
}

extern "C" int zqof5543(char **lines, int count, const double position[3], int g2, int g1,
                        int target, const double second[3], int g3, int *tag)
{
    *tag = 0;
    std::vector<char> slots = drf_slots(texts_of(lines, count));
    tag_t text = 0;
    if (uc5543(count, slots.data(), position, (int16_t)g2, (int16_t)g1, (tag_t)target, second,
               (int16_t)g3, &text) == 0)
        *tag = text;
    return 0;
}

// Creates a note from the lines that fit, then adjusts it in place: width factor for flag 0,
// downward shift for flag 1, and the record's text size. Returns 0 in all cases; *tag tells
// whether a note exists.
int drf_make_note(WFI_ENTITY *record, const std::vector<std::string> &lines,
                  const double position[3], int flag, const double *reference, int *tag)
{
    *tag = 0;
    // The pointers borrow the text of lines, and further down of fit, so neither list may change
    // while they are in use.
    std::vector<char *> ptrs;
    for (const std::string &l : lines) ptrs.push_back(const_cast<char *>(l.c_str()));
    bool cut = false;
    std::vector<std::string> fit = drf_note_lines(ptrs.data(), (int)ptrs.size(), &cut);
    if (cut) xlfui_processMessage(DRF_MSG_NOTE_TOO_LONG, 0);
    std::vector<char *> fitted;
    for (const std::string &l : fit) fitted.push_back(const_cast<char *>(l.c_str()));
    zqof5540(fitted.data(), (int)fitted.size(), position, tag, flag);
    if (!*tag) return 0;

    tag_t note = (tag_t)*tag;
    QF_DRF_text_info_t info;
    int ints[100];
    double reals[70];
    char radius[8] = "", diameter[8] = "";
    // Without the text's measures nothing can be adjusted; the note stays as created and its tag
    // is still returned.
    if (QF_DRF_ask_draft_aid_text_info(note, &info) != 0) return 0;
    QF_DRF_ask_object_preferences(note, ints, reals, radius, diameter);
    double s = info.size, h = info.height;
    if (s != 0 && flag == 0 && reference) {
        // The text's width factor makes the note as wide as the reference value.
        double v = *reference;
        // A positive reference is a target width: 50 for a text 40 wide gives 1.25. A negative one
        // is the factor itself with its sign turned: -0.8 gives 0.8. A reference of 0, or a text
        // of almost no width, gives 1.
        double factor = v > 0 ? (fabs(s) < 1e-8 ? 1.0 : v / s) : -v;
        reals[45] = factor == 0 ? 1.0 : factor;
    }
    if (flag == 1) {
        double origin[3];
        // The note moves down by its text height: an origin at y = 20 with height 5 goes to 15. If
        // the origin cannot be read, the note stays where it is.
        if (qf5552_(&note, origin) == 1 && info.n_lines > 0) {
            origin[1] -= h;
            qf5553_(&note, origin);
        }
    }
    // info is not to be read after this; its size and height were copied to s and h before.
    QF_DRF_free_text_info(&info);
    WFI_REAL_PREFERENCE *size = nullptr;
    // The element counts as a text size only when its preference number is 4.
    if (wfi_element<214>(record, 2, &size) == 0 && size && size->number == 4) {
        ints[9] = 4;
        reals[3] = size->value;
    }
    // Width factor and size are both gathered in the arrays first and written with this one call.
    QF_DRF_set_object_preferences(note, ints, reals, radius, diameter);
    return 0;
}

// Reads the kind, then whatever that kind needs, and calls its creator between setting and
// restoring the temporary WCS. Draft aids of parts skip the common reading, because zqof5560 takes
// its elements from the record itself.
extern "C" int zqo0250(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    int32_t *word = nullptr;
    if (wfi_element<8>(record, 1, &word) != 0 || !word) return 0;
    int kind = *word;
    int g[3] = {0, 0, 0};
    double position[3] = {0, 0, 0}, second[3] = {0, 0, 0};
    int target = 0, status = 0;
    std::vector<char *> lines;
    if (kind != KIND_PARTS) {
        // Elements 2 to 4 fill g[0] to g[2], cut to 16 bits; a missing one stays 0.
        for (int i = 0; i < 3; ++i)
            if (wfi_element<8>(record, i + 2, &word) == 0 && word) g[i] = (int16_t)*word;
        WFI_XYZ *p = nullptr;
        if (wfi_element<1>(record, 1, &p) == 0 && p) memcpy(position, p, sizeof position);
        if (wfi_element<1>(record, 2, &p) == 0 && p) memcpy(second, p, sizeof second);
        // The leader target is built before the temporary WCS is set, so that it is made in
        // the part's own WCS; a target whose creation failed is no target.
        WFI_ENTITY_REF *ref = nullptr;
        if (wfi_element<111>(record, 1, &ref) == 0 && ref && ref->entity) {
            status = om2000(ref->entity, &target);
            if (!drf_is_cad_tag(target)) target = 0;
        }
        // The list holds the record's own text pointers, not copies, and some may be null;
        // texts_of and six turn those into blank text.
        bld_each_element<201>(record, [&](const WFI_TEXT_REF &t) { lines.push_back(t.text); });
        // Leaving here is possible because the temporary WCS has not been set yet.
        if (lines.empty()) return status;
    }
    int saved = 0, temp = 0;
    zqo0450a(record, 0, &saved, &temp);
    switch (kind) {
        case KIND_NOTE: {
            int16_t *flag = nullptr;
            int f = (wfi_element<38>(record, 1, &flag) == 0 && flag) ? *flag : 0;
            WFI_REAL_PREFERENCE *ref = nullptr;
            const double *v =
                (wfi_element<214>(record, 4, &ref) == 0 && ref) ? &ref->value : nullptr;
            status |= drf_make_note(record, texts_of(lines.data(), (int)lines.size()), position, f,
                                    v, tag);
            break;
        }
        case KIND_LABEL:
            status |=
                zqof5541(lines.data(), (int)lines.size(), position, g[0], target, second, tag);
            break;
        case KIND_ID_SYMBOL:
            // lines[0] exists, since an empty list has returned above. The second line is the
            // lower text, and lines after it are not used.
            status |= zqof5542(g[2], lines[0], lines.size() > 1 ? lines[1] : nullptr, position,
                               g[1], g[0], target, second, tag);
            break;
        case KIND_USER_TEXT:
            status |= zqof5543(lines.data(), (int)lines.size(), position, g[1], g[0], target,
                               second, g[2], tag);
            break;
        case KIND_PARTS: status |= zqof5560(record, 2, tag); break;
        default: break;
    }
    status |= zqo0450b(saved, temp);
    if (*tag) zqo0600a(tag);
    return status;
}
