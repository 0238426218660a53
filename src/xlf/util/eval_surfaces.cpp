// Surface evaluators: the set-up of each surface type from its face and surface records,
// evaluation and release by evaluation type.
#include <stdio.h>
#include <string.h>

#include "cadapi/ev.h"
#include "cadapi/qf_legacy.h"
#include "eval_internal.h"
#include "xlf_eval.h"
#include "xlf_math.h"
#include "wfi_types.h"

namespace {

// Elements count from 1. A failed lookup gives null, so callers can fetch several elements first
// and test them together before the first dereference.
template <int ID> typename wfi_layout<ID>::element *element(WFI_ENTITY *e, int i)
{
    typename wfi_layout<ID>::element *p = nullptr;
    return wfi_element<ID>(e, i, &p) == 0 ? p : nullptr;
}

// A failed query reads as type 0, so callers need no separate error path.
int type_of(WFI_ENTITY *e)
{
    int t = 0;
    return wfi230(e, &t) == 0 ? t : 0;
}

bool is_kernel_type(int type)
{
    switch (type) {
        case WFI_TYPE_KV_CYLINDER:
        case WFI_TYPE_KV_CONE:
        case WFI_TYPE_KV_SPHERE:
        case WFI_TYPE_KV_REVOLUTION:
        case WFI_TYPE_KV_TORUS:
        case WFI_TYPE_KV_PLANE:
        case WFI_TYPE_KV_BSURFACE: return true;
        default: return false;
    }
}

// The curve evaluator of the curve that element i of the record's descriptor 112 names.
xlfCurve *curve_of(WFI_ENTITY *rec, int i)
{
    // A missing reference and one that names no entity both give null. Otherwise the new evaluator
    // belongs to the caller, who has to destroy it or store it where release will find it.
    WFI_ENTITY_REF *ref = element<112>(rec, i);
    return ref && ref->entity ? xlfCurveCreate(ref->entity) : nullptr;
}

// The curves made for a platform surface, each destroyed once.
void destroy_curves(xlfCurve **curves, int n)
{
    for (int i = 0; i < n; ++i) {
        xlfCurveDestroy(curves[i]);
        curves[i] = nullptr;
    }
}

// What a surface of revolution's record gives: the profile's evaluator, the two axis points
// (record points first and second) and the angles; false (nothing kept) when any is missing.
struct Turn {
    // After a successful read_turn the caller owns this evaluator; curve below is the platform's
    // view of the same profile.
    xlfCurve *profile;
    EV_CURVE curve;
    double a[3], b[3], angles[2];
};

bool read_turn(WFI_ENTITY *rec, int first, int second, Turn *t)
{
    // The lookups run before the one test below, so whichever is missing, the profile made here is
    // given back at a single place and the caller has nothing to clean up after false.
    t->profile = curve_of(rec, 1);
    WFI_XYZ *a = element<1>(rec, first), *b = element<1>(rec, second);
    double *a0 = element<4>(rec, 1), *a1 = element<4>(rec, 2);
    if (!t->profile || !a || !b || !a0 || !a1) {
        xlfCurveDestroy(t->profile);
        return false;
    }
    t->curve = xlf_eval_platform_curve(t->profile);
    double pa[3] = {a->x, a->y, a->z}, pb[3] = {b->x, b->y, b->z};
    memcpy(t->a, pa, sizeof pa);
    memcpy(t->b, pb, sizeof pb);
    t->angles[0] = *a0;
    t->angles[1] = *a1;
    return true;
}

// A cone (a line turned about record points 3 to 4) or a sphere (an arc, points 2 to 1).
XlfPlatformData *turned(WFI_ENTITY *rec, int curve_type)
{
    Turn t;
    // The curve type stands for the surface kind: a line means the cone set-up and its point pair,
    // while another value means the sphere, whose axis points are read in reverse order, 2 then 1.
    bool cone = curve_type == WFI_TYPE_CAD_LINE;
    if (!read_turn(rec, cone ? 3 : 2, cone ? 4 : 1, &t)) return nullptr;
    XlfPlatformData *d = (XlfPlatformData *)evallz(sizeof(XlfPlatformData));
    // Both set-up calls take the same arguments and report success as 0. Ownership of the profile
    // moves into curves[0] only on success; otherwise control falls through to the clean-up, which
    // also covers a failed allocation.
    if (d && (cone ? ev17p0 : ev18p0)(&t.curve, t.a, t.b, t.angles, &d->platform) == 0) {
        d->curves[0] = t.profile;
        return d;
    }
    xlfCurveDestroy(t.profile);
    evfree(d);
    return nullptr;
}

XlfRevolvedData *revolved(WFI_ENTITY *rec)
{
    Turn t;
    if (!read_turn(rec, 1, 2, &t)) return nullptr;
    XlfRevolvedData *d = (XlfRevolvedData *)evallz(sizeof(XlfRevolvedData));
    if (d && ev19p0(&t.curve, t.a, t.b, t.angles, &d->platform) == 0) {
        EV_REVOLVE *r = (EV_REVOLVE *)d->platform;
        d->profile = t.profile;
        // Point and axis are taken from the platform's own record, not from the two points read
        // above, so the normal that xlf_eval_revolved works out where the profile meets the axis
        // uses the same axis as the platform's derivatives.
        memcpy(d->point, r->point, sizeof d->point);
        memcpy(d->axis, r->axis, sizeof d->axis);
        return d;
    }
    xlfCurveDestroy(t.profile);
    evfree(d);
    return nullptr;
}

XlfExtrudedData *extruded(WFI_ENTITY *rec)
{
    // Allocation and lookups all happen before the test, so the failure path at the end can give
    // back the curve and the block together, whichever part was missing.
    XlfExtrudedData *d = (XlfExtrudedData *)evallz(sizeof(XlfExtrudedData));
    xlfCurve *c = curve_of(rec, 1);
    WFI_XYZ *v = element<1>(rec, 1);
    WFI_RANGE *r = element<2>(rec, 1);
    if (d && c && v && r) {
        double vector[3] = {v->x, v->y, v->z}, range[2] = {r->start, r->end};
        // The platform gets the vector and range but not the curve: xlf_eval_extruded evaluates
        // the directrix itself and adds v times the vector, so v = 0.5 lies half the vector away
        // from the curve.
        if (ev20p0(vector, range, &d->platform) == 0) {
            d->directrix = c;
            memcpy(d->vector, vector, sizeof vector);
            return d;
        }
    }
    xlfCurveDestroy(c);
    evfree(d);
    return nullptr;
}

// The orientation code of a ruled surface; for a type-160 record coded 0 it is worked out
// from the surface's second point and the frames of the two curves.
int ruled_code(WFI_ENTITY *rec, WFI_ENTITY *surface, int surface_type)
{
    int16_t *stored = element<38>(rec, 1);
    // Without a stored code the surface counts as 1, which reverses neither curve.
    int code = stored ? *stored : 1;
    if (surface_type != WFI_TYPE_SOLID_CYLINDER || code != 0) return code;
    WFI_XYZ *s = element<1>(surface, 2);
    WFI_ENTITY_REF *r1 = element<112>(rec, 1), *r2 = element<112>(rec, 2);
    const double *m1 = r1 && r1->entity ? xlf_eval_orientation(r1->entity) : nullptr;
    const double *m2 = r2 && r2->entity ? xlf_eval_orientation(r2->entity) : nullptr;
    if (!s || !m1 || !m2) return 1;
    double sv[3] = {s->x, s->y, s->z};
    // Elements 6 to 8 of each curve's matrix are compared with the surface's vector, and just the
    // signs matter. With d1 = 2 and d2 = -3 the code is 2, with -1 and 5 it is 3, and with both
    // negative it is 4. A zero d1 falls on the negative side, a zero d2 on the positive side.
    double d1 = VEC_DOT_VALUE(sv, m1 + 6), d2 = VEC_DOT_VALUE(sv, m2 + 6);
    if (d1 > 0) return d2 >= 0 ? 1 : 2;
    return d2 >= 0 ? 3 : 4;
}

XlfRuledData *ruled(WFI_ENTITY *rec, WFI_ENTITY *surface, int surface_type)
{
    XlfRuledData *d = (XlfRuledData *)evallz(sizeof(XlfRuledData));
    if (!d) return nullptr;
    d->curves[0] = curve_of(rec, 1);
    // The second curve is not attempted when the first failed, so testing curves[1] below covers
    // both.
    d->curves[1] = d->curves[0] ? curve_of(rec, 2) : nullptr;
    int code = ruled_code(rec, surface, surface_type);
    if (!d->curves[1] || ev21p0(code, &d->platform) != 0) {
        destroy_curves(d->curves, 2);
        evfree(d->platform);
        evfree(d);
        return nullptr;
    }
    // Rulings join the points of both curves at the same u, so reversing one changes which points
    // are paired. Codes 2 and 4 turn the second curve, 3 and 4 the first. A curve with t0 = 2 and
    // t_scale = 3 then starts at 5 and runs back to 2.
    if (code % 2 == 0) xlf_eval_reverse(d->curves[1]);
    if (code > 2) xlf_eval_reverse(d->curves[0]);
    return d;
}

// The matrix is optional and goes to the platform as null when absent; origin and scale are
// required. The result is the platform's own block without a wrapper, which release and
// xlfSurfEvaluate have to allow for.
void *plane(WFI_ENTITY *rec)
{
    WFI_MATRIX *m = element<16>(rec, 1);
    WFI_XYZ *o = element<1>(rec, 1);
    double *scale = element<18>(rec, 1);
    if (!o || !scale) return nullptr;
    double origin[3] = {o->x, o->y, o->z};
    void *data = nullptr;
    return ev22p0(m ? m->m : nullptr, origin, *scale, &data) == 0 ? data : nullptr;
}

XlfPlatformData *three_curves(WFI_ENTITY *rec)
{
    XlfPlatformData *d = (XlfPlatformData *)evallz(sizeof(XlfPlatformData));
    if (!d) return nullptr;
    EV_CURVE pc[3];
    bool ok = true;
    // The loop stops at the first curve that cannot be made. Its slot and the later ones hold
    // null, and the curves already made are destroyed below.
    for (int i = 0; ok && i < 3; ++i) {
        d->curves[i] = curve_of(rec, i + 1);
        ok = d->curves[i] != nullptr;
        if (ok) pc[i] = xlf_eval_platform_curve(d->curves[i]);
    }
    if (ok && ev23p0(pc, &d->platform) == 0) return d;
    destroy_curves(d->curves, 3);
    evfree(d);
    return nullptr;
}

void *bsurface(WFI_ENTITY *rec)
{
    WFI_BSURF_HEADER *h = element<20>(rec, 1);
    // Checked before any size is computed: orders must be at least 1 and each direction needs at
    // least as many poles as its order, which also keeps the allocation sizes positive.
    if (!h || h->u_order < 1 || h->v_order < 1 || h->nu < h->u_order || h->nv < h->v_order)
        return nullptr;
    int ku = h->u_order, kv = h->v_order, nu = h->nu, nv = h->nv;
    WFI_DIRECTION_DATA *cu = element<29>(rec, 1), *cv = element<29>(rec, 2);
    double *poles = (double *)evallo(sizeof(double) * 4 * (size_t)nu * nv);
    // A direction has poles plus order knots: order 4 with 7 poles reads 11 of them.
    double *uk = (double *)evallo(sizeof(double) * (size_t)(nu + ku));
    double *vk = (double *)evallo(sizeof(double) * (size_t)(nv + kv));
    bool ok = poles && uk && vk;
    for (int i = 0; ok && i < nu + ku; ++i) {
        double *k = element<14>(rec, i + 1);
        if (!(ok = k != nullptr)) break;
        uk[i] = *k;
    }
    for (int i = 0; ok && i < nv + kv; ++i) {
        double *k = element<15>(rec, i + 1);
        if (!(ok = k != nullptr)) break;
        vk[i] = *k;
    }
    // Poles are packed as four doubles in record order, x, y, z, w, so the pole at i = 5 starts at
    // offset 20.
    for (int i = 0; ok && i < nu * nv; ++i) {
        WFI_POLE *p = element<19>(rec, i + 1);
        if (!(ok = p != nullptr)) break;
        double v[4] = {p->x, p->y, p->z, p->w};
        memcpy(poles + 4 * i, v, sizeof v);
    }
    // Stays null when an allocation, knot or pole is missing, and that null is how the failure
    // reaches the caller.
    void *data = nullptr;
    if (ok)
        ev43p0(ku, kv, nu, nv, cu && cu->closed == 1, cv && cv->closed == 1, poles, uk, vk, &data);
    // The work arrays are given back on success and failure alike, so the platform data must not
    // refer to them after the set-up call.
    evfree(poles);
    evfree(uk);
    evfree(vk);
    return data;
}

// The data of an evaluation type from its record; none when it cannot be set up.
void *set_up(int type, WFI_ENTITY *rec, WFI_ENTITY *surface, int surface_type)
{
    // The block returned has a different layout for each type and carries no tag of its own. The
    // casts in release and xlfSurfEvaluate must match this switch, and a new type also has to pass
    // cad_side_type.
    switch (type) {
        case WFI_TYPE_SOLID_CONE: return turned(rec, WFI_TYPE_CAD_LINE);
        case WFI_TYPE_SOLID_SPHERE: return turned(rec, WFI_TYPE_CAD_ARC);
        case WFI_TYPE_REVOLVED_BODY: return revolved(rec);
        case WFI_TYPE_EXTRUDED_BODY: return extruded(rec);
        case WFI_TYPE_RULED_SURFACE: return ruled(rec, surface, surface_type);
        case WFI_TYPE_BOUNDED_PLANE: return plane(rec);
        case WFI_TYPE_THREE_CURVE_SURFACE: return three_curves(rec);
        case WFI_TYPE_CAD_BSURFACE: return bsurface(rec);
        default: return nullptr;
    }
}

bool cad_side_type(int type)
{
    // The range test relies on the numeric order of the type constants, and numbers in it that are
    // not multiples of ten are refused. A number that passes but is unknown to set_up still ends
    // as null there.
    return type >= WFI_TYPE_SOLID_CONE &&
           (type <= WFI_TYPE_THREE_CURVE_SURFACE || type == WFI_TYPE_CAD_BSURFACE) &&
           type % 10 == 0;
}

void release(int type, void *data)
{
    if (!data) return;
    // This cast holds just for the cone, sphere and three-curve cases; the others cast data again
    // to their own layout.
    XlfPlatformData *pd = (XlfPlatformData *)data;
    switch (type) {
        case WFI_TYPE_SOLID_CONE:
            // Platform data goes before the curves it was set up from, and the wrapper block last,
            // after the switch.
            ev1750(pd->platform);
            destroy_curves(pd->curves, 1);
            break;
        case WFI_TYPE_SOLID_SPHERE:
            ev1850(pd->platform);
            destroy_curves(pd->curves, 1);
            break;
        case WFI_TYPE_THREE_CURVE_SURFACE:
            ev2350(pd->platform);
            destroy_curves(pd->curves, 3);
            break;
        case WFI_TYPE_REVOLVED_BODY: {
            XlfRevolvedData *d = (XlfRevolvedData *)data;
            ev1950(d->platform);
            xlfCurveDestroy(d->profile);
            break;
        }
        case WFI_TYPE_EXTRUDED_BODY: {
            XlfExtrudedData *d = (XlfExtrudedData *)data;
            evfree(d->platform);
            xlfCurveDestroy(d->directrix);
            break;
        }
        case WFI_TYPE_RULED_SURFACE: {
            XlfRuledData *d = (XlfRuledData *)data;
            evfree(d->platform);
            destroy_curves(d->curves, 2);
            break;
        }
        // Here data is the platform's block itself, released by its own call. Returning at once
        // keeps the evfree after the switch from freeing it a second time.
        case WFI_TYPE_BOUNDED_PLANE: ev2250(data); return;
        case WFI_TYPE_CAD_BSURFACE: ev4350(data); return;
        // The recursion goes one level deep: set_up has no offset case, so an inner surface is
        // never itself an offset.
        case WFI_TYPE_FACE_OFFSET_SURFACE: xlfSurfDestroy(((XlfOffsetData *)data)->inner); break;
        default: break;
    }
    evfree(data);
}

// The kernel surface's point in part units; the slots of the other requests are zero.
int kernel_point(const XlfKernelData *d, const double uv[2], double *out)
{
    // Clearing comes first, so a failed call leaves zeros too. The buffer must hold EV_SLOTS
    // triples even if the caller wants just the point.
    memset(out, 0, sizeof(double) * 3 * EV_SLOTS);
    double p[3] = {0, 0, 0};
    int rc = ev_kernel_surface_point(d->tag, uv[0], uv[1], p);
    if (rc != 0) return 1;
    // The same factor scales all three coordinates: with a factor of 1000, a kernel x of 0.01
    // becomes 10.
    double f = pxsfac_()[1];
    for (int c = 0; c < 3; ++c) out[c] = p[c] * f;
    return 0;
}

} // namespace

