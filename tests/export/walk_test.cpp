// The export walk over neutral part 1: the exporter table, each record written once and filed
// by its item's type, dimensions last, records used only by others left to their users,
// progress, overrides of the table, and the geometric sets of a node.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "export_support.h"
#include "wfi_types.h"
#include "xlfui_message.h"

namespace {

using exporttest::ExportTest;
using stepkit::Instance;

// Records the order in which records reach it and makes a cartesian point for each.
std::vector<WFI_ENTITY *> exported_order;
std::vector<std::string> progress_seen_at_dimension;

int recording_exporter(WFI_ENTITY *e, int, intptr_t, double *, int, Instance **out)
{
    exported_order.push_back(e);
    int type = 0;
    wfi230(e, &type);
    if (type == WFI_TYPE_DIMENSION && XLF_ask_scroll_list())
        for (char **line = XLF_ask_scroll_list(); *line; ++line)
            progress_seen_at_dimension.push_back(*line);
    *out = stepkit::Design::current()->create("cartesian_point");
    return 0;
}
EXPORTER_REGISTRATION(register_recording_points, 20, recording_exporter, 22)
EXPORTER_REGISTRATION(register_recording_dimensions, 260, recording_exporter, 260)

// The progress percentages shown in a screen message window while part 1 is walked.
class Progress : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        XLF_set_ui_window(UI_WIN_MESSAGE, &window_);
        ui0410();
    }
    void TearDown() override
    {
        XLF_set_ui_window(UI_WIN_MESSAGE, nullptr);
        ui0410();
        ExportTest::TearDown();
    }
    std::vector<int> percentages()
    {
        std::vector<int> v;
        for (char **line = XLF_ask_scroll_list(); line && *line; ++line) {
            int p = 0;
            if (sscanf(*line, " %d%% done", &p) == 1) v.push_back(p);
        }
        return v;
    }
    ui_window window_{UI_WIN_MESSAGE, UI_KIND_SCREEN, 1, UI_STATUS};
};

TEST_F(ExportTest, EachRecordIsWrittenOnceAndFiledByItsItemType)
{
    WFI_ENTITY *p = point(1, 2, 3), *l = line(), *a = arc();
    WFI_ENTITY *ellipse = conic(2), *parabola = conic(3), *hyperbola = conic(4);
    WFI_ENTITY *plain = b_curve(false), *rational = b_curve(true), *surface = b_surface();
    // The plain B-curve is used twice by a reference set of the part, after the walk met it.
    WFI_ENTITY *set = reference_set(WFI_PART_EXPORT, "RS", {plain, plain});
    ASSERT_EQ(run_export(nullptr), 0);

    std::vector<WFI_ENTITY *> curves = {p, l, a, ellipse, parabola, hyperbola, plain, rational};
    std::vector<Instance *> made;
    for (WFI_ENTITY *e : curves) {
        ASSERT_NE(nullptr, cached(e));
        made.push_back(cached(e));
    }
    EXPECT_STREQ("cartesian_point", made[0]->type_name());
    EXPECT_STREQ("b_spline_curve_with_knots", made[6]->type_name());
    EXPECT_STREQ("b_spline_curve_with_knots_and_rational_b_spline_curve", made[7]->type_name());
    EXPECT_EQ(count_of_type("b_spline_curve_with_knots"), 1u);
    // The reference set gives out the instance of its last member: the cached one.
    EXPECT_EQ(cached(plain), cached(set));

    PartNode *node = main_->find_node_by_name("none");
    ASSERT_NE(nullptr, node);
    EXPECT_EQ(main_->nodes.count, 1);
    EXPECT_EQ(made, words(node->curve_items)); // in export order, each once
    EXPECT_EQ(std::vector<Instance *>{cached(surface)}, words(node->surface_items));
    EXPECT_EQ(node->solid_items.count, 0);
    EXPECT_EQ(node->other_items.count, 0);
    EXPECT_EQ(get_default_placement(), node->placement);

    // The loose B-surface makes the set a geometric_set, surfaces first.
    int kind = -1;
    Instance *geometric_set = export_geometric_sets(main_, "none", &kind);
    ASSERT_NE(nullptr, geometric_set);
    EXPECT_EQ(kind, 1);
    EXPECT_STREQ("geometric_set", geometric_set->type_name());
    EXPECT_STREQ("none", geometric_set->string("name"));
    stepkit::Aggregate elements = geometric_set->aggregate("elements");
    ASSERT_EQ(made.size() + 1, elements.size());
    EXPECT_EQ(cached(surface), elements.ref_at(0));
    for (size_t k = 0; k < made.size(); ++k) EXPECT_EQ(made[k], elements.ref_at(k + 1)) << k;
    EXPECT_EQ(log(), "");
}

