// The product structure: item lists, part-file and occurrence naming, node lookups and the
// ordering of part files.
#include <string>

#include "cadapi/qf.h"
#include "dispatch_support.h"
#include "ps_structure.h"

namespace {

// Checks the part structure by building small lists, part files, nodes and occurrences by hand and
// reading them back. Item adds a number to the list link so that values() can turn a list into a
// vector to compare. The earlier tests create and release their own objects, while the Ordering
// fixture rebuilds the global part_file_list and occurrence_list around each test. Its helpers
// file() and use() fill those two lists before order_part_files() or a lookup reads them.
struct Item : ListItem {
    int value;
};

// Follows next from head and never looks at tail or count, so the tests check those separately.
// The cast holds only while every element is an Item.
std::vector<int> values(const ItemList &list)
{
    std::vector<int> out;
    for (ListItem *p = list.head; p; p = p->next) out.push_back(static_cast<Item *>(p)->value);
    return out;
}

TEST(ItemListTest, PositionsOutOfRangeAreIgnoredAndEndsFollow)
{
    Item a{{nullptr}, 1}, b{{nullptr}, 2}, c{{nullptr}, 3}, d{{nullptr}, 4};
    ItemList list;
    list.init();
    list.insert_at(&a, 0); // empty list: head and tail
    EXPECT_EQ(&a, list.head);
    EXPECT_EQ(&a, list.tail);
    list.insert_at(&b, 1); // at the count: appended
    EXPECT_EQ(&b, list.tail);
    // Position 1 lies between a and b, so the order becomes a, c, b, which reads as 1, 3, 2.
    list.insert_at(&c, 1);
    list.insert_at(&d, 5); // beyond: nothing
    list.insert_at(&d, -1);
    EXPECT_EQ((std::vector<int>{1, 3, 2}), values(list));
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.item_at(-1), nullptr);
    EXPECT_EQ(list.item_at(3), nullptr);
    EXPECT_EQ(&c, list.item_at(1));

    // With three items the valid positions are 0 to 2, so neither call removes anything.
    list.remove_at(3);
    list.remove_at(-1);
    EXPECT_EQ(list.count, 3);
    list.remove_at(2); // the tail: the tail moves back
    EXPECT_EQ(&c, list.tail);
    EXPECT_EQ(c.next, nullptr);
    list.remove_at(0);
    EXPECT_EQ(&c, list.head);
    list.remove_at(0); // one item: empty
    EXPECT_EQ(list.head, nullptr);
    EXPECT_EQ(list.tail, nullptr);
    EXPECT_EQ(list.count, 0);
    // Appending after the list was emptied shows that no stale head or tail is left behind.
    list.append(&d);
    EXPECT_EQ((std::vector<int>{4}), values(list));
}

TEST(PartFileTest, NamesComeFromThePathBaseWithoutExtension)
{
    // The last dot starts the extension, so ".hidden" leaves an empty name, while "dir\\.x.prt"
    // leaves ".x", whose dot becomes "_". A space is kept, but "#" and "?" are replaced. The
    // 201-character path keeps its last 124 characters: 123 times "a" and the "b".
    struct Case {
        std::string path, name;
    } cases[] = {
        {"C:\\work\\parts\\bracket.stp", "bracket"},
        {"/home/u/a.b/gear.step", "gear"},
        {"plain", "plain"},
        {".hidden", ""},
        {"dir\\.x.prt", "_x"},
        {"we ird#name?.prt", "we ird_name_"},
        {std::string(200, 'a') + "b", std::string(123, 'a') + "b"},
    };
    for (const Case &c : cases) {
        PartFile *f = PartFile::create(c.path.c_str(), 0, nullptr);
        EXPECT_EQ(c.name, f->name) << c.path;
        EXPECT_EQ(c.path, f->path);
        EXPECT_EQ(f->written, 0);
        EXPECT_EQ(f->nodes.count, 0);
        PartFile::destroy(f);
    }
    PartFile *f = PartFile::create("a/b.prt", 4, nullptr);
    f->rename("c\\d.prt");
    EXPECT_STREQ("d", f->name);
    EXPECT_STREQ("c\\d.prt", f->path);
    EXPECT_EQ(f->part_index, 4);
    PartFile::destroy(f);
}

