// Part files: a full round trip, loaded parts, components, refused files and failed saves.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sqlite3.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cad_fixture.h"
#include "cadapi/drafting.h"
#include "cadapi/part_tables.h"
#include "cadapi/test_hooks.h"
#include "platsys/sm.h"
#include "platsys/text.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"

namespace {

// Everything the public interface tells about a part, with references written as positions
// in the part (tags differ between runs), as one text to compare.
std::string snapshot(tag_t part)
{
    std::ostringstream o;
    o.precision(17);
    std::map<tag_t, int> pos;
    int n = 0;
    for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) pos[t] = ++n;
    auto ref = [&](tag_t t) { return pos.count(t) ? pos[t] : -1; };
    int units = 0, wl = 0;
    QF_PART_ask_units(part, &units);
    QF_LAYER_ask_work_layer(&wl);
    o << "units " << units << " work " << wl << "\nlayers";
    for (int l = 1; l <= 256; ++l) {
        int s = 0;
        QF_LAYER_ask_status(l, &s);
        o << ' ' << s;
    }
    int di[100], di2[10];
    double dr[70], dr2[5];
    char rs[8], ds[8];
    QF_DRF_ask_preferences(di, dr, rs, ds);
    qf5523_(di2, dr2);
    o << "\ndrafting " << rs << '|' << ds << ' ' << di[0] << ' ' << di[99] << ' ' << dr[69] << ' '
      << di2[9] << ' ' << dr2[4];
    tag_t wcs = 0, pa = 0, bounds = 0;
    QF_CSYS_ask_wcs(&wcs);
    QF_ATTR_ask_part_attribute(&pa);
    o << "\nwcs " << ref(wcs) << " part_attr " << ref(pa) << '\n';
    for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) {
        int type = 0, sub = 0;
        QF_OBJ_ask_type_and_subtype(t, &type, &sub);
        char name[QF_MAX_NAME_LEN + 1];
        QF_OBJ_ask_name(t, name);
        QF_OBJ_disp_props_t d;
        QF_OBJ_ask_display_properties(t, &d);
        o << ref(t) << ": " << type << '/' << sub << " st " << QF_OBJ_ask_status(t) << " '" << name
          << "' L" << d.layer << " C" << d.color << " F" << d.font << " W" << d.line_width << " B"
          << d.blank_status;
        int na = 0;
        QF_ATTR_count_attributes(t, 0, &na);
        for (int i = 0; i < na; ++i) {
            QF_ATTR_value_t v;
            QF_ATTR_ask_nth(t, 0, i, &v);
            o << " [" << v.type << ' ' << v.title << '=';
            if (v.type == QF_ATTR_integer) o << v.value.integer;
            if (v.type == QF_ATTR_real) o << v.value.real;
            if (v.type == QF_ATTR_time) o << v.value.time[0] << ',' << v.value.time[1];
            if (v.type == QF_ATTR_string)
                o << v.value.string, QF_free(const_cast<char *>(v.value.string));
            QF_free(const_cast<char *>(v.title));
            o << ']';
        }
        double p[9];
        switch (type) {
            case QF_point_type:
                QF_CURVE_ask_point_data(t, p);
                o << " pt " << p[0] << ' ' << p[1] << ' ' << p[2];
                break;
            case QF_line_type: {
                QF_CURVE_line_t l;
                QF_CURVE_ask_line_data(t, &l);
                o << " line " << l.start_point[0] << ' ' << l.start_point[2] << ' '
                  << l.end_point[1];
                break;
            }
            case QF_circle_type: {
                QF_CURVE_arc_t a;
                QF_CURVE_ask_arc_data(t, &a);
                o << " arc m" << ref(a.matrix_tag) << ' ' << a.start_angle << ' ' << a.end_angle
                  << ' ' << a.arc_center[1] << ' ' << a.radius;
                break;
            }
            case QF_conic_type: {
                QF_CURVE_conic_t c;
                QF_CURVE_ask_conic_data(t, &c);
                o << " conic m" << ref(c.matrix_tag) << ' ' << c.conic_type << ' '
                  << c.rotation_angle << ' ' << c.start_param << ' ' << c.end_param << ' '
                  << c.center[0] << ' ' << c.k1 << ' ' << c.k2;
                break;
            }
            case QF_spline_type: {
                QF_CURVE_spline_t s;
                QF_CURVE_ask_spline_data(t, &s);
                o << " spline " << s.num_poles << ' ' << s.order << ' ' << s.is_rational << ' '
                  << s.start_param << ' ' << s.end_param << " k";
                for (int i = 0; i < s.num_poles + s.order; ++i) o << ' ' << s.knots[i];
                o << " p";
                for (int i = 0; i < s.num_poles; ++i)
                    o << ' ' << s.poles[i][0] << ',' << s.poles[i][1] << ',' << s.poles[i][3];
                QF_free(s.knots);
                QF_free(s.poles);
                break;
            }
            case QF_matrix_type:
                QF_CSYS_ask_matrix_values(t, p);
                o << " mx";
                for (int i = 0; i < 9; ++i) o << ' ' << p[i];
                break;
            case QF_coordinate_system_type: {
                tag_t m = 0;
                QF_CSYS_ask_csys_info(t, &m, p);
                o << " csys m" << ref(m) << ' ' << p[0] << ' ' << p[1] << ' ' << p[2];
                break;
            }
            case QF_units_type:
                QF_DISP_ask_model_bounds(t, p);
                o << " bounds " << p[0] << ' ' << p[5];
                break;
            case QF_group_type: {
                tag_t *m = nullptr;
                int k = 0;
                QF_GROUP_ask_group_data(t, &m, &k);
                o << " group";
                for (int i = 0; i < k; ++i) o << ' ' << ref(m[i]);
                QF_free(m);
                break;
            }
            case QF_reference_set_type: {
                char rn[QF_MAX_NAME_LEN + 1];
                double org[3], mx[9];
                tag_t *m = nullptr;
                int k = 0;
                QF_ASSEM_ask_ref_set_data(t, rn, org, mx, &k, &m);
                o << " refset " << rn << ' ' << org[0] << ' ' << mx[4];
                for (int i = 0; i < k; ++i) o << ' ' << ref(m[i]);
                QF_free(m);
                break;
            }
            case QF_layer_category_type: {
                char cn[QF_MAX_NAME_LEN + 1], cd[QF_MAX_NAME_LEN + 1];
                logical mask[256];
                QF_LAYER_ask_category_info(t, cn, cd, mask);
                o << " category " << cd;
                for (int l = 0; l < 256; ++l)
                    if (mask[l]) o << ' ' << l + 1;
                break;
            }
            case QF_component_type: {
                char f[QF_MAX_FSPEC_LEN + 1], r[QF_MAX_NAME_LEN + 1], in[QF_MAX_NAME_LEN + 1];
                double org[3], mx[9], tr[4][4];
                QF_ASSEM_ask_component_data(t, f, r, in, org, mx, tr);
                std::string leaf = f;
                leaf = leaf.substr(leaf.find_last_of('/') + 1);
                o << " comp " << leaf << ' ' << r << ' ' << in << ' ' << org[0] << ' ' << mx[1]
                  << " inst " << ref(QF_ASSEM_ask_inst_of_part_occ(t)) << " loaded "
                  << (QF_ASSEM_ask_prototype_of_occ(t) != 0);
                break;
            }
            case QF_solid_type:
                if (sub == QF_solid_body_subtype) {
                    int bt = 0, f = 0, e = 0, v = 0, solid = 0, gu = 0, gv = 0;
                    double vol = 0, area = 0, c[3];
                    QF_MODL_ask_body_type(t, &bt);
                    VKX_body_counts(QF_KV_ask_kv_tag_of_object(t), &f, &e, &v, &solid);
                    VKX_body_mass_props(QF_KV_ask_kv_tag_of_object(t), &vol, &area, c);
                    QF_MODL_ask_face_grid_count(t, &gu, &gv);
                    o << " body " << bt << ' ' << f << ' ' << e << ' ' << v << ' ' << vol << ' '
                      << area << ' ' << c[2] << " grid " << gu << 'x' << gv;
                }
                break;
            default: break;
        }
        logical can = 0;
        tag_t m = 0;
        QF_OBJ_can_type_have_matrix(type, &can);
        if (can && QF_CSYS_ask_matrix_of_object(t, &m) == 0) o << " matrix " << ref(m);
        o << '\n';
    }
    (void)bounds;
    return o.str();
}

} // namespace

class PartFiles : public CadTest {
protected:
    tag_t build_part(const std::string &leaf) { return build_full_part(dir_, leaf); }
};

