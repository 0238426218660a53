// Fixtures of the loop tests.
#include "loops_support.h"

#include <math.h>

#include <filesystem>
#include <string>

#include "cadapi/classic.h"
#include "geo.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "loops.h"
#include "solid_support.h"

namespace looptest {

void LoopTest::SetUp()
{
    solidtest::SolidTest::SetUp();
    LoopCleanup();
}

void LoopTest::TearDown()
{
    // The loop state goes before the base fixture is torn down, the reverse of the order in SetUp.
    // Clearing the fault keeps one test's setting from reaching the next.
    LoopCleanup();
    VKX_fault_clear();
    solidtest::SolidTest::TearDown();
}

int32_t plane()
{
    const double p[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    int32_t tag = 0;
    int ifail = 0;
    crplsu_(p, n, &tag, &ifail);
    return ifail == 0 ? tag : 0;
}

// Covers [0, 10] x [0, 5] and returns 0 on failure. A crease must lie strictly between 0 and 10 to
// keep the knots ascending; a value of 0 or less gives the flat surface.
int32_t bsurface(double crease_at)
{
    // Degree 1 both ways; three columns in u when creased, two otherwise.
    std::vector<double> net, uk;
    std::vector<int> um;
    const int nu = crease_at > 0 ? 3 : 2;
    const double us[3] = {0, crease_at > 0 ? crease_at : 10, 10};
    for (int i = 0; i < nu; i++)
        for (int j = 0; j < 2; j++) {
            // Raising the middle column makes the break: with a crease at 4, z climbs by 2 over 4
            // units of u and then falls by 2 over 6.
            const double z = crease_at > 0 && i == 1 ? 2.0 : 0.0;
            net.insert(net.end(), {us[i], 5.0 * j, z});
        }
    // The multiplicities must add up to vertices + degree + 1: 2 + 1 + 2 = 5 for three columns, 2
    // + 2 = 4 for two.
    if (crease_at > 0) {
        uk = {0, crease_at, 10};
        um = {2, 1, 2};
    } else {
        uk = {0, 10};
        um = {2, 2};
    }
    double vk[2] = {0, 5};
    int vm[2] = {2, 2};
    VK_BSURF_sf_t b = {};
    b.u_degree = b.v_degree = 1;
    b.n_u_vertices = nu;
    b.n_v_vertices = 2;
    b.vertex_dim = 3;
    b.vertex = net.data();
    b.n_u_knots = (int)uk.size();
    b.n_v_knots = 2;
    b.u_knot = uk.data();
    b.v_knot = vk;
    b.u_knot_mult = um.data();
    b.v_knot_mult = vm;
    int32_t tag = 0;
    return VK_BSURF_create(&b, &tag) == 0 ? tag : 0;
}

int32_t cylinder()
{
    const double p[3] = {0, 0, 0}, a[3] = {0, 0, 1}, r = 1;
    int32_t tag = 0;
    int ifail = 0;
    crcysu_(p, a, &r, &tag, &ifail);
    return ifail == 0 ? tag : 0;
}

int32_t sp_line(int32_t surface, double u0, double v0, double u1, double v1)
{
    const double p[2] = {u0, v0}, q[2] = {u1, v1};
    int32_t list = loopx::straight_spcurve(surface, p, q);
    if (!list) return 0;
    int32_t sp = 0, tr = 0;
    KI_gttgli(list, 1, 1, &sp);
    // Only the list goes; the curve taken from it is still needed below.
    KI_delist(list);
    double iv[2];
    // Trimmed to its full interval, because uv_ends expects a trimmed curve over an SP-curve.
    if (KI_encupa(sp, iv) != 0 || KI_crtrcu(sp, iv[0], iv[1], &tr) != 0) return 0;
    return tr;
}

int32_t tag_list(const std::vector<int32_t> &tags)
{
    int32_t list = 0;
    KI_crlist(VK_LIST_TAG, &list);
    // Position 0 appends, so the list keeps the order of the vector, on which the head-to-tail
    // loops depend.
    for (int32_t t : tags) KI_pttgli(list, 0, 1, &t);
    return list;
}

std::vector<int32_t> tags_of(int32_t list)
{
    int n = 0;
    KI_colist(list, &n);
    std::vector<int32_t> out((size_t)n);
    if (n > 0) KI_gttgli(list, 1, n, out.data());
    return out;
}

std::array<double, 4> uv_ends(int32_t trimmed)
{
    int32_t sp = 0, on = 0, c2 = 0;
    double a[3], b[3], t[2];
    // The 3-D ends a and b are ignored; the trim parameters t are evaluated on the 2-D curve
    // beneath to get u and v.
    KI_outrcu(trimmed, &sp, a, b, t);
    VK_SPCURVE_ask(sp, &on, &c2);
    double p[3] = {0, 0, 0}, q[3] = {0, 0, 0};
    KI_enpopc(c2, t[0], p);
    KI_enpopc(c2, t[1], q);
    return {p[0], p[1], q[0], q[1]};
}

std::array<double, 6> ends(int32_t trimmed)
{
    int32_t basis = 0;
    double a[3], b[3], t[2];
    KI_outrcu(trimmed, &basis, a, b, t);
    return {a[0], a[1], a[2], b[0], b[1], b[2]};
}

std::vector<tag_t> members(tag_t group)
{
    tag_t *m = nullptr;
    int n = 0;
    QF_GROUP_ask_group_data(group, &m, &n);
    // Copied before the array is freed, so the caller has nothing to release.
    std::vector<tag_t> out(m, m + n);
    QF_free(m);
    return out;
}

bool open_corpus(stepkit::Design *&design, const char *file, double frame[12])
{
    return solidtest::open_design(design, std::string(ZQ_CORPUS_DIR) + "/" + file, frame);
}

} // namespace looptest
