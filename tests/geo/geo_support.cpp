#include "geo_support.h"

#include <string.h>

#include "xlfui_menu.h"

namespace geotest {

void GeoTest::SetUp() {
  ASSERT_EQ(0, wfi000());
  geo_links_use_own(true, WFI_PART_MAIN);
  geo_links_reset();
  reset_unit_state();
  ASSERT_EQ(0, ui9130(ZQ_BINARY_DIR "/home/step203zq.bin"));
  log_file_ = tmpfile();
  XLF_set_log_dsp(&log_window_, 0, ui_subwindow{0, 0, 0});
  XLF_set_log_file(log_file_);
  log_pos_ = 0;
}

void GeoTest::TearDown() {
  XLF_set_log_dsp(nullptr, 0, ui_subwindow{0, 0, 0});
  XLF_set_log_file(nullptr);
  if (log_file_) fclose(log_file_);
  ui_menu *m = XLF_ask_main_menu();
  if (m) ui9999(&m);
  uifreemema();
  if (design_) stepkit::Design::destroy(design_);
  design_ = nullptr;
  geo_links_reset();
  geo_links_use_own(false, WFI_PART_MAIN);
  wfi001();
}

stepkit::Design *GeoTest::read(const char *file) {
  std::string path = std::string(GEO_FIXTURES) + "/" + file;
  stepkit::ReadReport report;
  if (design_) stepkit::Design::destroy(design_);
  design_ = stepkit::Design::read(path.c_str(), &report);
  EXPECT_NE(nullptr, design_) << path;
  EXPECT_EQ(0u, report.errors) << path;
  if (design_) design_->begin_traversal();
  return design_;
}

stepkit::Design *GeoTest::new_design() {
  design_ = stepkit::Design::new_design("geo_export");
  return design_;
}

stepkit::Instance *GeoTest::inst(uint32_t id) {
  stepkit::Instance *i = design_ ? design_->find(id) : nullptr;
  EXPECT_NE(nullptr, i) << "#" << id;
  return i;
}

WFI_ENTITY *GeoTest::map(uint32_t id) {
  WFI_ENTITY *e = nullptr;
  stepkit::Instance *i = inst(id);
  if (i) geo_map(i, &e);
  return e;
}

std::string GeoTest::log() {
  fflush(log_file_);
  long end = ftell(log_file_);
  std::string s((size_t)(end - log_pos_), '\0');
  fseek(log_file_, log_pos_, SEEK_SET);
  size_t n = fread(&s[0], 1, s.size(), log_file_);
  s.resize(n);
  fseek(log_file_, 0, SEEK_END);
  log_pos_ = end;
  return s;
}

void GeoTest::set_option(const char *keyword, const char *text) {
  int position = 0;
  ASSERT_EQ(0, xlfui_setField_text(keyword, text, &position)) << keyword;
}

std::vector<double> doubles(const double *p, int n) { return std::vector<double>(p, p + n); }

void expect_near(const std::vector<double> &expected, const double *got, double tol) {
  for (size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(expected[k], got[k], tol) << "at " << k;
}

void expect_xyz(double x, double y, double z, const WFI_XYZ &got, double tol) {
  EXPECT_NEAR(x, got.x, tol);
  EXPECT_NEAR(y, got.y, tol);
  EXPECT_NEAR(z, got.z, tol);
}

}  // namespace geotest
