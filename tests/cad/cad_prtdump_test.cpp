// The part-file dump: what it prints and how it fails.
#include <cstdio>
#include <sstream>
#include <sys/wait.h>

#include "cad_fixture.h"
#include "kvkernel/vkx.h"

namespace {

struct Output {
  int status;
  std::string out;
};

Output run(const std::string& args) {
  std::string cmd = std::string(PRTDUMP) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  Output r{-1, ""};
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// The dump without the lines that name the file, its times and tags.
std::string stable(const std::string& dump) {
  std::istringstream in(dump);
  std::string line, out;
  while (std::getline(in, line))
    if (line.find("\"tag\"") == std::string::npos && line.find("\"file\"") == std::string::npos &&
        line.find("\"modified\"") == std::string::npos && line.find("\"name\": \"") != 2)
      out += line + "\n";
  return out;
}

}  // namespace

using Prtdump = CadTest;

TEST_F(Prtdump, JsonShowsPartObjectsComponentsAndBodies) {
  tag_t child = 0, part = 0;
  ASSERT_EQ(QF_PART_new(path("leg").c_str(), QF_PART_METRIC, &child), 0);
  ASSERT_EQ(QF_PART_save(), 0);
  ASSERT_EQ(QF_PART_new(path("table").c_str(), QF_PART_METRIC, &part), 0);
  ASSERT_EQ(QF_LAYER_set_status(7, QF_LAYER_HIDDEN), 0);
  int32_t kb = 0;
  ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &kb), 0);
  tag_t body = 0;
  ASSERT_EQ(QF_KV_create_obj_from_kv_tag(kb, &body), 0);
  ASSERT_EQ(QF_OBJ_set_name(body, "TOP \"1\""), 0);
  ASSERT_EQ(QF_OBJ_set_layer(body, 7), 0);
  QF_ATTR_value_t v{QF_ATTR_string, "PRDCT_ID", {}};
  v.value.string = "TABLE-01";
  tag_t pa = 0;
  ASSERT_EQ(QF_ATTR_ask_part_attribute(&pa), 0);
  ASSERT_EQ(QF_ATTR_assign(pa, v), 0);
  double o[3] = {0, 0, -700}, xy[6] = {1, 0, 0, 0, 1, 0};
  tag_t inst = 0;
  ASSERT_EQ(QF_ASSEM_add_part_to_assembly(part, "leg", "MODEL", "LEG1", o, xy, -1, &inst, nullptr), 0);
  ASSERT_EQ(QF_PART_save(), 0);

  Output r = run(path("table.prt") + " --json");
  ASSERT_EQ(r.status, 0) << r.out;
  const char* expected[] = {
      "\"name\": \"table.prt\"", "\"units\": \"mm\"", "\"unit_code\": 1",
      "\"layer_status\": [2, 1, 1, 1, 1, 1, 4, 1",
      "\"name\": \"TOP \\\"1\\\"\"", "\"layer\": 7",
      "\"title\": \"PRDCT_ID\"", "\"value\": \"TABLE-01\"",
      "\"part_file\": \"leg.prt\"", "\"instance_name\": \"LEG1\"", "\"reference_set\": \"MODEL\"",
      "\"transform\": [[1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, -700], [0, 0, 0, 1]]", "\"loaded\": true",
      "\"type\": \"solid\"", "\"faces\": 6", "\"edges\": 12", "\"vertices\": 8",
      "\"volume\": 6000", "\"area\": 2200", "\"centroid\": [5, 10, 15]",
  };
  for (const char* e : expected) EXPECT_NE(r.out.find(e), std::string::npos) << e << "\n" << r.out;

  // Saved again under another name, the dump tells the same apart from names, tags and times.
  tag_t again = 0;
  ASSERT_EQ(QF_PART_close_all(), 0);
  ASSERT_EQ(QF_PART_open(path("table").c_str(), &again, nullptr), 0);
  ASSERT_EQ(QF_PART_save_as(path("copy").c_str()), 0);
  Output c = run(path("copy.prt") + " --json");
  ASSERT_EQ(c.status, 0);
  EXPECT_EQ(stable(c.out), stable(r.out));

  Output t = run(path("table.prt"));
  ASSERT_EQ(t.status, 0);
  EXPECT_NE(t.out.find("units: \"mm\""), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("faces: 6"), std::string::npos);
}

TEST_F(Prtdump, UsageAndRefusedFiles) {
  EXPECT_EQ(run("").status, 2);
  EXPECT_EQ(run("a.prt b.prt").status, 2);
  spit(path("junk.prt"), "not a part");
  Output j = run(path("junk.prt") + " --json");
  EXPECT_EQ(j.status, 1);
  EXPECT_NE(j.out.find("The file is not a part file (641002)"), std::string::npos) << j.out;
  Output m = run(path("missing.prt"));
  EXPECT_EQ(m.status, 1);
  EXPECT_NE(m.out.find("File not found"), std::string::npos) << m.out;
}
