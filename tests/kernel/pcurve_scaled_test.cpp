// Parameter-space curves of B-curves on B-surfaces follow the curve however close it runs to one
// of the surface's iso-lines, so the faces they bound keep their areas.
#include "kernel_fixtures.hpp"

#include <gtest/gtest.h>

using namespace kvt;

namespace {

double face_area(int32_t face)
{
    VK_TOPOL_eval_mass_props_o_t o{2, VK_MASS_AMOUNT_YES, VK_MASS_PERIPHERY_NO, VK_MASS_CENTRE_NO};
    double amount = -1;
    EXPECT_EQ(VK_TOPOL_eval_mass_props(1, &face, 0.999999, &o, &amount, nullptr, nullptr, nullptr),
              0);
    return amount;
}

} // namespace

TEST(PcurveOnBsurface, AnEdgeJustOffAnIsoLineKeepsItsSliverOfTheFace)
{
    // A 1 mm face whose edge bows 7.5e-8 m into it, off the surface's boundary iso-line: closer
    // than the projection's fixed precisions are in metres.
    const double a = 1e-3;
    // (Bowed out of it, the edge would leave the surface, which ends at the iso-line.)
    struct Case {
        const char *what;
        double dy;
    } cases[] = {{"straight", 0}, {"bowed 7.5e-8 m in", 1.5e-7}, {"bowed 2.5e-9 m in", 5e-9}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bowed bw(a, c.dy, 0, 0);
        const double want = a * a - a * c.dy / 3;
        EXPECT_NEAR(face_area(bw.top), want, 1e-6 * a * a);
    }
}