TEST_F(PartFiles, EverythingSurvivesSaveCloseAndOpen)
{
    tag_t part = build_part("full");
    std::string before = snapshot(part);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    ASSERT_EQ(QF_PART_ask_num_parts(), 0);

    tag_t again = 0;
    QF_PART_load_status_t st;
    ASSERT_EQ(QF_PART_open(path("full.prt").c_str(), &again, &st), 0);
    EXPECT_NE(again, part);
    ASSERT_EQ(st.n_parts, 1); // the child came back from the part's directory
    EXPECT_EQ(st.statuses[0], QF_LOAD_OK);
    EXPECT_EQ(st.failed, 0);
    QF_PART_free_load_status(&st);
    std::string after = snapshot(again);
    EXPECT_EQ(before, after);

    // A few values checked outright, so that the snapshot itself cannot hide a loss.
    EXPECT_NE(after.find(std::string(200, 'v')), std::string::npos);
    EXPECT_NE(after.find("'POINT_A' L17 C36 F3 W2 B1"), std::string::npos);
    EXPECT_NE(after.find("[3 APPROVED="), std::string::npos);
    EXPECT_NE(after.find("body 5601 6 12 8 6.00000000000000"), std::string::npos) << after;
    EXPECT_NE(after.find("grid 4x6"), std::string::npos);
    EXPECT_NE(after.find("comp child.prt MODEL INST1 100"), std::string::npos);
    EXPECT_NE(after.find("loaded 1"), std::string::npos);
    EXPECT_NE(after.find("drafting RAD|DIAM 11 99 0.125 5 2.5"), std::string::npos);
    int s = 0;
    ASSERT_EQ(QF_LAYER_ask_status(5, &s), 0);
    EXPECT_EQ(s, QF_LAYER_HIDDEN);
    // Nothing else was left in the directory: no temporary files.
    EXPECT_EQ(files(), (std::vector<std::string>{"child.prt", "full.prt"}));
}

// Opening a loaded part by any spelling of its name gives the loaded part with its unsaved
// changes; the component-part road relies on this for parts not yet written.
TEST_F(PartFiles, OpeningALoadedPartGivesTheLoadedOne)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("loaded").c_str(), QF_PART_METRIC, &part), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    tag_t pt = make_point(3, 3, 3); // not saved
    std::string back = dir_;
    back[back.find('/', 1)] = '\\';
    for (const std::string &name : {path("loaded.prt"), path("loaded"),
                                    dir_ + "/./sub/../loaded.PRT", back + "/loaded.prt"}) {
        SCOPED_TRACE(name);
        tag_t t = 0;
        if (name.find(".PRT") != std::string::npos) {
            // The extension test ignores case, but the name opened is the name given.
            EXPECT_EQ(QF_PART_open(name.c_str(), &t, nullptr), QF_ERR_FILE_NOT_FOUND);
            continue;
        }
        ASSERT_EQ(QF_PART_open(name.c_str(), &t, nullptr), 0);
        EXPECT_EQ(t, part);
        EXPECT_EQ(QF_OBJ_ask_status(pt), QF_OBJ_ALIVE);
    }
    EXPECT_EQ(QF_PART_ask_num_parts(), 1);
    EXPECT_EQ(QF_PART_ask_part_tag("loaded"), part);
    EXPECT_EQ(QF_PART_is_loaded(path("loaded.prt").c_str()), 1);
    // A part made empty for a component is found before it has a file.
    tag_t inst = 0;
    double o[3] = {0, 0, 0}, xy[6] = {1, 0, 0, 0, 1, 0};
    ASSERT_EQ(QF_ASSEM_create_component_part(part, path("empty").c_str(), "", "E1", QF_PART_ENGLISH,
                                             -1, o, xy, 0, nullptr, &inst),
              0);
    EXPECT_EQ(QF_ASSEM_ask_work_part(), part);
    tag_t e = 0;
    ASSERT_EQ(QF_PART_open(path("empty").c_str(), &e, nullptr), 0);
    int units = 0;
    ASSERT_EQ(QF_PART_ask_units(e, &units), 0);
    EXPECT_EQ(units, QF_PART_ENGLISH);
    EXPECT_EQ(QF_ASSEM_ask_work_part(), e);
    // Saving under the name of another loaded part is refused.
    EXPECT_EQ(QF_PART_save_as(path("loaded").c_str()), QF_ERR_NAME_IN_USE);
}

