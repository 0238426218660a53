// The enquiries of the part reader and the modelling services at object level: objects by
// name, attributes and categories through the numbered routines, versions and times, path
// splitting, splines read back and made again, mass properties, partitions.
#include <cmath>
#include <cstring>

#include "cad_fixture.h"
#include "kvkernel/vk.h"

using ReaderEnquiries = CadTest;

// The tag passed to `QF_OBJ_cycle_by_name` is both input and output: 0 starts a cycle, a found
// object is the place to go on from, and 0 comes back at the end. A caller can therefore loop
// until the tag is 0, as long as it also checks the return code.
TEST_F(ReaderEnquiries, ObjectsByNameInCreationOrder)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("names").c_str(), QF_PART_METRIC, &part), 0);
    // The middle point gets the lower-case name, so a comparison that ignored case would return
    // `b` between `a1` and `a2`.
    tag_t a1 = make_point(0, 0, 0), b = make_point(1, 0, 0), a2 = make_point(2, 0, 0);
    QF_OBJ_set_name(a1, "CAT_INTERNAL");
    QF_OBJ_set_name(b, "cat_internal"); // names are compared exactly
    QF_OBJ_set_name(a2, "CAT_INTERNAL");
    tag_t t = 0;
    ASSERT_EQ(QF_OBJ_cycle_by_name("CAT_INTERNAL", &t), 0);
    EXPECT_EQ(t, a1);
    ASSERT_EQ(QF_OBJ_cycle_by_name("CAT_INTERNAL", &t), 0);
    EXPECT_EQ(t, a2);
    ASSERT_EQ(QF_OBJ_cycle_by_name("CAT_INTERNAL", &t), 0);
    EXPECT_EQ(t, 0);
    t = 0;
    ASSERT_EQ(QF_OBJ_cycle_by_name("NONE", &t), 0);
    EXPECT_EQ(t, 0);
    // A deleted start object is refused rather than restarting the cycle.
    ASSERT_EQ(QF_OBJ_delete_object(b), 0);
    // `b` was deleted just above. The call must also clear the tag to 0, so that a loop testing
    // the tag alone ends here.
    t = b;
    EXPECT_EQ(QF_OBJ_cycle_by_name("CAT_INTERNAL", &t), QF_ERR_BAD_TAG);
    EXPECT_EQ(t, 0);
}

// The reader counts each kind and reads its entries from 1 with the numbered routines.
TEST_F(ReaderEnquiries, AttributesByKindAndIndex)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("attrs").c_str(), QF_PART_METRIC, &part), 0);
    tag_t pa = 0;
    ASSERT_EQ(QF_ATTR_ask_part_attribute(&pa), 0);
    // The kinds are assigned interleaved: string, integer, string, integer, then real, time and
    // null. An index that counted all attributes together would give other titles than one that
    // counts within a kind, for instance PRDCT_NAME instead of N2 further down.
    QF_ATTR_value_t s{QF_ATTR_string, "PRDCT_ID", {}};
    s.value.string = "X-1";
    ASSERT_EQ(QF_ATTR_assign(pa, s), 0);
    QF_ATTR_value_t i{QF_ATTR_integer, "N1", {}};
    i.value.integer = 4;
    ASSERT_EQ(QF_ATTR_assign(pa, i), 0);
    // The same record is filled again for the next attribute. The new title makes it a second
    // string entry beside PRDCT_ID, not a replacement.
    s.title = "PRDCT_NAME";
    s.value.string = "bracket";
    ASSERT_EQ(QF_ATTR_assign(pa, s), 0);
    i.title = "N2";
    i.value.integer = -5;
    ASSERT_EQ(QF_ATTR_assign(pa, i), 0);
    QF_ATTR_value_t r{QF_ATTR_real, "R", {}};
    r.value.real = 2.5;
    ASSERT_EQ(QF_ATTR_assign(pa, r), 0);
    QF_ATTR_value_t tm{QF_ATTR_time, "T", {}};
    tm.value.time[0] = 20000;
    tm.value.time[1] = 3600;
    ASSERT_EQ(QF_ATTR_assign(pa, tm), 0);
    QF_ATTR_value_t nl{QF_ATTR_null, "FLAG", {}};
    ASSERT_EQ(QF_ATTR_assign(pa, nl), 0);

    // Room for the longest name and its terminating null; the numbered routines below write titles
    // into this buffer.
    char title[QF_MAX_NAME_LEN + 1];
    int iv = 0;
    // N2 is the second integer although it was the fourth attribute assigned.
    ASSERT_EQ(uc5114(pa, 2, title, &iv), 0);
    EXPECT_STREQ(title, "N2");
    EXPECT_EQ(iv, -5);
    ASSERT_EQ(uc5114(pa, 1, title, &iv), 0);
    EXPECT_STREQ(title, "N1");
    // Two integers exist, so 3 is past the end and 0 is before the start. After the failure the
    // title is empty, so the N1 of the earlier call is not left behind.
    EXPECT_EQ(uc5114(pa, 3, title, &iv), QF_ERR_NOT_FOUND);
    EXPECT_EQ(uc5114(pa, 0, title, &iv), QF_ERR_NOT_FOUND);
    EXPECT_STREQ(title, "");
    double rv = 0;
    ASSERT_EQ(uc5118(pa, 1, title, &rv), 0);
    EXPECT_EQ(rv, 2.5);
    int tv[2] = {0, 0};
    ASSERT_EQ(uc5126(pa, 1, title, tv), 0);
    EXPECT_EQ(tv[0], 20000);
    EXPECT_EQ(tv[1], 3600);
    ASSERT_EQ(uc5122(pa, 1, title), 0);
    EXPECT_STREQ(title, "FLAG");
    // Strings: the title by index, the text by title.
    ASSERT_EQ(uc5104(pa, 2, title), 0);
    EXPECT_STREQ(title, "PRDCT_NAME");
    QF_ATTR_value_t out;
    // `uc5104` returns just the title, so the text takes this second call. The title and string it
    // hands out belong to the caller and are released with `QF_free`; the casts are needed because
    // the record declares them const.
    ASSERT_EQ(QF_ATTR_read_value(pa, title, QF_ATTR_string, &out), 0);
    EXPECT_STREQ(out.value.string, "bracket");
    QF_free(const_cast<char *>(out.title));
    QF_free(const_cast<char *>(out.value.string));
    EXPECT_EQ(uc5104(-99999, 1, title), QF_ERR_BAD_TAG);
    EXPECT_EQ(uc5104(0, 1, title), QF_ERR_BAD_TAG);
}

