// Parameter-space curves projected for one build of a body are given again to later builds:
// whatever tolerances its edges were given in between, each check and each mass evaluation of
// the body must come out as for a body built fresh in the same state.
#include <gtest/gtest.h>

#include "kernel_fixtures.hpp"

#include <cstdlib>
#include <string>
#include <vector>

using namespace kvt;

namespace {

// A block whose top face is a B-surface lifted off the top edges by lift, so that those edges
// (projected onto it, having no parameter-space curves of their own) are as far off it.
struct LiftedTop {
    Block blk{2, 3, 1};
    Built b;
    explicit LiftedTop(double lift)
    {
        b = build(blk.topo, VKX_BODY_SOLID);
        blk.attach(b, false, dome_bsurf(2, 3, 1 + lift, 1.2 + lift));
    }
    // The four edges of the top face.
    std::vector<int32_t> top_edges() const
    {
        std::vector<int32_t> out;
        for (auto &[key, e] : blk.edge_of)
            if (blk.xyz[key.first][2] > 0.5 && blk.xyz[key.second][2] > 0.5)
                out.push_back(b.tag.at(e));
        return out;
    }
};

// What a check of the whole body and its mass evaluation say, as one text to compare.
std::string verdict(int32_t body)
{
    Faults f = check(body);
    std::string s = "faults";
    for (int32_t c : f.codes) s += " " + std::to_string(c);
    double v = 0, a = 0, c[3] = {};
    int rc = VKX_body_mass_props(body, &v, &a, c);
    char buf[160];
    snprintf(buf, sizeof buf, "; mass rc %d volume %.12g area %.12g", rc, v, a);
    return s + buf;
}

// The body's saved text.
std::string saved(int32_t body)
{
    char *bytes = nullptr;
    size_t n = 0;
    if (VKX_body_save(body, &bytes, &n) != 0) return "save failed";
    std::string s(bytes, n);
    std::free(bytes);
    return s;
}

// Gives the edges the tolerance (0: back to the default).
void set_tolerances(const std::vector<int32_t> &edges, double tol)
{
    double needed = 0;
    for (int32_t e : edges)
        ASSERT_EQ(tol > 0 ? VKX_tolerance_set(e, tol, &needed) : VKX_tolerance_reset(e), 0);
}

} // namespace

TEST(KeptProjections, LaterBuildsAnswerAsFreshBodiesWhateverTheTolerances)
{
    const double lift = 1e-6;
    // The tolerances the top edges go through: first raised past the gap (the curves are
    // projected then), back to the default, raised again and back.
    const std::vector<double> steps = {1e-4, 0, 2e-5, 0};
    std::vector<std::string> again;
    {
        LiftedTop kept(lift);
        ASSERT_EQ(kept.b.state, VKX_TOPOL_OK);
        std::vector<int32_t> edges = kept.top_edges();
        ASSERT_EQ(edges.size(), 4u);
        for (double tol : steps) {
            set_tolerances(edges, tol);
            again.push_back(verdict(kept.b.body));
        }
    }
    for (size_t i = 0; i < steps.size(); i++) {
        LiftedTop fresh(lift);
        set_tolerances(fresh.top_edges(), steps[i]);
        EXPECT_EQ(again[i], verdict(fresh.b.body)) << "tolerance " << steps[i];
    }
    // The gap shows at the default tolerance and not at the raised ones.
    EXPECT_NE(again[0], again[1]);
    EXPECT_EQ(again[0], again[2]);
    EXPECT_EQ(again[1], again[3]);
}

TEST(KeptProjections, BuildsOfOtherBodiesInBetweenChangeNothing)
{
    // A file's bodies are checked one after another and saved at the end: each step of one body
    // is followed by a step of the other, whose own projections are made and kept meanwhile.
    const std::vector<double> steps = {1e-4, 0, 2e-5};
    const double lifts[2] = {1e-6, 5e-6};
    std::vector<std::string> verdicts[2], texts[2];
    {
        LiftedTop kept[2] = {LiftedTop(lifts[0]), LiftedTop(lifts[1])};
        for (double tol : steps)
            for (int k = 0; k < 2; k++) {
                set_tolerances(kept[k].top_edges(), tol);
                verdicts[k].push_back(verdict(kept[k].b.body));
                texts[k].push_back(saved(kept[k].b.body));
            }
        // The saves at the end, the first body's after the other was built last.
        for (int k = 0; k < 2; k++) EXPECT_EQ(saved(kept[k].b.body), texts[k].back());
    }
    for (int k = 0; k < 2; k++)
        for (size_t i = 0; i < steps.size(); i++) {
            LiftedTop fresh(lifts[k]);
            set_tolerances(fresh.top_edges(), steps[i]);
            EXPECT_EQ(verdicts[k][i], verdict(fresh.b.body))
                << "lift " << lifts[k] << " tolerance " << steps[i];
            EXPECT_EQ(texts[k][i], saved(fresh.b.body))
                << "lift " << lifts[k] << " tolerance " << steps[i];
        }
    EXPECT_NE(verdicts[0][0], verdicts[0][1]);
}

