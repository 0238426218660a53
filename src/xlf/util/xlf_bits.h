// Bit arrays of 16-bit words (bit n is bit n mod 16 of word n / 16, least significant first) and
// bit reversal. Layer masks use bit l - 1 for layer l.
#pragma once
#include <stdint.h>

extern "C" {

int xlfbit_Check(const uint16_t *words, int n); // 1 set, 0 clear; -1 for NULL or n below 0
void xlfbit_Set(uint16_t *words, int n);        // NULL or n below 0 does nothing
void xlfbit_Clear(uint16_t *words, int n);
int xlfbit_Mask(int n); // 1 << (n mod 16)

int cvu_rev_bits(uint32_t a, uint32_t *out);              // 0; 43 for NULL out
int cvu_rev_count_bits(uint32_t a, int n, uint32_t *out); // 0; 43 for NULL out or n outside 1..32

} // extern "C"
