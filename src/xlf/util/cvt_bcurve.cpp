// The small B-curve object of the conversions (made from copies of poles and knots and cut to a
// parameter range by the platform's B-curve extraction), its enquiries and freeing, the copying
// of homogeneous poles, and the trimming of a neutral B-curve record by renormalising its knots.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "platsys/sm.h"
#include "wfi.h"
#include "xlf_bspl.h"

extern "C" {

// Builds B-curves from arrays of homogeneous poles, four doubles each, hands copies of their data
// back, and rescales the knots of a neutral record in place. Creation fills a temporary curve,
// lets em0941 cut it to the range and returns that result, which xlfBcurveDestroy later releases
// through SM_free. The arrays given out by the enquiries come from malloc and belong to the
// caller. The two free routines are not interchangeable, because each matches one allocator.
xlfBcurve *xlfBcurveCreate(int n_poles, int order, int flags, int n_copy_poles, const double *poles,
                           int n_copy_knots, const double *knots, const double range[2])
{
    // The copy counts may be smaller than the totals, since calloc leaves the remainder zero;
    // larger ones would overrun the temporary arrays.
    if (n_poles < order || order < 2 || n_copy_poles > n_poles || n_copy_knots > n_poles + order)
        return nullptr;
    xlfBcurve temp = {};
    temp.n_poles = n_poles;
    temp.order = order;
    temp.poles = (double *)calloc((size_t)n_poles * 4, sizeof(double));
    temp.knots = (double *)calloc((size_t)(n_poles + order), sizeof(double));
    xlfBcurve *out = nullptr;
    if (temp.poles && temp.knots) {
        copy_vertices_to_coord_homo(temp.poles, poles, n_copy_poles);
        memcpy(temp.knots, knots, sizeof(double) * (size_t)n_copy_knots);
        // The result has to own its arrays, as the temporary ones are freed just below.
        out = em0941(&temp, range[0], range[1]);
        if (out) out->flags = flags;
    }
    free(temp.poles);
    free(temp.knots);
    return out;
}

int xlfBcurveDestroy(xlfBcurve *curve)
{
    SM_free_bcurve(curve);
    return 0;
}

int xlfBcurveGetVertices(const xlfBcurve *curve, double **poles, int *count)
{
    *count = 0;
    *poles = (double *)malloc(sizeof(double) * 4 * (size_t)(curve->n_poles + 1));
    // On this return *count is still 0. The spare pole in the request keeps its size above zero
    // even for a curve without poles.
    if (!*poles) return CVT_NO_MEMORY;
    copy_coord_homo_to_vertices(*poles, curve->poles, curve->n_poles);
    *count = curve->n_poles;
    return 0;
}

int xlfBcurveGetKnots(const xlfBcurve *curve, double **knots, int *count)
{
    *count = 0;
    // A curve has poles plus order knots: 4 poles of order 4 give 8.
    const int n = curve->n_poles + curve->order;
    *knots = (double *)malloc(sizeof(double) * (size_t)(n + 1));
    if (!*knots) return CVT_NO_MEMORY;
    memcpy(*knots, curve->knots, sizeof(double) * (size_t)n);
    *count = n;
    return 0;
}

int xlfBcurveGetDimension(const xlfBcurve *curve) { return curve->n_poles; }

void copy_vertices_to_coord_homo(double *destination, const double *source, int count)
{
    // memmove lets source and destination overlap; a count of zero or less copies nothing.
    if (count > 0) memmove(destination, source, sizeof(double) * 4 * (size_t)count);
}

void copy_coord_homo_to_vertices(double *destination, const double *source, int count)
{
    if (count > 0) memmove(destination, source, sizeof(double) * 4 * (size_t)count);
}

void free_bcurve(xlfBcurve *curve)
{
    if (!curve) return;
    free(curve->poles);
    free(curve->knots);
    free(curve);
}

void SM_free_bcurve(xlfBcurve *curve)
{
    if (!curve) return;
    SM_free(curve->poles);
    SM_free(curve->knots);
    SM_free(curve);
}

int cvu_trim_b_curve(WFI_ENTITY *record, double a, double b)
{
    WFI_UV_BOUNDS *range = nullptr;
    int rc = wfi_element<56>(record, 1, &range);
    if (rc != 0) return rc;
    if (!range) return WFI_BAD_OBJECT;
    int n = 0;
    if ((rc = wfi305(record, WFI_DESC(27), &n)) != 0) return rc;
    const double t0 = range->u_start, t1 = range->u_end;
    // Both ends are expressed as fractions of the old range, in either order of a and b. For range
    // 0 to 10 trimmed to 2 and 7, s is 0.2 and r is 0.5, so knot 0.2 moves to 0, knot 0.7 to 1 and
    // knot 0 to -0.4. The knots are therefore expected to run from 0 to 1 over the old range.
    const double s = (fmin(a, b) - t0) / (t1 - t0), r = (fmax(a, b) - t0) / (t1 - t0) - s;
    // A range of no width, or trimming to no width, maps nothing.
    if (!(t1 != t0) || !(r != 0) || !isfinite(r)) return -1;
    for (int i = 1; i <= n; i++) {
        double *k = nullptr;
        if ((rc = wfi_element<27>(record, i, &k)) != 0) return rc;
        *k = (*k - s) / r;
    }
    return 0;
}

} // extern "C"
