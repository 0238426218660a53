// Ranges of values and the ranges of simple functions over them, for the face-face bounds.
#pragma once

#include <algorithm>
#include <cmath>

namespace kv {

// A range of values; empty until a value is added.
struct Span {
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    void add(double x)
    {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    void add(const Span &s) { add(s.lo), add(s.hi); }
    void grow(double d) { lo -= d, hi += d; }
};

// The range of cos over [a, b].
inline Span cos_span(double a, double b)
{
    Span s;
    if (!(b - a < 2 * M_PI)) {
        s.add(-1), s.add(1);
        return s;
    }
    s.add(std::cos(a)), s.add(std::cos(b));
    for (double k = std::ceil(a / M_PI); k * M_PI <= b; k++)
        s.add(std::fmod(std::abs(k), 2.0) == 0 ? 1 : -1);
    return s;
}

// The range of c + f * s for s in the span.
inline Span scaled(const Span &s, double f, double c = 0)
{
    Span out;
    out.add(c + f * s.lo), out.add(c + f * s.hi);
    return out;
}

} // namespace kv
