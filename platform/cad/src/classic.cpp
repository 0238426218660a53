// The kernel's classic by-reference routines of lists, bodies, enquiry and interface parameters,
// over the kernel layer's model calls.
#include "cadapi/classic.h"

#include <stdlib.h>

#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "classic_frame.h"

using cad::put;

// Forwards each by-reference call to the kernel layer and stores the returned code through put,
// which skips a null ifail. Inputs are dereferenced directly, so callers must pass them, and the
// calls run without the quietly frame, so only returned codes are reported here. The longest path
// is idcoen_: connected picks an enquiry from the entity's class and the class wanted,
// without_degenerate drops collapsed edges and fins, and the rest goes into a new tag list that
// the caller then owns.
extern "C" void crlist_(const int *kind, int32_t *list, int *ifail)
{
    put(ifail, VKX_list_create(*kind, list));
}

// The position reaches the kernel layer unchanged; idcoen_ passes 0 for it when it fills a new
// list.
extern "C" void ptinli_(const int32_t *list, const int *pos, const int *n, const int32_t *values,
                        int *ifail)
{
    put(ifail, VKX_list_put_ints(*list, *pos, *n, values));
}

extern "C" void gtinli_(const int32_t *list, const int *pos, const int *n, int32_t *values,
                        int *ifail)
{
    put(ifail, VKX_list_get_ints(*list, *pos, *n, values));
}

// Tags are plain int32_t values, so reading them takes the same call as gtinli_.
extern "C" void gttgli_(const int32_t *list, const int *pos, const int *n, int32_t *values,
                        int *ifail)
{
    put(ifail, VKX_list_get_ints(*list, *pos, *n, values));
}

extern "C" void gtrlli_(const int32_t *list, const int *pos, const int *n, double *values,
                        int *ifail)
{
    put(ifail, VKX_list_get_reals(*list, *pos, *n, values));
}

extern "C" void colist_(const int32_t *list, int *count, int *ifail)
{
    put(ifail, VKX_list_count(*list, count));
}

extern "C" void delist_(const int32_t *list, int *ifail) { put(ifail, VKX_list_delete(*list)); }

extern "C" void crtoby_(const int *body_type, const int32_t *types, const int32_t *ids,
                        const int32_t *children, int32_t *created, int *state, int *offending,
                        int *ifail)
{
    // The body's own tag lands in this local; the caller learns of the result through created,
    // state and offending.
    int32_t body = 0;
    put(ifail, VKX_body_create_from_lists(*body_type, *types, *ids, *children, &body, created,
                                          state, offending));
}

extern "C" void attgeo_(const int32_t *topol, const int32_t *geom, const int *sense, int *ifail)
{
    // The sense is reduced to a sign: -5 becomes -1, while 0 and 7 both become 1.
    put(ifail, VKX_attach_geometry(*topol, *geom, *sense < 0 ? -1 : 1));
}

extern "C" void detgeo_(const int32_t *topol, int *ifail)
{
    put(ifail, VKX_detach_geometry(*topol));
}

extern "C" void chcken_(const int32_t *entity, const int *value, const int *n, const int *selectors,
                        int *n_faults, int32_t *codes, int32_t *entities, int32_t *details,
                        int *ifail)
{
    put(ifail, VKX_check(*entity, *value, *n, selectors, n_faults, codes, entities, details));
}

extern "C" void dlorph_(const int *cls, int *ifail)
{
    // The call insists on a second output, which this interface has no argument for.
    int n = 0;
    put(ifail, VKX_delete_orphans(*cls, &n));
}

extern "C" void enenty_(const int32_t *entity, const int *n_wanted, int *count, int32_t *words,
                        int *ifail)
{
    // Starting at 0 means that a word the enquiry does not fill goes out as 0.
    int32_t w[3] = {0, 0, 0};
    int rc = VK_ENTITY_ask_top_class(*entity, &w[0], &w[1], &w[2]);
    // The classic interface numbers swept surfaces 4009 (4007 is its blend class).
    if (w[1] == VK_CLASS_SURFACE && w[2] == VK_TYPE_SWEPT) w[2] = CLASSIC_SURFACE_SWEPT;
    // The clamp keeps the loop inside w: a request for 5 words gives 3, and a request for -2 gives
    // none.
    int n = *n_wanted < 3 ? *n_wanted : 3;
    if (n < 0) n = 0;
    for (int i = 0; i < n; i++) words[i] = w[i];
    // A failed enquiry reports a count of 0, even though the words themselves have been written.
    if (count) *count = rc == 0 ? n : 0;
    put(ifail, rc);
}

