// Swept solids of closed flat profiles, and bodies moved, mirrored and scaled in place: whichever
// way a profile runs and is swept, and whatever the transform, the solid has the volume of its
// hand-worked shape, passes the body check and keeps its volume through a save and load.
#include "kernel_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

using namespace kvt;

namespace {

// A bounded line from a to b.
int32_t segment(std::array<double, 3> a, std::array<double, 3> b)
{
    int32_t l = line(a.data(), b.data()), t = 0;
    const double len = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                                 (b[2] - a[2]) * (b[2] - a[2]));
    VK_TRCURVE_create(l, 0, len, &t);
    return t;
}

// The whole circle of radius r about the z axis at height 0, running anticlockwise seen from
// +z, or clockwise when its axis is -z.
int32_t full_circle(double r, double axis_z)
{
    VK_CIRCLE_sf_t c{};
    c.basis_set.axis[2] = axis_z;
    c.basis_set.ref_direction[0] = 1;
    c.radius = r;
    int32_t basis = 0, t = 0;
    VK_CIRCLE_create(&c, &basis);
    VK_TRCURVE_create(basis, 0, 2 * M_PI, &t);
    return t;
}

// The closed polygon through the corners in order.
std::vector<int32_t> polygon(std::vector<std::array<double, 3>> corners)
{
    std::vector<int32_t> out;
    for (size_t i = 0; i < corners.size(); i++)
        out.push_back(segment(corners[i], corners[(i + 1) % corners.size()]));
    return out;
}

double reloaded_volume(int32_t body)
{
    char *bytes = nullptr;
    size_t n = 0;
    int32_t copy = 0;
    if (VKX_body_save(body, &bytes, &n) != 0) return -1;
    const int rc = VKX_body_load(bytes, n, &copy);
    free(bytes);
    return rc == 0 ? body_volume(copy) : -1;
}

} // namespace

TEST(Sweeps, ClosedProfilesGiveSolidsOfTheirVolume)
{
    const std::vector<std::array<double, 3>> square = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}};
    const std::vector<std::array<double, 3>> square_cw = {
        {0, 0, 0}, {0, 3, 0}, {3, 3, 0}, {3, 0, 0}};
    // A rectangle across the radii 2 to 3 of the XZ plane, one high: revolved, a ring.
    const std::vector<std::array<double, 3>> section = {{2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}};
    const std::vector<std::array<double, 3>> section_cw = {
        {2, 0, 0}, {2, 0, 1}, {3, 0, 1}, {3, 0, 0}};
    struct Case {
        const char *what;
        std::vector<int32_t> profile;
        bool revolve;
        double direction[3];
        double start, end, volume;
    } cases[] = {
        {"circle up", {full_circle(2, 1)}, false, {0, 0, 1}, 0, 10, 40 * M_PI},
        {"clockwise circle up", {full_circle(2, -1)}, false, {0, 0, 1}, 0, 10, 40 * M_PI},
        {"circle down from 3 to 8", {full_circle(2, 1)}, false, {0, 0, -4}, 3, 8, 20 * M_PI},
        {"square up", polygon(square), false, {0, 0, 1}, 0, 2, 18},
        {"clockwise square up", polygon(square_cw), false, {0, 0, 1}, 0, 2, 18},
        {"square along a slant", polygon(square), false, {0, 1, 1}, 0, 2, 18 * std::sqrt(0.5)},
        {"section a whole turn", polygon(section), true, {0, 0, 1}, 0, 2 * M_PI, 5 * M_PI},
        {"reversed section a quarter",
         polygon(section_cw),
         true,
         {0, 0, 1},
         M_PI / 2,
         M_PI,
         1.25 * M_PI},
        {"section about -z", polygon(section), true, {0, 0, -1}, 0, M_PI, 2.5 * M_PI},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int32_t body = 0;
        const double origin[3] = {0, 0, 0};
        const int rc = c.revolve ? VKX_revolve_curves(int(c.profile.size()), c.profile.data(),
                                                      origin, c.direction, c.start, c.end, &body)
                                 : VKX_extrude_curves(int(c.profile.size()), c.profile.data(),
                                                      c.direction, c.start, c.end, &body);
        ASSERT_EQ(rc, 0);
        int32_t type = 0;
        ASSERT_EQ(VK_BODY_ask_type(body, &type), 0);
        EXPECT_EQ(type, VK_BODY_TYPE_SOLID);
        EXPECT_NEAR(body_volume(body), c.volume, 1e-9 * c.volume);
        EXPECT_EQ(check(body).n, 0);
        EXPECT_NEAR(reloaded_volume(body), c.volume, 1e-9 * c.volume);
    }
}

