// Curve and surface evaluators over neutral records: points and derivatives of a neutral curve
// or of a face's surface at given parameters, whatever the record layout of its type.
//
// Most types are evaluated by the CAD platform's evaluators (cadapi/ev.h), which these set up
// from the records; ruled, revolved, extruded and offset surfaces are evaluated here on top of
// the platform's curve evaluation. Surface output slots and request flags are those of
// cadapi/ev.h (point, Su, Sv, unit normal, the second and third derivatives, Su x Sv).
#pragma once
#include <stdint.h>

#include "wfi.h"

// A curve evaluator: a normalised parameter s in [0, 1] is the curve parameter t0 + s t_scale.
struct xlfCurve {
    void *data;   // the platform's data of the curve
    int32_t type; // 20, 30, 50, 60, 90 or 2670
    double t0;
    double t_scale;
    int32_t closed;
};

// A surface evaluator over the face's u and v ranges.
struct xlfSurf {
    int32_t type; // evaluation type: the surface's type, 210 for 160, 650 for an offset face
    void *data;
    double u_range[2];
    double v_range[2];
};

extern "C" {

// The evaluator of a neutral curve; NULL for a type without one (message 31502), a missing
// record element or no memory.
xlfCurve *xlfCurveCreate(WFI_ENTITY *curve);
// The point and the derivatives up to order at the curve parameter t (3 (order + 1) doubles);
// 0, or 1 when the evaluator cannot evaluate (the output is then zero).
int xlfCurveEvaluate(xlfCurve *curve, int order, double t, double *out);
int xlfCurveDestroy(xlfCurve *curve); // 0; NULL does nothing
double xlfCurveGetT0(xlfCurve *curve);
double xlfCurveGetTScale(xlfCurve *curve);

// The evaluator of a face and its surface; NULL for a surface type without one (a line on
// standard error), a missing record element or no memory.
xlfSurf *xlfSurfCreate(WFI_ENTITY *face, WFI_ENTITY *surface);
// Fills the slots the flags ask for at uv (12 slots of three doubles); 0, or 1 when it cannot.
int xlfSurfEvaluate(xlfSurf *surf, int flags, const double uv[2], double *out);
int xlfSurfDestroy(xlfSurf *surf); // 0; NULL does nothing

} // extern "C"
