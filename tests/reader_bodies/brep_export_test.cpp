// Bodies made in the kernel, read back by the B-rep export into record 700 and body record
// 2530: solid information, topology lists in class order, the geometry record of every face,
// edge and vertex, validation properties, and the export-side solid counts.
#include <math.h>

#include <set>

#include "cadapi/qf.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"
#include "presolid_stats.h"
#include "bodies_support.h"
#include "zqi_bodies.h"
#include "zqi_switches.h"

using namespace bodiestest;

namespace {

using BrepExport = BodiesTest;

class BrepExportInch : public BodiesTest {
protected:
    int units() const override { return QF_PART_ENGLISH; }
};

// The classes in the order the lists hold them.
const int kOrder[7] = {5006, 5005, 5004, 5003, 5010, 5002, 5001};

int rank(int type)
{
    for (int i = 0; i < 7; i++)
        if (kOrder[i] == type) return i;
    return 99;
}

// Items come class by class; every face's loops, every loop's fins, every fin's edge and every
// edge's vertices are items of the lists; each edge is named positive by exactly one fin.
void expect_consistent(const Topology &t)
{
    ASSERT_EQ(t.types.size(), t.labels.size());
    ASSERT_EQ(t.types.size(), t.kids.size());
    ASSERT_EQ(t.types.size(), t.entities.size());
    for (size_t i = 1; i < t.types.size(); i++) {
        if (!(t.types[i - 1] == 5004 && t.types[i] == 5003) &&
            !(t.types[i - 1] == 5003 && t.types[i] == 5001)) {
            EXPECT_LE(rank(t.types[i - 1]), rank(t.types[i])) << "item " << i;
        }
    }
    std::map<int, int> positive;
    for (size_t i = 0; i < t.types.size(); i++) {
        const int child = t.types[i] == 5006   ? 5005
                          : t.types[i] == 5005 ? 5004
                          : t.types[i] == 5004 ? 5003
                          : t.types[i] == 5003 ? 5010
                          : t.types[i] == 5010 ? 5002
                          : t.types[i] == 5002 ? 5001
                                               : 0;
        for (int k : t.kids[i]) {
            int want = child;
            if (t.types[i] == 5003 && t.find(5010, k) < 0) want = 5001; // a vertex loop
            EXPECT_GE(t.find(want, abs(k)), 0) << "child " << k << " of item " << i;
            if (t.types[i] == 5010 && k > 0) positive[k]++;
        }
    }
    for (size_t i = 0; i < t.types.size(); i++) {
        if (t.types[i] == 5002) {
            EXPECT_EQ(positive[t.labels[i]], 1) << "edge " << t.labels[i];
        }
    }
}

double length(const WFI_XYZ &v) { return sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

} // namespace

TEST_F(BrepExport, BlockReadsBackFieldByField)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    int32_t object = body_object(block);
    WFI_ENTITY *r700 = read_body(object);
    ASSERT_NE(nullptr, r700);
    int source = 0;
    wfi250(r700, &source);
    EXPECT_EQ(object, source);
    intptr_t tag = 1;
    wfi255(r700, &tag);
    EXPECT_EQ(tag, 0) << "the tag word is the STEP side's";
    WFI_ENTITY *body = body_record(r700);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(type_of(body), 2530);
    int status = -1;
    wfi240(body, &status);
    EXPECT_EQ(status, 2);

    WFI_SOLID_INFO *info = element<128>(body);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(object, info->cad_tag);
    EXPECT_EQ(block, info->body_tag);
    EXPECT_EQ(info->shells, 1);
    EXPECT_EQ(info->faces, 6);
    EXPECT_EQ(info->loops, 6);
    EXPECT_EQ(info->edges, 12);
    EXPECT_EQ(info->fins, 24);
    EXPECT_EQ(info->vertices, 8);
    EXPECT_GE(info->max_tolerance, 1e-8);
    ASSERT_NE(nullptr, element<38>(body));
    EXPECT_EQ(*element<38>(body), 0);
    EXPECT_EQ(element<161>(body), nullptr) << "validation properties only when asked";

