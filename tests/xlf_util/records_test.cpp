// Attached record arrays and the shared descriptor table.
#include <string.h>

#include <vector>

#include "store_fixture.h"
#include "wfi_types.h"

namespace {

using Records = StoreTest;

// Three doubles per element, so neighbours in one segment lie 3 doubles apart; the address checks
// below rely on that.
const WFI_RECORD_DESC *D1 = WFI_DESC(1); // point, 24 bytes

// Returns the address of element i, counted from 1. A failed lookup is recorded with its index but
// does not stop the caller, so i must be within the array.
double *point(WFI_ENTITY *e, int i)
{
    void *p = nullptr;
    EXPECT_EQ(wfi310(e, D1, i, &p), 0) << i;
    return static_cast<double *>(p);
}

// Gives element i of descriptor 1 on e the x value v.
void mark(WFI_ENTITY *e, int i, double v) { point(e, i)[0] = v; }

TEST_F(Records, SegmentsCountAndIndexAcrossThem)
{
    WFI_ENTITY *e = entity(30);
    int count = 7;
    // Asking for zero elements succeeds but attaches nothing, so the count call reports no array
    // and still sets its output to 0.
    EXPECT_EQ(wfi300(e, D1, 0), 0);
    EXPECT_EQ(wfi305(e, D1, &count), WFI_NO_ARRAY);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(e->header->chunk_count, 0);
    EXPECT_EQ(wfi300(e, D1, 2), 0);
    EXPECT_EQ(wfi300(e, D1, 3), 0);
    // A negative amount is accepted and adds nothing: 2 + 3 leaves 5 elements.
    EXPECT_EQ(wfi300(e, D1, -4), 0);
    EXPECT_EQ(wfi305(e, D1, &count), 0);
    EXPECT_EQ(count, 5);
    // The header counts one array per descriptor, however many segments that array has.
    EXPECT_EQ(e->header->chunk_count, 1);
    double *first = point(e, 1);
    double *third = point(e, 3);
    EXPECT_EQ(point(e, 2), first + 3); // contiguous in the first segment
    // The second request made its own segment, so element 3 does not follow element 2 in memory,
    // yet the index runs on across the gap.
    EXPECT_NE(third, first + 6);       // the first of the second segment
    EXPECT_EQ(point(e, 4), third + 3);
    // A non-null start value shows that the failing call clears the output.
    void *p = reinterpret_cast<void *>(1);
    // An index past the end gives the same status as index 0, despite its name.
    EXPECT_EQ(wfi310(e, D1, 6, &p), WFI_BELOW_RANGE);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(wfi310(e, D1, 0, &p), WFI_BELOW_RANGE);
    EXPECT_EQ(wfi310(e, WFI_DESC(2), 1, &p), WFI_NO_ARRAY);
    EXPECT_EQ(wfi310(nullptr, D1, 1, &p), 43);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(point(e, i)[2], 0.0); // zero-filled
    // Addresses never move as the array grows.
    wfi300(e, D1, 50);
    // Callers may keep element addresses while the array grows, because new elements go into new
    // segments and old ones are not moved.
    EXPECT_EQ(point(e, 1), first);
    EXPECT_EQ(point(e, 3), third);
}

TEST_F(Records, ElementReadsInAnyOrderAcrossManySegments)
{
    WFI_ENTITY *e = entity(150);
    const WFI_RECORD_DESC *d = WFI_DESC(111);
    const int n = 500;
    for (int i = 1; i <= n; ++i) {
        void *p;
        ASSERT_EQ(wfi_create_record_of_type(e, d, &p), 0); // one segment per member
        // The stored addresses are only numbers to compare and are never dereferenced. Element i
        // holds 8 * i, so a read of the wrong element gives a wrong value.
        static_cast<WFI_ENTITY_REF *>(p)->entity = reinterpret_cast<WFI_ENTITY *>((intptr_t)i * 8);
    }
    // The order jumps forward, back and to the start again, for example 250 then 3, so a lookup
    // that resumes from a remembered segment must also cope with going backwards.
    for (int i : {1, 2, 250, 3, 500, 499, 1, 321}) {
        WFI_ENTITY_REF *r = nullptr;
        ASSERT_EQ(wfi_element<111>(e, i, &r), 0);
        EXPECT_EQ(reinterpret_cast<intptr_t>(r->entity), (intptr_t)i * 8) << i;
    }
    for (int i = 1; i <= n; ++i) {
        WFI_ENTITY_REF *r = nullptr;
        ASSERT_EQ(wfi_element<111>(e, i, &r), 0);
        ASSERT_EQ(reinterpret_cast<intptr_t>(r->entity), (intptr_t)i * 8);
    }
}

TEST_F(Records, CycleVisitsEveryElementInOrder)
{
    WFI_ENTITY *e = entity(30);
    wfi300(e, D1, 2);
    wfi300(e, D1, 3);
    for (int i = 1; i <= 5; ++i) mark(e, i, i);
    std::vector<double> seen;
    // A walk starts with a null cursor and k at 0; both belong to the walk and are passed back
    // unchanged to each call.
    WFI_RECORD_SEGMENT *cursor = nullptr;
    int k = 0;
    void *elem = nullptr;
    for (;;) {
        ASSERT_EQ(wfi_cycle_record_of_type(e, D1, &cursor, &k, &elem), 0);
        // The end is signalled by a null element with status 0, not by an error, so the status
        // alone cannot stop the loop.
        if (!elem) break;
        seen.push_back(static_cast<double *>(elem)[0]);
    }
    EXPECT_EQ(seen, (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(cursor, nullptr);
    WFI_ENTITY *bare = entity(30);
    cursor = reinterpret_cast<WFI_RECORD_SEGMENT *>(0);
    elem = nullptr;
    // The stale k shows that a failed start resets the whole walk state.
    k = 3;
    EXPECT_EQ(wfi_cycle_record_of_type(bare, D1, &cursor, &k, &elem), WFI_NO_ARRAY);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(elem, nullptr);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(wfi_cycle_record_of_type(nullptr, D1, &cursor, &k, &elem), 43);
}

// Collects the x value of every element in index order; an entity without the array gives an empty
// vector, since the count call then fails.
std::vector<double> xs(WFI_ENTITY *e)
{
    std::vector<double> out;
    int n = 0;
    if (wfi305(e, D1, &n) == 0)
        for (int i = 1; i <= n; ++i) out.push_back(point(e, i)[0]);
    return out;
}

TEST_F(Records, DeleteOneElement)
{
    WFI_ENTITY *e = entity(30);
    // Segments of 2 and 1 hold 10, 20 and 30, so the deletions below cross a segment boundary.
    wfi300(e, D1, 2);
    wfi300(e, D1, 1);
    for (int i = 1; i <= 3; ++i) mark(e, i, i * 10);
    // An index past the end is accepted and ignored, whereas 0 and negative ones are refused.
    EXPECT_EQ(wfi302(e, D1, 4), 0); // beyond: nothing
    EXPECT_EQ(xs(e), (std::vector<double>{10, 20, 30}));
    EXPECT_EQ(wfi302(e, D1, 2), 0);
    // The later elements close up, so 30 now has index 2. A loop that deletes going upwards would
    // skip elements.
    EXPECT_EQ(xs(e), (std::vector<double>{10, 30}));
    EXPECT_EQ(wfi302(e, D1, 0), WFI_BELOW_RANGE); // nothing touched
    EXPECT_EQ(wfi302(e, D1, -3), WFI_BELOW_RANGE);
    EXPECT_EQ(xs(e), (std::vector<double>{10, 30}));
    EXPECT_EQ(wfi302(e, D1, 1), 0);
    EXPECT_EQ(xs(e), (std::vector<double>{30}));
    // One element and an index beyond it: the element stays.
    EXPECT_EQ(wfi302(e, D1, 2), 0);
    EXPECT_EQ(xs(e), (std::vector<double>{30}));
    EXPECT_EQ(wfi302(e, D1, 1), 0);
    int n;
    // Deleting the last element removes the array itself, so the count reports no array instead of
    // 0 with success.
    EXPECT_EQ(wfi305(e, D1, &n), WFI_NO_ARRAY);
    EXPECT_EQ(wfi302(e, D1, 1), 0); // no array: counts 0 elements
    EXPECT_EQ(wfi302(nullptr, D1, 1), 43);
}

TEST_F(Records, CopyIntoFreshAndIntoHoldingEntity)
{
    WFI_ENTITY *src = entity(30), *dst = entity(30), *holder = entity(30);
    wfi300(src, D1, 2);
    wfi300(src, D1, 3);
    for (int i = 1; i <= 5; ++i) mark(src, i, i);
    EXPECT_EQ(wfi315(src, dst, D1), 0);
    EXPECT_EQ(xs(dst), (std::vector<double>{1, 2, 3, 4, 5}));
    // The copy has storage of its own, so changing one entity leaves the other alone.
    EXPECT_NE(point(dst, 1), point(src, 1));
    // Into an entity that holds the array already: the copies are appended, nothing overwritten.
    wfi300(holder, D1, 1);
    mark(holder, 1, 99);
    EXPECT_EQ(wfi315(src, holder, D1), 0);
    EXPECT_EQ(xs(holder), (std::vector<double>{99, 1, 2, 3, 4, 5}));
    // Copying onto itself is refused with 43, the status also given for a null entity.
    EXPECT_EQ(wfi315(src, src, D1), 43);
    EXPECT_EQ(wfi315(nullptr, dst, D1), 43);
    EXPECT_EQ(wfi315(entity(30), dst, D1), WFI_NO_ARRAY);
}

TEST_F(Records, DetachAndIndependentArrays)
{
    WFI_ENTITY *a = entity(50), *b = entity(50);
    wfi300(a, D1, 1);
    wfi300(b, D1, 2);
    wfi300(a, WFI_DESC(3), 1);
    mark(a, 1, 7);
    int n;
    wfi305(b, D1, &n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(point(b, 1)[0], 0.0);
    EXPECT_EQ(a->header->chunk_count, 2);
    double *kept = point(a, 1);
    EXPECT_EQ(wfi301(a, D1), 0);
    EXPECT_EQ(wfi305(a, D1, &n), WFI_NO_ARRAY);
    EXPECT_EQ(kept[0], 7.0); // detached memory stays readable
    // Detaching does not lower the header's count, so that number is no measure of the arrays that
    // can still be found.
    EXPECT_EQ(a->header->chunk_count, 2);
    EXPECT_EQ(wfi301(a, D1), WFI_NO_ARRAY);
    // Detaching descriptor 1 leaves the array of descriptor 3 in place.
    EXPECT_EQ(wfi305(a, WFI_DESC(3), &n), 0);
    EXPECT_EQ(n, 1);
}

TEST(DescriptorTable, TheSharedTableOfTwoHundredNinetyThree)
{
    int last = 0;
    for (int i = 0; i < WFI_RECORD_DESC_COUNT; ++i) {
        const WFI_RECORD_DESC &d = wfi_record_desc_table[i];
        // Strictly rising ids mean the table is sorted and free of duplicates; an entry added out
        // of order fails here.
        EXPECT_GT(d.id, last);
        last = d.id;
        // The lookup returns the table entry itself, so descriptors can be compared by address.
        EXPECT_EQ(wfi_record_desc(d.id), &d);
        EXPECT_EQ(d.reserved[0] | d.reserved[1] | d.reserved[2], 0u);
    }
    EXPECT_EQ(last, 2990);
    // Id 39 is a gap inside the range, while 0, 2991 and -5 lie outside it; all give null.
    EXPECT_EQ(wfi_record_desc(39), nullptr);
    EXPECT_EQ(wfi_record_desc(0), nullptr);
    EXPECT_EQ(wfi_record_desc(2991), nullptr);
    EXPECT_EQ(wfi_record_desc(-5), nullptr);
    EXPECT_EQ(WFI_DESC(2990)->id, 2990);
}

TEST(DescriptorTable, SizesKeepTheirBytesOrWidenForPointers)
{
    // Sizes written with sizeof(void *) follow the platform: with 8-byte pointers descriptor 127
    // has 4 * 8 + 8 = 40 bytes.
    struct Row {
        int id, size;
    } rows[] = {
        // pointer-free layouts keep their size to the byte
        {1, 24},
        {2, 16},
        {8, 4},
        {16, 72},
        {19, 32},
        {20, 12},
        {22, 34},
        {23, 1},
        {26, 8},
        {29, 16},
        {54, 2},
        {56, 32},
        {74, 51},
        {80, 2880},
        {85, 96},
        {99, 4},
        {128, 56},
        {161, 40},
        {2620, 24},
        {2630, 80},
        {2650, 128},
        {2660, 136},
        {2691, 176},
        {2760, 80},
        {2770, 88},
        {2780, 80},
        {2920, 88},
        {2960, 96},
        // pointer-bearing layouts are pointer-sized where they hold a pointer
        {30, (int)sizeof(void *)},
        {102, (int)sizeof(void *)},
        {111, (int)sizeof(void *)},
        {125, (int)sizeof(void *)},
        {234, 2 * (int)sizeof(void *)},
        {127, 4 * (int)sizeof(void *) + 8},
        {46, 24},
        {1002, 40},
        {2690, 112},
        {2990, 56},
        {2810, 16},
        {2790, 80},
        {2800, 56},
    };
    for (const Row &r : rows) {
        const WFI_RECORD_DESC *d = wfi_record_desc(r.id);
        ASSERT_NE(d, nullptr) << r.id;
        EXPECT_EQ(d->size, r.size) << "descriptor " << r.id;
    }
}

TEST_F(Records, KernelRecordLayoutsThroughTheStore)
{
    // A rational B-surface of 3 x 2 poles: the pole (2, 1) begins at double 20 of its net.
    WFI_ENTITY *s = entity(WFI_TYPE_KV_BSURFACE, 2);
    WFI_BSURFACE *b = nullptr;
    ASSERT_EQ(wfi300(s, WFI_DESC(2990), 1), 0);
    ASSERT_EQ(wfi_element<2990>(s, 1, &b), 0);
    EXPECT_EQ(b->net, nullptr);
    void *net;
    // Room for 3 x 2 poles of 4 doubles each makes 24. The net is allocated separately because the
    // record holds only its address, null at first since records are zero-filled.
    wfi005(24 * sizeof(double), &net);
    b->dimension = 4;
    b->nu = 3;
    b->nv = 2;
    b->net = static_cast<double *>(net);
    // Both indices count from 0 and the u index runs fastest: (1 * 3 + 2) * 4 = 20.
    int i = 2, j = 1;
    b->net[(j * b->nu + i) * b->dimension] = 5.5;
    WFI_BSURFACE *again = nullptr;
    // A second lookup returns the same record, so the net address set above is seen through it.
    wfi_element<2990>(s, 1, &again);
    EXPECT_EQ(again->net[20], 5.5);
    // A body's topology lists hold list addresses.
    WFI_ENTITY *body = entity(WFI_TYPE_BREP_BODY);
    void *p;
    ASSERT_EQ(wfi_create_record_of_type(body, WFI_DESC(127), &p), 0);
    WFI_TOPO_LISTS *t = static_cast<WFI_TOPO_LISTS *>(p);
    // The record starts without lists; each must be created before anything is put into it.
    ASSERT_EQ(wfi800(&t->types), 0);
    ASSERT_EQ(wfi800(&t->entities), 0);
    t->body_kind = 4;
    wfi811(t->entities, reinterpret_cast<WFI_VALUE>(s));
    WFI_TOPO_LISTS *u = nullptr;
    wfi_element<127>(body, 1, &u);
    WFI_VALUE v = 0;
    // The list stores the entity's address as an integer, and items count from 1.
    ASSERT_EQ(wfi813(u->entities, 1, &v), 0);
    EXPECT_EQ(reinterpret_cast<WFI_ENTITY *>(v), s);
    EXPECT_EQ(u->body_kind, 4);
}

} // namespace
