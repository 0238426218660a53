// Silhouette curves of a solid body in a view: the body's edges where the body turns from
// facing the viewer to facing away, as curves that depend on the view. And the layout view
// names that the reader walks when it makes them.
#include <cmath>
#include <vector>

#include "cadapi/silhouettes.h"
#include "classic_frame.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "model.h"

using namespace cad;

namespace {

// Below this a face is seen edge-on, not turned towards the viewer.
constexpr double kEdgeOn = 1e-9;

// A point inside the edge, in kernel units. Kernel enquiries run in frames of their own
// (quietly): a failure is an answer here, never a jump past this layer's objects.
bool edge_middle(int32_t edge, double p[3])
{
    VK_tag_t curve = 0;
    double range[2];
    return quietly([&] {
               int rc = VK_EDGE_ask_curve(edge, &curve);
               if (rc || !curve) return rc ? rc : VK_ERR_BAD_TAG;
               int32_t on = 0;
               if (VKX_edge_ask_range(edge, &on, range) != 0 || on != curve) {
                   VK_ERROR_clear_last();
                   if ((rc = VK_CURVE_ask_interval(curve, range)) != 0) return rc;
               }
               return VK_CURVE_eval(curve, 0.5 * (range[0] + range[1]), 0, p);
           }) == 0;
}

// Whether the face turns towards the viewer at the point: its outward normal along the
// view's axis towards the viewer.
bool faces_viewer(int32_t face, const double p[3], const double towards[3])
{
    VK_tag_t surf = 0;
    int same = 1;
    double uv[2], q[3], n[3];
    if (quietly([&] {
            int rc = VK_FACE_ask_oriented_surf(face, &surf, &same);
            if (rc == 0) rc = VK_SURF_parameterise_vector(surf, p, uv);
            return rc ? rc : VK_SURF_eval_with_normal(surf, uv[0], uv[1], q, n);
        }) != 0)
        return false;
    double s = n[0] * towards[0] + n[1] * towards[1] + n[2] * towards[2];
    return (same ? s : -s) > kEdgeOn;
}

// Whether the edge lies on the body's outline seen along towards: it bounds one face on one
// side only, or two faces of which one turns towards the viewer and the other does not. A seam
// (one face on both sides) is no outline.
bool on_outline(int32_t edge, const double towards[3])
{
    int n = 0, n_fins = 0;
    VK_tag_t *faces = nullptr, *fins = nullptr;
    if (quietly([&] {
            int rc = VK_EDGE_ask_faces(edge, &n, &faces);
            return rc ? rc : VK_EDGE_ask_fins(edge, &n_fins, &fins);
        }) != 0) {
        VK_MEMORY_free(faces);
        return false;
    }
    VK_MEMORY_free(fins);
    bool outline = n_fins == 1;
    double p[3];
    if (n == 2 && edge_middle(edge, p))
        outline = faces_viewer(faces[0], p, towards) != faces_viewer(faces[1], p, towards);
    VK_MEMORY_free(faces);
    return outline;
}

// The edge's curve made a silhouette curve of the view.
int silhouette_of_edge(tag_t edge, Object *view, std::vector<tag_t> &made)
{
    tag_t curve = 0;
    int rc = QF_MODL_create_curve_from_edge(edge, &curve);
    if (rc) return rc;
    Object *c = find_object(curve);
    if (!c) return QF_ERR_BAD_TAG;
    c->subtype = c->type == QF_line_type ? 0 : c->type == QF_circle_type ? 1 : 2;
    c->type = QF_silhouette_type;
    link_member(view, c);
    made.push_back(curve);
    return QF_OK;
}

// The layout of that name in the work part, the current one for "".
Object *layout_named(const char *name)
{
    Part *p = work_part();
    if (!p || !name) return nullptr;
    if (!*name) return find_object(p->layout, QF_layout_type);
    return named_object(p, QF_layout_type, name);
}

} // namespace

extern "C" {

int QF_CURVE_create_silhouette(tag_t body, tag_t view, int *n_curves, tag_t **curves)
{
    CAD_NEED_SESSION();
    if (n_curves) *n_curves = 0;
    if (curves) *curves = nullptr;
    Object *b = find_object(body, QF_solid_type);
    Object *v = find_object(view, QF_view_type);
    if (!b || !b->body || !b->body->kernel || !v) return QF_ERR_BAD_TAG;
    Part *p = work_part();
    if (!p || v->part != p->tag || b->part != p->tag) return QF_ERR_NOT_SAME_PART;
    return guard([&] {
        // The view's third axis points from the model towards the viewer.
        const double *towards = view_data(v).matrix + 6;
        QF_list_p_t edges = nullptr;
        int rc = QF_MODL_ask_body_edges(body, &edges);
        int count = 0;
        if (rc == 0) rc = QF_MODL_ask_list_count(edges, &count);
        std::vector<tag_t> made;
        for (int i = 0; rc == 0 && i < count; ++i) {
            tag_t edge = 0;
            rc = QF_MODL_ask_list_item(edges, i, &edge);
            Object *e = rc == 0 ? find_object(edge) : nullptr;
            if (e && on_outline(e->bpart.kernel, towards)) rc = silhouette_of_edge(edge, v, made);
        }
        QF_MODL_delete_list(&edges);
        if (rc == 0 && curves && n_curves)
            rc = give_tags(made, curves, n_curves);
        else if (rc == 0 && n_curves)
            *n_curves = static_cast<int>(made.size());
        return rc;
    });
}

int uc6472(const char *layout_name, int *n_views)
{
    CAD_NEED_SESSION();
    if (!n_views) return QF_ERR_BAD_ARGUMENT;
    *n_views = 0;
    Object *l = layout_named(layout_name);
    if (!l) return QF_ERR_NOT_FOUND;
    *n_views = static_cast<int>(l->members.size());
    return QF_OK;
}

int uc6473(const char *layout_name, char view_name[QF_VIEW_NAME_SIZE])
{
    CAD_NEED_SESSION();
    if (!view_name) return QF_ERR_BAD_ARGUMENT;
    Object *l = layout_named(layout_name);
    if (!l) return QF_ERR_NOT_FOUND;
    return guard([&] {
        std::string previous = view_name;
        view_name[0] = '\0';
        bool take = previous.empty();
        for (tag_t t : l->members) {
            Object *v = find_object(t, QF_view_type);
            if (!v) continue;
            if (take) return copy_out(v->name, view_name, QF_VIEW_NAME_SIZE);
            take = v->name == previous;
        }
        return QF_OK;
    });
}

} // extern "C"
