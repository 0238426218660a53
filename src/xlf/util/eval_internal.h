// Shared pieces of the curve and surface evaluators.
#pragma once
#include "cadapi/ev.h"
#include "xlf_eval.h"

// The orientation matrix of a curve record: its descriptor 16, or that of the placement its
// descriptor 102 refers to; none without either.
const double *xlf_eval_orientation(WFI_ENTITY *e);
// The curve as the platform's surface evaluators reach it.
EV_CURVE xlf_eval_platform_curve(const xlfCurve *c);
// Runs the curve the other way: t0 + t_scale becomes the start.
void xlf_eval_reverse(xlfCurve *c);

// Data of the surfaces evaluated here.
struct XlfRuledData {
    xlfCurve *curves[2];
    void *platform; // EV_RULED
};
struct XlfRevolvedData {
    xlfCurve *profile;
    double point[3];
    double axis[3]; // unit
    void *platform; // EV_REVOLVE
};
struct XlfExtrudedData {
    xlfCurve *directrix;
    double vector[3];
    void *platform; // EV_EXTRUDE
};
struct XlfOffsetData {
    xlfSurf *inner;
    int32_t word;
    double distance;
};
struct XlfKernelData {
    int32_t tag;
};
// Surfaces the platform evaluates from curves this module made: the curves are kept to free.
struct XlfPlatformData {
    void *platform;
    xlfCurve *curves[3];
};

// Evaluations of the surfaces evaluated here; 0, or 1 when a curve cannot be evaluated.
int xlf_eval_extruded(const XlfExtrudedData *d, int flags, const double uv[2], double *out);
int xlf_eval_revolved(const XlfRevolvedData *d, int flags, const double uv[2], double *out);
int xlf_eval_ruled(const XlfRuledData *d, int flags, const double uv[2], double *out);
int xlf_eval_offset(const XlfOffsetData *d, int flags, const double uv[2], double *out);
