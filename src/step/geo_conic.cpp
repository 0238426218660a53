// Lines, polylines, circles and conics: their records on import, and AP203 curves written from
// kernel records and from the CAD line, arc and conic records on export.
#include <math.h>
#include <string.h>

#include <vector>

#include "geo_links.h"
#include "wfi_types.h"
#include "xlf_math.h"

using stepkit::Aggregate;
using stepkit::Instance;

namespace {

const double kTwoPi = 6.283185307179586;
// The two limits lie about 1.745e-7 radians, a hundred-thousandth of a degree, below and above 2
// pi.
const double kFullTurnLow = 6.283185132646661;
const double kFullTurnHigh = 6.283185481712511;

// Takes the absolute difference, so the order of the two angles does not matter, nor does where
// the turn starts: 1 to 1 + 2 pi is full. Two turns are not.
bool full_turn(double s, double e)
{
    double d = fabs(e - s);
    return d >= kFullTurnLow && d <= kFullTurnHigh;
}

// Descriptors 2 {0, 1} and 85 (unit transform, first element the length) of a line record.
int add_line_extras(WFI_ENTITY *e, const WFI_LINE *l)
{
    WFI_RANGE *r = nullptr;
    int status = geo_add(e, 2, 1, (void **)&r);
    if (status != 0) return status;
    r->start = 0.0;
    r->end = 1.0;
    WFI_TFORM *t = nullptr;
    status = geo_add(e, 85, 1, (void **)&t);
    if (status != 0) return status;
    // The diagonal is set to 1 first and its first element is then replaced by the length, so
    // these two statements cannot be swapped. Both end points must be set before the call: (0, 0,
    // 0) to (3, 4, 0) gives 5.
    t->t[0] = t->t[4] = t->t[8] = 1.0;
    t->t[0] = VEC_3D_DIST(&l->start.x, &l->end.x);
    return 0;
}

// Reads start and end, so both must be filled before the call. The result is scaled to unit
// length, which make_line counts on when it writes the orientation.
void direction_between(WFI_LINE *l)
{
    VEC_SUB(&l->start.x, &l->end.x, &l->direction.x);
    VEC_UNITIZE(&l->direction.x);
}

// The conic's placement into descriptor 102 and the frame; the local centre from the frame.
int conic_placement(STEP_INST *inst, WFI_ENTITY *e, double *frame, double *centre, double *local)
{
    // The slot is added first because the placement mapper writes the placement record straight
    // into it.
    WFI_ENTITY_REF *slot = nullptr;
    int status = geo_add(e, 102, 1, (void **)&slot);
    if (status != 0) return status;
    // Whatever is not a 3D placement, a missing position included, goes to the 2D mapper.
    Instance *pos = inst->ref("position");
    if (pos && pos->isa("axis2_placement_3d"))
        status = map_conic_position_3d(pos, frame, &slot->entity);
    else
        status = map_conic_position_2d(pos, frame, &slot->entity);
    if (status != 0) return status;
    // The mapper has just filled the frame, and its last row, from index 9, is the origin. Reading
    // it before the mapping would give the centre of some earlier conic.
    memcpy(centre, frame + 9, 3 * sizeof(double));
    // Projects the centre on the three axes, which gives its coordinates along them. With x axis
    // (0, 1, 0) and y axis (-1, 0, 0), the centre (5, 2, 0) becomes (2, -5, 0).
    for (int k = 0; k < 3; ++k) local[k] = VEC_DOT_VALUE(frame + 3 * k, centre);
    return 0;
}

// Type 2691: the arrays that hold a hyperbola or parabola.
struct ConicArrays {
    // 3 for a parabola, 4 for a hyperbola, the same codes that export_conic switches on.
    int32_t *kind;
    double *angles;  // rotation, start, end
    // The two semi-axes of a hyperbola, or four times the focal distance and the focal distance of
    // a parabola.
    double *consts;  // two
    WFI_XYZ *points; // local centre, start point, end point
};

// Each addition is tried even after one has failed. The statuses are combined bit by bit, so a
// non-zero result tells of failure but need not be one particular error code.
int add_conic_arrays(WFI_ENTITY *e)
{
    int status = 0;
    status |= geo_add(e, 4, 3, nullptr);
    status |= geo_add(e, 9, 2, nullptr);
    status |= geo_add(e, 1, 3, nullptr);
    status |= geo_add(e, 8, 1, nullptr);
    if (status != 0) return status;
    return 0;
}

// Fetches the element pointers in a separate pass, after all four arrays have been added. The
// pointers lead into the record and live no longer than it does.
int get_conic_arrays(WFI_ENTITY *e, ConicArrays *a)
{
    int status = wfi_element<8>(e, 1, &a->kind);
    status |= wfi_element<4>(e, 1, &a->angles);
    status |= wfi_element<9>(e, 1, &a->consts);
    status |= wfi_element<1>(e, 1, &a->points);
    return status;
}

// Builds the record in steps: arrays, name, placement, then the shape. Until the shape is filled
// the record belongs to this function, so each earlier failure frees it and leaves out null. The
// curves are unbounded, so a fixed wide stretch around the vertex is stored as start and end.
int map_open_conic(STEP_INST *inst, double *frame, WFI_ENTITY **out, bool hyperbola)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    void *main = nullptr;
    int status = geo_new_record(WFI_TYPE_KV_CONIC, &e, &main);
    if (status != 0) return status;
    ConicArrays a{};
    status = add_conic_arrays(e);
    if (status == 0) status = get_conic_arrays(e, &a);
    if (status != 0) {
        wfi201(e);
        return status;
    }
    geo_name(inst, e);
    double centre[3], c[3];
    status = conic_placement(inst, e, frame, centre, c);
    if (status != 0) {
        wfi201(e);
        return status;
    }
    double f = get_length_factor();
    // No rotation is needed, since the placement already carries the whole orientation and the
    // points below are relative to its axes.
    a.angles[0] = 0.0;
    a.points[0] = WFI_XYZ{c[0], c[1], c[2]};
    if (hyperbola) {
        *a.kind = 4;
        double ax = inst->real("semi_axis") * f, b = inst->real("semi_imag_axis") * f;
        a.consts[0] = ax;
        a.consts[1] = b;
        // The stored angle t satisfies tan t = sinh u, where u is the STEP parameter, here -3.7 to
        // 3.7. That gives t of about -1.5214 to 1.5214, short of pi / 2 where the cosine would
        // vanish. export_conic converts the other way with asinh(tan t).
        double t0 = atan(sinh(-3.7)), t1 = atan(sinh(3.7));
        a.angles[1] = t0;
        a.angles[2] = t1;
        // 1 / cos t equals cosh u and sin t / cos t equals sinh u, so this is the point (a cosh u,
        // b sinh u) moved by the local centre. Semi-axes 2 and 1 put the end point near (40.47,
        // 20.21) from the centre.
        a.points[1] = WFI_XYZ{ax / cos(t0) + c[0], b * sin(t0) / cos(t0) + c[1], c[2]};
        a.points[2] = WFI_XYZ{ax / cos(t1) + c[0], b * sin(t1) / cos(t1) + c[1], c[2]};
    } else {
        *a.kind = 3;
        // With k = 4 * focal distance the curve is x = y * y / k, and the stored bounds are y
        // values, not angles. A focal distance of 0.5 gives k = 2, y from -124 to 124 and x = 7688
        // at both ends.
        double fd = inst->real("focal_dist") * f, k = 4 * fd;
        a.consts[0] = k;
        a.consts[1] = fd;
        double y0 = -62 * k, y1 = 62 * k;
        a.angles[1] = y0;
        a.angles[2] = y1;
        // A zero focal distance would divide by zero, so x then stays at the centre.
        a.points[1] = WFI_XYZ{k != 0 ? y0 * y0 / k + c[0] : c[0], y0 + c[1], c[2]};
        a.points[2] = WFI_XYZ{k != 0 ? y1 * y1 / k + c[0] : c[0], y1 + c[1], c[2]};
    }
    *out = e;
    return geo_finish(inst, e);
}

