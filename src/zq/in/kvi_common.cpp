// Shared steps of the kernel geometry readers (see kvi_common.h).
#include "kvi_common.h"

#include <string.h>

#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "xlfui_menu.h"
#include "zqi_bodies.h"

namespace kvi {

// Gives the geometry readers a common life cycle for a store record: begin makes it, add appends
// zeroed elements, finish sets its status and moves it into the part, and drop frees it when a
// step has failed. The steps return 0 or a status, so callers can chain them. Values of kernel
// lists are copied into vectors by reals and ints, after which the lists themselves can go through
// delete_lists.
double to_part() { return pxsfac_()[1]; }

void scaled(const double v[3], WFI_XYZ *out)
{
    const double f = to_part();
    *out = WFI_XYZ{v[0] * f, v[1] * f, v[2] * f};
}

void copied(const double v[3], WFI_XYZ *out) { *out = WFI_XYZ{v[0], v[1], v[2]}; }

int begin(int type, int main, WFI_ENTITY **e, void **element)
{
    *e = nullptr;
    if (element) *element = nullptr;
    int st = wfi200(type, e);
    if (st != 0) {
        *e = nullptr;
        return st;
    }
    if (main == 0) return 0;
    st = add(*e, main, element);
    if (st != 0) {
        wfi201(*e);
        *e = nullptr;
    }
    return st;
}

int add(WFI_ENTITY *e, int id, void **element)
{
    void *p = nullptr;
    int st = wfi_create_record_of_type(e, wfi_record_desc(id), &p);
    if (element) *element = st == 0 ? p : nullptr;
    return st;
}

int drop(WFI_ENTITY *e, WFI_ENTITY **out, int status)
{
    if (e) wfi201(e);
    if (out) *out = nullptr;
    return status;
}

int finish(WFI_ENTITY *e, int part)
{
    // The status is set before the move; a failure of either step leaves e with the caller, who
    // must drop it.
    int st = wfi241(e, 2);
    if (st == 0) st = wfi115(part, e);
    return st;
}

int name_of(WFI_ENTITY *e, int32_t entity)
{
    void *p = nullptr;
    // The element is added before the lookup, so an entity without a name still gets an empty one,
    // and only store failures are returned.
    int st = add(e, 30, &p);
    if (st != 0 || entity == 0) return st;
    tag_t object = 0;
    char name[QF_MAX_NAME_LEN + 1] = "";
    if (QF_KV_ask_object_of_kv_tag(entity, &object) != 0 || object == 0) return 0;
    if (QF_OBJ_ask_name(object, name) != 0 || name[0] == '\0') return 0;
    return wfi901(name, &static_cast<WFI_TEXT_REF *>(p)->text);
}

int colour_of(WFI_ENTITY *e, int32_t face)
{
    tag_t object = 0;
    if (face != 0 && (QF_KV_ask_object_of_kv_tag(face, &object) != 0 || object == 0)) {
        int32_t body = 0;
        // A face shown through its body carries the body's display.
        if (VK_FACE_ask_body(face, &body) == 0 && body)
            QF_KV_ask_object_of_kv_tag(body, &object);
        else
            VK_ERROR_clear_last();
    }
    if (object == 0) return 0;
    zqi_color(e, object);
    return 0;
}

int reals(int32_t list, int n, std::vector<double> &out)
{
    // The vector is sized first because the call writes n values straight into it; n of 0 or less
    // gives an empty vector and leaves the list unread.
    out.assign(n > 0 ? (size_t)n : 0, 0.0);
    if (n <= 0) return 0;
    int one = 1, ifail = 0;
    gtrlli_(&list, &one, &n, out.data(), &ifail);
    return ifail;
}

int ints(int32_t list, int n, std::vector<int32_t> &out)
{
    out.assign(n > 0 ? (size_t)n : 0, 0);
    if (n <= 0) return 0;
    int one = 1, ifail = 0;
    gtinli_(&list, &one, &n, out.data(), &ifail);
    return ifail;
}

void delete_lists(std::initializer_list<int32_t> lists)
{
    for (int32_t l : lists) {
        // Zero tags are skipped, so a caller may pass the tags of an output that failed halfway.
        if (l == 0) continue;
        int ifail = 0;
        delist_(&l, &ifail);
    }
}

double approx_option()
{
    int type = 0;
    void *value = nullptr;
    double tol = 1.01e-05;
    ui_menu *menu = XLF_ask_main_menu();
    if (menu && ui0499(menu, "PA_EDGE_FACE_BSPLINE_APPROX_TOL", &type, &value) == 0)
        xlfui_getFloatField_num("PA_EDGE_FACE_BSPLINE_APPROX_TOL", &tol);
    return tol;
}

void raise_body_tolerance(WFI_ENTITY *body, double tol)
{
    WFI_SOLID_INFO *info = nullptr;
    if (!body || wfi_element<128>(body, 1, &info) != 0 || !info) return;
    // The tolerance only grows, so the largest of several approximations stays, whatever their
    // order.
    if (tol > info->max_tolerance) info->max_tolerance = tol;
}

} // namespace kvi
