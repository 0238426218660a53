// Faces read as surfaces: the face record 710 and the surface record of each kind of face, the
// full turn that replaces an angle range running outside one, a plane as the extrusion of a
// line, pieces and the face-split list, the tolerance retries of the trimmed-surface enquiry
// and the face whose topology cannot be read.
#include <math.h>

#include <string>
#include <vector>

#include "bodies_support.h"
#include "cadapi/brep.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"
#include "zqi_entity.h"
#include "zqi_masks.h"
#include "zqi_face_surf.h"
#include "zqi_reader_services.h"
#include "zqi_switches.h"
#include "zq_test_faces.h"

using namespace bodiestest;

namespace {

const double TWO_PI = 6.283185307179586;

class FaceSurfaces : public BodiesTest {
protected:
    void SetUp() override
    {
        BodiesTest::SetUp();
        init_surf_map();
        init_surf_tol();
        init_face_split();
        disable_face_splitting();
        disable_bsurface_approximation();
    }
    void TearDown() override
    {
        QF_TEST_set_trimmed_pieces(0);
        disable_bsurface_approximation();
        BodiesTest::TearDown();
    }
};

using zqtest::first_face_of_type;

std::vector<tag_t> faces_of(tag_t body) { return zqtest::body_faces(body); }

// The one face of the sheet offset 2 mm from the face.
tag_t offset_face(tag_t face)
{
    QF_list_p_t list = nullptr;
    tag_t sheet = 0;
    EXPECT_EQ(QF_MODL_create_list(&list), 0);
    EXPECT_EQ(QF_MODL_put_list_item(list, face), 0);
    EXPECT_EQ(QF_MODL_create_face_offset("2", list, &sheet), 0);
    QF_MODL_delete_list(&list);
    std::vector<tag_t> faces = faces_of(sheet);
    int kind = 0;
    if (faces.size() != 1 || QF_MODL_ask_face_type(faces[0], &kind) != 0) return 0;
    EXPECT_EQ(kind, QF_MODL_OFFSET_FACE);
    return faces[0];
}

// The one face of a sheet of the surface over the box.
tag_t sheet_face(int32_t surface, double u0, double u1, double v0, double v1)
{
    std::vector<tag_t> faces = faces_of(body_object(sheet_of(surface, u0, u1, v0, v1)));
    return faces.size() == 1 ? faces[0] : 0;
}

VK_AXIS2_sf_t z_frame(void)
{
    VK_AXIS2_sf_t a = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    return a;
}

WFI_ENTITY *surface_of(WFI_ENTITY *face_record)
{
    WFI_ENTITY_REF *ref = element<123>(face_record);
    return ref ? ref->entity : nullptr;
}

int records_of(int type)
{
    int n = 0;
    wfi140(WFI_PART_EXPORT, type, &n);
    return n;
}

double period_of(WFI_ENTITY *e, int i)
{
    double p = 0;
    memcpy(&p, &element<29>(e, i)->word1, sizeof p);
    return p;
}

// The homogeneous point of a B-spline of order k with n homogeneous poles at t (de Boor).
std::vector<double> de_boor_h(int k, int n, const std::vector<std::vector<double>> &poles,
                              const double *knots, double t)
{
    int span = k - 1;
    while (span < n - 1 && t >= knots[span + 1]) span++;
    std::vector<std::vector<double>> d(poles.begin() + span - (k - 1), poles.begin() + span + 1);
    for (int r = 1; r < k; r++)
        for (int j = k - 1; j >= r; j--) {
            int i = span - (k - 1) + j;
            double den = knots[i + k - r] - knots[i];
            double a = den > 0 ? (t - knots[i]) / den : 0;
            for (int c = 0; c < 4; c++) d[j][c] = (1 - a) * d[j - 1][c] + a * d[j][c];
        }
    return d[k - 1];
}

// The point of a record 430 at the middle of its knot ranges, Cartesian.
std::vector<double> bsurface_mid_point(WFI_ENTITY *s)
{
    const WFI_BSURF_HEADER *h = element<20>(s);
    std::vector<double> uk, vk;
    for (int i = 1; i <= h->nu + h->u_order; i++) uk.push_back(*element<14>(s, i));
    for (int i = 1; i <= h->nv + h->v_order; i++) vk.push_back(*element<15>(s, i));
    const double u = (uk[h->u_order - 1] + uk[h->nu]) / 2, v = (vk[h->v_order - 1] + vk[h->nv]) / 2;
    std::vector<std::vector<double>> column;
    for (int j = 0; j < h->nv; j++) {
        std::vector<std::vector<double>> row;
        for (int i = 0; i < h->nu; i++) {
            const WFI_POLE *p = element<19>(s, j * h->nu + i + 1);
            row.push_back({p->x, p->y, p->z, p->w});
        }
        column.push_back(de_boor_h(h->u_order, h->nu, row, uk.data(), u));
    }
    std::vector<double> q = de_boor_h(h->v_order, h->nv, column, vk.data(), v);
    return {q[0] / q[3], q[1] / q[3], q[2] / q[3]};
}

} // namespace