// The values array must hold the point and the n_derivs derivatives asked for.
extern "C" void enpopc_(const int32_t *curve, const double *t, const int *n_derivs, double *values,
                        int *ifail)
{
    put(ifail, VK_CURVE_eval(*curve, *t, *n_derivs, values));
}

// The distinct end vertices of a list of edges, in a new malloc'd array of *n.
static VK_tag_t *end_vertices(const VK_tag_t *edges, int ne, int *n)
{
    // Each edge adds at most two vertices; the extra slot keeps the size above zero when there are
    // no edges.
    VK_tag_t *v = (VK_tag_t *)malloc(sizeof(VK_tag_t) * (size_t)(2 * ne + 1));
    int k = 0;
    for (int i = 0; i < ne; i++) {
        VK_tag_t ends[2] = {0, 0};
        VK_EDGE_ask_vertices(edges[i], ends);
        for (int j = 0; j < 2; j++) {
            // A zero tag counts as already seen, so an edge without vertices adds nothing. The
            // search keeps first-seen order: edges (1,2), (2,3), (3,1) give 1, 2, 3.
            bool seen = ends[j] == 0;
            for (int m = 0; m < k && !seen; m++) seen = v[m] == ends[j];
            if (!seen) v[k++] = ends[j];
        }
    }
    *n = k;
    return v;
}

// The geometry attached to a vertex (its point), an edge or fin (its curve) or a face (its
// surface), as a list of none or one.
static int attached_geometry(int32_t entity, int32_t ecls, int cls, int *n, VK_tag_t **out)
{
    VK_tag_t g = 0;
    // The code starts as a refusal, so an entity and class that match none of the pairs below,
    // such as a face asked for a point, return VK_ERR_BAD_ARG.
    int same = 1, rc = VK_ERR_BAD_ARG;
    if (ecls == VK_CLASS_VERTEX && cls == VK_CLASS_POINT) rc = VK_VERTEX_ask_point(entity, &g);
    if (ecls == VK_CLASS_EDGE && cls == VK_CLASS_CURVE) rc = VK_EDGE_ask_curve(entity, &g);
    if (ecls == VK_CLASS_FIN && cls == VK_CLASS_CURVE)
        rc = VK_FIN_ask_oriented_curve(entity, &g, &same);
    if (ecls == VK_CLASS_FACE && cls == VK_CLASS_SURFACE) rc = VK_FACE_ask_surf(entity, &g);
    // Allocation waits until the enquiry has succeeded, so an error leaves nothing to free. An
    // entity without geometry still gets a one-slot array, with a count of 0.
    if (rc) return rc;
    *out = (VK_tag_t *)malloc(sizeof(VK_tag_t));
    (*out)[0] = g;
    *n = g ? 1 : 0;
    return 0;
}

