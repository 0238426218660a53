// The hash of a text in the table of interned texts. The schema generator hashes the
// dictionary's names with it at build time, so it depends on nothing of the machine it runs on:
// eight bytes at a time, taken in little-endian order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace stepkit {

inline uint64_t text_hash(const char *s, size_t n)
{
    uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
    for (size_t k = 0; k < n; k += 8) {
        uint64_t x = 0;
        for (size_t i = 0; i < 8 && k + i < n; ++i)
            x |= uint64_t(static_cast<unsigned char>(s[k + i])) << (8 * i);
        h = (h ^ x) * 0xff51afd7ed558ccdull;
        h ^= h >> 32;
    }
    return h;
}

} // namespace stepkit