TEST_F(PartFiles, MissingComponentIsReportedAndTheParentStillOpens)
{
    tag_t child = 0, part = 0;
    ASSERT_EQ(QF_PART_new(path("gone").c_str(), QF_PART_METRIC, &child), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_new(path("asm").c_str(), QF_PART_METRIC, &part), 0);
    double o[3] = {1, 2, 3}, xy[6] = {1, 0, 0, 0, 1, 0};
    tag_t inst = 0;
    ASSERT_EQ(QF_ASSEM_add_part_to_assembly(part, "gone", "", "G1", o, xy, -1, &inst, nullptr), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    ASSERT_EQ(std::remove(path("gone.prt").c_str()), 0);

    QF_PART_load_status_t st;
    tag_t again = 0;
    ASSERT_EQ(QF_PART_open(path("asm").c_str(), &again, &st), 0);
    ASSERT_EQ(st.n_parts, 1);
    EXPECT_EQ(st.failed, 1);
    EXPECT_STREQ(st.file_names[0], "gone.prt");
    EXPECT_EQ(st.statuses[0], QF_ERR_FILE_NOT_FOUND);
    QF_PART_free_load_status(&st);
    tag_t occ = 0;
    ASSERT_EQ(QF_OBJ_cycle_objs_in_part(again, QF_component_type, &occ), 0);
    ASSERT_NE(occ, 0);
    EXPECT_EQ(QF_ASSEM_ask_prototype_of_occ(occ), 0);
    char file[QF_MAX_FSPEC_LEN + 1];
    ASSERT_EQ(QF_ASSEM_ask_component_data(occ, file, nullptr, nullptr, nullptr, nullptr, nullptr),
              0);
    EXPECT_STREQ(file, "gone.prt");
    // The search directories find a child moved elsewhere.
    std::filesystem::create_directory(path("lib"));
    tag_t moved = 0;
    ASSERT_EQ(QF_PART_new(path("lib/gone").c_str(), QF_PART_METRIC, &moved), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    std::string lib = path("lib");
    char *dirs[1] = {lib.data()};
    ASSERT_EQ(QF_ASSEM_set_search_directories(1, dirs, nullptr), 0);
    ASSERT_EQ(QF_PART_open(path("asm").c_str(), &again, &st), 0);
    EXPECT_EQ(st.failed, 0);
    QF_PART_free_load_status(&st);
}

// Files that are missing, foreign, newer or damaged are refused with their code and load
// nothing; none of them may crash the reader.
TEST_F(PartFiles, RefusedFilesGiveTheirCodeAndLoadNothing)
{
    tag_t part = build_part("good");
    (void)part;
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    std::string good = zqtest::read_file(path("good.prt"));
    ASSERT_GT(good.size(), 4096u);

    auto edit = [&](const std::string &leaf, const char *sql) {
        spit(path(leaf), good);
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path(leaf).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    };
    spit(path("empty.prt"), "");
    spit(path("text.prt"), "ISO-10303-21;\nHEADER;\n");
    spit(path("half.prt"), good.substr(0, good.size() / 2));
    std::string scrambled = good;
    for (size_t i = 1024; i < scrambled.size(); i += 7)
        scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5a);
    spit(path("scrambled.prt"), scrambled);
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path("other.prt").c_str(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    edit("newer.prt", "UPDATE part_info SET value='999' WHERE key='schema_version'");
    edit("dangling.prt", "DELETE FROM object WHERE type=55");
    edit("nopayload.prt", "DELETE FROM point");
    edit("badblob.prt", "UPDATE spline SET knots=x'00'");
    edit("badbody.prt", "UPDATE body SET kernel=x'0102030405'");
    edit("badlayer.prt", "UPDATE object SET layer=999 WHERE type=2");
    edit("wrongtype.prt", "UPDATE member SET member=(SELECT id FROM object WHERE type=11)+1000");
    edit("badcolour.prt", "UPDATE object SET color=9999 WHERE type=2");
    edit("badfont.prt", "UPDATE object SET font=0 WHERE type=3");
    edit("badconic.prt", "UPDATE conic SET kind=9");
    edit("badarc.prt", "UPDATE arc SET radius=-1");
    edit("nanpoint.prt", "UPDATE point SET x=(SELECT 1e308*10)");
    edit("skewmatrix.prt", "UPDATE matrix SET xy=0.5");
    edit("baddrafting.prt", "UPDATE drafting SET value=1e300 WHERE grp=1 AND idx=1");
    edit("badcomplayer.prt", "UPDATE component SET layer=0");
    std::filesystem::create_directory(path("adir.prt"));

    struct Case {
        const char *leaf;
        int code;
    };
    const Case cases[] = {
        {"missing.prt", QF_ERR_FILE_NOT_FOUND},    {"nodir/x.prt", QF_ERR_FILE_NOT_FOUND},
        {"empty.prt", QF_ERR_NOT_A_PART_FILE},     {"text.prt", QF_ERR_NOT_A_PART_FILE},
        {"other.prt", QF_ERR_NOT_A_PART_FILE},     {"adir.prt", QF_ERR_NOT_A_PART_FILE},
        {"newer.prt", QF_ERR_PART_TOO_NEW},        {"half.prt", QF_ERR_PART_DAMAGED},
        {"scrambled.prt", QF_ERR_PART_DAMAGED},    {"dangling.prt", QF_ERR_PART_DAMAGED},
        {"nopayload.prt", QF_ERR_PART_DAMAGED},    {"badblob.prt", QF_ERR_PART_DAMAGED},
        {"badbody.prt", QF_ERR_PART_DAMAGED},      {"badlayer.prt", QF_ERR_PART_DAMAGED},
        {"wrongtype.prt", QF_ERR_PART_DAMAGED},    {"badcolour.prt", QF_ERR_PART_DAMAGED},
        {"badfont.prt", QF_ERR_PART_DAMAGED},      {"badconic.prt", QF_ERR_PART_DAMAGED},
        {"badarc.prt", QF_ERR_PART_DAMAGED},       {"nanpoint.prt", QF_ERR_PART_DAMAGED},
        {"skewmatrix.prt", QF_ERR_PART_DAMAGED},   {"baddrafting.prt", QF_ERR_PART_DAMAGED},
        {"badcomplayer.prt", QF_ERR_PART_DAMAGED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.leaf);
        tag_t t = 77;
        QF_PART_load_status_t st;
        EXPECT_EQ(QF_PART_open(path(c.leaf).c_str(), &t, &st), c.code);
        EXPECT_EQ(t, 0);
        EXPECT_EQ(QF_PART_ask_num_parts(), 0);
        EXPECT_EQ(QF_ASSEM_ask_work_part(), 0);
        char text[QF_FAIL_MESSAGE_SIZE];
        EXPECT_EQ(QF_get_fail_message(c.code, text), 0);
    }
    // The good file still opens.
    tag_t t = 0;
    EXPECT_EQ(QF_PART_open(path("good.prt").c_str(), &t, nullptr), 0);
    // A file from before parts had a units object opens and gets one.
    edit("nounits.prt", "DELETE FROM object WHERE type=53 AND subtype=20");
    ASSERT_EQ(QF_PART_open(path("nounits.prt").c_str(), &t, nullptr), 0);
    int n_units = 0;
    for (tag_t o = QF_OBJ_cycle_all(t, 0); o; o = QF_OBJ_cycle_all(t, o))
        n_units += es0001_(&o) == 53 && es0002_(&o) == 20;
    EXPECT_EQ(n_units, 1);
}

// Every column of every table of a good file set to values of the wrong kind or out of range,
// and bytes of the file flipped at random: each open either loads or gives a file code, and a
// refused one loads nothing.
// Item sets (type 7) keep their kind and items; files of schema version 1, which have no item
// sets, still open.
TEST_F(PartFiles, ItemSetsSurviveAndVersionOneFilesStillOpen)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("items").c_str(), QF_PART_METRIC, &part), 0);
    int kind = 4;
    tag_t set = 0;
    ASSERT_EQ(es0700_(&kind, &set), 0);
    double c = 5, a[2] = {1, 2}, b[2] = {3, 4};
    ASSERT_EQ(es0701_(&set, &c, a, b), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    std::string saved = zqtest::read_file(path("items.prt"));
    ASSERT_EQ(QF_PART_close_all(), 0);
    tag_t again = 0;
    ASSERT_EQ(QF_PART_open(path("items").c_str(), &again, nullptr), 0);
    tag_t found = 0;
    ASSERT_EQ(QF_OBJ_cycle_objs_in_part(again, QF_item_set_type, &found), 0);
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(found, &type, &subtype);
    EXPECT_EQ(subtype, 4);
    int n = 0;
    double *items = nullptr;
    ASSERT_EQ(es0702_(&found, &n, &items), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(items[0], 5);
    EXPECT_EQ(items[4], 4);
    QF_free(items);
    ASSERT_EQ(QF_PART_close_all(), 0);
    // The same file as the first schema wrote it, without item sets.
    spit(path("old.prt"), saved);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path("old.prt").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "DELETE FROM object WHERE type=7; DROP TABLE item_set; "
                           "UPDATE part_info SET value='1' WHERE key='schema_version'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(QF_PART_open(path("old").c_str(), &again, nullptr), 0);
    // An item set whose items are not whole is damage.
    spit(path("cut.prt"), saved);
    ASSERT_EQ(sqlite3_open(path("cut.prt").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE item_set SET items=x'0000000000000000'", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(QF_PART_open(path("cut").c_str(), &again, nullptr), QF_ERR_PART_DAMAGED);
}

TEST_F(PartFiles, DatumsSurviveAndVersionThreeFilesStillOpen)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("datums").c_str(), QF_PART_METRIC, &part), 0);
    const double a[3] = {1, 2, 3}, b[3] = {1, 2, 8}, c[3] = {4, 2, 3}, n[3] = {0, 0, 2};
    tag_t axis = 0, dplane = 0, plane = 0;
    ASSERT_EQ(QF_MODL_create_fixed_daxis(a, b, &axis), 0);
    ASSERT_EQ(QF_MODL_create_fixed_dplane(a, n, &dplane), 0);
    qf5374_(a, c, b, &plane);
    ASSERT_NE(plane, 0);
    tag_t none = 0;
    qf5374_(a, b, b, &none); // two points coincide: no plane
    EXPECT_EQ(none, 0);
    EXPECT_NE(QF_MODL_create_fixed_daxis(a, a, &none), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    std::string saved = zqtest::read_file(path("datums.prt"));
    ASSERT_EQ(QF_PART_close_all(), 0);
    tag_t again = 0;
    ASSERT_EQ(QF_PART_open(path("datums").c_str(), &again, nullptr), 0);
    struct Want {
        int type;
        double origin[3], direction[3];
    } wants[] = {{QF_datum_axis_type, {1, 2, 3}, {1, 2, 8}},
                 {QF_datum_plane_type, {1, 2, 3}, {0, 0, 1}},
                 {QF_plane_type, {1, 2, 3}, {0, -1, 0}}}; // (3, 0, 0) x (0, 0, 5)
    for (const Want &w : wants) {
        tag_t found = 0;
        ASSERT_EQ(QF_OBJ_cycle_objs_in_part(again, w.type, &found), 0);
        ASSERT_NE(found, 0) << w.type;
        double o[3], d[3], m[9];
        ASSERT_EQ(QF_MODL_ask_datum(found, o, d, m), 0);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(o[i], w.origin[i], 1e-12) << w.type;
            EXPECT_NEAR(d[i], w.direction[i], 1e-12) << w.type;
        }
        if (w.type != QF_datum_axis_type) {
            for (int i = 0; i < 3; i++) EXPECT_NEAR(m[6 + i], w.direction[i], 1e-12);
        }
    }
    ASSERT_EQ(QF_PART_close_all(), 0);
    // The same file as the third schema wrote it, without datums.
    spit(path("v3.prt"), saved);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path("v3.prt").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "DELETE FROM object WHERE type IN (46, 196, 197); DROP TABLE datum; "
                           "UPDATE part_info SET value='3' WHERE key='schema_version'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(QF_PART_open(path("v3").c_str(), &again, nullptr), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    // A datum without its row is damage.
    spit(path("nodatum.prt"), saved);
    ASSERT_EQ(sqlite3_open(path("nodatum.prt").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM datum", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    EXPECT_EQ(QF_PART_open(path("nodatum").c_str(), &again, nullptr), QF_ERR_PART_DAMAGED);
}

TEST_F(PartFiles, MutatedFilesNeverCrashTheReader)
{
    build_part("good");
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    const std::string good = zqtest::read_file(path("good.prt"));
    std::vector<std::pair<std::string, std::string>> columns;
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path("good.prt").c_str(), &db), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(
                      db,
                      "SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                      "WHERE m.type = 'table'",
                      -1, &st, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW)
            columns.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)),
                                 reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    ASSERT_GT(columns.size(), 100u);
    auto check_open = [&](const std::string &what) {
        SCOPED_TRACE(what);
        tag_t t = 0;
        int rc = QF_PART_open(path("m.prt").c_str(), &t, nullptr);
        EXPECT_TRUE(rc == 0 || rc == QF_ERR_NOT_A_PART_FILE || rc == QF_ERR_PART_DAMAGED ||
                    rc == QF_ERR_PART_TOO_NEW)
            << rc;
        if (rc) {
            EXPECT_EQ(t, 0);
            EXPECT_EQ(QF_PART_ask_num_parts(), 0);
        }
        QF_PART_close_all();
        return rc;
    };
    int loaded_after_edit = 0;
    for (const auto &[table, column] : columns) {
        for (const char *value : {"NULL", "-1", "1e308", "'text'", "x'00'", "2147483648"}) {
            spit(path("m.prt"), good);
            sqlite3 *db = nullptr;
            ASSERT_EQ(sqlite3_open(path("m.prt").c_str(), &db), SQLITE_OK);
            std::string sql = "UPDATE " + table + " SET " + column + " = " + value;
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); // constraints may refuse some
            sqlite3_close(db);
            if (check_open(sql) == 0) ++loaded_after_edit;
        }
    }
    // Values a part may hold (a real set to -1, a name to 'text') still load.
    EXPECT_GT(loaded_after_edit, 0);
    unsigned seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 150; ++round) {
        std::string bytes = good;
        int flips = 1 + static_cast<int>(next() % 8);
        for (int k = 0; k < flips; ++k)
            bytes[100 + next() % (bytes.size() - 100)] ^= static_cast<char>(1 + next() % 255);
        spit(path("m.prt"), bytes);
        check_open("round " + std::to_string(round));
    }
}

// The temporary file of a save that was killed is removed by the next save of that part; one
// of a process that still runs, and files merely named alike, are left alone.
TEST_F(PartFiles, NextSaveRemovesTheTemporaryOfAKilledSave)
{
    build_part("killed");
    ASSERT_EQ(QF_PART_save(), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0); // a process id that no longer runs
    std::string dead = ".killed.prt." + std::to_string(child) + ".1.tmp";
    std::string alive = ".killed.prt." + std::to_string(getppid()) + ".1.tmp";
    for (const std::string &f :
         {dead, alive, std::string(".other.prt.") + std::to_string(child) + ".1.tmp",
          std::string(".killed.prt.") + std::to_string(child) + ".x.tmp"})
        std::ofstream(path(f)) << "half";
    ASSERT_EQ(QF_PART_save(), 0);
    EXPECT_FALSE(std::filesystem::exists(path(dead)));
    EXPECT_TRUE(std::filesystem::exists(path(alive)));
    EXPECT_TRUE(std::filesystem::exists(path(".other.prt." + std::to_string(child) + ".1.tmp")));
    EXPECT_TRUE(std::filesystem::exists(path(".killed.prt." + std::to_string(child) + ".x.tmp")));
}

