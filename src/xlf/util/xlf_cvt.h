// Conversion utilities of the framework: the label-position table of the created-object
// reports and the removal of interior C0 knots from B-surface nets.
#pragma once

extern "C" {

// The address of a static table of 256 ints, one per CAD object type: the index of the type's
// label line in the per-type name list, or -1 when the type has none.
int *get_olab_pos(void);

// Removes interior C0 knots from a B-surface net (homogeneous poles {x w, y w, z w, w}, pole
// (i, j) at j x nu + i). All arguments by address: the net; nu and nv (in/out); the u and v
// degrees; the u and v multiplicities that make a knot removable; the u and v knots (in/out);
// out flag (1 when poles that should coincide do not); out number of u knots removed and their
// values; out number of v knots removed and their values (value arrays of nu + u order and
// nv + v order doubles). A net whose weights differ from their mean by more than 1e-4 is
// rational and keeps its knots of multiplicity equal to the degree. Result: the new nv, or 0
// when nothing was removed (the net unchanged).
int removec0knots_(double *poles, int *nu, int *nv, int *u_degree, int *v_degree, int *u_mult,
                   int *v_mult, double *u_knots, double *v_knots, int *flag, int *u_removed,
                   double *u_values, int *v_removed, double *v_values);

} // extern "C"
