// The parameter-plane shift of a face written as a surface: each boundary loop whose
// parameter-plane curves lie a whole number of periods away from the surface's parameter range
// is moved by those periods, so that the loop lies in the range.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "xlf_naming.h"
#include "zqi_face_surf.h"

namespace {

const double TWO_PI = 6.283185307179586;
// Stands as the period of a direction that does not repeat; the flag in periodic[], not this
// value, decides whether a direction is handled.
const double NOT_PERIODIC = 1e10;
// Tolerance for comparisons in parameter units, and also for fractions of a period in
// whole_not_below.
const double NEAR = 1e-8;

// Elements count from 1. A failed read and an empty element both give null, so callers test only
// the pointer.
WFI_ENTITY *referred(WFI_ENTITY *e, int id, int i)
{
    void *p = nullptr;
    if (wfi310(e, wfi_record_desc(id), i, &p) != 0 || !p) return nullptr;
    return static_cast<WFI_ENTITY_REF *>(p)->entity;
}

// A failed count reads as 0, which makes the loops over elements run zero times.
int count(WFI_ENTITY *e, int id)
{
    int n = 0;
    return wfi305(e, wfi_record_desc(id), &n) == 0 ? n : 0;
}

// A null record or a failed query gives 0, a type that no case in this code matches.
int type_of(WFI_ENTITY *e)
{
    int type = 0;
    return e && wfi230(e, &type) == 0 ? type : 0;
}

// Element i of a descriptor of doubles; 0 or the store's status.
int real(WFI_ENTITY *e, int id, int i, double *value)
{
    void *p = nullptr;
    int st = wfi310(e, wfi_record_desc(id), i, &p);
    if (st == 0) *value = *static_cast<double *>(p);
    return st;
}

// d is 0 for u and 1 for v, the same index that the shift functions take as direction.
void set_periodic(double periods[2], int periodic[2], int d, double period)
{
    periods[d] = period;
    periodic[d] = 1;
}

// Direction d of a B-surface from its element 29 d + 1.
int bsurface_direction(WFI_ENTITY *s, int d, double periods[2], int periodic[2])
{
    WFI_DIRECTION_DATA *data = nullptr;
    int st = wfi_element<29>(s, d + 1, &data);
    if (st != 0) return st;
    if (data->closed) {
        double period = 0;
        // The period is stored as the bytes of a double starting at word1; copying them avoids
        // reading the field through a pointer of another type.
        memcpy(&period, &data->word1, sizeof period);
        set_periodic(periods, periodic, d, period);
    }
    return 0;
}

// Calls f with each parameter-plane point {u, v} of the curve record: the poles of a B-curve,
// both ends of each polyline segment, none of a point; 0 or the store's status.
template <typename F> int each_point(WFI_ENTITY *curve, F f)
{
    const int type = type_of(curve);
    if (type == 20) return 0;
    // A type other than 20 and 90 is read as a polyline through descriptor 47.
    const int n = count(curve, type == 90 ? 19 : 47);
    for (int i = 1; i <= n; i++) {
        if (type == 90) {
            WFI_POLE *p = nullptr;
            if (int st = wfi_element<19>(curve, i, &p)) return st;
            // f gets a pointer into the stored element, so it can change the point in place, as
            // zqi_shift_spcurve does. It takes the double directly after x as v.
            f(&p->x);
        } else {
            WFI_REAL5 *s = nullptr;
            if (int st = wfi_element<47>(curve, i, &s)) return st;
            // A corner shared by two segments is stored in both, so both ends must be visited for
            // a shift to keep the segments joined.
            f(&s->v[0]);
            f(&s->v[2]);
        }
    }
    return 0;
}

// Calls f with each parameter-plane curve of the loop record until one gives a status.
template <typename F> int each_curve(WFI_ENTITY *loop, F f)
{
    const int n = count(loop, 122);
    for (int i = 1; i <= n; i++) {
        WFI_ENTITY *curve = referred(loop, 122, i);
        if (!curve) continue;
        if (int st = f(curve)) return st;
    }
    return 0;
}

// Grows the box by the point (u, v).
void grow(double box[4], double u, double v)
{
    if (u < box[0]) box[0] = u;
    if (u > box[1]) box[1] = u;
    if (v < box[2]) box[2] = v;
    if (v > box[3]) box[3] = v;
}

// The smallest whole number not below x, a fractional part of 1e-8 or less counting as none.
double whole_not_below(double x)
{
    // With 0.75 the floor is 0 and the rest 0.75, giving 1; with -0.16 the floor is -1 and the
    // rest 0.84, giving 0.
    const double w = floor(x);
    return x - w > NEAR ? w + 1 : w;
}

// The signed number of periods that moves the loop [m, M] towards the range [r0, r1].
double periods_to_move(double m, double M, double r0, double r1, double period)
{
    // The centre decides, so a loop that only overhangs an end of the range stays. For range [0,
    // 6.283] and period 6.283, loop [-6, -4] has centre -5, 5 / 6.283 = 0.80 and moves by 1 to
    // [0.283, 2.283]; loop [-1, 3] has centre 1, -0.16 and moves by 0.
    const double c = m + (M - m) / 2;
    if (r0 - m > NEAR) return whole_not_below((r0 - c) / period);
    if (M - r1 > NEAR) return -whole_not_below((c - r1) / period);
    return 0;
}

// Direction 0 needs a loop no longer than a period that also lies wholly beyond one end of the
// range; direction 1 needs just one of the two. With range [0, 6.283], loop [-4, 1] is therefore
// left alone in u, but in v it goes on to periods_to_move, which gives 1.
bool considered(int direction, double m, double M, double r0, double r1, double period)
{
    const bool shorter = M - m < period + NEAR;
    const bool outside = M - r0 < NEAR || m - r1 > -NEAR;
    return direction == 0 ? shorter && outside : shorter || outside;
}

} // namespace

