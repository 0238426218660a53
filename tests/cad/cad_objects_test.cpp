// Tags, object status and the object routines the builder relies on.
#include <cmath>
#include <cstring>
#include <set>

#include "cad_fixture.h"
#include "kvkernel/vkx.h"

using ObjectRules = CadTest;

// The dispatcher caches tags and asks their status later: a tag must never come back for
// another object, whether the first one was deleted, its part closed or the session restarted.
TEST_F(ObjectRules, TagsAreNeverReused)
{
    // One set collects the tags of the whole test, and insert(...).second turns false on a repeat,
    // so a single check covers deletion, closing and restart alike.
    std::set<tag_t> seen;
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("a").c_str(), QF_PART_METRIC, &part), 0);
    seen.insert(part);
    for (int i = 0; i < 20; ++i) {
        tag_t p = make_point(i, 0, 0);
        EXPECT_TRUE(seen.insert(p).second);
        // Points with odd i are deleted at once while the loop goes on, so a tag freed at i = 1
        // and handed out again at i = 2 would fail the insert.
        if (i % 2) {
            ASSERT_EQ(QF_OBJ_delete_object(p), 0);
        }
    }
    ASSERT_EQ(QF_PART_close(part, 0, 1), 0);
    // The set outlives the session: numbering that began afresh after QF_initialize would hand out
    // a tag already in it, and the insert of part2 or of a later point would fail.
    QF_terminate();
    ASSERT_EQ(QF_initialize(), 0);
    tag_t part2 = 0;
    ASSERT_EQ(QF_PART_new(path("b").c_str(), QF_PART_METRIC, &part2), 0);
    EXPECT_TRUE(seen.insert(part2).second);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(seen.insert(make_point(0, i, 0)).second);
}

