// Entity reading: every CAD object that the road or another reader wants as a neutral record
// goes through im2000, which converts it once (CreateWFEnt picks the reader by CAD type and
// subtype, zqi_readers.h) and copies its display word, attributes and name onto the record
// (ProcessAttributes). The tag table remembers the record made for each CAD tag, so that an
// object that several others refer to is read once and shared.
#pragma once

#include "cadapi/qf.h"
#include "wfi.h"

enum { ZQI_TAG_TABLE_BUCKETS = 65000, ZQI_NULL_TAG = 3, ZQI_NO_READER = 1 };

extern "C" {

// The record of an object, made once: 0 or a failure code (1 when an error was caught).
int im2000(tag_t object, int part, WFI_ENTITY **record);
// The reader's conversion of one object: 0, a reader's failure code, 1 for a CAD type without
// a reader, 3 for a null tag.
int CreateWFEnt(tag_t object, int part, WFI_ENTITY **record);
// Display word, user attributes, name and view dependency: 0 or the OR of the failures of the
// name and view steps; 3 for a null tag.
int ProcessAttributes(tag_t object, int part, WFI_ENTITY *record);
// The packed display word of the object on the record.
int im3000(tag_t object, WFI_ENTITY *record);
// User attributes (descriptors 230 to 234), name (descriptor 30), matrix link (descriptor 102).
int zqif5100(tag_t object, WFI_ENTITY *record);
// The object's name on the record, or for a face without one its body's name.
int zqif5027(tag_t object, WFI_ENTITY *record);
// The record of the object's matrix, when its type carries one.
int zqif5032(tag_t object, int part, WFI_ENTITY *record);
// An occurrence as a record 632 when its instance's parent is the work part; 0 or a store
// failure (no record otherwise).
int zqieocc(tag_t occurrence, int part, WFI_ENTITY **record);

// ---- Tag table -------------------------------------------------------------------------------
int initialize_hash_server(void);
int free_hash_server(void);
// The record made for the tag, or none; 0.
int check_entity_processed(tag_t tag, WFI_ENTITY **record);
// Enters the record for the tag; occurrence 1 links the record to its prototype's record (now
// or once the prototype is read). 0 or a store failure.
int update_wf_tbl(tag_t tag, WFI_ENTITY *record, int occurrence);

// ---- Bodies ----------------------------------------------------------------------------------
// The body of a body, face or edge object (0 when none), with its kind for the two queries.
tag_t get_body_type_for_object(tag_t object);
int object_body_is_solid(void);
int object_body_is_sheet(void);
// 1 when the edge shows in a drawing member view.
int zqi_has_drawing_vde(tag_t edge);

} // extern "C"
