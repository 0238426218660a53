// The readers of objects that no import makes (types 13 and 29, face offsets, foreign-surface
// data), the item-set reader as the road calls it, and the kernel form of analytic edge curves,
// which go out as the CAD-side records of curves made from their edges.
#include <math.h>
#include <string.h>

#include "bodies_support.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "cadapi/test_hooks.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "zqi_bodies.h"
#include "zqi_entity.h"
#include "zqi_geometry.h"
#include "zqi_switches.h"

using namespace bodiestest;

namespace {

// Objects read the way the road reads them: through im2000 and its tag table.
class ReaderObjects : public BodiesTest {
protected:
    void SetUp() override
    {
        BodiesTest::SetUp();
        initialize_hash_server();
    }
    void TearDown() override
    {
        free_hash_server();
        BodiesTest::TearDown();
    }
    WFI_ENTITY *read(tag_t object)
    {
        WFI_ENTITY *rec = nullptr;
        EXPECT_EQ(im2000(object, WFI_PART_EXPORT, &rec), 0);
        return rec;
    }
};

tag_t first_face(int32_t kernel_body)
{
    QF_list_p_t faces = nullptr;
    tag_t face = 0;
    EXPECT_EQ(QF_MODL_ask_body_faces(body_object(kernel_body), &faces), 0);
    QF_MODL_ask_list_item(faces, 0, &face);
    QF_MODL_delete_list(&faces);
    return face;
}

// Objects of the type (and subtype, unless -1) left in the work part.
int objects_of_type(int type, int subtype = -1)
{
    tag_t part = QF_ASSEM_ask_work_part(), object = 0;
    int n = 0, t = 0, st = 0;
    while (QF_OBJ_cycle_objs_in_part(part, type, &object) == 0 && object)
        n += subtype < 0 || (QF_OBJ_ask_type_and_subtype(object, &t, &st) == 0 && st == subtype);
    return n;
}

double distance(const WFI_XYZ &a, const WFI_XYZ &b)
{
    return sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

} // namespace

// A type-13 object's main table fills the first 2800 bytes of descriptor 80 and its eight
// further values sit at 2800 to 2824 and 2848 to 2872, the 16 bytes between them left 0.
TEST_F(ReaderObjects, TableObjectFillsItsBlockAtTheFixedOffsets)
{
    double values[358];
    for (int i = 0; i < 358; i++) values[i] = i + 0.25;
    tag_t object = 0;
    ASSERT_EQ(QF_TEST_create_reader_object(13, values, &object), 0);
    WFI_ENTITY *r = read(object);
    ASSERT_EQ(type_of(r), 130);
    ASSERT_EQ(count_of(r, 80), 1);
    double block[360];
    memcpy(block, element<80>(r), sizeof block);
    for (int i = 0; i < 350; i++) ASSERT_EQ(block[i], values[i]) << "table value " << i;
    const int offsets[8] = {2800, 2808, 2816, 2824, 2848, 2856, 2864, 2872};
    for (int i = 0; i < 8; i++) EXPECT_EQ(block[offsets[i] / 8], values[350 + i]) << offsets[i];
    EXPECT_EQ(block[354], 0.0);
    EXPECT_EQ(block[355], 0.0);
    int part = -1;
    wfi235(r, &part);
    EXPECT_EQ(part, WFI_PART_EXPORT);
}

// A type-29 object gives its two points and its value; an item set read through the road
// keeps its pieces and its subtype.
TEST_F(ReaderObjects, PairObjectAndItemSetAsTheRoadReadsThem)
{
    const double values[7] = {1, 2, 3, 4, 5, 6, 7.5};
    tag_t pair = 0, set = 0;
    ASSERT_EQ(QF_TEST_create_reader_object(29, values, &pair), 0);
    WFI_ENTITY *r = read(pair);
    ASSERT_EQ(type_of(r), 290);
    ASSERT_EQ(count_of(r, 1), 2);
    EXPECT_EQ(element<1>(r, 1)->z, 3.0);
    EXPECT_EQ(element<1>(r, 2)->x, 4.0);
    ASSERT_NE(element<51>(r), nullptr);
    EXPECT_EQ(*element<51>(r), 7.5);

    const int kind = 3;
    const double a[2] = {1, 2}, b[2] = {3, 4}, c = 5;
    ASSERT_EQ(es0700_(&kind, &set), 0);
    ASSERT_EQ(es0701_(&set, &c, a, b), 0);
    WFI_ENTITY *s = read(set);
    ASSERT_EQ(type_of(s), 70);
    ASSERT_EQ(count_of(s, 47), 1);
    EXPECT_EQ(element<47>(s)->v[4], 5.0);
    ASSERT_NE(element<28>(s), nullptr);
    EXPECT_EQ(*element<28>(s), kind);
}

// A sheet made as the offset of a face reads as its distance and the face's record; any other
// body is no offset and gives no record.
TEST_F(ReaderObjects, FaceOffsetGivesItsDistance)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    const tag_t face = first_face(block);
    ASSERT_NE(face, 0);
    QF_list_p_t list = nullptr;
    tag_t offset = 0;
    ASSERT_EQ(QF_MODL_create_list(&list), 0);
    QF_MODL_put_list_item(list, face);
    ASSERT_EQ(QF_MODL_create_face_offset("2.5", list, &offset), 0);
    QF_MODL_delete_list(&list);
    WFI_ENTITY *r = nullptr;
    ASSERT_EQ(zqi0650(offset, WFI_PART_EXPORT, &r), 0);
    ASSERT_EQ(type_of(r), 650);
    ASSERT_NE(element<51>(r), nullptr);
    EXPECT_EQ(*element<51>(r), 2.5);
    EXPECT_EQ(count_of(r, 123), 1);