    Topology t = topology(body);
    EXPECT_EQ(t.kind, 4);
    EXPECT_EQ(1 + 1 + 6 + 6 + 24 + 12 + 8, (int)t.types.size());
    EXPECT_EQ(t.types[0], 5006);
    EXPECT_EQ(block, t.labels[0]);
    expect_consistent(t);
    std::set<double> xs;
    for (size_t i = 0; i < t.types.size(); i++) {
        WFI_ENTITY *g = t.record((int)i);
        switch (t.types[i]) {
            case 5004: {
                ASSERT_EQ(type_of(g), 2960);
                WFI_PLANE *p = element<2960>(g);
                EXPECT_NEAR(1.0, length(p->normal), 1e-12);
                // The u direction is one kernel unit long, unscaled.
                EXPECT_NEAR(1.0, length(p->x_direction), 1e-9);
                ASSERT_NE(nullptr, element<54>(g));
                // With its sense the plane's normal points out of the block.
                const double s = *element<54>(g) ? 1.0 : -1.0;
                const WFI_XYZ o = p->origin, n = p->normal;
                EXPECT_GT(s * ((o.x - 5) * n.x + (o.y - 10) * n.y + (o.z - 15) * n.z), 4.9);
                EXPECT_EQ(count_of(g, 2), 2) << "box";
                int source = 0;
                wfi250(g, &source);
                EXPECT_NE(0, source);
                break;
            }
            case 5002: {
                ASSERT_EQ(type_of(g), 2630);
                WFI_RANGE *r = element<2>(g);
                ASSERT_NE(nullptr, r);
                EXPECT_LT(r->start, r->end);
                break;
            }
            case 5001: {
                ASSERT_EQ(type_of(g), 2620);
                WFI_XYZ p = element<2620>(g)->position;
                xs.insert(p.x);
                EXPECT_TRUE(p.z == 0 || fabs(p.z - 30) < 1e-9) << p.z;
                break;
            }
            case 5003:
            case 5005:
            case 5006: {
                const int32_t *cell = reinterpret_cast<const int32_t *>(t.entities[i]);
                ASSERT_NE(nullptr, cell);
                EXPECT_EQ(t.types[i] == 5003 ? 5402 : t.types[i] == 5005 ? 5501 : 5601, *cell);
                break;
            }
        }
    }
    EXPECT_EQ((std::set<double>{0.0, 10.0}), xs) << "lengths in millimetres";
    EXPECT_EQ(get_numpresolids_good(), 1);
    EXPECT_EQ(get_numpresolids_bad(), 0);
    EXPECT_EQ(get_numpresolids_to_sheets(), 0);
}

