// Helpers shared by the math tests: element-wise comparison of double arrays.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>

// Stops at the first element that differs by more than tol and names it in the failure message;
// tol 0 asks for equality.
inline ::testing::AssertionResult Near(const double *got, const double *want, int n,
                                       double tol = 1e-12)
{
    for (int i = 0; i < n; i++) {
        // Negated so that a NaN difference, for which <= is false, counts as a mismatch.
        if (!(std::fabs(got[i] - want[i]) <= tol))
            return ::testing::AssertionFailure()
                   << "element " << i << ": got " << got[i] << ", want " << want[i];
    }
    return ::testing::AssertionSuccess();
}

inline bool AllFinite(const double *x, int n)
{
    for (int i = 0; i < n; i++)
        if (!std::isfinite(x[i])) return false;
    return true;
}
