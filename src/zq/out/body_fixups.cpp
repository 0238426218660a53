// Body geometry fix-ups.
#include "body_fixups.h"

#include <stdlib.h>

#include "kv_fail.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

// Number of edges that use the vertex.
static int vertex_valence(VK_tag_t vertex, VK_tag_t body)
{
    // A failed edge query gives 0, which fails the caller's test for a valence of exactly 2, so an
    // unknown vertex is never taken as a plain joint.
    int n = 0, count = 0;
    VK_tag_t *edges = nullptr;
    if (VK_BODY_ask_edges(body, &n, &edges) != 0) return 0;
    for (int i = 0; i < n; i++) {
        VK_tag_t v[2] = {0, 0};
        VK_EDGE_ask_vertices(edges[i], v);
        // A closed edge that has the vertex at both ends is counted once, not twice.
        if (v[0] == vertex || v[1] == vertex) count++;
    }
    VK_MEMORY_free(edges);
    return count;
}

// The body is reached through the first face of the edge. An edge without faces gives 0.
static VK_tag_t body_of_edge(VK_tag_t edge)
{
    int n = 0;
    VK_tag_t *faces = nullptr, body = 0;
    if (VK_EDGE_ask_faces(edge, &n, &faces) == 0 && n > 0) VK_FACE_ask_body(faces[0], &body);
    VK_MEMORY_free(faces);
    return body;
}

// For each edge, every loop it lies in is searched forwards and then backwards for the nearest
// edge that has a curve, and the first acceptable neighbour lends its curve and sense. When no
// neighbour qualifies or the attach fails, two messages are issued and *attach_failures stays as
// it was; the caller must therefore have counted these edges as failures beforehand.
extern "C" void attach_edge_geometry(int count, const deferred_edge *edges, int *attach_failures)
{
    for (int k = 0; k < count; k++) {
        const VK_tag_t edge = edges[k].edge;
        VK_tag_t ends[2] = {0, 0};
        VK_EDGE_ask_vertices(edge, ends);
        const VK_tag_t body = body_of_edge(edge);
        int nf = 0, last = 0;
        VK_tag_t *fins = nullptr;
        VK_tag_t chosen = 0, chosen_curve = 0;
        int chosen_sense = 1;
        VK_EDGE_ask_fins(edge, &nf, &fins);
        for (int f = 0; f < nf && !chosen; f++) {
            VK_tag_t loop = 0;
            VK_FIN_ask_loop(fins[f], &loop);
            int nl = 0;
            VK_tag_t *lfins = nullptr;
            if (VK_LOOP_ask_fins(loop, &nl, &lfins) != 0) continue;
            int pos = -1;
            // One element more than needed keeps the request above zero bytes for an empty loop.
            VK_tag_t *le = (VK_tag_t *)malloc(sizeof(VK_tag_t) * (size_t)(nl + 1));
            for (int i = 0; i < nl; i++) {
                VK_FIN_ask_edge(lfins[i], &le[i]);
                // An edge can occur twice in one loop, as a seam does; the walk starts from its
                // first occurrence.
                if (le[i] == edge && pos < 0) pos = i;
            }
            VK_MEMORY_free(lfins);
            for (int dir = 0; dir < 2 && pos >= 0 && !chosen; dir++) {
                for (int step = 1; step < nl; step++) {
                    int i = dir == 0 ? pos + step : pos - step;
                    if (i < 0 || i >= nl) break;
                    VK_tag_t curve = 0;
                    int sense = 1;
                    if (VKX_ask_geometry(le[i], &curve, &sense) != 0 || !curve) continue;
                    VK_tag_t other[2] = {0, 0};
                    VK_EDGE_ask_vertices(le[i], other);
                    // Going forwards, the end of this edge faces the start of the neighbour; going
                    // backwards, its start faces the neighbour's end.
                    VK_tag_t mine = dir == 0 ? ends[1] : ends[0],
                             theirs = dir == 0 ? other[0] : other[1];
                    // A valence of 2 at both vertices means that no other edge branches off there,
                    // so the neighbour's curve can be carried on along this edge.
                    if (vertex_valence(mine, body) == 2 && vertex_valence(theirs, body) == 2) {
                        chosen = le[i];
                        chosen_curve = curve;
                        chosen_sense = sense;
                    }
                    break; // the first edge with a curve decides
                }
            }
            free(le);
        }
        VK_MEMORY_free(fins);
        if (chosen) {
            last = VKX_attach_geometry(edge, chosen_curve, chosen_sense);
            if (last == 0) {
                (*attach_failures)--;
                continue;
            }
        }
        // The status reported is that of the failed attach, or 0 when no neighbour was found to
        // try.
        xlfui_processMessage(ZQ_MSG_GEOMETRY_NOT_ATTACHED, 0, last);
        xlfui_processMessage(ZQ_MSG_NO_OBJECT_CREATED, 0, edges[k].source_id);
    }
}

