// Knot vectors of the AP203 B-spline forms, shared by the curve and surface mappers and
// writers.
#pragma once

#include <vector>

#include "geo.h"
#include "stepkit/value.h"

enum GeoKnotForm { GEO_KNOTS_GIVEN, GEO_KNOTS_BEZIER, GEO_KNOTS_QUASI_UNIFORM, GEO_KNOTS_UNIFORM };

// The dimension (3, or 4 rational) and knot form of a B-spline curve or surface type name
// (exact comparison); false for other names.
bool geo_curve_form(const char *type, int *dimension, GeoKnotForm *form);
bool geo_surface_form(const char *type, int *dimension, GeoKnotForm *form);

// The full knot vector of one direction: n + degree + 1 knots expanded from the form's rule (or
// the given knots and multiplicities), normalised so that knot[degree] is 0 and knot[n] is 1,
// in the store's pool; t0 and t1 are knot[degree] and knot[n] before. False, with nothing made,
// when the definition cannot give such a vector: a degree below 1, fewer poles than the order,
// a Bezier pole count that the degree does not divide, knots and multiplicities of different
// counts, a multiplicity below 1 or above the order, knots not increasing, a sum of
// multiplicities other than n + degree + 1, or an empty parameter range.
bool geo_expand_knots(GeoKnotForm form, int degree, int n, stepkit::Aggregate mults,
                      stepkit::Aggregate knots, double **out, double *t0, double *t1);

// A degree attribute; 0 (no valid degree) when it is below 1 or does not fit an int.
int geo_degree(STEP_INST *inst, const char *attr);

// A LOGICAL or BOOLEAN attribute as 1 (TRUE) or 0 (FALSE, UNKNOWN, unset).
int geo_logical_flag(STEP_INST *inst, const char *attr);

// A b_spline_curve_with_knots, or with weights the rational complex instance, from points and an
// expanded knot vector.
STEP_INST *geo_new_b_spline_curve(int degree, const std::vector<STEP_INST *> &points,
                                  const double *weights, const double *knots, int knot_count,
                                  int closed, const char *name);
