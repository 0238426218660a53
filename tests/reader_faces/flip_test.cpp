// Boundary-curve flips: the curve given for a fin covers exactly the fin's range and runs with
// the fin, for lines, arcs, conics and splines, trimmed, normalised or reversed.
#include <math.h>

#include <vector>

#include "cadapi/qf.h"
#include "zq_test_support.h"
#include "zqi_faces.h"

namespace {

const double PI = 3.141592653589793;

class Flips : public zqtest::SessionTest {
protected:
    void SetUp() override
    {
        zqtest::SessionTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(QF_initialize(), 0);
        tag_t part = 0;
        ASSERT_EQ(QF_PART_new("/tmp/flips_test", QF_PART_METRIC, &part), 0);
    }
    void TearDown() override
    {
        QF_terminate();
        zqtest::SessionTest::TearDown();
    }
};

tag_t tilted_matrix()
{
    const double c = cos(0.3), s = sin(0.3);
    const double m[9] = {c, s, 0, -s, c, 0, 0, 0, 1};
    tag_t t = 0;
    EXPECT_EQ(QF_CSYS_create_matrix(m, &t), 0);
    return t;
}

tag_t line()
{
    QF_CURVE_line_t l = {{1, 2, 3}, {4, 6, 3}};
    tag_t t = 0;
    EXPECT_EQ(QF_CURVE_create_line(&l, &t), 0);
    return t;
}

tag_t arc()
{
    QF_CURVE_arc_t a = {tilted_matrix(), 0, 2 * PI, {1, 2, 0.5}, 3};
    tag_t t = 0;
    EXPECT_EQ(QF_CURVE_create_arc(&a, &t), 0);
    return t;
}

tag_t ellipse()
{
    QF_CURVE_conic_t c = {tilted_matrix(), QF_CONIC_ELLIPSE, 0.4, 0, 2 * PI, {1, 1, 0}, 3, 1.5};
    tag_t t = 0;
    EXPECT_EQ(QF_CURVE_create_conic(&c, &t), 0);
    return t;
}

tag_t parabola()
{
    QF_CURVE_conic_t c = {tilted_matrix(), QF_CONIC_PARABOLA, 0.2, -2, 3, {0, 1, 0}, 2, 0};
    tag_t t = 0;
    EXPECT_EQ(QF_CURVE_create_conic(&c, &t), 0);
    return t;
}

tag_t spline()
{
    const double knots[] = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
    const double poles[] = {0, 0, 0, 1, 1, 2, 0, 1, 2, 2, 1, 1, 3, 0, 2, 1, 4, 1, 0, 1};
    tag_t t = 0;
    EXPECT_EQ(QF_MODL_create_spline(5, 4, knots, poles, &t), 0);
    return t;
}

// The point of the original curve at the fin's parameter: angles for arcs and ellipses, the
// normalised parameter for lines and splines, a fraction of its own limits for a parabola.
std::vector<double> original_point(tag_t curve, int type, bool normalised, double t)
{
    std::vector<double> p(6);
    if (type == QF_line_type || type == QF_spline_type || normalised) {
        double d[3];
        EXPECT_EQ(QF_MODL_evaluate_curve(curve, t, 0, p.data(), d), 0);
    } else {
        EXPECT_EQ(QF_CURVE_evaluate_curve(curve, t, 0, p.data()), 0);
    }
    p.resize(3);
    return p;
}

// What the flip gives: the curve itself unchanged (the fin's range stays beside it), the curve
// edited in place to cover exactly the range, or a new curve covering exactly the range.
enum Outcome { SAME, EDITED, MADE };

struct Case {
    const char *name;
    tag_t (*make)();
    double t0, t1;
    int sense;
    Outcome outcome;
};

} // namespace