// The placement record of a conic or arc record and its matrix.
int placement_matrix(WFI_ENTITY *e, WFI_ENTITY **placement, double **m)
{
    WFI_ENTITY_REF *ref = nullptr;
    // Descriptor 102 of the record refers to the placement, and descriptor 16 of the placement
    // holds the matrix. If either is absent the result is WFI_NO_ARRAY and the outputs are not
    // written.
    int status = wfi_element<102>(e, 1, &ref);
    if (status != 0 || !ref || !ref->entity) return status ? status : WFI_NO_ARRAY;
    WFI_MATRIX *mx = nullptr;
    status = wfi_element<16>(ref->entity, 1, &mx);
    if (status != 0 || !mx) return status ? status : WFI_NO_ARRAY;
    *placement = ref->entity;
    *m = mx->m;
    return 0;
}

// A placement from a record's centre and matrix (axis row 2, reference row 0).
STEP_INST *record_placement(const WFI_XYZ &centre, const double *m)
{
    return geo_new_placement(&centre.x, m + 6, m);
}

// The frame of a CAD arc or conic: the given rotation rows, the centre rotated into global axes.
void cad_frame(const double *rows, const double *centre, const double *m, double *frame)
{
    memcpy(frame, rows, 9 * sizeof(double));
    // Sums the matrix rows weighted by the local coordinates, the reverse of the projection in
    // conic_placement. With rows (0, 1, 0), (-1, 0, 0) and (0, 0, 1), the local centre (2, -5, 0)
    // comes back as (5, 2, 0).
    for (int j = 0; j < 3; ++j)
        frame[9 + j] = centre[0] * m[j] + centre[1] * m[3 + j] + centre[2] * m[6 + j];
}

} // namespace