TEST_F(ReaderEnquiries, CategoriesVersionsTimesAndPaths)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("cat").c_str(), QF_PART_METRIC, &part), 0);
    // The mask and the flags read back below use the same index, so entries 1 and 200 must come
    // back set and the sum over all 256 must be 2.
    logical mask[256] = {0};
    mask[1] = mask[200] = 1;
    tag_t cat = 0;
    ASSERT_EQ(QF_LAYER_create_category("DATUMS", "", mask, &cat), 0);
    int flags[256];
    ASSERT_EQ(uc5008("DATUMS    ", 10, flags), 0); // a blank-filled name
    int on = 0;
    for (int l = 0; l < 256; ++l) on += flags[l];
    EXPECT_EQ(on, 2);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[200], 1);
    EXPECT_EQ(uc5008("DATUMSX", 6, flags), 0); // only the first length characters count
    EXPECT_EQ(uc5008("OTHER", 5, flags), QF_ERR_NOT_FOUND);

    // The part-start records: the units object (one per part, kept), the model bounds through
    // the data manager's code, the view display status.
    tag_t units = 0;
    // Starting from 0 finds the first object of this type in the part.
    ASSERT_EQ(QF_OBJ_cycle_objs_in_part(part, QF_units_type, &units), 0);
    int type = 0, sub = 0;
    ASSERT_EQ(QF_OBJ_ask_type_and_subtype(units, &type, &sub), 0);
    EXPECT_EQ(sub, QF_part_units_subtype);
    EXPECT_EQ(QF_OBJ_delete_object(units), QF_ERR_WRONG_TYPE);
    tag_t bounds = 0;
    ASSERT_EQ(QF_DISP_ask_model_bounds_tag(&bounds), 0);
    double b[6] = {1, 2, 3, 4, 5, 6}, got[6] = {0};
    ASSERT_EQ(QF_DISP_set_model_bounds(bounds, b), 0);
    // `rm403_` takes its arguments by address, so the code and the count need variables of their
    // own. The six reals set through the display call must come back unchanged, and the same code
    // on the units object is refused.
    int code = RM_MODEL_BOUNDS_CODE, count = 1;
    ASSERT_EQ(rm403_(&bounds, &code, &count, got), 0);
    EXPECT_EQ(std::vector<double>(got, got + 6), std::vector<double>(b, b + 6));
    EXPECT_EQ(rm403_(&units, &code, &count, got), QF_ERR_WRONG_TYPE);
    QF_DISP_system_params_t sp;
    ASSERT_EQ(QF_DISP_set_display(0), 0);
    ASSERT_EQ(QF_DISP_ask_system_parameters(&sp), 0);
    EXPECT_EQ(sp.view_display_status, 0);
    ASSERT_EQ(QF_DISP_set_display(1), 0);

    // The version and time enquiries below take a file path, so the part must be on disk before
    // they are called.
    ASSERT_EQ(QF_PART_save(), 0);
    char version[QF_FAIL_MESSAGE_SIZE];
    ASSERT_EQ(uc4623(path("cat").c_str(), version), 0);
    EXPECT_STREQ(version, "V20.0");
    EXPECT_EQ(uc4623(path("absent").c_str(), version), -1);
    // Three pairs, each a day number followed by the seconds within that day, hence the upper
    // limit of 86400.
    int times[3][2];
    ASSERT_EQ(uc4606(path("cat.prt").c_str(), times), 0);
    for (auto &t : times) {
        EXPECT_GT(t[0], 20000); // after 2024
        EXPECT_GE(t[1], 0);
        EXPECT_LT(t[1], 86400);
    }
    // Each pair is turned into seconds to compare the two times. Day 20000 gives 1,728,000,000,
    // which still fits a 32-bit int. Equal times are allowed, since both can fall in the same
    // second.
    EXPECT_LE(times[0][0] * 86400 + times[0][1], times[1][0] * 86400 + times[1][1]);
    EXPECT_EQ(uc4606(path("absent").c_str(), times), -1);

    // The name is rewritten in place: backslashes become slashes and ".prt" is added. The last
    // argument is the longest text allowed, 31 characters for a buffer of 32 with its null.
    char name[32] = "dir\\sub\\bolt";
    ASSERT_EQ(uc4564(name, 2, 31), 0);
    EXPECT_STREQ(name, "dir/sub/bolt.prt");
    // Seven characters already fill this buffer, and ".prt" would make eleven. The call returns 1
    // and must leave the text as it was, not cut off.
    char small[8] = "abcdefg";
    EXPECT_EQ(uc4564(small, 2, 7), 1);
    EXPECT_STREQ(small, "abcdefg");

    struct Split {
        const char *in;
        const char *dir;
        const char *file;
    };
    // The split falls at the last separator, a slash or a backslash, and the separator itself is
    // dropped. So "/bolt" and a bare file name both give an empty directory, and a trailing slash
    // gives an empty file name.
    const Split cases[] = {
        {"/out/bolt.stp", "/out", "bolt.stp"},
        {"C:\\out\\bolt.stp", "C:\\out", "bolt.stp"},
        {"bolt.stp", "", "bolt.stp"},
        {"/bolt", "", "bolt"},
        {"a/b/", "a/b", ""},
    };
    for (const Split &c : cases) {
        SCOPED_TRACE(c.in);
        char d[QF_MAX_FSPEC_LEN + 1], f[QF_MAX_FSPEC_LEN + 1];
        ASSERT_EQ(uc4576(c.in, d, f), 0);
        EXPECT_STREQ(d, c.dir);
        EXPECT_STREQ(f, c.file);
    }
}

