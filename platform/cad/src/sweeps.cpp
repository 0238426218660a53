// Swept bodies of CAD curves: the legacy extrude (qf5340_) and revolve (qf5330_) of a profile
// curve or group of curves, and the ruled body between two sections (QF_MODL_create_ruled).
// The curves are handed to the kernel as kernel curves of their own geometry, deleted after.
#include <cmath>
#include <vector>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kernel_bridge.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "model.h"

using namespace cad;

namespace {

// Kernel curves of a profile: the curve itself, or the members of a group in order.
bool profile_curves(tag_t profile, double f, std::vector<int32_t> *out)
{
    Object *o = find_object(profile);
    if (!o) return false;
    std::vector<tag_t> members =
        o->type == QF_group_type ? o->members : std::vector<tag_t>{profile};
    for (tag_t m : members) {
        int32_t c = kernel_curve_of(m, f);
        if (!c) return false;
        out->push_back(c);
    }
    return !out->empty();
}

// The new kernel body (made by make over the profile's kernel curves) as a body object of the
// work part; *out 0 when anything fails.
template <typename Make> int swept(const std::vector<tag_t> &profiles, tag_t *out, Make make)
{
    *out = 0;
    pxsesf_();
    const double f = session().scale[0];
    if (!work_part()) return QF_ERR_NO_WORK_PART;
    std::vector<std::vector<int32_t>> curves(profiles.size());
    int rc = QF_OK;
    for (size_t i = 0; i < profiles.size() && rc == QF_OK; i++)
        if (!profile_curves(profiles[i], f, &curves[i])) rc = QF_ERR_BAD_CURVE;
    int32_t body = 0;
    if (rc == QF_OK && make(curves, f, &body) != 0) {
        VK_ERROR_clear_last();
        rc = QF_ERR_KERNEL;
    }
    for (std::vector<int32_t> &c : curves) drop_kernel_curves(c);
    if (rc != QF_OK) return rc;
    rc = QF_KV_create_obj_from_kv_tag(body, out);
    if (rc != QF_OK) kernel_body_delete(body);
    return rc;
}

} // namespace

extern "C" {

void qf5340_(const tag_t *profile, const double limits[2], const double direction[3], tag_t *out)
{
    if (!out) return;
    *out = 0;
    if (!session().initialized || !profile || !limits || !direction) return;
    guard([&] {
        return swept({*profile}, out,
                     [&](std::vector<std::vector<int32_t>> &c, double f, int32_t *body) {
                         return VKX_extrude_curves((int)c[0].size(), c[0].data(), direction,
                                                   limits[0] * f, limits[1] * f, body);
                     });
    });
}

void qf5330_(const tag_t *profile, const double limits[2], const double point[3],
             const double direction[3], tag_t *out)
{
    if (!out) return;
    *out = 0;
    if (!session().initialized || !profile || !limits || !point || !direction) return;
    guard([&] {
        return swept({*profile}, out,
                     [&](std::vector<std::vector<int32_t>> &c, double f, int32_t *body) {
                         const double at[3] = {point[0] * f, point[1] * f, point[2] * f};
                         return VKX_revolve_curves((int)c[0].size(), c[0].data(), at, direction,
                                                   limits[0], limits[1], body);
                     });
    });
}

int QF_MODL_init_string_list(QF_STRING_p_t strings)
{
    if (!strings) return QF_ERR_BAD_ARGUMENT;
    *strings = QF_STRING_t{0, nullptr, nullptr, nullptr};
    return QF_OK;
}

int QF_MODL_create_ruled(QF_STRING_p_t sections, QF_STRING_p_t spine, int *alignment,
                         double *values, int *a, int *b, int c, const double tolerances[3],
                         tag_t *body)
{
    CAD_NEED_SESSION();
    (void)spine, (void)values, (void)a, (void)b, (void)c, (void)tolerances;
    if (!body) return QF_ERR_BAD_ARGUMENT;
    *body = 0;
    // Two sections of one curve each, joined parameter to parameter (alignment 1) or by arc
    // length (2); a section whose direction is -1 runs the other way.
    if (!sections || sections->num != 2 || !sections->string || !sections->dir || !sections->id ||
        sections->string[0] != 1 || sections->string[1] != 1 || !alignment ||
        (*alignment != 1 && *alignment != 2))
        return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        return swept({sections->id[0], sections->id[1]}, body,
                     [&](std::vector<std::vector<int32_t>> &cv, double, int32_t *out) -> int {
                         int32_t ends[2] = {cv[0][0], cv[1][0]};
                         for (int i = 0; i < 2; i++)
                             if (sections->dir[i] < 0) {
                                 int32_t r = 0;
                                 if (VK_CURVE_make_curve_reversed(ends[i], &r) != 0)
                                     return VK_ERR_BAD_ARG;
                                 cv[i].push_back(r);
                                 ends[i] = r;
                             }
                         return VKX_ruled_sheet(ends[0], ends[1], out);
                     });
    });
}

int QF_MODL_delete_body_parms(QF_list_p_t bodies)
{
    CAD_NEED_SESSION();
    // Bodies of this layer keep no feature parameters: there is nothing to remove.
    return bodies ? QF_OK : QF_ERR_BAD_ARGUMENT;
}

} // extern "C"
