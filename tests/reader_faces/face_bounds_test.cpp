// Generator curves and boundary loops of faces written as surfaces: per loop a record 720 whose
// fins carry their curves in space (chained with the fins' senses, a point record where an edge
// degenerates or is too short) and in the parameter plane, generator curves per surface kind,
// a closed spline generator over its end made of joined pieces, and no curve object left behind.
#include <math.h>
#include <stdlib.h>

#include <map>
#include <vector>

#include "bodies_support.h"
#include "cadapi/brep_fins.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "wfi_types.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx.h"
#include "zqi_face_bounds.h"
#include "xlf_eval.h"
#include "zqi_road.h"
#include "zq_test_faces.h"

using namespace bodiestest;

namespace {

class FaceBounds : public BodiesTest {};

// A face's topology item (a piece of loops of fins) built from the kernel face, each fin with
// its edge object and its sense; freed with free_piece.
QF_BREP_topology_t piece_of(tag_t face)
{
    QF_BREP_topology_t piece = {};
    piece.type = QF_BREP_FACE_TOPO;
    piece.tag = face;
    piece.kernel = es7010_(&face);
    tag_t body = 0;
    QF_list_p_t edges = nullptr;
    int n_edges = 0;
    std::map<int32_t, tag_t> edge_objects;
    EXPECT_EQ(QF_MODL_ask_face_body(face, &body), 0);
    EXPECT_EQ(QF_MODL_ask_body_edges(body, &edges), 0);
    QF_MODL_ask_list_count(edges, &n_edges);
    for (int i = 0; i < n_edges; i++) {
        tag_t e = 0;
        QF_MODL_ask_list_item(edges, i, &e);
        edge_objects[es7010_(&e)] = e;
    }
    QF_MODL_delete_list(&edges);
    int n_loops = 0;
    int32_t *loops = nullptr;
    EXPECT_EQ(VK_FACE_ask_loops(piece.kernel, &n_loops, &loops), 0);
    piece.num_children = n_loops;
    piece.children = static_cast<QF_BREP_topology_t *>(calloc(n_loops, sizeof(QF_BREP_topology_t)));
    for (int i = 0; i < n_loops; i++) {
        QF_BREP_topology_t &loop = piece.children[i];
        loop.type = QF_BREP_LOOP_TOPO;
        loop.kernel = loops[i];
        int n_fins = 0;
        int32_t *fins = nullptr;
        EXPECT_EQ(VK_LOOP_ask_fins(loops[i], &n_fins, &fins), 0);
        loop.num_children = n_fins;
        loop.children =
            static_cast<QF_BREP_topology_t *>(calloc(n_fins, sizeof(QF_BREP_topology_t)));
        for (int j = 0; j < n_fins; j++) {
            QF_BREP_topology_t &fin = loop.children[j];
            int32_t edge = 0, curve = 0;
            int same = 1;
            fin.type = QF_BREP_FIN_TOPO;
            fin.kernel = fins[j];
            VK_FIN_ask_edge(fins[j], &edge);
            fin.tag = edge_objects[edge];
            fin.sense = VK_FIN_ask_oriented_curve(fins[j], &curve, &same) == 0 && !same ? -1 : 1;
        }
        VK_MEMORY_free(fins);
    }
    VK_MEMORY_free(loops);
    return piece;
}

void free_piece(QF_BREP_topology_t *piece)
{
    for (int i = 0; i < piece->num_children; i++) free(piece->children[i].children);
    free(piece->children);
    piece->children = nullptr;
    piece->num_children = 0;
}

// A face's topology item freed however the test ends.
struct Piece {
    QF_BREP_topology_t item;
    explicit Piece(tag_t face) : item(piece_of(face)) {}
    ~Piece() { free_piece(&item); }
};

// The number of objects of a type in the work part.
int objects_of_type(int type)
{
    int n = 0;
    tag_t o = 0;
    while (QF_OBJ_cycle_objs_in_part(QF_ASSEM_ask_work_part(), type, &o) == 0 && o) n++;
    return n;
}

// Lines, arcs, conics, splines and matrices of the work part.
std::vector<int> curve_counts()
{
    return {objects_of_type(QF_line_type), objects_of_type(QF_circle_type),
            objects_of_type(QF_conic_type), objects_of_type(QF_spline_type),
            objects_of_type(QF_matrix_type)};
}

WFI_ENTITY *new_record(int type)
{
    WFI_ENTITY *rec = nullptr;
    EXPECT_EQ(wfi200(type, &rec), 0);
    return rec;
}

int status_of(WFI_ENTITY *e)
{
    int status = -1;
    wfi240(e, &status);
    return status;
}

int colour_of(WFI_ENTITY *e)
{
    int selector = 0, value = 0, display = 0;
    wfi245(e, &selector, &value, &display);
    return wfi_unpack_display(display).colour;
}

double distance(const WFI_XYZ &a, const WFI_XYZ &b)
{
    return sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The record 720s of a face record (its elements 124).
std::vector<WFI_ENTITY *> loops_of(WFI_ENTITY *face_record)
{
    std::vector<WFI_ENTITY *> out;
    for (int i = 1; i <= count_of(face_record, 124); i++)
        out.push_back(element<124>(face_record, i)->entity);
    return out;
}

// The start and end of a curve or point record (record parameters 0 and 1).
bool ends_of(WFI_ENTITY *record, double start[3], double end[3])
{
    if (type_of(record) == 20) {
        const WFI_XYZ *p = element<1>(record);
        start[0] = end[0] = p->x, start[1] = end[1] = p->y, start[2] = end[2] = p->z;
        return true;
    }
    xlfCurve *c = xlfCurveCreate(record);
    if (!c) return false;
    bool ok = xlfCurveEvaluate(c, 0, xlfCurveGetT0(c), start) == 0 &&
              xlfCurveEvaluate(c, 0, xlfCurveGetT0(c) + xlfCurveGetTScale(c), end) == 0;
    xlfCurveDestroy(c);
    return ok;
}

double gap(const double a[3], const double b[3])
{
    return sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                (a[2] - b[2]) * (a[2] - b[2]));
}

} // namespace