// A save that fails, at any point, leaves the earlier file byte for byte and no stray file.
TEST_F(PartFiles, FailedSaveLeavesTheEarlierFile)
{
    tag_t part = build_part("keep");
    (void)part;
    ASSERT_EQ(QF_PART_save(), 0);
    std::string earlier = zqtest::read_file(path("keep.prt"));
    std::vector<std::string> listing = files();

    make_point(9, 9, 9);
    ASSERT_EQ(VKX_fault_set("VKX_body_save", 1, VK_ERR_GENERAL, 0), 0);
    EXPECT_EQ(QF_PART_save(), QF_ERR_WRITE_FAILED);
    VKX_fault_clear();
    EXPECT_EQ(zqtest::read_file(path("keep.prt")), earlier);
    EXPECT_EQ(files(), listing);

    // A directory that does not exist.
    EXPECT_EQ(QF_PART_save_as(path("no/such/dir/keep").c_str()), QF_ERR_WRITE_FAILED);
    // A name that is a directory: the rename cannot replace it.
    std::filesystem::create_directory(path("taken.prt"));
    EXPECT_EQ(QF_PART_save_as(path("taken").c_str()), QF_ERR_WRITE_FAILED);
    EXPECT_TRUE(std::filesystem::is_directory(path("taken.prt")));
    EXPECT_EQ(zqtest::read_file(path("keep.prt")), earlier);
    listing.push_back("taken.prt");
    std::sort(listing.begin(), listing.end());
    EXPECT_EQ(files(), listing);
    // The part keeps its name after a failed save_as, and a good save replaces the file.
    char name[QF_MAX_FSPEC_LEN + 1];
    ASSERT_EQ(QF_PART_ask_part_name(QF_ASSEM_ask_work_part(), name), 0);
    EXPECT_EQ(std::string(name), path("keep.prt"));
    ASSERT_EQ(QF_PART_save(), 0);
    EXPECT_NE(zqtest::read_file(path("keep.prt")), earlier);
}

// Names and colours put on the faces and edges of a body come back on the same faces.
TEST_F(PartFiles, FaceAndEdgeObjectsKeepTheirNames)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("faces").c_str(), QF_PART_METRIC, &part), 0);
    int32_t kb = 0;
    tag_t body = make_block_body(0.01, 0.02, 0.03, &kb);
    tag_t again = 0;
    ASSERT_EQ(QF_KV_create_obj_from_kv_tag(kb, &again), 0);
    EXPECT_EQ(again, body); // one object per kernel body
    EXPECT_EQ(QF_KV_create_obj_from_kv_tag(0, &again), QF_ERR_KERNEL);
    QF_list_p_t faces = nullptr, edges = nullptr;
    ASSERT_EQ(QF_MODL_ask_body_faces(body, &faces), 0);
    ASSERT_EQ(QF_MODL_ask_body_edges(body, &edges), 0);
    int nf = 0, ne = 0;
    QF_MODL_ask_list_count(faces, &nf);
    QF_MODL_ask_list_count(edges, &ne);
    ASSERT_EQ(nf, 6);
    ASSERT_EQ(ne, 12);
    std::vector<std::string> names;
    for (int i = 0; i < nf; ++i) {
        tag_t f = 0;
        ASSERT_EQ(QF_MODL_ask_list_item(faces, i, &f), 0);
        int type = 0, sub = 0;
        QF_OBJ_ask_type_and_subtype(f, &type, &sub);
        EXPECT_EQ(type, QF_solid_type);
        EXPECT_EQ(sub, QF_solid_face_subtype);
        EXPECT_NE(QF_KV_ask_kv_tag_of_object(f), 0);
        names.push_back("F" + std::to_string(i));
        ASSERT_EQ(QF_OBJ_set_name(f, names.back().c_str()), 0);
        ASSERT_EQ(QF_OBJ_set_color(f, 10 + i), 0);
    }
    tag_t e0 = 0;
    ASSERT_EQ(QF_MODL_ask_list_item(edges, 0, &e0), 0);
    ASSERT_EQ(QF_OBJ_set_name(e0, "EDGE0"), 0);
    tag_t none = 0;
    EXPECT_EQ(QF_MODL_ask_list_item(faces, 6, &none), QF_ERR_BAD_LIST);
    QF_MODL_delete_list(&faces);
    QF_MODL_delete_list(&edges);
    // Asking again gives the same objects.
    ASSERT_EQ(QF_MODL_ask_body_faces(body, &faces), 0);
    tag_t f0 = 0;
    QF_MODL_ask_list_item(faces, 0, &f0);
    char name[QF_MAX_NAME_LEN + 1];
    QF_OBJ_ask_name(f0, name);
    EXPECT_STREQ(name, "F0");
    QF_MODL_delete_list(&faces);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);

    tag_t p2 = 0;
    ASSERT_EQ(QF_PART_open(path("faces").c_str(), &p2, nullptr), 0);
    // The first solid object of the part is the body itself, its faces and edges follow.
    tag_t b2 = 0;
    ASSERT_EQ(QF_OBJ_cycle_objs_in_part(p2, QF_solid_type, &b2), 0);
    int type = 0, sub = -1;
    QF_OBJ_ask_type_and_subtype(b2, &type, &sub);
    ASSERT_EQ(sub, QF_solid_body_subtype);
    // A kernel face finds its named object at once, before the body's faces are asked.
    {
        int nk = 0;
        VK_tag_t *kf = nullptr;
        ASSERT_EQ(VK_BODY_ask_faces(QF_KV_ask_kv_tag_of_object(b2), &nk, &kf), 0);
        ASSERT_EQ(nk, 6);
        tag_t fo = 0;
        ASSERT_EQ(QF_KV_ask_object_of_kv_tag(kf[2], &fo), 0);
        VK_MEMORY_free(kf);
        QF_OBJ_ask_name(fo, name);
        EXPECT_STREQ(name, "F2");
        tag_t bo = 0;
        ASSERT_EQ(QF_KV_ask_object_of_kv_tag(QF_KV_ask_kv_tag_of_object(b2), &bo), 0);
        EXPECT_EQ(bo, b2);
    }
    ASSERT_EQ(QF_MODL_ask_body_faces(b2, &faces), 0);
    QF_MODL_ask_list_count(faces, &nf);
    ASSERT_EQ(nf, 6);
    for (int i = 0; i < nf; ++i) {
        tag_t f = 0;
        QF_MODL_ask_list_item(faces, i, &f);
        QF_OBJ_ask_name(f, name);
        EXPECT_EQ(name, names[i]);
        QF_OBJ_disp_props_t d;
        QF_OBJ_ask_display_properties(f, &d);
        EXPECT_EQ(d.color, 10 + i);
        EXPECT_NE(QF_KV_ask_kv_tag_of_object(f), 0);
    }
    QF_MODL_delete_list(&faces);
    ASSERT_EQ(QF_MODL_ask_body_edges(b2, &edges), 0);
    QF_MODL_ask_list_item(edges, 0, &e0);
    QF_OBJ_ask_name(e0, name);
    EXPECT_STREQ(name, "EDGE0");
    QF_MODL_delete_list(&edges);
    // Deleting the body takes its face and edge objects with it.
    ASSERT_EQ(QF_OBJ_delete_object(b2), 0);
    EXPECT_EQ(QF_OBJ_ask_status(e0), QF_OBJ_DELETED);
}

TEST_F(PartFiles, CloseRefusesModifiedPartsUnlessAsked)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("m").c_str(), QF_PART_METRIC, &part), 0);
    EXPECT_EQ(QF_PART_close(part, 0, 0), QF_ERR_PART_MODIFIED);
    ASSERT_EQ(QF_PART_save(), 0);
    EXPECT_EQ(QF_PART_close(part, 0, 0), 0);
    EXPECT_EQ(QF_PART_close(part, 0, 1), QF_ERR_BAD_TAG);
}

TEST_F(PartFiles, SeedPartsOfTheTranslatorHome)
{
    const std::string home = std::string(ZQ_BINARY_DIR) + "/home/";
    struct Case {
        const char *leaf;
        int units;
    };
    for (const Case &c :
         {Case{"nullqv20_mm.prt", QF_PART_METRIC}, Case{"nullqv20_in.prt", QF_PART_ENGLISH}}) {
        SCOPED_TRACE(c.leaf);
        tag_t t = 0;
        ASSERT_EQ(QF_PART_open((home + c.leaf).c_str(), &t, nullptr), 0);
        int units = 0;
        ASSERT_EQ(QF_PART_ask_units(t, &units), 0);
        EXPECT_EQ(units, c.units);
        // A new part starts from the seed: saved under the output name, the seed stays.
        std::string seed = zqtest::read_file(home + c.leaf);
        make_point(1, 2, 3);
        ASSERT_EQ(QF_PART_save_as(path(std::string("out_") + c.leaf).c_str()), 0);
        EXPECT_EQ(zqtest::read_file(home + c.leaf), seed);
        EXPECT_EQ(QF_PART_ask_part_tag((home + c.leaf).c_str()), 0);
    }
}