extern "C" {

// Face may be null, and then the surface record alone is used. The caller owns the result and
// gives it back with xlfSurfDestroy; null means the surface could not be set up, with everything
// made so far released.
xlfSurf *xlfSurfCreate(WFI_ENTITY *face, WFI_ENTITY *surface)
{
    int surface_type = type_of(surface);
    int type = surface_type == WFI_TYPE_SOLID_CYLINDER ? WFI_TYPE_RULED_SURFACE : surface_type;
    // A distance on the face overrides the surface's own type: the surface becomes the inner one
    // of an offset.
    if (face && element<51>(face, 1)) type = WFI_TYPE_FACE_OFFSET_SURFACE;
    // The CAD-side types are read from the face, or from the base of a trimmed face.
    WFI_ENTITY *rec = face ? face : surface;
    if (face && type_of(face) == WFI_TYPE_TRIMMED_FACE) {
        WFI_ENTITY_REF *base = element<123>(face, 1);
        // A trimmed face without a base leaves no record, and the CAD-side branches below then
        // fail rather than read the trimmed face.
        rec = base ? base->entity : nullptr;
    }
    xlfSurf *s = (xlfSurf *)evallz(sizeof(xlfSurf));
    if (!s) return nullptr;
    s->type = type;
    if (type == WFI_TYPE_FACE_OFFSET_SURFACE) {
        int inner_type =
            surface_type == WFI_TYPE_SOLID_CYLINDER ? WFI_TYPE_RULED_SURFACE : surface_type;
        double *distance = element<51>(face, 1);
        XlfOffsetData *d = (XlfOffsetData *)evallz(sizeof(XlfOffsetData));
        // Kernel surfaces are not accepted as inner surfaces. The offset needs first derivatives
        // for its normal, and kernel_point delivers just the point.
        void *inner_data = cad_side_type(inner_type) && rec
                               ? set_up(inner_type, rec, surface, surface_type)
                               : nullptr;
        xlfSurf *inner = inner_data ? (xlfSurf *)evallz(sizeof(xlfSurf)) : nullptr;
        if (!d || !inner) {
            release(inner_type, inner_data);
            evfree(d);
            evfree(s);
            return nullptr;
        }
        inner->type = inner_type;
        inner->data = inner_data;
        d->inner = inner;
        // The pointer cannot be null if the repeated lookup agrees with the one that chose this
        // type above.
        d->distance = *distance;
        s->data = d;
    } else if (is_kernel_type(type)) {
        int32_t *tag = element<99>(surface, 1);
        XlfKernelData *d = tag ? (XlfKernelData *)evallz(sizeof(XlfKernelData)) : nullptr;
        if (d) d->tag = *tag;
        s->data = d;
    } else if (cad_side_type(type)) {
        s->data = rec ? set_up(type, rec, surface, surface_type) : nullptr;
    } else {
        fprintf(stderr, "evsrfu: unknown type = %d\n", type);
    }
    // Catches a failed set-up and the unknown type alike. The latter assigns no data, so the test
    // depends on evallz returning cleared memory.
    if (!s->data) {
        evfree(s);
        return nullptr;
    }
    if (face) {
        WFI_RANGE *u = element<2>(face, 1), *v = element<2>(face, 2);
        // Ranges are taken as a pair or not at all; without a face, or with one range missing,
        // they keep their initial values.
        if (u && v) {
            s->u_range[0] = u->start;
            s->u_range[1] = u->end;
            s->v_range[0] = v->start;
            s->v_range[1] = v->end;
        }
    }
    // xlf_eval_offset reads the inner surface's ranges to decide which way to step off a
    // degenerate place. With u from 0 to 1 it moves u = 0 to 0.0001 and u = 1 to 0.9999; without
    // this copy the middle would be wrong.
    if (type == WFI_TYPE_FACE_OFFSET_SURFACE) {
        xlfSurf *inner = ((XlfOffsetData *)s->data)->inner;
        memcpy(inner->u_range, s->u_range, sizeof s->u_range);
        memcpy(inner->v_range, s->v_range, sizeof s->v_range);
    }
    return s;
}

int xlfSurfEvaluate(xlfSurf *s, int flags, const double uv[2], double *out)
{
    // Bad arguments give 1 and leave out untouched. Otherwise s->type, fixed at creation, decides
    // how data is cast.
    if (!s || !s->data || !uv || !out) return 1;
    switch (s->type) {
        case WFI_TYPE_SOLID_CONE:
            return ev1700(((XlfPlatformData *)s->data)->platform, flags, uv, out);
        case WFI_TYPE_SOLID_SPHERE:
            return ev1800(((XlfPlatformData *)s->data)->platform, flags, uv, out);
        case WFI_TYPE_THREE_CURVE_SURFACE:
            return ev2300(((XlfPlatformData *)s->data)->platform, flags, uv, out);
        case WFI_TYPE_BOUNDED_PLANE: return ev2200(s->data, flags, uv, out);
        case WFI_TYPE_CAD_BSURFACE: return ev4300(s->data, flags, uv, out);
        case WFI_TYPE_REVOLVED_BODY:
            return xlf_eval_revolved((XlfRevolvedData *)s->data, flags, uv, out);
        case WFI_TYPE_EXTRUDED_BODY:
            return xlf_eval_extruded((XlfExtrudedData *)s->data, flags, uv, out);
        case WFI_TYPE_RULED_SURFACE: return xlf_eval_ruled((XlfRuledData *)s->data, flags, uv, out);
        case WFI_TYPE_FACE_OFFSET_SURFACE:
            return xlf_eval_offset((XlfOffsetData *)s->data, flags, uv, out);
        default:
            // The flags are not passed on for kernel types, so requested normals and derivatives
            // come back as zeros with a success code.
            if (is_kernel_type(s->type)) return kernel_point((XlfKernelData *)s->data, uv, out);
            return 1;
    }
}

int xlfSurfDestroy(xlfSurf *s)
{
    if (!s) return 0;
    // The type must still be the one the data was set up with, since it selects the teardown; the
    // handle itself goes last.
    release(s->type, s->data);
    evfree(s);
    return 0;
}

} // extern "C"
