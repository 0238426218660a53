// Assembly roads of the builder: importing a part file into the work part, components made
// empty and filled later, the default layout, and the platform's error texts.
#include <cmath>

#include "cad_fixture.h"
#include "kvkernel/vkx.h"
#include "platsys/error.h"

using Assembly = CadTest;

TEST_F(Assembly, ImportCopiesPlacesAndGroupsTheObjects)
{
    tag_t src = 0;
    ASSERT_EQ(QF_PART_new(path("bolt").c_str(), QF_PART_METRIC, &src), 0);
    tag_t pt = make_point(1, 0, 0);
    QF_OBJ_set_name(pt, "TIP");
    QF_ATTR_value_t v{QF_ATTR_string, "MATERIAL", {}};
    v.value.string = "steel";
    QF_ATTR_assign(pt, v);
    tag_t mx = make_matrix();
    QF_CURVE_arc_t a{mx, 0, M_PI, {1, 0, 0}, 2};
    tag_t arc = 0;
    ASSERT_EQ(QF_CURVE_create_arc(&a, &arc), 0);
    tag_t members[2] = {pt, arc}, g = 0;
    ASSERT_EQ(QF_GROUP_create_group(members, 2, &g), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close(src, 0, 1), 0);

    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("plate").c_str(), QF_PART_METRIC, &part), 0);
    int before = 0;
    for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) ++before;
    // Turned a quarter about Z, moved to (10, 0, 0), scaled by 25.4.
    double rot[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}, org[3] = {10, 0, 0};
    QF_PART_import_modes_t modes{1, 1, 0, 2, 1, 0, 0};
    tag_t grp = 0;
    ASSERT_EQ(QF_PART_import(path("bolt").c_str(), &modes, rot, org, 25.4, &grp), 0);
    EXPECT_EQ(QF_PART_ask_num_parts(), 1); // the source was loaded for the import only
    EXPECT_EQ(QF_ASSEM_ask_work_part(), part);
    tag_t *m = nullptr;
    int n = 0;
    ASSERT_EQ(QF_GROUP_ask_group_data(grp, &m, &n), 0);
    ASSERT_EQ(n, 3); // the point, the arc and the inner group
    tag_t tip = m[0], arc2 = m[1], inner = m[2];
    QF_free(m);
    char name[QF_MAX_NAME_LEN + 1];
    QF_OBJ_ask_name(tip, name);
    EXPECT_STREQ(name, "TIP");
    int na = 0;
    QF_ATTR_count_attributes(tip, QF_ATTR_string, &na);
    EXPECT_EQ(na, 1);
    double p[3];
    ASSERT_EQ(QF_CURVE_ask_point_data(tip, p), 0);
    EXPECT_NEAR(p[0], 10, 1e-12);
    EXPECT_NEAR(p[1], 25.4, 1e-12);
    QF_CURVE_arc_t b;
    ASSERT_EQ(QF_CURVE_ask_arc_data(arc2, &b), 0);
    EXPECT_NEAR(b.radius, 50.8, 1e-12);
    double bm[9], c[3];
    ASSERT_EQ(QF_CSYS_ask_matrix_values(b.matrix_tag, bm), 0);
    QF_MTX3_vec_multiply(b.arc_center, bm, c);
    EXPECT_NEAR(c[0], 10, 1e-12); // the centre (1, 0, 0) placed like the point
    EXPECT_NEAR(c[1], 25.4, 1e-12);
    ASSERT_EQ(QF_GROUP_ask_group_data(inner, &m, &n), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(m[0], tip);
    QF_free(m);
    int after = 0;
    for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) ++after;
    EXPECT_EQ(after - before, 5); // point, matrix, arc, inner group, import group

    EXPECT_EQ(QF_PART_import(path("none").c_str(), &modes, rot, org, 1, &grp),
              QF_ERR_FILE_NOT_FOUND);
    double skew[9] = {1, 1, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(QF_PART_import(path("bolt").c_str(), &modes, skew, org, 1, &grp),
              QF_ERR_BAD_ARGUMENT);
}