// With the data manager, the name is the part number and revision joined by one "_"; a name the
// data manager cannot decode follows the plain rule.
TEST(PartFileTest, DataManagerNamesJoinNumberAndRevision)
{
    ASSERT_EQ(QF_ZQMGR_initialize(0, nullptr), 0);
    // Only the first case proves the join, since the plain rule would give "B" for it. The second
    // gives "77_C" by either rule.
    struct Case {
        const char *path, *name;
    } cases[] = {
        {"@1234/B", "1234_B"}, {"@DB/77/C/master/77_C.prt", "77_C"}, {"dir\\plain.prt", "plain"}};
    for (const Case &c : cases) {
        PartFile *f = PartFile::create(c.path, 0, nullptr);
        EXPECT_STREQ(c.name, f->name) << c.path;
        PartFile::destroy(f);
    }
    // The manager must be down before the next create, because the same path "@1234/B" now has to
    // give a different name.
    QF_ZQMGR_terminate();
    PartFile *f = PartFile::create("@1234/B", 0, nullptr);
    EXPECT_STREQ("B", f->name); // no data manager: the text after the last separator
    PartFile::destroy(f);
}

TEST(PartFileTest, TheContextOfAnImportedPartIsThatOfItsRepresentation)
{
    dtest::Text t("#1=REPRESENTATION_CONTEXT('ctx','3D');\n"
                  "#2=SHAPE_REPRESENTATION('sr',(),#1);\n");
    PartFile *f = PartFile::create("x.stp", 2, t.at(2));
    EXPECT_EQ(t.at(1), f->context);
    PartFile::destroy(f);
}

TEST(PartFileTest, NodeLookupsGiveTheLaterOfTwoNodesWithOneName)
{
    dtest::Text t("#1=SHAPE_REPRESENTATION('sr',(),$);\n#2=SHAPE_REPRESENTATION('sr2',(),$);\n");
    PartFile *f = PartFile::create("x", 2, nullptr);
    PartNode *first = PartNode::create("N");
    PartNode *second = PartNode::create("N");
    // Both nodes share the name and the item, so each lookup below has two candidates and must
    // choose the later one.
    first->add_to_list5(t.at(1));
    second->add_to_list5(t.at(1));
    f->add_node(first);
    f->add_node(second);
    f->add_node(nullptr);
    EXPECT_EQ(f->nodes.count, 2);
    EXPECT_EQ(second, f->find_node_by_name("N"));
    // Node names are matched with case, unlike the part file names looked up further down.
    EXPECT_EQ(f->find_node_by_name("n"), nullptr);
    EXPECT_EQ(second, f->find_node_by_item(t.at(1)));
    EXPECT_EQ(f->find_node_by_item(t.at(2)), nullptr);
    EXPECT_EQ(f->is_node_used("N"), 0);
    EXPECT_EQ(second, f->mark_node_used("N"));
    EXPECT_EQ(f->is_node_used("N"), 1);
    // The mark goes to the node that the name lookup returns, so the earlier namesake stays
    // unused.
    EXPECT_EQ(first->used, 0);
    EXPECT_EQ(f->mark_node_used("other"), nullptr);

    // Any address will do here, as the test only compares the pointer it gets back.
    int solid = 5;
    first->add_instance_to_list1(&solid);
    EXPECT_EQ(&solid, first->item1_at(0));
    EXPECT_EQ(first->item1_at(1), nullptr);
    EXPECT_EQ(first->item2_at(0), nullptr);
    PartNode::destroy(first);
    PartNode::destroy(second);
    PartFile::destroy(f);
}

TEST(ComponentOccurrenceTest, LongNamesKeepTheirEnd)
{
    PartFile *child = PartFile::create(("x\\" + std::string(40, 'c') + ".prt").c_str(), 3, nullptr);
    // A longer name is cut to its last 30 characters: 31 lose the leading "X", and 130 keep 30
    // times "d". Forty times "c" would be cut too, but it equals the child's name.
    struct Case {
        std::string given, kept;
    } cases[] = {
        {"short", "short"},
        {std::string(30, 'a'), std::string(30, 'a')},
        {"X" + std::string(30, 'b'), std::string(30, 'b')},
        {std::string(40, 'c'), std::string(40, 'c')}, // the child's own name stays whole
        {"Q" + std::string(129, 'd'), std::string(30, 'd')},
    };
    for (const Case &c : cases) {
        ComponentOccurrence *o =
            ComponentOccurrence::create(nullptr, child, nullptr, "node", c.given.c_str());
        EXPECT_EQ(c.kept, o->name) << c.given;
        // This compares addresses, whereas the check above compares text because c.kept is a
        // std::string.
        EXPECT_NE(c.given.c_str(), o->name); // a copy: the caller's text may go
        EXPECT_STREQ("node", o->node_name);
        // The name is a separate allocation reached through o, so it is freed first.
        free((void *)o->name);
        free(o);
    }
    PartFile::destroy(child);
}

