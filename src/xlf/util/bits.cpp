// Bit arrays of 16-bit words and bit reversal.
#include "xlf_bits.h"

extern "C" {

// Bit n sits in word n / 16 at position n % 16 from the low end, so n = 20 means bit 4 of word 1;
// the caller keeps n inside the array.
int xlfbit_Check(const uint16_t *words, int n)
{
    if (!words || n < 0) return -1;
    return (words[n / 16] >> (n % 16)) & 1;
}

void xlfbit_Set(uint16_t *words, int n)
{
    if (words && n >= 0) words[n / 16] |= (uint16_t)(1u << (n % 16));
}

void xlfbit_Clear(uint16_t *words, int n)
{
    if (words && n >= 0) words[n / 16] &= (uint16_t) ~(1u << (n % 16));
}

int xlfbit_Mask(int n) { return 1 << (((n % 16) + 16) % 16); }

int cvu_rev_bits(uint32_t a, uint32_t *out) { return cvu_rev_count_bits(a, 32, out); }

int cvu_rev_count_bits(uint32_t a, int n, uint32_t *out)
{
    if (!out || n < 1 || n > 32) return 43;
    uint32_t r = 0;
    // Bits of a from n upwards drop out; with n = 4, 0011 becomes 1100.
    for (int i = 0; i < n; ++i) r |= ((a >> i) & 1u) << (n - 1 - i);
    *out = r;
    return 0;
}

} // extern "C"
