// Shared set-up of the CAD layer tests: a started session and a scratch directory per test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vkx.h"
#include "zq_test_dir.h"
#include "zq_test_text.h"

// Starts a session and makes a scratch directory for each test, then ends the session and removes
// the directory. Derived fixtures run this set-up first, because path() builds on the directory
// made here. The free functions below create objects in the current work part, so a part has to be
// made before they are called. They report failures with EXPECT and carry on, since a function
// that returns a value cannot use ASSERT. build_full_part combines them into one part rich enough
// for tests that write and read whole parts.
class CadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QF_initialize(), 0);
        dir_ = zqtest::make_temp_dir("cadtest");
        // With an empty dir_, path() would give names directly under the root directory, so the
        // test stops here.
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override
    {
        // The session ends before the directory goes, so no part is still loaded from files being
        // deleted.
        QF_terminate();
        zqtest::remove_temp_dir(dir_);
    }
    std::string path(const std::string &leaf) const { return dir_ + "/" + leaf; }

    // Binary mode keeps the bytes as they are, and truncation drops what a longer earlier file
    // would leave behind.
    static void spit(const std::string &p, const std::string &bytes)
    {
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f << bytes;
    }
    // Writes the bytes of a saved part to leaf in the scratch directory and runs the SQL on it.
    void edited_copy(const std::string &leaf, const std::string &saved, const char *sql) const
    {
        // Works on a copy, so the caller can use the same saved bytes for several edits.
        spit(path(leaf), saved);
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open(path(leaf).c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        // SQLite hands out a handle even when opening fails, so it is closed in either case.
        sqlite3_close(db);
    }
    // Names of the files in the scratch directory.
    std::vector<std::string> files() const
    {
        std::vector<std::string> v;
        for (auto &e : std::filesystem::directory_iterator(dir_))
            v.push_back(e.path().filename().string());
        // The directory iterator gives no fixed order; sorting lets tests compare with a written
        // list.
        std::sort(v.begin(), v.end());
        return v;
    }

    std::string dir_;
};

inline tag_t make_matrix()
{
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t t = 0;
    EXPECT_EQ(QF_CSYS_create_matrix(m, &t), 0);
    return t;
}

inline tag_t make_point(double x, double y, double z)
{
    double p[3] = {x, y, z};
    tag_t t = 0;
    EXPECT_EQ(QF_CURVE_create_point(p, &t), 0);
    return t;
}

// A block body (edges in metres) in the work part; *kernel gets its kernel body.
inline tag_t make_block_body(double x, double y, double z, int32_t *kernel)
{
    // The kernel body must be made first, since its tag in *kernel is what the part object is
    // created from.
    EXPECT_EQ(VKX_make_block(x, y, z, kernel), 0);
    tag_t body = 0;
    EXPECT_EQ(QF_KV_create_obj_from_kv_tag(*kernel, &body), 0);
    return body;
}

