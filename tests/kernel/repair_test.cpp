// Local tolerances and their refusals, mending, edge and face repair, reversal, piercing,
// orphans, simplification, and rolling a body back to a mark.
#include "kernel_fixtures.hpp"
#include "kvkernel/kvb.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kvt;

namespace {

// A unit block whose vertex 8 is moved off its three edges by d in each direction.
struct Moved {
    Block blk{1, 1, 1};
    Built b;
    explicit Moved(double d)
    {
        b = build(blk.topo, VKX_BODY_SOLID);
        blk.attach(b);
        if (d) VKX_attach_geometry(b.tag[8], point(1 + d, 1 + d, 1 + d), 1);
    }
    int32_t edge(int p, int q) const { return b.tag.at(blk.edge_of.at({p, q})); }
};

} // namespace

TEST(Tolerances, RefusalsFollowTheGapAndTheCap)
{
    Moved m(1e-6);
    int32_t e = m.edge(4, 8);
    double tol = 0;
    ASSERT_EQ(VKX_tolerance_ask(e, &tol), 0);
    EXPECT_EQ(tol, 5e-9);
    double needed = 0;
    // The vertex lies sqrt(2) * 1e-6 from the vertical edge's line.
    EXPECT_EQ(VKX_tolerance_set(e, 1e-7, &needed), VK_ERR_TOL_TOO_SMALL);
    EXPECT_NEAR(needed, std::sqrt(2.0) * 1e-6, 1e-9);
    EXPECT_EQ(VKX_tolerance_set(e, 0.5, &needed), VK_ERR_TOL_TOO_LARGE); // above the cap
    EXPECT_EQ(VKX_tolerance_set(e, 1e-9, &needed), VK_ERR_NOT_ON);       // below the resolution
    VKX_tolerance_ask(e, &tol);
    EXPECT_EQ(tol, 5e-9); // refusals change nothing
    // A bisection between a refused-small and a refused-large value finds a setting.
    double lo = 1e-8, hi = 1e-3;
    int tries = 0;
    while (tries++ < 60) {
        double mid = std::sqrt(lo * hi);
        int rc = VKX_tolerance_set(e, mid, &needed);
        if (rc == 0) break;
        if (rc == VK_ERR_TOL_TOO_SMALL)
            lo = mid;
        else
            hi = mid;
    }
    VKX_tolerance_ask(e, &tol);
    EXPECT_GE(tol, needed);
    EXPECT_LT(tries, 60);
    // The vertex's own tolerance settles the other two edges; then the check is clean.
    ASSERT_EQ(VKX_tolerance_set(m.b.tag[8], 2e-6, &needed), 0);
    EXPECT_EQ(check(m.b.body, {16603}).n, 0);
    EXPECT_EQ(check(m.b.body, {16604}).n, 0);
    ASSERT_EQ(VKX_tolerance_reset(m.b.tag[8]), 0);
    EXPECT_GT(check(m.b.body, {16603}).n, 0);
    // A fifth of the shortest edge at the entity is the other cap.
    Block tiny(1e-3, 1, 1);
    Built t = build(tiny.topo, VKX_BODY_SOLID);
    tiny.attach(t);
    EXPECT_EQ(VKX_tolerance_set(t.tag[tiny.edge_of.at({1, 2})], 5e-4, &needed),
              VK_ERR_TOL_TOO_LARGE);
    EXPECT_EQ(VKX_tolerance_set(t.tag[tiny.edge_of.at({1, 2})], 1e-4, &needed), 0);
}

