// Trimmed and composite curves, and the vertex points of wireframe edges.
//
// A trimmed curve gets a record of its own: a copy of its basis curve's record with the trims
// applied. The basis record itself stays as the basis defines it, so that several trimmed curves
// over one basis (the arcs of one circle, the segments of one line) each keep their own trims,
// and a trim is always measured on the untrimmed basis.
#include <math.h>
#include <string.h>

#include "geo_bspline.h"
#include "geo_links.h"
#include "wfi_types.h"
#include "xlf_math.h"

using stepkit::Aggregate;
using stepkit::Instance;
using stepkit::Value;

namespace {

// Builds the wireframe records of trimmed curves and puts trim points on edge records.
// map_trimmed_curve copies the basis record, starts from default parameters for the basis type,
// overrides them with what trim_1 and trim_2 hold, and passes the copy to the trim function for
// its record type. That function writes end points, angles or a parameter range, in the form the
// record type uses. The copy goes to wfi201 on an error and reaches the caller only once the trim
// has succeeded. map_trim_points works differently: it writes vertex points straight into the
// record it is given.
const double kTwoPi = 6.283185307179586;

// The descriptors a curve record may carry; all are copied into the trimmed curve's record.
const int kCurveDescriptors[] = {1, 2, 4, 8, 9, 30, 85, 102};

// The main descriptor is found by record type and copied first, then the optional ones. On success
// the caller holds the new record and must pass it to wfi201 if a later step fails; on failure
// *out stays null.
int copy_curve_record(WFI_ENTITY *src, WFI_ENTITY **out)
{
    *out = nullptr;
    int type = 0;
    int status = wfi230(src, &type);
    if (status != 0) return status;
    const WFI_RECORD_DESC *main = wfi_record_desc(type);
    if (!main) return WFI_NO_ARRAY;
    WFI_ENTITY *e = nullptr;
    if ((status = wfi200(type, &e)) != 0) return status;
    if ((status = wfi315(src, e, main)) != 0) {
        wfi201(e);
        return status;
    }
    for (int id : kCurveDescriptors) {
        int count = 0;
        // A descriptor that is absent, or whose count cannot be read, is skipped without an error.
        // Only a failed copy of one that is present sets status and drops the new record.
        if (wfi305(src, wfi_record_desc(id), &count) == 0 && count > 0 &&
            (status = wfi315(src, e, wfi_record_desc(id))) != 0) {
            wfi201(e);
            return status;
        }
    }
    *out = e;
    return 0;
}

// Brings an angle into [0, 2 pi) from below: negative values get whole turns added.
double turn_up(double a)
{
    // fmod keeps the sign of its first argument, so one added turn is enough: -7 gives -0.717,
    // then 5.566. Values of zero or more are left alone, so a full turn of 2 pi stays 2 pi and is
    // not folded to 0.
    if (a < 0) {
        a = fmod(a, kTwoPi);
        if (a < 0) a += kTwoPi;
    }
    return a;
}

// Brings a normalised parameter of a closed curve into [0, 1] by whole turns.
double wrap_unit(double u)
{
    // The upper end is kept: 1 stays 1, and 2 becomes 1 rather than 0. Other values lose or gain
    // whole turns: 2.3 loses ceil(1.3) = 2 and becomes 0.3, while -0.25 gains 1 and becomes 0.75.
    if (u > 1) u -= ceil(u - 1);
    if (u < 0) u += ceil(-u);
    return u;
}

double clamp_unit(double u) { return u < 0 ? 0 : u > 1 ? 1 : u; }

int add_range(WFI_ENTITY *e, double s, double en)
{
    // The unit depends on the caller: radians for circles and ellipses, a 0 to 1 parameter for
    // open conics and B-splines.
    WFI_RANGE *r = nullptr;
    int status = geo_add(e, 2, 1, (void **)&r);
    if (status != 0) return status;
    r->start = s;
    r->end = en;
    return 0;
}

// The trims of one side: a parameter and, when it counts as a point, the point.
struct Trim {
    bool has_parameter = false;
    double parameter = 0;
    bool has_point = false;
    double point[3] = {0, 0, 0};
};

// Reads one trim set, which may hold a parameter, a point or both. When two entries of one kind
// occur, the later one wins. A point that does not count is passed over, so has_point alone tells
// the caller whether the coordinates may be used.
Trim read_trim(Aggregate side, bool points_count)
{
    Trim t;
    for (size_t k = 0; k < side.size(); ++k) {
        const Value *v = side.at(k);
        if (!v) continue;
        if (v->kind == stepkit::Kind::Typed) {
            const char *n = v->typed_name();
            if (n && strcmp(n, "parameter_value") == 0 && v->typed_value()) {
                t.parameter = v->typed_value()->as_real();
                t.has_parameter = true;
            }
        } else if (Instance *p = v->as_ref()) {
            if (points_count && p->isa("cartesian_point") && geo_point(p, t.point))
                t.has_point = true;
        }
    }
    return t;
}

// Without points, s and en are fractions of the basis segment. For a line from x = 0 to x = 10, s
// = 0.2 and en = 0.5 give ends at 2 and 5; values outside 0 to 1 extend the line.
int trim_line(WFI_ENTITY *e, const Trim &a, const Trim &b, bool by_points, double s, double en)
{
    WFI_LINE *l = nullptr;
    int status = wfi_element<WFI_TYPE_KV_LINE>(e, 1, &l);
    if (status != 0 || !l) return status ? status : WFI_NO_ARRAY;
    if (by_points) {
        l->start = WFI_XYZ{a.point[0], a.point[1], a.point[2]};
        l->end = WFI_XYZ{b.point[0], b.point[1], b.point[2]};
    } else {
        // Both new ends are computed from these copies. Working on the record directly would
        // measure the end against a start that has already moved.
        WFI_XYZ S = l->start, E = l->end;
        for (int k = 0; k < 3; ++k) {
            (&l->start.x)[k] = (&S.x)[k] + ((&E.x)[k] - (&S.x)[k]) * s;
            (&l->end.x)[k] = (&S.x)[k] + ((&E.x)[k] - (&S.x)[k]) * en;
        }
    }
    // The parameter map keeps the length of the line it belongs to.
    int count = 0;
    WFI_TFORM *t = nullptr;
    // Descriptor 85 is optional; a line without it is still trimmed successfully.
    if (wfi305(e, WFI_DESC(85), &count) == 0 && count > 0 && wfi_element<85>(e, 1, &t) == 0 && t)
        t->t[0] = VEC_3D_DIST(&l->start.x, &l->end.x);
    return 0;
}

int trim_circular(WFI_ENTITY *e, int type, const Trim &a, const Trim &b, bool by_points, double s,
                  double en, bool sense)
{
    // These pointers into the circle or ellipse element let both types share the code below.
    double *start, *end;
    WFI_XYZ *ts, *te;
    int32_t *flag;
    if (type == WFI_TYPE_KV_CIRCLE) {
        WFI_CIRCLE *c = nullptr;
        int status = wfi_element<WFI_TYPE_KV_CIRCLE>(e, 1, &c);
        if (status != 0 || !c) return status ? status : WFI_NO_ARRAY;
        start = &c->start_angle, end = &c->end_angle, ts = &c->trim_start, te = &c->trim_end;
        flag = &c->trimmed_by_points;
    } else {
        WFI_ELLIPSE *c = nullptr;
        int status = wfi_element<WFI_TYPE_KV_ELLIPSE>(e, 1, &c);
        if (status != 0 || !c) return status ? status : WFI_NO_ARRAY;
        start = &c->start, end = &c->end, ts = &c->trim_start, te = &c->trim_end;
        flag = &c->trimmed_by_points;
    }
    // With points the angles stay as copied from the basis and no range is added; the flag marks
    // the points as the valid trims.
    if (by_points) {
        *ts = WFI_XYZ{a.point[0], a.point[1], a.point[2]};
        *te = WFI_XYZ{b.point[0], b.point[1], b.point[2]};
        *flag = 1;
        return 0;
    }
    // The trims come in the file's angle unit and are stored in radians. In a file that uses
    // degrees, 90 becomes 1.5708.
    double f = get_angle_factor();
    s = turn_up(s * f);
    en = turn_up(en * f);
    if (sense) {
        // The end must not lie below the start, so an arc through angle zero gets one more turn:
        // 270 to 90 degrees is stored as 270 to 450.
        if (s > en) en += kTwoPi;
    } else {
        // Against the basis direction the two ends change places, and the new end gets a turn when
        // it would lie below the new start. Trims of 90 and 270 degrees become 270 to 450; trims
        // of 270 and 90 become 90 to 270. Both values are computed before s and en are
        // overwritten.
        double ns = en, ne = s < en ? s + kTwoPi : s;
        s = ns;
        en = ne;
    }
    *start = s;
    *end = en;
    return add_range(e, s, en);
}

int trim_open_conic(WFI_ENTITY *e, double s, double en)
{
    int32_t *kind = nullptr;
    double *angles = nullptr, *consts = nullptr;
    WFI_XYZ *points = nullptr;
    int status = wfi_element<8>(e, 1, &kind);
    // The statuses are combined with OR, so a nonzero result tells that some element could not be
    // read, not which one.
    status |= wfi_element<4>(e, 1, &angles);
    status |= wfi_element<9>(e, 1, &consts);
    status |= wfi_element<1>(e, 1, &points);
    if (status != 0 || !kind || !angles || !consts || !points)
        return status ? status : WFI_NO_ARRAY;
    WFI_XYZ c = points[0];
    // Kind 3 follows y = s * k / 2 and x = y * y / k about the centre c. With k = 4, s = 1 gives y
    // = 2 and x = 1. A zero k would divide by zero, so x then falls back to that of c.
    if (*kind == 3) {
        double k = consts[0];
        double y0 = s * k / 2, y1 = en * k / 2;
        angles[1] = y0;
        angles[2] = y1;
        points[1] = WFI_XYZ{k != 0 ? y0 * y0 / k + c.x : c.x, y0 + c.y, points[1].z};
        points[2] = WFI_XYZ{k != 0 ? y1 * y1 / k + c.x : c.x, y1 + c.y, points[2].z};
    } else {
        double ax = consts[0], bx = consts[1];
        // The trim is a hyperbolic parameter, while the record holds an angle t with x = ax /
        // cos(t) and y = bx * tan(t). atan(sinh(s)) converts it, because 1 / cos(t) then equals
        // cosh(s): s = 1 gives t = 0.866 and 1 / cos(t) = 1.543.
        double t0 = atan(sinh(s)), t1 = atan(sinh(en));
        angles[1] = t0;
        angles[2] = t1;
        points[1] = WFI_XYZ{ax / cos(t0) + c.x, bx * sin(t0) / cos(t0) + c.y, points[1].z};
        points[2] = WFI_XYZ{ax / cos(t1) + c.x, bx * sin(t1) / cos(t1) + c.y, points[2].z};
    }
    // The angles and end points already carry the trim, so the range covers the whole of the
    // trimmed piece.
    return add_range(e, 0.0, 1.0);
}

int trim_bspline(WFI_ENTITY *e, const Trim &a, const Trim &b, bool by_points, double s, double en,
                 bool sense)
{
    WFI_BCURVE *c = nullptr;
    int status = wfi_element<WFI_TYPE_KV_BCURVE>(e, 1, &c);
    if (status != 0 || !c) return status ? status : WFI_NO_ARRAY;
    if (by_points) {
        c->trim_start = WFI_XYZ{a.point[0], a.point[1], a.point[2]};
        c->trim_end = WFI_XYZ{b.point[0], b.point[1], b.point[2]};
        c->trimmed_by_points = 1;
        return 0;
    }
    // Trims are normalised over the curve's own parameter range: for a curve from 2 to 6, trims 3
    // and 5 become 0.25 and 0.75. A zero span or a result that is not finite selects the whole
    // curve, 0 to 1.
    double span = c->end - c->start;
    double u0 = span != 0 ? (s - c->start) / span : 0, u1 = span != 0 ? (en - c->start) / span : 1;
    if (!isfinite(u0) || !isfinite(u1)) u0 = 0, u1 = 1;
    if (c->closed) {
        // A closed curve runs on through its seam: the range may wrap once.
        u0 = wrap_unit(u0);
        u1 = wrap_unit(u1);
        if (sense) {
            // The start moves below zero so that the range still rises: 0.75 to 0.25 becomes -0.25
            // to 0.25.
            if (u1 < u0) u0 -= 1;
        } else {
            // Against the curve's direction the ends change places, and the new start drops by one
            // when it would exceed the new end: 0.25 and 0.75 become -0.25 to 0.25.
            double n0 = u1 > u0 ? u1 - 1 : u1, n1 = u0;
            u0 = n0;
            u1 = n1;
        }
    } else {
        // An open curve has no parameters beyond its ends.
        u0 = clamp_unit(u0);
        u1 = clamp_unit(u1);
        // The range is put in rising order whatever the sense, since an open curve has no second
        // way round between two parameters.
        if (u1 < u0) {
            double t = u0;
            u0 = u1;
            u1 = t;
        }
    }
    return add_range(e, u0, u1);
}

// Default trim parameters by the basis type.
void default_parameters(Instance *basis, WFI_ENTITY *record, double *s, double *e)
{
    *s = 0, *e = 0;
    const char *t = basis->type_name();
    int type = 0;
    wfi230(record, &type);
    // A full turn is given in the file's angle unit because trim_circular multiplies by the same
    // factor again.
    if (strcmp(t, "circle") == 0 || strcmp(t, "ellipse") == 0) {
        *e = kTwoPi / get_angle_factor();
    } else if (strcmp(t, "hyperbola") == 0) {
        *s = -3.7, *e = 3.7;
    } else if (strcmp(t, "parabola") == 0) {
        *s = -1.5, *e = 1.5;
    } else if (strcmp(t, "line") == 0) {
        *e = 1;
    } else if (type == WFI_TYPE_KV_BCURVE) {
        WFI_BCURVE *b = nullptr;
        if (wfi_element<WFI_TYPE_KV_BCURVE>(record, 1, &b) == 0 && b) *s = b->start, *e = b->end;
        // Only a polyline keeps the range read from its record; the other B-spline based types
        // start from 0 to 1.
        if (strcmp(t, "polyline") != 0) *s = 0, *e = 1;
    } else if (type == WFI_TYPE_KV_LINE) {
        *e = 1;
    }
}

// The basis types whose records take trims.
bool trims_apply(Instance *basis)
{
    static const char *const names[] = {"line",    "polyline",  "circle",
                                        "ellipse", "hyperbola", "parabola"};
    const char *t = basis->type_name();
    for (const char *n : names)
        if (strcmp(n, t) == 0) return true;
    // Other types qualify when geo_curve_form recognises them. The dimension and form it fills in
    // are not used here.
    int dimension = 0;
    GeoKnotForm form;
    return geo_curve_form(t, &dimension, &form);
}

} // namespace

