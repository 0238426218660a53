// Entity lists, linked lists, hash tables and bit routines.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platsys/error.h"
#include "platsys/sm.h"
#include "xlf_bits.h"
#include "xlf_lists.h"

namespace {

// A put with an index already in the list overwrites that item, so the count stays 1. An unknown
// list name gives 0 from both put and get, and put does not create the list.
TEST(Entlist, PutReplacesByIndexAndGrowsByTen)
{
    ASSERT_EQ(XlfEntlistCreate("faces", 0), 1);
    EXPECT_EQ(XlfEntlistCapacity("faces"), 10);
    EXPECT_EQ(XlfEntlistPut("faces", 5, 50), 1);
    EXPECT_EQ(XlfEntlistPut("faces", 5, 60), 1);
    EXPECT_EQ(XlfEntlistCount("faces"), 1);
    EXPECT_EQ(XlfEntlistGet("faces", 5), 60);
    EXPECT_EQ(XlfEntlistPut("nosuch", 5, 50), 0);
    EXPECT_EQ(XlfEntlistGet("nosuch", 5), 0);
    // Indices 100 to 109 are all new, so the count goes from 1 to 11. That is one more than the
    // first ten places hold, and the capacity steps to 20. The last item, 109, gets 9 + 1 = 10.
    for (int i = 0; i < 10; ++i) XlfEntlistPut("faces", 100 + i, i + 1);
    EXPECT_EQ(XlfEntlistCount("faces"), 11);
    EXPECT_EQ(XlfEntlistCapacity("faces"), 20);
    EXPECT_EQ(XlfEntlistGet("faces", 109), 10);
    EXPECT_EQ(XlfEntlistCreate("faces", 3), 1); // exists: unchanged
    EXPECT_EQ(XlfEntlistCount("faces"), 11);
    EXPECT_EQ(XlfEntlistDestroy("faces"), 1);
    EXPECT_EQ(XlfEntlistDestroy("faces"), 0);
}

TEST(Entlist, LookupsByIndexAndKeyIncludingOutOfRangeIndices)
{
    ASSERT_EQ(XlfEntlistCreate("edges", 4), 1);
    for (int i = 0; i < 6; ++i) XlfEntlistPut("edges", i, 1000 + i); // index order: direct hits
    // This is the seventh item, at position 6, so its index and its position differ and only a
    // search by index can find it.
    XlfEntlistPut("edges", -3, 77);                                  // out of order
    EXPECT_EQ(XlfEntlistGet("edges", 4), 1004);
    EXPECT_EQ(XlfEntlistGet("edges", -3), 77); // a negative index is looked up, not used as a place
    EXPECT_EQ(XlfEntlistGet("edges", 7), 0);   // beyond the items
    // A huge index must be checked against the item count before it is used as a position, or the
    // read would land far outside the array.
    EXPECT_EQ(XlfEntlistGet("edges", 1 << 30), 0);
    int index = 99, key = 99;
    EXPECT_EQ(XlfEntlistGetIndex("edges", 1003, &index), 1);
    EXPECT_EQ(index, 3);
    // 5 is an index here, not a key: the keys are 1000 to 1005 and 77. The failed search writes -1
    // over the 3 left by the call before, because 0 would be a valid index.
    EXPECT_EQ(XlfEntlistGetIndex("edges", 5, &index), 0);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(XlfEntlistGetEntity("edges", -3, &key), 1);
    EXPECT_EQ(key, 77);
    EXPECT_EQ(XlfEntlistGetEntity("edges", 40, &key), 0);
    EXPECT_EQ(key, 0);
    XlfEntlistDestroy("edges");
}

TEST(Entlist, DestroyingTheFirstKeepsTheOthers)
{
    // Lists are found by name in one registry that outlives a test, so each test destroys the
    // lists it made. Here "a", "b" and "c" hold 10, 20 and 30 at index 1, which shows at once if a
    // name leads to the wrong list.
    const char *names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        XlfEntlistCreate(names[i], 0);
        XlfEntlistPut(names[i], 1, 10 * (i + 1));
    }
    EXPECT_EQ(XlfEntlistDestroy("a"), 1);
    EXPECT_EQ(XlfEntlistGet("a", 1), 0);
    EXPECT_EQ(XlfEntlistGet("b", 1), 20);
    EXPECT_EQ(XlfEntlistGet("c", 1), 30);
    // The registry grows past ten lists.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(XlfEntlistCreate(("l" + std::to_string(i)).c_str(), 0), 1);
    // "b" and "c" plus the 25 new lists make 27, so "c" must still be found after the registry has
    // grown.
    EXPECT_EQ(XlfEntlistGet("c", 1), 30);
    for (int i = 0; i < 25; ++i) XlfEntlistDestroy(("l" + std::to_string(i)).c_str());
    XlfEntlistDestroy("b");
    XlfEntlistDestroy("c");
}

