// Shared set-up of the reader tests: a fresh neutral store, the translator's menu and log, a
// CAD session with a millimetre work part, the reader's switches at their defaults, and small
// helpers that make CAD objects.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "cadapi/qf.h"
#include "wfi.h"
#include "zq_test_support.h"

namespace readertest {

class ReaderTest : public zqtest::SessionTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A CAD point in the work part.
    tag_t point(double x, double y, double z);
    // A line in the work part.
    tag_t line(double x0, double y0, double z0, double x1, double y1, double z1);
    // Number of times text occurs in the log taken so far (the log is kept for later calls).
    int seen(const std::string &text);
    std::string logged;

    std::string dir; // a temporary folder for the test's files
};

// A pooled-store read of the descriptor-30 name of a record ("" when none).
std::string record_name(WFI_ENTITY *record);
int count_of(const std::string &s, const std::string &text);

} // namespace readertest