// The cylinder's seam is a line and its two rims circles with one vertex each; the circles'
// placements give their X axis towards the parameter-0 point and leave row 2 empty.
TEST_F(BrepExport, SeamedCylinderReadsBackFieldByField)
{
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int32_t body = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.005, 0.02, &body), 0);
    WFI_ENTITY *rec = body_record(read_body(body_object(body)));
    ASSERT_NE(nullptr, rec);
    Topology t = topology(rec);
    expect_consistent(t);
    EXPECT_EQ(t.count(5004), 3);
    EXPECT_EQ(t.count(5002), 3);
    EXPECT_EQ(t.count(5001), 2);
    int cylinders = 0, circles = 0, lines = 0;
    for (size_t i = 0; i < t.types.size(); i++) {
        WFI_ENTITY *g = t.record((int)i);
        if (type_of(g) == 2760) {
            ++cylinders;
            WFI_CYLINDER *c = element<2760>(g);
            EXPECT_NEAR(5.0, c->radius, 1e-9);
            EXPECT_NEAR(1.0, length(c->ref_direction), 1e-9);
            EXPECT_NEAR(0,
                        c->ref_direction.x * c->axis.x + c->ref_direction.y * c->axis.y +
                            c->ref_direction.z * c->axis.z,
                        1e-12);
            EXPECT_EQ(count_of(g, 2), 2);
            ASSERT_NE(nullptr, element<18>(g));
            EXPECT_DOUBLE_EQ(1000.0, *element<18>(g));
            ASSERT_NE(nullptr, element<99>(g));
            EXPECT_GT(*element<99>(g), 0);
        } else if (type_of(g) == 2650) {
            ++circles;
            WFI_CIRCLE *c = element<2650>(g);
            EXPECT_NEAR(5.0, c->radius, 1e-9);
            EXPECT_TRUE(fabs(c->centre.z) < 1e-9 || fabs(c->centre.z - 20) < 1e-9);
            EXPECT_EQ((int)t.kids[i].size(), 1) << "a closed edge has one vertex";
            WFI_ENTITY_REF *ref = element<102>(g);
            ASSERT_NE(nullptr, ref);
            ASSERT_EQ(type_of(ref->entity), 550);
            WFI_MATRIX *m = element<16>(ref->entity);
            EXPECT_NEAR(1.0, sqrt(m->m[0] * m->m[0] + m->m[1] * m->m[1] + m->m[2] * m->m[2]), 1e-9);
            EXPECT_EQ(m->m[3], 0.0);
            EXPECT_EQ(m->m[4], 0.0);
            EXPECT_EQ(m->m[5], 0.0);
            EXPECT_NEAR(1.0, fabs(m->m[8]), 1e-12);
            WFI_RANGE *r = element<2>(g);
            ASSERT_NE(nullptr, r);
            EXPECT_NEAR(2 * M_PI, r->end - r->start, 1e-9);
            // The parameter-0 point lies on the X axis, one radius from the centre.
            const WFI_XYZ v = element<2620>(t.record(t.find(5001, t.kids[i][0])))->position;
            EXPECT_NEAR(c->centre.x + 5 * m->m[0], v.x, 1e-6);
            EXPECT_NEAR(c->centre.y + 5 * m->m[1], v.y, 1e-6);
        } else if (type_of(g) == 2630) {
            ++lines;
            WFI_LINE *l = element<2630>(g);
            EXPECT_EQ(l->bounded, 0);
            EXPECT_NEAR(5.0, sqrt(l->start.x * l->start.x + l->start.y * l->start.y), 1e-9);
            EXPECT_NEAR(1.0, fabs(l->direction.z), 1e-12);
        }
    }
    EXPECT_EQ(cylinders, 1);
    EXPECT_EQ(circles, 2);
    EXPECT_EQ(lines, 1);
}

// The sphere's pole edges stand for its poles and are left out: one face, one loop of the
// seam twice, the seam and its two vertices.
TEST_F(BrepExport, SphereReadsBackFieldByField)
{
    const double centre[3] = {0.001, 0.002, 0.003};
    int32_t body = 0;
    ASSERT_EQ(VKX_make_sphere(centre, 0.005, &body), 0);
    WFI_ENTITY *rec = body_record(read_body(body_object(body)));
    ASSERT_NE(nullptr, rec);
    Topology t = topology(rec);
    expect_consistent(t);
    EXPECT_EQ(t.kind, 4);
    ASSERT_EQ(t.count(5004), 1);
    EXPECT_EQ(t.count(5010), 2);
    EXPECT_EQ(t.count(5002), 1);
    WFI_ENTITY *g = t.record(t.find(5004, t.labels[2]));
    ASSERT_EQ(type_of(g), 2780);
    WFI_SPHERE *s = element<2780>(g);
    EXPECT_NEAR(1.0, s->centre.x, 1e-9);
    EXPECT_NEAR(2.0, s->centre.y, 1e-9);
    EXPECT_NEAR(3.0, s->centre.z, 1e-9);
    EXPECT_NEAR(5.0, s->radius, 1e-9);
    EXPECT_NEAR(1.0, length(s->axis), 1e-9);
    EXPECT_NEAR(1.0, length(s->ref_direction), 1e-9);
    EXPECT_NEAR(0,
                s->axis.x * s->ref_direction.x + s->axis.y * s->ref_direction.y +
                    s->axis.z * s->ref_direction.z,
                1e-9);
    EXPECT_EQ(*element<54>(g), 1);
    EXPECT_EQ(get_numpresolids_good(), 1);
}

