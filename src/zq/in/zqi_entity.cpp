// Converting one CAD object: im2000 makes its record once, CreateWFEnt picks the reader by the
// object's CAD type and subtype and does the bookkeeping every record gets (tag table, matrix
// link, source block, read counts). An object that passes the masks but gets no record from a
// reader that exists (or has none) is counted as not read by its type.
#include "zqi_entity.h"

#include <setjmp.h>
#include <stdio.h>

#include "cadapi/classic.h"
#include "cadapi/draft.h"
#include "cadapi/drafting.h"
#include "cadapi/part_tables.h"
#include "platsys/error.h"
#include "xlf_cvt.h"
#include "xlfui_message.h"
#include "zqi_masks.h"
#include "zqi_msg_codes.h"
#include "zqi_readers.h"
#include "zqi_road.h"
#include "zqi_switches.h"

namespace {

typedef int (*plain_reader)(tag_t, int, WFI_ENTITY **);

// The reader of the CAD types that take the plain (object, part, out record) form; null when
// the type has none in the table or its reader is not in the build.
plain_reader plain_reader_of(int type, int subtype)
{
    switch (type) {
        case 2: return zqi0020;
        case 3: return zqi0030;
        case 5: return zqi0050;
        case 6: return zqi0060;
        case 7: return zqi0070;
        case 9: return zqi0090;
        case 10: return zqi0100;
        case 11: return zqi0110;
        case 12: return zqi0120;
        case 13: return zqi0130;
        case 15: return zqi0150;
        case 27: return zqi0270;
        case 29: return zqi0290;
        case 45: return zqi0450;
        case 46: return zqi0460;
        case 55: return zqi0550;
        case 60: return zqi0600;
        case 61: return zqi0610;
        case 62: return zqi0620;
        case 63: return zqicomp;
        case 64: return zqi0640;
        case 165: return subtype == 1 || subtype == 11 ? zqi0165 : nullptr;
        case 202: return subtype != 6 ? zqi0202 : nullptr;
        case 248: return zqi0248;
        default: return nullptr;
    }
}

// Each face of the body that passes the masks through the object reader (which takes those that go out as surfaces).
void read_body_faces(tag_t body, int part)
{
    QF_list_p_t faces = nullptr;
    int n = 0;
    if (QF_MODL_ask_body_faces(body, &faces) != 0) return;
    QF_MODL_ask_list_count(faces, &n);
    for (int i = 0; i < n; i++) {
        tag_t face = 0;
        WFI_ENTITY *record = nullptr;
        if (QF_MODL_ask_list_item(faces, i, &face) == 0 && zqi_mask(face))
            im2000(face, part, &record);
    }
    QF_MODL_delete_list(&faces);
}

// A body: as B-rep when its kind goes out so, as a promoted grouped solid, or as a collection
// of faces and then a group; orphans are cleared after it.
int read_body(tag_t body, int part, WFI_ENTITY **record)
{
    get_body_type_for_object(body);
    int solid = object_body_is_solid(), sheet = object_body_is_sheet();
    int rc = ZQI_NO_READER;
    if (((process_solids_to_brep() || produce_facetted_solid()) && !sheet) ||
        (process_sheets_to_brep() && sheet)) {
        if (zqi0700) rc = zqi0700(body, 0, part, record);
    } else if (get_prom_exist_status && get_prom_exist_status() && check_if_entity_prom &&
               check_if_entity_prom(body)) {
        if (group_promoted_solid && group_solid) {
            group_promoted_solid();
            rc = group_solid(body, part, record);
        }
    } else if (process_solids_to_collection_of_faces() || process_solids_to_group()) {
        rc = 0;
        if (process_solids_to_collection_of_faces())
            rc = create_simple_solid ? create_simple_solid(body, part, record) : ZQI_NO_READER;
        if (process_solids_to_group())
            rc = group_solid ? group_solid(body, part, record) : ZQI_NO_READER;
    } else {
        // No body form: the faces may go out on their own, and the part walk does not meet them.
        rc = 0;
        read_body_faces(body, part);
    }
    (void)solid;
    int ifail = 0;
    const int orphans1 = 1001, orphans2 = 6002;
    dlorph_(&orphans1, &ifail);
    dlorph_(&orphans2, &ifail);
    return rc;
}

// A face: as surface records when its body's kind is exported in that form.
int read_face(tag_t face, int part, WFI_ENTITY **record)
{
    tag_t body = get_body_type_for_object(face);
    if (!body) return 0;
    bool take = (object_body_is_solid() && faces_enabled()) ||
                (object_body_is_sheet() && process_sheets_on() && !process_sheets_to_brep());
    if (!take) return 0;
    return zq_face_to_wf ? zq_face_to_wf(face, part, record) : ZQI_NO_READER;
}

// An edge: as record 703 when edges, or edges shown on drawings, are wanted.
int read_edge(tag_t edge, int part, WFI_ENTITY **record)
{
    tag_t body = get_body_type_for_object(edge);
    if ((edges_enabled() && body) || (drawing_edges_enabled() && zqi_has_drawing_vde(edge)))
        return zqi0703 ? zqi0703(edge, part, record) : ZQI_NO_READER;
    return 0;
}

// The conversion of one object in a failure frame of its own: the reader's result, or 1 when
// an error was caught (reported by the handler). Conversions nest (a matrix, a prototype), so
// each depth has its own recovery buffer; past the deepest, the caller's frame catches.
enum { MAX_NESTING = 64 };
jmp_buf frames[MAX_NESTING];
int depth = 0;

int convert_in_frame(tag_t object, int part, WFI_ENTITY **record)
{
    if (depth >= MAX_NESTING) {
        int rc = CreateWFEnt(object, part, record);
        if (rc == 0) ProcessAttributes(object, part, *record);
        return rc;
    }
    int level = depth++;
    int result;
    if (setjmp(frames[level]) == 0) {
        int handle = ERROR_set_handler(ERROR__default_handler, frames[level]);
        int rc = CreateWFEnt(object, part, record);
        if (rc == 0) ProcessAttributes(object, part, *record);
        ERROR_cancel_handler(handle);
        result = rc;
    } else {
        depth = level + 1;
        entityProcessingExHndlr(object, "");
        // An object whose record was made before the failure counts as read.
        WFI_ENTITY *made = nullptr;
        check_entity_processed(object, &made);
        int type = 0, subtype = 0;
        if (!made && QF_OBJ_ask_type_and_subtype(object, &type, &subtype) == 0)
            zqi_count_not_read(type, object);
        result = 1;
    }
    depth = level;
    return result;
}

} // namespace