// A block's planar face: one outer loop of four fins whose lines chain head to tail in the fins'
// senses, each fin with its parameter-plane spline measured from the face box's minimum; no
// curve object of the part is left behind and the loop counts as one object of type 72.
TEST_F(FaceBounds, PlanarFaceLoopChainsItsFinsAndLeavesNoCurves)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    tag_t body = body_object(block);
    std::vector<tag_t> planes = zqtest::body_faces(body, QF_MODL_PLANAR_FACE);
    ASSERT_EQ(planes.size(), 6u);
    const std::vector<int> before = curve_counts();
    const int loops_read = zqi_ask_read_count(72);
    for (tag_t face : planes) {
        ASSERT_EQ(QF_OBJ_set_color(face, 123), 0);
        Piece held(face);
        QF_BREP_topology_t &piece = held.item;
        QF_BREP_geometry_t geometry = {};
        geometry.kind = QF_BREP_PLANE;
        WFI_ENTITY *face_record = new_record(710);
        ASSERT_EQ(zq_loops_to_wf(face, &piece, &geometry, WFI_PART_EXPORT, face_record), 0);
        std::vector<WFI_ENTITY *> loops = loops_of(face_record);
        ASSERT_EQ(loops.size(), 1u);
        WFI_ENTITY *loop = loops[0];
        EXPECT_EQ(type_of(loop), 720);
        EXPECT_EQ(status_of(loop), 2);
        EXPECT_EQ(*element<8>(loop), 0) << "the outer loop";
        int object = 0;
        wfi250(loop, &object);
        EXPECT_EQ(object, piece.children[0].children[0].tag) << "the first edge";
        double box[4];
        ASSERT_EQ(QF_MODL_ask_face_uv_minmax(face, box), 0);
        const int n = piece.children[0].num_children;
        ASSERT_EQ(n, 4);
        ASSERT_EQ(count_of(loop, 46), n);
        ASSERT_EQ(count_of(loop, 122), n);
        ASSERT_EQ(count_of(loop, 54), n);
        for (int i = 1; i <= n; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(*element<54>(loop, i), piece.children[0].children[i - 1].sense);
            WFI_ENTITY *line = element<46>(loop, i)->curve,
                       *next = element<46>(loop, i % n + 1)->curve;
            ASSERT_EQ(type_of(line), 30);
            EXPECT_EQ(status_of(line), 2);
            EXPECT_EQ(colour_of(line), 123) << "the face's display properties";
            EXPECT_LT(distance(*element<1>(line, 2), *element<1>(next, 1)), 1e-9)
                << "each fin's line ends where the next one starts";
            WFI_ENTITY *uv = element<122>(loop, i)->entity;
            ASSERT_EQ(type_of(uv), 90);
            EXPECT_EQ(status_of(uv), 2);
            ASSERT_EQ(count_of(uv, 2), 1);
            for (int k = 1; k <= count_of(uv, 19); k++) {
                const WFI_POLE *p = element<19>(uv, k);
                EXPECT_GE(p->x / p->w, -1e-9);
                EXPECT_LE(p->x / p->w, box[1] - box[0] + 1e-9);
                EXPECT_GE(p->y / p->w, -1e-9);
                EXPECT_LE(p->y / p->w, box[3] - box[2] + 1e-9);
            }
        }
    }
    EXPECT_EQ(curve_counts(), before) << "every curve made to be read is deleted";
    EXPECT_EQ(zqi_ask_read_count(72), loops_read + 6);
}

