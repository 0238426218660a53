// The kernel form of the B-spline readers: an edge as a CAD-side B-curve record 90 and a face's
// surface as a B-surface record 2990 of elements only, both with homogeneous poles, for the
// export that keeps kernel B-splines as the kernel gives them.
#include "kvi_common.h"
#include "kvi_readers.h"

#include <stdlib.h>
#include <string.h>

#include "cadapi/classic.h"
#include "cadapi/qf_legacy.h"
#include "kv_fail.h"
#include "xlfui_menu.h"
#include "zqi_entity.h"
#include "zqi_solid_tols.h"

using namespace kvi;

namespace {

// Turns kernel B-splines into records built element by element: each reader gets the data as
// classic lists, copies them into vectors, deletes the lists and then appends header, knots and
// poles with put. Poles pass through homogeneous, which applies both weight and part factor. A
// record is moved into the part last and dropped if a step fails. Analytic edges take another
// path, through a CAD curve that is read by im2000.
enum { CODE_RETRY = 13902 };

// The option PA_EDGE_CURVE_TOL (0.1 when absent).
double edge_curve_option()
{
    int type = 0;
    void *value = nullptr;
    double tol = 0.1;
    ui_menu *menu = XLF_ask_main_menu();
    if (menu && ui0499(menu, "PA_EDGE_CURVE_TOL", &type, &value) == 0)
        xlfui_getFloatField_num("PA_EDGE_CURVE_TOL", &tol);
    return tol;
}

// One element of descriptor id holding value (as many bytes as the element has).
template <class T> int put(WFI_ENTITY *e, int id, const T &value)
{
    // T must match the layout of descriptor id, since the value is written through a plain cast.
    void *p = nullptr;
    int st = add(e, id, &p);
    if (st == 0) *static_cast<T *>(p) = value;
    return st;
}

// A homogeneous pole {x w, y w, z w, w} of a Cartesian pole of dim values, lengths scaled.
WFI_POLE homogeneous(const double *p, int dim)
{
    // The fourth value is read only when dim is 4; otherwise the weight is 1. With a factor of
    // 1000 the pole (1, 2, 3) of weight 0.5 becomes {500, 1000, 1500, 0.5}: the weight itself is
    // not scaled.
    const double w = dim == 4 ? p[3] : 1.0, f = to_part();
    return WFI_POLE{p[0] * w * f, p[1] * w * f, p[2] * w * f, w};
}

// Places where consecutive knots differ.
int spans(const std::vector<double> &k)
{
    int n = 0;
    // Repeated knots count once, so 0, 0, 0, 1, 2, 2, 2 has 2 spans; an empty or single-entry
    // vector has none.
    for (size_t i = 1; i < k.size(); i++) n += k[i] != k[i - 1];
    return n;
}

} // namespace

