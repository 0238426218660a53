#include "solid_support.h"

#include <math.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>

#include "cadapi/qf.h"
#include "geo.h"
#include "geo_links.h"
#include "wfi_types.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "solid_stats.h"

namespace solidtest {

bool open_design(stepkit::Design *&design, const std::string &path, double frame[12])
{
    if (!std::filesystem::exists(path)) return false;
    stepkit::ReadReport report;
    design = stepkit::Design::read(path.c_str(), &report);
    if (!design) return false;
    design->begin_traversal();
    for (stepkit::Instance *c : design->instances_of("geometric_representation_context")) {
        WFI_ENTITY *units = nullptr;
        map_representation_context(c, frame, &units);
        break;
    }
    return true;
}

void SolidTest::SetUp()
{
    zqtest::SessionTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_EQ(QF_initialize(), 0);
    tag_t part = 0;
    char name[64];
    snprintf(name, sizeof name, "/tmp/solid_test_%d", (int)getpid());
    ASSERT_EQ(QF_PART_new(name, QF_PART_METRIC, &part), 0);
    initialize_post_numsolids();
}

void SolidTest::TearDown()
{
    QF_terminate();
    zqtest::SessionTest::TearDown();
}

void CorpusTest::SetUp()
{
    SolidTest::SetUp();
    geo_links_use_own(true, WFI_PART_MAIN);
    geo_links_reset();
    reset_unit_state();
}

void CorpusTest::TearDown()
{
    if (design_) stepkit::Design::destroy(design_);
    design_ = nullptr;
    geo_links_reset();
    geo_links_use_own(false, WFI_PART_MAIN);
    SolidTest::TearDown();
}

static WFI_ENTITY *entity(int type)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(type, &e), 0);
    EXPECT_EQ(wfi115(WFI_PART_MAIN, e), 0);
    return e;
}

template <int ID> static typename wfi_layout<ID>::element *add_record(WFI_ENTITY *e)
{
    void *p = nullptr;
    EXPECT_EQ(wfi_create_record_of_type(e, WFI_DESC(ID), &p), 0);
    return static_cast<typename wfi_layout<ID>::element *>(p);
}

static double *pooled(const std::vector<double> &v)
{
    void *p = nullptr;
    EXPECT_EQ(wfi005((int)(sizeof(double) * v.size()), &p), 0);
    memcpy(p, v.data(), sizeof(double) * v.size());
    return static_cast<double *>(p);
}

WFI_ENTITY *point_record(double x, double y, double z)
{
    WFI_ENTITY *e = entity(2620);
    add_record<2620>(e)->position = WFI_XYZ{x, y, z};
    return e;
}

WFI_ENTITY *line_record(const std::array<double, 3> &a, const std::array<double, 3> &b)
{
    WFI_ENTITY *e = entity(2630);
    WFI_LINE *l = add_record<2630>(e);
    double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    double n = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    l->start = WFI_XYZ{a[0], a[1], a[2]};
    l->direction = WFI_XYZ{d[0] / n, d[1] / n, d[2] / n};
    l->end = WFI_XYZ{b[0], b[1], b[2]};
    l->bounded = 1;
    *add_record<54>(e) = 1;
    return e;
}

WFI_ENTITY *plane_record(const std::array<double, 3> &o, const std::array<double, 3> &n, int sense)
{
    WFI_ENTITY *e = entity(2960);
    WFI_PLANE *p = add_record<2960>(e);
    p->origin = WFI_XYZ{o[0], o[1], o[2]};
    p->normal = WFI_XYZ{n[0], n[1], n[2]};
    bool along_x = fabs(n[0]) > 0.9;
    p->x_direction = WFI_XYZ{along_x ? 0.0 : 1.0, along_x ? 1.0 : 0.0, 0.0};
    *add_record<54>(e) = (int16_t)sense;
    return e;
}

WFI_ENTITY *circle_record(const std::array<double, 3> &c, double radius)
{
    WFI_ENTITY *m = entity(WFI_TYPE_MATRIX);
    WFI_MATRIX *rows = add_record<16>(m);
    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    memcpy(rows->m, id, sizeof id);
    WFI_ENTITY *e = entity(2650);
    WFI_CIRCLE *ci = add_record<2650>(e);
    ci->centre = WFI_XYZ{c[0], c[1], c[2]};
    ci->radius = radius;
    ci->start_angle = 0;
    ci->end_angle = 2 * M_PI;
    add_record<102>(e)->entity = m;
    *add_record<54>(e) = 1;
    return e;
}

