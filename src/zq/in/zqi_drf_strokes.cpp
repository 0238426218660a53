// Strokes of user-defined symbols: the grid words of a stroke font drawn as lines of kind 15
// through a symbol transform, and the transforms that place a symbol on a line, in text, or
// mirrored.
#include <math.h>
#include <string.h>

#include "zqi_drafting.h"
#include "zqi_structure.h"

namespace {

// Turns packed grid words into line elements of descriptor 209. A word is unpacked to grid values,
// scaled by the symbol's length and height, and carried into the drawing by a transform that the
// caller has built first with one of the routines here. A transform holds the images of the three
// axes and a translation, so a point is mapped as a weighted sum of the axes plus t.
enum { MAX_STROKES = 1024, MOVE_BIT = 0x8000, STROKE_KIND = 15 };

void unit(double v[3])
{
    double n = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (n > 0)
        for (int i = 0; i < 3; ++i) v[i] /= n;
}

void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The grid values of a word: x in bits 7 to 13, y in bits 0 to 6.
void grid(int32_t word, double *gx, double *gy)
{
    *gx = (word >> 7) & 0x7f;
    *gy = word & 0x7f;
}

void apply(const ZQI_XFORM &m, const double p[3], double out[3])
{
    for (int i = 0; i < 3; ++i) out[i] = p[0] * m.x[i] + p[1] * m.y[i] + p[2] * m.z[i] + m.t[i];
}

} // namespace

void zqi_stroke_point(int32_t word, double length, double height, double p[3])
{
    double gx, gy;
    grid(word, &gx, &gy);
    // Grid value 64 gives 63.5 / 127, exactly half the length; value 0 falls slightly below zero.
    p[0] = (gx - 0.5) / 127.0 * length;
    p[1] = (gy - 0.5) / 127.0 * height;
    p[2] = 0;
}

extern "C" {

void getUDSxform(int32_t anchor, const double a[3], const double b[3], int mirror, int flip,
                 double length, double height, ZQI_XFORM *m)
{
    double x[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    // Coinciding points give no direction, so the symbol is laid along the positive x axis.
    if (x[0] == 0 && x[1] == 0 && x[2] == 0) x[0] = 1;
    unit(x);
    // Equal flags keep z up and y to the left of x; when just one is set, z points down and y
    // changes side.
    double z[3] = {0, 0, mirror == flip ? 1.0 : -1.0}, y[3];
    cross(z, x, y);
    unit(y);
    memcpy(m->x, x, sizeof x);
    memcpy(m->y, y, sizeof y);
    memcpy(m->z, z, sizeof z);
    double s0[3];
    zqi_stroke_point(anchor, length, height, s0);
    // The translation is chosen so that the anchor word lands exactly on a.
    for (int i = 0; i < 3; ++i) m->t[i] = a[i] - (s0[0] * x[i] + s0[1] * y[i] + s0[2] * z[i]);
}

int getUDSxformTXT(const double position[3], const double params[6], int32_t p0, int32_t p1,
                   ZQI_XFORM *m)
{
    double x0, y0, x1, y1;
    grid(p0, &x0, &y0);
    grid(p1, &x1, &y1);
    // Anchors on one vertical give no scale: the symbol is skipped rather than drawn at NaN.
    if (x1 == x0) return -1;
    double x[3] = {x1 - x0, y1 - y0, 0};
    unit(x);
    double z[3] = {0, 0, 1}, y[3];
    cross(z, x, y);
    unit(y);
    // Anchors 127 grid units apart give scale 1. Only the x axis takes this factor; y is scaled by
    // params[2].
    double sx = 127.0 / (x1 - x0);
    for (int i = 0; i < 3; ++i) {
        m->x[i] = x[i] * sx;
        m->y[i] = y[i] * params[2];
        m->z[i] = z[i];
        m->t[i] = position[i];
    }
    return 0;
}

void getMirrorXform(const double point[3], double angle, ZQI_XFORM *m)
{
    // A reflection uses twice the line's angle. With angle 0 and a point at y = 3, y turns into 6
    // - y, so 5 maps to 1.
    double c = cos(2 * angle), s = sin(2 * angle);
    const double x[3] = {c, s, 0}, y[3] = {s, -c, 0}, z[3] = {0, 0, 1};
    memcpy(m->x, x, sizeof x);
    memcpy(m->y, y, sizeof y);
    memcpy(m->z, z, sizeof z);
    m->t[0] = point[0] - (c * point[0] + s * point[1]);
    m->t[1] = point[1] - (s * point[0] - c * point[1]);
    m->t[2] = 0;
}

int createStrokeData(const int32_t *strokes, double length, double height, const ZQI_XFORM *m,
                     WFI_ENTITY *record)
{
    int existing = 0;
    if (wfi305(record, WFI_DESC(209), &existing) != 0) existing = 0;
    // strokes[0] is the last index in use; the cap keeps reads within the callers' 1025 words.
    int n = strokes[0] < MAX_STROKES ? strokes[0] : MAX_STROKES;
    int rc = 0;
    for (int i = 2; i <= n && rc == 0; ++i) {
        int32_t word = strokes[i];
        // A word with the move bit draws nothing but is the start of the next line: A, B, move C,
        // D gives A-B and C-D.
        if (word & MOVE_BIT) continue;
        double p[3], q[3], a[3], b[3];
        zqi_stroke_point(strokes[i - 1], length, height, p);
        zqi_stroke_point(word, length, height, q);
        apply(*m, p, a);
        apply(*m, q, b);
        if (a[0] == b[0] && a[1] == b[1]) continue;
        // Numbers continue after the lines already in the record, and skipped strokes use none up.
        if (WFI_DRAFT_LINE *l = zqi_append<209>(record, &rc))
            *l = WFI_DRAFT_LINE{a[0], a[1], b[0], b[1], ++existing, STROKE_KIND};
    }
    return rc;
}

} // extern "C"
