// Solid and sheet bodies written from hand-built body records: the B-rep forms with their
// shared topology, voids, pole bounds and outer bounds; the surface-model forms; the bodies that
// cannot be written whole, which go out face by face with each face left out reported; and the
// bounded-surface form.
#include <math.h>

#include <algorithm>
#include <set>

#include "asm_import.h"
#include "body_support.h"
#include "brep_export.h"
#include "export_support.h"
#include "wfi_types.h"

using namespace exporttest;
using bodytest::BodyBuilder;
using bodytest::cube;
using stepkit::Aggregate;
using stepkit::Instance;

namespace {

// Each test builds a body by hand with BodyBuilder, sends it through export_body or the part walk,
// and then reads the result back from the instances in out_, the node's item lists and the log.
// The helpers below turn those instances into plain vectors and sets, so that counts, order and
// contents can be compared directly.
class BodyExport : public ExportTest {
protected:
    // Returns the single item that stands for the whole body. The pointer starts as null, so a
    // body that goes out face by face, or as separate bounded surfaces, gives null while the
    // status is still expected to be 0. A test that gets null therefore has to look for the output
    // through all() or the node's lists.
    Instance *export_solid(WFI_ENTITY *solid, int expect_status = 0)
    {
        Instance *out = nullptr;
        EXPECT_EQ(expect_status, export_body(solid, 0, 0, unit_export_transform(), 2, &out));
        return out;
    }
    // Every instance written is a valid instance of the schema.
    void expect_valid()
    {
        // ADD_FAILURE does not stop the test, so all problems the schema check finds are listed in
        // one run.
        for (const stepkit::CheckProblem &p : out_->check())
            ADD_FAILURE() << "#" << p.id << ": " << p.text;
    }
    // The copy into a vector lets tests compare the instances with the node's lists by ==, which
    // also compares their order.
    std::vector<Instance *> all(const char *type)
    {
        std::vector<Instance *> v;
        for (Instance *i : out_->instances_of(type, false)) v.push_back(i);
        return v;
    }
    static std::vector<Instance *> refs(Aggregate a)
    {
        std::vector<Instance *> v;
        for (size_t k = 0; k < a.size(); ++k) v.push_back(a.ref_at(k));
        return v;
    }
    // Takes a vertex_point, not a point: the coordinates are read from the cartesian point behind
    // its vertex_geometry.
    static std::vector<double> coords(Instance *vertex)
    {
        Aggregate c = vertex->ref("vertex_geometry")->aggregate("coordinates");
        return {c.real_at(0), c.real_at(1), c.real_at(2)};
    }
    // The vertex points of an edge loop, in loop order.
    static std::set<std::vector<double>> loop_points(Instance *bound)
    {
        // Consecutive edges share a corner, so both ends of each edge go into a set that merges
        // the repeats: a square loop gives four points, not eight. The set sorts by coordinates,
        // so the result tells which corners a loop has but not its direction.
        std::set<std::vector<double>> points;
        for (Instance *oe : refs(bound->ref("bound")->aggregate("edge_list"))) {
            Instance *edge = oe->ref("edge_element");
            points.insert(coords(edge->ref("edge_start")));
            points.insert(coords(edge->ref("edge_end")));
        }
        return points;
    }
    // The node under which the exported body's items are filed. Tests check it for null before
    // they read its lists.
    PartNode *node() { return main_->find_node_by_name("none"); }
    // Call this after finish, because body() is the record of the last finish and is null before
    // it. The numbers are those of cube(2): area 6 x 4 = 24, volume 2 x 2 x 2 = 8 and centroid (1,
    // 1, 1).
    void add_validation(BodyBuilder &b)
    {
        *geotest::add_elements<161>(b.body(), 1) = WFI_SOLID_VALIDATION{24, 8, 1, 1, 1};
    }
};

// The cube's six faces have four fins each, 24 in all. Written with shared topology they must come
// down to 12 edge curves and 8 vertex points; a writer that made new edges for each face would
// give 24.
TEST_F(BodyExport, BlockIsOneSolidWhoseFacesShareTwelveEdgesAndEightVertices)
{
    BodyBuilder b;
    int shell = b.add_shell(cube(2));
    Instance *solid = export_solid(b.finish(BREP_KIND_SOLID, {shell}, "block"));
    ASSERT_NE(nullptr, solid);
    EXPECT_STREQ("manifold_solid_brep", solid->type_name());
    EXPECT_STREQ("block", solid->string("name"));
    Instance *outer = solid->ref("outer");
    ASSERT_NE(nullptr, outer);
    EXPECT_STREQ("closed_shell", outer->type_name());
    std::vector<Instance *> faces = refs(outer->aggregate("cfs_faces"));
    ASSERT_EQ(faces.size(), 6u);
    for (Instance *f : faces) {
        EXPECT_STREQ("advanced_face", f->type_name());
        EXPECT_EQ(stepkit::kTrue, f->logical("same_sense"));
        std::vector<Instance *> bounds = refs(f->aggregate("bounds"));
        ASSERT_EQ(bounds.size(), 1u);
        EXPECT_STREQ("face_outer_bound", bounds[0]->type_name());
        EXPECT_EQ(stepkit::kTrue, bounds[0]->logical("orientation"));
    }
    EXPECT_EQ(count_of_type("edge_curve"), 12u);
    EXPECT_EQ(count_of_type("vertex_point"), 8u);
    // Each edge is used twice, once each way.
    std::map<Instance *, std::vector<int>> uses;
    // Groups the oriented edges by the edge curve they refer to. In a closed shell two
    // neighbouring faces run along their common edge in opposite directions, so each group must
    // hold one true and one false.
    for (Instance *oe : all("oriented_edge"))
        uses[oe->ref("edge_element")].push_back(oe->logical("orientation"));
    ASSERT_EQ(uses.size(), 12u);
    for (auto &u : uses) {
        // The order of the two uses depends on the order in which the faces are written, so it is
        // sorted away before comparing.
        std::sort(u.second.begin(), u.second.end());
        EXPECT_EQ((std::vector<int>{stepkit::kFalse, stepkit::kTrue}), u.second);
    }
    expect_valid();
    // A body that is written whole must leave no message at all.
    EXPECT_EQ(log(), "");
}

// The void is the cube [1, 2]^3 inside the block [0, 3]^3, built inside out so that its face
// normals point into the cavity, away from the material.
TEST_F(BodyExport, CavityIsAVoidShellTurnedAgainstTheMaterial)
{
    BodyBuilder b;
    int outer_shell = b.add_shell(cube(3));
    int void_shell = b.add_shell(cube(1, 1, true));
    Instance *solid = export_solid(b.finish(BREP_KIND_SOLID, {outer_shell, void_shell}));
    ASSERT_NE(nullptr, solid);
    EXPECT_STREQ("brep_with_voids", solid->type_name());
    std::vector<Instance *> voids = refs(solid->aggregate("voids"));
    ASSERT_EQ(voids.size(), 1u);
    EXPECT_STREQ("oriented_closed_shell", voids[0]->type_name());
    EXPECT_EQ(stepkit::kFalse, voids[0]->logical("orientation"));
    // The reversal appears at two levels. The faces and their bounds are written as false, which
    // makes the inner closed_shell an ordinary one facing outwards from the cavity; the false
    // orientation of the oriented shell then turns it back. Changing one level without the other
    // would put the material on the wrong side.
    for (Instance *f : refs(voids[0]->ref("closed_shell_element")->aggregate("cfs_faces"))) {
        EXPECT_EQ(stepkit::kFalse, f->logical("same_sense"));
        EXPECT_EQ(stepkit::kFalse, f->aggregate("bounds").ref_at(0)->logical("orientation"));
    }
    // The outer shell of the same solid must not be touched by the reversal of the void.
    for (Instance *f : refs(solid->ref("outer")->aggregate("cfs_faces")))
        EXPECT_EQ(stepkit::kTrue, f->logical("same_sense"));
    EXPECT_EQ(count_of_type("edge_curve"), 24u); // no sharing between shells
    expect_valid();
}

// The sphere's face has no loops in the body record, yet the written face still needs a bound. It
// gets a loop of a single vertex at the pole, so no edge has to be invented.
TEST_F(BodyExport, FullSphereIsBoundedAtItsPole)
{
    BodyBuilder b;
    int shell = b.add_face_shell(BodyBuilder::sphere({1, 2, 3}, 2), {});
    Instance *solid = export_solid(b.finish(BREP_KIND_SOLID, {shell}));
    ASSERT_NE(nullptr, solid);
    Instance *face = solid->ref("outer")->aggregate("cfs_faces").ref_at(0);
    EXPECT_STREQ("spherical_surface", face->ref("face_geometry")->type_name());
    std::vector<Instance *> bounds = refs(face->aggregate("bounds"));
    ASSERT_EQ(bounds.size(), 1u);
    EXPECT_STREQ("face_bound", bounds[0]->type_name());
    Instance *loop = bounds[0]->ref("bound");
    EXPECT_STREQ("vertex_loop", loop->type_name());
    // The pole lies one radius above the centre along z: (1, 2, 3 + 2) = (1, 2, 5).
    EXPECT_EQ((std::vector<double>{1, 2, 5}), coords(loop->ref("loop_vertex")));
    expect_valid();
}

// With hole_first the hole precedes the outer loop in the top and bottom faces, so a writer that
// took the first loop as the outer one would fail here.
TEST_F(BodyExport, OuterBoundOfATwoLoopFaceIsTheLoopCodedOuter)
{
    BodyBuilder b;
    int shell = b.add_shell(bodytest::holed_block(), true);
    Instance *solid = export_solid(b.finish(BREP_KIND_SOLID, {shell}));
    ASSERT_NE(nullptr, solid);
    std::vector<Instance *> faces = refs(solid->ref("outer")->aggregate("cfs_faces"));
    // Four outer sides, four walls of the hole, and the bottom and top.
    ASSERT_EQ(faces.size(), 10u);
    // Faces 0 and 1 are the bottom and the top, so k is also the z of their corners.
    for (int k : {0, 1}) {
        std::vector<Instance *> bounds = refs(faces[k]->aggregate("bounds"));
        ASSERT_EQ(bounds.size(), 2u);
        // The hole comes first in the list; the outer code decides.
        EXPECT_STREQ("face_bound", bounds[0]->type_name());
        EXPECT_STREQ("face_outer_bound", bounds[1]->type_name());
        // The corner (3, 3, k) lies only on the outer square and (2, 2, k) only on the hole, so
        // one point is enough to tell the two loops apart.
        EXPECT_EQ(loop_points(bounds[1]).count({3, 3, double(k)}), 1u);
        EXPECT_EQ(loop_points(bounds[0]).count({2, 2, double(k)}), 1u);
    }
    // The outer box and the hole each bring 12 edges and 8 vertices, giving 24 and 16.
    EXPECT_EQ(count_of_type("edge_curve"), 24u);
    EXPECT_EQ(count_of_type("vertex_point"), 16u);
    expect_valid();
}

// Two squares sharing an edge, as a sheet.
bodytest::Polyhedron two_squares()
{
    bodytest::Polyhedron p;
    p.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    // The shared edge joins vertices 1 and 2. The first face runs it from 1 to 2, and the second
    // closes its loop from 2 back to 1, so the two faces have the same normal.
    p.faces = {{{0, 1, 2, 3}}, {{1, 4, 5, 2}}};
    return p;
}

TEST_F(BodyExport, SheetFaceWithoutEdgeCurveIsLeftOutAndTheOtherFaceGoesAlone)
{
    BodyBuilder b;
    int shell = b.add_shell(two_squares());
    // The second square is the one that uses the edge 4-5; the first square does not touch it and
    // must survive.
    int face_with_gap = b.faces()[1];
    // The edge between vertices 4 and 5 (labels 1004 and 1005: the vertices come first) has no
    // curve.
    b.entity_of(b.edge_between(1004, 1005)) = 0;
    // Losing a face is reported in the log, not by the status: the call still returns 0, and the
    // null result shows that there is no single item for the body.
    Instance *out = export_solid(b.finish(BREP_KIND_SHEET, {shell}));
    EXPECT_EQ(out, nullptr);
    std::vector<Instance *> models = all("shell_based_surface_model");
    ASSERT_EQ(models.size(), 1u);
    Instance *open = models[0]->aggregate("sbsm_boundary").ref_at(0);
    EXPECT_STREQ("open_shell", open->type_name());
    EXPECT_EQ(open->aggregate("cfs_faces").size(), 1u);
    EXPECT_EQ(count_of_type("advanced_face"), 1u);
    // The model is filed for the part's manifold surface representation.
    ASSERT_NE(nullptr, node());
    // As the return value is null, the node's list is the way to find the surviving face's model.
    EXPECT_EQ(models, words(node()->other_items));
    std::string messages = log();
    EXPECT_NE(std::string::npos, messages.find(std::to_string(face_with_gap))) << messages;
    EXPECT_NE(std::string::npos, messages.find("one by one")) << messages;
    expect_valid();
}

// Records the export has no form for, a face whose label is missing, and a missing later face:
// every face is checked, every bad one is reported, the good ones go out one by one.
TEST_F(BodyExport, FacesWithoutAWritableFormAreReportedAndTheRestGoOutOneByOne)
{
    struct Case {
        const char *what;
        // Changes the builder's items after add_shell and before finish. The lambdas capture
        // nothing, so they convert to this plain function pointer; what they need comes in through
        // the arguments.
        void (*spoil)(BodyBuilder &b, const std::vector<int> &faces);
        // Counts just the real faces that cannot be written. A missing label adds one more report
        // but takes none of the six faces away.
        int bad_faces;
        bool missing_label; // a label without item among the shell's faces
    } cases[] = {
        {"offset surface",
         [](BodyBuilder &b, const std::vector<int> &f) {
             // The reference is to the stored value itself: the face's plane is read as the basis
             // of the offset surface, and the same item is then overwritten with the offset.
             WFI_VALUE &s = b.entity_of(f[2]);
             s = (WFI_VALUE)BodyBuilder::offset_surface((WFI_ENTITY *)s, 1);
         },
         1, false},
        {"hyperbola edge",
         [](BodyBuilder &b, const std::vector<int> &) {
             // The edge 1000-1001 belongs to two faces, so this one bad curve costs two faces and
             // leaves four models.
             WFI_ENTITY *conic = nullptr;
             EXPECT_EQ(wfi200(WFI_TYPE_KV_CONIC, &conic), 0);
             b.entity_of(b.edge_between(1000, 1001)) = (WFI_VALUE)conic; // bottom and front
         },
         2, false},
        {"plane without loops",
         [](BodyBuilder &b, const std::vector<int> &f) { b.children_of(f[3]).clear(); }, 1, false},
        {"missing face label and a later bad face",
         [](BodyBuilder &b, const std::vector<int> &f) { b.entity_of(f[5]) = 0; }, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BodyBuilder b;
        int shell = b.add_shell(cube(1));
        std::vector<int> faces = b.faces();
        c.spoil(b, faces);
        bool missing_label = c.missing_label;
        // The unknown label goes in second place, ahead of the spoiled last face. That face is
        // reported only if the check goes on after the missing label.
        if (missing_label) b.children_of(shell).insert(b.children_of(shell).begin() + 1, 99999);
        // All cases write into the same out_, so the models of earlier cases are still there and
        // the new ones are counted from this number.
        size_t models_before = all("shell_based_surface_model").size();
        EXPECT_EQ(export_solid(b.finish(BREP_KIND_SOLID, {shell})), nullptr);
        int reported = c.bad_faces + (missing_label ? 1 : 0);
        // Each good face becomes its own model. With the hyperbola edge that is 6 - 2 = 4 more;
        // with the missing label it is 6 - 1 = 5, because the unknown label was an extra entry in
        // the list.
        EXPECT_EQ(models_before + 6 - c.bad_faces, all("shell_based_surface_model").size());
        std::string messages = log();
        size_t lines = 0;
        // Counts the reports by their common words, one for each face or label that was dropped.
        for (size_t at = messages.find("left out"); at != std::string::npos;
             at = messages.find("left out", at + 1))
            ++lines;
        EXPECT_EQ((size_t)reported, lines) << messages;
        if (missing_label) {
            EXPECT_NE(std::string::npos, messages.find(std::to_string(faces[5]))) << messages;
        }
    }
    EXPECT_FALSE(out_->has_any("manifold_solid_brep"));
    expect_valid();
}

// Written without its cavity, the solid would be a valid but different body with too much
// material. An unknown shell label must therefore stop the solid form altogether.
TEST_F(BodyExport, MissingVoidShellKeepsTheSolidFromGoingOutWithoutIt)
{
    BodyBuilder b;
    int outer_shell = b.add_shell(cube(3));
    // This shell's items are in the body record, but its label is not in the list given to finish,
    // which names 424242 instead.
    b.add_shell(cube(1, 1, true));
    EXPECT_EQ(export_solid(b.finish(BREP_KIND_SOLID, {outer_shell, 424242})), nullptr);
    EXPECT_FALSE(out_->has_any("manifold_solid_brep"));
    // Checks that no shell is left behind from an attempt to write the solid before the missing
    // one was noticed.
    EXPECT_FALSE(out_->has_any("closed_shell"));
    // The six faces of the outer shell; those of the unlisted void do not go out.
    EXPECT_EQ(all("shell_based_surface_model").size(), 6u);
    EXPECT_NE(std::string::npos, log().find("424242"));
    expect_valid();
}

// In this form the void is a plain closed_shell beside the outer one, not an oriented shell of a
// solid.
TEST_F(BodyExport, SolidAsTopologicallyBoundedSurfacesIsOneModelOfClosedShells)
{
    set_option("SOL_OUTPUT_TYPE", "as Top. Bounded Surfaces");
    set_option("EXPORT_VALPROPS", "On");
    BodyBuilder b;
    int outer_shell = b.add_shell(cube(3));
    int void_shell = b.add_shell(cube(1, 1, true));
    WFI_ENTITY *solid = b.finish(BREP_KIND_SOLID, {outer_shell, void_shell});
    add_validation(b);
    Instance *model = export_solid(solid);
    ASSERT_NE(nullptr, model);
    EXPECT_STREQ("shell_based_surface_model", model->type_name());
    std::vector<Instance *> shells = refs(model->aggregate("sbsm_boundary"));
    ASSERT_EQ(shells.size(), 2u);
    for (Instance *s : shells) EXPECT_STREQ("closed_shell", s->type_name());
    // Validation output is switched on and the body carries the values, but no solid is written
    // that they could describe, so no property may appear.
    EXPECT_FALSE(out_->has_any("property_definition"));
    expect_valid();
}

// In a solid the shells after the first are voids and are turned round. A sheet has no voids, so
// its second shell must keep the sense of its faces and bounds.
TEST_F(BodyExport, SheetShellsAfterTheFirstKeepTheirFacesTheWayTheyAre)
{
    BodyBuilder b;
    int first = b.add_shell(two_squares());
    bodytest::Polyhedron other = two_squares();
    // Lifts the copy to z = 5, so that the two shells are apart.
    for (auto &v : other.vertices) v[2] = 5;
    int second = b.add_shell(other);
    Instance *model = export_solid(b.finish(BREP_KIND_SHEET, {first, second}));
    ASSERT_NE(nullptr, model);
    std::vector<Instance *> shells = refs(model->aggregate("sbsm_boundary"));
    ASSERT_EQ(shells.size(), 2u);
    for (Instance *s : shells) {
        EXPECT_STREQ("open_shell", s->type_name());
        for (Instance *f : refs(s->aggregate("cfs_faces"))) {
            EXPECT_EQ(stepkit::kTrue, f->logical("same_sense"));
            EXPECT_EQ(stepkit::kTrue, f->aggregate("bounds").ref_at(0)->logical("orientation"));
        }
    }
    expect_valid();
}

TEST_F(BodyExport, ValidationPropertiesNameTheSolidOnlyWhenOneIsWritten)
{
    set_option("EXPORT_VALPROPS", "On");
    BodyBuilder b;
    int shell = b.add_shell(cube(2));
    WFI_ENTITY *record = b.finish(BREP_KIND_SOLID, {shell});
    add_validation(b);
    Instance *solid = export_solid(record);
    ASSERT_NE(nullptr, solid);
    size_t naming = 0;
    // contains gives true or false, so the sum is the number of representations that list the
    // solid among their items.
    for (Instance *r : all("representation")) naming += r->aggregate("items").contains(solid);
    EXPECT_EQ(naming, 3u); // volume, area and centroid

    BodyBuilder broken;
    shell = broken.add_shell(cube(2));
    // Without a surface this face cannot be written, so the second body goes out face by face and
    // there is no solid to name.
    broken.entity_of(broken.faces()[0]) = 0;
    record = broken.finish(BREP_KIND_SOLID, {shell});
    add_validation(broken);
    EXPECT_EQ(export_solid(record), nullptr);
    // The three representations of the first body are still the only ones, although the second
    // body has validation values too.
    EXPECT_EQ(all("representation").size(), 3u);
}

TEST_F(BodyExport, TheWalkExportsSolidRecordsAndFilesTheirSolids)
{
    BodyBuilder b;
    int shell = b.add_shell(cube(1));
    WFI_ENTITY *record = b.finish(BREP_KIND_SOLID, {shell});
    geo_exporter_fn exporter = nullptr;
    // A solid record must lead to export_body in each of the forms.
    for (int form = 0; form < EXPORTER_FORMS; ++form) {
        intptr_t data = 0;
        ASSERT_EQ(find_exporter(WFI_TYPE_SOLID, form, &exporter, &data), 0);
        EXPECT_EQ((geo_exporter_fn)export_body, exporter);
    }
    ASSERT_EQ(run_export(nullptr), 0);
    // Nothing is returned by the walk, so the solid is looked up by the record it was made from.
    Instance *solid = cached(record);
    ASSERT_NE(nullptr, solid);
    ASSERT_NE(nullptr, node());
    // The walk both writes the solid and files it: the node must hold exactly this one item.
    EXPECT_EQ(std::vector<Instance *>{solid}, words(node()->solid_items));
    EXPECT_EQ(count_of_type("manifold_solid_brep"), 1u);
}

TEST_F(BodyExport, PolePointsOfSpheresAndToriOnly)
{
    Instance *p = nullptr;
    ASSERT_EQ(make_pole_point(BodyBuilder::sphere({0, 0, 0}, 3), &p), 0);
    ASSERT_NE(nullptr, p);
    Aggregate c = p->aggregate("coordinates");
    // The centre is the origin and the radius is 3, so the pole is at z = 3.
    EXPECT_EQ(c.real_at(2), 3.0);
    WFI_ENTITY *torus = nullptr;
    ASSERT_EQ(wfi200(WFI_TYPE_KV_TORUS, &torus), 0);
    *geotest::add_elements<WFI_TYPE_KV_TORUS>(torus, 1) =
        WFI_TORUS{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 5, 1};
    ASSERT_EQ(make_pole_point(torus, &p), 0);
    ASSERT_NE(nullptr, p);
    // The torus has radii 5 and 1, and its point lies on the outer equator along the reference
    // direction: x = 5 + 1 = 6.
    EXPECT_EQ(p->aggregate("coordinates").real_at(0), 6.0);
    // p still holds the torus point here, so the null afterwards shows that the call clears its
    // output for a surface without a pole, and does so with status 0.
    ASSERT_EQ(make_pole_point(BodyBuilder::plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0}), &p), 0);
    EXPECT_EQ(p, nullptr);
}

