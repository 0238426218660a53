// Periodic face scribing before a part is read: which faces are divided and where, the undo that
// leaves the part as it was once it has been read, and the B-rep export of a scribed body.
#include <math.h>

#include "bodies_support.h"
#include "cadapi/classic.h"
#include "cadapi/faces.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "zqi_bodies.h"
#include "zqi_faces.h"
#include "zqi_switches.h"

using namespace bodiestest;

namespace {

const double PI = 3.141592653589793;

class ScribeTest : public BodiesTest {
protected:
    void SetUp() override
    {
        BodiesTest::SetUp();
        enable_solid_face_scribe();
    }
    void TearDown() override
    {
        undo_face_preprocessing();
        disable_solid_face_scribe();
        BodiesTest::TearDown();
    }
};

int32_t cylinder()
{
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int32_t body = 0;
    EXPECT_EQ(VKX_make_cylinder(base, axis, 0.01, 0.02, &body), 0);
    return body;
}

int32_t sphere()
{
    const double centre[3] = {0.05, 0, 0};
    int32_t body = 0;
    EXPECT_EQ(VKX_make_sphere(centre, 0.01, &body), 0);
    return body;
}

int32_t block()
{
    int32_t body = 0;
    EXPECT_EQ(VKX_make_block(0.01, 0.02, 0.03, &body), 0);
    return body;
}

int kernel_faces(int32_t body)
{
    int faces = 0;
    EXPECT_EQ(VKX_body_counts(body, &faces, nullptr, nullptr, nullptr), 0);
    return faces;
}

int face_objects(tag_t body)
{
    QF_list_p_t list = nullptr;
    int n = -1;
    EXPECT_EQ(QF_MODL_ask_body_faces(body, &list), 0);
    QF_MODL_ask_list_count(list, &n);
    QF_MODL_delete_list(&list);
    return n;
}

double volume(int32_t body)
{
    double v = 0, area = 0, c[3];
    EXPECT_EQ(VKX_body_mass_props(body, &v, &area, c), 0);
    return v;
}

// The faces of the kernel body whose surface is of the class, with their parameter boxes.
struct Box {
    int32_t face;
    double u[2], v[2];
};
std::vector<Box> boxes_of(int32_t body, int cls)
{
    std::vector<Box> out;
    int n = 0;
    int32_t *faces = nullptr;
    EXPECT_EQ(VK_BODY_ask_faces(body, &n, &faces), 0);
    for (int i = 0; i < n; i++) {
        int32_t surface = 0, type = 0;
        VK_FACE_ask_surf(faces[i], &surface);
        VK_ENTITY_ask_class(surface, &type);
        if (type != cls) continue;
        Box b{faces[i], {0, 0}, {0, 0}};
        int ifail = 0;
        enpben_(&faces[i], b.u, b.v, &ifail);
        EXPECT_EQ(ifail, 0);
        out.push_back(b);
    }
    free(faces);
    return out;
}

} // namespace

// Closed periodic faces are divided, planes never; the undo gives every body back as it was,
// with its CAD face objects.
TEST_F(ScribeTest, PeriodicFacesAreDividedAndTheUndoGivesThemBack)
{
    struct Case {
        const char *name;
        int32_t (*make)();
        int before, after;
    } cases[] = {
        {"full cylinder", cylinder, 3, 4}, {"sphere", sphere, 1, 2}, {"block", block, 6, 6}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int32_t kernel = c.make();
        tag_t object = body_object(kernel);
        const double v0 = volume(kernel);
        EXPECT_EQ(face_objects(object), c.before);
        EXPECT_EQ(preprocess_faces(), 0);
        EXPECT_EQ(kernel_faces(kernel), c.after);
        EXPECT_EQ(face_objects(object), c.after);
        EXPECT_NEAR(volume(kernel), v0, v0 * 1e-6) << "the solid is the same solid";
        undo_face_preprocessing();
        EXPECT_EQ(kernel_faces(kernel), c.before);
        EXPECT_EQ(face_objects(object), c.before);
        QF_OBJ_delete_object(object);
    }
}