class Ordering : public ::testing::Test {
protected:
    void SetUp() override
    {
        dtest::load_menu(dtest::standard_fields());
        free_part_lists();
        create_part_lists();
    }
    void TearDown() override { free_part_lists(); }
    // Every file starts with part index 0; a test that looks up by index sets its own.
    PartFile *file(const char *name)
    {
        PartFile *f = PartFile::create(name, 0, nullptr);
        part_file_list->append(f);
        return f;
    }
    void use(PartFile *parent, PartFile *child)
    {
        occurrence_list->append(
            ComponentOccurrence::create(parent, child, nullptr, nullptr, child->name));
    }
    // Joins the names in list order, so one-letter names give a short string to compare.
    std::string order()
    {
        std::string s;
        for (ListItem *p = part_file_list->head; p; p = p->next)
            s += static_cast<PartFile *>(p)->name;
        return s;
    }
};

// A top assembly using a sub-assembly that uses a part: top first, then the sub-assembly, then
// the parts; parts used by nothing keep their place behind them.
TEST_F(Ordering, ParentsComeBeforeChildren)
{
    // The files are added with the children ahead of their parents, P, L, S, T, so the expected
    // order needs real moves.
    PartFile *part = file("P");
    PartFile *loose = file("L");
    PartFile *sub = file("S");
    PartFile *top = file("T");
    use(sub, part);
    use(top, sub);
    EXPECT_EQ(order_part_files(), 0);
    EXPECT_EQ(order(), "TSPL");
    (void)loose;
}

TEST_F(Ordering, LookupsByIndexNameAndUse)
{
    PartFile *a = file("Alpha");
    PartFile *b = file("Beta");
    a->part_index = 2;
    b->part_index = 3;
    use(a, b);
    EXPECT_EQ(b, find_part_file(3));
    EXPECT_EQ(find_part_file(9), nullptr);
    // Case is ignored, but the whole name must match, so "Alph" finds nothing.
    EXPECT_EQ(a, find_part_file_by_name("ALPHA"));
    EXPECT_EQ(find_part_file_by_name("Alph"), nullptr);
    // Alpha is no occurrence's child yet, while Beta already is one through use(a, b).
    EXPECT_EQ(is_first_use_as_child(a), 1);
    EXPECT_EQ(is_first_use_as_child(b), 0);
    EXPECT_EQ(is_part_file_pending(3), 1);
    b->mark_written();
    EXPECT_EQ(is_part_file_pending(3), 0);
}

TEST_F(Ordering, ACyclicAssemblyIsReportedInsteadOfHanging)
{
    dtest::Log log;
    PartFile *a = file("A");
    PartFile *b = file("B");
    PartFile *c = file("C");
    use(a, b);
    use(b, c);
    use(c, a);
    EXPECT_EQ(order_part_files(), 1);
    EXPECT_EQ(log.count("cyclic part"), 1);
    EXPECT_EQ(part_file_list->count, 3);

    // Fresh lists keep A, B and C out of the second ordering.
    free_part_lists();
    create_part_lists();
    PartFile *self = file("Self");
    use(self, self);
    EXPECT_EQ(order_part_files(), 1);
    // The log still holds the first message, so the part name is needed to single out this one.
    EXPECT_EQ(log.count("cyclic part Self"), 1);
}

TEST_F(Ordering, TheCurrentPartSelectsItsInstanceMap)
{
    alloc_part_instance_maps(2);
    set_current_part(3, nullptr);
    EXPECT_EQ(get_current_part(), 3);
    EXPECT_EQ(current_instance_map_count(), 0);
    free_instance_maps();
    // Freeing the maps also drops both global lists, so TearDown() then runs with them already
    // null.
    EXPECT_EQ(part_file_list, nullptr);
    EXPECT_EQ(occurrence_list, nullptr);
    // Moves the current part off 3, whose map has just been freed.
    set_current_part(2, nullptr);
}

} // namespace
