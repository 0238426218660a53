// The printed width of DXF texts in the 20 DXF text fonts, with their "%%" control codes and
// "\M+" multibyte escapes, and the detection of a text's Japanese encoding. Texts in EUC or
// Shift-JIS are converted to UTF-8 and walked character by character.
#include <string.h>

#include "platsys/sm.h"
#include "platsys/text.h"
#include "xlf_cvt.h"

namespace {

// A DXF font: its name, character height, and the width of each character code below size.
struct DxfFont {
    const char *name;
    double height;
    int size;             // codes with a width: 130, 131 for "italic", 156 for "zqmtxt", "zqtxt"
    const int8_t *widths; // size entries
};

// Widths of the proportional fonts of height 21, codes 0 to 155: blank 21, "!" 11, digits 20,
// capitals and small letters by their shapes; codes 127 to 129 the degree, plus-minus and
// diameter signs, 130 on the italic extra and the further codes of the CAD fonts.
const int8_t kProportional[156] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,  0,  0,  0,  21, 11, 16, 21, 20, 24, 26, 10, 14, 14, 16, 26, 10, 26,
    10, 22, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 10, 10, 24, 26, 24, 18, 27, 18, 21, 21, 21,
    19, 18, 21, 22, 8,  16, 21, 17, 24, 22, 22, 21, 22, 21, 20, 16, 22, 18, 24, 20, 18, 20, 14,
    14, 14, 16, 16, 10, 19, 19, 18, 19, 18, 12, 19, 19, 8,  10, 17, 8,  30, 19, 19, 19, 19, 13,
    17, 12, 19, 16, 22, 17, 16, 17, 14, 8,  14, 24, 14, 26, 20, 22, 20, 20, 20, 20, 20, 20, 20,
    20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};

// Widths of the fonts of height 6: every printing character 6, the blank 6.
const int8_t kMono[156] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6};

const DxfFont kFonts[CVT_DXF_FONTS] = {
    {"complex", 21.0, 130, kProportional}, {"gothice", 21.0, 130, kProportional},
    {"gothicg", 21.0, 130, kProportional}, {"gothici", 21.0, 130, kProportional},
    {"greekc", 21.0, 130, kProportional},  {"greeks", 21.0, 130, kProportional},
    {"italic", 21.0, 131, kProportional},  {"italicc", 21.0, 130, kProportional},
    {"italict", 21.0, 130, kProportional}, {"monotxt", 6.0, 130, kMono},
    {"romanc", 21.0, 130, kProportional},  {"romand", 21.0, 130, kProportional},
    {"romans", 21.0, 130, kProportional},  {"romant", 21.0, 130, kProportional},
    {"scriptc", 21.0, 130, kProportional}, {"scripts", 21.0, 130, kProportional},
    {"simplex", 21.0, 130, kProportional}, {"txt", 6.0, 130, kMono},
    {"zqmtxt", 6.0, 156, kMono},           {"zqtxt", 6.0, 156, kMono},
};

const DxfFont &font_named(const char *name)
{
    const DxfFont *txt = nullptr;
    for (const DxfFont &f : kFonts) {
        if (strcmp(f.name, "txt") == 0) txt = &f;
        if (name && strcmp(f.name, name) == 0) return f;
    }
    return *txt;
}

bool is_digit(unsigned int c) { return c >= '0' && c <= '9'; }

// The text as UTF-8 for the walk (TEXT_free), converted from EUC or Shift-JIS when it is in one.
char *as_utf8(const char *text)
{
    int encoding = dxf_kanji(text);
    unsigned int *codes = nullptr;
    int n = 0;
    int rc = -1;
    if (encoding == 4)
        rc = TEXT__cs_euc_to_unicode(text, &codes, &n);
    else if (encoding == 5 || encoding == 6)
        rc = TEXT__cs_sjis_to_unicode(text, &codes, &n);
    if (rc == 0) {
        char *utf8 = TEXT_cs_unicode_to_utf8(codes, n);
        SM_free(codes);
        if (utf8) return utf8;
    }
    return TEXT_init_string(text);
}

} // namespace

