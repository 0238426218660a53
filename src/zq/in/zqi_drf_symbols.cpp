// User-defined symbols of drafting objects drawn as strokes: stand-alone symbols with their
// flip and mirror, and symbols named in text.
#include <ctype.h>
#include <math.h>
#include <string.h>

#include <string>

#include "cadapi/draft_read.h"
#include "zqi_drafting.h"

namespace {

enum { MAX_STROKE_WORDS = 1025, NAME_LENGTH = 8, UNKNOWN = -1 };

// The mirror applied after the transform: images of the axes and of the translation.
ZQI_XFORM compose(const ZQI_XFORM &mirror, const ZQI_XFORM &m)
{
    auto linear = [&](const double v[3], double out[3], bool translate) {
        for (int i = 0; i < 3; ++i)
            out[i] = v[0] * mirror.x[i] + v[1] * mirror.y[i] + v[2] * mirror.z[i] +
                     (translate ? mirror.t[i] : 0);
    };
    ZQI_XFORM r;
    linear(m.x, r.x, false);
    linear(m.y, r.y, false);
    linear(m.z, r.z, false);
    linear(m.t, r.t, true);
    return r;
}

// What places one embedded symbol: its number, flags, length and height.
struct Placed {
    int number, percent, flags;
    double length, height;
};

// Draws the symbol from a to b (swapped when mirrored), mirrored through the line a-b when both
// its bits are set.
int draw_between(const Placed &s, const double a[3], const double b[3], WFI_ENTITY *record)
{
    int32_t anchor[2], strokes[MAX_STROKE_WORDS];
    et9404_(&s.number, anchor, strokes, MAX_STROKE_WORDS);
    int mirror = (s.flags >> 1) & 1, flip = s.flags & 1;
    ZQI_XFORM m;
    getUDSxform(anchor[0], mirror ? b : a, mirror ? a : b, mirror, flip, s.length, s.height, &m);
    if (mirror && flip) {
        ZQI_XFORM through;
        getMirrorXform(a, atan2(b[1] - a[1], b[0] - a[0]), &through);
        m = compose(through, m);
    }
    return createStrokeData(strokes, s.length, s.height, &m, record);
}

// The symbols on annotation line i.
int line_symbols(tag_t object, int i, WFI_ENTITY *record)
{
    tag_t embedding = 0;
    int n = 0, rc = 0;
    if (ANN_LINE_ask_num_embedded_symbols(object, i, &embedding, &n) != 0) return 0;
    double e0[3], e1[3];
    es2611_(&object, &i, e0, e1);
    e0[2] = e1[2] = 0;
    for (int j = 1; j <= n && rc == 0; ++j) {
        Placed s;
        if (ANN_USRSYM_ask_embedded_symbol_data(embedding, 1, i, j, &s.number, &s.percent, &s.flags,
                                                &s.length, &s.height) != 0)
            continue;
        double a[3], p[2][3], d[3], len = 0;
        for (int k = 0; k < 3; ++k) {
            a[k] = e0[k] + s.percent * 0.01 * (e1[k] - e0[k]);
            d[k] = e0[k] - e1[k];
            len += d[k] * d[k];
        }
        int32_t extent[2];
        et9403_(&s.number, extent);
        zqi_stroke_point(extent[0], s.length, s.height, p[0]);
        zqi_stroke_point(extent[1], s.length, s.height, p[1]);
        double w = hypot(p[1][0] - p[0][0], p[1][1] - p[0][1]);
        len = sqrt(len);
        if (len == 0) continue;
        double v[3] = {d[0] / len * w, d[1] / len * w, 0};
        if ((e0[1] > e1[1] && e0[0] < e1[0]) || (e0[1] <= e1[1] && e0[0] > e1[0])) {
            v[0] = -v[0];
            v[1] = -v[1];
        }
        double sign = e0[1] > e1[1] ? 1 : -1, b[3] = {a[0] + sign * v[0], a[1] + sign * v[1], 0};
        rc = draw_between(s, a, b, record);
    }
    return rc;
}

// The symbols on annotation arc i; a symbol longer than the arc's diameter is left out.
int arc_symbols(tag_t object, int i, WFI_ENTITY *record)
{
    int n = 0, rc = 0;
    es265d_(&object, &i, &n);
    for (int j = 1; j <= n && rc == 0; ++j) {
        Placed s;
        if (ANN_USRSYM_ask_embedded_symbol_data(object, 2, i, j, &s.number, &s.percent, &s.flags,
                                                &s.length, &s.height) != 0)
            continue;
        double c[3], angles[2], r = 0;
        es2621_(&object, &i, c);
        es2622_(&object, &i, angles);
        es2623_(&object, &i, &r);
        if (angles[0] > angles[1]) angles[1] += 2 * M_PI; // runs through angle 0
        double h = s.length / 2;
        if (!(h < r)) continue;
        double start = angles[0] + s.percent * 0.01 * (angles[1] - angles[0]);
        double end = start + 2 * atan(h / sqrt(r * r - h * h));
        double p[2][3] = {{c[0] + r * cos(start), c[1] + r * sin(start), 0},
                          {c[0] + r * cos(end), c[1] + r * sin(end), 0}};
        // The arc's ends are taken end first for a mirrored symbol, before the swap that
        // draw_between makes for every mirrored symbol.
        int first = (s.flags >> 1) & 1;
        rc = draw_between(s, p[first], p[1 - first], record);
    }
    return rc;
}

// The symbols embedded in the annotation's lines and arcs.
int embedded(tag_t object, WFI_ENTITY *record)
{
    int counts[2] = {0, 0}, rc = 0;
    es2682_(&object, counts);
    for (int i = 1; i <= counts[0] && rc == 0; ++i) rc = line_symbols(object, i, record);
    for (int i = 1; i <= counts[1] && rc == 0; ++i) rc = arc_symbols(object, i, record);
    return rc;
}

} // namespace

