// B-spline curves of every AP203 form, their knot vectors, and the curves written back from
// records and from CAD B-curve records.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "geo_bspline.h"
#include "geo_links.h"
#include "wfi_types.h"

using stepkit::Aggregate;
using stepkit::Instance;

namespace {

// One row of a form table: the exact type name, the doubles kept per pole (3 for x, y, z, or 4
// with the weight last) and the rule that gives the knots.
struct FormName {
    const char *name;
    int dimension;
    GeoKnotForm form;
};

// Names are compared whole, so the parts of a combined name must stand in the order listed. They
// are alphabetical: rational_b_spline_curve follows bezier_curve but precedes uniform_curve.
const FormName curve_forms[] = {
    {"b_spline_curve_with_knots", 3, GEO_KNOTS_GIVEN},
    {"b_spline_curve_with_knots_and_rational_b_spline_curve", 4, GEO_KNOTS_GIVEN},
    {"bezier_curve", 3, GEO_KNOTS_BEZIER},
    {"bezier_curve_and_rational_b_spline_curve", 4, GEO_KNOTS_BEZIER},
    {"quasi_uniform_curve", 3, GEO_KNOTS_QUASI_UNIFORM},
    {"quasi_uniform_curve_and_rational_b_spline_curve", 4, GEO_KNOTS_QUASI_UNIFORM},
    {"uniform_curve", 3, GEO_KNOTS_UNIFORM},
    {"rational_b_spline_curve_and_uniform_curve", 4, GEO_KNOTS_UNIFORM},
};

// The same eight combinations for surfaces. A form added to the curve table usually needs its
// counterpart here.
const FormName surface_forms[] = {
    {"b_spline_surface_with_knots", 3, GEO_KNOTS_GIVEN},
    {"b_spline_surface_with_knots_and_rational_b_spline_surface", 4, GEO_KNOTS_GIVEN},
    {"bezier_surface", 3, GEO_KNOTS_BEZIER},
    {"bezier_surface_and_rational_b_spline_surface", 4, GEO_KNOTS_BEZIER},
    {"quasi_uniform_surface", 3, GEO_KNOTS_QUASI_UNIFORM},
    {"quasi_uniform_surface_and_rational_b_spline_surface", 4, GEO_KNOTS_QUASI_UNIFORM},
    {"uniform_surface", 3, GEO_KNOTS_UNIFORM},
    {"rational_b_spline_surface_and_uniform_surface", 4, GEO_KNOTS_UNIFORM},
};

// Linear search. When no name matches, dimension and form are not written, so values the caller
// set beforehand stay in place; map_b_spline_curve relies on this for its defaults of 3 and
// GEO_KNOTS_GIVEN.
bool find_form(const FormName *forms, size_t n, const char *type, int *dimension, GeoKnotForm *form)
{
    for (size_t k = 0; k < n; ++k)
        if (strcmp(forms[k].name, type) == 0) {
            *dimension = forms[k].dimension;
            *form = forms[k].form;
            return true;
        }
    return false;
}

} // namespace

bool geo_curve_form(const char *type, int *dimension, GeoKnotForm *form)
{
    return find_form(curve_forms, sizeof curve_forms / sizeof *curve_forms, type, dimension, form);
}

bool geo_surface_form(const char *type, int *dimension, GeoKnotForm *form)
{
    return find_form(surface_forms, sizeof surface_forms / sizeof *surface_forms, type, dimension,
                     form);
}

