// The B-rep export of the CAD part reader: a solid or sheet body of the part as a record 700
// and a body record 2530 carrying its topology lists, the geometry of its faces, edges and
// vertices, its solid information and (when asked) its validation properties.
#pragma once
#include <stdint.h>

#include "kvkernel/vk.h"
#include "wfi.h"

extern "C" {

// Reads the body object (subtype 0) into a record 700 of the neutral part: 0 or a failure code.
int zqi0700(int32_t body, int subtype, int part, WFI_ENTITY **out);
// Builds the topology lists of the kernel body; 0, or -1 when the kernel reported -1 and the
// lists were still made, else the failure code. *kind (5601 or 5602 in) becomes 5602 when a
// face or edge could not be read.
int ret_top(int32_t body, int32_t kernel_body, WFI_ENTITY **body_record, WFI_LIST **types,
            WFI_LIST **labels, WFI_LIST **children, WFI_LIST **entities, int *kind);
// Appends the items of one class (5006 ... 5001) of the kernel body to the four kernel lists.
int cre_top_lst(int32_t kernel_body, int cls, int32_t types, int32_t labels, int32_t children,
                int32_t entities);
// Turns the four kernel lists into neutral lists and geometry records.
int cre_wfi_lst(int32_t body, WFI_ENTITY **body_record, int32_t types, int32_t labels,
                int32_t children, int32_t entities, WFI_LIST **out_types, WFI_LIST **out_labels,
                WFI_LIST **out_children, WFI_LIST **out_entities, int *kind);
// The geometry record of one entity: label the topological entity, key its geometry (negative
// for a reversed face).
int cre_wfi_ent(WFI_ENTITY **body_record, int32_t *label, int32_t *key, WFI_ENTITY **out);

// Solid information of the body object: tags, entity counts and the largest tolerance.
void XLF_get_solid_info(int32_t body, WFI_SOLID_INFO *info);
// Area, volume and centroid (in the work coordinate system) of the body object.
// 0, or the failure of the mass-property enquiry (the element is then left as it was).
int XLF_get_solid_validation_info(int32_t body, WFI_SOLID_VALIDATION *info, int part);
double XLF_max_face_tolerance(int32_t kernel_body);
double XLF_max_edge_tolerance(int32_t kernel_body);
double XLF_max_vertex_tolerance(int32_t kernel_body);
double XLF_max_body_tolerance(int32_t kernel_body);
// Message 37200 for a facetting or trimming error.
void process_error(int *status, const char *text, int *tag);
// The face record set before the geometry of each fin is read (for the SP-curve reader).
WFI_ENTITY *kvi_current_face_record(void);
void kvi_set_current_face_record(WFI_ENTITY *face);

// The display word of a CAD object (layer, colour, width, font, blank), 0 when it has none.
int32_t zqi_display_word(int32_t object);
// Colour element (descriptor 1002) of a CAD object onto a record.
void zqi_color(WFI_ENTITY *record, int32_t object);

} // extern "C"