WFI_ENTITY *cylinder_record(double radius)
{
    WFI_ENTITY *e = entity(2760);
    WFI_CYLINDER *c = add_record<2760>(e);
    c->origin = WFI_XYZ{0, 0, 0};
    c->axis = WFI_XYZ{0, 0, 1};
    c->ref_direction = WFI_XYZ{1, 0, 0};
    c->radius = radius;
    *add_record<54>(e) = 1;
    return e;
}

WFI_ENTITY *bcurve_record(const std::vector<double> &poles, int order,
                          const std::vector<double> &knots)
{
    WFI_ENTITY *e = entity(2690);
    WFI_BCURVE *b = add_record<2690>(e);
    b->dimension = 3;
    b->order = order;
    b->poles_count = (int)poles.size() / 3;
    b->poles = pooled(poles);
    b->knots = pooled(knots);
    b->closed = 0;
    *add_record<54>(e) = 1;
    return e;
}

WFI_ENTITY *bsurface_record(const std::vector<double> &net, int nu, int nv, int u_order,
                            int v_order, const std::vector<double> &u_knots,
                            const std::vector<double> &v_knots)
{
    WFI_ENTITY *e = entity(2990);
    WFI_BSURFACE *b = add_record<2990>(e);
    b->dimension = 3;
    b->u_order = u_order;
    b->v_order = v_order;
    b->nu = nu;
    b->nv = nv;
    b->net = pooled(net);
    b->u_knots = pooled(u_knots);
    b->v_knots = pooled(v_knots);
    *add_record<54>(e) = 1;
    return e;
}

void set_source_id(WFI_ENTITY *e, int id) { EXPECT_EQ(wfi264(id, 0, 0, e), 0); }

static WFI_LIST *list_of(const std::vector<WFI_VALUE> &v)
{
    WFI_LIST *l = nullptr;
    EXPECT_EQ(wfi800(&l), 0);
    for (WFI_VALUE x : v) EXPECT_EQ(wfi811(l, x), 0);
    return l;
}

WFI_ENTITY *Body::record(int body_kind, const char *name) const
{
    WFI_ENTITY *e = entity(2530);
    WFI_TOPO_LISTS *t = add_record<127>(e);
    std::vector<WFI_VALUE> ty, la, ch, en;
    for (size_t i = 0; i < types.size(); i++) {
        ty.push_back(types[i]);
        la.push_back(labels[i]);
        std::vector<WFI_VALUE> k(kids[i].begin(), kids[i].end());
        ch.push_back(kids[i].empty() ? 0 : (WFI_VALUE)list_of(k));
        en.push_back((WFI_VALUE)geometry[i]);
    }
    t->types = list_of(ty);
    t->labels = list_of(la);
    t->children = list_of(ch);
    t->entities = list_of(en);
    t->body_kind = body_kind;
    if (name) {
        char *copy = nullptr;
        EXPECT_EQ(wfi901(name, &copy), 0);
        add_record<30>(e)->text = copy;
    }
    return e;
}

// A CAD-side ruled surface (210) between two dependent CAD lines, a0-a1 and b0-b1.
static WFI_ENTITY *ruled_record(const std::array<double, 3> &a0, const std::array<double, 3> &a1,
                                const std::array<double, 3> &b0, const std::array<double, 3> &b1)
{
    WFI_ENTITY *e = entity(WFI_TYPE_RULED_SURFACE);
    for (const std::array<double, 3> *ends : {&a0, &b0}) {
        const std::array<double, 3> &p = *ends, &q = ends == &a0 ? a1 : b1;
        WFI_ENTITY *line = entity(WFI_TYPE_CAD_LINE);
        *add_record<1>(line) = WFI_XYZ{p[0], p[1], p[2]};
        *add_record<1>(line) = WFI_XYZ{q[0], q[1], q[2]};
        EXPECT_EQ(wfi241(line, 2), 0);
        add_record<112>(e)->entity = line;
    }
    return e;
}

