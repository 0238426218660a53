// The label-position table and the removal of interior C0 knots from B-surface nets.
#include <gtest/gtest.h>

#include <vector>

#include "xlf_cvt.h"
#include "xlfui_message.h"
#include "xlfui_menu.h"

namespace {

TEST(Labels, EveryLabelPositionNamesALineOfTheTypeNameList)
{
    const int *table = get_olab_pos();
    struct Case {
        int type, position;
    } cases[] = {{2, 0},   {3, 1},   {12, 38}, {15, 9},   {25, 19}, {26, 20},
                 {55, 28}, {66, 39}, {70, 35}, {205, 41}, {0, -1},  {1, -1},
                 {4, -1},  {13, -1}, {30, -1}, {200, -1}, {255, -1}};
    for (const Case &c : cases) EXPECT_EQ(c.position, table[c.type]) << c.type;

    XLF_init_message_ptr();
    ASSERT_EQ(ui9130(ZQ_BINARY_DIR "/home/step203zq.bin"), 0);
    char **lines = ui4095(204);
    ASSERT_NE(nullptr, lines);
    int count = 0;
    while (lines[count]) ++count;
    std::vector<int> used(count, 0);
    for (int t = 0; t < 256; ++t) {
        if (table[t] < 0) continue;
        ASSERT_LT(table[t], count) << t;
        ++used[table[t]];
    }
    for (int i = 0; i < count; ++i) EXPECT_EQ(used[i], 1) << "line " << i;
    EXPECT_STREQ("Points", lines[table[2]]);
    EXPECT_STREQ("Solid bodies", lines[table[70]]);
    ui_menu *m = XLF_ask_main_menu();
    if (m) ui9999(&m);
    uifreemema();
}

// A net of nu x nv poles on the plane z = 0 with pole (i, j) at (i, j) and the given weight.
std::vector<double> net(int nu, int nv, double w = 1.0)
{
    std::vector<double> poles;
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) poles.insert(poles.end(), {i * w, j * w, 0.0, w});
    return poles;
}

struct Knots {
    std::vector<double> poles, u, v, u_out, v_out;
    int nu, nv, p, q, flag = 0, u_removed = 0, v_removed = 0;
    int run()
    {
        u_out.assign(u.size(), 0);
        v_out.assign(v.size(), 0);
        return removec0knots_(poles.data(), &nu, &nv, &p, &q, &p, &q, u.data(), v.data(), &flag,
                              &u_removed, u_out.data(), &v_removed, v_out.data());
    }
};

TEST(C0Knots, AFullMultiplicityInteriorKnotLosesOneKnotAndItsCornerPole)
{
    // Quadratic in u with a double interior knot at 1; linear in v.
    Knots k{net(5, 2), {0, 0, 0, 1, 1, 2, 2, 2}, {0, 0, 1, 1}, {}, {}, 5, 2, 2, 1};
    EXPECT_EQ(k.run(), 2);
    EXPECT_EQ(k.nu, 4);
    EXPECT_EQ(k.nv, 2);
    EXPECT_EQ(k.u_removed, 1);
    EXPECT_EQ(k.u_out[0], 1.0);
    EXPECT_EQ(k.v_removed, 0);
    EXPECT_EQ(k.flag, 0);
    std::vector<double> knots(k.u.begin(), k.u.begin() + 7);
    EXPECT_EQ((std::vector<double>{0, 0, 0, 1, 2, 2, 2}), knots);
    // The pole at index 2 of every row is gone: rows read 0, 1, 3, 4.
    const double expect_x[4] = {0, 1, 3, 4};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(expect_x[i], k.poles[4 * (j * 4 + i)]) << i << "," << j;
            EXPECT_EQ(j, k.poles[4 * (j * 4 + i) + 1]);
        }
}

TEST(C0Knots, NetsWithoutRemovableKnotsStayAsTheyAre)
{
    struct Case {
        const char *what;
        Knots k;
    } cases[] = {
        {"no interior knot of full multiplicity",
         {net(5, 2), {0, 0, 0, 0.5, 1, 2, 2, 2}, {0, 0, 1, 1}, {}, {}, 5, 2, 2, 1}},
        {"knots 1e-7 apart count as different",
         {net(5, 2), {0, 0, 0, 1, 1 + 1e-7, 2, 2, 2}, {0, 0, 1, 1}, {}, {}, 5, 2, 2, 1}},
    };
    for (Case &c : cases) {
        std::vector<double> before = c.k.poles;
        EXPECT_EQ(c.k.run(), 0) << c.what;
        EXPECT_EQ(c.k.nu, 5) << c.what;
        EXPECT_EQ(before, c.k.poles) << c.what;
    }
    // A rational net keeps its C0 knots.
    Knots r{net(5, 2), {0, 0, 0, 1, 1, 2, 2, 2}, {0, 0, 1, 1}, {}, {}, 5, 2, 2, 1};
    r.poles[3] = 2.0;
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.nu, 5);
    // Weights within 1e-4 of their mean are not rational.
    Knots w{net(5, 2), {0, 0, 0, 1, 1, 2, 2, 2}, {0, 0, 1, 1}, {}, {}, 5, 2, 2, 1};
    w.poles[3] = 1.00005;
    EXPECT_EQ(w.run(), 2);
}

} // namespace
