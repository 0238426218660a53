// Swept, offset and B-spline surfaces: their records on import, the AP203 surfaces written back
// from records, and B-surfaces written from CAD B-surface records.
#include <math.h>
#include <string.h>

#include <vector>

#include "geo_bspline.h"
#include "geo_links.h"
#include "wfi_types.h"
#include "xlf_math.h"

using stepkit::Aggregate;
using stepkit::Instance;
using stepkit::Value;

namespace {

// Maps swept, offset and B-spline surfaces to records and writes swept and B-spline records, as
// well as CAD B-surfaces, back as AP203 instances. A swept or offset surface first needs the
// record of its profile or basis, which profile_record supplies on import; profile_curve goes the
// other way on export. B-spline nets change layout on the way: STEP lists rows along u with v
// inside, while records run through u fastest. Record poles hold plain coordinates beside the
// weight, whereas CAD poles are multiplied by it. Both export routes for B-splines meet in
// new_b_spline_surface.
const double kMinWeight = 2e-14;

// The parameter of the first parameter_value in a trim set; false when the set holds none.
bool trim_parameter(Aggregate side, double *t)
{
    // A trim set may hold a point, a parameter or both, in any order, so the search goes by the
    // type name. When nothing is found *t is left as it was.
    for (size_t k = 0; k < side.size(); ++k) {
        const Value *v = side.at(k);
        if (v && v->kind == stepkit::Kind::Typed && v->typed_name() &&
            strcmp(v->typed_name(), "parameter_value") == 0 && v->typed_value()) {
            *t = v->typed_value()->as_real();
            return true;
        }
    }
    return false;
}

// The profile's or basis's record: looked up or mapped; message 142 when there is none.
WFI_ENTITY *profile_record(Instance *profile)
{
    // Null comes back to the caller when there is no record, and the mappers store it as the
    // profile or basis and carry on.
    WFI_ENTITY *r = geo_record_of(profile);
    if (!r)
        geo_no_record(profile ? profile->id() : 0);
    else
        wfi241(r, WFI_STATUS_USED_BY_OTHERS); // built only as part of the surface
    return r;
}

} // namespace

int map_surface_of_revolution(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    WFI_REVOLUTION *r = nullptr;
    int status = geo_new_record(WFI_TYPE_KV_REVOLUTION, &e, (void **)&r);
    if (status != 0) return status;
    Instance *profile = inst->ref("swept_curve");
    // Both stay 0 when the profile is not trimmed or either trim has no parameter; equal angles
    // thus stand for an unlimited profile.
    double a = 0, b = 0;
    // The record has its own fields for the trim, so the trimmed curve is peeled off and its basis
    // curve becomes the profile.
    if (profile && strcmp(profile->type_name(), "trimmed_curve") == 0) {
        Instance *trimmed = profile;
        profile = trimmed->ref("basis_curve");
        // Trims given only as points carry no parameter: the sweep keeps the full profile.
        double ta = 0, tb = 0;
        // Both parameters are needed: a and b change only when each trim set yields one.
        if (trim_parameter(trimmed->aggregate("trim_1"), &ta) &&
            trim_parameter(trimmed->aggregate("trim_2"), &tb)) {
            a = ta, b = tb;
            const char *t = profile ? profile->type_name() : "";
            // Circles and ellipses have angles as parameters, so these are converted and may wrap;
            // other curves keep their parameters as read.
            if (strcmp(t, "circle") == 0 || strcmp(t, "ellipse") == 0) {
                double f = get_angle_factor();
                // One full turn in the file's own angle unit, as the wrapping is done before the
                // conversion. With degrees, f is pi/180 and turn is 360.
                double turn = 2 * M_PI / f;
                // Brings the range to a start that is not negative and an end not below it. In
                // degrees, 270 to 90 becomes 270 to 450, and -30 to 60 becomes 330 to 420. The
                // start must be shifted first, since that shift can lift it above the end. One
                // turn is added at most to each.
                if (a < 0) a += turn;
                if (a > b) b += turn;
                a *= f;
                b *= f;
            }
        }
        trimmed->mark();
    }
    r->start_angle = a;
    r->end_angle = b;
    r->profile = profile_record(profile);
    Instance *axis = inst->ref("axis_position");
    Instance *loc = axis ? axis->ref("location") : nullptr;
    geo_point(loc, &r->axis_point.x);
    geo_use_sub(loc);
    Instance *dir = axis ? axis->ref("axis") : nullptr;
    // An axis placement may omit its direction, and STEP then takes z. Direction ratios need not
    // have unit length, hence the scaling that follows.
    if (!geo_ratios(dir, &r->axis_direction.x)) r->axis_direction = WFI_XYZ{0, 0, 1};
    VEC_UNITIZE(&r->axis_direction.x);
    if (dir) dir->mark();
    if (axis) axis->mark();
    *out = e;
    return geo_finish(inst, e);
}

