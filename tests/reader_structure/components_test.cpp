// Components read from an assembly part: one record 630 per component placed in the work part,
// with its names, placement and unit factor, and the component's part registered once as a
// neutral part of its own, read after the root part with its own objects.
#include <gtest/gtest.h>

#include <math.h>

#include <filesystem>
#include <string>
#include <vector>

#include "imported_parts.h"
#include "json_reader.h"
#include "reader_support.h"
#include "records.h"
#include "wfi.h"
#include "wfi_types.h"
#include "zq_test_support.h"
#include "zq_test_text.h"
#include "zqi_entity.h"
#include "zqi_masks.h"
#include "zqi_readers.h"
#include "zqi_road.h"
#include "zqi_structure.h"

namespace fs = std::filesystem;
using namespace readertest;
using namespace structtest;

namespace {

// The neutral part of that name: its index, or -1.
int part_named(const std::string &name)
{
    char text[WFI_PART_NAME_MAX + 1];
    // Part indices run from 1 without a gap, so the first index that wfi125 refuses ends the
    // search.
    for (int i = 1; wfi125(i, text) == 0; ++i)
        if (name == text) return i;
    return -1;
}

// Writes a small assembly to disk and reads it back as an export would. make_assembly calls
// make_child first, because the child file must exist before it can be placed, and read_assembly
// then reads the parent into neutral part 1.
class Components : public ReaderTest {
protected:
    // A child part with two points (and a datum axis, which no reader takes), in the given
    // units, saved under the name.
    std::string make_child(const char *name, int units, bool with_axis = false)
    {
        tag_t part = 0;
        std::string path = dir + "/" + name;
        // EXPECT is used in the helpers that return a value, since a gtest ASSERT can only stand
        // in a function returning void.
        EXPECT_EQ(QF_PART_new(path.c_str(), units, &part), 0);
        point(1, 2, 3);
        if (with_axis) {
            // The axis is made between the two points, so the object without a record sits in the
            // middle of the child's objects and not at their end.
            const double a[3] = {0, 0, 0}, b[3] = {0, 0, 1};
            tag_t axis = 0;
            EXPECT_EQ(QF_MODL_create_fixed_daxis(a, b, &axis), 0);
        }
        point(4, 5, 6);
        EXPECT_EQ(QF_PART_save(), 0);
        return path;
    }

    // A parent part in the given units holding the child twice; saved, everything closed.
    std::string make_assembly(int parent_units, int child_units, bool with_axis = false)
    {
        std::string child = make_child("child.prt", child_units, with_axis);
        std::string parent = dir + "/parent.prt";
        tag_t top = 0;
        EXPECT_EQ(QF_PART_new(parent.c_str(), parent_units, &top), 0);
        // The first child is only moved; the second is also turned a quarter about z, its x axis
        // pointing along (0, 1, 0) and its y axis along (-1, 0, 0).
        const double origins[2][3] = {{10, 20, 30}, {-5, 0, 2.5}};
        const double axes[2][6] = {{1, 0, 0, 0, 1, 0}, {0, 1, 0, -1, 0, 0}};
        for (int i = 0; i < 2; ++i) {
            tag_t instance = 0;
            QF_PART_load_status_t status;
            std::string name = "C" + std::to_string(i + 1);
            EXPECT_EQ(QF_ASSEM_add_part_to_assembly(top, child.c_str(), "", name.c_str(),
                                                    origins[i], axes[i], -1, &instance, &status),
                      0);
            // Each placement fills a load status of its own, which is freed before the next pass.
            QF_PART_free_load_status(&status);
        }
        EXPECT_EQ(QF_PART_save(), 0);
        // With everything closed, the read has to load parent and child from their files.
        EXPECT_EQ(QF_PART_close_all(), 0);
        return parent;
    }

    // A failed ASSERT here ends only this helper and not the calling test, which goes on to its
    // own checks.
    void read_assembly(const std::string &parent)
    {
        ASSERT_EQ(im8300(parent.c_str(), 1), 0);
        XLF_set_set_level(1);
        ASSERT_EQ(im1200(1, "parent.prt"), 0);
        ASSERT_EQ(im1100(), 0);
    }
};

} // namespace

