// Stand-in creators of records whose own creators live in other modules of the system, or
// whose real creators the dispatcher tests must not depend on. Linked into the dispatcher's and
// the part builder's tests only.
#include <string.h>

#include "build_support.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "platsys/error.h"
#include "wfi_types.h"

using namespace buildtest;

extern "C" int zqo0020(WFI_ENTITY *record, int *tag)
{
    ++point_creator_calls;
    *tag = 0;
    int32_t *refuse = nullptr;
    if (wfi_element<8>(record, 1, &refuse) == 0 && refuse && *refuse == -1) return 1;
    WFI_XYZ *p = nullptr;
    if (wfi_element<1>(record, 1, &p) != 0 || !p) return 1;
    double xyz[3] = {p->x, p->y, p->z};
    tag_t t = 0;
    int status = QF_CURVE_create_point(xyz, &t);
    *tag = t;
    return status;
}

extern "C" int zqo0250(WFI_ENTITY *, int *tag)
{
    SeenPreferences &s = seen_preferences;
    memset(&s, 0, sizeof s);
    strcpy(s.radius, "      ");
    strcpy(s.diameter, "      ");
    int rl = 6, dl = 6;
    qf5520_(s.ints, s.reals, s.radius, s.diameter, &rl, &dl);
    qf5523_(s.ints2, s.reals2);
    double origin[3] = {0, 0, 0};
    tag_t t = 0;
    QF_CURVE_create_point(origin, &t);
    *tag = t;
    return 0;
}

// A component: an empty component part instanced in the work part; the tag is its occurrence.
extern "C" int zqo0630(WFI_ENTITY *, int *tag)
{
    *tag = 0;
    const double origin[3] = {0, 0, 0}, csys[6] = {1, 0, 0, 0, 1, 0};
    tag_t instance = 0;
    int status = QF_ASSEM_create_component_part(
        QF_ASSEM_ask_work_part(), "/tmp/build_test_component", "", "INSTANCE", QF_PART_METRIC, -1,
        origin, csys, 0, nullptr, &instance);
    if (status != 0) return status;
    tag_t occurrence = 0;
    status = QF_ASSEM_ask_part_occ_of_inst(0, instance, &occurrence);
    *tag = occurrence;
    return status;
}

// A creator whose work fails inside the CAD system and raises the failure instead of returning.
extern "C" int zqo0096(WFI_ENTITY *, int *tag)
{
    double origin[3] = {0, 0, 0};
    tag_t t = 0;
    QF_CURVE_create_point(origin, &t);
    *tag = t;
    ERROR_raise(4242);
}

// A reference-set record standing in for a record whose CAD object has a type with no label of its
// own: it gives back the instance (type 68) of a new component part.
extern "C" int zqo0640(WFI_ENTITY *, int *tag)
{
    *tag = 0;
    const double origin[3] = {0, 0, 0}, csys[6] = {1, 0, 0, 0, 1, 0};
    tag_t instance = 0;
    int status = QF_ASSEM_create_component_part(
        QF_ASSEM_ask_work_part(), "/tmp/build_test_unlabelled", "", "UNLABELLED", QF_PART_METRIC,
        -1, origin, csys, 0, nullptr, &instance);
    *tag = instance;
    return status;
}