int map_surface_of_linear_extrusion(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    WFI_EXTRUSION *x = nullptr;
    int status = geo_new_record(WFI_TYPE_KV_EXTRUSION, &e, (void **)&x);
    if (status != 0) return status;
    // A trimmed profile stands as its own trimmed record, whose range 1 the extrusion copies.
    Instance *profile = inst->ref("swept_curve");
    x->profile = profile_record(profile);
    // Element 1 is the range of the profile and element 2 the range of the sweep. On failure *out
    // is still null.
    WFI_RANGE *ranges = nullptr;
    if ((status = geo_add(e, 2, 2, (void **)&ranges)) != 0) {
        wfi201(e);
        return status;
    }
    int count = 0;
    WFI_RANGE *pr = nullptr;
    // The copy is made only if the profile has a record with at least one range; otherwise
    // ranges[0] stays as geo_add left it.
    if (x->profile && wfi305(x->profile, WFI_DESC(2), &count) == 0 && count > 0 &&
        wfi_element<2>(x->profile, 1, &pr) == 0 && pr)
        ranges[0] = *pr;
    WFI_RANGE *second = nullptr;
    wfi_element<2>(e, 2, &second);
    Instance *vec = inst->ref("extrusion_axis");
    Instance *orient = vec ? vec->ref("orientation") : nullptr;
    // The sweep runs from 0 to the vector's magnitude, so a magnitude of 10 under a length factor
    // of 25.4 ends at 254. A missing vector gives an empty sweep.
    if (second) {
        second->start = 0.0;
        second->end = vec ? vec->real("magnitude") * get_length_factor() : 0.0;
    }
    geo_ratios(orient, &x->direction.x);
    // The length of the sweep is already in range 2, so the direction is kept as a pure unit
    // vector.
    VEC_UNITIZE(&x->direction.x);
    if (vec) vec->mark();
    if (orient) orient->mark();
    *out = e;
    return geo_finish(inst, e);
}

int map_offset_surface(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    WFI_OFFSET_SURFACE *o = nullptr;
    int status = geo_new_record(WFI_TYPE_KV_OFFSET_SURFACE, &e, (void **)&o);
    if (status != 0) return status;
    o->basis = profile_record(inst->ref("basis_surface"));
    // The sign of the distance is kept, as it tells the side on which the offset lies.
    o->distance = inst->real("distance") * get_length_factor();
    *out = e;
    return geo_finish(inst, e);
}