// ---- Bounded surfaces ----------------------------------------------------------------------

TEST_F(BodyExport, SolidAsGeometricallyBoundedSurfacesIsOneBoundedSurfacePerFace)
{
    set_option("SOL_OUTPUT_TYPE", "as Geom. Bounded Surfaces");
    BodyBuilder b;
    int shell = b.add_shell(cube(2));
    // Six separate surfaces have no common item, so null is the expected result here and not a
    // sign of lost faces.
    EXPECT_EQ(export_solid(b.finish(BREP_KIND_SOLID, {shell})), nullptr);
    std::vector<Instance *> surfaces = all("curve_bounded_surface");
    ASSERT_EQ(surfaces.size(), 6u);
    for (Instance *s : surfaces) {
        EXPECT_STREQ("", s->string("name")); // six faces: unnamed
        EXPECT_STREQ("plane", s->ref("basis_surface")->type_name());
        std::vector<Instance *> boundaries = refs(s->aggregate("boundaries"));
        ASSERT_EQ(boundaries.size(), 1u);
        std::vector<Instance *> segments = refs(boundaries[0]->aggregate("segments"));
        ASSERT_EQ(segments.size(), 4u);
        for (Instance *seg : segments) {
            Instance *parent = seg->ref("parent_curve");
            EXPECT_STREQ("bounded_curve_and_surface_curve", parent->type_name());
            // The segment's curve must refer to the very plane instance that the surface is based
            // on, not to an equal copy.
            EXPECT_EQ(s->ref("basis_surface"), parent->aggregate("associated_geometry").ref_at(0));
            Instance *trimmed = parent->ref("curve_3d");
            EXPECT_STREQ("trimmed_curve", trimmed->type_name());
            // The ends of a straight edge are distinct points, so the points can decide the
            // trimming; compare the full circle below.
            EXPECT_STREQ("cartesian", trimmed->enum_value("master_representation"));
        }
    }
    // This form carries no topology: edges and faces must not appear beside the trimmed curves.
    EXPECT_FALSE(out_->has_any("edge_curve"));
    EXPECT_FALSE(out_->has_any("advanced_face"));
    ASSERT_NE(nullptr, node());
    EXPECT_EQ(surfaces, words(node()->surface_items));
    expect_valid();
}

