// The readers that CreateWFEnt hands a CAD object to, one per CAD object type (and for bodies
// one per form a body goes out in). Each is declared here weakly: a reader that is not linked
// into the build reads as null, and the object is then counted as not read by its CAD type and
// reported after the part's summary. A reader is put on the road by defining it, with the
// signature below, in a file of its own under src/zq/in; nothing else needs changing.
//
// Every reader makes its record (in part 0 or already moved into the neutral part), gives it
// through the out pointer (none when nothing was made) and returns 0 or a failure code; the
// road then enters the record in the tag table, links its matrix, fills its source block,
// counts it and copies the object's display word, attributes and name onto it.
#pragma once

#include "cadapi/qf.h"
#include "wfi.h"

#define ZQI_WEAK __attribute__((weak))

extern "C" {

// ---- Readers by CAD type: (object, neutral part index, out record) -------------------------
// (27, the font table, is zqi0270 of the framework's conversion utilities, xlf_cvt.h.)
int zqi0020(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 2 point
int zqi0030(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 3 line
int zqi0050(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 5 arc
int zqi0060(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 6 conic
int zqi0070(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 7
int zqi0090(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 9 B-curve
int zqi0100(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 10 pattern
int zqi0110(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 11 part attributes
int zqi0120(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 12 layer category
int zqi0130(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 13
int zqi0150(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 15 group
int zqi0290(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 29
int zqi0450(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 45 coordinate system
int zqi0460(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 46 plane
int zqi0550(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 55 matrix
int zqi0600(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 60 view
int zqi0610(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 61 layout
int zqi0620(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 62 drawing
int zqicomp(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 63 component
int zqi0640(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 64 reference set
int zqi0165(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 165/1, 11 tabular note
int zqi0202(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 202 section line
int zqi0248(tag_t object, int part, WFI_ENTITY **record) ZQI_WEAK; // 248 GD&T
// Drafting aids and dimensions: (object, subtype, part, out record).
int zqi0250(tag_t object, int subtype, int part, WFI_ENTITY **record) ZQI_WEAK; // 25
int zqi0260(tag_t object, int subtype, int part, WFI_ENTITY **record) ZQI_WEAK; // 26
// The colour table: (ignored word, part, out record).
int zqi0280(tag_t word, int part, WFI_ENTITY **record) ZQI_WEAK; // 28
// Units objects 53/20 and 53/25: (object, part, subtype, out record).
int zqi0530(tag_t object, int part, int subtype, WFI_ENTITY **record) ZQI_WEAK;

// ---- Bodies (70/0), faces (70/2) and edges (70/3) --------------------------------------------
// A body as B-rep: (body, subtype, part, out record 700).
int zqi0700(tag_t body, int subtype, int part, WFI_ENTITY **record) ZQI_WEAK;
// A body as a collection of faces, and as a group.
int create_simple_solid(tag_t body, int part, WFI_ENTITY **record) ZQI_WEAK;
int group_solid(tag_t body, int part, WFI_ENTITY **record) ZQI_WEAK;
// The next grouped solid is a promoted one.
void group_promoted_solid(void) ZQI_WEAK;
// A face as surface records; an edge as record 703.
int zq_face_to_wf(tag_t face, int part, WFI_ENTITY **record) ZQI_WEAK;
int zqi0703(tag_t edge, int part, WFI_ENTITY **record) ZQI_WEAK;

// ---- What the road calls of the other readers' modules ---------------------------------------
// Promotions and components.
int get_prom_exist_status(void) ZQI_WEAK;
int check_if_entity_prom(tag_t object) ZQI_WEAK;
void processing_component_part(void) ZQI_WEAK;
int add_comp_solid_to_WF(void) ZQI_WEAK;
int update_refset_orient_origin(void) ZQI_WEAK;
// Takes out of the component records the members whose prototype got no record: the number.
int zqi_drop_unread_members(void) ZQI_WEAK;
// Part start records: the drafting-preference record 3, then the part's start conversions.
int im_init_param(int part) ZQI_WEAK;
int zqimprtinit(const char *part_name, int part) ZQI_WEAK;
// The part of that name becomes the display part: 0, or the CAD interface's error.
int change_context(const char *part_name) ZQI_WEAK;
// Views and drawings.
int countDwngViews(void) ZQI_WEAK;
int queryDrwngVwCount(void) ZQI_WEAK;
void zqi_create_silhouette(void) ZQI_WEAK;
// View dependency and erased spans of an object, gaps between spans filled with its own style.
int zqies0600(tag_t object, int part, WFI_ENTITY *record) ZQI_WEAK;
void process_erasures(void) ZQI_WEAK;

} // extern "C"