    WFI_ENTITY *none = nullptr;
    tag_t solid = 0;
    QF_MODL_ask_face_body(face, &solid);
    EXPECT_EQ(zqi0650(solid, WFI_PART_EXPORT, &none), QF_ERR_WRONG_TYPE);
    EXPECT_EQ(none, nullptr);
}

// Foreign-surface data of a face: both codes, both texts, the placement with its origin at
// offset 72, and descriptor 38 the opposite of whether the face is bounded by its surface's own
// box (a full sphere is, a block's planar face is not).
TEST_F(ReaderObjects, ForeignSurfaceDataOfAFace)
{
    struct Case {
        const char *what;
        bool sphere;
        int16_t code;
    } cases[] = {{"planar face", false, 1}, {"full sphere", true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int32_t body = 0;
        const double centre[3] = {0, 0, 0};
        if (c.sphere)
            ASSERT_EQ(VKX_make_sphere(centre, 0.01, &body), 0);
        else
            ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &body), 0);
        const tag_t face = first_face(body);
        const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}, at[3] = {7, 8, 9};
        ASSERT_EQ(QF_TEST_set_foreign_surface(face, 11, 12, "MODULE", "SURFACE-7", m, at), 0);
        WFI_ENTITY *r = nullptr;
        ASSERT_EQ(zqi0660(face, WFI_PART_EXPORT, &r), 0);
        ASSERT_EQ(type_of(r), 660);
        ASSERT_EQ(count_of(r, 40), 2);
        EXPECT_EQ(*element<40>(r, 1), 11);
        EXPECT_EQ(*element<40>(r, 2), 12);
        ASSERT_EQ(count_of(r, 30), 2);
        EXPECT_STREQ(element<30>(r, 1)->text, "MODULE");
        EXPECT_STREQ(element<30>(r, 2)->text, "SURFACE-7");
        ASSERT_NE(element<17>(r), nullptr);
        EXPECT_EQ(element<17>(r)->t[3], -1.0);
        double origin[3];
        memcpy(origin, reinterpret_cast<const char *>(element<17>(r)) + 72, sizeof origin);
        EXPECT_EQ(origin[2], 9.0);
        ASSERT_NE(element<38>(r), nullptr);
        EXPECT_EQ(*element<38>(r), c.code);
    }
}

// A face without foreign data gives the enquiry's failure; a boundary answer that is neither
// 0 nor 1 gives -4; neither makes a record.
TEST_F(ReaderObjects, ForeignSurfaceFailures)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    const tag_t face = first_face(block);
    WFI_ENTITY *r = nullptr;
    EXPECT_EQ(zqi0660(face, WFI_PART_EXPORT, &r), QF_ERR_NOT_SUPPORTED);
    EXPECT_EQ(r, nullptr);
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, at[3] = {0, 0, 0};
    ASSERT_EQ(QF_TEST_set_foreign_surface(face, 1, 2, "A", "B", m, at), 0);
    VKX_fault_set("VKX_face_uv_box", 1, VK_ERR_GENERAL, 0);
    EXPECT_EQ(zqi0660(face, WFI_PART_EXPORT, &r), -4);
    EXPECT_EQ(r, nullptr);
}