// The cone's reference direction is a unit vector across the axis, its half angle in radians
// and its radius in millimetres; in the CAD form it has no box, tag or factor.
TEST_F(BrepExport, ConeReadsBackFieldByField)
{
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int32_t body = 0;
    ASSERT_EQ(VKX_make_cone(base, axis, 0.005, 0.002, 0.01, &body), 0);
    WFI_ENTITY *rec = body_record(read_body(body_object(body)));
    ASSERT_NE(nullptr, rec);
    Topology t = topology(rec);
    expect_consistent(t);
    int cones = 0;
    for (size_t i = 0; i < t.types.size(); i++) {
        WFI_ENTITY *g = t.record((int)i);
        if (type_of(g) != 2770) continue;
        ++cones;
        WFI_CONE *c = element<2770>(g);
        EXPECT_NEAR(1.0, length(c->ref_direction), 1e-9);
        EXPECT_NEAR(0,
                    c->ref_direction.x * c->axis.x + c->ref_direction.y * c->axis.y +
                        c->ref_direction.z * c->axis.z,
                    1e-9);
        EXPECT_NEAR(atan(0.3), c->semi_angle, 1e-9);
        EXPECT_TRUE(fabs(c->radius - 5) < 1e-9 || fabs(c->radius - 2) < 1e-9) << c->radius;
        EXPECT_EQ(count_of(g, 2), 0);
        EXPECT_EQ(count_of(g, 99), 0);
        EXPECT_EQ(count_of(g, 18), 0);
    }
    EXPECT_EQ(cones, 1);
}

// Validation properties, asked by EXPORT_VALPROPS "On": a millimetre part gives them in
// millimetres; an inch part without a units record takes the work part's units, unscaled.
TEST_F(BrepExport, ValidationPropertiesOfABlockInMillimetres)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    set_option("EXPORT_VALPROPS", "On");
    WFI_ENTITY *rec = body_record(read_body(body_object(block)));
    WFI_SOLID_VALIDATION *v = element<161>(rec);
    ASSERT_NE(nullptr, v);
    EXPECT_NEAR(6000.0, v->volume, 6000.0 * 1e-9);
    EXPECT_NEAR(2 * (200.0 + 300.0 + 600.0), v->area, 1e-6);
    EXPECT_NEAR(5.0, v->cx, 1e-9);
    EXPECT_NEAR(10.0, v->cy, 1e-9);
    EXPECT_NEAR(15.0, v->cz, 1e-9);
}

TEST_F(BrepExportInch, ValidationPropertiesTakeTheWorkPartsUnitsWithoutAUnitsRecord)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.0254, 0.0508, 0.0762, &block), 0); // 1 x 2 x 3 inches
    set_option("EXPORT_VALPROPS", "On");
    WFI_ENTITY *rec = body_record(read_body(body_object(block)));
    WFI_SOLID_VALIDATION *v = element<161>(rec);
    ASSERT_NE(nullptr, v);
    EXPECT_NEAR(6.0, v->volume, 6.0 * 1e-9);
    EXPECT_NEAR(0.5, v->cx, 1e-9);
    WFI_SOLID_INFO *info = element<128>(rec);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(info->faces, 6);
}