// The scribe at u min runs along the seam and divides nothing, so the full cylinder gets the
// second scribe at the middle of its u range: two halves, the face keeping one of them.
TEST_F(ScribeTest, FullCylinderGetsItsSecondScribeAtTheMiddle)
{
    int32_t kernel = cylinder();
    body_object(kernel);
    std::vector<Box> side = boxes_of(kernel, VK_TYPE_CYL);
    ASSERT_EQ(side.size(), 1u);
    const int32_t face = side[0].face;
    EXPECT_NEAR(side[0].u[1] - side[0].u[0], 2 * PI, 1e-9);
    ASSERT_EQ(preprocess_faces(), 0);
    side = boxes_of(kernel, VK_TYPE_CYL);
    ASSERT_EQ(side.size(), 2u);
    bool kept = false;
    for (const Box &b : side) {
        EXPECT_NEAR(b.u[1] - b.u[0], PI, 1e-7);
        EXPECT_TRUE(fabs(b.u[0]) < 1e-7 || fabs(b.u[0] - PI) < 1e-7) << b.u[0];
        kept = kept || b.face == face;
    }
    EXPECT_TRUE(kept) << "the scribed face keeps its tag for one piece";
    undo_face_preprocessing();
    side = boxes_of(kernel, VK_TYPE_CYL);
    ASSERT_EQ(side.size(), 1u);
    EXPECT_EQ(side[0].face, face);
}

// A sphere of a body exported as B-rep with scribing on is split along v = 0 and the body record
// holds both halves; once undone the kernel body has its one face again.
TEST_F(ScribeTest, SphereOfAnExportedBodyIsSplitAlongTheEquator)
{
    int32_t kernel = sphere();
    tag_t object = body_object(kernel);
    WFI_ENTITY *rec = body_record(read_body(object));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(topology(rec).count(5004), 2);
    std::vector<Box> halves = boxes_of(kernel, VK_TYPE_SPHERE);
    ASSERT_EQ(halves.size(), 2u);
    for (const Box &b : halves) {
        EXPECT_TRUE(fabs(b.v[0]) < 1e-7 || fabs(b.v[1]) < 1e-7) << b.v[0] << " " << b.v[1];
        EXPECT_NEAR(b.v[1] - b.v[0], PI / 2, 1e-7);
    }
    undo_face_preprocessing();
    EXPECT_EQ(kernel_faces(kernel), 1);
}

// Without the switches nothing is scribed and no undo mark is left behind.
TEST_F(ScribeTest, NothingIsScribedWhenTheSwitchesAreOff)
{
    disable_solid_face_scribe();
    int32_t kernel = cylinder();
    tag_t object = body_object(kernel);
    WFI_ENTITY *rec = body_record(read_body(object));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(topology(rec).count(5004), 3);
    EXPECT_EQ(kernel_faces(kernel), 3);
}

// A scribe the kernel fails is reported, the face stays whole and the next face is scribed.
TEST_F(ScribeTest, FailedScribeIsReportedAndTheOtherFacesGoOn)
{
    int32_t first = cylinder(), second = cylinder();
    body_object(first);
    body_object(second);
    ASSERT_EQ(VKX_fault_set("VKX_face_scribe", 1, VK_ERR_GENERAL, 0), 0);
    EXPECT_EQ(preprocess_faces(), 0);
    EXPECT_EQ(kernel_faces(first), 3);
    EXPECT_EQ(kernel_faces(second), 4);
    EXPECT_NE(log().find("VKX_face_scribe"), std::string::npos) << "reported (message 37108)";
}

// Scribing a face with a curve of another surface divides nothing.
TEST_F(ScribeTest, CurveOfAnotherSurfaceIsNotScribed)
{
    int32_t a = cylinder(), b = sphere();
    body_object(a);
    std::vector<Box> side = boxes_of(a, VK_TYPE_CYL);
    std::vector<Box> ball = boxes_of(b, VK_TYPE_SPHERE);
    ASSERT_EQ(side.size(), 1u);
    ASSERT_EQ(ball.size(), 1u);
    int32_t surface = 0, curve = 0;
    int sense = 0, ifail = 0;
    idsoff_(&ball[0].face, &surface, &sense, &ifail);
    const int kind = CLASSIC_ISO_CONSTANT_U;
    const double at = 1.0;
    crcpcu_(&surface, &kind, &at, &curve, &ifail);
    ASSERT_EQ(ifail, 0);
    const double p0[3] = {0, 0, 0}, p1[3] = {0, 0, 0.02};
    int32_t made = 0;
    scribe_(&side[0].face, &curve, p0, p1, &made, &ifail);
    EXPECT_NE(ifail, 0);
    EXPECT_EQ(kernel_faces(a), 3);
}