// The reader's B-curve road: pole count and order, knots and poles, and a spline made again
// from them that equals the first.
TEST_F(ReaderEnquiries, SplinesReadBackAndMadeAgain)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("spl").c_str(), QF_PART_METRIC, &part), 0);
    // A spline has as many knots as poles plus order, here 4 + 3 = 7.
    double knots[7] = {0, 0, 0, 0.5, 1, 1, 1};
    // Each row is x, y, z, weight with the coordinates already multiplied by the weight: the
    // second row, {0.5, 1, 0, 0.5}, stands for the point (1, 2, 0) with weight 0.5.
    double poles[4][4] = {{0, 0, 0, 1}, {0.5, 1, 0, 0.5}, {2, 1, 0, 1}, {3, 0, 0, 1}};
    QF_CURVE_spline_t s{4, 3, 1, knots, poles, 0.25, 0.75};
    tag_t sp = 0;
    ASSERT_EQ(QF_CURVE_create_spline(&s, &sp, nullptr, nullptr), 0);
    // The status starts at -1 so that the 0 checked below must have been written by the routine.
    int n = 0, k = 0, st = -1;
    qf5463_(&sp, &n, &k, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(k, 3);
    // The counts from `qf5463_` set the buffer sizes, so that call has to come before `qf5446_`: 4
    // + 3 = 7 knots and 4 * 4 = 16 pole values.
    std::vector<double> kn(n + k), pl(4 * n);
    double range[2];
    qf5446_(&sp, kn.data(), pl.data(), range, &st);
    ASSERT_EQ(st, 0);
    EXPECT_EQ(kn, std::vector<double>(knots, knots + 7));
    EXPECT_EQ(pl, std::vector<double>(&poles[0][0], &poles[0][0] + 16));
    EXPECT_EQ(range[0], 0.25);
    EXPECT_EQ(range[1], 0.75);
    tag_t again = 0;
    // This call takes no range, so the new spline runs over the whole knot span from 0 to 1 and
    // not over the 0.25 to 0.75 of the first one.
    ASSERT_EQ(QF_MODL_create_spline(n, k, kn.data(), pl.data(), &again), 0);
    QF_CURVE_spline_t d;
    ASSERT_EQ(QF_CURVE_ask_spline_data(again, &d), 0);
    EXPECT_EQ(d.is_rational, 1); // a weight other than 1
    EXPECT_EQ(d.start_param, 0);
    EXPECT_EQ(d.end_param, 1);
    EXPECT_EQ(d.poles[1][3], 0.5);
    // The knot and pole arrays were allocated by the enquiry and belong to the caller.
    QF_free(d.knots);
    QF_free(d.poles);
    // Fewer poles than the order, falling knots and unknown tags are refused.
    EXPECT_EQ(QF_MODL_create_spline(2, 3, kn.data(), pl.data(), &again), QF_ERR_BAD_CURVE);
    // The fifth knot drops from 1 to 0.5. After the refusal the output tag is 0, so the tag of the
    // earlier spline is not mistaken for a new one.
    double down[7] = {0, 0, 0, 1, 0.5, 1, 1};
    EXPECT_EQ(QF_MODL_create_spline(4, 3, down, pl.data(), &again), QF_ERR_BAD_CURVE);
    EXPECT_EQ(again, 0);
    // These routines return nothing; failure shows in the status argument, and the pole count is
    // set to 0 as well.
    tag_t unknown = -99999;
    qf5463_(&unknown, &n, &k, &st);
    EXPECT_EQ(st, QF_ERR_BAD_TAG);
    EXPECT_EQ(n, 0);
}