// Checks the whole definition before filling anything: form, net, weights and knots all feed one
// valid flag. Only then are the poles copied, so that loop can fetch points and weights without
// further tests.
int map_b_spline_surface(STEP_INST *inst, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    WFI_BSURFACE *s = nullptr;
    int status = geo_new_record(WFI_TYPE_KV_BSURFACE, &e, (void **)&s);
    if (status != 0) return status;
    int dimension = 3;
    GeoKnotForm form = GEO_KNOTS_GIVEN;
    // The type name decides the rest: it tells whether poles have 3 or 4 values and whether the
    // knots are given or follow from the form.
    bool valid = geo_surface_form(inst->type_name(), &dimension, &form);
    int ud = geo_degree(inst, "u_degree"), vd = geo_degree(inst, "v_degree");
    Aggregate rows = inst->aggregate("control_points_list");
    int nu = (int)rows.size();
    // The first row sets the length for the others, and is read only if the net has a row at all.
    int nv = nu > 0 ? (int)rows.list_at(0).size() : 0;
    // Weights are looked up only for rational types; for others the aggregate stays empty and is
    // not consulted.
    Aggregate weights = dimension == 4 ? inst->aggregate("weights_data") : Aggregate();
    if (nu == 0 || nv == 0) valid = false;
    // Every row of the net, and of the weights, must have the length of the first.
    for (int i = 0; valid && i < nu; ++i) {
        Aggregate row = rows.list_at((size_t)i);
        if ((int)row.size() != nv) valid = false;
        for (int j = 0; valid && j < nv; ++j)
            if (!row.ref_at((size_t)j)) valid = false;
        // The number of weight rows is compared first, so list_at is not asked for a row beyond
        // the end.
        if (valid && dimension == 4 &&
            ((int)weights.size() != nu || (int)weights.list_at((size_t)i).size() != nv))
            valid = false;
    }
    // t0 and t1 only satisfy the signature of geo_expand_knots; both calls write them and nothing
    // here reads them.
    double *uk = nullptr, *vk = nullptr, t0, t1;
    if (valid)
        valid = geo_expand_knots(form, ud, nu, inst->aggregate("u_multiplicities"),
                                 inst->aggregate("u_knots"), &uk, &t0, &t1) &&
                geo_expand_knots(form, vd, nv, inst->aggregate("v_multiplicities"),
                                 inst->aggregate("v_knots"), &vk, &t0, &t1);
    // The record is still handed out, without poles or knots, and the status returned is that of
    // wfi301, not a fixed error code.
    if (!valid) {
        geo_problem(inst->id(),
                    {"Invalid b_spline_surface definition.", "Can not process the entity.",
                     "Corresponding ZQ Bsurface sheet body or underlying surface",
                     "of a solid or sheet body face can not be created.",
                     "Problem must be fixed by sending system."});
        status = wfi301(e, WFI_DESC(2990));
        inst->mark();
        *out = e;
        return status;
    }
    s->dimension = dimension;
    s->u_order = ud + 1;
    s->v_order = vd + 1;
    s->nu = nu;
    s->nv = nv;
    // One flat block of nu * nv poles: 4 by 3 poles with 3 values each take 36 doubles.
    s->net = geo_doubles(nu * nv * dimension);
    for (int i = 0; i < nu; ++i) {
        Aggregate row = rows.list_at((size_t)i);
        Aggregate wrow = dimension == 4 ? weights.list_at((size_t)i) : Aggregate();
        for (int j = 0; j < nv; ++j) {
            Instance *p = row.ref_at((size_t)j);
            // Transposes the net: i comes from the outer STEP list but varies fastest in the
            // record. With nu 4 and dimension 3, the pole at i = 1, j = 2 starts at (2 * 4 + 1) *
            // 3 = 27. surface_from_record relies on the same formula.
            double *pole = s->net + ((size_t)j * nu + i) * dimension;
            geo_point(p, pole);
            if (dimension == 4) {
                double w = wrow.real_at((size_t)j);
                // Zero and negative weights are raised to kMinWeight, since a rational surface
                // divides by a sum of weights. Written this way round, the test also replaces a
                // NaN. The coordinates are not multiplied by the weight.
                pole[3] = w > kMinWeight ? w : kMinWeight;
            }
            geo_use_sub(p);
        }
    }
    s->u_knots = uk;
    s->v_knots = vk;
    s->u_closed = geo_logical_flag(inst, "u_closed");
    s->v_closed = geo_logical_flag(inst, "v_closed");
    *out = e;
    return geo_finish(inst, e);
}