TEST_F(BrepExport, ValidationPropertiesOnlyForExactlyOn)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.01, 0.01, &block), 0);
    set_option("EXPORT_VALPROPS", "Off");
    EXPECT_EQ(element<161>(body_record(read_body(body_object(block)))), nullptr);
}

// A failing mass-property enquiry leaves the body without validation properties (nothing
// made up) while the body still goes out as a solid.
TEST_F(BrepExport, NoValidationPropertiesWhenMassPropertiesFail)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.01, 0.01, &block), 0);
    set_option("EXPORT_VALPROPS", "On");
    VKX_fault_set("VKX_body_mass_props", 1, VK_ERR_GENERAL, 1);
    VKX_fault_set("VK_TOPOL_eval_mass_props", 1, VK_ERR_GENERAL, 1);
    WFI_ENTITY *rec = body_record(read_body(body_object(block)));
    ASSERT_NE(nullptr, rec);
    EXPECT_EQ(element<161>(rec), nullptr);
    EXPECT_EQ(get_numpresolids_good(), 1);
}

// A reversed face's surface is passed negated, and the sense element says the surface runs
// against the face.
TEST_F(BrepExport, ReversedFaceGivesTheOppositeSense)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.01, 0.01, &block), 0);
    int32_t face = first_of(VK_BODY_ask_faces, block);
    int32_t surf = 0;
    int same = 0;
    ASSERT_EQ(VK_FACE_ask_oriented_surf(face, &surf, &same), 0);
    WFI_ENTITY *before = body_record(read_body(body_object(block)));
    Topology t0 = topology(before);
    const int16_t sense0 = *element<54>(t0.record(t0.find(5004, face)));
    EXPECT_EQ(same ? 1 : 0, sense0);
    ASSERT_EQ(VKX_negate(face), 0);
    WFI_ENTITY *after = body_record(read_body(body_object(block)));
    Topology t1 = topology(after);
    const int i = t1.find(5004, face);
    ASSERT_GE(i, 0);
    EXPECT_EQ(1 - sense0, *element<54>(t1.record(i)));
}

// A sheet goes out with body kind 2 and is not counted among the solids.
TEST_F(BrepExport, SheetIsNeverCounted)
{
    VK_AXIS2_sf_t b = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    int32_t plane = 0;
    ASSERT_EQ(VK_PLANE_create(&b, &plane), 0);
    WFI_ENTITY *rec = body_record(read_body(body_object(sheet_of(plane, 0, 0.01, 0, 0.02))));
    ASSERT_NE(nullptr, rec);
    EXPECT_EQ(topology(rec).kind, 2);
    EXPECT_EQ(get_numpresolids_good() + get_numpresolids_bad() + get_numpresolids_to_sheets(), 0);
}

// A kernel failure while the lists are made is not taken for the kernel's -1: the body has no
// lists and counts as a failed solid.
TEST_F(BrepExport, KernelFailureInTheListsCountsTheSolidBad)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.01, 0.01, &block), 0);
    int32_t object = body_object(block);
    VKX_fault_set("VK_BODY_ask_loops", 1, VK_ERR_GENERAL, 1);
    WFI_ENTITY *r700 = nullptr;
    EXPECT_NE(0, zqi0700(object, 0, WFI_PART_EXPORT, &r700));
    ASSERT_NE(nullptr, r700);
    EXPECT_EQ(body_record(r700), nullptr);
    EXPECT_EQ(get_numpresolids_good(), 0);
    EXPECT_EQ(get_numpresolids_bad(), 1);
}

