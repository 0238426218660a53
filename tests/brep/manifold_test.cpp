// B-rep solids to body records: a block, a cylinder with a seam edge, a block with a void, and
// the diagnostics of broken solids.
#include <algorithm>

#include "brep_support.h"

namespace breptest {
namespace {

// Works on a copy, for comparing labels where the walk's order may differ from the file's.
// Repeated labels are kept, so an item listed twice still fails the comparison.
std::vector<int> sorted(std::vector<int> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

class ManifoldTest : public BrepTest {};

TEST_F(ManifoldTest, BlockListsEveryTopologicalEntityOnce)
{
    read("block.stp");
    WFI_ENTITY *ctx = nullptr;
    double frame[12] = {};
    // The context has to be mapped before the solid: its uncertainty is what gives the body its
    // record 128. The cylinder test skips this step and finds no such record.
    ASSERT_EQ(map_representation_context(
                  inst((uint32_t)ids_of("geometric_representation_context")[0]), frame, &ctx),
              0);
    int solid = ids_of("manifold_solid_brep")[0];
    WFI_ENTITY *body = nullptr;
    ASSERT_EQ(run(map_manifold_solid_brep, (uint32_t)solid, &body), 0);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(type_of(body), WFI_TYPE_BREP_BODY);
    EXPECT_EQ(part_of(body), WFI_PART_MAIN);
    EXPECT_STREQ("block", geo_record_name(body));

    // The model uncertainty of the context: half of 0.001 mm, in metres.
    ASSERT_EQ(count_of(body, 128), 1);
    WFI_SOLID_INFO *info = nullptr;
    wfi_element<128>(body, 1, &info);
    EXPECT_NEAR(5e-7, info->max_tolerance, 1e-15);

    int kind = 0;
    std::vector<Item> it = items(body, &kind);
    EXPECT_EQ(kind, BREP_KIND_SOLID);
    // One body, one shell, six faces, six loops, twelve edges and eight vertices: 34 items. The
    // loops use the twelve edges 24 times, so listing an edge once per use would break this count.
    ASSERT_EQ(1u + 1 + 6 + 6 + 12 + 8, it.size());
    EXPECT_EQ(it[0].kind, BREP_BODY);
    EXPECT_EQ(solid, it[0].label);
    EXPECT_EQ(std::vector<int>{ids_of("closed_shell")[0]}, it[0].children);
    EXPECT_EQ(it[0].entity, nullptr);
    EXPECT_EQ(it[1].kind, BREP_SHELL);
    // The shell keeps its faces in the order of ids_of, so this comparison is not sorted; the item
    // lists below follow the walk and are.
    EXPECT_EQ(ids_of("advanced_face"), it[1].children);
    EXPECT_EQ(sorted(ids_of("advanced_face")), sorted(labels(it, BREP_FACE)));
    EXPECT_EQ(sorted(ids_of("face_outer_bound")), sorted(labels(it, BREP_LOOP)));
    EXPECT_EQ(sorted(ids_of("edge_curve")), sorted(labels(it, BREP_EDGE)));
    EXPECT_EQ(sorted(ids_of("vertex_point")), sorted(labels(it, BREP_VERTEX)));

    // Each vertex follows the first edge that names it; each edge follows a loop naming it.
    std::vector<int> seen_vertices, seen_edges;
    // Both lists grow during the walk, so an edge or vertex is found only if its user came
    // earlier. The abs drops the sign, which tells the direction of use and is no part of the
    // label.
    for (const Item &x : it) {
        if (x.kind == BREP_LOOP)
            for (int e : x.children) seen_edges.push_back(abs(e));
        if (x.kind == BREP_EDGE) {
            EXPECT_NE(seen_edges.end(), std::find(seen_edges.begin(), seen_edges.end(), x.label))
                << x.label;
            seen_vertices.insert(seen_vertices.end(), x.children.begin(), x.children.end());
        }
        if (x.kind == BREP_VERTEX) {
            EXPECT_NE(seen_vertices.end(),
                      std::find(seen_vertices.begin(), seen_vertices.end(), x.label));
        }
    }

    for (const Item &x : it) {
        switch (x.kind) {
            case BREP_FACE:
                ASSERT_NE(nullptr, x.entity);
                EXPECT_EQ(type_of(x.entity), WFI_TYPE_KV_PLANE);
                EXPECT_EQ(sense_of(x.entity), 1);
                EXPECT_EQ(status_of(x.entity), WFI_STATUS_USED_BY_OTHERS);
                EXPECT_EQ(x.children.size(), 1u);
                break;
            case BREP_LOOP: {
                ASSERT_NE(nullptr, x.entity);
                EXPECT_EQ(type_of(x.entity), WFI_TYPE_LOOP);
                int16_t *word = nullptr;
                ASSERT_EQ(wfi_element<38>(x.entity, 1, &word), 0);
                EXPECT_EQ(*word, 0);
                // The signed edges as the oriented edges of the bound's loop give them.
                stepkit::Aggregate oes =
                    inst((uint32_t)x.label)->ref("bound")->aggregate("edge_list");
                // For example, edge 12 with orientation true gives 12, with false -12. The order
                // is that of edge_list, since the outer shell is not inverted.
                std::vector<int> expected;
                for (size_t k = 0; k < oes.size(); ++k) {
                    stepkit::Instance *oe = oes.ref_at(k);
                    int id = (int)oe->ref("edge_element")->id();
                    expected.push_back(oe->logical("orientation") == stepkit::kTrue ? id : -id);
                }
                EXPECT_EQ(expected, x.children);
                break;
            }
            case BREP_EDGE: {
                stepkit::Instance *e = inst((uint32_t)x.label);
                // Start comes before end whatever direction the loops use the edge in; that
                // direction is only in the sign of the loop's entry.
                EXPECT_EQ((std::vector<int>{(int)e->ref("edge_start")->id(),
                                            (int)e->ref("edge_end")->id()}),
                          x.children);
                ASSERT_NE(nullptr, x.entity);
                EXPECT_EQ(type_of(x.entity), WFI_TYPE_KV_LINE);
                EXPECT_EQ(sense_of(x.entity), 1);
                EXPECT_EQ(status_of(x.entity), WFI_STATUS_USED_BY_OTHERS);
                break;
            }
            case BREP_VERTEX:
                ASSERT_NE(nullptr, x.entity);
                EXPECT_EQ(type_of(x.entity), WFI_TYPE_KV_POINT);
                EXPECT_FALSE(x.has_children);
                EXPECT_EQ(status_of(x.entity), WFI_STATUS_USED_BY_OTHERS);
                break;
        }
    }

    // A solid already visited in this traversal gives nothing more.
    WFI_ENTITY *again = nullptr;
    // Success with a null body: the visited marks outlive the first run, so a caller must look at
    // the body and not only at the status.
    EXPECT_EQ(run(map_manifold_solid_brep, (uint32_t)solid, &again), 0);
    EXPECT_EQ(again, nullptr);
}

TEST_F(ManifoldTest, CylinderWithSeamEdge)
{
    read("cylinder.stp");
    WFI_ENTITY *body = nullptr;
    ASSERT_EQ(run(map_manifold_solid_brep, 40, &body), 0);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ(count_of(body, 128), 0); // no context with an uncertainty was mapped
    std::vector<Item> it = items(body);
    // Items come depth first, each listed where it is first met. Edges 14 and 15 run round the
    // cylinder on a single vertex and so have one child; loop 25 uses seam edge 19 in both
    // directions, yet it is listed once. Loops 32 and 37 name only edges already listed, so no
    // edge follows them.
    expect_items(
        {
            {BREP_BODY, 40, {39}, 0},
            {BREP_SHELL, 39, {26, 33, 38}, 0},
            {BREP_FACE, 26, {25}, WFI_TYPE_KV_CYLINDER},
            {BREP_LOOP, 25, {14, 19, -15, -19}, WFI_TYPE_LOOP},
            {BREP_EDGE, 14, {8}, WFI_TYPE_KV_CIRCLE},
            {BREP_VERTEX, 8, {}, WFI_TYPE_KV_POINT},
            {BREP_EDGE, 19, {8, 9}, WFI_TYPE_KV_LINE}, // the seam's 3D curve
            {BREP_VERTEX, 9, {}, WFI_TYPE_KV_POINT},
            {BREP_EDGE, 15, {9}, WFI_TYPE_KV_CIRCLE},
            {BREP_FACE, 33, {32}, WFI_TYPE_KV_PLANE},
            {BREP_LOOP, 32, {-14}, WFI_TYPE_LOOP},
            {BREP_FACE, 38, {37}, WFI_TYPE_KV_PLANE},
            {BREP_LOOP, 37, {15}, WFI_TYPE_LOOP},
        },
        it);
    // Each face has its own surface record with its own sense; the names come from the faces.
    EXPECT_STREQ("side", geo_record_name(it[2].entity));
    EXPECT_STREQ("seam", geo_record_name(it[6].entity));
}

TEST_F(ManifoldTest, RadiusBelowResolutionIsRaisedInTheInstance)
{
    read("cylinder.stp");
    WFI_ENTITY *body = nullptr;
    ASSERT_EQ(run(map_manifold_solid_brep, 44, &body), 0);
    ASSERT_NE(nullptr, body);
    // The new radius is written back to instance 41, so whatever reads the surface later sees
    // 0.0000101 and not the file's value.
    EXPECT_DOUBLE_EQ(0.0000101, inst(41)->real("radius"));
    std::string text = log();
    EXPECT_NE(std::string::npos,
              text.find("cylindrical surface radius greater than 0 but less than"));
    std::vector<Item> it = items(body);
    ASSERT_EQ(it.size(), 3u);
    EXPECT_EQ(it[2].kind, BREP_FACE);
    EXPECT_FALSE(it[2].has_children); // no bound was kept
    WFI_CYLINDER *c = nullptr;
    ASSERT_EQ(wfi_element<2760>(it[2].entity, 1, &c), 0);
    EXPECT_DOUBLE_EQ(0.0000101, c->radius);
}

TEST_F(ManifoldTest, VoidShellIsWalkedInverted)
{
    read("void.stp");
    WFI_ENTITY *body = nullptr;
    ASSERT_EQ(run(map_manifold_solid_brep, 276, &body), 0);
    ASSERT_NE(nullptr, body);
    std::vector<Item> it = items(body);
    EXPECT_EQ((std::vector<int>{137, 274}), it[0].children);
    EXPECT_EQ((std::vector<int>{137, 274}), labels(it, BREP_SHELL));
    // Two blocks that share nothing: twice the 6 faces, 6 loops, 12 edges and 8 vertices of one.
    EXPECT_EQ(labels(it, BREP_FACE).size(), 12u);
    EXPECT_EQ(labels(it, BREP_LOOP).size(), 12u);
    EXPECT_EQ(labels(it, BREP_EDGE).size(), 24u);
    EXPECT_EQ(labels(it, BREP_VERTEX).size(), 16u);

    stepkit::Aggregate void_faces = inst(274)->aggregate("cfs_faces");
    std::vector<int> void_ids;
    for (size_t k = 0; k < void_faces.size(); ++k)
        void_ids.push_back((int)void_faces.ref_at(k)->id());
    for (const Item &x : it) {
        bool in_void = false;
        if (x.kind == BREP_FACE) {
            in_void = std::find(void_ids.begin(), void_ids.end(), x.label) != void_ids.end();
            // Inverting the void turns the sense of its surfaces: 0 there, 1 on the outer shell.
            EXPECT_EQ(in_void ? 0 : 1, sense_of(x.entity)) << x.label;
        }
        if (x.kind != BREP_LOOP) continue;
        stepkit::Instance *bound = inst((uint32_t)x.label);
        bool void_loop = false;
        // A bound has no link back to its face, so the loop is placed by looking for it among the
        // void's faces. The first bound is enough, as twelve faces have twelve loops here.
        for (int f : void_ids)
            if (inst((uint32_t)f)->aggregate("bounds").ref_at(0) == bound) void_loop = true;
        stepkit::Aggregate oes = bound->ref("bound")->aggregate("edge_list");
        std::vector<int> expected;
        for (size_t k = 0; k < oes.size(); ++k) {
            // An inverted loop is walked from its last edge to its first with each sign turned;
            // doing one without the other would break the chain from edge to edge. Signed edges 1,
            // -2, 3, 4 become -4, -3, 2, -1.
            stepkit::Instance *oe = oes.ref_at(void_loop ? oes.size() - 1 - k : k);
            int id = (int)oe->ref("edge_element")->id();
            int signed_id = oe->logical("orientation") == stepkit::kTrue ? id : -id;
            expected.push_back(void_loop ? -signed_id : signed_id);
        }
        EXPECT_EQ(expected, x.children) << x.label;
    }
}

TEST_F(ManifoldTest, BrokenSolidsAreReportedAndWhatCanBeUsedIsKept)
{
    read("void.stp");
    // No voids: the outer shell alone.
    WFI_ENTITY *body = nullptr;
    ASSERT_EQ(run(map_manifold_solid_brep, 277, &body), 0);
    ASSERT_NE(nullptr, body);
    std::string text = log();
    EXPECT_NE(std::string::npos, text.find("Problem in STEP instance #277:"));
    EXPECT_NE(std::string::npos,
              text.find("No void shells specified.  Attempting to process the outer shell."));
    std::vector<Item> it = items(body);
    EXPECT_EQ(std::vector<int>{137}, it[0].children);
    EXPECT_EQ(std::vector<int>{137}, labels(it, BREP_SHELL));
    EXPECT_EQ(labels(it, BREP_FACE).size(), 6u);

    // No outer shell: no record, the solid named in the message.
    WFI_ENTITY *none = nullptr;
    // The status is 0 here too; only the null body and the log show that the solid was given up.
    EXPECT_EQ(run(map_manifold_solid_brep, 278, &none), 0);
    EXPECT_EQ(none, nullptr);
    text = log();
    EXPECT_NE(std::string::npos, text.find("Problem in STEP instance #278:"));
    EXPECT_NE(std::string::npos, text.find("Outer attribute does not point to a closed_shell."));
    EXPECT_NE(std::string::npos, text.find("Problem must be fixed by sending system."));
}

TEST_F(ManifoldTest, VoidGivenAsNoShellIsDroppedWithItsMessage)
{
    read("void.stp");
    // A void that is not an oriented closed shell.
    stepkit::Instance *solid = inst(276);
    stepkit::Aggregate voids = solid->aggregate("voids");
    // Adds the plain outer shell as one more void in the loaded design, so it has to happen before
    // the solid is mapped.
    voids.append_ref(inst(137));
    WFI_ENTITY *body = nullptr;
    ASSERT_EQ(run(map_manifold_solid_brep, 276, &body), 0);
    ASSERT_NE(nullptr, body);
    std::string text = log();
    EXPECT_NE(std::string::npos,
              text.find("All void shells are not of type oriented closed shell.  Attempting"));
    // Void 274 stays, and 137 is there once, as the outer shell: the bad entry is skipped without
    // giving up the others.
    EXPECT_EQ((std::vector<int>{137, 274}), items(body)[0].children);
}

} // namespace
} // namespace breptest

#include "brep_lists.h"

namespace breptest {
namespace {

class ClassifyTest : public BrepTest {
protected:
    stepkit::Instance *point(double x, double y, double z)
    {
        stepkit::Instance *p = design_->create("cartesian_point");
        stepkit::Aggregate c = p->new_aggregate("coordinates");
        c.append_real(x);
        c.append_real(y);
        c.append_real(z);
        return p;
    }
    // Makes a new instance at each call: two vertices at the same place are still two vertices,
    // which is what separates a closed pair from an edge on one vertex.
    stepkit::Instance *vertex(stepkit::Instance *p)
    {
        stepkit::Instance *v = design_->create("vertex_point");
        v->set_ref("vertex_geometry", p);
        return v;
    }
};

// One edge and what both rule sets have to make of it. The last four numbers are the expected
// entries in the candidate lists, 0 or 1 since each case classifies one edge.
struct Case {
    const char *what;
    const char *type;          // edge geometry
    double gap;                // distance of the end vertex from the start vertex
    bool one_vertex;           // the edge starts and ends at one vertex instance
    int closed_flag;           // closed_curve of a B-spline
    // Empty for lines and circles, which then get no closed_curve flag either.
    std::vector<double> poles; // x of the B-spline's poles (y = z = 0)
    int solid_closed, solid_degenerate, model_closed, model_degenerate;
};

TEST_F(ClassifyTest, EdgesGoToTheCandidateListsByGeometryAndVertexGap)
{
    new_design();
    // The rule sets part in three places. A line of exactly 1e-5 is degenerate for a solid but not
    // for a model, while 5e-6 is for both. A spline of one pole is degenerate for a solid only. An
    // open spline whose end poles are both 0 is a closed pair for a solid and degenerate for a
    // model. A circle on one vertex goes nowhere, having no second vertex to drop.
    const std::vector<Case> cases = {
        {"zero-length line", "line", 0.0, false, 0, {}, 0, 1, 0, 1},
        {"line back to its vertex", "line", 0.0, true, 0, {}, 0, 1, 0, 1},
        {"line of 5e-6 mm", "line", 5e-6, false, 0, {}, 0, 1, 0, 1},
        {"line of exactly 1e-5 mm", "line", 1e-5, false, 0, {}, 0, 1, 0, 0},
        {"line of 10 mm", "line", 10.0, false, 0, {}, 0, 0, 0, 0},
        {"circle with two vertices at one point", "circle", 0.0, false, 0, {}, 1, 0, 1, 0},
        {"circle on one vertex", "circle", 0.0, true, 0, {}, 0, 0, 0, 0},
        {"spline of coincident poles",
         "b_spline_curve_with_knots",
         10.0,
         false,
         stepkit::kFalse,
         {1.0, 1.0, 1.0},
         0,
         1,
         0,
         1},
        {"spline of one pole",
         "b_spline_curve_with_knots",
         10.0,
         false,
         stepkit::kFalse,
         {1.0},
         0,
         1,
         0,
         0},
        {"open spline whose ends meet",
         "b_spline_curve_with_knots",
         0.0,
         false,
         stepkit::kFalse,
         {0.0, 5.0, 0.0},
         1,
         0,
         0,
         1},
        {"spline closed unknown",
         "b_spline_curve_with_knots",
         0.0,
         false,
         stepkit::kUnknown,
         {0.0, 5.0, 9.0},
         1,
         0,
         1,
         0},
    };
    for (const Case &c : cases) {
        // Lines and circles are left without attributes, so they are told apart by type name and
        // vertices alone.
        stepkit::Instance *g = design_->create(c.type);
        if (!c.poles.empty()) {
            stepkit::Aggregate poles = g->new_aggregate("control_points_list");
            for (double x : c.poles) poles.append_ref(point(x, 0, 0));
            g->set_logical("closed_curve", c.closed_flag);
        }
        stepkit::Instance *start = vertex(point(0, 0, 0));
        // The same instance at both ends, not a second vertex at the same point; for the circle
        // this decides between no candidate and a closed pair.
        stepkit::Instance *end = c.one_vertex ? start : vertex(point(c.gap, 0, 0));
        stepkit::Instance *edge = design_->create("edge_curve");
        edge->set_ref("edge_start", start);
        edge->set_ref("edge_end", end);
        edge->set_ref("edge_geometry", g);
        // All three rules on, as against all off; no mix of them is tried.
        const BrepClassifyRules solid = {true, true, true}, model = {false, false, false};
        // New for each case, so that the sizes count this edge alone.
        BrepCandidates s, m;
        brep_classify_edge(edge, g, c.type, 1.0, solid, s);
        brep_classify_edge(edge, g, c.type, 1.0, model, m);
        EXPECT_EQ(c.solid_closed, (int)s.closed_pairs.size()) << c.what;
        EXPECT_EQ(c.solid_degenerate, (int)s.degenerate.size()) << c.what;
        EXPECT_EQ(c.model_closed, (int)m.closed_pairs.size()) << c.what;
        EXPECT_EQ(c.model_degenerate, (int)m.degenerate.size()) << c.what;
    }
}

} // namespace
} // namespace breptest

namespace breptest {
namespace {

class VertexLoopTest : public BrepTest {};

TEST_F(VertexLoopTest, VertexLoopsAreKeptOnlyWhereTheSurfaceNeedsThem)
{
    read("apex.stp");
    WFI_ENTITY *body = nullptr;
    ASSERT_EQ(run(map_manifold_solid_brep, 26, &body), 0);
    ASSERT_NE(nullptr, body);
    // Loop 16 has a vertex label, 14, as its child where the other loops have edges, so code that
    // reads a loop's children has to check what kind of item they name.
    expect_items({{BREP_BODY, 26, {25}, 0},
                  {BREP_SHELL, 25, {17, 24}, 0},
                  {BREP_FACE, 17, {12, 16}, WFI_TYPE_KV_CONE},
                  {BREP_LOOP, 12, {9}, WFI_TYPE_LOOP},
                  {BREP_EDGE, 9, {7}, WFI_TYPE_KV_CIRCLE},
                  {BREP_VERTEX, 7, {}, WFI_TYPE_KV_POINT},
                  {BREP_LOOP, 16, {14}, WFI_TYPE_LOOP}, // the apex
                  {BREP_VERTEX, 14, {}, WFI_TYPE_KV_POINT},
                  {BREP_FACE, 24, {23}, WFI_TYPE_KV_PLANE},
                  {BREP_LOOP, 23, {-9}, WFI_TYPE_LOOP}},
                 items(body));

    // On a plane a vertex loop gives nothing: the face has no loops.
    ASSERT_EQ(run(map_manifold_solid_brep, 31, &body), 0);
    std::vector<Item> dot = items(body);
    // Body, shell and face: the vertex of the dropped loop is not listed either.
    ASSERT_EQ(dot.size(), 3u);
    EXPECT_EQ(dot[2].kind, BREP_FACE);
    EXPECT_FALSE(dot[2].has_children);

    // Nor on a sphere in a surface model.
    ASSERT_EQ(run(map_shell_based_surface_model, 37, &body), 0);
    ASSERT_NE(nullptr, body);
    std::vector<Item> ball = items(body);
    ASSERT_EQ(ball.size(), 3u);
    EXPECT_FALSE(ball[2].has_children);
}

TEST_F(VertexLoopTest, ReversedFaceInAReversedVoidKeepsItsSense)
{
    read("apex.stp");
    WFI_ENTITY *body = nullptr;
    ASSERT_EQ(run(map_manifold_solid_brep, 51, &body), 0);
    ASSERT_NE(nullptr, body);
    std::vector<Item> it = items(body);
    EXPECT_EQ((std::vector<int>{25, 49}), it[0].children);
    const Item *face = nullptr, *loop = nullptr, *base = nullptr;
    for (const Item &x : it) {
        if (x.kind == BREP_FACE && x.label == 47) face = &x;
        if (x.kind == BREP_FACE && x.label == 24) base = &x;
        if (x.kind == BREP_LOOP && x.label == 46) loop = &x;
    }
    ASSERT_NE(nullptr, face);
    ASSERT_NE(nullptr, loop);
    ASSERT_NE(nullptr, base);
    // Two reversals cancel: the void turns the sense once, and the face's own reversed sense turns
    // it back to 1. In void.stp the faces of the void end at 0.
    EXPECT_EQ(sense_of(face->entity), 1);
    EXPECT_EQ(std::vector<int>{43}, loop->children);
    // Each face has its own record of the shared plane.
    EXPECT_NE(face->entity, base->entity);
    EXPECT_EQ(sense_of(base->entity), 1);
}

} // namespace
} // namespace breptest
