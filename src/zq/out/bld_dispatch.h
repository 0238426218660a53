// The import dispatcher: every CAD object of an import is made through om2000, which builds each
// neutral entity at most once (the outcome stays in the entity's tag word: the CAD tag, or -99999
// for a creation that failed and is never retried), brackets the creation with the entity's own
// drafting preferences, applies its display attributes, counts the created objects by CAD type
// and subtype and reports the outcome.
#pragma once
#include <stdint.h>

struct WFI_ENTITY;

extern "C" {

enum { BLD_TYPE_SLOTS = 256, BLD_DRAFTING_SLOTS = 40, BLD_DIMENSION_SLOTS = 20 };

// (entity, &tag) -> 0 or the statuses of the creator and of the bracketing steps OR-ed. tag: the
// CAD object built, the one it already had, 0 when nothing was made now, -99999 when an earlier
// creation failed: callers test it against both.
int om2000(WFI_ENTITY *entity, int *tag);

// Created-object counters (process-wide; their users zero them): 256 counts by CAD type, 40
// drafting-aid counts by subtype - 1 and 20 dimension counts by subtype - 1.
int32_t *XLF_ask_Entities_Created(void);
int32_t *XLF_ask_Drafting_Aids(void);
int32_t *XLF_ask_Dimensions(void);

// Records of a type whose creator is not linked into this build: counted by neutral type
// (0..4650) since the last reset; reported as not created by bld_report_missing_creators.
void bld_reset_missing_creators(void);
int bld_missing_creator_count(int type);
// Message 37304 for each type with a count (ascending type); returns the number of records.
int bld_report_missing_creators(void);

} // extern "C"
