// Kernel topology lists of an exported body: one item per body, shell, face, loop, fin, edge
// and vertex, class by class, with its type, label, child labels and geometry (or type code).
// A face without loops gets a vertex loop of its own, and a ring edge a vertex, so that every
// face is bounded and every edge has its ends.
#include "zqi_bodies.h"

#include <stdlib.h>

#include <vector>

#include "cadapi/classic.h"
#include "kv_fail.h"
#include "zqi_switches.h"
#include "zqi_trim_lists.h"

namespace {

int child_class(int cls)
{
    switch (cls) {
        case VK_CLASS_BODY: return VK_CLASS_SHELL;
        case VK_CLASS_SHELL: return VK_CLASS_FACE;
        case VK_CLASS_FACE: return VK_CLASS_LOOP;
        case VK_CLASS_LOOP: return VK_CLASS_FIN;
        case VK_CLASS_FIN: return VK_CLASS_EDGE;
        case VK_CLASS_EDGE: return VK_CLASS_VERTEX;
    }
    return 0;
}

// The tags of a tag list, and the list deleted.
int take_tags(int32_t list, int count, std::vector<int32_t> &out)
{
    out.assign((size_t)count, 0);
    int one = 1, ifail = 0;
    if (count > 0) gttgli_(&list, &one, &count, out.data(), &ifail);
    int dfail = 0;
    if (list) delist_(&list, &dfail);
    return ifail;
}

// The connected entities of a class.
int connected(int32_t entity, int cls, std::vector<int32_t> &out)
{
    int count = 0, ifail = 0;
    int32_t list = 0;
    idcoen_(&entity, &cls, &count, &list, &ifail);
    if (ifail) return ifail;
    return take_tags(list, count, out);
}

int append(int32_t list, int32_t value)
{
    int zero = 0, one = 1, ifail = 0;
    ptinli_(&list, &zero, &one, &value, &ifail);
    return ifail;
}

// A new integer list of the labels (kind 10001).
int label_list(const std::vector<int32_t> &labels, int32_t *list)
{
    int kind = VK_LIST_INT, ifail = 0;
    crlist_(&kind, list, &ifail);
    int n = (int)labels.size(), zero = 0;
    if (ifail == 0 && n > 0) ptinli_(list, &zero, &n, labels.data(), &ifail);
    return ifail;
}

// The geometry or type code that stands for the item in the entity list.
int entity_value(int32_t item, int cls, int32_t *value)
{
    int ifail = 0, type = 0;
    *value = 0;
    switch (cls) {
        case VK_CLASS_VERTEX: idpofv_(&item, value, &ifail); return ifail;
        case VK_CLASS_EDGE: {
            double range[2];
            int32_t curve = 0;
            enedty_(&item, &type, &ifail);
            if (ifail) return ifail;
            // Edges of other kinds, and SP-curves, are read through the edge itself.
            if (type != 5302 && type != 5303 && type != 5305) return 0;
            ougeef_(&item, &curve, range, &ifail);
            if (ifail) return ifail;
            int32_t words[3] = {0, 0, 0};
            int three = 3, n = 0;
            enenty_(&curve, &three, &n, words, &ifail);
            if (ifail) return ifail;
            *value = words[1] == VK_CLASS_CURVE && words[2] == VK_TYPE_SPCURVE ? 0 : curve;
            return 0;
        }
        case VK_CLASS_LOOP:
            enloty_(&item, &type, &ifail);
            *value = ifail ? 5403 : type;
            return 0;
        case VK_CLASS_FACE: {
            int32_t surface = 0;
            int sense = 1;
            idsoff_(&item, &surface, &sense, &ifail);
            if (ifail) return ifail;
            if (sense < 0 && kv_bspline_in_kv_form()) {
                int one = 1;
                detgeo_(&item, &ifail);
                if (ifail == 0) negent_(&surface, &ifail);
                if (ifail == 0) attgeo_(&item, &surface, &one, &ifail);
                if (ifail) return ifail;
                sense = 1;
            }
            *value = sense < 0 ? -surface : surface;
            return 0;
        }
        case VK_CLASS_SHELL:
            enshty_(&item, &type, &ifail);
            *value = type;
            return ifail;
        case VK_CLASS_BODY:
            enbyty_(&item, &type, &ifail);
            *value = type;
            return ifail;
        case VK_CLASS_FIN: {
            // Three slots: the SP-curve and face that trimmed-surface lists may fill, and a
            // real list for the fin's parameter interval.
            int tag_kind = VK_LIST_TAG, real_kind = VK_LIST_REAL;
            int32_t slots[3] = {0, 0, 0};
            crlist_(&tag_kind, value, &ifail);
            if (ifail == 0) crlist_(&real_kind, &slots[2], &ifail);
            int three = 3, zero = 0;
            if (ifail == 0) ptinli_(value, &zero, &three, slots, &ifail);
            return ifail;
        }
    }
    return 0;
}

// Whether the fin uses its edge forwards: the two run the same way along the edge's curve.
bool fin_along_edge(int32_t fin, int32_t edge)
{
    VK_tag_t curve = 0;
    int fin_same = 1, edge_same = 1;
    if (VK_FIN_ask_oriented_curve(fin, &curve, &fin_same) != 0 ||
        VK_EDGE_ask_oriented_curve(edge, &curve, &edge_same) != 0)
        return true;
    return fin_same == edge_same;
}

// The child list of a face without loops, then its vertex loop: a loop item and a vertex item
// at the surface's point (0, 0). Their labels are the tags of the loop's child list and of the
// point, kernel tags that no topological entity ever has, so they never meet another label.
int vertex_loop(int32_t face, int32_t types, int32_t labels, int32_t children, int32_t entities)
{
    int32_t surface = 0, point = 0, loop_children = 0, face_children = 0;
    int sense = 1, ifail = 0;
    double u = 0, v = 0, p[3] = {0, 0, 0};
    idsoff_(&face, &surface, &sense, &ifail);
    if (ifail == 0) enpops_(&surface, &u, &v, p, &ifail);
    if (ifail == 0) crcapo_(&p[0], &p[1], &p[2], &point, &ifail);
    if (ifail == 0) ifail = label_list({point}, &loop_children);
    if (ifail == 0) ifail = label_list({loop_children}, &face_children);
    if (ifail == 0) ifail = append(children, face_children);
    if (ifail) return ifail;
    const int32_t rows[2][4] = {{VK_CLASS_LOOP, loop_children, loop_children, 1},
                                {VK_CLASS_VERTEX, point, 0, point}};
    for (const auto &r : rows) {
        if ((ifail = append(types, r[0])) != 0) return ifail;
        if ((ifail = append(labels, r[1])) != 0) return ifail;
        if ((ifail = append(entities, r[3])) != 0) return ifail;
        // The loop's child list (its label's list) holds the vertex; the vertex has none.
        if ((ifail = append(children, r[2])) != 0) return ifail;
    }
    return 0;
}

// The children of one item appended to the child list: a label list, or 0 for a vertex.
int item_children(int32_t item, int cls, int32_t types, int32_t labels, int32_t children,
                  int32_t entities)
{
    if (cls == VK_CLASS_VERTEX) return append(children, 0);
    std::vector<int32_t> kids;
    int rc = connected(item, child_class(cls), kids);
    if (rc) return rc;
    if (cls == VK_CLASS_FACE && kids.empty())
        return vertex_loop(item, types, labels, children, entities);
    if (cls == VK_CLASS_LOOP && kids.empty()) {
        if ((rc = connected(item, VK_CLASS_VERTEX, kids)) != 0) return rc;
    } else if (cls == VK_CLASS_EDGE && kids.empty()) {
        int32_t vertex = 0;
        int ifail = 0;
        advxed_(&item, &vertex, &ifail);
        if (ifail) return ifail;
        kids.push_back(vertex);
    } else if (cls == VK_CLASS_FIN && !kids.empty()) {
        // The edge's label is negated when this fin uses the edge against its direction. The
        // fin's own sense decides, not its place among the edge's fins: the kernel keeps no
        // order of an edge's fins, and the only fin of a sheet's edge may run either way.
        if (!fin_along_edge(item, kids[0])) kids[0] = -kids[0];
    }
    int32_t list = 0;
    if ((rc = label_list(kids, &list)) != 0) return rc;
    return append(children, list);
}

} // namespace