TEST(Entlist, MissingArgumentsAreReportedWhenCheckingAndAnswerNothing)
{
    XlfEntlistCreate("chk", 0);
    XlfEntlistPut("chk", 1, 5);
    int index = 0;
    // The checking level is global. It is raised only for the three bad calls and set back to 0
    // before the messages are compared, so the later silent call and the other tests run
    // unchecked.
    MACH__checking_level = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(XlfEntlistGetIndex(nullptr, 5, &index), 0);
    // A key of 0 counts as missing, just like a null pointer.
    EXPECT_EQ(XlfEntlistGetIndex("chk", 0, &index), 0);
    EXPECT_EQ(XlfEntlistGetIndex("chk", 5, nullptr), 0);
    std::string out = testing::internal::GetCapturedStderr();
    MACH__checking_level = 0;
    EXPECT_NE(out.find("Assertion failed: name != 0"), std::string::npos);
    EXPECT_NE(out.find("Assertion failed: key != 0"), std::string::npos);
    // The text is matched exactly: this message has no space after the !=, unlike the other two.
    EXPECT_NE(out.find("Assertion failed: index !=0"), std::string::npos);
    testing::internal::CaptureStderr();
    EXPECT_EQ(XlfEntlistGetIndex(nullptr, 5, &index), 0); // checking off: silent
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    XlfEntlistDestroy("chk");
}

// The int held by an item.
int val(LinkListItem *it) { return it ? *static_cast<int *>(LL_GetListItemData(it)) : -1; }

// Passing the address of the parameter works only because the item copies the bytes; a kept
// pointer would dangle once this function returns.
LinkListItem *item(int v) { return LL_CreateListItem(sizeof v, &v); }

