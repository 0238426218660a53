// B-spline pieces shared by the curve and surface evaluators.
#pragma once
#include <stddef.h>

// B-spline basis functions of degree p and their derivatives up to n at u in span s
// (knots[s] <= u < knots[s + 1]) into ders[k * (p + 1) + j]; scratch holds
// ev_basis_scratch (p, n) doubles.
void ev_basis_derivs(const double *knots, int s, int p, double u, int n, double *ders,
                     double *scratch);
size_t ev_basis_scratch(int p, int n);
// The span of a clamped knot vector of n poles and degree p that holds u (clamped to it).
int ev_find_span(const double *knots, int n, int p, double *u);
double ev_binomial(int n, int k);
