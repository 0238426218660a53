// Importing a part file into the work part: its objects are copied with fresh tags, their
// references mapped to the copies, and placed by an orientation, an origin and a scale.
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "classic_frame.h"
#include "kernel_bridge.h"
#include "model.h"

using namespace cad;

namespace {

// Objects of the source that are copied: everything but the part's own fixtures, and the
// matrices that only a skipped fixture uses.
std::vector<Object *> objects_to_copy(Part *src)
{
    std::set<tag_t> skip = {src->part_attr, src->wcs,       src->bounds,     src->units_obj,
                            src->layout,    src->work_view, src->font_table, src->colour_table};
    std::set<tag_t> used, fixture_matrices;
    std::vector<Object *> all;
    for (tag_t t : src->order)
        if (Object *o = find_object(t)) all.push_back(o);
    for (Object *o : all) {
        if (!o->matrix) continue;
        (skip.count(o->tag) ? fixture_matrices : used).insert(o->matrix);
    }
    std::vector<Object *> out;
    for (Object *o : all) {
        if (skip.count(o->tag) || o->type == QF_view_type || o->type == QF_layout_type) continue;
        if (o->type == QF_matrix_type && fixture_matrices.count(o->tag) && !used.count(o->tag))
            continue;
        out.push_back(o);
    }
    return out;
}

void place_point(const double T[12], double p[3])
{
    double r[3];
    to_abs(T, p, r);
    for (int j = 0; j < 3; ++j) p[j] = r[j] + T[9 + j];
}

// Copies of the objects into the work part, links still pointing at the source: QF_OK, or the
// failure of a kernel body copy (the copies made so far stay in copy, for the caller to drop).
int copy_objects(Part *w, const std::vector<Object *> &from, std::map<tag_t, Object *> &copy)
{
    for (Object *o : from) {
        Object *c = new_object(w, o->type, o->subtype);
        copy[o->tag] = c;
        c->status = o->status;
        c->name = o->name;
        c->disp = o->disp;
        c->attrs = o->attrs;
        std::memcpy(c->p, o->p, sizeof c->p);
        std::memcpy(c->q, o->q, sizeof c->q);
        std::memcpy(c->m, o->m, sizeof c->m);
        std::memcpy(c->bounds, o->bounds, sizeof c->bounds);
        c->arc = o->arc;
        c->conic = o->conic;
        c->spline = o->spline;
        c->description = o->description;
        c->layers = o->layers;
        if (o->pattern) c->pattern = std::make_unique<Pattern>(*o->pattern);
        if (o->comp) {
            c->comp = std::make_unique<Component>(*o->comp);
            c->comp->instance = c->comp->occurrence = 0; // mapped below
        }
        if (o->body) {
            c->body = std::make_unique<Body>(*o->body);
            // Its face and edge lists are filled with the copies once all exist: until then a
            // failed copy must not reach the source's objects.
            c->body->faces.clear();
            c->body->edges.clear();
            c->body->kernel = 0;
            int32_t kb = 0;
            // A kernel failure comes back as a code: raised, it would jump over this copy.
            if (quietly([&] { return kernel_body_copy(o->body->kernel, &kb); }) != 0)
                return QF_ERR_KERNEL;
            bind_kernel(c, kb);
        }
        c->bpart = o->bpart;
        c->bpart.kernel = 0; // found again from the copied body when asked
    }
    return QF_OK;
}

// The copy of a source tag, 0 for one that was not copied.
tag_t mapped(const std::map<tag_t, Object *> &copy, tag_t t)
{
    auto it = copy.find(t);
    return it == copy.end() ? 0 : it->second->tag;
}

// The copies' links (matrix, members, component, body faces and edges) turned to the copies.
void link_copies(const std::vector<Object *> &from, std::map<tag_t, Object *> &copy)
{
    for (Object *o : from) {
        Object *c = copy[o->tag];
        c->matrix = mapped(copy, o->matrix);
        for (tag_t m : o->members)
            if (tag_t mt = mapped(copy, m)) link_member(c, find_object(mt));
        if (c->comp) {
            c->comp->instance = mapped(copy, o->comp->instance);
            c->comp->occurrence = mapped(copy, o->comp->occurrence);
        }
        if (c->body) {
            for (tag_t t : o->body->faces) c->body->faces.push_back(mapped(copy, t));
            for (tag_t t : o->body->edges) c->body->edges.push_back(mapped(copy, t));
        }
        c->bpart.body = mapped(copy, o->bpart.body);
    }
}

// Placement: matrices turn, points move, curve centres (in their matrix frame) follow.
void place_copies(std::map<tag_t, Object *> &copy, const double T[12], const double orientation[9],
                  const double origin[3], double scale)
{
    double Q[9];
    for (int i = 0; i < 9; ++i) Q[i] = orientation[i];
    for (auto &[t, c] : copy) {
        if (c->type != QF_matrix_type) continue;
        double m[9];
        for (int r = 0; r < 3; ++r) to_abs(Q, c->m + 3 * r, m + 3 * r);
        std::memcpy(c->m, m, sizeof m);
    }
    for (auto &[t, c] : copy) {
        Object *mx = find_object(c->matrix, QF_matrix_type);
        double shift[3] = {0, 0, 0};
        if (mx) to_local(mx->m, origin, shift);
        switch (c->type) {
            case QF_point_type: place_point(T, c->p); break;
            case QF_line_type:
                place_point(T, c->p);
                place_point(T, c->q);
                break;
            case QF_coordinate_system_type: place_point(T, c->p); break;
            case QF_circle_type:
                for (int j = 0; j < 3; ++j) c->arc.center[j] = c->arc.center[j] * scale + shift[j];
                c->arc.radius *= scale;
                break;
            case QF_conic_type:
                for (int j = 0; j < 3; ++j)
                    c->conic.center[j] = c->conic.center[j] * scale + shift[j];
                c->conic.k1 *= scale;
                c->conic.k2 *= scale;
                break;
            case QF_spline_type:
                for (size_t k = 0; k + 3 < c->spline.poles.size(); k += 4) {
                    double *h = &c->spline.poles[k];
                    double p[3] = {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
                    place_point(T, p);
                    for (int j = 0; j < 3; ++j) h[j] = p[j] * h[3];
                }
                break;
            case QF_reference_set_type:
                place_point(T, c->p);
                {
                    double m[9];
                    for (int r = 0; r < 3; ++r) to_abs(Q, c->m + 3 * r, m + 3 * r);
                    std::memcpy(c->m, m, sizeof m);
                }
                break;
            case QF_component_type:
            case QF_instance_type:
                if (c->comp) {
                    place_point(T, c->comp->origin);
                    double m[9];
                    for (int r = 0; r < 3; ++r) to_abs(Q, c->comp->matrix + 3 * r, m + 3 * r);
                    std::memcpy(c->comp->matrix, m, sizeof m);
                }
                break;
            default: break;
        }
    }
}

// Metres per length unit of the part.
double metres_per_unit(const Part *p) { return p->units == QF_PART_ENGLISH ? 0.0254 : 0.001; }

// The copied bodies moved as the other copies are: their numbers in the source's units placed
// by T and read in the work part's units, so that a body and a point of the source keep their
// relation. QF_OK, or QF_ERR_KERNEL when the kernel refuses a move.
int place_bodies(std::map<tag_t, Object *> &copy, const double T[12], const Part *src,
                 const Part *w)
{
    const double fs = metres_per_unit(src), fw = metres_per_unit(w);
    // p' = A p + t with A the transpose of T's rows (each row an axis image), in metres.
    double k[12];
    bool identity = true;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            k[4 * i + j] = T[3 * j + i] * fw / fs;
            identity = identity && k[4 * i + j] == (i == j ? 1.0 : 0.0);
        }
        k[4 * i + 3] = T[9 + i] * fw;
        identity = identity && k[4 * i + 3] == 0.0;
    }
    if (identity) return QF_OK;
    for (auto &[t, c] : copy)
        if (c->body && c->body->kernel &&
            quietly([&] { return kernel_body_transform(c->body->kernel, k); }) != 0)
            return QF_ERR_KERNEL;
    return QF_OK;
}

