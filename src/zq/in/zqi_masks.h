// The reader masks: before the objects of a part are walked, a layer set, a class set over
// (CAD type, subtype) pairs, a view set, a drawing set and a reference-set set are built from
// the export options; zqi_mask then decides for every object whether it is read. For the STEP
// translator zqimpre edits the class set so that drafting, views and drawings never go out and
// the wireframe and plane classes follow the selected modules.
#pragma once

#include "cadapi/qf.h"
#include "xlf_set.h"

enum {
    ZQI_CLASS_SET_SIZE = 1530,
    ZQI_VIEW_SET_SIZE = 64,
    ZQI_DRAWING_SET_SIZE = 16,
    ZQI_REFSET_SET_SIZE = 64,
    ZQI_CLASS_TABLE_ROWS = 34,
    ZQI_VIEW_NAME_MAX = 30,
};

extern "C" {

// Builds every set from the options; 1.
int zqi_mask_const(void);
// Frees them; 1.
int zqi_mask_destr(void);
// 1 when the object is read, 0 when it is skipped.
int zqi_mask(tag_t object);
// Adds or removes the class in the class set when both exist; 1.
int zqi_mask_add(int type, int subtype);
int zqi_mask_remove(int type, int subtype);
// Whether the class is in the class set (a class that does not exist counts as index 0).
int zqi_mask_type_mask(int type, int subtype);
// The class index; 0 when the subtype exceeds the type's largest.
int zqi_mask_hash(int type, int subtype);
// The class of a class-table item (both 0 when the name is not in the table).
void zqi_mask_ui(const char *item, int *type, int *subtype);
// Fills the class offsets; the class-set size.
int zqi_mask_class_offsets(void);
// Removes from the set the classes of the items of a list option that are not selected; 1.
int zqi_mask_load_entity(const char *keyword, const int *largest_subtypes, XlfSet *set);
// 1 when a view name passes ZQI_VIEW_MASK.
int zqi_mask_view_name(const char *name);
// 0 with the view's name (static storage); 1 when it has none.
int zqi_mask_view_get_name(tag_t view, const char **name);
// The STEP translator's edits of the class set; 0.
int zqimpre(const char *part_name, int part);
// 1 when the translator's name asks for the STEP class edits of zqimpre.
int zqi_step_class_edits(void);

// The sets while they exist (NULL otherwise), for the readers and tests.
XlfSet *zqi_mask_layer_set(void);
XlfSet *zqi_mask_class_set(void);
XlfSet *zqi_mask_view_set(void);
XlfSet *zqi_mask_drawing_set(void);
XlfSet *zqi_mask_refset_set(void);
XlfSet *zqi_mask_refset_class_set(void);
// Whether reference sets are read at all.
int zqi_mask_refset_flag(void);
// The largest subtype of a CAD type.
int zqi_mask_largest_subtype(int type);

} // extern "C"
