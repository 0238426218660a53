// Orientation matrices, coordinate systems, the unit factor and small wrappers.
#include "bld_orient.h"

#include <string.h>

#include "bld_dispatch.h"
#include "cadapi/qf.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

namespace {

// Turns orientation records into CAD matrix objects and attaches them to objects already made,
// next to small wrappers for coordinate systems, units, model bounds and groups. A matrix read
// from a record goes through zqof5030, which orthonormalises it, creates the object and reports a
// failure. zqo0550a gets its matrix tag there, or from a referenced record through om2000, and
// hands it to zqof5034, which asks mtxchk before it touches the object. No state is kept between
// calls: results come back as a status and an output tag.
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
enum { STATUS_NOT_ORTHOGONAL = 1105004 };

void cut_trailing(char *text)
{
    // The unsigned comparison cuts blanks and control characters but keeps bytes above 127, which
    // would be negative where char is signed.
    size_t n = strlen(text);
    while (n > 0 && (unsigned char)text[n - 1] <= ' ') text[--n] = '\0';
}

bool is_cad_tag(int tag) { return tag != 0 && tag != WFI_TAG_FAILED; }

} // namespace

extern "C" int zqof5030(const double matrix[9], int *out)
{
    tag_t object = 0;
    double copy[9];
    // The normalising works in place, so it gets a copy: the caller's matrix, which may be
    // kIdentity, must stay as it is.
    memcpy(copy, matrix, sizeof copy);
    QF_MTX3_ortho_normalize(copy);
    int status = QF_CSYS_create_matrix(copy, &object);
    if (out) *out = status == 0 ? object : 0;
    if (status != 0) {
        char text[QF_FAIL_MESSAGE_SIZE] = "is not orthogonal";
        // The preset text serves this one status; for any other the interface's own text replaces
        // it.
        if (status != STATUS_NOT_ORTHOGONAL) {
            QF_get_fail_message(status, text);
            cut_trailing(text);
        }
        xlfui_processMessage(ZQ_MSG_ENTITY_STEP_FAILED, 0, 0, "", "matrix", text);
    }
    return status;
}

extern "C" int zqo0550(WFI_ENTITY *record, int *tag)
{
    WFI_MATRIX *m = nullptr;
    if (wfi_element<16>(record, 1, &m) == 0 && m) return zqof5030(m->m, tag);
    return zqof5030(kIdentity, tag);
}

extern "C" int zqof5034(const int *object, int matrix)
{
    if (!object) return 0;
    int type = 0, subtype = 0;
    if (QF_OBJ_ask_type_and_subtype((tag_t)*object, &type, &subtype) != 0 || !mtxchk(type))
        return 0;
    int mtype = 0, msub = 0;
    if (QF_OBJ_ask_type_and_subtype((tag_t)matrix, &mtype, &msub) != 0 || mtype != QF_matrix_type)
        return 1;
    tag_t current = 0;
    // An object that already has this matrix is left alone, without an edit call.
    if (QF_CSYS_ask_matrix_of_object((tag_t)*object, &current) == 0 && current == (tag_t)matrix)
        return 0;
    QF_CSYS_edit_matrix_of_object((tag_t)*object, (tag_t)matrix);
    return 0;
}

extern "C" int zqo0550a(WFI_ENTITY *record, int *object)
{
    int matrix = 0;
    int status = 0;
    WFI_ENTITY_REF *ref = nullptr;
    if (wfi_element<102>(record, 1, &ref) == 0 && ref && ref->entity) {
        om2000(ref->entity, &matrix);
    } else {
        WFI_MATRIX *m = nullptr;
        status = wfi_element<16>(record, 1, &m);
        if (status != 0 || !m) {
            WFI_VIEW_MEMBER *link = nullptr;
            status = wfi_element<109>(record, 1, &link);
            // Drops whatever the failed read left, so the test below sees only a matrix found
            // through the link. A link without a record turns status 0 into WFI_NO_ARRAY.
            m = nullptr;
            if (status == 0 && link && link->record)
                status = wfi_element<16>(link->record, 1, &m);
            else if (status == 0)
                status = WFI_NO_ARRAY;
        }
        if (status != 0 || !m) return status != 0 ? status : WFI_NO_ARRAY;
        status = zqof5030(m->m, &matrix);
        if (status != 0) return status;
    }
    // A matrix record that failed before gives -99999: it is not a matrix object.
    if (is_cad_tag(matrix)) zqof5034(object, matrix);
    return 0;
}

extern "C" int zqof5035(const double origin[3], const double axes[6], int *out)
{
    if (out) *out = 0;
    double m[9];
    int status = QF_MTX3_initialize(axes, axes + 3, m);
    if (status != 0) return status;
    tag_t matrix = 0;
    status = QF_CSYS_create_matrix(m, &matrix);
    if (status != 0) return status;
    tag_t csys = 0;
    status = QF_CSYS_create_csys(origin, matrix, &csys);
    if (status == 0 && out) *out = csys;
    return status;
}

extern "C" int mtxchk(int type)
{
    logical can = 0;
    if (QF_OBJ_can_type_have_matrix(type, &can) != 0) return 0;
    return can ? 1 : 0;
}

extern "C" double getzq2kv(void)
{
    tag_t part = QF_ASSEM_ask_work_part();
    int units = 0;
    // A length of 10 is 0.254 metres in an inch part and 0.01 in a millimetre part.
    if (part != 0 && QF_PART_ask_units(part, &units) == 0 && units == QF_PART_ENGLISH)
        return 0.0254;
    return 0.001;
}

extern "C" int zqo0002(WFI_ENTITY *record, int *tag)
{
    if (tag) *tag = 0;
    WFI_BOX *box = nullptr;
    int status = wfi_element<13>(record, 1, &box);
    if (status != 0 || !box) return status != 0 ? status : WFI_NO_ARRAY;
    tag_t bounds = 0;
    int s1 = QF_DISP_ask_model_bounds_tag(&bounds);
    int s2 = s1 == 0 ? QF_DISP_set_model_bounds(bounds, box->v) : 0;
    // The second call runs only when the first gave 0, so the OR is the exact status of whichever
    // failed, never a mix of two.
    return s1 | s2;
}

extern "C" int zqof5510(int *group, int member)
{
    if (!group) return WFI_BAD_OBJECT;
    if (*group == 0) {
        tag_t members[1] = {(tag_t)member};
        tag_t g = 0;
        int status = QF_GROUP_create_group(members, 1, &g);
        // Written only on success: after a failed creation *group is still 0 and the next member
        // tries again.
        if (status == 0) *group = g;
        return status;
    }
    return QF_GROUP_add_member_to_group((tag_t)member, (tag_t)*group);
}
