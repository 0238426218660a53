/*
 * Builds small boundary models for tests. Shapes are first described as vertices and loops of
 * vertex indices, then turned into labelled items that name their children by label, and finally
 * written by finish as lists on a body record with a solid that refers to it. Since a parent needs
 * its children's labels, items are added from vertices upwards. The builder holds the pending
 * items and the edge and face labels between calls, so any change to an item has to come before
 * finish, which empties the item list.
 */
#include "body_support.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "wfi_types.h"
#include "zq_test_records.h"

namespace bodytest {

namespace {

using zqtest::add_elements;

// Makes a record without putting it in a part, unlike the body and solid in finish, and marks it
// as used by others. A failed call is reported as a test failure, but the code runs on.
WFI_ENTITY *kernel_record(int type)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(type, &e), 0);
    wfi241(e, WFI_STATUS_USED_BY_OTHERS);
    return e;
}

WFI_XYZ xyz(const Xyz &p) { return WFI_XYZ{p[0], p[1], p[2]}; }

Xyz sub(const Xyz &a, const Xyz &b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Xyz cross(const Xyz &a, const Xyz &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Divides by the length, so the vector must not be zero.
Xyz unit(const Xyz &a)
{
    double m = sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return {a[0] / m, a[1] / m, a[2] / m};
}

// Newell's normal of a polygon.
Xyz normal_of(const std::vector<Xyz> &v, const std::vector<int> &loop)
{
    Xyz n{0, 0, 0};
    // Each side adds its share, and the last corner is joined back to the first by the modulo. The
    // unit square (0,0), (1,0), (1,1), (0,1) at z = 0 sums to (0,0,2), which unit turns into
    // (0,0,1): a loop seen counterclockwise has its normal towards the viewer.
    for (size_t k = 0; k < loop.size(); ++k) {
        const Xyz &a = v[loop[k]], &b = v[loop[(k + 1) % loop.size()]];
        n[0] += (a[1] - b[1]) * (a[2] + b[2]);
        n[1] += (a[2] - b[2]) * (a[0] + b[0]);
        n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    return unit(n);
}

WFI_LIST *int_list(const std::vector<WFI_VALUE> &values)
{
    WFI_LIST *l = nullptr;
    EXPECT_EQ(wfi800(&l), 0);
    for (WFI_VALUE v : values) EXPECT_EQ(wfi811(l, v), 0);
    return l;
}

} // namespace

// The bits of a vertex index choose its corner: 1 for x, 2 for y, 4 for z. Vertex 5 is therefore
// (x0 + a, x0, x0 + a), as x0 shifts all three axes. The loops are ordered so that their normals
// point out of the cube, and reversing them turns every normal inwards.
Polyhedron cube(double a, double x0, bool inside_out)
{
    Polyhedron p;
    for (int i = 0; i < 8; ++i)
        p.vertices.push_back({x0 + (i & 1 ? a : 0), x0 + (i & 2 ? a : 0), x0 + (i & 4 ? a : 0)});
    std::vector<std::vector<int>> loops = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (std::vector<int> &l : loops) {
        if (inside_out) std::reverse(l.begin(), l.end());
        p.faces.push_back({l});
    }
    return p;
}

// A 3 by 3 by 1 block with a square hole from 1 to 2 in x and y, running through the full height.
// Vertices 0 to 7 are the outer corners and 8 to 15 those of the hole, numbered by the same bits.
Polyhedron holed_block()
{
    Polyhedron p;
    for (int i = 0; i < 8; ++i)
        p.vertices.push_back({i & 1 ? 3.0 : 0.0, i & 2 ? 3.0 : 0.0, i & 4 ? 1.0 : 0.0});
    for (int i = 0; i < 8; ++i)
        p.vertices.push_back({i & 1 ? 2.0 : 1.0, i & 2 ? 2.0 : 1.0, i & 4 ? 1.0 : 0.0});
    // Takes a loop written for the outer corners, reverses it and moves it to the hole's corners:
    // {0, 2, 3, 1} becomes {9, 11, 10, 8}. The reversal makes inner loops run against the outer
    // ones and makes the hole's walls face into the hole.
    auto hole = [](std::vector<int> l) {
        std::reverse(l.begin(), l.end());
        for (int &k : l) k += 8;
        return l;
    };
    p.faces = {{{0, 2, 3, 1}, hole({0, 2, 3, 1})},
               {{4, 5, 7, 6}, hole({4, 5, 7, 6})},
               {{0, 1, 5, 4}},
               {{2, 6, 7, 3}},
               {{0, 4, 6, 2}},
               {{1, 3, 7, 5}},
               {hole({0, 4, 6, 2})},
               {hole({1, 3, 7, 5})},
               {hole({0, 1, 5, 4})},
               {hole({2, 6, 7, 3})}};
    return p;
}

int BodyBuilder::add(int kind, std::vector<int> children, WFI_VALUE entity)
{
    int label = next_++;
    items_.push_back(Item{kind, label, std::move(children), entity});
    return label;
}

// Adds one closed or open shell from its polygons and returns its label. The edge and face labels
// of an earlier shell are dropped first, so edge_between answers for the latest call of this
// method.
int BodyBuilder::add_shell(const Polyhedron &p, bool hole_first)
{
    edges_.clear();
    faces_.clear();
    std::vector<int> vertex_labels;
    for (const Xyz &v : p.vertices)
        vertex_labels.push_back(add(BREP_VERTEX, {}, (WFI_VALUE)point(v)));
    std::vector<int> face_labels;
    for (const PolyFace &face : p.faces) {
        std::vector<int> loops;
        for (size_t l = 0; l < face.size(); ++l) {
            const std::vector<int> &loop = face[l];
            std::vector<int> fins;
            for (size_t k = 0; k < loop.size(); ++k) {
                int a = vertex_labels[loop[k]], b = vertex_labels[loop[(k + 1) % loop.size()]];
                // The smaller label goes first, so both faces at an edge find the same entry
                // whichever way they run along it.
                std::pair<int, int> key{std::min(a, b), std::max(a, b)};
                int &edge = edges_[key];
                // A new map entry starts at 0, which means that the edge is not made yet; this
                // relies on labels never being 0.
                if (!edge) {
                    const Xyz &pa = p.vertices[a < b ? loop[k] : loop[(k + 1) % loop.size()]];
                    const Xyz &pb = p.vertices[a < b ? loop[(k + 1) % loop.size()] : loop[k]];
                    edge = add(BREP_EDGE, {key.first, key.second}, (WFI_VALUE)line(pa, pb));
                }
                // An edge runs from its smaller vertex label to its larger one, and the sign tells
                // whether the loop follows it. In the cube, {0, 2, 3, 1} goes from 0 to 2 and gets
                // a plus, while {0, 4, 6, 2} closes from 2 to 0 and gets a minus.
                int sign = a < b ? 1 : -1;
                fins.push_back(add(BREP_FIN, {sign * edge}, 0));
            }
            loops.push_back(add(BREP_LOOP, fins, l == 0 ? 5402 : 5403));
        }
        // Only the order of the children changes. Each loop keeps the code it was given, and the
        // normal below still comes from the outer loop.
        if (hole_first && loops.size() == 2) std::swap(loops[0], loops[1]);
        const std::vector<int> &outer = face[0];
        Xyz n = normal_of(p.vertices, outer);
        // The first side of the loop lies in the face, so it is at right angles to the normal and
        // can serve as the plane's x direction. The first two corners must differ.
        Xyz x = unit(sub(p.vertices[outer[1]], p.vertices[outer[0]]));
        int f = add(BREP_FACE, loops, (WFI_VALUE)plane(p.vertices[outer[0]], n, x));
        face_labels.push_back(f);
    }
    faces_ = face_labels;
    return add(BREP_SHELL, face_labels, 0);
}

int BodyBuilder::add_face_shell(WFI_ENTITY *surface, std::vector<int> loops)
{
    int f = add(BREP_FACE, std::move(loops), (WFI_VALUE)surface);
    faces_ = {f};
    return add(BREP_SHELL, {f}, 0);
}

// Makes a loop of a single edge that starts and ends at the same vertex, as for a full circle. The
// returned label can be passed on to add_face_shell.
int BodyBuilder::add_closed_edge_loop(WFI_ENTITY *curve, const Xyz &at, int code)
{
    int v = add(BREP_VERTEX, {}, (WFI_VALUE)point(at));
    int e = add(BREP_EDGE, {v}, (WFI_VALUE)curve);
    int fin = add(BREP_FIN, {e}, 0);
    return add(BREP_LOOP, {fin}, code);
}

// Writes the pending items to a new body, wraps it in a solid and returns the solid; the body is
// kept in body_. With a null name the solid gets no name.
WFI_ENTITY *BodyBuilder::finish(int body_kind, const std::vector<int> &shells, const char *name,
                                int part)
{
    add(BREP_BODY, shells, 0);
    // Body first, then kind by kind.
    const int order[] = {BREP_BODY, BREP_SHELL, BREP_FACE,  BREP_LOOP,
                         BREP_FIN,  BREP_EDGE,  BREP_VERTEX};
    std::vector<WFI_VALUE> kinds, labels, children, entities;
    for (int kind : order) {
        // One pass over the items for each kind fills four lists in step, so that the same index
        // in all of them describes the same item. Items without children, such as vertices, get 0
        // in place of a list.
        for (const Item &item : items_) {
            if (item.kind != kind) continue;
            kinds.push_back(item.kind);
            labels.push_back(item.label);
            std::vector<WFI_VALUE> c(item.children.begin(), item.children.end());
            children.push_back(c.empty() ? 0 : (WFI_VALUE)int_list(c));
            entities.push_back(item.entity);
        }
    }
    WFI_ENTITY *body = nullptr;
    EXPECT_EQ(wfi200(WFI_TYPE_BREP_BODY, &body), 0);
    EXPECT_EQ(wfi115(part, body), 0);
    wfi241(body, WFI_STATUS_USED_BY_OTHERS);
    WFI_TOPO_LISTS *lists = add_elements<127>(body, 1);
    lists->types = int_list(kinds);
    lists->labels = int_list(labels);
    lists->children = int_list(children);
    lists->entities = int_list(entities);
    lists->body_kind = body_kind;

    WFI_ENTITY *solid = nullptr;
    EXPECT_EQ(wfi200(WFI_TYPE_SOLID, &solid), 0);
    EXPECT_EQ(wfi115(part, solid), 0);
    add_elements<150>(solid, 1)->entity = body;
    if (name) wfi901(name, &add_elements<30>(solid, 1)->text);
    wfi264(77, 70, 0, solid);
    body_ = body;
    // The next body starts with no items, but the label counter runs on and the edge and face
    // labels stay readable.
    items_.clear();
    return solid;
}

WFI_ENTITY *BodyBuilder::point(const Xyz &p)
{
    WFI_ENTITY *e = kernel_record(WFI_TYPE_KV_POINT);
    add_elements<WFI_TYPE_KV_POINT>(e, 1)->position = xyz(p);
    return e;
}

WFI_ENTITY *BodyBuilder::line(const Xyz &a, const Xyz &b)
{
    WFI_ENTITY *e = kernel_record(WFI_TYPE_KV_LINE);
    WFI_LINE *l = add_elements<WFI_TYPE_KV_LINE>(e, 1);
    l->start = xyz(a);
    l->end = xyz(b);
    l->direction = xyz(unit(sub(b, a)));
    l->bounded = 1;
    return e;
}

WFI_ENTITY *BodyBuilder::plane(const Xyz &origin, const Xyz &normal, const Xyz &x_direction)
{
    WFI_ENTITY *e = kernel_record(WFI_TYPE_KV_PLANE);
    WFI_PLANE *p = add_elements<WFI_TYPE_KV_PLANE>(e, 1);
    p->origin = xyz(origin);
    p->normal = xyz(normal);
    p->x_direction = xyz(x_direction);
    // Normal and x direction must be perpendicular unit vectors for this to be one too, as nothing
    // is scaled here.
    p->y_direction = xyz(cross(normal, x_direction));
    return e;
}

WFI_ENTITY *BodyBuilder::sphere(const Xyz &centre, double radius)
{
    WFI_ENTITY *e = kernel_record(WFI_TYPE_KV_SPHERE);
    WFI_SPHERE *s = add_elements<WFI_TYPE_KV_SPHERE>(e, 1);
    s->centre = xyz(centre);
    s->axis = WFI_XYZ{0, 0, 1};
    s->ref_direction = WFI_XYZ{1, 0, 0};
    s->radius = radius;
    return e;
}

WFI_ENTITY *BodyBuilder::cylinder(const Xyz &origin, const Xyz &axis, double radius)
{
    WFI_ENTITY *e = kernel_record(WFI_TYPE_KV_CYLINDER);
    WFI_CYLINDER *c = add_elements<WFI_TYPE_KV_CYLINDER>(e, 1);
    c->origin = xyz(origin);
    c->axis = xyz(axis);
    c->ref_direction = WFI_XYZ{1, 0, 0};
    c->radius = radius;
    return e;
}

// The rows of the placement are ref, axis × ref and axis, so axis (0,0,1) with ref (1,0,0) gives
// the identity. Both are used as passed and should be perpendicular unit vectors. The centre goes
// into the circle's own data, not into the matrix.
WFI_ENTITY *BodyBuilder::circle(const Xyz &centre, const Xyz &axis, const Xyz &ref, double radius)
{
    WFI_ENTITY *placement = kernel_record(WFI_TYPE_MATRIX);
    Xyz y = cross(axis, ref);
    WFI_MATRIX *m = add_elements<16>(placement, 1);
    double rows[9] = {ref[0], ref[1], ref[2], y[0], y[1], y[2], axis[0], axis[1], axis[2]};
    memcpy(m->m, rows, sizeof rows);
    WFI_ENTITY *e = kernel_record(WFI_TYPE_KV_CIRCLE);
    WFI_CIRCLE *c = add_elements<WFI_TYPE_KV_CIRCLE>(e, 1);
    c->centre = xyz(centre);
    c->radius = radius;
    c->end_angle = 2 * M_PI;
    add_elements<102>(e, 1)->entity = placement;
    return e;
}

WFI_ENTITY *BodyBuilder::offset_surface(WFI_ENTITY *basis, double distance)
{
    WFI_ENTITY *e = kernel_record(WFI_TYPE_KV_OFFSET_SURFACE);
    WFI_OFFSET_SURFACE *o = add_elements<WFI_TYPE_KV_OFFSET_SURFACE>(e, 1);
    o->distance = distance;
    o->basis = basis;
    return e;
}

void BodyBuilder::set_sense(WFI_ENTITY *record, int sense)
{
    *add_elements<54>(record, 1) = (int16_t)sense;
}

// Takes two vertex labels in either order, not indices into the polyhedron, and returns 0 when no
// edge joins them.
int BodyBuilder::edge_between(int a, int b) const
{
    auto at = edges_.find({std::min(a, b), std::max(a, b)});
    return at == edges_.end() ? 0 : at->second;
}

// Gives direct access to an item's entity so that a test can alter it before finish. An unknown
// label is reported as a test failure, and the static gives the returned reference something that
// outlives the call.
WFI_VALUE &BodyBuilder::entity_of(int label)
{
    for (Item &item : items_)
        if (item.label == label) return item.entity;
    static WFI_VALUE none = 0;
    ADD_FAILURE() << "no item " << label;
    return none;
}

std::vector<int> &BodyBuilder::children_of(int label)
{
    for (Item &item : items_)
        if (item.label == label) return item.children;
    static std::vector<int> none;
    ADD_FAILURE() << "no item " << label;
    return none;
}

} // namespace bodytest
