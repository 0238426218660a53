// Sewing sheets into bodies, with the problem groups of edges that could not be joined, and
// the mass properties the sewing probes read.
#include "kernel_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace kvt;

namespace {

// One sewing call's outcome, copied out of the kernel's arrays so that a test has nothing to free.
// The vectors stay empty when rc is not 0, and each group pairs a problem code with the tags of
// its edges.
struct Sewn {
    int rc = 0;
    std::vector<int32_t> sewn, unsewn;
    std::vector<std::pair<int, std::vector<int32_t>>> groups;
};

// Sews with one fixed set of options, tolerant and in any order, so the tests vary only the bodies
// and the tolerance. It asserts nothing itself: the caller checks rc before reading the vectors.
Sewn sew(const std::vector<int32_t> &bodies, double tol)
{
    Sewn r;
    VK_BODY_sew_bodies_o_t o{4, 0, 0, 0, 1, 1, VK_SEW_METHOD_TOLERANT, VK_SEW_ORDER_ANY, 1, 0};
    int ns = 0, nu = 0, ng = 0;
    VK_tag_t *s = nullptr, *u = nullptr;
    VK_sew_problem_group_t *g = nullptr;
    r.rc =
        VK_BODY_sew_bodies(int(bodies.size()), bodies.data(), tol, &o, &ns, &s, &nu, &u, &ng, &g);
    // A refused call leaves here before the output arrays are read or freed.
    if (r.rc) return r;
    r.sewn.assign(s, s + ns);
    r.unsewn.assign(u, u + nu);
    for (int i = 0; i < ng; i++) {
        // The edges are copied before their array is freed. Each group owns an array of its own,
        // so these go inside the loop, while g itself must last until the loop is done.
        r.groups.emplace_back(g[i].problem_code,
                              std::vector<int32_t>(g[i].edges, g[i].edges + g[i].n_edges));
        VK_MEMORY_free(g[i].edges);
    }
    VK_MEMORY_free(s);
    VK_MEMORY_free(u);
    VK_MEMORY_free(g);
    return r;
}

// Every optional check is switched on, so a count of no faults speaks for geometry, loops, size
// box and face crossings alike.
const VK_BODY_check_o_t full_check{0,
                                   VK_CHECK_GEOM_YES,
                                   VK_CHECK_BGEOM_YES,
                                   VK_CHECK_TOP_GEO_YES,
                                   VK_CHECK_SIZE_BOX_YES,
                                   VK_CHECK_FA_X_YES,
                                   VK_CHECK_LOOPS_YES,
                                   VK_CHECK_FA_FA_YES,
                                   VK_CHECK_SH_YES,
                                   VK_CHECK_CORRUPT_YES};

// Returns the number of faults, or -1 when the check itself could not run, so a comparison with 0
// fails in both cases. The faults are copied to out only when the check ran; otherwise out keeps
// what it held.
int body_check(int32_t body, std::vector<VK_check_fault_t> *out = nullptr)
{
    int n = -1;
    VK_check_fault_t *f = nullptr;
    if (VK_BODY_check(body, &full_check, &n, &f) != 0) return -1;
    if (out) out->assign(f, f + n);
    VK_MEMORY_free(f);
    return n;
}

} // namespace

