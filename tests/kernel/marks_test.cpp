// Rolling back to marks, nested and used again: the partition comes back to exactly the state it
// had when the mark was made, whatever was changed, deleted or made in between.
#include "kernel_fixtures.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace kvt;

namespace {

void put(std::string &out, const char *fmt, double a, double b = 0, double c = 0)
{
    char line[160];
    std::snprintf(line, sizeof line, fmt, a, b, c);
    out += line;
}

// The integers a routine hands out as an array, written down and freed.
void put_tags(std::string &out, int rc, int n, int32_t *tags)
{
    if (rc != 0) return;
    out += " [";
    for (int i = 0; i < n; i++) out += std::to_string(tags[i]) + " ";
    out += "]";
    VK_MEMORY_free(tags);
}

// What can be asked about one living entity: class, links, geometry, tolerance, attributes.
std::string entity_state(int32_t t)
{
    std::string out = std::to_string(t);
    int32_t cls = 0, parent = 0, geom = 0;
    int sense = 0, n = 0;
    int32_t *tags = nullptr;
    VK_ENTITY_ask_class(t, &cls);
    out += " class " + std::to_string(cls);
    if (VKX_ask_parent(t, &parent) == 0) out += " parent " + std::to_string(parent);
    int rc = VKX_ask_kids(t, &n, &tags);
    put_tags(out, rc, n, tags);
    if (VKX_ask_geometry(t, &geom, &sense) == 0)
        out += " geom " + std::to_string(geom) + "/" + std::to_string(sense);
    double tol = 0, xyz[3];
    if (VKX_tolerance_ask(t, &tol) == 0) put(out, " tol %.17g", tol);
    if (VK_POINT_ask(t, xyz) == 0) put(out, " at %.17g %.17g %.17g", xyz[0], xyz[1], xyz[2]);
    rc = VK_ENTITY_ask_attribs(t, 0, &n, &tags);
    put_tags(out, rc, n, tags);
    return out + "\n";
}

// Every living entity with a tag from lo to hi but the marks themselves, and the body's text.
std::string state(int32_t lo, int32_t hi, int32_t body)
{
    std::string out;
    for (int32_t t = lo; t <= hi; t++) {
        int32_t cls = 0;
        if (VK_ENTITY_is(t) == 1 && VK_ENTITY_ask_class(t, &cls) == 0 && cls != VK_CLASS_MARK)
            out += entity_state(t);
    }
    char *bytes = nullptr;
    size_t len = 0;
    if (VKX_body_save(body, &bytes, &len) == 0) {
        out.append(bytes, len);
        VK_MEMORY_free(bytes);
    }
    return out;
}

// A block in a partition of its own, with a free point beside it.
struct Scene {
    int32_t part = 0, lo = 0, spare = 0, def = 0;
    Block blk{1, 2, 3};
    Built b;
    Scene()
    {
        VK_PARTITION_create(&part);
        VK_PARTITION_set_current(part);
        lo = point(0, 0, 0);
        b = build(blk.topo, VKX_BODY_SOLID);
        blk.attach(b);
        spare = point(7, 7, 7);
        def = attdef("mark test", {VK_CLASS_BODY, VK_CLASS_EDGE}, VK_ATTRIB_FIELD_INT);
    }
    ~Scene() { VK_PARTITION_set_current(0); }
    int32_t edge(int p, int q) const { return b.tag.at(blk.edge_of.at({p, q})); }
    std::string now() const { return state(lo, lo + 4000, b.body); }
};

// Changes of each kind: a tolerance, a vertex moved, an attribute, a face pierced, an entity
// deleted, and new entities (a point and a whole body).
void change_everything(Scene &s, double shift)
{
    double needed = 0;
    ASSERT_EQ(VKX_tolerance_set(s.edge(1, 2), 1e-5 * shift, &needed), 0);
    ASSERT_EQ(VKX_attach_geometry(s.b.tag[8], point(1 + 1e-3 * shift, 2, 3), 1), 0);
    int32_t at = 0;
    ASSERT_EQ(VK_ATTRIB_create_empty(s.b.body, s.def, &at), 0);
    ASSERT_EQ(VKX_pierce_face(s.b.tag[43]), 0);
    ASSERT_EQ(VK_ENTITY_delete(1, &s.spare), 0);
    point(9, 9, shift);
    int32_t other = 0;
    ASSERT_EQ(VKX_make_block(shift, 1, 1, &other), 0);
}

} // namespace

