/*
 * Sets up and clears the state shared by the geometry tests. SetUp starts the session and then
 * resets links and units, and TearDown undoes this in reverse, with the session last. In between,
 * design_ holds one design at a time: read replaces it, and inst and map look instances up in it.
 */
#include "geo_support.h"

namespace geotest {

void GeoTest::SetUp()
{
    zqtest::SessionTest::SetUp();
    // A fatal failure in the base only leaves the base's own function, so it has to be tested
    // here.
    if (HasFatalFailure()) return;
    geo_links_use_own(true, WFI_PART_MAIN);
    geo_links_reset();
    reset_unit_state();
}

void GeoTest::TearDown()
{
    if (design_) stepkit::Design::destroy(design_);
    design_ = nullptr;
    geo_links_reset();
    geo_links_use_own(false, WFI_PART_MAIN);
    zqtest::SessionTest::TearDown();
}

stepkit::Design *GeoTest::read(const char *file)
{
    std::string path = std::string(GEO_FIXTURES) + "/" + file;
    stepkit::ReadReport report;
    if (design_) stepkit::Design::destroy(design_);
    design_ = stepkit::Design::read(path.c_str(), &report);
    EXPECT_NE(nullptr, design_) << path;
    EXPECT_EQ(report.errors, 0u) << path;
    if (design_) design_->begin_traversal();
    return design_;
}

stepkit::Design *GeoTest::new_design()
{
    design_ = stepkit::Design::new_design("geo_export");
    return design_;
}

stepkit::Instance *GeoTest::inst(uint32_t id)
{
    stepkit::Instance *i = design_ ? design_->find(id) : nullptr;
    EXPECT_NE(nullptr, i) << "#" << id;
    return i;
}

WFI_ENTITY *GeoTest::map(uint32_t id)
{
    WFI_ENTITY *e = nullptr;
    stepkit::Instance *i = inst(id);
    // The status is not checked; an instance that cannot be mapped shows as a null record.
    if (i) geo_map(i, &e);
    return e;
}

std::vector<double> doubles(const double *p, int n) { return std::vector<double>(p, p + n); }

void expect_near(const std::vector<double> &expected, const double *got, double tol)
{
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(expected[k], got[k], tol) << "at " << k;
}

void expect_xyz(double x, double y, double z, const WFI_XYZ &got, double tol)
{
    EXPECT_NEAR(x, got.x, tol);
    EXPECT_NEAR(y, got.y, tol);
    EXPECT_NEAR(z, got.z, tol);
}

} // namespace geotest