// Labels six one-face sheets, sews them, then checks the body's type, counts and volume and traces
// its faces back to their sheets through the labels.
TEST(Sewing, SixFacesBecomeAClosedSolidKeepingFaceAttributes)
{
    const double a = 2, b = 3, c = 0.5;
    Block blk(a, b, c);
    int32_t def = attdef("zq body id", {VK_CLASS_BODY, VK_CLASS_FACE}, VK_ATTRIB_FIELD_INT);
    std::vector<int32_t> sheets;
    for (int f = 0; f < 6; f++) {
        int32_t face = 0;
        int32_t s = block_face_sheet(blk, f, {0, 0, 0}, &face);
        ASSERT_NE(s, 0);
        // A sheet must be without faults before it is sewn, so that a fault found later comes from
        // the sewing.
        ASSERT_EQ(body_check(s), 0);
        int32_t at = 0;
        ASSERT_EQ(VK_ATTRIB_create_empty(face, def, &at), 0);
        // The first number, 100 to 105, tells the six sheets apart after sewing; the second is the
        // tag of the source sheet.
        int v[2] = {100 + f, s};
        VK_ATTRIB_set_ints(at, 0, 2, v);
        sheets.push_back(s);
    }
    Sewn r = sew(sheets, 1e-4);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.sewn.size(), 1u);
    EXPECT_TRUE(r.unsewn.empty());
    EXPECT_TRUE(r.groups.empty());
    int32_t body = r.sewn[0];
    int32_t type = 0;
    VK_BODY_ask_type(body, &type);
    EXPECT_EQ(type, VK_BODY_TYPE_SOLID);
    int nf, ne, nv, solid;
    VKX_body_counts(body, &nf, &ne, &nv, &solid);
    EXPECT_EQ(nf, 6);
    // Six rectangles bring 24 edges and 24 vertices. Joined in pairs the edges become 12, and with
    // three faces meeting at a corner the vertices become 8; higher counts would mean a join was
    // missed.
    EXPECT_EQ(ne, 12);
    EXPECT_EQ(nv, 8);
    std::vector<VK_check_fault_t> faults;
    EXPECT_EQ(body_check(body, &faults), 0) << (faults.empty() ? 0 : faults[0].state);
    // The bound is relative: the volume is 2 * 3 * 0.5 = 3, so 3e-9 is allowed.
    EXPECT_NEAR(body_volume(body), a * b * c, a * b * c * 1e-9);
    // The sources are consumed; every face still names the sheet it came from.
    for (int32_t s : sheets) EXPECT_EQ(VK_ENTITY_is(s), 0);
    // A set drops repeats, so six entries from six faces show that no label was lost or copied
    // onto a second face.
    std::set<int> sources;
    for (int32_t f : faces_of(body)) {
        std::vector<int> v = first_attrib_ints(f, def);
        ASSERT_EQ(v.size(), 2u);
        sources.insert(v[0]);
    }
    EXPECT_EQ(sources.size(), 6u);
    // The body itself carries no source: it was made by sewing.
    int32_t battr = 1;
    // battr starts at 1, so the 0 expected below has to be written by the call.
    VK_ENTITY_ask_first_attrib(body, def, &battr);
    EXPECT_EQ(battr, 0);
}

// Face 1 is lifted by 1e-3, ten times the sewing tolerance, and a seventh sheet lies 50 away in
// each direction. Both come back unsewn, but only the lifted one belongs to a problem group.
TEST(Sewing, AGapWiderThanTheToleranceIsAProblemGroupAndAFarSheetIsKept)
{
    Block blk(1, 1, 1);
    std::vector<int32_t> sheets;
    for (int f = 0; f < 6; f++)
        sheets.push_back(block_face_sheet(blk, f, {0, 0, f == 1 ? 1e-3 : 0.0}));
    Block far(1, 1, 1);
    int32_t lonely = block_face_sheet(far, 0, {50, 50, 50});
    sheets.push_back(lonely);
    Sewn r = sew(sheets, 1e-4);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.sewn.size(), 1u); // the five faces that meet
    int32_t type = 0;
    VK_BODY_ask_type(r.sewn[0], &type);
    EXPECT_EQ(type, VK_BODY_TYPE_SHEET);
    std::set<int32_t> unsewn(r.unsewn.begin(), r.unsewn.end());
    EXPECT_EQ(unsewn, (std::set<int32_t>{sheets[1], lonely}));
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].first, VK_SEW_PROBLEM_GAP);
    // Both sides of the gap: the raised face's four edges and the open box's four rim edges.
    EXPECT_EQ(r.groups[0].second.size(), 8u);
    // Collects the bodies that own the group's edges. Each edge must still have a single face, and
    // the two owners expected below show that the far sheet has no edge in the group.
    std::set<int32_t> owners;
    for (int32_t e : r.groups[0].second) {
        int n = 0;
        int32_t *f = nullptr;
        ASSERT_EQ(VK_EDGE_ask_faces(e, &n, &f), 0);
        EXPECT_EQ(n, 1);
        int32_t body = 0;
        VK_FACE_ask_body(f[0], &body);
        owners.insert(body);
        VK_MEMORY_free(f);
    }
    EXPECT_EQ(owners, (std::set<int32_t>{r.sewn[0], sheets[1]}));
    // At a tolerance that covers the gap the six close up.
    Sewn again = sew({r.sewn[0], sheets[1]}, 2e-3);
    ASSERT_EQ(again.rc, 0);
    ASSERT_EQ(again.sewn.size(), 1u);
    VK_BODY_ask_type(again.sewn[0], &type);
    EXPECT_EQ(type, VK_BODY_TYPE_SOLID);
    // The bound is wide because closing a gap of 1e-3 over a unit face can change the volume by
    // about 1e-3.
    EXPECT_NEAR(body_volume(again.sewn[0]), 1.0, 2e-3);
}

