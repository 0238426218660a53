// Probes that pick the sheet to blame when the kernel's sewing reports a problem group or makes
// a solid of next to no volume: by edge lengths and end distances, by the normals at the
// problem edges, by the smallest area, and by the ratio of volume to surface area.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "kv_fail.h"
#include "kvkernel/vk.h"
#include "sew.h"

namespace {

const double kAccuracy = 0.97;
const double kParallel = 0.99984;
const double kAreaCap = 100000.0;
const double kMassCap = 1000000.0;
const double kEndRoom = 1e-11;

// Length of an edge, area of a face or sheet (the kernel's amount).
double amount_of(int32_t topol)
{
    VK_TOPOL_eval_mass_props_o_t o = {2, VK_MASS_AMOUNT_YES, VK_MASS_PERIPHERY_NO,
                                      VK_MASS_CENTRE_YES};
    double amount = 0, mass = 0, centre[3], periphery = 0;
    VK_TOPOL_eval_mass_props(1, &topol, kAccuracy, &o, &amount, &mass, centre, &periphery);
    return amount;
}

// The curve of an edge as its first fin sees it, else the edge's own; its sense.
int32_t edge_curve(int32_t edge, int *n_fins, int *same_sense)
{
    int n = 0;
    VK_tag_t *fins = nullptr, curve = 0;
    *same_sense = 1;
    VK_EDGE_ask_fins(edge, &n, &fins);
    if (n > 0) VK_FIN_ask_oriented_curve(fins[0], &curve, same_sense);
    if (fins) VK_MEMORY_free(fins);
    if (!curve) VK_EDGE_ask_oriented_curve(edge, &curve, same_sense);
    if (n_fins) *n_fins = n;
    return curve;
}

// Point and signed unit tangent of the curve at t.
void point_and_tangent(int32_t curve, double t, int same_sense, double point[3], double tangent[3])
{
    double p[6] = {0, 0, 0, 0, 0, 0};
    VK_CURVE_eval(curve, t, 1, p);
    const double len = sqrt(p[3] * p[3] + p[4] * p[4] + p[5] * p[5]);
    const double s = len > 0 ? (same_sense ? 1.0 : -1.0) / len : 0.0;
    for (int k = 0; k < 3; k++) {
        point[k] = p[k];
        tangent[k] = p[3 + k] * s;
    }
}

void cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The first face of an edge, 0 when it has none.
int32_t first_face(int32_t edge)
{
    int n = 0;
    VK_tag_t *faces = nullptr;
    VK_EDGE_ask_faces(edge, &n, &faces);
    const int32_t face = n > 0 ? faces[0] : 0;
    if (faces) VK_MEMORY_free(faces);
    return face;
}

// The face a record's normal is taken on: its own when it still exists, else (the sewn body
// that held it was rolled back) the sheet's face nearest to the record's point.
int32_t face_of_record(const sew_problem_edge &r)
{
    if (r.face && VK_ENTITY_is(r.face)) return r.face;
    int n = 0;
    VK_tag_t *faces = nullptr;
    if (!VK_ENTITY_is(r.sheet) || VK_BODY_ask_faces(r.sheet, &n, &faces) != 0) return 0;
    int32_t best = 0;
    double nearest = HUGE_VAL;
    for (int i = 0; i < n; i++) {
        double d = HUGE_VAL, closest[3], param[2];
        const int32_t face = faces[i];
        if (kv_framed([&] { return VK_GEOM_range_vector(face, r.point, &d, closest, param); }) ==
                0 &&
            d < nearest) {
            nearest = d;
            best = face;
        }
    }
    if (faces) VK_MEMORY_free(faces);
    return best;
}

// The normal of the record's face at its point, and side := normal x tangent.
void record_normal(sew_problem_edge &r)
{
    clear_point(r.normal);
    const int32_t face = face_of_record(r);
    if (face) {
        kv_framed([&] {
            VK_tag_t surf = 0;
            int same = 1;
            double uv[2] = {0, 0}, p[3];
            int rc = VK_FACE_ask_oriented_surf(face, &surf, &same);
            if (rc == 0) rc = VK_SURF_parameterise_vector(surf, r.point, uv);
            if (rc == 0) rc = VK_SURF_eval_with_normal(surf, uv[0], uv[1], p, r.normal);
            return rc;
        });
    }
    cross(r.normal, r.tangent, r.side);
    r.amount = 0;
}

// The kernel edge of a record.
int32_t edge_tag(const VK_sew_problem_group_t *groups, const sew_problem_edge &r)
{
    return groups[r.group].edges[r.edge];
}

} // namespace

