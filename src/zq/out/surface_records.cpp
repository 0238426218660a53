// CAD sheet bodies of three CAD-side surface records through the modelling interface: the
// B-surface (430) after the interface's fix and smoothing steps, the offset of a face (650) and
// the foreign surface (660) of the geometry-interface module, mirrored and placed by its
// transform.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bld_creators.h"
#include "bld_dispatch.h"
#include "bspline_fix.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "crv_curves.h"
#include "kv_geom_util.h"
#include "surface_records.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlf_math.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"
#include "zqo_options.h"

namespace {

bool usable(int tag) { return tag != 0 && tag != WFI_TAG_FAILED; }

// Copies of all elements of descriptor ID as doubles (width doubles each); null when none.
template <int ID> double *copy_all(WFI_ENTITY *e, int width, int *count)
{
    wfi305(e, WFI_DESC(ID), count);
    double *out = (double *)calloc(*count ? *count * width : 1, sizeof(double));
    for (int i = 1; out && i <= *count; i++) {
        typename wfi_layout<ID>::element *el = nullptr;
        if (wfi_element<ID>(e, i, &el) == 0 && el)
            memcpy(out + (i - 1) * width, el, width * sizeof(double));
    }
    return out;
}

} // namespace

// B-surface through the interface's fix, smoothing and creation steps, each step's states
// reported; the two flags are accepted. The creation status.
extern "C" int zqof5440(int nu, int nv, int16_t u_order, int16_t v_order, const double *u_knots,
                        const double *v_knots, const double *poles, int source_id, int *out,
                        int *flag1, int *flag2)
{
    (void)flag1, (void)flag2;
    *out = 0;
    const double scale = pxsfac_()[1];
    QF_MODL_bsurface_t s{nu,
                         nv,
                         u_order,
                         v_order,
                         -1,
                         const_cast<double *>(u_knots),
                         const_cast<double *>(v_knots),
                         (double(*)[4]) const_cast<double *>(poles)};
    int count = 0;
    QF_CURVE_state_t *states = nullptr;
    const int fixed = QF_MODL_fix_bsurface_data(scale * 1e-8, &s, &count, &states);
    report_states(source_id, count, states);
    double distance = GetGeometryFixupTol() * scale, angle = ask_smooth_ang_tol();
    if (fixed == 0 && ask_reparam_bsplines()) {
        ZQ_BSURF_DATA block{s.num_poles_u, s.num_poles_v, s.order_u, s.order_v,
                            s.is_rational, s.u_knots,     s.v_knots, &s.poles[0][0]};
        bsurface_make_arcwise(&block);
    }
    if (GetBSurfaceSmoothFlag() == 0) {
        angle = 1e-8;
        distance = scale * 1e-8;
    }
    states = nullptr;
    QF_MODL_smooth_bsurface_data(1, 1, distance, angle, &s, &count, &states);
    report_states(source_id, count, states);
    states = nullptr;
    tag_t made = 0;
    const int status = QF_MODL_create_bsurface(&s, &made, &count, &states);
    report_states(source_id, count, states);
    if (status != 0) {
        char text[QF_FAIL_MESSAGE_SIZE] = "";
        QF_get_fail_message(status, text);
        xlfui_processMessage(ZQ_MSG_ENTITY_STEP_FAILED, 0, 0, "", "bsurface error", text);
    }
    *out = made;
    return status;
}

