// Build status, user flags, display word and source information of entities.
#include "store_fixture.h"
#include "wfi_types.h"

namespace {

using Types = StoreTest;

TEST_F(Types, NewEntityHasNothingSet)
{
    WFI_ENTITY *e = entity(WFI_TYPE_CAD_ARC);
    // The 9s, and the non-null pointer further down, make sure that the zeros come from the calls
    // and were not there before.
    int status = 9, sel = 9, val = 9, disp = 9;
    EXPECT_EQ(wfi240(e, &status), 0);
    EXPECT_EQ(status, 0);
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(WFI_GetEntityFlag(e, n), 0);
    EXPECT_EQ(wfi245(e, &sel, &val, &disp), 0);
    EXPECT_EQ(sel, 0);
    EXPECT_EQ(val, 0);
    EXPECT_EQ(disp, 0);
    void *info = reinterpret_cast<void *>(1);
    EXPECT_EQ(wfi265(e, &info), 0);
    EXPECT_EQ(info, nullptr);
    // Every default is therefore the zero state of the flags word, so a new record needs no bits
    // set.
    EXPECT_EQ(e->flags, 0);
}

TEST_F(Types, UserFlagsSitAtBitNPlusFour)
{
    WFI_ENTITY *e = entity(20);
    // Setting returns the state before the call, so the first call gives 0 and the second 1. Flag
    // 3 sits at bit 7, which makes the word 128.
    EXPECT_EQ(WFI_SetEntityFlag(e, 3), 0);
    EXPECT_EQ(WFI_SetEntityFlag(e, 3), 1);
    EXPECT_EQ(e->flags, 1 << 7);
    EXPECT_EQ(WFI_GetEntityFlag(e, 3), 1);
    // Valid flags are 1 to 10. Numbers outside that range, and a null entity, give -1, which
    // cannot be mistaken for a state, and the word stays as it was.
    EXPECT_EQ(WFI_SetEntityFlag(e, 11), -1);
    EXPECT_EQ(WFI_SetEntityFlag(e, 0), -1);
    EXPECT_EQ(e->flags, 1 << 7);
    EXPECT_EQ(WFI_SetEntityFlag(e, 10), 0);
    EXPECT_EQ(e->flags, (1 << 7) | (1 << 14));
    EXPECT_EQ(WFI_ClearEntityFlag(e, 3), 1);
    EXPECT_EQ(WFI_ClearEntityFlag(e, 3), 0);
    EXPECT_EQ(e->flags, 1 << 14);
    EXPECT_EQ(WFI_GetEntityFlag(nullptr, 1), -1);
    EXPECT_EQ(WFI_ClearEntityFlag(e, 12), -1);
}

TEST_F(Types, BuildStatus)
{
    WFI_ENTITY *e = entity(2620);
    WFI_SetEntityFlag(e, 1);
    int status = -1;
    // The steps go down as well as up, so each new status has to replace the old one and not
    // merely be added to it.
    struct {
        int set, want;
    } steps[] = {{2, 2}, {1, 1}, {2, 2}, {0, 0}, {2, 2}};
    for (auto s : steps) {
        EXPECT_EQ(wfi241(e, s.set), 0);
        wfi240(e, &status);
        EXPECT_EQ(status, s.want);
    }
    EXPECT_EQ(wfi241(e, 3), 44);
    EXPECT_EQ(wfi241(e, -1), 44);
    // The status is still the 2 of the last step: a refused value changes nothing.
    wfi240(e, &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(WFI_GetEntityFlag(e, 1), 1); // status changes leave the user flags alone
    EXPECT_EQ(wfi241(nullptr, 1), 43);
}

TEST_F(Types, DisplayWordAndItsSelector)
{
    WFI_ENTITY *e = entity(30);
    // The user flag and the build status are set first and read again further down, because
    // writing the display word and its selector must disturb neither.
    WFI_SetEntityFlag(e, 2);
    wfi241(e, 1);
    WFI_DISPLAY_WORD d = {17, 186, 2, 3, 1};
    int w = wfi_pack_display(d);
    int sel, val, disp;
    // With selector 0 the value is not kept: 99 goes in and 0 comes back, while the display word
    // is stored as given.
    EXPECT_EQ(wfi246(e, 0, 99, w), 0);
    wfi245(e, &sel, &val, &disp);
    EXPECT_EQ(sel, 0);
    EXPECT_EQ(val, 0);
    EXPECT_EQ(disp, w);
    WFI_DISPLAY_WORD back = wfi_unpack_display(disp);
    EXPECT_EQ(back.layer, 17);
    EXPECT_EQ(back.colour, 186);
    EXPECT_EQ(back.width, 2);
    EXPECT_EQ(back.font, 3);
    EXPECT_EQ(back.blanked, 1);
    // With selector 1 the value is kept. The refused selector 2 that follows must leave this
    // 123456 in place.
    EXPECT_EQ(wfi246(e, 1, 123456, 0), 0);
    wfi245(e, &sel, &val, &disp);
    EXPECT_EQ(sel, 1);
    EXPECT_EQ(val, 123456);
    EXPECT_EQ(disp, 0);
    EXPECT_EQ(wfi246(e, 2, 1, 1), 44);
    wfi245(e, &sel, &val, &disp);
    EXPECT_EQ(val, 123456);
    int status;
    wfi240(e, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(WFI_GetEntityFlag(e, 2), 1);
    // Layer field 0 is layer 1; a zero colour means none given.
    WFI_DISPLAY_WORD zero = wfi_unpack_display(0);
    EXPECT_EQ(zero.layer, 1);
    EXPECT_EQ(zero.colour, 0);
    // The layer is stored as one less than its number, so the largest field value, 255, reads back
    // as layer 256.
    EXPECT_EQ(wfi_unpack_display(255).layer, 256);
}

TEST_F(Types, SourceInformationIsMadeOnceAndRefilled)
{
    WFI_ENTITY *e = entity(2650);
    // The first call makes the information record and the second fills the same one again. A
    // pointer obtained earlier stays valid and then shows the new values.
    EXPECT_EQ(wfi264(4711, 0, 0, e), 0);
    void *info = nullptr;
    wfi265(e, &info);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(wfi264(88, 5, 1, e), 0);
    void *again = nullptr;
    wfi265(e, &again);
    EXPECT_EQ(again, info);
    const WFI_SOURCE_INFO *s = static_cast<WFI_SOURCE_INFO *>(info);
    EXPECT_EQ(s->id, 88);
    // The first three arguments end up in id, type and subtype in that order; the fourth field
    // stays 0.
    EXPECT_EQ(s->unused, 0);
    EXPECT_EQ(s->type, 5);
    EXPECT_EQ(s->subtype, 1);
    // Passing null detaches the record, after which the entity reads as having no source
    // information.
    EXPECT_EQ(wfi266(e, nullptr), 0);
    wfi265(e, &again);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(wfi264(1, 0, 0, nullptr), 43);
    EXPECT_EQ(wfi265(nullptr, &again), 43);
}

TEST_F(Types, EntityRecordTest)
{
    // One record of each kind is tested, so that a list, a part or a null pointer is never taken
    // for an entity.
    WFI_ENTITY *e = entity(20);
    WFI_LIST *l = nullptr;
    wfi800(&l);
    WFI_PART *p = nullptr;
    wfi106(0, &p);
    EXPECT_TRUE(WFI_IsEntityRecord(e));
    EXPECT_FALSE(WFI_IsEntityRecord(l));
    EXPECT_FALSE(WFI_IsEntityRecord(p));
    EXPECT_FALSE(WFI_IsEntityRecord(nullptr));
}

} // namespace
