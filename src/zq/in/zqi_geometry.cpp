// Readers of plain CAD geometry objects: each asks the CAD interface for one object's data and
// writes one neutral record of CAD type x 10 (the dispatcher adds the rest). A record goes into
// the neutral part only when all its elements were added.
#include "zqi_geometry.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "zqi_bodies.h"
#include "zqi_entity.h"

namespace {

// The record of the type with its tag word set, returned at once; 0 or the store status.
int open_record(int type, int32_t object, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    int st = wfi200(type, &e);
    if (st != 0) return st;
    wfi251(e, object);
    *out = e;
    return 0;
}

// Hands over to zqi_put_elements, which is defined after this namespace because it is declared in
// the header for other readers too.
int put(WFI_ENTITY *e, int id, int n, const void *values)
{
    return zqi_put_elements(e, id, n, values);
}

// Takes the status of the element calls made before it: any failure is handed back unchanged and
// wfi115 is not called, so a half-filled record never enters the part. The caller's out pointer
// still points at that record, so success has to be judged by the status.
int close_record(WFI_ENTITY *e, int part, int st)
{
    if (st != 0) return st;
    return wfi115(part, e);
}

} // namespace

// Values are read as one packed array whose stride is the descriptor's own size, so the caller's
// layout must match the descriptor exactly. With n of 0 nothing is added and the result is 0. On a
// failure the elements added so far stay on the record, which is why the readers pass the status
// on to close_record.
int zqi_put_elements(WFI_ENTITY *e, int id, int n, const void *values)
{
    const WFI_RECORD_DESC *d = wfi_record_desc(id);
    for (int i = 0; i < n; i++) {
        void *p = nullptr;
        int st = wfi_create_record_of_type(e, d, &p);
        if (st != 0) return st;
        memcpy(p, static_cast<const char *>(values) + (size_t)i * d->size, d->size);
    }
    return 0;
}

