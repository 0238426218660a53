// Face parameter ranges on a face's record: the box (u first; v first on cones and spheres)
// unless the record has one, the body's grid counts and the face's orientation word.
#include "bodies_support.h"
#include "cadapi/qf.h"
#include "kvkernel/vkx.h"
#include "zqi_faces.h"
#include "zq_test_faces.h"

using namespace bodiestest;

namespace {

// Each test wraps a kernel solid as a part body, picks one of its faces, lets zqif540X write onto
// a new 710 record and reads the elements back by descriptor number: 2 for ranges, 25 for grid
// counts, 45 for the orientation. The expected box comes from QF_MODL_ask_face_uv_minmax on the
// same face, so the order of the ranges is tested without fixed limits.
class FaceRanges : public BodiesTest {};

WFI_ENTITY *new_record()
{
    WFI_ENTITY *rec = nullptr;
    // A fatal ASSERT cannot be used in a function that returns a value, so after a failure the
    // caller still gets rec.
    EXPECT_EQ(wfi200(710, &rec), 0);
    return rec;
}

} // namespace

TEST_F(FaceRanges, BoxGridCountsAndOrientationGoOnTheRecord)
{
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, centre[3] = {0, 0, 0};
    int32_t cylinder = 0, cone = 0, sphere = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.01, 0.02, &cylinder), 0);
    ASSERT_EQ(VKX_make_cone(base, axis, 0.01, 0.005, 0.02, &cone), 0);
    ASSERT_EQ(VKX_make_sphere(centre, 0.01, &sphere), 0);
    struct Case {
        const char *name;
        int32_t kernel;
        int type;
        bool swapped;
    } cases[] = {{"cylinder", cylinder, QF_MODL_CYLINDRICAL_FACE, false},
                 {"cone", cone, QF_MODL_CONICAL_FACE, true},
                 {"sphere", sphere, QF_MODL_SPHERICAL_FACE, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tag_t body = body_object(c.kernel);
        // Two different counts make an exchange of u and v visible; they stay u 3, v 7 even where
        // the ranges are swapped.
        ASSERT_EQ(QF_MODL_edit_face_grid_count(body, 3, 7), 0);
        tag_t face = zqtest::first_face_of_type(body, c.type);
        ASSERT_NE(face, 0);
        double uv[4];
        ASSERT_EQ(QF_MODL_ask_face_uv_minmax(face, uv), 0);
        WFI_ENTITY *rec = new_record();
        ASSERT_EQ(zqif540X(face, rec), 0);
        ASSERT_EQ(count_of(rec, 2), 2);
        const WFI_RANGE *first = element<2>(rec, 1), *second = element<2>(rec, 2);
        // uv holds u min, u max, v min, v max, so uv + 2 is the v pair: a cone's first range must
        // be uv[2] to uv[3], a cylinder's uv[0] to uv[1].
        const double *want_first = c.swapped ? uv + 2 : uv, *want_second = c.swapped ? uv : uv + 2;
        EXPECT_DOUBLE_EQ(first->start, want_first[0]);
        EXPECT_DOUBLE_EQ(first->end, want_first[1]);
        EXPECT_DOUBLE_EQ(second->start, want_second[0]);
        EXPECT_DOUBLE_EQ(second->end, want_second[1]);
        ASSERT_EQ(count_of(rec, 25), 1);
        EXPECT_EQ(element<25>(rec)->u, 3);
        EXPECT_EQ(element<25>(rec)->v, 7);
        ASSERT_EQ(count_of(rec, 45), 1);
        EXPECT_EQ(element<45>(rec)->v[0], 0);
        EXPECT_EQ(element<45>(rec)->v[1], 0);
        EXPECT_EQ(element<45>(rec)->v[2], 1) << "the face runs with its surface";
    }
}

// A record that has its box keeps it; the grid counts and orientation are still added. A tag
// that is no face gives 3 and adds nothing.
TEST_F(FaceRanges, ExistingBoxStaysAndNoFaceGivesThree)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    tag_t body = body_object(block);
    tag_t face = zqtest::first_face_of_type(body, QF_MODL_PLANAR_FACE);
    WFI_ENTITY *rec = new_record();
    void *q = nullptr;
    ASSERT_EQ(wfi_create_record_of_type(rec, WFI_DESC(2), &q), 0);
    *static_cast<WFI_RANGE *>(q) = WFI_RANGE{-5, 5};
    ASSERT_EQ(zqif540X(face, rec), 0);
    // One range is enough to count as a box: the count stays 1 instead of growing to 3.
    ASSERT_EQ(count_of(rec, 2), 1);
    EXPECT_EQ(element<2>(rec)->start, -5);
    EXPECT_EQ(count_of(rec, 25), 1);
    EXPECT_EQ(count_of(rec, 45), 1);

    WFI_ENTITY *other = new_record();
    // The body is a valid tag of the wrong kind, so this tests the kind of object, not a null tag.
    EXPECT_EQ(zqif540X(body, other), 3);
    EXPECT_EQ(count_of(other, 2), 0);
    EXPECT_EQ(count_of(other, 25), 0);
}
