// Small geometric routines of the conversions: the frame of an extrusion direction, line
// intersections in 2-D and 3-D, a point against a segment, oriented angles and circle points.
#include <math.h>

#include "xlf_bspl.h"

namespace {

// Small vector helpers carry the exported routines, which keep no state and write results through
// pointers. kParallel serves both as the sine or cosine below which directions count as parallel
// and as a distance tolerance. Several routines return a code that tells a proper result from
// degenerate input, so read it before using the output.
const double kParallel = 0.00001;
const double kTiny = 0.0001;

double dot3(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
void cross3(const double a[3], const double b[3], double out[3])
{
    const double x = a[1] * b[2] - a[2] * b[1], y = a[2] * b[0] - a[0] * b[2],
                 z = a[0] * b[1] - a[1] * b[0];
    out[0] = x;
    out[1] = y;
    out[2] = z;
}
double len3(const double a[3]) { return sqrt(dot3(a, a)); }
// A zero vector stays zero instead of dividing by zero, which sends it into the parallel branches
// of cvu0005 and cvu0006. The length is taken first, so out may be a itself.
void unit3(const double a[3], double out[3])
{
    const double l = len3(a);
    for (int k = 0; k < 3; k++) out[k] = l > 0 ? a[k] / l : 0;
}
void sub3(const double a[3], const double b[3], double out[3])
{
    for (int k = 0; k < 3; k++) out[k] = a[k] - b[k];
}
double angle_0_2pi(double a) { return a < 0 ? a + 2 * M_PI : a; }

} // namespace

// Writes x, y and direction as three consecutive triples. Direction is stored as given, so the
// frame is orthonormal only if it has unit length; (0, 0, 1) gives x = (1, 0, 0), y = (0, 1, 0).
extern "C" void cv0550a(const double direction[3], double frame[9])
{
    const double up[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    // Crossing z with a direction nearly along it would leave almost no length for x, so the y
    // axis is used there.
    const bool along_z = fabs(direction[0]) < 1.0 / 64 && fabs(direction[1]) < 1.0 / 64;
    double x[3], y[3];
    cross3(along_z ? up : z, direction, x);
    unit3(x, x);
    cross3(direction, x, y);
    unit3(y, y);
    for (int k = 0; k < 3; k++) {
        frame[k] = x[k];
        frame[3 + k] = y[k];
        frame[6 + k] = direction[k];
    }
}

extern "C" int cvu0001(const double p[2], const double q[2], const double r[2], const double s[2],
                       double out[2])
{
    const double d1[2] = {q[0] - p[0], q[1] - p[1]}, d2[2] = {s[0] - r[0], s[1] - r[1]};
    const double l1 = hypot(d1[0], d1[1]), l2 = hypot(d2[0], d2[1]);
    const double det = d1[0] * d2[1] - d1[1] * d2[0];
    // Dividing by both lengths makes this the sine of the angle, independent of the point spacing;
    // out stays unset on 0.
    if (l1 == 0 || l2 == 0 || fabs(det) / (l1 * l2) < kParallel) return 0;
    const double t = ((r[0] - p[0]) * d2[1] - (r[1] - p[1]) * d2[0]) / det;
    out[0] = p[0] + t * d1[0];
    out[1] = p[1] + t * d1[1];
    return 1;
}

// Returns 1 for p on the segment q to r, 2 on its line beyond an end, 0 off the line, and -1 when
// the segment is shorter than kParallel.
extern "C" int cvu0002(const double p[3], const double q[3], const double r[3])
{
    double d[3], e[3], c[3];
    sub3(r, q, d);
    sub3(p, q, e);
    const double l = len3(d);
    if (l < kParallel) return -1;
    cross3(d, e, c);
    if (len3(c) / l > kParallel) return 0;
    const double t = dot3(e, d) / (l * l);
    // kParallel / l turns the distance tolerance into a step of t, so the margin at the ends
    // doesn't grow with the segment.
    return t >= -kParallel / l && t <= 1 + kParallel / l ? 1 : 2;
}

extern "C" int cvu0003(const double a[2], const double b[2], double *angle)
{
    *angle = 0;
    if (hypot(a[0], a[1]) * hypot(b[0], b[1]) < kTiny) return 1;
    *angle = angle_0_2pi(atan2(a[0] * b[1] - a[1] * b[0], a[0] * b[0] + a[1] * b[1]));
    return 0;
}

extern "C" void cvu0004(const double centre[3], double radius, const double frame[9], double angle,
                        double point[3], double tangent[3])
{
    const double c = cos(angle), s = sin(angle);
    for (int k = 0; k < 3; k++) {
        point[k] = centre[k] + radius * (c * frame[k] + s * frame[3 + k]);
        tangent[k] = -s * frame[k] + c * frame[3 + k];
    }
}

extern "C" int cvu0005(const double p1[3], const double d1[3], const double p2[3],
                       const double d2[3], double out[3])
{
    double u[3], v[3], n[3], w[3];
    unit3(d1, u);
    unit3(d2, v);
    cross3(u, v, n);
    sub3(p2, p1, w);
    if (len3(n) < kParallel) {
        for (int k = 0; k < 3; k++) out[k] = p1[k];
        return len3(w) < kParallel ? 2 : 1;
    }
    // Nearest points p1 + s u and p2 + t v.
    const double b = dot3(u, v), d = dot3(u, w), e = dot3(v, w), den = 1 - b * b;
    // den is the squared sine between the unit directions; the parallel return above keeps it from
    // zero.
    const double s = (d - b * e) / den, t = (b * d - e) / den;
    double a[3], c[3];
    for (int k = 0; k < 3; k++) {
        a[k] = p1[k] + s * u[k];
        c[k] = p2[k] + t * v[k];
        out[k] = 0.5 * (a[k] + c[k]);
    }
    double gap[3];
    sub3(a, c, gap);
    return len3(gap) > kParallel ? 3 : 0;
}

extern "C" int cvu0006(const double p[3], const double d[3], const double q[3], const double n[3],
                       double out[3])
{
    double u[3], m[3], w[3];
    unit3(d, u);
    unit3(n, m);
    sub3(q, p, w);
    const double along = dot3(u, m);
    if (fabs(along) < kParallel) {
        for (int k = 0; k < 3; k++) out[k] = p[k];
        return fabs(dot3(w, m)) < kParallel ? 2 : 1;
    }
    // u has unit length, so t is a distance: from height 5 straight down onto z = 0, t = -5 / -1 =
    // 5.
    const double t = dot3(w, m) / along;
    for (int k = 0; k < 3; k++) out[k] = p[k] + t * u[k];
    return 0;
}

extern "C" void cvu0008(const double a[3], const double b[3], const double p[3], double *angle)
{
    *angle = 0;
    double u[3], v[3], c[3];
    if (len3(a) < kParallel || len3(b) < kParallel) return;
    unit3(a, u);
    unit3(b, v);
    // c is b cross a, so the angle runs from b to a about p: a = x, b = y, p = z gives 3 pi/2.
    cross3(v, u, c);
    const double cosine = dot3(u, v);
    if (len3(c) < kParallel) {
        *angle = cosine > 0 ? 0 : M_PI;
        return;
    }
    const double sine = dot3(c, p) < 0 ? -len3(c) : len3(c);
    *angle = angle_0_2pi(atan2(sine, cosine));
}