// Connected entities through the kernel's topology enquiries.
static int connected(int32_t entity, int cls, int *n, VK_tag_t **out)
{
    // On success the caller owns *out and must free it when it is set, even if the count is 0.
    int32_t ecls = 0;
    int rc = VK_ENTITY_ask_class(entity, &ecls);
    if (rc) return rc;
    *n = 0;
    *out = nullptr;
    // Geometry is settled before the switch because it follows one rule for all the entity
    // classes: none or one.
    if (cls == VK_CLASS_POINT || cls == VK_CLASS_CURVE || cls == VK_CLASS_SURFACE)
        return attached_geometry(entity, ecls, cls, n, out);
    // The outer choice is the entity's class, the inner one the class wanted; a pair with no
    // branch falls out to the refusal at the end.
    switch (ecls) {
        case VK_CLASS_BODY:
            switch (cls) {
                case VK_CLASS_SHELL: return VK_BODY_ask_shells(entity, n, out);
                case VK_CLASS_FACE: return VK_BODY_ask_faces(entity, n, out);
                case VK_CLASS_LOOP: return VK_BODY_ask_loops(entity, n, out);
                case VK_CLASS_FIN: return VK_BODY_ask_fins(entity, n, out);
                case VK_CLASS_EDGE: return VK_BODY_ask_edges(entity, n, out);
                case VK_CLASS_VERTEX: return VK_BODY_ask_vertices(entity, n, out);
            }
            break;
        case VK_CLASS_FACE:
            if (cls == VK_CLASS_LOOP) return VK_FACE_ask_loops(entity, n, out);
            if (cls == VK_CLASS_EDGE) return VK_FACE_ask_edges(entity, n, out);
            // A face reaches its vertices through its edges, and neighbouring edges share ends:
            // four edges in a ring give eight ends but four vertices.
            if (cls == VK_CLASS_VERTEX) {
                int ne = 0;
                VK_tag_t *edges = nullptr;
                if ((rc = VK_FACE_ask_edges(entity, &ne, &edges)) != 0) return rc;
                *out = end_vertices(edges, ne, n);
                VK_MEMORY_free(edges);
                return 0;
            }
            break;
        case VK_CLASS_EDGE:
            if (cls == VK_CLASS_FACE) return VK_EDGE_ask_faces(entity, n, out);
            if (cls == VK_CLASS_FIN) return VK_EDGE_ask_fins(entity, n, out);
            if (cls == VK_CLASS_VERTEX) {
                VK_tag_t ends[2] = {0, 0};
                if ((rc = VK_EDGE_ask_vertices(entity, ends)) != 0) return rc;
                VK_tag_t *v = (VK_tag_t *)malloc(sizeof(VK_tag_t) * 2);
                int k = 0;
                // A closed edge with one vertex at both ends gives that vertex once, and an edge
                // without vertices gives a count of 0.
                if (ends[0]) v[k++] = ends[0];
                if (ends[1] && ends[1] != ends[0]) v[k++] = ends[1];
                *n = k;
                *out = v;
                return 0;
            }
            if (cls == VK_CLASS_LOOP) {
                int nf = 0;
                VK_tag_t *fins = nullptr;
                if ((rc = VK_EDGE_ask_fins(entity, &nf, &fins)) != 0) return rc;
                // There is one entry per fin and no removal of repeats, so an edge with two fins
                // in the same loop lists that loop twice.
                VK_tag_t *v = (VK_tag_t *)malloc(sizeof(VK_tag_t) * (size_t)(nf + 1));
                for (int i = 0; i < nf; i++) VK_FIN_ask_loop(fins[i], &v[i]);
                VK_MEMORY_free(fins);
                *n = nf;
                *out = v;
                return 0;
            }
            break;
        case VK_CLASS_SHELL:
            if (cls == VK_CLASS_FACE) return VKX_ask_kids(entity, n, out);
            break;
        case VK_CLASS_FIN: {
            VK_tag_t *v = (VK_tag_t *)malloc(sizeof(VK_tag_t));
            int32_t loop = 0;
            if (cls == VK_CLASS_EDGE)
                rc = VK_FIN_ask_edge(entity, v);
            else if (cls == VK_CLASS_LOOP)
                rc = VKX_ask_parent(entity, v);
            else if (cls == VK_CLASS_FACE) {
                // The face is two levels above the fin: the fin's parent is its loop, and the
                // loop's parent is the face.
                if ((rc = VKX_ask_parent(entity, &loop)) == 0) rc = VKX_ask_parent(loop, v);
            } else
                rc = VK_ERR_BAD_ARG;
            // The slot was allocated before the class was tested, so a refusal has to release it
            // too.
            if (rc) {
                free(v);
                return rc;
            }
            *n = *v ? 1 : 0;
            *out = v;
            return 0;
        }
        case VK_CLASS_LOOP:
            if (cls == VK_CLASS_FIN) return VK_LOOP_ask_fins(entity, n, out);
            if (cls == VK_CLASS_VERTEX) {
                int ne = 0;
                VK_tag_t *edges = nullptr;
                // This call comes back into the edge branch below, whose array is malloc'd here
                // rather than by the kernel; hence the plain free afterwards.
                if ((rc = connected(entity, VK_CLASS_EDGE, &ne, &edges)) != 0) return rc;
                *out = end_vertices(edges, ne, n);
                free(edges);
                return 0;
            }
            if (cls == VK_CLASS_EDGE) {
                int nf = 0;
                VK_tag_t *fins = nullptr;
                if ((rc = VK_LOOP_ask_fins(entity, &nf, &fins)) != 0) return rc;
                // Edges come out in fin order, one per fin, so an edge that the loop runs along
                // twice appears twice.
                VK_tag_t *v = (VK_tag_t *)malloc(sizeof(VK_tag_t) * (size_t)(nf + 1));
                for (int i = 0; i < nf; i++) VK_FIN_ask_edge(fins[i], &v[i]);
                VK_MEMORY_free(fins);
                *n = nf;
                *out = v;
                return 0;
            }
            break;
    }
    return VK_ERR_BAD_ARG;
}