// When the direction cannot be read, the record is still returned with its name and start point,
// but without an end point, a direction or descriptors 2 and 85.
int map_line(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    WFI_LINE *l = nullptr;
    int status = geo_new_record(WFI_TYPE_KV_LINE, &e, (void **)&l);
    if (status != 0) return status;
    geo_name(inst, e);
    Instance *pnt = inst->ref("pnt");
    geo_point(pnt, &l->start.x);
    geo_use_sub(pnt);
    Instance *vec = inst->ref("dir");
    Instance *orient = vec ? vec->ref("orientation") : nullptr;
    double d[3];
    if (vec && geo_ratios(orient, d)) {
        // The vector is its magnitude along the unit orientation, whatever length the ratios
        // have.
        double m = vec->real("magnitude") * get_length_factor();
        VEC_UNITIZE(d);
        // Ratios (0, 3, 4) with magnitude 10 and length factor 1 become the unit direction (0,
        // 0.6, 0.8), so the end lies at start + (0, 6, 8).
        for (int k = 0; k < 3; ++k) (&l->end.x)[k] = (&l->start.x)[k] + m * d[k];
        l->direction = WFI_XYZ{d[0], d[1], d[2]};
        // A STEP line has no ends; the end point only records where parameter 1 falls. With 0
        // here, make_line takes the magnitude from the direction and not from the two points.
        l->bounded = 0;
        status = add_line_extras(e, l);
        vec->mark();
        orient->mark();
        if (status != 0) {
            wfi201(e);
            return status;
        }
    }
    *out = e;
    return geo_finish(inst, e);
}

// Makes the same kind of record as map_line, but the direction comes from the two points instead
// of a vector. The line is left unnamed and unbounded.
int make_line_record_from_points(STEP_INST *p1, STEP_INST *p2, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    WFI_LINE *l = nullptr;
    int status = geo_new_record(WFI_TYPE_KV_LINE, &e, (void **)&l);
    if (status != 0) return status;
    geo_point(p1, &l->start.x);
    geo_point(p2, &l->end.x);
    geo_use_sub(p1);
    geo_use_sub(p2);
    direction_between(l);
    l->bounded = 0;
    status = add_line_extras(e, l);
    if (status != 0) {
        wfi201(e);
        return status;
    }
    *out = e;
    // No single STEP instance stands for this line, hence the null.
    return geo_finish(nullptr, e);
}