TEST_F(Components, EachComponentGivesOneRecordAndItsPartIsReadOnce)
{
    read_assembly(make_assembly(QF_PART_METRIC, QF_PART_METRIC));
    std::vector<WFI_ENTITY *> comps = records_of(1, WFI_TYPE_COMPONENT);
    ASSERT_EQ(comps.size(), 2u);
    int child = part_named("child.prt");
    // Part 1 is the root, so a child index must be above 1; this also catches the -1 for a name
    // that was not found.
    ASSERT_GT(child, 1);
    int kind = -1;
    ASSERT_EQ(wfi161(child, &kind), 0);
    EXPECT_EQ(kind, ZQI_KIND_COMPONENT);
    const char *names[2] = {"C1", "C2"};
    const double origins[2][3] = {{10, 20, 30}, {-5, 0, 2.5}};
    // The first two rows are the axes given in make_assembly and the third is their cross product:
    // (0, 1, 0) x (-1, 0, 0) = (0, 0, 1).
    const double rows[2][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 1, 0, -1, 0, 0, 0, 0, 1}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        WFI_ENTITY *c = comps[i];
        EXPECT_EQ(names[i], text_of(c, 1));
        EXPECT_EQ(text_of(c, 2), "child.prt");
        double *factor = nullptr;
        ASSERT_EQ(wfi_element<18>(c, 1, &factor), 0);
        EXPECT_EQ(*factor, 1.0);
        WFI_XYZ *o = nullptr;
        ASSERT_EQ(wfi_element<1>(c, 1, &o), 0);
        EXPECT_EQ(origins[i][0], o->x);
        EXPECT_EQ(origins[i][1], o->y);
        EXPECT_EQ(origins[i][2], o->z);
        WFI_MATRIX *m = nullptr;
        ASSERT_EQ(wfi_element<16>(c, 1, &m), 0);
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(rows[i][k], m->m[k], 1e-12) << k;
        // Descriptor 41 holds the index of the component's own neutral part, and descriptor 219 is
        // 1 because this record lies in the root part.
        int16_t *index = nullptr, *root = nullptr;
        ASSERT_EQ(wfi_element<41>(c, 1, &index), 0);
        EXPECT_EQ(child, *index);
        ASSERT_EQ(wfi_element<219>(c, 1, &root), 0);
        EXPECT_EQ(*root, 1);
    }
    // The child's points land in its own neutral part, once for both instances.
    std::vector<WFI_ENTITY *> points = records_of(child, 20);
    EXPECT_EQ(points.size(), 2u);
    EXPECT_EQ(records_of(1, 20).size(), 0u);
    // Two components share the child, yet its reading is logged once, which shows that the second
    // instance did not read it again.
    EXPECT_EQ(count_of(logged + log(), "Objects read from part child.prt:"), 1);
    // Each component's members are occurrence records of its own that stand for those points.
    std::vector<WFI_ENTITY *> seen;
    for (WFI_ENTITY *c : comps) {
        std::vector<WFI_ENTITY *> members = members_of(c);
        ASSERT_EQ(members.size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            EXPECT_EQ(type_of(members[k]), WFI_TYPE_COMPONENT_SOLID);
            EXPECT_EQ(part_of(members[k]), 1);
            int status = -1;
            wfi240(members[k], &status);
            EXPECT_EQ(status, WFI_STATUS_USED_BY_OTHERS);
            // Members keep the order of the child's points: member k of either component links to
            // point k and to nothing else.
            EXPECT_EQ(members_of(members[k]), std::vector<WFI_ENTITY *>{points[k]});
            seen.push_back(members[k]);
        }
    }
    // seen holds the first component's members at 0 and 1 and the second's at 2 and 3. Entries 0
    // and 2 stand for the same point but must be separate records.
    EXPECT_NE(seen[0], seen[2]);
}

TEST_F(Components, AMemberWhosePrototypeGetsNoRecordLeavesItsComponent)
{
    read_assembly(make_assembly(QF_PART_METRIC, QF_PART_METRIC, true));
    std::vector<WFI_ENTITY *> comps = records_of(1, WFI_TYPE_COMPONENT);
    ASSERT_EQ(comps.size(), 2u);
    for (WFI_ENTITY *c : comps) {
        std::vector<WFI_ENTITY *> members = members_of(c);
        ASSERT_EQ(members.size(), 2u); // the points; the datum axis has no record
        for (WFI_ENTITY *m : members) {
            std::vector<WFI_ENTITY *> prototype = members_of(m);
            ASSERT_EQ(prototype.size(), 1u);
            EXPECT_NE(prototype[0], nullptr);
        }
    }
    // Two components with two points each make four occurrence records; the axis adds none, not
    // even an unlinked one.
    EXPECT_EQ(records_of(1, WFI_TYPE_COMPONENT_SOLID).size(), 4u);
}

