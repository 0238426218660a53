// Shared set-up of the CAD layer tests: a started session and a scratch directory per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"

class CadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(QF_initialize(), 0);
    char tmpl[] = "/tmp/cadtest.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    QF_terminate();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const std::string& leaf) const { return dir_ + "/" + leaf; }

  static std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  }
  static void spit(const std::string& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
  }
  // Names of the files in the scratch directory.
  std::vector<std::string> files() const {
    std::vector<std::string> v;
    for (auto& e : std::filesystem::directory_iterator(dir_)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }

  std::string dir_;
};

inline tag_t make_matrix() {
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  tag_t t = 0;
  EXPECT_EQ(QF_CSYS_create_matrix(m, &t), 0);
  return t;
}

inline tag_t make_point(double x, double y, double z) {
  double p[3] = {x, y, z};
  tag_t t = 0;
  EXPECT_EQ(QF_CURVE_create_point(p, &t), 0);
  return t;
}