// An edge shorter than a thousandth of a millimetre is written as a point record in space, at
// the face's point where the fin starts; the longer edges stay lines.
TEST_F(FaceBounds, ShortEdgeBecomesAPointRecord)
{
    int32_t block = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.0000008, &block), 0); // 0.0008 mm high
    tag_t body = body_object(block);
    int points = 0, lines = 0;
    for (tag_t face : zqtest::body_faces(body, QF_MODL_PLANAR_FACE)) {
        Piece held(face);
        QF_BREP_topology_t &piece = held.item;
        QF_BREP_geometry_t geometry = {};
        geometry.kind = QF_BREP_PLANE;
        WFI_ENTITY *face_record = new_record(710);
        ASSERT_EQ(zq_loops_to_wf(face, &piece, &geometry, WFI_PART_EXPORT, face_record), 0);
        WFI_ENTITY *loop = loops_of(face_record).at(0);
        for (int i = 1; i <= count_of(loop, 46); i++) {
            WFI_ENTITY *space = element<46>(loop, i)->curve;
            if (type_of(space) == 20) {
                points++;
                const WFI_XYZ *p = element<1>(space);
                EXPECT_TRUE(fabs(p->x) < 1e-9 || fabs(p->x - 10) < 1e-9) << p->x;
                EXPECT_TRUE(fabs(p->y) < 1e-9 || fabs(p->y - 20) < 1e-9) << p->y;
                EXPECT_EQ(status_of(space), 2);
            } else {
                EXPECT_EQ(type_of(space), 30);
                lines++;
            }
            EXPECT_NE(element<122>(loop, i)->entity, nullptr) << "the parameter-plane curve stays";
        }
    }
    EXPECT_EQ(points, 8) << "the four short edges, once from each side face";
    EXPECT_EQ(lines, 16);
}

// In an inch part the shortest curve kept is the same thousandth of a millimetre: a side of
// 0.002 mm stays a line, one of 0.0008 mm becomes a point record.
class FaceBoundsInch : public FaceBounds {
protected:
    int units() const override { return QF_PART_ENGLISH; }
};

