// Small kernel fixtures of the loop tests: planes and B-surfaces, straight parameter-space
// SP-curves trimmed to their whole length, tag lists, and the end points of curves.
#pragma once

#include <stdint.h>

#include <array>
#include <vector>

#include "cadapi/qf.h"
#include "solid_support.h"
#include "stepkit/stepkit.h"
#include "wfi.h"

namespace looptest {

// The loop state cleared and the kernel's fault table emptied around each test.
class LoopTest : public solidtest::SolidTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

// The plane z = 0 (unbounded: its parameter spans count as 0.5).
int32_t plane();
// A bilinear B-surface over [0, 10] x [0, 5] in the z = 0 plane; with crease_at > 0 it is
// bent along u = crease_at (a tangent break across u).
int32_t bsurface(double crease_at = 0);
// A cylinder of radius 1 about the z axis (u periodic with span 2 pi, v along the axis).
int32_t cylinder();
// The straight SP-curve from (u0, v0) to (u1, v1) on the surface, trimmed over [0, 1].
int32_t sp_line(int32_t surface, double u0, double v0, double u1, double v1);
// A tag list of the tags in order.
int32_t tag_list(const std::vector<int32_t> &tags);
// The list's tags in order.
std::vector<int32_t> tags_of(int32_t list);
// The parameter-plane start and end points (u, v) of a trimmed SP-curve.
std::array<double, 4> uv_ends(int32_t trimmed);
// The 3-D start and end points of a trimmed curve.
std::array<double, 6> ends(int32_t trimmed);

// Adds one element of descriptor ID to the entity and gives its address.
template <int ID> typename wfi_layout<ID>::element *add(WFI_ENTITY *e)
{
    int n = 0;
    wfi305(e, WFI_DESC(ID), &n);
    EXPECT_EQ(wfi300(e, WFI_DESC(ID), 1), 0);
    typename wfi_layout<ID>::element *p = nullptr;
    EXPECT_EQ(wfi_element<ID>(e, n + 1, &p), 0);
    return p;
}
// The members of a CAD group in order.
std::vector<tag_t> members(tag_t group);
// Reads a corpus file and maps its representation context; false when the file is absent.
bool open_corpus(stepkit::Design *&design, const char *file, double frame[12]);

} // namespace looptest
