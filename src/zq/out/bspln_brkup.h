// Break-up of the B-spline curves of boundary loops (lines for straight ones, pieces at
// turning knots, segments at the knots of high-order and order-2 splines).
#pragma once

#include "cadapi/qf.h"

extern "C" {

// Breaks up the B-splines of the loop; mode 0 for bounded planes (straight curves and segments
// become lines), 1 for trimmed B-surfaces. When anything changed the list (malloc'ed; the old
// one is freed) holds the new curves, the last made first. The status of the last line
// replacement or-ed with those of the attribute transfers.
int bspln_brkup(int **curves, int *count, int mode);
// Pieces of a spline at its inner knots of multiplicity order - 1 where the tangent turns: a
// malloc'ed list and its count (none when nothing is cut). 1 when an inner knot has a higher
// multiplicity, else 0.
int bcrvdvd(tag_t curve, tag_t **pieces, int *count);
// The curve between normalised parameters t0 and t1 as a line when straight, an arc when
// circular, the curve itself over its full range, else a B-spline piece: 0, or -41 when no
// piece can be made.
int rplc_sgmt(tag_t curve, double t0, double t1, double full_range, tag_t *out);
// rplc_sgmt keeping only a line: any other new curve is deleted and the curve itself given.
int rplc_sgmt_linear(tag_t curve, double t0, double t1, double full_range, tag_t *out);
// The largest pole count, 2147483600; 0.
int get_max_poles_(int *count);

} // extern "C"
