// The neutral store: life and pool, parts, entities, lists and pooled texts.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "store_fixture.h"
#include "xlf_lists.h"

namespace {

using Store = StoreTest;

// SetUp has already run wfi000, so this is the state in which each test here begins: parts 0 to 2
// exist and none of the further parts that wfi150 reports on.
TEST_F(Store, StartsWithTheThreeFixedParts)
{
    WFI_PART_HEADER h = XLF_ask_WFI_PART_HEADER();
    EXPECT_EQ(h.count, 3);
    // The 9s are values that no call here should produce, so each check also proves that the out
    // value was written.
    int first = 9, count = 9, index = 9;
    EXPECT_EQ(wfi150(&first, &count), 0);
    // With no further part there is no first index to give, and -1 stands for that. Once parts 3
    // and 4 exist, the same call gives 3 and 2.
    EXPECT_EQ(first, -1);
    EXPECT_EQ(count, 0);
    // Asked for a part that is there from the start, wfi100 makes nothing: it hands back the index
    // with WFI_EXISTS. An argument of 4 is refused with 44 and the index becomes -1.
    EXPECT_EQ(wfi100(0, &index), WFI_EXISTS);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(wfi100(2, &index), WFI_EXISTS);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(wfi100(4, &index), 44);
    EXPECT_EQ(index, -1);
    // The chain runs from the newest part down to part 0.
    WFI_PART *p2 = nullptr, *p0 = nullptr;
    ASSERT_EQ(wfi106(2, &p2), 0);
    ASSERT_EQ(wfi106(0, &p0), 0);
    EXPECT_EQ(h.newest, p2);
    EXPECT_EQ(p2->older->older, p0);
    EXPECT_EQ(p0->older, nullptr);
    // The highest index is 2 here, so 3 is the first one out of range. The refused lookup also
    // clears p2, which still held part 2 from above.
    EXPECT_EQ(wfi106(3, &p2), WFI_BEYOND_RANGE);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(wfi106(-1, &p2), WFI_BEYOND_RANGE);
}

TEST_F(Store, PartIndicesFromRecordsAndFurtherParts)
{
    int index = -5;
    // The argument 3 asks for a further part and is not an index: the same call gives part 3 the
    // first time and part 4 the second.
    EXPECT_EQ(wfi100(3, &index), 0);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(wfi100(3, &index), 0);
    EXPECT_EQ(index, 4);
    int first, count;
    wfi150(&first, &count);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(count, 2);
    // Index to record and back again must agree for the fixed parts as well as for the two new
    // ones.
    for (int k = 0; k < 5; ++k) {
        WFI_PART *p = nullptr;
        ASSERT_EQ(wfi106(k, &p), 0);
        int back = -1;
        EXPECT_EQ(wfi105(p, &back), 0);
        EXPECT_EQ(back, k);
    }
    // A record is recognised by being in the part chain, so a zeroed one on the stack gets 43 and
    // index -1 instead of some default part.
    WFI_PART fake{};
    EXPECT_EQ(wfi105(&fake, &index), 43); // not in the chain
    EXPECT_EQ(index, -1);
    EXPECT_EQ(wfi105(nullptr, &index), 43);
    WFI_ENTITY *e = entity(20);
    EXPECT_EQ(wfi105(reinterpret_cast<WFI_PART *>(e), &index), 43); // wrong kind
}

TEST_F(Store, NamedPartsAreFoundByExactName)
{
    int a = -1, b = -1;
    // wfi102 both makes and finds: the first call with a name returns 0 and a new part, later
    // calls return WFI_EXISTS and the same index.
    EXPECT_EQ(wfi102("bracket.prt", &a), 0);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(wfi102("bracket.prt", &b), WFI_EXISTS);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(wfi102("Bracket.prt", &b), 0); // case counts
    EXPECT_EQ(b, 4);
    EXPECT_EQ(wfi102(nullptr, &b), WFI_PART_RULE);
    // An empty name finds the newest unnamed part, never a free slot.
    EXPECT_EQ(wfi101(4, nullptr), 0);
    // Part 4 is now a free slot and part 3 has a name, so a search from the newest part downwards
    // ends at part 2. The entity moved there next shows that the index found can be used.
    EXPECT_EQ(wfi102("", &b), WFI_EXISTS);
    EXPECT_EQ(b, 2);
    WFI_ENTITY *e = entity(20);
    EXPECT_EQ(wfi115(b, e), 0);
    // The buffer is larger than wfi125 needs and filled with 'x', so the byte at 257 shows where
    // writing stopped. The name has 11 characters, which leaves bytes 11 to 256 for NULs; a caller
    // must therefore provide 257 bytes however short the name is.
    char name[300];
    memset(name, 'x', sizeof name);
    EXPECT_EQ(wfi125(3, name), 0);
    EXPECT_STREQ(name, "bracket.prt");
    for (int i = 11; i < 257; ++i) EXPECT_EQ(name[i], 0) << i; // padded with NULs to 257 bytes
    EXPECT_EQ(name[257], 'x');
    EXPECT_EQ(wfi125(9, name), 43);
    EXPECT_EQ(wfi125(3, nullptr), WFI_NO_MEMORY);
}

TEST_F(Store, LongNamesAreCutAndStillFound)
{
    std::string longname(300, 'n');
    // The 'z' lies beyond the 256 characters that are kept. The second lookup can only succeed if
    // the name searched for is cut in the same way as the stored one; comparing the full 300
    // characters would make a new part on every call.
    longname[299] = 'z';
    int a = -1, b = -1;
    EXPECT_EQ(wfi102(longname.c_str(), &a), 0);
    char name[257];
    wfi125(a, name);
    EXPECT_EQ(strlen(name), 256u);
    EXPECT_EQ(wfi102(longname.c_str(), &b), WFI_EXISTS); // one part, not one per call
    EXPECT_EQ(b, a);
    EXPECT_EQ(wfi126(a, nullptr), WFI_NO_MEMORY);
}

TEST_F(Store, EmptiedPartSlotIsReusedBeforeANewPart)
{
    int index = 0;
    for (int k = 0; k < 5; ++k) wfi100(3, &index); // parts 3 to 7
    EXPECT_EQ(index, 7);
    entity(20, 4);
    entity(30, 4);
    wfi126(4, "old");
    // Both user words get values other than 0, so that the zeros read further down prove a reset.
    // wfi161 reads what wfi162 wrote, and wfi171 what wfi172 wrote.
    wfi162(4, 3);
    wfi172(4, 9);
    WFI_LIST *old_list = nullptr;
    wfi800(&old_list);
    // A new list starts in part 0, so it has to be moved before part 4 has a list of its own.
    ASSERT_EQ(wfi815(4, old_list), 0);
    int count = 0;
    // wfi101 reports how many entities it took out, here the two made above. Afterwards wfi110
    // gives -1 for the part, which marks a free slot and differs from the 0 of a part that is
    // merely empty.
    EXPECT_EQ(wfi101(4, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(wfi110(4, &count), 0);
    EXPECT_EQ(count, -1);
    char name[257];
    wfi125(4, name);
    EXPECT_STREQ(name, "");
    // The emptied part keeps its lists and user words until the slot is taken again.
    WFI_PART *slot = nullptr;
    wfi106(4, &slot);
    EXPECT_EQ(slot->list_count, 1);
    int word = 0;
    wfi161(4, &word);
    EXPECT_EQ(word, 3);
    // Slot 4 is taken although part 7 is the newest, and its count goes from -1 to 0, so it is no
    // longer free.
    EXPECT_EQ(wfi100(3, &index), 0);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(wfi110(4, &count), 0);
    EXPECT_EQ(count, 0);
    // The new part of the slot inherits nothing of the old one: no lists, user words 0, and the
    // old list can no longer be unlinked from a chain it is not in.
    EXPECT_EQ(slot->list_count, 0);
    EXPECT_EQ(slot->oldest_list, nullptr);
    EXPECT_EQ(slot->newest_list, nullptr);
    wfi161(4, &word);
    EXPECT_EQ(word, 0);
    wfi171(4, &word);
    EXPECT_EQ(word, 0);
    EXPECT_EQ(wfi801(old_list), WFI_PART_RULE);
    WFI_LIST *fresh_list = nullptr;
    wfi800(&fresh_list);
    EXPECT_EQ(wfi815(4, fresh_list), 0);
    EXPECT_EQ(slot->list_count, 1);
    EXPECT_EQ(slot->oldest_list, fresh_list);
    // Slot 4 was the only free one, so the next request adds part 8 after part 7.
    EXPECT_EQ(wfi100(3, &index), 0);
    EXPECT_EQ(index, 8);
    // A fixed part emptied keeps count 0 and is never a free slot.
    entity(20, 2);
    EXPECT_EQ(wfi101(2, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(wfi110(2, &count), 0);
    EXPECT_EQ(count, 0);
}

// The pointer to the old entity outlives the emptying of its part, while index 3 soon stands for a
// new part. Were the unlink accepted, it would change the count or the chain of a part that never
// held the entity.
TEST_F(Store, EntitiesOfAnEmptiedPartCannotBeUnlinkedIntoItsNewChain)
{
    int index;
    wfi100(3, &index);
    WFI_ENTITY *old = entity(20, 3);
    wfi101(3, nullptr);
    wfi100(3, &index); // the slot again
    ASSERT_EQ(index, 3);
    WFI_ENTITY *fresh = entity(30, 3);
    EXPECT_EQ(wfi201(old), WFI_PART_RULE);
    WFI_ENTITY *e = nullptr;
    // The walk finds fresh and then ends, and the count is still 1, so the refused unlink left
    // both as they were.
    EXPECT_EQ(wfi130(3, &e), 0);
    EXPECT_EQ(e, fresh);
    EXPECT_EQ(wfi131(3, &e), WFI_NONE);
    int count;
    wfi110(3, &count);
    EXPECT_EQ(count, 1);
}

TEST_F(Store, PartWordsAndBadIndices)
{
    int v = 7;
    EXPECT_EQ(wfi162(1, 3), 0);
    EXPECT_EQ(wfi161(1, &v), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(wfi172(2, -8), 0);
    EXPECT_EQ(wfi171(2, &v), 0);
    EXPECT_EQ(v, -8);
    EXPECT_EQ(wfi145(0, &v), 0);
    EXPECT_EQ(v, 0);
    // These four readers share one signature and one rule for a bad index: return 43 and set the
    // out value to 0. v is set to 5 on each turn so that the 0 must come from the call.
    struct {
        int (*ask)(int, int *);
    } askers[] = {{wfi110}, {wfi145}, {wfi161}, {wfi171}};
    for (auto a : askers) {
        v = 5;
        EXPECT_EQ(a.ask(3, &v), 43);
        EXPECT_EQ(v, 0); // out value 0 first
        EXPECT_EQ(a.ask(-1, &v), 43);
    }
    EXPECT_EQ(wfi162(3, 1), 43);
    EXPECT_EQ(wfi126(-2, "x"), 43);
}

TEST_F(Store, EntityMovesFollowThePartRules)
{
    WFI_ENTITY *e = entity(2620);
    int part = -1, type = 0;
    EXPECT_EQ(wfi235(e, &part), 0);
    EXPECT_EQ(part, 0);
    EXPECT_EQ(wfi230(e, &type), 0);
    EXPECT_EQ(type, 2620);
    // Part 0 is where entities start and cannot be a target, not even for an entity that is still
    // in it.
    EXPECT_EQ(wfi115(0, e), WFI_PART_RULE);
    EXPECT_EQ(wfi115(2, e), 0);
    // An entity leaves part 0 once. After that, a move to its own part and a move to a different
    // one are both refused, with separate codes so that callers can tell them apart.
    EXPECT_EQ(wfi115(2, e), WFI_SAME_PART);
    EXPECT_EQ(wfi115(1, e), WFI_OTHER_PART);
    EXPECT_EQ(wfi115(9, entity(20)), 43);
    EXPECT_EQ(wfi235(e, &part), 0);
    EXPECT_EQ(part, 2);
    // Only the one successful move counts as a placement; the refused ones before it added
    // nothing.
    EXPECT_EQ(e->header->placement_count, 1);
    int n0, n2;
    wfi110(0, &n0);
    wfi110(2, &n2);
    EXPECT_EQ(n0, 1); // the bad-target entity stayed in part 0
    EXPECT_EQ(n2, 1);
    EXPECT_EQ(wfi115(2, nullptr), 43);
    WFI_PART *p = nullptr;
    wfi106(1, &p);
    // A part record passed as an entity is refused with the same 43 as a null pointer.
    EXPECT_EQ(wfi115(2, reinterpret_cast<WFI_ENTITY *>(p)), 43);
}

TEST_F(Store, UnlinkedEntityStaysOut)
{
    // b is the middle one of three, so unlinking it must join a and c in both directions.
    WFI_ENTITY *a = entity(20, 2), *b = entity(20, 2), *c = entity(20, 2);
    EXPECT_EQ(wfi201(b), 0);
    int count;
    wfi110(2, &count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(a->next, c);
    EXPECT_EQ(c->previous, a);
    int part = -1;
    wfi235(b, &part);
    EXPECT_EQ(part, 2); // the owner word is kept
    // A second unlink or a move would follow stale links: both are refused and change nothing.
    EXPECT_EQ(wfi201(b), WFI_PART_RULE);
    // Part 3 does not exist in this test, yet the answer is WFI_PART_RULE and not 43: whether the
    // entity is linked is decided before the target index is looked at.
    EXPECT_EQ(wfi115(3, b), WFI_PART_RULE);
    // wfi131 takes the current entity and returns the next one through the same pointer, so it is
    // given a copy.
    WFI_ENTITY *w = b;
    EXPECT_EQ(wfi131(2, &w), WFI_PART_RULE);
    wfi110(2, &count);
    EXPECT_EQ(count, 2);
    // Unlinking from part 0 (the mappers' failure path) keeps part 0 whole.
    WFI_ENTITY *x = entity(30), *y = entity(30);
    // x is the oldest entity in part 0, so its removal has to move the start of the chain on to y.
    EXPECT_EQ(wfi201(x), 0);
    EXPECT_EQ(wfi201(x), WFI_PART_RULE);
    WFI_ENTITY *first = nullptr;
    EXPECT_EQ(wfi130(0, &first), 0);
    EXPECT_EQ(first, y);
    wfi110(0, &count);
    EXPECT_EQ(count, 1);
}

TEST_F(Store, WalksByPartAndType)
{
    std::vector<WFI_ENTITY *> made;
    // Type 20 sits at positions 0, 2 and 4 with other types between, so a walk by type has to skip
    // entities and a walk by part must not.
    int types[] = {20, 30, 20, 50, 20};
    for (int t : types) made.push_back(entity(t, 2));
    std::vector<WFI_ENTITY *> walked;
    WFI_ENTITY *e = nullptr;
    // wfi131 moves e on in place and is the only step of the loop. The order is the one in which
    // the entities were moved into the part, and at the end e is null.
    for (int s = wfi130(2, &e); s == 0; s = wfi131(2, &e)) walked.push_back(e);
    EXPECT_EQ(walked, made);
    EXPECT_EQ(e, nullptr);
    int count = 0;
    EXPECT_EQ(wfi140(2, 20, &count), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(wfi135(2, 20, &e), 0);
    EXPECT_EQ(e, made[0]);
    EXPECT_EQ(wfi136(2, 20, &e), 0);
    EXPECT_EQ(e, made[2]);
    EXPECT_EQ(wfi136(2, 20, &e), 0);
    EXPECT_EQ(e, made[4]);
    EXPECT_EQ(wfi136(2, 20, &e), WFI_NONE);
    // The number given to wfi123 counts from 1 and only among entities of the type asked for: the
    // third 20 is made[4], the fifth entity of the part.
    EXPECT_EQ(wfi123(2, 20, 3, &e), 0);
    EXPECT_EQ(e, made[4]);
    EXPECT_EQ(wfi123(2, 20, 4, &e), WFI_NONE);
    EXPECT_EQ(wfi123(2, 50, 1, &e), 0);
    EXPECT_EQ(e, made[3]);
    EXPECT_EQ(wfi135(2, 60, &e), WFI_NONE);
    EXPECT_EQ(wfi130(1, &e), WFI_NONE);
    EXPECT_EQ(wfi130(7, &e), 43);
    e = made[0];
    EXPECT_EQ(wfi131(1, &e), WFI_PART_RULE); // e is in another part
    // The address of a plain int stands in for a record whose first word is 2. The walk must
    // refuse it on that word alone, before it follows any link.
    e = reinterpret_cast<WFI_ENTITY *>(&count);
    count = 2; // a list's kind word
    EXPECT_EQ(wfi131(2, &e), 43);
}

TEST_F(Store, EntityWords)
{
    WFI_ENTITY *e = entity(700);
    int obj = 5;
    intptr_t tag = 5;
    EXPECT_EQ(wfi250(e, &obj), 0);
    EXPECT_EQ(obj, 0);
    EXPECT_EQ(wfi251(e, 123456), 0);
    wfi250(e, &obj);
    EXPECT_EQ(obj, 123456);
    EXPECT_EQ(wfi255(e, &tag), 0);
    EXPECT_EQ(tag, 0);
    // The tag word holds a top STEP instance's address on export.
    int instance_stand_in = 0;
    // The word has to be as wide as a pointer, since an int would cut a 64-bit address. Plain
    // numbers, negative ones included, go through it unchanged too.
    EXPECT_EQ(wfi256(e, reinterpret_cast<intptr_t>(&instance_stand_in)), 0);
    wfi255(e, &tag);
    EXPECT_EQ(reinterpret_cast<int *>(tag), &instance_stand_in);
    wfi256(e, -99999);
    wfi255(e, &tag);
    EXPECT_EQ(tag, -99999);
    EXPECT_EQ(wfi255(nullptr, &tag), 43);
    EXPECT_EQ(tag, 0);
    EXPECT_EQ(wfi230(nullptr, &obj), 43);
    EXPECT_EQ(obj, 0);
}

TEST_F(Store, PoolBlocksAlignmentAndLeftOvers)
{
    LinkList *blocks = WFI_GetWFIBlockList();
    ASSERT_NE(blocks, nullptr);
    int before = LL_GetListSize(blocks);
    // The records made by wfi000 already opened the first block.
    EXPECT_EQ(before, 1);
    void *big = nullptr, *small = nullptr;
    // A request larger than the usual block gets a block of exactly its own size, so nothing is
    // left of it and even the 16 bytes asked for next need a third block.
    EXPECT_EQ(wfi005(600000, &big), 0);
    EXPECT_EQ(LL_GetListSize(blocks), 2);
    WFIBlock *b = static_cast<WFIBlock *>(LL_GetListItemData(blocks->tail));
    EXPECT_EQ(b->size, 600000);
    EXPECT_EQ(b->memory, big);
    EXPECT_EQ(wfi005(16, &small), 0);
    EXPECT_EQ(LL_GetListSize(blocks), 3);
    EXPECT_EQ(b->left_over, 0); // the 600000-byte block was used up
    WFIBlock *c = static_cast<WFIBlock *>(LL_GetListItemData(blocks->tail));
    EXPECT_EQ(c->size, WFI_BLOCK_SIZE);
    // Sizes are rounded up to a multiple of 8: two requests of 3 bytes lie 8 bytes apart, which
    // keeps each address aligned for pointers.
    void *p = nullptr, *q = nullptr;
    wfi005(3, &p);
    wfi005(3, &q);
    EXPECT_EQ(static_cast<char *>(q) - static_cast<char *>(p), 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    const unsigned char *z = static_cast<unsigned char *>(big);
    // Callers get zeroed memory. The bytes are folded into one flag so that a failure is reported
    // once and not up to 600000 times.
    bool zero = true;
    for (int i = 0; i < 600000; ++i) zero = zero && z[i] == 0;
    EXPECT_TRUE(zero);
    // A request that does not fit the rest of a block opens a new one and records the rest.
    void *r;
    // The requests for 16, 3 and 3 bytes took 32 bytes of block c, so a request only 8 bytes short
    // of a whole block cannot fit there and c becomes the last block but one.
    wfi005(WFI_BLOCK_SIZE - 8, &r);
    WFIBlock *d = static_cast<WFIBlock *>(LL_GetListItemData(blocks->tail->previous));
    EXPECT_EQ(d, c);
    EXPECT_GT(c->left_over, 0);
    EXPECT_LT(c->left_over, WFI_BLOCK_SIZE);
}

TEST_F(Store, ReleaseReportsEveryBlockNewestFirst)
{
    void *p;
    wfi005(600000, &p);
    wfi005(100, &p);
    sent_messages().clear();
    EXPECT_EQ(wfi001(), 0);
    EXPECT_EQ(WFI_GetWFIBlockList(), nullptr);
    std::vector<SentMessage> &m = sent_messages();
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].code, 31016);
    // Three blocks exist: the one from SetUp, the one of 600000 bytes and the one opened for the
    // 100 bytes. The first message gives their number, then one follows for each block with its
    // number, its size in units of 1024 bytes and its unused rest.
    EXPECT_EQ(m[0].values, std::vector<int>{3});
    EXPECT_EQ(m[1].code, 31017);
    EXPECT_EQ(m[1].values[0], 3);
    EXPECT_EQ(m[1].values[1], 512);
    // The rest is recorded only when a later block is opened, so the newest block reports 0
    // although just 100 bytes of it were asked for.
    EXPECT_EQ(m[1].values[2], 0);
    EXPECT_EQ(m[2].values, (std::vector<int>{2, 600000 / 1024, 0}));
    EXPECT_EQ(m[3].values[0], 1);
    EXPECT_GT(m[3].values[2], 0); // the first block's unused rest
    for (const SentMessage &s : m) EXPECT_EQ(s.interactive, 0);
    EXPECT_EQ(XLF_ask_WFI_PART_HEADER().count, 0);
    sent_messages().clear();
    EXPECT_EQ(wfi001(), 0); // no store: nothing to report
    EXPECT_TRUE(sent_messages().empty());
    ASSERT_EQ(wfi000(), 0); // for the fixture's release
}

TEST_F(Store, StartingAgainReleasesAStoreLeftOpen)
{
    entity(20, 2);
    sent_messages().clear();
    // No wfi001 comes before this second start. Message 31016 shows that the open store was
    // released first, and part 2 must come back without its entity.
    ASSERT_EQ(wfi000(), 0);
    ASSERT_FALSE(sent_messages().empty());
    EXPECT_EQ(sent_messages()[0].code, 31016);
    int count = -1;
    wfi110(2, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(XLF_ask_WFI_PART_HEADER().count, 3);
}

TEST_F(Store, PooledTexts)
{
    // The pointer starts as something other than null, so the null below must have been written by
    // the call. A missing text is a valid input and gives a null copy with status 0.
    char *s = reinterpret_cast<char *>(1);
    EXPECT_EQ(wfi901(nullptr, &s), 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(wfi901("FACE_1", &s), 0);
    EXPECT_STREQ(s, "FACE_1");
    char *t = s;
    EXPECT_EQ(wfi901("other", &s), 0);
    EXPECT_NE(s, t); // always a new copy
    EXPECT_STREQ(t, "FACE_1");
    EXPECT_EQ(wfi900("abcdef", &s, 3), 0);
    EXPECT_STREQ(s, "abc");
    // A length beyond the text copies the text and no byte after its end.
    char shortbuf[4] = {'x', 'y', '\0', 'Q'};
    // The array has no NUL after the 'Q', so a copy that trusted the length of 1000 would read
    // beyond it. The copy has to end at the first NUL.
    EXPECT_EQ(wfi900(shortbuf, &s, 1000), 0);
    EXPECT_STREQ(s, "xy");
    EXPECT_EQ(wfi900(nullptr, &s, 5), 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(wfi900("abc", &s, -1), WFI_NO_MEMORY);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(wfi900("abc", nullptr, 2), WFI_NO_MEMORY);
    // Length 0 gives an empty text, not the null pointer that a missing text gives.
    EXPECT_EQ(wfi900("abc", &s, 0), 0);
    EXPECT_STREQ(s, "");
}

// Positions count from 1. wfi813 leaves v alone when it fails, so a bad position returns -1 along
// with the failed check. A read also moves the list's remembered cell, which some tests use on
// purpose.
WFI_VALUE at(WFI_LIST *l, int pos)
{
    WFI_VALUE v = -1;
    EXPECT_EQ(wfi813(l, pos, &v), 0);
    return v;
}

// Reads the list from front to back, which leaves the remembered cell at the last position.
std::vector<WFI_VALUE> values(WFI_LIST *l)
{
    std::vector<WFI_VALUE> out;
    int n = 0;
    wfi810(l, &n);
    for (int i = 1; i <= n; ++i) out.push_back(at(l, i));
    return out;
}

TEST_F(Store, ListPositions)
{
    WFI_LIST *l = nullptr;
    ASSERT_EQ(wfi800(&l), 0);
    // Position 1 is allowed on an empty list, because an insert may go one place past the last
    // value.
    EXPECT_EQ(wfi812(l, 1, 10), 0);
    EXPECT_EQ(wfi811(l, 20), 0);
    EXPECT_EQ(values(l), (std::vector<WFI_VALUE>{10, 20}));
    // The new value takes the position given and pushes the old one back: 15 at position 2 turns
    // 10, 20 into 10, 15, 20. Position 4 then equals the count plus one and appends.
    EXPECT_EQ(wfi812(l, 2, 15), 0);
    EXPECT_EQ(l->current, 2);
    EXPECT_EQ(wfi812(l, 4, 30), 0);
    EXPECT_EQ(wfi812(l, 1, 5), 0);
    EXPECT_EQ(values(l), (std::vector<WFI_VALUE>{5, 10, 15, 20, 30}));
    EXPECT_EQ(wfi812(l, 0, 1), WFI_BELOW_RANGE);
    // With five values, position 6 would still append, so 7 is the first one refused. Reads stop
    // one earlier, at 5, and a refused read leaves v at 77.
    EXPECT_EQ(wfi812(l, 7, 1), WFI_BEYOND_RANGE);
    WFI_VALUE v = 77;
    EXPECT_EQ(wfi813(l, 6, &v), WFI_BEYOND_RANGE);
    EXPECT_EQ(v, 77);
    EXPECT_EQ(wfi813(l, 0, &v), WFI_BELOW_RANGE);
    int pos = -1;
    // A search returns the position and also makes the cell it found the remembered one. When
    // nothing is found the position is 0, which is no valid position.
    EXPECT_EQ(wfi817(l, 15, &pos), 0);
    EXPECT_EQ(pos, 3);
    EXPECT_EQ(l->current, 3);
    EXPECT_EQ(wfi817(l, 99, &pos), WFI_NONE);
    EXPECT_EQ(pos, 0);
    // Reads after a search go on from the right cell.
    EXPECT_EQ(at(l, 4), 20);
    EXPECT_EQ(at(l, 2), 10);
    int count;
    EXPECT_EQ(wfi810(l, &count), 0);
    EXPECT_EQ(count, 5);
}

TEST_F(Store, ListRemovals)
{
    WFI_LIST *l = nullptr;
    wfi800(&l);
    for (WFI_VALUE v : {1, 2, 3}) wfi811(l, v);
    // Removing the last value must also move the list's end back, or the append that follows would
    // hang on to a cell that is gone.
    EXPECT_EQ(wfi819(l, 3), 0);
    EXPECT_EQ(values(l), (std::vector<WFI_VALUE>{1, 2}));
    EXPECT_EQ(wfi811(l, 4), 0); // the last cell moved back correctly
    EXPECT_EQ(values(l), (std::vector<WFI_VALUE>{1, 2, 4}));
    // This read is here for its side effect: position 3 is now remembered. Removing position 2
    // moves that cell forward, so the remembered position must drop to 2 with it or the next read
    // would start one cell off.
    at(l, 3);
    EXPECT_EQ(wfi819(l, 2), 0); // a remembered cell beyond the removal stays right
    EXPECT_EQ(l->current, 2);
    EXPECT_EQ(at(l, 2), 4);
    EXPECT_EQ(wfi819(l, 1), 0);
    EXPECT_EQ(values(l), (std::vector<WFI_VALUE>{4}));
    EXPECT_EQ(wfi819(l, 2), WFI_BEYOND_RANGE);
    EXPECT_EQ(wfi819(l, 0), WFI_BELOW_RANGE);
    EXPECT_EQ(wfi819(l, 1), 0);
    int count = -1;
    wfi810(l, &count);
    EXPECT_EQ(count, 0);
    // An empty list remembers no cell, and 0 says so. The append after it must work as on a new
    // list.
    EXPECT_EQ(l->current, 0);
    EXPECT_EQ(wfi811(l, 8), 0);
    EXPECT_EQ(values(l), (std::vector<WFI_VALUE>{8}));
}

TEST_F(Store, ListValuesHoldRecordAddresses)
{
    WFI_LIST *l = nullptr;
    wfi800(&l);
    WFI_ENTITY *e = entity(2620);
    // List values are wide enough for a record's address, and addresses and plain numbers can be
    // mixed in one list.
    wfi811(l, reinterpret_cast<WFI_VALUE>(e));
    wfi811(l, -5);
    EXPECT_EQ(reinterpret_cast<WFI_ENTITY *>(at(l, 1)), e);
    EXPECT_EQ(at(l, 2), -5);
}

TEST_F(Store, ListMovesAndUnlinks)
{
    WFI_LIST *a = nullptr, *b = nullptr, *c = nullptr;
    wfi800(&a);
    wfi800(&b);
    wfi800(&c);
    WFI_PART *p0 = nullptr, *p2 = nullptr;
    wfi106(0, &p0);
    wfi106(2, &p2);
    // New lists join part 0 at the newest end. Moving b away later takes the middle one out, so a
    // and c must become neighbours.
    EXPECT_EQ(p0->list_count, 3);
    EXPECT_EQ(p0->newest_list, c);
    EXPECT_EQ(p0->oldest_list, a);
    EXPECT_EQ(wfi815(0, b), WFI_PART_RULE);
    EXPECT_EQ(wfi815(2, b), 0);
    EXPECT_EQ(wfi815(2, b), WFI_SAME_PART);
    EXPECT_EQ(wfi815(1, b), WFI_OTHER_PART);
    EXPECT_EQ(wfi815(5, a), 43);
    EXPECT_EQ(p0->list_count, 2);
    EXPECT_EQ(a->newer, c);
    EXPECT_EQ(c->older, a);
    EXPECT_EQ(p2->newest_list, b);
    EXPECT_EQ(b->owner, 2);
    EXPECT_EQ(b->placement_count, 1);
    EXPECT_EQ(wfi801(b), 0);
    EXPECT_EQ(p2->list_count, 0);
    EXPECT_EQ(p2->newest_list, nullptr);
    EXPECT_EQ(b->placement_count, 1); // not below 1
    EXPECT_EQ(wfi801(b), WFI_PART_RULE);
    // b still names part 2 as its owner, but the answer is WFI_PART_RULE and not WFI_SAME_PART,
    // because an unlinked list is refused before the parts are compared.
    EXPECT_EQ(wfi815(2, b), WFI_PART_RULE);
    EXPECT_EQ(wfi801(c), 0);
    EXPECT_EQ(p0->newest_list, a);
    EXPECT_EQ(p0->list_count, 1);
    EXPECT_EQ(wfi801(nullptr), 43);
    EXPECT_EQ(wfi810(reinterpret_cast<WFI_LIST *>(entity(20)), nullptr), 43);
}

TEST_F(Store, ReadsAndInsertsFromTheRememberedCellStayRight)
{
    WFI_LIST *l = nullptr;
    wfi800(&l);
    const int n = 3000;
    for (int i = 1; i <= n; ++i) wfi811(l, i);
    long long sum = 0;
    // Reading in rising order lets each read go on from the cell remembered by the one before,
    // instead of counting from the front every time. The sum is 3000 * 3001 / 2 = 4501500.
    for (int i = 1; i <= n; ++i) {
        WFI_VALUE v;
        ASSERT_EQ(wfi813(l, i, &v), 0);
        sum += v;
    }
    EXPECT_EQ(sum, (long long)n * (n + 1) / 2);
    // Each insert lands just after the next original value: 1, -1, 2, 3 after the first, then 1,
    // -1, 2, -1, 3. The 1500 inserts end behind the value 1500 and make 4500 values in all.
    for (int i = 2; i <= n; i += 2) ASSERT_EQ(wfi812(l, i, -1), 0); // rising inserts
    int count;
    wfi810(l, &count);
    EXPECT_EQ(count, n + n / 2);
    std::vector<WFI_VALUE> all = values(l);
    for (int i = 0; i < n; ++i) { // 1, -1, 2, -1, ... then the rest in order
        if (i < n / 2) {
            ASSERT_EQ(all[2 * i], i + 1);
            ASSERT_EQ(all[2 * i + 1], -1);
        } else {
            // From index 3000 on the originals stand alone: i = 1500 gives index 1500 + 1500 and
            // the value 1501.
            ASSERT_EQ(all[n / 2 + i], i + 1);
        }
    }
    EXPECT_EQ(at(l, 5), 3); // backward after the end: from the first cell
}

} // namespace
