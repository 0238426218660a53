// Bodies read as their faces and edges: the collection record 2532, the grouped solid 150,
// solid edges as records 703, and groups that hold a body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cadapi/qf_legacy.h"
#include "reader_support.h"
#include "records.h"
#include "wfi.h"
#include "wfi_types.h"
#include "zqi_entity.h"
#include "zqi_masks.h"
#include "zqi_readers.h"
#include "zqi_structure.h"
#include "zqi_switches.h"

using namespace readertest;
using namespace structtest;

namespace {

// Reads the faces and edges of one cylinder through the solid and group readers and compares the
// records with those looked up by tag. The fixture makes the body, parts_of asks the modeller for
// its face or edge tags, and records_made turns the tags into records in the same order. A lookup
// finds a record only once a reader has run, so the tests read first and build the expected list
// afterwards. The masks, the face and edge switches and the promoted mark are global state that
// the tests set for themselves.
class SolidForms : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        zqi_mask_const();
        double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
        // The edges of a cylinder are circles, which is why the edge test can expect an arc as the
        // curve.
        ASSERT_EQ(QF_MODL_create_cyl1(0, origin, "10", "4", up, &body), 0);
    }

    // The asking function is a parameter, so faces and edges share one loop. The order of the
    // modeller's list is kept, and the member comparisons depend on it.
    std::vector<tag_t> parts_of(int (*ask)(tag_t, QF_list_p_t *))
    {
        std::vector<tag_t> out;
        QF_list_p_t list = nullptr;
        EXPECT_EQ(ask(body, &list), 0);
        int n = 0;
        QF_MODL_ask_list_count(list, &n);
        for (int i = 0; i < n; ++i) {
            tag_t t = 0;
            QF_MODL_ask_list_item(list, i, &t);
            out.push_back(t);
        }
        // The tags are copied by now, so the list can be freed.
        QF_MODL_delete_list(&list);
        return out;
    }

    // The records made for the objects, in order, leaving out objects that gave none.
    static std::vector<WFI_ENTITY *> records_made(const std::vector<tag_t> &objects)
    {
        std::vector<WFI_ENTITY *> out;
        for (tag_t t : objects) {
            // Cleared for every object, so a failed lookup cannot repeat the record found before
            // it.
            WFI_ENTITY *e = nullptr;
            check_entity_processed(t, &e);
            if (e) out.push_back(e);
        }
        return out;
    }

    int objects_in_work_part()
    {
        int n = 0;
        tag_t work = QF_ASSEM_ask_work_part();
        // Tag 0 both starts the cycle and ends it.
        for (tag_t t = QF_OBJ_cycle_all(work, 0); t; t = QF_OBJ_cycle_all(work, t)) ++n;
        return n;
    }

    tag_t body = 0;
};

int status_of(WFI_ENTITY *e)
{
    int s = -1;
    wfi240(e, &s);
    return s;
}

// The descriptor number is a template argument of wfi_element and must be a constant, so the
// run-time id picks between two instantiations. An id other than 129 reads element 130, and an
// element that cannot be read gives an empty list.
std::vector<WFI_ENTITY *> list_items(WFI_ENTITY *e, int id)
{
    std::vector<WFI_ENTITY *> out;
    WFI_LIST_REF *ref = nullptr;
    if (id == 129 ? wfi_element<129>(e, 1, &ref) : wfi_element<130>(e, 1, &ref)) return out;
    int n = 0;
    wfi810(ref->list, &n);
    for (int i = 1; i <= n; ++i) {
        WFI_VALUE v = 0;
        wfi813(ref->list, i, &v);
        // The list stores plain values; here each one is a record pointer and is cast back.
        out.push_back(reinterpret_cast<WFI_ENTITY *>(v));
    }
    return out;
}

} // namespace

