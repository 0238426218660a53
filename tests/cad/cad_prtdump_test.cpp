// The part-file dump: what it prints and how it fails.
#include <cstdio>
#include <sstream>

#include "cad_fixture.h"
#include "kvkernel/vkx.h"
#include "zq_test_text.h"

namespace {

// The result of one run of the dump program. The tests read three exit codes from `status`: 0 for
// a dump, 1 for a file that cannot be dumped and 2 for wrong usage. `out` holds the text the run
// printed.
struct Output {
    int status;
    std::string out;
};

// Joins the program and `args` into one command line without adding quotes, so a space in `args`
// separates arguments: "a.prt b.prt" arrives as two files. The "2>&1" merges error output into
// `out`, which lets the tests look for failure messages in the same string as the dump.
Output run(const std::string &args)
{
    // The status starts at -1, a value none of the tests expects, until `command_output` fills it
    // in.
    Output r{-1, ""};
    r.out = zqtest::command_output(std::string(PRTDUMP) + " " + args + " 2>&1", &r.status);
    return r;
}

// The dump without the lines that name the file, its times and tags (a part saved under a new
// name is created anew).
std::string stable(const std::string &dump)
{
    // Works line by line and puts back the newline that `getline` strips. The name filter applies
    // to position 2, so it drops the part's own name at the outermost indent and keeps the names
    // of objects, which are indented deeper. The quotes in the "file" pattern matter too:
    // "part_file" does not match it, so component file names stay in the comparison.
    std::istringstream in(dump);
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("\"tag\"") == std::string::npos &&
            line.find("\"file\"") == std::string::npos &&
            line.find("\"modified\"") == std::string::npos &&
            line.find("\"created\"") == std::string::npos && line.find("\"name\": \"") != 2)
            out += line + "\n";
    return out;
}

} // namespace

using Prtdump = CadTest;