// A file opened again is read as it is then, whatever happened to it since the last open:
// replaced by another part file, rewritten in place with bytes of the same size, damaged,
// removed, or restored; each refused file gives its code.
TEST_F(PartFiles, OpeningAFileAgainReadsWhatItHoldsNow)
{
    // Two parts of the same shape and size that differ in one point.
    std::map<std::string, std::string> bytes, snap;
    for (const char *leaf : {"a", "b"}) {
        tag_t part = 0;
        ASSERT_EQ(QF_PART_new(path(leaf).c_str(), QF_PART_METRIC, &part), 0);
        make_point(leaf[0] == 'a' ? 1 : 2, 2, 3);
        ASSERT_EQ(QF_PART_save(), 0);
        ASSERT_EQ(QF_PART_close_all(), 0);
        bytes[leaf] = zqtest::read_file(path(std::string(leaf) + ".prt"));
        tag_t t = 0;
        ASSERT_EQ(QF_PART_open(path(leaf).c_str(), &t, nullptr), 0);
        snap[leaf] = snapshot(t);
        ASSERT_EQ(QF_PART_close_all(), 0);
    }
    ASSERT_EQ(bytes["a"].size(), bytes["b"].size());
    ASSERT_NE(snap["a"], snap["b"]);

    const std::string seed = path("seed.prt");
    auto in_place = [&](const std::string &b) {
        std::ofstream f(seed, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc);
        f << b;
    };
    auto replaced = [&](const std::string &b) {
        spit(path("next.prt"), b);
        ASSERT_EQ(std::rename(path("next.prt").c_str(), seed.c_str()), 0);
    };
    struct Step {
        const char *what;
        std::function<void()> change;
        int code;
        const char *holds; // the part it must read as, for a file that opens
    };
    const Step steps[] = {
        {"first open", [&] { spit(seed, bytes["a"]); }, 0, "a"},
        {"unchanged", [] {}, 0, "a"},
        {"replaced by another part", [&] { replaced(bytes["b"]); }, 0, "b"},
        {"rewritten in place", [&] { in_place(bytes["a"]); }, 0, "a"},
        {"rewritten in place again", [&] { in_place(bytes["b"]); }, 0, "b"},
        {"damaged in place", [&] { in_place(bytes["a"].substr(0, bytes["a"].size() / 2)); },
         QF_ERR_PART_DAMAGED, nullptr},
        {"restored", [&] { in_place(bytes["a"]); }, 0, "a"},
        {"not a database", [&] { in_place(std::string(bytes["a"].size(), 'x')); },
         QF_ERR_NOT_A_PART_FILE, nullptr},
        {"removed", [&] { std::remove(seed.c_str()); }, QF_ERR_FILE_NOT_FOUND, nullptr},
        {"made again", [&] { replaced(bytes["b"]); }, 0, "b"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        // Four times: a file opened again as it was is read through the connection kept for
        // it, and from its fourth open on from the rows its third open kept.
        for (int pass = 0; pass < 4; ++pass) {
            tag_t t = 0;
            ASSERT_EQ(QF_PART_open(seed.c_str(), &t, nullptr), s.code) << "open " << pass + 1;
            if (s.holds) {
                ASSERT_NE(t, 0);
                EXPECT_EQ(snapshot(t), snap[s.holds]) << "open " << pass + 1;
            }
            ASSERT_EQ(QF_PART_close_all(), 0);
        }
    }
}

// Every save of a run writes a whole, sound database holding that part's rows alone: what an
// earlier save wrote never carries over into the next file.
TEST_F(PartFiles, EachSaveOfARunHoldsOnlyItsOwnRows)
{
    struct Case {
        const char *leaf;
        std::vector<double> xs; // x of each point made in the part
    };
    const std::vector<Case> cases = {{"one", {1}}, {"two", {4, 7}}, {"three", {}}};
    for (const Case &c : cases) {
        tag_t part = 0;
        ASSERT_EQ(QF_PART_new(path(c.leaf).c_str(), QF_PART_METRIC, &part), 0);
        for (double x : c.xs) make_point(x, 2, 3);
        ASSERT_EQ(QF_PART_save(), 0);
    }
    // The first part again, saved after the others.
    ASSERT_EQ(QF_PART_close_all(), 0);
    tag_t again = 0;
    ASSERT_EQ(QF_PART_open(path("one").c_str(), &again, nullptr), 0);
    make_point(5, 2, 3);
    ASSERT_EQ(QF_PART_save(), 0);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"one", "1;5;"}, {"two", "4;7;"}, {"three", ""}};
    for (const auto &[leaf, xs] : expected) {
        SCOPED_TRACE(leaf);
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(path(leaf + ".prt").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        std::string got;
        auto add = [](void *out, int n, char **v, char **) {
            for (int i = 0; i < n; ++i) *static_cast<std::string *>(out) += std::string(v[i]) + ";";
            return 0;
        };
        got.clear();
        sqlite3_exec(db, "PRAGMA integrity_check", add, &got, nullptr);
        EXPECT_EQ(got, "ok;");
        got.clear();
        sqlite3_exec(db, "PRAGMA page_size", add, &got, nullptr);
        EXPECT_EQ(got, "1024;");
        got.clear();
        sqlite3_exec(db, "SELECT CAST(x AS INTEGER) FROM point ORDER BY object", add, &got,
                     nullptr);
        EXPECT_EQ(got, xs);
        got.clear();
        sqlite3_exec(db, "SELECT count(*) FROM part_info WHERE key='format'", add, &got, nullptr);
        EXPECT_EQ(got, "1;");
        sqlite3_close(db);
    }
}

// A part saved under a new name is a new part file: created then, while saving under its own
// name keeps the creation time.
TEST_F(PartFiles, SaveAsANewNameStartsTheCreationTime)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("seed").c_str(), QF_PART_METRIC, &part), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path("seed.prt").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE part_info SET value='1000' WHERE key='created'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(QF_PART_open(path("seed").c_str(), &part, nullptr), 0);
    int64_t created = 0, modified = 0;
    ASSERT_EQ(QF_PART_ask_version(part, nullptr, &created, &modified), 0);
    EXPECT_EQ(created, 1000);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_ask_version(part, nullptr, &created, &modified), 0);
    EXPECT_EQ(created, 1000);
    int64_t before = static_cast<int64_t>(std::time(nullptr));
    ASSERT_EQ(QF_PART_save_as(path("out").c_str()), 0);
    ASSERT_EQ(QF_PART_ask_version(part, nullptr, &created, &modified), 0);
    EXPECT_GE(created, before);
    EXPECT_GE(modified, created);
}