// A part's bodies come in placed like its points, in the work part's units; a body that
// cannot be copied leaves nothing copied at all.
TEST_F(Assembly, ImportPlacesBodiesAndIsAllOrNothing)
{
    tag_t src = 0;
    ASSERT_EQ(QF_PART_new(path("block").c_str(), QF_PART_METRIC, &src), 0);
    make_point(0, 0, 0);
    int32_t kb = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.02, 0.03, &kb), 0); // 10 x 20 x 30 mm from the origin
    tag_t body = 0;
    ASSERT_EQ(QF_KV_create_obj_from_kv_tag(kb, &body), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close(src, 0, 1), 0);
    QF_PART_import_modes_t modes{1, 1, 0, 2, 1, 0, 0};

    struct Case {
        const char *what;
        int units;
        double rot[9], origin[3], scale;
        double centroid[3], volume; // in the work part's units
    } cases[] = {
        {"unmoved", QF_PART_METRIC, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, 1, {5, 10, 15}, 6000},
        {"turned a quarter about Z and moved",
         QF_PART_METRIC,
         {0, 1, 0, -1, 0, 0, 0, 0, 1},
         {100, 0, 0},
         1,
         {90, 5, 15},
         6000},
        {"scaled by 2",
         QF_PART_METRIC,
         {1, 0, 0, 0, 1, 0, 0, 0, 1},
         {0, 0, 0},
         2,
         {10, 20, 30},
         48000},
        {"into an inch part, its numbers as inches",
         QF_PART_ENGLISH,
         {1, 0, 0, 0, 1, 0, 0, 0, 1},
         {1, 0, 0},
         1,
         {6, 10, 15},
         6000},
    };
    int n = 0;
    for (const Case &c : cases) {
        tag_t part = 0;
        ASSERT_EQ(QF_PART_new(path("asm" + std::to_string(n++)).c_str(), c.units, &part), 0);
        tag_t grp = 0;
        ASSERT_EQ(QF_PART_import(path("block").c_str(), &modes, c.rot, c.origin, c.scale, &grp), 0)
            << c.what;
        tag_t b = 0;
        ASSERT_EQ(QF_OBJ_cycle_objs_in_part(part, QF_solid_type, &b), 0);
        ASSERT_NE(b, 0) << c.what;
        EXPECT_NE(QF_KV_ask_kv_tag_of_object(b), kb) << c.what; // a copy of the kernel body
        double volume = 0, area = 0, centre[3];
        ASSERT_EQ(VKX_body_mass_props(QF_KV_ask_kv_tag_of_object(b), &volume, &area, centre), 0);
        const double f = c.units == QF_PART_ENGLISH ? 0.0254 : 0.001;
        EXPECT_NEAR(c.volume, volume / (f * f * f), 1e-6 * c.volume) << c.what;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.centroid[k], centre[k] / f, 1e-9) << c.what;
        ASSERT_EQ(QF_PART_close(part, 0, 1), 0);
    }

    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("failing").c_str(), QF_PART_METRIC, &part), 0);
    int before = 0;
    for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) ++before;
    VKX_fault_set("VK_ENTITY_copy", 1, 942, 0);
    tag_t grp = 7;
    EXPECT_NE(QF_PART_import(path("block").c_str(), &modes, cases[1].rot, cases[1].origin, 1, &grp),
              0);
    VKX_fault_clear();
    EXPECT_EQ(grp, 0);
    int now = 0;
    for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) ++now;
    EXPECT_EQ(now, before);
}