// B-surface record: name, header, knots and poles; a record that is the surface of a face is
// built with its face and makes nothing here. The counts must fill the header's net.
extern "C" int zqo0430(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    // Names are held to 31 characters, as the CAD object's name slot takes them.
    char name[32] = "";
    WFI_TEXT_REF *text = nullptr;
    if (wfi_element<30>(record, 1, &text) == 0 && text && text->text)
        snprintf(name, sizeof name, "%s", text->text);
    WFI_ENTITY_REF *face = nullptr;
    if (wfi_element<123>(record, 1, &face) == 0 && face && face->entity) return 0;
    WFI_GRID_COUNTS *counts = nullptr;
    if (wfi_element<25>(record, 1, &counts) == 0 && counts) memset(counts, 0, sizeof *counts);
    WFI_BSURF_HEADER *h = nullptr;
    if (wfi_element<20>(record, 1, &h) != 0 || !h) return 1;
    int n_u = 0, n_v = 0, n_poles = 0;
    double *u = copy_all<14>(record, 1, &n_u), *v = copy_all<15>(record, 1, &n_v);
    double *poles = copy_all<19>(record, 4, &n_poles);
    int status = 1;
    if (!u || !v || !poles) {
        status = -41;
    } else if (h->nu < 1 || h->nv < 1 || n_u != h->nu + h->u_order || n_v != h->nv + h->v_order ||
               (long long)n_poles != (long long)h->nu * h->nv) {
        // Knots or poles that do not fill the header's net are refused, not read past.
        xlfui_processMessage(ZQ_MSG_BSURFACE_NOT_CREATED, 0, 0, name);
    } else {
        int f1 = 0, f2 = 0;
        status = zqof5440(h->nu, h->nv, h->u_order, h->v_order, u, v, poles, kvg_source_id(record),
                          tag, &f1, &f2);
        if (status != 0) xlfui_processMessage(ZQ_MSG_BSURFACE_NOT_CREATED, 0, 0, name);
    }
    free(u);
    free(v);
    free(poles);
    return status;
}

// Debugging dump of B-surface data on the standard output; nothing calls it.
extern "C" int print_bsrf_info(int a, int b, int c, int d, const double *u_knots,
                               const double *v_knots, const double *poles, int pole_count)
{
    const char *rule = "#  --------------------\n\r";
    printf("# poles_u  poles_v \n\r");
    printf(" %d %d \n\r", a, b);
    printf("# order_u    order_v   \n\r");
    printf(" %d %d \n\r", c, d);
    printf("%s#   knot sequece for u \n\r%s", rule, rule);
    for (int i = 0; i < a; i++) printf(" %20.8f\n\r", u_knots[i]);
    printf("%s#   knot sequece for v \n\r%s", rule, rule);
    for (int i = 0; i < b; i++) printf(" %20.8f\n\r", v_knots[i]);
    printf("%s#   homogenous poles   \n\r%s", rule, rule);
    for (int i = 0; i < pole_count; i++)
        printf(" %18.8f %18.8f %18.8f %18.8f\n\r", poles[4 * i], poles[4 * i + 1], poles[4 * i + 2],
               poles[4 * i + 3]);
    return 0;
}

// Offset sheet of the face by the distance (a round-trip decimal text); r0 and r1 are not used.
extern "C" int zqof5450(int face, double distance, double r0, double r1, int *out)
{
    (void)r0, (void)r1;
    *out = 0;
    QF_list_p_t list = nullptr;
    if (QF_MODL_create_list(&list) != 0) return 0;
    QF_MODL_put_list_item(list, face);
    char text[32];
    crv_distance_text(distance, text);
    tag_t made = 0;
    QF_MODL_create_face_offset(text, list, &made);
    QF_MODL_delete_list(&list);
    *out = made;
    return 0;
}

// Offset face record: the base surface record, the distance, two passed-on values, and an
// optional reference direction with a point of the face (fractions of its parameter ranges):
// a direction against the face normal there turns the offset to the other side.
extern "C" int zqo0650(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_ENTITY_REF *base = nullptr;
    double *distance = nullptr;
    WFI_RANGE *passed = nullptr;
    if (wfi_element<123>(record, 1, &base) != 0 || !base || !base->entity ||
        wfi_element<51>(record, 1, &distance) != 0 || !distance ||
        wfi_element<2>(record, 1, &passed) != 0 || !passed)
        return 1;
    int body = 0;
    int status = om2000(base->entity, &body);
    if (!usable(body)) return status != 0 ? status : 1;
    QF_list_p_t faces = nullptr;
    tag_t face = 0;
    if (QF_MODL_ask_body_faces(body, &faces) == 0) QF_MODL_ask_list_item(faces, 0, &face);
    QF_MODL_delete_list(&faces);
    if (!face) return 1;
    double d = *distance;
    WFI_XYZ *reference = nullptr, *fraction = nullptr;
    if (wfi_element<1>(record, 2, &fraction) == 0 && fraction &&
        wfi_element<1>(record, 1, &reference) == 0 && reference) {
        double box[4];
        QF_MODL_face_eval_t eval;
        if (QF_MODL_ask_face_uv_minmax(face, box) == 0) {
            const double uv[2] = {box[0] + (box[1] - box[0]) * fraction->x,
                                  box[2] + (box[3] - box[2]) * fraction->y};
            if (QF_MODL_evaluate_face(face, 10, uv, &eval) == 0 &&
                eval.normal[0] * reference->x + eval.normal[1] * reference->y +
                        eval.normal[2] * reference->z <
                    0)
                d = -d;
        }
    }
    int out = 0;
    status = zqof5450(face, d, passed->start, passed->end, &out);
    *tag = out;
    return status;
}