// Mass properties in the unit systems the callers ask for, of one body and of two together.
TEST_F(ReaderEnquiries, MassPropertiesOfBodies)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("mass").c_str(), QF_PART_METRIC, &part), 0);
    int32_t kb = 0;
    tag_t body = make_block_body(0.01, 0.02, 0.03, &kb);
    // `es7010_` gives the kernel tag behind a CAD body; for an object that is no body, such as the
    // point used later, it gives 0.
    EXPECT_EQ(es7010_(&body), kb);
    double acc[11] = {0.99};
    double props[47], stats[13];
    // `f` is the number of length units in a metre: 1 for metres, 100 for centimetres, 1 / 0.0254
    // for inches.
    struct Units {
        int code;
        double f;
    };
    for (Units u : {Units{4, 1.0}, Units{3, 100.0}, Units{1, 1 / 0.0254}}) {
        SCOPED_TRACE(u.code);
        ASSERT_EQ(QF_MODL_ask_mass_props_3d(&body, 1, 1, u.code, 2.0, 1, acc, props, stats), 0);
        // Area grows with the square of the unit factor and volume with its cube. In centimetres
        // the block has area 22, volume 6, mass 2 * 6 = 12 and centre (0.5, 1, 1.5). The
        // tolerances are scaled along, so they stay relative in each unit system.
        EXPECT_NEAR(props[0], 2.2e-3 * u.f * u.f, 1e-9 * props[0]);
        EXPECT_NEAR(props[1], 6e-6 * u.f * u.f * u.f, 1e-9 * props[1]);
        EXPECT_NEAR(props[2], 2 * props[1], 1e-12 * props[1]);
        EXPECT_NEAR(props[3], 0.005 * u.f, 1e-9 * u.f);
        EXPECT_NEAR(props[4], 0.010 * u.f, 1e-9 * u.f);
        EXPECT_NEAR(props[5], 0.015 * u.f, 1e-9 * u.f);
    }
    // A second, larger block beside it: the centre of gravity is weighted by volume.
    int32_t kb2 = 0;
    // Both blocks start at the origin, with their centres at x = 0.005 and 0.01. Their volumes are
    // simply added, 6e-6 + 12e-6 = 18e-6, and the common centre lies at x = 15e-8 / 18e-6, about
    // 0.00833.
    ASSERT_EQ(VKX_make_block(0.02, 0.02, 0.03, &kb2), 0);
    tag_t two[2] = {body, 0};
    ASSERT_EQ(QF_KV_create_obj_from_kv_tag(kb2, &two[1]), 0);
    ASSERT_EQ(QF_MODL_ask_mass_props_3d(two, 2, 1, 4, 1.0, 1, acc, props, stats), 0);
    EXPECT_NEAR(props[1], 18e-6, 1e-15);
    EXPECT_NEAR(props[3], (6e-6 * 0.005 + 12e-6 * 0.01) / 18e-6, 1e-12);
    // Only bodies, known units and kinds.
    tag_t pt = make_point(0, 0, 0);
    EXPECT_EQ(QF_MODL_ask_mass_props_3d(&pt, 1, 1, 4, 1.0, 1, acc, props, stats), QF_ERR_BAD_TAG);
    EXPECT_EQ(QF_MODL_ask_mass_props_3d(&body, 1, 1, 7, 1.0, 1, acc, props, stats),
              QF_ERR_BAD_ARGUMENT);
    EXPECT_EQ(QF_MODL_ask_mass_props_3d(&body, 1, 3, 4, 1.0, 1, acc, props, stats),
              QF_ERR_BAD_ARGUMENT);
    EXPECT_EQ(es7010_(&pt), 0);

    // Faces and edges know their body.
    QF_list_p_t faces = nullptr;
    ASSERT_EQ(QF_MODL_ask_body_faces(body, &faces), 0);
    tag_t f = 0, owner = 0;
    ASSERT_EQ(QF_MODL_ask_list_item(faces, 0, &f), 0);
    // The list can go as soon as the face tag has been copied out; the tag stays usable without
    // it.
    QF_MODL_delete_list(&faces);
    ASSERT_EQ(QF_MODL_ask_face_body(f, &owner), 0);
    EXPECT_EQ(owner, body);
    int kind = 0;
    ASSERT_EQ(QF_MODL_ask_face_type(f, &kind), 0);
    EXPECT_EQ(kind, QF_MODL_PLANAR_FACE); // a block has plane faces
    // Tags of the wrong sort are refused: a body is no face, and a face is no edge.
    EXPECT_EQ(QF_MODL_ask_face_type(body, &kind), QF_ERR_BAD_TAG);
    EXPECT_EQ(QF_MODL_ask_edge_body(f, &owner), QF_ERR_BAD_TAG);
    EXPECT_EQ(QF_MODL_ask_face_body(body, &owner), QF_ERR_BAD_TAG);
}

