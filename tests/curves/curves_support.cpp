/*
 * Test records are created in the main part, filled through add, and turned into CAD objects by
 * build, whose tag the measuring helpers take. Most helpers report a failed call as a test failure
 * and carry on with a fallback value. object_type instead answers 0 silently.
 */
#include "curves_support.h"

#include <string.h>

#include "bld_dispatch.h"
#include "wfi_types.h"

namespace curvetest {

WFI_ENTITY *entity(int type)
{
    WFI_ENTITY *e = nullptr;
    EXPECT_EQ(wfi200(type, &e), 0);
    EXPECT_EQ(wfi115(WFI_PART_MAIN, e), 0);
    return e;
}

WFI_ENTITY *matrix_record(const double rows[9])
{
    static const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    WFI_ENTITY *m = entity(WFI_TYPE_MATRIX);
    // The size comes from id because rows is only a pointer here.
    memcpy(add<16>(m)->m, rows ? rows : id, sizeof id);
    return m;
}

WFI_ENTITY *line30(double x0, double y0, double z0, double x1, double y1, double z1)
{
    WFI_ENTITY *e = entity(WFI_TYPE_CAD_LINE);
    *add<1>(e) = WFI_XYZ{x0, y0, z0};
    *add<1>(e) = WFI_XYZ{x1, y1, z1};
    return e;
}

void make_dependent(WFI_ENTITY *e) { EXPECT_EQ(wfi241(e, 2), 0); }

int build(WFI_ENTITY *e)
{
    int tag = 0;
    om2000(e, &tag);
    // Folds the failure marker into 0, so callers test one value.
    return tag == WFI_TAG_FAILED ? 0 : tag;
}

intptr_t tag_word(WFI_ENTITY *e)
{
    intptr_t t = 0;
    EXPECT_EQ(wfi255(e, &t), 0);
    return t;
}

int object_type(int tag)
{
    int type = 0, subtype = 0;
    if (QF_OBJ_ask_type_and_subtype(tag, &type, &subtype) != 0) return 0;
    return type;
}

std::vector<double> point_at(int curve, double u)
{
    double p[3] = {0, 0, 0}, d[3];
    EXPECT_EQ(QF_MODL_evaluate_curve(curve, u, 0, p, d), 0);
    return {p[0], p[1], p[2]};
}

double length_of(int curve)
{
    double l = -1;
    EXPECT_EQ(QF_CURVE_ask_arc_length(curve, 0.0, 1.0, &l), 0);
    return l;
}

int count_of(const std::string &s, const std::string &text)
{
    int n = 0;
    // Stepping by one counts overlapping matches too: "aa" occurs twice in "aaa".
    for (size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
    return n;
}

} // namespace curvetest
