// Bounded planes (record 220): a planar sheet bounded by loops of curves. A boundary of four
// lines whose corner lies off the plane of the other three is mended by moving that corner onto
// it; a plane that still cannot be made leaves its curves in a failure group.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bld_creators.h"
#include "bld_dispatch.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "trim_sheets.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

namespace {

bool usable(int tag) { return tag != 0 && tag != WFI_TAG_FAILED; }

// The CAD interface's bounded plane of the loops, with the tolerances of the kernel's length.
int create_bplane(int loops, int *counts, int *curves, int *directions, int *out)
{
    const double scale = pxsfac_()[1];
    const double tolerances[3] = {scale * 1e-8, 1e-11, scale * 1e-8};
    QF_MODL_bplane_data_t data{loops, counts, curves, directions};
    tag_t tag = 0;
    const int status = QF_MODL_create_bplane(&data, tolerances, &tag);
    *out = tag;
    return status;
}

// The fix-ups of one loop that are linked in: ends snapped, splines broken at their faults,
// curves moved onto the transform's plane, collinear lines merged. *loop may be replaced.
int fix_loop(int **loop, int *count, const double *transform)
{
    static const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    int status = 0;
    if (snap_ends) status |= snap_ends(0, identity, *count, *loop);
    if (bspln_brkup) status |= bspln_brkup(loop, count, 0);
    if (snap2plane && transform) status |= snap2plane(transform, *count, *loop);
    if (collinear && *count > 2) status |= collinear(0, count, loop);
    return status;
}

double deviation(const double q[3], const double p[3])
{
    double d = 0;
    for (int k = 0; k < 3; k++) d = fmax(d, fabs(q[k] - p[k]));
    return d;
}

// Where the line through p along the unit normal n (10 either way) meets the plane through
// origin with that normal; false unless exactly one point is found.
bool corner_on_plane(const double origin[3], const double n[3], const double p[3], double q[3])
{
    tag_t plane = 0, probe = 0;
    if (QF_MODL_create_fixed_dplane(origin, n, &plane) != 0 || !plane) return false;
    QF_CURVE_line_t l;
    for (int k = 0; k < 3; k++) {
        l.start_point[k] = p[k] - 10 * n[k];
        l.end_point[k] = p[k] + 10 * n[k];
    }
    bool found = false;
    if (QF_CURVE_create_line(&l, &probe) == 0 && probe) {
        int n_points = 0;
        double *points = nullptr;
        if (QF_MODL_intersect_objects(plane, probe, 1e-4, &n_points, &points) == 0 &&
            n_points == 1) {
            memcpy(q, points, 3 * sizeof(double));
            found = true;
        }
        QF_free(points);
        QF_OBJ_delete_object(probe);
    }
    QF_OBJ_delete_object(plane);
    return found;
}

} // namespace

