// Containers, reference tables, named-object tables, name cleaning and parameter ranges.
#include <math.h>
#include <string.h>

#include <string>

#include "store_fixture.h"
#include "xlf_naming.h"

namespace {

// Exercises the naming, reference-table and parameter-range routines by building small entities,
// calling the routine under test and comparing status codes and stored values. The static helpers
// attach records to an entity by descriptor number, and the tests read the results back through
// the same store. Several routines keep tables that outlive one call, so setup initialises the
// name tables and teardown clears the reference, group and named-object tables before the base
// fixture ends. Within a test the order of calls matters, because a slot or name taken by one call
// changes what the next call returns.
class NamingTest : public StoreTest {
protected:
    void SetUp() override
    {
        // The base fixture starts first and ends last, so the name tables exist only while its
        // setup is in force.
        StoreTest::SetUp();
        cvname_init();
    }
    void TearDown() override
    {
        // Slots and groups cache entity pointers between calls; without these resets a later test
        // could be handed an entity made by an earlier one.
        cvu_reset_ref();
        ref_object(2, 0);
        group_object(0, nullptr, 0);
        // Operation 3 clears one kind of named table. The result is ignored because most tests
        // never initialise these tables.
        for (int kind = 0; kind < 3; ++kind) ref_name_object(kind, 3, nullptr, nullptr);
        cvname_free();
        StoreTest::TearDown();
    }
    // An entity of type with the name in its descriptor 30.
    static WFI_ENTITY *named(int type, const char *name)
    {
        WFI_ENTITY *e = entity(type);
        void *elem = nullptr;
        // EXPECT is used here because a gtest ASSERT returns without a value, which does not
        // compile in a function returning a pointer.
        EXPECT_EQ(wfi_create_record_of_type(e, WFI_DESC(30), &elem), 0);
        EXPECT_EQ(wfi901(name, &static_cast<WFI_TEXT_REF *>(elem)->text), 0);
        return e;
    }
    // The name cvname gives a new entity of type from a source named name.
    static std::string clean_name(const char *name, int type = 20)
    {
        WFI_ENTITY *dst = entity(type);
        EXPECT_EQ(cvname(named(type, name), dst), 0);
        WFI_TEXT_REF *ref = nullptr;
        EXPECT_EQ(wfi_element<30>(dst, 1, &ref), 0);
        return ref && ref->text ? ref->text : "<none>";
    }
    // Appends one record to descriptor ID's array on e and copies value into it; repeated calls
    // therefore give elements 1, 2 and so on. The cast is unchecked, so T must have exactly the
    // descriptor's layout, which is why callers write casts such as (int16_t). A failed ASSERT
    // leaves only this helper, not the calling test.
    template <int ID, typename T> static void add(WFI_ENTITY *e, const T &value)
    {
        void *elem = nullptr;
        ASSERT_EQ(wfi_create_record_of_type(e, WFI_DESC(ID), &elem), 0);
        *static_cast<T *>(elem) = value;
    }
};

TEST_F(NamingTest, ContainersHoldTheirConstituentsInOrder)
{
    WFI_ENTITY *c = nullptr;
    ASSERT_EQ(CreateContainerEnt(&c, WFI_PART_MAIN), 0);
    // Both start with values the checks below reject, so a getter that wrote nothing would be
    // noticed.
    int type = 0, part = -1;
    wfi230(c, &type);
    wfi235(c, &part);
    EXPECT_EQ(type, 8);
    EXPECT_EQ(part, WFI_PART_MAIN);
    WFI_ENTITY *a = entity(20), *b = entity(30);
    EXPECT_EQ(AddConstituent(c, (WFI_VALUE)a), 0);
    EXPECT_EQ(AddConstituent(c, (WFI_VALUE)b), 0);
    int count = -1;
    EXPECT_EQ(GetConstituentListCount(c, &count), 0);
    EXPECT_EQ(count, 2);
    WFI_VALUE item = 0;
    // Items count from 1: with two constituents, 2 is the last and 3 is out of range.
    EXPECT_EQ(GetConstituentListItem(c, 2, &item), 0);
    EXPECT_EQ(item, (WFI_VALUE)b);
    EXPECT_EQ(GetConstituentListItem(c, 3, &item), WFI_BEYOND_RANGE);
    // A null container and a null output pointer share one status, WFI_NO_MEMORY.
    EXPECT_EQ(CreateContainerEnt(nullptr, 0), WFI_NO_MEMORY);
    EXPECT_EQ(GetConstituentListCount(c, nullptr), WFI_NO_MEMORY);
    EXPECT_EQ(GetConstituentListItem(nullptr, 1, &item), WFI_NO_MEMORY);
    // An entity that is no container.
    EXPECT_EQ(AddConstituent(a, 1), WFI_BAD_OBJECT);
}

TEST_F(NamingTest, ReferenceTablesMakeOnePlaceholderPerSlot)
{
    WFI_ENTITY *e = nullptr, *again = nullptr;
    EXPECT_EQ(cvu_resolve_ref(1, &e), WFI_BEYOND_RANGE); // no table yet
    // A table of 10 accepts slots 5 and 10 and refuses 11 and -1.
    ASSERT_EQ(cvu_init_ref(10), 0);
    ASSERT_EQ(cvu_resolve_ref(5, &e), 0);
    // The first resolve creates the placeholder and later ones return the same entity, so forward
    // references to one slot all meet in one place.
    ASSERT_EQ(cvu_resolve_ref(5, &again), 0);
    EXPECT_EQ(e, again);
    int type = 0, status = 0;
    wfi230(e, &type);
    wfi240(e, &status);
    // A placeholder is recognisable by type -1 and status 2.
    EXPECT_EQ(type, -1);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(cvu_resolve_ref(10, &e), 0);
    EXPECT_EQ(cvu_resolve_ref(11, &e), WFI_BEYOND_RANGE);
    // A refused slot also nulls the output, so the pointer from the previous call is not left
    // behind.
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(cvu_resolve_ref(-1, &e), WFI_BEYOND_RANGE);
    // A new table forgets the old slots.
    ASSERT_EQ(cvu_init_ref(10), 0);
    ASSERT_EQ(cvu_resolve_ref(5, &e), 0);
    EXPECT_NE(e, again);
    EXPECT_EQ(cvu_reset_ref(), 0);
    EXPECT_EQ(cvu_resolve_ref(5, &e), WFI_BEYOND_RANGE);

    // The second table, independent of the first.
    EXPECT_EQ(ref_object(1, 0), 0);
    // Operation 0 sets the number of slots and returns it, operation 1 fetches a slot, and
    // operation 2 drops the table. Failures return 0, as slot 5 of 4 and the unknown operation 7
    // show.
    EXPECT_EQ(ref_object(0, 4), 4);
    intptr_t p = ref_object(1, 4);
    EXPECT_NE(p, 0);
    EXPECT_EQ(ref_object(1, 4), p);
    EXPECT_EQ(ref_object(1, 5), 0);
    EXPECT_EQ(ref_object(7, 1), 0);
    EXPECT_EQ(ref_object(2, 0), 0);
    EXPECT_EQ(ref_object(1, 4), 0);
}

TEST_F(NamingTest, GroupSlots)
{
    WFI_ENTITY *g = nullptr, *again = nullptr;
    // Operation 1 fetches a group by index; indices 4 and 0 and the unknown operation 5 all give
    // -1.
    EXPECT_EQ(group_object(1, &g, 4), -1);
    EXPECT_EQ(group_object(1, &g, 0), -1);
    EXPECT_EQ(group_object(5, &g, 2), -1);
    ASSERT_EQ(group_object(1, &g, 2), 0);
    ASSERT_EQ(group_object(1, &again, 2), 0);
    EXPECT_EQ(g, again);
    int type = 0;
    wfi230(g, &type);
    EXPECT_EQ(type, 150);
    // Operation 0 forgets the groups, so index 2 yields a new entity afterwards.
    EXPECT_EQ(group_object(0, nullptr, 0), 0);
    ASSERT_EQ(group_object(1, &again, 2), 0);
    EXPECT_NE(g, again);
}

TEST_F(NamingTest, NamedObjectTables)
{
    void *slot = nullptr;
    testing::internal::CaptureStderr();
    // Operation 2 looks a name up or adds it. Before operation 1 has set the kind up it returns 1
    // and reports on stderr, which is captured so that the exact text can be compared.
    EXPECT_EQ(ref_name_object(0, 2, "A", &slot), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "VPORTS:\n\nInternal Hash table Uninitialized.\nOr no place to return pointer "
              "to data.\n");

    ASSERT_EQ(ref_name_object(XLF_NAMED_LTABLE, 1, nullptr, nullptr), 0);
    // Names across buckets and within one chain, non-ASCII and long ones included.
    const char *names[] = {"DASHED",
                           "CENTER",
                           "\xc3\xa9paisseur",
                           "\xff\xfe\xfd",
                           "A",
                           "B",
                           "J",
                           "S",
                           "0123456789ABCDEF",
                           "",
                           "ab"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ref_name_object(1, 2, name, &slot), 0);
        // The slot is the address of the entry's data pointer, not the data itself. Writing
        // through it stores the string in the table, and a null there marks an entry that was just
        // added.
        void **data = static_cast<void **>(slot);
        EXPECT_EQ(*data, nullptr); // new entry
        *data = strdup(name);      // freed by the clear of this kind
    }
    // The second pass runs only after all names are in, so an insertion that lost or mixed up
    // entries of a shared chain shows up as a null or a wrong string.
    for (const char *name : names) {
        SCOPED_TRACE(name);
        ASSERT_EQ(ref_name_object(1, 2, name, &slot), 0);
        void **data = static_cast<void **>(slot);
        ASSERT_NE(*data, nullptr);
        EXPECT_STREQ(static_cast<char *>(*data), name);
    }
    // The name exists, but without a place for the result the call still returns 1.
    EXPECT_EQ(ref_name_object(1, 2, "DASHED", nullptr), 1);
    // A second initialisation keeps the entries.
    ASSERT_EQ(ref_name_object(1, 1, nullptr, nullptr), 0);
    ASSERT_EQ(ref_name_object(1, 2, "CENTER", &slot), 0);
    EXPECT_STREQ(static_cast<char *>(*static_cast<void **>(slot)), "CENTER");
    EXPECT_EQ(ref_name_object(1, 3, nullptr, nullptr), 0);
    EXPECT_EQ(ref_name_object(1, 2, "CENTER", &slot), 1); // cleared and uninitialised
    EXPECT_EQ(ref_name_object(7, 1, nullptr, nullptr), 1);
}