// Each kind of face gets a face record with its surface record; the kernel's metres become
// the part's millimetres.
TEST_F(FaceSurfaces, EachFaceKindGetsItsSurfaceRecord)
{
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int32_t cylinder = 0, cone = 0, sphere = 0, torus = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.01, 0.02, &cylinder), 0);
    ASSERT_EQ(VKX_make_cone(base, axis, 0.01, 0.005, 0.02, &cone), 0);
    ASSERT_EQ(VKX_make_sphere(base, 0.01, &sphere), 0);
    VK_AXIS2_sf_t a = z_frame();
    ASSERT_EQ(VK_TORUS_create(&a, 0.03, 0.01, &torus), 0);
    struct Case {
        const char *name;
        tag_t face;
        int surface_type;
        double radius; // descriptor 3 element 1, 0 when it has none
    } cases[] = {
        {"cylinder", first_face_of_type(body_object(cylinder), QF_MODL_CYLINDRICAL_FACE), 160, 10},
        {"cone", first_face_of_type(body_object(cone), QF_MODL_CONICAL_FACE), 170, 10},
        {"sphere", first_face_of_type(body_object(sphere), QF_MODL_SPHERICAL_FACE), 180, 10},
        {"torus", sheet_face(torus, 0, 1, 0, 1), 420, 30},
        {"plane", first_face_of_type(body_object(cylinder), QF_MODL_PLANAR_FACE), 200, 0},
        // An offset face has no record of its own kind: it is approximated as a B-surface.
        {"offset", offset_face(first_face_of_type(body_object(cylinder), QF_MODL_CYLINDRICAL_FACE)),
         430, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.face, 0);
        WFI_ENTITY *rec = nullptr;
        ASSERT_EQ(zq_face_to_wf(c.face, WFI_PART_EXPORT, &rec), 0);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(type_of(rec), 710);
        int object = 0;
        wfi250(rec, &object);
        EXPECT_EQ(object, c.face);
        WFI_ENTITY *surface = surface_of(rec);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(type_of(surface), c.surface_type);
        int status = -1;
        wfi240(surface, &status);
        EXPECT_EQ(status, 2) << "the surface is used only by its face";
        if (c.radius > 0) {
            ASSERT_NE(element<3>(surface), nullptr);
            EXPECT_NEAR(*element<3>(surface), c.radius, 1e-9);
        }
        ASSERT_EQ(count_of(rec, 52), 1);
        const int16_t *words = reinterpret_cast<const int16_t *>(element<52>(rec)->bytes);
        EXPECT_EQ(words[0], 1) << "the surface runs with the face";
        EXPECT_EQ(words[4], 0) << "no offset elements";
        ASSERT_EQ(count_of(rec, 40), 3);
        EXPECT_EQ(*element<40>(rec, 2), 1);
        EXPECT_EQ(*element<40>(rec, 3), *element<40>(rec, 1) - 1);
        EXPECT_EQ(count_of(rec, 25), 1) << "grid counts of the face ranges";
    }
}