// A component part made empty is filled later, saved under its own name, and found by the
// parent when the parent is opened again.
TEST_F(Assembly, EmptyComponentFilledLater)
{
    tag_t top = 0;
    ASSERT_EQ(QF_PART_new(path("top").c_str(), QF_PART_METRIC, &top), 0);
    tag_t moved = make_point(4, 4, 4);
    double o[3] = {0, 50, 0}, xy[6] = {1, 0, 0, 0, 1, 0};
    tag_t inst = 0;
    ASSERT_EQ(QF_ASSEM_create_component_part(top, path("sub").c_str(), "MODEL", "SUB1",
                                             QF_PART_METRIC, 2, o, xy, 1, &moved, &inst),
              0);
    tag_t owner = 0;
    ASSERT_EQ(QF_OBJ_ask_owning_part(moved, &owner), 0);
    EXPECT_NE(owner, top);
    tag_t occ = 0;
    ASSERT_EQ(QF_ASSEM_ask_part_occ_of_inst(QF_ASSEM_ask_work_occurrence(), inst, &occ), 0);
    EXPECT_EQ(QF_ASSEM_ask_prototype_of_occ(occ), owner);
    EXPECT_EQ(QF_ASSEM_count_ents_in_part_occ(occ), 1); // the point: fixtures are not shown
    EXPECT_EQ(QF_ASSEM_ask_parent_of_instance(inst), top);
    EXPECT_TRUE(QF_ASSEM_is_occurrence(occ));
    EXPECT_FALSE(QF_ASSEM_is_occurrence(inst));
    EXPECT_EQ(QF_ASSEM_create_component_part(top, path("sub").c_str(), "", "", QF_PART_METRIC, -1,
                                             o, xy, 0, nullptr, &inst),
              QF_ERR_NAME_IN_USE);

    tag_t sub = 0;
    ASSERT_EQ(QF_PART_open(path("sub").c_str(), &sub, nullptr), 0);
    EXPECT_EQ(sub, owner);
    make_point(5, 5, 5);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_set_display_part(top), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close(top, 1, 1), 0);
    EXPECT_EQ(QF_PART_ask_num_parts(), 0); // the component went with it

    QF_PART_load_status_t st;
    ASSERT_EQ(QF_PART_open(path("top").c_str(), &top, &st), 0);
    ASSERT_EQ(st.n_parts, 1);
    EXPECT_EQ(st.statuses[0], QF_LOAD_OK);
    QF_PART_free_load_status(&st);
    occ = 0;
    ASSERT_EQ(QF_OBJ_cycle_objs_in_part(top, QF_component_type, &occ), 0);
    EXPECT_EQ(QF_ASSEM_count_ents_in_part_occ(occ), 2);
    QF_OBJ_disp_props_t d;
    ASSERT_EQ(QF_OBJ_ask_display_properties(occ, &d), 0);
    EXPECT_EQ(d.layer, 2);
}

