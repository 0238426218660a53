// Shared set-up of the sewing tests: a CAD session with a millimetre work part, sheets of a block
// as CAD sheet bodies with chosen display properties, and one run of the sewing engine.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "kernel_fixtures.hpp"
#include "sew.h"
#include "zq_test_support.h"

namespace sewtest {

class SewTest : public zqtest::SessionTest {
public:
    void SetUp() override;
    void TearDown() override;
};

// Display properties given to a CAD sheet.
struct Display {
    int colour = 1, font = 1, width = 0, layer = 1, blank = 0;
};

// The CAD body object of a kernel sheet in the work part, with the display properties.
tag_t cad_sheet(int32_t kernel_body, const Display &d = {});
// The six faces of a block of a x b x c part units (millimetres) at the offset, one CAD sheet
// each.
std::vector<tag_t> block_sheets(double a, double b, double c, std::array<double, 3> offset = {},
                                const std::vector<Display> &displays = {});

// One engine run with the run's settings of sew_all_sheets.
struct SewRun {
    int status = -1;
    sew_stats stats{};
    std::vector<tag_t> made, kept;
};
SewRun sew(std::vector<tag_t> sheets);

bool alive(tag_t object);
std::string name_of(tag_t object);
// Volume (mm^3) of a CAD body through its kernel body.
double volume_mm3(tag_t body);
int body_type(tag_t body);

} // namespace sewtest