TEST_F(ReaderEnquiries, PartitionsPromotionsAndTolerances)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("tol").c_str(), QF_PART_ENGLISH, &part), 0);
    // The current partition is remembered so that it can be made current again below; otherwise
    // the kernel work in the rest of the test would go into the new partition.
    VK_tag_t before = 0;
    ASSERT_EQ(VK_PARTITION_ask_current(&before), 0);
    int32_t p = 0;
    ASSERT_EQ(UNDO_KV_create_partition(&p), 0);
    ASSERT_NE(p, 0);
    ASSERT_EQ(UNDO_KV_set_current_partition(p), 0);
    VK_tag_t now = 0;
    ASSERT_EQ(VK_PARTITION_ask_current(&now), 0);
    EXPECT_EQ(now, p);
    EXPECT_EQ(UNDO_KV_set_current_partition(before), 0);
    EXPECT_EQ(UNDO_KV_set_current_partition(-99999), QF_ERR_KERNEL);

    double d = 0, a = 0;
    ASSERT_EQ(QF_MODL_ask_distance_tolerance(&d), 0);
    ASSERT_EQ(QF_MODL_ask_angle_tolerance(&a), 0);
    EXPECT_EQ(d, 0.001); // inch part
    EXPECT_EQ(a, 0.5);
    // The kernel scale block follows the work part without being asked to.
    EXPECT_EQ(pxsfac_()[0], 0.0254);
    // A new part becomes the work part, so the block changes from inches to millimetres. Entry 0
    // is metres per part unit and entry 1 its inverse: 0.001 and 1000 here, 0.0254 and 1 / 0.0254
    // once the inch part is the work part again.
    tag_t mm = 0;
    ASSERT_EQ(QF_PART_new(path("tol_mm").c_str(), QF_PART_METRIC, &mm), 0);
    EXPECT_EQ(pxsfac_()[0], 0.001);
    EXPECT_EQ(pxsfac_()[1], 1000.0);
    ASSERT_EQ(QF_ASSEM_set_work_part(part), 0);
    EXPECT_EQ(pxsfac_()[1], 1 / 0.0254);

    // The outputs start with values that differ from the expected ones, so a routine that writes
    // nothing fails the checks. The pointer made from 1 serves the same purpose and must never be
    // followed or freed.
    logical any = 1;
    ASSERT_EQ(PROM_any_promotions_in_session(&any), 0);
    EXPECT_EQ(any, 0);
    int n = 5;
    tag_t *list = reinterpret_cast<tag_t *>(1);
    ASSERT_EQ(PROM_ask_parts_with_proms(&n, &list), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(PROM_ask_prom_solids_in_part(-99999, &n, &list), QF_ERR_BAD_TAG);
    tag_t pt = make_point(0, 0, 0);
    int asleep = 1;
    ASSERT_EQ(RM_ask_sleep_state(pt, &asleep), 0);
    EXPECT_EQ(asleep, 0);
    // Logged for deletion: gone at once, nothing is deferred.
    ASSERT_EQ(UPDATE_log_entity_to_delete(pt), 0);
    EXPECT_EQ(QF_OBJ_ask_status(pt), QF_OBJ_DELETED);
    double h[4];
    double v[3] = {1, 2, 3};
    // The vector is multiplied by the weight and the weight goes last: (1, 2, 3) with 0.5 becomes
    // (0.5, 1, 1.5, 0.5).
    QF_VEC3_vec4_homogen(v, 0.5, h);
    EXPECT_EQ(h[0], 0.5);
    EXPECT_EQ(h[2], 1.5);
    EXPECT_EQ(h[3], 0.5);
}