// A body listed twice and a tolerance of zero are both refused. The sew that follows uses the same
// sheet, which shows that the refusals did not consume it.
TEST(Sewing, BadArgumentsChangeNothing)
{
    Block blk(1, 1, 1);
    int32_t s = block_face_sheet(blk, 0);
    int32_t twice[2] = {s, s};
    int ns, nu;
    VK_tag_t *sw, *us;
    EXPECT_EQ(VK_BODY_sew_bodies(2, twice, 1e-4, nullptr, &ns, &sw, &nu, &us, nullptr, nullptr),
              VK_ERR_BAD_ARG);
    EXPECT_EQ(VK_BODY_sew_bodies(1, &s, 0.0, nullptr, &ns, &sw, &nu, &us, nullptr, nullptr),
              VK_ERR_BAD_ARG);
    // A single sheet with nothing to join is no error: rc is 0, the sheet is listed as unsewn and
    // its tag stays alive.
    Sewn one = sew({s}, 1e-4);
    EXPECT_EQ(one.rc, 0);
    EXPECT_TRUE(one.sewn.empty());
    EXPECT_EQ(one.unsewn, std::vector<int32_t>{s});
    EXPECT_EQ(VK_ENTITY_is(s), 1);
}

// The same call measures by dimension: the amount is a length for an edge, an area for a face or
// sheet and a volume for a solid, and the periphery is a face's perimeter or a solid's surface
// area.
TEST(MassProps, LengthsAreasVolumesAndPeripheries)
{
    const double a = 2, b = 3, c = 4;
    Block blk(a, b, c);
    Built bt = build(blk.topo, VKX_BODY_SOLID);
    ASSERT_EQ(bt.state, VKX_TOPOL_OK);
    blk.attach(bt);
    VK_TOPOL_eval_mass_props_o_t len_area{2, VK_MASS_AMOUNT_YES, VK_MASS_PERIPHERY_NO,
                                          VK_MASS_CENTRE_YES};
    VK_TOPOL_eval_mass_props_o_t vol{2, VK_MASS_AMOUNT_YES, VK_MASS_PERIPHERY_YES,
                                     VK_MASS_CENTRE_YES};
    double amount = 0, mass = 0, cg[3], peri = 0;
    int32_t e = bt.tag[blk.edge_of.at({1, 2})]; // along x
    ASSERT_EQ(VK_TOPOL_eval_mass_props(1, &e, 0.97, &len_area, &amount, &mass, cg, &peri), 0);
    EXPECT_NEAR(amount, a, 1e-9);
    EXPECT_NEAR(cg[0], a / 2, 1e-9);
    int32_t top = bt.tag[42];
    // For the top face the amount is 2 * 3 = 6, the perimeter 2 * (2 + 3) = 10 and the centre lies
    // at z = 4.
    ASSERT_EQ(VK_TOPOL_eval_mass_props(1, &top, 0.97, &vol, &amount, &mass, cg, &peri), 0);
    EXPECT_NEAR(amount, a * b, 1e-9);
    EXPECT_NEAR(peri, 2 * (a + b), 1e-9);
    EXPECT_NEAR(cg[2], c, 1e-9);
    ASSERT_EQ(VK_TOPOL_eval_mass_props(1, &bt.body, 0.9999, &vol, &amount, &mass, cg, &peri), 0);
    EXPECT_NEAR(amount, a * b * c, a * b * c * 1e-9);
    // The surface of the 2 by 3 by 4 block is 2 * (6 + 12 + 8) = 52.
    EXPECT_NEAR(peri, 2 * (a * b + b * c + a * c), 1e-9);
    EXPECT_NEAR(cg[1], b / 2, 1e-9);
    // A sheet's periphery is its boundary.
    int32_t sheet = block_face_sheet(blk, 2);
    ASSERT_EQ(VK_TOPOL_eval_mass_props(1, &sheet, 0.97, &vol, &amount, &mass, cg, &peri), 0);
    EXPECT_NEAR(amount, a * c, 1e-9);
    EXPECT_NEAR(peri, 2 * (a + c), 1e-9);
    // Entities of different dimensions do not add up.
    int32_t mixed[2] = {e, top};
    EXPECT_EQ(VK_TOPOL_eval_mass_props(2, mixed, 0.97, &len_area, &amount, &mass, cg, &peri),
              VK_ERR_BAD_ARG);
}

