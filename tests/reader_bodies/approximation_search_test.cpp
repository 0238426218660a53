// The two tolerance searches, driven by the kernel layer's fault injection: the edge's
// logarithmic bisection and the face approximation's steps of 100, 10 and 5, with message 560
// and the body tolerance raised to the tolerance the kept output was made with.
#include <math.h>

#include "kvi_readers.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"
#include "bodies_support.h"
#include "zqi_bodies.h"

using namespace bodiestest;

namespace {

using ApproximationSearch = BodiesTest;

const double kW = 1.01e-05 * 0.001; // the option's default in kernel units

// A body record with solid information whose body tolerance is 1e-8.
WFI_ENTITY *body_with_info()
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(2530, &e), 0);
    void *p = nullptr;
    EXPECT_EQ(wfi_create_record_of_type(e, WFI_DESC(128), &p), 0);
    static_cast<WFI_SOLID_INFO *>(p)->max_tolerance = 1e-8;
    return e;
}

int32_t first_edge_of_block()
{
    int32_t block = 0;
    EXPECT_EQ(VKX_make_block(0.01, 0.01, 0.01, &block), 0);
    return first_of(VK_BODY_ask_edges, block);
}

int32_t torus_face()
{
    VK_AXIS2_sf_t b = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    int32_t torus = 0, sheet = 0;
    EXPECT_EQ(VK_TORUS_create(&b, 0.01, 0.002, &torus), 0);
    const double u[2] = {0, 1}, v[2] = {0, 1};
    EXPECT_EQ(VKX_sheet_from_surface(torus, u, v, &sheet), 0);
    return first_of(VK_BODY_ask_faces, sheet);
}

int32_t surface_of(int32_t face)
{
    int32_t s = 0;
    EXPECT_EQ(VK_FACE_ask_surf(face, &s), 0);
    return s;
}

} // namespace

// The edge read through itself fails at the option's tolerance: the bisection finds success
// towards its lower bound, and the body tolerance is that of the output kept.
TEST_F(ApproximationSearch, EdgeSearchKeepsTheSmallestSuccess)
{
    int32_t edge = first_edge_of_block();
    WFI_ENTITY *body = body_with_info();
    VKX_fault_set("VK_CURVE_make_bcurve", 1, VK_ERR_GENERAL, 0);
    WFI_ENTITY *rec = nullptr;
    ASSERT_EQ(kviedge_zq(body, edge, edge, WFI_PART_EXPORT, &rec), 0);
    ASSERT_EQ(type_of(rec), 2690);
    EXPECT_GT(VKX_fault_calls("VK_CURVE_make_bcurve"), 5);
    const double tol = element<128>(body)->max_tolerance;
    EXPECT_GT(tol, 1.01e-08);
    EXPECT_LT(tol, 1.01e-08 * 1.44);
    EXPECT_EQ(std::string::npos, log().find("37108"));
}

TEST_F(ApproximationSearch, EdgeSearchGivesUpAndReportsOnce)
{
    int32_t edge = first_edge_of_block();
    WFI_ENTITY *body = body_with_info();
    VKX_fault_set("VK_CURVE_make_bcurve", 1, VK_ERR_GENERAL, 1);
    WFI_ENTITY *rec = nullptr;
    EXPECT_EQ(kviedge_zq(body, edge, edge, WFI_PART_EXPORT, &rec), VK_ERR_GENERAL);
    EXPECT_EQ(rec, nullptr);
    // Two passes of at most 31 outputs each, the first output and the retry.
    const int calls = VKX_fault_calls("VK_CURVE_make_bcurve");
    EXPECT_GT(calls, 30);
    EXPECT_LE(calls, 64);
    EXPECT_DOUBLE_EQ(1e-8, element<128>(body)->max_tolerance);
}

// Success first at 100 W: 10 W and 5 W are tried, 5 W kept and reported.
TEST_F(ApproximationSearch, FaceSearchStepsDownFromAHundredTimes)
{
    int32_t face = torus_face();
    WFI_ENTITY *body = body_with_info();
    VKX_fault_set("VKX_face_bsurface", 1, VK_ERR_GENERAL, 0);
    WFI_ENTITY *rec = nullptr;
    ASSERT_EQ(kvibssurf_zq(body, face, surface_of(face), WFI_PART_EXPORT, &rec), 0);
    ASSERT_EQ(type_of(rec), 2990);
    EXPECT_EQ(VKX_fault_calls("VKX_face_bsurface"), 4);
    EXPECT_NEAR(5 * kW, element<128>(body)->max_tolerance, 1e-20);
    EXPECT_NE(std::string::npos, log().find("face: tolerance 1.01e-05 asked, 5.05e-05 used"));
    EXPECT_EQ(*element<54>(rec), 1) << "an approximation runs with its face";
    EXPECT_EQ(element<2990>(rec)->dimension, 4) << "a torus is rational";
}

// When 10 W fails after 100 W succeeded, 50 W is tried and kept.
TEST_F(ApproximationSearch, FaceSearchTakesFiftyWhenTenFails)
{
    int32_t face = torus_face();
    WFI_ENTITY *body = body_with_info();
    VKX_fault_set("VKX_face_bsurface", 1, VK_ERR_GENERAL, 0);
    VKX_fault_set("VKX_face_bsurface", 3, VK_ERR_GENERAL, 0);
    WFI_ENTITY *rec = nullptr;
    ASSERT_EQ(kvibssurf_zq(body, face, surface_of(face), WFI_PART_EXPORT, &rec), 0);
    EXPECT_EQ(VKX_fault_calls("VKX_face_bsurface"), 4);
    EXPECT_NEAR(50 * kW, element<128>(body)->max_tolerance, 1e-20);
    EXPECT_NE(std::string::npos, log().find("asked, 0.000505 used"));
}

// Nothing succeeds: both passes, the retry words and a last output at 10000 W all fail; the
// face gets no record.
TEST_F(ApproximationSearch, FaceSearchThatNeverSucceeds)
{
    int32_t face = torus_face();
    WFI_ENTITY *body = body_with_info();
    VKX_fault_set("VKX_face_bsurface", 1, VK_ERR_GENERAL, 1);
    WFI_ENTITY *rec = nullptr;
    EXPECT_NE(0, kvibssurf_zq(body, face, surface_of(face), WFI_PART_EXPORT, &rec));
    EXPECT_EQ(rec, nullptr);
    EXPECT_EQ(VKX_fault_calls("VKX_face_bsurface"), 7);
    EXPECT_NE(std::string::npos, log().find("asked, 0.101 used"));
    EXPECT_DOUBLE_EQ(1e-8, element<128>(body)->max_tolerance);
}
