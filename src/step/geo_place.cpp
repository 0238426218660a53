// Placements, directions and points: axis frames read from AP203 placements, the placement
// records of conics, axis2_placement_3d instances written from frames, and points both ways.
#include <string.h>

#include "geo_links.h"
#include "wfi_types.h"
#include "xlf_math.h"

using stepkit::Aggregate;
using stepkit::Instance;

namespace {

void unit(double *v) { VEC_UNITIZE(v); }

void cross(const double *a, const double *b, double *out) { VEC_CROSS(a, b, out); }

// Exact comparison, so a direction only nearly along an axis does not match.
bool exactly(const double *v, double x, double y, double z)
{
    return v[0] == x && v[1] == y && v[2] == z;
}

// Rows of a frame as given, or the defaults of an absent direction.
void ratios_or(Instance *d, double *out, double x, double y, double z)
{
    if (!geo_ratios(d, out)) {
        out[0] = x;
        out[1] = y;
        out[2] = z;
    }
}

// Fills the frame as twelve doubles: x axis in 0 to 2, y in 3 to 5, z in 6 to 8, origin in 9 to
// 11. The matrix record gets only the nine axis values, so the origin reaches the caller through
// the frame alone. A null placement gives the default axes at the origin.
int conic_position(STEP_INST *placement, double *frame, WFI_ENTITY **slot, bool three_d)
{
    WFI_ENTITY *e = nullptr;
    int status = wfi200(WFI_TYPE_MATRIX, &e);
    if (status != 0) {
        *slot = nullptr;
        return status;
    }
    status = wfi300(e, WFI_DESC(16), 1);
    WFI_MATRIX *m = nullptr;
    status |= wfi_element<16>(e, 1, &m);
    if (status != 0 || !m) {
        wfi201(e);
        *slot = nullptr;
        return status ? status : WFI_NO_ARRAY;
    }
    *slot = e;
    Instance *loc = placement ? placement->ref("location") : nullptr;
    double origin[3];
    geo_point(loc, origin);
    // The coordinates are already copied, so the returned record is not needed; the call is made
    // for its marking.
    geo_use_sub(loc);
    double axes[9] = {0};
    if (three_d) {
        read_axis2_placement_3d(placement, axes);
        // The 3D reader leaves the middle row to its caller. The order z cross x keeps the frame
        // right-handed: (0,0,1) cross (1,0,0) is (0,1,0).
        cross(axes + 6, axes, axes + 3);
        unit(axes + 3);
    } else {
        read_axis2_placement_2d(placement, axes);
        // The 2D reader gives x and y, so here z is the row to complete, (0,0,1) for any unit x in
        // the plane.
        cross(axes, axes + 3, axes + 6);
        unit(axes + 6);
    }
    memcpy(frame, axes, sizeof axes);
    memcpy(frame + 9, origin, sizeof origin);
    memcpy(m->m, axes, sizeof axes);
    status = wfi115(geo_current_part(), e);
    if (status != 0) return status;
    if (placement) placement->mark();
    return wfi241(e, WFI_STATUS_USED_BY_OTHERS);
}

} // namespace

// Fills x and z only; axes 3 to 5 are left untouched for the caller. The axis wins over the
// reference direction: z is fixed first and x is bent to be square to it.
int read_axis2_placement_3d(STEP_INST *placement, double *axes)
{
    double *x = axes, *z = axes + 6;
    Instance *axis = placement ? placement->ref("axis") : nullptr;
    Instance *ref = placement ? placement->ref("ref_direction") : nullptr;
    ratios_or(axis, z, 0, 0, 1);
    unit(z);
    if (!geo_ratios(ref, x)) {
        // The usual default x of (1,0,0) would vanish in the projection below if z lay along it,
        // so those two cases take x from the z direction. In all three special cases z cross x
        // comes out as (0,1,0), the same y as in the default frame.
        if (exactly(z, 1, 0, 0)) {
            x[0] = 0, x[1] = 0, x[2] = -1;
        } else if (exactly(z, -1, 0, 0)) {
            x[0] = 0, x[1] = 0, x[2] = 1;
        } else if (exactly(z, 0, 0, -1)) {
            x[0] = -1, x[1] = 0, x[2] = 0;
        } else {
            x[0] = 1, x[1] = 0, x[2] = 0;
        }
    }
    // Takes the part along z out of x, which needs z to be unit already. With z (0,0,1) and x
    // (3,0,4), d is 4 and x becomes (3,0,0), then (1,0,0).
    double d = VEC_DOT_VALUE(x, z);
    for (int k = 0; k < 3; ++k) x[k] -= d * z[k];
    unit(x);
    if (axis) axis->mark();
    if (ref) ref->mark();
    return 0;
}

void read_axis2_placement_2d(STEP_INST *placement, double *axes)
{
    double *x = axes, *y = axes + 3;
    Instance *ref = placement ? placement->ref("ref_direction") : nullptr;
    if (!geo_ratios(ref, x)) {
        x[0] = 1, x[1] = 0;
    }
    // Keeps the axis in the plane whatever a third ratio says, and has to come before the
    // normalizing.
    x[2] = 0;
    unit(x);
    // A quarter turn counterclockwise: x (0.6, 0.8) gives y (-0.8, 0.6), already of unit length.
    y[0] = -x[1], y[1] = x[0], y[2] = 0;
    if (ref) ref->mark();
}