// Status 3 alive, 2 condemned; every unknown tag (deleted, of a closed part, 0, the builder's
// failure marker -99999, never given) reads as deleted, which makes the builder rebuild.
TEST_F(ObjectRules, StatusOfLiveDeletedCondemnedAndUnknownTags)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("s").c_str(), QF_PART_METRIC, &part), 0);
    tag_t alive = make_point(1, 2, 3), gone = make_point(0, 0, 0), condemned = make_point(4, 5, 6);
    ASSERT_EQ(QF_OBJ_delete_object(gone), 0);
    ASSERT_EQ(RM_condemn_entity(condemned), 0);
    EXPECT_EQ(QF_OBJ_ask_status(alive), QF_OBJ_ALIVE);
    EXPECT_EQ(QF_OBJ_ask_status(condemned), QF_OBJ_CONDEMNED);
    EXPECT_EQ(QF_OBJ_ask_status(gone), QF_OBJ_DELETED);
    EXPECT_EQ(QF_OBJ_ask_status(part), QF_OBJ_ALIVE);
    for (tag_t t : {tag_t(0), tag_t(-99999), tag_t(123456789), gone}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(QF_OBJ_ask_status(t), QF_OBJ_DELETED);
        // The outputs start at values that a failing call must not leave behind: type at -1 has to
        // become 0, and further down name at "x", out at 77 and n at 7 have to be emptied.
        int type = -1, sub = -1;
        EXPECT_EQ(QF_OBJ_ask_type_and_subtype(t, &type, &sub), QF_ERR_BAD_TAG);
        EXPECT_EQ(type, 0);
        EXPECT_EQ(QF_OBJ_set_layer(t, 3), QF_ERR_BAD_TAG);
        EXPECT_EQ(QF_OBJ_set_blank_status(t, 1), QF_ERR_BAD_TAG);
        EXPECT_EQ(QF_OBJ_delete_object(t), QF_ERR_BAD_TAG);
        // es0001_ takes the tag by address and returns the type itself, so 0 is its answer for an
        // unknown tag, not a success code.
        EXPECT_EQ(es0001_(&t), 0);
        QF_ATTR_value_t v{QF_ATTR_integer, "X", {}};
        EXPECT_EQ(QF_ATTR_assign(t, v), QF_ERR_BAD_TAG);
        // Every family answers an unknown tag with a code and leaves its outputs empty.
        char name[QF_MAX_NAME_LEN + 1] = "x";
        EXPECT_EQ(QF_OBJ_ask_name(t, name), QF_ERR_BAD_TAG);
        EXPECT_STREQ(name, "");
        EXPECT_EQ(QF_OBJ_set_name(t, "N"), QF_ERR_BAD_TAG);
        QF_OBJ_disp_props_t d;
        EXPECT_EQ(QF_OBJ_ask_display_properties(t, &d), QF_ERR_BAD_TAG);
        tag_t out = 77;
        EXPECT_EQ(QF_CSYS_ask_matrix_of_object(t, &out), QF_ERR_BAD_TAG);
        EXPECT_EQ(out, 0);
        double p[3];
        EXPECT_EQ(QF_CURVE_ask_point_data(t, p), QF_ERR_BAD_TAG);
        QF_CURVE_spline_t sp;
        EXPECT_EQ(QF_CURVE_ask_spline_data(t, &sp), QF_ERR_BAD_TAG);
        int n = 7;
        EXPECT_EQ(QF_ATTR_count_attributes(t, 0, &n), QF_ERR_BAD_TAG);
        EXPECT_EQ(n, 0);
        tag_t *list = nullptr;
        EXPECT_EQ(QF_GROUP_ask_group_data(t, &list, &n), QF_ERR_BAD_TAG);
        EXPECT_EQ(list, nullptr);
        // The list holds nothing but the unknown tag, so the group must be refused and g must stay
        // 0.
        tag_t members[1] = {t}, g = 0;
        EXPECT_EQ(QF_GROUP_create_group(members, 1, &g), QF_ERR_BAD_TAG);
        EXPECT_EQ(g, 0);
        EXPECT_EQ(QF_ASSEM_ask_part_occ_of_inst(0, t, &out), QF_ERR_BAD_TAG);
        EXPECT_EQ(QF_ASSEM_ask_prototype_of_occ(t), 0);
        EXPECT_EQ(QF_ASSEM_count_ents_in_part_occ(t), 0);
        // With all six outputs null, the bad tag must still be what the call reports.
        EXPECT_EQ(
            QF_ASSEM_ask_component_data(t, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            QF_ERR_BAD_TAG);
        EXPECT_EQ(QF_KV_ask_kv_tag_of_object(t), 0);
        QF_list_p_t faces = nullptr;
        EXPECT_EQ(QF_MODL_ask_body_faces(t, &faces), QF_ERR_BAD_TAG);
        EXPECT_EQ(faces, nullptr);
        if (t != 0) {
            EXPECT_EQ(QF_OBJ_cycle_all(part, t), 0); // 0 starts the cycle
        }
        // A refused close must leave the open part alone: the close of part after the loop still
        // has to return 0.
        EXPECT_EQ(QF_PART_close(t, 0, 1), QF_ERR_BAD_TAG);
        EXPECT_EQ(RM_condemn_entity(t), QF_ERR_BAD_TAG);
    }
    // Closing the part makes its objects unknown.
    ASSERT_EQ(QF_PART_close(part, 0, 1), 0);
    // Nothing deleted this point itself; its status changes because its part was closed.
    EXPECT_EQ(QF_OBJ_ask_status(alive), QF_OBJ_DELETED);
    EXPECT_EQ(QF_OBJ_ask_status(part), QF_OBJ_DELETED);
}