extern "C" {

// The outputs are set to not periodic first, so an open curve, another type or a failed read
// leaves them that way. A closed curve of type 90 takes the length of its parameter interval as
// period.
int zqi_generator_period(double *period, int *periodic, WFI_ENTITY *curve)
{
    *period = NOT_PERIODIC;
    *periodic = 0;
    const int type = type_of(curve);
    if (type == 50 || type == 60) {
        *period = TWO_PI;
        *periodic = 1;
        return 0;
    }
    if (type != 90 || count(curve, 29) < 1) return 0;
    WFI_DIRECTION_DATA *data = nullptr;
    int st = wfi_element<29>(curve, 1, &data);
    if (st != 0 || !data->closed) return st;
    double start = 0, end = 0;
    if ((st = getZqCrvPrms(curve, &start, &end)) != 0) return st;
    *period = end - start;
    *periodic = 1;
    return 0;
}

// Direction 0 of types 190 and 200 repeats as their generator curve does; without a generator it
// stays not periodic.
int zqi_surface_periods(double periods[2], int periodic[2], WFI_ENTITY *surface)
{
    periods[0] = periods[1] = NOT_PERIODIC;
    periodic[0] = periodic[1] = 0;
    WFI_ENTITY *generator = count(surface, 112) > 0 ? referred(surface, 112, 1) : nullptr;
    switch (type_of(surface)) {
        case 160:
        case 170:
        case 180: set_periodic(periods, periodic, 0, TWO_PI); return 0;
        case 190:
            set_periodic(periods, periodic, 1, TWO_PI);
            return generator ? zqi_generator_period(&periods[0], &periodic[0], generator) : 0;
        case 200: return generator ? zqi_generator_period(&periods[0], &periodic[0], generator) : 0;
        case 420: {
            double major = 0, minor = 0;
            set_periodic(periods, periodic, 0, TWO_PI);
            int st = real(surface, 3, 1, &major);
            if (st == 0) st = real(surface, 3, 2, &minor);
            // Values 5 and 2 make both directions periodic, 2 and 5 only direction 0.
            if (st == 0 && major >= minor) set_periodic(periods, periodic, 1, TWO_PI);
            return st;
        }
        case 430: {
            int st = bsurface_direction(surface, 0, periods, periodic);
            return st == 0 ? bsurface_direction(surface, 1, periods, periodic) : st;
        }
        default: return 0;
    }
}

// The range is {u start, u end, v start, v end}, the order of the boxes too. It comes from the
// surface's parameterization, then for some types one direction is replaced by limits stored in
// descriptor 4.
int zqi_surface_uv_range(WFI_ENTITY *face_record, WFI_ENTITY *surface, double range[4])
{
    (void)face_record;
    ZqParameterization *p = nullptr;
    int st = get_zq_parameterization(surface, &p);
    if (st == 0) {
        range[0] = p->u_start, range[1] = p->u_end, range[2] = p->v_start, range[3] = p->v_end;
    }
    // Freed before the status test so that both outcomes release it; free accepts null.
    free(p);
    if (st != 0) return st;
    int type = type_of(surface);
    int16_t *kind = nullptr;
    // Such a surface has its stored limits read as u limits, like type 420, instead of v limits.
    // Only the local type changes, not the record.
    if (type == 190 && count(surface, 38) > 0 && wfi_element<38>(surface, 1, &kind) == 0 &&
        *kind == 4005)
        type = 420;
    WFI_ENTITY *generator = count(surface, 112) > 0 ? referred(surface, 112, 1) : nullptr;
    switch (type) {
        case 160:
            // With fewer than two stored values the range from the parameterization stands.
            if (!generator || count(generator, 4) < 2) return 0;
            st = real(generator, 4, 1, &range[0]);
            return st == 0 ? real(generator, 4, 2, &range[1]) : st;
        case 170:
            st = real(surface, 4, 2, &range[0]);
            return st == 0 ? real(surface, 4, 3, &range[1]) : st;
        case 180:
        case 420:
            st = real(surface, 4, 1, &range[0]);
            return st == 0 ? real(surface, 4, 2, &range[1]) : st;
        case 190:
            st = real(surface, 4, 1, &range[2]);
            return st == 0 ? real(surface, 4, 2, &range[3]) : st;
        default: return 0;
    }
}

// The box is only grown, so the caller must initialise it. For a B-curve it bounds the poles, not
// the curve itself.
int zqi_spcurve_uv_box(WFI_ENTITY *curve, double box[4])
{
    return each_point(curve, [box](double *uv) { grow(box, uv[0], uv[1]); });
}

int zqi_loop_uv_box(WFI_ENTITY *loop, double box[4])
{
    return each_curve(loop, [box](WFI_ENTITY *curve) { return zqi_spcurve_uv_box(curve, box); });
}

// The offset is in parameter units, not in periods; the other coordinate is untouched.
int zqi_shift_spcurve(int direction, WFI_ENTITY *curve, double offset)
{
    return each_point(curve, [=](double *uv) { uv[direction] += offset; });
}

// The curves of a loop get the same offset, which keeps their ends joined.
int zqi_shift_loop_spcurves(int direction, WFI_ENTITY *loop, double offset)
{
    return each_curve(
        loop, [=](WFI_ENTITY *curve) { return zqi_shift_spcurve(direction, curve, offset); });
}

// Works in place on the curve records. A shift is a whole number of periods, so the loop still
// describes the same points of the surface.
int zqi_fix_neg_spcurves(WFI_ENTITY *face_record)
{
    WFI_ENTITY *surface = referred(face_record, 123, 1);
    if (!surface) return 0;
    double periods[2], range[4];
    int periodic[2];
    int st = zqi_surface_periods(periods, periodic, surface);
    if (st != 0 || (!periodic[0] && !periodic[1])) return st;
    if ((st = zqi_surface_uv_range(face_record, surface, range)) != 0) return st;
    const int loops = count(face_record, 124);
    for (int l = 1; l <= loops; l++) {
        WFI_ENTITY *loop = referred(face_record, 124, l);
        // The box starts inverted so that the first point sets its four sides. A loop without
        // points keeps it, and periods_to_move then gives 0 because neither end sticks out.
        double box[4] = {1e10, -1e10, 1e10, -1e10};
        // A loop that is missing or cannot be measured is passed over and the next one is tried,
        // whereas a failed shift below ends the call with its status.
        if (!loop || zqi_loop_uv_box(loop, box) != 0) continue;
        // One box serves both directions, since a shift in u leaves the v limits as measured.
        for (int d = 0; d < 2; d++) {
            if (!periodic[d]) continue;
            const double m = box[2 * d], M = box[2 * d + 1], r0 = range[2 * d],
                         r1 = range[2 * d + 1];
            if (!considered(d, m, M, r0, r1, periods[d])) continue;
            const double k = periods_to_move(m, M, r0, r1, periods[d]);
            if (k != 0 && (st = zqi_shift_loop_spcurves(d, loop, k * periods[d])) != 0) return st;
        }
    }
    return 0;
}

} // extern "C"