// A polyline of two points is one bounded line segment. A longer one becomes one B-spline curve
// of degree 1 through its points with the knots 0, 1, ..., so that the whole polyline is one
// record with the polyline's own parameter: an edge, a trimmed curve or a composite segment that
// refers to it gets all of it.
int map_polyline(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    Aggregate pts = inst->aggregate("points");
    size_t n = pts.size();
    std::vector<double> xyz;
    xyz.reserve(3 * n);
    for (size_t k = 0; k < n; ++k) {
        double p[3];
        // Points that cannot be read are dropped, so the choice below goes by the count of usable
        // points: three listed points with one unreadable make a line, not a curve.
        if (!geo_point(pts.ref_at(k), p)) continue;
        xyz.insert(xyz.end(), p, p + 3);
    }
    size_t count = xyz.size() / 3;
    int status = 0;
    WFI_ENTITY *e = nullptr;
    if (count == 2) {
        WFI_LINE *l = nullptr;
        status = geo_new_record(WFI_TYPE_KV_LINE, &e, (void **)&l);
        if (status != 0) return status;
        memcpy(&l->start.x, &xyz[0], 3 * sizeof(double));
        memcpy(&l->end.x, &xyz[3], 3 * sizeof(double));
        direction_between(l);
        // Marks the end points as real limits, so that make_line writes the distance between them
        // as the magnitude.
        l->bounded = 1;
    } else if (count > 2) {
        WFI_BCURVE *b = nullptr;
        status = geo_new_record(WFI_TYPE_KV_BCURVE, &e, (void **)&b);
        if (status != 0) return status;
        b->dimension = 3;
        b->order = 2;
        b->poles_count = (int32_t)count;
        b->poles = geo_doubles((int)(3 * count));
        memcpy(b->poles, xyz.data(), 3 * count * sizeof(double));
        // Degree 1 needs count + 2 knots, with the first and last value doubled. Four points give
        // 0, 0, 1/3, 2/3, 1, 1.
        b->knots = geo_doubles((int)count + 2);
        double last = (double)(count - 1);
        for (size_t i = 0; i < count; ++i) b->knots[i + 1] = (double)i / last;
        b->knots[0] = 0.0;
        b->knots[count + 1] = 1.0;
        b->closed = 0;
        // As in map_b_spline_curve, the knots run from 0 to 1 while start and end keep the source
        // parameter, here 0 to count - 1 with one unit per segment.
        b->start = 0.0;
        b->end = last;
    }
    for (size_t k = 0; k < n; ++k) geo_use_sub(pts.ref_at(k));
    // Fewer than two usable points make no record. The instance is marked as handled and the call
    // succeeds with out still null.
    if (!e) {
        inst->mark();
        return 0;
    }
    geo_name(inst, e);
    *out = e;
    return geo_finish(inst, e);
}

// A named circle or ellipse record of the given type with its placement mapped; on failure the
// record is freed and *e is null.
template <typename Conic>
int new_placed_conic(STEP_INST *inst, int type, double *frame, WFI_ENTITY **e, Conic **c)
{
    *e = nullptr;
    *c = nullptr;
    int status = geo_new_record(type, e, (void **)c);
    if (status != 0) return status;
    geo_name(inst, *e);
    // The two fields are passed by the address of their x, and conic_placement writes three
    // consecutive doubles from there.
    status = conic_placement(inst, *e, frame, &(*c)->centre.x, &(*c)->local_centre.x);
    if (status != 0) {
        wfi201(*e);
        *e = nullptr;
    }
    return status;
}

// new_placed_conic leaves nothing to free when it fails, so the status can be returned at once.
int map_circle(STEP_INST *inst, double *frame, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    WFI_CIRCLE *c = nullptr;
    int status = new_placed_conic(inst, WFI_TYPE_KV_CIRCLE, frame, &e, &c);
    if (status != 0) return status;
    c->radius = inst->real("radius") * get_length_factor();
    // The whole circle is stored, with trimmed_by_points cleared.
    c->start_angle = 0.0;
    c->end_angle = kTwoPi;
    c->trimmed_by_points = 0;
    *out = e;
    return geo_finish(inst, e);
}

int map_ellipse(STEP_INST *inst, double *frame, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    WFI_ELLIPSE *c = nullptr;
    int status = new_placed_conic(inst, WFI_TYPE_KV_ELLIPSE, frame, &e, &c);
    if (status != 0) return status;
    double f = get_length_factor();
    // Both semi-axes are lengths and take the length factor; start and end below are angles and do
    // not.
    c->semi_axis1 = inst->real("semi_axis_1") * f;
    c->semi_axis2 = inst->real("semi_axis_2") * f;
    c->start = 0.0;
    c->end = kTwoPi;
    c->trimmed_by_points = 0;
    *out = e;
    return geo_finish(inst, e);
}

