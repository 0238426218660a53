// Designs: current design, names and paths, cursors by type with and without subtypes, visit
// marks, reverse references, trash, reflection, and the ROSE settings.
#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>
#include <cstring>

#include "helpers.h"

using namespace stepkit;
using sktest::read_text;

namespace {

// Builds small designs in memory, the type, mark, reference, trash and reflection tests from this
// one Part 21 text, then edits or walks them and compares the result with literal id lists and
// counts. Those numbers hang on this text: id 8 is left out, so there are eight instances with 9
// as the largest id, and a change here shifts expectations in several tests. The tests for names,
// paths and lookups by name start from new designs instead. Designs are shared state through the
// current design, so a test ends by releasing the ones it made.
const char *kShapes =
    "#1=SHAPE_REPRESENTATION('a',(#5),#9);\n"
    "#2=ADVANCED_BREP_SHAPE_REPRESENTATION('b',(#5,#6),#9);\n"
    "#3=(DEFINITIONAL_REPRESENTATION()SHAPE_REPRESENTATION()REPRESENTATION('c',(),#9));\n"
    "#4=SHAPE_REPRESENTATION('d',(#6),#9);\n"
    "#5=CARTESIAN_POINT('',(0.,0.,0.));\n"
    "#6=DIRECTION('',(0.,0.,1.));\n"
    "#7=AXIS2_PLACEMENT_3D('',#5,#6,$);\n"
    "#9=REPRESENTATION_CONTEXT('id','3D');\n";

// Keeps the order in which the cursor gives the instances, so comparisons against its result check
// order as well as membership. An exhausted or empty cursor gives an empty vector.
std::vector<uint32_t> ids(Cursor c)
{
    std::vector<uint32_t> v;
    for (Instance *i : c) v.push_back(i->id());
    return v;
}

TEST(Design, CursorsByTypeExactAndWithSubtypes)
{
    Design *d = read_text(sktest::p21(kShapes));
    ASSERT_NE(d, nullptr);
    // With subtypes, #2 counts through its own subtype and #3 through one of its parts.
    EXPECT_EQ(ids(d->instances_of("shape_representation")), (std::vector<uint32_t>{1, 2, 3, 4}));
    // The exact test drops #2, a subtype, and also #3: a complex instance has a combined type of
    // its own.
    EXPECT_EQ(ids(d->instances_of("shape_representation", false)), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(ids(d->instances_of("representation")), (std::vector<uint32_t>{1, 2, 3, 4}));
    // The combined name leaves out the part REPRESENTATION, because the other two parts already
    // inherit from it.
    EXPECT_EQ(ids(d->instances_of("definitional_representation_and_shape_representation", false)),
              (std::vector<uint32_t>{3}));
    // A known type without instances and a name the dictionary lacks behave alike: both give an
    // empty cursor, not an error.
    EXPECT_EQ(ids(d->instances_of("manifold_solid_brep")), std::vector<uint32_t>{});
    EXPECT_EQ(ids(d->instances_of("no_such_type")), std::vector<uint32_t>{});
    EXPECT_EQ(ids(d->instances()), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 9}));
    EXPECT_TRUE(d->has_any("representation_item"));
    // The points, directions and placements are subtypes of representation_item; no instance is
    // exactly that type, so the answer turns with the flag.
    EXPECT_FALSE(d->has_any("representation_item", false));
    EXPECT_FALSE(d->has_any("manifold_solid_brep"));
    // By an entity of a dictionary: the design's own gives its instances, another none.
    const EntityDef *own = Schema::find("config_control_design")->entity("shape_representation");
    // Both dictionaries define an entity of this name, but as separate definitions. The null check
    // below makes sure the later empty results come from the mismatch and not from a failed
    // lookup.
    const EntityDef *other = Schema::find("automotive_design")->entity("shape_representation");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ids(d->instances_of(own)), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(ids(d->instances_of(own, false)), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(ids(d->instances_of(other)), std::vector<uint32_t>{});
    EXPECT_TRUE(d->has_any(own));
    EXPECT_FALSE(d->has_any(other));
    // A cursor goes on from where it stopped and can start again.
    Cursor c = d->instances_of("shape_representation");
    EXPECT_EQ(c.next()->id(), 1u);
    EXPECT_EQ(c.next()->id(), 2u);
    c.rewind();
    EXPECT_EQ(c.next()->id(), 1u);
    // Instances created later are in the extents too.
    Instance *n = d->create("faceted_brep_shape_representation");
    // A new instance gets the largest id plus one, 9 + 1 = 10; the gap at 8 is not filled.
    EXPECT_EQ(n->id(), 10u);
    EXPECT_EQ(d->largest_id(), 10u);
    EXPECT_EQ(ids(d->instances_of("shape_representation")),
              (std::vector<uint32_t>{1, 2, 3, 4, 10}));
    EXPECT_EQ(d->find(10), n);
    Design::destroy(d);
}

TEST(Design, VisitMarksBelongToTheCurrentTraversal)
{
    Design *d = read_text(sktest::p21(kShapes));
    Instance *a = d->find(1);
    Instance *b = d->find(2);
    d->begin_traversal();
    EXPECT_TRUE(d->in_traversal());
    EXPECT_FALSE(a->visited());
    // Marks are per instance: b must still read as unvisited after this.
    a->mark();
    EXPECT_TRUE(a->visited());
    EXPECT_FALSE(b->visited());
    a->unmark();
    EXPECT_FALSE(a->visited());
    // Marked again so that the next traversal starts with an old mark to forget.
    a->mark();
    d->end_traversal();
    // Marking after the traversal closed still works on the last one.
    b->mark();
    EXPECT_TRUE(b->visited());
    // Ending a traversal does not drop marks; beginning the next one does. Both a and b are marked
    // at this point.
    d->begin_traversal();
    EXPECT_FALSE(a->visited());
    EXPECT_FALSE(b->visited());
    d->end_traversal();
    // Many traversals: the counter wraps without old marks coming back.
    a->mark();
    // A 16-bit counter has 65536 values, so 70000 rounds would take it once round and 4464 steps
    // further before the check below.
    for (int k = 0; k < 70000; ++k) {
        d->begin_traversal();
        d->end_traversal();
    }
    EXPECT_FALSE(a->visited());
    Design::destroy(d);
}

TEST(Design, UsersOfAnInstanceStayCurrent)
{
    Design *d = read_text(sktest::p21(kShapes));
    Instance *pt = d->find(5);
    Instance *dir = d->find(6);
    // #1 and #2 hold the point in their items and #7 in its location. The list comes in id order.
    EXPECT_EQ(d->users_of(pt), (std::vector<Instance *>{d->find(1), d->find(2), d->find(7)}));
    EXPECT_EQ(d->users_of(d->find(9)).size(), 4u);
    EXPECT_TRUE(d->users_of(d->find(7)).empty());
    // New references are seen; overwritten ones go.
    Instance *line = d->create("line");
    // The users were already asked for above, so an answer worked out then must be brought up to
    // date by this edit.
    line->set_ref("pnt", pt);
    // Setting the same target again must neither lose #7 as a user nor list it twice.
    d->find(7)->set_ref("location", d->find(5));
    // Null clears the attribute, which takes #7 out of the users of the direction and leaves #2
    // and #4.
    d->find(7)->set_ref("axis", nullptr);
    EXPECT_EQ(d->users_of(pt), (std::vector<Instance *>{d->find(1), d->find(2), d->find(7), line}));
    EXPECT_EQ(d->users_of(dir), (std::vector<Instance *>{d->find(2), d->find(4)}));
    // Makes #4 the fifth user, next to #1, #2, #7 and the line. Taking the point out of #1 below
    // brings the number back to four.
    d->find(4)->aggregate("items").append_ref(pt);
    EXPECT_EQ(d->users_of(pt).size(), 5u);
    d->find(1)->aggregate("items").remove(pt);
    EXPECT_EQ(d->users_of(pt).size(), 4u);
    // A user that refers to the target several times is listed once, in id order.
    Aggregate items = d->find(4)->aggregate("items");
    // With the reference appended earlier, the items of #4 now hold the point four times, yet #4
    // may appear just once below.
    for (int k = 0; k < 3; ++k) items.append_ref(pt);
    line->set_ref("dir", d->find(6));
    EXPECT_EQ(d->users_of(pt), (std::vector<Instance *>{d->find(2), d->find(4), d->find(7), line}));
    EXPECT_EQ(d->users_of(dir), (std::vector<Instance *>{d->find(2), d->find(4), line}));
    Design::destroy(d);
}

TEST(Design, TrashAndEmptyTrash)
{
    Design *d = read_text(sktest::p21(kShapes));
    d->trash(d->header("file_name")); // headers stay, and the count with them
    EXPECT_FALSE(d->header("file_name")->trashed());
    EXPECT_EQ(d->instance_count(), 8u);
    Instance *pt = d->find(5);
    // Trashing hides the instance from find, the count and the cursors, but the object behind pt
    // can still be asked whether it is trashed. After empty_trash below, pt is not used again.
    d->trash(pt);
    EXPECT_TRUE(pt->trashed());
    EXPECT_EQ(d->find(5), nullptr);
    EXPECT_EQ(d->instance_count(), 7u);
    EXPECT_EQ(ids(d->instances_of("cartesian_point")), std::vector<uint32_t>{});
    EXPECT_EQ(d->find(7)->ref("location"), nullptr); // a trashed target reads as none
    std::string text;
    // Written before the trash is emptied, so the writer itself has to leave out references to
    // trashed targets.
    d->write_to(text);
    EXPECT_EQ(text.find("#5="), std::string::npos);
    EXPECT_NE(text.find("#7=AXIS2_PLACEMENT_3D('',$,#6,$);"), std::string::npos) << text;
    // In an aggregate the trashed target is dropped, so (#5) becomes (), whereas the single
    // attribute of #7 above becomes $.
    EXPECT_NE(text.find("#1=SHAPE_REPRESENTATION('a',(),#9);"), std::string::npos);
    d->empty_trash();
    // Emptying the trash clears the references themselves: the location is now unset, and the two
    // items of #2 shrink to one.
    EXPECT_FALSE(d->find(7)->is_set("location"));
    EXPECT_EQ(d->find(2)->aggregate("items").size(), 1u);
    // Deep trash: the representation and everything under it.
    d->trash_with_references(d->find(4));
    // #4 takes #6 and #9 with it, although #2, #7 and others still refer to them. Being shared
    // does not protect an instance here.
    EXPECT_EQ(ids(d->instances()), (std::vector<uint32_t>{1, 2, 3, 7}));
    Design::empty_trash_all();
    EXPECT_EQ(d->instance_count(), 4u);
    // The context was #9, which went with #4, so the surviving #2 loses that reference.
    EXPECT_FALSE(d->find(2)->is_set("context_of_items"));
    // A design marked for deletion goes with the next empty_trash_all.
    size_t before = Design::current() == d ? 1 : 0;
    // The mark alone does not release the design; the call below does. That is why the current
    // design is compared with d beforehand, and why d is neither used nor destroyed afterwards.
    d->mark_for_deletion();
    Design::empty_trash_all();
    // Shows that d was the current design, so the null on the next line comes from its deletion.
    EXPECT_EQ(before, 1u);
    EXPECT_EQ(Design::current(), nullptr);
}

TEST(Design, ReflectionWalksEveryAttribute)
{
    Design *d = read_text(sktest::p21(kShapes));
    Instance *r = d->find(2);
    // The three attributes are name, items and context_of_items, all inherited. The owner check
    // below shows that an attribute keeps the entity that declares it, not the type of the
    // instance.
    ASSERT_EQ(r->attribute_count(), 3u);
    EXPECT_STREQ(r->attribute_info(0).def->name, "name");
    EXPECT_EQ(r->attribute_info(1).def->domain->category(), kCatAggregate);
    EXPECT_EQ(r->attribute_info(2).def->domain->category(), kCatEntity);
    EXPECT_STREQ(r->attribute_info(2).def->owner->name, "representation");
    // A generic walk that descends through category > 17 reaches every referenced instance.
    d->begin_traversal();
    std::vector<uint32_t> seen;
    // A std::function, because the lambda has to call itself by name; it captures walk by
    // reference, so both must stay in the same scope.
    std::function<void(const Value &)> walk = [&](const Value &v) {
        if (Instance *t = v.as_ref()) {
            // Stops at an instance already seen, which keeps shared targets from being listed
            // twice and would also end a cycle of references.
            if (t->visited()) return;
            t->mark();
            seen.push_back(t->id());
            for (size_t k = 0; k < t->attribute_count(); ++k)
                if (t->attribute_info(k).def->domain->category() > 17) walk(*t->attribute_value(k));
        }
        // Takes the elements of an aggregate through the same function, so nested lists need no
        // case of their own.
        for (size_t k = 0; k < v.size(); ++k) walk(*v.at(k));
    };
    // A reference value made by hand lets the root take the same path as its targets, so #2 is
    // marked and listed first.
    Value start{};
    start.kind = Kind::Ref;
    start.ref = r;
    walk(start);
    d->end_traversal();
    // Depth first in attribute order: the root, its items #5 and #6, then its context #9. #7 is
    // missing because it uses #5 and #6 but nothing reached refers to it.
    EXPECT_EQ(seen, (std::vector<uint32_t>{2, 5, 6, 9}));
    Design::destroy(d);
}

// A type test by name answers for the text as it is at the call, whatever the same buffer held
// before, and for the schema of the instance asked.
TEST(Design, TypeTestsByNameFollowTheTextAndTheSchema)
{
    Design *a = Design::new_design("first");
    Instance *point = a->create("cartesian_point");
    Design *b = Design::new_design("second", "automotive_design");
    Instance *other = b->create("cartesian_point");
    ASSERT_NE(point, nullptr);
    ASSERT_NE(other, nullptr);
    // Type names match in either case, as "POINT" shows, and an unknown name answers false instead
    // of failing.
    struct Case {
        const char *name;
        bool is;
    } cases[] = {
        {"point", true}, {"curve", false}, {"cartesian_point", true}, {"representation_item", true},
        {"line", false}, {"POINT", true},  {"no_such_entity", false},
    };
    // One buffer serves all names, so its address stays the same while its text changes. A new
    // case must fit: strcpy checks no length, and the longest name now takes 20 bytes with its end
    // mark.
    char name[40];
    // The second round repeats each question after all the others have been asked, so a remembered
    // answer has had time to be replaced.
    for (int round = 0; round < 2; ++round)
        for (const Case &c : cases) {
            std::strcpy(name, c.name);
            // Asks one schema, the other, then the first again with the same text, so an answer
            // kept for one schema cannot pass for the other.
            EXPECT_EQ(c.is, point->isa(name)) << c.name;
            EXPECT_EQ(c.is, other->isa(name)) << c.name << " (second schema)";
            EXPECT_EQ(c.is, point->isa(name)) << c.name;
        }
    Design::destroy(b);
    Design::destroy(a);
}

// An attribute asked for by name is the slot of the text as it is at the call, whatever the same
// buffer held before, on the type of the instance asked.
TEST(Design, AttributesByNameFollowTheTextAndTheType)
{
    Design *d = Design::new_design("first");
    Instance *point = d->create("cartesian_point");
    Instance *direction = d->create("direction");
    ASSERT_NE(point, nullptr);
    ASSERT_NE(direction, nullptr);
    // Attribute names, unlike type names, must match in case and in full: "NAME" and "nam" find
    // nothing. A name qualified by its declaring entity, as in "representation_item.name", finds
    // the inherited slot 0.
    struct Case {
        const char *name;
        int point_slot, direction_slot; // -1: no such attribute
    } cases[] = {
        {"name", 0, 0},
        {"coordinates", 1, -1},
        {"direction_ratios", -1, 1},
        {"representation_item.name", 0, 0},
        {"NAME", -1, -1},
        {"nam", -1, -1},
    };
    // Gives the address of the slot, or null for -1, so the checks below demand the very same slot
    // and not merely an equal value.
    auto slot = [](Instance *i, int k) { return k < 0 ? nullptr : i->attribute_value((size_t)k); };
    char name[40];
    for (int round = 0; round < 2; ++round)
        for (const Case &c : cases) {
            std::strcpy(name, c.name);
            EXPECT_EQ(slot(point, c.point_slot), point->find(name)) << c.name;
            EXPECT_EQ(slot(direction, c.direction_slot), direction->find(name)) << c.name;
            EXPECT_EQ(slot(point, c.point_slot), point->find(name)) << c.name;
        }
    Design::destroy(d);
}

TEST(Design, NamesPathsAndCurrentDesign)
{
    Design *a = Design::new_design("first");
    // A new design becomes the current one without a call to make_current.
    EXPECT_EQ(Design::current(), a);
    Design *b = Design::new_design("second", "automotive_design");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Design::current(), b);
    EXPECT_STREQ(b->schema()->name(), "automotive_design");
    a->make_current();
    EXPECT_EQ(Design::current(), a);
    EXPECT_EQ(Design::new_design("x", "no_such_schema"), nullptr);
    EXPECT_STREQ(a->directory(), ".");
    EXPECT_STREQ(a->extension(), "stp");
    EXPECT_STREQ(a->format(), "step");
    a->set_directory("out\\sub");
    // The directory is kept as given and joined with '/', even when it uses backslashes itself.
    EXPECT_EQ(a->path(), "out\\sub/first.stp");
    // The leading dot is dropped, or the path below would have two dots before "step".
    a->set_extension(".step");
    a->set_name("renamed");
    EXPECT_EQ(a->path(), "out\\sub/renamed.step");
    // Either separator counts and the last one decides, so the cut falls at the backslash. A bare
    // file name gives ".", the same as the default directory.
    EXPECT_EQ(directory_of("a/b\\c.stp"), "a/b");
    EXPECT_EQ(directory_of("c.stp"), ".");
    EXPECT_EQ(a->create("no_such_entity"), nullptr);
    // One unknown part refuses the whole complex instance; nothing is created from the known part.
    EXPECT_EQ(a->create_complex({"length_unit", "no_such"}), nullptr);
    Design::destroy(a);
    Design::destroy(b);
}

