// Modelling services at the level of CAD objects: the body of a face or edge, mass properties
// of bodies, the modelling tolerances, splines from pole arrays and their numbered enquiries,
// kernel undo partitions and the update calls (nothing is deferred in this layer).
#include <cmath>
#include <cstring>

#include "cadapi/qf_legacy.h"
#include "face_kinds.h"
#include "kernel_bridge.h"
#include "kvkernel/vk.h"
#include "model.h"

using namespace cad;

namespace {

// Shared by the face and edge enquiries. The subtype must match, so an edge tag given to the face
// enquiry returns QF_ERR_BAD_TAG. The body comes from the record kept on the object, without a
// kernel call, and a zero there also counts as a bad tag.
int owner_body(tag_t part_object, int subtype, tag_t *body)
{
    CAD_NEED_SESSION();
    if (!body) return QF_ERR_BAD_ARGUMENT;
    *body = 0;
    Object *o = find_object(part_object, QF_solid_type);
    if (!o || o->subtype != subtype || !o->bpart.body) return QF_ERR_BAD_TAG;
    *body = o->bpart.body;
    return QF_OK;
}

// Metres to the length unit of a mass-property units code.
double metres_to(int units)
{
    // The factor multiplies a length in metres: code 1 gives 1 / 0.0254, about 39.37 inches to the
    // metre. An unlisted code gives 0.0, which QF_MODL_ask_mass_props_3d turns into a bad
    // argument.
    switch (units) {
        case 1: return 1.0 / 0.0254;
        case 2: return 1.0 / 0.3048;
        case 3: return 100.0;
        case 4: return 1.0;
        default: return 0.0;
    }
}

} // namespace