// Works in two stages: the form's rule first gives distinct values and their counts, then one
// shared part checks, expands and normalises them. The aggregates are looked at only for
// GEO_KNOTS_GIVEN, so the other forms may pass empty ones. t0 and t1 are written only on success.
bool geo_expand_knots(GeoKnotForm form, int degree, int n, Aggregate mults, Aggregate knots,
                      double **out, double *t0, double *t1)
{
    *out = nullptr;
    if (degree < 1 || degree >= n) return false; // n >= degree + 1, without overflowing
    std::vector<double> values;
    std::vector<int64_t> counts;
    switch (form) {
        case GEO_KNOTS_GIVEN:
            if (!mults || !knots || mults.size() == 0 || mults.size() != knots.size()) return false;
            for (size_t k = 0; k < knots.size(); ++k) {
                values.push_back(knots.real_at(k));
                counts.push_back(mults.integer_at(k));
            }
            break;
        case GEO_KNOTS_BEZIER: {
            // Neighbouring Bezier segments share a pole, so n - 1 must be a multiple of the
            // degree. Degree 3 with 7 poles has 2 segments: knots 0, 1, 2 with counts 4, 3, 4,
            // which sum to 11 = 7 + 3 + 1.
            if ((n - 1) % degree != 0) return false;
            int distinct = (n - 1) / degree + 1;
            for (int k = 0; k < distinct; ++k) {
                values.push_back(k);
                counts.push_back(k == 0 || k == distinct - 1 ? degree + 1 : degree);
            }
            break;
        }
        case GEO_KNOTS_QUASI_UNIFORM: {
            // The end knots are repeated degree + 1 times and the inner ones stand once. Degree 3
            // with 6 poles gives knots 0, 1, 2, 3 with counts 4, 1, 1, 4, which sum to 10 = 6 + 3
            // + 1.
            int distinct = n - degree + 1;
            for (int k = 0; k < distinct; ++k) {
                values.push_back(k);
                counts.push_back(k == 0 || k == distinct - 1 ? degree + 1 : 1);
            }
            break;
        }
        case GEO_KNOTS_UNIFORM:
            // Starting at -degree puts 0 at index degree. Degree 2 with 4 poles gives -2 to 4, so
            // the usable range, from index 2 to index 4, is 0 to 2.
            for (int k = 0; k < n + degree + 1; ++k) {
                values.push_back(k - degree);
                counts.push_back(1);
            }
            break;
    }
    // The expanded vector must hold exactly n + degree + 1 non-decreasing knots.
    int64_t total = 0;
    for (size_t k = 0; k < counts.size(); ++k) {
        if (counts[k] < 1 || counts[k] > degree + 1 || !isfinite(values[k])) return false;
        // Distinct values must rise strictly; a repeated knot has to be given by its multiplicity
        // and not by listing the value twice.
        if (k > 0 && !(values[k] > values[k - 1])) return false;
        total += counts[k];
    }
    // This must come before the fill loop below, which writes as many values as the counts say and
    // has no bound of its own.
    if (total != n + degree + 1) return false;
    double *v = geo_doubles(n + degree + 1);
    int i = 0;
    for (size_t k = 0; k < counts.size(); ++k)
        for (int64_t r = 0; r < counts[k]; ++r) v[i++] = values[k];
    // The range can be empty even when the counts add up. Degree 3 with 4 poles and counts 1, 4, 3
    // puts the second value at both index 3 and index 4, and the division below would then be by
    // zero.
    double a = v[degree], b = v[n];
    if (!(b > a)) return false;
    // The bounds were copied to a and b because this loop overwrites v[degree] and v[n] as well.
    // Knots outside the range keep their spacing: the uniform vector -2 to 4 with range 0 to 2
    // becomes -1 to 2.
    for (int j = 0; j < n + degree + 1; ++j) v[j] = (v[j] - a) / (b - a);
    *out = v;
    *t0 = a;
    *t1 = b;
    return true;
}

int geo_degree(STEP_INST *inst, const char *attr)
{
    // Read as 64 bits and checked before narrowing, so a huge value cannot wrap into a plausible
    // degree. The 0 returned for a bad value is refused later by geo_expand_knots.
    int64_t degree = inst->integer(attr);
    return degree >= 1 && degree <= INT32_MAX ? (int)degree : 0;
}

int geo_logical_flag(STEP_INST *inst, const char *attr)
{
    return inst->logical(attr) == stepkit::kTrue ? 1 : 0;
}