// Kernel curves become CAD curves of the work part in its units, trimmed ones with their
// range; kinds without a CAD curve are refused.
TEST_F(ReaderEnquiries, CadCurvesOfKernelCurves)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("kc").c_str(), QF_PART_METRIC, &part), 0);
    // Centre, axis and reference direction, then the radius, in metres. The reference direction is
    // Y and not X, so a conversion that ignored it would start the angles in the wrong place.
    VK_CIRCLE_sf_t c{{{0.01, 0, 0.002}, {0, 0, 1}, {0, 1, 0}}, 0.005};
    VK_tag_t circle = 0, arc_k = 0;
    ASSERT_EQ(VK_CIRCLE_create(&c, &circle), 0);
    // Trimmed to the angles 0.5 to 2.0, which must reappear unchanged on the CAD arc: lengths are
    // scaled, angles are not.
    ASSERT_EQ(VK_TRCURVE_create(circle, 0.5, 2.0, &arc_k), 0);
    tag_t arc = 0;
    int st = -1;
    double tol = 0.0;
    int flag = 0;
    pxtccu_(&arc_k, &tol, &flag, &arc, &st);
    ASSERT_EQ(st, 0);
    QF_CURVE_arc_t a;
    ASSERT_EQ(QF_CURVE_ask_arc_data(arc, &a), 0);
    EXPECT_DOUBLE_EQ(a.radius, 5);
    EXPECT_DOUBLE_EQ(a.start_angle, 0.5);
    EXPECT_DOUBLE_EQ(a.end_angle, 2.0);
    double m[9], centre[3];
    ASSERT_EQ(QF_CSYS_ask_matrix_values(a.matrix_tag, m), 0);
    // The arc centre is stored in the axes of its matrix and has to be turned back before it can
    // be compared. With X along y, Y along -x and Z unchanged, the absolute centre (10, 0, 2) is
    // stored as (0, -10, 2).
    QF_MTX3_vec_multiply(a.arc_center, m, centre);
    EXPECT_NEAR(centre[0], 10, 1e-12);
    EXPECT_NEAR(centre[2], 2, 1e-12);
    EXPECT_NEAR(m[1], 1, 1e-15); // X along the kernel's reference direction
    // The CAD arc and the kernel circle pass through the same point at the same angle.
    double kp[3];
    ASSERT_EQ(VK_CURVE_eval(circle, 1.0, 0, kp), 0);
    double local[3] = {a.arc_center[0] + 5 * std::cos(1.0), a.arc_center[1] + 5 * std::sin(1.0),
                       a.arc_center[2]};
    double cp[3];
    QF_MTX3_vec_multiply(local, m, cp);
    // The kernel point is in metres and the CAD point in millimetres, hence the factor 1000.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(cp[k], kp[k] * 1000, 1e-9);

    VK_ELLIPSE_sf_t e{{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, 0.004, 0.001};
    VK_tag_t ell = 0;
    ASSERT_EQ(VK_ELLIPSE_create(&e, &ell), 0);
    tag_t conic = 0;
    pxtccu_(&ell, &tol, &flag, &conic, &st);
    ASSERT_EQ(st, 0);
    QF_CURVE_conic_t cd;
    ASSERT_EQ(QF_CURVE_ask_conic_data(conic, &cd), 0);
    EXPECT_EQ(cd.conic_type, QF_CONIC_ELLIPSE);
    EXPECT_DOUBLE_EQ(cd.k1, 4);
    EXPECT_DOUBLE_EQ(cd.k2, 1);
    // An untrimmed ellipse is closed, so it is accepted and covers a full turn, unlike the
    // untrimmed line below.
    EXPECT_NEAR(cd.end_param - cd.start_param, 2 * M_PI, 1e-15);

    double loc[3] = {0, 0, 0}, dir[3] = {0, 1, 0};
    VK_tag_t line = 0, seg = 0;
    ASSERT_EQ(VK_LINE_create(loc, dir, &line), 0);
    tag_t l = 0;
    pxtccu_(&line, &tol, &flag, &l, &st);
    EXPECT_EQ(st, QF_ERR_BAD_CURVE); // no range
    EXPECT_EQ(l, 0);
    // The direction has unit length, so the line's parameters are distances in metres: 0.001 to
    // 0.003 becomes y = 1 to 3 in millimetres.
    ASSERT_EQ(VK_TRCURVE_create(line, 0.001, 0.003, &seg), 0);
    pxtccu_(&seg, &tol, &flag, &l, &st);
    ASSERT_EQ(st, 0);
    QF_CURVE_line_t ld;
    ASSERT_EQ(QF_CURVE_ask_line_data(l, &ld), 0);
    EXPECT_NEAR(ld.start_point[1], 1, 1e-12);
    EXPECT_NEAR(ld.end_point[1], 3, 1e-12);

    // A B-curve in an inch part: poles scaled to inches, knots with their multiplicities.
    tag_t inch = 0;
    // The inch part becomes the work part, so the conversion now scales by 1 / 0.0254, and the x
    // value 0.0508 must come out as 2.
    ASSERT_EQ(QF_PART_new(path("kc_in").c_str(), QF_PART_ENGLISH, &inch), 0);
    double verts[9] = {0, 0, 0, 0.0254, 0.0254, 0, 0.0508, 0, 0};
    double knots[2] = {0, 1};
    // The kernel lists distinct knots with multiplicities. Written out, 0 and 1 three times each
    // give 6 knots, which is 3 vertices + degree 2 + 1. The CAD spline stores that full list and
    // the order, degree + 1 = 3.
    int mult[2] = {3, 3};
    VK_BCURVE_sf_t b{};
    b.degree = 2;
    b.n_vertices = 3;
    b.vertex_dim = 3;
    b.vertex = verts;
    b.n_knots = 2;
    b.knot = knots;
    b.knot_mult = mult;
    VK_tag_t bc = 0;
    ASSERT_EQ(VK_BCURVE_create(&b, &bc), 0);
    tag_t sp = 0;
    pxtccu_(&bc, &tol, &flag, &sp, &st);
    ASSERT_EQ(st, 0);
    QF_CURVE_spline_t sd;
    ASSERT_EQ(QF_CURVE_ask_spline_data(sp, &sd), 0);
    EXPECT_EQ(sd.num_poles, 3);
    EXPECT_EQ(sd.order, 3);
    EXPECT_EQ(std::vector<double>(sd.knots, sd.knots + 6), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_NEAR(sd.poles[1][0], 1, 1e-12);
    EXPECT_NEAR(sd.poles[2][0], 2, 1e-12);
    // The kernel vertices have three coordinates and no weight, so the CAD poles get weight 1.
    EXPECT_EQ(sd.poles[2][3], 1);
    QF_free(sd.knots);
    QF_free(sd.poles);
    tag_t owner = 0;
    ASSERT_EQ(QF_OBJ_ask_owning_part(sp, &owner), 0);
    EXPECT_EQ(owner, inch);
    // Tags that are no kernel curve.
    VK_tag_t none = 0;
    pxtccu_(&none, &tol, &flag, &sp, &st);
    EXPECT_EQ(st, QF_ERR_KERNEL);
    EXPECT_EQ(sp, 0);
}

// The reader writes conics in general form and the builder reads them back to standard form:
// the two conversions undo each other for each kind.
TEST(ConicConversion, StandardToGeneralAndBack)
{
    // The fields are matrix tag, kind, rotation, start and end parameter, centre, k1 and k2. No
    // part is needed, as the conversions work on these records alone with a matrix tag of 0. The
    // parabola has a single size value, so its k2 is 0.
    const QF_CURVE_conic_t cases[] = {
        {0, QF_CONIC_ELLIPSE, 0.4, 0.5, 2.5, {1, -2, 3}, 3, 2},
        {0, QF_CONIC_HYPERBOLA, -0.7, -1, 1.5, {-4, 0.5, 0}, 2, 1.25},
        {0, QF_CONIC_PARABOLA, 1.1, -2, 0.75, {0.25, 2, -1}, 0.5, 0},
    };
    for (const QF_CURVE_conic_t &c : cases) {
        SCOPED_TRACE(c.conic_type);
        QF_CURVE_genconic_t g;
        ASSERT_EQ(QF_CURVE_convert_conic_to_gen(&c, &g), 0);
        // Both end points lie on the general conic.
        for (const double *p : {g.start_point, g.end_point}) {
            const double *k = g.coefficients;
            double x = p[0], y = p[1];
            // The six coefficients stand for x*x, x*y, y*y, x, y and the constant. This equation
            // has no z, so the z of the end points is compared with the centre separately.
            EXPECT_NEAR(k[0] * x * x + k[1] * x * y + k[2] * y * y + k[3] * x + k[4] * y + k[5], 0,
                        1e-9);
            EXPECT_EQ(p[2], c.center[2]);
        }
        QF_CURVE_conic_t back;
        unsigned char sense = 0;
        ASSERT_EQ(QF_CURVE_convert_conic_to_std(&g, &back, &sense), 0);
        EXPECT_EQ(back.conic_type, c.conic_type);
        EXPECT_NEAR(back.k1, c.k1, 1e-9);
        EXPECT_NEAR(back.k2, c.k2, 1e-9);
        EXPECT_NEAR(back.center[0], c.center[0], 1e-9);
        EXPECT_NEAR(back.center[1], c.center[1], 1e-9);
        // The length of the range is compared and not its ends, so a result shifted by a whole
        // turn would pass as the same curve.
        EXPECT_NEAR(back.end_param - back.start_param, c.end_param - c.start_param, 1e-9);
        EXPECT_EQ(sense, 1);
    }
    // An ellipse with k1 = 0 collapses to a segment and has no valid general form here.
    QF_CURVE_conic_t flat{0, QF_CONIC_ELLIPSE, 0, 0, 1, {0, 0, 0}, 0, 1};
    QF_CURVE_genconic_t g;
    EXPECT_EQ(QF_CURVE_convert_conic_to_gen(&flat, &g), QF_ERR_BAD_CURVE);
}

TEST_F(ReaderEnquiries, CreationDefaultsColourNamesAndManagerNames)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("def").c_str(), QF_PART_METRIC, &part), 0);
    ASSERT_EQ(QF_LAYER_set_status(9, QF_LAYER_WORK), 0);
    QF_OBJ_defaults_t d{};
    ASSERT_EQ(QF_OBJ_ask_defaults(&d), 0);
    // A default layer of 0 stands for whatever layer is the work layer when an object is made.
    // That is why point `u` below lands on layer 9 although no default names it.
    EXPECT_EQ(d.layer, 0); // the work layer
    QF_OBJ_defaults_t temp{1, 250, 2, 4};
    // The earlier defaults are kept and come back with `QF_OBJ_return_prev_defaults`. One change
    // allows one return; the second return finds nothing kept and fails.
    ASSERT_EQ(QF_OBJ_modify_defaults(&temp), 0);
    tag_t t = make_point(0, 0, 0);
    QF_OBJ_disp_props_t p;
    ASSERT_EQ(QF_OBJ_ask_display_properties(t, &p), 0);
    EXPECT_EQ(p.color, 1);
    EXPECT_EQ(p.layer, 250);
    EXPECT_EQ(p.line_width, 2);
    EXPECT_EQ(p.font, 4);
    ASSERT_EQ(QF_OBJ_return_prev_defaults(), 0);
    EXPECT_EQ(QF_OBJ_return_prev_defaults(), QF_ERR_NOT_FOUND);
    tag_t u = make_point(1, 0, 0);
    ASSERT_EQ(QF_OBJ_ask_display_properties(u, &p), 0);
    EXPECT_EQ(p.layer, 9);
    EXPECT_EQ(p.color, d.color);
    QF_OBJ_defaults_t bad{0, 1, 0, 1};
    EXPECT_EQ(QF_OBJ_modify_defaults(&bad), QF_ERR_BAD_DISPLAY);

    int n = 0;
    ASSERT_EQ(QF_DISP_ask_color_count(&n), 0);
    struct Colour {
        int index;
        const char *name;
    };
    // Valid indices run from 1 to n - 1, so `n` itself is refused below. Blue 1 is one index above
    // Black and red 1 is 36 above it, which gives 2 and 37.
    for (Colour c : {Colour{1, "Black"}, Colour{n - 1, "White"}, Colour{2, "RGB 0 0 1"},
                     Colour{37, "RGB 1 0 0"}}) {
        char *name = nullptr;
        ASSERT_EQ(QF_DISP_ask_color_name(c.index, &name), 0);
        EXPECT_STREQ(name, c.name);
        QF_free(name);
    }
    char *none = nullptr;
    EXPECT_EQ(QF_DISP_ask_color_name(n, &none), QF_ERR_BAD_DISPLAY);

    struct Name {
        const char *cli;
        const char *encoded;
    };
    // The short form is @number/revision, optionally followed by a type and a file. A type left
    // out becomes "master", and a file left out becomes number_revision.prt, so "@1234/A" gives
    // 1234_A.prt.
    const Name names[] = {
        {"@1234/A", "@DB/1234/A/master/1234_A.prt"},
        {"@1234/B/rev2", "@DB/1234/B/rev2/1234_B.prt"},
        {"@9/C/master/nine.prt", "@DB/9/C/master/nine.prt"},
    };
    for (const Name &c : names) {
        SCOPED_TRACE(c.cli);
        char *enc = nullptr;
        ASSERT_EQ(QF_ZQMGR_convert_name_from_cli(c.cli, &enc), 0);
        EXPECT_STREQ(enc, c.encoded);
        char num[QF_MAX_NAME_LEN + 1], rev[QF_MAX_NAME_LEN + 1], type[QF_MAX_NAME_LEN + 1],
            file[QF_MAX_FSPEC_LEN + 1];
        ASSERT_EQ(QF_ZQMGR_decode_part_filename(enc, num, rev, type, file), 0);
        // Decoding is checked by joining the four pieces again, which must give the encoded name
        // exactly.
        EXPECT_EQ(std::string(enc),
                  std::string("@DB/") + num + "/" + rev + "/" + type + "/" + file);
        QF_free(enc);
    }
    // Refused are a name without @, missing or empty pieces, more than four pieces, and a name
    // that is already in encoded form. The output pointer stays null, so there is nothing to free.
    for (const char *bad_name : {"plain.prt", "@", "@1234", "@/A", "@1/2/3/4/5", "@DB/1/2/3/4"}) {
        SCOPED_TRACE(bad_name);
        char *enc = nullptr;
        EXPECT_EQ(QF_ZQMGR_convert_name_from_cli(bad_name, &enc), QF_ERR_BAD_ARGUMENT);
        EXPECT_EQ(enc, nullptr);
    }
    char num[QF_MAX_NAME_LEN + 1], rev[QF_MAX_NAME_LEN + 1], type[QF_MAX_NAME_LEN + 1],
        file[QF_MAX_FSPEC_LEN + 1];
    // The encoded form needs four pieces after "@DB"; here there are three.
    EXPECT_EQ(QF_ZQMGR_decode_part_filename("@DB/1/2/3", num, rev, type, file),
              QF_ERR_BAD_ARGUMENT);
}