int map_hyperbola(STEP_INST *inst, double *frame, WFI_ENTITY **out)
{
    return map_open_conic(inst, frame, out, true);
}

int map_parabola(STEP_INST *inst, double *frame, WFI_ENTITY **out)
{
    return map_open_conic(inst, frame, out, false);
}

int make_line(WFI_ENTITY *e, STEP_INST **curve, char **name)
{
    *curve = nullptr;
    if (name) *name = geo_record_name(e);
    WFI_LINE *l = nullptr;
    int status = wfi_element<WFI_TYPE_KV_LINE>(e, 1, &l);
    if (status != 0 || !l) return status ? status : WFI_NO_ARRAY;
    stepkit::Design *d = geo_design();
    if (!d) return WFI_BAD_OBJECT;
    // A bounded line gets its true length, so parameters 0 to 1 cover the segment: (0, 0, 0) to
    // (0, 0, 25) gives magnitude 25. An unbounded one gets the length of its direction, which is 1
    // for a unit vector.
    double m = l->bounded ? VEC_3D_DIST(&l->start.x, &l->end.x) : VEC_MAG_VALUE(&l->direction.x);
    Instance *v = d->create("vector");
    v->set_string("name", "");
    v->set_ref("orientation", geo_new_direction(&l->direction.x));
    v->set_real("magnitude", m);
    Instance *line = d->create("line");
    line->set_string("name", "");
    line->set_ref("pnt", geo_new_point(&l->start.x));
    line->set_ref("dir", v);
    *curve = line;
    return 0;
}

namespace {

// A circle or ellipse from its record: the placement at the centre with the matrix's axis and
// reference rows, the radius or the two semi-axes.
int circular_curve(WFI_ENTITY *e, int type, STEP_INST **curve, char **name)
{
    *curve = nullptr;
    if (name) *name = geo_record_name(e);
    WFI_XYZ centre;
    double r1 = 0, r2 = 0;
    // The two record types have different layouts, so the type argument must match the record.
    // Their values are gathered in common variables and the rest of the writer is shared.
    if (type == WFI_TYPE_KV_CIRCLE) {
        WFI_CIRCLE *c = nullptr;
        int status = wfi_element<WFI_TYPE_KV_CIRCLE>(e, 1, &c);
        if (status != 0 || !c) return status ? status : WFI_NO_ARRAY;
        centre = c->centre, r1 = c->radius;
    } else {
        WFI_ELLIPSE *c = nullptr;
        int status = wfi_element<WFI_TYPE_KV_ELLIPSE>(e, 1, &c);
        if (status != 0 || !c) return status ? status : WFI_NO_ARRAY;
        centre = c->centre, r1 = c->semi_axis1, r2 = c->semi_axis2;
    }
    WFI_ENTITY *placement = nullptr;
    double *m = nullptr;
    // All reads end here, before anything is created, so a record without a usable placement
    // leaves no partial curve in the design.
    if (int status = placement_matrix(e, &placement, &m)) return status;
    stepkit::Design *d = geo_design();
    if (!d) return WFI_BAD_OBJECT;
    bool circle = type == WFI_TYPE_KV_CIRCLE;
    Instance *c = d->create(circle ? "circle" : "ellipse");
    c->set_string("name", "");
    c->set_ref("position", record_placement(centre, m));
    c->set_real(circle ? "radius" : "semi_axis_1", r1);
    if (!circle) c->set_real("semi_axis_2", r2);
    *curve = c;
    return 0;
}

} // namespace

int make_circle(WFI_ENTITY *e, STEP_INST **curve, char **name)
{
    return circular_curve(e, WFI_TYPE_KV_CIRCLE, curve, name);
}

int make_ellipse(WFI_ENTITY *e, STEP_INST **curve, char **name)
{
    return circular_curve(e, WFI_TYPE_KV_ELLIPSE, curve, name);
}