Body block(double a, double b, double c, double bump, bool ruled)
{
    static const int cycles[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5},
                                     {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    static const double normals[6][3] = {{0, 0, -1}, {0, 0, 1},  {0, -1, 0},
                                         {0, 1, 0},  {-1, 0, 0}, {1, 0, 0}};
    Body body;
    std::array<std::array<double, 3>, 9> xyz{};
    for (int v = 1; v <= 8; v++) {
        int i = (v - 1) & 1, j = ((v - 1) >> 1) & 1, k = ((v - 1) >> 2) & 1;
        xyz[v] = {i * a, j * b, k * c};
        body.add(5001, v, {}, point_record(xyz[v][0], xyz[v][1], xyz[v][2]));
    }
    std::map<std::pair<int, int>, int> edge_of;
    int next = 11;
    for (auto &cyc : cycles)
        for (int i = 0; i < 4; i++) {
            int p = cyc[i], q = cyc[(i + 1) % 4];
            auto key = std::make_pair(std::min(p, q), std::max(p, q));
            if (edge_of.count(key)) continue;
            edge_of[key] = next;
            WFI_ENTITY *curve;
            bool top_x = bump > 0 && ((key.first == 5 && key.second == 6) ||
                                      (key.first == 7 && key.second == 8));
            if (top_x) {
                double y = xyz[key.first][1];
                curve = bcurve_record({0, y, c, a / 2, y, c + 2 * bump, a, y, c}, 3,
                                      {0, 0, 0, 1, 1, 1});
            } else {
                curve = line_record(xyz[key.first], xyz[key.second]);
            }
            body.add(5002, next++, {key.first, key.second}, curve);
        }
    std::vector<int> faces;
    for (int f = 0; f < 6; f++) {
        std::vector<int> loop;
        for (int i = 0; i < 4; i++) {
            int p = cycles[f][i], q = cycles[f][(i + 1) % 4];
            int e = edge_of[{std::min(p, q), std::max(p, q)}];
            loop.push_back(p < q ? e : -e);
        }
        body.add(5003, 31 + f, loop);
        WFI_ENTITY *surface;
        if (f == 1 && bump > 0) {
            // u along x (quadratic, rising by bump in the middle), v along y.
            std::vector<double> net;
            for (int j = 0; j < 2; j++)
                for (int i = 0; i < 3; i++) {
                    net.push_back(i * a / 2);
                    net.push_back(j * b);
                    net.push_back(i == 1 ? c + 2 * bump : c);
                }
            surface = bsurface_record(net, 3, 2, 3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1});
        } else if (f == 4 && ruled) {
            // From the edge 1-5 to the edge 3-7: u along z, v along y, normal -x (outwards).
            surface = ruled_record(xyz[1], xyz[5], xyz[3], xyz[7]);
        } else {
            surface =
                plane_record(xyz[cycles[f][0]], {normals[f][0], normals[f][1], normals[f][2]});
        }
        body.add(5004, 41 + f, {31 + f}, surface);
        faces.push_back(41 + f);
    }
    body.add(5005, 51, faces);
    body.add(5006, 61, {51});
    return body;
}

Body cylinder(double r, double h)
{
    Body b;
    b.add(5001, 1, {}, point_record(r, 0, 0));
    b.add(5001, 2, {}, point_record(r, 0, h));
    b.add(5002, 11, {1}, circle_record({0, 0, 0}, r));
    b.add(5002, 12, {2}, circle_record({0, 0, h}, r));
    b.add(5002, 13, {1, 2}, line_record({r, 0, 0}, {r, 0, h}));
    b.add(5003, 31, {-11});
    b.add(5003, 32, {12});
    b.add(5003, 33, {11, 13, -12, -13});
    b.add(5004, 41, {31}, plane_record({0, 0, 0}, {0, 0, -1}));
    b.add(5004, 42, {32}, plane_record({0, 0, h}, {0, 0, 1}));
    b.add(5004, 43, {33}, cylinder_record(r));
    b.add(5005, 51, {41, 42, 43});
    b.add(5006, 61, {51});
    return b;
}

double volume_mm3(int cad_body)
{
    int32_t kv = QF_KV_ask_kv_tag_of_object(cad_body);
    double v = 0, a = 0, c[3];
    if (!kv || VKX_body_mass_props(kv, &v, &a, c) != 0) return -1;
    return v * 1e9; // kernel lengths are metres
}

int body_faults(int cad_body)
{
    int32_t kv = QF_KV_ask_kv_tag_of_object(cad_body);
    VK_BODY_check_o_t o{0, 1, 0, 1, 0, 1, 1, 0, 1, 1};
    int n = -1;
    VK_check_fault_t *f = nullptr;
    if (VK_BODY_check(kv, &o, &n, &f) != 0) return -1;
    VK_MEMORY_free(f);
    return n;
}

} // namespace solidtest
