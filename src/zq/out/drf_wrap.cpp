// Record 251: a note whose text holds paragraph marks ("\P"), laid out in lines that are filled
// word by word up to a wrap width measured with the CAD system's own text extent.
#include <string.h>

#include "bld_creators.h"
#include "bld_prefs.h"
#include "cadapi/draft.h"
#include "cadapi/qf.h"
#include "drf_common.h"
#include "drf_notes.h"
#include "wfi.h"

namespace {

// Paragraphs of a text split at each "\P"; a mark at the very end adds no empty paragraph.
std::vector<std::string> paragraphs(const std::string &text)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t mark = text.find("\\P", start);
        if (mark == std::string::npos) {
            if (start < text.size() || out.empty()) out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, mark - start));
        start = mark + 2;
    }
    return out;
}

// Width of a one-line note of the text at the position: a temporary note measured and deleted.
double measured_width(const std::string &line, const double position[3])
{
    std::vector<char> slot = drf_slots({line});
    tag_t note = 0;
    if (uc5540(1, slot.data(), position, &note) != 0 || !note) return 0;
    double lower[3], upper[3];
    int status = 0;
    qf5575_(&note, lower, upper, &status);
    QF_OBJ_delete_object(note);
    return status == 0 ? upper[0] - lower[0] : 0;
}

// The lines of the paragraphs filled greedily to the wrap width.
std::vector<std::string> wrapped(const std::vector<std::string> &paras, double width,
                                 const double position[3])
{
    std::vector<std::string> lines;
    bool first_word = true;
    for (const std::string &para : paras) {
        std::string line;
        size_t i = 0;
        while (i <= para.size()) {
            size_t blank = para.find(' ', i);
            if (blank == std::string::npos) blank = para.size();
            std::string word = para.substr(i, blank - i);
            i = blank + 1;
            if (word.empty()) continue;
            std::string candidate = (line + word + " ").substr(0, QF_DRF_TEXT_LEN);
            if (first_word || measured_width(candidate, position) <= width) {
                line = candidate;
            } else {
                lines.push_back(line);
                line = (word + " ").substr(0, QF_DRF_TEXT_LEN);
            }
            first_word = false;
        }
        lines.push_back(line);
    }
    return lines;
}

// Sets the record's preferences with descriptor 214 element 2 holding value.
void set_preferences_with(WFI_ENTITY *record, WFI_REAL_PREFERENCE *element, double value)
{
    double kept = element->value;
    element->value = value;
    int ints[100], ints2[10];
    double reals[70], reals2[5];
    char radius[8] = "      ", diameter[8] = "      ";
    om2005(record, ints, reals, radius, diameter, ints2, reals2);
    element->value = kept;
}

} // namespace

extern "C" int zqo0251(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_TEXT_REF *text = nullptr;
    WFI_XYZ *p = nullptr;
    double *width = nullptr;
    WFI_REAL_PREFERENCE *size = nullptr;
    if (wfi_element<201>(record, 1, &text) != 0 || !text || !text->text ||
        wfi_element<1>(record, 1, &p) != 0 || !p || wfi_element<6>(record, 1, &width) != 0 ||
        !width || wfi_element<214>(record, 2, &size) != 0 || !size)
        return 0;
    double position[3] = {p->x, p->y, p->z};
    // Measuring happens with the size preference at 0 (the CAD system's default size).
    set_preferences_with(record, size, 0.0);
    std::vector<std::string> paras = paragraphs(text->text);
    std::vector<std::string> lines;
    if (*width == 0) {
        for (const std::string &para : paras) lines.push_back(para.substr(0, QF_DRF_TEXT_LEN));
    } else {
        lines = wrapped(paras, *width, position);
    }
    set_preferences_with(record, size, size->value);
    int16_t *flag = nullptr;
    int f = (wfi_element<38>(record, 2, &flag) == 0 && flag) ? *flag : 0;
    double reference = *width;
    WFI_REAL_PREFERENCE *fallback = nullptr;
    const double *v = &reference;
    if (reference <= 0)
        v = (wfi_element<214>(record, 4, &fallback) == 0 && fallback) ? &fallback->value : nullptr;
    int saved = 0, temp = 0;
    zqo0450a(record, 0, &saved, &temp);
    drf_make_note(record, lines, position, f, v, tag);
    int status = zqo0450b(saved, temp);
    if (*tag) zqo0600a(tag);
    return status;
}
