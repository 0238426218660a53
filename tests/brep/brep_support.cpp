/*
 * Runs the topology mappers on single instances of a fixture and reads the body records they make
 * back into plain items, so that tests can compare whole bodies with literal tables. A test maps
 * an instance with run, unpacks the body with items, and passes the result to expect_items, or
 * through as_rows to expect_rows when the entity records do not matter. Items keep the order of
 * the record's lists, and the comparisons depend on it.
 */
#include "brep_support.h"

namespace breptest {

void BrepTest::SetUp()
{
    geotest::GeoTest::SetUp();
    // What has been reported outlives a test; without this reset, a message expected once could
    // already have been used up by an earlier test.
    reset_bounded_surface_reports();
}

int BrepTest::run(int (*mapper)(stepkit::Instance *, double *, WFI_ENTITY **), uint32_t id,
                  WFI_ENTITY **out)
{
    *out = nullptr;
    stepkit::Instance *i = inst(id);
    // -1 marks a missing instance; the mapper statuses that the tests expect are 0 and 1.
    if (!i) return -1;
    double frame[12] = {};
    return mapper(i, frame, out);
}

std::vector<Item> BrepTest::items(WFI_ENTITY *body, int *kind)
{
    std::vector<Item> out;
    WFI_TOPO_LISTS *tl = nullptr;
    EXPECT_EQ(wfi_element<127>(body, 1, &tl), 0);
    if (!tl) return out;
    if (kind) *kind = tl->body_kind;
    // The four lists are parallel: entry i of each describes the same item, counted from 1.
    int n = 0, n2 = 0, n3 = 0, n4 = 0;
    wfi810(tl->types, &n);
    wfi810(tl->labels, &n2);
    wfi810(tl->children, &n3);
    wfi810(tl->entities, &n4);
    EXPECT_EQ(n, n2);
    EXPECT_EQ(n, n3);
    EXPECT_EQ(n, n4);
    for (int i = 1; i <= n; ++i) {
        Item it;
        // One WFI_VALUE carries numbers and pointers alike, hence the two kinds of cast.
        WFI_VALUE v = 0;
        wfi813(tl->types, i, &v);
        it.kind = (int)v;
        wfi813(tl->labels, i, &v);
        it.label = (int)v;
        wfi813(tl->entities, i, &v);
        it.entity = reinterpret_cast<WFI_ENTITY *>(v);
        wfi813(tl->children, i, &v);
        WFI_LIST *child = reinterpret_cast<WFI_LIST *>(v);
        // A null child list leaves has_children false; an empty list sets it, though children is
        // empty in both cases.
        if (child) {
            it.has_children = true;
            int c = 0;
            wfi810(child, &c);
            for (int k = 1; k <= c; ++k) {
                WFI_VALUE x = 0;
                wfi813(child, k, &x);
                it.children.push_back((int)x);
            }
        }
        out.push_back(it);
    }
    return out;
}

std::vector<int> BrepTest::labels(const std::vector<Item> &items, int kind)
{
    std::vector<int> out;
    for (const Item &it : items)
        if (it.kind == kind) out.push_back(it.label);
    return out;
}

std::vector<int> BrepTest::ids_of(const char *type)
{
    std::vector<int> out;
    for (stepkit::Instance *i : design_->instances_of(type)) out.push_back((int)i->id());
    return out;
}

int BrepTest::sense_of(WFI_ENTITY *e)
{
    // -1 stands apart from the senses 0 and 1.
    if (!e || count_of(e, 54) < 1) return -1;
    int16_t *s = nullptr;
    wfi_element<54>(e, 1, &s);
    return s ? *s : -1;
}

void expect_rows(const std::vector<Row> &expected, const std::vector<Row> &got)
{
    // Stops before the loop can index past the end of expected; it leaves only this helper, and
    // the calling test goes on.
    ASSERT_EQ(expected.size(), got.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(expected[k].kind, got[k].kind) << k;
        EXPECT_EQ(expected[k].label, got[k].label) << k;
        EXPECT_EQ(expected[k].children, got[k].children) << k;
    }
}

std::vector<Row> as_rows(const std::vector<Item> &items)
{
    std::vector<Row> out;
    for (const Item &x : items) out.push_back({x.kind, x.label, x.children});
    return out;
}

void expect_items(const std::vector<TypedRow> &expected, const std::vector<Item> &got)
{
    ASSERT_EQ(expected.size(), got.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(expected[k].kind, got[k].kind) << k;
        EXPECT_EQ(expected[k].label, got[k].label) << k;
        EXPECT_EQ(expected[k].children, got[k].children) << k;
        if (!expected[k].type) {
            EXPECT_EQ(got[k].entity, nullptr) << k;
            continue;
        }
        ASSERT_NE(nullptr, got[k].entity) << k;
        int type = 0;
        wfi230(got[k].entity, &type);
        EXPECT_EQ(expected[k].type, type) << k;
        // Geometry records are built only as part of the body.
        if (type != WFI_TYPE_LOOP) {
            int status = -1;
            wfi240(got[k].entity, &status);
            EXPECT_EQ(status, WFI_STATUS_USED_BY_OTHERS) << k;
        }
    }
}

} // namespace breptest