namespace {

// A sheet of two quarters of the unit cylinder about the z axis, one unit high, meeting along the
// line at a quarter turn: the first quarter on a cylinder with its reference direction along x,
// the second on a cylinder of its own with the reference direction given.
int32_t two_quarters(std::array<double, 3> reference)
{
    const double p[6][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 1}, {0, 1, 1}, {-1, 0, 1}};
    const int ends[7][2] = {{1, 2}, {2, 3}, {4, 5}, {5, 6}, {1, 4}, {2, 5}, {3, 6}};
    Topo t;
    for (int i = 0; i < 6; i++) t.add(VK_CLASS_VERTEX, 1 + i, {});
    for (int i = 0; i < 7; i++) t.add(VK_CLASS_EDGE, 11 + i, {ends[i][0], ends[i][1]});
    t.add(VK_CLASS_LOOP, 31, {11, 16, -13, -15});
    t.add(VK_CLASS_LOOP, 32, {12, 17, -14, -16});
    t.add(VK_CLASS_FACE, 41, {31});
    t.add(VK_CLASS_FACE, 42, {32});
    t.add(VK_CLASS_SHELL, 51, {41, 42});
    t.add(VK_CLASS_BODY, 61, {51});
    Built b = build(t, VKX_BODY_SHEET);
    if (b.state != VKX_TOPOL_OK) return 0;
    for (int i = 0; i < 6; i++)
        VKX_attach_geometry(b.tag.at(1 + i), point(p[i][0], p[i][1], p[i][2]), 1);
    for (int i = 0; i < 4; i++) {
        VK_CIRCLE_sf_t c{};
        c.basis_set = z_axes(i < 2 ? 0 : 1);
        c.radius = 1;
        int32_t arc = 0;
        VK_CIRCLE_create(&c, &arc);
        VKX_attach_geometry(b.tag.at(11 + i), arc, 1);
    }
    for (int i = 4; i < 7; i++)
        VKX_attach_geometry(b.tag.at(11 + i), line(p[ends[i][0] - 1], p[ends[i][1] - 1]), 1);
    VKX_attach_geometry(b.tag.at(41), z_cylinder(1), 1);
    VK_AXIS2_sf_t ax = z_axes();
    for (int k = 0; k < 3; k++) ax.ref_direction[k] = reference[k];
    int32_t cyl = 0;
    VK_CYL_create(&ax, 1, &cyl);
    VKX_attach_geometry(b.tag.at(42), cyl, 1);
    return b.body;
}

// How many parameter-space curves the saved shape holds.
int saved_pcurves(int32_t body)
{
    const std::string text = saved(body);
    const size_t at = text.find("Curve2ds ");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 9);
}

} // namespace

TEST(KeptProjections, FacesOnSurfacesOfEqualValuesKeepCurvesOfTheirOwn)
{
    // The second quarter's cylinder has the first one's values (the line between them is
    // projected once for both faces) or lies in the same place with its parameters turned
    // (projected for each).
    const int32_t same = two_quarters({1, 0, 0}), turned = two_quarters({0, 1, 0});
    ASSERT_NE(same, 0);
    ASSERT_NE(turned, 0);
    for (int32_t body : {same, turned}) {
        EXPECT_TRUE(check(body).codes.empty());
        double v = 0, area = 0, c[3] = {};
        ASSERT_EQ(VKX_body_mass_props(body, &v, &area, c), 0);
        EXPECT_NEAR(area, M_PI, 1e-9);
    }
    // Each face's use of an edge holds a curve of its own, however it was made: 4 on each face.
    EXPECT_EQ(saved_pcurves(turned), 8);
    EXPECT_EQ(saved_pcurves(same), 8);
}

TEST(KeptProjections, ABodySavedAfterItsCheckWritesWhatANewBodyWrites)
{
    // The tolerance of the top edges at the check and then at the save: a body changed after its
    // check must not be written as the check saw it.
    struct Case {
        double at_check, at_save;
    };
    const std::vector<Case> cases = {{0, 0}, {1e-4, 1e-4}, {0, 1e-4}, {1e-4, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.at_check) + " then " + std::to_string(c.at_save));
        LiftedTop checked(1e-6), unchecked(1e-6);
        set_tolerances(checked.top_edges(), c.at_check);
        check(checked.b.body);
        set_tolerances(checked.top_edges(), c.at_save);
        std::string text = saved(checked.b.body);
        set_tolerances(unchecked.top_edges(), c.at_save);
        EXPECT_EQ(text, saved(unchecked.b.body));
        EXPECT_NE(text, "save failed");
    }
}