// A face whose geometry cannot be read makes the solid go out as a sheet.
TEST_F(BrepExport, UnreadableFaceMakesTheSolidASheet)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.01, 0.01, &block), 0);
    int32_t object = body_object(block);
    VKX_fault_set("VK_PLANE_ask", 2, VK_ERR_GENERAL, 0);
    WFI_ENTITY *rec = body_record(read_body(object));
    ASSERT_NE(nullptr, rec);
    Topology t = topology(rec);
    EXPECT_EQ(t.kind, 2);
    int without = 0;
    for (size_t i = 0; i < t.types.size(); i++) without += t.types[i] == 5004 && !t.record((int)i);
    EXPECT_EQ(without, 1);
    EXPECT_EQ(*element<38>(rec), -1);
    EXPECT_EQ(get_numpresolids_to_sheets(), 1);
    EXPECT_NE(std::string::npos, log().find("Could NOT create wfi geometry"));
}

namespace {

// The loops of a body record whose edges, each taken the way its fin's sign says, do not run
// end to start; empty when every loop closes.
std::string unchained_loops(const Topology &t)
{
    std::string bad;
    for (size_t i = 0; i < t.types.size(); i++) {
        if (t.types[i] != VK_CLASS_LOOP || t.kids[i].size() < 2) continue;
        std::vector<std::pair<int, int>> ends;
        for (int fin : t.kids[i]) {
            const int f = t.find(VK_CLASS_FIN, fin);
            if (f < 0 || t.kids[size_t(f)].empty()) break;
            const int edge = t.kids[size_t(f)][0];
            const int e = t.find(VK_CLASS_EDGE, edge < 0 ? -edge : edge);
            if (e < 0 || t.kids[size_t(e)].empty()) break;
            const std::vector<int> &v = t.kids[size_t(e)];
            const int first = v.front(), last = v.back();
            ends.push_back(edge > 0 ? std::make_pair(first, last) : std::make_pair(last, first));
        }
        for (size_t k = 0; k < ends.size(); k++)
            if (ends[k].second != ends[(k + 1) % ends.size()].first) {
                bad += "loop " + std::to_string(t.labels[i]) + " breaks after fin " +
                       std::to_string(k + 1) + "\n";
                break;
            }
    }
    return bad;
}

// The body as a part file would give it back: saved and loaded again.
int32_t reloaded(int32_t body)
{
    char *bytes = nullptr;
    size_t n = 0;
    int32_t again = 0;
    EXPECT_EQ(VKX_body_save(body, &bytes, &n), 0);
    EXPECT_EQ(VKX_body_load(bytes, n, &again), 0);
    free(bytes);
    return again;
}

} // namespace

// Each fin's edge is signed by the way the fin runs along it, whichever of the edge's fins comes
// first: every loop of a solid, and of a sheet whose single fins may run against their edges,
// closes end to start, also for bodies loaded from a part file.
TEST_F(BrepExport, EveryLoopClosesTheWayItsFinsRun)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    VK_AXIS2_sf_t b = {{0, 0, 0}, {0, 0, -1}, {1, 0, 0}};
    int32_t plane = 0;
    ASSERT_EQ(VK_PLANE_create(&b, &plane), 0);
    const int32_t sheet = sheet_of(plane, 0, 0.01, 0, 0.02);
    for (int32_t body : {block, reloaded(block), sheet, reloaded(sheet)}) {
        WFI_ENTITY *rec = body_record(read_body(body_object(body)));
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(unchained_loops(topology(rec)), "") << "body " << body;
    }
}