TEST_F(Prtdump, JsonShowsPartObjectsComponentsAndBodies)
{
    tag_t child = 0, part = 0;
    ASSERT_EQ(QF_MISC_set_program_name("STEP203TOZQ TEST"), 0);
    // The leg is created and saved first, because the table below takes it as a component by its
    // name "leg".
    ASSERT_EQ(QF_PART_new(path("leg").c_str(), QF_PART_METRIC, &child), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_new(path("table").c_str(), QF_PART_METRIC, &part), 0);
    // Layer 7 is hidden and later holds the body. The expected "layer_status" list starts at layer
    // 1, so the 4 in seventh place is this call, while the 2 in first place marks the work layer.
    // The body must appear in the dump although its layer is hidden.
    ASSERT_EQ(QF_LAYER_set_status(7, QF_LAYER_HIDDEN), 0);
    int32_t kb = 0;
    // The kernel works in metres and the part in millimetres, so this block is 10 x 20 x 30 in the
    // dump: volume 6000, area 2 * (200 + 300 + 600) = 2200, and centroid (5, 10, 15) because one
    // corner lies at the origin.
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &kb), 0);
    tag_t body = 0;
    ASSERT_EQ(QF_KV_create_obj_from_kv_tag(kb, &body), 0);
    // The quotes inside the name check the escaping: the JSON must show them as \" or the string
    // would end early.
    ASSERT_EQ(QF_OBJ_set_name(body, "TOP \"1\""), 0);
    ASSERT_EQ(QF_OBJ_set_layer(body, 7), 0);
    QF_ATTR_value_t v{QF_ATTR_string, "PRDCT_ID", {}};
    v.value.string = "TABLE-01";
    tag_t pa = 0;
    ASSERT_EQ(QF_ATTR_ask_part_attribute(&pa), 0);
    ASSERT_EQ(QF_ATTR_assign(pa, v), 0);
    // An origin 700 below the table with unshifted X and Y axes. In the expected "transform" the
    // origin forms the last column, so -700 stands at the end of the third row.
    double o[3] = {0, 0, -700}, xy[6] = {1, 0, 0, 0, 1, 0};
    tag_t inst = 0;
    ASSERT_EQ(
        QF_ASSEM_add_part_to_assembly(part, "leg", "MODEL", "LEG1", o, xy, -1, &inst, nullptr), 0);
    ASSERT_EQ(QF_PART_save(), 0);

    Output r = run(path("table.prt") + " --json");
    ASSERT_EQ(r.status, 0) << r.out;
    const char *expected[] = {
        "\"name\": \"table.prt\"",
        "\"units\": \"mm\"",
        "\"unit_code\": 1",
        "\"program\": \"STEP203TOZQ TEST\"",
        "\"layer_status\": [2, 1, 1, 1, 1, 1, 4, 1",
        "\"name\": \"TOP \\\"1\\\"\"",
        "\"layer\": 7",
        "\"title\": \"PRDCT_ID\"",
        "\"value\": \"TABLE-01\"",
        "\"part_file\": \"leg.prt\"",
        "\"instance_name\": \"LEG1\"",
        "\"reference_set\": \"MODEL\"",
        "\"transform\": [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, -700], [0, 0, 0, 1]]",
        "\"loaded\": true",
        "\"type\": \"solid\"",
        "\"faces\": 6",
        "\"edges\": 12",
        "\"vertices\": 8",
        "\"volume\": 6000",
        "\"area\": 2200",
        "\"centroid\": [5, 10, 15]",
    };
    for (const char *e : expected)
        EXPECT_NE(r.out.find(e), std::string::npos) << e << "\n" << r.out;

    // Saved again under another name, the dump tells the same apart from names, tags and times.
    tag_t again = 0;
    // Closing all parts first makes the following open read the saved file instead of finding the
    // part still in the session.
    ASSERT_EQ(QF_PART_close_all(), 0);
    ASSERT_EQ(QF_PART_open(path("table").c_str(), &again, nullptr), 0);
    ASSERT_EQ(QF_PART_save_as(path("copy").c_str()), 0);
    Output c = run(path("copy.prt") + " --json");
    ASSERT_EQ(c.status, 0);
    EXPECT_EQ(stable(c.out), stable(r.out));

    // Without --json the same data comes as plain text, with keys that carry no quotes.
    Output t = run(path("table.prt"));
    ASSERT_EQ(t.status, 0);
    EXPECT_NE(t.out.find("units: \"mm\""), std::string::npos) << t.out;
    EXPECT_NE(t.out.find("faces: 6"), std::string::npos);
}

