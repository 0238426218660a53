// View maps: entities grouped by the set of views in which they are visible (and, from mode 2
// on, by the display quality they have in each), built one entity at a time for translators
// that write formats with view-dependent visibility.
#pragma once

#include <stdint.h>

#include "xlf_set.h"

// A display quality of an entity in one view; records form chains through next.
struct XlfVvDisplayQuality {
    int32_t values[3];
    int32_t word;
    double reals[4];
    XlfVvDisplayQuality *next;
};

// The views of the drawing: fills *ids with n view ids (owned by the caller); returns n.
typedef int (*XlfVvViewsFn)(const int **ids);
// Answer `index` (0, 1, ...) to a question about the entity: non-zero while there is one.
// Question 0: a view id in which it is erased; 1: a view id with its own display record;
// 2: the view id of the single view it belongs to.
typedef int (*XlfVvVisibilityFn)(void *entity, int question, int index, int *view_id,
                                 XlfVvDisplayQuality **record);
typedef void (*XlfVvPrepareFn)(void *entity);

extern "C" {

// Frees every map and sets the mode: 0 off, 1 visibility only, 2 or more display records too
// (bit value 4: their reals compared as well).
void XlfVvNewPart(int mode);
// 1, or 0 when memory runs out.
int XlfVvProcessEntity(void *entity, int entity_number, XlfVvViewsFn views,
                       XlfVvVisibilityFn visibility, XlfVvPrepareFn prepare);
int XlfVvGetViewMapCount(void);
// Map `index`: its entity numbers, and per view in ascending view index the view id and the
// display chain (NULL chains when the mode keeps none). Arrays are the module's. 1, or 0.
int XlfVvGetViewMap(int index, int *n_entities, const int **entities, int *n_views,
                    const int **view_ids, XlfVvDisplayQuality *const **chains);
// A zeroed record (standard allocator; freed with its chain by XlfVvFreeDisplayQualityRecs).
XlfVvDisplayQuality *XlfVvCreateDisplayQualityRec(void);
XlfVvDisplayQuality *copyDisplayQualityRecs(const XlfVvDisplayQuality *chain);
void XlfVvFreeDisplayQualityRecs(XlfVvDisplayQuality *chain);

} // extern "C"
