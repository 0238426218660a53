// Routines shared by the B-spline conversions.
#pragma once

// bin(i, m) / bin(n-1, m): the weight of power coefficient m in Bezier coefficient i of n.
double cvt_power_weight(int n, int i, int m);
// Raises a Bezier coefficient sequence from order current to target in place: item i starts at
// c + i x stride and has `components` doubles; there must be room for target items.
void cvt_raise_order(double *c, int stride, int components, int current, int target);
// Uniform knots of a closed direction: spans + 2 degree + 1 values i / spans, i from -degree.
void cvt_uniform_knots(int spans, int degree, double *knots);
