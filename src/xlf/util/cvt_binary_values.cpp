// Values of binary files: byte order, IBM hexadecimal floating point, IEEE numbers with their
// halves exchanged, EBCDIC text, and the format words that choose between them.
#include <math.h>
#include <string.h>

#include "xlf_binfile.h"

namespace {

// 0: IBM mainframe data (hexadecimal floats, EBCDIC); 1: IEEE with the halves of a double
// exchanged and ASCII text; other values: IEEE.
int catia_format = 0;
// Only stored for CatiaReadV4; the conversions here do not consult it.
int catia_v4 = 0;

uint32_t word_of(const unsigned char b[4])
{
    uint32_t w;
    // Copying avoids an unaligned access and keeps the bytes in the machine's own order.
    memcpy(&w, b, 4);
    return w;
}

uint32_t reversed_word(const unsigned char b[4])
{
    // Takes the first byte as the highest on any machine: 00 00 01 02 gives 258. The casts keep
    // the upper shifts out of the sign bit of int.
    return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3];
}

float ibm_single(uint32_t w)
{
    uint32_t fraction = w & 0xFFFFFF;
    if (fraction == 0) return 0.0f;
    int exponent = (int)((w >> 24) & 0x7F);
    // The exponent is a power of 16 with bias 64, and reading the six hexadecimal fraction digits
    // as an integer adds 6, hence 70. For 0x41100000 the exponent is 65 and the fraction 2^20, so
    // the value is 2^20 * 2^-20 = 1.
    double v = ldexp((double)fraction, 4 * (exponent - 70));
    if (w & 0x80000000u) v = -v;
    // IBM singles span a wider range than float, so tiny values become 0 and magnitudes above 1e38
    // are replaced by the constant 1e20.
    if (fabs(v) < 1e-37) return 0.0f;
    if (fabs(v) > 1e38) return 1e20f;
    return (float)v;
}

double ibm_double(uint32_t high, uint32_t low)
{
    int exponent = (int)((high >> 24) & 0x7F);
    double mantissa = (double)(high & 0xFFFFFF) * 4294967296.0 + (double)low;
    // Here the fraction has 14 hexadecimal digits, so the bias is 64 + 14 = 78. Its 56 bits exceed
    // the precision of a double, and the lowest may be rounded away.
    double v = ldexp(mantissa, 4 * (exponent - 78));
    return (high & 0x80000000u) ? -v : v;
}

double from_words(uint32_t w0, uint32_t w1)
{
    if (catia_format == 0) return ibm_double(w0, w1);
    // Format 1 has the high half in the first word; the other IEEE formats have it in the second.
    uint64_t high = catia_format == 1 ? w0 : w1, low = catia_format == 1 ? w1 : w0;
    uint64_t bits = high << 32 | low;
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

// EBCDIC (code page 037) to text: printable characters at their positions, "." elsewhere.
struct Ebcdic {
    char table[256];
    Ebcdic()
    {
        memset(table, '.', sizeof table);
        const char *runs[][2] = {{"\x40", " "},
                                 {"\x4B\x4C\x4D\x4E\x4F\x50", ".<(+|&"},
                                 {"\x5A\x5B\x5C\x5D\x5E", "!$*);"},
                                 {"\x60\x61", "-/"},
                                 {"\x6B\x6C\x6D\x6E\x6F", ",%_>?"},
                                 {"\x7A\x7B\x7C\x7E", ":#@="},
                                 {"\x8B\x8D\x8E\x9B\x9D", "{(+})"}};
        // Both strings of a pair must have equal length, since only the first is tested for its
        // end. The unsigned cast keeps codes from 0x80 up from becoming negative indices.
        for (auto &r : runs)
            for (size_t i = 0; r[0][i]; ++i) table[(unsigned char)r[0][i]] = r[1][i];
        // EBCDIC letters are not contiguous: i is 0x89 but j is 0x91, so each alphabet takes three
        // runs.
        letters(0x81, 'a', 9);
        letters(0x91, 'j', 9);
        letters(0xA2, 's', 8);
        letters(0xC1, 'A', 9);
        letters(0xD1, 'J', 9);
        letters(0xE2, 'S', 8);
        letters(0xF0, '0', 10);
    }
    void letters(int from, char first, int n)
    {
        for (int i = 0; i < n; ++i) table[from + i] = (char)(first + i);
    }
};

const Ebcdic ebcdic;

} // namespace

extern "C" {

int byte_swap(void) { return 1; }

void CatiaSetFormat(int format) { catia_format = format; }

int CatiaReadFormat(void) { return catia_format; }

void CatiaSetV4(int v4) { catia_v4 = v4; }

int CatiaReadV4(void) { return catia_v4; }

int inm229(const unsigned char bytes[2])
{
    int16_t v;
    memcpy(&v, bytes, 2);
    return v;
}

// High byte first, unlike inm229, which uses the machine's order; the cast restores the sign, so
// FF FE gives -2.
int inm223(const unsigned char bytes[2]) { return (int16_t)(bytes[0] << 8 | bytes[1]); }

int32_t inm224(const unsigned char bytes[4]) { return (int32_t)reversed_word(bytes); }

float inm227(const unsigned char bytes[4])
{
    uint32_t w = word_of(bytes);
    if (catia_format == 0) return ibm_single(w);
    float f;
    memcpy(&f, &w, sizeof f);
    return f;
}

float inm231(const unsigned char bytes[4]) { return inm227(bytes); }

float inm233(const unsigned char bytes[4])
{
    // Reversing first lets data of the opposite byte order share the format choice in inm227.
    const unsigned char r[4] = {bytes[3], bytes[2], bytes[1], bytes[0]};
    return inm227(r);
}

double inm228(const unsigned char bytes[8])
{
    return from_words(word_of(bytes), word_of(bytes + 4));
}

double inm232(const unsigned char bytes[8]) { return inm228(bytes); }

double inm234(const unsigned char bytes[8])
{
    // Bytes are reversed within each word only; which word is the high half is left to from_words.
    return from_words(reversed_word(bytes), reversed_word(bytes + 4));
}

char inm220(unsigned char byte)
{
    // Text and numbers divide the formats differently: ASCII applies to 1 alone, hexadecimal
    // floats to 0 alone.
    if (catia_format != 1) return ebcdic.table[byte];
    return imu_printable_char(byte);
}

int inm222(const unsigned char *bytes, int length, char *text)
{
    for (int i = 0; i < length; ++i) text[i] = inm220(bytes[i]);
    // text needs length + 1 characters; a negative length yields an empty string. The returned 32
    // does not depend on the input.
    text[length > 0 ? length : 0] = '\0';
    return 32;
}

int inm226(const unsigned char *bytes, int length, char *text)
{
    return inm222(bytes, length, text);
}

void imu_swap_bytes(void *buffer, int length)
{
    // Only whole pairs are exchanged: a last odd byte stays, and nothing past the buffer is read.
    unsigned char *p = static_cast<unsigned char *>(buffer);
    for (int i = 0; i + 1 < length; i += 2) {
        unsigned char c = p[i];
        p[i] = p[i + 1];
        p[i + 1] = c;
    }
}

char imu_printable_char(unsigned char byte)
{
    // The top bit is dropped before the test, so 0xC1 comes out as A, and control codes become
    // spaces.
    unsigned char c = byte & 0x7F;
    return c < 32 ? ' ' : (char)c;
}

} // extern "C"