TEST_F(SolidForms, ASolidEdgeIsReadAsACurveThatTheEdgeRecordPointsTo)
{
    // at(0) throws if the body gave no edges, so the test fails instead of going on with a bad
    // tag.
    tag_t edge = parts_of(QF_MODL_ask_body_edges).at(0);
    int before = objects_in_work_part();
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(zqi0703(edge, 1, &e), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(type_of(e), WFI_TYPE_SOLID_EDGE);
    EXPECT_EQ(part_of(e), 1);
    int tag = 0;
    wfi250(e, &tag);
    // The record carries the tag of the edge itself, not that of the curve made to read it.
    EXPECT_EQ(tag, edge);
    WFI_LOOP_SEGMENT *s = nullptr;
    ASSERT_EQ(wfi_element<46>(e, 1, &s), 0);
    ASSERT_NE(s->curve, nullptr);
    EXPECT_EQ(type_of(s->curve), WFI_TYPE_CAD_ARC);
    EXPECT_EQ(status_of(s->curve), WFI_STATUS_USED_BY_OTHERS);
    // Start 0 and end 1 mean that the edge uses the whole of its curve.
    EXPECT_EQ(s->start, 0.0);
    EXPECT_EQ(s->end, 1.0);
    // The curve made for the reading does not stay in the part.
    EXPECT_EQ(objects_in_work_part(), before);
}

TEST_F(SolidForms, ACollectionListsTheFaceAndEdgeRecordsAndLeavesTheSwitchesAsTheyWere)
{
    std::vector<tag_t> faces = parts_of(QF_MODL_ask_body_faces);
    std::vector<tag_t> edges = parts_of(QF_MODL_ask_body_edges);
    // The same body is read with the face switch off and then on, to show that either setting
    // survives the call.
    for (bool faces_on : {false, true}) {
        SCOPED_TRACE(faces_on);
        // Starting the hash afresh keeps the records of the first pass from being found in the
        // second.
        free_hash_server();
        initialize_hash_server();
        faces_on ? enableFaces() : disableFaces();
        enableEdges();
        WFI_ENTITY *e = nullptr;
        ASSERT_EQ(create_simple_solid(body, 1, &e), 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(part_of(e), 1);
        EXPECT_EQ(faces_enabled(), faces_on ? 1 : 0);
        EXPECT_EQ(edges_enabled(), 1);
        std::vector<WFI_ENTITY *> face_records = list_items(e, 129);
        std::vector<WFI_ENTITY *> edge_records = list_items(e, 130);
        EXPECT_EQ(face_records, records_made(faces));
        // records_made drops edges without a record, so the comparison below would still pass if
        // an edge were missing on both sides. The count rules that out.
        EXPECT_EQ(edge_records.size(), edges.size());
        EXPECT_EQ(edge_records, records_made(edges));
        for (WFI_ENTITY *r : edge_records) EXPECT_EQ(status_of(r), WFI_STATUS_MEMBER);
        WFI_SOLID_INFO *info = nullptr;
        ASSERT_EQ(wfi_element<128>(e, 1, &info), 0);
        EXPECT_EQ(info->cad_tag, body);
        EXPECT_EQ(info->body_tag, es7010_(&body));
        // The equality above would also hold if both sides were 0.
        EXPECT_NE(info->body_tag, 0);
        EXPECT_EQ(info->faces, (int)face_records.size());
        EXPECT_EQ(info->edges, (int)edges.size());
    }
}

TEST_F(SolidForms, AGroupedSolidIsNamedByTheRunsCountAndHoldsFacesThenEdges)
{
    enableEdges();
    WFI_ENTITY *first = nullptr, *second = nullptr;
    ASSERT_EQ(group_solid(body, 1, &first), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(record_name(first), "GROUPED_SOLID_1");
    int tag = 0;
    wfi250(first, &tag);
    EXPECT_EQ(tag, body);
    std::vector<WFI_ENTITY *> expected = records_made(parts_of(QF_MODL_ask_body_faces));
    std::vector<WFI_ENTITY *> edges = records_made(parts_of(QF_MODL_ask_body_edges));
    // Without this check the member comparison could pass with the edges missing altogether.
    ASSERT_FALSE(edges.empty());
    expected.insert(expected.end(), edges.begin(), edges.end());
    EXPECT_EQ(members_of(first), expected);
    EXPECT_EQ(status_of(first), WFI_STATUS_ALONE);
    for (WFI_ENTITY *m : members_of(first)) EXPECT_EQ(status_of(m), WFI_STATUS_MEMBER);
    // Grouping the same body again takes the next number, so the count follows the calls and not
    // the bodies.
    ASSERT_EQ(group_solid(body, 1, &second), 0);
    EXPECT_EQ(record_name(second), "GROUPED_SOLID_2");
}

TEST_F(SolidForms, AGroupedSolidWithoutReadableMembersStaysOut)
{
    enableEdges();
    // With both subtypes out of the mask neither faces nor edges give a record, and the group
    // would be empty. That is no failure: the call returns 0 and leaves the record null.
    zqi_mask_remove(70, 2);
    zqi_mask_remove(70, 3);
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(group_solid(body, 1, &e), 0);
    EXPECT_EQ(e, nullptr);
    EXPECT_TRUE(records_of(1, WFI_TYPE_GROUP).empty());
}

TEST_F(SolidForms, APromotedSolidReadWithAComponentPartIsUsedOnlyThroughIt)
{
    enableEdges();
    processing_component_part();
    group_promoted_solid();
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(group_solid(body, 1, &e), 0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(status_of(e), WFI_STATUS_USED_BY_OTHERS);
    for (WFI_ENTITY *m : members_of(e)) EXPECT_EQ(status_of(m), WFI_STATUS_USED_BY_OTHERS);
    EXPECT_EQ(zqi_take_promoted_mark(), 0); // the mark was used

    // In the root part the mark is kept and the members stand as members.
    processing_root_part();
    // The reading above used up the mark, so it is set again for the root part.
    group_promoted_solid();
    free_hash_server();
    initialize_hash_server();
    ASSERT_EQ(group_solid(body, 1, &e), 0);
    EXPECT_EQ(status_of(e), WFI_STATUS_ALONE);
    // The mark is asked for in component mode again; a result of 1 shows that the reading in the
    // root part did not use it up.
    processing_component_part();
    EXPECT_EQ(zqi_take_promoted_mark(), 1);
}

TEST_F(SolidForms, AGroupOfABodyAloneAlsoHoldsItsEdgesAndFaces)
{
    enable_solids_to_brep();
    enableEdges();
    tag_t group = 0;
    ASSERT_EQ(QF_GROUP_create_group(&body, 1, &group), 0);
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(zqi0150(group, 1, &e), 0);
    ASSERT_NE(e, nullptr);
    std::vector<WFI_ENTITY *> members = members_of(e);
    WFI_ENTITY *body_record = nullptr;
    check_entity_processed(body, &body_record);
    ASSERT_NE(body_record, nullptr);
    // The order is body, edges, faces, whereas group_solid puts the faces before the edges.
    std::vector<WFI_ENTITY *> expected = {body_record};
    for (WFI_ENTITY *r : records_made(parts_of(QF_MODL_ask_body_edges))) expected.push_back(r);
    for (WFI_ENTITY *r : records_made(parts_of(QF_MODL_ask_body_faces))) expected.push_back(r);
    EXPECT_EQ(members, expected);
    // If no edge or face had a record, both lists would hold the body alone and still be equal.
    EXPECT_GT(members.size(), 1u);
}

TEST_F(SolidForms, AGroupOfABodyAndOneOfItsEdgesHoldsJustThose)
{
    enable_solids_to_brep();
    enableEdges();
    tag_t edge = parts_of(QF_MODL_ask_body_edges).at(0);
    tag_t members[2] = {body, edge}, group = 0;
    ASSERT_EQ(QF_GROUP_create_group(members, 2, &group), 0);
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(zqi0150(group, 1, &e), 0);
    ASSERT_NE(e, nullptr);
    WFI_ENTITY *b = nullptr, *d = nullptr;
    check_entity_processed(body, &b);
    check_entity_processed(edge, &d);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(d, nullptr);
    // A second member in the group is enough to stop the expansion: the other edges and the faces
    // stay out.
    EXPECT_EQ(members_of(e), (std::vector<WFI_ENTITY *>{b, d}));
}