TEST_F(ExportTest, ItemsAreFiledByTheirTypeName)
{
    struct Case {
        const char *type;
        ItemList PartNode::*list; // null: not filed
    } cases[] = {
        {"manifold_solid_brep", &PartNode::solid_items},
        {"brep_with_voids", &PartNode::solid_items},
        {"faceted_brep", &PartNode::solid_items},
        {"circle", &PartNode::curve_items},
        {"trimmed_curve", &PartNode::curve_items},
        {"cartesian_point", &PartNode::curve_items},
        {"curve_bounded_surface", &PartNode::surface_items},
        {"shell_based_surface_model", &PartNode::other_items},
        {"b_spline_surface_with_knots", &PartNode::surface_items},
        {"plane", &PartNode::surface_items},
        {"axis2_placement_3d", &PartNode::other_items},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Instance *item = out_->create(c.type);
        ASSERT_NE(nullptr, item);
        add_exported_item_to_shape(WFI_PART_EXPORT, item, nullptr);
        add_exported_item_to_shape(WFI_PART_EXPORT, item,
                                   nullptr); // a second request files nothing
        PartNode *node = main_->find_node_by_name("none");
        ASSERT_NE(nullptr, node);
        ItemList PartNode::*lists[] = {&PartNode::solid_items, &PartNode::surface_items,
                                       &PartNode::curve_items, &PartNode::other_items};
        for (ItemList PartNode::*list : lists) {
            std::vector<Instance *> held = words(node->*list);
            size_t n = std::count(held.begin(), held.end(), item);
            EXPECT_EQ(list == c.list ? 1u : 0u, n);
        }
    }
}

TEST_F(ExportTest, GeometricSetsPutSurfacesFirst)
{
    Instance *curve = out_->create("line"), *pt = out_->create("cartesian_point");
    Instance *surface = out_->create("curve_bounded_surface");
    set_current_node_name("BODY"); // a node the part has no reference set for
    add_exported_item_to_shape(WFI_PART_EXPORT, curve, nullptr);
    add_exported_item_to_shape(WFI_PART_EXPORT, pt, nullptr);
    add_exported_item_to_shape(WFI_PART_EXPORT, surface, nullptr);
    EXPECT_NE(std::string::npos, log().find("Reference set BODY is not in the part"));
    int kind = 0;
    Instance *set = export_geometric_sets(main_, "BODY", &kind);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(kind, 1);
    EXPECT_STREQ("geometric_set", set->type_name());
    stepkit::Aggregate elements = set->aggregate("elements");
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(surface, elements.ref_at(0));
    EXPECT_EQ(curve, elements.ref_at(1));
    EXPECT_EQ(pt, elements.ref_at(2));

    // A node without selects gives no set; so does a node the part does not have.
    set_current_node_name("none");
    add_exported_item_to_shape(WFI_PART_EXPORT, out_->create("manifold_solid_brep"), nullptr);
    kind = -1;
    EXPECT_EQ(export_geometric_sets(main_, "none", &kind), nullptr);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(export_geometric_sets(main_, "missing", &kind), nullptr);
}

