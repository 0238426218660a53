// Every solid and sheet of the part files that importing a corpus file makes, read back by the
// B-rep export: its topology items and solid information agree with what prtdump gives for
// the part's body, its validation volume with the kernel's volume, every face has a surface
// record and every edge a curve record, no approximation needed another tolerance, and the
// part file is unchanged by the reading.
#include <math.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "bodies_support.h"
#include "cadapi/qf.h"
#include "json_reader.h"
#include "kvkernel/vkx.h"
#include "presolid_stats.h"
#include "program_runner.h"
#include "zqi_bodies.h"

namespace fs = std::filesystem;
using namespace bodiestest;

namespace {

// Drives the built translator and the in-process body reader over the same parts and compares both
// with the JSON that prtdump prints. For each corpus file the first test runs an import into its
// own directory, then gives each resulting .prt to check_part, which reads its bodies in this
// process, and to export_part, which runs the translator the other way. The fixture supplies work
// for the parts and home for the translator's support files, passed as STEP203ZQ_DIR. Tally
// gathers body totals across the files, to be compared with the presolid counters at the end. The
// second test saves a block and checks what prtread prints.
class BodiesCorpus : public BodiesTest {
protected:
    void SetUp() override
    {
        BodiesTest::SetUp();
        work = e2e::make_temp_dir("bodies");
        // The trailing slash matters, because file names are appended to home directly below and
        // in the prtread test.
        home = e2e::make_temp_dir("bodieshome") + "/";
        for (const char *f : {"step203zq.bin", "nullqv20_mm.prt", "nullqv20_in.prt"})
            fs::copy_file(e2e::build_home() + f, home + f);
        // Import is the default direction here; export_part names its own definition file with D=
        // instead of changing this one.
        e2e::write_file(home + "step203zq.def", "CHOOSE_DIRECTION = STEP AP203 to ZQ part\n");
    }
    void TearDown() override
    {
        e2e::remove_tree(work);
        e2e::remove_tree(home);
        BodiesTest::TearDown();
    }
    std::string work, home;
};

jsonr::Value dumped_part(const std::string &path)
{
    // Standard error is merged into the output, so a stray message from prtdump makes the parse
    // below fail instead of passing unseen.
    std::string out = zqtest::command_output("'" + std::string(ZQ_BINARY_DIR) + "/bin/prtdump' '" +
                                             path + "' --json </dev/null 2>&1");
    jsonr::Value v;
    std::string error;
    // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_TRUE(jsonr::parse(out, &v, &error)) << path << ": " << error;
    return v;
}

jsonr::Value dumped_bodies(const std::string &path) { return dumped_part(path)["bodies"]; }

// The solids an export of the part writes: its own and those of every component part below it,
// each part file counted once, as the export reads each once.
int solids_below(const std::string &path, std::set<std::string> *seen)
{
    // The canonical path makes different spellings of one file the same key. Inserting it before
    // descending also ends the recursion if a part leads back to itself.
    const std::string key = fs::weakly_canonical(path).string();
    if (!seen->insert(key).second) return 0;
    jsonr::Value part = dumped_part(path);
    int solids = 0;
    const jsonr::Value &bodies = part["bodies"];
    // The comparison adds 1 for a solid and 0 for a sheet.
    for (size_t i = 0; i < bodies.size(); i++) solids += bodies[i]["type"].text == "solid";
    const jsonr::Value &components = part["components"];
    for (size_t i = 0; i < components.size(); i++) {
        fs::path file = components[i]["part_file"].text;
        if (file.empty()) continue;
        // A relative component name is taken from the directory of the part that refers to it, not
        // from the current directory. Components with no file name, or whose file does not exist,
        // add nothing.
        if (file.is_relative()) file = fs::path(path).parent_path() / file;
        if (fs::exists(file)) solids += solids_below(file.string(), seen);
    }
    return solids;
}

std::string bytes_of(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool is_surface(int type)
{
    for (int t : {2760, 2770, 2780, 2790, 2800, 2920, 2960, 2990})
        if (t == type) return true;
    return false;
}

bool is_curve(int type)
{
    // Record 2670, which kvispcurve makes, is not in the list, so an edge that came out as an
    // SP-curve would fail check_part.
    for (int t : {2630, 2650, 2660, 2690})
        if (t == type) return true;
    return false;
}

struct Tally {
    int solids = 0, sheets = 0;
};

// Reads every body of the part file and checks it against prtdump's account of it.
void check_part(const std::string &path, Tally *tally)
{
    SCOPED_TRACE(path);
    jsonr::Value dumped = dumped_bodies(path);
    const std::string before = bytes_of(path);
    tag_t part = 0;
    QF_PART_load_status_t status = {};
    ASSERT_EQ(QF_PART_open(path.c_str(), &part, &status), 0);
    QF_PART_free_load_status(&status);
    ASSERT_EQ(QF_ASSEM_set_work_part(part), 0);
    // n pairs each body with prtdump's entry by position alone, so both must list the bodies in
    // the same order.
    size_t n = 0;
    tag_t object = 0;
    while (QF_OBJ_cycle_objs_in_part(part, QF_solid_type, &object) == 0 && object) {
        int type = 0, subtype = 0;
        QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
        // Skipped before n advances, so an object of another subtype does not use up one of
        // prtdump's entries.
        if (subtype != 0) continue;
        // Stops before indexing past prtdump's list when the part holds more bodies than it; the
        // check after the loop catches the opposite case.
        ASSERT_LT(n, dumped.size());
        const jsonr::Value &d = dumped[n++];
        const bool solid = d["type"].text == "solid";
        WFI_ENTITY *rec = body_record(read_body(object));
        ASSERT_NE(nullptr, rec);
        Topology t = topology(rec);
        EXPECT_EQ(solid ? 4 : 2, t.kind);
        WFI_SOLID_INFO *info = element<128>(rec);
        ASSERT_NE(nullptr, info);
        // The counts are compared in a chain: prtdump with the solid information here, then the
        // solid information with the topology items, where 5004 marks faces, 5002 edges and 5001
        // vertices.
        EXPECT_EQ((int)d["faces"].number, info->faces);
        EXPECT_EQ((int)d["edges"].number, info->edges);
        EXPECT_EQ((int)d["vertices"].number, info->vertices);
        EXPECT_EQ(info->faces, t.count(5004));
        EXPECT_EQ(info->edges, t.count(5002));
        EXPECT_EQ(info->vertices, t.count(5001));
        // The index in types also selects the item's geometry record, so i names the failing item
        // in both.
        for (size_t i = 0; i < t.types.size(); i++) {
            if (t.types[i] == 5004) {
                EXPECT_TRUE(is_surface(type_of(t.record((int)i)))) << i;
            } else if (t.types[i] == 5002) {
                EXPECT_TRUE(is_curve(type_of(t.record((int)i)))) << i;
            }
        }
        if (solid) {
            ++tally->solids;
            WFI_SOLID_VALIDATION *v = element<161>(rec);
            ASSERT_NE(nullptr, v);
            const double volume = d["volume"].number;
            // Dividing makes the tolerance relative: a volume of 6000 may differ by about 6e-6. A
            // dumped volume of zero fails, as the ratio is then not finite.
            EXPECT_NEAR(1.0, v->volume / volume, 1e-9) << v->volume << " " << volume;
        } else {
            ++tally->sheets;
        }
    }
    EXPECT_EQ(dumped.size(), n);
    QF_PART_close(part, 0, 0);
    EXPECT_TRUE(before == bytes_of(path)) << "the part file changed";
}

// The built translator exports the part: its summary counts every solid of the part and its
// component parts as processed without problems, no curve goes unread, and the part file stays as it was.
void export_part(const std::string &path, const std::string &home)
{
    SCOPED_TRACE(path);
    // A fresh set for each export, because a component counted under one assembly must be counted
    // again when it is exported by itself.
    std::set<std::string> seen;
    const int solids = solids_below(path, &seen);
    const std::string before = bytes_of(path), dir = fs::path(path).parent_path().string();
    e2e::write_file(dir + "/export.def", "CHOOSE_DIRECTION = ZQ part to STEP AP203\n");
    // The output lands beside the part as name.prt.stp. The caller is still walking this
    // directory, but its .prt filter passes over both that file and export.def.
    e2e::Outcome o =
        e2e::run_program(dir, {"D=" + dir + "/export.def", path, "O=" + path + ".stp", "M=ONLINE"},
                         {{"STEP203ZQ_DIR", home}}, 120);
    ASSERT_EQ(o.status, 0) << o.all();
    EXPECT_EQ(solids,
              zqtest::summary_count(o.out, "Total number of solids input for this translation"))
        << o.out;
    EXPECT_EQ(solids, zqtest::summary_count(o.out, "Number of solids processed without problems"))
        << o.out;
    // The space after each number keeps "type 2 " from matching a longer number such as "type 25
    // ".
    for (const char *type : {"type 2 ", "type 3 ", "type 5 ", "type 6 ", "type 9 "})
        EXPECT_EQ(std::string::npos, o.out.find(std::string("CAD ") + type)) << o.out;
    EXPECT_TRUE(before == bytes_of(path)) << "the part file changed";
}

} // namespace

TEST_F(BodiesCorpus, EveryBodyReadsBackWithItsCountsAndVolume)
{
    const std::string corpus = ZQ_CORPUS_DIR;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus";
    // Needed for check_part, which requires validation element 161 on each solid.
    set_option("EXPORT_VALPROPS", "On");
    Tally tally;
    int files = 0;
    for (auto &entry : fs::directory_iterator(corpus)) {
        const std::string ext = entry.path().extension().string();
        // The comparison is case sensitive, so a file ending in .STP is not read.
        if (ext != ".stp" && ext != ".step") continue;
        SCOPED_TRACE(entry.path().string());
        // A directory per file stem keeps one import's top.prt and component parts apart from
        // those of the next.
        const std::string dir = work + "/" + entry.path().stem().string();
        fs::create_directories(dir);
        e2e::Outcome o =
            e2e::run_program(dir, {entry.path().string(), "O=" + dir + "/top.prt", "M=ONLINE"},
                             {{"STEP203ZQ_DIR", home}}, 240);
        ASSERT_EQ(o.status, 0) << o.all();
        ++files;
        for (auto &part : fs::directory_iterator(dir)) {
            if (part.path().extension() != ".prt") continue;
            check_part(part.path().string(), &tally);
            export_part(part.path().string(), home);
        }
    }
    // Without a lower limit, a corpus directory with no matching files would reach the end with
    // nothing checked.
    EXPECT_GE(files, 8);
    // These counters belong to this process, so they reflect the reads in check_part and not the
    // exports, which run as separate programs. Reading a part twice would upset the match.
    EXPECT_EQ(tally.solids, get_numpresolids_good());
    EXPECT_EQ(get_numpresolids_bad(), 0);
    EXPECT_EQ(get_numpresolids_to_sheets(), 0);
    EXPECT_GE(tally.solids, 17);
    EXPECT_GT(tally.sheets, 0) << "the sheets of the surface-model files";
    EXPECT_EQ(std::string::npos, log().find("asked,")) << "no face needed another tolerance";
}

// prtread shows a body record in full: the solid information of the body object read, every topology item with the type of its geometry record, the topology result
// and, with EXPORT_VALPROPS "On", the validation properties.
TEST_F(BodiesCorpus, PrtreadShowsBodyRecordsInFull)
{
    int32_t block = 0;
    // The kernel works in metres: this is a block of 10 x 20 x 30 mm, which gives the 6000 cubic
    // millimetres expected at the end.
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    body_object(block);
    const std::string path = work + "/block.prt";
    ASSERT_EQ(QF_PART_save_as(path.c_str()), 0);
    // Replaces the import default written by SetUp; prtread gets no D= argument and finds the file
    // through STEP203ZQ_DIR.
    e2e::write_file(home + "step203zq.def",
                    "CHOOSE_DIRECTION = ZQ part to STEP AP203\nEXPORT_VALPROPS = On\n");
    // Standard error is dropped here, unlike in dumped_part, so that only the JSON reaches the
    // parser.
    std::string out =
        zqtest::command_output("STEP203ZQ_DIR='" + home + "' '" + std::string(ZQ_BINARY_DIR) +
                               "/bin/prtread' '" + path + "' --json </dev/null 2>/dev/null");
    jsonr::Value v;
    std::string error;
    ASSERT_TRUE(jsonr::parse(out, &v, &error)) << error << "\n" << out;
    const jsonr::Value *body = nullptr, *solid = nullptr;
    for (size_t p = 0; p < v["parts"].size(); p++)
        for (size_t r = 0; r < v["parts"][p]["records"].size(); r++) {
            const jsonr::Value &rec = v["parts"][p]["records"][r];
            // The last match wins for both pointers, which is enough because the test makes a
            // single block.
            if (rec["type"].number == 2530) body = &rec;
            if (rec["type"].number == 700) solid = &rec;
        }
    ASSERT_NE(body, nullptr) << out;
    ASSERT_NE(solid, nullptr);
    const jsonr::Value &info = (*body)["solid_info"];
    // Ties the body record to the object it was read from: its cad_tag must be the tag of the type
    // 700 record.
    EXPECT_EQ(info["cad_tag"].number, (*solid)["tag"].number);
    EXPECT_EQ(info["faces"].number, 6);
    EXPECT_EQ(info["edges"].number, 12);
    EXPECT_EQ(info["vertices"].number, 8);
    // Each of the 12 edges is used by two faces, hence 24 fins; the items of type 5010 must come
    // to the same number.
    EXPECT_EQ(info["fins"].number, 24);
    const jsonr::Value &topo = (*body)["topology"];
    EXPECT_EQ(topo["kind"].number, 4);
    // Faces, edges, vertices and type 5010 items make 6 + 12 + 8 + 24 = 50 of these. Any type 5003
    // items, checked below for four children, fall among the other eight.
    ASSERT_EQ(topo["items"].size(), 58u);
    std::map<int, int> geometry;
    for (size_t i = 0; i < topo["items"].size(); i++) {
        const jsonr::Value &item = topo["items"][i];
        const int type = (int)item["type"].number;
        if (type == 5004) {
            EXPECT_EQ(item["geometry"].number, 2960) << i;
        }
        if (type == 5002) {
            EXPECT_EQ(item["geometry"].number, 2630) << i;
        }
        if (type == 5001) {
            EXPECT_EQ(item["geometry"].number, 2620) << i;
        }
        if (type == 5003) {
            EXPECT_EQ(item["children"].size(), 4u) << i;
        }
        // Counts items by topology type, not by geometry type. A type that never occurs reads back
        // as 0, so the check on 5010 fails if there are none.
        geometry[type]++;
    }
    EXPECT_EQ(geometry[5010], 24);
    EXPECT_EQ((*body)["topology_result"].number, 0);
    EXPECT_NEAR((*body)["validation"]["volume"].number, 6000.0, 1e-6);
}