// A cylinder's record: radius, axis point and direction, the face's v range; its face record
// says the face runs once round in u with period 2 pi.
TEST_F(FaceSurfaces, CylinderRecordAndPeriodicity)
{
    const double base[3] = {0, 0, 0.005}, axis[3] = {0, 0, 1};
    int32_t cylinder = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.01, 0.02, &cylinder), 0);
    tag_t face = first_face_of_type(body_object(cylinder), QF_MODL_CYLINDRICAL_FACE);
    WFI_ENTITY *rec = nullptr;
    ASSERT_EQ(zq_face_to_wf(face, WFI_PART_EXPORT, &rec), 0);
    WFI_ENTITY *surface = surface_of(rec);
    ASSERT_EQ(type_of(surface), 160);
    ASSERT_EQ(count_of(surface, 1), 2);
    EXPECT_NEAR(element<1>(surface, 1)->z, 5, 1e-9);
    EXPECT_NEAR(element<1>(surface, 2)->z, 1, 1e-12);
    double uv[4];
    ASSERT_EQ(QF_MODL_ask_face_uv_minmax(face, uv), 0);
    ASSERT_EQ(count_of(surface, 7), 2);
    EXPECT_DOUBLE_EQ(*element<7>(surface, 1), uv[2]);
    EXPECT_DOUBLE_EQ(*element<7>(surface, 2), uv[3]);
    ASSERT_EQ(count_of(rec, 29), 2);
    EXPECT_NEAR(period_of(rec, 1), TWO_PI, 1e-12);
    EXPECT_EQ(element<29>(rec, 1)->closed, 1);
    EXPECT_EQ(element<29>(rec, 2)->closed, 0);
    const int16_t *words = reinterpret_cast<const int16_t *>(element<52>(rec)->bytes);
    EXPECT_EQ(words[1], 1) << "closed in u";
}

// A profile in the xz plane: a quadratic B-curve from (10, 0, 0) to (10, 0, 20) mm.
int32_t profile(void)
{
    double v[9] = {0.01, 0, 0, 0.02, 0, 0.01, 0.01, 0, 0.02}, knots[2] = {0, 1};
    int mult[2] = {3, 3};
    VK_BCURVE_sf_t b = {};
    b.degree = 2;
    b.n_vertices = 3;
    b.vertex_dim = 3;
    b.vertex = v;
    b.n_knots = 2;
    b.knot = knots;
    b.knot_mult = mult;
    int32_t tag = 0;
    EXPECT_EQ(VK_BCURVE_create(&b, &tag), 0);
    return tag;
}

// A swept surface goes out as an extrusion 200 (direction, the generator's start, v then u
// range) and a spun one as a revolution 190 (axis, point, angles, generatrix range).
TEST_F(FaceSurfaces, ExtrusionAndRevolutionRecords)
{
    const double up[3] = {0, 1, 0}, origin[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    int32_t swept = 0, spun = 0;
    ASSERT_EQ(VK_SWEPT_create(profile(), up, &swept), 0);
    ASSERT_EQ(VK_SPUN_create(profile(), origin, z, &spun), 0);

    WFI_ENTITY *rec = nullptr;
    ASSERT_EQ(zq_face_to_wf(sheet_face(swept, 0, 1, 0, 0.03), WFI_PART_EXPORT, &rec), 0);
    WFI_ENTITY *s = surface_of(rec);
    ASSERT_EQ(type_of(s), 200);
    ASSERT_EQ(count_of(s, 1), 2);
    EXPECT_NEAR(element<1>(s, 1)->y, 1, 1e-12);
    EXPECT_NEAR(element<1>(s, 2)->x, 10, 1e-9) << "the generator starts at the box's u min";
    EXPECT_NEAR(element<1>(s, 2)->z, 0, 1e-9);
    ASSERT_EQ(count_of(s, 2), 2);
    EXPECT_NEAR(element<2>(s, 1)->end, 0.03, 1e-12) << "v first";
    EXPECT_NEAR(element<2>(s, 2)->end, 1, 1e-12);

    ASSERT_EQ(zq_face_to_wf(sheet_face(spun, 0, M_PI, 0, 1), WFI_PART_EXPORT, &rec), 0);
    s = surface_of(rec);
    ASSERT_EQ(type_of(s), 190);
    ASSERT_EQ(count_of(s, 1), 2);
    EXPECT_NEAR(element<1>(s, 1)->z, 1, 1e-12) << "the axis";
    ASSERT_EQ(count_of(s, 4), 2);
    EXPECT_NEAR(*element<4>(s, 1), 0, 1e-12);
    EXPECT_NEAR(*element<4>(s, 2), M_PI, 1e-12) << "the angles";
    ASSERT_EQ(count_of(s, 2), 1);
    EXPECT_NEAR(element<2>(s, 1)->start, 0, 1e-12);
    EXPECT_NEAR(element<2>(s, 1)->end, 1, 1e-12) << "the generatrix range";
}

// An angle range that runs outside one turn becomes the full turn, unless the face has its
// surface's natural boundary; one inside a turn stays.
TEST_F(FaceSurfaces, AngleRangeOutsideATurnBecomesTheFullTurn)
{
    VK_AXIS2_sf_t a = z_frame();
    int32_t sphere = 0;
    ASSERT_EQ(VK_SPHERE_create(&a, 0.01, &sphere), 0);
    struct Case {
        double u0, u1, want0, want1;
    } cases[] = {{-0.1, 6.0, 0, TWO_PI}, {0.5, 2.0, 0.5, 2.0}, {1.0, 6.5, 0, TWO_PI}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.u0);
        tag_t face = sheet_face(sphere, c.u0, c.u1, -0.5, 0.5);
        ASSERT_NE(face, 0);
        WFI_ENTITY *rec = nullptr;
        ASSERT_EQ(zq_face_to_wf(face, WFI_PART_EXPORT, &rec), 0);
        WFI_ENTITY *surface = surface_of(rec);
        ASSERT_EQ(type_of(surface), 180);
        ASSERT_EQ(count_of(surface, 4), 2);
        EXPECT_NEAR(*element<4>(surface, 1), c.want0, 1e-9);
        EXPECT_NEAR(*element<4>(surface, 2), c.want1, 1e-9);
    }
}