// Objects handed to a new component part take what belongs to them: an arc keeps a matrix of
// its own part, a body its faces, and links to objects that stay behind are cut, so that the
// component part saves and opens again.
TEST_F(Assembly, ObjectsMovedIntoAComponentPartTakeTheirDependents)
{
    tag_t top = 0;
    ASSERT_EQ(QF_PART_new(path("top").c_str(), QF_PART_METRIC, &top), 0);
    tag_t mx = make_matrix();
    QF_CURVE_arc_t a{mx, 0, M_PI, {1, 0, 0}, 2};
    tag_t arc = 0, arc2 = 0;
    ASSERT_EQ(QF_CURVE_create_arc(&a, &arc), 0);
    ASSERT_EQ(QF_CURVE_create_arc(&a, &arc2), 0); // stays, sharing the matrix
    tag_t pt = make_point(1, 2, 3);
    tag_t both[2] = {arc, pt}, g = 0;
    ASSERT_EQ(QF_GROUP_create_group(both, 2, &g), 0);
    int32_t kb = 0;
    ASSERT_EQ(VKX_make_block(0.01, 0.01, 0.01, &kb), 0);
    tag_t body = 0;
    ASSERT_EQ(QF_KV_create_obj_from_kv_tag(kb, &body), 0);
    QF_list_p_t faces = nullptr;
    ASSERT_EQ(QF_MODL_ask_body_faces(body, &faces), 0);
    tag_t f0 = 0;
    ASSERT_EQ(QF_MODL_ask_list_item(faces, 0, &f0), 0);
    QF_MODL_delete_list(&faces);
    ASSERT_EQ(QF_OBJ_set_name(f0, "FACE0"), 0);

    double o[3] = {0, 0, 0}, xy[6] = {1, 0, 0, 0, 1, 0};
    tag_t inst = 0, wcs = 0;
    ASSERT_EQ(QF_CSYS_ask_wcs(&wcs), 0);
    // The part's own fixtures and a lone face cannot be handed over.
    EXPECT_EQ(QF_ASSEM_create_component_part(top, path("bad").c_str(), "", "B", QF_PART_METRIC, -1,
                                             o, xy, 1, &wcs, &inst),
              QF_ERR_BAD_ARGUMENT);
    EXPECT_EQ(QF_ASSEM_create_component_part(top, path("bad").c_str(), "", "B", QF_PART_METRIC, -1,
                                             o, xy, 1, &f0, &inst),
              QF_ERR_BAD_ARGUMENT);
    tag_t moving[2] = {arc, body};
    ASSERT_EQ(QF_ASSEM_create_component_part(top, path("sub").c_str(), "", "S1", QF_PART_METRIC, -1,
                                             o, xy, 2, moving, &inst),
              0);
    tag_t sub = 0, owner = 0;
    ASSERT_EQ(QF_PART_open(path("sub").c_str(), &sub, nullptr), 0);
    for (tag_t t : {arc, body, f0}) {
        ASSERT_EQ(QF_OBJ_ask_owning_part(t, &owner), 0);
        EXPECT_EQ(owner, sub);
    }
    tag_t m = 0;
    ASSERT_EQ(QF_CSYS_ask_matrix_of_object(arc, &m), 0);
    ASSERT_EQ(QF_OBJ_ask_owning_part(m, &owner), 0);
    EXPECT_EQ(owner, sub);
    ASSERT_EQ(QF_CSYS_ask_matrix_of_object(arc2, &m), 0);
    EXPECT_EQ(m, mx); // the one that stayed keeps the original
    // Handing over the matrix itself leaves a copy for the arc that stays.
    tag_t inst2 = 0;
    ASSERT_EQ(QF_PART_set_display_part(top), 0);
    ASSERT_EQ(QF_ASSEM_create_component_part(top, path("mx").c_str(), "", "M1", QF_PART_METRIC, -1,
                                             o, xy, 1, &mx, &inst2),
              0);
    ASSERT_EQ(QF_CSYS_ask_matrix_of_object(arc2, &m), 0);
    EXPECT_NE(m, mx);
    ASSERT_EQ(QF_OBJ_ask_owning_part(m, &owner), 0);
    EXPECT_EQ(owner, top);
    ASSERT_EQ(QF_PART_save_as(path("top_saved").c_str()), 0);
    ASSERT_EQ(QF_PART_open(path("sub").c_str(), &sub, nullptr), 0);
    tag_t *members = nullptr;
    int n = 0;
    ASSERT_EQ(QF_GROUP_ask_group_data(g, &members, &n), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(members[0], pt);
    QF_free(members);
    tag_t *groups = nullptr;
    ASSERT_EQ(QF_GROUP_ask_groups_of_object(arc, &groups, &n), 0);
    EXPECT_EQ(n, 0);
    QF_free(groups);

    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    ASSERT_EQ(QF_PART_open(path("sub").c_str(), &sub, nullptr), 0);
    tag_t b2 = 0;
    ASSERT_EQ(QF_OBJ_cycle_objs_in_part(sub, QF_solid_type, &b2), 0);
    ASSERT_EQ(QF_MODL_ask_body_faces(b2, &faces), 0);
    ASSERT_EQ(QF_MODL_ask_list_item(faces, 0, &f0), 0);
    QF_MODL_delete_list(&faces);
    char name[QF_MAX_NAME_LEN + 1];
    ASSERT_EQ(QF_OBJ_ask_name(f0, name), 0);
    EXPECT_STREQ(name, "FACE0");
    // The parent, which gave away a matrix its arc used, opens again too.
    tag_t again = 0;
    EXPECT_EQ(QF_PART_open(path("top_saved").c_str(), &again, nullptr), 0);
}

// The builder's default layout: one view in a layout "ZQUSER", opened, its view the work view;
// the layout and the views survive a save.
TEST_F(Assembly, DefaultLayoutAndViews)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("views").c_str(), QF_PART_METRIC, &part), 0);
    EXPECT_EQ(uc6432("", 1), QF_ERR_NOT_FOUND); // no layout yet
    EXPECT_EQ(uc6450("", "", 0, 0), QF_ERR_NOT_FOUND);
    ASSERT_EQ(uc6450("", "FRONT", 0, 0), 0);
    ASSERT_EQ(uc6460("ZQUSER", 1, "FRONT", 1, 0, 0), 0);
    EXPECT_EQ(uc6460("ZQUSER", 1, "FRONT", 1, 0, 0), QF_ERR_NAME_IN_USE);
    ASSERT_EQ(uc6467(""), 0);
    ASSERT_EQ(uc6432("", 1), 0);
    EXPECT_EQ(uc6450("", "", 0, 0), 0);
    tag_t front = uc0640("FRONT", 1), layout = uc0640("ZQUSER", 1);
    ASSERT_NE(front, 0);
    ASSERT_NE(layout, 0);
    int type = 0, sub = 0;
    QF_OBJ_ask_type_and_subtype(layout, &type, &sub);
    EXPECT_EQ(type, QF_layout_type);
    // Two views in slots of 31 bytes for a layout of arrangement 2.
    char names[2][31] = {"TOP", "RIGHT"};
    ASSERT_EQ(uc6460("TWO", 2, names[0], 1, 0, 0), 0);
    EXPECT_NE(uc0640("RIGHT", 1), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    ASSERT_EQ(QF_PART_open(path("views").c_str(), &part, nullptr), 0);
    EXPECT_NE(uc0640("ZQUSER", 1), 0);
    EXPECT_EQ(uc6450("", "", 0, 0), 0); // the work view came back
    EXPECT_EQ(uc6450("RIGHT", "", 0, 0), 0);
    EXPECT_EQ(uc6450("BACK", "", 0, 0), QF_ERR_NOT_FOUND);
    // The views by name, and the layout's views in order.
    tag_t right = 0, v = 0;
    ASSERT_EQ(QF_VIEW_ask_tag_of_view_name("RIGHT", &right), 0);
    EXPECT_EQ(right, uc0640("RIGHT", 1));
    EXPECT_EQ(QF_VIEW_ask_tag_of_view_name("BACK", &v), QF_ERR_NOT_FOUND);
    EXPECT_EQ(v, 0);
    int vt = -1, vs = -1;
    ASSERT_EQ(QF_VIEW_ask_type(right, &vt, &vs), 0);
    EXPECT_EQ(vt, 0);
    EXPECT_EQ(QF_VIEW_ask_type(uc0640("TWO", 1), &vt, &vs), QF_ERR_BAD_TAG);
    int n = 0;
    ASSERT_EQ(LAYOUT_ask_num_views_in_layout(uc0640("TWO", 1), &n), 0);
    ASSERT_EQ(n, 2);
    ASSERT_EQ(LAYOUT_ask_nth_view(uc0640("TWO", 1), 1, &v), 0);
    EXPECT_EQ(v, right);
    EXPECT_EQ(LAYOUT_ask_nth_view(uc0640("TWO", 1), 2, &v), QF_ERR_BAD_LIST);
}