extern "C" {

int QF_MODL_ask_face_body(tag_t face, tag_t *body)
{
    return owner_body(face, QF_solid_face_subtype, body);
}

int QF_MODL_ask_edge_body(tag_t edge, tag_t *body)
{
    return owner_body(edge, QF_solid_edge_subtype, body);
}

int QF_MODL_ask_face_type(tag_t face, int *type)
{
    CAD_NEED_SESSION();
    if (!type) return QF_ERR_BAD_ARGUMENT;
    *type = 0;
    Object *f = find_object(face, QF_solid_type);
    if (!f || f->subtype != QF_solid_face_subtype || !f->bpart.kernel) return QF_ERR_BAD_TAG;
    VK_tag_t surf = 0;
    int32_t kind = 0;
    // The order matters: the first call fills surf, and the second asks the class of that surface.
    // If the first fails, the second is not made.
    if (VK_FACE_ask_surf(f->bpart.kernel, &surf) != 0 || VK_ENTITY_ask_class(surf, &kind) != 0)
        return QF_ERR_KERNEL;
    *type = face_kind_of_class(kind);
    return QF_OK;
}

// The tolerance depends on the units of the work part, so one must be set. 0.0254 is 0.001 times
// 25.4, the same length whether read in inches or millimetres.
int QF_MODL_ask_distance_tolerance(double *tolerance)
{
    CAD_NEED_SESSION();
    if (!tolerance) return QF_ERR_BAD_ARGUMENT;
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    *tolerance = p->units == QF_PART_ENGLISH ? 0.001 : 0.0254;
    return QF_OK;
}

int QF_MODL_ask_angle_tolerance(double *tolerance)
{
    CAD_NEED_SESSION();
    if (!tolerance) return QF_ERR_BAD_ARGUMENT;
    *tolerance = 0.5;
    return QF_OK;
}

// poles holds four doubles to a pole with the weight last, and knots is read here up to index
// num_poles. The checks on order and num_poles keep both knot indices below in range.
int QF_MODL_create_spline(int num_poles, int order, const double *knots, const double *poles,
                          tag_t *spline)
{
    if (!spline) return QF_ERR_BAD_ARGUMENT;
    *spline = 0;
    if (!knots || !poles || order < 1 || num_poles < order) return QF_ERR_BAD_CURVE;
    QF_CURVE_spline_t s{};
    s.num_poles = num_poles;
    s.order = order;
    // Nothing is copied here: the structure points into the caller's arrays, and the casts only
    // fit its non-const members.
    s.knots = const_cast<double *>(knots);
    s.poles = reinterpret_cast<double(*)[4]>(const_cast<double *>(poles));
    // A B-spline is defined from knot order - 1 to knot num_poles. With 4 poles, order 4 and knots
    // 0 0 0 0 1 1 1 1, the range is knots[3] = 0 to knots[4] = 1.
    s.start_param = knots[order - 1];
    s.end_param = knots[num_poles];
    // A single weight that is not exactly 1.0 makes the whole curve rational.
    for (int i = 0; i < num_poles; ++i)
        if (poles[4 * i + 3] != 1.0) s.is_rational = 1;
    return QF_CURVE_create_spline(&s, spline, nullptr, nullptr);
}

// Call this before qf5446_ to size its arrays: the poles take 4 * num_poles doubles. The outputs
// are zeroed first, so they hold 0 after a failure.
void qf5463_(const tag_t *spline, int *num_poles, int *order, int *status)
{
    if (num_poles) *num_poles = 0;
    if (order) *order = 0;
    if (!status) return;
    Object *o = (spline && session().initialized) ? find_object(*spline, QF_spline_type) : nullptr;
    // When the spline is unknown and an output pointer is also null, the bad tag is the one
    // reported.
    if (!o || !num_poles || !order) {
        *status = o ? QF_ERR_BAD_ARGUMENT : QF_ERR_BAD_TAG;
        return;
    }
    *num_poles = static_cast<int>(o->spline.poles.size() / 4);
    *order = o->spline.order;
    *status = QF_OK;
}

// Each output may be null and is then skipped. No array size is passed, so the caller must have
// room for all the stored knots and for four doubles to a pole.
void qf5446_(const tag_t *spline, double *knots, double *poles, double range[2], int *status)
{
    if (!status) return;
    Object *o = (spline && session().initialized) ? find_object(*spline, QF_spline_type) : nullptr;
    if (!o) {
        *status = QF_ERR_BAD_TAG;
        return;
    }
    if (knots) std::memcpy(knots, o->spline.knots.data(), o->spline.knots.size() * sizeof(double));
    if (poles) std::memcpy(poles, o->spline.poles.data(), o->spline.poles.size() * sizeof(double));
    if (range) {
        range[0] = o->spline.start;
        range[1] = o->spline.end;
    }
    *status = QF_OK;
}

// Type 1 weights the centre of gravity by volume, type 2 by area. Sums are kept in kernel units
// and converted once at the end. The two unnamed parameters are not used.
int QF_MODL_ask_mass_props_3d(const tag_t *objects, int n_objects, int type, int units,
                              double density, int, const double *, double props[47],
                              double stats[13])
{
    CAD_NEED_SESSION();
    if (!objects || n_objects < 1 || !props || (type != 1 && type != 2)) return QF_ERR_BAD_ARGUMENT;
    double f = metres_to(units);
    if (f == 0.0 || !std::isfinite(density)) return QF_ERR_BAD_ARGUMENT;
    double volume = 0, area = 0, moment[3] = {0, 0, 0};
    for (int i = 0; i < n_objects; ++i) {
        Object *b = find_object(objects[i], QF_solid_type);
        // Faces and edges share QF_solid_type with bodies, so the type alone is not enough; the
        // object must also carry a body record.
        if (!b || !b->body) return QF_ERR_BAD_TAG;
        double v = 0, a = 0, c[3] = {0, 0, 0};
        if (kernel_body_mass_props(b->body->kernel, &v, &a, c) != 0) return QF_ERR_KERNEL;
        double w = type == 1 ? v : a; // what the centre of gravity is weighted by
        volume += v;
        area += a;
        // Volumes 1 and 3 with centres at x = 0 and x = 4 give a moment of 12, and 12 / 4 puts the
        // common centre at x = 3.
        for (int k = 0; k < 3; ++k) moment[k] += w * c[k];
    }
    // The outputs are cleared only after every body has answered, so an error in the loop leaves
    // the caller's arrays as they were.
    std::memset(props, 0, 47 * sizeof(double));
    if (stats) std::memset(stats, 0, 13 * sizeof(double));
    double weight = type == 1 ? volume : area;
    // Area scales with the square of the length factor and volume with its cube: in centimetres f
    // is 100, so 2 square metres become 20000. The density must therefore be per cubic output
    // unit. Type 2 leaves volume and mass at 0.
    props[0] = area * f * f;
    props[1] = type == 1 ? volume * f * f * f : 0.0;
    props[2] = props[1] * density;
    // With no weight at all the centre is reported as the origin, which avoids dividing by zero.
    for (int k = 0; k < 3; ++k) props[3 + k] = weight > 0 ? moment[k] / weight * f : 0.0;
    return QF_OK;
}

void QF_VEC3_vec4_homogen(const double p[3], double w, double out[4])
{
    // The result is built in a local array first, so out may overlap p. Point (1, 2, 3) with
    // weight 2 becomes (2, 4, 6, 2).
    double r[4] = {p[0] * w, p[1] * w, p[2] * w, w};
    std::memcpy(out, r, sizeof r);
}

int QF_MODL_update(void) { return QF_OK; }

int UPDATE_do_update_no_message(void) { return QF_OK; }

// The deletion happens at once, not at the next update call, and a refusal by QF_OBJ_delete_object
// is returned from here.
int UPDATE_log_entity_to_delete(tag_t object) { return QF_OBJ_delete_object(object); }

int UNDO_KV_create_partition(int32_t *partition)
{
    if (!partition) return QF_ERR_BAD_ARGUMENT;
    *partition = 0;
    VK_tag_t p = 0;
    if (VK_PARTITION_create(&p) != 0) return QF_ERR_KERNEL;
    *partition = p;
    return QF_OK;
}

int UNDO_KV_set_current_partition(int32_t partition)
{
    return VK_PARTITION_set_current(partition) == 0 ? QF_OK : QF_ERR_KERNEL;
}

int UNDO_KV_ask_current_partition(int32_t *partition)
{
    if (!partition) return QF_ERR_BAD_ARGUMENT;
    *partition = 0;
    VK_tag_t p = 0;
    if (VK_PARTITION_ask_current(&p) != 0) return QF_ERR_KERNEL;
    *partition = p;
    return QF_OK;
}

// There is no status argument, so 0 stands for every failure: a null pointer, no session or a tag
// that is not of QF_solid_type.
int32_t es7010_(const tag_t *object)
{
    if (!object || !session().initialized) return 0;
    Object *o = find_object(*object, QF_solid_type);
    if (!o) return 0;
    return o->body ? o->body->kernel : o->bpart.kernel; // a body, or a face or edge
}

int32_t es7010_occ_(const tag_t *object) { return es7010_(object); }

int QF_DISP_ask_color_count(int *count)
{
    if (!count) return QF_ERR_BAD_ARGUMENT;
    *count = QF_DISP_COLOR_COUNT;
    return QF_OK;
}

} // extern "C"