extern "C" {

int cre_top_lst(int32_t kernel_body, int cls, int32_t types, int32_t labels, int32_t children,
                int32_t entities)
{
    std::vector<int32_t> items;
    int rc = 0;
    if (cls == VK_CLASS_BODY)
        items.push_back(kernel_body);
    else if ((rc = connected(kernel_body, cls, items)) != 0)
        return failure_occurred(rc), rc;
    for (int32_t item : items) {
        int32_t value = 0;
        if ((rc = append(types, cls)) == 0) rc = append(labels, item);
        if (rc == 0) rc = entity_value(item, cls, &value);
        if (rc == 0) rc = append(entities, value);
        if (rc == 0) rc = item_children(item, cls, types, labels, children, entities);
        if (rc) {
            failure_occurred(rc);
            return rc;
        }
    }
    return 0;
}

int ret_top(int32_t body, int32_t kernel_body, WFI_ENTITY **body_record, WFI_LIST **types,
            WFI_LIST **labels, WFI_LIST **children, WFI_LIST **entities, int *kind)
{
    *types = *labels = *children = *entities = nullptr;
    int32_t k[4] = {0, 0, 0, 0}; // types, labels, children, entities
    const int kinds[4] = {VK_LIST_INT, VK_LIST_INT, VK_LIST_TAG, VK_LIST_INT};
    int rc = 0;
    for (int i = 0; i < 4 && rc == 0; i++) crlist_(&kinds[i], &k[i], &rc);
    if (rc) {
        failure_occurred(rc);
        for (int32_t l : k)
            if (l) delent_(&l, &rc);
        return rc ? rc : -1;
    }
    // A real failure of any class wins over the kernel's -1 (lists made all the same).
    static const int classes[7] = {VK_CLASS_BODY, VK_CLASS_SHELL, VK_CLASS_FACE,  VK_CLASS_LOOP,
                                   VK_CLASS_FIN,  VK_CLASS_EDGE,  VK_CLASS_VERTEX};
    int failure = 0;
    bool minus_one = false;
    for (int cls : classes) {
        int r = cre_top_lst(kernel_body, cls, k[0], k[1], k[2], k[3]);
        if (r == -1)
            minus_one = true;
        else if (r != 0 && failure == 0)
            failure = r;
    }
    int result = failure ? failure : minus_one ? -1 : 0;
    if (result == 0 && produce_trimmed_surface_solid() && cre_trm_lst)
        cre_trm_lst(kernel_body, k[0], k[1], k[2], k[3]); // reports its own problems
    if (result == 0 || result == -1) {
        int r = cre_wfi_lst(body, body_record, k[0], k[1], k[2], k[3], types, labels, children,
                            entities, kind);
        if (r != 0) result = r;
    }
    for (int32_t l : k) {
        int ifail = 0;
        delent_(&l, &ifail);
        if (ifail) failure_occurred(ifail);
    }
    return result;
}

} // extern "C"