TEST_F(Assembly, PlatformErrorFramesDecodeTheseCodes)
{
    const char *text = ERROR_decode(QF_ERR_PART_DAMAGED);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "The part file is damaged");
}

// Components of the same leaf name in two directories stay apart, even while a third part of
// that leaf name is loaded.
TEST_F(Assembly, ComponentsOfTheSameNameInTwoDirectories)
{
    std::filesystem::create_directory(path("a"));
    std::filesystem::create_directory(path("b"));
    struct Child {
        const char *name;
        int points;
    };
    for (Child c : {Child{"x", 1}, Child{"a/x", 2}, Child{"b/x", 3}}) {
        tag_t p = 0;
        ASSERT_EQ(QF_PART_new(path(c.name).c_str(), QF_PART_METRIC, &p), 0);
        for (int i = 0; i < c.points; ++i) make_point(i, 0, 0);
        ASSERT_EQ(QF_PART_save(), 0);
    }
    ASSERT_EQ(QF_PART_close_all(), 0);
    tag_t other = 0, top = 0;
    ASSERT_EQ(QF_PART_open(path("x").c_str(), &other, nullptr), 0);
    ASSERT_EQ(QF_PART_new(path("top").c_str(), QF_PART_METRIC, &top), 0);
    double o[3] = {0, 0, 0}, xy[6] = {1, 0, 0, 0, 1, 0};
    tag_t ia = 0, ib = 0;
    ASSERT_EQ(
        QF_ASSEM_add_part_to_assembly(top, path("a/x").c_str(), "", "A", o, xy, -1, &ia, nullptr),
        0);
    ASSERT_EQ(
        QF_ASSEM_add_part_to_assembly(top, path("b/x").c_str(), "", "B", o, xy, -1, &ib, nullptr),
        0);
    ASSERT_EQ(QF_PART_save(), 0);
    auto points_of = [&](tag_t inst) {
        tag_t occ = 0;
        EXPECT_EQ(QF_ASSEM_ask_part_occ_of_inst(0, inst, &occ), 0);
        EXPECT_NE(QF_ASSEM_ask_prototype_of_occ(occ), other);
        return QF_ASSEM_count_ents_in_part_occ(occ);
    };
    EXPECT_EQ(points_of(ia), 2);
    EXPECT_EQ(points_of(ib), 3);
    // Opened again from its file, with the components stored as given.
    ASSERT_EQ(QF_PART_close_all(), 0);
    ASSERT_EQ(QF_PART_open(path("x").c_str(), &other, nullptr), 0);
    QF_PART_load_status_t st;
    ASSERT_EQ(QF_PART_open(path("top").c_str(), &top, &st), 0);
    EXPECT_EQ(st.failed, 0);
    QF_PART_free_load_status(&st);
    std::vector<int> counts;
    for (tag_t occ = 0; QF_OBJ_cycle_objs_in_part(top, QF_component_type, &occ) == 0 && occ;) {
        EXPECT_NE(QF_ASSEM_ask_prototype_of_occ(occ), other);
        counts.push_back(QF_ASSEM_count_ents_in_part_occ(occ));
    }
    EXPECT_EQ(counts, (std::vector<int>{2, 3}));
}

