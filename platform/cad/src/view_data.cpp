// A view's geometry by name: orientation, centre and scale, reference point, perspective data,
// clipping and layer visibility; the whole of it for enquiries and dumps.
#include <cmath>
#include <cstring>

#include "cadapi/views.h"
#include "model.h"

using namespace cad;

// Finds a view's geometry record and reads or changes it, by view name or by tag. The calls by
// name check their arguments and then go through with_view, which resolves the name in the work
// part, passes the record to a lambda and touches the view's part when the lambda succeeds. An
// empty name stands for the work view. The calls by tag look the view up themselves and do not
// depend on the work part. Records are made on first use by view_data, and
// QF_VIEW_make_standard_views fills in the orientations of the views it adds.
Object *cad::view_named(const char *name)
{
    Part *p = work_part();
    if (!p || !name) return nullptr;
    if (!*name) return find_object(p->work_view, QF_view_type);
    return named_object(p, QF_view_type, name);
}

// Makes the record on first use, so a caller can use the reference without a test. The view owns
// the record, and the pointer passed in must not be null.
ViewData &cad::view_data(Object *view)
{
    if (!view->view) view->view = std::make_unique<ViewData>();
    return *view->view;
}

namespace {

bool finite(const double *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Runs f on the named view's data: 0, or the code of a missing session, part or view.
template <typename F> int with_view(const char *name, F f)
{
    CAD_NEED_SESSION();
    // view_data may allocate, so it runs inside guard together with f.
    return guard([&] {
        if (!work_part()) return QF_ERR_NO_WORK_PART;
        Object *v = view_named(name);
        if (!v) return QF_ERR_NOT_FOUND;
        int rc = f(view_data(v));
        // Only a successful f touches the part, and it is the part the view belongs to.
        if (rc == QF_OK) touch(find_part(v->part));
        return rc;
    });
}

} // namespace

extern "C" {

int uc6430(const char *view_name, double centre[3], double *scale)
{
    // Pointers are checked before with_view, so a bad argument is reported even without a session
    // or a view.
    if (!centre || !scale) return QF_ERR_BAD_ARGUMENT;
    return with_view(view_name, [&](ViewData &d) {
        // The size is taken from the record's array; the parameter is only a pointer, and its
        // sizeof would be that of a pointer.
        std::memcpy(centre, d.centre, sizeof d.centre);
        *scale = d.scale;
        return QF_OK;
    });
}

int uc6431(const char *view_name, const double centre[3], double scale)
{
    if (!centre || !finite(centre, 3) || !std::isfinite(scale)) return QF_ERR_BAD_ARGUMENT;
    return with_view(view_name, [&](ViewData &d) {
        std::memcpy(d.centre, centre, sizeof d.centre);
        // A scale of zero or less keeps the stored one while the centre still changes, so passing
        // 0 moves the view without rescaling it.
        if (scale > 0) d.scale = scale;
        return QF_OK;
    });
}

int uc6442(const char *view_name, double point[3], double *scale)
{
    if (!point || !scale) return QF_ERR_BAD_ARGUMENT;
    return with_view(view_name, [&](ViewData &d) {
        std::memcpy(point, d.reference, sizeof d.reference);
        *scale = d.reference_scale;
        return QF_OK;
    });
}

int uc6443(const char *view_name, const double point[3], double scale)
{
    if (!point || !finite(point, 3) || !std::isfinite(scale)) return QF_ERR_BAD_ARGUMENT;
    return with_view(view_name, [&](ViewData &d) {
        std::memcpy(d.reference, point, sizeof d.reference);
        // As in uc6431, a scale that is not positive leaves the stored reference scale alone.
        if (scale > 0) d.reference_scale = scale;
        return QF_OK;
    });
}

int uc6433(const char *view_name, double matrix[9])
{
    if (!matrix) return QF_ERR_BAD_ARGUMENT;
    return with_view(view_name, [&](ViewData &d) {
        std::memcpy(matrix, d.matrix, sizeof d.matrix);
        return QF_OK;
    });
}

int uc6434(const char *view_name, int mode, int, const double matrix[9])
{
    // Mode 4 is the one mode accepted, and the unnamed integer after it is ignored.
    if (!matrix || mode != 4) return QF_ERR_BAD_ARGUMENT;
    // NaN and infinite entries are turned away first and share the error code of a matrix that is
    // not orthonormal.
    if (!finite(matrix, 9) || !is_orthonormal(matrix, 1e-6)) return QF_ERR_MATRIX_NOT_ORTHO;
    return with_view(view_name, [&](ViewData &d) {
        std::memcpy(d.matrix, matrix, sizeof d.matrix);
        return QF_OK;
    });
}

int uc6437(const char *view_name, const int flags[2], const int values[4])
{
    if (!flags || !values) return QF_ERR_BAD_ARGUMENT;
    // Both flags must be 2 or 3, and both are checked before anything is stored. uc6436 reports
    // them as 1 for 2 and 0 for 3.
    for (int i = 0; i < 2; ++i)
        if (flags[i] != 2 && flags[i] != 3) return QF_ERR_BAD_ARGUMENT;
    return with_view(view_name, [&](ViewData &d) {
        std::memcpy(d.clip_flags, flags, sizeof d.clip_flags);
        std::memcpy(d.clip_values, values, sizeof d.clip_values);
        return QF_OK;
    });
}

int uc6439(const char *view_name, int setting, double value, const double third[3])
{
    if (!third || !finite(third, 3) || !std::isfinite(value)) return QF_ERR_BAD_ARGUMENT;
    return with_view(view_name, [&](ViewData &d) {
        // uc6444 gives this setting back as its first value, and uc6438 gives back real_value.
        d.setting = setting;
        d.real_value = value;
        std::memcpy(d.third, third, sizeof d.third);
        return QF_OK;
    });
}

int uc6447(const char *view_name, int mode, const int flags[256])
{
    if (!flags || mode != 2) return QF_ERR_BAD_ARGUMENT;
    return with_view(view_name, [&](ViewData &d) {
        // Any nonzero flag is stored as 1, so an input of 5 reads back as 1.
        for (int l = 0; l < 256; ++l) d.layers[l] = flags[l] ? 1 : 0;
        return QF_OK;
    });
}

int QF_VIEW_set_xy_clip(tag_t view, const double clip[4])
{
    CAD_NEED_SESSION();
    if (!clip || !finite(clip, 4)) return QF_ERR_BAD_ARGUMENT;
    Object *v = find_object(view, QF_view_type);
    if (!v) return QF_ERR_BAD_TAG;
    return guard([&] {
        // This is the array of four doubles that LAYOUT_ask_nth_view_bounds returns; the integer
        // clip_values set by uc6437 are separate.
        std::memcpy(view_data(v).clip, clip, 4 * sizeof(double));
        touch(find_part(v->part));
        return QF_OK;
    });
}

int QF_VIEW_ask_xy_clip(tag_t view, double clip[4])
{
    CAD_NEED_SESSION();
    if (!clip) return QF_ERR_BAD_ARGUMENT;
    Object *v = find_object(view, QF_view_type);
    if (!v) return QF_ERR_BAD_TAG;
    return guard([&] {
        std::memcpy(clip, view_data(v).clip, 4 * sizeof(double));
        return QF_OK;
    });
}

int QF_VIEW_ask_info(tag_t view, QF_VIEW_info_t *info)
{
    CAD_NEED_SESSION();
    if (!info) return QF_ERR_BAD_ARGUMENT;
    Object *v = find_object(view, QF_view_type);
    if (!v) return QF_ERR_BAD_TAG;
    return guard([&] {
        const ViewData &d = view_data(v);
        std::memcpy(info->matrix, d.matrix, sizeof d.matrix);
        std::memcpy(info->centre, d.centre, sizeof d.centre);
        info->scale = d.scale;
        std::memcpy(info->reference, d.reference, sizeof d.reference);
        info->reference_scale = d.reference_scale;
        std::memcpy(info->third, d.third, sizeof d.third);
        info->real_value = d.real_value;
        info->setting = d.setting;
        std::memcpy(info->clip, d.clip, sizeof d.clip);
        std::memcpy(info->clip_values, d.clip_values, sizeof d.clip_values);
        std::memcpy(info->clip_flags, d.clip_flags, sizeof d.clip_flags);
        for (int l = 0; l < 256; ++l) info->layers[l] = d.layers[l];
        std::memcpy(info->bounds, d.bounds, sizeof d.bounds);
        // Counts the member list as it stands, whereas uc6444 counts only the members that
        // find_object still finds.
        info->n_dependents = static_cast<int>(v->members.size());
        return QF_OK;
    });
}

int QF_VIEW_ask_dependents(tag_t view, tag_t **objects, int *n_objects)
{
    CAD_NEED_SESSION();
    if (!objects || !n_objects) return QF_ERR_BAD_ARGUMENT;
    *objects = nullptr;
    *n_objects = 0;
    Object *v = find_object(view, QF_view_type);
    if (!v) return QF_ERR_BAD_TAG;
    return guard([&] { return give_tags(v->members, objects, n_objects); });
}

} // extern "C"

namespace {

// Rows X, Y, Z of a view looking along -z (z towards the viewer) with X level.
void oblique(double zx, double zy, double zz, double m[9])
{
    double n = std::sqrt(zx * zx + zy * zy + zz * zz);
    double z[3] = {zx / n, zy / n, zz / n};
    // Length of the part of z lying in the XY plane. It is a divisor below, so the direction must
    // not be parallel to the Z axis. For (1, -1, 1), z is (0.577, -0.577, 0.577), h is 0.816 and x
    // becomes (0.707, 0.707, 0).
    double h = std::sqrt(z[0] * z[0] + z[1] * z[1]);
    double x[3] = {-z[1] / h, z[0] / h, 0};
    // y is z cross x, which keeps the axes right-handed and of unit length; the same example gives
    // (-0.408, 0.408, 0.816).
    double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    for (int i = 0; i < 3; ++i) {
        m[i] = x[i];
        m[3 + i] = y[i];
        m[6 + i] = z[i];
    }
}

} // namespace

extern "C" int QF_VIEW_make_standard_views(void)
{
    CAD_NEED_SESSION();
    struct Std {
        const char *name;
        double m[9];
    };
    // Each matrix holds the view's X, Y and Z axes as rows; FRONT has X to the right, model Z up
    // and looks from the -Y side. The two zero matrices are never copied, since oblique computes
    // those orientations.
    static const Std kViews[] = {
        {"TOP", {1, 0, 0, 0, 1, 0, 0, 0, 1}},      {"FRONT", {1, 0, 0, 0, 0, 1, 0, -1, 0}},
        {"RIGHT", {0, 1, 0, 0, 0, 1, 1, 0, 0}},    {"BACK", {-1, 0, 0, 0, 0, 1, 0, 1, 0}},
        {"BOTTOM", {1, 0, 0, 0, -1, 0, 0, 0, -1}}, {"LEFT", {0, -1, 0, 0, 0, 1, -1, 0, 0}},
        {"TFR-ISO", {0, 0, 0, 0, 0, 0, 0, 0, 0}},  {"TFR-TRI", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        for (const Std &s : kViews) {
            // A view that already has the name keeps its orientation, so the call can be repeated
            // without making duplicates.
            if (named_object(p, QF_view_type, s.name)) continue;
            Object *v = new_object(p, QF_view_type, 0);
            v->name = s.name;
            ViewData &d = view_data(v);
            if (std::strcmp(s.name, "TFR-ISO") == 0)
                oblique(1, -1, 1, d.matrix);
            else if (std::strcmp(s.name, "TFR-TRI") == 0)
                oblique(0.6, -0.8, 0.5, d.matrix);
            else
                std::memcpy(d.matrix, s.m, sizeof d.matrix);
        }
        touch(p);
        return QF_OK;
    });
}