extern "C" int32_t probe_problem_edges(const VK_sew_problem_group_t *groups, sew_problem_edge *recs,
                                       int count)
{
    if (count <= 0) return 0;
    if (count == 1) return recs[0].sheet;
    int longest = 0;
    double greatest = 0;
    for (int i = 0; i < count; i++) {
        recs[i].amount = amount_of(edge_tag(groups, recs[i]));
        recs[i].face = first_face(edge_tag(groups, recs[i]));
        if (recs[i].amount > greatest) {
            greatest = recs[i].amount;
            longest = i;
        }
    }
    sew_problem_edge &l = recs[longest];
    int same = 1;
    int32_t curve = edge_curve(edge_tag(groups, l), nullptr, &same);
    double iv[2] = {0, 0};
    VK_CURVE_ask_interval(curve, iv);
    point_and_tangent(curve, 0.5 * (iv[0] + iv[1]), same, l.point, l.tangent);
    double ref[3] = {l.point[0], l.point[1], l.point[2]};
    int32_t result = 0;
    double far = 0;
    for (int i = 0; i < count; i++) {
        if (i == longest) continue;
        int n_fins = 0;
        curve = edge_curve(edge_tag(groups, recs[i]), &n_fins, &same);
        if (n_fins != 1) result = 0;
        VK_CURVE_ask_interval(curve, iv);
        double d = 0, closest[3], param[2] = {0, 0};
        VK_GEOM_range_vector(curve, ref, &d, closest, param);
        const double t = param[0];
        if ((t < iv[0] + kEndRoom || t > iv[1] - kEndRoom) && d > far) {
            result = l.sheet;
            far = d;
        }
        point_and_tangent(curve, t, same, recs[i].point, recs[i].tangent);
        memcpy(ref, recs[i].point, sizeof ref);
    }
    return result;
}

extern "C" int32_t probe_problem_faces(const VK_sew_problem_group_t *, sew_problem_edge *recs,
                                       int count)
{
    if (count <= 0) return 0;
    if (count == 1) return recs[0].sheet;
    for (int i = 0; i < count; i++) record_normal(recs[i]);
    int best = -1;
    double least = kAreaCap;
    for (int i = 0; i < count; i++)
        for (int j = i + 1; j < count; j++) {
            if (fabs(dot(recs[i].normal, recs[j].normal)) < kParallel ||
                dot(recs[i].side, recs[j].side) < kParallel)
                continue;
            for (int k : {i, j}) {
                if (!(recs[k].amount > 0)) recs[k].amount = amount_of(recs[k].sheet);
                if (least > recs[k].amount) {
                    least = recs[k].amount;
                    best = k;
                }
            }
        }
    if (best >= 0) return recs[best].sheet;
    int smallest = -1;
    for (int i = 0; i < count; i++)
        if (recs[i].amount < kAreaCap && (smallest < 0 || recs[i].amount < recs[smallest].amount))
            smallest = i;
    return smallest >= 0 ? recs[smallest].sheet : 0;
}

extern "C" int32_t eval_problem_mass(int count, const int32_t *sheets)
{
    if (count <= 0) return 0;
    if (count == 1) return sheets[0];
    int32_t best = 0;
    double least = kMassCap;
    for (int i = 0; i < count; i++) {
        const double area = amount_of(sheets[i]);
        if (area < least) {
            least = area;
            best = sheets[i];
        }
    }
    return best;
}

namespace {

// Volume and surface area of a solid at an accuracy.
int volume_and_area(int32_t body, double accuracy, double *volume, double *area)
{
    VK_TOPOL_eval_mass_props_o_t o = {2, VK_MASS_AMOUNT_YES, VK_MASS_PERIPHERY_YES,
                                      VK_MASS_CENTRE_YES};
    double mass = 0, centre[3];
    return VK_TOPOL_eval_mass_props(1, &body, accuracy, &o, volume, &mass, centre, area);
}

// VOLUME_TIME, read once: "novolume" switches the volume test off.
bool volume_test_on()
{
    static int on = -1;
    return sew_switch_on("VOLUME_TIME", "novolume", &on);
}

} // namespace

extern "C" int solid_volume_too_small(int32_t body)
{
    if (!volume_test_on()) return 0;
    int32_t type = 0;
    if (VK_BODY_ask_type(body, &type) != 0 || type != VK_BODY_TYPE_SOLID) return 0;
    double volume = 0, area = 0;
    const int rc = kv_framed([&] {
        int r = volume_and_area(body, 0.9, &volume, &area);
        if (r == 0 && area * 0.0001 > volume) r = volume_and_area(body, 0.9999, &volume, &area);
        return r;
    });
    if (rc == VK_ERR_MASS_SMALL) return 1;
    if (rc != 0) return 0; // no measure: nothing to blame the body for
    return area * 0.00001 > volume ? 1 : 0;
}