// A part with objects of every payload kind is saved, closed, opened and saved again: the
// dumps of the two files agree apart from the file name, tags and times, and the second one
// still shows every value that was put into the part.
TEST_F(Prtdump, FullPartSurvivesSaveCloseOpenAndSave)
{
    build_full_part(dir_, "full");
    ASSERT_EQ(QF_PART_save(), 0);
    Output first = run(path("full.prt") + " --json");
    ASSERT_EQ(first.status, 0) << first.out;
    // The session is emptied before the open, so the values in the second file have passed through
    // one write, one read and another write.
    ASSERT_EQ(QF_PART_close_all(), 0);
    tag_t part = 0;
    ASSERT_EQ(QF_PART_open(path("full").c_str(), &part, nullptr), 0);
    ASSERT_EQ(QF_PART_save_as(path("again").c_str()), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    Output second = run(path("again.prt") + " --json");
    ASSERT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(stable(second.out), stable(first.out));

    // The fragments are exact text, including line breaks and indents, so a pair such as title and
    // value must stand next to each other in the same object. Reals appear with up to 17
    // significant digits, enough to give back the same double: 0.3 prints as 0.29999999999999999.
    // The two PRDCT_NAME entries differ in case alone and must both be kept.
    const std::string expected[] = {
        "\"title\": \"PRDCT_NAME\",\n          \"value\": \"" + std::string(200, 'v') + "\"",
        "\"title\": \"prdct_name\",\n          \"value\": \"lower\"",
        // part
        "\"units\": \"mm\"",
        "\"work_layer\": 3",
        "\"wcs\": 2",
        "\"part_attribute\": 3",
        "\"layer_status\": [1, 1, 2, 1, 4, 1",
        "\"radius_symbol\": \"RAD\"",
        "\"diameter_symbol\": \"DIAM\"",
        "\"second_reals\": [0, 0, 0, 0, 2.5]",
        // objects, display and attributes
        "\"name\": \"POINT_A\",\n      \"layer\": 17,\n      \"colour\": 36,\n      \"font\": 3,\n "
        "     \"width\": 2,\n"
        "      \"blank\": 1",
        "\"value\": \"caf\xc3\xa9 \\\"quoted\\\"\\u000a\"",
        "\"kind\": \"integer\",\n          \"title\": \"COUNT\",\n          \"value\": -42",
        "\"title\": \"MASS\",\n          \"value\": 0.30000000000000004",
        "\"kind\": \"time\"",
        "\"kind\": \"null\"",
        "\"status\": 2",
        // payloads
        "\"point\": [1.5, -2.25, 1e-300]",
        "\"start\": [0, 0, 0],\n        \"end\": [10, 20, 30]",
        "\"start_angle\": 0.25",
        "\"end_angle\": 6.3831853071795859",
        "\"radius\": 4.5",
        "\"kind\": 4,\n        \"rotation\": 0.29999999999999999",
        "\"k1\": 2",
        "\"k2\": 1",
        "\"center\": [5, 6, 7]",
        "\"knots\": [0, 0, 0, 0.5, 1, 1, 1]",
        "[0.5, 1, 0, 0.5]",
        "\"rational\": 1",
        "\"matrix_values\": [0, 1, 0, -1, 0, 0, 0, 0, 1]",
        "\"origin\": [7, 8, 9]",
        "\"model_bounds\": [-1, -2, -3, 4, 5, 6]",
        "\"description\": \"solid bodies\",\n        \"layers\": [1, 5, 256]",
        "\"name\": \"MODEL\"",
        "\"name\": \"TOP\"",
        "\"name\": \"FRONT\"",
        "\"name\": \"L2\"",
        // assembly and body
        "\"instance_name\": \"INST1\"",
        "\"reference_set\": \"MODEL\"",
        "\"loaded\": true",
        "\"origin\": [100, 0, 0]",
        "\"layer\": 5",
        "\"name\": \"BLOCK\"",
        "\"colour\": 100",
        "\"type\": \"solid\"",
        "\"faces\": 6",
        "\"edges\": 12",
        "\"volume\": 6000",
        "\"area\": 2200",
        "\"centroid\": [5, 10, 15]",
        "\"face_grid\": [4, 6]",
        "\"name\": \"SIDE\"",
        "\"body\": 20",
        "\"id\": 4,\n      \"type\": 53,\n      \"subtype\": 20",
        "\"transform\": [[0, -1, 0, 100], [1, 0, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]",
    };
    // Equal dumps would not reveal a value that is absent from both files, so the second dump is
    // also searched for the values themselves.
    for (const std::string &e : expected)
        EXPECT_NE(second.out.find(e), std::string::npos) << e << "\n" << second.out;
}

TEST_F(Prtdump, UsageAndRefusedFiles)
{
    // No file and two files are both usage errors with status 2, distinct from status 1 for a
    // single file that cannot be read.
    EXPECT_EQ(run("").status, 2);
    EXPECT_EQ(run("a.prt b.prt").status, 2);
    spit(path("junk.prt"), "not a part");
    Output j = run(path("junk.prt") + " --json");
    EXPECT_EQ(j.status, 1);
    // The message is found in `out` because `run` merges the error stream into it.
    EXPECT_NE(j.out.find("The file is not a part file (641002)"), std::string::npos) << j.out;
    Output m = run(path("missing.prt"));
    EXPECT_EQ(m.status, 1);
    EXPECT_NE(m.out.find("File not found"), std::string::npos) << m.out;
}
