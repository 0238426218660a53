// Boundary-curve fix-ups (crv_fixups.h): reordering, end snapping, flattening and merging of
// the CAD curves of a boundary loop.
#include "crv_fixups.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "bld_display.h"
#include "cadapi/qf_legacy.h"
#include "xlf_math.h"

// The intersection of two objects, when the CAD layer of the build has it.
extern "C" int QF_MODL_intersect_objects(tag_t object1, tag_t object2, double tolerance,
                                         int *n_points, double **points) __attribute__((weak));

namespace {

// Tolerance handed to the object intersection in intersect_objects.
const double kIntersectTolerance = 0.00001;
// snap_to_intrsct refuses to move a spline's end pole this far or farther; snap_to_point moves it
// whatever the distance.
const double kPoleTolerance = 0.0001;
// In radians: an arc end whose angle would change by this much or more is refused by
// snap_to_intrsct.
const double kArcAngleTolerance = 0.1;
// Serves twice in lines_collinear, first as a length (offset of the near end) and then as an angle
// in radians.
const double kCollinearTolerance = 0.00001;
const double kPi = 3.14159265358979323846;

int type_of(tag_t object)
{
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    return type;
}

double distance(const double a[3], const double b[3])
{
    double d = 0;
    h300_(a, b, &d);
    return d;
}

// The ends of a curve.
void ends_of(tag_t curve, double start[3], double end[3])
{
    eval_edge_or_curve_pt(curve, 0.0, start);
    eval_edge_or_curve_pt(curve, 1.0, end);
}

// The nearest of the four end pairings of a and b, in the order start-end, start-start,
// end-start, end-end (a later one only when strictly nearer): its code and distance.
void nearest_pairing(tag_t a, tag_t b, int *code, double *d)
{
    double sa[3], ea[3], sb[3], eb[3];
    ends_of(a, sa, ea);
    ends_of(b, sb, eb);
    // The order of the entries is the numbering of the CRV_ end codes, because the index of the
    // smallest one is returned as the code. Reordering either alone would make end_of_a and
    // end_of_b name the wrong ends.
    double pairs[4] = {distance(sa, eb), distance(sa, sb), distance(ea, sb), distance(ea, eb)};
    *code = 0;
    for (int i = 1; i < 4; ++i)
        if (pairs[i] < pairs[*code]) *code = i;
    *d = pairs[*code];
}

// The end of a (1 start, 2 end) and of b that a pairing code joins.
int end_of_a(int code) { return code <= CRV_START_START ? CRV_START : CRV_END; }
int end_of_b(int code)
{
    // The second word of a code names b's end: CRV_START_END (0) joins a's start to b's end,
    // CRV_END_START (2) a's end to b's start.
    return code == CRV_START_END || code == CRV_END_END ? CRV_END : CRV_START;
}

// A point projected onto the plane of the frame.
void project(const double frame[12], const double p[3], double out[3])
{
    // The point is copied into rel before out is written, so p and out may be the same array;
    // snap2plane relies on this for line ends.
    double rel[3] = {p[0] - frame[9], p[1] - frame[10], p[2] - frame[11]};
    double local[3];
    CVU_POINT_ROTATE_TPOSE(rel, frame, local);
    local[2] = 0;
    CVU_POINT_TRANSFORM(local, frame, out);
}

// The angle of a model point about an arc's centre in the arc's frame, taken as near as it can
// be to the angle `near`.
double arc_angle_of(const QF_CURVE_arc_t &arc, const double point[3], double near)
{
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    QF_CSYS_ask_matrix_values(arc.matrix_tag, m);
    // The arc centre is held in the coordinates of the arc's matrix, so the point is rotated into
    // them, without a shift of origin, before the two are subtracted.
    double local[3];
    CVU_POINT_ROTATE_TPOSE(point, m, local);
    // atan2 gives -pi to pi, while an arc may hold angles outside that range, so whole turns are
    // added or taken off. With near 6.2 and c -0.05 the gap is 6.25, so c becomes about 6.233, and
    // the change measured by the caller is 0.033 instead of nearly a full turn.
    double c = atan2(local[1] - arc.arc_center[1], local[0] - arc.arc_center[0]);
    while (c - near > kPi) c -= 2 * kPi;
    while (near - c > kPi) c += 2 * kPi;
    return c;
}

// Moves the first or last pole of a spline onto the point, keeping its weight.
int set_end_pole(tag_t spline, int end, const double point[3], bool only_near)
{
    int n = es0911_(&spline);
    if (n <= 0) return 9;
    int index = end == CRV_START ? 1 : n;
    double pole[4];
    // Poles come weighted, as x*w, y*w, z*w, w. A weight of zero or less cannot be divided out, so
    // such a pole is refused with 9.
    if (es0915_(&spline, &index, pole) != 0 || pole[3] <= 0) return 9;
    double at[3] = {pole[0] / pole[3], pole[1] / pole[3], pole[2] / pole[3]};
    if (only_near && distance(at, point) >= kPoleTolerance) return 9;
    // The target is multiplied by the old weight again. A pole stored as (4, 0, 0, 2) stands at
    // (2, 0, 0); moving it to (3, 0, 0) stores (6, 0, 0, 2).
    double moved[4] = {point[0] * pole[3], point[1] * pole[3], point[2] * pole[3], pole[3]};
    return es0925_(&spline, &index, moved) == 0 ? 0 : 9;
}

// Reads the line first so that the end not named keeps its position when both are written back.
void set_line_end(tag_t line, int end, const double point[3])
{
    QF_CURVE_line_t l;
    if (QF_CURVE_ask_line_data(line, &l) != 0) return;
    memcpy(end == CRV_START ? l.start_point : l.end_point, point, 3 * sizeof(double));
    QF_CURVE_edit_line_data(line, &l);
}

// The display, group and name of one object handed on to another.
int hand_on(tag_t from, tag_t to)
{
    QF_OBJ_disp_props_t props;
    // Cleared first, so that properties the query does not fill in are handed on as zeros and not
    // as stack contents.
    memset(&props, 0, sizeof props);
    tag_t group = 0;
    char name[QF_MAX_NAME_LEN + 1] = "";
    QF_OBJ_ask_display_properties(from, &props);
    QF_GROUP_ask_group_of_tag(from, &group);
    QF_OBJ_ask_name(from, name);
    QF_OBJ_set_layer(to, props.layer);
    QF_OBJ_set_color(to, props.color);
    QF_OBJ_set_blank_status(to, props.blank_status);
    int rc = 0;
    // Joining the group is the one step whose status is returned; an object in no group (tag 0)
    // gives 0. A failure here does not stop the name from being handed on.
    if (group != 0) rc = QF_GROUP_add_member_to_group(to, group);
    if (name[0]) {
        int tag = (int)to;
        zqof5029(&tag, name);
    }
    return rc;
}

// Whether two lines are collinear where they meet: the far ends of both (through far_a and
// far_b).
bool lines_collinear(tag_t a, tag_t b, double far_a[3], double far_b[3])
{
    int code = 0;
    double d = 0;
    nearest_pairing(a, b, &code, &d);
    double sa[3], ea[3], sb[3], eb[3];
    ends_of(a, sa, ea);
    ends_of(b, sb, eb);
    const double *near_a = end_of_a(code) == CRV_START ? sa : ea;
    const double *near_b = end_of_b(code) == CRV_START ? sb : eb;
    // The far ends are written whatever the answer, but they describe a merged line only when the
    // function returns true.
    memcpy(far_a, end_of_a(code) == CRV_START ? ea : sa, 3 * sizeof(double));
    memcpy(far_b, end_of_b(code) == CRV_START ? eb : sb, 3 * sizeof(double));
    double foot[3], zero = 0, tol = kCollinearTolerance;
    h311_(near_a, far_a, far_b, foot);
    // First test: how far the joint end of a lies from its foot on the line through the two far
    // ends. When that offset is within tolerance, the angle test below is not needed.
    double off = distance(near_a, foot);
    if (h806_(&off, &zero, &tol)) return true;
    // Both directions follow the path from far_a through the joint to far_b, so lines that run on
    // give angle 0. For a from (0,0,0) to (1,0,0) and b on to (3,0,0), da is (1,0,0) and db is
    // (2,0,0).
    double da[3], db[3], normal[3], back[3];
    for (int i = 0; i < 3; ++i) {
        da[i] = near_a[i] - far_a[i];
        db[i] = far_b[i] - near_b[i];
    }
    VEC_CROSS(da, db, normal);
    double angle;
    // Parallel directions leave no usable normal to measure an angle about, so the sign of the dot
    // product decides: same way is 0, opposite is pi. A line of no length has dot product 0 and so
    // counts as pi, not collinear.
    if (VEC_MAG_VALUE(normal) < 1e-300) {
        angle = VEC_DOT_VALUE(da, db) > 0 ? 0.0 : kPi;
    } else {
        // The angle is measured about the normal and about its opposite and the smaller is kept,
        // so the result does not depend on the sense of rotation.
        for (int i = 0; i < 3; ++i) back[i] = -normal[i];
        double one = 0, two = 0;
        h060_(da, db, normal, &one);
        h060_(da, db, back, &two);
        angle = one < two ? one : two;
    }
    return h806_(&angle, &zero, &tol) != 0;
}

// Edits the existing line object, so its tag stays valid and nothing has to be handed on as in
// replc_ent.
void make_line(tag_t line, const double a[3], const double b[3])
{
    QF_CURVE_line_t l;
    memcpy(l.start_point, a, sizeof l.start_point);
    memcpy(l.end_point, b, sizeof l.end_point);
    QF_CURVE_edit_line_data(line, &l);
}

} // namespace