// The other cap is a fifth of the length of the shortest edge at the entity, measured along its
// curve: a bowed edge and a closed circle are longer than the chord between their ends.
TEST(Tolerances, AFifthOfTheShortestEdgeAlongItsCurveIsTheOtherCap)
{
    // A 1 mm cube whose edge 5-6 bows 1e-4 off its line: 1.00663 mm long, 5e-5 off its front face.
    Bowed bowed(1e-3, 1e-4, 0, 0);
    // A cylinder of radius 0.5 mm and 1 m high: its circles are 3.1416 mm long, closed on one
    // vertex each.
    Built cyl = build(cylinder_topo(), VKX_BODY_SOLID);
    attach_cylinder(cyl, 5e-4, 1);
    struct Case {
        const char *what;
        int32_t entity;
        double tol;
        int rc;
    } cases[] = {
        {"bowed edge, above a fifth of its chord", bowed.edge, 2.01e-4, 0},
        {"bowed edge, above a fifth of its length", bowed.edge, 2.02e-4, VK_ERR_TOL_TOO_LARGE},
        {"circle, within a fifth of its length", cyl.tag.at(11), 6.2e-4, 0},
        {"circle, above a fifth of its length", cyl.tag.at(11), 6.4e-4, VK_ERR_TOL_TOO_LARGE},
        {"the circle's vertex, within a fifth of it", cyl.tag.at(1), 6.2e-4, 0},
        {"the circle's vertex, above a fifth of it", cyl.tag.at(1), 6.4e-4, VK_ERR_TOL_TOO_LARGE},
    };
    for (const Case &c : cases) {
        double needed = 0;
        EXPECT_EQ(VKX_tolerance_set(c.entity, c.tol, &needed), c.rc) << c.what;
        EXPECT_LT(needed, 6e-5) << c.what;
    }
}

TEST(Repair, MendSnapsVerticesAndTurnsReversedEdges)
{
    Moved m(1e-6);
    int32_t rev = m.edge(1, 2);
    VKX_attach_geometry(rev, line(m.blk.xyz[2].data(), m.blk.xyz[1].data()), 1);
    Faults before = check(m.b.body, {16603});
    EXPECT_TRUE(has(before, VKX_FAULT_VERTEX_OFF_CURVE));
    EXPECT_TRUE(has(before, VKX_FAULT_EDGE_REVERSED));
    int result = 0;
    ASSERT_EQ(VKX_mend(1, &m.b.body, &result), 0);
    EXPECT_EQ(result, 15501);
    EXPECT_EQ(check(m.b.body).n, 0);
    double xyz[3];
    int32_t p = 0;
    VK_VERTEX_ask_point(m.b.tag[8], &p);
    VK_POINT_ask(p, xyz);
    EXPECT_NEAR(xyz[0], 1, 1e-12);
    EXPECT_NEAR(body_volume(m.b.body), 1.0, 1e-9);
}

TEST(Repair, EdgeRepairCoversSmallGapsAndRefusesWideOnes)
{
    VK_EDGE_repair_o_t o{2, 1, 0.001, 1};
    {
        Moved m(1e-6);
        std::vector<int32_t> edges{m.edge(4, 8), m.edge(6, 8), m.edge(7, 8)};
        int n = 0;
        int32_t *done = nullptr;
        ASSERT_EQ(VK_EDGE_repair(3, edges.data(), &o, &n, &done), 0);
        EXPECT_EQ(n, 3);
        VK_MEMORY_free(done);
        Faults f = check(m.b.body);
        EXPECT_EQ(f.n, 0) << (f.n ? f.codes[0] : 0);
        double tol = 0;
        VKX_tolerance_ask(edges[0], &tol);
        EXPECT_GT(tol, 1e-6);
        EXPECT_LT(tol, 1e-5);
    }
    {
        Moved m(0.01);
        int32_t e = m.edge(4, 8);
        int n = 0;
        int32_t *done = nullptr;
        EXPECT_EQ(VK_EDGE_repair(1, &e, &o, &n, &done), VK_ERR_GENERAL);
        int has_err = 0;
        VK_ERROR_sf_t err;
        VK_ERROR_ask_last(&has_err, &err);
        EXPECT_STREQ(err.routine, "VK_EDGE_repair");
    }
}

