// The trimmed-surface enquiry of a face and the plain topology enquiry: the face as a tree of
// pieces, loops and fins, its surface converted to a B-surface within a tolerance when asked.
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "cadapi/brep.h"
#include "cadapi/qf_legacy.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "model.h"

using namespace cad;

namespace {

int test_pieces = 0;

Object *face_object_of(tag_t face)
{
    Object *o = find_object(face, QF_solid_type);
    return (o && o->subtype == QF_solid_face_subtype && o->bpart.kernel) ? o : nullptr;
}

// Kernel edges of the face's body to their edge objects.
std::unordered_map<int32_t, tag_t> edge_objects(tag_t face)
{
    std::unordered_map<int32_t, tag_t> map;
    tag_t body = 0;
    QF_list_p_t edges = nullptr;
    int n = 0;
    if (QF_MODL_ask_face_body(face, &body) != 0 || QF_MODL_ask_body_edges(body, &edges) != 0)
        return map;
    QF_MODL_ask_list_count(edges, &n);
    for (int i = 0; i < n; i++) {
        tag_t edge = 0;
        if (QF_MODL_ask_list_item(edges, i, &edge) == 0) map[es7010_(&edge)] = edge;
    }
    QF_MODL_delete_list(&edges);
    return map;
}

QF_BREP_topology_t *new_items(int n)
{
    return n > 0 ? static_cast<QF_BREP_topology_t *>(calloc(n, sizeof(QF_BREP_topology_t)))
                 : nullptr;
}

// The kernel's children of a face (loops) or loop (fins) as a new array; false when the
// kernel cannot list them.
bool kernel_kids(int32_t entity, bool face, std::vector<int32_t> *out)
{
    int n = 0;
    int32_t *kids = nullptr;
    int rc = face ? VK_FACE_ask_loops(entity, &n, &kids) : VK_LOOP_ask_fins(entity, &n, &kids);
    if (rc != 0) return false;
    out->assign(kids, kids + n);
    VK_MEMORY_free(kids);
    return true;
}

// Fills a loop item with its fins.
int fill_loop(QF_BREP_topology_t *loop, const std::unordered_map<int32_t, tag_t> &edges)
{
    std::vector<int32_t> fins;
    if (!kernel_kids(loop->kernel, false, &fins)) return QF_ERR_KERNEL;
    loop->num_children = (int)fins.size();
    loop->children = new_items(loop->num_children);
    for (int i = 0; i < loop->num_children; i++) {
        QF_BREP_topology_t *fin = &loop->children[i];
        int32_t edge = 0, curve = 0;
        int same = 1;
        fin->type = QF_BREP_FIN_TOPO;
        fin->kernel = fins[i];
        fin->sense = 1;
        if (VK_FIN_ask_edge(fins[i], &edge) == 0) {
            auto at = edges.find(edge);
            if (at != edges.end()) fin->tag = at->second;
        }
        if (VK_FIN_ask_oriented_curve(fins[i], &curve, &same) == 0 && !same) fin->sense = -1;
    }
    return QF_OK;
}

// Fills a piece item with the face's loops and fins.
int fill_piece(QF_BREP_topology_t *piece, Object *face, int32_t surface,
               const std::unordered_map<int32_t, tag_t> &edges)
{
    piece->type = QF_BREP_FACE_TOPO;
    piece->tag = face->tag;
    piece->kernel = face->bpart.kernel;
    piece->sense = 1;
    piece->surface = surface;
    std::vector<int32_t> loops;
    if (!kernel_kids(face->bpart.kernel, true, &loops)) return QF_ERR_KERNEL;
    piece->num_children = (int)loops.size();
    piece->children = new_items(piece->num_children);
    for (int i = 0; i < piece->num_children; i++) {
        piece->children[i].type = QF_BREP_LOOP_TOPO;
        piece->children[i].kernel = loops[i];
        piece->children[i].sense = 1;
        if (int rc = fill_loop(&piece->children[i], edges)) return rc;
    }
    return QF_OK;
}

// The shortest edge of the face that is not collapsed to a vertex (kernel units; HUGE_VAL when
// none can be measured).
double shortest_edge(int32_t face)
{
    int n = 0;
    int32_t *edges = nullptr;
    double shortest = HUGE_VAL;
    if (VK_FACE_ask_edges(face, &n, &edges) != 0) return shortest;
    VK_TOPOL_eval_mass_props_o_t o = {2, VK_MASS_AMOUNT_YES, VK_MASS_PERIPHERY_NO,
                                      VK_MASS_CENTRE_NO};
    for (int i = 0; i < n; i++) {
        int degenerate = 0;
        double length = 0, mass = 0, c[3], periphery = 0;
        if (VKX_edge_is_degenerate(edges[i], &degenerate) == 0 && degenerate) continue;
        if (VK_TOPOL_eval_mass_props(1, &edges[i], 0.99, &o, &length, &mass, c, &periphery) == 0 &&
            length > 0 && length < shortest)
            shortest = length;
    }
    VK_MEMORY_free(edges);
    return shortest;
}

// The B-surface of the face within the tolerance (kernel units), or the enquiry's error.
int converted_surface(int32_t face, double tolerance, int32_t *bsurf)
{
    int rc = VKX_face_bsurface(face, tolerance, bsurf);
    VK_ERROR_clear_last();
    if (rc == 0) return QF_OK;
    return rc == VK_ERR_GENERAL ? QF_BREP_ERR_NO_FIT : QF_ERR_KERNEL;
}

// The tree of n pieces of the face (each with its own converted surface when one is asked).
int build_tree(Object *face, int n, bool convert, double tolerance, QF_BREP_topology_t **out)
{
    QF_BREP_topology_t *root = new_items(1);
    root->type = QF_BREP_TRIMSURF_TOPO;
    root->sense = 1;
    root->num_children = 1;
    root->children = new_items(1);
    QF_BREP_topology_t *surface = &root->children[0];
    surface->type = QF_BREP_SURFACE_TOPO;
    surface->sense = 1;
    surface->num_children = n;
    surface->children = new_items(n);
    auto edges = edge_objects(face->tag);
    int rc = QF_OK;
    for (int i = 0; i < n && rc == QF_OK; i++) {
        int32_t surf = 0;
        if (convert)
            rc = converted_surface(face->bpart.kernel, tolerance, &surf);
        else if (VK_FACE_ask_surf(face->bpart.kernel, &surf) != 0)
            rc = QF_ERR_KERNEL;
        if (rc != QF_OK) break;
        // The piece owns a converted surface from here on, so a failure below frees it.
        surface->children[i].owned = convert ? 1 : 0;
        rc = fill_piece(&surface->children[i], face, surf, edges);
    }
    VK_ERROR_clear_last();
    if (rc != QF_OK) {
        QF_BREP_free_topology(root);
        return rc;
    }
    *out = root;
    return QF_OK;
}

void free_items(QF_BREP_topology_t *item)
{
    for (int i = 0; i < item->num_children; i++) free_items(&item->children[i]);
    if (item->owned && item->surface) VK_ENTITY_delete(1, &item->surface);
    free(item->children);
}

} // namespace