// The record is made before the definition is checked, so an invalid curve still yields a named
// record in out, passed to wfi301 with descriptor 2690 instead of being filled. The checks collect
// in one flag, and no field of the curve is written until all have passed.
int map_b_spline_curve(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    WFI_BCURVE *b = nullptr;
    int status = geo_new_record(WFI_TYPE_KV_BCURVE, &e, (void **)&b);
    if (status != 0) return status;
    geo_name(inst, e);
    int dimension = 3;
    GeoKnotForm form = GEO_KNOTS_GIVEN;
    bool valid = geo_curve_form(inst->type_name(), &dimension, &form);
    int degree = geo_degree(inst, "degree");
    Aggregate cps = inst->aggregate("control_points_list");
    int n = (int)cps.size();
    Aggregate weights = dimension == 4 ? inst->aggregate("weights_data") : Aggregate();
    double *knots = nullptr, t0 = 0, t1 = 0;
    if (n == 0) valid = false;
    if (dimension == 4 && (int)weights.size() != n) valid = false;
    // The pole loop further down uses these references without testing them, so a single missing
    // point must reject the curve here.
    for (int k = 0; valid && k < n; ++k)
        if (!cps.ref_at((size_t)k)) valid = false;
    if (valid)
        valid = geo_expand_knots(form, degree, n, inst->aggregate("knot_multiplicities"),
                                 inst->aggregate("knots"), &knots, &t0, &t1);
    // The status returned is that of wfi301, so a bad definition is not by itself an error to the
    // caller.
    if (!valid) {
        geo_problem(inst->id(),
                    {"Invalid b_spline_curve definition.", "Can not process the entity.",
                     "Corresponding ZQ wireframe curve or underlying curve",
                     "of a solid or sheet body edge can not be created.",
                     "Problem must be fixed by sending system."});
        status = wfi301(e, WFI_DESC(2690));
        inst->mark();
        *out = e;
        return status;
    }
    b->dimension = dimension;
    b->order = degree + 1;
    b->poles_count = n;
    b->poles = geo_doubles(n * dimension);
    for (int k = 0; k < n; ++k) {
        Instance *p = cps.ref_at((size_t)k);
        // Poles are packed with a stride of dimension doubles. A rational pole is x, y, z, w with
        // the coordinates not multiplied by the weight; curve_from_record reads the same layout
        // back.
        double *pole = b->poles + (size_t)k * dimension;
        geo_point(p, pole);
        if (dimension == 4) pole[3] = weights.real_at((size_t)k);
        geo_use_sub(p);
    }
    b->knots = knots;
    // The knots are normalised to 0..1, while start and end keep the range of the file. A file
    // parameter u corresponds to (u - start) / (end - start) on the stored knots.
    b->start = t0;
    b->end = t1;
    b->closed = geo_logical_flag(inst, "closed_curve");
    b->trimmed_by_points = 0;
    *out = e;
    return geo_finish(inst, e);
}

// A null weights pointer selects the plain type; otherwise it must hold one weight per point. The
// knots are the expanded vector, so knot_count is points + degree + 1. The result is null only
// when there is no current design.
STEP_INST *geo_new_b_spline_curve(int degree, const std::vector<STEP_INST *> &points,
                                  const double *weights, const double *knots, int knot_count,
                                  int closed, const char *name)
{
    stepkit::Design *d = geo_design();
    if (!d) return nullptr;
    Instance *c = d->create(weights ? "b_spline_curve_with_knots_and_rational_b_spline_curve"
                                    : "b_spline_curve_with_knots");
    c->set_string("name", name ? name : "");
    c->set_integer("degree", degree);
    Aggregate cp = c->new_aggregate("control_points_list");
    for (Instance *p : points) cp.append_ref(p);
    c->set_enum("curve_form", "unspecified");
    c->set_logical("closed_curve", closed ? stepkit::kTrue : stepkit::kFalse);
    c->set_logical("self_intersect", stepkit::kFalse);
    geo_put_knots(c, "knot_multiplicities", "knots", knots, knot_count);
    c->set_enum("knot_spec", "unspecified");
    if (weights) {
        Aggregate w = c->new_aggregate("weights_data");
        for (size_t k = 0; k < points.size(); ++k) w.append_real(weights[k]);
    }
    return c;
}

