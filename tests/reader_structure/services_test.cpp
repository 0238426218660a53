// The surface maps and surface distance tolerance that a part's reading starts with.
#include <gtest/gtest.h>

#include "reader_support.h"
#include "xlfui_menu.h"
#include "zqi_reader_services.h"

using namespace readertest;

namespace {

// Checks the map and tolerance settings with and without their menu fields. An init function must
// run before the matching get functions, which return what it stored, and again after a field or
// the work part changes.
class Services : public ReaderTest {};

} // namespace

TEST_F(Services, WithoutMapFieldsNoSurfaceIsApproximatedOnTheirAccount)
{
    EXPECT_EQ(init_surf_map(), -1);
    for (int (*map)(void) : {get_cone_map, get_cylinder_map, get_sphere_map, get_surfrev_map,
                             get_trim_map, get_tabcyl_map}) {
        EXPECT_EQ(map(), -1);
        // An unset map, -1, gives 0 here, while the value 1 below gives 1.
        EXPECT_EQ(check_surf_mapping(map()), 0);
    }
    EXPECT_EQ(check_surf_mapping(1), 1);
    EXPECT_EQ(zqi_ask_choose_option("SURFREV_MAP"), -1);
}

TEST_F(Services, TheSurfaceToleranceIsScaledInPartsOfUnitCode1)
{
    // Without the field the tolerance is 0.001.
    EXPECT_EQ(init_surf_tol(), QF_PART_METRIC);
    // The default is in inches, so a metric part gets 0.001 * 25.4 = 0.0254.
    EXPECT_DOUBLE_EQ(get_surf_tol(), 0.001 * 25.4);

    ui_field *field =
        ui_menu_add_field(XLF_ask_main_menu(), UI_FIELD_REAL, "Surface distance", "SURF_DIST_TOL");
    ASSERT_NE(field, nullptr);
    ui_real_value *limits = (ui_real_value *)field->value;
    // The range is set first so that 0.002 lies within it.
    limits->min = 0;
    limits->max = 1;
    ASSERT_EQ(xlfui_setFloatField_num("SURF_DIST_TOL", 0.002), 0);
    EXPECT_EQ(init_surf_tol(), QF_PART_METRIC);
    EXPECT_DOUBLE_EQ(get_surf_tol(), 0.0508);

    tag_t inch = 0;
    ASSERT_EQ(QF_PART_new((dir + "/inch").c_str(), QF_PART_ENGLISH, &inch), 0);
    // The new inch part is now the work part, so 0.002 stays unscaled.
    EXPECT_EQ(init_surf_tol(), QF_PART_ENGLISH);
    EXPECT_DOUBLE_EQ(get_surf_tol(), 0.002);
}
