// Japanese character sets (EUC and Shift-JIS) to Unicode, Unicode to UTF-8, and the walking of
// UTF-8 texts by character. The conversions go through the C library's character-set converter.
#include <errno.h>
#include <iconv.h>
#include <string.h>

#include "platsys/sm.h"
#include "platsys/text.h"

namespace {

// The text converted from the named character set to 32-bit code points.
int to_unicode(const char *charset, const char *text, unsigned int **codes, int *count)
{
    // Cleared before any check, so each failure return leaves a null array and a count of 0.
    if (codes) *codes = nullptr;
    if (count) *count = 0;
    if (!text || !codes || !count) return -1;
    // Naming the byte order keeps a byte-order mark out of the result, which would otherwise count
    // as a character.
    iconv_t cd = iconv_open("UTF-32LE", charset);
    if (cd == (iconv_t)-1) return -1;
    size_t in_left = strlen(text);
    // A character takes at least one byte, so one code per byte is enough. One ASCII letter and
    // one two-byte character give 3 bytes and room for 4 codes (16 bytes); 8 bytes stay unused, so
    // the count is 2.
    size_t capacity = in_left + 1;
    unsigned int *out = static_cast<unsigned int *>(SM_alloc(capacity * sizeof(unsigned int)));
    if (!out) {
        iconv_close(cd);
        return -1;
    }
    char *in = const_cast<char *>(text);
    char *dst = reinterpret_cast<char *>(out);
    size_t out_left = capacity * sizeof(unsigned int);
    size_t rc = iconv(cd, &in, &in_left, &dst, &out_left);
    iconv_close(cd);
    // Also the result for a sequence cut short at the end of the text; the codes converted so far
    // are dropped.
    if (rc == (size_t)-1) {
        SM_free(out);
        return -1;
    }
    *count = static_cast<int>((capacity * sizeof(unsigned int) - out_left) / sizeof(unsigned int));
    *codes = out;
    return 0;
}

// Length of the UTF-8 sequence that starts with byte c (0 for a byte that starts none).
int sequence_length(unsigned char c)
{
    if (c < 0x80) return 1;
    // 0x80 to 0xbf are continuation bytes, and 0xc0 and 0xc1 could only start overlong forms of
    // ASCII.
    if (c >= 0xc2 && c <= 0xdf) return 2;
    if (c >= 0xe0 && c <= 0xef) return 3;
    if (c >= 0xf0 && c <= 0xf4) return 4;
    return 0;
}

} // namespace

extern "C" {

int TEXT__cs_euc_to_unicode(const char *text, unsigned int **codes, int *count)
{
    return to_unicode("EUC-JP", text, codes, count);
}

int TEXT__cs_sjis_to_unicode(const char *text, unsigned int **codes, int *count)
{
    return to_unicode("SHIFT_JIS", text, codes, count);
}

char *TEXT_cs_unicode_to_utf8(const unsigned int *codes, int count)
{
    if (count < 0 || (count > 0 && !codes)) return nullptr;
    // Four bytes is the longest form of a code, plus one for the NUL.
    char *out = static_cast<char *>(SM_alloc((size_t)count * 4 + 1));
    if (!out) return nullptr;
    size_t n = 0;
    for (int i = 0; i < count; ++i) {
        unsigned int c = codes[i];
        // Surrogates and values above 0x10ffff have no UTF-8 form; one of them fails the whole
        // text.
        if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
            SM_free(out);
            return nullptr;
        }
        if (c < 0x80) {
            out[n++] = (char)c;
        } else if (c < 0x800) {
            out[n++] = (char)(0xc0 | (c >> 6));
            out[n++] = (char)(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            // Four, six and six bits: 0x3042 becomes e3 81 82.
            out[n++] = (char)(0xe0 | (c >> 12));
            out[n++] = (char)(0x80 | ((c >> 6) & 0x3f));
            out[n++] = (char)(0x80 | (c & 0x3f));
        } else {
            out[n++] = (char)(0xf0 | (c >> 18));
            out[n++] = (char)(0x80 | ((c >> 12) & 0x3f));
            out[n++] = (char)(0x80 | ((c >> 6) & 0x3f));
            out[n++] = (char)(0x80 | (c & 0x3f));
        }
    }
    out[n] = '\0';
    // Trims the worst-case buffer to the text's length. The copy stops at the first NUL, so a code
    // of 0 ends the text there.
    char *text = TEXT_init_string(out);
    SM_free(out);
    return text;
}

int TEXT_to_rune(const char *p, unsigned int *rune)
{
    *rune = 0;
    if (!p || !*p) return 0;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(p);
    int n = sequence_length(s[0]);
    if (n <= 1) {
        *rune = s[0];
        return 1;
    }
    // Keeps the lead byte's payload bits: for n = 3 the mask is 0x0f, so 0xe3 gives 3.
    unsigned int c = s[0] & (0xff >> (n + 1));
    for (int i = 1; i < n; ++i) {
        if ((s[i] & 0xc0) != 0x80) { // cut short (a NUL included): the lead byte alone
            *rune = s[0];
            return 1;
        }
        c = (c << 6) | (s[i] & 0x3f);
    }
    *rune = c;
    return n;
}

const char *TEXT_skip_characters(const char *p, int n)
{
    if (!p) return p;
    unsigned int rune;
    for (int i = 0; i < n; ++i) {
        int len = TEXT_to_rune(p, &rune);
        if (len == 0) break;
        p += len;
    }
    return p;
}

int TEXT_strncmp(const char *a, const char *b, int n)
{
    // Two nulls are equal; a single null sorts before any text.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    const char *ea = TEXT_skip_characters(a, n);
    const char *eb = TEXT_skip_characters(b, n);
    size_t la = (size_t)(ea - a), lb = (size_t)(eb - b);
    // Bytes compare as unsigned, which for valid UTF-8 is also code point order.
    int c = memcmp(a, b, la < lb ? la : lb);
    if (c != 0) return c < 0 ? -1 : 1;
    // With equal common bytes the shorter piece sorts first: "ab" and "abc" give -1 for n = 3 but
    // 0 for n = 2.
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

} // extern "C"