// In kernel form a block's line edges go out as line records 30 between the edge's ends and a
// cylinder's circles as arc records 50 of its radius; the CAD curves made to be read are gone
// from the part afterwards.
TEST_F(ReaderObjects, KernelFormAnalyticEdgesAreCadCurveRecords)
{
    enable_kv_bspline_in_kv_form();
    int32_t block = 0, cylinder = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.004, 0.01, &cylinder), 0);

    Topology t = topology(body_record(read_body(body_object(block))));
    int lines = 0;
    for (size_t i = 0; i < t.types.size(); i++) {
        if (t.types[i] != 5002) continue;
        WFI_ENTITY *g = t.record((int)i);
        ASSERT_EQ(type_of(g), 30) << "edge " << t.labels[i];
        ASSERT_EQ(count_of(g, 1), 2);
        const double d = distance(*element<1>(g, 1), *element<1>(g, 2));
        EXPECT_TRUE(fabs(d - 10) < 1e-9 || fabs(d - 20) < 1e-9 || fabs(d - 30) < 1e-9) << d;
        lines++;
    }
    EXPECT_EQ(lines, 12);

    Topology c = topology(body_record(read_body(body_object(cylinder))));
    int arcs = 0;
    for (size_t i = 0; i < c.types.size(); i++) {
        WFI_ENTITY *g = c.record((int)i);
        if (c.types[i] != 5002 || type_of(g) != 50) continue;
        ASSERT_NE(element<3>(g), nullptr);
        EXPECT_NEAR(*element<3>(g), 4.0, 1e-9);
        arcs++;
    }
    EXPECT_EQ(arcs, 2);
    EXPECT_EQ(objects_of_type(QF_line_type), 0);
    EXPECT_EQ(objects_of_type(QF_circle_type), 0);
}

// In kernel form a revolution's profile is scribed onto a minor body and read as the record of
// the CAD curve of that edge: a circle as a whole arc of its radius, a line over the face's
// generatrix range; element 112 holds the profile again, and neither the minor body nor the
// curves made for it stay in the part.
TEST_F(ReaderObjects, KernelFormRevolutionProfileGoesThroughAMinorBody)
{
    enable_kv_bspline_in_kv_form();
    VK_CIRCLE_sf_t circle = {{{0.01, 0, 0}, {0, 1, 0}, {1, 0, 0}}, 0.002};
    const double p[3] = {0.01, 0, 0}, d[3] = {0, 0, 1}, ap[3] = {0, 0, 0}, ad[3] = {0, 0, 1};
    int32_t arc = 0, line = 0, spun_arc = 0, spun_line = 0;
    ASSERT_EQ(VK_CIRCLE_create(&circle, &arc), 0);
    ASSERT_EQ(VK_LINE_create(p, d, &line), 0);
    ASSERT_EQ(VK_SPUN_create(arc, ap, ad, &spun_arc), 0);
    ASSERT_EQ(VK_SPUN_create(line, ap, ad, &spun_line), 0);
    const int bodies_before = objects_of_type(QF_solid_type, 0);

    auto revolution = [&](int32_t spun, double g0, double g1) -> WFI_REVOLUTION * {
        // A quarter turn (the angle first) over [g0, g1] of the generatrix.
        int32_t sheet = sheet_of(spun, 0, M_PI / 2, g0, g1);
        Topology t = topology(body_record(read_body(body_object(sheet))));
        int i = t.find(5004, t.labels[2]);
        if (i < 0 || type_of(t.record(i)) != 2790) return nullptr;
        WFI_ENTITY_REF *again = element<112>(t.record(i));
        WFI_REVOLUTION *r = element<2790>(t.record(i));
        EXPECT_TRUE(again && r && again->entity == r->profile);
        return r;
    };
    WFI_REVOLUTION *ra = revolution(spun_arc, 0, M_PI);
    ASSERT_NE(ra, nullptr);
    ASSERT_EQ(type_of(ra->profile), 50);
    EXPECT_NEAR(*element<3>(ra->profile), 2.0, 1e-9);
    ASSERT_EQ(count_of(ra->profile, 4), 2);
    EXPECT_NEAR(*element<4>(ra->profile, 2) - *element<4>(ra->profile, 1), 2 * M_PI, 1e-9);

    WFI_REVOLUTION *rl = revolution(spun_line, 0.001, 0.004);
    ASSERT_NE(rl, nullptr);
    ASSERT_EQ(type_of(rl->profile), 30);
    EXPECT_NEAR(element<1>(rl->profile, 1)->z, 1.0, 1e-9);
    EXPECT_NEAR(element<1>(rl->profile, 2)->z, 4.0, 1e-9);

    // The two sheets are the only bodies added; no curve is left behind.
    EXPECT_EQ(objects_of_type(QF_solid_type, 0), bodies_before + 2);
    EXPECT_EQ(objects_of_type(QF_circle_type), 0);
    EXPECT_EQ(objects_of_type(QF_line_type), 0);
}
