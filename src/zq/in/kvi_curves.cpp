// Readers of kernel points, lines, circles, ellipses and SP-curves into neutral geometry
// records: lengths in part units, directions and parameters as the kernel gives them.
#include "kvi_common.h"
#include "kvi_readers.h"

#include <math.h>

#include "cadapi/classic.h"
#include "kv_fail.h"
#include "zqi_bodies.h"

using namespace kvi;

namespace {

// The curve output of a line, circle or ellipse.
struct CurveOut {
    int type = 0;
    // The meaning of the directions depends on the curve: dir1 is the direction of a line, the
    // normal of a circle, but the X axis of an ellipse, whose dir2 is the second axis in its
    // plane.
    double point[3] = {0, 0, 0}, dir1[3] = {0, 0, 0}, dir2[3] = {0, 0, 0};
    double r1 = 0, r2 = 0;
};

int curve_output(int32_t curve, CurveOut &c)
{
    int ifail = 0;
    outcur_(&curve, &c.type, c.point, c.dir1, c.dir2, &c.r1, &c.r2, &ifail);
    return ifail;
}

// The unit vector from the centre to the curve's point at parameter 0 (unscaled lengths).
int start_direction(int32_t curve, const double centre[3], double radius, double out[3])
{
    double t = 0, p[3] = {0, 0, 0};
    int zero = 0, ifail = 0;
    enpopc_(&curve, &t, &zero, p, &ifail);
    if (ifail) return ifail;
    // Point, centre and radius must all be in kernel lengths, or the result is not a unit vector.
    // With centre (1, 0, 0), radius 2 and point (3, 0, 0) it is (1, 0, 0); a zero radius gives a
    // zero vector instead of a division by zero.
    for (int k = 0; k < 3; k++) out[k] = radius != 0 ? (p[k] - centre[k]) / radius : 0.0;
    return 0;
}

// The placement 550 of a circle or ellipse: row 1 its X axis, row 3 its normal, row 2 zero.
int placement(const double x_axis[3], const double normal[3], WFI_ENTITY **out)
{
    void *p = nullptr;
    int st = begin(550, 16, out, &p);
    if (st != 0) return st;
    WFI_MATRIX *m = static_cast<WFI_MATRIX *>(p);
    for (int k = 0; k < 3; k++) {
        // The matrix is stored by rows, so the X axis fills entries 0 to 2 and the normal entries
        // 6 to 8; entries 3 to 5 keep the zeros of the new element.
        m->m[k] = x_axis[k];
        m->m[6 + k] = normal[k];
    }
    return 0;
}

// The conic record (type 2650 or 2660) pointing to its placement; both entities are made, and
// moved into the part (placement first) only when every element was added.
int conic_record(int type, const double x_axis[3], const double normal[3], int32_t edge, int part,
                 WFI_ENTITY **out, void **main)
{
    // The conic record goes back to the caller not yet moved: the caller still writes the centre
    // and radii through main and then calls finish on it. Only the placement is moved here.
    WFI_ENTITY *m = nullptr, *e = nullptr;
    int st = placement(x_axis, normal, &m);
    if (st != 0) return st;
    st = begin(type, type, &e, main);
    void *ref = nullptr;
    if (st == 0) st = add(e, 102, &ref);
    if (st == 0) static_cast<WFI_ENTITY_REF *>(ref)->entity = m;
    if (st == 0) st = name_of(e, edge);
    if (st == 0) st = finish(m, part);
    // Up to this point both entities belong to this function, so both are freed. e is still null
    // when the placement was made but the conic record was not, which drop accepts.
    if (st != 0) {
        drop(m, nullptr, st);
        return drop(e, out, st);
    }
    *out = e;
    return 0;
}

} // namespace

