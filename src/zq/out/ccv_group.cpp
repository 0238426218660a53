// Kernel curves of composite, offset and fitted-spline records through the CAD curve that the
// CAD object builder makes of them: the CAD curve becomes a kernel curve, scaled when the two
// unit factors differ, and is deleted again.
#include <math.h>
#include <string.h>

#include <vector>

#include "bld_creators.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "ccv_curves.h"
#include "kv_curves.h"
#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kvkernel/vk.h"
#include "wfi.h"
#include "wfi_types.h"

namespace {

// The kernel B-curve of a CAD spline, positions times scale. The kernel's failure code, or 999
// for a CAD curve of another kind.
int kernel_curve_of_cad(tag_t curve, double scale, int32_t *tag)
{
    *tag = 0;
    int type = 0, subtype = 0;
    if (QF_OBJ_ask_type_and_subtype(curve, &type, &subtype) != 0) return 999;
    if (type == QF_circle_type) {
        // An arc becomes the kernel circle of its frame: the angle stays the parameter.
        QF_CURVE_arc_t a{};
        double m[9];
        if (QF_CURVE_ask_arc_data(curve, &a) != 0 ||
            QF_CSYS_ask_matrix_values(a.matrix_tag, m) != 0)
            return 999;
        VK_CIRCLE_sf_t c{};
        QF_MTX3_vec_multiply(a.arc_center, m, c.basis_set.location);
        for (int k = 0; k < 3; k++) {
            c.basis_set.location[k] *= scale;
            c.basis_set.ref_direction[k] = m[k];
            c.basis_set.axis[k] = m[6 + k];
        }
        c.radius = a.radius * scale;
        int rc = VK_CIRCLE_create(&c, tag);
        if (rc) clear_last_VK_failure();
        return rc;
    }
    if (type == QF_line_type) {
        // A line goes through the spline of itself alone (a join of one curve), whose parameter
        // runs from 0 at its start to 1 at its end as the line's does.
        QF_list_p_t list = nullptr;
        tag_t spline = 0;
        int scratch = 0, rc = 999;
        if (QF_MODL_create_list(&list) == 0 && QF_MODL_put_list_item(list, curve) == 0 &&
            QF_CURVE_create_joined_curve(list, 2, &spline, &scratch) == 0 && spline) {
            rc = kernel_curve_of_cad(spline, scale, tag);
            QF_OBJ_delete_object(spline);
        }
        if (list) QF_MODL_delete_list(&list);
        return rc;
    }
    if (type != QF_spline_type) return 999;
    QF_CURVE_spline_t s{};
    if (QF_CURVE_ask_spline_data(curve, &s) != 0) return 999;
    std::vector<double> knots, poles;
    std::vector<int> mult;
    for (int i = 0; i < s.num_poles + s.order; i++) {
        if (!knots.empty() && s.knots[i] == knots.back())
            mult.back()++;
        else {
            knots.push_back(s.knots[i]);
            mult.push_back(1);
        }
    }
    for (int i = 0; i < s.num_poles; i++) {
        double w = s.poles[i][3];
        for (int k = 0; k < 3; k++)
            poles.push_back(s.poles[i][k] * scale / (s.is_rational ? 1.0 : w));
        if (s.is_rational) poles.push_back(w);
    }
    VK_BCURVE_sf_t b{};
    b.degree = s.order - 1;
    b.n_vertices = s.num_poles;
    b.vertex_dim = s.is_rational ? 4 : 3;
    b.is_rational = s.is_rational ? 1 : 0;
    b.vertex = poles.data();
    b.n_knots = (int)knots.size();
    b.knot = knots.data();
    b.knot_mult = mult.data();
    int rc = VK_BCURVE_create(&b, tag);
    if (rc) clear_last_VK_failure();
    QF_free(s.knots);
    QF_free(s.poles);
    return rc;
}

// The kernel curve of the record's CAD curve; the CAD curve is deleted and the record's tag
// word cleared, so that no later user finds the deleted object.
void from_cad_curve(WFI_ENTITY *e, int cad, double f1, double f2, int *tag, int *ifail)
{
    *ifail = kernel_curve_of_cad((tag_t)cad, pxsfac_()[0], tag);
    if (*ifail == 0 && f1 != f2) scale_kernel_geometry(tag, f1 / f2);
    QF_MODL_update();
    QF_OBJ_delete_object((tag_t)cad);
    wfi256(e, 0);
}

// Reversal by the record's sense; a reversal that fails leaves its code and no curve.
void reversed_by_sense(WFI_ENTITY *e, int *tag, double map[12], int *ifail)
{
    if (*ifail == 0 && *tag && kvg_sense(e) == 0) negate_bcurve(e, tag, map, ifail);
    if (*ifail && *tag) {
        if (VK_ENTITY_delete(1, tag) != 0) clear_last_VK_failure();
        *tag = 0;
    }
}

} // namespace

extern "C" void create_kaveltrin_from_group(WFI_ENTITY *e, double factor1, double factor2, int *tag,
                                            double map[12], int *ifail)
{
    *tag = 0;
    int type = 0, cad = 0, status = 999;
    if (e) wfi230(e, &type);
    if ((type == WFI_TYPE_GROUP || type == WFI_TYPE_COMPOSITE_CURVE))
        status = zqo0154(e, &cad);
    else if (type == WFI_TYPE_OFFSET_CURVE)
        status = zqocreateoffsetcurve(e, &cad);
    WFI_RANGE *r = nullptr;
    if (e && wfi_element<2>(e, 1, &r) != 0 &&
        wfi_create_record_of_type(e, WFI_DESC(2), (void **)&r) == 0 && r)
        *r = WFI_RANGE{0.0, 1.0};
    if (!kvg_map_from_record(e, map)) kvg_map_identity(map, 0.0);
    if (status != 0 || !cad) {
        *ifail = 999;
        return;
    }
    from_cad_curve(e, cad, factor1, factor2, tag, ifail);
    reversed_by_sense(e, tag, map, ifail);
}

extern "C" void create_kaveltrin_from_fit_points(WFI_ENTITY *e, double factor1, double factor2,
                                                 int *tag, double map[12], int *ifail)
{
    int type = 0, cad = 0;
    if (!e || wfi230(e, &type) != 0 || type != WFI_TYPE_FITTED_SPLINE) return;
    if (zqo0096(e, &cad) != 0 || !cad) return;
    kvg_map_identity(map, 0.0);
    from_cad_curve(e, cad, factor1, factor2, tag, ifail);
    reversed_by_sense(e, tag, map, ifail);
}