namespace {

// The record's dimension must equal the one asked for, so a rational record is refused with
// WFI_BAD_OBJECT by the plain writer and does not lose its weights. The name is handed back
// through its own pointer, even when the read fails, and the curve itself is written without one.
int curve_from_record(WFI_ENTITY *e, STEP_INST **curve, char **name, int dimension)
{
    *curve = nullptr;
    if (name) *name = geo_record_name(e);
    WFI_BCURVE *b = nullptr;
    int status = wfi_element<WFI_TYPE_KV_BCURVE>(e, 1, &b);
    if (status != 0 || !b) return status ? status : WFI_NO_ARRAY;
    if (b->dimension != dimension || !b->poles || !b->knots || b->poles_count < 1)
        return WFI_BAD_OBJECT;
    std::vector<STEP_INST *> points;
    std::vector<double> weights;
    // The weight is the fourth double of a rational pole; geo_new_point is given the same address.
    for (int k = 0; k < b->poles_count; ++k) {
        const double *p = b->poles + (size_t)k * dimension;
        points.push_back(geo_new_point(p));
        if (dimension == 4) weights.push_back(p[3]);
    }
    *curve = geo_new_b_spline_curve(b->order - 1, points, dimension == 4 ? weights.data() : nullptr,
                                    b->knots, b->poles_count + b->order, b->closed, nullptr);
    return *curve ? 0 : WFI_BAD_OBJECT;
}

} // namespace

int make_b_spline_curve_with_knots(WFI_ENTITY *e, STEP_INST **curve, char **name)
{
    return curve_from_record(e, curve, name, 3);
}

int make_rational_b_spline_curve(WFI_ENTITY *e, STEP_INST **curve, char **name)
{
    return curve_from_record(e, curve, name, 4);
}

int make_b_spline_edge(WFI_ENTITY *e, STEP_INST **edge)
{
    return geo_edge_of(make_b_spline_curve_with_knots, e, edge);
}

int make_rational_b_spline_edge(WFI_ENTITY *e, STEP_INST **edge)
{
    return geo_edge_of(make_rational_b_spline_curve, e, edge);
}

// A CAD B-curve holds homogeneous poles. Its weights are written too when any differs from 1,
// as a rational curve, so that the exported curve keeps its shape.
int export_b_curve(WFI_ENTITY *e, int, intptr_t, double *, int, STEP_INST **out)
{
    *out = nullptr;
    WFI_BCURVE_HEADER *h = nullptr;
    int status = wfi_element<26>(e, 1, &h);
    if (status != 0 || !h) return status ? status : WFI_NO_ARRAY;
    int order = h->order, n = h->poles;
    // Order 2 is degree 1, the lowest accepted, and a curve needs at least as many poles as its
    // order.
    if (order < 2 || n < order) return WFI_BAD_OBJECT;
    std::vector<STEP_INST *> points;
    std::vector<double> weights;
    bool rational = false;
    for (int j = 1; j <= n; ++j) {
        WFI_POLE *p = nullptr;
        if ((status = wfi_element<19>(e, j, &p)) != 0 || !p) return status ? status : WFI_NO_ARRAY;
        // The weight is the divisor below, so zero and negative weights end the export.
        if (p->w <= 0) return WFI_NO_ARRAY;
        // Homogeneous to plain coordinates: a pole (4, 2, 0) with w = 2 becomes the point (2, 1,
        // 0) with weight 2.
        double xyz[3] = {p->x / p->w, p->y / p->w, p->z / p->w};
        points.push_back(geo_new_point(xyz));
        weights.push_back(p->w);
        if (p->w != 1.0) rational = true;
    }
    std::vector<double> knots((size_t)(n + order));
    for (int j = 1; j <= n + order; ++j) {
        double *k = nullptr;
        if ((status = wfi_element<27>(e, j, &k)) != 0 || !k) return status ? status : WFI_NO_ARRAY;
        knots[(size_t)j - 1] = *k;
    }
    const char *name = geo_record_name(e);
    STEP_INST *curve = geo_new_b_spline_curve(
        order - 1, points, rational ? weights.data() : nullptr, knots.data(), n + order, 0, name);
    if (!curve) return WFI_BAD_OBJECT;
    // In a vector of n + order knots the curve's range runs from index order - 1 to index n, for
    // instance 3 to 6 for order 4 and 6 poles. When that range is not exactly 0 to 1, the curve is
    // written trimmed to 0..1.
    if (knots[(size_t)order - 1] != 0.0 || knots[(size_t)n] != 1.0)
        *out = geo_new_parameter_trim(curve, name, 0.0, 1.0);
    else
        *out = curve;
    int part = 0;
    // The curve is already in out here, so a non-zero status from wfi235 comes back together with
    // a result.
    return wfi235(e, &part);
}