// ---- Writers ---------------------------------------------------------------------------------

namespace {

// The AP203 curve of a profile record, by its type.
int profile_curve(WFI_ENTITY *profile, STEP_INST **curve)
{
    *curve = nullptr;
    // No profile is not an error: the curve stays null with status 0. A type outside the switch
    // ends the same way, so callers cannot tell from the status alone that a curve was made.
    if (!profile) return 0;
    int type = 0;
    int status = wfi230(profile, &type);
    if (status != 0) return status;
    switch (type) {
        case WFI_TYPE_KV_LINE: return make_line(profile, curve, nullptr);
        case WFI_TYPE_KV_CIRCLE: return make_circle(profile, curve, nullptr);
        case WFI_TYPE_KV_ELLIPSE: return make_ellipse(profile, curve, nullptr);
        case WFI_TYPE_KV_BCURVE: {
            WFI_BCURVE *b = nullptr;
            if ((status = wfi_element<WFI_TYPE_KV_BCURVE>(profile, 1, &b)) != 0 || !b)
                return status ? status : WFI_NO_ARRAY;
            // The number of values in a pole selects the writer: 4 means a weight is present and
            // must go out with the curve.
            if (b->dimension == 3) return make_b_spline_curve_with_knots(profile, curve, nullptr);
            if (b->dimension == 4) return make_rational_b_spline_curve(profile, curve, nullptr);
            return 0;
        }
        default: return 0;
    }
}

} // namespace

int make_surface_of_revolution(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name)
{
    *surface = nullptr;
    WFI_REVOLUTION *r = nullptr;
    int status = wfi_element<WFI_TYPE_KV_REVOLUTION>(e, 1, &r);
    if (status != 0 || !r) return status ? status : WFI_NO_ARRAY;
    if (name) *name = geo_record_name(e);
    // The sense of a revolution is written opposite to the record's. The incoming value is
    // inverted as well, so if geo_record_sense just hands it back the two inversions cancel: 1
    // goes in as 0 and comes out as 1, whereas a 1 found in the record comes out as 0. This works
    // only for senses of 0 and 1.
    if (sense) *sense = 1 - geo_record_sense(e, 1 - *sense);
    stepkit::Design *d = geo_design();
    if (!d) return WFI_BAD_OBJECT;
    STEP_INST *curve = nullptr;
    // The status is kept and returned at the end; the surface is created and handed out whatever
    // it says.
    status = profile_curve(r->profile, &curve);
    Instance *axis = d->create("axis1_placement");
    axis->set_string("name", "");
    axis->set_ref("location", geo_new_point(&r->axis_point.x));
    axis->set_ref("axis", geo_new_direction(&r->axis_direction.x));
    Instance *s = d->create("surface_of_revolution");
    s->set_string("name", "");
    s->set_ref("swept_curve", curve);
    s->set_ref("axis_position", axis);
    *surface = s;
    return status;
}

int make_surface_of_linear_extrusion(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name)
{
    *surface = nullptr;
    WFI_EXTRUSION *x = nullptr;
    int status = wfi_element<WFI_TYPE_KV_EXTRUSION>(e, 1, &x);
    if (status != 0 || !x) return status ? status : WFI_NO_ARRAY;
    if (name) *name = geo_record_name(e);
    // Unlike a revolution, an extrusion takes over the record's sense without inverting it.
    if (sense) *sense = geo_record_sense(e, *sense);
    stepkit::Design *d = geo_design();
    if (!d) return WFI_BAD_OBJECT;
    STEP_INST *curve = nullptr;
    status = profile_curve(x->profile, &curve);
    Instance *v = d->create("vector");
    v->set_string("name", "");
    v->set_ref("orientation", geo_new_direction(&x->direction.x));
    // The magnitude is the length of the record's direction, which is 1 for records from
    // map_surface_of_linear_extrusion, since that scales it to a unit vector.
    v->set_real("magnitude", VEC_MAG_VALUE(&x->direction.x));
    Instance *s = d->create("surface_of_linear_extrusion");
    s->set_string("name", "");
    s->set_ref("swept_curve", curve);
    s->set_ref("extrusion_axis", v);
    *surface = s;
    return status;
}