TEST(MarkRollBack, RestoresEveryEntityAfterChangesDeletionsAndCreations)
{
    Scene s;
    const std::string before = s.now();
    int32_t mark = 0;
    ASSERT_EQ(VK_MARK_create(&mark), 0);
    change_everything(s, 1);
    ASSERT_NE(s.now(), before);
    ASSERT_EQ(VK_MARK_goto(mark), 0);
    EXPECT_EQ(s.now(), before);
    EXPECT_EQ(check(s.b.body).n, 0);
    EXPECT_NEAR(body_volume(s.b.body), 6.0, 6e-9);

    // The mark serves again: other changes after the first roll-back are undone as well,
    // including changes to entities the first round did not touch.
    change_everything(s, 2);
    double needed = 0;
    ASSERT_EQ(VKX_tolerance_set(s.edge(5, 6), 1e-6, &needed), 0);
    ASSERT_EQ(VK_MARK_goto(mark), 0);
    EXPECT_EQ(s.now(), before);
    ASSERT_EQ(VK_MARK_delete(mark), 0);
}

TEST(MarkRollBack, NestedMarksGiveTheStateOfEachMark)
{
    Scene s;
    double needed = 0;
    const std::string at_a = s.now();
    int32_t a = 0, b = 0;
    ASSERT_EQ(VK_MARK_create(&a), 0);
    ASSERT_EQ(VKX_tolerance_set(s.edge(1, 2), 1e-5, &needed), 0);
    const std::string at_b = s.now();
    ASSERT_EQ(VK_MARK_create(&b), 0);
    // The same edge again, and everything else, after the inner mark.
    ASSERT_EQ(VKX_tolerance_set(s.edge(1, 2), 2e-5, &needed), 0);
    change_everything(s, 3);
    ASSERT_EQ(VK_MARK_goto(b), 0);
    EXPECT_EQ(s.now(), at_b);
    change_everything(s, 4);
    ASSERT_EQ(VK_MARK_goto(a), 0);
    EXPECT_EQ(s.now(), at_a);
    // The inner mark describes a state that no longer exists.
    EXPECT_EQ(VK_MARK_goto(b), VK_ERR_BAD_TAG);
    VK_MARK_delete(b);
    ASSERT_EQ(VK_MARK_delete(a), 0);
}