namespace {

struct Props {
    double volume = -1, area = -1, centroid[3] = {0, 0, 0};
};

Props props(int32_t body)
{
    Props p;
    VKX_body_mass_props(body, &p.volume, &p.area, p.centroid);
    return p;
}

int transform(int32_t body, std::array<double, 12> m)
{
    int32_t t = 0;
    if (VK_TRANSF_create(m.data(), &t) != 0) return -1;
    return VK_BODY_transform(body, t, 0);
}

} // namespace

TEST(Sweeps, BodiesMoveInPlaceKeepingTheirTopologyAndVolume)
{
    // A cylinder of radius 2 on (1, 2, 3) up 10 (seams, poles of none, circles) and an extruded
    // circle (a face against its surface), each with a face attribute that must stay on.
    const double base[3] = {1, 2, 3}, up[3] = {0, 0, 1};
    int32_t def = attdef("transform mark", {VK_CLASS_FACE}, VK_ATTRIB_FIELD_INT);
    struct Move {
        const char *what;
        std::array<double, 12> m;
        double scale;       // the volume grows by scale^3
        double centroid[3]; // the image of the centroid (1, 2, 8) of the cylinder
    } moves[] = {
        {"translation", {1, 0, 0, 5, 0, 1, 0, -1, 0, 0, 1, 2}, 1, {6, 1, 10}},
        {"quarter turn about z", {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, 1, {-2, 1, 8}},
        {"mirror in z = 0", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0}, 1, {1, 2, -8}},
        {"mirror in x = 0 and a shift", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 4}, 1, {-1, 2, 12}},
        {"scale by 2 about the origin", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0}, 2, {2, 4, 16}},
        {"scale by a half and mirror",
         {-0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0},
         0.5,
         {-0.5, 1, 4}},
    };
    for (const Move &mv : moves) {
        SCOPED_TRACE(mv.what);
        int32_t cyl = 0;
        ASSERT_EQ(VKX_make_cylinder(base, up, 2, 10, &cyl), 0);
        int32_t circle = full_circle(2, 1), ext = 0;
        const double dir[3] = {0, 0, 1};
        ASSERT_EQ(VKX_extrude_curves(1, &circle, dir, 0, 10, &ext), 0);
        for (int32_t body : {cyl, ext}) {
            const std::vector<int32_t> faces = faces_of(body);
            int32_t attrib = 0;
            ASSERT_EQ(VK_ATTRIB_create_empty(faces[0], def, &attrib), 0);
            const Props before = props(body);
            ASSERT_EQ(transform(body, mv.m), 0);
            const Props after = props(body);
            const double k = mv.scale * mv.scale * mv.scale;
            EXPECT_NEAR(after.volume, before.volume * k, 1e-9 * before.volume * k);
            EXPECT_NEAR(after.area, before.area * mv.scale * mv.scale, 1e-9 * after.area);
            EXPECT_EQ(check(body).n, 0);
            EXPECT_EQ(faces_of(body), faces);
            int32_t kept = 0;
            EXPECT_EQ(VK_ENTITY_ask_first_attrib(faces[0], def, &kept), 0);
            EXPECT_EQ(kept, attrib);
            EXPECT_NEAR(reloaded_volume(body), after.volume, 1e-9 * after.volume);
            if (body == cyl) {
                for (int i = 0; i < 3; i++) EXPECT_NEAR(after.centroid[i], mv.centroid[i], 1e-9);
            }
        }
    }
    // A shear or an uneven scale is no transform the kernel takes.
    int32_t t = 0;
    const double shear[12] = {1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const double uneven[12] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(VK_TRANSF_create(shear, &t), VK_ERR_BAD_ARG);
    EXPECT_EQ(VK_TRANSF_create(uneven, &t), VK_ERR_BAD_ARG);
    EXPECT_EQ(t, 0);
}