// The edge writers pass the matching curve writer to geo_edge_of, which gives them all the same
// signature with only an edge as output.
int make_line_edge(WFI_ENTITY *e, STEP_INST **edge) { return geo_edge_of(make_line, e, edge); }
int make_circle_edge(WFI_ENTITY *e, STEP_INST **edge) { return geo_edge_of(make_circle, e, edge); }
int make_ellipse_edge(WFI_ENTITY *e, STEP_INST **edge)
{
    return geo_edge_of(make_ellipse, e, edge);
}

int export_line(WFI_ENTITY *e, int, intptr_t, double *, int, STEP_INST **out)
{
    *out = nullptr;
    WFI_XYZ *p1 = nullptr, *p2 = nullptr;
    int status = wfi_element<1>(e, 1, &p1);
    // Elements 1 and 2 of descriptor 1 are the two end points.
    status |= wfi_element<1>(e, 2, &p2);
    if (status != 0 || !p1 || !p2) return status ? status : WFI_NO_ARRAY;
    stepkit::Design *d = geo_design();
    if (!d) return WFI_BAD_OBJECT;
    const char *name = geo_record_name(e);
    double v[3];
    VEC_SUB(&p1->x, &p2->x, v);
    // The length is measured before the copy is scaled to unit length. With it as the vector's
    // magnitude, the trim from 0 to 1 below spans exactly the segment, whatever its length.
    double m = VEC_MAG_VALUE(v);
    double u[3] = {v[0], v[1], v[2]};
    VEC_UNITIZE(u);
    Instance *vec = d->create("vector");
    vec->set_string("name", "");
    vec->set_ref("orientation", geo_new_direction(u));
    vec->set_real("magnitude", m);
    Instance *line = d->create("line");
    line->set_string("name", name ? name : "");
    line->set_ref("pnt", geo_new_point(&p1->x));
    line->set_ref("dir", vec);
    *out = geo_new_parameter_trim(line, name, 0.0, 1.0);
    return 0;
}