TEST(Repair, EdgeRepairCoversTheCurvesPeakBetweenSamples)
{
    // The block's top front edge bows up off the top face, most between the places a sparse
    // sample looks: the tolerance the repair sets must cover the whole rise, or the edge stays
    // off its face where the shape checker looks.
    Block blk(1, 1, 1);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    ASSERT_EQ(b.state, VKX_TOPOL_OK);
    blk.attach(b);
    Bump bump(2e-6);
    int32_t e = b.tag.at(blk.edge_of.at({5, 6}));
    ASSERT_EQ(VKX_attach_geometry(e, bump.curve, 1), 0);
    EXPECT_TRUE(has(check(b.body, {16604}), VKX_FAULT_EDGE_OFF_SURF));
    VK_EDGE_repair_o_t o{2, 1, 0.001, 1};
    int n = 0;
    int32_t *done = nullptr;
    ASSERT_EQ(VK_EDGE_repair(1, &e, &o, &n, &done), 0);
    EXPECT_EQ(n, 1);
    VK_MEMORY_free(done);
    double tol = 0;
    VKX_tolerance_ask(e, &tol);
    EXPECT_GE(tol, bump.rise);
    EXPECT_LT(tol, 1.1 * bump.rise);
    Faults after = check(b.body);
    EXPECT_EQ(after.n, 0) << (after.n ? after.codes[0] : 0);
    VK_ENTITY_delete(1, &b.body);
}

