// Bodies built from topology lists for the kernel tests: a block (optionally with a curved
// B-spline top face) and a cylinder, each with variants that break it in a known way.
#pragma once

#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "kvkernel/vkx_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace kvt {

struct Topo {
    std::vector<int32_t> types, ids;
    std::vector<std::vector<int32_t>> kids;
    int add(int32_t type, int32_t id, std::vector<int32_t> children)
    {
        types.push_back(type);
        ids.push_back(id);
        kids.push_back(std::move(children));
        return int(types.size()) - 1;
    }
};

struct Built {
    int32_t body = 0, created = 0;
    int state = 0, offending = 0, rc = 0;
    std::map<int32_t, int32_t> tag; // id -> tag
};

inline int32_t int_list(const std::vector<int32_t> &v)
{
    int32_t l = 0;
    VKX_list_create(VK_LIST_INT, &l);
    if (!v.empty()) VKX_list_put_ints(l, 0, int(v.size()), v.data());
    return l;
}

inline Built build(const Topo &t, int body_type)
{
    Built b;
    int32_t tl = int_list(t.types), il = int_list(t.ids), cl = 0;
    VKX_list_create(VK_LIST_TAG, &cl);
    for (auto &k : t.kids) {
        int32_t sub = k.empty() ? 0 : int_list(k);
        VKX_list_put_ints(cl, 0, 1, &sub);
    }
    b.rc = VKX_body_create_from_lists(body_type, tl, il, cl, &b.body, &b.created, &b.state,
                                      &b.offending);
    if (b.state == VKX_TOPOL_OK)
        for (size_t i = 0; i < t.ids.size(); i++) {
            int32_t tag = 0;
            VKX_list_get_ints(b.created, int(i) + 1, 1, &tag);
            b.tag[t.ids[i]] = tag;
        }
    return b;
}

struct Faults {
    int n = 0;
    std::vector<int32_t> codes, entities, details;
};

inline Faults check(int32_t entity, std::vector<int> selectors = {})
{
    Faults f;
    int32_t cl = 0, el = 0, dl = 0;
    if (VKX_check(entity, 0, int(selectors.size()), selectors.data(), &f.n, &cl, &el, &dl) != 0) {
        f.n = -1;
        return f;
    }
    f.codes.resize(f.n);
    f.entities.resize(f.n);
    f.details.resize(f.n);
    if (f.n) {
        VKX_list_get_ints(cl, 1, f.n, f.codes.data());
        VKX_list_get_ints(el, 1, f.n, f.entities.data());
        VKX_list_get_ints(dl, 1, f.n, f.details.data());
    }
    return f;
}

inline bool has(const Faults &f, int code)
{
    for (int c : f.codes)
        if (c == code) return true;
    return false;
}

inline int32_t point(double x, double y, double z)
{
    double p[3] = {x, y, z};
    int32_t t = 0;
    VK_POINT_create(p, &t);
    return t;
}

inline int32_t line(const double a[3], const double b[3])
{
    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    int32_t t = 0;
    VK_LINE_create(a, d, &t);
    return t;
}

inline int32_t plane(std::array<double, 3> loc, std::array<double, 3> n)
{
    VK_AXIS2_sf_t b{};
    for (int i = 0; i < 3; i++) {
        b.location[i] = loc[i];
        b.axis[i] = n[i];
    }
    b.ref_direction[0] = std::abs(n[0]) > 0.9 ? 0 : 1;
    b.ref_direction[1] = std::abs(n[0]) > 0.9 ? 1 : 0;
    int32_t t = 0;
    VK_PLANE_create(&b, &t);
    return t;
}