// A basis without a record is reported and skipped: the function returns 0 with *out null, so
// callers must test *out as well as the status.
int map_trimmed_curve(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    Instance *basis = inst->ref("basis_curve");
    WFI_ENTITY *base = geo_record_of(basis);
    if (!base) {
        geo_no_record(basis ? basis->id() : 0);
        inst->mark();
        return 0;
    }
    if (!trims_apply(basis)) {
        // A basis the trims cannot be applied to is given on as it is.
        *out = base;
        inst->mark();
        return 0;
    }
    wfi241(base, WFI_STATUS_USED_BY_OTHERS);
    WFI_ENTITY *e = nullptr;
    int status = copy_curve_record(base, &e);
    if (status != 0) return status;
    geo_name(inst, e);

    double s = 0, en = 0;
    default_parameters(basis, e, &s, &en);
    Aggregate t1 = inst->aggregate("trim_1"), t2 = inst->aggregate("trim_2");
    const char *master = inst->enum_value("master_representation");
    bool cartesian = master && strcmp(master, "cartesian") == 0;
    // A point that is the only entry of its set has to count. Beside a parameter it counts only
    // when the master representation is cartesian.
    Trim a = read_trim(t1, t1.size() == 1 || cartesian);
    Trim b = read_trim(t2, t2.size() == 1 || cartesian);
    if (a.has_parameter) s = a.parameter;
    if (b.has_parameter) en = b.parameter;
    // Points are used only when both ends have one; otherwise the parameters hold.
    bool by_points = a.has_point && b.has_point;
    bool sense = inst->logical("sense_agreement") != stepkit::kFalse;

    int type = 0;
    wfi230(e, &type);
    switch (type) {
        case WFI_TYPE_KV_LINE: status = trim_line(e, a, b, by_points, s, en); break;
        case WFI_TYPE_KV_CIRCLE:
        case WFI_TYPE_KV_ELLIPSE:
            status = trim_circular(e, type, a, b, by_points, s, en, sense);
            break;
        case WFI_TYPE_KV_CONIC: status = trim_open_conic(e, s, en); break;
        case WFI_TYPE_KV_BCURVE: status = trim_bspline(e, a, b, by_points, s, en, sense); break;
        // Record types without a case keep the copied basis unchanged.
        default: break;
    }
    if (status != 0) {
        wfi201(e);
        return status;
    }
    for (size_t k = 0; k < t1.size(); ++k)
        if (Instance *p = t1.ref_at(k)) geo_use_sub(p);
    for (size_t k = 0; k < t2.size(); ++k)
        if (Instance *p = t2.ref_at(k)) geo_use_sub(p);
    *out = e;
    return geo_finish(inst, e);
}