TEST(Repair, FaceRepairTurnsAFaceAgainstItsLoops)
{
    Block blk(1, 1, 1);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(b);
    int32_t s = 0;
    VKX_ask_geometry(b.tag[44], &s, nullptr);
    VKX_attach_geometry(b.tag[44], s, -1);
    ASSERT_TRUE(has(check(b.body, {16606}), VKX_FAULT_LOOPS));
    VK_FACE_repair_o_t o{1, 1, 1};
    int n = 0;
    int32_t *done = nullptr;
    ASSERT_EQ(VK_FACE_repair(b.tag[44], &o, &n, &done), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(done[0], b.tag[44]);
    VK_MEMORY_free(done);
    EXPECT_EQ(check(b.body).n, 0);
}

TEST(Repair, NegatePierceAndOrphans)
{
    Block blk(1, 2, 3);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(b);
    ASSERT_EQ(VKX_negate(b.body), 0);
    Faults f = check(b.body);
    ASSERT_EQ(f.n, 1);
    EXPECT_EQ(f.codes[0], VKX_FAULT_INSIDE_OUT);
    ASSERT_EQ(VKX_negate(b.body), 0);
    EXPECT_EQ(check(b.body).n, 0);
    // Reversing an attached curve keeps its edge: the edge's sense turns with it.
    int32_t e = b.tag[blk.edge_of.at({1, 2})], c = 0;
    VKX_ask_geometry(e, &c, nullptr);
    ASSERT_EQ(VKX_negate(c), 0);
    EXPECT_EQ(check(b.body).n, 0);

    ASSERT_EQ(VKX_pierce_face(b.tag[42]), 0);
    int32_t type = 0;
    VK_BODY_ask_type(b.body, &type);
    EXPECT_EQ(type, VK_BODY_TYPE_SHEET);
    int nf = 0, ne = 0;
    VKX_body_counts(b.body, &nf, &ne, nullptr, nullptr);
    EXPECT_EQ(nf, 5);
    EXPECT_EQ(ne, 12); // the top edges still bound the side faces
    EXPECT_EQ(VK_ENTITY_is(b.tag[42]), 0);
    EXPECT_EQ(check(b.body).n, 0);

    // The pierced face's plane is now an orphan, like a free point; attached geometry is not.
    int32_t part = 0;
    VK_PARTITION_create(&part);
    VK_PARTITION_set_current(part);
    Built b2 = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(b2);
    int32_t top_surface = 0;
    VKX_ask_geometry(b2.tag[42], &top_surface, nullptr);
    ASSERT_EQ(VKX_pierce_face(b2.tag[42]), 0);
    int32_t loose = point(5, 5, 5);
    int32_t held = 0;
    VKX_list_create(VK_LIST_INT, &held);
    int n = 0;
    ASSERT_EQ(VKX_delete_orphans(VK_CLASS_GEOMETRY, &n), 0);
    EXPECT_EQ(VK_ENTITY_is(loose), 0);
    EXPECT_EQ(VK_ENTITY_is(top_surface), 0);
    EXPECT_EQ(check(b2.body, {16601}).n, 0);
    EXPECT_EQ(VK_ENTITY_is(held), 1); // lists are a class of their own
    ASSERT_EQ(VKX_delete_orphans(VK_CLASS_LIST, &n), 0);
    EXPECT_EQ(VK_ENTITY_is(held), 0);
    EXPECT_EQ(VK_ENTITY_is(b.body), 1); // another partition's entities are left alone
    // Geometry of this partition that another partition's body or list uses is not an orphan.
    int32_t lent = plane({0, 0, 3}, {0, 0, 1}), listed = point(7, 7, 7); // the block's top plane
    VK_PARTITION_set_current(0);
    Built other = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(other, false, lent);
    int32_t holder = 0;
    VKX_list_create(VK_LIST_TAG, &holder);
    VKX_list_put_ints(holder, 0, 1, &listed);
    VK_PARTITION_set_current(part);
    ASSERT_EQ(VKX_delete_orphans(VK_CLASS_GEOMETRY, &n), 0);
    EXPECT_EQ(VK_ENTITY_is(lent), 1);
    EXPECT_EQ(VK_ENTITY_is(listed), 1);
    EXPECT_EQ(check(other.body).n, 0);
    VK_PARTITION_set_current(0);
}

// Deleting an orphan can orphan what it used: the sweeps go on until none is found, and what a
// living entity of the partition uses stays.
TEST(Repair, OrphansOfOrphansGoAndWhatIsUsedStays)
{
    int32_t part = 0;
    ASSERT_EQ(VK_PARTITION_create(&part), 0);
    ASSERT_EQ(VK_PARTITION_set_current(part), 0);
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0};
    int32_t basis = line(o, x), trimmed = 0, kept_basis = line(o, x), kept = 0;
    ASSERT_EQ(VK_TRCURVE_create(basis, 0, 1, &trimmed), 0);
    ASSERT_EQ(VK_TRCURVE_create(kept_basis, 0, 2, &kept), 0);
    int32_t holder = 0, itself = 0;
    VKX_list_create(VK_LIST_TAG, &holder);
    VKX_list_put_ints(holder, 0, 1, &kept);
    VKX_list_create(VK_LIST_TAG, &itself); // a list that holds only its own tag
    VKX_list_put_ints(itself, 0, 1, &itself);
    int n = 0;
    ASSERT_EQ(VKX_delete_orphans(VK_CLASS_GEOMETRY, &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(VK_ENTITY_is(trimmed), 0);
    EXPECT_EQ(VK_ENTITY_is(basis), 0); // orphaned by the trimmed curve's deletion
    EXPECT_EQ(VK_ENTITY_is(kept), 1);
    EXPECT_EQ(VK_ENTITY_is(kept_basis), 1);
    ASSERT_EQ(VKX_delete_orphans(VK_CLASS_LIST, &n), 0);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(VK_ENTITY_is(itself), 0);
    EXPECT_EQ(VK_ENTITY_is(holder), 0);
    ASSERT_EQ(VKX_delete_orphans(VK_CLASS_GEOMETRY, &n), 0);
    EXPECT_EQ(n, 2); // the list gone, what it held goes
    EXPECT_EQ(VK_ENTITY_is(kept), 0);
    EXPECT_EQ(VK_ENTITY_is(kept_basis), 0);
    VK_PARTITION_set_current(0);
}

TEST(Repair, FlatBsplinesBecomePlanesAndLines)
{
    // The block's top face as a flat bilinear B-surface, and one top edge as a straight B-curve.
    auto bsurf = [](double bump) { return dome_bsurf(1, 1, 1, 1 + bump); };
    Block blk(1, 1, 1);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(b, false, bsurf(0));
    int32_t e = b.tag[blk.edge_of.at({5, 6})];
    int32_t bc = clamped_bcurve({0, 0, 1, 0.5, 0, 1, 1, 0, 1}, 2);
    ASSERT_NE(bc, 0);
    VKX_attach_geometry(e, bc, 1);
    ASSERT_EQ(check(b.body).n, 0);
    // Knots go into free curves only.
    EXPECT_EQ(VK_BCURVE_add_knot(bc, 0.5), VK_ERR_ATTACHED);
    EXPECT_EQ(VK_BCURVE_add_knot(clamped_bcurve({0, 0, 0, 1, 1, 0, 2, 0, 0}, 2), 0.5), 0);
    KVB_BODY_simplify_geom_o_t o{3, 1, 1, 1, 1, 0, {1, 1, 1}, 9.5e-6, 0, 1e-6};
    int n = 0;
    KVB_simplify_result_t *r = nullptr;
    ASSERT_EQ(KVB_BODY_simplify_geom(b.body, &o, &n, &r), 0);
    ASSERT_EQ(n, 2);
    int32_t cls = 0;
    for (int i = 0; i < n; i++) {
        VK_ENTITY_ask_class(r[i].new_geom, &cls);
        EXPECT_EQ(cls, r[i].topol == e ? VK_TYPE_LINE : VK_TYPE_PLANE);
    }
    VK_MEMORY_free(r);
    EXPECT_EQ(check(b.body).n, 0);
    EXPECT_NEAR(body_volume(b.body), 1.0, 1e-9);
    // A second pass finds nothing more; a bulging surface is left as it is.
    ASSERT_EQ(KVB_BODY_simplify_geom(b.body, &o, &n, &r), 0);
    EXPECT_EQ(n, 0);
    Built b2 = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(b2, false, bsurf(0.2));
    int32_t changed = 0;
    ASSERT_EQ(VKX_simplify_geometry(b2.body, 9.5e-6, &n, &changed), 0);
    EXPECT_EQ(n, 0);
    // An extrusion of a straight piece of line is a plane.
    double p0[3] = {0, 0, 0}, dx[3] = {1, 0, 0}, dz[3] = {0, 0, 1};
    int32_t l = 0, piece = 0, swept = 0, sheet = 0;
    VK_LINE_create(p0, dx, &l);
    VK_TRCURVE_create(l, 0, 1, &piece);
    VK_SWEPT_create(piece, dz, &swept);
    double u[2] = {0, 1}, v[2] = {0, 2};
    ASSERT_EQ(VKX_sheet_from_surface(swept, u, v, &sheet), 0);
    ASSERT_EQ(VKX_simplify_geometry(sheet, 9.5e-6, &n, &changed), 0);
    EXPECT_EQ(n, 1);
    int32_t s = 0;
    VKX_ask_geometry(faces_of(sheet)[0], &s, nullptr);
    VK_ENTITY_ask_class(s, &cls);
    EXPECT_EQ(cls, VK_TYPE_PLANE);
    EXPECT_EQ(check(sheet).n, 0);
}

TEST(Marks, RollBackRestoresTopologyGeometryTolerancesAndAttributes)
{
    int32_t part = 0;
    ASSERT_EQ(VK_PARTITION_create(&part), 0);
    ASSERT_EQ(VK_PARTITION_set_current(part), 0);
    Block blk(1, 2, 3);
    Built b = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(b);
    int32_t def = attdef("problem reason", {VK_CLASS_BODY}, VK_ATTRIB_FIELD_INT);
    int32_t mark = 0;
    ASSERT_EQ(VK_MARK_create(&mark), 0);

    // Changes after the mark: a vertex moved, a tolerance raised, an attribute, a face pierced,
    // a new entity.
    int32_t v8 = b.tag[8], p_before = 0;
    VK_VERTEX_ask_point(v8, &p_before);
    VKX_attach_geometry(v8, point(1.001, 2, 3), 1);
    int32_t e = b.tag[blk.edge_of.at({1, 2})];
    double needed;
    ASSERT_EQ(VKX_tolerance_set(e, 1e-5, &needed), 0);
    int32_t at = 0;
    ASSERT_EQ(VK_ATTRIB_create_empty(b.body, def, &at), 0);
    ASSERT_EQ(VKX_pierce_face(b.tag[43]), 0);
    int32_t extra = point(9, 9, 9);
    EXPECT_NE(check(b.body).n, 0);

    ASSERT_EQ(VK_MARK_goto(mark), 0);
    int32_t p_after = 0;
    VK_VERTEX_ask_point(v8, &p_after);
    EXPECT_EQ(p_after, p_before);
    double tol = 0;
    VKX_tolerance_ask(e, &tol);
    EXPECT_EQ(tol, 5e-9);
    int32_t first = 0;
    VK_ENTITY_ask_first_attrib(b.body, def, &first);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(VK_ENTITY_is(at), 0);
    EXPECT_EQ(VK_ENTITY_is(b.tag[43]), 1);
    EXPECT_EQ(VK_ENTITY_is(extra), 0);
    int32_t type = 0;
    VK_BODY_ask_type(b.body, &type);
    EXPECT_EQ(type, VK_BODY_TYPE_SOLID);
    EXPECT_EQ(check(b.body).n, 0);
    EXPECT_NEAR(body_volume(b.body), 6.0, 6e-9);
    // Tags are never used again, and the mark can be used again until it is deleted.
    int32_t fresh = point(0, 0, 0);
    EXPECT_GT(fresh, extra);
    ASSERT_EQ(VKX_pierce_face(b.tag[41]), 0);
    ASSERT_EQ(VK_MARK_goto(mark), 0);
    EXPECT_EQ(VK_ENTITY_is(b.tag[41]), 1);
    ASSERT_EQ(VK_MARK_delete(mark), 0);
    EXPECT_EQ(VK_MARK_goto(mark), VK_ERR_BAD_TAG);
    VK_PARTITION_set_current(0);
}

TEST(Repair, SplitAtG1BreaksMakesSmoothFacesKeepingAttributes)
{
    // A sheet folded along u = 0.5 (a roof): not G1 across the fold.
    int32_t roof = roof_bsurf(), sheet = 0;
    ASSERT_NE(roof, 0);
    ASSERT_EQ(VKX_sheet_from_surface(roof, nullptr, nullptr, &sheet), 0);
    int32_t def = attdef("entity_label", {VK_CLASS_FACE}, VK_ATTRIB_FIELD_INT);
    int32_t at = 0;
    ASSERT_EQ(VK_ATTRIB_create_empty(faces_of(sheet)[0], def, &at), 0);
    int label = 77;
    VK_ATTRIB_set_ints(at, 0, 1, &label);
    EXPECT_TRUE(has(check(sheet, {16604}), VKX_FAULT_NOT_G1));
    int n = 0;
    ASSERT_EQ(VKX_split_at_g1(sheet, &n), 0);
    EXPECT_EQ(n, 1);
    std::vector<int32_t> f = faces_of(sheet);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(check(sheet).n, 0);
    VK_TOPOL_eval_mass_props_o_t o{2, VK_MASS_AMOUNT_YES, VK_MASS_PERIPHERY_NO, VK_MASS_CENTRE_YES};
    double area = 0;
    ASSERT_EQ(VK_TOPOL_eval_mass_props(1, &sheet, 0.99, &o, &area, nullptr, nullptr, nullptr), 0);
    EXPECT_NEAR(area, 2 * std::sqrt(0.25 + 0.09), 1e-9);
    for (int32_t face : f) EXPECT_EQ(first_attrib_ints(face, def), std::vector<int>{77});
    // A smooth body is left as it is.
    ASSERT_EQ(VKX_split_at_g1(sheet, &n), 0);
    EXPECT_EQ(n, 0);
}