// Drawings, placed views and labels come back from the file; a file of the schema before them
// still loads, and a label whose view is not a view is damage.
TEST_F(PartFiles, DrawingsAndLabelsRoundTripAndOlderFilesLoad)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("drw").c_str(), QF_PART_METRIC, &part), 0);
    ASSERT_EQ(uc6450("", "FRONT", 0, 0), 0);
    tag_t v = 0, d = 0, placed = 0, label = 0;
    ASSERT_EQ(QF_VIEW_ask_tag_of_view_name("FRONT", &v), 0);
    double size[2] = {210, 297}, xy[2] = {40, 30};
    ASSERT_EQ(uc6478("SH1", QF_PART_METRIC, 0, size), 0);
    ASSERT_EQ(QF_DRAW_ask_current_drawing(&d), 0);
    ASSERT_EQ(QF_DRAW_import_view(d, v, xy, nullptr, &placed), 0);
    ANN_LABEL_creation_data_t *data = nullptr;
    ASSERT_EQ(ANN_LABEL_init_creation_defaults(&data), 0);
    data->texts = static_cast<char **>(SM_calloc(1, sizeof(char *)));
    data->texts[0] = TEXT_init_string("LINE 1\r\n");
    data->n_texts = 1;
    data->no_leader = 0;
    data->leader_view = v;
    data->origin[0] = -3;
    ASSERT_EQ(ANN_LABEL_create(data, &label), 0);
    ANN_LABEL_free_data(data);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    const std::string saved = zqtest::read_file(path("drw.prt"));

    tag_t again = 0;
    ASSERT_EQ(QF_PART_open(path("drw").c_str(), &again, nullptr), 0);
    tag_t v2 = 0, d2 = 0;
    ASSERT_EQ(QF_VIEW_ask_tag_of_view_name("FRONT", &v2), 0);
    ASSERT_EQ(DWG_ask_drawing_of_view(v2, &d2), 0);
    ASSERT_NE(d2, 0);
    tag_t current = 0;
    ASSERT_EQ(QF_DRAW_ask_current_drawing(&current), 0);
    EXPECT_EQ(current, d2);
    double s2[2], p2[2];
    int units = 0, n = 0;
    tag_t *views = nullptr;
    ASSERT_EQ(QF_DRAW_ask_drawing_info(d2, s2, &units, &views, &n), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(views[0], v2);
    QF_free(views);
    EXPECT_EQ(s2[1], 297);
    ASSERT_EQ(QF_DRAW_ask_view_position(v2, p2), 0);
    EXPECT_EQ(p2[0], 40);
    int labels = 0;
    for (tag_t t = QF_OBJ_cycle_all(again, 0); t; t = QF_OBJ_cycle_all(again, t)) {
        QF_DRF_label_info_t i;
        if (QF_DRF_ask_label_info(t, &i) != 0) continue;
        ++labels;
        EXPECT_EQ(i.view, v2);
        ASSERT_EQ(i.n_texts, 1);
        EXPECT_STREQ(i.texts[0], "LINE 1\r\n");
        EXPECT_EQ(i.origin[0], -3);
        QF_free_string_array(i.n_texts, i.texts);
    }
    EXPECT_EQ(labels, 1);
    ASSERT_EQ(QF_PART_close_all(), 0);

    auto edited = [&](const char *leaf, const char *sql) { edited_copy(leaf, saved, sql); };
    edited("v2.prt",
           "DELETE FROM object WHERE type IN (25, 62); DELETE FROM member WHERE holder NOT IN "
           "(SELECT id FROM object); "
           "DROP TABLE drawing; DROP TABLE view_place; DROP TABLE label; DROP TABLE label_text; "
           "DELETE FROM part_info WHERE key='current_drawing'; "
           "UPDATE part_info SET value='2' WHERE key='schema_version'");
    EXPECT_EQ(QF_PART_open(path("v2").c_str(), &again, nullptr), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    edited("badview.prt", "UPDATE label SET view=(SELECT id FROM object WHERE type=62)");
    EXPECT_EQ(QF_PART_open(path("badview").c_str(), &again, nullptr), QF_ERR_PART_DAMAGED);
    edited("nolabel.prt", "DELETE FROM label");
    EXPECT_EQ(QF_PART_open(path("nolabel").c_str(), &again, nullptr), QF_ERR_PART_DAMAGED);
}

// A pattern keeps its placed part file, matrix, origin, scale and values through a save; a
// file of the schema before patterns were saved still opens, its pattern without data; a
// pattern row on an object that is no pattern is damage.
TEST_F(PartFiles, PatternsComeBackWithTheirData)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("patterned").c_str(), QF_PART_METRIC, &part), 0);
    const double matrix[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}, origin[3] = {10, -20, 5.5};
    tag_t pattern = 0;
    ASSERT_EQ(QF_TEST_create_pattern("ARRAY", "bolt.prt", matrix, origin, 2.5, 3, 7, &pattern), 0);
    make_point(1, 2, 3);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    const std::string saved = zqtest::read_file(path("patterned.prt"));

    auto first_pattern = [](tag_t p) {
        tag_t t = 0;
        EXPECT_EQ(QF_OBJ_cycle_objs_in_part(p, QF_pattern_type, &t), 0);
        return t;
    };
    ASSERT_EQ(QF_PART_open(path("patterned").c_str(), &part, nullptr), 0);
    char name[QF_PATTERN_TEXT_LEN], file[QF_PATTERN_TEXT_LEN];
    int v1 = 0, v2 = 0;
    double values[13] = {0};
    ASSERT_EQ(uc5822(first_pattern(part), name, file, &v1, &v2, values), 0);
    EXPECT_EQ(std::string(name, 6), "ARRAY ");
    EXPECT_EQ(std::string(file, 9), "bolt.prt ");
    EXPECT_EQ(v1, 3);
    EXPECT_EQ(v2, 7);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(values[i], matrix[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(values[9 + i], origin[i]) << i;
    EXPECT_EQ(values[12], 2.5);
    ASSERT_EQ(QF_PART_close_all(), 0);

    edited_copy("v5.prt", saved,
                "DROP TABLE pattern; UPDATE part_info SET value='5' WHERE key='schema_version'");
    ASSERT_EQ(QF_PART_open(path("v5").c_str(), &part, nullptr), 0);
    tag_t old = first_pattern(part);
    ASSERT_NE(old, 0);
    EXPECT_EQ(uc5822(old, name, file, &v1, &v2, values), QF_ERR_NOT_FOUND);
    ASSERT_EQ(QF_PART_close_all(), 0);

    edited_copy("misplaced.prt", saved,
                "UPDATE pattern SET object=(SELECT id FROM object WHERE type=2)");
    EXPECT_EQ(QF_PART_open(path("misplaced").c_str(), &part, nullptr), QF_ERR_PART_DAMAGED);
    const double bad[3] = {0, NAN, 0};
    EXPECT_EQ(QF_TEST_create_pattern("X", "x.prt", matrix, bad, 1, 0, 0, &pattern),
              QF_ERR_BAD_ARGUMENT);
}

namespace {

// Every row of every table of a part file, in storage order, as text (BLOBs in hex), without
// the time stamps of part_info; then the database's page count.
std::string stored_rows(const std::string &file)
{
    sqlite3 *db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    std::vector<std::string> tables;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid", -1,
                       &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string &t : tables) {
        out += "[" + t + "]\n";
        std::string sql = "SELECT * FROM " + t;
        if (t == "part_info") sql += " WHERE key NOT IN ('created', 'modified')";
        sqlite3_prepare_v2(db, (sql + " ORDER BY rowid").c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto *p = static_cast<const unsigned char *>(sqlite3_column_blob(st, c));
                char hex[3];
                if (sqlite3_column_type(st, c) == SQLITE_BLOB)
                    for (int k = 0; k < sqlite3_column_bytes(st, c); ++k) {
                        std::snprintf(hex, sizeof hex, "%02x", p[k]);
                        out += hex;
                    }
                else if (sqlite3_column_type(st, c) == SQLITE_NULL)
                    out += "NULL";
                else
                    out += reinterpret_cast<const char *>(sqlite3_column_text(st, c));
                out += '|';
            }
            out += '\n';
        }
        sqlite3_finalize(st);
    }
    sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) out += "pages " + std::to_string(sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// What SQLite trusts in the header of the file at path: the change counter equal to its copy,
// the page count the file's size, the page size 1024. Empty when it holds, else what does not.
std::string header_faults(const std::string &file)
{
    std::string b = zqtest::read_file(file);
    if (b.size() < 100) return "short file";
    auto be32 = [&](size_t at) {
        const auto *p = reinterpret_cast<const unsigned char *>(b.data() + at);
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    };
    std::string faults;
    if (be32(24) != be32(92) || be32(24) == 0) faults += "change counter; ";
    if (be32(28) * 1024ull != b.size()) faults += "page count; ";
    if (b[16] != 4 || b[17] != 0) faults += "page size; ";
    return faults;
}

} // namespace

// A part saved as the first save of a run and the same part saved after other parts (and after
// a save that failed), or again over its own file, hold the same rows and the same header:
// nothing of one save stays for the next.
TEST_F(PartFiles, EverySaveOfARunWritesWhatAFirstSaveWrites)
{
    auto bodies = [](int n) {
        for (int i = 0; i < n; ++i) {
            int32_t kb = 0;
            make_block_body(0.01 * (i + 1), 0.02, 0.03, &kb);
        }
    };
    struct Case {
        const char *leaf;
        int bodies; // the body rows its file holds
        std::function<void(const std::string &dir)> build;
        bool makes_part = false; // build makes the part (and a child part) itself
    };
    const std::vector<Case> cases = {
        {"empty", 0, [](const std::string &) {}},
        {"one_body", 1, [&](const std::string &) { bodies(1); }},
        {"three_bodies", 3, [&](const std::string &) { bodies(3); }},
        {"attributes", 0,
         [](const std::string &) {
             tag_t pa = 0, pt = make_point(1, 2, 3);
             QF_ATTR_ask_part_attribute(&pa);
             QF_ATTR_value_t s{QF_ATTR_string, "PRDCT_NAME", {}};
             s.value.string = const_cast<char *>("bracket");
             EXPECT_EQ(QF_ATTR_assign(pa, s), 0);
             QF_ATTR_value_t r{QF_ATTR_real, "MASS", {}};
             r.value.real = 2.5;
             EXPECT_EQ(QF_ATTR_assign(pt, r), 0);
         }},
        {"layers", 0,
         [](const std::string &) {
             EXPECT_EQ(QF_LAYER_set_status(7, QF_LAYER_HIDDEN), 0);
             EXPECT_EQ(QF_LAYER_set_status(9, QF_LAYER_WORK), 0);
         }},
        {"full", 1, [](const std::string &dir) { build_full_part(dir, "full"); }, true},
    };
    const std::string first = path("first"), later = path("later");
    ASSERT_EQ(mkdir(first.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(later.c_str(), 0755), 0);
    auto make = [](const std::string &dir, const Case &c) {
        tag_t part = 0;
        if (!c.makes_part) {
            ASSERT_EQ(QF_PART_new((dir + "/" + c.leaf).c_str(), QF_PART_METRIC, &part), 0);
        }
        c.build(dir);
        ASSERT_EQ(QF_PART_save(), 0);
    };
    // Each part alone in a run of its own.
    for (const Case &c : cases) {
        QF_terminate();
        ASSERT_EQ(QF_initialize(), 0);
        make(first, c);
    }
    // All parts in one run, each saved twice, the second time over its own file; first a save
    // that fails halfway through its rows.
    QF_terminate();
    ASSERT_EQ(QF_initialize(), 0);
    tag_t failed = 0;
    ASSERT_EQ(QF_PART_new(path("failed").c_str(), QF_PART_METRIC, &failed), 0);
    make_point(7, 7, 7);
    bodies(1);
    ASSERT_EQ(VKX_fault_set("VKX_body_save", 1, VK_ERR_GENERAL, 0), 0);
    EXPECT_EQ(QF_PART_save(), QF_ERR_WRITE_FAILED);
    VKX_fault_clear();
    for (const Case &c : cases) {
        make(later, c);
        ASSERT_EQ(QF_PART_save(), 0);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.leaf);
        const std::string a = first + "/" + c.leaf + ".prt", b = later + "/" + c.leaf + ".prt";
        std::string rows = stored_rows(a);
        size_t from = rows.find("[body]\n"), to = rows.find('[', from + 1);
        ASSERT_NE(from, std::string::npos);
        EXPECT_EQ(std::count(rows.begin() + from, rows.begin() + to, '\n') - 1, c.bodies);
        // The component row names its child by the folder it was saved in.
        for (size_t at = rows.find(first); at != std::string::npos; at = rows.find(first, at))
            rows.replace(at, first.size(), later);
        EXPECT_EQ(rows, stored_rows(b));
        EXPECT_EQ(zqtest::read_file(a).substr(0, 100), zqtest::read_file(b).substr(0, 100));
        EXPECT_EQ(header_faults(a), "");
        EXPECT_EQ(header_faults(b), "");
        tag_t back = 0;
        EXPECT_EQ(QF_PART_open(b.c_str(), &back, nullptr), 0);
    }
}