namespace {

// A B-spline surface from a net of points (u outer) and expanded knot vectors; the rational
// complex instance when weights are given.
STEP_INST *new_b_spline_surface(int ud, int vd, const std::vector<std::vector<STEP_INST *>> &net,
                                const std::vector<std::vector<double>> *weights, const double *uk,
                                int nuk, const double *vk, int nvk, int uc, int vc)
{
    stepkit::Design *d = geo_design();
    if (!d) return nullptr;
    // Weights decide the type as well as the data, so passing null is how a caller asks for a
    // surface without them. When given, they must have the same rows and lengths as the net.
    Instance *s = d->create(weights ? "b_spline_surface_with_knots_and_rational_b_spline_surface"
                                    : "b_spline_surface_with_knots");
    s->set_string("name", "");
    s->set_integer("u_degree", ud);
    s->set_integer("v_degree", vd);
    Aggregate cp = s->new_aggregate("control_points_list");
    for (const auto &row : net) {
        Aggregate r = cp.append_list();
        for (STEP_INST *p : row) r.append_ref(p);
    }
    s->set_enum("surface_form", "unspecified");
    s->set_logical("u_closed", uc ? stepkit::kTrue : stepkit::kFalse);
    s->set_logical("v_closed", vc ? stepkit::kTrue : stepkit::kFalse);
    s->set_logical("self_intersect", stepkit::kFalse);
    // The counts are those of the full vectors, repeats included. For a cubic with 4 poles, the 8
    // values 0 0 0 0 1 1 1 1 stand for the knots 0 and 1 with multiplicity 4 each.
    geo_put_knots(s, "u_multiplicities", "u_knots", uk, nuk);
    geo_put_knots(s, "v_multiplicities", "v_knots", vk, nvk);
    s->set_enum("knot_spec", "unspecified");
    if (weights) {
        Aggregate w = s->new_aggregate("weights_data");
        for (const auto &row : *weights) {
            Aggregate r = w.append_list();
            for (double x : row) r.append_real(x);
        }
    }
    return s;
}

int surface_from_record(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name, int dimension)
{
    *surface = nullptr;
    WFI_BSURFACE *b = nullptr;
    int status = wfi_element<WFI_TYPE_KV_BSURFACE>(e, 1, &b);
    if (status != 0 || !b) return status ? status : WFI_NO_ARRAY;
    if (name) *name = geo_record_name(e);
    if (sense) *sense = geo_record_sense(e, *sense);
    // The dimension must be the one the caller stands for, so a rational record given to the
    // writer without weights is rejected and does not lose them silently.
    if (b->dimension != dimension || !b->net || !b->u_knots || !b->v_knots || b->nu < 1 ||
        b->nv < 1)
        return WFI_BAD_OBJECT;
    std::vector<std::vector<STEP_INST *>> net((size_t)b->nu);
    std::vector<std::vector<double>> weights((size_t)b->nu);
    for (int i = 0; i < b->nu; ++i)
        for (int j = 0; j < b->nv; ++j) {
            // Reads the record's u-fastest layout back into rows along u. The first three values
            // are the point as it stands; no division by the weight is needed.
            const double *p = b->net + ((size_t)j * b->nu + i) * dimension;
            net[(size_t)i].push_back(geo_new_point(p));
            if (dimension == 4) weights[(size_t)i].push_back(p[3]);
        }
    *surface = new_b_spline_surface(
        b->u_order - 1, b->v_order - 1, net, dimension == 4 ? &weights : nullptr, b->u_knots,
        b->nu + b->u_order, b->v_knots, b->nv + b->v_order, b->u_closed, b->v_closed);
    return *surface ? 0 : WFI_BAD_OBJECT;
}

} // namespace