TEST_F(Flips, TheGivenCurveRunsWithTheFinOverItsRange)
{
    const Case cases[] = {
        {"full line", line, 0, 1, 1, SAME},
        {"full line reversed", line, 0, 1, -1, MADE},
        {"line piece", line, 0.25, 0.75, 1, MADE},
        {"full arc", arc, 0, 2 * PI, 1, SAME},
        {"arc piece within a turn", arc, 0.5, 2.5, 1, SAME},
        {"full arc reversed", arc, 0, 2 * PI, -1, MADE},
        {"arc across its start", arc, -1, 1, 1, EDITED},
        {"arc piece reversed", arc, 0.5, 2.5, -1, MADE},
        {"arc piece past a turn reversed", arc, 5.5, 7.0, -1, MADE},
        {"ellipse reversed", ellipse, 0.3, 2.0, -1, MADE},
        {"ellipse across its start", ellipse, -0.5, 0.5, 1, EDITED},
        {"parabola piece", parabola, 0.2, 0.8, 1, SAME},
        {"parabola reversed", parabola, 0.1, 0.9, -1, MADE},
        {"full spline", spline, 0, 1, 1, SAME},
        {"spline piece", spline, 0.2, 0.7, 1, MADE},
        {"full spline reversed", spline, 0, 1, -1, MADE},
        {"spline piece reversed", spline, 0.3, 0.9, -1, MADE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tag_t curve = c.make();
        int type = 0, subtype = 0;
        QF_OBJ_ask_type_and_subtype(curve, &type, &subtype);
        const bool normalised = c.make == parabola;
        std::vector<std::vector<double>> want;
        for (int i = 0; i <= 4; i++) {
            const double s = i / 4.0;
            const double t = c.sense == 1 ? c.t0 + s * (c.t1 - c.t0) : c.t1 - s * (c.t1 - c.t0);
            want.push_back(original_point(curve, type, normalised, t));
        }
        const double range[2] = {c.t0, c.t1};
        tag_t out = 0;
        ASSERT_EQ(flipcrv(curve, range, c.sense, &out), 0);
        ASSERT_NE(out, 0);
        EXPECT_EQ(out == curve, c.outcome != MADE);
        for (int i = 0; i <= 4; i++) {
            SCOPED_TRACE(i);
            std::vector<double> p(3);
            if (c.outcome == SAME) {
                // Unchanged: the fin's points are where they were.
                const double s = i / 4.0;
                const double t = c.sense == 1 ? c.t0 + s * (c.t1 - c.t0) : c.t1 - s * (c.t1 - c.t0);
                p = original_point(out, type, normalised, t);
            } else {
                double d[3];
                ASSERT_EQ(QF_MODL_evaluate_curve(out, i / 4.0, 0, p.data(), d), 0);
            }
            for (int k = 0; k < 3; k++) EXPECT_NEAR(p[k], want[i][k], 1e-9) << k;
        }
    }
}

// A full arc given against the fin lies on a frame turned about its X axis (Z reversed), with
// the angles reversed; a null curve gives 1; a curve of another type is given back as it is.
TEST_F(Flips, ReversedArcFrameAndOtherCurves)
{
    tag_t a = arc();
    const double full[2] = {0, 2 * PI};
    tag_t out = 0;
    ASSERT_EQ(flipcrv(a, full, -1, &out), 0);
    QF_CURVE_arc_t was, now;
    ASSERT_EQ(QF_CURVE_ask_arc_data(a, &was), 0);
    ASSERT_EQ(QF_CURVE_ask_arc_data(out, &now), 0);
    double m0[9], m1[9];
    ASSERT_EQ(QF_CSYS_ask_matrix_values(was.matrix_tag, m0), 0);
    ASSERT_EQ(QF_CSYS_ask_matrix_values(now.matrix_tag, m1), 0);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(m1[k], m0[k], 1e-12);
        EXPECT_NEAR(m1[6 + k], -m0[6 + k], 1e-12);
    }
    EXPECT_NEAR(now.start_angle, 0, 1e-12);
    EXPECT_NEAR(now.end_angle, 2 * PI, 1e-12);
    EXPECT_NEAR(now.radius, was.radius, 1e-12);

    EXPECT_EQ(flipcrv(0, full, 1, &out), 1);
    double point[3] = {1, 2, 3};
    tag_t p = 0;
    ASSERT_EQ(QF_CURVE_create_point(point, &p), 0);
    ASSERT_EQ(flipcrv(p, full, -1, &out), 0);
    EXPECT_EQ(out, p);
}
