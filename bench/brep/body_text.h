// Generated STEP data for the import benchmarks: closed bodies on a torus of growing size, as
// Part 21 data lines, and a whole AP203 file holding them in one part.
//
// The torus is an n x m grid of points wrapped in both directions, so every edge is shared by two
// faces and the shell is closed without border edges:
//   faceted body   2nm triangles bounded by poly loops (faceted_brep over a closed_shell)
//   manifold body  nm quadrilateral advanced faces on planes, bounded by edge loops of line edges
//   sheet          the faceted triangles as an open_shell of a shell_based_surface_model
// Records are numbered as made (points first); `top_down` renumbers them so that the body comes
// first and the points last, as many exporters write.
#pragma once

#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace benchgen {

class Records {
public:
    uint32_t put(std::string text)
    {
        records_.push_back(std::move(text));
        return (uint32_t)records_.size();
    }
    static std::string ref(uint32_t id) { return "#" + std::to_string(id); }
    static std::string refs(const std::vector<uint32_t> &ids)
    {
        std::string s = "(";
        for (size_t k = 0; k < ids.size(); ++k) s += (k ? "," : "") + ref(ids[k]);
        return s + ")";
    }
    static std::string real(double v)
    {
        char b[40];
        snprintf(b, sizeof b, "%.15G", v);
        std::string s = b;
        if (s.find('.') == std::string::npos) {
            size_t e = s.find('E');
            s.insert(e == std::string::npos ? s.size() : e, ".");
        }
        return s;
    }
    static std::string triple(const double *v)
    {
        return "(" + real(v[0]) + "," + real(v[1]) + "," + real(v[2]) + ")";
    }
    uint32_t point(const double *p) { return put("CARTESIAN_POINT(''," + triple(p) + ")"); }
    uint32_t direction(const double *d) { return put("DIRECTION(''," + triple(d) + ")"); }
    size_t size() const { return records_.size(); }

    // The data lines; with top_down, record k becomes #(size + 1 - k) and the lines run in the
    // new order.
    std::string data(bool top_down) const
    {
        std::string out;
        size_t total = 0;
        for (const std::string &r : records_) total += r.size() + 12;
        out.reserve(total);
        uint32_t n = (uint32_t)records_.size();
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t old_id = top_down ? n - k : k + 1;
            uint32_t new_id = top_down ? k + 1 : old_id;
            out += '#';
            out += std::to_string(new_id);
            out += '=';
            const std::string &r = records_[old_id - 1];
            if (!top_down) {
                out += r;
            } else {
                bool quoted = false;
                for (size_t i = 0; i < r.size(); ++i) {
                    char c = r[i];
                    if (c == '\'') quoted = !quoted;
                    if (c != '#' || quoted) {
                        out += c;
                        continue;
                    }
                    uint32_t id = 0;
                    size_t j = i + 1;
                    while (j < r.size() && r[j] >= '0' && r[j] <= '9')
                        id = id * 10 + (uint32_t)(r[j++] - '0');
                    out += '#';
                    out += std::to_string(n + 1 - id);
                    i = j - 1;
                }
            }
            out += ";\n";
        }
        return out;
    }

private:
    std::vector<std::string> records_;
};

inline void sub(const double *a, const double *b, double *out)
{
    for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}
inline void cross(const double *a, const double *b, double *out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
inline double unit(double *v)
{
    double l = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0)
        for (int k = 0; k < 3; ++k) v[k] /= l;
    return l;
}

// The grid of points on a torus (major radius 100, minor 30, millimetres).
struct Torus {
    int n, m;
    std::vector<double> xyz;
    Torus(int n_, int m_) : n(n_), m(m_), xyz(3 * (size_t)n_ * m_)
    {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j) {
                double u = 2 * M_PI * i / n, v = 2 * M_PI * j / m;
                double *p = &xyz[3 * index(i, j)];
                p[0] = (100 + 30 * cos(v)) * cos(u);
                p[1] = (100 + 30 * cos(v)) * sin(u);
                p[2] = 30 * sin(v);
            }
    }
    size_t index(int i, int j) const
    {
        return (size_t)((i % n + n) % n) * m + (size_t)((j % m + m) % m);
    }
    const double *at(int i, int j) const { return &xyz[3 * index(i, j)]; }
};

// A plane through point a (record pa) with the normal of the triangle a, b, c and the reference
// direction a to b.
inline uint32_t plane(Records &r, uint32_t pa, const double *a, const double *b, const double *c)
{
    double ab[3], ac[3], nrm[3];
    sub(b, a, ab);
    sub(c, a, ac);
    cross(ab, ac, nrm);
    unit(nrm);
    unit(ab);
    uint32_t dn = r.direction(nrm), dr = r.direction(ab);
    uint32_t axis = r.put("AXIS2_PLACEMENT_3D(''," + Records::ref(pa) + "," + Records::ref(dn) +
                          "," + Records::ref(dr) + ")");
    return r.put("PLANE(''," + Records::ref(axis) + ")");
}