// A mark deleted without being gone to leaves what it kept to the marks before it: going to
// the outer mark after the inner one is deleted (the repair's trial that is kept) still gives
// the outer mark's state, for entities first changed before and after the inner mark alike.
TEST(MarkRollBack, DeletedInnerMarksHandTheirStatesDown)
{
    Scene s;
    double needed = 0;
    const std::string at_a = s.now();
    int32_t a = 0;
    ASSERT_EQ(VK_MARK_create(&a), 0);
    ASSERT_EQ(VKX_tolerance_set(s.edge(1, 2), 1e-5, &needed), 0);
    for (int round = 0; round < 3; round++) {
        int32_t b = 0;
        ASSERT_EQ(VK_MARK_create(&b), 0);
        ASSERT_EQ(VKX_tolerance_set(s.edge(1, 2), 2e-5 * (round + 1), &needed), 0);
        ASSERT_EQ(VKX_tolerance_set(s.edge(3, 4), 1e-6 * (round + 1), &needed), 0);
        if (round == 1) change_everything(s, 5);
        ASSERT_EQ(VK_MARK_delete(b), 0);
    }
    // Changed again with the outer mark the newest once more.
    ASSERT_EQ(VKX_tolerance_set(s.edge(3, 4), 5e-6, &needed), 0);
    // A middle mark deleted while a later one stands.
    int32_t b = 0, c = 0;
    ASSERT_EQ(VK_MARK_create(&b), 0);
    ASSERT_EQ(VKX_tolerance_set(s.edge(5, 6), 1e-6, &needed), 0);
    const std::string at_c = s.now();
    ASSERT_EQ(VK_MARK_create(&c), 0);
    ASSERT_EQ(VKX_tolerance_set(s.edge(5, 6), 3e-6, &needed), 0);
    ASSERT_EQ(VKX_tolerance_set(s.edge(7, 8), 1e-6, &needed), 0);
    ASSERT_EQ(VK_MARK_delete(b), 0);
    ASSERT_EQ(VKX_tolerance_set(s.edge(5, 6), 4e-6, &needed), 0);
    ASSERT_EQ(VK_MARK_goto(c), 0);
    EXPECT_EQ(s.now(), at_c);
    ASSERT_EQ(VK_MARK_goto(a), 0);
    EXPECT_EQ(s.now(), at_a);
    VK_MARK_delete(c);
    ASSERT_EQ(VK_MARK_delete(a), 0);
}

namespace {

// An attribute's string and its integer field 1, as asked through the interface.
std::string attribute_values(int32_t at)
{
    char *text = nullptr;
    int n = 0, *ints = nullptr;
    std::string out;
    if (VK_ATTRIB_ask_string(at, 0, &text) == 0) out = text;
    VK_MEMORY_free(text);
    if (VK_ATTRIB_ask_ints(at, 1, &n, &ints) == 0)
        for (int i = 0; i < n; i++) out += " " + std::to_string(ints[i]);
    VK_MEMORY_free(ints);
    return out;
}

} // namespace

TEST(MarkRollBack, RestoresTheValuesOfAttributesChangedAfterIt)
{
    Scene s;
    int32_t def = attdef("mark test text", {VK_CLASS_BODY}, VK_ATTRIB_FIELD_STRING);
    int32_t at = 0, bare = 0;
    ASSERT_EQ(VK_ATTRIB_create_empty(s.b.body, def, &at), 0);
    ASSERT_EQ(VK_ATTRIB_create_empty(s.b.body, def, &bare), 0);
    const int first[] = {4, 5};
    ASSERT_EQ(VK_ATTRIB_set_string(at, 0, "before the mark"), 0);
    ASSERT_EQ(VK_ATTRIB_set_ints(at, 1, 2, first), 0);
    ASSERT_EQ(attribute_values(at), "before the mark 4 5");

    // Values changed after the mark, on an attribute that had some and on one that had none.
    int32_t mark = 0;
    ASSERT_EQ(VK_MARK_create(&mark), 0);
    const int later[] = {6};
    ASSERT_EQ(VK_ATTRIB_set_string(at, 0, "after the mark"), 0);
    ASSERT_EQ(VK_ATTRIB_set_ints(at, 1, 1, later), 0);
    ASSERT_EQ(VK_ATTRIB_set_string(bare, 0, "given after the mark"), 0);
    ASSERT_EQ(VK_ATTRIB_set_ints(bare, 1, 1, later), 0);
    ASSERT_EQ(attribute_values(at), "after the mark 6");
    ASSERT_EQ(VK_MARK_goto(mark), 0);
    EXPECT_EQ(attribute_values(at), "before the mark 4 5");
    EXPECT_EQ(attribute_values(bare), "");
    ASSERT_EQ(VK_MARK_delete(mark), 0);

    // The definition is still found by its name.
    int32_t found = 0;
    ASSERT_EQ(VK_ATTDEF_find("mark test text", &found), 0);
    EXPECT_EQ(found, def);
}
