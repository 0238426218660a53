// Facetted bodies: the records 2550, 2551 and 2552 that the facetter's callbacks write, facets
// that lie on the body, refused facets and the retries that loosen the facetter's options.
#include <math.h>

#include <vector>

#include "bodies_support.h"
#include "cadapi/qf.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"
#include "zqi_bodies.h"
#include "zqi_facets.h"
#include "zqi_solid_tols.h"
#include "zqi_switches.h"

using namespace bodiestest;

namespace {

class FacetsTest : public BodiesTest {
protected:
    void SetUp() override
    {
        BodiesTest::SetUp();
        disable_solids_to_brep();
        enable_facetted_solids();
        set_solid_tols_from_file(nullptr);
    }
    void TearDown() override
    {
        disable_facetted_solids();
        BodiesTest::TearDown();
    }
};

struct Facets {
    WFI_ENTITY *body = nullptr;                           // 2550
    std::vector<WFI_ENTITY *> faces;                      // 2551, in the body's face order
    std::vector<std::vector<std::vector<double>>> facets; // per face, per facet, x y z ...
    int vertices = 0;
};

// The facetted body of a record 700 with its faces and their facets' vertices.
Facets facets_of(WFI_ENTITY *record700)
{
    Facets f;
    WFI_ENTITY_REF *ref = element<151>(record700);
    if (!ref) return f;
    f.body = ref->entity;
    EXPECT_EQ(type_of(f.body), 2550);
    for (int i = 1; i <= count_of(f.body, 152); i++) {
        WFI_ENTITY *face = element<152>(f.body, i)->entity;
        EXPECT_EQ(type_of(face), 2551);
        f.faces.push_back(face);
        f.facets.emplace_back();
        for (int k = 1; face && k <= count_of(face, 153); k++) {
            WFI_ENTITY *facet = element<153>(face, k)->entity;
            EXPECT_EQ(type_of(facet), 2552);
            EXPECT_EQ(element<152>(facet)->entity, face);
            std::vector<double> xyz;
            for (int v = 1; v <= count_of(facet, 1); v++) {
                WFI_XYZ *p = element<1>(facet, v);
                xyz.insert(xyz.end(), {p->x, p->y, p->z});
            }
            f.vertices += count_of(facet, 1);
            f.facets.back().push_back(xyz);
        }
    }
    return f;
}

int32_t prism_with_a_split_edge()
{
    // A triangle whose base is two collinear lines: its caps are flat faces of four vertices,
    // three of them in a row.
    const double pts[4][3] = {{0, 0, 0}, {0.01, 0, 0}, {0.02, 0, 0}, {0.01, 0.01, 0}};
    int32_t lines[4];
    for (int i = 0; i < 4; i++) {
        const double *a = pts[i], *b = pts[(i + 1) % 4];
        const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double len = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const double dir[3] = {d[0] / len, d[1] / len, d[2] / len};
        int32_t line = 0;
        EXPECT_EQ(VK_LINE_create(a, dir, &line), 0);
        EXPECT_EQ(VK_TRCURVE_create(line, 0, len, &lines[i]), 0);
    }
    const double up[3] = {0, 0, 1};
    int32_t body = 0;
    EXPECT_EQ(VKX_extrude_curves(4, lines, up, 0, 0.005, &body), 0);
    return body;
}

// The value at pos of the option list of the code that pre_rrfcet gives now.
double option_value(int code, int pos)
{
    int n = 0, codes[FACET_OPTIONS_MAX];
    int32_t values[FACET_OPTIONS_MAX];
    EXPECT_EQ(pre_rrfcet(&n, codes, values), 0);
    double out = -1;
    for (int i = 0; i < n; i++) {
        if (codes[i] != code) continue;
        if (code == FACET_OPT_SIZE) {
            int32_t v = 0;
            VKX_list_get_ints(values[i], pos, 1, &v);
            out = v;
        } else {
            VKX_list_get_reals(values[i], pos, 1, &out);
        }
    }
    for (int i = 0; i < n; i++)
        if (codes[i] == FACET_OPT_SURFACE_TOL || codes[i] == FACET_OPT_CURVE_TOL ||
            codes[i] == FACET_OPT_PLANARITY_TOL || codes[i] == FACET_OPT_SIZE)
            VKX_list_delete(values[i]);
    return out;
}

} // namespace

// A block: one facetted face per face, each one quadrilateral of the face's corners on the
// block's planes, in part units, with the counts of the facetted body.
TEST_F(FacetsTest, BlockFacesAreOneFacetEach)
{
    int32_t kernel = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &kernel), 0);
    WFI_ENTITY *rec = read_body(body_object(kernel));
    Facets f = facets_of(rec);
    ASSERT_NE(f.body, nullptr);
    ASSERT_EQ(f.faces.size(), 6u);
    EXPECT_EQ(*element<40>(f.body, 1), 1) << "shells";
    EXPECT_EQ(*element<40>(f.body, 2), 24) << "vertices";
    EXPECT_EQ(*element<40>(f.body, 3), 6) << "faces written";
    EXPECT_EQ(element<159>(f.body)->entity, rec);
    for (size_t i = 0; i < f.faces.size(); i++) {
        EXPECT_EQ(*element<40>(f.faces[i]), 1) << "loops";
        EXPECT_EQ(*element<21>(f.body, (int)i + 1), 1) << "shell of the face";
        ASSERT_EQ(f.facets[i].size(), 1u);
        const std::vector<double> &q = f.facets[i][0];
        ASSERT_EQ(q.size(), 12u);
        for (size_t k = 0; k < q.size(); k++) {
            const double extent = (k % 3 == 0) ? 10 : (k % 3 == 1) ? 20 : 30;
            EXPECT_TRUE(fabs(q[k]) < 1e-9 || fabs(q[k] - extent) < 1e-9) << q[k];
        }
    }
}