// A group of the copies that stand on their own (no body faces or edges, instances, matrices).
tag_t group_copies(Part *w, const std::vector<Object *> &from, std::map<tag_t, Object *> &copy)
{
    Object *g = new_object(w, QF_group_type, 0);
    for (Object *o : from) {
        Object *c = copy[o->tag];
        if (c->bpart.body || c->type == QF_instance_type || c->type == QF_matrix_type) continue;
        link_member(g, c);
    }
    return g->tag;
}

} // namespace

extern "C" int QF_PART_import(const char *part_name, const QF_PART_import_modes_t *modes,
                              const double orientation[9], const double origin[3], double scale,
                              tag_t *group)
{
    CAD_NEED_SESSION();
    if (group) *group = 0;
    return guard([&] {
        Part *w = work_part();
        if (!w) return QF_ERR_NO_WORK_PART;
        if (!part_name || !*part_name || !orientation || !origin || !group)
            return QF_ERR_BAD_ARGUMENT;
        if (!std::isfinite(scale) || scale <= 0 || !is_orthonormal(orientation, 1e-6))
            return QF_ERR_BAD_ARGUMENT;
        std::string file = part_file_name(part_name);
        std::string abs = absolute_path(file);
        size_t n_parts = session().parts.size();
        Part *src = find_part_by_path(abs);
        if (!src) {
            int rc = (modes && modes->search_dirs) ? resolve_child(w, file, &src)
                                                   : load_part_file(file, abs, &src);
            if (rc) return rc;
        }
        // A part loaded only for the import is closed again afterwards.
        bool temporary = session().parts.size() > n_parts;
        if (src == w) return QF_ERR_BAD_ARGUMENT;

        double T[12];
        for (int i = 0; i < 9; ++i) T[i] = orientation[i] * scale;
        for (int j = 0; j < 3; ++j) T[9 + j] = origin[j];

        std::vector<Object *> from = objects_to_copy(src);
        int rc = QF_OK;
        for (Object *o : from)
            if (o->comp && scale != 1.0) rc = QF_ERR_NOT_SUPPORTED; // an instance is not scaled
        std::map<tag_t, Object *> copy;
        if (rc == QF_OK) rc = copy_objects(w, from, copy);
        if (rc == QF_OK) rc = place_bodies(copy, T, src, w);
        if (rc == QF_OK) {
            link_copies(from, copy);
            place_copies(copy, T, orientation, origin, scale);
            if (modes && modes->make_group) *group = group_copies(w, from, copy);
        } else {
            for (auto &[t, c] : copy) destroy_object(c);
        }
        if (temporary) destroy_part(src);
        session().work = w->tag;
        return rc;
    });
}
