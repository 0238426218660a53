#include "build_support.h"

#include <string.h>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "platsys/error.h"
#include "wfi_types.h"

namespace buildtest {

SeenPreferences seen_preferences;
int point_creator_calls = 0;

WFI_ENTITY *entity(int type, int part)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(type, &e), 0);
    EXPECT_EQ(wfi115(part, e), 0);
    return e;
}

WFI_ENTITY *cad_point(double x, double y, double z, int part, bool fail)
{
    WFI_ENTITY *e = entity(WFI_TYPE_CAD_POINT, part);
    *add_record<1>(e) = WFI_XYZ{x, y, z};
    if (fail) *add_record<8>(e) = -1;
    return e;
}

char *pooled_text(const char *text)
{
    char *out = nullptr;
    EXPECT_EQ(wfi901(text, &out), 0);
    return out;
}

intptr_t tag_word(WFI_ENTITY *e)
{
    intptr_t t = 0;
    EXPECT_EQ(wfi255(e, &t), 0);
    return t;
}

int count_of(const std::string &s, const std::string &text)
{
    int n = 0;
    // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
    for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
    return n;
}

} // namespace buildtest