TEST_F(Components, TheUnitFactorTakesTheComponentToTheWorkPartsUnits)
{
    struct Row {
        int parent, child;
        // The factor turns a child length into the parent's units: 2 inches in a metric parent
        // become 2 * 25.4 = 50.8 mm.
        double factor;
    } rows[] = {{QF_PART_METRIC, QF_PART_ENGLISH, 25.4},
                {QF_PART_ENGLISH, QF_PART_METRIC, 0.0393700787},
                {QF_PART_ENGLISH, QF_PART_ENGLISH, 1.0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.parent) + " " + std::to_string(row.child));
        read_assembly(make_assembly(row.parent, row.child));
        std::vector<WFI_ENTITY *> comps = records_of(1, WFI_TYPE_COMPONENT);
        ASSERT_EQ(comps.size(), 2u);
        // Both components place the same child, so the factor of the first is enough.
        double *factor = nullptr;
        ASSERT_EQ(wfi_element<18>(comps[0], 1, &factor), 0);
        // The comparison is exact, so the metric child's factor must be the ten-decimal constant
        // 0.0393700787; a computed 1 / 25.4 has more digits and would fail.
        EXPECT_EQ(row.factor, *factor);
        // Every row writes the same file names and reads into part 1 again, so the open parts, the
        // hash server and the neutral records are cleared. Otherwise the next row would not start
        // from an empty part 1 with just its own two components.
        QF_PART_close_all();
        free_hash_server();
        wfi001();
        ASSERT_EQ(wfi000(), 0);
    }
}

TEST_F(Components, AReferenceSetGivesItsRecordWithItsMembers)
{
    tag_t a = point(1, 1, 1), b = point(2, 2, 2);
    const double origin[3] = {1, 2, 3}, m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    tag_t members[2] = {a, b}, refset = 0;
    ASSERT_EQ(QF_ASSEM_create_ref_set("BODY", origin, m, members, 2, &refset), 0);
    WFI_ENTITY *e = nullptr;
    // The reader is called directly here, without read_assembly, so the test runs zqi_mask_const
    // itself beforehand.
    zqi_mask_const();
    ASSERT_EQ(zqi0640(refset, 1, &e), 0);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(text_of(e, 1), "BODY");
    EXPECT_EQ(count_of_desc(e, 111), 2);
    WFI_MATRIX *mx = nullptr;
    ASSERT_EQ(wfi_element<16>(e, 1, &mx), 0);
    // Element 3 tells rows from columns: the matrix given has -1 there, while its transpose would
    // have 1.
    EXPECT_EQ(mx->m[3], -1.0);
    int part = 0;
    wfi235(e, &part);
    EXPECT_EQ(part, 1);
    // An empty reference set reads no member and stays out of the neutral part.
    tag_t empty = 0;
    ASSERT_EQ(QF_ASSEM_create_ref_set("EMPTY", origin, m, nullptr, 0, &empty), 0);
    EXPECT_EQ(zqi0640(empty, 1, &e), 42);
    // The one record counted is that of BODY.
    EXPECT_EQ(records_of(1, WFI_TYPE_REFERENCE_SET).size(), 1u);
}