extern "C" {

int kviedge_kv(int32_t edge, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    // The option is converted with entry 0 of the factor table, while the poles are scaled on
    // output with entry 1 through to_part.
    const double tol = edge_curve_option() * pxsfac_()[0];
    int32_t poles = 0, knots = 0, props = 0;
    int dim = 0, order = 0, n = 0, n_props = 0, option = 1, code = CODE_RETRY, ifail = 0;
    oubsed_(&edge, &tol, &option, &code, &poles, &dim, &order, &n, &knots, &props, &n_props,
            &ifail);
    // Other dimensions are refused because homogeneous reads three or four values per pole and
    // would otherwise run past the data.
    if (ifail == 0 && dim != 3 && dim != 4) ifail = VK_ERR_BAD_ARG;
    if (ifail) {
        failure_occurred(ifail);
        delete_lists({poles, knots, props});
        return ifail;
    }
    std::vector<int32_t> p;
    std::vector<double> k, v;
    int rc = ints(props, n_props, p);
    bool periodic = false;
    for (int32_t x : p) periodic = periodic || x == CLASSIC_BOUND_PERIODIC;
    // The property list must be read first, since periodicity decides how many knots the list
    // holds.
    int n_knots = periodic ? n + 1 : n + order, extra = 0;
    if (rc == 0) rc = reals(knots, n_knots, k);
    if (rc == 0) rc = reals(poles, n * dim, v);
    delete_lists({poles, knots, props});
    if (rc) {
        failure_occurred(rc);
        return rc;
    }
    if (periodic) {
        // The vector is enlarged because the knots are extended in place. For n = 6 and order 4, 7
        // knots are read and there is room for 14; an extra of 3 then gives 9 poles and 13 knots
        // in the record.
        k.resize((size_t)n + 2 * order);
        h0910c_(&n, &order, &n_knots, k.data(), &extra);
    } else {
        h0910_(&order, &n_knots, k.data(), k.data());
    }
    WFI_ENTITY *e = nullptr;
    int st = begin(90, 0, &e, nullptr);
    if (st != 0) return st;
    WFI_DIRECTION_DATA closed = {};
    closed.closed = periodic ? 1 : 0;
    st = put(e, 26, WFI_BCURVE_HEADER{(int16_t)order, n + extra});
    if (st == 0) st = put(e, 29, closed);
    for (int i = 0; st == 0 && i < n + extra + order; i++) st = put(e, 27, k[i]);
    // Poles past n repeat the first ones: with n = 6 and extra = 3, poles 6, 7 and 8 are poles 0,
    // 1 and 2 again.
    for (int i = 0; st == 0 && i < n + extra; i++)
        st = put(e, 19, homogeneous(&v[(size_t)(i % n) * dim], dim));
    // The record is moved directly and not through finish, so it does not get the status of a
    // record used only by others.
    if (st == 0) st = wfi115(part, e);
    if (st != 0) return drop(e, out, st);
    *out = e;
    return 0;
}

int kvibssurf_kv(int32_t face, int32_t signed_surface, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    int32_t surface = abs(signed_surface), words[5] = {0, 0, 0, 0, 0};
    double u[2], v[2];
    int kinds[4], five = 5, count = 0, ifail = 0;
    ensupa_(&surface, u, v, kinds, &ifail);
    if (ifail == 0) enenty_(&surface, &five, &count, words, &ifail);
    if (ifail) {
        failure_occurred(ifail);
        return ifail;
    }
    int32_t poles = 0, uk = 0, vk = 0, props = 0;
    int dim = 0, uo = 0, vo = 0, nu = 0, nv = 0, n_props = 0, sense = 1;
    const int32_t cls = words[2];
    if (cls == VK_TYPE_BSURF) {
        oubsps_(&surface, &poles, &dim, &uo, &vo, &nu, &nv, &uk, &vk, &props, &n_props, &sense,
                &ifail);
    } else if (cls == VK_TYPE_TORUS || cls == CLASSIC_SURFACE_BLEND || cls == VK_TYPE_OFFSET ||
               cls == CLASSIC_SURFACE_SWEPT) {
        // These classes have no B-surface of their own to give, so the face, not the surface, is
        // approximated within this tolerance.
        const double tol = get_solid_tol("kv_surface_tol") * 0.001;
        int zero = 0;
        oubsfa_(&face, &tol, &zero, &zero, &poles, &dim, &uo, &vo, &nu, &nv, &uk, &vk, &props,
                &n_props, &ifail);
    } else {
        // Any other class returns 0 with no record, so callers must test the out pointer as well
        // as the status.
        return 0;
    }
    if (ifail == 0 && dim != 3 && dim != 4) ifail = VK_ERR_BAD_ARG;
    std::vector<int32_t> p;
    std::vector<double> ku, kv, net;
    bool up = false, vp = false;
    if (ifail == 0) ifail = ints(props, n_props, p);
    for (int32_t x : p) {
        up = up || x == CLASSIC_PROPERTY_PERIODIC_U;
        vp = vp || x == CLASSIC_PROPERTY_PERIODIC_V;
    }
    // A periodic direction has one knot more than poles, any other one poles + order; the two
    // directions are decided separately.
    if (ifail == 0) ifail = reals(uk, up ? nu + 1 : nu + uo, ku);
    if (ifail == 0) ifail = reals(vk, vp ? nv + 1 : nv + vo, kv);
    if (ifail == 0) ifail = reals(poles, dim * nu * nv, net);
    delete_lists({poles, uk, vk, props});
    if (ifail) {
        failure_occurred(ifail);
        return ifail;
    }
    // chk_rational takes four values per pole, so three-value poles get a weight of 1 here. These
    // cells serve only that test; the record's poles come from net.
    std::vector<double> cells;
    for (int i = 0; i < (int)net.size(); i += dim) {
        cells.insert(cells.end(), net.begin() + i, net.begin() + i + 3);
        cells.push_back(dim == 4 ? net[i + 3] : 1.0);
    }
    WFI_ENTITY *e = nullptr;
    int st = begin(2990, 0, &e, nullptr);
    if (st != 0) return st;
    WFI_DIRECTION_DATA du = {}, dv = {};
    const double fu = up ? 1.0 : 0.0, fv = vp ? 1.0 : 0.0;
    memcpy(&du, &fu, sizeof fu);
    memcpy(&dv, &fv, sizeof fv);
    // The flag is set after the copy, so the bytes of the double cannot overwrite it.
    du.closed = up;
    dv.closed = vp;
    st = put(e, 99, signed_surface);
    // These four integers share descriptor 40, and only their order tells them apart: dimension,
    // pole counts in u and v, rational flag.
    for (int32_t x : {dim, nu, nv, chk_rational((int)cells.size(), cells.data())})
        if (st == 0) st = put(e, 40, x);
    if (st == 0) st = put(e, 2, WFI_RANGE{u[0], u[1]});
    if (st == 0) st = put(e, 2, WFI_RANGE{v[0], v[1]});
    if (st == 0) st = put(e, 20, WFI_BSURF_HEADER{(int16_t)uo, (int16_t)vo, nu, nv});
    if (st == 0) st = put(e, 29, du);
    if (st == 0) st = put(e, 29, dv);
    // Unlike in kviedge_kv, periodic knots are written as read, without extension, and the pole
    // counts stay nu and nv.
    for (size_t i = 0; st == 0 && i < ku.size(); i++) st = put(e, 14, ku[i]);
    for (size_t i = 0; st == 0 && i < kv.size(); i++) st = put(e, 15, kv[i]);
    if (st == 0) st = put(e, 56, WFI_UV_BOUNDS{0.0, (double)spans(ku), 0.0, (double)spans(kv)});
    // The u index runs fastest: with nu = 3, pole i = 1, j = 2 is number 7 and starts at value 28
    // when dim is 4.
    for (int j = 0; st == 0 && j < nv; j++)
        for (int i = 0; st == 0 && i < nu; i++)
            st = put(e, 19, homogeneous(&net[((size_t)j * nu + i) * dim], dim));
    if (st == 0) st = finish(e, part);
    if (st != 0) return drop(e, out, st);
    *out = e;
    return 0;
}

// Kernel form: an analytic edge as the CAD-side record of a CAD curve made from it.
int kvianalytic(int32_t entity, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    tag_t object = 0, curve = 0;
    int st = 0;
    pxlook_(&entity, &object, &st);
    if (st == 0 && !object) {
        const int three = 3, one = 1;
        es7003_(&entity, &three, &one, &object, &st);
    }
    if (st == 0) pxedcu_(&object, &curve, &st);
    if (st != 0) {
        failure_occurred(st);
        return st;
    }
    // The status is kept until after the clean-up, so a temporary curve is deleted even when
    // reading it failed. When curve equals object, it is the object itself and must stay.
    st = im2000(curve, part, out);
    // A curve made from an edge only to be read goes again, or the part's walk would meet it.
    if (curve != object) QF_OBJ_delete_object(curve);
    return st;
}

} // extern "C"