// Side of the apex a point lies on, along the axis.
static double side(const double p[3], const VK_AXIS2_sf_t &b)
{
    return (p[0] - b.location[0]) * b.axis[0] + (p[1] - b.location[1]) * b.axis[1] +
           (p[2] - b.location[2]) * b.axis[2];
}

// Looks at each face on a cone whose radius is 0 and finds one point of its boundary that is
// clearly on one side of the apex. With the apex at the origin and the axis (0,0,1), a point
// (1,0,2) gives +2, so the cone is replaced by one with the axis (0,0,-1).
extern "C" void fix_cone_orientation(int32_t body)
{
    int nf = 0;
    VK_tag_t *faces = nullptr;
    if (VK_BODY_ask_faces(body, &nf, &faces) != 0) return;
    for (int f = 0; f < nf; f++) {
        VK_tag_t surf = 0;
        int same = 1;
        if (VK_FACE_ask_oriented_surf(faces[f], &surf, &same) != 0 || !surf) continue;
        int32_t cls = 0;
        if (VK_ENTITY_ask_class(surf, &cls) != 0 || cls != VK_TYPE_CONE) continue;
        VK_AXIS2_sf_t b;
        double radius = 0, angle = 0;
        // Only with a radius of 0 is the location of the cone its apex, which the side test relies
        // on.
        if (VK_CONE_ask(surf, &b, &radius, &angle) != 0 || radius != 0.0) continue;
        // A cone's axis points towards its apex: a face whose points lie beyond the apex along the
        // axis needs the axis turned round.
        bool wrong = false;
        int ne = 0;
        VK_tag_t *edges = nullptr;
        VK_FACE_ask_edges(faces[f], &ne, &edges);
        int nv = 0;
        // The array bounds the sample, not the face: vertices beyond 64 are ignored, since one
        // vertex off the apex plane is enough to decide.
        VK_tag_t verts[64];
        for (int i = 0; i < ne && nv < 64; i++) {
            VK_tag_t v[2] = {0, 0};
            VK_EDGE_ask_vertices(edges[i], v);
            for (int j = 0; j < 2; j++) {
                bool seen = !v[j];
                for (int m = 0; m < nv && !seen; m++) seen = verts[m] == v[j];
                if (!seen && nv < 64) verts[nv++] = v[j];
            }
        }
        bool decided = false;
        // A single vertex may be the apex itself, and a ring edge may have no vertex, so in those
        // cases the middle of an edge curve is tested instead.
        if (nv > 1) {
            for (int i = 0; i < nv && !decided; i++) {
                VK_tag_t pt = 0;
                double p[3];
                if (VK_VERTEX_ask_point(verts[i], &pt) != 0 || VK_POINT_ask(pt, p) != 0) continue;
                // A value of exactly 0, as at the apex, decides nothing and the next point is
                // tried.
                double s = side(p, b);
                if (s > 0)
                    wrong = decided = true;
                else if (s < 0)
                    decided = true;
            }
        } else {
            for (int i = 0; i < ne && !decided; i++) {
                VK_tag_t curve = 0;
                int sense = 1;
                double iv[2], p[3];
                if (VKX_ask_geometry(edges[i], &curve, &sense) != 0 || !curve) continue;
                if (VK_CURVE_ask_interval(curve, iv) != 0 ||
                    VK_CURVE_eval(curve, 0.5 * (iv[0] + iv[1]), 0, p) != 0)
                    continue;
                double s = side(p, b);
                if (s > 0)
                    wrong = decided = true;
                else if (s < 0)
                    decided = true;
            }
        }
        VK_MEMORY_free(edges);
        if (!wrong) continue;
        // The new cone is made and attached before the old one goes; the old surface may be shared
        // with other faces, so it is left for the orphan clean-up.
        VK_AXIS2_sf_t nb = b;
        for (int i = 0; i < 3; i++) nb.axis[i] = -b.axis[i];
        VK_tag_t cone = 0;
        if (VK_CONE_create(&nb, 0.0, angle, &cone) != 0 || !cone) {
            clear_last_VK_failure();
            continue;
        }
        // The sense the face had on the old surface is kept. If the new cone is refused, the old
        // surface is attached again before the unused cone is deleted, so the face is not left on
        // a deleted surface.
        if (VKX_attach_geometry(faces[f], cone, same ? 1 : -1) != 0) {
            clear_last_VK_failure();
            VKX_attach_geometry(faces[f], surf, same ? 1 : -1);
            VK_ENTITY_delete(1, &cone);
        }
    }
    VK_MEMORY_free(faces);
}
