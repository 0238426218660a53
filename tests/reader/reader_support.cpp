/*
 * Gives the reader tests a session with an empty millimetre part in a temporary folder, and takes
 * it down again. Set-up puts process-wide state (translator name, switches, set level, error
 * count, forced failures) at known values, so that one test does not inherit it from another. Log
 * text is gathered in one string, and messages are counted over the whole test.
 */
#include "reader_support.h"

#include <unistd.h>

#include "cadapi/test_hooks.h"
#include "xlfui_runstate.h"
#include "zq_test_dir.h"
#include "zqi_entity.h"
#include "zqi_masks.h"
#include "zqi_road.h"
#include "zqi_switches.h"

namespace readertest {

void ReaderTest::SetUp()
{
    zqtest::SessionTest::SetUp();
    // A fatal failure in the base set-up returns from that function alone, so it is checked here
    // before the session is used.
    if (HasFatalFailure()) return;
    ASSERT_EQ(QF_initialize(), 0);
    dir = zqtest::make_temp_dir("reader");
    ASSERT_FALSE(dir.empty());
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new((dir + "/work").c_str(), QF_PART_METRIC, &part), 0);
    XLF_set_ex_name("step203zq");
    zqi_set_default_behavior();
    enable_wireframe();
    XLF_set_set_level(1);
    resetZQErrorCount();
    QF_TEST_fail_call(nullptr, 0, 0, 0);
    logged.clear();
}

void ReaderTest::TearDown()
{
    // A forced failure left by the test is cleared first, or it could strike the closing calls
    // below.
    QF_TEST_fail_call(nullptr, 0, 0, 0);
    free_hash_server();
    zqi_mask_destr();
    QF_PART_close_all();
    QF_terminate();
    zqtest::remove_temp_dir(dir);
    zqtest::SessionTest::TearDown();
}

tag_t ReaderTest::point(double x, double y, double z)
{
    double p[3] = {x, y, z};
    tag_t t = 0;
    EXPECT_EQ(QF_CURVE_create_point(p, &t), 0);
    return t;
}

tag_t ReaderTest::line(double x0, double y0, double z0, double x1, double y1, double z1)
{
    QF_CURVE_line_t l = {{x0, y0, z0}, {x1, y1, z1}};
    tag_t t = 0;
    EXPECT_EQ(QF_CURVE_create_line(&l, &t), 0);
    return t;
}

int ReaderTest::seen(const std::string &text)
{
    logged += log();
    return count_of(logged, text);
}

std::string record_name(WFI_ENTITY *record)
{
    WFI_TEXT_REF *name = nullptr;
    if (wfi_element<30>(record, 1, &name) != 0 || !name || !name->text) return "";
    return name->text;
}

int count_of(const std::string &s, const std::string &text)
{
    int n = 0;
    // The search resumes one character on, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
    return n;
}

} // namespace readertest
