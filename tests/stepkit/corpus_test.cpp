// The real files of the corpus: every instance is read (none lost, no error) and the file
// round-trips through the p21copy tool with the same instances, attribute by attribute.
// Skipped when the corpus folder is absent.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <sstream>

#include "helpers.h"

using namespace stepkit;

namespace {

std::vector<std::string> corpus_files() {
  std::vector<std::string> v;
  DIR* d = opendir(ZQ_CORPUS_DIR);
  if (!d) return v;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.size() > 4 && (n.substr(n.size() - 4) == ".stp" || n.substr(n.size() - 4) == ".STP"))
      v.push_back(std::string(ZQ_CORPUS_DIR) + "/" + n);
  }
  closedir(d);
  std::sort(v.begin(), v.end());
  return v;
}

// Counts the instance records of a file by a scan of its own: "#digits=" at the start of a
// statement (after ';' or at a line start), outside strings.
size_t count_records(const std::string& t) {
  size_t n = 0;
  bool in_string = false, stmt_start = true;
  for (size_t k = 0; k < t.size(); ++k) {
    char c = t[k];
    if (in_string) {
      if (c == '\'') in_string = false;
      continue;
    }
    if (c == '\'') { in_string = true; stmt_start = false; continue; }
    if (c == ';') { stmt_start = true; continue; }
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
    if (stmt_start && c == '#') {
      size_t j = k + 1;
      while (j < t.size() && std::isdigit((unsigned char)t[j])) ++j;
      while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
      if (j > k + 1 && j < t.size() && t[j] == '=') ++n;
    }
    stmt_start = false;
  }
  return n;
}

TEST(Corpus, EveryFileReadsWithoutALostInstanceAndRoundTrips) {
  auto files = corpus_files();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << ZQ_CORPUS_DIR;
  std::string tool = std::string(ZQ_BINARY_DIR) + "/bin/p21copy";
  ASSERT_TRUE(file_exists(tool.c_str())) << tool;
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    sktest::MessageCapture mc;
    ReadReport rep;
    Design* d = Design::read(f.c_str(), &rep);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(rep.errors, 0u);
    for (auto& m : mc.all)  // the only warnings allowed: unknown names and schema fallback
      EXPECT_TRUE(m.code == kMsgUnknownEntity || m.code == kMsgSchema) << m.code << " " << m.text;
    EXPECT_EQ(d->instance_count(), count_records(ss.str()));

    std::string out = std::string(ZQ_BINARY_DIR) + "/stepkit_corpus_copy.stp";
    std::string cmd = tool + " '" + f + "' '" + out + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Design* r = Design::read(out.c_str());
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(sktest::same_instances(d, r));
    // Header values are kept.
    for (const char* a : {"name", "time_stamp", "originating_system"}) {
      const char* x = d->header("file_name")->string(a);
      const char* y = r->header("file_name")->string(a);
      EXPECT_STREQ(x ? x : "", y ? y : "") << a;
    }
    Design::destroy(r);
    Design::destroy(d);
    std::remove(out.c_str());
  }
}

TEST(Corpus, P21CopyReportsAndFails) {
  std::string tool = std::string(ZQ_BINARY_DIR) + "/bin/p21copy";
  std::string bad = std::string(ZQ_BINARY_DIR) + "/stepkit_not_step.txt";
  std::ofstream(bad) << "hello";
  EXPECT_NE(std::system((tool + " " + bad + " > /dev/null 2>&1").c_str()), 0);
  EXPECT_NE(std::system((tool + " > /dev/null 2>&1").c_str()), 0);
  std::string seed = std::string(ZQ_SOURCE_DIR) + "/tests/stepkit/fuzz/seeds/simple.stp";
  std::string log = std::string(ZQ_BINARY_DIR) + "/stepkit_p21copy.log";
  ASSERT_EQ(std::system((tool + " " + seed + " > " + log + " 2>/dev/null").c_str()), 0);
  std::ifstream in(log);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("8 instances"), std::string::npos) << ss.str();
  EXPECT_NE(ss.str().find("unknown entity: unknown_thing"), std::string::npos) << ss.str();
  std::remove(bad.c_str());
  std::remove(log.c_str());
}

}  // namespace