// Sews two squares, merges them, and then runs the same merge on a block where it must find
// nothing.
TEST(Merging, CoplanarNeighboursBecomeOneFace)
{
    // Two unit squares side by side on z = 0, sewn into one sheet of two faces.
    Block left(1, 1, 1);
    int32_t a = block_face_sheet(left, 0), b = block_face_sheet(left, 0, {1, 0, 0});
    Sewn r = sew({a, b}, 1e-4);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.sewn.size(), 1u);
    int32_t sheet = r.sewn[0];
    int nf = 0, ne = 0, nv = 0;
    VKX_body_counts(sheet, &nf, &ne, &nv, nullptr);
    ASSERT_EQ(nf, 2);
    // Two squares have eight edges, and the shared one counts once, which leaves seven. This also
    // proves that the sewing joined them before the merge is tried.
    ASSERT_EQ(ne, 7);
    int n = 0;
    ASSERT_EQ(VKX_merge_faces(sheet, &n), 0);
    EXPECT_EQ(n, 1);
    VKX_body_counts(sheet, &nf, &ne, &nv, nullptr);
    EXPECT_EQ(nf, 1);
    EXPECT_EQ(ne, 6); // the shared edge went; its vertices still join the long sides
    EXPECT_EQ(nv, 6);
    EXPECT_EQ(check(sheet).n, 0);
    VK_TOPOL_eval_mass_props_o_t o{2, VK_MASS_AMOUNT_YES, VK_MASS_PERIPHERY_YES,
                                   VK_MASS_CENTRE_YES};
    double area = 0, peri = 0, cg[3];
    ASSERT_EQ(VK_TOPOL_eval_mass_props(1, &sheet, 0.99, &o, &area, nullptr, cg, &peri), 0);
    EXPECT_NEAR(area, 2, 1e-9);
    // The outline of the 2 by 1 rectangle is 6. Had the shared edge still counted as boundary, the
    // sum would be larger.
    EXPECT_NEAR(peri, 6, 1e-9);
    EXPECT_NEAR(cg[0], 1, 1e-9);
    // Faces on different planes stay apart.
    Block blk(1, 1, 1);
    Built bt = build(blk.topo, VKX_BODY_SOLID);
    blk.attach(bt);
    ASSERT_EQ(VKX_merge_faces(bt.body, &n), 0);
    EXPECT_EQ(n, 0);
}