int map_conic_position_3d(STEP_INST *placement, double *frame, WFI_ENTITY **slot)
{
    return conic_position(placement, frame, slot, true);
}

int map_conic_position_2d(STEP_INST *placement, double *frame, WFI_ENTITY **slot)
{
    return conic_position(placement, frame, slot, false);
}

int map_cartesian_point(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    WFI_POINT *p = nullptr;
    int status = geo_new_record(WFI_TYPE_KV_POINT, &e, (void **)&p);
    if (status != 0) return status;
    geo_name(inst, e);
    *out = e;
    // geo_point writes three doubles from this address, so x, y and z must stay adjacent in the
    // record.
    if (!geo_point(inst, &p->position.x)) return 0; // stays in part 0: nothing is built from it
    return geo_finish(inst, e);
}

int make_conic_placement(WFI_ENTITY *placement_record, const double *frame, STEP_INST *target)
{
    WFI_MATRIX *m = nullptr;
    int status = wfi_element<16>(placement_record, 1, &m);
    if (status != 0 || !m) return status ? status : WFI_NO_ARRAY;
    double rows[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            // Row i of the result is the matrix rows weighted by row i of the frame. With an
            // identity matrix the frame's axes come out unchanged; a frame x row of (0,1,0) picks
            // the matrix's second row.
            for (int k = 0; k < 3; ++k) s += frame[i * 3 + k] * m->m[k * 3 + j];
            rows[i * 3 + j] = s;
        }
    target->set_string("name", "");
    // The location comes from the frame, since the matrix record holds axes only.
    target->set_ref("location", geo_new_point(frame + 9));
    target->set_ref("axis", geo_new_direction(rows + 6));
    target->set_ref("ref_direction", geo_new_direction(rows));
    return 0;
}

// The y row is not written: the placement entity implies it from axis and reference direction, so
// a left-handed frame would not survive the trip.
STEP_INST *make_axis2_placement_3d(const double *frame)
{
    return geo_new_placement(frame + 9, frame + 6, frame);
}

STEP_INST *copy_axis2_placement_3d_frame(const double *frame)
{
    return make_axis2_placement_3d(frame);
}

STEP_INST *make_axis2_placement_3d_from_arrays(const double *axes, const double *origin)
{
    return geo_new_placement(origin, axes + 6, axes);
}

// Raw reading, unlike read_axis2_placement_3d: directions are neither normalized nor made square,
// coordinates keep the file's units and nothing is marked. The y row is z cross x of those raw
// values.
void read_axis2_placement_frame(STEP_INST *p, double *frame)
{
    ratios_or(p ? p->ref("ref_direction") : nullptr, frame, 1, 0, 0);
    ratios_or(p ? p->ref("axis") : nullptr, frame + 6, 0, 0, 1);
    Aggregate c =
        p ? p->ref("location") ? p->ref("location")->aggregate("coordinates") : Aggregate()
          : Aggregate();
    for (int k = 0; k < 3; ++k) frame[9 + k] = c.real_at((size_t)k);
    cross(frame + 6, frame, frame + 3);
}

STEP_INST *copy_axis2_placement_3d(STEP_INST *op)
{
    double frame[12] = {0};
    if (op) {
        ratios_or(op->ref("axis1"), frame, 1, 0, 0);
        // Read into the frame but not carried over, as the placement made below takes only the x
        // and z rows and the origin.
        ratios_or(op->ref("axis2"), frame + 3, 0, 1, 0);
        ratios_or(op->ref("axis3"), frame + 6, 0, 0, 1);
        Instance *o = op->ref("local_origin");
        Aggregate c = o ? o->aggregate("coordinates") : Aggregate();
        for (int k = 0; k < 3; ++k) frame[9 + k] = c.real_at((size_t)k);
    }
    return make_axis2_placement_3d(frame);
}

int make_cartesian_point(WFI_ENTITY *point_record, STEP_INST **out)
{
    *out = nullptr;
    WFI_POINT *p = nullptr;
    int status = wfi_element<WFI_TYPE_KV_POINT>(point_record, 1, &p);
    if (status != 0 || !p) return status ? status : WFI_NO_ARRAY;
    *out = geo_new_point(&p->position.x);
    // A null point here means there is no current design to create it in.
    return *out ? 0 : WFI_BAD_OBJECT;
}

int export_point(WFI_ENTITY *e, int, intptr_t, double *, int, STEP_INST **out)
{
    *out = nullptr;
    WFI_XYZ *xyz = nullptr;
    int status = wfi_element<1>(e, 1, &xyz);
    if (status != 0 || !xyz) return status ? status : WFI_NO_ARRAY;
    Instance *p = geo_new_point(&xyz->x);
    if (!p) return WFI_BAD_OBJECT;
    const char *name = geo_record_name(e);
    p->set_string("name", name ? name : "");
    *out = p;
    int part = 0;
    // The part number is discarded and only the status is passed on; *out is set by then, so a
    // nonzero status can come with a finished point.
    return wfi235(e, &part);
}