// Accepts records with 3 values per pole; rational ones belong to make_rational_b_spline_surface.
int make_b_spline_surface_with_knots(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name)
{
    return surface_from_record(e, surface, sense, name, 3);
}

int make_rational_b_spline_surface(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name)
{
    return surface_from_record(e, surface, sense, name, 4);
}

// As with the elementary faces, geo_face_of receives the surface writer as a callback, and so do
// the three functions below.
int make_revolution_face(WFI_ENTITY *e, STEP_INST **face)
{
    return geo_face_of(make_surface_of_revolution, e, face);
}
int make_extrusion_face(WFI_ENTITY *e, STEP_INST **face)
{
    return geo_face_of(make_surface_of_linear_extrusion, e, face);
}
int make_b_spline_face(WFI_ENTITY *e, STEP_INST **face)
{
    return geo_face_of(make_b_spline_surface_with_knots, e, face);
}
int make_rational_b_spline_face(WFI_ENTITY *e, STEP_INST **face)
{
    return geo_face_of(make_rational_b_spline_surface, e, face);
}

// A CAD B-surface holds homogeneous poles; a surface with any weight other than 1 is written
// rational, with its weights, so that it keeps its shape.
int export_b_surface(WFI_ENTITY *e, int, intptr_t, double *, int, STEP_INST **out)
{
    *out = nullptr;
    WFI_BSURF_HEADER *h = nullptr;
    int status = wfi_element<20>(e, 1, &h);
    if (status != 0 || !h) return status ? status : WFI_NO_ARRAY;
    int nu = h->nu, nv = h->nv, uo = h->u_order, vo = h->v_order;
    // An order is the degree plus one, so the least allowed is 2, a surface of degree 1.
    if (nu < 1 || nv < 1 || uo < 2 || vo < 2) return WFI_BAD_OBJECT;
    std::vector<std::vector<STEP_INST *>> net((size_t)nu);
    std::vector<std::vector<double>> weights((size_t)nu);
    bool rational = false;
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            WFI_POLE *p = nullptr;
            // Elements count from 1 and run through u fastest: with nu 4, the pole at i = 1, j = 2
            // is element 10.
            if ((status = wfi_element<19>(e, i + 1 + j * nu, &p)) != 0 || !p)
                return status ? status : WFI_NO_ARRAY;
            // Must come before the division below, which needs a weight above zero.
            if (p->w <= 0) return WFI_NO_ARRAY;
            // Takes the weight out of the coordinates, as STEP wants plain points: a pole of 4, 2,
            // 0 with weight 2 becomes the point 2, 1, 0 and keeps its weight of 2 separately.
            double xyz[3] = {p->x / p->w, p->y / p->w, p->z / p->w};
            net[(size_t)i].push_back(geo_new_point(xyz));
            weights[(size_t)i].push_back(p->w);
            // The comparison is exact, so one weight that differs at all from 1 makes the whole
            // surface rational; otherwise the collected weights are dropped.
            if (p->w != 1.0) rational = true;
        }
    // A knot vector has as many values as poles plus order in its direction: 4 poles of order 4
    // need 8. Element type 14 supplies the u knots and 15 the v knots.
    std::vector<double> uk((size_t)(nu + uo)), vk((size_t)(nv + vo));
    for (int j = 1; j <= nu + uo; ++j) {
        double *k = nullptr;
        if ((status = wfi_element<14>(e, j, &k)) != 0 || !k) return status ? status : WFI_NO_ARRAY;
        uk[(size_t)j - 1] = *k;
    }
    for (int j = 1; j <= nv + vo; ++j) {
        double *k = nullptr;
        if ((status = wfi_element<15>(e, j, &k)) != 0 || !k) return status ? status : WFI_NO_ARRAY;
        vk[(size_t)j - 1] = *k;
    }
    *out = new_b_spline_surface(uo - 1, vo - 1, net, rational ? &weights : nullptr, uk.data(),
                                nu + uo, vk.data(), nv + vo, 0, 0);
    return *out ? 0 : WFI_BAD_OBJECT;
}
