// View erasures of the root part: view by view, the records of the converted objects that
// depend on the view (and, in a drawing member view when solid or drawing edges are read, the
// part's bodies and faces) are linked to the view record as erased in it (descriptor 107 both
// ways). The collection array grows by a step that becomes half the new capacity.
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "cadapi/qf.h"
#include "cadapi/view_enquiries.h"
#include "wfi.h"
#include "wfi_types.h"
#include "zqi_entity.h"
#include "zqi_readers.h"
#include "zqi_structure.h"
#include "zqi_switches.h"
#include "zqi_views.h"

extern "C" int XlfProcessErasuresMemInsure(int index);

namespace {

enum { FIRST_STEP = 10, DEPENDENTS = 3 };

WFI_ENTITY **collected = nullptr;
int capacity = 0, step = FIRST_STEP, n_collected = 0;

void reset_collection(void)
{
    free(collected);
    collected = nullptr;
    capacity = n_collected = 0;
    step = FIRST_STEP;
}

void collect(WFI_ENTITY *record)
{
    if (!record) return;
    XlfProcessErasuresMemInsure(n_collected);
    if (n_collected >= capacity) return; // no memory for more
    collected[n_collected++] = record;
}

WFI_ENTITY *record_of(tag_t object)
{
    WFI_ENTITY *e = nullptr;
    check_entity_processed(object, &e);
    return e;
}

// The curve record a solid-edge record 703 stands for.
WFI_ENTITY *edge_curve(WFI_ENTITY *record)
{
    WFI_LOOP_SEGMENT *s = nullptr;
    return wfi_element<46>(record, 1, &s) == 0 && s ? s->curve : nullptr;
}

bool is_body(tag_t object)
{
    int type = 0, subtype = 0;
    return QF_OBJ_ask_type_and_subtype(object, &type, &subtype) == 0 && type == 70 && subtype == 0;
}

// The records of a body's faces (that are no face kind 70) or of its edges' curves.
void collect_body_parts(tag_t body, bool faces)
{
    QF_list_p_t list = nullptr;
    if ((faces ? QF_MODL_ask_body_faces(body, &list) : QF_MODL_ask_body_edges(body, &list)) != 0)
        return;
    int n = 0;
    QF_MODL_ask_list_count(list, &n);
    for (int i = 0; i < n; ++i) {
        tag_t item = 0;
        int face_type = 0;
        if (QF_MODL_ask_list_item(list, i, &item) != 0) continue;
        WFI_ENTITY *r = record_of(item);
        if (!r) continue;
        if (!faces)
            collect(edge_curve(r));
        else if (QF_MODL_ask_face_type(item, &face_type) == 0 && face_type != 70)
            collect(r);
    }
    QF_MODL_delete_list(&list);
}

// The records of what depends on the view: 0, or the last enquiry's failure.
int collect_dependents(const char *name)
{
    tag_t object = 0;
    int rc = 0;
    while ((rc = uc6457(name, DEPENDENTS, &object)) == 0 && object) {
        WFI_ENTITY *r = record_of(object);
        int type = 0;
        if (r && wfi230(r, &type) == 0 && type == WFI_TYPE_SOLID_EDGE) r = edge_curve(r);
        collect(r);
        if (!is_body(object)) continue;
        if (record_of(object))
            collect_body_parts(object, true);
        else
            collect_body_parts(object, false);
    }
    return rc;
}

// In a drawing member view: every body and face record of the part (edges left out).
void collect_part_solids(tag_t part)
{
    for (int type : {70, 71}) {
        tag_t object = 0;
        while (QF_OBJ_cycle_objs_in_part(part, type, &object) == 0 && object) {
            int t = 0, subtype = 0;
            QF_OBJ_ask_type_and_subtype(object, &t, &subtype);
            if (subtype != 3) collect(record_of(object));
        }
    }
}

// The collected records linked to the view as erased in it, after the links it holds.
void link_collected(WFI_ENTITY *view)
{
    for (int i = 0; i < n_collected; ++i)
        if (XlfProcessErasuresRecord(view, collected[i]) != 0) break;
}

} // namespace

extern "C" {

int XlfProcessErasuresMemInsure(int index)
{
    if (index < capacity) return capacity;
    int grown = capacity + step;
    if (grown <= index) grown = index + 1;
    void *p = realloc(collected, (size_t)grown * sizeof *collected);
    if (!p) return capacity;
    collected = static_cast<WFI_ENTITY **>(p);
    capacity = grown;
    step = grown / 2;
    return step;
}

void process_erasures(void)
{
    tag_t part = QF_PART_ask_display_part();
    tag_t view = 0;
    while (QF_OBJ_cycle_objs_in_part(part, 60, &view) == 0 && view) {
        WFI_ENTITY *record = record_of(view);
        if (!record) continue;
        char name[QF_MAX_NAME_LEN + 1] = "";
        QF_OBJ_ask_name(view, name);
        int rc = collect_dependents(name);
        if ((edges_enabled() || drawing_edges_enabled()) && strchr(name, '@'))
            collect_part_solids(part);
        if (n_collected > 0 && rc == 0) link_collected(record);
        reset_collection();
    }
    reset_collection();
}

} // extern "C"