TEST_F(NamingTest, NamesAreCleanedToThirtyUpperCaseCharacters)
{
    struct Case {
        const char *name;
        const char *cleaned;
    };
    // In the first row the outer spaces are trimmed, inner spaces become underscores, each
    // parenthesis becomes # and letters are raised, giving MY_PART_#REV_2#. Non-ASCII text is
    // replaced byte by byte: the two-byte accented letter gives ## and the three-byte currency
    // sign gives ###.
    const Case cases[] = {
        {"  my part (rev 2) ", "MY_PART_#REV_2#"},
        {"bolt-m8_x", "BOLT-M8_X"},
        {"\tname\n", "NAME"},
        // 40 characters with six single spaces: the spaces go, then the cut to 30.
        {"abcde fghij klmno pqrst uvwxy zabcd efgh", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD"},
        // Runs of spaces collapse first; the result fits.
        {"a       b       c       d       e", "A_B_C_D_E"},
        {"caf\xc3\xa9 \xe2\x82\xac", "CAF##_###"},
        {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clean_name(c.name), c.cleaned);
    }
    WFI_ENTITY *nameless = entity(20), *dst = entity(20);
    // With no descriptor 30 on the source there is no name to clean, and the missing array's
    // status is passed on.
    EXPECT_EQ(cvname(nameless, dst), WFI_NO_ARRAY);
}

TEST_F(NamingTest, NamesAreUniquePerType)
{
    // Type 600 gets a suffix even on first use. The second call differs only in case and still
    // counts as the same name, since cleaning raises the letters before the comparison.
    EXPECT_EQ(clean_name("FRONT", 600), "FRONT#0");
    EXPECT_EQ(clean_name("front", 600), "FRONT#1");
    // Names are tracked per type, so FRONT is still free for type 610.
    EXPECT_EQ(clean_name("FRONT", 610), "FRONT");
    EXPECT_EQ(clean_name("L5", 610), "L5");
    EXPECT_EQ(clean_name("L6", 610), "L6#0");
    EXPECT_EQ(clean_name("L5", 610), "L5#0");
    // A suffix that would pass 30 characters shortens the name instead.
    std::string thirty(30, 'X');
    // Each result is itself taken: the second call finds 30 characters used and drops to 29, and
    // the third finds both used and drops to 28.
    EXPECT_EQ(clean_name(thirty.c_str(), 20), thirty);
    EXPECT_EQ(clean_name(thirty.c_str(), 20), std::string(29, 'X'));
    EXPECT_EQ(clean_name(thirty.c_str(), 20), std::string(28, 'X'));
}

TEST_F(NamingTest, MakeNameUniqueStaysInItsBuffer)
{
    char small[8] = "TOP";
    // The suffix needs two characters more: TOP#0 takes 6 bytes with its terminator and fits in 8.
    EXPECT_EQ(make_name_unique(small, sizeof small, 600), 0);
    EXPECT_STREQ(small, "TOP#0");
    char tight[6] = "TOP";
    EXPECT_EQ(make_name_unique(tight, sizeof tight, 600), 0); // "TOP#1" just fits
    EXPECT_STREQ(tight, "TOP#1");
    char full[5] = "TOP";
    // The next name would also need 6 bytes but only 5 are there, so the call returns 1 and leaves
    // the text as it was.
    EXPECT_EQ(make_name_unique(full, sizeof full, 600), 1);
    EXPECT_STREQ(full, "TOP");
    char other[8] = "TOP";
    EXPECT_EQ(make_name_unique(other, sizeof other, 610), 0);
    EXPECT_STREQ(other, "TOP");
}

TEST_F(NamingTest, CurveRanges)
{
    double s = -1, e = -1;
    // A type with no range of its own falls back to 0 to 1.
    EXPECT_EQ(getZqCrvPrms(entity(20), &s, &e), 0);
    EXPECT_EQ(s, 0.0);
    EXPECT_EQ(e, 1.0);

    WFI_ENTITY *arc = entity(50);
    // An arc keeps its start and end as elements 1 and 2 of descriptor 4; without them the call
    // fails.
    add<4>(arc, 0.5);
    add<4>(arc, 2.5);
    EXPECT_EQ(getZqCrvPrms(arc, &s, &e), 0);
    EXPECT_EQ(s, 0.5);
    EXPECT_EQ(e, 2.5);
    EXPECT_EQ(getZqCrvPrms(entity(50), &s, &e), WFI_NO_ARRAY);

    // An elliptic conic's angles are normalised; a hyperbola's parameters are kept.
    for (int kind : {2, 4}) {
        WFI_ENTITY *conic = entity(60);
        add<7>(conic, -M_PI / 2);
        add<7>(conic, M_PI / 2);
        add<8>(conic, (int32_t)kind);
        ASSERT_EQ(getZqCrvPrms(conic, &s, &e), 0);
        if (kind == 2) {
            // The start -pi/2 moves up one turn to 1.5 pi and the end follows to 2.5 pi, so the
            // sweep of pi is kept and the end stays above the start.
            EXPECT_NEAR(s, 1.5 * M_PI, 1e-12);
            EXPECT_NEAR(e, 2.5 * M_PI, 1e-12);
        } else {
            EXPECT_EQ(s, -M_PI / 2);
            EXPECT_EQ(e, M_PI / 2);
        }
    }

    WFI_ENTITY *b = entity(90);
    // Order 4 with 6 poles needs 6 + 4 = 10 knots. The curve is defined from knot 4 to knot 7,
    // counted from 1, which here lies inside the outer knots 0 and 5.
    add<26>(b, WFI_BCURVE_HEADER{4, 6});
    for (double k : {0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 5.0, 5.0}) add<27>(b, k);
    EXPECT_EQ(getZqCrvPrms(b, &s, &e), 0);
    EXPECT_EQ(s, 1.0); // knot 4
    EXPECT_EQ(e, 4.0); // knot 7
}

TEST_F(NamingTest, SurfaceRanges)
{
    ZqParameterization *p = nullptr;
    WFI_ENTITY *bs = entity(430);
    // Orders 4 and 2 with 6 and 2 poles need 10 knots in u and 4 in v. The v range runs from knot
    // 2 to knot 3, that is 0 to 7.
    add<20>(bs, WFI_BSURF_HEADER{4, 2, 6, 2});
    for (double k : {0.0, 0.0, 0.0, 0.5, 1.0, 2.0, 3.0, 4.0, 4.0, 4.0}) add<14>(bs, k);
    for (double k : {0.0, 0.0, 7.0, 7.0}) add<15>(bs, k);
    ASSERT_EQ(get_zq_parameterization(bs, &p), 0);
    EXPECT_EQ(p->u_start, 0.5); // knot 4
    EXPECT_EQ(p->u_end, 3.0);   // knot 7
    EXPECT_EQ(p->v_start, 0.0);
    EXPECT_EQ(p->v_end, 7.0);
    EXPECT_EQ(p->periodic_u, 0);
    // The caller owns the returned record and releases it with free, after a failing call too.
    free(p);

    WFI_ENTITY *cyl = entity(160);
    add<7>(cyl, -2.0);
    add<7>(cyl, 3.0);
    ASSERT_EQ(get_zq_parameterization(cyl, &p), 0);
    // A cylinder stores only its v range; u is a full turn and periodic.
    EXPECT_EQ(p->u_end, 2 * M_PI);
    EXPECT_EQ(p->periodic_u, 1);
    EXPECT_EQ(p->v_start, -2.0);
    EXPECT_EQ(p->v_end, 3.0);
    free(p);

    // A revolved record coded 4005 is a torus: periodic u, v from its range.
    WFI_ENTITY *rev = entity(190);
    add<2>(rev, WFI_RANGE{1.0, 2.0});
    // Without the code the stored range drives u and v is the full turn; adding the code to the
    // same entity swaps the two roles.
    ASSERT_EQ(get_zq_parameterization(rev, &p), 0);
    EXPECT_EQ(p->u_start, 1.0);
    EXPECT_EQ(p->v_end, 2 * M_PI);
    EXPECT_EQ(p->periodic_u, 0);
    free(p);
    add<38>(rev, (int16_t)4005);
    ASSERT_EQ(get_zq_parameterization(rev, &p), 0);
    EXPECT_EQ(p->periodic_u, 1);
    EXPECT_EQ(p->v_start, 1.0);
    EXPECT_EQ(p->v_end, 2.0);
    free(p);

    WFI_ENTITY *ext = entity(200);
    add<2>(ext, WFI_RANGE{5.0, 6.0});
    add<2>(ext, WFI_RANGE{1.0, 2.0});
    ASSERT_EQ(get_zq_parameterization(ext, &p), 0);
    // The second range element supplies u and the first supplies v, so the stored order is the
    // reverse of the parameter order.
    EXPECT_EQ(p->u_start, 1.0);
    EXPECT_EQ(p->v_start, 5.0);
    free(p);

    WFI_ENTITY *sphere = entity(180), *arc = entity(50);
    add<4>(arc, -1.0);
    add<4>(arc, 1.0);
    // The sphere has no range record of its own here; v comes from descriptor 4 of the arc it
    // refers to.
    add<112>(sphere, WFI_ENTITY_REF{arc});
    ASSERT_EQ(get_zq_parameterization(sphere, &p), 0);
    EXPECT_EQ(p->v_start, -1.0);
    EXPECT_EQ(p->v_end, 1.0);
    free(p);

    WFI_ENTITY *plane = entity(220);
    add<56>(plane, WFI_UV_BOUNDS{1, 2, 3, 4});
    ASSERT_EQ(get_zq_parameterization(plane, &p), 0);
    EXPECT_EQ(p->v_end, 4.0);
    free(p);

    // An unknown type is no error: both directions get 0 to 1.
    ASSERT_EQ(get_zq_parameterization(entity(999), &p), 0);
    EXPECT_EQ(p->u_end, 1.0);
    EXPECT_EQ(p->v_end, 1.0);
    free(p);

    // A missing element gives its status and a record that holds zeros, not garbage.
    ASSERT_EQ(get_zq_parameterization(entity(170), &p), WFI_NO_ARRAY);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->v_start, 0.0);
    EXPECT_EQ(p->v_end, 0.0);
    free(p);
}

} // namespace
