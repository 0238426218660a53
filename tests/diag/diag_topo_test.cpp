// The kernel topology dump: a hand-made block built by the kernel from its lists, with a few
// items given geometry (one edge on a trimmed curve), and lists shorter than expected.
#include <stdio.h>

#include <string>
#include <vector>

#include "cadapi/classic.h"
#include "diag.h"
#include "solid_support.h"
#include "topo_lists.h"
#include "wfi_types.h"

namespace {

using solidtest::Body;

class KernelDump : public solidtest::SolidTest {};

// Returns the first element of a record's topology lists. The pointer stays null if the call
// leaves it alone, and the expectation reports a failing call.
WFI_TOPO_LISTS *lists_of(WFI_ENTITY *rec)
{
    WFI_TOPO_LISTS *t = nullptr;
    EXPECT_EQ(wfi_element<127>(rec, 1, &t), 0);
    return t;
}

// Makes a kernel list holding the given integers. The kernel calls take their arguments by
// address, hence the local variables for constants. Without values the insertion is skipped and
// the list stays empty.
int32_t int_list(const std::vector<int32_t> &values)
{
    int kind = 10001, ifail = 0, pos = 0, n = (int)values.size();
    int32_t list = 0;
    crlist_(&kind, &list, &ifail);
    if (n) ptinli_(&list, &pos, &n, values.data(), &ifail);
    EXPECT_EQ(ifail, 0);
    return list;
}

// Positions count from 1, so item(created, 9) is the first edge after the eight vertices.
int32_t item(int32_t list, int pos)
{
    int32_t v = 0;
    int one = 1, ifail = 0;
    gtinli_(&list, &pos, &one, &v, &ifail);
    return v;
}

// A line of message 37133 as the log holds it (a warning, so with its severity prefix).
std::string logged(const std::string &line) { return "! WARNING-  " + line + "\n"; }

bool has_line(const std::string &log, const std::string &line)
{
    // The severity prefix and the line end are part of the search, so a row with more text after
    // the expected children does not match.
    return log.find(logged(line)) != std::string::npos;
}

// The text of a count line up to its end: tabs may have become blanks on the way.
std::string count_line(const std::string &log, const char *name)
{
    const size_t at = log.find(name);
    // A missing name gives an empty string, in which the callers' searches for a count then fail.
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
}

std::string row(int type, int tag, const char *geometry, int id, const char *children)
{
    // The geometry column is five characters wide: a class of four and a flag, either t or a
    // blank. For example, type 5002, tag 7, "3001t", id 11 and "( 1 3 )" give "5002  000007  3001t
    // 000011   ( 1 3 )".
    char text[160];
    snprintf(text, sizeof text, "%4.4d  %6.6d  %s  %6.6d   %s", type, tag, geometry, id, children);
    return text;
}

TEST_F(KernelDump, BlockRowsShowEachItemsGeometryAndTrimmedCurvesThroughTheirBasis)
{
    Body b = solidtest::block(1, 1, 1);
    WFI_TOPO_LISTS *t = lists_of(b.record(4));
    int32_t types = 0, ids = 0, kids = 0, created = 0;
    int count = 0, added = 0;
    ASSERT_EQ(build_solid_topo_lists(t->types, t->labels, t->children, &types, &ids, &kids, &count,
                                     &added),
              0);
    const int body_type = 15201;
    int state = 0, offending = 0, ifail = 0;
    // The kernel builds the body from the lists and returns the new entities in created, in the
    // order of the items, so a position there matches the same position in types and ids.
    crtoby_(&body_type, &types, &ids, &kids, &created, &state, &offending, &ifail);
    ASSERT_EQ(state, 15101);
    ASSERT_EQ(ifail, 0);
    // Items in the block's order: vertices 1..8 (items 1..8), edges 11.. (items 9..20), then
    // each loop followed by its face (loop 31 item 21, face 41 item 22).
    const int vertex = item(created, 1), edge = item(created, 9), plain = item(created, 10);
    const int loop = item(created, 21), face = item(created, 22);
    const double x = 0, y = 0, z = 0, p[3] = {0, 0, 0}, dir[3] = {1, 0, 0}, n[3] = {0, 0, -1};
    const double t0 = 0, t1 = 1;
    int32_t point = 0, line = 0, line2 = 0, trimmed = 0, plane = 0;
    const int sense = 1;
    crcapo_(&x, &y, &z, &point, &ifail);
    crlicu_(p, dir, &line, &ifail);
    // A second line is needed because the first serves as the basis of the trimmed curve; this one
    // is attached to an edge directly.
    crlicu_(p, dir, &line2, &ifail);
    crtrcu_(&line, &t0, &t1, &trimmed, &ifail);
    crplsu_(p, n, &plane, &ifail);
    ASSERT_EQ(ifail, 0);
    const int32_t attach[4][2] = {{vertex, point}, {edge, trimmed}, {plain, line2}, {face, plane}};
    for (const auto &a : attach) {
        attgeo_(&a[0], &a[1], &sense, &ifail);
        ASSERT_EQ(ifail, 0);
    }

    char flag = 'x';
    // For the trimmed curve the class returned is that of its basis line, 3001, the same as for
    // the plain edge. Only the flag tells the two apart.
    EXPECT_EQ(ask_topo_geom_type(edge, &flag), 3001);
    EXPECT_EQ(flag, 't');
    EXPECT_EQ(ask_topo_geom_type(plain, &flag), 3001);
    EXPECT_EQ(flag, ' ');
    // No geometry was attached to the loop, so the class is 0, and a null tag gives 0 as well.
    // Neither counts as an error, unlike the -1 below.
    EXPECT_EQ(ask_topo_geom_type(loop, &flag), 0);
    EXPECT_EQ(ask_topo_geom_type(0, &flag), 0);
    EXPECT_EQ(ask_topo_geom_type(line, &flag), -1); // geometry is no topology class

    log();
    // The block has 34 items: 8 vertices, 12 edges, a loop and a face for each of its 6 sides,
    // which makes 32, and two more after them.
    dump_KI_topo("BLOCK", 34, types, ids, created, kids);
    const std::string out = log();
    EXPECT_NE(out.find("DEBUG STATS FOR BLOCK: "), std::string::npos) << out;
    for (const char *name : {"NUM_TYPES", "NUM_IDS", "NUM_ENTS", "NUM_CHILDREN"}) {
        const std::string rest = count_line(out, name);
        EXPECT_NE(rest.find(": 34 "), std::string::npos) << name << "\n" << out;
        EXPECT_NE(rest.find("CORRECT"), std::string::npos) << rest;
        // INCORRECT contains CORRECT, so the search above would also succeed on a wrong count;
        // this one rules that out.
        EXPECT_EQ(rest.find("INCORRECT"), std::string::npos) << rest;
    }
    EXPECT_TRUE(has_line(out, "TYPE    TAG   TYPE     ID     CHILDREN ")) << out;
    EXPECT_TRUE(has_line(out, row(5001, vertex, "2001 ", 1, "NULTAG"))) << out;
    EXPECT_TRUE(has_line(out, row(5002, edge, "3001t", 11, "( 1 3 )"))) << out;
    EXPECT_TRUE(has_line(out, row(5002, plain, "3001 ", 12, "( 3 4 )"))) << out;
    EXPECT_TRUE(has_line(out, row(5004, face, "4001 ", 41, "( 31 )"))) << out;
    // The signs of the loop's children appear in the row as they stand in the list.
    EXPECT_TRUE(has_line(out, row(5003, loop, "   0 ", 31, "( 11 12 -13 -14 )"))) << out;
}

TEST_F(KernelDump, ShortListsGiveZeroRowsAndManyChildrenWrapOntoContinuationLines)
{
    std::vector<int32_t> faces;
    for (int f = 41; f <= 55; f++) faces.push_back(f);
    // One entry in each list, while the dump below is told to expect three items.
    const int32_t types = int_list({5005}), ids = int_list({51});
    int kind = 10003, ifail = 0, pos = 0, one = 1;
    int32_t kids = 0, face_list = int_list(faces);
    // The children are a list of lists: its first entry is the tag of the list holding the 15
    // faces, the children of item 1.
    crlist_(&kind, &kids, &ifail);
    pttgli_(&kids, &pos, &one, &face_list, &ifail);
    ASSERT_EQ(ifail, 0);

    log();
    dump_KI_topo("SHELL", 3, types, ids, 0, kids);
    const std::string out = log();
    EXPECT_EQ(out.find("NUM_ENTS"), std::string::npos) << out; // no entity list, no count line
    const std::string types_line = count_line(out, "NUM_TYPES");
    EXPECT_NE(types_line.find(": 1 "), std::string::npos) << out;
    EXPECT_NE(types_line.find("INCORRECT"), std::string::npos) << out;
    // The first line takes eleven children, 41 to 51, and has no closing bracket. The tag is 0
    // because no entity list was given.
    EXPECT_TRUE(has_line(out, row(5005, 0, "   0 ", 51, "( 41 42 43 44 45 46 47 48 49 50 51")))
        << out;
    // The columns before the bracket take 30 characters and "( " two more, so the 32 blanks put 52
    // under 41.
    EXPECT_TRUE(has_line(out, "                                52 53 54 55 )")) << out;
    // Items 2 and 3 exist in no list: rows of zeros.
    const std::string zeros = logged(row(0, 0, "   0 ", 0, "NULTAG"));
    const size_t first = out.find(zeros);
    ASSERT_NE(first, std::string::npos) << out;
    // Searching again from just after the first match finds a second row of zeros, one for each of
    // the two items.
    EXPECT_NE(out.find(zeros, first + 1), std::string::npos) << out;
}

} // namespace