extern "C" {

// The record of an object, made once.
int im2000(tag_t object, int part, WFI_ENTITY **record)
{
    if (record) *record = nullptr;
    WFI_ENTITY *made = nullptr;
    check_entity_processed(object, &made);
    if (made) {
        if (record) *record = made;
        return 0;
    }
    WFI_ENTITY *out = nullptr;
    int rc = convert_in_frame(object, part, &out);
    if (record) *record = out;
    return rc;
}

// Picks the reader by CAD type and subtype, then enters, links and counts the record.
int CreateWFEnt(tag_t object, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    if (object == 0) return ZQI_NULL_TAG;
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype(object, &type, &subtype);
    xlfui_processMessage(ZQI_MSG_READING_OBJECT, 0, (int)object, type, subtype);

    int rc = 0;
    int occurrence = 0;
    if (QF_ASSEM_is_occurrence(object) && type != QF_component_type) {
        rc = zqieocc(object, part, record);
        occurrence = 1;
    } else if (type == QF_instance_type) {
        tag_t part_occ = 0;
        QF_ASSEM_ask_part_occ_of_inst(0, object, &part_occ);
        WFI_ENTITY *occ_record = nullptr;
        rc = im2000(part_occ, part, &occ_record);
        if (!occ_record) {
            zqi_count_not_read(type, object);
            return rc ? rc : ZQI_NO_READER;
        }
        *record = occ_record;
        return rc | update_wf_tbl(object, occ_record, 0);
    } else if (type == QF_solid_type && subtype == QF_solid_body_subtype) {
        rc = read_body(object, part, record);
    } else if (type == QF_solid_type && subtype == QF_solid_face_subtype) {
        rc = read_face(object, part, record);
    } else if (type == QF_solid_type && subtype == QF_solid_edge_subtype) {
        rc = read_edge(object, part, record);
    } else if (type == QF_solid_type) {
        rc = 0;
    } else if (type == 71) {
        printf("Faces are obsolete in V10.0 ...\n");
        printf("Skiping entity ... %d\n", (int)object);
        return 0;
    } else if (type == QF_drafting_entity_type) {
        rc = zqi0250 ? zqi0250(object, subtype, part, record) : ZQI_NO_READER;
    } else if (type == QF_dimension_type) {
        rc = zqi0260 ? zqi0260(object, subtype, part, record) : ZQI_NO_READER;
    } else if (type == QF_colour_table_type) {
        rc = zqi0280 ? zqi0280(object, part, record) : ZQI_NO_READER;
    } else if (type == QF_units_type) {
        if (subtype == QF_part_units_subtype || subtype == QF_model_bounds_subtype)
            rc = zqi0530 ? zqi0530(object, part, subtype, record) : ZQI_NO_READER;
        else
            rc = ZQI_NO_READER;
    } else {
        plain_reader reader = plain_reader_of(type, subtype);
        rc = reader ? reader(object, part, record) : ZQI_NO_READER;
    }
    if (rc != 0) {
        zqi_count_not_read(type, object);
        return rc;
    }
    if (!*record) return 0;

    rc = update_wf_tbl(object, *record, occurrence);
    rc |= zqif5032(object, part, *record);
    rc |= wfi264((int)object, type, subtype, *record);
    if (!occurrence) zqi_count_read(type, subtype);
    return rc;
}

} // extern "C"