// A plane goes out as the extrusion of a line: the unit vector along v, the box's corner and
// the lengths measured from the box minimum, also on the face record (u first).
TEST_F(FaceSurfaces, PlaneIsAnExtrusionMeasuredFromTheBoxMinimum)
{
    VK_AXIS2_sf_t a = z_frame();
    int32_t plane = 0;
    ASSERT_EQ(VK_PLANE_create(&a, &plane), 0);
    tag_t face = sheet_face(plane, 0.002, 0.005, 0.001, 0.003);
    WFI_ENTITY *rec = nullptr;
    ASSERT_EQ(zq_face_to_wf(face, WFI_PART_EXPORT, &rec), 0);
    WFI_ENTITY *surface = surface_of(rec);
    ASSERT_EQ(type_of(surface), 200);
    ASSERT_EQ(count_of(surface, 1), 2);
    EXPECT_NEAR(element<1>(surface, 1)->y, 1, 1e-12);
    EXPECT_NEAR(element<1>(surface, 2)->x, 2, 1e-9);
    EXPECT_NEAR(element<1>(surface, 2)->y, 1, 1e-9);
    ASSERT_EQ(count_of(surface, 2), 2);
    EXPECT_DOUBLE_EQ(element<2>(surface, 1)->start, 0);
    EXPECT_NEAR(element<2>(surface, 1)->end, 2, 1e-9) << "v length";
    EXPECT_NEAR(element<2>(surface, 2)->end, 3, 1e-9) << "u length";
    ASSERT_NE(element<18>(surface), nullptr);
    EXPECT_DOUBLE_EQ(*element<18>(surface), pxsfac_()[1]);
    ASSERT_EQ(count_of(rec, 2), 2) << "the face ranges are not added twice";
    EXPECT_NEAR(element<2>(rec, 1)->end, 3, 1e-9);
    EXPECT_NEAR(element<2>(rec, 2)->end, 2, 1e-9);
    const int16_t *words = reinterpret_cast<const int16_t *>(element<52>(rec)->bytes);
    EXPECT_EQ(words[2], 1) << "a rectangle is its own natural boundary";
    EXPECT_EQ(count_of(rec, 1), 4) << "corner points of a plane";
}

// A face the enquiry gives in three pieces writes three face records and one face-split
// entry {last piece, previous piece}; a rectangular face stays whole.
TEST_F(FaceSurfaces, PiecesGoIntoTheFaceSplitList)
{
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int32_t cylinder = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.01, 0.02, &cylinder), 0);
    // A cap of the cylinder: a disc, which does not fill its parameter box.
    tag_t face = first_face_of_type(body_object(cylinder), QF_MODL_PLANAR_FACE);
    QF_TEST_set_trimmed_pieces(3);
    const int before = records_of(710);
    WFI_ENTITY *rec = nullptr;
    ASSERT_EQ(zq_face_to_wf(face, WFI_PART_EXPORT, &rec), 0);
    EXPECT_EQ(records_of(710) - before, 3);
    EXPECT_EQ(ask_face_splitting(), 1);
    ASSERT_NE(rec, nullptr);
    WFI_ENTITY *previous = reinterpret_cast<WFI_ENTITY *>(ask_face_split((intptr_t)rec));
    ASSERT_NE(previous, nullptr);
    EXPECT_EQ(type_of(previous), 710);
    EXPECT_NE(previous, rec);

    init_face_split();
    VK_AXIS2_sf_t a = z_frame();
    int32_t plane = 0;
    ASSERT_EQ(VK_PLANE_create(&a, &plane), 0);
    tag_t square = sheet_face(plane, 0, 0.01, 0, 0.01);
    const int plain = records_of(710);
    ASSERT_EQ(zq_face_to_wf(square, WFI_PART_EXPORT, &rec), 0);
    EXPECT_EQ(records_of(710) - plain, 1);
    EXPECT_EQ(ask_face_split((intptr_t)rec), 0);
}

