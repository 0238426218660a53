// The B-rep enquiries of a face read as a surface: the topology tree of the trimmed-surface
// enquiry, the geometry of a piece (analytic or converted to a B-surface), the enquiry's
// errors, and the face properties recorded with it.
#include <cmath>
#include <set>

#include "cad_fixture.h"
#include "cadapi/brep.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "zq_test_faces.h"

namespace {

// Makes small bodies directly in the kernel, in metres, wraps each as a CAD object in a fresh
// metric part, and checks what the face enquiries say of one of its faces, with lengths in
// millimetres. The topology comes back as a tree of trimmed surface, surface, piece, loop and fin.
// A piece node is also the input of the geometry enquiry, so geometry is asked for while its tree
// is still alive. Errors are provoked by bad arguments and by a fault planted in the kernel, which
// the fixture clears after each test.
class BrepEnquiries : public CadTest {
protected:
    void SetUp() override
    {
        CadTest::SetUp();
        tag_t part = 0;
        ASSERT_EQ(QF_PART_new(path("brep").c_str(), QF_PART_METRIC, &part), 0);
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, so a fault still armed cannot act during that
        // step or in the next test.
        VKX_fault_clear();
        CadTest::TearDown();
    }

    // The body object of the kernel body and its first face of the kind.
    tag_t face_of(int32_t kernel, int kind)
    {
        tag_t body = 0;
        // EXPECT and not ASSERT, because a gtest ASSERT can only be used in a function that
        // returns void. After a failure the search still runs, on whatever tag body holds.
        EXPECT_EQ(QF_KV_create_obj_from_kv_tag(kernel, &body), 0);
        return zqtest::first_face_of_type(body, kind);
    }
};

// Shared by the tests and const: a test that wants a conversion copies it and sets convert on the
// copy.
const QF_BREP_options_t whole = {{6, 2, 3, 10, 12}, 0};
const double tolerances[2] = {0.0005, 0.001};
const double base[3] = {0, 0, 0}, up[3] = {0, 0, 1};

// Returns a set, so that a caller can compare edges without depending on the order in which the
// face lists them.
std::set<tag_t> edges_of(tag_t face)
{
    QF_list_p_t edges = nullptr;
    int n = 0;
    EXPECT_EQ(QF_MODL_ask_face_edges(face, &edges), 0);
    QF_MODL_ask_list_count(edges, &n);
    std::set<tag_t> out;
    for (int i = 0; i < n; i++) {
        tag_t e = 0;
        QF_MODL_ask_list_item(edges, i, &e);
        out.insert(e);
    }
    QF_MODL_delete_list(&edges);
    return out;
}

} // namespace

// A block's face: one piece with one loop of four fins, each on one of the face's edges.
TEST_F(BrepEnquiries, TheTreeHoldsPiecesLoopsAndFins)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    tag_t face = face_of(block, QF_MODL_PLANAR_FACE);
    QF_BREP_topology_t *t = nullptr;
    ASSERT_EQ(PX_BREP_ask_trimmed_surface(face, &whole, tolerances, &t), 0);
    ASSERT_EQ(t->type, QF_BREP_TRIMSURF_TOPO);
    ASSERT_EQ(t->num_children, 1);
    const QF_BREP_topology_t &surface = t->children[0];
    EXPECT_EQ(surface.type, QF_BREP_SURFACE_TOPO);
    ASSERT_EQ(surface.num_children, 1);
    const QF_BREP_topology_t &piece = surface.children[0];
    EXPECT_EQ(piece.type, QF_BREP_FACE_TOPO);
    EXPECT_EQ(piece.tag, face);
    // The piece refers to the face's own surface here. After a conversion owned is 1, and freeing
    // the topology then deletes the surface.
    EXPECT_EQ(piece.owned, 0);
    ASSERT_EQ(piece.num_children, 1);
    const QF_BREP_topology_t &loop = piece.children[0];
    EXPECT_EQ(loop.type, QF_BREP_LOOP_TOPO);
    ASSERT_EQ(loop.num_children, 4);
    // A set drops repeats, so its size of 4 below proves that the four fins lie on four different
    // edges.
    std::set<tag_t> fin_edges;
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(loop.children[i].type, QF_BREP_FIN_TOPO);
        EXPECT_TRUE(loop.children[i].sense == 1 || loop.children[i].sense == -1);
        fin_edges.insert(loop.children[i].tag);
    }
    EXPECT_EQ(fin_edges, edges_of(face));
    EXPECT_EQ(fin_edges.size(), 4u);

    QF_BREP_geometry_t *g = nullptr;
    ASSERT_EQ(QF_BREP_ask_geometry(&piece, &g), 0);
    EXPECT_EQ(g->kind, QF_BREP_PLANE);
    // Which face comes first is not fixed, so any coordinate direction of either sign must pass.
    // For a unit vector the sum is 1 only along an axis: (0, 0, -1) gives 1, but (0.6, 0.8, 0)
    // gives 1.4.
    EXPECT_NEAR(std::fabs(g->values[4]) + std::fabs(g->values[5]) + std::fabs(g->values[6]), 1,
                1e-12);
    QF_BREP_free_geometry(g);
    QF_BREP_free_topology(t);
}

