// The state the mask modules share while a part is read: the sets, the entity lists that map
// set members to tags, and the reference-set flag.
#pragma once

#include "xlf_set.h"

namespace zqimask {

extern XlfSet *layers;
extern XlfSet *classes;
extern XlfSet *views;
extern XlfSet *drawings;
extern XlfSet *refsets;
extern XlfSet *refset_classes;
extern int refset_flag;

extern const char *const kViewList;    // "viewMaskEntityList"
extern const char *const kDrawingList; // "drawingMaskEntityList"
extern const char *const kRefsetList;  // "refsetMaskEntityList"

// Builders of the view, drawing and reference-set sets (zqi_mask_views.cpp).
void build_views(void);
void build_drawings(void);
void build_refsets(void);
// The reference-set class set made from the class set.
XlfSet *make_refset_classes(void);
// A set operation applied to a member.
typedef int (*SetOp)(XlfSet *, int);
// Frees a NULL-ended array of pieces that ui_parse_string made.
void free_pieces(char **pieces);
// Destroys a set that may be NULL and clears the pointer.
void drop(XlfSet *&set);

} // namespace zqimask