TEST_F(ExportTest, RecordsWithoutExporterAreSkippedSilently)
{
    WFI_ENTITY *attributes = record(WFI_TYPE_PART_ATTRIBUTES);
    ASSERT_EQ(wfi264(77, 11, 0, attributes), 0);
    Instance *out = nullptr;
    EXPECT_EQ(export_record(attributes, 0, 0, unit_export_transform(), 2, &out),
              EXPORT_NO_EXPORTER);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(log(), "");
    // Out of range, the record is reported without its source.
    EXPECT_EQ(export_record(attributes, 4, 0, unit_export_transform(), 2, &out),
              EXPORT_NO_EXPORTER);
    EXPECT_NE(std::string::npos, log().find("source 0 (type 0, subtype 0)"));
    // A record with an exporter says which source it comes from.
    WFI_ENTITY *p = point(0, 0, 0);
    ASSERT_EQ(wfi264(78, 2, 0, p), 0);
    EXPECT_EQ(export_record(p, 0, 0, unit_export_transform(), 2, &out), 0);
    EXPECT_NE(nullptr, out);
    EXPECT_NE(std::string::npos, log().find("source 78 (type 2, subtype 0)"));
    EXPECT_EQ(count_of_type("geometric_curve_set"), 0u);
}

TEST_F(ExportTest, FindExporterByTypeAndForm)
{
    struct Case {
        int type, form, result;
        geo_exporter_fn exporter;
    } cases[] = {
        {20, 0, 0, export_point},
        {20, 3, 0, export_point},
        {60, 2, 0, export_conic},
        {640, 1, 0, export_reference_set},
        {110, 0, 0, nullptr},
        {1, 0, 0, nullptr},
        {-1, 0, EXPORT_BAD_TYPE, nullptr},
        {4651, 0, EXPORT_BAD_TYPE, nullptr},
        {20, 4, EXPORT_BAD_FORM, nullptr},
        {20, -1, EXPORT_BAD_FORM, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.form);
        geo_exporter_fn fn = export_line;
        intptr_t data = 0;
        EXPECT_EQ(c.result, find_exporter(c.type, c.form, &fn, &data));
        EXPECT_EQ(c.exporter, fn);
        EXPECT_EQ(data, 0);
    }
}

TEST_F(ExportTest, DimensionsGoLastAndSharedRecordsOnlyWithTheirUsers)
{
    set_exporter_slot(20, nullptr);
    register_recording_points();
    register_recording_dimensions();
    build_exporter_table();
    exported_order.clear();
    WFI_ENTITY *dimension = record(WFI_TYPE_DIMENSION);
    WFI_ENTITY *p1 = point(1, 0, 0), *shared = point(2, 0, 0), *p3 = point(3, 0, 0);
    ASSERT_EQ(wfi241(shared, WFI_STATUS_USED_BY_OTHERS), 0);
    run_exporters();
    EXPECT_EQ((std::vector<WFI_ENTITY *>{p1, p3, dimension}), exported_order);
    EXPECT_EQ(cached(shared), nullptr);
    // A user asks for it with force: it is made, cached and left for the user to file.
    Instance *out = nullptr;
    EXPECT_EQ(export_record_cached(shared, 0, 1, unit_export_transform(), 2, &out), 0);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(out, cached(shared));
    EXPECT_EQ(main_->find_node_by_name("none")->curve_items.count, 3); // p1, p3, the dimension's
    // Asked again, the cached instance comes back without a second export.
    Instance *again = nullptr;
    EXPECT_EQ(export_record_cached(shared, 0, 1, unit_export_transform(), 2, &again), 0);
    EXPECT_EQ(out, again);
    EXPECT_EQ(exported_order.size(), 4u);
}

TEST_F(ExportTest, AWrittenPartFileExportsOnlyWhatIsForced)
{
    main_->mark_written();
    WFI_ENTITY *p = point(0, 0, 0);
    run_exporters();
    EXPECT_EQ(cached(p), nullptr);
    EXPECT_EQ(main_->nodes.count, 0);
}