// Routines called before the interface starts or without a work part fail with their code.
TEST(ObjectRulesNoSession, CallsBeforeStartFailCleanly)
{
    // A plain TEST is used because the first two calls must run before QF_initialize. The start
    // value 5 shows that the later refusal, for want of a work part, writes 0 to the tag.
    tag_t t = 5;
    double p[3] = {0, 0, 0};
    EXPECT_EQ(QF_CURVE_create_point(p, &t), QF_ERR_NOT_INITIALIZED);
    // This routine returns a status and no error code, so before the start it answers as for an
    // unknown tag.
    EXPECT_EQ(QF_OBJ_ask_status(1), QF_OBJ_DELETED);
    ASSERT_EQ(QF_initialize(), 0);
    EXPECT_EQ(QF_CURVE_create_point(p, &t), QF_ERR_NO_WORK_PART);
    EXPECT_EQ(t, 0);
    int s = 0;
    EXPECT_EQ(QF_LAYER_ask_status(1, &s), QF_ERR_NO_WORK_PART);
    EXPECT_EQ(QF_ASSEM_ask_work_part(), 0);
    QF_terminate();
}

// Drives the setters through a table of values at and just past their limits, then reads the point
// back. In the table an accepted value comes before the refused ones of its setter, so the
// read-back also proves that a refusal changes nothing: layer 256 is set, 0 and 257 are refused,
// and 256 is read.
TEST_F(ObjectRules, DisplayPropertiesAcceptTheirRangesOnly)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("d").c_str(), QF_PART_METRIC, &part), 0);
    tag_t pt = make_point(0, 0, 0);
    QF_OBJ_disp_props_t d;
    ASSERT_EQ(QF_OBJ_ask_display_properties(pt, &d), 0);
    EXPECT_EQ(d.layer, 1); // the work layer
    // The setters share the signature (tag, int), which lets one loop call them through a pointer;
    // rc is the code expected.
    struct Case {
        int (*set)(tag_t, int);
        int value;
        int rc;
    };
    const Case cases[] = {
        {QF_OBJ_set_layer, 256, 0},
        {QF_OBJ_set_layer, 0, QF_ERR_BAD_LAYER},
        {QF_OBJ_set_layer, 257, QF_ERR_BAD_LAYER},
        {QF_OBJ_set_color, 216, 0},
        {QF_OBJ_set_color, 0, QF_ERR_BAD_DISPLAY},
        {QF_OBJ_set_color, 217, QF_ERR_BAD_DISPLAY},
        {QF_OBJ_set_font, 7, 0},
        {QF_OBJ_set_font, 8, QF_ERR_BAD_DISPLAY},
        {QF_OBJ_set_line_width, 2, 0},
        {QF_OBJ_set_line_width, 3, QF_ERR_BAD_DISPLAY},
        {QF_OBJ_set_blank_status, 1, 0},
        {QF_OBJ_set_blank_status, 2, QF_ERR_BAD_ARGUMENT},
    };
    for (const Case &c : cases) EXPECT_EQ(c.set(pt, c.value), c.rc) << c.value;
    ASSERT_EQ(QF_OBJ_ask_display_properties(pt, &d), 0);
    EXPECT_EQ(d.layer, 256);
    EXPECT_EQ(d.color, 216);
    EXPECT_EQ(d.font, 7);
    EXPECT_EQ(d.line_width, 2);
    EXPECT_EQ(d.blank_status, 1);
    // A new work layer takes new objects.
    ASSERT_EQ(QF_LAYER_set_status(9, QF_LAYER_WORK), 0);
    // The point is made after layer 9 became the work layer, so it shows where new objects go.
    ASSERT_EQ(QF_OBJ_ask_display_properties(make_point(1, 1, 1), &d), 0);
    EXPECT_EQ(d.layer, 9);
    int s = 0;
    // Layer 1 was the work layer until 9 took its place; it falls back to selectable and is not
    // hidden.
    ASSERT_EQ(QF_LAYER_ask_status(1, &s), 0);
    EXPECT_EQ(s, QF_LAYER_SELECTABLE);
}