// Edges collapsed to a point (and their fins) stand for a face's pole, which this interface's
// topology has no edge for: they are left out of the edges and fins it gives.
static int without_degenerate(int cls, int n, VK_tag_t *v)
{
    // The array is compacted in place: k never passes i, so a write only lands on an entry already
    // read.
    int k = 0;
    for (int i = 0; i < n; i++) {
        // An edge stands for itself; a fin is replaced by its edge just below.
        int32_t edge = v[i];
        int degenerate = 0;
        if (cls == VK_CLASS_FIN && VK_FIN_ask_edge(v[i], &edge) != 0) edge = 0;
        // An item is dropped only when the enquiry succeeds and says degenerate. If the fin's edge
        // or its state cannot be found, the item stays.
        if (edge && VKX_edge_is_degenerate(edge, &degenerate) == 0 && degenerate) continue;
        v[k++] = v[i];
    }
    return k;
}

extern "C" void idcoen_(const int32_t *entity, const int *cls, int *count, int32_t *list,
                        int *ifail)
{
    int n = 0;
    VK_tag_t *v = nullptr;
    *count = 0;
    *list = 0;
    int rc = connected(*entity, *cls, &n, &v);
    // The filter covers edges and fins only, so the vertices of a collapsed edge are still
    // reported.
    if (rc == 0 && (*cls == VK_CLASS_EDGE || *cls == VK_CLASS_FIN))
        n = without_degenerate(*cls, n, v);
    // The list is made even when nothing was found, so success hands out a list to delete together
    // with a count of 0.
    if (rc == 0) rc = VKX_list_create(VK_LIST_TAG, list);
    if (rc == 0 && n > 0) rc = VKX_list_put_ints(*list, 0, n, v);
    // The count is set last, so it stays 0 when any earlier step fails.
    if (rc == 0) *count = n;
    if (v) free(v); // VK_MEMORY_free and free share the C heap in this layer
    put(ifail, rc);
}

extern "C" void idpofv_(const int32_t *vertex, int32_t *point, int *ifail)
{
    put(ifail, VK_VERTEX_ask_point(*vertex, point));
}

extern "C" void idsoff_(const int32_t *face, int32_t *surface, int *sense, int *ifail)
{
    int same = 1;
    int rc = VK_FACE_ask_oriented_surf(*face, surface, &same);
    // The kernel's flag becomes a sign, 1 for the same direction and -1 for the opposite; it is
    // written whatever the return code.
    if (sense) *sense = same ? 1 : -1;
    put(ifail, rc);
}

extern "C" void negent_(const int32_t *entity, int *ifail) { put(ifail, VKX_negate(*entity)); }

extern "C" void outlen_(const int32_t *entity, double *tolerance, int *ifail)
{
    put(ifail, VKX_tolerance_ask(*entity, tolerance));
}

extern "C" void setlen_(const int32_t *entity, const double *tolerance, double *needed,
                        int *applied, int *ifail)
{
    // A local takes the value so that needed may be null; it goes out on failure too, as 0 if the
    // call wrote nothing.
    double need = 0;
    int rc = VKX_tolerance_set(*entity, *tolerance, &need);
    if (needed) *needed = need;
    if (applied) *applied = rc == 0;
    put(ifail, rc);
}

extern "C" void seintp_(const int *number, const int *ivalue, const double *rvalue, int *ifail)
{
    // A caller setting an integer parameter may leave out the real, which is then passed as 0.0.
    put(ifail, VKX_iparam_set(*number, *ivalue, rvalue ? *rvalue : 0.0));
}

extern "C" void ouintp_(const int *number, int *ivalue, double *rvalue, int *ifail)
{
    // Only the real output is optional; ivalue goes straight to the call.
    double r = 0;
    int rc = VKX_iparam_ask(*number, ivalue, &r);
    if (rvalue) *rvalue = r;
    put(ifail, rc);
}
