// Entity reading: the dispatch to the readers, the bookkeeping of every record, the attributes
// copied onto it and the tag table.
#include <gtest/gtest.h>

#include "fake_readers.h"
#include "reader_support.h"
#include "wfi_types.h"
#include "zqi_entity.h"
#include "zqi_road.h"

using namespace readertest;

namespace {

// The fake readers' counter and flag, the tag table and the read counts outlive a single test.
// Each test starts them afresh, because the tests below compare exact counts.
class Entity : public ReaderTest {
protected:
    void SetUp() override
    {
        ReaderTest::SetUp();
        fake_reader_calls = 0;
        fake_readers_fail = false;
        // Without a new tag table, a tag left from an earlier test could be taken for an object
        // already read, and its reader would not be called.
        initialize_hash_server();
        zqi_reset_read_counts();
    }
    void TearDown() override
    {
        // Clears the flag here as well, so that a test which stops early does not leave the
        // readers refusing.
        fake_readers_fail = false;
        ReaderTest::TearDown();
    }
};

int type_of(WFI_ENTITY *e)
{
    int type = 0;
    wfi230(e, &type);
    return type;
}

int part_of(WFI_ENTITY *e)
{
    int part = -1;
    wfi235(e, &part);
    return part;
}

// Reports a failure without ending the test, so several attributes can be set in a row.
void assign(tag_t object, QF_ATTR_value_t value) { EXPECT_EQ(QF_ATTR_assign(object, value), 0); }

} // namespace

TEST_F(Entity, AReadObjectCarriesSourceDisplayNameAndAttributes)
{
    tag_t p = point(1, 2, 3);
    ASSERT_EQ(QF_OBJ_set_name(p, "CORNER"), 0);
    ASSERT_EQ(QF_OBJ_set_layer(p, 12), 0);
    ASSERT_EQ(QF_OBJ_set_color(p, 40), 0);
    ASSERT_EQ(QF_OBJ_set_blank_status(p, 1), 0);
    ASSERT_EQ(QF_OBJ_set_line_width(p, 2), 0);
    ASSERT_EQ(QF_OBJ_set_font(p, 3), 0);
    QF_ATTR_value_t v{};
    v.type = QF_ATTR_integer, v.title = "COUNT", v.value.integer = 4;
    assign(p, v);
    // Each attribute starts from a cleared value, so nothing of the one before is carried along.
    v = QF_ATTR_value_t{};
    v.type = QF_ATTR_real, v.title = "MASS", v.value.real = 2.5;
    assign(p, v);
    v = QF_ATTR_value_t{};
    v.type = QF_ATTR_null, v.title = "FLAG";
    assign(p, v);
    v = QF_ATTR_value_t{};
    v.type = QF_ATTR_string, v.title = "MAT", v.value.string = "STEEL";
    assign(p, v);
    v = QF_ATTR_value_t{};
    v.type = QF_ATTR_time, v.title = "WHEN", v.value.time[0] = 20000, v.value.time[1] = 3600;
    assign(p, v);

    WFI_ENTITY *record = nullptr;
    // The fake reader only makes the record, sets its tag word and moves it to the part.
    // Everything else checked below, the source, display word, name and attributes, is added
    // around it by the reading road.
    ASSERT_EQ(im2000(p, WFI_PART_EXPORT, &record), 0);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(type_of(record), 20);
    EXPECT_EQ(part_of(record), WFI_PART_EXPORT);

    void *info = nullptr;
    ASSERT_EQ(wfi265(record, &info), 0);
    WFI_SOURCE_INFO *source = static_cast<WFI_SOURCE_INFO *>(info);
    ASSERT_NE(nullptr, source);
    EXPECT_EQ((int)p, source->id);
    EXPECT_EQ(source->type, 2);
    EXPECT_EQ(source->subtype, 0);

    int selector = -1, other = -1, word = 0;
    ASSERT_EQ(wfi245(record, &selector, &other, &word), 0);
    EXPECT_EQ(selector, 0);
    // The packed word holds all five display values set above. Each has a different number, apart
    // from the blank flag, so swapped fields would show.
    WFI_DISPLAY_WORD d = wfi_unpack_display(word);
    EXPECT_EQ(d.layer, 12);
    EXPECT_EQ(d.colour, 40);
    EXPECT_EQ(d.width, 2);
    EXPECT_EQ(d.font, 3);
    EXPECT_EQ(d.blanked, 1);

    EXPECT_EQ(record_name(record), "CORNER");
    // Each kind of attribute has its own element type, 230 to 234, and so starts again at index 1
    // whatever the order of assignment.
    WFI_INT_ATTRIBUTE *i = nullptr;
    ASSERT_EQ(wfi_element<230>(record, 1, &i), 0);
    EXPECT_STREQ("COUNT", i->title);
    EXPECT_EQ(i->value, 4);
    WFI_REAL_ATTRIBUTE *r = nullptr;
    ASSERT_EQ(wfi_element<231>(record, 1, &r), 0);
    EXPECT_DOUBLE_EQ(2.5, r->value);
    WFI_TIME_ATTRIBUTE *t = nullptr;
    ASSERT_EQ(wfi_element<232>(record, 1, &t), 0);
    EXPECT_STREQ("WHEN", t->title);
    EXPECT_EQ(t->time[0], 20000);
    // The date is checked only for being filled in; the two raw time numbers carry the exact
    // value.
    EXPECT_STRNE("", t->date);
    WFI_NULL_ATTRIBUTE *n = nullptr;
    ASSERT_EQ(wfi_element<233>(record, 1, &n), 0);
    EXPECT_STREQ("FLAG", n->title);
    WFI_TEXT_ATTRIBUTE *s = nullptr;
    ASSERT_EQ(wfi_element<234>(record, 1, &s), 0);
    EXPECT_STREQ("MAT", s->title);
    EXPECT_STREQ("STEEL", s->value);

    // Read counts are kept by CAD type, here 2 for a point, and not by the record type 20.
    EXPECT_EQ(zqi_ask_read_count(2), 1);
}

