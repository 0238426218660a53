// The in-memory topology lists of a body and the small walkers over them: child labels resolved
// to item indices by a label index, the edge at a loop position, face tests, the loop-record
// words and lists, and the CAD curves of a face's loop edges.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <unordered_map>

#include "bld_dispatch.h"
#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "face_loops.h"
#include "kv_geom_util.h"
#include "loops.h"
#include "wfi.h"

namespace {

enum { T_VERTEX = 5001, T_EDGE = 5002, T_LOOP = 5003, T_FACE = 5004, T_FIN = 5010 };

bool item_is(const wf_topo_lists *l, int index, int type)
{
    return index >= 0 && index < l->n && l->types[index] == type;
}

// The count of an attached record array.
int count_of(WFI_ENTITY *e, const WFI_RECORD_DESC *d)
{
    int n = 0;
    if (e) wfi305(e, d, &n);
    return n;
}

// An element of a loop record's array (0 when absent).
template <int ID> int32_t get_word(WFI_ENTITY *e, int element)
{
    typename wfi_layout<ID>::element *w = nullptr;
    if (!e || wfi_element<ID>(e, element, &w) != 0 || !w) return 0;
    return *w;
}

// Sets an element, adding zeroed elements up to it.
template <int ID> void put_word(WFI_ENTITY *e, int element, typename wfi_layout<ID>::element v)
{
    if (!e) return;
    const int n = count_of(e, WFI_DESC(ID));
    if (n < element) wfi300(e, WFI_DESC(ID), element - n);
    typename wfi_layout<ID>::element *w = nullptr;
    if (wfi_element<ID>(e, element, &w) == 0 && w) *w = v;
}

} // namespace

namespace {

// The edge item at a loop position (-1 none).
int edge_at(wf_topo_lists *lists, int loop, int position)
{
    int same = 0, fin = 0, edge = 0;
    WFI_ENTITY *a = nullptr, *b = nullptr;
    get_edge_curve(lists, position, loop, &same, &fin, &edge, &a, &b);
    return edge;
}

} // namespace

int list_length(WFI_LIST *l)
{
    int n = 0;
    if (l) wfi810(l, &n);
    return n;
}

WFI_VALUE value_at(WFI_LIST *l, int pos)
{
    WFI_VALUE v = 0;
    if (l) wfi813(l, pos, &v);
    return v;
}