extern "C" {

// The pattern of the simple readers: ask the CAD data first, open the record only when that
// worked, then fill and close it. The put call is evaluated as an argument, so its status decides
// whether close_record adds the record.
int zqi0020(int32_t object, int part, WFI_ENTITY **out)
{
    double p[3];
    int st = QF_CURVE_ask_point_data(object, p);
    if (st == 0) st = open_record(20, object, out);
    if (st == 0) st = close_record(*out, part, put(*out, 1, 1, p));
    return st;
}

int zqi0030(int32_t object, int part, WFI_ENTITY **out)
{
    QF_CURVE_line_t l;
    int st = QF_CURVE_ask_line_data(object, &l);
    if (st == 0) st = open_record(30, object, out);
    if (st == 0) {
        // The order carries the meaning, as both points use descriptor 1: the start point comes
        // first, the end point second.
        WFI_XYZ pts[2] = {{l.start_point[0], l.start_point[1], l.start_point[2]},
                          {l.end_point[0], l.end_point[1], l.end_point[2]}};
        st = close_record(*out, part, put(*out, 1, 2, pts));
    }
    return st;
}

int zqi0050(int32_t object, int part, WFI_ENTITY **out)
{
    QF_CURVE_arc_t a;
    int st = QF_CURVE_ask_arc_data(object, &a);
    if (st == 0) st = open_record(50, object, out);
    if (st == 0) {
        // The angles go out as the CAD system gives them. An end below the start is not raised by
        // a turn here, unlike in get_entity_bounds.
        double angles[2] = {a.start_angle, a.end_angle};
        st = put(*out, 4, 2, angles);
        if (st == 0) st = put(*out, 1, 1, a.arc_center);
        if (st == 0) st = put(*out, 3, 1, &a.radius);
        st = close_record(*out, part, st);
    }
    return st;
}

// Combines two forms of the same conic: type, range, centre, k1, k2 and rotation come from the
// conic data, while the end points and coefficients come from the general form converted from it.
int zqi0060(int32_t object, int part, WFI_ENTITY **out)
{
    QF_CURVE_conic_t c;
    QF_CURVE_genconic_t g;
    // The range goes out as it is: a conic's parameters may well start below 0.
    int st = QF_CURVE_ask_conic_data(object, &c);
    // The conversion runs before the record is opened, so a conic that cannot be converted leaves
    // no record behind.
    if (st == 0) st = QF_CURVE_convert_conic_to_gen(&c, &g);
    if (st == 0) st = open_record(60, object, out);
    if (st == 0) {
        int32_t type = c.conic_type;
        double range[2] = {c.start_param, c.end_param};
        // Nine doubles sent as three points: start in slots 0 to 2, end in 3 to 5, centre in 6 to
        // 8.
        double points[9];
        memcpy(points, g.start_point, sizeof g.start_point);
        memcpy(points + 3, g.end_point, sizeof g.end_point);
        memcpy(points + 6, c.center, sizeof c.center);
        // k1 and k2 take slots 0 and 1, and the general form's coefficients follow from slot 2.
        double shape[8] = {c.k1, c.k2};
        memcpy(shape + 2, g.coefficients, sizeof g.coefficients);
        // Sine first, then cosine: an unrotated conic gives 0 and 1.
        double rotation[2] = {sin(c.rotation_angle), cos(c.rotation_angle)};
        st = put(*out, 8, 1, &type);
        if (st == 0) st = put(*out, 7, 2, range);
        if (st == 0) st = put(*out, 1, 3, points);
        if (st == 0) st = put(*out, 9, 8, shape);
        if (st == 0) st = put(*out, 4, 2, rotation);
        st = close_record(*out, part, st);
    }
    return st;
}

// Record 70 of an item set: its pieces and its subtype.
int zqi0070(int32_t object, int part, WFI_ENTITY **out)
{
    tag_t tag = object;
    int n = 0, type = 0, subtype = 0;
    int st = QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    if (st == 0) st = es0730_(&tag, &n);
    if (st == 0) st = open_record(70, object, out);
    // es0710_ counts pieces from 1, so i runs from 1 to n inclusive. An item set with n of 0 still
    // gets a record, holding only its subtype.
    for (int i = 1; st == 0 && i <= n; i++) {
        double c = 0, a[2], b[2];
        if ((st = es0710_(&tag, &i, &c, a, b)) != 0) break;
        // The value c is asked ahead of the two pairs but stored behind them.
        WFI_REAL5 piece = {{a[0], a[1], b[0], b[1], c}};
        st = put(*out, 47, 1, &piece);
    }
    int16_t kind = (int16_t)subtype;
    if (st == 0) st = put(*out, 28, 1, &kind);
    if (*out) st = close_record(*out, part, st);
    return st;
}

int zqi0090(int32_t object, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    // The curve is read from the copy that gen_bcurve_bcurve makes, when it makes one, while the
    // record's tag word stays that of the original object.
    int32_t spline = object;
    gen_bcurve_bcurve(object, &spline);
    tag_t tag = spline;
    int n = 0, order = 0, st = 0;
    qf5463_(&tag, &n, &order, &st);
    std::vector<double> knots, poles;
    double range[2] = {0, 0};
    if (st == 0 && n > 0 && order > 0) {
        // A spline has n + order knots and four doubles per pole: 6 poles of order 4 need 10 knots
        // and 24 pole values. The buffers must have these sizes before qf5446_ fills them.
        knots.resize((size_t)(n + order));
        poles.resize((size_t)n * 4);
        qf5446_(&tag, knots.data(), poles.data(), range, &st);
    }
    // A spline with fewer poles than its order has no B-spline form.
    if (st == 0 && n >= order && order > 0) {
        st = open_record(90, object, out);
        WFI_BCURVE_HEADER h = {(int16_t)order, n};
        int16_t first = (int16_t)range[0];
        WFI_DIRECTION_DATA second = {};
        // The end of the range sits at byte 8 of the element; the rest of it stays zero.
        memcpy(reinterpret_cast<char *>(&second) + 8, &range[1], sizeof(double));
        if (st == 0) st = put(*out, 26, 1, &h);
        if (st == 0) st = put(*out, 28, 1, &first);
        if (st == 0) st = put(*out, 29, 1, &second);
        if (st == 0) st = put(*out, 27, n + order, knots.data());
        if (st == 0) st = put(*out, 19, n, poles.data());
        st = close_record(*out, part, st);
    }
    // Reached on failure too, so the temporary copy never outlives this call. The comparison
    // protects the user's own spline when no copy was made.
    if (spline != object) QF_OBJ_delete_object(spline);
    return st;
}

// Record 130 of a type-13 object: its table and further values in one descriptor-80 block.
int zqi0130(int32_t object, int part, WFI_ENTITY **out)
{
    tag_t tag = object;
    // Zeroed because slots 354 and 355 (bytes 2832 to 2847) are handed to no argument of the call
    // below, yet go out with the block.
    double d[360] = {};
    static_assert(sizeof d == sizeof(WFI_BYTES<2880>), "descriptor 80 holds 360 doubles");
    int st = 0;
    // The main table fills the first 2800 bytes; the further values sit at 2800 to 2824 and
    // at 2848 to 2872.
    qf5506_(&tag, d, d + 350, d + 351, d + 352, d + 353, d + 356, d + 357, d + 358, d + 359, &st);
    if (st == 0) st = open_record(130, object, out);
    if (st == 0) st = close_record(*out, part, put(*out, 80, 1, d));
    return st;
}

// Record 290 of a type-29 object: its two points and its value.
int zqi0290(int32_t object, int part, WFI_ENTITY **out)
{
    tag_t tag = object;
    double p[6], value = 0;
    int st = 0;
    es2901_(&tag, p, p + 3, &st);
    // Both calls report through the same st, so the second runs only when the first left it at 0.
    if (st == 0) es2902_(&tag, &value, &st);
    if (st == 0) st = open_record(290, object, out);
    if (st == 0) {
        st = put(*out, 1, 2, p);
        if (st == 0) st = put(*out, 51, 1, &value);
        st = close_record(*out, part, st);
    }
    return st;
}

// Record 650 of a sheet made as a face offset: the distance and the face's record.
int zqi0650(int32_t object, int part, WFI_ENTITY **out)
{
    tag_t tag = object, base = 0;
    double distance = 0;
    int st = 0;
    es6511_(&tag, &distance, &st);
    if (st == 0) es7111_(&tag, &base, &st);
    // The face's record, when the face goes out as one.
    WFI_ENTITY *face = nullptr;
    if (st == 0) im2000(base, part, &face);
    if (st == 0) st = open_record(650, object, out);
    if (st == 0) {
        // If im2000 gave no record for the face, the reference goes out as null and the distance
        // is still recorded.
        WFI_ENTITY_REF ref = {face};
        st = put(*out, 51, 1, &distance);
        if (st == 0) st = put(*out, 123, 1, &ref);
        st = close_record(*out, part, st);
    }
    return st;
}

// Record 660 of a face's foreign-surface data: codes, texts, placement, boundary code.
int zqi0660(int32_t face, int part, WFI_ENTITY **out)
{
    tag_t tag = face;
    int32_t codes[2] = {0, 0};
    char texts[2][QF_FOREIGN_TEXT_LEN + 1] = {};
    WFI_TFORM placement = {};
    int st = 0;
    qf5985_(&tag, &codes[0], &codes[1], texts[0], texts[1], placement.t, placement.t + 9, &st);
    if (st != 0) return st;
    // Checked before the record is opened, so a face refused with -4 leaves no record.
    const int boundary = qf5411_(&tag);
    if (boundary != 0 && boundary != 1) return -4;
    if ((st = open_record(660, face, out)) != 0) return st;
    // The sense is inverted: a boundary answer of 0 is stored as 1, and 1 as 0.
    int16_t code = boundary == 0 ? 1 : 0;
    st = put(*out, 40, 2, codes);
    // The record goes into the part only once both texts are stored.
    for (int i = 0; i < 2 && st == 0; i++) {
        void *q = nullptr;
        // put would only copy bytes; here wfi901 has to fill the element's text reference, so each
        // element is created by hand.
        st = wfi_create_record_of_type(*out, WFI_DESC(30), &q);
        if (st == 0) st = wfi901(texts[i], &static_cast<WFI_TEXT_REF *>(q)->text);
    }
    if (st == 0) st = put(*out, 17, 1, &placement);
    if (st == 0) st = put(*out, 38, 1, &code);
    return close_record(*out, part, st);
}

int zqi0450(int32_t object, int part, WFI_ENTITY **out)
{
    tag_t matrix = 0, wcs = 0;
    double origin[3];
    int st = QF_CSYS_ask_csys_info(object, &matrix, origin);
    // If the WCS cannot be asked, wcs stays 0 and the object is recorded as an ordinary coordinate
    // system.
    if (st == 0) QF_CSYS_ask_wcs(&wcs);
    if (st == 0) st = open_record(450, object, out);
    if (st == 0) {
        int16_t is_wcs = wcs == object ? 1 : 0;
        st = put(*out, 1, 1, origin);
        if (st == 0) st = put(*out, 38, 1, &is_wcs);
        tag_t tag = object;
        // Status 2 is set only for a system that is not the WCS and for which es0010_ gives a
        // nonzero answer.
        if (st == 0 && !is_wcs && es0010_(&tag) != 0) st = wfi241(*out, 2);
        st = close_record(*out, part, st);
    }
    return st;
}

int zqi0460(int32_t object, int part, WFI_ENTITY **out)
{
    tag_t tag = object;
    double v[6];
    int st = 0;
    // Two triples in one array, sent below as two descriptor-1 elements in this order.
    qf5375_(&tag, v, v + 3, &st);
    if (st == 0) st = open_record(460, object, out);
    if (st == 0) st = close_record(*out, part, put(*out, 1, 2, v));
    return st;
}

int zqi0550(int32_t object, int part, WFI_ENTITY **out)
{
    double m[9];
    int st = QF_CSYS_ask_matrix_values(object, m);
    if (st == 0) st = open_record(550, object, out);
    // All nine matrix values form a single element of descriptor 16, not three rows.
    if (st == 0) st = put(*out, 16, 1, m);
    if (st == 0) st = wfi241(*out, 2);
    if (*out) st = close_record(*out, part, st);
    return st;
}

int get_entity_bounds(int32_t *object, double *start, double *end)
{
    *start = 0;
    *end = 1;
    if (!object || *object == 0) return 0;
    QF_CURVE_conic_t c;
    QF_CURVE_arc_t a;
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(*object, &type, &subtype);
    // When the data cannot be asked, the range stays 0 to 1 and the result is still 1, since that
    // only tells that the tag is set. Other curve types keep 0 to 1 as well.
    if (type == QF_conic_type && QF_CURVE_ask_conic_data(*object, &c) == 0) {
        *start = c.start_param;
        *end = c.end_param;
    } else if (type == QF_circle_type && QF_CURVE_ask_arc_data(*object, &a) == 0) {
        *start = a.start_angle;
        *end = a.end_angle < a.start_angle ? a.end_angle + 6.283185307179586 : a.end_angle;
    }
    return 1;
}

// Failures are silent: a record whose colour cannot be asked simply gets no colour element.
void zqi_color(WFI_ENTITY *record, int32_t object)
{
    QF_OBJ_disp_props_t d = {};
    double rgb[3] = {0, 0, 0};
    if (QF_OBJ_ask_display_properties(object, &d) != 0) return;
    if (QF_DISP_ask_color(d.color, 0, rgb) != 0) return;
    WFI_COLOUR *c = nullptr;
    if (wfi_create_record_of_type(record, WFI_DESC(1002), (void **)&c) != 0 || !c) return;
    c->red = rgb[0];
    c->green = rgb[1];
    c->blue = rgb[2];
    c->number = d.color;
    // The name slot holds the colour's name, which the style export reads as text.
    char *name = nullptr;
    if (QF_DISP_ask_color_name(d.color, &name) == 0 && name) {
        wfi901(name, &c->name);
        // The CAD system allocated the name, so it is released here once wfi901 has taken it.
        QF_free(name);
    }
}

// With "a(xy)b" and the marks ( and ), out becomes "xy" and the result points at the closing mark,
// so a caller can search on from there. out must have room for the text and its terminator.
const char *getstring(const char *text, char start, char end, char *out)
{
    out[0] = '\0';
    const char *s = text ? strchr(text, start) : nullptr;
    if (!s) return nullptr;
    // The search starts behind the start mark, so the same character can serve as both marks.
    const char *e = strchr(s + 1, end);
    if (!e) return nullptr;
    memcpy(out, s + 1, (size_t)(e - s - 1));
    out[e - s - 1] = '\0';
    return e;
}

void gen_bcurve_bcurve(int32_t spline, int32_t *out)
{
    *out = spline;
    tag_t tag = spline;
    int n = 0, order = 0, st = 0;
    qf5463_(&tag, &n, &order, &st);
    if (st != 0 || n < 2 || order < 2) return;
    std::vector<double> knots((size_t)(n + order)), poles((size_t)n * 4);
    double range[2];
    qf5446_(&tag, knots.data(), poles.data(), range, &st);
    tag_t copy = 0;
    if (st != 0 || QF_MODL_create_spline(n, order, knots.data(), poles.data(), &copy) != 0) return;
    int cn = 0, co = 0;
    // The copy's pole count and order are asked afresh, and the check below relies on these, not
    // on the source's values.
    qf5463_(&copy, &cn, &co, &st);
    bool clean = st == 0 && cn >= 2 && co >= 2;
    if (clean) {
        std::vector<double> ck((size_t)(cn + co)), cp((size_t)cn * 4);
        qf5446_(&copy, ck.data(), cp.data(), range, &st);
        // No knot value may repeat more often than the order.
        int run = 1;
        for (size_t i = 1; clean && i < ck.size(); i++) {
            // Counts equal neighbours: with order 4, four equal knots in a row pass, while a fifth
            // makes run 5 and rejects the copy.
            run = ck[i] == ck[i - 1] ? run + 1 : 1;
            clean = run <= co;
        }
    }
    if (clean)
        *out = copy;
    else
        QF_OBJ_delete_object(copy);
}

// *out becomes 0 only when the data could be asked; otherwise it keeps the value the caller gave
// it.
void gen_spline_bcurve(int32_t spline, int32_t *out)
{
    tag_t tag = spline;
    int n = 0, order = 0, st = 0;
    qf5463_(&tag, &n, &order, &st);
    if (st != 0 || n < 2) return;
    QF_CURVE_spline_t data = {};
    if (QF_CURVE_ask_spline_data(spline, &data) == 0) {
        *out = 0;
        QF_free(data.knots);
        QF_free(data.poles);
    }
}

} // extern "C"