TEST_F(ObjectRules, NamesAndAttributes)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("n").c_str(), QF_PART_METRIC, &part), 0);
    tag_t pt = make_point(0, 0, 0);
    // One character more than the longest name allowed. The name must be refused, not cut short.
    std::string long_name(QF_MAX_NAME_LEN + 1, 'x');
    EXPECT_EQ(QF_OBJ_set_name(pt, long_name.c_str()), QF_ERR_NAME_TOO_LONG);
    ASSERT_EQ(QF_OBJ_set_name(pt, "FACE_1"), 0);
    char name[QF_MAX_NAME_LEN + 1];
    ASSERT_EQ(QF_OBJ_ask_name(pt, name), 0);
    EXPECT_STREQ(name, "FACE_1");

    // Same kind and title replaces; another kind or letter case is another attribute.
    QF_ATTR_value_t v{QF_ATTR_string, "PRDCT_ID", {}};
    v.value.string = "first";
    ASSERT_EQ(QF_ATTR_assign(pt, v), 0);
    v.value.string = "second";
    ASSERT_EQ(QF_ATTR_assign(pt, v), 0);
    v.title = "prdct_id";
    ASSERT_EQ(QF_ATTR_assign(pt, v), 0);
    QF_ATTR_value_t i{QF_ATTR_integer, "PRDCT_ID", {}};
    i.value.integer = 7;
    ASSERT_EQ(QF_ATTR_assign(pt, i), 0);
    int n = 0;
    // Three string assignments leave two attributes, since "second" replaced "first" under
    // PRDCT_ID and prdct_id stands apart. Kind 0 below counts all kinds, which adds the integer
    // and gives 3.
    ASSERT_EQ(QF_ATTR_count_attributes(pt, QF_ATTR_string, &n), 0);
    EXPECT_EQ(n, 2);
    ASSERT_EQ(QF_ATTR_count_attributes(pt, 0, &n), 0);
    EXPECT_EQ(n, 3);
    QF_ATTR_value_t out;
    ASSERT_EQ(QF_ATTR_read_value(pt, "PRDCT_ID", QF_ATTR_string, &out), 0);
    EXPECT_STREQ(out.value.string, "second");
    // The title and the string read back belong to the caller, who frees both with QF_free; the
    // casts are needed because the fields are const.
    QF_free(const_cast<char *>(out.title));
    QF_free(const_cast<char *>(out.value.string));
    EXPECT_EQ(QF_ATTR_read_value(pt, "MISSING", QF_ATTR_string, &out), QF_ERR_NOT_FOUND);
    // Bad kinds and titles are refused.
    QF_ATTR_value_t bad{9, "T", {}};
    EXPECT_EQ(QF_ATTR_assign(pt, bad), QF_ERR_BAD_ARGUMENT);
    // The null kind needs no value, so the empty title is the one thing wrong here.
    QF_ATTR_value_t untitled{QF_ATTR_null, "", {}};
    EXPECT_EQ(QF_ATTR_assign(pt, untitled), QF_ERR_BAD_ARGUMENT);
    // The part attribute object is the work part's type 11 object.
    tag_t pa = 0;
    ASSERT_EQ(QF_ATTR_ask_part_attribute(&pa), 0);
    int type = 0, sub = 0;
    ASSERT_EQ(QF_OBJ_ask_type_and_subtype(pa, &type, &sub), 0);
    EXPECT_EQ(type, QF_part_attribute_type);
    EXPECT_EQ(QF_OBJ_delete_object(pa), QF_ERR_WRONG_TYPE);
}