// A cylinder's geometry in part units; converted, a B-surface the topology owns until freed.
TEST_F(BrepEnquiries, AnalyticAndConvertedGeometry)
{
    int32_t cylinder = 0;
    ASSERT_EQ(VKX_make_cylinder(base, up, 0.01, 0.02, &cylinder), 0);
    tag_t face = face_of(cylinder, QF_MODL_CYLINDRICAL_FACE);
    QF_BREP_topology_t *t = nullptr;
    ASSERT_EQ(QF_BREP_ask_topology(face, &t), 0);
    QF_BREP_geometry_t *g = nullptr;
    ASSERT_EQ(QF_BREP_ask_geometry(&t->children[0].children[0], &g), 0);
    EXPECT_EQ(g->kind, QF_BREP_CYLINDER);
    // The kernel radius of 0.01 m reads as 10 mm. The axis component checked next is a direction,
    // so it is not scaled.
    EXPECT_NEAR(g->values[0], 10, 1e-9);
    EXPECT_NEAR(std::fabs(g->values[6]), 1, 1e-12);
    QF_BREP_free_geometry(g);
    QF_BREP_free_topology(t);

    QF_BREP_options_t convert = whole;
    convert.convert = QF_BREP_CYLINDER;
    ASSERT_EQ(PX_BREP_ask_trimmed_surface(face, &convert, tolerances, &t), 0);
    const QF_BREP_topology_t &piece = t->children[0].children[0];
    EXPECT_EQ(piece.owned, 1);
    // The tag is copied because piece is a reference into the tree and cannot be read once the
    // tree is freed.
    const int32_t bsurf = piece.surface;
    ASSERT_EQ(QF_BREP_ask_geometry(&piece, &g), 0);
    EXPECT_EQ(g->kind, QF_BREP_BSURFACE);
    EXPECT_EQ(g->sense, 1);
    EXPECT_GT(g->bsurface.nu, 1);
    EXPECT_GT(g->bsurface.nv, 1);
    QF_BREP_free_geometry(g);
    // Freeing the geometry must leave the surface alive; only freeing the topology may delete it.
    EXPECT_EQ(VK_ENTITY_is(bsurf), 1);
    QF_BREP_free_topology(t);
    EXPECT_EQ(VK_ENTITY_is(bsurf), 0) << "the converted surface goes with its topology";
}

TEST_F(BrepEnquiries, ErrorsOfTheTrimmedSurfaceEnquiry)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    tag_t face = face_of(block, QF_MODL_PLANAR_FACE);
    QF_BREP_topology_t *t = nullptr;
    const double loose[2] = {1, 25}; // 25 mm: longer than an edge of every face
    // The block's faces measure 10 x 20, 10 x 30 and 20 x 30 mm, so 25 mm exceeds the shorter side
    // of whichever face was found.
    EXPECT_EQ(PX_BREP_ask_trimmed_surface(face, &whole, loose, &t),
              QF_BREP_ERR_TOLERANCE_TOO_LOOSE);
    EXPECT_EQ(t, nullptr);
    QF_BREP_options_t convert = whole;
    convert.convert = QF_BREP_PLANE;
    // Makes the kernel's conversion fail on an otherwise good face. The enquiry must turn that
    // into its own error and leave t null.
    ASSERT_EQ(VKX_fault_set("VKX_face_bsurface", 1, VK_ERR_GENERAL, 0), 0);
    EXPECT_EQ(PX_BREP_ask_trimmed_surface(face, &convert, tolerances, &t), QF_BREP_ERR_NO_FIT);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(PX_BREP_ask_trimmed_surface(0, &whole, tolerances, &t), QF_ERR_BAD_TAG);
    const double none[2] = {0, 0};
    EXPECT_EQ(PX_BREP_ask_trimmed_surface(face, &whole, none, &t), QF_ERR_BAD_ARGUMENT);
}

