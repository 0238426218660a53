// View-dependent members, erasures and display changes of objects in a view, for single objects,
// groups and the objects of a component.
#include "bld_creators.h"
#include "cadapi/qf.h"
#include "cadapi/views.h"
#include "dsp_check.h"
#include "vw_common.h"

namespace {

// The view's name, or "" when it has none.
void name_of(int view, char name[QF_MAX_NAME_LEN + 1])
{
    name[0] = '\0';
    if (QF_OBJ_ask_name((tag_t)view, name) != 0) name[0] = '\0';
}

} // namespace

extern "C" int vw_add_vdep(int *view, int object)
{
    int type = 0, subtype = 0;
    if (QF_OBJ_ask_type_and_subtype((tag_t)object, &type, &subtype) != 0) return 0;
    if (type == QF_group_type) {
        tag_t *members = nullptr;
        int n = 0;
        if (QF_GROUP_ask_group_data((tag_t)object, &members, &n) == 0)
            for (int i = 0; i < n; ++i) vw_add_vdep(view, members[i]);
        QF_free(members);
        return 0;
    }
    char name[QF_MAX_NAME_LEN + 1];
    name_of(*view, name);
    uc6401("", (tag_t)object);
    uc6402(name, (tag_t)object);
    return 0;
}

extern "C" int vw_rm_vmod_add_verase(int *view, int object)
{
    char name[QF_MAX_NAME_LEN + 1];
    name_of(*view, name);
    int n = 0;
    QF_VIEW_vde_data_t *edits = nullptr;
    if (QF_VIEW_ask_vde_data((tag_t)object, &n, &edits) == 0 && n >= 1) uc6403(name, (tag_t)object);
    QF_free(edits);
    uc6400(name, (tag_t)object);
    return 0;
}

extern "C" int vw_rm_add_vmod(int *view, int object, const double parameters[2], int colour,
                              int font, int width)
{
    char name[QF_MAX_NAME_LEN + 1];
    name_of(*view, name);
    uc6406(name, (tag_t)object, parameters, (int16_t)colour, (int16_t)font, (int16_t)width);
    return 0;
}

extern "C" int vw_mod_cmpnt(int *view, int component, int mode)
{
    int n = QF_ASSEM_count_ents_in_part_occ((tag_t)component);
    tag_t object = 0;
    for (int i = 0; i < n; ++i) {
        object = QF_ASSEM_cycle_ents_in_part_occ((tag_t)component, object);
        if (!object) break;
        int type = 0, subtype = 0;
        if (QF_OBJ_ask_type_and_subtype(object, &type, &subtype) != 0) continue;
        if (type == QF_component_type) {
            vw_mod_cmpnt(view, object, mode);
        } else if (dspchk(type) == 1) {
            if (mode == 1) vw_add_vdep(view, object);
            if (mode == 2) vw_rm_vmod_add_verase(view, object);
        }
    }
    return 0;
}