TEST_F(ObjectRules, DeletingAMemberLeavesItsGroupAndCyclingSkipsIt)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("g").c_str(), QF_PART_METRIC, &part), 0);
    tag_t a = make_point(0, 0, 0), b = make_point(1, 0, 0);
    tag_t members[2] = {a, b};
    tag_t g = 0;
    ASSERT_EQ(QF_GROUP_create_group(members, 2, &g), 0);
    // Adding a twice matters for the count below: if the group held it twice and the deletion took
    // out one entry, n would be 2 instead of 1.
    ASSERT_EQ(QF_GROUP_add_member_to_group(a, g), 0); // already in: kept once
    ASSERT_EQ(QF_OBJ_delete_object(a), 0);
    tag_t *m = nullptr;
    int n = 0;
    ASSERT_EQ(QF_GROUP_ask_group_data(g, &m, &n), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(m[0], b);
    QF_free(m);
    std::vector<tag_t> seen;
    // The cycle starts from 0, takes the tag it gave last and ends by returning 0. The group was
    // made last and must come last, so the order is that of creation.
    for (tag_t t = QF_OBJ_cycle_all(part, 0); t; t = QF_OBJ_cycle_all(part, t)) seen.push_back(t);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), a), 0);
    EXPECT_EQ(seen.back(), g);
    tag_t t = 0;
    // Here t is both input and output: 0 starts the search, each call replaces it with the next
    // object of the type, and 0 marks the end. With a deleted, b is the one point found.
    ASSERT_EQ(QF_OBJ_cycle_objs_in_part(part, QF_point_type, &t), 0);
    EXPECT_EQ(t, b);
    ASSERT_EQ(QF_OBJ_cycle_objs_in_part(part, QF_point_type, &t), 0);
    EXPECT_EQ(t, 0);
}

TEST_F(ObjectRules, CurvesRefuseInvalidData)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("c").c_str(), QF_PART_METRIC, &part), 0);
    tag_t mx = make_matrix(), pt = make_point(0, 0, 0), t = 0;
    QF_CURVE_arc_t arc{mx, 0, 1, {0, 0, 0}, 0.0};
    EXPECT_EQ(QF_CURVE_create_arc(&arc, &t), QF_ERR_BAD_CURVE);
    // The radius is put right first, so that the matrix tag is the only fault left. The point is a
    // live object, yet the code is the one for a bad tag.
    arc.radius = 2;
    arc.matrix_tag = pt; // not a matrix
    EXPECT_EQ(QF_CURVE_create_arc(&arc, &t), QF_ERR_BAD_TAG);
    QF_CURVE_conic_t c{mx, 7, 0, 0, 1, {0, 0, 0}, 1, 1};
    EXPECT_EQ(QF_CURVE_create_conic(&c, &t), QF_ERR_BAD_CURVE);
    // Three poles of order 2 need 3 + 2 = 5 knots, so the count is right and only the step from 1
    // down to 0.5 is wrong.
    double knots[5] = {0, 0, 1, 0.5, 1}; // decreasing
    double poles[3][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}};
    // The spline structure points at the local arrays, so the changes to knots and poles below
    // reach it without filling it again.
    QF_CURVE_spline_t s{3, 2, 0, knots, poles, 0, 1};
    EXPECT_EQ(QF_CURVE_create_spline(&s, &t, nullptr, nullptr), QF_ERR_BAD_CURVE);
    knots[2] = 0.5;
    knots[3] = 1;
    // The knots now read 0, 0, 0.5, 1, 1 and are valid, which leaves the weight as the sole reason
    // for the refusal. Setting it back to 1 makes the same spline acceptable.
    poles[1][3] = 0; // zero weight
    EXPECT_EQ(QF_CURVE_create_spline(&s, &t, nullptr, nullptr), QF_ERR_BAD_CURVE);
    poles[1][3] = 1;
    EXPECT_EQ(QF_CURVE_create_spline(&s, &t, nullptr, nullptr), 0);
    // The first two rows, (1, 0.1, 0) and (0, 1, 0), have a dot product of 0.1, so they are not
    // perpendicular. Normalizing works in place, and the same array is then accepted.
    double skew[9] = {1, 0.1, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(QF_CSYS_create_matrix(skew, &t), QF_ERR_MATRIX_NOT_ORTHO);
    ASSERT_EQ(QF_MTX3_ortho_normalize(skew), 0);
    EXPECT_EQ(QF_CSYS_create_matrix(skew, &t), 0);
    char text[QF_FAIL_MESSAGE_SIZE];
    ASSERT_EQ(QF_get_fail_message(QF_ERR_MATRIX_NOT_ORTHO, text), 0);
    EXPECT_STREQ(text, "Matrix is not orthogonal");
    // A code without a message returns 1, whereas a known one returns 0 and fills the text.
    EXPECT_EQ(QF_get_fail_message(42, text), 1);
}