// The triangles of the torus as faces bounded by poly loops; the shell record of `shell_type`.
inline uint32_t triangle_shell(Records &r, const Torus &t, const char *shell_type)
{
    std::vector<uint32_t> pts(t.xyz.size() / 3);
    for (size_t k = 0; k < pts.size(); ++k) pts[k] = r.point(&t.xyz[3 * k]);
    std::vector<uint32_t> faces;
    faces.reserve(2 * pts.size());
    auto triangle = [&](int ai, int aj, int bi, int bj, int ci, int cj) {
        uint32_t a = pts[t.index(ai, aj)], b = pts[t.index(bi, bj)], c = pts[t.index(ci, cj)];
        uint32_t loop = r.put("POLY_LOOP(''," + Records::refs({a, b, c}) + ")");
        uint32_t bound = r.put("FACE_OUTER_BOUND(''," + Records::ref(loop) + ",.T.)");
        uint32_t pl = plane(r, a, t.at(ai, aj), t.at(bi, bj), t.at(ci, cj));
        faces.push_back(
            r.put("FACE_SURFACE('',(" + Records::ref(bound) + ")," + Records::ref(pl) + ",.T.)"));
    };
    for (int i = 0; i < t.n; ++i)
        for (int j = 0; j < t.m; ++j) {
            triangle(i, j, i + 1, j, i + 1, j + 1);
            triangle(i, j, i + 1, j + 1, i, j + 1);
        }
    return r.put(std::string(shell_type) + "(''," + Records::refs(faces) + ")");
}

inline uint32_t faceted_brep(Records &r, const Torus &t)
{
    uint32_t shell = triangle_shell(r, t, "CLOSED_SHELL");
    return r.put("FACETED_BREP('faceted torus'," + Records::ref(shell) + ")");
}

inline uint32_t surface_model(Records &r, const Torus &t)
{
    uint32_t shell = triangle_shell(r, t, "OPEN_SHELL");
    return r.put("SHELL_BASED_SURFACE_MODEL('faceted sheet',(" + Records::ref(shell) + "))");
}

// The quadrilaterals of the torus as advanced faces on planes, edges on lines; the shell record
// of `shell_type`.
inline uint32_t quad_shell(Records &r, const Torus &t, const char *shell_type)
{
    size_t count = t.xyz.size() / 3;
    std::vector<uint32_t> pts(count), vtx(count), along_u(count), along_v(count);
    for (size_t k = 0; k < count; ++k) {
        pts[k] = r.point(&t.xyz[3 * k]);
        vtx[k] = r.put("VERTEX_POINT(''," + Records::ref(pts[k]) + ")");
    }
    auto edge = [&](int i, int j, int i2, int j2) {
        double d[3];
        sub(t.at(i2, j2), t.at(i, j), d);
        double len = unit(d);
        uint32_t dir = r.direction(d);
        uint32_t vec = r.put("VECTOR(''," + Records::ref(dir) + "," + Records::real(len) + ")");
        uint32_t line =
            r.put("LINE(''," + Records::ref(pts[t.index(i, j)]) + "," + Records::ref(vec) + ")");
        return r.put("EDGE_CURVE(''," + Records::ref(vtx[t.index(i, j)]) + "," +
                     Records::ref(vtx[t.index(i2, j2)]) + "," + Records::ref(line) + ",.T.)");
    };
    for (int i = 0; i < t.n; ++i)
        for (int j = 0; j < t.m; ++j) {
            along_u[t.index(i, j)] = edge(i, j, i + 1, j);
            along_v[t.index(i, j)] = edge(i, j, i, j + 1);
        }
    std::vector<uint32_t> faces;
    faces.reserve(count);
    auto oriented = [&](uint32_t e, bool forward) {
        return r.put("ORIENTED_EDGE('',*,*," + Records::ref(e) + (forward ? ",.T.)" : ",.F.)"));
    };
    for (int i = 0; i < t.n; ++i)
        for (int j = 0; j < t.m; ++j) {
            std::vector<uint32_t> oes = {oriented(along_u[t.index(i, j)], true),
                                         oriented(along_v[t.index(i + 1, j)], true),
                                         oriented(along_u[t.index(i, j + 1)], false),
                                         oriented(along_v[t.index(i, j)], false)};
            uint32_t loop = r.put("EDGE_LOOP(''," + Records::refs(oes) + ")");
            uint32_t bound = r.put("FACE_OUTER_BOUND(''," + Records::ref(loop) + ",.T.)");
            uint32_t pl =
                plane(r, pts[t.index(i, j)], t.at(i, j), t.at(i + 1, j), t.at(i + 1, j + 1));
            faces.push_back(r.put("ADVANCED_FACE('',(" + Records::ref(bound) + ")," +
                                  Records::ref(pl) + ",.T.)"));
        }
    return r.put(std::string(shell_type) + "(''," + Records::refs(faces) + ")");
}