TEST_F(BrepEnquiries, FaceProperties)
{
    int32_t cylinder = 0, block = 0, torus_surface = 0, torus = 0;
    ASSERT_EQ(VKX_make_cylinder(base, up, 0.01, 0.02, &cylinder), 0);
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    VK_AXIS2_sf_t a = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    ASSERT_EQ(VK_TORUS_create(&a, 0.03, 0.01, &torus_surface), 0);
    // Both ranges run a full turn, so the sheet is the closed torus, periodic in u and v.
    const double u[2] = {0, 2 * M_PI}, v[2] = {0, 2 * M_PI};
    ASSERT_EQ(VKX_sheet_from_surface(torus_surface, u, v, &torus), 0);
    // One row holds a face and the answers expected for it. A face that is not a torus has torus
    // type -1. The cap and the block face are both planar, but only the block face counts as
    // rectangular.
    struct Case {
        const char *name;
        tag_t face;
        int topology, u_periodic, v_periodic, torus, rectangular;
    } cases[] = {
        {"full cylinder", face_of(cylinder, QF_MODL_CYLINDRICAL_FACE), 1, 1, 0, -1, 1},
        {"cylinder cap", face_of(cylinder, QF_MODL_PLANAR_FACE), 0, 0, 0, -1, 0},
        {"block face", face_of(block, QF_MODL_PLANAR_FACE), 0, 0, 0, -1, 1},
        {"full torus", face_of(torus, QF_MODL_REVOLVED_FACE), 3, 1, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.face, 0);
        // The starting values are ones no row expects, so an output that was not written fails the
        // check. That is why type starts at 0: -1 is a valid answer for it.
        int topology = -1, up_ = -1, vp = -1, type = 0, rectangular = -1;
        double uper = 0, vper = 0;
        ASSERT_EQ(QF_MODL_ask_face_topology(c.face, &topology), 0);
        EXPECT_EQ(topology, c.topology);
        ASSERT_EQ(QF_MODL_ask_face_periodicity(c.face, &up_, &uper, &vp, &vper), 0);
        EXPECT_EQ(up_, c.u_periodic);
        EXPECT_EQ(vp, c.v_periodic);
        // The period is an angle in radians, so it is not converted to part units. It is compared
        // only where the face is periodic in u.
        if (up_) {
            EXPECT_NEAR(uper, 2 * M_PI, 1e-12);
        }
        ASSERT_EQ(QF_MODL_ask_face_torus_type(c.face, &type), 0);
        EXPECT_EQ(type, c.torus);
        ASSERT_EQ(PX_face_ask_rectangular(c.face, &rectangular), 0);
        EXPECT_EQ(rectangular, c.rectangular);
    }
}

// A cone of radius 10 mm at its base and 5 mm at 20 mm up: its apex is 40 mm up.
TEST_F(BrepEnquiries, ConeData)
{
    int32_t cone = 0;
    ASSERT_EQ(VKX_make_cone(base, up, 0.01, 0.005, 0.02, &cone), 0);
    tag_t face = face_of(cone, QF_MODL_CONICAL_FACE);
    double reals[2], vectors[2][3], frame[11];
    ASSERT_EQ(qf5311_(&face, reals, vectors), 0);
    ASSERT_EQ(qf5319_(&face, frame), 0);
    // The two ends may come in either order, and vectors follows the order of reals. With reals
    // {10, 5} top is 1, so vectors[0] is the base at z = 0 and vectors[1] the upper end at z = 20.
    const double top = std::fmax(reals[0], reals[1]) == reals[0] ? 1 : 0;
    EXPECT_NEAR(std::fmin(reals[0], reals[1]), 5, 1e-9);
    EXPECT_NEAR(std::fmax(reals[0], reals[1]), 10, 1e-9);
    // The wider end's axis point is the base.
    EXPECT_NEAR(vectors[top == 1 ? 0 : 1][2], 0, 1e-9);
    EXPECT_NEAR(vectors[top == 1 ? 1 : 0][2], 20, 1e-9);
    // The radius falls 5 mm over 20 mm of height, so the 10 mm at the base reaches zero at 40 mm.
    // The same slope, 5 / 20, gives the half angle atan(0.25).
    EXPECT_NEAR(frame[6], 40, 1e-9) << "apex";
    EXPECT_NEAR(std::fabs(frame[9]), 1, 1e-12) << "axis";
    EXPECT_NEAR(std::fabs(frame[10]), std::atan(0.25), 1e-12) << "half angle";
    double d = 0;
    EXPECT_EQ(qf5451_(&face, &d), 0) << "not an offset";
}