TEST_F(FaceBoundsInch, ShortestCurveKeptIsAThousandthOfAMillimetre)
{
    struct Case {
        double height; // kernel units
        int points;
    } cases[] = {{0.000002, 0}, {0.0000008, 8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        int32_t block = 0;
        ASSERT_EQ(VKX_make_block(0.01, 0.02, c.height, &block), 0);
        int points = 0;
        for (tag_t face : zqtest::body_faces(body_object(block), QF_MODL_PLANAR_FACE)) {
            Piece held(face);
            QF_BREP_geometry_t geometry = {};
            geometry.kind = QF_BREP_PLANE;
            WFI_ENTITY *face_record = new_record(710);
            ASSERT_EQ(zq_loops_to_wf(face, &held.item, &geometry, WFI_PART_EXPORT, face_record), 0);
            WFI_ENTITY *loop = loops_of(face_record).at(0);
            for (int i = 1; i <= count_of(loop, 46); i++)
                points += type_of(element<46>(loop, i)->curve) == 20 ? 1 : 0;
        }
        EXPECT_EQ(points, c.points);
    }
}

// A cylinder gets two generator records (its circle over the face's u range and its ruling),
// a cone and a sphere one, a plane one (the line from P(u min, v min) to P(u max, v min)) and a
// B-surface none; each is a record used only by others and no curve object stays.
TEST_F(FaceBounds, GeneratorsPerSurfaceKind)
{
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int32_t cylinder = 0, cone = 0, sphere = 0, block = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.01, 0.02, &cylinder), 0);
    ASSERT_EQ(VKX_make_cone(base, axis, 0.01, 0.005, 0.02, &cone), 0);
    ASSERT_EQ(VKX_make_sphere(base, 0.01, &sphere), 0);
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    struct Case {
        const char *name;
        int32_t kernel;
        int face_type, kind;
        std::vector<int> types;
    } cases[] = {{"cylinder", cylinder, QF_MODL_CYLINDRICAL_FACE, QF_BREP_CYLINDER, {50, 30}},
                 {"cone", cone, QF_MODL_CONICAL_FACE, QF_BREP_CONE, {30}},
                 {"sphere", sphere, QF_MODL_SPHERICAL_FACE, QF_BREP_SPHERE, {50}},
                 {"plane", block, QF_MODL_PLANAR_FACE, QF_BREP_PLANE, {30}},
                 {"B-surface", block, QF_MODL_PLANAR_FACE, QF_BREP_BSURFACE, {}}};
    const std::vector<int> before = curve_counts();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tag_t face = zqtest::body_faces(body_object(c.kernel), c.face_type).at(0);
        double box[4];
        ASSERT_EQ(QF_MODL_ask_face_uv_minmax(face, box), 0);
        QF_BREP_geometry_t geometry = {};
        geometry.kind = c.kind;
        WFI_ENTITY *surface = new_record(160);
        ASSERT_EQ(zq_gen_crvs_to_wf(face, &geometry, box, WFI_PART_EXPORT, surface), 0);
        ASSERT_EQ(count_of(surface, 112), (int)c.types.size());
        for (size_t i = 0; i < c.types.size(); i++) {
            WFI_ENTITY *g = element<112>(surface, (int)i + 1)->entity;
            EXPECT_EQ(type_of(g), c.types[i]);
            EXPECT_EQ(status_of(g), 2);
        }
        if (c.kind == QF_BREP_CYLINDER) {
            EXPECT_NEAR(*element<4>(element<112>(surface, 1)->entity, 1), box[0], 1e-12);
            EXPECT_NEAR(*element<4>(element<112>(surface, 1)->entity, 2), box[1], 1e-12);
            EXPECT_NEAR(*element<3>(element<112>(surface, 1)->entity), 10, 1e-9) << "radius in mm";
        }
        if (c.kind == QF_BREP_PLANE) {
            WFI_ENTITY *line = element<112>(surface)->entity;
            const double a[2] = {box[0], box[2]}, b[2] = {box[1], box[2]};
            QF_MODL_face_eval_t pa, pb;
            ASSERT_EQ(QF_MODL_evaluate_face(face, 0, a, &pa), 0);
            ASSERT_EQ(QF_MODL_evaluate_face(face, 0, b, &pb), 0);
            const WFI_XYZ wa = {pa.point[0], pa.point[1], pa.point[2]},
                          wb = {pb.point[0], pb.point[1], pb.point[2]};
            EXPECT_LT(distance(*element<1>(line, 1), wa), 1e-9);
            EXPECT_LT(distance(*element<1>(line, 2), wb), 1e-9);
        }
    }
    EXPECT_EQ(curve_counts(), before);
}