// A block [0,a]x[0,b]x[0,c]: vertices 1..8, edges 11..22, loops 31..36, faces 41..46, shell 51,
// body 61. Loops run anticlockwise seen from outside; edges run from the lower vertex id.
struct Block {
    double a, b, c;
    Topo topo;
    std::map<std::pair<int, int>, int> edge_of; // (low vertex, high vertex) -> edge id
    std::array<std::array<double, 3>, 9> xyz{};
    static constexpr int cycles[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5},
                                         {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    static constexpr double normals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                             {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};

    Block(double a_, double b_, double c_, bool reversed_loops = false) : a(a_), b(b_), c(c_)
    {
        for (int v = 1; v <= 8; v++) {
            int i = (v - 1) & 1, j = ((v - 1) >> 1) & 1, k = ((v - 1) >> 2) & 1;
            xyz[v] = {i * a, j * b, k * c};
        }
        for (int v = 1; v <= 8; v++) topo.add(VK_CLASS_VERTEX, v, {});
        int next = 11;
        for (auto &cyc : cycles)
            for (int i = 0; i < 4; i++) {
                int p = cyc[i], q = cyc[(i + 1) % 4];
                auto key = std::make_pair(std::min(p, q), std::max(p, q));
                if (!edge_of.count(key)) {
                    edge_of[key] = next;
                    topo.add(VK_CLASS_EDGE, next++, {key.first, key.second});
                }
            }
        std::vector<int32_t> faces;
        for (int f = 0; f < 6; f++) {
            std::vector<int32_t> loop;
            for (int i = 0; i < 4; i++) {
                int p = cycles[f][i], q = cycles[f][(i + 1) % 4];
                int e = edge_of[{std::min(p, q), std::max(p, q)}];
                loop.push_back(p < q ? e : -e);
            }
            if (reversed_loops) {
                std::vector<int32_t> r;
                for (auto it = loop.rbegin(); it != loop.rend(); ++it) r.push_back(-*it);
                loop = r;
            }
            topo.add(VK_CLASS_LOOP, 31 + f, loop);
            topo.add(VK_CLASS_FACE, 41 + f, {31 + f});
            faces.push_back(41 + f);
        }
        topo.add(VK_CLASS_SHELL, 51, faces);
        topo.add(VK_CLASS_BODY, 61, {51});
    }

    // Attaches points, lines and planes (normals outward, or inward when flip is set).
    void attach(Built &bt, bool flip = false, int32_t top_surface = 0) const
    {
        for (int v = 1; v <= 8; v++)
            VKX_attach_geometry(bt.tag.at(v), point(xyz[v][0], xyz[v][1], xyz[v][2]), 1);
        for (auto &[key, e] : edge_of)
            VKX_attach_geometry(bt.tag.at(e), line(xyz[key.first].data(), xyz[key.second].data()),
                                1);
        for (int f = 0; f < 6; f++) {
            std::array<double, 3> n{normals[f][0], normals[f][1], normals[f][2]};
            std::array<double, 3> loc = xyz[cycles[f][0]];
            if (flip)
                for (double &x : n) x = -x;
            int32_t s = (f == 1 && top_surface) ? top_surface : plane(loc, n);
            VKX_attach_geometry(bt.tag.at(41 + f), s, 1);
        }
    }
};

// A cylinder of radius r and height h on the z axis: vertices 1 (r,0,0) and 2 (r,0,h); edges
// 11 bottom circle, 12 top circle, 13 the seam line; faces 41 bottom, 42 top, 43 side.
inline Topo cylinder_topo()
{
    Topo t;
    t.add(VK_CLASS_VERTEX, 1, {});
    t.add(VK_CLASS_VERTEX, 2, {});
    t.add(VK_CLASS_EDGE, 11, {1});
    t.add(VK_CLASS_EDGE, 12, {2});
    t.add(VK_CLASS_EDGE, 13, {1, 2});
    t.add(VK_CLASS_LOOP, 31, {-11});
    t.add(VK_CLASS_LOOP, 32, {12});
    t.add(VK_CLASS_LOOP, 33, {11, 13, -12, -13});
    t.add(VK_CLASS_FACE, 41, {31});
    t.add(VK_CLASS_FACE, 42, {32});
    t.add(VK_CLASS_FACE, 43, {33});
    t.add(VK_CLASS_SHELL, 51, {41, 42, 43});
    t.add(VK_CLASS_BODY, 61, {51});
    return t;
}

inline void attach_cylinder(Built &bt, double r, double h)
{
    VKX_attach_geometry(bt.tag.at(1), point(r, 0, 0), 1);
    VKX_attach_geometry(bt.tag.at(2), point(r, 0, h), 1);
    for (int k = 0; k < 2; k++) {
        VK_CIRCLE_sf_t c{};
        c.basis_set.location[2] = k * h;
        c.basis_set.axis[2] = 1;
        c.basis_set.ref_direction[0] = 1;
        c.radius = r;
        int32_t t = 0;
        VK_CIRCLE_create(&c, &t);
        VKX_attach_geometry(bt.tag.at(11 + k), t, 1);
    }
    double a[3] = {r, 0, 0}, b[3] = {r, 0, h};
    VKX_attach_geometry(bt.tag.at(13), line(a, b), 1);
    VKX_attach_geometry(bt.tag.at(41), plane({0, 0, 0}, {0, 0, -1}), 1);
    VKX_attach_geometry(bt.tag.at(42), plane({0, 0, h}, {0, 0, 1}), 1);
    VK_AXIS2_sf_t ax{};
    ax.axis[2] = 1;
    ax.ref_direction[0] = 1;
    int32_t cyl = 0;
    VK_CYL_create(&ax, r, &cyl);
    VKX_attach_geometry(bt.tag.at(43), cyl, 1);
}

// A one-face sheet on the plane through the corners with the normal given: four vertices,
// four lines from each corner to the next and one loop; face receives the face.
// The topology of a one-face sheet of four corners: vertices 1-4, edges 11-14 from each to the
// next, loop 31, face 41.
inline Topo quad_topo()
{
    Topo t;
    for (int i = 0; i < 4; i++) t.add(VK_CLASS_VERTEX, 1 + i, {});
    for (int i = 0; i < 4; i++) t.add(VK_CLASS_EDGE, 11 + i, {1 + i, 1 + (i + 1) % 4});
    t.add(VK_CLASS_LOOP, 31, {11, 12, 13, 14});
    t.add(VK_CLASS_FACE, 41, {31});
    t.add(VK_CLASS_SHELL, 51, {41});
    t.add(VK_CLASS_BODY, 61, {51});
    return t;
}

inline int32_t quad_sheet(const std::array<std::array<double, 3>, 4> &p,
                          std::array<double, 3> normal, int32_t *face = nullptr)
{
    Built b = build(quad_topo(), VKX_BODY_SHEET);
    if (b.state != VKX_TOPOL_OK) return 0;
    for (int i = 0; i < 4; i++)
        VKX_attach_geometry(b.tag.at(1 + i), point(p[i][0], p[i][1], p[i][2]), 1);
    for (int i = 0; i < 4; i++)
        VKX_attach_geometry(b.tag.at(11 + i), line(p[i].data(), p[(i + 1) % 4].data()), 1);
    VKX_attach_geometry(b.tag.at(41), plane(p[0], normal), 1);
    if (face) *face = b.tag.at(41);
    return b.body;
}

// One face of a block as a sheet body of its own (its own vertices and edges), moved by
// offset; returns the body and, through face, its face.
inline int32_t block_face_sheet(const Block &blk, int f, std::array<double, 3> offset = {0, 0, 0},
                                int32_t *face = nullptr)
{
    std::array<std::array<double, 3>, 4> p;
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 3; k++) p[i][k] = blk.xyz[Block::cycles[f][i]][k] + offset[k];
    return quad_sheet(p, {Block::normals[f][0], Block::normals[f][1], Block::normals[f][2]}, face);
}