TEST_F(Progress, FiftyRecordsGiveOnlyTheFinalMessage)
{
    for (int i = 0; i < 50; ++i) point(i, 0, 0);
    run_exporters();
    EXPECT_EQ(std::vector<int>{100}, percentages());
    EXPECT_EQ(std::string::npos, log().find("done")); // not in the log file
}

TEST_F(Progress, AThousandRecordsGiveEveryTenth)
{
    for (int i = 0; i < 1000; ++i) point(i, 0, 0);
    run_exporters();
    EXPECT_EQ((std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), percentages());
    EXPECT_EQ(std::string::npos, log().find("done"));
}

TEST_F(Progress, LargePartsGiveEveryHundredth)
{
    for (int i = 0; i < 20000; ++i) point(i, 0, 0);
    run_exporters();
    std::vector<int> expected;
    for (int p = 1; p <= 100; ++p) expected.push_back(p);
    EXPECT_EQ(expected, percentages());
}

TEST_F(Progress, TheFinalMessageComesAfterTheDimensions)
{
    register_recording_dimensions();
    build_exporter_table();
    progress_seen_at_dimension.clear();
    record(WFI_TYPE_DIMENSION);
    for (int i = 0; i < 199; ++i) point(i, 0, 0);
    run_exporters();
    EXPECT_EQ((std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}), percentages());
    // When the dimension was written, 90 had been shown and 100 not yet.
    ASSERT_EQ(progress_seen_at_dimension.size(), 9u);
    EXPECT_NE(std::string::npos, progress_seen_at_dimension.back().find("90%"));
}

// An override file of native int32 words.
class Overrides : public ExportTest {
protected:
    void TearDown() override
    {
        if (file_) fclose(file_);
        ExportTest::TearDown();
    }
    void words(std::initializer_list<int32_t> w)
    {
        for (int32_t x : w) fwrite(&x, sizeof x, 1, file_);
    }
    void bytes(const char *text) { fwrite(text, 1, strlen(text), file_); }
    int load()
    {
        rewind(file_);
        return load_exporter_overrides(file_);
    }
    FILE *file_ = tmpfile();
};

TEST_F(Overrides, RecordsSetTheCellsOfTheirForms)
{
    ASSERT_NE(nullptr, file_);
    words({20, 2, 0, 2, 1, 22, 4}); // point, forms 0 and 2, sub-type 22, 4 bytes
    bytes("abcd");
    words({60, 1, 1, 2, 63, 64, 0});     // conic: two ids where the pair has three, no cell
    words({60, 1, 3, 3, 65, 64, 63, 0}); // the three in another order: form 3, no data
    words({999, 1, 0, 0, 2});            // a type without exporter: its data is kept all the same
    bytes("zz");
    words({-1});
    EXPECT_EQ(load(), 0);

    geo_exporter_fn fn = nullptr;
    intptr_t data = 0;
    ASSERT_EQ(find_exporter(20, 2, &fn, &data), 0);
    EXPECT_EQ(export_point, fn);
    ASSERT_NE(0, data);
    EXPECT_EQ(memcmp((const void *)data, "abcd", 4), 0);
    data = 0;
    find_exporter(20, 1, &fn, &data);
    EXPECT_EQ(data, 0);
    data = 5; // a data word given is kept
    find_exporter(20, 0, &fn, &data);
    EXPECT_EQ(data, 5);
    data = 0;
    find_exporter(60, 1, &fn, &data);
    EXPECT_EQ(export_conic, fn);
    EXPECT_EQ(data, 0);
    EXPECT_EQ(find_exporter(60, 3, &fn, &data), 0);
    EXPECT_EQ(export_conic, fn);
    EXPECT_EQ(free_exporter_list(), 0);
    data = 0;
    find_exporter(20, 2, &fn, &data);
    EXPECT_EQ(data, 0); // the blocks went with the list
}