// The general conic of an ellipse with semi-axes 3 and 2, centre (1, -2), turned by 30
// degrees, gives those values back, and its start and end points their parameters.
TEST(ConicConversion, GeneralEllipseToStandard)
{
    const double k1 = 3, k2 = 2, cx = 1, cy = -2, th = M_PI / 6;
    double c = std::cos(th), s = std::sin(th);
    // (X/k1)^2 + (Y/k2)^2 = 1 with X = c dx + s dy, Y = -s dx + c dy.
    double A = c * c / (k1 * k1) + s * s / (k2 * k2);
    // The xy term collects 2cs/k1^2 from X squared and -2cs/k2^2 from Y squared. For 3, 2 and 30
    // degrees this gives A = 0.1458, B = -0.1203 and C = 0.2153, rounded.
    double B = 2 * c * s * (1 / (k1 * k1) - 1 / (k2 * k2));
    double C = s * s / (k1 * k1) + c * c / (k2 * k2);
    QF_CURVE_genconic_t g{};
    g.coefficients[0] = A;
    g.coefficients[1] = B;
    g.coefficients[2] = C;
    // The linear and constant terms come from putting x - cx and y - cy for dx and dy and
    // multiplying out; the -1 in the last coefficient is the right side of the equation moved
    // over.
    g.coefficients[3] = -2 * A * cx - B * cy;
    g.coefficients[4] = -2 * C * cy - B * cx;
    g.coefficients[5] = A * cx * cx + B * cx * cy + C * cy * cy - 1;
    // Gives the point at ellipse parameter t: it is placed on the unturned axes, then rotated and
    // shifted to the centre. With unequal semi-axes t is not the polar angle of the point.
    auto at = [&](double t, double p[3]) {
        double X = k1 * std::cos(t), Y = k2 * std::sin(t);
        p[0] = cx + c * X - s * Y;
        p[1] = cy + s * X + c * Y;
        p[2] = 0;
    };
    at(0.5, g.start_point);
    at(2.0, g.end_point);
    QF_CURVE_conic_t out;
    unsigned char sense = 0;
    ASSERT_EQ(QF_CURVE_convert_conic_to_std(&g, &out, &sense), 0);
    EXPECT_EQ(out.conic_type, QF_CONIC_ELLIPSE);
    EXPECT_NEAR(out.k1, k1, 1e-9);
    EXPECT_NEAR(out.k2, k2, 1e-9);
    EXPECT_NEAR(out.center[0], cx, 1e-9);
    EXPECT_NEAR(out.center[1], cy, 1e-9);
    // An ellipse turned by half a turn is the same ellipse, so the angle is compared modulo pi.
    // For the same reason the parameters are checked by their difference, 2.0 - 0.5 = 1.5, which a
    // shift of both by pi leaves alone.
    EXPECT_NEAR(std::remainder(out.rotation_angle - th, M_PI), 0, 1e-9);
    EXPECT_NEAR(out.end_param - out.start_param, 1.5, 1e-9);
    // A degenerate conic (no real points) is refused.
    QF_CURVE_genconic_t none{};
    // These coefficients say x^2 + y^2 + 1 = 0.
    none.coefficients[0] = 1;
    none.coefficients[2] = 1;
    none.coefficients[5] = 1;
    EXPECT_EQ(QF_CURVE_convert_conic_to_std(&none, &out, &sense), QF_ERR_BAD_CURVE);
}