inline int32_t attdef(const char *name, std::vector<int32_t> owners, int32_t field)
{
    int32_t d = 0;
    VK_ATTDEF_find(name, &d);
    if (d) return d;
    VK_ATTDEF_sf_t def{name, VK_ATTRIB_CLASS_1, int(owners.size()), owners.data(), 1, &field};
    VK_ATTDEF_create(&def, &d);
    return d;
}

inline std::vector<int32_t> faces_of(int32_t body)
{
    int n = 0;
    int32_t *f = nullptr;
    std::vector<int32_t> out;
    if (VK_BODY_ask_faces(body, &n, &f) == 0) out.assign(f, f + n);
    VK_MEMORY_free(f);
    return out;
}

inline double body_volume(int32_t body)
{
    double v = 0, a = 0, c[3];
    if (VKX_body_mass_props(body, &v, &a, c) != 0) return -1;
    return v;
}

// A clamped B-curve of the degree through the poles (dim 3, or 2 for a parameter-space curve),
// with interior knots 1, 2, ... and end knots of full multiplicity.
inline int32_t clamped_bcurve(std::vector<double> poles, int degree, int dim = 3)
{
    VK_BCURVE_sf_t b{};
    b.degree = degree;
    b.n_vertices = int(poles.size()) / dim;
    b.vertex_dim = dim;
    b.is_2d = dim == 2;
    b.vertex = poles.data();
    std::vector<double> k{0};
    std::vector<int> m{degree + 1};
    int inner = b.n_vertices - degree - 1;
    for (int i = 1; i <= inner; i++) {
        k.push_back(double(i));
        m.push_back(1);
    }
    k.push_back(double(inner + 1));
    m.push_back(degree + 1);
    b.n_knots = int(k.size());
    b.knot = k.data();
    b.knot_mult = m.data();
    int32_t t = 0;
    VK_BCURVE_create(&b, &t);
    return t;
}

