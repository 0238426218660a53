// The quick number formatter. The default one prints each double through a printf-style format
// in a fresh C locale, which costs thousands of instructions a number; std::to_chars with the
// same format and precision is exactly that format's result, in a small part of the time.
#include "kv_number_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ios>

namespace kv {

namespace {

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
