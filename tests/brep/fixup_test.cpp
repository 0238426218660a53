// Topology fix-up: the repairs on bodies mapped from fixtures, and on hand-made lists.
#include "brep_support.h"

namespace breptest {
namespace {

// There are two ways into the repairs. map_fixture runs the whole mapping on a solid of a file
// already read; make, fix and rows build item lists by hand, run fix_imported_topology on them
// alone and read them back in the same row form.
class FixupTest : public BrepTest {
public:
    // Hand-made items; vertices get point records at the given places.
    struct In {
        // Children name other rows by label, not by position. A loop holds edge labels, negative
        // where the edge is used backwards; an edge holds one or two vertex labels.
        int kind, label;
        std::vector<int> children;
        double p[3];
    };

protected:
    // Parallel lists: entry i of each describes the same item, so make has to append exactly once
    // to all four for every row, null entries included.
    struct Lists {
        WFI_LIST *types, *labels, *children, *entities;
    };
    Lists make(const std::vector<In> &rows)
    {
        Lists l = {};
        wfi800(&l.types);
        wfi800(&l.labels);
        wfi800(&l.children);
        wfi800(&l.entities);
        for (const In &r : rows) {
            wfi811(l.types, r.kind);
            wfi811(l.labels, r.label);
            WFI_LIST *c = nullptr;
            if (!r.children.empty()) {
                wfi800(&c);
                for (int k : r.children) wfi811(c, k);
            }
            wfi811(l.children, (WFI_VALUE)c);
            WFI_ENTITY *e = nullptr;
            if (r.kind == BREP_VERTEX) {
                wfi200(WFI_TYPE_KV_POINT, &e);
                if (WFI_POINT *p = geotest::add_elements<2620>(e))
                    p->position = {r.p[0], r.p[1], r.p[2]};
            }
            wfi811(l.entities, (WFI_VALUE)e);
        }
        return l;
    }
    std::vector<Row> rows(const Lists &l)
    {
        // Hangs the lists on a new body record so that items, the reader used for mapped bodies,
        // can show what fix did to them.
        WFI_ENTITY *body = nullptr;
        wfi200(WFI_TYPE_BREP_BODY, &body);
        WFI_TOPO_LISTS *tl = geotest::add_elements<127>(body);
        if (!tl) return {};
        tl->types = l.types;
        tl->labels = l.labels;
        tl->children = l.children;
        tl->entities = l.entities;
        return as_rows(items(body));
    }
    void fix(const Lists &l, std::vector<int32_t> closed, std::vector<int32_t> degenerate)
    {
        fix_imported_topology(l.types, l.labels, l.children, l.entities, closed.data(),
                              (int)closed.size(), degenerate.data(), (int)degenerate.size());
    }
    // The file must be read and the option set before this is called. A null body gives an empty
    // result.
    std::vector<Row> map_fixture(uint32_t solid)
    {
        WFI_ENTITY *body = nullptr;
        EXPECT_EQ(run(map_manifold_solid_brep, solid, &body), 0);
        if (!body) return {};
        return as_rows(items(body));
    }
};

// Solid 41 without repairs. Edge 13 is closed but names two vertices, 10 and 11; edge 20 also
// starts at 10 and is used once in each direction by loop 26.
const std::vector<Row> kClosedPairUnfixed = {
    {BREP_BODY, 41, {40}},     {BREP_SHELL, 40, {27, 34, 39}},
    {BREP_FACE, 27, {26}},     {BREP_LOOP, 26, {13, 20, -17, -20}},
    {BREP_EDGE, 13, {10, 11}}, {BREP_VERTEX, 10, {}},
    {BREP_VERTEX, 11, {}},     {BREP_EDGE, 20, {10, 12}},
    {BREP_VERTEX, 12, {}},     {BREP_EDGE, 17, {12}},
    {BREP_FACE, 34, {33}},     {BREP_LOOP, 33, {-13}},
    {BREP_FACE, 39, {38}},     {BREP_LOOP, 38, {17}}};

TEST_F(FixupTest, OffKeepsEveryItem)
{
    read("fixup.stp");
    set_option("DO_IMPORT_TOPOLOGY_FIXUP", "Off");
    expect_rows(kClosedPairUnfixed, map_fixture(41));
    EXPECT_EQ(std::string::npos, log().find("redundant vertex."));
    std::vector<Row> degenerate = map_fixture(89);
    // Two more than the thirteen rows expected with the fix-up on.
    EXPECT_EQ(degenerate.size(), 15u);
}

TEST_F(FixupTest, ClosedEdgeWithTwoVerticesAtOnePointKeepsTheSecond)
{
    read("fixup.stp");
    set_option("DO_IMPORT_TOPOLOGY_FIXUP", "On");
    // Vertex 10 goes and 11 takes over: edge 13 shrinks from {10, 11} to {11}, and edge 20, which
    // also started at 10, now reads {11, 12}. Without that second change edge 20 would name a
    // label with no item.
    expect_rows({{BREP_BODY, 41, {40}},
                 {BREP_SHELL, 40, {27, 34, 39}},
                 {BREP_FACE, 27, {26}},
                 {BREP_LOOP, 26, {13, 20, -17, -20}},
                 {BREP_EDGE, 13, {11}},
                 {BREP_VERTEX, 11, {}},
                 {BREP_EDGE, 20, {11, 12}},
                 {BREP_VERTEX, 12, {}},
                 {BREP_EDGE, 17, {12}},
                 {BREP_FACE, 34, {33}},
                 {BREP_LOOP, 33, {-13}},
                 {BREP_FACE, 39, {38}},
                 {BREP_LOOP, 38, {17}}},
                map_fixture(41));
    std::string text = log();
    EXPECT_NE(std::string::npos, text.find("No record could be made for STEP instance #13.\n"));
    EXPECT_EQ(occurrences(text, "redundant vertex."), 1);
}

TEST_F(FixupTest, ZeroLengthEdgeLeavesItsLoopAndTheLists)
{
    read("fixup.stp");
    set_option("DO_IMPORT_TOPOLOGY_FIXUP", "On");
    expect_rows({{BREP_BODY, 89, {88}},
                 {BREP_SHELL, 88, {80}},
                 {BREP_FACE, 80, {78, 87}},
                 {BREP_LOOP, 78, {60, 64, 72}},
                 {BREP_EDGE, 60, {54, 55}},
                 {BREP_VERTEX, 54, {}},
                 {BREP_VERTEX, 55, {}},
                 {BREP_EDGE, 64, {55, 57}},
                 {BREP_VERTEX, 57, {}},
                 {BREP_EDGE, 72, {57, 54}},
                 // A degenerate edge that is a loop's only edge stays.
                 {BREP_LOOP, 87, {84}},
                 {BREP_EDGE, 84, {82}},
                 {BREP_VERTEX, 82, {}}},
                map_fixture(89));
    std::string text = log();
    EXPECT_NE(std::string::npos, text.find("No record could be made for STEP instance #68.\n"));
    EXPECT_EQ(occurrences(text, "degenerate edge."), 1);
    EXPECT_EQ(std::string::npos, text.find("#84."));
}

// Closed edge 5 from vertex 1 to vertex 2 at one point; vertices 3, 4 and 7 within the
// tolerance of each other.
std::vector<FixupTest::In> three_at_one_point()
{
    // The row order matters: 3 comes before 4 and 7, and the merge keeps it. Vertex 4 lies
    // 0.000005 off in z, so the merge cannot rest on equal coordinates.
    return {{BREP_LOOP, 9, {5, 6, 8}, {}},
            {BREP_EDGE, 5, {1, 2}, {}},
            {BREP_VERTEX, 1, {}, {0, 0, 0}},
            {BREP_VERTEX, 2, {}, {0, 0, 0}},
            {BREP_EDGE, 6, {3, 4}, {}},
            {BREP_VERTEX, 3, {}, {7, 7, 7}},
            {BREP_VERTEX, 4, {}, {7, 7, 7.000005}},
            {BREP_EDGE, 8, {4, 7}, {}},
            {BREP_VERTEX, 7, {}, {7, 7, 7}}};
}

TEST_F(FixupTest, VerticesAtOnePointMergeIntoTheFirst)
{
    set_option("DO_IMPORT_TOPOLOGY_FIXUP", "On");
    Lists l = make(three_at_one_point());
    fix(l, {5}, {});
    // Edge 5 is a closed pair and keeps one vertex, its second. Edges 6 and 8 become {3, 3}:
    // merging swaps labels but leaves both ends in place.
    expect_rows({{BREP_LOOP, 9, {5, 6, 8}},
                 {BREP_EDGE, 5, {2}},
                 {BREP_VERTEX, 2, {}},
                 {BREP_EDGE, 6, {3, 3}},
                 {BREP_VERTEX, 3, {}},
                 {BREP_EDGE, 8, {3, 3}}},
                rows(l));
    std::string text = log();
    // One message for each use that is replaced, not for each vertex dropped: 4 in edge 6, then 4
    // and 7 in edge 8.
    EXPECT_EQ(occurrences(text, "unnecessary vertex."), 3);
    EXPECT_EQ(occurrences(text, "No record could be made for STEP instance #4.\n"), 2);
    EXPECT_EQ(occurrences(text, "No record could be made for STEP instance #7.\n"), 1);
}

TEST_F(FixupTest, MergingAndSlitStepsNeedAClosedPair)
{
    set_option("DO_IMPORT_TOPOLOGY_FIXUP", "On");
    Lists l = make(three_at_one_point());
    // No closed candidate, and a degenerate label that no item has: the vertices coincide as
    // before, yet all nine rows stay.
    fix(l, {}, {999});
    EXPECT_EQ(rows(l).size(), 9u);
    EXPECT_EQ(std::string::npos, log().find("unnecessary vertex."));

    // Off: nothing changes whatever the candidates.
    set_option("DO_IMPORT_TOPOLOGY_FIXUP", "Off");
    Lists off = make(three_at_one_point());
    fix(off, {5}, {6});
    EXPECT_EQ(rows(off).size(), 9u);
    EXPECT_EQ(log(), "");
}

TEST_F(FixupTest, EdgeRepeatingAnotherAroundAClosedEdgeIsReplaced)
{
    set_option("DO_IMPORT_TOPOLOGY_FIXUP", "On");
    // Edges 10 and 12 join the same vertices in opposite directions, with closed edge 11 between
    // them in loop 20. Edge 14 has the ends of 10 too, but no closed edge stands beside it in loop
    // 21, and it stays.
    Lists l = make({{BREP_LOOP, 20, {10, 11, 12, 13}, {}},
                    {BREP_LOOP, 21, {-12, 14}, {}},
                    {BREP_EDGE, 10, {1, 2}, {}},
                    {BREP_EDGE, 11, {2}, {}},
                    {BREP_EDGE, 12, {2, 1}, {}},
                    {BREP_EDGE, 13, {1}, {}},
                    {BREP_EDGE, 14, {1, 2}, {}},
                    {BREP_VERTEX, 1, {}, {0, 0, 0}},
                    {BREP_VERTEX, 2, {}, {1, 0, 0}}});
    // Label 999 names no item; it only makes the closed list non-empty, which is what lets this
    // step run.
    fix(l, {999}, {});
    // Edge 12 runs against 10, so each use takes 10 with the sign turned: 12 becomes -10 in loop
    // 20 and -12 becomes 10 in loop 21.
    expect_rows({{BREP_LOOP, 20, {10, 11, -10, 13}},
                 {BREP_LOOP, 21, {10, 14}},
                 {BREP_EDGE, 10, {1, 2}},
                 {BREP_EDGE, 11, {2}},
                 {BREP_EDGE, 13, {1}},
                 {BREP_EDGE, 14, {1, 2}},
                 {BREP_VERTEX, 1, {}},
                 {BREP_VERTEX, 2, {}}},
                rows(l));
    std::string text = log();
    EXPECT_EQ(occurrences(text, "redundant edge."), 2);
    EXPECT_EQ(occurrences(text, "No record could be made for STEP instance #12.\n"), 2);
}

TEST_F(FixupTest, DegenerateEdgeNeverLeavesALabelWithoutItem)
{
    set_option("DO_IMPORT_TOPOLOGY_FIXUP", "On");
    // Used twice in one loop: both uses go, then the edge and its first vertex.
    Lists twice = make({{BREP_LOOP, 20, {6, 5, -5, 7}, {}},
                        {BREP_EDGE, 5, {1, 2}, {}},
                        {BREP_EDGE, 6, {3, 1}, {}},
                        {BREP_EDGE, 7, {2, 3}, {}},
                        {BREP_VERTEX, 1, {}, {0, 0, 0}},
                        {BREP_VERTEX, 2, {}, {0, 0, 0}},
                        {BREP_VERTEX, 3, {}, {5, 0, 0}}});
    // Edge 6 ended at vertex 1, which goes with edge 5, so it is moved to 2, where edge 7 starts.
    fix(twice, {}, {5});
    expect_rows({{BREP_LOOP, 20, {6, 7}},
                 {BREP_EDGE, 6, {3, 2}},
                 {BREP_EDGE, 7, {2, 3}},
                 {BREP_VERTEX, 2, {}},
                 {BREP_VERTEX, 3, {}}},
                rows(twice));
    // Both uses go under one message. Reading the log here also has to empty it, or the check at
    // the end of the test would find this message again.
    EXPECT_EQ(occurrences(log(), "degenerate edge."), 1);

    // Also the only edge of another loop: it leaves the longer loop but stays in the lists.
    Lists shared = make({{BREP_LOOP, 20, {5, 6, 7}, {}},
                         {BREP_LOOP, 21, {5}, {}},
                         {BREP_EDGE, 5, {1, 2}, {}},
                         {BREP_EDGE, 6, {2, 3}, {}},
                         {BREP_EDGE, 7, {3, 1}, {}},
                         {BREP_VERTEX, 1, {}, {0, 0, 0}},
                         {BREP_VERTEX, 2, {}, {0, 0, 0}},
                         {BREP_VERTEX, 3, {}, {5, 0, 0}}});
    // Loop 21 would be left with nothing, so edge 5 and vertex 1 stay listed. Edge 7 still moves
    // from 1 to 2, which closes loop 20.
    fix(shared, {}, {5});
    expect_rows({{BREP_LOOP, 20, {6, 7}},
                 {BREP_LOOP, 21, {5}},
                 {BREP_EDGE, 5, {1, 2}},
                 {BREP_EDGE, 6, {2, 3}},
                 {BREP_EDGE, 7, {3, 2}},
                 {BREP_VERTEX, 1, {}},
                 {BREP_VERTEX, 2, {}},
                 {BREP_VERTEX, 3, {}}},
                rows(shared));
    EXPECT_EQ(std::string::npos, log().find("degenerate edge."));
}

} // namespace
} // namespace breptest