// Places a foreign surface's body by the transform {X, Y, Z, origin}: a left-handed one is
// mirrored through z = 0 first (its Z row negated), then the body is moved by the 3x4 matrix
// of the rows. Only the identity leaves the body where it is; a pure translation moves it.
// The status; *body the body placed (the mirrored one after a mirror).
extern "C" int place_foreign_surface(int *body, const double transform[12])
{
    double t[12];
    memcpy(t, transform, sizeof t);
    int status = 0;
    if (MAT_DETERMINANT(t) < 0) {
        for (int k = 6; k < 9; k++) t[k] = -t[k];
        const double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
        tag_t plane = 0, feature = 0, mirrored = 0;
        status = QF_MODL_create_fixed_dplane(origin, up, &plane);
        if (status == 0) status = QF_MODL_create_mirror_body(*body, plane, &feature);
        if (status == 0) status = QF_MODL_ask_feat_body(feature, &mirrored);
        QF_list_p_t list = nullptr;
        if (status == 0) status = QF_MODL_create_list(&list);
        if (status == 0) {
            QF_MODL_put_list_item(list, mirrored);
            status = QF_MODL_delete_body_parms(list);
            QF_MODL_delete_list(&list);
        }
        if (status == 0) {
            QF_OBJ_delete_object(*body);
            *body = mirrored;
        } else {
            xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, "SHEET", "OMRA surface mirror", status);
        }
        if (plane) QF_OBJ_delete_object(plane);
        if (status != 0) return status;
    }
    bool identity = true;
    for (int i = 0; i < 12; i++)
        if (fabs(t[i] - (i < 9 && i % 4 == 0 ? 1.0 : 0.0)) > 1e-12) identity = false;
    if (identity) return 0;
    double m[12];
    for (int i = 0; i < 3; i++) {
        m[4 * i] = t[i];
        m[4 * i + 1] = t[3 + i];
        m[4 * i + 2] = t[6 + i];
        m[4 * i + 3] = t[9 + i];
    }
    int one = 1, zero = 0, mode = 2, scratch = 0, n = 0;
    tag_t copies = 0;
    qf5947_(m, body, &one, &one, &zero, &mode, &copies, &n, &scratch);
    status = scratch;
    if (status != 0)
        xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, "SHEET", "OMRA surface transform (qf5947)",
                             status);
    return status;
}

// Foreign surface record: the two texts for the geometry-interface module, the required code
// of descriptor 38 and an optional placement transform.
extern "C" int zqo0660(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_TEXT_REF *a = nullptr, *b = nullptr;
    int16_t *code = nullptr;
    if (wfi_element<30>(record, 1, &a) != 0 || !a || !a->text ||
        wfi_element<30>(record, 2, &b) != 0 || !b || !b->text ||
        wfi_element<38>(record, 1, &code) != 0 || !code)
        return 1;
    WFI_TFORM *transform = nullptr;
    wfi_element<17>(record, 1, &transform);
    tag_t body = 0;
    int status = 1;
    uc5362(a->text, b->text, &body, &status);
    if (status != 0) {
        xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, "SHEET", "OMRA surface create", status);
        return status;
    }
    int placed = body;
    if (transform) status = place_foreign_surface(&placed, transform->t);
    *tag = placed;
    return status;
}
