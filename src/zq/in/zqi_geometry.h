// Readers of plain CAD geometry objects into neutral records of CAD type x 10, and the support
// routines other readers use (parameter range of a curve, colour of a surface, text between
// two marks, B-curve re-creation).
#pragma once
#include <stdint.h>

#include "wfi.h"

// Adds n elements of descriptor id to e and copies one value (of the element's size) into each;
// 0 or the store's status.
int zqi_put_elements(WFI_ENTITY *e, int id, int n, const void *values);

extern "C" {

int zqi0020(int32_t object, int part, WFI_ENTITY **out); // point 20
int zqi0030(int32_t object, int part, WFI_ENTITY **out); // line 30
int zqi0050(int32_t object, int part, WFI_ENTITY **out); // arc 50
int zqi0060(int32_t object, int part, WFI_ENTITY **out); // conic 60
int zqi0070(int32_t object, int part, WFI_ENTITY **out); // item set 70
int zqi0090(int32_t object, int part, WFI_ENTITY **out); // B-curve 90
int zqi0130(int32_t object, int part, WFI_ENTITY **out); // type 13 130
int zqi0290(int32_t object, int part, WFI_ENTITY **out); // type 29 290
int zqi0450(int32_t object, int part, WFI_ENTITY **out); // coordinate system 450
int zqi0460(int32_t object, int part, WFI_ENTITY **out); // plane 460
int zqi0550(int32_t object, int part, WFI_ENTITY **out); // matrix 550
// The offset of a face (650: distance and the face's record) and a face's foreign-surface
// data (660); -4 when the face's boundary answer is neither 0 nor 1.
int zqi0650(int32_t object, int part, WFI_ENTITY **out);
int zqi0660(int32_t face, int part, WFI_ENTITY **out);

// Parameter range of the curve in *object; 1 when the tag is set, else 0 (range 0 to 1).
int get_entity_bounds(int32_t *object, double *start, double *end);
// Copies the text after the first start mark up to the next end mark into out; gives the end
// mark's place in text (none, and out empty, when either mark is missing).
const char *getstring(const char *text, char start, char end, char *out);
// *out the spline re-created from its own knots and poles, when that gives a clean knot
// vector; else the spline itself. A copy is a new object the caller deletes.
void gen_bcurve_bcurve(int32_t spline, int32_t *out);
// Asks the spline's defining data when it has two points or more; *out 0.
void gen_spline_bcurve(int32_t spline, int32_t *out);

} // extern "C"