// Moves the one corner of a single loop of four lines that lies farthest off the plane of the
// other three onto that plane: of the four corners the one whose move is the smallest is taken
// (the first on ties). 0 when done, 1 when the loops are not four lines or no corner meets.
extern "C" int force_planar(int loops, const int *counts, const int *curves)
{
    if (loops != 1 || !counts || counts[0] != 4 || !curves) return 1;
    QF_CURVE_line_t lines[4];
    for (int i = 0; i < 4; i++)
        if (QF_CURVE_ask_line_data(curves[i], &lines[i]) != 0) return 1;
    int best = -1;
    double best_dev = 0, best_q[3] = {0, 0, 0};
    for (int k = 0; k < 4; k++) {
        const double *p0 = lines[k].start_point, *p1 = lines[(k + 1) % 4].start_point,
                     *p2 = lines[(k + 2) % 4].start_point, *p3 = lines[(k + 3) % 4].start_point;
        const double a[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
        const double b[3] = {p0[0] - p2[0], p0[1] - p2[1], p0[2] - p2[2]};
        double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
        const double len = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (!(len > 0)) return 1;
        for (double &c : n) c /= len;
        double q[3];
        if (!corner_on_plane(p0, n, p3, q)) return 1;
        const double dev = deviation(q, p3);
        if (best < 0 || dev < best_dev) {
            best = k;
            best_dev = dev;
            memcpy(best_q, q, sizeof best_q);
        }
    }
    QF_CURVE_line_t &before = lines[(best + 2) % 4], &after = lines[(best + 3) % 4];
    memcpy(before.end_point, best_q, sizeof best_q);
    memcpy(after.start_point, best_q, sizeof best_q);
    QF_CURVE_edit_line_data(curves[(best + 2) % 4], &before);
    QF_CURVE_edit_line_data(curves[(best + 3) % 4], &after);
    return 0;
}

// Bounded plane of the loops after their fix-ups; when the interface makes none, a boundary of
// four lines is mended and tried once more. A plane that still fails is reported and its curves
// grouped.
extern "C" int zqofcreate_bplane(int loops, const int *counts, const int *curves,
                                 const double *transform, const char *name, int *out)
{
    *out = 0;
    int **loop = (int **)calloc(loops ? loops : 1, sizeof(int *));
    int *n = (int *)calloc(loops ? loops : 1, sizeof(int));
    int *directions = (int *)calloc(loops ? loops : 1, sizeof(int));
    int *flat = nullptr;
    int status = (loop && n && directions) ? 0 : -41;
    for (int i = 0, at = 0; i < loops && status == 0; at += counts[i], i++) {
        n[i] = counts[i];
        directions[i] = 1;
        loop[i] = (int *)malloc(sizeof(int) * (counts[i] ? counts[i] : 1));
        if (!loop[i])
            status = -41;
        else
            memcpy(loop[i], curves + at, sizeof(int) * counts[i]);
    }
    for (int i = 0; i < loops && status == 0; i++) status = fix_loop(&loop[i], &n[i], transform);
    // The flat array of the (possibly changed) loops.
    int flat_count = 0;
    if (loop && n) {
        for (int i = 0; i < loops; i++) flat_count += loop[i] ? n[i] : 0;
        flat = (int *)malloc(sizeof(int) * (flat_count ? flat_count : 1));
        if (!flat) {
            status = -41;
            flat_count = 0;
        }
        for (int i = 0, at = 0; flat && i < loops; i++)
            if (loop[i]) {
                memcpy(flat + at, loop[i], sizeof(int) * n[i]);
                at += n[i];
            }
    }
    bool made = false;
    if (status == 0) {
        int tag = 0;
        made = create_bplane(loops, n, flat, directions, &tag) == 0 && tag;
        if (made) {
            *out = tag;
        } else if (force_planar(loops, n, flat) == 0) {
            // The mended boundary is tried once more; a plane made now counts as made.
            made = create_bplane(loops, n, flat, directions, &tag) == 0 && tag;
            if (made) *out = tag;
        }
        if (!made) status = 1;
    }
    if (!made) {
        xlfui_processMessage(ZQ_MSG_BOUNDED_PLANE_FAILED, 0, 0, name ? name : "UNNAMED");
        int group = 0;
        if (flat && flat_count > 0) status |= zqofail_group(flat, flat_count, &group);
        if (status == 0) status = 1;
    }
    for (int i = 0; loop && i < loops; i++) free(loop[i]);
    free(loop);
    free(n);
    free(directions);
    free(flat);
    return status;
}

// Bounded plane record: the optional frame (descriptor 16 rows, descriptor 1 origin), the
// optional name, and the curves of each loop record (descriptor 111 of the record and of each
// loop). A record without a plane is marked failed (-99999).
extern "C" int zqo0220(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    double transform[12];
    const double *frame = nullptr;
    WFI_MATRIX *m = nullptr;
    WFI_XYZ *origin = nullptr;
    if (wfi_element<16>(record, 1, &m) == 0 && m && wfi_element<1>(record, 1, &origin) == 0 &&
        origin) {
        memcpy(transform, m->m, 9 * sizeof(double));
        transform[9] = origin->x;
        transform[10] = origin->y;
        transform[11] = origin->z;
        frame = transform;
    }
    char name[32];
    const char *named = nullptr;
    WFI_TEXT_REF *text = nullptr;
    if (wfi_element<30>(record, 1, &text) == 0 && text && text->text) {
        // Names are held to 31 characters, as the CAD object's name slot takes them.
        snprintf(name, sizeof name, "%s", text->text);
        named = name;
    }
    int loops = 0;
    wfi305(record, WFI_DESC(111), &loops);
    int total = 0;
    for (int i = 1; i <= loops; i++) {
        WFI_ENTITY_REF *ref = nullptr;
        int c = 0;
        if (wfi_element<111>(record, i, &ref) == 0 && ref && ref->entity)
            wfi305(ref->entity, WFI_DESC(111), &c);
        total += c;
    }
    if (loops > TRIM_MAX_LOOPS || total > TRIM_MAX_CURVES) {
        xlfui_processMessage(ZQ_MSG_BOUNDED_PLANE_FAILED, 0, 0, named ? named : "UNNAMED");
        *tag = WFI_TAG_FAILED;
        return 1;
    }
    int counts[TRIM_MAX_LOOPS], curves[TRIM_MAX_CURVES];
    int status = 0, n_loops = 0, n = 0;
    for (int i = 1; i <= loops && status == 0; i++) {
        WFI_ENTITY_REF *ref = nullptr;
        if (wfi_element<111>(record, i, &ref) != 0 || !ref || !ref->entity) continue;
        int m_curves = 0;
        wfi305(ref->entity, WFI_DESC(111), &m_curves);
        counts[n_loops] = 0;
        for (int j = 1; j <= m_curves && status == 0; j++) {
            WFI_ENTITY_REF *c = nullptr;
            int t = 0;
            if (wfi_element<111>(ref->entity, j, &c) == 0 && c && c->entity) om2000(c->entity, &t);
            if (!usable(t)) {
                status = 43;
                break;
            }
            curves[n++] = t;
            counts[n_loops]++;
        }
        if (counts[n_loops] > 0) n_loops++;
    }
    if (status != 0) {
        *tag = WFI_TAG_FAILED;
        return status;
    }
    if (n > 0) {
        int out = 0;
        status = zqofcreate_bplane(n_loops, counts, curves, frame, named, &out);
        *tag = status != 0 ? WFI_TAG_FAILED : out;
    }
    if (*tag == 0) *tag = WFI_TAG_FAILED;
    return status;
}
