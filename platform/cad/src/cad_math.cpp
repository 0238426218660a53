// Small vector and matrix routines of the CAD interface: homogeneous points, the inverse of a
// 4 x 4 matrix and the signed angle between two vectors about a normal.
#include <math.h>
#include <string.h>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"

extern "C" {

void QF_VEC4_vec3_homogen(const double v[3], double weight, double out[4])
{
    out[0] = v[0] * weight;
    out[1] = v[1] * weight;
    out[2] = v[2] * weight;
    out[3] = weight;
}

int MTX4_invert(const double m[16], double out[16])
{
    // Gauss-Jordan elimination with partial pivoting on [m | I].
    double a[4][8];
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 8; c++) a[r][c] = c < 4 ? m[4 * r + c] : (c - 4 == r ? 1.0 : 0.0);
    double scale = 0;
    for (int k = 0; k < 16; k++) scale = fmax(scale, fabs(m[k]));
    if (!(scale > 0)) return 1;
    for (int c = 0; c < 4; c++) {
        int piv = c;
        for (int r = c + 1; r < 4; r++)
            if (fabs(a[r][c]) > fabs(a[piv][c])) piv = r;
        if (fabs(a[piv][c]) <= 1e-14 * scale) return 1;
        if (piv != c)
            for (int k = 0; k < 8; k++) {
                double t = a[c][k];
                a[c][k] = a[piv][k];
                a[piv][k] = t;
            }
        const double d = a[c][c];
        for (int k = 0; k < 8; k++) a[c][k] /= d;
        for (int r = 0; r < 4; r++) {
            if (r == c || a[r][c] == 0) continue;
            const double f = a[r][c];
            for (int k = 0; k < 8; k++) a[r][k] -= f * a[c][k];
        }
    }
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) out[4 * r + c] = a[r][c + 4];
    return 0;
}

void h060_(const double a[3], const double b[3], const double normal[3], double *angle)
{
    *angle = 0;
    const double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                             a[0] * b[1] - a[1] * b[0]};
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double la = sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    const double lb = sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
    const double ln = sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!(la > 0) || !(lb > 0)) return;
    // The sine's sign from the cross product against the normal.
    double s = sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
    if (ln > 0 && cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2] < 0) s = -s;
    double t = atan2(s, dot);
    if (t < 0) t += 2 * M_PI;
    if (t >= 2 * M_PI) t = 0;
    *angle = t;
}

} // extern "C"