TEST(LinkList, StackAndQueue)
{
    LinkList *l = LL_CreateLinkList();
    for (int v : {1, 2, 3}) LL_Push(l, item(v));
    std::vector<int> got;
    // Pop unlinks the item and hands it to the caller, who must delete it. An empty list gives
    // null, which ends the loop.
    while (LinkListItem *it = LL_Pop(l)) {
        got.push_back(val(it));
        LL_DeleteListItem(it);
    }
    EXPECT_EQ(got, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(LL_GetListSize(l), 0);
    // Taking out the last item also resets the direction to 0, and the same list can then be
    // filled again as a queue.
    EXPECT_EQ(LL_GetListDirection(l), 0);
    for (int v : {1, 2, 3}) LL_EnQueue(l, item(v));
    got.clear();
    while (LinkListItem *it = LL_DeQueue(l)) {
        got.push_back(val(it));
        LL_DeleteListItem(it);
    }
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(LL_GetListDirection(l), 0);
    EXPECT_EQ(LL_GetCurrentItem(l), nullptr);
    LL_FreeLinkList(l);
}

// The first and last getters set both the current item and the direction, and LL_GetNextItem then
// follows that direction. The same call therefore walks 1 to 4 after the first getter and 4 to 1
// after the last.
TEST(LinkList, WalksBothWaysAndRemovesInside)
{
    LinkList *l = LL_CreateLinkList();
    for (int v : {1, 2, 3, 4}) LL_AddToTail(l, item(v));
    std::vector<int> fwd;
    for (LinkListItem *it = LL_GetFirstItem(l); it; it = LL_GetNextItem(l)) fwd.push_back(val(it));
    EXPECT_EQ(fwd, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(val(LL_GetCurrentItem(l)), 4); // the end leaves current alone
    std::vector<int> back;
    for (LinkListItem *it = LL_GetLastItem(l); it; it = LL_GetNextItem(l)) back.push_back(val(it));
    EXPECT_EQ(back, (std::vector<int>{4, 3, 2, 1}));

    // Remove 3 while stepping backward: current becomes its previous neighbour (2).
    LL_GetLastItem(l);
    LL_GetNextItem(l);
    LinkListItem *three = LL_RemoveCurrent(l);
    EXPECT_EQ(val(three), 3);
    EXPECT_EQ(three->previous, nullptr);
    EXPECT_EQ(three->next, nullptr);
    EXPECT_EQ(val(LL_GetCurrentItem(l)), 2);
    EXPECT_EQ(LL_GetListSize(l), 3);
    // Deleting an unlinked item gives null. An item still in a list is not freed and comes back as
    // the result.
    EXPECT_EQ(LL_DeleteListItem(three), nullptr);

    // Remove the head, then step backward from the new head: nothing.
    LL_GetFirstItem(l);
    LinkListItem *one = LL_RemoveCurrent(l);
    EXPECT_EQ(val(one), 1);
    LL_DeleteListItem(one);
    EXPECT_EQ(val(LL_GetCurrentItem(l)), 2);
    LL_SetListDirection(l, 2);
    EXPECT_EQ(LL_GetNextItem(l), nullptr);
    // The new head must not keep a link to the removed item 1, which is already freed; the
    // backward step above would otherwise follow it.
    EXPECT_EQ(l->head->previous, nullptr);
    // Remove the tail: its predecessor becomes tail and current.
    LL_GetLastItem(l);
    LinkListItem *four = LL_RemoveCurrent(l);
    EXPECT_EQ(val(four), 4);
    LL_DeleteListItem(four);
    // Items 3, 1 and 4 are gone, so 2 is the only one left and is both head and tail.
    EXPECT_EQ(l->tail, l->head);
    EXPECT_EQ(l->tail->next, nullptr);
    LL_FreeLinkList(l);
}

TEST(LinkList, InsertFollowsTheDirectionAndMovesTheEnds)
{
    LinkList *l = LL_CreateLinkList();
    EXPECT_EQ(val(LL_InsertListItem(l, item(5))), 5); // empty list: as a head
    LL_GetFirstItem(l);                               // direction 1: before current
    LL_InsertListItem(l, item(4));
    EXPECT_EQ(val(l->head), 4);
    LL_GetLastItem(l); // direction 2: after current
    LL_InsertListItem(l, item(6));
    EXPECT_EQ(val(l->tail), 6);
    LL_GetFirstItem(l);
    LL_GetNextItem(l); // at 5, forward
    // The list is 4, 5, 6 with 5 current and the direction forward, so 45 goes in before 5 and
    // gives 4, 45, 5, 6.
    LL_InsertListItem(l, item(45));
    std::vector<int> all;
    for (LinkListItem *it = LL_GetFirstItem(l); it; it = LL_GetNextItem(l)) all.push_back(val(it));
    EXPECT_EQ(all, (std::vector<int>{4, 45, 5, 6}));
    EXPECT_EQ(LL_GetListSize(l), 4);
    LinkListItem *linked = l->head->next;
    EXPECT_EQ(LL_DeleteListItem(linked), linked); // still linked: left alone
    // An unknown direction is refused with 0, and the forward direction set by the last walk
    // stays.
    EXPECT_EQ(LL_SetListDirection(l, 7), 0);
    EXPECT_EQ(LL_GetListDirection(l), 1);
    // Emptying drops the items but keeps the list itself, which still has to be freed.
    EXPECT_EQ(LL_EmptyLinkList(l), l);
    EXPECT_EQ(LL_GetListSize(l), 0);
    EXPECT_EQ(LL_GetFirstItem(l), nullptr);
    LL_FreeLinkList(l);
}

TEST(LinkList, ItemDataIsAPrivateCopy)
{
    char text[] = "block";
    // The size counts the closing zero: five letters plus one. The 3 for "ab" below follows the
    // same rule.
    LinkListItem *it = LL_CreateListItem(6, text);
    text[0] = 'X';
    EXPECT_STREQ(static_cast<char *>(LL_GetListItemData(it)), "block");
    // Here 0 means success and 1 failure, the reverse of the entity list calls.
    EXPECT_EQ(LL_SetListItemData(it, 3, "ab"), 0);
    EXPECT_STREQ(static_cast<char *>(LL_GetListItemData(it)), "ab");
    EXPECT_EQ(LL_GetListItemSize(it), 3);
    EXPECT_EQ(LL_SetListItemData(nullptr, 3, "ab"), 1);
    EXPECT_EQ(LL_SetListItemData(it, -1, "ab"), 1);
    // This drops only the data and sets the size to 0; the item itself remains and is deleted
    // separately.
    LL_FreeListItemData(it);
    EXPECT_EQ(LL_GetListItemData(it), nullptr);
    EXPECT_EQ(LL_GetListItemSize(it), 0);
    LL_DeleteListItem(it);
    EXPECT_EQ(LL_CreateListItem(-4, nullptr), nullptr);
    LinkListItem *z = LL_CreateListItem(8, nullptr); // no data: zeros
    EXPECT_EQ(*static_cast<long long *>(LL_GetListItemData(z)), 0);
    LL_DeleteListItem(z);
    // NULL lists answer nothing.
    EXPECT_EQ(LL_GetListSize(nullptr), 0);
    EXPECT_EQ(LL_Pop(nullptr), nullptr);
    EXPECT_EQ(LL_AddToHead(nullptr, nullptr), nullptr);
}

TEST(Hash, ChainsStayInKeyOrder)
{
    cvu_hash_word *t = nullptr;
    // The size includes the word at t[0], which holds the size itself, so 2 leaves t[1] as the
    // only bucket.
    ASSERT_EQ(cvu_hash_create(2, &t), 0); // one bucket: every key in one chain
    EXPECT_EQ(t[0].n, 2);
    void *slot = nullptr;
    for (int k : {7, 3, 5}) {
        // The call gives back the address of the entry's data word, and the caller stores its
        // value through that address.
        ASSERT_EQ(cvu_hash_new(t, k, &slot), 0);
        EXPECT_EQ(*static_cast<void **>(slot), nullptr); // a new entry's data word is zero
        *static_cast<intptr_t *>(slot) = k * 100;
    }
    std::vector<int> keys;
    for (cvu_hash_entry *e = t[1].head; e; e = e->next) keys.push_back(e->key);
    EXPECT_EQ(keys, (std::vector<int>{3, 5, 7}));
    ASSERT_EQ(cvu_hash_new(t, 5, &slot), 0); // existing key: same data word
    EXPECT_EQ(*static_cast<intptr_t *>(slot), 500);
    // Key 3 is at the front of the chain, so the bucket's head has to move on to 5. The gets below
    // show that 5 and 7 are still reachable.
    EXPECT_EQ(cvu_hash_remove(t, 3), 0);
    EXPECT_EQ(cvu_hash_remove(t, 3), 43);
    ASSERT_EQ(cvu_hash_get(t, 5, &slot), 0);
    EXPECT_EQ(*static_cast<intptr_t *>(slot), 500);
    ASSERT_EQ(cvu_hash_get(t, 7, &slot), 0);
    EXPECT_EQ(*static_cast<intptr_t *>(slot), 700);
    EXPECT_EQ(cvu_hash_get(t, 3, &slot), 43);
    // A failed get clears the slot, so the address of key 7's word from the call before cannot be
    // used by mistake.
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(cvu_hash_destroy(t), 0);
}

TEST(Hash, ManyKeysPointerDataAndBadTables)
{
    cvu_hash_word *t = nullptr;
    ASSERT_EQ(cvu_hash_create(101, &t), 0);
    static int anchor[1];
    void *slot;
    // These 1000 keys run from -3500 to 3493 over 100 buckets, so chains are shared. Negative keys
    // must still lead to a valid bucket, though a plain C++ remainder of them can be negative.
    for (int k = -500; k < 500; ++k) {
        ASSERT_EQ(cvu_hash_new(t, k * 7, &slot), 0);
        *static_cast<void **>(slot) = anchor; // a pointer fits the data word
    }
    for (int k = -500; k < 500; ++k) {
        ASSERT_EQ(cvu_hash_get(t, k * 7, &slot), 0) << k;
        EXPECT_EQ(*static_cast<void **>(slot), anchor);
    }
    // 1 is not a multiple of 7, so it was never stored.
    EXPECT_EQ(cvu_hash_get(t, 1, &slot), 43);
    EXPECT_EQ(cvu_hash_remove_all(t), 0);
    EXPECT_EQ(cvu_hash_get(t, 7, &slot), 43);
    for (int i = 1; i < 101; ++i) EXPECT_EQ(t[i].head, nullptr);
    EXPECT_EQ(cvu_hash_destroy(t), 0);

    EXPECT_EQ(cvu_hash_new(nullptr, 1, &slot), 43);
    EXPECT_EQ(cvu_hash_remove_all(nullptr), 43);
    // A size of 1 would leave no bucket after t[0]. The refusal also sets t to null, replacing the
    // pointer to the table just destroyed.
    EXPECT_EQ(cvu_hash_create(1, &t), 43);
    EXPECT_EQ(t, nullptr);
    int w = 0;
    EXPECT_EQ(cvu_hash_init(&w, 9), 0);
    EXPECT_EQ(w, 9);
    EXPECT_EQ(cvu_hash_init(nullptr, 9), 43);
}

TEST(Bits, LayerWordsAndReversal)
{
    uint16_t w[17] = {};
    // Bits count from 0 with 16 to a word: 17 is word 1, bit 1, giving the value 2. Likewise 255
    // is word 15, bit 15, giving 0x8000.
    xlfbit_Set(w, 17);
    EXPECT_EQ(w[1], 2);
    EXPECT_EQ(xlfbit_Check(w, 17), 1);
    EXPECT_EQ(xlfbit_Check(w, 16), 0);
    xlfbit_Set(w, 255); // layer 256
    EXPECT_EQ(w[15], 0x8000);
    xlfbit_Clear(w, 17);
    EXPECT_EQ(w[1], 0);
    // -1 marks a bad argument and stays distinct from 0, which means the bit is clear.
    EXPECT_EQ(xlfbit_Check(nullptr, 0), -1);
    EXPECT_EQ(xlfbit_Check(w, -1), -1);
    xlfbit_Set(w, -1); // ignored
    xlfbit_Set(nullptr, 3);
    EXPECT_EQ(xlfbit_Mask(17), 2);
    EXPECT_EQ(xlfbit_Mask(15), 0x8000);

    uint32_t out = 0;
    EXPECT_EQ(cvu_rev_bits(1, &out), 0);
    EXPECT_EQ(out, 2147483648u);
    // Bits 31, 1 and 0 move to 0, 30 and 31, which gives 0xC0000001.
    EXPECT_EQ(cvu_rev_bits(0x80000003u, &out), 0);
    EXPECT_EQ(out, 0xC0000001u);
    // Only the low four bits are mirrored, so bit 0 moves to bit 3 and gives 8, not to bit 31 as
    // in the full reversal.
    EXPECT_EQ(cvu_rev_count_bits(1, 4, &out), 0);
    EXPECT_EQ(out, 8u);
    EXPECT_EQ(cvu_rev_count_bits(0xF6, 4, &out), 0); // bits above n dropped: 0110 -> 0110
    EXPECT_EQ(out, 6u);
    // Counts of 0 and 33 fall just outside the 1 to 32 bits of the word and are refused.
    EXPECT_EQ(cvu_rev_count_bits(1, 0, &out), 43);
    EXPECT_EQ(cvu_rev_count_bits(1, 33, &out), 43);
    EXPECT_EQ(cvu_rev_bits(1, nullptr), 43);
}

} // namespace
