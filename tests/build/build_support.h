// Shared pieces of the builder tests: neutral records written by hand and the creators that
// stand in for the ones of other modules (points, failing records, drafting notes).
#pragma once

#include <string>
#include <vector>

#include "solid_support.h"
#include "wfi.h"

namespace buildtest {

// An entity of the type in the given neutral part.
WFI_ENTITY *entity(int type, int part = WFI_PART_MAIN);

template <int ID> typename wfi_layout<ID>::element *add_record(WFI_ENTITY *e)
{
    void *p = nullptr;
    EXPECT_EQ(wfi_create_record_of_type(e, WFI_DESC(ID), &p), 0);
    return static_cast<typename wfi_layout<ID>::element *>(p);
}

// A point record (type 20, made by the stand-in creator); fail makes its creator refuse.
WFI_ENTITY *cad_point(double x, double y, double z, int part = WFI_PART_MAIN, bool fail = false);
// A pooled copy of a text.
char *pooled_text(const char *text);
// The tag word of an entity.
intptr_t tag_word(WFI_ENTITY *e);
// Number of times text occurs in s.
int count_of(const std::string &s, const std::string &text);

// What the stand-in note creator (type 250) saw of the preferences in force while it ran.
struct SeenPreferences {
    int ints[100];
    double reals[70];
    char radius[8], diameter[8];
    int ints2[10];
    double reals2[5];
};
extern SeenPreferences seen_preferences;
// Calls of the stand-in point creator.
extern int point_creator_calls;

} // namespace buildtest
