// The printed width of the CAD system's drafting texts, with their control sequences in angle
// brackets, so that a text can be fitted into a box. Widths follow the display part's font
// table (cvt_fonts.cpp): a character is as wide as the size, and characters stand one character
// width apart. Every scan stops at the text's end, whatever sequence it is in.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "wfi.h"
#include "xlf_cvt.h"

namespace {

const double kTiny = 0.00001;

// The character width factor of a font number through the part-font map (0 without a font).
double width_factor(int font)
{
    const cvt_font *f = cv0270_font(cv0270_part_font(font));
    return f ? f->width_factor : 0.0;
}

// The font's height and character values through the part-font map (height 0 without a font).
const cvt_font *font_of(int font) { return cv0270_font(cv0270_part_font(font)); }

// A character value divided by the font's height, 0 for a font without height.
double per_height(int font, int value)
{
    const cvt_font *f = font_of(font);
    if (!f || f->height == 0) return 0.0;
    return (double)value / f->height;
}

// The number at the start of a sequence's content, or fallback when there is none or it is
// below the tiny value.
double number_in(const char *content, int length, double fallback)
{
    std::string s(content, (size_t)length);
    char *end = nullptr;
    double v = strtod(s.c_str(), &end);
    if (end == s.c_str() || v < kTiny) return fallback;
    return v;
}

// The end of the sequence whose content starts at p (the matching ">", nested sequences
// skipped), or the text's end.
const char *sequence_end(const char *p)
{
    int depth = 0;
    for (; *p; ++p) {
        if (*p == '<') ++depth;
        if (*p == '>') {
            if (depth == 0) return p;
            --depth;
        }
    }
    return p;
}

// The state of one width estimation.
struct Measure {
    int base_font;
    int font;
    double base_size;
    double size;
    double spacing;
    double cw;
    bool half = false;
    double width = 0;
    int count = 0;
};

void plain(Measure &m)
{
    if (m.width > 0) m.width += m.cw;
    m.width += m.size;
    ++m.count;
}

// One sequence: its letter and content.
void sequence(Measure &m, char letter, const char *content, int length)
{
    switch (letter) {
        case 'O':
            m.width += m.size * m.spacing + m.cw;
            ++m.count;
            break;
        case '&':
            m.width += m.size * m.spacing + m.cw;
            if (length >= 2 && content[0] == '1' && content[1] == '5')
                m.width += 0.55 * m.size * m.spacing;
            ++m.count;
            break;
        case '+': {
            const cvt_font *f = font_of(m.font);
            m.width += m.size * per_height(m.font, f ? f->chars[0] : 0);
            ++m.count;
            break;
        }
        case 'B': {
            double n = number_in(content, length, 1.0);
            const cvt_font *f = font_of(m.font);
            m.width += n * (m.size * per_height(m.font, f ? f->chars[32] : 0) + m.size * m.cw);
            break;
        }
        case 'C': m.size = m.base_size * number_in(content, length, 1.0); break;
        case 'E':
        case 'M':
        case 'P':
        case 'S':
            m.width += ((m.spacing - 1) / 2 + 0.7 * m.spacing) * m.size + m.cw;
            ++m.count;
            break;
        case 'F': {
            double n = number_in(content, length, 0.0);
            if (n >= 1 && n <= (double)CVT_MAX_FONTS && n == floor(n)) {
                m.font = (int)n;
            } else {
                m.font = m.base_font;
                m.cw = m.size * width_factor(m.font);
            }
            break;
        }
        case 'G': {
            double factor = width_factor(m.font);
            std::string s(content, (size_t)length);
            char *end = nullptr;
            double n = strtod(s.c_str(), &end);
            if (end == s.c_str()) {
                m.cw = m.size * factor;
            } else {
                double g = n * factor;
                m.cw = (g < kTiny ? factor : g) * m.size;
            }
            break;
        }
        case 'H':
        case 'L':
            m.half = !m.half;
            m.size = m.half ? m.size / 2 : m.size * 2;
            break;
        case 'Q':
        case 'R':
        case 'V':
            cv0250d(letter, content, length, m.font, m.size, m.spacing, m.cw, &m.width, &m.count);
            break;
        case 'T':
            cv0250e(content, length, m.font, m.size, m.spacing, m.cw, &m.width, &m.count);
            break;
        default: break;
    }
}

// Splits a sequence's content at its first "!" outside nested sequences: the length before it
// (length when there is none).
int bang_at(const char *content, int length)
{
    int depth = 0;
    for (int i = 0; i < length; ++i) {
        if (content[i] == '<') ++depth;
        if (content[i] == '>' && depth > 0) --depth;
        if (content[i] == '!' && depth == 0) return i;
    }
    return length;
}

} // namespace