extern "C" {

int cv0250dxfd(const char *text, const char *font_name, double height, double *width)
{
    *width = 0;
    const DxfFont &font = font_named(font_name);
    char *utf8 = as_utf8(text ? text : "");
    if (!utf8) return -1;
    double scale = height / font.height;
    double w = 0;
    int last = -1; // the last code measured
    int rc = 0;
    const char *p = utf8;
    unsigned int c = 0;
    for (int len = TEXT_to_rune(p, &c); len > 0; len = TEXT_to_rune(p, &c)) {
        bool wide = false, nothing = false;
        int code = -1;
        if (c == '\\' && TEXT_strncmp(p, "\\M+1", 4) == 0) {
            p = TEXT_skip_characters(p, 8); // the escape and its four hex digits
            wide = true;
        } else if (c == '%') {
            unsigned int c2 = 0, c3 = 0, d2 = 0, d3 = 0;
            const char *q = p + len;
            int l2 = TEXT_to_rune(q, &c2);
            int l3 = c2 == '%' ? TEXT_to_rune(q + l2, &c3) : 0;
            const char *after = q + l2 + l3;
            if (c2 != '%') {
                rc = -2;
            } else if (c3 == '%') {
                code = '%';
            } else if (c3 == 'd' || c3 == 'D') {
                code = 127;
            } else if (c3 == 'p' || c3 == 'P') {
                code = 128;
            } else if (c3 == 'c' || c3 == 'C') {
                code = 129;
            } else if (c3 == 'o' || c3 == 'O' || c3 == 'u' || c3 == 'U') {
                nothing = true;
            } else {
                int m2 = TEXT_to_rune(after, &d2);
                int m3 = m2 ? TEXT_to_rune(after + m2, &d3) : 0;
                if (is_digit(c3) && is_digit(d2) && is_digit(d3)) {
                    code = (int)((c3 - '0') * 100 + (d2 - '0') * 10 + (d3 - '0'));
                    after += m2 + m3;
                } else {
                    rc = -2;
                }
            }
            if (rc != 0) break;
            p = after;
        } else if (c > 127) {
            wide = true;
            p += len;
        } else {
            code = (int)c;
            p += len;
        }
        if (nothing) continue;
        if (wide) {
            w += 7.4 * scale;
            last = 256;
        } else if (code >= 0 && code < font.size) {
            w += scale * font.widths[code];
            last = code;
        } else {
            rc = -2;
            break;
        }
    }
    TEXT_free(utf8);
    if (rc != 0) return rc;
    if (last == 135)
        w -= 3 * scale;
    else if (last >= 0)
        w -= (font.height < 10 ? 2 : 4) * scale;
    *width = w;
    return w <= 0 ? -1 : 0;
}

// Scans the text while the verdict is 6 or 7 and gives the encoding found.
int dxf_kanji(const char *text)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text ? text : "");
    int verdict = 7;
    for (size_t i = 0; s[i] && (verdict == 6 || verdict == 7); ++i) {
        unsigned char b = s[i], n = s[i + 1];
        if (b == 0x1b) {
            if (n == '$' && s[i + 2] == 'B') return 1;
            if (n == '$' && s[i + 2] == '@') return 2;
            if (n == 'K') return 3;
        } else if ((b >= 0x81 && b <= 0x8d) || (b >= 0x8f && b <= 0x9f)) {
            verdict = 5;
        } else if (b >= 0xf0 && b <= 0xfe) {
            verdict = 4;
        } else if (b == 0x8e) {
            if ((n >= 0x40 && n <= 0x7e) || (n >= 0x80 && n <= 0xa0) || (n >= 0xe0 && n <= 0xfc))
                verdict = 5;
            else if (n >= 0xa1 && n <= 0xdf)
                verdict = 6;
        } else if (b >= 0xa1 && b <= 0xdf) {
            if (n >= 0xf0 && n <= 0xfe) {
                verdict = 4;
            } else if (n >= 0xa1 && n <= 0xdf) {
                verdict = 6;
            } else if (n >= 0xe0 && n <= 0xef) {
                verdict = 6;
                for (size_t j = i + 2; s[j]; ++j) {
                    if ((s[j] >= 0x81 && s[j] <= 0x9f)) {
                        verdict = 5;
                        break;
                    }
                    if (s[j] >= 0xfd) {
                        verdict = 4;
                        break;
                    }
                }
            } else if (n && n < 0xa0) {
                verdict = 5;
            }
        } else if (b >= 0xe0 && b <= 0xef) {
            if ((n >= 0x40 && n <= 0x7e) || (n >= 0x80 && n <= 0xa0))
                verdict = 5;
            else if (n >= 0xfd && n <= 0xfe)
                verdict = 4;
            else if (n >= 0xa1 && n <= 0xfc)
                verdict = 6;
        }
        if (b == 0xb0 || b == 0xb1 || b == 0xd8) verdict = 7;
    }
    return verdict;
}

namespace {
double line_thickness[6] = {1, 1, 1, 1, 1, 1};
}

int lthk_table_data(int operation, double *value, int index)
{
    if (operation == 0) {
        for (double &t : line_thickness) t = 1.0;
        return 0;
    }
    if (index < 0 || index > 5 || !value) return -1;
    if (operation == 1) {
        *value = line_thickness[index];
        return 0;
    }
    if (operation == 2) {
        line_thickness[index] = *value;
        return 0;
    }
    return -1;
}

} // extern "C"