TEST_F(ObjectRules, ArcThroughThreePointsAndUniformScaling)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("t").c_str(), QF_PART_METRIC, &part), 0);
    // The points lie on the unit circle at height 5, and the middle one fixes the side: going from
    // (1, 0) through (0, 1) to (-1, 0) is half a turn, hence the span of pi.
    double p1[3] = {1, 0, 5}, p2[3] = {0, 1, 5}, p3[3] = {-1, 0, 5};
    int code = 1;
    tag_t arc = 0;
    qf5063_(&code, p1, p2, p3, &arc);
    ASSERT_NE(arc, 0);
    QF_CURVE_arc_t a;
    ASSERT_EQ(QF_CURVE_ask_arc_data(arc, &a), 0);
    EXPECT_NEAR(a.radius, 1, 1e-12);
    EXPECT_NEAR(a.end_angle - a.start_angle, M_PI, 1e-12);
    double m[9];
    ASSERT_EQ(QF_CSYS_ask_matrix_values(a.matrix_tag, m), 0);
    double centre[3];
    // The centre is stored in the axes of the arc's matrix, so it has to be multiplied by that
    // matrix before it can be compared with absolute coordinates.
    QF_MTX3_vec_multiply(a.arc_center, m, centre);
    EXPECT_NEAR(centre[0], 0, 1e-12);
    EXPECT_NEAR(centre[2], 5, 1e-12);
    double collinear[3] = {2, 0, 5};
    // The routine has no return code to test; failure shows as a tag of 0, and the start value 7
    // proves that it was written.
    tag_t none = 7;
    qf5063_(&code, p1, collinear, p3, &none);
    EXPECT_EQ(none, 0);

    // Scaling by 2 about the origin doubles the radius and moves the centre.
    double origin[3] = {0, 0, 0}, factor = 2, tf[12];
    int st = 1, one = 1, zero = 0, mode = 2, n = 0;
    qf5944_(&one, &factor, origin, tf, &st);
    ASSERT_EQ(st, 0);
    tag_t pt = make_point(1, 2, 3);
    tag_t objs[2] = {arc, pt};
    int two = 2;
    // Both objects are changed in place: their old tags give the new data below. The height of the
    // centre goes from 5 to 10 and the point's y from 2 to 4.
    qf5947_(tf, objs, &two, &one, &zero, &mode, nullptr, &n, &st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(QF_CURVE_ask_arc_data(arc, &a), 0);
    EXPECT_NEAR(a.radius, 2, 1e-12);
    ASSERT_EQ(QF_CSYS_ask_matrix_values(a.matrix_tag, m), 0);
    QF_MTX3_vec_multiply(a.arc_center, m, centre);
    EXPECT_NEAR(centre[2], 10, 1e-12);
    double q[3];
    ASSERT_EQ(QF_CURVE_ask_point_data(pt, q), 0);
    EXPECT_DOUBLE_EQ(q[1], 4);
}