TEST(Design, FindAndReadSearchesRoseDb)
{
    std::string dir = std::string(ZQ_BINARY_DIR) + "/stepkit_db";
    // With -p an existing directory is no error, so the test can run again in the same build tree.
    ASSERT_EQ(std::system(("mkdir -p " + dir).c_str()), 0);
    Design *d = Design::new_design("indb");
    d->set_directory(dir.c_str());
    d->create("direction");
    ASSERT_TRUE(d->save());
    Design::destroy(d);
    setenv("ROSE", "/home/of/toolkit", 1);
    // The first entry does not exist, so finding the file proves that the search goes on to the
    // next one.
    setenv("ROSE_DB", ("/nonexistent:" + dir).c_str(), 1);
    // The settings take the variables in at this call, so it has to follow both setenv calls.
    initialize();
    EXPECT_EQ(settings().home, "/home/of/toolkit");
    EXPECT_EQ(settings().db_path, "/nonexistent:" + dir);
    Design *r = Design::find_and_read("indb.stp");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->instance_count(), 1u);
    Design::destroy(r);
    sktest::MessageCapture mc;
    EXPECT_EQ(Design::find_and_read("not_in_db.stp"), nullptr);
    // Clears the variables and loads the settings again, as later tests in the same process would
    // otherwise search this directory.
    unsetenv("ROSE");
    unsetenv("ROSE_DB");
    initialize();
}

} // namespace