int export_circle(WFI_ENTITY *e, int, intptr_t, double *tform, int, STEP_INST **out)
{
    *out = nullptr;
    WFI_ENTITY *placement = nullptr;
    double *m = nullptr;
    WFI_XYZ *centre = nullptr;
    double *radius = nullptr, *s = nullptr, *en = nullptr;
    int status = placement_matrix(e, &placement, &m);
    // Each read runs only if the one before succeeded, so the first failing status is the one
    // returned and nothing has been created by then.
    if (status == 0) status = wfi_element<1>(e, 1, &centre);
    if (status == 0) status = wfi_element<3>(e, 1, &radius);
    if (status == 0) status = wfi_element<4>(e, 1, &s);
    if (status == 0) status = wfi_element<4>(e, 2, &en);
    if (status != 0) return status;
    stepkit::Design *d = geo_design();
    if (!d) return WFI_BAD_OBJECT;
    static const double unit_rows[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double frame[12];
    // Without a transform the identity rows serve as the axes. The centre is local to the
    // placement and is turned by its matrix m, not by the transform.
    cad_frame(tform ? tform : unit_rows, &centre->x, m, frame);
    Instance *pl = d->create("axis2_placement_3d");
    status = make_conic_placement(placement, frame, pl);
    int part = 0;
    // A failing placement or wfi235 does not stop the export: the circle is still written and the
    // combined status is returned with it.
    status |= wfi235(e, &part);
    const char *name = geo_record_name(e);
    Instance *circle = d->create("circle");
    circle->set_string("name", name ? name : "");
    circle->set_ref("position", pl);
    circle->set_real("radius", *radius);
    double a = *s, b = *en;
    // This test has to come before the reduction below. An arc from 1 to 1 + 2 pi would be reduced
    // to 1 and 1, an empty trim, whereas here it is written as a plain circle without a trim.
    if (full_turn(a, b)) {
        *out = circle;
        return status;
    }
    // Only angles above 2 pi are reduced: 7.0 becomes about 0.7168. An end at exactly 2 pi is kept
    // and does not collapse to 0, and negative angles pass unchanged.
    if (a > kTwoPi) a = fmod(a, kTwoPi);
    if (b > kTwoPi) b = fmod(b, kTwoPi);
    // Trim parameters of a circle are plane angles, so they must be in the angle unit of the
    // exported file.
    if (geo_export_degrees()) {
        a *= 180.0 / M_PI;
        b *= 180.0 / M_PI;
    }
    *out = geo_new_parameter_trim(circle, name, a, b);
    return status;
}

int export_conic(WFI_ENTITY *e, int, intptr_t, double *, int, STEP_INST **out)
{
    *out = nullptr;
    WFI_ENTITY *placement = nullptr;
    double *m = nullptr;
    int32_t *kind = nullptr;
    double *p1 = nullptr, *p2 = nullptr, *c1 = nullptr, *c2 = nullptr, *sn = nullptr, *cs = nullptr;
    WFI_XYZ *centre = nullptr;
    // The reads stop at the first failure, as in export_circle. The centre is element 3 of
    // descriptor 1, after two other points.
    int status = placement_matrix(e, &placement, &m);
    if (status == 0) status = wfi_element<8>(e, 1, &kind);
    if (status == 0) status = wfi_element<7>(e, 1, &p1);
    if (status == 0) status = wfi_element<7>(e, 2, &p2);
    if (status == 0) status = wfi_element<9>(e, 1, &c1);
    if (status == 0) status = wfi_element<9>(e, 2, &c2);
    if (status == 0) status = wfi_element<1>(e, 3, &centre);
    if (status == 0) status = wfi_element<4>(e, 1, &sn);
    if (status == 0) status = wfi_element<4>(e, 2, &cs);
    if (status != 0) return status;
    stepkit::Design *d = geo_design();
    if (!d) return WFI_BAD_OBJECT;
    // The conic may be turned in its plane by an angle given as sine and cosine. A sine of 1 and a
    // cosine of 0 make the x row (0, 1, 0) and the y row (-1, 0, 0).
    double rows[9] = {*cs, *sn, 0, -*sn, *cs, 0, 0, 0, 1};
    double frame[12];
    cad_frame(rows, &centre->x, m, frame);
    Instance *pl = d->create("axis2_placement_3d");
    // Unlike in export_circle, a failing placement ends the export with no curve.
    if ((status = make_conic_placement(placement, frame, pl)) != 0) return status;
    const char *name = geo_record_name(e);
    double s = *p1, en = *p2;
    Instance *conic = nullptr;
    switch (*kind) {
        case 2:
            conic = d->create("ellipse");
            conic->set_real("semi_axis_1", *c1);
            conic->set_real("semi_axis_2", *c2);
            break;
        case 3: {
            conic = d->create("parabola");
            // The first constant is four times the focal distance, as map_open_conic stores it.
            // The stored bounds are y values, and STEP has y = 2 * fd * u, so they are divided by
            // 2 * fd: a constant of 8 gives fd = 2, and y = 12 becomes u = 3.
            double fd = 0.25 * *c1;
            conic->set_real("focal_dist", fd);
            if (fd != 0) {
                s /= 2 * fd;
                en /= 2 * fd;
            }
            break;
        }
        case 4:
            conic = d->create("hyperbola");
            conic->set_real("semi_axis", *c1);
            conic->set_real("semi_imag_axis", *c2);
            // Turns the stored angle into the STEP parameter through sinh u = tan t, the reverse
            // of map_open_conic. An angle of pi / 4 gives asinh(1), about 0.8814.
            s = asinh(tan(s));
            en = asinh(tan(en));
            break;
        // Any other kind is skipped: the call succeeds and out stays null.
        default: return 0;
    }
    conic->set_string("name", name ? name : "");
    conic->set_ref("position", pl);
    // Only the ellipse has an angle as its parameter. The parabola and hyperbola parameters are
    // plain numbers, so they must not be converted to degrees or tested for a full turn.
    if (*kind == 2) {
        if (full_turn(s, en)) {
            *out = conic;
            return 0;
        }
        if (geo_export_degrees()) {
            s *= 180.0 / M_PI;
            en *= 180.0 / M_PI;
        }
    }
    *out = geo_new_parameter_trim(conic, name, s, en);
    return 0;
}

// Nothing has to be prepared before the export, so it only reports success.
int exporter_pre_run_hook(void) { return 0; }