extern "C" {

int kvipoint(int32_t point, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    double xyz[3] = {0, 0, 0};
    int ifail = 0;
    outpoi_(&point, xyz, &ifail);
    if (ifail) return ifail;
    WFI_ENTITY *e = nullptr;
    void *p = nullptr;
    int st = begin(2620, 2620, &e, &p);
    if (st != 0) return st;
    // The position is written before finish, while the record is still outside the part.
    scaled(xyz, &static_cast<WFI_POINT *>(p)->position);
    if ((st = finish(e, part)) != 0) return drop(e, out, st);
    *out = e;
    return 0;
}

int kviline(int32_t edge, int32_t line, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    CurveOut c;
    int rc = curve_output(line, c);
    if (rc) return rc;
    double loc[3], dir[3];
    for (int k = 0; k < 3; k++) {
        loc[k] = c.point[k];
        dir[k] = c.dir1[k];
    }
    // Without an edge the line's own location and axis replace the values of the curve output,
    // which must have succeeded all the same.
    if (edge == 0 && (rc = VK_LINE_ask(line, loc, dir)) != 0) return rc;
    WFI_ENTITY *e = nullptr;
    void *p = nullptr;
    int st = begin(2630, 2630, &e, &p);
    if (st != 0) return st;
    WFI_LINE *l = static_cast<WFI_LINE *>(p);
    // Only the start point is a length and takes the factor; scaling the direction too would spoil
    // its unit length.
    scaled(loc, &l->start);
    copied(dir, &l->direction);
    l->bounded = 0;
    if ((st = name_of(e, edge)) == 0) st = finish(e, part);
    if (st != 0) return drop(e, out, st);
    *out = e;
    return 0;
}

int kvicircle(int32_t edge, int32_t circle, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    CurveOut c;
    int rc = curve_output(circle, c);
    if (rc) return rc;
    VK_CIRCLE_sf_t k = {};
    if ((rc = VK_CIRCLE_ask(circle, &k)) != 0) return rc;
    double centre[3], normal[3], x_axis[3], radius = c.r1;
    for (int i = 0; i < 3; i++) {
        // With an edge, centre and normal come from the curve output, otherwise from the circle's
        // basis set. The X axis set here is final only without an edge; with one, start_direction
        // replaces it below.
        centre[i] = edge ? c.point[i] : k.basis_set.location[i];
        normal[i] = edge ? c.dir1[i] : k.basis_set.axis[i];
        x_axis[i] = k.basis_set.ref_direction[i];
    }
    if (!edge) radius = k.radius;
    // The centre and radius are still in kernel lengths here, as start_direction needs; the part
    // factor is applied only when the record is filled.
    if (edge && (rc = start_direction(circle, centre, radius, x_axis)) != 0) {
        failure_occurred(rc);
        return rc;
    }
    void *p = nullptr;
    int st = conic_record(2650, x_axis, normal, edge, part, out, &p);
    if (st != 0) return st;
    WFI_CIRCLE *r = static_cast<WFI_CIRCLE *>(p);
    scaled(centre, &r->centre);
    r->radius = radius * to_part();
    if ((st = finish(*out, part)) != 0) return drop(*out, out, st);
    return 0;
}

int kviellipse(int32_t edge, int32_t ellipse, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    CurveOut c;
    int rc = curve_output(ellipse, c);
    if (rc) return rc;
    VK_ELLIPSE_sf_t k = {};
    if ((rc = VK_ELLIPSE_ask(ellipse, &k)) != 0) return rc;
    double centre[3], normal[3], x_axis[3], r1 = c.r1, r2 = c.r2;
    const double *a = c.dir1, *b = c.dir2;
    // The output gives the two axes but no normal, so the normal is dir1 x dir2: (1, 0, 0) and (0,
    // 1, 0) give (0, 0, 1). Swapping the operands would reverse the ellipse's direction of travel.
    double cross[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
    for (int i = 0; i < 3; i++) {
        centre[i] = edge ? c.point[i] : k.basis_set.location[i];
        x_axis[i] = edge ? c.dir1[i] : k.basis_set.ref_direction[i];
        normal[i] = edge ? cross[i] : k.basis_set.axis[i];
    }
    if (!edge) {
        r1 = k.R1;
        r2 = k.R2;
    }
    // The point at parameter 0 is asked as for a circle; only its failure counts.
    double unused[3];
    if ((rc = start_direction(ellipse, centre, 1.0, unused)) != 0) {
        failure_occurred(rc);
        return rc;
    }
    void *p = nullptr;
    int st = conic_record(2660, x_axis, normal, edge, part, out, &p);
    if (st != 0) return st;
    WFI_ELLIPSE *r = static_cast<WFI_ELLIPSE *>(p);
    scaled(centre, &r->centre);
    r->semi_axis1 = r1 * to_part();
    r->semi_axis2 = r2 * to_part();
    if ((st = finish(*out, part)) != 0) return drop(*out, out, st);
    return 0;
}

int kvispcurve(int32_t fin_list, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    int32_t trimmed = 0, interval_list = 0, basis = 0;
    int one = 1, three = 3, ifail = 0;
    // List positions count from 1: the SP-curve is entry 1 and the interval list entry 3. Each
    // later call runs only while ifail is 0, so a missing entry ends the chain and its code is
    // returned.
    gttgli_(&fin_list, &one, &one, &trimmed, &ifail);
    if (ifail == 0) gttgli_(&fin_list, &three, &one, &interval_list, &ifail);
    double interval[2] = {0, 0}, range[2] = {0, 0}, start[3], end[3];
    int two = 2;
    if (ifail == 0) gtrlli_(&interval_list, &one, &two, interval, &ifail);
    // The trimmed curve is taken apart to reach its basis, from which the poles and knots are
    // read. The record's range is the fin's interval, not the range obtained here.
    if (ifail == 0) outrcu_(&trimmed, &basis, start, end, range, &ifail);
    if (ifail == 0) encupa_(&basis, range, &ifail);
    if (ifail) return ifail;
    int32_t poles = 0, knots = 0;
    int dim = 0, order = 0, count = 0, periodic = 0;
    ouspcu_(&basis, &poles, &dim, &order, &count, &knots, &periodic, &ifail);
    if (ifail) {
        failure_occurred(ifail);
        return ifail;
    }
    // A periodic curve lists one knot more than it has poles, any other one count + order: 6 poles
    // of order 4 give 7 knots when periodic and 10 when not.
    const int n_knots = periodic ? count + 1 : count + order;
    std::vector<double> p, k;
    int rc = reals(poles, count * dim, p);
    if (rc == 0) rc = reals(knots, n_knots, k);
    // Both lists are deleted before rc is tested, so that a failed read does not leave them
    // behind.
    delete_lists({poles, knots});
    if (rc) {
        failure_occurred(rc);
        return rc;
    }
    // The caller must have made the face's record current beforehand, since both the reference to
    // the face and the scaling of the poles depend on it. With no face record the type stays 0 and
    // the poles are not scaled.
    WFI_ENTITY *face = kvi_current_face_record();
    int face_type = 0;
    if (face) wfi230(face, &face_type);
    // A plane's parameters are lengths; every other surface's are not.
    const double f = face_type == 2960 ? to_part() : 1.0;
    WFI_ENTITY *e = nullptr;
    int st = begin(2670, 0, &e, nullptr);
    if (st != 0) return st;
    void *q = nullptr;
    // The first reference element points to the record itself; the reference to the face follows
    // as a separate element of another descriptor.
    if ((st = add(e, 111, &q)) == 0) static_cast<WFI_ENTITY_REF *>(q)->entity = e;
    if (st == 0 && (st = add(e, 98, &q)) == 0)
        *static_cast<WFI_SHORT4 *>(q) =
            WFI_SHORT4{{(int16_t)order, (int16_t)dim, (int16_t)count, (int16_t)n_knots}};
    if (st == 0 && (st = add(e, 123, &q)) == 0) static_cast<WFI_ENTITY_REF *>(q)->entity = face;
    if (st == 0 && (st = add(e, 29, &q)) == 0)
        static_cast<WFI_DIRECTION_DATA *>(q)->closed = (int16_t)periodic;
    if (st == 0 && (st = add(e, 2, &q)) == 0)
        *static_cast<WFI_RANGE *>(q) = WFI_RANGE{interval[0], interval[1]};
    // Knots and poles go in one element each, so their order in the record is their order in the
    // curve. The loops stop at the first store failure, and st carries it to the drop below.
    for (int i = 0; st == 0 && i < n_knots; i++)
        if ((st = add(e, 27, &q)) == 0) *static_cast<double *>(q) = k[i];
    for (int i = 0; st == 0 && i < count; i++) {
        if ((st = add(e, 1, &q)) != 0) break;
        // Only the two surface parameters take f; the third value is a weight and must stay as it
        // is. On a plane with a factor of 1000, the two-value pole (0.01, 0.02) becomes (10, 20,
        // 1).
        const double *pole = &p[(size_t)i * dim];
        *static_cast<WFI_XYZ *>(q) = WFI_XYZ{pole[0] * f, pole[1] * f, dim == 3 ? pole[2] : 1.0};
    }
    if (st == 0) st = finish(e, part);
    if (st != 0) return drop(e, out, st);
    *out = e;
    return 0;
}

} // extern "C"