extern "C" {

int eval_edge_or_curve_pt(tag_t object, double t, double point[3])
{
    double derivative[3];
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    // An edge cannot go to the curve evaluation directly here: a curve is made from it, evaluated
    // and deleted again, whether or not the evaluation succeeded. If the curve cannot be made,
    // point is left unwritten.
    if (type == QF_solid_type && subtype == 3) {
        tag_t curve = 0;
        int rc = QF_MODL_create_curve_from_edge(object, &curve);
        if (rc != 0) return rc;
        rc = QF_MODL_evaluate_curve(curve, t, 0, point, derivative);
        QF_OBJ_delete_object(curve);
        return rc;
    }
    return QF_MODL_evaluate_curve(object, t, 0, point, derivative);
}

int match_ends(tag_t a, tag_t b, int *code, double *d)
{
    // The numbered codes start at the start-end pairing, which also wins a tie: distances 0, 5, 0,
    // 5 give code 0, not 2.
    nearest_pairing(a, b, code, d);
    return 0;
}

int reorder_loop(int n, tag_t *curves, double tol, int *open)
{
    *open = 0;
    if (n <= 0 || !curves) return 0;
    // A single curve has no neighbour, so the loop is open when its own two ends are farther apart
    // than tol.
    if (n == 1) {
        double s[3], e[3];
        ends_of(curves[0], s, e);
        *open = distance(s, e) > tol ? 1 : 0;
        return 0;
    }
    // The rotation below writes into curves while still needing the old order, so it reads from
    // this copy.
    tag_t *copy = static_cast<tag_t *>(malloc(sizeof(tag_t) * (size_t)n));
    if (!copy) return 1;
    memcpy(copy, curves, sizeof(tag_t) * (size_t)n);
    int rc = 0;
    for (int k = 0; k < n; ++k) {
        int code = 0;
        double d = 0;
        // The modulo makes the last joint run from the last curve back to the first.
        if ((rc = match_ends(copy[k], copy[(k + 1) % n], &code, &d)) != 0) break;
        if (d > tol) {
            *open = 1;
            // A gap at the last joint already lies between the end and the start of the list, so
            // nothing moves. With four curves and a gap after index 1 the order 0, 1, 2, 3 becomes
            // 2, 3, 0, 1.
            if (k != n - 1)
                for (int i = 0; i < n; ++i) curves[i] = copy[(k + 1 + i) % n];
            break;
        }
    }
    free(copy);
    return rc;
}

int intersect_objects(tag_t a, tag_t b, const double near[3], double *ta, double *tb,
                      double point[3])
{
    *ta = *tb = 0;
    // A weak symbol is null when nothing in the build defines it. Answering "none" then sends
    // snap_ends to its midpoint method, where -1 would stop the whole loop.
    if (!QF_MODL_intersect_objects) return 3;
    int n = 0;
    double *points = nullptr;
    if (QF_MODL_intersect_objects(a, b, kIntersectTolerance, &n, &points) != 0) {
        QF_free(points);
        return -1;
    }
    if (n <= 0 || !points) {
        QF_free(points);
        return 3;
    }
    // Curves may cross several times; the crossing nearest to near is taken, and the first one on
    // a tie. point is written only on this path, so callers must check for 1 before using it.
    int best = 0;
    for (int i = 1; i < n; ++i)
        if (distance(points + 3 * i, near) < distance(points + 3 * best, near)) best = i;
    memcpy(point, points + 3 * best, 3 * sizeof(double));
    QF_free(points);
    return 1;
}

// The arc's angle at the end is taken from the intersection point itself (the parameters that
// come with it are 0), and an end angle is never moved onto the start angle.
int snap_to_intrsct(tag_t curve, int end, double t, const double point[3])
{
    (void)t;
    switch (type_of(curve)) {
        case QF_line_type: set_line_end(curve, end, point); return 0;
        case QF_circle_type: {
            QF_CURVE_arc_t arc;
            if (QF_CURVE_ask_arc_data(curve, &arc) != 0) return 5;
            // Points into arc itself, so the assignment below changes the record that is then
            // written back.
            double *angle = end == CRV_START ? &arc.start_angle : &arc.end_angle;
            double c = arc_angle_of(arc, point, *angle);
            if (fabs(*angle - c) >= kArcAngleTolerance) return 5;
            // An end angle equal to the start angle would leave an arc with no sweep.
            if (end == CRV_END && fabs(c - arc.start_angle) < 1e-12) return 5;
            *angle = c;
            return QF_CURVE_edit_arc_data(curve, &arc) == 0 ? 0 : 5;
        }
        case QF_conic_type: return 6;
        case QF_spline_type: return set_end_pole(curve, end, point, true);
        default: return 0;
    }
}

int snap_to_point(tag_t *curve, int end, const double point[3])
{
    switch (type_of(*curve)) {
        case QF_line_type: set_line_end(*curve, end, point); return 0;
        case QF_circle_type: {
            // The arc is rebuilt through its start, middle and end, with the moved end replaced by
            // the point. The middle point holds the arc near its old shape, but its radius and
            // centre may change.
            double p[3][3];
            eval_edge_or_curve_pt(*curve, 0.0, p[0]);
            eval_edge_or_curve_pt(*curve, 0.5, p[1]);
            eval_edge_or_curve_pt(*curve, 1.0, p[2]);
            memcpy(end == CRV_START ? p[0] : p[2], point, 3 * sizeof(double));
            const int code = 1;
            tag_t arc = 0;
            qf5063_(&code, p[0], p[1], p[2], &arc);
            // When no arc could be made through the points, the old curve stays in place and its
            // tag is unchanged.
            if (arc == 0) return 0;
            return replc_ent(curve, arc);
        }
        case QF_spline_type: set_end_pole(*curve, end, point, false); return 0;
        default: return 0;
    }
}

int snap_ends(int open, const double frame[12], int n, tag_t *curves)
{
    if (n <= 0 || !curves) return 0;
    tag_t saved = 0, matrix = 0, csys = 0;
    // The work coordinate system is switched to the loop's frame for the snapping and put back at
    // the end. Every exit from the loop below is therefore a break, not a return.
    QF_CSYS_ask_wcs(&saved);
    if (QF_CSYS_create_matrix(frame, &matrix) == 0 &&
        QF_CSYS_create_csys(frame + 9, matrix, &csys) == 0) {
        QF_OBJ_set_blank_status(csys, 1);
        QF_CSYS_set_wcs(csys);
    }
    int result = 0;
    int joints = open ? n - 1 : n;
    int used = 0; // the end of curve k that the previous joint moved, 0 none
    for (int k = 0; k < joints; ++k) {
        int next = (k + 1) % n;
        int code = 0;
        double d = 0;
        nearest_pairing(curves[k], curves[next], &code, &d);
        int j = end_of_a(code), i = end_of_b(code);
        if (!open && k == joints - 1 && n <= 2) {
            // The closing joint of one or two curves joins the ends the other joint left free.
            d = 1;
            // Both joints of two curves find the same nearest ends, so the closing one is turned
            // over: if joint 0 joined the end of curve 0 to the start of curve 1, joint 1 finds
            // that pair again (j 1, i 2) and becomes j 2, i 1. A single curve would match its
            // start with itself, so j moves to the other end. Setting d to 1 gets past the zero
            // test, as the measured distance belongs to the wrong pair.
            if (n == 2) {
                j = 3 - j;
                i = 3 - i;
            } else if (j == i) {
                j = 3 - j;
            }
        }
        // Ends that coincide exactly need no work, and since neither was moved the next joint is
        // free to use either end of its curve.
        if (d == 0) {
            used = 0;
            continue;
        }
        // The previous joint has already placed this end; moving it again would open that joint.
        if (j == used) {
            result = 1;
            break;
        }
        double near[3], pt[3], ta = 0, tb = 0;
        eval_edge_or_curve_pt(curves[k], j == CRV_START ? 0.0 : 1.0, near);
        int r = intersect_objects(curves[k], curves[next], near, &ta, &tb, pt);
        if (r == -1) {
            result = -7;
            break;
        }
        bool moved = r == 1 && snap_to_intrsct(curves[k], j, ta, pt) == 0 &&
                     snap_to_intrsct(curves[next], i, tb, pt) == 0;
        if (!moved) {
            // The ends are asked again because curve k may already sit on the intersection when
            // curve next refused it. Both then meet halfway between their present ends.
            double a[3], b[3], mid[3];
            eval_edge_or_curve_pt(curves[k], j == CRV_START ? 0.0 : 1.0, a);
            eval_edge_or_curve_pt(curves[next], i == CRV_START ? 0.0 : 1.0, b);
            for (int c = 0; c < 3; ++c) mid[c] = (a[c] + b[c]) / 2;
            // Passed by address: an arc is replaced by a new object and the list must take its new
            // tag.
            snap_to_point(&curves[k], j, mid);
            snap_to_point(&curves[next], i, mid);
        }
        used = i;
    }
    if (saved) QF_CSYS_set_wcs(saved);
    // Deleted after the saved system is back in force, so the current work system is not the one
    // removed.
    if (csys) QF_OBJ_delete_object(csys);
    return result;
}

int snap2plane(const double frame[12], int n, const tag_t *curves)
{
    const double *normal = frame + 6;
    for (int k = 0; k < n; ++k) {
        tag_t curve = curves[k];
        int type = type_of(curve);
        if (type == QF_line_type) {
            QF_CURVE_line_t l;
            if (QF_CURVE_ask_line_data(curve, &l) != 0) continue;
            project(frame, l.start_point, l.start_point);
            project(frame, l.end_point, l.end_point);
            QF_CURVE_edit_line_data(curve, &l);
        } else if (type == QF_spline_type) {
            // Projecting each pole and keeping its weight flattens the whole spline, since a
            // rational B-spline follows its poles under such a map.
            int poles = es0911_(&curve);
            for (int i = 1; i <= poles; ++i) {
                double pole[4];
                if (es0915_(&curve, &i, pole) != 0 || pole[3] <= 0) continue;
                double p[3] = {pole[0] / pole[3], pole[1] / pole[3], pole[2] / pole[3]}, q[3];
                project(frame, p, q);
                double moved[4] = {q[0] * pole[3], q[1] * pole[3], q[2] * pole[3], pole[3]};
                es0925_(&curve, &i, moved);
            }
        } else if (type == QF_circle_type || type == QF_conic_type) {
            tag_t matrix = 0;
            double m[9];
            if (QF_CSYS_ask_matrix_of_object(curve, &matrix) != 0 ||
                QF_CSYS_ask_matrix_values(matrix, m) != 0)
                continue;
            // The curve's frame turned into the plane: its X axis kept as far as it can be.
            double nz[3] = {normal[0], normal[1], normal[2]}, x[3] = {m[0], m[1], m[2]}, y[3];
            // The plane normal is turned to the side of the curve's own Z axis. With the opposite
            // sign the curve's angles would run the other way round.
            if (VEC_DOT_VALUE(nz, m + 6) < 0)
                for (double &c : nz) c = -c;
            // Y comes from the normal and the old X, then X is made again from Y and the normal,
            // which drops its part off the plane. The order matters, as each product uses the one
            // before; lengths are set to 1 afterwards because the projected X is shorter.
            VEC_CROSS(nz, x, y);
            VEC_CROSS(y, nz, x);
            VEC_CROSS(x, y, nz);
            VEC_UNITIZE(x);
            VEC_UNITIZE(y);
            VEC_UNITIZE(nz);
            double turned[9] = {x[0], x[1], x[2], y[0], y[1], y[2], nz[0], nz[1], nz[2]};
            bool differs = false;
            for (int i = 0; i < 9; ++i)
                if (fabs(turned[i] - m[i]) > 1e-12) differs = true;
            // Starts as the old matrix, so the arc record below gets a valid tag also when no new
            // one is made.
            tag_t new_matrix = matrix;
            if (differs && QF_CSYS_create_matrix(turned, &new_matrix) == 0)
                QF_CSYS_edit_matrix_of_object(curve, new_matrix);
            if (type == QF_circle_type) {
                QF_CURVE_arc_t arc;
                if (QF_CURVE_ask_arc_data(curve, &arc) != 0) continue;
                double centre[3], flat[3];
                // The centre goes from the old matrix to model space, onto the plane, and back
                // into the coordinates of the matrix now in use. Radius and angles are left as
                // they are.
                CVU_POINT_ROTATE(arc.arc_center, m, centre);
                project(frame, centre, flat);
                CVU_POINT_ROTATE_TPOSE(flat, differs ? turned : m, arc.arc_center);
                arc.matrix_tag = new_matrix;
                QF_CURVE_edit_arc_data(curve, &arc);
            } else {
                QF_CURVE_conic_t conic;
                QF_CURVE_genconic_t general;
                if (QF_CURVE_ask_conic_data(curve, &conic) != 0 ||
                    QF_CURVE_convert_conic_to_gen(&conic, &general) != 0)
                    continue;
                const double *frame_now = differs ? turned : m;
                // The two end points take the same path as an arc's centre; the coefficients stay
                // as the conversion gave them.
                for (double *p : {general.start_point, general.end_point}) {
                    double model[3], flat[3];
                    CVU_POINT_ROTATE(p, m, model);
                    project(frame, model, flat);
                    CVU_POINT_ROTATE_TPOSE(flat, frame_now, p);
                }
                int status = 0;
                qf5072_(&curve, &general, &status);
            }
        }
    }
    return 0;
}

int collinear(int open, int *n, tag_t **curves)
{
    int count = *n;
    tag_t *list = *curves;
    if (count < 2 || !list) return 0;
    std::vector<tag_t> out;
    int joints = open ? count - 1 : count;
    // Line k is the one being grown and s the step to the next line not yet looked at. k + s is
    // always joint + 1, so it reaches count only at the closing joint of a closed loop.
    int k = 0, s = 1;
    bool written = false; // line k is in the output
    for (int joint = 0; joint < joints; ++joint) {
        int p = k + s;
        bool closing = p >= count;
        if (closing) p = 0;
        if (p == k) break;
        double far_k[3], far_p[3];
        bool merge = type_of(list[k]) == QF_line_type && type_of(list[p]) == QF_line_type &&
                     lines_collinear(list[k], list[p], far_k, far_p);
        if (merge && closing) {
            // Line 0 takes the merged ends; line k goes.
            make_line(list[0], far_k, far_p);
            QF_OBJ_delete_object(list[k]);
            if (!out.empty() && out.back() == list[k]) out.pop_back();
            written = true;
            break;
        }
        if (merge) {
            // Line k now reaches to the far end of p, so the next joint compares the lengthened
            // line. The step s grows while k stays.
            make_line(list[k], far_k, far_p);
            QF_OBJ_delete_object(list[p]);
            if (!written) out.push_back(list[k]);
            written = true;
            ++s;
            continue;
        }
        if (!written) out.push_back(list[k]);
        s = 1;
        k = p;
        written = false;
    }
    // No joint follows the last line of an open loop, so it is added here unless a merge already
    // did so.
    if (open && !written) out.push_back(list[k]);
    // After a closing joint without a merge k is back at 0, which is in the output already and
    // must not be added twice.
    if (!open && !written && k != 0) out.push_back(list[k]);
    if ((int)out.size() >= count) return 0;
    tag_t *shorter = static_cast<tag_t *>(malloc(sizeof(tag_t) * (out.size() ? out.size() : 1)));
    if (!shorter) return 0;
    for (size_t i = 0; i < out.size(); ++i) shorter[i] = out[i];
    // The old list is released here, so the caller must pass one that came from malloc and keep no
    // other pointer to it.
    free(list);
    *curves = shorter;
    *n = (int)out.size();
    return 0;
}

int replc_ent(tag_t *old_object, tag_t new_object)
{
    if (new_object == 0) return -19;
    // The properties are read from the old object, so this must come before its deletion. A group
    // failure is returned, but the replacement is still carried out.
    int rc = hand_on(*old_object, new_object);
    QF_OBJ_delete_object(*old_object);
    *old_object = new_object;
    return rc;
}

int trans_attr(tag_t from, tag_t to)
{
    // Unlike replc_ent, both objects remain.
    if (to == 0) return -19;
    return hand_on(from, to);
}

} // extern "C"