namespace {

// The bytes of a part file with its time stamps masked and each folder from replaced by the
// folder to (of the same length), so that files saved at other times into other folders compare.
std::string comparable_bytes(const std::string &file, const std::string &from,
                             const std::string &to)
{
    std::string bytes = zqtest::read_file(file);
    auto replace_all = [&](const std::string &a, const std::string &b) {
        if (a.empty()) return;
        for (size_t at = bytes.find(a); at != std::string::npos; at = bytes.find(a, at + b.size()))
            bytes.replace(at, a.size(), b);
    };
    replace_all(from, to);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM part_info WHERE key IN ('created', 'modified')",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string stamp = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            replace_all(stamp, std::string(stamp.size(), '#'));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return bytes;
}

} // namespace

// Saves that start from the layer and drafting rows kept from the save before, or from a new
// part's ones in the database made when the layer was built, write the very bytes that saves
// writing every row into the empty tables write: for a new part, a part like the one before,
// a part whose layers differ and one with those same layers after it (rows written by a save and
// kept), a part whose part_info rows need a page of their own (a long program name) and the parts
// after it.
TEST_F(PartFiles, SavesFromKeptLayerAndDraftingRowsWriteTheSameFiles)
{
    const std::string long_name(1500, 'P');
    struct Step {
        const char *leaf;
        std::function<void(const std::string &dir)> build;
        bool makes_part = false;
    };
    const std::vector<Step> steps = {
        {"first", [](const std::string &) { make_point(1, 2, 3); }},
        {"like_first",
         [](const std::string &) {
             int32_t kb = 0;
             make_block_body(0.01, 0.02, 0.03, &kb);
         }},
        {"other_layers",
         [](const std::string &) { EXPECT_EQ(QF_LAYER_set_status(7, QF_LAYER_HIDDEN), 0); }},
        {"like_other_layers",
         [](const std::string &) {
             EXPECT_EQ(QF_LAYER_set_status(7, QF_LAYER_HIDDEN), 0);
             make_point(7, 8, 9);
         }},
        {"long_program",
         [&](const std::string &) { EXPECT_EQ(QF_MISC_set_program_name(long_name.c_str()), 0); }},
        {"after_long",
         [](const std::string &) {
             EXPECT_EQ(QF_MISC_set_program_name("SHORT"), 0);
             make_point(4, 5, 6);
         }},
        {"full", [](const std::string &dir) { build_full_part(dir, "full"); }, true},
        {"like_full_child",
         [](const std::string &dir) {
             tag_t child = 0;
             EXPECT_EQ(QF_PART_new((dir + "/child2").c_str(), QF_PART_ENGLISH, &child), 0);
             make_point(1, 1, 1);
         },
         true},
    };
    const std::string kept = path("k"), plain = path("p");
    ASSERT_EQ(mkdir(kept.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(plain.c_str(), 0755), 0);
    for (const std::string &dir : {kept, plain}) {
        QF_terminate();
        ASSERT_EQ(QF_initialize(), 0);
        QF_TEST_keep_part_rows(dir == kept);
        for (const Step &s : steps) {
            SCOPED_TRACE(s.leaf);
            tag_t part = 0;
            if (!s.makes_part) {
                ASSERT_EQ(QF_PART_new((dir + "/" + s.leaf).c_str(), QF_PART_METRIC, &part), 0);
            }
            s.build(dir);
            ASSERT_EQ(QF_PART_save(), 0);
        }
    }
    QF_TEST_keep_part_rows(1);
    const std::vector<std::string> leaves = {
        "first", "like_first", "other_layers", "like_other_layers", "long_program", "after_long",
        "child", "full",       "child2"};
    for (const std::string &leaf : leaves) {
        SCOPED_TRACE(leaf);
        const std::string a = kept + "/" + leaf + ".prt", b = plain + "/" + leaf + ".prt";
        std::string bytes = comparable_bytes(a, kept, plain);
        ASSERT_GT(bytes.size(), 1024u);
        EXPECT_TRUE(bytes == comparable_bytes(b, plain, plain));
        EXPECT_EQ(header_faults(a), "");
    }
}

// A file without any one of its tables, or without a column that the reader reads by name, is
// refused, whether that table held rows or not, in a full part and in a part that leaves most
// tables empty; the whole files load the part again, the second time over the reader's kept
// connection.
TEST_F(PartFiles, AFileWithoutOneOfItsTablesOrReadColumnsIsRefusedWhetherTheyHeldRowsOrNot)
{
    tag_t full = build_part("full");
    ASSERT_EQ(QF_PART_save(), 0);
    const std::string full_text = snapshot(full);
    tag_t bare = 0;
    ASSERT_EQ(QF_PART_new(path("bare").c_str(), QF_PART_METRIC, &bare), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    const std::string bare_text = snapshot(bare);
    ASSERT_EQ(QF_PART_close_all(), 0);
    // The tables whose rows the reader reads by column name.
    const std::set<std::string> by_name = {"attribute",  "member",      "label_text",
                                           "draft_text", "draft_assoc", "view_edit"};
    const std::pair<const char *, std::string> parts[] = {{"full", full_text}, {"bare", bare_text}};
    for (const auto &[leaf, text] : parts) {
        SCOPED_TRACE(leaf);
        const std::string good = zqtest::read_file(path(std::string(leaf) + ".prt"));
        std::map<std::string, bool> rows;                      // table: holds rows
        std::vector<std::pair<std::string, std::string>> cols; // table, column read by name
        {
            sqlite3 *db = nullptr;
            ASSERT_EQ(sqlite3_open(path(std::string(leaf) + ".prt").c_str(), &db), SQLITE_OK);
            sqlite3_stmt *st = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db,
                                         "SELECT m.name, p.name FROM sqlite_master m, "
                                         "pragma_table_info(m.name) p WHERE m.type = 'table'",
                                         -1, &st, nullptr),
                      SQLITE_OK);
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
                rows[t] = false;
                if (by_name.count(t))
                    cols.emplace_back(t,
                                      reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            }
            sqlite3_finalize(st);
            for (auto &[name, held] : rows) {
                std::string q = "SELECT 1 FROM " + name + " LIMIT 1";
                ASSERT_EQ(sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr), SQLITE_OK);
                held = sqlite3_step(st) == SQLITE_ROW;
                sqlite3_finalize(st);
            }
            sqlite3_close(db);
        }
        ASSERT_GT(rows.size(), 30u);
        size_t empty =
            std::count_if(rows.begin(), rows.end(), [](const auto &t) { return !t.second; });
        EXPECT_GT(empty, std::string(leaf) == "bare" ? 20u : 0u);
        struct Edit {
            std::string sql;
            bool held;
            int want;
        };
        std::vector<Edit> edits;
        for (const auto &[name, held] : rows)
            edits.push_back({"DROP TABLE " + name, held,
                             name == "part_info" ? QF_ERR_NOT_A_PART_FILE : QF_ERR_PART_DAMAGED});
        for (const auto &[table, column] : cols)
            edits.push_back({"ALTER TABLE " + table + " DROP COLUMN " + column, rows[table],
                             QF_ERR_PART_DAMAGED});
        int dropped_columns = 0;
        for (const Edit &e : edits) {
            SCOPED_TRACE(e.sql + (e.held ? " (rows)" : " (empty)"));
            spit(path("m.prt"), good);
            sqlite3 *db = nullptr;
            ASSERT_EQ(sqlite3_open(path("m.prt").c_str(), &db), SQLITE_OK);
            // Key columns cannot be dropped: those edits leave the file whole.
            bool applied = sqlite3_exec(db, e.sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(db);
            if (!applied) {
                ASSERT_EQ(e.sql.rfind("ALTER", 0), 0u);
                continue;
            }
            dropped_columns += e.sql.rfind("ALTER", 0) == 0;
            for (int round = 0; round < 2; ++round) {
                tag_t t = 77;
                EXPECT_EQ(QF_PART_open(path("m.prt").c_str(), &t, nullptr), e.want);
                EXPECT_EQ(t, 0);
                EXPECT_EQ(QF_PART_ask_num_parts(), 0);
            }
        }
        EXPECT_GT(dropped_columns, 10);
        spit(path("m.prt"), good);
        for (int round = 0; round < 2; ++round) {
            tag_t t = 0;
            ASSERT_EQ(QF_PART_open(path("m.prt").c_str(), &t, nullptr), 0);
            EXPECT_EQ(snapshot(t), text);
            ASSERT_EQ(QF_PART_close_all(), 0);
        }
    }
}