// A bilinear B-surface folded along u = 0.5 like a roof (ridge 0.3 high over the unit square):
// not G1 across the ridge.
inline int32_t roof_bsurf()
{
    VK_BSURF_sf_t s{};
    s.u_degree = 1;
    s.v_degree = 1;
    s.n_u_vertices = 3;
    s.n_v_vertices = 2;
    s.vertex_dim = 3;
    double poles[18] = {0, 0, 0, 0, 1, 0, 0.5, 0, 0.3, 0.5, 1, 0.3, 1, 0, 0, 1, 1, 0};
    s.vertex = poles;
    double uk[3] = {0, 0.5, 1}, vk[2] = {0, 1};
    int um[3] = {2, 1, 2}, vm[2] = {2, 2};
    s.n_u_knots = 3;
    s.n_v_knots = 2;
    s.u_knot = uk;
    s.v_knot = vk;
    s.u_knot_mult = um;
    s.v_knot_mult = vm;
    int32_t t = 0;
    VK_BSURF_create(&s, &t);
    return t;
}

// The integer field of an entity's first attribute of a definition (empty when it has none).
inline std::vector<int> first_attrib_ints(int32_t entity, int32_t def)
{
    int32_t a = 0;
    std::vector<int> out;
    if (VK_ENTITY_ask_first_attrib(entity, def, &a) != 0 || !a) return out;
    int n = 0;
    int *v = nullptr;
    if (VK_ATTRIB_ask_ints(a, 0, &n, &v) == 0) out.assign(v, v + n);
    VK_MEMORY_free(v);
    return out;
}

// A biquadratic B-surface over [0,a]x[0,b] at height c whose middle pole is at centre_z: the
// top face of a block through its top edges (z = c + 4 (centre_z - c) x(a-x) y(b-y) / (a b)^2).
inline int32_t dome_bsurf(double a, double b, double c, double centre_z)
{
    std::vector<double> poles;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            poles.push_back(a * i / 2);
            poles.push_back(b * j / 2);
            poles.push_back(i == 1 && j == 1 ? centre_z : c);
        }
    VK_BSURF_sf_t s{};
    s.u_degree = s.v_degree = 2;
    s.n_u_vertices = s.n_v_vertices = 3;
    s.vertex_dim = 3;
    s.vertex = poles.data();
    double knots[2] = {0, 1};
    int mult[2] = {3, 3};
    s.n_u_knots = s.n_v_knots = 2;
    s.u_knot = s.v_knot = knots;
    s.u_knot_mult = s.v_knot_mult = mult;
    int32_t t = 0;
    VK_BSURF_create(&s, &t);
    return t;
}

// The basis set at (0, 0, z) with axis z and reference direction x, and a cylinder about z.
inline VK_AXIS2_sf_t z_axes(double z = 0)
{
    VK_AXIS2_sf_t ax{};
    ax.location[2] = z;
    ax.axis[2] = 1;
    ax.ref_direction[0] = 1;
    return ax;
}

inline int32_t z_cylinder(double r)
{
    VK_AXIS2_sf_t ax = z_axes();
    int32_t t = 0;
    VK_CYL_create(&ax, r, &t);
    return t;
}

// A B-curve from (0, 0, 1) to (1, 0, 1) in the plane y = 0 that rises by about 0.6 * h above
// z = 1 near a tenth of its way (one pole of ten raised), and how far above it rises. A few
// evenly spaced samples see little more than half the rise.
struct Bump {
    int32_t curve = 0;
    double rise = 0;
    explicit Bump(double h)
    {
        std::vector<double> poles;
        for (int i = 0; i < 10; i++) poles.insert(poles.end(), {i / 9.0, 0, i == 1 ? 1 + h : 1});
        curve = clamped_bcurve(poles, 3);
        double range[2] = {0, 0}, p[3];
        VK_CURVE_ask_interval(curve, range);
        for (int i = 0; i <= 4000; i++) {
            VK_CURVE_eval(curve, range[0] + (range[1] - range[0]) * i / 4000, 0, p);
            rise = std::max(rise, p[2] - 1);
        }
    }
};

// A cube of side a whose edge 5-6 (y = 0, z = a) is a quadratic B-curve with its middle pole
// moved by (dy, dz) off the straight edge, and whose top face is a dome B-surface with its middle
// pole raised by bump (flat when 0). With dz = 0 the edge stays in the top face's plane and cuts
// a sliver of area a dy / 3 off it (dy > 0 bows into the face).
struct Bowed {
    Block blk;
    Built b;
    int32_t edge = 0, top = 0;
    Bowed(double a, double dy, double dz, double bump) : blk(a, a, a)
    {
        b = build(blk.topo, VKX_BODY_SOLID);
        blk.attach(b, false, dome_bsurf(a, a, a, a + bump));
        edge = b.tag.at(blk.edge_of.at({5, 6}));
        top = b.tag.at(42);
        VKX_attach_geometry(edge, clamped_bcurve({0, 0, a, a / 2, dy, a + dz, a, 0, a}, 2), 1);
    }
};

} // namespace kvt