// The forced B-surface approximation writes a 430 and the face's ranges; with every fit
// failing the five attempts loosen the tolerance and the face keeps its own surface.
TEST_F(FaceSurfaces, BSurfaceApproximationAndItsRetries)
{
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int32_t cylinder = 0;
    // Edges longer than every tolerance tried (up to 254 mm), so that only the fit fails.
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.05, 0.3, &cylinder), 0);
    tag_t face = first_face_of_type(body_object(cylinder), QF_MODL_CYLINDRICAL_FACE);
    enable_bsurface_approximation();
    log();
    WFI_ENTITY *rec = nullptr;
    ASSERT_EQ(zq_face_to_wf(face, WFI_PART_EXPORT, &rec), 0);
    WFI_ENTITY *surface = surface_of(rec);
    ASSERT_EQ(type_of(surface), 430);
    const WFI_BSURF_HEADER *h = element<20>(surface);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(count_of(surface, 14), h->nu + h->u_order);
    EXPECT_EQ(count_of(surface, 15), h->nv + h->v_order);
    EXPECT_EQ(count_of(surface, 19), h->nu * h->nv);
    ASSERT_EQ(count_of(surface, 28), 2);
    ASSERT_EQ(count_of(surface, 29), 2);
    // The full turn is periodic in u: its open knot vector is unclamped; v is clamped.
    EXPECT_EQ(*element<28>(surface, 1), 1);
    EXPECT_EQ(*element<28>(surface, 2), 0);
    EXPECT_NEAR(period_of(surface, 1), TWO_PI, 1e-9);
    EXPECT_EQ(period_of(surface, 2), 0);
    // The net with its repeated poles still lies on the cylinder (radius 50 mm).
    std::vector<double> p = bsurface_mid_point(surface);
    EXPECT_NEAR(hypot(p[0], p[1]), 50, 1e-6);
    EXPECT_GT(p[2], 0);
    EXPECT_LT(p[2], 300);
    EXPECT_EQ(count_of(rec, 2), 2);
    const int16_t *words = reinterpret_cast<const int16_t *>(element<52>(rec)->bytes);
    EXPECT_EQ(words[2], 0) << "a cylinder approximated has no natural boundary";
    EXPECT_EQ(log().find("needed to trim"), std::string::npos) << "one attempt, no message";

    // One failed fit: the second attempt with ten times the tolerance, and message 550.
    VKX_fault_clear();
    ASSERT_EQ(VKX_fault_set("VKX_face_bsurface", 1, VK_ERR_GENERAL, 0), 0);
    ASSERT_EQ(zq_face_to_wf(face, WFI_PART_EXPORT, &rec), 0);
    EXPECT_EQ(VKX_fault_calls("VKX_face_bsurface"), 2);
    EXPECT_EQ(type_of(surface_of(rec)), 430);
    std::string text = log();
    EXPECT_NE(text.find("Tolerance 0.01 was needed"), std::string::npos) << text;

    // Every fit failing: five attempts, then the plain topology and the face's own surface.
    VKX_fault_clear();
    ASSERT_EQ(VKX_fault_set("VKX_face_bsurface", 1, VK_ERR_GENERAL, 1), 0);
    ASSERT_EQ(zq_face_to_wf(face, WFI_PART_EXPORT, &rec), 0);
    EXPECT_EQ(VKX_fault_calls("VKX_face_bsurface"), 5);
    EXPECT_EQ(type_of(surface_of(rec)), 160);
}

// A tolerance that would swallow an edge of the face is tightened tenfold.
TEST_F(FaceSurfaces, ATooLooseToleranceIsTightened)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.00001, 0.00001, &block), 0); // edges of 0.01 mm
    tag_t face = first_face_of_type(body_object(block), QF_MODL_PLANAR_FACE);
    log();
    WFI_ENTITY *rec = nullptr;
    ASSERT_EQ(zq_face_to_wf(face, WFI_PART_EXPORT, &rec), 0);
    EXPECT_EQ(type_of(rec), 710);
    std::string text = log();
    // 0.0254 mm is too loose for the edge; 0.00254 mm (in the option's inches, 1e-4) fits.
    EXPECT_NE(text.find("Tolerance 0.0001 was needed"), std::string::npos) << text;
}

