// The export side's readers of kernel geometry: each reads one point, curve or surface of a
// body being written out into one neutral geometry record of the neutral part given. Every
// reader sets its out record to none first and returns 0, a kernel failure code or a store
// status (or-ed); a record goes into the part only when every step succeeded.
#pragma once
#include <stdint.h>

#include "wfi.h"

extern "C" {

// Point record 2620 of a kernel point.
int kvipoint(int32_t point, int part, WFI_ENTITY **out);
// Line record 2630: with an edge tag from the line's curve output, else from the line itself.
int kviline(int32_t edge, int32_t line, int part, WFI_ENTITY **out);
// Circle record 2650 with its placement 550.
int kvicircle(int32_t edge, int32_t circle, int part, WFI_ENTITY **out);
// Ellipse record 2660 with its placement 550.
int kviellipse(int32_t edge, int32_t ellipse, int part, WFI_ENTITY **out);
// B-curve record 2690 of an edge (curve == edge: the edge itself) or of a curve; approximated
// curves raise the body record's tolerance.
int kviedge_zq(WFI_ENTITY *body, int32_t edge, int32_t curve, int part, WFI_ENTITY **out);
// The logarithmic bisection for the smallest tolerance in [lo, hi] at which the B-spline
// output of the edge (or of the curve when edge is 0) succeeds; outputs are the seven output
// words (pole list, dimension, order, pole count, knot list, property list, property count).
void kviedge_zq_refine(double lo, double hi, int32_t edge, int32_t curve, double *best, int option,
                       int *code, int32_t outputs[7], int *failures, int *no_success);
// Kernel form: the edge as a CAD-side B-curve record 90 within PA_EDGE_CURVE_TOL (0.1 when
// absent), homogeneous poles.
int kviedge_kv(int32_t edge, int part, WFI_ENTITY **out);
// Kernel form: the CAD-side record (30, 50 or 60) of the CAD curve of the kernel edge's
// object, the object made when the edge has none.
int kvianalytic(int32_t entity, int part, WFI_ENTITY **out);
// SP-curve record 2670 of a fin list {SP-curve, face, real list of the fin's interval}.
int kvispcurve(int32_t fin_list, int part, WFI_ENTITY **out);

// Surface records; the surface tag is negative when the face is reversed against it.
int kviplane(int32_t face, int32_t surface, int part, WFI_ENTITY **out);
int kvicylinder(int32_t face, int32_t surface, int part, WFI_ENTITY **out);
int kvicone(int32_t face, int32_t surface, int part, WFI_ENTITY **out);
int kvisphere(int32_t face, int32_t surface, int part, WFI_ENTITY **out);
int kvitorus(int32_t face, int32_t surface, int part, WFI_ENTITY **out);
// Extrusion 2800 and revolution 2790, with their profile curve records.
int kviswept(WFI_ENTITY *body, int32_t face, int32_t surface, int part, WFI_ENTITY **out);
int kviswung(WFI_ENTITY *body, int32_t face, int32_t surface, int part, WFI_ENTITY **out);
// B-surface record 2990: exact for B-surfaces, approximated for tori, blends and offsets.
int kvibssurf_zq(WFI_ENTITY *body, int32_t face, int32_t surface, int part, WFI_ENTITY **out);
// Kernel form: the face's B-surface (approximated within the solid tolerance kv_surface_tol
// for tori, blends, offsets and swept surfaces) as a record 2990 of elements only.
int kvibssurf_kv(int32_t face, int32_t surface, int part, WFI_ENTITY **out);
// 1 when some of the n / 4 poles {x, y, z, w} has a weight off 1 by more than 0.001.
int chk_rational(int n, const double *poles);

// The sense element's value: 1 when the surface runs with the face (kernel flag non-zero and
// tag positive, or flag 0 and tag negative), else 0.
int kvi_surface_sense(int kernel_flag, int32_t signed_surface);

} // extern "C"
