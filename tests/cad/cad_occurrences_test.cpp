// Object occurrences of components, and the colour table object every part holds.
#include <vector>

#include "cad_fixture.h"

using Occurrences = CadTest;

namespace {

// Collects the object occurrences in the order the cycle gives them, so that two calls can be
// compared element by element. The cycle begins with 0 and ends when 0 comes back; a component
// that shows nothing gives an empty vector.
std::vector<tag_t> shown_by(tag_t occ)
{
    std::vector<tag_t> out;
    for (tag_t t = QF_ASSEM_cycle_ents_in_part_occ(occ, 0); t;
         t = QF_ASSEM_cycle_ents_in_part_occ(occ, t))
        out.push_back(t);
    return out;
}

// Counts by letting the routine overwrite t with the next object of the type, starting from 0. The
// loop stops at a tag of 0 and also at an error code, so a failing call cannot make it run on.
int objects_of_type(tag_t part, int type)
{
    int n = 0;
    for (tag_t t = 0; QF_OBJ_cycle_objs_in_part(part, type, &t) == 0 && t;) ++n;
    return n;
}

} // namespace

TEST_F(Occurrences, EachComponentShowsTheChildsObjectsThroughOccurrencesOfItsOwn)
{
    tag_t child = 0;
    ASSERT_EQ(QF_PART_new(path("child").c_str(), QF_PART_METRIC, &child), 0);
    // The child stays loaded throughout this test, so these tags can be compared directly with the
    // prototypes that the occurrences report.
    tag_t a = make_point(1, 0, 0), b = make_point(2, 0, 0);
    ASSERT_EQ(QF_OBJ_set_name(b, "B"), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    tag_t top = 0;
    ASSERT_EQ(QF_PART_new(path("top").c_str(), QF_PART_METRIC, &top), 0);
    const double o[3] = {0, 0, 0}, xy[6] = {1, 0, 0, 0, 1, 0};
    tag_t i1 = 0, i2 = 0;
    // Both components place the same child with the same origin and axes. Whatever differs between
    // their occurrences therefore comes from the instance, not from the placing.
    ASSERT_EQ(QF_ASSEM_add_part_to_assembly(top, path("child").c_str(), "", "C1", o, xy, -1, &i1,
                                            nullptr),
              0);
    ASSERT_EQ(QF_ASSEM_add_part_to_assembly(top, path("child").c_str(), "", "C2", o, xy, -1, &i2,
                                            nullptr),
              0);
    tag_t occ1 = 0, occ2 = 0;
    ASSERT_EQ(QF_ASSEM_ask_part_occ_of_inst(0, i1, &occ1), 0);
    ASSERT_EQ(QF_ASSEM_ask_part_occ_of_inst(0, i2, &occ2), 0);
    std::vector<tag_t> s1 = shown_by(occ1), s2 = shown_by(occ2);
    ASSERT_EQ(s1.size(), 2u); // the points; the child's fixtures are not shown
    ASSERT_EQ(s2.size(), 2u);
    EXPECT_EQ(QF_ASSEM_count_ents_in_part_occ(occ1), 2);
    for (size_t k = 0; k < 2; ++k) {
        // The occurrences come in the order in which the child's points were made: index 0 belongs
        // to a, index 1 to b.
        const tag_t prototype = k == 0 ? a : b;
        EXPECT_TRUE(QF_ASSEM_is_occurrence(s1[k]));
        EXPECT_NE(s1[k], prototype);
        EXPECT_NE(s1[k], s2[k]);
        EXPECT_EQ(QF_ASSEM_ask_prototype_of_occ(s1[k]), prototype);
        EXPECT_EQ(QF_ASSEM_ask_prototype_of_occ(s2[k]), prototype);
        // Asked about an object occurrence, this routine gives the instance of the component that
        // shows it, which tells apart two occurrences of one prototype.
        EXPECT_EQ(QF_ASSEM_ask_inst_of_part_occ(s1[k]), i1);
        EXPECT_EQ(QF_ASSEM_ask_inst_of_part_occ(s2[k]), i2);
        int type = 0, subtype = 0;
        ASSERT_EQ(QF_OBJ_ask_type_and_subtype(s1[k], &type, &subtype), 0);
        EXPECT_EQ(type, QF_point_type);
        EXPECT_EQ(QF_OBJ_ask_status(s1[k]), QF_OBJ_ALIVE);
    }
    EXPECT_EQ(shown_by(occ1), s1); // the same tags every time
    char name[QF_MAX_NAME_LEN + 1];
    // The name was given to b in the child and never to the occurrence, so it must come through
    // from the prototype.
    ASSERT_EQ(QF_OBJ_ask_name(s2[1], name), 0);
    EXPECT_STREQ(name, "B");
    EXPECT_FALSE(QF_ASSEM_is_occurrence(a));
    // An occurrence is not deleted in place of its prototype.
    EXPECT_EQ(QF_OBJ_delete_object(s1[0]), QF_ERR_WRONG_TYPE);
    EXPECT_EQ(QF_OBJ_ask_status(a), QF_OBJ_ALIVE);
    // Once the prototype is gone its occurrences have none.
    ASSERT_EQ(QF_OBJ_delete_object(a), 0);
    EXPECT_EQ(QF_ASSEM_ask_prototype_of_occ(s1[0]), 0);
    EXPECT_EQ(shown_by(occ1).size(), 1u);
}

TEST_F(Occurrences, AComponentOfANamedReferenceSetShowsItsMembersOnly)
{
    tag_t child = 0;
    ASSERT_EQ(QF_PART_new(path("child").c_str(), QF_PART_METRIC, &child), 0);
    tag_t in = make_point(1, 0, 0);
    // This point is left out of the reference set. Its tag is not needed, since the test checks
    // that a single object is shown and that its prototype is the other point.
    make_point(2, 0, 0);
    const double o[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t refset = 0;
    ASSERT_EQ(QF_ASSEM_create_ref_set("BODY", o, m, &in, 1, &refset), 0);
    ASSERT_EQ(QF_PART_save(), 0);
    tag_t top = 0;
    ASSERT_EQ(QF_PART_new(path("top").c_str(), QF_PART_METRIC, &top), 0);
    const double xy[6] = {1, 0, 0, 0, 1, 0};
    tag_t inst = 0, occ = 0;
    // Naming "BODY" limits what is shown; the test above passes an empty name and gets both of the
    // child's points.
    ASSERT_EQ(QF_ASSEM_add_part_to_assembly(top, path("child").c_str(), "BODY", "C", o, xy, -1,
                                            &inst, nullptr),
              0);
    ASSERT_EQ(QF_ASSEM_ask_part_occ_of_inst(0, inst, &occ), 0);
    std::vector<tag_t> shown = shown_by(occ);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(QF_ASSEM_ask_prototype_of_occ(shown[0]), in);
}

TEST_F(Occurrences, EveryPartHoldsOneColourTableThatImportsDoNotCopy)
{
    tag_t part = 0;
    ASSERT_EQ(QF_PART_new(path("colours").c_str(), QF_PART_METRIC, &part), 0);
    EXPECT_EQ(objects_of_type(part, 28), 1);
    tag_t table = 0;
    ASSERT_EQ(QF_OBJ_cycle_objs_in_part(part, 28, &table), 0);
    // The table is refused deletion like the part attribute object, which keeps the count at one.
    EXPECT_EQ(QF_OBJ_delete_object(table), QF_ERR_WRONG_TYPE);
    ASSERT_EQ(QF_PART_save(), 0);
    ASSERT_EQ(QF_PART_close_all(), 0);
    ASSERT_EQ(QF_PART_open(path("colours").c_str(), &part, nullptr), 0);
    // Loading must neither lose the saved table nor add a second one beside it.
    EXPECT_EQ(objects_of_type(part, 28), 1);

    tag_t other = 0, group = 0;
    ASSERT_EQ(QF_PART_new(path("other").c_str(), QF_PART_METRIC, &other), 0);
    const double rot[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, org[3] = {0, 0, 0};
    QF_PART_import_modes_t modes{1, 1, 0, 2, 1, 0, 0};
    ASSERT_EQ(QF_PART_import(path("colours").c_str(), &modes, rot, org, 1.0, &group), 0);
    // The new part already had its own table, so a copied one would make the count 2.
    EXPECT_EQ(objects_of_type(other, 28), 1);
}