TEST_F(BodyExport, FullCircleOfABoundedFaceRunsToThreeHundredSixtyDegrees)
{
    // The body is a sheet, and this is the option set for sheets; the tests with solids set
    // SOL_OUTPUT_TYPE.
    set_option("SURF_OUTPUT_TYPE", "as Geom. Bounded Surfaces");
    set_option("ANG_UNITS", "Degrees");
    BodyBuilder b;
    WFI_ENTITY *circle = BodyBuilder::circle({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 2);
    // The loop's one vertex is at (2, 0, 0), the circle's point at angle 0, where the edge both
    // starts and ends.
    int loop = b.add_closed_edge_loop(circle, {2, 0, 0});
    int shell = b.add_face_shell(BodyBuilder::cylinder({0, 0, 0}, {0, 0, 1}, 2), {loop});
    export_solid(b.finish(BREP_KIND_SHEET, {shell}, "tube"));
    std::vector<Instance *> surfaces = all("curve_bounded_surface");
    ASSERT_EQ(surfaces.size(), 1u);
    EXPECT_STREQ("tube", surfaces[0]->string("name")); // one face: named after the body
    Instance *segment =
        surfaces[0]->aggregate("boundaries").ref_at(0)->aggregate("segments").ref_at(0);
    Instance *trimmed = segment->ref("parent_curve")->ref("curve_3d");
    ASSERT_STREQ("trimmed_curve", trimmed->type_name());
    EXPECT_STREQ("circle", trimmed->ref("basis_curve")->type_name());
    // Both trim points would be the same point, which cannot tell a full turn from an empty arc,
    // so the parameters must decide.
    EXPECT_STREQ("parameter", trimmed->enum_value("master_representation"));
    EXPECT_EQ(trimmed->aggregate("trim_1").at(0)->typed_value()->as_real(), 0.0);
    // The full turn is written in the chosen angle unit, 360 for degrees; equal values at both
    // ends would leave an arc of no length.
    EXPECT_EQ(trimmed->aggregate("trim_2").at(0)->typed_value()->as_real(), 360.0);
    expect_valid();
}

TEST_F(BodyExport, BoundedFaceOfSenseZeroRunsItsLoopBackwards)
{
    set_option("SURF_OUTPUT_TYPE", "as Geom. Bounded Surfaces");
    BodyBuilder b;
    bodytest::Polyhedron square;
    square.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    square.faces = {{{0, 1, 2, 3}}};
    int shell = b.add_shell(square);
    WFI_ENTITY *surface = (WFI_ENTITY *)b.entity_of(b.faces()[0]);
    // The sense is kept on the surface record, so it can be changed after the shell has been
    // built.
    BodyBuilder::set_sense(surface, 0);
    // Fin signs along the loop 0-1, 1-2, 2-3, 3-0: +, +, +, - (edges run low to high label).
    export_solid(b.finish(BREP_KIND_SHEET, {shell}));
    std::vector<Instance *> surfaces = all("curve_bounded_surface");
    ASSERT_EQ(surfaces.size(), 1u);
    std::vector<Instance *> segments =
        refs(surfaces[0]->aggregate("boundaries").ref_at(0)->aggregate("segments"));
    ASSERT_EQ(segments.size(), 4u);
    std::vector<int> same;
    std::vector<std::vector<double>> starts;
    for (Instance *s : segments) {
        same.push_back(s->logical("same_sense"));
        Instance *t = s->ref("parent_curve")->ref("curve_3d");
        // trim_1 is where the edge's own curve starts, whichever way the segment runs it. The edge
        // 3-0 is stored from 0 to 3, so it gives (0, 0), and the edge 2-3 gives vertex 2 at (1,
        // 1).
        Aggregate c = t->aggregate("trim_1").ref_at(0)->aggregate("coordinates");
        starts.push_back({c.real_at(0), c.real_at(1)});
    }
    // Reverse order: edge 3-0 first (fin -, so same_sense true), then 2-3, 1-2, 0-1 (false).
    EXPECT_EQ((std::vector<int>{stepkit::kTrue, stepkit::kFalse, stepkit::kFalse, stepkit::kFalse}),
              same);
    EXPECT_EQ((std::vector<std::vector<double>>{{0, 0}, {1, 1}, {1, 0}, {0, 0}}), starts);
    expect_valid();
}

// Three shells of one face each: a sphere without loops, an offset surface with a proper loop, and
// a cylinder whose loop is a lone vertex.
TEST_F(BodyExport, BoundedFacesWithoutLoopsOrWithoutWritableSurfaces)
{
    set_option("SOL_OUTPUT_TYPE", "as Geom. Bounded Surfaces");
    BodyBuilder b;
    int sphere_shell = b.add_face_shell(BodyBuilder::sphere({0, 0, 0}, 1), {});
    // faces() describes the last shell added, so each label has to be taken before the next
    // add_face_shell.
    int sphere_face = b.faces()[0];
    WFI_ENTITY *plane = BodyBuilder::plane({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    int loop =
        b.add_closed_edge_loop(BodyBuilder::circle({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1), {1, 0, 0});
    int offset_shell = b.add_face_shell(BodyBuilder::offset_surface(plane, 1), {loop});
    int offset_face = b.faces()[0];
    // This loop is put together by hand from a vertex without a fin or an edge, so it offers no
    // curve to bound the surface with.
    int vertex = b.add(BREP_VERTEX, {}, (WFI_VALUE)BodyBuilder::point({0, 0, 0}));
    int vertex_loop = b.add(BREP_LOOP, {vertex}, 5402);
    int cone_shell =
        b.add_face_shell(BodyBuilder::cylinder({0, 0, 0}, {0, 0, 1}, 1), {vertex_loop});
    int cone_face = b.faces()[0];
    export_solid(b.finish(BREP_KIND_SOLID, {sphere_shell, offset_shell, cone_shell}));
    // The sphere is its bare surface in the node's geometric set; the others are reported.
    EXPECT_FALSE(out_->has_any("curve_bounded_surface"));
    ASSERT_NE(nullptr, node());
    std::vector<Instance *> filed = words(node()->surface_items);
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_STREQ("spherical_surface", filed[0]->type_name());
    std::string messages = log();
    // The sphere is closed and needs no boundary, so its face is written and must not be reported
    // as dropped.
    EXPECT_EQ(std::string::npos, messages.find(std::to_string(sphere_face))) << messages;
    EXPECT_NE(std::string::npos, messages.find(std::to_string(offset_face))) << messages;
    EXPECT_NE(std::string::npos, messages.find(std::to_string(cone_face))) << messages;
    expect_valid();
}

} // namespace
