// Parameter ranges of neutral curves and surfaces, as the CAD side builds trimmed geometry over
// them: arcs and conics by their angles or parameters, B-curves and B-surfaces by their knots,
// periodic directions 0 to 2 pi, anything else 0 to 1.
#include <math.h>
#include <stdlib.h>

#include "xlf_math.h"
#include "xlf_naming.h"
#include "wfi_types.h"

namespace {

// Works out the parameter interval of a curve, or the u and v intervals of a surface, from the
// entity's type number and its stored elements. Both public functions ask wfi230 for the type,
// which decides the descriptors to read. Surfaces go through fill, which turns back to
// getZqCrvPrms for a sphere, whose v interval is that of a referenced curve. A failed read
// normally ends the work with its status, and values written before it stay written.
const double two_pi = 2.0 * M_PI;

// Element i of a one-double descriptor into out; the store's status.
template <int ID> int get_double(WFI_ENTITY *e, int i, double *out)
{
    // On failure *out keeps its old value, so a caller that wants a fallback writes it itself, as
    // the arc case does for its start.
    double *p = nullptr;
    int status = wfi_element<ID>(e, i, &p);
    if (status == 0) *out = *p;
    return status;
}

// The knots that open and close the parameter range of a B-spline direction of order k and n
// poles: knot k and knot n + 1, counted from 1.
template <int ID> int knot_range(WFI_ENTITY *e, int k, int n, double *start, double *end)
{
    // With order 4 and 7 poles there are 11 knots, and the range runs from knot 4 to knot 8.
    int status = get_double<ID>(e, k, start);
    if (status != 0) return status;
    return get_double<ID>(e, n + 1, end);
}

int range_of(WFI_ENTITY *e, int i, double *start, double *end)
{
    WFI_RANGE *r = nullptr;
    int status = wfi_element<2>(e, i, &r);
    if (status != 0) return status;
    *start = r->start;
    *end = r->end;
    return 0;
}

void periodic_u(ZqParameterization *p)
{
    p->u_start = 0.0;
    p->u_end = two_pi;
    p->periodic_u = 1;
}

int fill(WFI_ENTITY *s, int type, ZqParameterization *p)
{
    int status = 0;
    // This has to precede the switch because the two cases swap directions: a revolved body takes
    // u from its range element and turns in v, while a torus turns in u and takes v from that
    // element. A failed read is no error here; the type just stays revolved.
    if (type == WFI_TYPE_REVOLVED_BODY) {
        int16_t *code = nullptr;
        if (wfi_element<38>(s, 1, &code) == 0 && *code == 4005)
            type = WFI_TYPE_TORUS_BODY; // a torus
    }
    switch (type) {
        case WFI_TYPE_SOLID_CYLINDER:
        case WFI_TYPE_SOLID_CONE:
            periodic_u(p);
            if ((status = get_double<7>(s, 1, &p->v_start)) != 0) return status;
            return get_double<7>(s, 2, &p->v_end);
        case WFI_TYPE_SOLID_SPHERE: {
            periodic_u(p);
            WFI_ENTITY_REF *ref = nullptr;
            if ((status = wfi_element<112>(s, 1, &ref)) != 0) return status;
            return getZqCrvPrms(ref->entity, &p->v_start, &p->v_end);
        }
        case WFI_TYPE_REVOLVED_BODY:
            if ((status = range_of(s, 1, &p->u_start, &p->u_end)) != 0) return status;
            p->v_start = 0.0;
            p->v_end = two_pi;
            return 0;
        case WFI_TYPE_EXTRUDED_BODY:
            // The elements are crossed: range 2 gives u and range 1 gives v.
            if ((status = range_of(s, 2, &p->u_start, &p->u_end)) != 0) return status;
            return range_of(s, 1, &p->v_start, &p->v_end);
        case WFI_TYPE_BOUNDED_PLANE: {
            WFI_UV_BOUNDS *b = nullptr;
            if ((status = wfi_element<56>(s, 1, &b)) != 0) return status;
            p->u_start = b->u_start;
            p->u_end = b->u_end;
            p->v_start = b->v_start;
            p->v_end = b->v_end;
            return 0;
        }
        case WFI_TYPE_TORUS_BODY: periodic_u(p); return range_of(s, 1, &p->v_start, &p->v_end);
        case WFI_TYPE_CAD_BSURFACE: {
            WFI_BSURF_HEADER *h = nullptr;
            if ((status = wfi_element<20>(s, 1, &h)) != 0) return status;
            // Descriptor 14 supplies the u knots and 15 the v knots, each with the order and pole
            // count of its own direction.
            status = knot_range<14>(s, h->u_order, h->nu, &p->u_start, &p->u_end);
            if (status != 0) return status;
            return knot_range<15>(s, h->v_order, h->nv, &p->v_start, &p->v_end);
        }
        default:
            p->u_start = p->v_start = 0.0;
            p->u_end = p->v_end = 1.0;
            return 0;
    }
}

} // namespace

extern "C" {

int getZqCrvPrms(WFI_ENTITY *curve, double *start, double *end)
{
    if (!start || !end) return WFI_BAD_OBJECT;
    int type = 0;
    int status = wfi230(curve, &type);
    if (status != 0) return status;
    switch (type) {
        case WFI_TYPE_CAD_ARC:
            // An unreadable start angle falls back to 0, but an unreadable end angle is reported
            // to the caller.
            if (get_double<4>(curve, 1, start) != 0) *start = 0.0;
            return get_double<4>(curve, 2, end);
        case WFI_TYPE_CAD_CONIC: {
            if ((status = get_double<7>(curve, 1, start)) != 0) return status;
            if ((status = get_double<7>(curve, 2, end)) != 0) return status;
            int32_t *kind = nullptr;
            if ((status = wfi_element<8>(curve, 1, &kind)) != 0) return status;
            // Kinds 3 and 4 keep their stored values; other kinds have both bounds handed to
            // XlfUtilGeoConfirmAngles.
            if (*kind != 3 && *kind != 4) XlfUtilGeoConfirmAngles(start, end);
            return 0;
        }
        case WFI_TYPE_CAD_BCURVE: {
            WFI_BCURVE_HEADER *h = nullptr;
            if ((status = wfi_element<26>(curve, 1, &h)) != 0) return status;
            return knot_range<27>(curve, h->order, h->poles, start, end);
        }
        default:
            *start = 0.0;
            *end = 1.0;
            return 0;
    }
}

int get_zq_parameterization(WFI_ENTITY *surface, ZqParameterization **out)
{
    if (!out) return WFI_BAD_OBJECT;
    *out = nullptr;
    int type = 0;
    int status = wfi230(surface, &type);
    if (status != 0) return status;
    // The zeroed record leaves periodic_u at 0 unless fill sets it.
    ZqParameterization *p = (ZqParameterization *)calloc(1, sizeof(ZqParameterization));
    if (!p) return WFI_NO_MEMORY;
    *out = p;
    // The caller already holds the record through *out, even when fill fails and leaves it partly
    // filled.
    return fill(surface, type, p);
}

} // extern "C"