inline uint32_t manifold_brep(Records &r, const Torus &t)
{
    uint32_t shell = quad_shell(r, t, "CLOSED_SHELL");
    return r.put("MANIFOLD_SOLID_BREP('manifold torus'," + Records::ref(shell) + ")");
}

// The side of a square torus grid whose body has about `faces` faces (2 per cell when
// triangulated).
inline int side_for(long faces, bool triangles)
{
    double cells = triangles ? faces / 2.0 : (double)faces;
    int s = (int)lround(sqrt(cells));
    return s < 3 ? 3 : s;
}

// The file of a part whose shape representation of `rep_type` holds the items and a placement,
// with the product structure, units and context around them.
inline std::string part_file(Records &r, const char *rep_type, std::vector<uint32_t> items,
                             bool top_down, size_t *count)
{
    double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, x[3] = {1, 0, 0};
    uint32_t origin =
        r.put("AXIS2_PLACEMENT_3D(''," + Records::ref(r.point(o)) + "," +
              Records::ref(r.direction(z)) + "," + Records::ref(r.direction(x)) + ")");
    uint32_t mm = r.put("(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))");
    uint32_t rad = r.put("(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))");
    uint32_t sr = r.put("(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT())");
    uint32_t unc = r.put("UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(0.001)," + Records::ref(mm) +
                         ",'distance_accuracy_value','')");
    uint32_t ctx =
        r.put("(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((" +
              Records::ref(unc) + "))GLOBAL_UNIT_ASSIGNED_CONTEXT(" + Records::refs({mm, rad, sr}) +
              ")REPRESENTATION_CONTEXT('',''))");
    items.push_back(origin);
    uint32_t rep = r.put(std::string(rep_type) + "('torus'," + Records::refs(items) + "," +
                         Records::ref(ctx) + ")");
    uint32_t app = r.put("APPLICATION_CONTEXT('configuration controlled 3d designs of mechanical "
                         "parts and assemblies')");
    r.put("APPLICATION_PROTOCOL_DEFINITION('international standard','config_control_design',1994," +
          Records::ref(app) + ")");
    uint32_t pctx = r.put("MECHANICAL_CONTEXT(''," + Records::ref(app) + ",'mechanical')");
    uint32_t product = r.put("PRODUCT('TORUS','torus','',(" + Records::ref(pctx) + "))");
    uint32_t formation = r.put("PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('1',''," +
                               Records::ref(product) + ",.MADE.)");
    uint32_t dctx = r.put("DESIGN_CONTEXT(''," + Records::ref(app) + ",'design')");
    uint32_t def = r.put("PRODUCT_DEFINITION('design',''," + Records::ref(formation) + "," +
                         Records::ref(dctx) + ")");
    uint32_t shape = r.put("PRODUCT_DEFINITION_SHAPE('',''," + Records::ref(def) + ")");
    r.put("SHAPE_DEFINITION_REPRESENTATION(" + Records::ref(shape) + "," + Records::ref(rep) + ")");
    if (count) *count = r.size();
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('generated torus bodies'),'2;1');\n"
           "FILE_NAME('torus.stp','2026-12-26T10:00:00',(''),(''),'','','');\n"
           "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n" +
           r.data(top_down) + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// A whole AP203 file of one part holding a manifold solid (about three quarters of the
// instances) and a faceted solid (the rest) in an advanced B-rep shape representation, with the
// product structure, units and context around them; about `instances` instances in all.
inline std::string ap203_file(long instances, bool top_down, size_t *count = nullptr)
{
    Records r;
    // About 21 instances per manifold face and 7.5 per faceted triangle.
    Torus manifold(side_for(instances * 3 / 4 / 21, false),
                   side_for(instances * 3 / 4 / 21, false));
    Torus faceted(side_for(instances / 4 * 2 / 15, true), side_for(instances / 4 * 2 / 15, true));
    uint32_t solid = manifold_brep(r, manifold);
    uint32_t facets = faceted_brep(r, faceted);
    return part_file(r, "ADVANCED_BREP_SHAPE_REPRESENTATION", {solid, facets}, top_down, count);
}

// A whole AP203 file of a surface model of about `faces` advanced faces on planes: the
// quadrilaterals of a torus as one open shell, each face a sheet of its own once imported.
inline std::string surface_model_file(long faces, size_t *count = nullptr)
{
    Records r;
    Torus t(side_for(faces, false), side_for(faces, false));
    uint32_t shell = quad_shell(r, t, "OPEN_SHELL");
    uint32_t model = r.put("SHELL_BASED_SURFACE_MODEL('quad sheet',(" + Records::ref(shell) + "))");
    return part_file(r, "MANIFOLD_SURFACE_SHAPE_REPRESENTATION", {model}, false, count);
}

// A file of data lines alone, in the header the reader needs.
inline std::string p21(const std::string &data)
{
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
           "FILE_NAME('bench.stp','2026-12-26T10:00:00',(''),(''),'','','');\n"
           "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n" +
           data + "ENDSEC;\nEND-ISO-10303-21;\n";
}

} // namespace benchgen