// A part's immediate components are its own occurrences in creation order, not those that its
// components' parts hold; a part without components gives none.
TEST_F(Assembly, ImmediateComponentsAreThePartsOwnOccurrences)
{
    tag_t leaf = 0;
    ASSERT_EQ(QF_PART_new(path("leaf").c_str(), QF_PART_METRIC, &leaf), 0);
    make_point(1, 0, 0);
    ASSERT_EQ(QF_PART_save(), 0);
    tag_t mid = 0;
    ASSERT_EQ(QF_PART_new(path("mid").c_str(), QF_PART_METRIC, &mid), 0);
    const double o[3] = {0, 0, 0}, xy[6] = {1, 0, 0, 0, 1, 0};
    tag_t in_mid = 0;
    ASSERT_EQ(QF_ASSEM_add_part_to_assembly(mid, path("leaf").c_str(), "", "L", o, xy, -1, &in_mid,
                                            nullptr),
              0);
    ASSERT_EQ(QF_PART_save(), 0);
    tag_t top = 0;
    ASSERT_EQ(QF_PART_new(path("top").c_str(), QF_PART_METRIC, &top), 0);
    tag_t i1 = 0, i2 = 0;
    ASSERT_EQ(
        QF_ASSEM_add_part_to_assembly(top, path("mid").c_str(), "", "M", o, xy, -1, &i1, nullptr),
        0);
    make_point(2, 0, 0);
    ASSERT_EQ(
        QF_ASSEM_add_part_to_assembly(top, path("leaf").c_str(), "", "L2", o, xy, -1, &i2, nullptr),
        0);
    tag_t occ1 = 0, occ2 = 0;
    ASSERT_EQ(QF_ASSEM_ask_part_occ_of_inst(0, i1, &occ1), 0);
    ASSERT_EQ(QF_ASSEM_ask_part_occ_of_inst(0, i2, &occ2), 0);

    int n = -1;
    tag_t *comps = nullptr;
    ASSERT_EQ(QF_ASSEM_find_immed_old_comps(top, &n, &comps), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(comps[0], occ1);
    EXPECT_EQ(comps[1], occ2);
    QF_free(comps);

    ASSERT_EQ(QF_ASSEM_find_immed_old_comps(leaf, &n, &comps), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(comps, nullptr);
    EXPECT_EQ(QF_ASSEM_find_immed_old_comps(occ1, &n, &comps), QF_ERR_BAD_TAG);
}