// Curves evaluated at their own and at normalised parameters; derivatives agree with finite
// differences, and a rational spline of a quarter circle stays on the circle.
TEST_F(ReaderEnquiries, CurveEvaluation)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("ev").c_str(), QF_PART_METRIC, &part), 0);
    QF_CURVE_line_t l{{1, 2, 3}, {5, 2, 3}};
    tag_t line = 0;
    ASSERT_EQ(QF_CURVE_create_line(&l, &line), 0);
    // Three values for the point, followed by three for the first derivative when it is asked for.
    double r[6];
    // A quarter of the way from x = 1 to x = 5 is 2, and the derivative is the whole length, 4.
    ASSERT_EQ(QF_CURVE_evaluate_curve(line, 0.25, 1, r), 0);
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(r[3], 4);

    double rot[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1}; // X along y, Y along -x
    tag_t mx = 0;
    ASSERT_EQ(QF_CSYS_create_matrix(rot, &mx), 0);
    QF_CURVE_arc_t a{mx, 0, M_PI, {1, 0, 0}, 2};
    tag_t arc = 0;
    ASSERT_EQ(QF_CURVE_create_arc(&a, &arc), 0);
    // `QF_CURVE_evaluate_curve` takes the arc's own parameter, an angle, whereas
    // `QF_MODL_evaluate_curve` below takes 0 to 1 over the range of the curve.
    ASSERT_EQ(QF_CURVE_evaluate_curve(arc, M_PI / 2, 0, r), 0);
    // Local (1, 2, 0) is absolute 1*X + 2*Y = (-2, 1, 0).
    EXPECT_NEAR(r[0], -2, 1e-12);
    EXPECT_NEAR(r[1], 1, 1e-12);
    double p[3], d[3];
    // Parameter 1 is the angle pi, so the local point is (1 - 2, 0, 0) = (-1, 0, 0). With X along
    // y that is (0, -1, 0) in absolute coordinates.
    ASSERT_EQ(QF_MODL_evaluate_curve(arc, 1.0, 1, p, d), 0); // the end: angle pi
    EXPECT_NEAR(p[0], 0, 1e-12);
    EXPECT_NEAR(p[1], -1, 1e-12);

    const double w = std::sqrt(0.5);
    double knots[6] = {0, 0, 0, 1, 1, 1};
    // The middle pole is the corner (1, 1) with weight w, stored already multiplied. At u = 0.5
    // the sums are x = y = 0.25 + 0.5 * w = 0.6036 and weight 0.5 + 0.5 * w = 0.8536. Their
    // quotient is 0.7071, which lies on the unit circle.
    double poles[3][4] = {{1, 0, 0, 1}, {w, w, 0, w}, {0, 1, 0, 1}};
    QF_CURVE_spline_t s{3, 3, 1, knots, poles, 0, 1};
    tag_t sp = 0;
    ASSERT_EQ(QF_CURVE_create_spline(&s, &sp, nullptr, nullptr), 0);
    QF_CURVE_conic_t c{mx, QF_CONIC_HYPERBOLA, 0.3, -1, 1, {0, 0, 0}, 2, 1};
    tag_t hyp = 0;
    ASSERT_EQ(QF_CURVE_create_conic(&c, &hyp), 0);
    for (tag_t curve : {line, arc, sp, hyp}) {
        // The parameters stay away from 0 and 1, so that u - h and u + h below are still on the
        // curve.
        for (double u : {0.1, 0.3, 0.5, 0.9}) {
            SCOPED_TRACE(::testing::Message() << curve << " at " << u);
            ASSERT_EQ(QF_MODL_evaluate_curve(curve, u, 1, p, d), 0);
            if (curve == sp) {
                EXPECT_NEAR(p[0] * p[0] + p[1] * p[1], 1, 1e-12);
            }
            // The slope is taken from points on both sides of u. Rounding errors divided by 2e-6
            // stay far below the tolerance of 1e-5, which grows with the size of the derivative.
            const double h = 1e-6;
            double p1[3], p0[3], dd[3];
            ASSERT_EQ(QF_MODL_evaluate_curve(curve, u + h, 0, p1, dd), 0);
            ASSERT_EQ(QF_MODL_evaluate_curve(curve, u - h, 0, p0, dd), 0);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(d[k], (p1[k] - p0[k]) / (2 * h), 1e-5 * (1 + std::fabs(d[k])));
        }
    }
    tag_t pt = make_point(0, 0, 0);
    EXPECT_EQ(QF_CURVE_evaluate_curve(pt, 0, 0, r), QF_ERR_WRONG_TYPE);
    // A second derivative is refused; the orders used above are 0 and 1.
    EXPECT_EQ(QF_CURVE_evaluate_curve(line, 0, 2, r), QF_ERR_BAD_ARGUMENT);
    EXPECT_EQ(QF_CURVE_evaluate_curve(-99999, 0, 0, r), QF_ERR_BAD_TAG);
}