extern "C" {

int build_wf_topo_lists(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children, WFI_LIST *entities,
                        wf_topo_lists *out)
{
    memset(out, 0, sizeof *out);
    const int n = list_length(types);
    if (list_length(entities) != n || list_length(children) != n) return 1;
    out->n = n;
    out->types = static_cast<int32_t *>(calloc((size_t)n + 1, sizeof(int32_t)));
    out->labels = static_cast<int32_t *>(calloc((size_t)n + 1, sizeof(int32_t)));
    out->entities = static_cast<WFI_ENTITY **>(calloc((size_t)n + 1, sizeof(WFI_ENTITY *)));
    out->children = static_cast<int32_t **>(calloc((size_t)n + 1, sizeof(int32_t *)));
    if (!out->types || !out->labels || !out->entities || !out->children) {
        free_wf_topo_lists(out);
        return 1;
    }
    // The first item of each label wins.
    std::unordered_map<int32_t, int32_t> first;
    first.reserve((size_t)n * 2);
    for (int i = 0; i < n; i++) {
        out->types[i] = (int32_t)value_at(types, i + 1);
        out->labels[i] = labels ? (int32_t)value_at(labels, i + 1) : 0;
        out->entities[i] = reinterpret_cast<WFI_ENTITY *>(value_at(entities, i + 1));
        first.emplace(out->labels[i], i);
    }
    for (int i = 0; i < n; i++) {
        WFI_LIST *kids = reinterpret_cast<WFI_LIST *>(value_at(children, i + 1));
        const int m = list_length(kids);
        int32_t *c = static_cast<int32_t *>(malloc(sizeof(int32_t) * (size_t)(m + 1)));
        if (!c) continue;
        c[0] = m;
        for (int k = 1; k <= m; k++) {
            const int32_t label = (int32_t)value_at(kids, k);
            auto it = first.find(label < 0 ? -label : label);
            c[k] = it == first.end() ? -1 : (label < 0 ? -it->second : it->second);
        }
        out->children[i] = c;
    }
    return 0;
}

void free_wf_topo_lists(wf_topo_lists *l)
{
    if (l->children)
        for (int i = 0; i < l->n; i++) free(l->children[i]);
    free(l->children);
    free(l->types);
    free(l->labels);
    free(l->entities);
    memset(l, 0, sizeof *l);
}

int get_edge_curve(wf_topo_lists *lists, int position, int loop, int *same_direction, int *fin,
                   int *edge, WFI_ENTITY **start_vertex, WFI_ENTITY **end_vertex)
{
    *same_direction = 1;
    *fin = -1;
    *edge = -1;
    *start_vertex = *end_vertex = nullptr;
    const int32_t *kids = lists->children[loop];
    if (!kids || position < 1 || position > kids[0]) return 0;
    const int32_t c = kids[position];
    if (c == -1) return 0;
    const int at = c < 0 ? -c : c;
    *edge = at;
    if (item_is(lists, at, T_FIN)) {
        *fin = at;
        const int32_t *fk = lists->children[at];
        const int e = fk && fk[0] >= 1 && fk[1] != -1 ? (fk[1] < 0 ? -fk[1] : fk[1]) : -1;
        *edge = item_is(lists, e, T_EDGE) ? e : -1;
    }
    if (item_is(lists, at, T_FIN) || item_is(lists, at, T_EDGE)) *same_direction = c > 0;
    if (*edge < 0 || *edge >= lists->n) return 0;
    const int32_t *ek = lists->children[*edge];
    if (!ek || ek[0] < 1) return 0;
    auto vertex = [&](int k) -> WFI_ENTITY * {
        const int v = ek[k] < 0 ? -ek[k] : ek[k];
        return ek[k] != -1 && item_is(lists, v, T_VERTEX) ? lists->entities[v] : nullptr;
    };
    *start_vertex = vertex(1);
    *end_vertex = ek[0] < 2 ? *start_vertex : vertex(2);
    return 0;
}

void reverse_loop_children(wf_topo_lists *lists, int loop, int32_t surface, int32_t edge_list)
{
    int32_t *kids = lists->children[loop];
    if (!kids) return;
    int index = 0;
    for (int k = 1; k <= kids[0]; k++) {
        int32_t item = 0;
        if (KI_gttgli(edge_list, k, 1, &item) != 0) break;
        if (item == 0) continue;
        int flag = 0;
        if (LoopIsCurveReversed(surface, edge_list, index, &flag) == 0 && flag && kids[k] < -1)
            kids[k] = -kids[k];
        index++;
    }
}

int face_has_edge_curves(wf_topo_lists *lists, int face)
{
    const int32_t *loops = lists->children[face];
    for (int k = 1; loops && k <= loops[0]; k++) {
        if (loops[k] == -1) continue;
        const int l = loops[k] < 0 ? -loops[k] : loops[k];
        const int32_t *kids = lists->children[l];
        for (int p = 1; kids && p <= kids[0]; p++) {
            if (kids[p] == -1) continue;
            const int edge = edge_at(lists, l, p);
            if (!item_is(lists, edge, T_EDGE)) return 0;
        }
    }
    return 1;
}

int make_face_edge_curves(wf_topo_lists *lists, int face, int group, int colour)
{
    int last = 0;
    const int32_t *loops = lists->children[face];
    for (int k = 1; loops && k <= loops[0]; k++) {
        if (loops[k] == -1) continue;
        const int l = loops[k] < 0 ? -loops[k] : loops[k];
        char part[32];
        if (int id = kvg_source_id(lists->entities[l]))
            snprintf(part, sizeof part, "li%d", id);
        else
            snprintf(part, sizeof part, "l%d", k - 1);
        const int32_t *kids = lists->children[l];
        for (int p = 1; kids && p <= kids[0]; p++) {
            if (kids[p] == -1) continue;
            const int edge = edge_at(lists, l, p);
            if (!item_is(lists, edge, T_EDGE) || !lists->entities[edge]) continue;
            WFI_ENTITY *curve = lists->entities[edge];
            // A new CAD object each time: the curve's tag word is set aside meanwhile.
            intptr_t saved = 0;
            wfi255(curve, &saved);
            wfi256(curve, 0);
            int tag = 0;
            int rc = om2000(curve, &tag);
            wfi256(curve, saved);
            if (rc != 0) last = rc;
            if (tag <= 0) continue;
            char name[96];
            if (int id = kvg_source_id(curve))
                snprintf(name, sizeof name, "%s_%d_fi_%d", part, k - 1, id);
            else
                snprintf(name, sizeof name, "%s_%d_x_%d", part, k - 1, p - 1);
            QF_OBJ_set_name(tag, name);
            if (colour > 0) QF_OBJ_set_color(tag, colour);
            if (int g = QF_GROUP_add_member_to_group(tag, group)) last = g;
        }
    }
    return last;
}

int loop_word(WFI_ENTITY *loop_record, int element) { return get_word<38>(loop_record, element); }

void set_loop_word(WFI_ENTITY *loop_record, int element, int value)
{
    put_word<38>(loop_record, element, (int16_t)value);
}

int32_t loop_list(WFI_ENTITY *loop_record, int element)
{
    return get_word<99>(loop_record, element);
}

void set_loop_list(WFI_ENTITY *loop_record, int element, int32_t list)
{
    put_word<99>(loop_record, element, list);
}

int loop_kind(WFI_ENTITY *loop_record) { return get_word<8>(loop_record, 1); }

void set_loop_kind(WFI_ENTITY *loop_record, int kind) { put_word<8>(loop_record, 1, kind); }

void set_record_word(WFI_ENTITY *loop_record, int code)
{
    int16_t *tried = nullptr;
    if (!loop_record || wfi_element<38>(loop_record, LOOP_WORD_TRIED, &tried) != 0 || !tried)
        return;
    int16_t *word = nullptr;
    if (wfi_element<38>(loop_record, *tried + 3, &word) != 0 || !word) return;
    // Kernel and CAD codes run beyond the word; such a code keeps its meaning of a failure.
    *word = code >= SHRT_MIN && code <= SHRT_MAX ? (int16_t)code : (int16_t)SHRT_MAX;
}

void delete_loop_lists(int32_t list_of_lists, int32_t first, int32_t second)
{
    int n = 0;
    if (list_of_lists && KI_colist(list_of_lists, &n) == 0) {
        for (int pos = 1; pos <= n; pos++) {
            int32_t l = 0;
            if (KI_gttgli(list_of_lists, pos, 1, &l) == 0 && l) KI_delist(l);
        }
    }
    if (first) KI_delist(first);
    if (second) KI_delist(second);
}

} // extern "C"