extern "C" {

int zqif518X(int mode, tag_t object, WFI_ENTITY *record)
{
    if (mode == 1) return embedded(object, record);
    if (mode != 0) return UNKNOWN;
    ZQI_DRF_ARGS a = {object, record, 0};
    double origin[3], direction[3];
    char name[9];
    if (QF_DRF_ask_symbol_data(object, origin, direction, name) != 0) return getBounds(a);
    int number = 0, flags = 0;
    double angle = 0, length = 0, height = 0;
    int rc = ANN_USRSYM_ask_symbol_parameters(object, &number, &flags, &angle, &length, &height);
    if (rc != 0) return rc;
    int32_t anchor[2], strokes[MAX_STROKE_WORDS];
    et9404_(&number, anchor, strokes, MAX_STROKE_WORDS);
    int mirror = (flags >> 1) & 1, flip = flags & 1;
    ZQI_XFORM m;
    getUDSxform(anchor[0], mirror ? direction : origin, mirror ? origin : direction, mirror, flip,
                length, height, &m);
    if (mirror && flip) {
        ZQI_XFORM through;
        getMirrorXform(origin, angle, &through);
        m = compose(through, m);
    }
    rc = createStrokeData(strokes, length, height, &m, record);
    return rc | getBounds(a);
}

int processTextUDS(int, WFI_ENTITY *record, const char *text, const double position[3],
                   const double params[6])
{
    size_t n = text ? strlen(text) : 0;
    if (n < 3 || n - 3 > NAME_LENGTH) return UNKNOWN;
    std::string name(text + 2, n - 3);
    for (char &c : name) c = (char)toupper((unsigned char)c);
    name.resize(NAME_LENGTH, ' ');
    char *converted = CMSG_convert_c_to_cmsg(name.c_str());
    int size = 0, number = UNKNOWN;
    et9402_(converted ? converted : name.c_str(), &size, &number);
    QF_free(converted);
    if (number == UNKNOWN) return UNKNOWN;
    int32_t anchors[2], strokes[MAX_STROKE_WORDS];
    et9404_(&number, anchors, strokes, MAX_STROKE_WORDS);
    ZQI_XFORM m;
    if (getUDSxformTXT(position, params, anchors[0], anchors[1], &m) != 0) return UNKNOWN;
    return createStrokeData(strokes, size, size, &m, record);
}

} // extern "C"