TEST_F(ObjectRules, MovesByRowsOfAxisImagesAndOriginTakeBodiesAlong)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("t").c_str(), QF_PART_METRIC, &part), 0);
    const double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    // Row i is (X[i], Y[i], Z[i], origin[i]): a quarter turn about z, then a shift of (10, 0, 5).
    const double turn[12] = {0, -1, 0, 10, 1, 0, 0, 0, 0, 0, 1, 5};
    const double mirror[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0};
    // The image of the y axis is (1, 1, 0), neither perpendicular to that of x nor of the same
    // length, so this is no rigid move or uniform scaling.
    const double shear[12] = {1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    double a[3] = {1, 0, 0}, b[3] = {2, 0, 0};
    QF_CURVE_line_t l{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
    tag_t line = 0, body = 0;
    ASSERT_EQ(QF_CURVE_create_line(&l, &line), 0);
    ASSERT_EQ(QF_MODL_create_cyl1(0, origin, "10", "4", up, &body), 0);
    // The kernel measures in metres, so the volume is scaled by 1e9 to cubic millimetres and the
    // centroid by 1e3. The kernel tag is asked for on every call, so the figures are those of the
    // body the object holds at that moment.
    auto props = [&](double c[3]) {
        double v = 0, area = 0;
        VKX_body_mass_props(QF_KV_ask_kv_tag_of_object(body), &v, &area, c);
        return v * 1e9;
    };
    int one = 1, zero = 0, mode = 2, n = 0, st = 1;
    tag_t objs[2] = {line, body};
    int two = 2;
    qf5947_(turn, objs, &two, &one, &zero, &mode, nullptr, &n, &st);
    ASSERT_EQ(st, 0);
    ASSERT_EQ(QF_CURVE_ask_line_data(line, &l), 0);
    // By the rows of turn, (1, 0, 0) goes to x = 0 + 10, y = 1, z = 5, and the end (2, 0, 0) goes
    // to (10, 2, 5).
    EXPECT_NEAR(l.start_point[0], 10, 1e-12);
    EXPECT_NEAR(l.start_point[1], 1, 1e-12);
    EXPECT_NEAR(l.end_point[1], 2, 1e-12);
    EXPECT_NEAR(l.end_point[2], 5, 1e-12);
    double c[3];
    // Height 10 and diameter 4 give pi * 2^2 * 10 = 40 pi; the tolerance is relative to that
    // value.
    EXPECT_NEAR(props(c), 40 * M_PI, 1e-9 * 40 * M_PI);
    EXPECT_NEAR(c[0] * 1e3, 10, 1e-9); // the centroid (0, 0, 5) mm turns on the axis and moves
    EXPECT_NEAR(c[2] * 1e3, 10, 1e-9);
    // A mirror leaves a solid of the same volume on the other side.
    qf5947_(mirror, &body, &one, &one, &zero, &mode, nullptr, &n, &st);
    ASSERT_EQ(st, 0);
    EXPECT_NEAR(props(c), 40 * M_PI, 1e-9 * 40 * M_PI);
    EXPECT_NEAR(c[2] * 1e3, -10, 1e-9);
    // A shear is refused and moves nothing.
    qf5947_(shear, objs, &two, &one, &zero, &mode, nullptr, &n, &st);
    EXPECT_EQ(st, QF_ERR_NOT_SUPPORTED);
    ASSERT_EQ(QF_CURVE_ask_line_data(line, &l), 0);
    // Had the shear been applied, the start point (10, 1, 5) would have moved to x = 10 + 1 = 11.
    EXPECT_NEAR(l.start_point[0], 10, 1e-12);
}

TEST(LegacyTimes, DateAndTimeTextsRoundTrip)
{
    int v[2];
    ASSERT_EQ(uc4583("26-Dec-2026", "10:15:30", v), 0);
    // Format 1 writes a two-digit year, so the date takes 9 characters and the time 8, plus the
    // terminator in both buffers.
    char d[10], t[9];
    ASSERT_EQ(uc4582(v, 1, d, t), 0);
    EXPECT_STREQ(d, "26-Dec-26");
    EXPECT_STREQ(t, "10:15:30");
    // The ISO form of the date and a time without seconds are read as well, and the start of 1970
    // gives zero in both numbers.
    ASSERT_EQ(uc4583("1970-01-01", "00:00", v), 0);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);
    for (const char *bad : {"31-Feb-2026", "2026-13-01", "yesterday", ""})
        EXPECT_EQ(uc4583(bad, "00:00", v), 1) << bad;
    // The date is good here, so the hour 24 alone causes the refusal.
    EXPECT_EQ(uc4583("01-Jan-2026", "24:00", v), 1);
}