namespace {

// A solid of one face without loops on a sphere of radius r (kernel units) about centre.
int32_t loopless_sphere(const double centre[3], double r)
{
    const int32_t types[3] = {VK_CLASS_BODY, VK_CLASS_SHELL, VK_CLASS_FACE};
    const int32_t ids[3] = {1, 2, 3};
    int32_t tl = 0, il = 0, cl = 0, shell_kids = 0, body_kids = 0;
    VKX_list_create(VK_LIST_INT, &tl);
    VKX_list_create(VK_LIST_INT, &il);
    VKX_list_create(VK_LIST_TAG, &cl);
    VKX_list_create(VK_LIST_INT, &body_kids);
    VKX_list_create(VK_LIST_INT, &shell_kids);
    VKX_list_put_ints(tl, 0, 3, types);
    VKX_list_put_ints(il, 0, 3, ids);
    VKX_list_put_ints(body_kids, 0, 1, &ids[1]);
    VKX_list_put_ints(shell_kids, 0, 1, &ids[2]);
    const int32_t kids[3] = {body_kids, shell_kids, 0};
    VKX_list_put_ints(cl, 0, 3, kids);
    int32_t body = 0, created = 0, face = 0;
    int state = 0, offending = 0;
    EXPECT_EQ(
        VKX_body_create_from_lists(VKX_BODY_SOLID, tl, il, cl, &body, &created, &state, &offending),
        0);
    EXPECT_EQ(state, VKX_TOPOL_OK);
    EXPECT_EQ(VKX_list_get_ints(created, 3, 1, &face), 0);
    VK_AXIS2_sf_t basis = {{centre[0], centre[1], centre[2]}, {0, 0, 1}, {1, 0, 0}};
    int32_t sphere = 0;
    EXPECT_EQ(VK_SPHERE_create(&basis, r, &sphere), 0);
    EXPECT_EQ(VKX_attach_geometry(face, sphere, 1), 0);
    return body;
}

} // namespace

// A face without loops reads back as the face, its vertex loop and the vertex at the surface's
// (0, 0) point, one after the other, labelled above every label of the lists; the body counts
// and the volume are the full ball's.
TEST_F(BrepExport, LooplessFaceReadsBackFieldByField)
{
    const double centre[3] = {0.001, 0.002, 0.003}, r = 0.005;
    set_option("EXPORT_VALPROPS", "On");
    WFI_ENTITY *rec = body_record(read_body(body_object(loopless_sphere(centre, r))));
    ASSERT_NE(nullptr, rec);
    WFI_SOLID_INFO *info = element<128>(rec);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(info->shells, 1);
    EXPECT_EQ(info->faces, 1);
    EXPECT_EQ(info->loops, 0);
    EXPECT_EQ(info->edges, 0);
    EXPECT_EQ(info->vertices, 0);

    Topology t = topology(rec);
    expect_consistent(t);
    ASSERT_EQ(t.types, (std::vector<int>{5006, 5005, 5004, 5003, 5001}));
    // The face's child is the loop, the loop's the vertex, and those labels are no kernel tag
    // of the body's topology.
    ASSERT_EQ(t.kids[2], (std::vector<int>{t.labels[3]}));
    ASSERT_EQ(t.kids[3], (std::vector<int>{t.labels[4]}));
    EXPECT_TRUE(t.kids[4].empty());
    for (int synthetic : {t.labels[3], t.labels[4]})
        for (int i = 0; i < 3; ++i) EXPECT_NE(synthetic, t.labels[i]);

    WFI_ENTITY *g = t.record(2);
    ASSERT_EQ(type_of(g), 2780);
    WFI_SPHERE *s = element<2780>(g);
    EXPECT_NEAR(5.0, s->radius, 1e-9);
    EXPECT_NEAR(3.0, s->centre.z, 1e-9);
    WFI_ENTITY *v = t.record(4);
    ASSERT_EQ(type_of(v), 2620);
    const WFI_XYZ p = element<2620>(v)->position;
    EXPECT_NEAR(5.0, sqrt(pow(p.x - 1, 2) + pow(p.y - 2, 2) + pow(p.z - 3, 2)), 1e-9)
        << "the vertex lies on the sphere";

    WFI_SOLID_VALIDATION *val = element<161>(rec);
    ASSERT_NE(nullptr, val);
    const double ball = 4.0 / 3.0 * M_PI * 125.0;
    EXPECT_NEAR(ball, val->volume, ball * 1e-9);
    EXPECT_NEAR(4 * M_PI * 25.0, val->area, 1e-6);
    EXPECT_EQ(get_numpresolids_good(), 1);
}