// Which of the three sheets is left out is not fixed here: the test asks only for one sewn body
// and exactly one group of this code. Groups with other codes are passed over.
TEST(Sewing, AThirdFaceAlongASharedEdgeIsAMultipleEdgeProblem)
{
    // Two squares side by side on z = 0 and an upright square standing on the edge they share.
    Block blk(1, 1, 1);
    int32_t left = block_face_sheet(blk, 0), right = block_face_sheet(blk, 0, {1, 0, 0});
    int32_t upright = block_face_sheet(blk, 5);
    Sewn r = sew({left, right, upright}, 1e-4);
    ASSERT_EQ(r.rc, 0);
    ASSERT_EQ(r.sewn.size(), 1u);
    int multiple = 0;
    for (auto &[code, edges] : r.groups)
        if (code == VK_SEW_PROBLEM_MULTIPLE) {
            multiple++;
            ASSERT_EQ(edges.size(), 1u);
            int n = 0;
            int32_t *f = nullptr;
            ASSERT_EQ(VK_EDGE_ask_faces(edges[0], &n, &f), 0);
            EXPECT_EQ(n, 1); // the edge left laminar
            VK_MEMORY_free(f);
        }
    EXPECT_EQ(multiple, 1);
}

TEST(Sewing, TwoHalfCylindersAndTwoCapsCloseUp)
{
    // Both halves lie on one cylinder entity: the edges between them need a curve on each face.
    const double r = 1.5, h = 2;
    int32_t cyl = z_cylinder(r);
    ASSERT_NE(cyl, 0);
    // The vector is sized first because the two calls below write the tags straight into its
    // elements; the caps are appended afterwards.
    std::vector<int32_t> sheets(2);
    // The halves meet at u = pi and again where 0 and 2 * pi fall on the same line of the
    // cylinder, so one of the two joins lies on the surface's seam.
    double u1[2] = {0, M_PI}, u2[2] = {M_PI, 2 * M_PI}, v[2] = {0, h};
    ASSERT_EQ(VKX_sheet_from_surface(cyl, u1, v, &sheets[0]), 0);
    ASSERT_EQ(VKX_sheet_from_surface(cyl, u2, v, &sheets[1]), 0);
    // k = 0 makes the bottom cap at z = 0, facing down, and k = 1 the top cap at z = h, facing up.
    for (int k = 0; k < 2; k++) {
        int32_t pl = plane({0, 0, k * h}, {0, 0, k ? 1.0 : -1.0});
        // The braces zero the whole struct, so only the components that are not zero need setting.
        VK_CIRCLE_sf_t c{};
        c.basis_set.location[2] = k * h;
        c.basis_set.axis[2] = 1;
        c.basis_set.ref_direction[0] = 1;
        c.radius = r;
        int32_t circle = 0, rim = 0, loop = 0, loops = 0, cap = 0;
        VK_CIRCLE_create(&c, &circle);
        // The full turn makes the rim one closed curve. It is the only member of its loop, and
        // that loop's tag is the only entry in the list of loops.
        VK_TRCURVE_create(circle, 0, 2 * M_PI, &rim);
        VKX_list_create(VK_LIST_TAG, &loop);
        VKX_list_put_ints(loop, 0, 1, &rim);
        VKX_list_create(VK_LIST_TAG, &loops);
        VKX_list_put_ints(loops, 0, 1, &loop);
        int state = 0;
        // The circles run anticlockwise about +z: on the bottom plane (facing down) that is
        // against the plane's normal, so that cap is made with sense -1; sewing orients the
        // closed result whatever the caps' senses.
        ASSERT_EQ(VKX_sheet_from_loops(pl, k ? 1 : -1, loops, 1e-6, &cap, &state, nullptr, nullptr,
                                       nullptr),
                  0);
        // The trimming reports its outcome in state as well as in the return code, so both are
        // checked before the cap is used.
        ASSERT_EQ(state, VKX_TRIM_OK);
        sheets.push_back(cap);
    }
    Sewn s = sew(sheets, 1e-6);
    ASSERT_EQ(s.rc, 0);
    ASSERT_EQ(s.sewn.size(), 1u);
    int32_t type = 0;
    VK_BODY_ask_type(s.sewn[0], &type);
    EXPECT_EQ(type, VK_BODY_TYPE_SOLID);
    EXPECT_EQ(body_check(s.sewn[0]), 0);
    // The volume is pi * 2.25 * 2, about 14.137, so the relative bound allows about 1.4e-8.
    const double exact = M_PI * r * r * h;
    EXPECT_NEAR(body_volume(s.sewn[0]), exact, exact * 1e-9);
}
