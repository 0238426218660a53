// The quick number formatter. The default one prints each double through a printf-style format
// in a fresh C locale, which costs thousands of instructions a number; std::to_chars with the
// same format and precision is exactly that format's result, in a small part of the time. The
// general form with up to 17 significant digits, the one shape text is written in, is quicker
// still for a double of ordinary size: its digits come from exact integer arithmetic on the
// double's bits.
#include "kv_number_text.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ios>
#include <utility>

namespace kv {

namespace {

using u128 = unsigned __int128;

// Powers of a base, 0 to N - 1, made at compile time.
template <typename T> constexpr T power(T base, int k)
{
    return k == 0 ? T(1) : base * power(base, k - 1);
}
template <typename T, int... K>
constexpr std::array<T, sizeof...(K)> powers(T base, std::integer_sequence<int, K...>)
{
    return {power(base, K)...};
}
template <typename T, int N> constexpr std::array<T, N> powers(T base)
{
    return powers(base, std::make_integer_sequence<int, N>());
}

// 10 to the powers 0 to 18; 5 to the powers 0 to MAX_FIVE: with a 53-bit mantissa the product
// stays below 2 to the 128.
constexpr std::array<uint64_t, 19> TEN = powers<uint64_t, 19>(10);
constexpr int MAX_FIVE = 32;
constexpr std::array<u128, MAX_FIVE + 1> FIVE = powers<u128, MAX_FIVE + 1>(5);

// The digits of a positive finite double rounded to p significant digits (1 to 17), as printf
// rounds them (to the nearest, a tie to the even), and the decimal exponent of the first:
// v = digits * 10^(exp - p + 1) after the rounding. False for values this cannot reach exactly
// (subnormals, below about 10^(p - 34), or at or above 10^p), left to the general road.
bool round_digits(double v, int p, uint64_t &digits, int &exp)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = int(bits >> 52) & 0x7ff;
    if (biased == 0) return false;
    const uint64_t m = (bits & ((1ull << 52) - 1)) | (1ull << 52);
    const int e2 = biased - 1075; // v = m * 2^e2
    // floor(log10(2) * (e2 + 52)): the decimal exponent of v or one below it.
    int e = int((int64_t(e2 + 52) * 1292913986) >> 32);
    for (int tries = 0; tries < 3; tries++) {
        // v * 10^q = m * 5^q * 2^(q + e2) should have p digits before the point.
        const int q = p - 1 - e;
        if (q < 0 || q > MAX_FIVE) return false;
        const u128 n = u128(m) * FIVE[size_t(q)];
        const int t = q + e2;
        u128 whole, rest = 0, half = 0;
        if (t >= 0) {
            if (t >= 64 || (n >> (128 - 64 - t)) != 0) return false; // cannot be p digits
            whole = n << t;
        } else if (-t >= 128) {
            whole = 0;
        } else {
            const int s = -t;
            whole = n >> s;
            rest = n & ((u128(1) << s) - 1);
            half = u128(1) << (s - 1);
        }
        if (whole >= TEN[size_t(p)]) {
            e++;
            continue;
        }
        if (whole < TEN[size_t(p - 1)]) {
            e--;
            continue;
        }
        uint64_t d = uint64_t(whole);
        if (rest > half || (rest == half && half != 0 && (d & 1))) d++;
        if (d == TEN[size_t(p)]) {
            d = TEN[size_t(p - 1)];
            e++;
        }
        digits = d;
        exp = e;
        return true;
    }
    return false;
}

// A finite double as printf's %.<p>g writes it in the C locale, p from 1 to 17, into text (at
// least 32 characters); the end of what was written, or null to leave it to the general road.
char *general(double v, int p, char *text)
{
    char *o = text;
    if (std::signbit(v)) *o++ = '-';
    const double a = std::fabs(v);
    if (a == 0) {
        *o++ = '0';
        return o;
    }
    uint64_t d;
    int x;
    if (!round_digits(a, p, d, x)) return nullptr;
    // The digits from the last, two at a time.
    static constexpr char PAIRS[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digit[18];
    int i = p;
    for (; i >= 2; i -= 2, d /= 100) std::memcpy(digit + i - 2, PAIRS + 2 * (d % 100), 2);
    if (i == 1) digit[0] = char('0' + d);
    int n = p; // the digits left once the trailing zeros go, as %g drops them
    while (n > 1 && digit[n - 1] == '0') n--;
    if (x >= -4 && x < p) {
        if (x < 0) {
            *o++ = '0';
            *o++ = '.';
            for (int z = 0; z < -x - 1; z++) *o++ = '0';
            std::memcpy(o, digit, size_t(n));
            return o + n;
        }
        std::memcpy(o, digit, size_t(x + 1));
        o += x + 1;
        if (n > x + 1) {
            *o++ = '.';
            std::memcpy(o, digit + x + 1, size_t(n - x - 1));
            o += n - x - 1;
        }
        return o;
    }
    *o++ = digit[0];
    if (n > 1) {
        *o++ = '.';
        std::memcpy(o, digit + 1, size_t(n - 1));
        o += n - 1;
    }
    *o++ = 'e';
    *o++ = x < 0 ? '-' : '+';
    const int ax = x < 0 ? -x : x;
    if (ax >= 100) *o++ = char('0' + ax / 100);
    *o++ = char('0' + ax / 10 % 10);
    *o++ = char('0' + ax % 10);
    return o;
}

class QuickNumPut : public std::num_put<char> {
protected:
    iter_type do_put(iter_type out, std::ios_base &io, char fill, double v) const override
    {
        const std::ios_base::fmtflags flags = io.flags();
        const std::ios_base::fmtflags field = flags & std::ios_base::floatfield;
        if (!std::isfinite(v) || field == std::ios_base::floatfield || !plain(io, flags))
            return std::num_put<char>::do_put(out, io, fill, v);
        const std::chars_format format = field == std::ios_base::fixed ? std::chars_format::fixed
                                         : field == std::ios_base::scientific
                                             ? std::chars_format::scientific
                                             : std::chars_format::general;
        // A negative precision stands for the default one, as in the stream's own formatting.
        const int precision =
            io.precision() < 0 ? 6 : int(std::min<std::streamsize>(io.precision(), 1 << 20));
        char text[128];
        if (format == std::chars_format::general && precision >= 1 && precision <= 17)
            if (char *end = general(v, precision, text))
                return put_text(out, io, fill, v, text, end);
        const std::to_chars_result r =
            std::to_chars(text, text + sizeof text, v, format, precision);
        if (r.ec != std::errc()) return std::num_put<char>::do_put(out, io, fill, v);
        return put_text(out, io, fill, v, text, r.ptr);
    }

    iter_type do_put(iter_type out, std::ios_base &io, char fill, long v) const override
    {
        return integer(out, io, fill, v);
    }
    iter_type do_put(iter_type out, std::ios_base &io, char fill, unsigned long v) const override
    {
        return integer(out, io, fill, v);
    }
    iter_type do_put(iter_type out, std::ios_base &io, char fill, long long v) const override
    {
        return integer(out, io, fill, v);
    }
    iter_type do_put(iter_type out, std::ios_base &io, char fill,
                     unsigned long long v) const override
    {
        return integer(out, io, fill, v);
    }

private:
    // No flag that changes the characters is set, and the stream's locale is this one, whose
    // punctuation is the C locale's: a point for the decimals and no grouping.
    static bool plain(const std::ios_base &io, std::ios_base::fmtflags flags)
    {
        constexpr std::ios_base::fmtflags changing =
            std::ios_base::showpos | std::ios_base::showpoint | std::ios_base::uppercase;
        return !(flags & changing) && io.getloc() == quick_number_locale();
    }

    template <typename T> iter_type integer(iter_type out, std::ios_base &io, char fill, T v) const
    {
        const std::ios_base::fmtflags flags = io.flags();
        const std::ios_base::fmtflags base = flags & std::ios_base::basefield;
        if (base == std::ios_base::oct || base == std::ios_base::hex || !plain(io, flags))
            return std::num_put<char>::do_put(out, io, fill, v);
        char text[24];
        const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
        return put_text(out, io, fill, v, text, r.ptr);
    }

    // The characters go out as they are when they fill the field's width; padding is left to the
    // C locale's formatter, which knows where the fill goes for each adjustment.
    template <typename T>
    iter_type put_text(iter_type out, std::ios_base &io, char fill, T v, const char *begin,
                       const char *end) const
    {
        if (io.width() > end - begin) return std::num_put<char>::do_put(out, io, fill, v);
        io.width(0);
        return std::copy(begin, end, out);
    }
};

} // namespace

const std::locale &quick_number_locale()
{
    static const std::locale quick(std::locale::classic(), new QuickNumPut);
    return quick;
}

} // namespace kv