// The bundled example (and corpus assemblies) imported by the translator, then read back: the
// component records match what prtdump lists for the assembly part.
class ImportedAssembly : public ReaderTest {
protected:
    // Takes the expected values from prtdump's JSON for the imported top part, then reads the same
    // file and compares record i with listed component i, so the order must agree too. A skip or
    // failed ASSERT returns from this function only, which is enough because the callers do
    // nothing after it.
    void check(const std::string &input)
    {
        std::string out;
        std::vector<std::string> parts = structtest::import_parts(dir, input, &out);
        if (parts.empty()) GTEST_SKIP() << "the import wrote no part file:\n" << out;
        // import_parts puts the top part last.
        std::string top = parts.back();
        jsonr::Value json;
        std::string error;
        ASSERT_TRUE(jsonr::parse(
            zqtest::command_output("'" ZQ_BINARY_DIR "/bin/prtdump' '" + top + "' --json"), &json,
            &error))
            << error;
        std::vector<const jsonr::Value *> listed;
        // The pointers refer into json, which must outlive listed.
        for (const jsonr::Value &c : json["components"].items) listed.push_back(&c);
        ASSERT_FALSE(listed.empty()) << top;

        QF_PART_close_all();
        ASSERT_EQ(im8300(top.c_str(), 1), 0);
        XLF_set_set_level(1);
        ASSERT_EQ(im1200(1, fs::path(top).filename().c_str()), 0);
        ASSERT_EQ(im1100(), 0);
        std::vector<WFI_ENTITY *> comps = records_of(1, WFI_TYPE_COMPONENT);
        ASSERT_EQ(listed.size(), comps.size());
        for (size_t i = 0; i < comps.size(); ++i) {
            const jsonr::Value &c = *listed[i];
            SCOPED_TRACE(c["instance_name"].text);
            EXPECT_EQ(c["instance_name"].text, text_of(comps[i], 1));
            // prtdump may give a path while the record holds the bare file name, so the directory
            // is cut off: a/b.prt becomes b.prt.
            std::string file = fs::path(c["part_file"].text).filename().string();
            EXPECT_EQ(file, text_of(comps[i], 2));
            WFI_XYZ *o = nullptr;
            ASSERT_EQ(wfi_element<1>(comps[i], 1, &o), 0);
            EXPECT_NEAR(c["origin"][0].number, o->x, 1e-12);
            EXPECT_NEAR(c["origin"][1].number, o->y, 1e-12);
            EXPECT_NEAR(c["origin"][2].number, o->z, 1e-12);
            WFI_MATRIX *m = nullptr;
            ASSERT_EQ(wfi_element<16>(comps[i], 1, &m), 0);
            for (int k = 0; k < 9; ++k) EXPECT_NEAR(c["matrix"][k].number, m->m[k], 1e-12) << k;
            double *factor = nullptr;
            ASSERT_EQ(wfi_element<18>(comps[i], 1, &factor), 0);
            // A factor of 1 means that the imported children have the same units as the assembly
            // that holds them.
            EXPECT_EQ(*factor, 1.0);
            int16_t *index = nullptr, *root = nullptr;
            ASSERT_EQ(wfi_element<41>(comps[i], 1, &index), 0);
            char name[WFI_PART_NAME_MAX + 1];
            // The index in the record must lead back to a neutral part registered under the same
            // file name.
            ASSERT_EQ(wfi125(*index, name), 0);
            EXPECT_EQ(file, name);
            int kind = -1;
            wfi161(*index, &kind);
            EXPECT_EQ(kind, ZQI_KIND_COMPONENT);
            ASSERT_EQ(wfi_element<219>(comps[i], 1, &root), 0);
            EXPECT_EQ(*root, 1);
            // The child part is read into its own neutral part.
            WFI_ENTITY *first = nullptr;
            EXPECT_EQ(wfi130(*index, &first), 0);
        }
        // Component records of the children say they are not the root.
        char name[WFI_PART_NAME_MAX + 1];
        // Part 1 was checked above, so the walk starts at 2 and ends at the first unused index. An
        // assembly without subassemblies has no component records there and passes without a
        // comparison.
        for (int p = 2; wfi125(p, name) == 0; ++p)
            for (WFI_ENTITY *c : records_of(p, WFI_TYPE_COMPONENT)) {
                int16_t *root = nullptr;
                ASSERT_EQ(wfi_element<219>(c, 1, &root), 0);
                EXPECT_EQ(*root, 0) << name;
            }
    }
};

TEST_F(ImportedAssembly, TheBundledExampleGivesOneRecordPerListedComponent)
{
    check(ZQ_SOURCE_DIR "/examples/bracket_assembly.stp");
}

TEST_F(ImportedAssembly, CorpusAssembliesGiveOneRecordPerListedComponent)
{
    std::string corpus = ZQ_CORPUS_DIR;
    std::string input = corpus + "/trj6_as1-pe-203.stp";
    // Without the corpus file the test is skipped and does not fail.
    if (!fs::exists(input)) GTEST_SKIP() << "no corpus file";
    check(input);
}

// prtread, which users read, lists each component of the imported example with its members.
TEST_F(ImportedAssembly, PrtreadListsTheComponentsWithTheirMembers)
{
    std::string out;
    std::vector<std::string> parts =
        structtest::import_parts(dir, ZQ_SOURCE_DIR "/examples/bracket_assembly.stp", &out);
    if (parts.empty()) GTEST_SKIP() << "the import wrote no part file:\n" << out;
    jsonr::Value json;
    std::string error;
    // Error output is thrown away so that only the JSON reaches the parser, and the quotes keep
    // paths with spaces whole.
    std::string command = "STEP203ZQ_DIR='" ZQ_BINARY_DIR "/home/' '" ZQ_BINARY_DIR
                          "/bin/prtread' '" +
                          parts.back() + "' --json 2>/dev/null";
    ASSERT_TRUE(jsonr::parse(zqtest::command_output(command), &json, &error)) << error;
    int components = 0;
    for (const jsonr::Value &part : json["parts"].items) {
        // Only the root part's records are looked at; subassemblies have parts of their own.
        if (part["index"].number != 1) continue;
        for (const jsonr::Value &r : part["records"].items) {
            if ((int)r["type"].number != WFI_TYPE_COMPONENT) continue;
            ++components;
            // An empty member list would let the loop below pass without checking anything, so it
            // is ruled out first.
            ASSERT_FALSE(r["members"].items.empty());
            for (const jsonr::Value &m : r["members"].items)
                EXPECT_EQ(m["type"].number, WFI_TYPE_COMPONENT_SOLID);
        }
    }
    // This guards against a listing with no component at all, for which the loops above would
    // check nothing.
    EXPECT_GT(components, 0);
}
