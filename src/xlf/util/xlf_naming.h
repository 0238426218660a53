// Routines that readers and writers of neutral records share: container entities, the reference
// tables of a file being read (with placeholders for entities not yet made), the named-object
// tables of drawing-exchange tables, the cleaning of record names into unique upper-case names,
// and the parameter ranges of neutral curves and surfaces.
//
// The tables and the name registry are process-wide; the entities they hold belong to the
// neutral store, so a reader resets its tables with each store.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "wfi.h"

// Neutral type of a container entity; its descriptor 125 element 1 holds the constituent list.
enum { XLF_CONTAINER_TYPE = 8, XLF_PLACEHOLDER_TYPE = -1, XLF_GROUP_TYPE = 150 };

// Kinds of named-object table.
enum { XLF_NAMED_VPORTS = 0, XLF_NAMED_LTABLE = 1, XLF_NAMED_BLOCKS = 2 };

// Longest cleaned record name.
enum { XLF_NAME_MAX = 30 };

// Parameter range of a surface: u and v ranges and 1 when the surface is periodic in u.
struct ZqParameterization {
    double u_start, u_end, v_start, v_end;
    int32_t periodic_u;
};

extern "C" {

// ---- Containers ---------------------------------------------------------------------------
int CreateContainerEnt(WFI_ENTITY **container, int part);
int AddConstituent(WFI_ENTITY *container, WFI_VALUE value);
int GetConstituentListCount(WFI_ENTITY *container, int *count);
int GetConstituentListItem(WFI_ENTITY *container, int pos, WFI_VALUE *item);

// ---- Reference tables ------------------------------------------------------------------------
int cvu_init_ref(int n);
int cvu_resolve_ref(int i, WFI_ENTITY **e);
int cvu_reset_ref(void);
// op 0 makes a table of i + 1 slots (returns i), 1 the entity of slot i, 2 frees the table.
intptr_t ref_object(int op, int i);
// op 0 forgets the three group slots, 1 gives the group entity of slot k (1 to 3).
int group_object(int op, WFI_ENTITY **e, int k);

// ---- Named-object tables ----------------------------------------------------------------------
// op 1 initialises the kind, 2 finds or inserts name and stores the address of its data word
// (a void *) in *slot, 3 clears the kind.
int ref_name_object(int kind, int op, const char *name, void **slot);

// ---- Names ----------------------------------------------------------------------------------
void cvname_init(void);
void cvname_free(void);
int cvname(WFI_ENTITY *src, WFI_ENTITY *dst);
// Appends "#n" suffixes to name (a buffer of size bytes) until no registered name of the type
// carries it; 0, or 1 when the next suffix does not fit (name then holds the last that did).
int make_name_unique(char *name, size_t size, int type);

// ---- Parameter ranges -------------------------------------------------------------------------
int getZqCrvPrms(WFI_ENTITY *curve, double *start, double *end);
// Allocates (standard allocator, zeroed; the caller frees it) and fills the range record.
int get_zq_parameterization(WFI_ENTITY *surface, ZqParameterization **out);

} // extern "C"
