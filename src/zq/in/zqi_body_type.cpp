// Which body a body, face or edge object belongs to and whether it is a solid or a sheet; and
// whether an edge shows in a drawing member view.
#include <string.h>

#include "cadapi/qf.h"
#include "cadapi/views.h"
#include "zqi_entity.h"
#include "zqi_readers.h"

namespace {

int body_is_solid = 0;
int body_is_sheet = 0;

} // namespace

extern "C" {

// The body of the object (0 when none) and its kind for object_body_is_solid and _sheet.
tag_t get_body_type_for_object(tag_t object)
{
    body_is_solid = body_is_sheet = 0;
    int type = 0, subtype = 0;
    if (QF_OBJ_ask_type_and_subtype(object, &type, &subtype) != 0 || type != 70) return 0;
    tag_t body = 0;
    if (subtype == 0)
        body = object;
    else if (subtype == 2) {
        if (QF_MODL_ask_face_body(object, &body) != 0) return 0;
    } else if (subtype == 3) {
        if (QF_MODL_ask_edge_body(object, &body) != 0) return 0;
    } else {
        return 0;
    }
    int kind = 0;
    if (body == 0 || QF_MODL_ask_body_type(body, &kind) != 0) return 0;
    if (kind == QF_MODL_SOLID_BODY) body_is_solid = 1;
    if (kind == QF_MODL_SHEET_BODY) body_is_sheet = 1;
    return body;
}

int object_body_is_solid(void) { return body_is_solid; }

int object_body_is_sheet(void) { return body_is_sheet; }

// An edge shows on a drawing in a way of its own when drawing member views are counted and it
// has no view edits, or one in a drawing view that changes its font or covers only part of it,
// or fewer drawing views edit it than there are member views.
int zqi_has_drawing_vde(tag_t edge)
{
    int members = queryDrwngVwCount ? queryDrwngVwCount() : 0;
    if (members == 0) return 0;
    int n = 0;
    QF_VIEW_vde_data_t *edits = nullptr;
    if (QF_VIEW_ask_vde_data(edge, &n, &edits) != 0 || n == 0) {
        QF_free(edits);
        return 1;
    }
    int result = 0, views = 0;
    char previous[QF_MAX_NAME_LEN + 1] = "";
    for (int i = 0; i < n; ++i) {
        char name[QF_MAX_NAME_LEN + 1] = "";
        QF_OBJ_ask_name(edits[i].view, name);
        if (!strchr(name, '@')) continue;
        if (views == 0 || strcmp(name, previous) != 0) ++views;
        strcpy(previous, name);
        if (edits[i].font != 0 || edits[i].start > 0 || edits[i].end < 1) result = 1;
    }
    if (views < members) result = 1;
    QF_free(edits);
    return result;
}

} // extern "C"