// No record is made for the composite itself. *out ends up as the record of the last segment whose
// parent curve has one, or null when there is none.
int map_composite_curve(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    Aggregate segs = inst->aggregate("segments");
    for (size_t k = 0; k < segs.size(); ++k) {
        Instance *seg = segs.ref_at(k);
        Instance *parent = seg ? seg->ref("parent_curve") : nullptr;
        WFI_ENTITY *r = geo_record_of(parent);
        if (!r) geo_no_record(parent ? parent->id() : (seg ? seg->id() : 0));
        if (parent) parent->mark();
        if (seg) seg->mark();
        if (r) *out = r;
    }
    inst->mark();
    return 0;
}

namespace {

bool read_trim_point(Instance *edge, int which, double *xyz)
{
    Instance *v = edge->ref(which == 1 ? "edge_start" : "edge_end");
    Instance *p = v ? v->ref("vertex_geometry") : nullptr;
    return p && p->isa("cartesian_point") && geo_point(p, xyz);
}

} // namespace

// Changes the given record in place. A line has its end points replaced, while circles, ellipses
// and B-splines keep their parameters and get trim points with the flag set. Other record types
// are left as they are and still return 0.
int map_trim_points(STEP_INST *edge_curve, WFI_ENTITY *record)
{
    if (!edge_curve || !record) return WFI_BAD_OBJECT;
    double p1[3], p2[3];
    read_trim_point(edge_curve, 1, p1);
    read_trim_point(edge_curve, 2, p2);
    int type = 0;
    int status = wfi230(record, &type);
    if (status != 0) return status;
    WFI_XYZ a{p1[0], p1[1], p1[2]}, b{p2[0], p2[1], p2[2]};
    switch (type) {
        case WFI_TYPE_KV_LINE: {
            WFI_LINE *l = nullptr;
            if ((status = wfi_element<WFI_TYPE_KV_LINE>(record, 1, &l)) != 0 || !l)
                return status ? status : WFI_NO_ARRAY;
            l->start = a, l->end = b;
            break;
        }
        case WFI_TYPE_KV_CIRCLE: {
            WFI_CIRCLE *c = nullptr;
            if ((status = wfi_element<WFI_TYPE_KV_CIRCLE>(record, 1, &c)) != 0 || !c)
                return status ? status : WFI_NO_ARRAY;
            c->trim_start = a, c->trim_end = b, c->trimmed_by_points = 1;
            break;
        }
        case WFI_TYPE_KV_ELLIPSE: {
            WFI_ELLIPSE *c = nullptr;
            if ((status = wfi_element<WFI_TYPE_KV_ELLIPSE>(record, 1, &c)) != 0 || !c)
                return status ? status : WFI_NO_ARRAY;
            c->trim_start = a, c->trim_end = b, c->trimmed_by_points = 1;
            break;
        }
        case WFI_TYPE_KV_BCURVE: {
            WFI_BCURVE *c = nullptr;
            if ((status = wfi_element<WFI_TYPE_KV_BCURVE>(record, 1, &c)) != 0 || !c)
                return status ? status : WFI_NO_ARRAY;
            c->trim_start = a, c->trim_end = b, c->trimmed_by_points = 1;
            break;
        }
        default: break;
    }
    return 0;
}
