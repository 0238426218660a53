// Part 21 string escapes and real formatting.
//
// Strings are held as UTF-8. Reading: '' is a quote, \\ a backslash, \S\c the upper half of
// the current page (ISO 8859-1 taken), \X\hh one 8-bit code, \X2\...\X0\ UTF-16 code units,
// \X4\...\X0\ 32-bit code points, \P?\ a page switch (ignored); line ends inside a string are
// not part of it. Writing: printable ASCII as is, other code points as \X2\ or \X4\ groups.
#include <charconv>
#include <cmath>

#include "internal.h"

namespace stepkit {

static void put_utf8(uint32_t c, std::string &out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

static int hexval(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads `digits` hex digits at s[k]; -1 when they are not there.
static long hexrun(const char *s, size_t len, size_t k, int digits)
{
    if (k + (size_t)digits > len) return -1;
    long v = 0;
    for (int j = 0; j < digits; ++j) {
        int h = hexval(s[k + (size_t)j]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

bool p21_decode_string(const char *s, size_t len, std::string &out)
{
    out.clear();
    bool ok = true;
    size_t k = 0;
    while (k < len) {
        char c = s[k];
        if (c == '\'') { // doubled quote
            out += '\'';
            k += (k + 1 < len && s[k + 1] == '\'') ? 2 : 1;
            continue;
        }
        if (c == '\n' || c == '\r' || c == 0) {
            ++k;
            continue;
        }
        if (c != '\\') {
            out += c;
            ++k;
            continue;
        }
        // Escapes.
        if (k + 1 < len && s[k + 1] == '\\') {
            out += '\\';
            k += 2;
            continue;
        }
        if (k + 3 < len && s[k + 1] == 'S' && s[k + 2] == '\\') {
            put_utf8((unsigned char)s[k + 3] + 128u, out);
            k += 4;
            continue;
        }
        if (k + 3 < len && s[k + 1] == 'P' && s[k + 3] == '\\') {
            k += 4;
            continue;
        }
        if (k + 2 < len && s[k + 1] == 'X' && s[k + 2] == '\\') {
            long v = hexrun(s, len, k + 3, 2);
            if (v >= 0) {
                put_utf8((uint32_t)v, out);
                k += 5;
                continue;
            }
        }
        if (k + 3 < len && s[k + 1] == 'X' && (s[k + 2] == '2' || s[k + 2] == '4') &&
            s[k + 3] == '\\') {
            int digits = s[k + 2] == '2' ? 4 : 8;
            size_t j = k + 4;
            bool good = true;
            uint32_t high = 0;
            size_t mark = out.size();
            while (j < len && s[j] != '\\') {
                long v = hexrun(s, len, j, digits);
                if (v < 0) {
                    good = false;
                    break;
                }
                j += (size_t)digits;
                uint32_t cp = (uint32_t)v;
                if (digits == 4 && cp >= 0xD800 && cp < 0xDC00) {
                    high = cp;
                    continue;
                }
                if (digits == 4 && cp >= 0xDC00 && cp < 0xE000 && high) {
                    cp = 0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00);
                    high = 0;
                }
                if (cp > 0x10FFFF) cp = 0xFFFD;
                put_utf8(cp, out);
            }
            if (good && j + 4 <= len && s[j] == '\\' && s[j + 1] == 'X' && s[j + 2] == '0' &&
                s[j + 3] == '\\') {
                k = j + 4;
                continue;
            }
            out.resize(mark);
        }
        // Anything else: kept as written.
        ok = false;
        out += c;
        ++k;
    }
    return ok;
}

// Decodes one UTF-8 sequence at s[k]; gives the code point and its length (1 for a stray byte,
// reported as 0x100 + byte so the writer can keep it as \X\hh).
static uint32_t get_utf8(const unsigned char *s, size_t len, size_t k, size_t &n)
{
    unsigned char c = s[k];
    int need = c >= 0xF8 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (c < 0x80) {
        n = 1;
        return c;
    }
    if (need < 0 || k + (size_t)need >= len) {
        n = 1;
        return 0x100u + c;
    }
    uint32_t cp = c & (0x3F >> need);
    for (int j = 1; j <= need; ++j) {
        unsigned char d = s[k + (size_t)j];
        if ((d & 0xC0) != 0x80) {
            n = 1;
            return 0x100u + c;
        }
        cp = (cp << 6) | (d & 0x3F);
    }
    n = (size_t)need + 1;
    return cp;
}

void p21_encode_string(const char *s, size_t len, std::string &out)
{
    static const char hex[] = "0123456789ABCDEF";
    const unsigned char *u = (const unsigned char *)s;
    size_t k = 0;
    while (k < len) {
        unsigned char c = u[k];
        if (c >= 0x20 && c < 0x7F) {
            if (c == '\'')
                out += "''";
            else if (c == '\\')
                out += "\\\\";
            else
                out += char(c);
            ++k;
            continue;
        }
        size_t n;
        uint32_t cp = get_utf8(u, len, k, n);
        if (cp < 0x80 || (cp >= 0x100 && cp < 0x200 && n == 1)) {
            // A control character or a byte that is not UTF-8: one 8-bit code.
            unsigned b = cp < 0x80 ? cp : cp - 0x100;
            out += "\\X\\";
            out += hex[b >> 4];
            out += hex[b & 15];
            k += n;
            continue;
        }
        // A run of non-ASCII code points: \X2\ (with surrogates above the BMP).
        out += "\\X2\\";
        while (k < len && u[k] >= 0x80) {
            cp = get_utf8(u, len, k, n);
            if (n == 1 && cp >= 0x100 && cp < 0x200) break;
            auto unit = [&](uint32_t w) {
                for (int sh = 12; sh >= 0; sh -= 4) out += hex[(w >> sh) & 15];
            };
            if (cp >= 0x10000) {
                uint32_t v = cp - 0x10000;
                unit(0xD800 + (v >> 10));
                unit(0xDC00 + (v & 0x3FF));
            } else {
                unit(cp);
            }
            k += n;
        }
        out += "\\X0\\";
    }
}

int format_real(double v, char *buf)
{
    if (!std::isfinite(v)) v = 0.0; // Part 21 has no text for infinities and NaN
    auto r = std::to_chars(buf, buf + 30, v);
    char *end = r.ptr;
    *end = 0;
    char *e = nullptr;
    bool dot = false;
    for (char *q = buf; q < end; ++q) {
        if (*q == '.') dot = true;
        if (*q == 'e') e = q;
    }
    if (e) *e = 'E';
    if (!dot) {
        // Insert the '.' a Part 21 real needs, before the exponent when there is one.
        char *at = e ? e : end;
        std::memmove(at + 1, at, size_t(end - at) + 1);
        *at = '.';
        ++end;
    }
    return int(end - buf);
}

} // namespace stepkit