TEST_F(Entity, LayersAboveTheLastCountAsTheLast)
{
    tag_t p = point(0, 0, 0);
    WFI_ENTITY *e = nullptr;
    ASSERT_EQ(wfi200(20, &e), 0);
    ASSERT_EQ(QF_OBJ_set_layer(p, 256), 0);
    ASSERT_EQ(im3000(p, e), 0);
    int selector, other, word;
    wfi245(e, &selector, &other, &word);
    // The layer takes the low byte of the display word. Layer 256 would not fit and would leave
    // 256 & 0xff = 0, so it is held at 255.
    EXPECT_EQ(word & 0xff, 255);
}

TEST_F(Entity, TheSameTagReachedTwiceYieldsOneRecord)
{
    tag_t p = point(0, 0, 0);
    WFI_ENTITY *first = nullptr, *second = nullptr;
    ASSERT_EQ(im2000(p, WFI_PART_EXPORT, &first), 0);
    // The second read must be answered from the tag table. The same pointer, one reader call and
    // one record of type 20 in the part together show that nothing was built twice.
    ASSERT_EQ(im2000(p, WFI_PART_EXPORT, &second), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(fake_reader_calls, 1);
    EXPECT_EQ(zqi_ask_read_count(2), 1);
    int count = 0;
    wfi140(WFI_PART_EXPORT, 20, &count);
    EXPECT_EQ(count, 1);
}

TEST_F(Entity, AnObjectWithAMatrixLinksTheMatrixRecordOnce)
{
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t matrix = 0;
    ASSERT_EQ(QF_CSYS_create_matrix(m, &matrix), 0);
    QF_CURVE_arc_t arc{};
    // Both arcs share this matrix tag. The first arc read brings in the matrix record, and the
    // second must link to that same record.
    arc.matrix_tag = matrix;
    arc.start_angle = 0;
    arc.end_angle = 3;
    arc.radius = 2;
    tag_t a = 0, b = 0;
    ASSERT_EQ(QF_CURVE_create_arc(&arc, &a), 0);
    ASSERT_EQ(QF_CURVE_create_arc(&arc, &b), 0);
    WFI_ENTITY *ra = nullptr, *rb = nullptr;
    ASSERT_EQ(im2000(a, WFI_PART_EXPORT, &ra), 0);
    ASSERT_EQ(im2000(b, WFI_PART_EXPORT, &rb), 0);
    WFI_ENTITY_REF *la = nullptr, *lb = nullptr;
    ASSERT_EQ(wfi_element<102>(ra, 1, &la), 0);
    ASSERT_EQ(wfi_element<102>(rb, 1, &lb), 0);
    ASSERT_NE(nullptr, la->entity);
    EXPECT_EQ(la->entity, lb->entity);
    EXPECT_EQ(type_of(la->entity), 550);
    // The matrix is reached from two arcs but counted once, because the second visit finds it in
    // the tag table.
    EXPECT_EQ(zqi_ask_read_count(55), 1);
}

TEST_F(Entity, ObjectsWithoutAReaderOrWhoseReaderFailsAreCountedNotRead)
{
    tag_t p = point(0, 0, 0);
    const double a[3] = {0, 0, 0}, b[3] = {0, 0, 1};
    tag_t axis = 0;
    ASSERT_EQ(QF_MODL_create_fixed_daxis(a, b, &axis), 0);
    // A type of -1 marks the row whose object has no CAD type to count under. The status 7 is the
    // fake reader's own and must come through unchanged.
    struct Row {
        const char *what;
        tag_t object;
        bool fail;
        int type;
        int result;
    } rows[] = {
        {"no reader in the build", axis, false, QF_datum_axis_type, ZQI_NO_READER},
        {"reader fails", p, true, 2, 7},
        {"null tag", 0, false, -1, ZQI_NULL_TAG},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Set from the row on every pass, so the refusal of one row does not last into the next.
        fake_readers_fail = row.fail;
        WFI_ENTITY *record = nullptr;
        EXPECT_EQ(row.result, CreateWFEnt(row.object, WFI_PART_EXPORT, &record));
        EXPECT_EQ(record, nullptr);
        if (row.type >= 0) {
            EXPECT_EQ(zqi_ask_not_read_count(row.type), 1);
            EXPECT_EQ(zqi_ask_read_count(row.type), 0);
        }
    }
    zqi_report_read_counts("x.prt");
    // Both failing objects appear in the report under their own type, each counted once.
    EXPECT_EQ(seen("1 objects of CAD type 196 ("), 1);
    EXPECT_EQ(seen("1 objects of CAD type 2 (Points) were not read"), 1);
}

// A link from an occurrence to its prototype can be made only when both records are known. The
// table must therefore complete it when the second of the two arrives, whichever that is.
TEST_F(Entity, AnOccurrenceGetsItsPrototypeLinkWhicheverIsReadFirst)
{
    // The tag table's part: occurrence tags whose prototypes are the child parts.
    for (bool occurrence_first : {true, false}) {
        SCOPED_TRACE(occurrence_first ? "occurrence first" : "prototype first");
        initialize_hash_server();
        // Both passes add a component to the same work part, so each needs its own part name.
        std::string name = dir + (occurrence_first ? "/c1" : "/c2");
        double origin[3] = {0, 0, 0}, m[6] = {1, 0, 0, 0, 1, 0};
        tag_t instance = 0;
        ASSERT_EQ(QF_ASSEM_create_component_part(QF_ASSEM_ask_work_part(), name.c_str(), "", "I",
                                                 QF_PART_METRIC, -1, origin, m, 0, nullptr,
                                                 &instance),
                  0);
        tag_t occ = 0;
        ASSERT_EQ(QF_ASSEM_ask_part_occ_of_inst(0, instance, &occ), 0);
        tag_t prototype = QF_ASSEM_ask_prototype_of_occ(occ);
        ASSERT_NE(0, prototype);

        WFI_ENTITY *occ_record = nullptr, *proto_record = nullptr;
        ASSERT_EQ(wfi200(WFI_TYPE_COMPONENT_SOLID, &occ_record), 0);
        // Gives the occurrence record one empty link slot. The table fills this slot and does not
        // append another, which the count of 1 below confirms.
        ASSERT_EQ(wfi300(occ_record, WFI_DESC(111), 1), 0);
        ASSERT_EQ(wfi200(WFI_TYPE_COMPONENT, &proto_record), 0);
        if (occurrence_first) {
            ASSERT_EQ(update_wf_tbl(occ, occ_record, 1), 0);
            // Starts as a pointer that is not null, so the check proves that the lookup itself
            // writes null for a prototype that is awaited but not yet read.
            WFI_ENTITY *placeholder = proto_record;
            check_entity_processed(prototype, &placeholder);
            EXPECT_EQ(placeholder, nullptr);
            ASSERT_EQ(update_wf_tbl(prototype, proto_record, 0), 0);
        } else {
            ASSERT_EQ(update_wf_tbl(prototype, proto_record, 0), 0);
            ASSERT_EQ(update_wf_tbl(occ, occ_record, 1), 0);
        }
        WFI_ENTITY_REF *link = nullptr;
        ASSERT_EQ(wfi_element<111>(occ_record, 1, &link), 0);
        EXPECT_EQ(proto_record, link->entity);
        int count = 0;
        ASSERT_EQ(wfi305(occ_record, WFI_DESC(111), &count), 0);
        EXPECT_EQ(count, 1);
        WFI_ENTITY *found = nullptr;
        check_entity_processed(prototype, &found);
        EXPECT_EQ(proto_record, found);
        // Both tags must also stay findable under their own records once the link is made.
        check_entity_processed(occ, &found);
        EXPECT_EQ(occ_record, found);
    }
}

TEST_F(Entity, BodiesFacesAndEdgesAreClassifiedByTheirBody)
{
    double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    tag_t body = 0;
    ASSERT_EQ(QF_MODL_create_cyl1(0, origin, "10", "4", up, &body), 0);
    QF_list_p_t faces = nullptr, edges = nullptr;
    ASSERT_EQ(QF_MODL_ask_body_faces(body, &faces), 0);
    ASSERT_EQ(QF_MODL_ask_body_edges(body, &edges), 0);
    tag_t face = 0, edge = 0;
    ASSERT_EQ(QF_MODL_ask_list_item(faces, 0, &face), 0);
    ASSERT_EQ(QF_MODL_ask_list_item(edges, 0, &edge), 0);
    QF_MODL_delete_list(&faces);
    QF_MODL_delete_list(&edges);
    for (tag_t object : {body, face, edge}) {
        // This call also remembers the kind of the body found, and the two queries after it answer
        // from that memory. They are meaningful only right after it, for the same object.
        EXPECT_EQ(body, get_body_type_for_object(object));
        EXPECT_EQ(object_body_is_solid(), 1);
        EXPECT_EQ(object_body_is_sheet(), 0);
    }
    // A point has no body. The call returns 0 and must also clear the remembered kind, or the
    // point would pass for part of the last solid.
    EXPECT_EQ(get_body_type_for_object(point(0, 0, 0)), 0);
    EXPECT_EQ(object_body_is_solid(), 0);
}

TEST_F(Entity, AFaceTakesItsBodysNameWhenItHasNoneAndListsTheBodysAttributesFirst)
{
    double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
    tag_t body = 0;
    ASSERT_EQ(QF_MODL_create_cyl1(0, origin, "10", "4", up, &body), 0);
    QF_list_p_t faces = nullptr;
    ASSERT_EQ(QF_MODL_ask_body_faces(body, &faces), 0);
    tag_t unnamed = 0, named = 0;
    ASSERT_EQ(QF_MODL_ask_list_item(faces, 0, &unnamed), 0);
    ASSERT_EQ(QF_MODL_ask_list_item(faces, 1, &named), 0);
    QF_MODL_delete_list(&faces);
    ASSERT_EQ(QF_OBJ_set_name(body, "SHAFT"), 0);
    ASSERT_EQ(QF_OBJ_set_name(named, "TOP"), 0);
    QF_ATTR_value_t v{};
    // The same value is used twice with the type left as string: FROM goes to the body and OWN to
    // the face, so their order on the face's record can be checked.
    v.type = QF_ATTR_string, v.title = "FROM", v.value.string = "body";
    assign(body, v);
    v.title = "OWN", v.value.string = "face";
    assign(unnamed, v);

    WFI_ENTITY *a = nullptr, *b = nullptr;
    ASSERT_EQ(wfi200(2960, &a), 0);
    ASSERT_EQ(wfi200(2960, &b), 0);
    // The records are made by hand and passed straight to ProcessAttributes, so no face reader is
    // needed.
    ASSERT_EQ(ProcessAttributes(unnamed, WFI_PART_EXPORT, a), 0);
    ASSERT_EQ(ProcessAttributes(named, WFI_PART_EXPORT, b), 0);
    EXPECT_EQ(record_name(a), "SHAFT");
    EXPECT_EQ(record_name(b), "TOP");
    WFI_TEXT_ATTRIBUTE *first = nullptr, *second = nullptr;
    // The face's record carries both lists, the body's FROM at index 1 and the face's own OWN at
    // index 2.
    ASSERT_EQ(wfi_element<234>(a, 1, &first), 0);
    ASSERT_EQ(wfi_element<234>(a, 2, &second), 0);
    EXPECT_STREQ("FROM", first->title);
    EXPECT_STREQ("OWN", second->title);
    // A body's own record holds only its own.
    WFI_ENTITY *c = nullptr;
    ASSERT_EQ(wfi200(700, &c), 0);
    ASSERT_EQ(ProcessAttributes(body, WFI_PART_EXPORT, c), 0);
    int n = 0;
    // Inheritance runs from body to face only, so the body's record has one text attribute and not
    // two.
    ASSERT_EQ(wfi305(c, WFI_DESC(234), &n), 0);
    EXPECT_EQ(n, 1);
}