// In dir, a child part "child.prt" with one point, saved; then the work part leaf (not saved)
// with objects of every payload kind, attributes of the five kinds, layer statuses, a
// category, drafting preferences, a layout with views, a condemned object, a component of the
// child and a body.
inline tag_t build_full_part(const std::string &dir, const std::string &leaf)
{
    tag_t child = 0;
    EXPECT_EQ(QF_PART_new((dir + "/child").c_str(), QF_PART_ENGLISH, &child), 0);
    make_point(1, 1, 1);
    // The child has to be on disk, because it is added to the assembly from its file further down.
    // It is also finished before the next QF_PART_new, after which new objects go into the other
    // part.
    EXPECT_EQ(QF_PART_save(), 0);

    tag_t part = 0;
    EXPECT_EQ(QF_PART_new((dir + "/" + leaf).c_str(), QF_PART_METRIC, &part), 0);
    // 1e-300 is an ordinary double, but it would turn into 0 if it passed through a float or a
    // fixed number of decimals.
    tag_t pt = make_point(1.5, -2.25, 1e-300);
    QF_OBJ_set_name(pt, "POINT_A");
    QF_OBJ_set_layer(pt, 17);
    QF_OBJ_set_color(pt, 36);
    QF_OBJ_set_font(pt, 3);
    QF_OBJ_set_line_width(pt, 2);
    QF_OBJ_set_blank_status(pt, 1);
    QF_CURVE_line_t l{{0, 0, 0}, {10, 20, 30}};
    tag_t line = 0;
    EXPECT_EQ(QF_CURVE_create_line(&l, &line), 0);
    // A quarter turn about Z: the first row, the new X axis, is the old Y.
    double rot[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    tag_t mx = 0;
    EXPECT_EQ(QF_CSYS_create_matrix(rot, &mx), 0);
    // The end angle lies past a full turn: 0.1 + 2π is about 6.383. From 0.25 the arc thus sweeps
    // about 6.133 and does not run backwards to 0.1.
    QF_CURVE_arc_t a{mx, 0.25, 0.1 + 2 * M_PI, {1, 2, 3}, 4.5};
    tag_t arc = 0;
    EXPECT_EQ(QF_CURVE_create_arc(&a, &arc), 0);
    QF_CURVE_conic_t c{mx, QF_CONIC_HYPERBOLA, 0.3, -1, 1, {5, 6, 7}, 2, 1};
    tag_t conic = 0;
    EXPECT_EQ(QF_CURVE_create_conic(&c, &conic), 0);
    // Four poles of order 3 need 4 + 3 = 7 knots. The end knots appear three times, so the curve
    // starts and ends at its outer poles.
    double knots[7] = {0, 0, 0, 0.5, 1, 1, 1};
    double poles[4][4] = {{0, 0, 0, 1}, {0.5, 1, 0, 0.5}, {2, 1, 0, 1}, {3, 0, 0, 1}};
    QF_CURVE_spline_t s{4, 3, 1, knots, poles, 0, 1};
    tag_t spline = 0;
    EXPECT_EQ(QF_CURVE_create_spline(&s, &spline, nullptr, nullptr), 0);
    double org[3] = {7, 8, 9};
    tag_t cs = 0;
    EXPECT_EQ(QF_CSYS_create_csys(org, mx, &cs), 0);
    tag_t members[3] = {pt, line, arc}, g = 0, rs = 0;
    EXPECT_EQ(QF_GROUP_create_group(members, 3, &g), 0);
    double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // members + 1 with a count of 2 takes the line and the arc and leaves out the point.
    EXPECT_EQ(QF_ASSEM_create_ref_set("MODEL", org, ident, members + 1, 2, &rs), 0);
    logical mask[256] = {0};
    // Includes the first and the last entry, so a mask cut short or shifted by one shows up.
    mask[0] = mask[4] = mask[255] = 1;
    tag_t cat = 0;
    EXPECT_EQ(QF_LAYER_create_category("SOLIDS", "solid bodies", mask, &cat), 0);
    EXPECT_EQ(QF_LAYER_set_status(5, QF_LAYER_HIDDEN), 0);
    EXPECT_EQ(QF_LAYER_set_status(200, QF_LAYER_VISIBLE_ONLY), 0);
    EXPECT_EQ(QF_LAYER_set_status(3, QF_LAYER_WORK), 0);
    tag_t bounds = 0;
    EXPECT_EQ(QF_DISP_ask_model_bounds_tag(&bounds), 0);
    double b[6] = {-1, -2, -3, 4, 5, 6};
    EXPECT_EQ(QF_DISP_set_model_bounds(bounds, b), 0);

    // Attributes of the five kinds, and a product-data value longer than 132 characters.
    tag_t pa = 0;
    QF_ATTR_ask_part_attribute(&pa);
    std::string long_value(200, 'v');
    QF_ATTR_value_t v{QF_ATTR_string, "PRDCT_NAME", {}};
    // The value only points at the text, so long_value has to live until the assignment is done.
    v.value.string = long_value.c_str();
    EXPECT_EQ(QF_ATTR_assign(pa, v), 0);
    // Titles keep their letter case: this is another attribute.
    v.title = "prdct_name";
    v.value.string = "lower";
    EXPECT_EQ(QF_ATTR_assign(pa, v), 0);
    v.title = "O_INSTANCE";
    // A two-byte UTF-8 letter, quotes and a newline: characters that careless quoting or encoding
    // would change.
    v.value.string = "caf\xc3\xa9 \"quoted\"\n";
    EXPECT_EQ(QF_ATTR_assign(pt, v), 0);
    QF_ATTR_value_t i{QF_ATTR_integer, "COUNT", {}};
    i.value.integer = -42;
    EXPECT_EQ(QF_ATTR_assign(pt, i), 0);
    QF_ATTR_value_t r{QF_ATTR_real, "MASS", {}};
    // The sum is 0.30000000000000004, which needs 17 significant digits to survive being written
    // as text.
    r.value.real = 0.1 + 0.2;
    EXPECT_EQ(QF_ATTR_assign(pt, r), 0);
    QF_ATTR_value_t tm{QF_ATTR_time, "APPROVED", {}};
    EXPECT_EQ(uc4583("26-Dec-2026", "10:15", tm.value.time), 0);
    EXPECT_EQ(QF_ATTR_assign(pt, tm), 0);
    QF_ATTR_value_t nl{QF_ATTR_null, "FLAG", {}};
    EXPECT_EQ(QF_ATTR_assign(pt, nl), 0);

    int di[100] = {0};
    double dr[70] = {0};
    di[0] = 11;
    // The first and last integers and the last real are set, so arrays stored short would be
    // noticed.
    di[99] = 99;
    dr[69] = 0.125;
    EXPECT_EQ(QF_DRF_set_preferences(di, dr, "RAD", "DIAM"), 0);
    int di2[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
    double dr2[5] = {0, 0, 0, 0, 2.5};
    qf5524_(di2, dr2);

    // cxy holds the component's X and Y axes, (0,1,0) and (-1,0,0), the same quarter turn as rot.
    double corigin[3] = {100, 0, 0}, cxy[6] = {0, 1, 0, -1, 0, 0};
    tag_t inst = 0;
    QF_PART_load_status_t st;
    EXPECT_EQ(QF_ASSEM_add_part_to_assembly(part, (dir + "/child").c_str(), "MODEL", "INST1",
                                            corigin, cxy, 5, &inst, &st),
              0);
    EXPECT_EQ(st.failed, 0);
    QF_PART_free_load_status(&st);

    int32_t kb = 0;
    EXPECT_EQ(VKX_make_block(0.01, 0.02, 0.03, &kb), 0);
    tag_t body = 0;
    EXPECT_EQ(QF_KV_create_obj_from_kv_tag(kb, &body), 0);
    QF_OBJ_set_name(body, "BLOCK");
    QF_OBJ_set_color(body, 100);
    EXPECT_EQ(QF_MODL_edit_face_grid_count(body, 4, 6), 0);
    QF_list_p_t faces = nullptr;
    EXPECT_EQ(QF_MODL_ask_body_faces(body, &faces), 0);
    tag_t side = 0;
    EXPECT_EQ(QF_MODL_ask_list_item(faces, 3, &side), 0);
    // side is copied out of the list before the list is deleted, and is used afterwards.
    QF_MODL_delete_list(&faces);
    EXPECT_EQ(QF_OBJ_set_name(side, "SIDE"), 0);
    EXPECT_EQ(QF_OBJ_set_color(side, 5), 0);
    // Two names in slots of 31 characters; the second starts at offset 31, and snprintf ends each
    // within its slot.
    char views[2 * 31] = {0};
    std::snprintf(views, 31, "TOP");
    std::snprintf(views + 31, 31, "FRONT");
    EXPECT_EQ(uc6460("L2", 2, views, 0, 0, 0), 0);
    EXPECT_EQ(uc6467("L2"), 0);
    // Nothing made above refers to this point, so condemning it leaves the other objects alone.
    tag_t condemned = make_point(0, 0, -1);
    EXPECT_EQ(RM_condemn_entity(condemned), 0);
    return part;
}