// A face whose topology cannot be read at all: message 502 and the enquiry's status.
TEST_F(FaceSurfaces, UnreadableTopologyIsReported)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.01, 0.01, &block), 0);
    tag_t face = first_face_of_type(body_object(block), QF_MODL_PLANAR_FACE);
    ASSERT_EQ(VKX_fault_set("VK_FACE_ask_loops", 1, VK_ERR_GENERAL, 1), 0);
    const int before = records_of(710);
    log();
    WFI_ENTITY *rec = nullptr;
    EXPECT_NE(zq_face_to_wf(face, WFI_PART_EXPORT, &rec), 0);
    EXPECT_EQ(rec, nullptr);
    EXPECT_EQ(records_of(710), before);
    std::string text = log();
    EXPECT_NE(text.find("Topology of face " + std::to_string(face) + " cannot be read"),
              std::string::npos)
        << text;
}

// A face of no known kind is refused with 3.
TEST_F(FaceSurfaces, NotAFaceGives3)
{
    WFI_ENTITY *rec = nullptr;
    EXPECT_EQ(zq_face_to_wf(0, WFI_PART_EXPORT, &rec), 3);
}

TEST(FaceSurfaceRules, KnotVectorClamping)
{
    struct Case {
        const char *name;
        std::vector<double> knots;
        int order, count, want;
    } cases[] = {
        {"clamped cubic", {0, 0, 0, 0, 1, 1, 1, 1}, 4, 4, 0},
        {"clamped within 1e-6", {0, 5e-7, 0, 0, 1, 1, 1 - 5e-7, 1}, 4, 4, 0},
        {"open at the start", {-2, -1, 0, 0, 1, 1, 1, 1}, 4, 4, 1},
        {"open at the end", {0, 0, 0, 0, 1, 1, 1.5, 2}, 4, 4, 1},
        {"uniform", {0, 1, 2, 3, 4, 5, 6, 7}, 4, 4, 1},
        {"linear", {0, 1, 2, 3}, 2, 2, 1},
        {"order 1", {0, 1, 2}, 1, 2, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(is_knot_vector_unclamped(c.count, c.knots.data(), c.order), c.want) << c.name;
}

TEST_F(FaceSurfaces, WhichKindsAreApproximated)
{
    // Without map fields only the kinds that have no surface record of their own are.
    struct Case {
        int kind, want;
    } cases[] = {{QF_MODL_CYLINDRICAL_FACE, 0},
                 {QF_MODL_CONICAL_FACE, 0},
                 {QF_MODL_SPHERICAL_FACE, 0},
                 {QF_MODL_REVOLVED_FACE, 0},
                 {QF_MODL_EXTRUDED_FACE, 0},
                 {QF_MODL_PLANAR_FACE, 0},
                 {QF_MODL_PARAMETRIC_FACE, 0},
                 {66, 0},
                 {23, 1},
                 {QF_MODL_OFFSET_FACE, 1}};
    for (const Case &c : cases) EXPECT_EQ(det_bsurf_approx(c.kind), c.want) << c.kind;
    enable_forcing_of_tabcyls_to_bsurf();
    EXPECT_EQ(det_bsurf_approx(QF_MODL_PLANAR_FACE), 1);
    EXPECT_EQ(det_bsurf_approx(QF_MODL_EXTRUDED_FACE), 1);
    EXPECT_EQ(det_bsurf_approx(QF_MODL_CYLINDRICAL_FACE), 0);
    disable_forcing_of_tabcyls_to_bsurf();
}

// A solid whose faces go out on their own sends each face to the face reader: one face record
// per face, and no body record.
TEST_F(FaceSurfaces, ASolidsFacesAreReadWhenFacesAreEnabled)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    tag_t body = body_object(block);
    zqi_mask_const();
    disable_solids_to_brep();
    enableFaces();
    const int before = records_of(710);
    WFI_ENTITY *rec = nullptr;
    EXPECT_EQ(im2000(body, WFI_PART_EXPORT, &rec), 0);
    disableFaces();
    EXPECT_EQ(records_of(710) - before, 6);
    EXPECT_EQ(records_of(2530), 0);
    int planes = 0;
    for (tag_t face : faces_of(body)) {
        WFI_ENTITY *made = nullptr;
        check_entity_processed(face, &made);
        ASSERT_NE(made, nullptr);
        planes += type_of(surface_of(made)) == 200;
    }
    EXPECT_EQ(planes, 6);
    zqi_mask_destr();
}