// A closed spline generator (a full circle of radius 1 as a rational quadratic B-spline on
// [0, 1]) of an extrusion, over face boxes within, over its end, under its start and round more
// than the whole: the curve runs from the generator's point at the box's start to the one at its
// end, over the box's share of the circle (two joined pieces where the box runs over an end).
TEST_F(FaceBounds, ClosedSplineGeneratorOverItsEndIsJoinedFromPieces)
{
    const double w = sqrt(0.5);
    double poles[9][4] = {{1, 0, 0, 1},  {w, w, 0, w},  {0, 1, 0, 1},
                          {-w, w, 0, w}, {-1, 0, 0, 1}, {-w, -w, 0, w},
                          {0, -1, 0, 1}, {w, -w, 0, w}, {1, 0, 0, 1}};
    double knots[12] = {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1};
    QF_BREP_geometry_t geometry = {};
    geometry.kind = QF_BREP_EXTRUSION;
    geometry.generator.kind = QF_BREP_SPLINE;
    geometry.generator.spline = {3, 9, 0, knots, &poles[0][0]};
    struct Case {
        double u0, u1, share;
        double start_angle, end_angle;
    } cases[] = {{0.25, 0.75, 0.5, M_PI / 2, 3 * M_PI / 2},
                 {0.5, 1.25, 0.75, M_PI, M_PI / 2},
                 {-0.25, 0.5, 0.75, 3 * M_PI / 2, M_PI},
                 {-0.1, 1.1, 1.0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.u0);
        const double box[4] = {c.u0, c.u1, 0, 1};
        tag_t curve = 0;
        ASSERT_NE(compute_gen_crv_tag(&geometry, 0, box, &curve), 0);
        double p[3], d[3], length = 0;
        ASSERT_EQ(QF_MODL_evaluate_curve(curve, 0, 0, p, d), 0);
        EXPECT_NEAR(p[0], cos(c.start_angle), 1e-6);
        EXPECT_NEAR(p[1], sin(c.start_angle), 1e-6);
        ASSERT_EQ(QF_MODL_evaluate_curve(curve, 1, 0, p, d), 0);
        EXPECT_NEAR(p[0], cos(c.end_angle), 1e-6);
        EXPECT_NEAR(p[1], sin(c.end_angle), 1e-6);
        ASSERT_EQ(QF_CURVE_ask_arc_length(curve, 0, 1, &length), 0);
        EXPECT_NEAR(length, 2 * M_PI * c.share, 1e-4);
        QF_OBJ_delete_object(curve);
    }
}