// A cylinder: every face gets its facetted face, every vertex lies on the body and every facet
// within the facetting distance of its surface.
TEST_F(FacetsTest, CylinderFacetsLieOnItWithinTheTolerance)
{
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int32_t kernel = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.01, 0.02, &kernel), 0);
    Facets f = facets_of(read_body(body_object(kernel)));
    ASSERT_EQ(f.faces.size(), 3u);
    // A thousandth of the body's diagonal, in millimetres, as the facetter takes when the
    // settings give no distance.
    const double tol = sqrt(20.0 * 20 + 20 * 20 + 20 * 20) * 1e-3;
    int side_facets = 0;
    for (const auto &face : f.facets) {
        ASSERT_FALSE(face.empty());
        for (const std::vector<double> &xyz : face) {
            double c[3] = {0, 0, 0};
            const int n = (int)xyz.size() / 3;
            bool side = false;
            for (int v = 0; v < n; v++) {
                const double x = xyz[3 * v], y = xyz[3 * v + 1], z = xyz[3 * v + 2];
                const double r = sqrt(x * x + y * y);
                const bool on_cap = fabs(z) < 1e-9 || fabs(z - 20) < 1e-9;
                EXPECT_TRUE(on_cap || fabs(r - 10) < 1e-6) << x << " " << y << " " << z;
                EXPECT_LE(r, 10 + 1e-6);
                // A facet of the side joins the two circles.
                side = side || fabs(z - xyz[2]) > 1e-9;
                for (int k = 0; k < 3; k++) c[k] += xyz[3 * v + k] / n;
            }
            if (!side) continue;
            ++side_facets;
            EXPECT_LT(10 - sqrt(c[0] * c[0] + c[1] * c[1]), 2 * tol);
        }
    }
    EXPECT_GT(side_facets, 8);
}

// Caps of four vertices with three in a row are refused until the facets are limited to 5, 4
// and then 3 sides; the triangles then pass.
TEST_F(FacetsTest, RefusedQuadrilateralRetriesWithFiveFourAndThreeSides)
{
    int32_t kernel = prism_with_a_split_edge();
    Facets f = facets_of(read_body(body_object(kernel)));
    ASSERT_NE(f.body, nullptr);
    EXPECT_EQ(build_facets_retries(), 3);
    EXPECT_EQ(VKX_fault_calls("VKX_body_facets"), 4);
    EXPECT_EQ(option_value(FACET_OPT_SIZE, 1), 3);
    for (const auto &face : f.facets)
        for (const std::vector<double> &xyz : face) EXPECT_EQ(xyz.size(), 9u);
    EXPECT_EQ(*element<40>(f.body, 3), (int)f.faces.size()) << "faces written once each";
}

// A facetter failure that no refused facet caused loosens the planarity distance tenfold per
// retry (the surface distance of 0 stays 0); the fifth failure ends the body without facets.
TEST_F(FacetsTest, FacetterFailuresLoosenTheDistancesThenGiveUp)
{
    int32_t kernel = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.01, 0.01, &kernel), 0);
    ASSERT_EQ(VKX_fault_set("VKX_body_facets", 1, VK_ERR_GENERAL, 0), 0);
    ASSERT_EQ(VKX_fault_set("VKX_body_facets", 2, VK_ERR_GENERAL, 0), 0);
    Facets f = facets_of(read_body(body_object(kernel)));
    EXPECT_EQ(f.faces.size(), 6u);
    EXPECT_EQ(build_facets_retries(), 2);
    EXPECT_NEAR(option_value(FACET_OPT_PLANARITY_TOL, 1), 0.0003 * 100, 1e-12);
    EXPECT_EQ(option_value(FACET_OPT_SURFACE_TOL, 1), 0.0);

    VKX_fault_clear();
    ASSERT_EQ(VKX_fault_set("VKX_body_facets", 1, VK_ERR_GENERAL, 1), 0);
    WFI_ENTITY *rec = read_body(body_object(kernel));
    EXPECT_EQ(element<151>(rec), nullptr);
    EXPECT_EQ(VKX_fault_calls("VKX_body_facets"), 5);
    const std::string text = log();
    EXPECT_NE(text.find("Facettization Error: Mangled facet or segment fault"), std::string::npos);
    EXPECT_NE(text.find("NO FACETTED SOLID PROCESSED"), std::string::npos);
}

// The facet test: a triangle is never refused; three vertices in a row anywhere round a
// polygon are found.
TEST(FacetTest, CollinearVerticesAreFoundRoundThePolygon)
{
    struct Case {
        const char *name;
        std::vector<double> points;
        int illegal;
    } cases[] = {
        {"square", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, 0},
        {"split base", {0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 1, 0}, 1},
        {"split across the start", {1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0.5, 0, 0, 0, 0}, 1},
        {"nearly straight", {0, 0, 0, 1, 0.1, 0, 2, 0, 0, 1, 1, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int where[3];
        EXPECT_EQ(test_legal_facet((int)c.points.size() / 3, c.points.data(), where), c.illegal);
    }
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1}, c[3] = {2, 2, 2}, d[3] = {2, 2, 2.1};
    EXPECT_EQ(points_on_line(a, b, c), 1);
    EXPECT_EQ(points_on_line(a, b, d), 0);
    const int32_t list[] = {7, 9, 9};
    EXPECT_EQ(search_list(list, 3, 9), 1);
    EXPECT_EQ(search_list(list, 3, 8), -1);
}
