// The fitted spline through the points of record 96, and the item-set object of record 70.
#include <math.h>

#include <vector>

#include "cadapi/qf_legacy.h"
#include "crv_curves.h"
#include "kv_geom_util.h"
#include "wfi.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

// Fitted spline of record 96: closed (end slopes across the closure) when its first and last
// points agree within 1e-10.
extern "C" int zqo0096(WFI_ENTITY *record, int *tag)
{
    WFI_BCURVE_HEADER *h = nullptr;
    int status = wfi_element<26>(record, 1, &h);
    if (status != 0) return status;
    int n = 0;
    wfi305(record, WFI_DESC(19), &n);
    if (n < 3) {
        xlfui_processMessage(ZQ_MSG_ENTITY_STEP_FAILED, 0, kvg_source_id(record), "",
                             "fitted spline", "a fitted spline needs at least three points");
        return WFI_NONE;
    }
    std::vector<double> points(3 * (size_t)n), weights((size_t)n);
    std::vector<int> indices((size_t)n);
    for (int i = 0; i < n; i++) {
        WFI_POLE *p = nullptr;
        if ((status = wfi_element<19>(record, i + 1, &p)) != 0) return status;
        points[3 * (size_t)i] = p->x;
        points[3 * (size_t)i + 1] = p->y;
        points[3 * (size_t)i + 2] = p->z;
        weights[i] = p->w;
        indices[i] = i + 1;
    }
    double *first = &points[0], *last = &points[3 * (size_t)(n - 1)];
    double slopes[6] = {0, 0, 0, 0, 0, 0};
    int slope_kind = 0;
    if (fabs(first[0] - last[0]) <= 1e-10 && fabs(first[1] - last[1]) <= 1e-10 &&
        fabs(first[2] - last[2]) <= 1e-10) {
        for (int k = 0; k < 3; k++) {
            last[k] = first[k];
            slopes[k] = slopes[3 + k] = points[3 + k] - points[3 * (size_t)(n - 2) + k];
        }
        slope_kind = 3;
    }
    int degree = h->order - 1;
    if (degree > n - 1) degree = n - 1;
    QF_MODL_fit_data_t fit = {points.data(), slopes, weights.data(), indices.data(),
                              slope_kind,    n,      degree};
    double max_error = 0;
    int max_index = 0;
    tag_t t = 0;
    status = QF_MODL_create_fitted_spline(&fit, &max_error, &max_index, &t);
    *tag = t;
    return status == QF_WARN_FIT_POINTS_MERGED ? 0 : status;
}

// Item-set object of record 70: kind from descriptor 28 (3 without it), one item per element of
// descriptor 47. An item that cannot be read or added deletes the half-made object.
extern "C" int zqo0070(WFI_ENTITY *record, int *tag)
{
    int16_t *code = nullptr;
    int kind = wfi_element<28>(record, 1, &code) == 0 && code ? *code + 1 : 3;
    tag_t object = 0;
    int status = es0700_(&kind, &object);
    if (status != 0) return status;
    int count = 0;
    wfi305(record, WFI_DESC(47), &count);
    for (int i = 1; i <= count && status == 0; i++) {
        WFI_REAL5 *item = nullptr;
        status = wfi_element<47>(record, i, &item);
        if (status == 0) {
            double a[2] = {item->v[0], item->v[1]}, b[2] = {item->v[2], item->v[3]};
            status = es0701_(&object, &item->v[4], a, b);
        }
    }
    if (status != 0) {
        QF_OBJ_delete_object(object);
        return status;
    }
    *tag = object;
    return 0;
}
