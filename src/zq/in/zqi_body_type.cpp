// Which body a body, face or edge object belongs to and whether it is a solid or a sheet; and
// whether an edge shows in a drawing member view.
#include <string.h>

#include "cadapi/qf.h"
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

// With no drawing member views counted an edge does not show on a drawing. The CAD layer keeps
// no view-dependent edits, so an edge has none, and an edge without edits shows in every view.
int zqi_has_drawing_vde(tag_t edge)
{
    (void)edge;
    if (!queryDrwngVwCount || queryDrwngVwCount() == 0) return 0;
    return 1;
}

} // extern "C"