extern "C" {

// Plain characters: each of code 32 or above, a "$" with the character it takes.
void cv0250c(const char *text, int length, double size, double char_width, double *width,
             int *count)
{
    Measure m{0, 0, size, size, 1.0, char_width};
    for (int i = 0; i < length && text[i]; ++i) {
        if (text[i] == '$') {
            plain(m);
            if (i + 1 < length && text[i + 1]) ++i;
        } else if ((unsigned char)text[i] >= 32) {
            plain(m);
        }
    }
    *width = m.width;
    *count = m.count;
}

// Fractions: Q measures everything but the "!" as one part; R and V the parts on either side.
void cv0250d(char letter, const char *content, int length, int font, double size, double spacing,
             double char_width, double *width, int *count)
{
    (void)font;
    (void)spacing;
    int bang = bang_at(content, length);
    if (letter == 'Q') {
        std::string joined(content, (size_t)bang);
        if (bang < length) joined.append(content + bang + 1, (size_t)(length - bang - 1));
        double w = 0;
        int q = 0;
        cv0250c(joined.c_str(), (int)joined.size(), size, char_width, &w, &q);
        double g = bang < length ? size * 0.7698004 + char_width : 0.0;
        *width += 0.75 * w + 0.25 * char_width + g;
        *count += (int)(0.75 * q + 0.15);
        return;
    }
    double u = 0, w = 0;
    int p = 0, q = 0;
    cv0250c(content, bang, size, char_width, &u, &p);
    if (bang < length) cv0250c(content + bang + 1, length - bang - 1, size, char_width, &w, &q);
    if (letter == 'R') {
        *width += (char_width + 2 * (u > w ? u : w)) / 3;
        *count += (int)((p + q) * 2.0 / 3.0 + 0.5);
    } else {
        *width += char_width + (u > w ? u : w);
        *count += u >= w ? p : q;
    }
}

// A composite: the parts before and after its "!"; a fraction inside adds to the part after.
void cv0250e(const char *content, int length, int font, double size, double spacing,
             double char_width, double *width, int *count)
{
    int bang = bang_at(content, length);
    double widths[2] = {0, 0};
    int counts[2] = {0, 0};
    for (int part = 0; part < 2; ++part) {
        const char *p = part == 0 ? content : content + bang + 1;
        int n = part == 0 ? bang : length - bang - 1;
        if (n <= 0) continue;
        for (int i = 0; i < n && p[i];) {
            if (p[i] == '<' && i + 1 < n &&
                (p[i + 1] == 'Q' || p[i + 1] == 'R' || p[i + 1] == 'V')) {
                const char *end = sequence_end(p + i + 2);
                int inner = (int)(end - (p + i + 2));
                if (inner > n - i - 2) inner = n - i - 2;
                double fw = 0;
                int fc = 0;
                cv0250d(p[i + 1], p + i + 2, inner, font, size, spacing, char_width, &fw, &fc);
                widths[1] += fw;
                counts[widths[1] > fw ? 1 : 0] += fc;
                i += 2 + inner + (i + 2 + inner < n ? 1 : 0);
                continue;
            }
            int start = i;
            while (i < n && p[i] && p[i] != '<') ++i;
            double w = 0;
            int c = 0;
            cv0250c(p + start, i - start, size, char_width, &w, &c);
            if (widths[part] > 0 && w > 0) widths[part] += char_width;
            widths[part] += w;
            counts[part] += c;
            if (i < n && p[i] == '<') ++i; // a sequence other than a fraction: its bracket alone
        }
    }
    int larger = widths[1] > widths[0] ? 1 : 0;
    *width += widths[larger] + char_width;
    *count += counts[larger];
}

int cv0250b(const char *text, int font, double size, double spacing, double *width, int *count,
            double *char_width)
{
    *width = 0;
    *count = 0;
    *char_width = 0;
    if (font < 1 || font > CVT_MAX_FONTS) return -1;
    if (size < kTiny) return -2;
    Measure m{font, font, size, size, spacing, size * width_factor(font)};
    const char *p = text ? text : "";
    while (*p) {
        if (*p == '<' && p[1]) {
            char letter = p[1];
            const char *content = p + 2;
            const char *end = sequence_end(content);
            sequence(m, letter, content, (int)(end - content));
            p = *end ? end + 1 : end;
        } else if (*p == '$') {
            plain(m);
            p += p[1] ? 2 : 1;
        } else {
            if ((unsigned char)*p >= 32) plain(m);
            ++p;
        }
    }
    if (m.width > 0 && strncmp(text ? text : "", "<&", 2) != 0) m.width -= m.cw;
    *width = m.width;
    *count = m.count;
    *char_width = m.cw;
    return 0;
}

// Spreads the characters of a store text so that it fills the wanted width.
void cv0250a(char **text, int font, double size, double spacing, double wanted)
{
    if (!text || !*text) return;
    double w = 0, cw = 0;
    int n = 0;
    if (cv0250b(*text, font, size, spacing, &w, &n, &cw) != 0 || n < 2 || cw <= 0) return;
    double e = (wanted - (w - (n - 1) * cw)) / (n - 1) / cw;
    if (e < 0) e = 0;
    if (e > 99.9) e = 99.9;
    if (fabs(1 - e) <= 0.001) return;
    char prefix[32];
    snprintf(prefix, sizeof prefix, "<G%07.4f>", e);
    std::string fitted = std::string(prefix) + *text;
    char *copy = nullptr;
    if (wfi901(fitted.c_str(), &copy) == 0 && copy) *text = copy;
}

} // extern "C"