// Saves made while commits are deferred, as an import makes them. Each test ends with the
// committing thread let go and no sync failure left injected.
class DeferredSaves : public PartFiles {
protected:
    void TearDown() override
    {
        QF_TEST_hold_part_commits(0);
        QF_TEST_fail_part_data_sync(-1);
        QF_TEST_refuse_part_commit_hand_overs(0);
        QF_PART_end_deferred_commits(nullptr);
        PartFiles::TearDown();
    }
    // A new work part of that name holding points at x = 1..n.
    static tag_t part_with_points(const std::string &name, int n)
    {
        tag_t part = 0;
        EXPECT_EQ(QF_PART_new(name.c_str(), QF_PART_METRIC, &part), 0);
        for (int i = 1; i <= n; ++i) make_point(i, 0, 0);
        return part;
    }
    // The points of the part file, opened (and closed again) with no part loaded.
    static int points_in(const std::string &file)
    {
        EXPECT_EQ(QF_PART_close_all(), 0);
        tag_t part = 0;
        if (QF_PART_open(file.c_str(), &part, nullptr) != 0) return -1;
        int n = 0;
        for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) {
            int type = 0, subtype = 0;
            QF_OBJ_ask_type_and_subtype(t, &type, &subtype);
            n += type == QF_point_type;
        }
        EXPECT_EQ(QF_PART_close_all(), 0);
        return n;
    }
    std::vector<std::string> temporaries() const
    {
        std::vector<std::string> v;
        for (const std::string &f : files())
            if (f[0] == '.') v.push_back(f);
        return v;
    }
};

// A deferred save returns before its file is committed; whatever reads, checks or removes that
// file first waits for the commit: a load reads the new file, an existence check finds a new
// file, and a removed file stays removed.
TEST_F(DeferredSaves, WhatReadsChecksOrRemovesAFileWaitsForItsCommit)
{
    part_with_points(path("p"), 1);
    ASSERT_EQ(QF_PART_save(), 0);
    std::string earlier = zqtest::read_file(path("p.prt"));

    QF_TEST_hold_part_commits(1);
    QF_PART_defer_commits();
    make_point(2, 0, 0);
    ASSERT_EQ(QF_PART_save(), 0);
    EXPECT_EQ(zqtest::read_file(path("p.prt")), earlier); // not committed yet
    EXPECT_EQ(temporaries().size(), 1u);
    EXPECT_EQ(points_in(path("p.prt")), 2);
    EXPECT_TRUE(temporaries().empty());

    part_with_points(path("q"), 1);
    ASSERT_EQ(QF_PART_save(), 0);
    EXPECT_FALSE(std::filesystem::exists(path("q.prt")));
    EXPECT_EQ(uc4560(path("q").c_str(), 2), 0);
    EXPECT_EQ(zqtest::read_file(path("q.prt")).substr(0, 15), "SQLite format 3");

    part_with_points(path("r"), 1);
    ASSERT_EQ(QF_PART_save(), 0);
    EXPECT_EQ(uc4561(path("r").c_str(), 2), QF_OK);

    // A component whose file is still to be committed is found and loaded from it.
    part_with_points(path("child"), 3);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    tag_t top = part_with_points(path("top"), 0), inst = 0, occ = 0;
    double o[3] = {0, 0, 0}, xy[6] = {1, 0, 0, 0, 1, 0};
    QF_PART_load_status_t st;
    ASSERT_EQ(QF_ASSEM_add_part_to_assembly(top, "child", "", "C", o, xy, -1, &inst, &st), 0);
    EXPECT_EQ(st.failed, 0);
    QF_PART_free_load_status(&st);
    ASSERT_EQ(QF_ASSEM_ask_part_occ_of_inst(0, inst, &occ), 0);
    EXPECT_EQ(QF_ASSEM_count_ents_in_part_occ(occ), 3);

    QF_PART_load_status_t failed;
    EXPECT_EQ(QF_PART_end_deferred_commits(&failed), 0);
    EXPECT_EQ(failed.n_parts, 0);
    EXPECT_EQ(failed.failed, 0);
    QF_PART_free_load_status(&failed);
    EXPECT_EQ(files(), (std::vector<std::string>{"child.prt", "p.prt", "q.prt"}));
}

// Two deferred saves of one file, both waiting together, end with the second's file; the
// second save's sweep of stale temporaries leaves the first's, which is this process's own.
TEST_F(DeferredSaves, TwoSavesOfOneFileEndWithTheSecondOne)
{
    QF_TEST_hold_part_commits(1);
    QF_PART_defer_commits();
    part_with_points(path("twice"), 1);
    ASSERT_EQ(QF_PART_save(), 0);
    make_point(5, 0, 0);
    ASSERT_EQ(QF_PART_save(), 0);
    EXPECT_EQ(temporaries().size(), 2u);
    QF_PART_load_status_t failed;
    EXPECT_EQ(QF_PART_end_deferred_commits(&failed), 0);
    EXPECT_EQ(failed.n_parts, 0);
    QF_PART_free_load_status(&failed);
    EXPECT_EQ(files(), std::vector<std::string>{"twice.prt"});
    EXPECT_EQ(points_in(path("twice.prt")), 2);
}

// A deferred save whose commit cannot be handed over commits itself before it returns, after the
// commit of the same file that waits from an earlier save: the file ends with the later save.
TEST_F(DeferredSaves, ASaveThatCommitsItselfComesAfterTheWaitingCommitOfItsFile)
{
    QF_TEST_hold_part_commits(1);
    QF_PART_defer_commits();
    part_with_points(path("own"), 1);
    ASSERT_EQ(QF_PART_save(), 0);
    EXPECT_EQ(temporaries().size(), 1u);
    make_point(2, 0, 0);
    QF_TEST_refuse_part_commit_hand_overs(1);
    ASSERT_EQ(QF_PART_save(), 0);
    EXPECT_TRUE(temporaries().empty());
    QF_PART_load_status_t failed;
    EXPECT_EQ(QF_PART_end_deferred_commits(&failed), 0);
    EXPECT_EQ(failed.n_parts, 0);
    QF_PART_free_load_status(&failed);
    EXPECT_EQ(points_in(path("own.prt")), 2);
}

// A save that cannot be committed, whether it commits itself (synchronous, or deferred with its
// hand-over refused) or its commit was deferred, leaves its target as it was and no temporary; a
// deferred one is told at the end by the name it was given. A part saved after it is committed
// all the same.
TEST_F(DeferredSaves, AFailedCommitIsToldForItsSaveAndLeavesTheTargetAsItWas)
{
    namespace fs = std::filesystem;
    struct Way {
        const char *what;
        const char *folder; // of the failing part, under the scratch folder
        std::function<void(const std::string &target)> spoil;
        std::function<void(const std::string &target, const std::string &earlier)> check;
    };
    const Way ways[] = {
        {"its data sync fails", "", [](const std::string &) { QF_TEST_fail_part_data_sync(0); },
         [](const std::string &t, const std::string &earlier) {
             EXPECT_EQ(zqtest::read_file(t), earlier);
         }},
        {"its target became a folder", "",
         [](const std::string &t) {
             fs::remove(t);
             fs::create_directory(t);
         },
         [](const std::string &t, const std::string &) { EXPECT_TRUE(fs::is_directory(t)); }},
        {"its folder was removed", "sub",
         [](const std::string &t) { fs::remove_all(fs::path(t).parent_path()); },
         [](const std::string &t, const std::string &) {
             EXPECT_FALSE(fs::exists(fs::path(t).parent_path()));
         }},
    };
    enum Mode { synchronous, deferred, refused };
    const char *const mode_names[] = {"synchronous", "deferred", "deferred, hand-over refused"};
    for (const Way &w : ways) {
        for (Mode mode : {synchronous, deferred, refused}) {
            SCOPED_TRACE(std::string(w.what) + ", " + mode_names[mode]);
            const bool told_at_end = mode == deferred;
            std::string folder = *w.folder ? path(w.folder) : dir_;
            fs::create_directories(folder);
            std::string name = folder + "/f", target = name + ".prt";
            part_with_points(name, 1);
            ASSERT_EQ(QF_PART_save(), 0);
            std::string earlier = zqtest::read_file(target);
            make_point(2, 0, 0);
            if (mode != synchronous) {
                QF_TEST_hold_part_commits(1);
                QF_PART_defer_commits();
            }
            if (mode == refused) QF_TEST_refuse_part_commit_hand_overs(1);
            if (!told_at_end) w.spoil(target);
            EXPECT_EQ(QF_PART_save_as(name.c_str()), told_at_end ? 0 : QF_ERR_WRITE_FAILED);
            part_with_points(path("good"), 3);
            ASSERT_EQ(QF_PART_save(), 0);
            if (told_at_end) w.spoil(target);
            QF_PART_load_status_t failed;
            int code = QF_PART_end_deferred_commits(&failed);
            QF_TEST_hold_part_commits(0);
            if (told_at_end) {
                EXPECT_EQ(code, QF_ERR_WRITE_FAILED);
                EXPECT_EQ(failed.failed, 1);
                ASSERT_EQ(failed.n_parts, 1);
                EXPECT_EQ(std::string(failed.file_names[0]), name);
                EXPECT_EQ(failed.statuses[0], QF_ERR_WRITE_FAILED);
            } else {
                EXPECT_EQ(code, 0);
                EXPECT_EQ(failed.n_parts, 0);
            }
            QF_PART_free_load_status(&failed);
            w.check(target, earlier);
            EXPECT_TRUE(temporaries().empty());
            if (fs::exists(folder) && folder != dir_) {
                for (auto &e : fs::directory_iterator(folder)) {
                    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
                }
            }
            EXPECT_EQ(points_in(path("good.prt")), 3);
            fs::remove_all(target);
            fs::remove(path("good.prt"));
            if (folder != dir_) fs::remove_all(folder);
        }
    }
}