TEST_F(Overrides, AShortFileKeepsTheCellsReadBeforeIt)
{
    ASSERT_NE(nullptr, file_);
    words({30, 1, 0, 1, 31, 2});
    bytes("ok");
    words({20, 1, 0, 1, 22, 100}); // a hundred bytes announced, two given
    bytes("no");
    EXPECT_EQ(load(), WFI_NO_MEMORY);
    geo_exporter_fn fn = nullptr;
    intptr_t data = 0;
    find_exporter(30, 0, &fn, &data);
    ASSERT_NE(0, data);
    EXPECT_EQ(memcmp((const void *)data, "ok", 2), 0);
    data = 0;
    find_exporter(20, 0, &fn, &data);
    EXPECT_EQ(data, 0);

    rewind(file_);
    words({20, -3}); // a negative count
    EXPECT_EQ(load(), WFI_NO_MEMORY);
}

} // namespace

namespace {

using exporttest::ExportTest;
using stepkit::Instance;

TEST_F(ExportTest, FaceAndEdgeGeometryByTheKernelRecordsType)
{
    read("surfaces.stp");
    map(10);
    struct Surface {
        uint32_t id;
        const char *type; // null: no writer
    } surfaces[] = {
        {30, "plane"},
        {31, "cylindrical_surface"},
        {34, "conical_surface"},
        {35, "spherical_surface"},
        {49, "toroidal_surface"},
        {55, "surface_of_revolution"},
        {64, "surface_of_linear_extrusion"},
        {78, "b_spline_surface_with_knots"},
        {76, "b_spline_surface_with_knots_and_rational_b_spline_surface"},
        {65, nullptr},
    };
    std::vector<WFI_ENTITY *> surface_records;
    for (const Surface &s : surfaces) surface_records.push_back(map(s.id));
    read("curves.stp");
    map(9);
    struct Curve {
        uint32_t id;
        const char *type;
    } curves[] = {
        {35, "line"},
        {40, "circle"},
        {53, "ellipse"},
        {77, "b_spline_curve_with_knots"},
        {73, "b_spline_curve_with_knots_and_rational_b_spline_curve"},
    };
    std::vector<WFI_ENTITY *> curve_records;
    for (const Curve &c : curves) curve_records.push_back(map(c.id));
    out_->make_current();

    for (size_t k = 0; k < surface_records.size(); ++k) {
        SCOPED_TRACE(surfaces[k].id);
        ASSERT_NE(nullptr, surface_records[k]);
        Instance *s = nullptr;
        int sense = -1;
        EXPECT_EQ(export_face_surface(surface_records[k], &s, &sense, nullptr), 0);
        if (!surfaces[k].type) {
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(sense, 1);
            continue;
        }
        ASSERT_NE(nullptr, s);
        EXPECT_STREQ(surfaces[k].type, s->type_name());
        EXPECT_NE(-1, sense);
    }
    for (size_t k = 0; k < curve_records.size(); ++k) {
        SCOPED_TRACE(curves[k].id);
        Instance *c = nullptr;
        EXPECT_EQ(export_edge_curve_geometry(curve_records[k], &c, nullptr), 0);
        ASSERT_NE(nullptr, c);
        EXPECT_STREQ(curves[k].type, c->type_name());
    }
    // A curve record given as a face's surface, a surface as an edge's curve, and a B-surface of
    // another dimension make nothing.
    Instance *none = nullptr;
    int sense = 0;
    EXPECT_EQ(export_face_surface(curve_records[0], &none, &sense, nullptr), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(export_edge_curve_geometry(surface_records[0], &none, nullptr), 0);
    EXPECT_EQ(none, nullptr);
    main_of<2990>(surface_records[7])->dimension = 2;
    EXPECT_EQ(export_face_surface(surface_records[7], &none, &sense, nullptr), 0);
    EXPECT_EQ(none, nullptr);
}

} // namespace
