// Faceted solids, shell-based surface models and the vertex-pair edge table.
#include <map>

#include "brep_support.h"

namespace breptest {
namespace {

class FacetedTest : public BrepTest {};

TEST_F(FacetedTest, TetrahedronGetsOneItemPerEdgeNumberedAboveTheFile)
{
    read("tetra.stp");
    // The loops here are given by points, so their edges have no ids in the file. Numbering them
    // from the largest id plus one, here 35, keeps them apart from the labels of faces, loops and
    // points.
    set_next_edge_number((int)design_->largest_id() + 1);
    WFI_ENTITY *body = nullptr;
    ASSERT_EQ(run(map_faceted_brep, 34, &body), 0);
    ASSERT_NE(nullptr, body);
    int kind = 0;
    std::vector<Item> it = items(body, &kind);
    EXPECT_EQ(kind, BREP_KIND_FACETED);
    // An edge item stands under the loop that runs the edge from its lower to its higher point id.
    // Loop 6 runs 1, 3, 2: edge 35 is {1, 3} forward, -36 is {2, 3} from 3 to 2, and -37 is {1, 2}
    // back to 1. So only 35 follows loop 6; 36 waits until loop 26 and 37 until loop 13. The
    // vertices come once each, after all faces.
    expect_rows({{BREP_BODY, 34, {33}},
                 {BREP_SHELL, 33, {11, 17, 24, 31}},
                 {BREP_FACE, 11, {6}},
                 {BREP_LOOP, 6, {35, -36, -37}},
                 {BREP_EDGE, 35, {1, 3}},
                 {BREP_FACE, 17, {13}},
                 {BREP_LOOP, 13, {37, 38, -39}},
                 {BREP_EDGE, 37, {1, 2}},
                 {BREP_EDGE, 38, {2, 4}},
                 {BREP_FACE, 24, {19}},
                 {BREP_LOOP, 19, {39, -40, -35}},
                 {BREP_EDGE, 39, {1, 4}},
                 {BREP_FACE, 31, {26}},
                 {BREP_LOOP, 26, {40, -38, 36}},
                 {BREP_EDGE, 40, {3, 4}},
                 {BREP_EDGE, 36, {2, 3}},
                 {BREP_VERTEX, 1, {}},
                 {BREP_VERTEX, 3, {}},
                 {BREP_VERTEX, 2, {}},
                 {BREP_VERTEX, 4, {}}},
                as_rows(it));

    // Every edge number once forward and once backward over the loops.
    std::map<int, int> forward, backward;
    // The conditional picks a counter and ++ raises it. Four loops of three edges make twelve
    // uses, two for each of the six edges.
    for (const Item &x : it)
        if (x.kind == BREP_LOOP)
            for (int e : x.children) ++(e > 0 ? forward[e] : backward[-e]);
    for (int n = 35; n <= 40; ++n) {
        EXPECT_EQ(forward[n], 1) << n;
        EXPECT_EQ(backward[n], 1) << n;
    }
    for (const Item &x : it) {
        if (x.kind == BREP_EDGE) {
            ASSERT_NE(nullptr, x.entity);
            EXPECT_EQ(type_of(x.entity), WFI_TYPE_KV_LINE);
            EXPECT_EQ(sense_of(x.entity), -1); // poly-loop edges carry no sense
            // The line runs from the lower to the higher point id.
            WFI_LINE *l = nullptr;
            ASSERT_EQ(wfi_element<2630>(x.entity, 1, &l), 0);
            double a[3], b[3];
            geo_point(inst((uint32_t)x.children[0]), a);
            geo_point(inst((uint32_t)x.children[1]), b);
            EXPECT_DOUBLE_EQ(a[0], l->start.x);
            EXPECT_DOUBLE_EQ(a[1], l->start.y);
            EXPECT_DOUBLE_EQ(b[2], l->end.z);
            EXPECT_EQ(status_of(x.entity), WFI_STATUS_USED_BY_OTHERS);
        }
        if (x.kind == BREP_VERTEX) {
            EXPECT_EQ(type_of(x.entity), WFI_TYPE_KV_POINT);
        }
        if (x.kind == BREP_FACE) {
            EXPECT_EQ(x.label == 31 ? 0 : 1, sense_of(x.entity)) << x.label;
        }
    }
    EXPECT_EQ(next_edge_number(), 41);
}

TEST_F(FacetedTest, SurfaceModelMakesOneSheetPerShellWithEveryBorderEdge)
{
    read("sheets.stp");
    set_next_edge_number((int)design_->largest_id() + 1);
    WFI_ENTITY *last = nullptr;
    ASSERT_EQ(run(map_shell_based_surface_model, 21, &last), 0);
    ASSERT_NE(nullptr, last);
    std::string text = log();
    EXPECT_NE(std::string::npos, text.find("Problem in STEP instance #11:"));
    EXPECT_NE(std::string::npos, text.find("Problem in STEP instance #19:"));
    // One message for each face, not one per run as for the bounded surfaces.
    EXPECT_EQ(
        2, occurrences(text, "Shell_based_surface_model face bounded by at least one poly_loop."));

    std::vector<WFI_ENTITY *> bodies;
    WFI_ENTITY *e = nullptr;
    // The pointer handed out by run holds only the last body, so the first is reached by walking
    // the part's records: wfi135 starts and wfi136 goes on from e until it is null.
    for (wfi135(WFI_PART_MAIN, WFI_TYPE_BREP_BODY, &e); e;
         wfi136(WFI_PART_MAIN, WFI_TYPE_BREP_BODY, &e))
        bodies.push_back(e);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(last, bodies[1]);
    EXPECT_STREQ("first sheet", geo_record_name(bodies[0]));
    EXPECT_STREQ("second sheet", geo_record_name(bodies[1]));

    int kind = 0;
    // The edge from #1 to #3 is run only from the higher id to the lower: it still gets its item.
    expect_rows({{BREP_BODY, 21, {12}},
                 {BREP_SHELL, 12, {11}},
                 {BREP_FACE, 11, {6}},
                 {BREP_LOOP, 6, {22, 23, -24}},
                 {BREP_EDGE, 22, {1, 2}},
                 {BREP_EDGE, 23, {2, 3}},
                 {BREP_EDGE, 24, {1, 3}},
                 {BREP_VERTEX, 1, {}},
                 {BREP_VERTEX, 2, {}},
                 {BREP_VERTEX, 3, {}}},
                as_rows(items(bodies[0], &kind)));
    EXPECT_EQ(kind, BREP_KIND_SHEET);
    // The numbers go on from the first sheet, but its edges are not reused: {1, 3} was 24 there
    // and is 25 here.
    expect_rows({{BREP_BODY, 21, {20}},
                 {BREP_SHELL, 20, {19}},
                 {BREP_FACE, 19, {14}},
                 {BREP_LOOP, 14, {25, 26, -27}},
                 {BREP_EDGE, 25, {1, 3}},
                 {BREP_EDGE, 26, {3, 4}},
                 {BREP_EDGE, 27, {1, 4}},
                 {BREP_VERTEX, 1, {}},
                 {BREP_VERTEX, 3, {}},
                 {BREP_VERTEX, 4, {}}},
                as_rows(items(bodies[1], &kind)));
    // Body, shell, face, loop and three edges take places 0 to 6, so place 7 is vertex 1 in both
    // lists.
    EXPECT_EQ(kind, BREP_KIND_SHEET);
    // A point shared by the two sheets keeps one point record.
    EXPECT_EQ(items(bodies[0])[7].entity, items(bodies[1])[7].entity);
}

TEST_F(FacetedTest, EdgeTableNumbersEachPairOnce)
{
    reset_edge_table();
    set_next_edge_number(1000);
    int n = 0, sign = 0;
    // The sign depends on the ids, not on which run came first: 7 to 3 goes down and gives -1, 3
    // to 7 gives 1, both under number 1000. The result is 1 for a new pair or a run against the
    // first one, and 0 for a repeat in the first direction.
    EXPECT_EQ(find_or_add_edge(7, 3, &n, &sign), 1);
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(sign, -1);
    EXPECT_EQ(find_or_add_edge(3, 7, &n, &sign), 1); // against the first traversal
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(sign, 1);
    EXPECT_EQ(find_or_add_edge(7, 3, &n, &sign), 0);           // as the first traversal
    EXPECT_EQ(find_or_add_edge(0xFFFFFFF0u, 2, &n, &sign), 1); // ids compared unsigned
    // Read as signed, 0xFFFFFFF0 would be -16, below 2, and the sign would be 1.
    EXPECT_EQ(n, 1001);
    EXPECT_EQ(sign, -1);
    int a = 0, b = 0;
    EXPECT_EQ(find_edge_vertices(1000, &a, &b), 1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 7);
    // A negative number swaps the ends, so a loop's signed entry gives start and end in the order
    // of travel.
    EXPECT_EQ(find_edge_vertices(-1000, &a, &b), 1);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(find_edge_vertices(999, &a, &b), 0);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(edge_table_count(), 2);
    reset_edge_table();
    EXPECT_EQ(edge_table_count(), 0);
    // Clearing the table does not turn the numbers back, so edges made after a reset get new ones.
    EXPECT_EQ(next_edge_number(), 1002);
}

TEST_F(FacetedTest, LargeGridOfTrianglesSharesEveryEdge)
{
    // Triangles of a grid of 400 x 400 points: every pair of neighbouring points is one entry,
    // found again by its pair (either way round) and by its number.
    reset_edge_table();
    set_next_edge_number(1);
    const uint32_t side = 400;
    auto id = [&](uint32_t i, uint32_t j) { return 1 + i * side + j; };
    std::vector<int> first;
    int n = 0, sign = 0;
    for (uint32_t i = 0; i + 1 < side; ++i)
        for (uint32_t j = 0; j + 1 < side; ++j) {
            EXPECT_EQ(find_or_add_edge(id(i, j), id(i, j + 1), &n, &sign), 1);
            first.push_back(n);
            find_or_add_edge(id(i, j + 1), id(i + 1, j), &n, &sign);
            find_or_add_edge(id(i + 1, j), id(i, j), &n, &sign);
        }
    // Each cell adds three pairs that no other cell adds: one along the row, a diagonal and one
    // across, in all 3 * 399 * 399 = 477603.
    const int edges = 3 * (int)((side - 1) * (side - 1));
    EXPECT_EQ(edges, edge_table_count());
    size_t k = 0;
    bool all_found = true;
    for (uint32_t i = 0; i + 1 < side; ++i)
        for (uint32_t j = 0; j + 1 < side; ++j, ++k) {
            // The first pass ran this pair from the lower id to the higher, so the reverse must
            // give 1, sign -1 and the number kept in first, which k follows cell by cell. One flag
            // gathers the outcome, so a broken table does not print a failure per cell.
            int r = find_or_add_edge(id(i, j + 1), id(i, j), &n, &sign);
            if (r != 1 || sign != -1 || n != first[k]) all_found = false;
            int a = 0, b = 0;
            if (find_edge_vertices(-first[k], &a, &b) != 1 || a != (int)id(i, j + 1) ||
                b != (int)id(i, j))
                all_found = false;
        }
    EXPECT_TRUE(all_found);
    EXPECT_EQ(edges, edge_table_count());
}

} // namespace
} // namespace breptest