// On cylinders, cones, spheres and blocks every loop chains head to tail in space (a sphere's
// collapsed edges as point records at its poles) and in the parameter plane, and the face's
// point at the start of each fin's parameter-plane curve is where its curve in space starts.
TEST_F(FaceBounds, EveryLoopChainsInSpaceAndInTheParameterPlane)
{
    const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1};
    int32_t cylinder = 0, cone = 0, sphere = 0, block = 0;
    ASSERT_EQ(VKX_make_cylinder(base, axis, 0.01, 0.02, &cylinder), 0);
    ASSERT_EQ(VKX_make_cone(base, axis, 0.01, 0.005, 0.02, &cone), 0);
    ASSERT_EQ(VKX_make_sphere(base, 0.01, &sphere), 0);
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &block), 0);
    struct Case {
        const char *name;
        int32_t kernel;
        int points; // point records in space
    } cases[] = {
        {"cylinder", cylinder, 0}, {"cone", cone, 0}, {"sphere", sphere, 2}, {"block", block, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tag_t body = body_object(c.kernel);
        int points = 0;
        for (tag_t face : zqtest::body_faces(body)) {
            int type = 0;
            QF_MODL_ask_face_type(face, &type);
            QF_BREP_geometry_t geometry = {};
            geometry.kind = type == QF_MODL_PLANAR_FACE ? QF_BREP_PLANE : QF_BREP_CYLINDER;
            double box[4];
            ASSERT_EQ(QF_MODL_ask_face_uv_minmax(face, box), 0);
            const double shift[2] = {type == QF_MODL_PLANAR_FACE ? box[0] : 0,
                                     type == QF_MODL_PLANAR_FACE ? box[2] : 0};
            Piece held(face);
            QF_BREP_topology_t &piece = held.item;
            WFI_ENTITY *face_record = new_record(710);
            ASSERT_EQ(zq_loops_to_wf(face, &piece, &geometry, WFI_PART_EXPORT, face_record), 0);
            std::vector<WFI_ENTITY *> loops = loops_of(face_record);
            ASSERT_EQ((int)loops.size(), piece.num_children);
            for (size_t l = 0; l < loops.size(); l++) {
                WFI_ENTITY *loop = loops[l];
                EXPECT_EQ(*element<8>(loop), l == 0 ? 0 : 1);
                const int n = count_of(loop, 46);
                ASSERT_EQ(n, piece.children[l].num_children);
                ASSERT_EQ(count_of(loop, 122), n);
                std::vector<std::vector<double>> xyz(n, std::vector<double>(6)), uv = xyz;
                for (int i = 0; i < n; i++) {
                    WFI_ENTITY *space = element<46>(loop, i + 1)->curve;
                    if (type_of(space) == 20) points++;
                    ASSERT_TRUE(ends_of(space, &xyz[i][0], &xyz[i][3]));
                    ASSERT_TRUE(ends_of(element<122>(loop, i + 1)->entity, &uv[i][0], &uv[i][3]));
                    const double at[2] = {uv[i][0] + shift[0], uv[i][1] + shift[1]};
                    double p[3];
                    ASSERT_EQ(QF_MODL_ask_face_props(face, at, p, nullptr, nullptr, nullptr), 0);
                    EXPECT_LT(gap(p, &xyz[i][0]), 1e-6) << "fin " << i;
                }
                for (int i = 0; i < n; i++) {
                    EXPECT_LT(gap(&xyz[i][3], &xyz[(i + 1) % n][0]), 1e-6) << "fin " << i;
                    EXPECT_LT(gap(&uv[i][3], &uv[(i + 1) % n][0]), 1e-6) << "fin " << i;
                }
            }
        }
        EXPECT_EQ(points, c.points);
    }
}

// A revolution's arc generator runs over the face box's v range (its generatrix direction) in
// the frame of the generator's axes, a start within 1e-10 of 0 taken as 0.
TEST_F(FaceBounds, ArcGeneratorOfARevolutionSpansTheBox)
{
    QF_BREP_geometry_t geometry = {};
    geometry.kind = QF_BREP_REVOLUTION;
    geometry.generator.kind = QF_BREP_ARC;
    // Centre (1, 2, 3), X along y, Y along z, radius 5.
    const double values[13] = {1, 2, 3, 0, 1, 0, 0, 0, 1, 5, 5, 0, 0};
    for (int k = 0; k < 13; k++) geometry.generator.values[k] = values[k];
    struct Case {
        double v0, v1, start;
    } cases[] = {{0.5, 2.0, 0.5}, {1e-12, 1.5, 0}, {-0.25, 1.0, -0.25}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.v0);
        const double box[4] = {0, 6, c.v0, c.v1};
        tag_t curve = 0;
        ASSERT_NE(compute_gen_crv_tag(&geometry, 0, box, &curve), 0);
        QF_CURVE_arc_t arc;
        ASSERT_EQ(QF_CURVE_ask_arc_data(curve, &arc), 0);
        EXPECT_EQ(arc.start_angle, c.start);
        EXPECT_EQ(arc.end_angle, c.v1);
        EXPECT_DOUBLE_EQ(arc.radius, 5);
        double p[3], d[3];
        ASSERT_EQ(QF_MODL_evaluate_curve(curve, 0, 0, p, d), 0);
        EXPECT_NEAR(p[0], 1, 1e-9);
        EXPECT_NEAR(p[1], 2 + 5 * cos(c.start), 1e-9);
        EXPECT_NEAR(p[2], 3 + 5 * sin(c.start), 1e-9);
        tag_t matrix = arc.matrix_tag;
        QF_OBJ_delete_object(curve);
        QF_OBJ_delete_object(matrix);
    }
}
