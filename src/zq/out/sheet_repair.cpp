// Repair of a freshly made sheet body: redundant topology merged, geometry simplified when it
// still checks clean, the edges and faces of each face repaired, and small gaps closed; each
// step under a kernel mark, rolled back when it fails.
#include <initializer_list>

#include "cadapi/classic.h"
#include "kv_fail.h"
#include "kvkernel/kvb.h"
#include "kvkernel/vk.h"
#include "sheet_body.h"
#include "xlfui_menu.h"

namespace {

enum { SIMPLIFY_GEOMETRY = 13681, CHECK_VALUE = 10 };

// 1 when every fault code of the check is one the simplification may leave.
bool only_tolerated(int n, int32_t codes)
{
    for (int k = 1; k <= n; k++) {
        int32_t code = 0;
        int one = 1, fail = 0;
        gtinli_(&codes, &k, &one, &code, &fail);
        if (code != 13805 && code != 13827) return false;
    }
    return true;
}

// The simplification, kept only when the body still checks with tolerated faults at most.
bool simplify(int32_t body)
{
    int changed = 0, ifail = 0, selector = SIMPLIFY_GEOMETRY;
    int32_t list = 0;
    simpen_(&body, &selector, &changed, &list, &ifail);
    if (list) KI_delist(list);
    if (ifail != 0) return false;
    int n = 0;
    KVB_simplify_result_t *results = nullptr;
    KVB_BODY_simplify_geom_o_t o{3, 1, 1, 1, 1, 0, {1, 1, 1}, 9.5e-6, 0, 1e-6};
    if (kv_framed([&] { return KVB_BODY_simplify_geom(body, &o, &n, &results); }) != 0)
        return false;
    if (results) VK_MEMORY_free(results);
    if (changed <= 0 && n <= 0) return true;
    int value = CHECK_VALUE, none = 0, faults = 0;
    int32_t codes = 0, ents = 0, details = 0;
    chcken_(&body, &value, &none, nullptr, &faults, &codes, &ents, &details, &ifail);
    const bool ok = ifail == 0 && only_tolerated(faults, codes);
    for (int32_t l : {codes, ents, details})
        if (l) KI_delist(l);
    return ok;
}

// One face's edges and the face repaired together, or neither.
void repair_face(int32_t face, double tol)
{
    const int32_t mark = kv_mark_create();
    int n = 0;
    VK_tag_t *edges = nullptr;
    const int rc = kv_framed([&] {
        int r = VK_FACE_ask_edges(face, &n, &edges);
        int m = 0;
        VK_tag_t *out = nullptr;
        VK_EDGE_repair_o_t eo = {2, 1, tol, 1};
        if (r == 0 && n > 0) r = VK_EDGE_repair(n, edges, &eo, &m, &out);
        if (out) VK_MEMORY_free(out);
        out = nullptr;
        VK_FACE_repair_o_t fo = {1, 1, 1};
        if (r == 0) r = VK_FACE_repair(face, &fo, &m, &out);
        if (out) VK_MEMORY_free(out);
        return r;
    });
    if (rc != 0 && mark) kv_mark_goto(mark);
    if (edges) VK_MEMORY_free(edges);
    if (mark) kv_mark_delete(mark);
}

void close_gaps(int32_t face)
{
    const int32_t mark = kv_mark_create();
    const int rc = kv_framed([&] {
        int m = 0;
        VK_tag_t *out = nullptr;
        int r = VK_FACE_close_gaps(face, 1, &m, &out);
        if (out) VK_MEMORY_free(out);
        return r;
    });
    if (rc != 0 && mark) kv_mark_goto(mark);
    if (mark) kv_mark_delete(mark);
}

} // namespace

extern "C" void repair_sheet(int sheet, int simplify_flag, double tolerance)
{
    const int32_t body = sheet;
    int32_t mark = kv_mark_create();
    int n = 0, ifail = 0;
    mergen_(&body, &n, &ifail);
    if (ifail == 0) {
        if (mark) kv_mark_delete(mark);
        mark = kv_mark_create();
    } else if (mark) {
        kv_mark_goto(mark);
    }
    if (simplify_flag && !simplify(body) && mark) kv_mark_goto(mark);
    if (mark) kv_mark_delete(mark);
    VK_SESSION_set_check_continuity(1);
    int n_faces = 0;
    VK_tag_t *faces = nullptr;
    kv_framed([&] { return VK_BODY_ask_faces(body, &n_faces, &faces); });
    for (int k = 0; k < n_faces; k++) repair_face(faces[k], tolerance);
    // Only the exact text "Off" switches gap closing off.
    const bool gaps = !xlfui_isChooseField_str("CALL_VK_FACE_CLOSE_GAPS", "Off", nullptr);
    for (int k = 0; gaps && k < n_faces; k++) close_gaps(faces[k]);
    if (faces) VK_MEMORY_free(faces);
    VK_SESSION_set_check_continuity(0);
}