extern "C" {

void QF_TEST_set_trimmed_pieces(int n) { test_pieces = n > 1 ? n : 0; }

int PX_BREP_ask_trimmed_surface(tag_t face, const QF_BREP_options_t *options,
                                const double tolerances[2], QF_BREP_topology_t **topology)
{
    CAD_NEED_SESSION();
    Object *o = face_object_of(face);
    if (!o || !options || !tolerances || !topology) return QF_ERR_BAD_TAG;
    *topology = nullptr;
    if (!(tolerances[0] > 0) || !(tolerances[1] > 0)) return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        pxsesf_();
        const double f = session().scale[0];
        // Trimming within a tolerance that swallows an edge of the face would lose the edge.
        if (tolerances[1] * f >= shortest_edge(o->bpart.kernel))
            return (int)QF_BREP_ERR_TOLERANCE_TOO_LOOSE;
        int pieces = options->values[0] != 0 && test_pieces > 1 ? test_pieces : 1;
        return build_tree(o, pieces, options->convert != 0, tolerances[1] * f, topology);
    });
}

int QF_BREP_ask_topology(tag_t face, QF_BREP_topology_t **topology)
{
    CAD_NEED_SESSION();
    Object *o = face_object_of(face);
    if (!o || !topology) return QF_ERR_BAD_TAG;
    *topology = nullptr;
    return guard([&] { return build_tree(o, 1, false, 0, topology); });
}

void QF_BREP_free_topology(QF_BREP_topology_t *topology)
{
    if (!topology) return;
    free_items(topology);
    free(topology);
}

} // extern "C"
