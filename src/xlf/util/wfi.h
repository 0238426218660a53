// The neutral store: parts, entities, attached record arrays, lists and the pool they live in.
//
// One store per process, held in module state of libxlf: wfi000 starts it when a translation
// pair begins and wfi001 releases it, all at once, when the pair ends. Every record comes from
// the store's pool of 512 KiB zero-filled blocks and is never freed singly. When the pool cannot
// grow, wfi005 does not return: it jumps to the pair's recovery point (xlf_recovery.h).
//
// Every routine returns an int32 status, 0 for success:
//     41 nothing there            43 NULL or wrong kind of record, or a part index naming no part
//     44 no such record array, or a selector out of range
//    -41 no memory, or a NULL buffer or name where one is needed
//    -42 a position or element index below 1, or an element index beyond the array
//    -43 a position beyond the list, or a part index out of range
//    -44 already in the target part   -45 in another part   -46 target is part 0 / not in the part
//    -47 the part exists (its index is returned all the same)
//
// Record layouts of the attached arrays and the descriptor table are in wfi_records.h; type
// numbers, flags and the display word in wfi_types.h.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "wfi_records.h"

// Status codes.
enum {
    WFI_OK = 0,
    WFI_NONE = 41,
    WFI_BAD_OBJECT = 43,
    WFI_NO_ARRAY = 44,
    WFI_NO_MEMORY = -41,
    WFI_BELOW_RANGE = -42,
    WFI_BEYOND_RANGE = -43,
    WFI_SAME_PART = -44,
    WFI_OTHER_PART = -45,
    WFI_PART_RULE = -46,
    WFI_EXISTS = -47,
};

// Kind word that opens every record.
enum { WFI_KIND_PART = 0, WFI_KIND_ENTITY = 1, WFI_KIND_LIST = 2 };

// The three fixed parts.
enum { WFI_PART_NEW = 0, WFI_PART_EXPORT = 1, WFI_PART_MAIN = 2, WFI_PART_FURTHER = 3 };

enum { WFI_PART_NAME_MAX = 256, WFI_PART_TEXT_AREA = 40 };

// The value of a list cell: an integer or the address of another neutral record.
typedef intptr_t WFI_VALUE;

struct WFI_PART;
struct WFI_ENTITY;
struct WFI_LIST;
struct WFI_LIST_CELL;
struct WFI_RECORD_CHUNK;
struct WFI_RECORD_SEGMENT;

struct WFI_PART {
    int32_t kind;             // 0
    WFI_PART *newer;          // none for the newest part
    WFI_PART *older;          // none for part 0
    WFI_ENTITY *first_entity; // the entity chain, in joining order
    WFI_ENTITY *last_entity;
    WFI_LIST *oldest_list; // the list chain; a joining list becomes the newest
    WFI_LIST *newest_list;
    int32_t level;        // 0; read by wfi145
    int32_t entity_count; // -1 marks a free slot
    int32_t list_count;
    char text_area[WFI_PART_TEXT_AREA];
    char name[WFI_PART_NAME_MAX + 1];
    int32_t user_word1; // the part's kind as the CAD part reader sets it
    int32_t user_word2;
    int32_t index; // its place in creation order
};

struct WFI_PART_HEADER {
    WFI_PART *newest;
    int32_t count;
};

struct WFI_ENTITY_HEADER {
    int32_t type;             // type number (wfi_types.h)
    WFI_RECORD_CHUNK *chunks; // attached record arrays, newest first
    int16_t placement_count;
    int16_t chunk_count;
};

struct WFI_ENTITY {
    int32_t kind;         // 1
    WFI_ENTITY *previous; // neighbours in the owning part's chain
    WFI_ENTITY *next;
    WFI_ENTITY_HEADER *header;
    int16_t owner;         // owning part index
    uint16_t flags;        // status bits, user flags, selector (wfi_types.h)
    int32_t display;       // display word, or another value when the selector is set
    int32_t source_object; // the CAD object or kernel entity read (wfi250/wfi251)
    intptr_t tag;          // created CAD object on import, top STEP instance on export
    void *source_info;     // WFI_SOURCE_INFO or a plain word (wfi264 to wfi266)
    int8_t detached;       // 1 once wfi201 took it out of its part
};

struct WFI_LIST_CELL {
    WFI_LIST_CELL *next;
    WFI_VALUE value;
};

struct WFI_LIST {
    int32_t kind;    // 2
    WFI_LIST *older; // neighbours in the owning part's list chain
    WFI_LIST *newer;
    WFI_LIST_CELL *first;
    WFI_LIST_CELL *last;
    int32_t current; // 1-based position last used, 0 when empty
    int32_t count;
    int16_t placement_count;
    int16_t owner;
    int8_t detached;             // 1 once wfi801 took it out of its part
    WFI_LIST_CELL *current_cell; // the cell at position current (none when unknown)
};

// Source information: {source id, 0, source type, source subtype}.
struct WFI_SOURCE_INFO {
    int32_t id;
    int32_t unused;
    int32_t type;
    int32_t subtype;
};

// An attached record array: a chunk per descriptor on an entity, holding its segments.
struct WFI_RECORD_SEGMENT {
    int32_t count;
    WFI_RECORD_SEGMENT *next;
    // count x element size bytes of elements follow, 8-byte aligned
};

struct WFI_RECORD_CHUNK {
    int32_t id;                // descriptor id
    WFI_RECORD_CHUNK *next;    // next chunk of the same entity
    WFI_RECORD_SEGMENT *first; // the first segment, allocated with the chunk
    WFI_RECORD_SEGMENT *last;  // where wfi300 appends
    int32_t total;             // elements over all segments
    int32_t seek_base;         // elements before seek_segment: the last segment wfi310 used
    WFI_RECORD_SEGMENT *seek_segment;
};

extern "C" {

// ---- Store life and pool ---------------------------------------------------------------------
// Starts a new store: an empty pool and the fixed parts 0, 1 and 2.
int wfi000(void);
// Releases the whole store and its pool at once.
int wfi001(void);
// size zero-filled, 8-byte aligned bytes from the pool; exhaustion jumps, never returns.
int wfi005(int size, void **out);
// A pool copy of len bytes of src and a NUL (none for a NULL src).
int wfi900(const char *src, char **out, int len);
// A pool copy of the NUL-terminated src (none for a NULL src).
int wfi901(const char *src, char **out);

// ---- Parts -------------------------------------------------------------------------------------
// Makes fixed part what (0 to 2; -47 when it exists) or, for 3, a further part.
int wfi100(int what, int *index);
// Empties a part (entity chain, level, name), giving its entity count before.
int wfi101(int part, int *count);
// The part of that name (-47), else a new further part of that name.
int wfi102(const char *name, int *index);
// The index of a part record.
int wfi105(WFI_PART *p, int *index);
// The part record of an index.
int wfi106(int part, WFI_PART **p);
// The newest part and the number of parts.
WFI_PART_HEADER XLF_ask_WFI_PART_HEADER(void);
// Entity count of a part (-1 for a free slot).
int wfi110(int part, int *count);
// Copies the part's name into text (at least 257 bytes).
int wfi125(int part, char *text);
// Names the part (cut at 256 characters).
int wfi126(int part, const char *name);
// The level word of a part.
int wfi145(int part, int *level);
// First further part and the number of further parts, (-1, 0) when none.
int wfi150(int *first, int *count);
// User word 1 of a part (the kind of part the CAD part reader read).
int wfi161(int part, int *value);
// Sets user word 1 of a part.
int wfi162(int part, int value);
// User word 2 of a part.
int wfi171(int part, int *value);
// Sets user word 2 of a part.
int wfi172(int part, int value);

// ---- Entities ------------------------------------------------------------------------------
// Makes an entity of a type number in part 0.
int wfi200(int type, WFI_ENTITY **e);
// Unlinks an entity from its part's chain (once only).
int wfi201(WFI_ENTITY *e);
// Moves an entity from part 0 to the end of the target part.
int wfi115(int target, WFI_ENTITY *e);
// The n-th (from 1) entity of a type in a part.
int wfi123(int part, int type, int n, WFI_ENTITY **e);
// First entity of a part.
int wfi130(int part, WFI_ENTITY **e);
// The entity after *e in its part.
int wfi131(int part, WFI_ENTITY **e);
// First entity of a type in a part.
int wfi135(int part, int type, WFI_ENTITY **e);
// The entity of a type after *e in its part.
int wfi136(int part, int type, WFI_ENTITY **e);
// Number of entities of a type in a part.
int wfi140(int part, int type, int *count);
// Type number of an entity.
int wfi230(WFI_ENTITY *e, int *type);
// Owning part of an entity.
int wfi235(WFI_ENTITY *e, int *part);
// The source object word: the CAD object or kernel entity read.
int wfi250(WFI_ENTITY *e, int *object);
// Sets the source object word.
int wfi251(WFI_ENTITY *e, int object);
// The tag word: the created CAD object, or the top STEP instance on export.
int wfi255(WFI_ENTITY *e, intptr_t *tag);
// Sets the tag word.
int wfi256(WFI_ENTITY *e, intptr_t tag);

// ---- Flags, display word, source information ---------------------------------------------------
// Build status bits: 0 alone, 1 member of a group or solid, 2 used only by others.
int wfi240(WFI_ENTITY *e, int *status);
// Sets the build status (0, 1 or 2).
int wfi241(WFI_ENTITY *e, int status);
// Sets user flag n (1 to 10), giving its state before; -1 for a bad entity or n.
int WFI_SetEntityFlag(WFI_ENTITY *e, int n);
// Clears user flag n, giving its state before; -1 as above.
int WFI_ClearEntityFlag(WFI_ENTITY *e, int n);
// 1 when user flag n is set, else 0; -1 as above.
int WFI_GetEntityFlag(WFI_ENTITY *e, int n);
// True when p is an entity record.
bool WFI_IsEntityRecord(const void *p);
// The display word (selector 0) or the value stored in its place (selector 1).
int wfi245(WFI_ENTITY *e, int *selector, int *value, int *display);
// Stores the display word (selector 0) or a value in its place (selector 1).
int wfi246(WFI_ENTITY *e, int selector, int value, int display);
// Stores source id, type and subtype in the entity's source information.
int wfi264(int id, int type, int subtype, WFI_ENTITY *e);
// The source information word.
int wfi265(WFI_ENTITY *e, void **info);
// Sets the source information word.
int wfi266(WFI_ENTITY *e, void *info);

// ---- Attached record arrays ----------------------------------------------------------------
// Adds n zeroed elements at the end of the array of d on e.
int wfi300(WFI_ENTITY *e, const WFI_RECORD_DESC *d, int n);
// Adds one zeroed element of d and gives its address.
int wfi_create_record_of_type(WFI_ENTITY *e, const WFI_RECORD_DESC *d, void **elem);
// Number of elements of d on e (44 when e has none).
int wfi305(WFI_ENTITY *e, const WFI_RECORD_DESC *d, int *count);
// Address of element i (from 1) of d on e.
int wfi310(WFI_ENTITY *e, const WFI_RECORD_DESC *d, int i, void **elem);
// The next element of d on e, in order; cursor and k keep the place (both none to start).
int wfi_cycle_record_of_type(WFI_ENTITY *e, const WFI_RECORD_DESC *d, WFI_RECORD_SEGMENT **cursor,
                             int *k, void **elem);
// Detaches the whole array of d from e.
int wfi301(WFI_ENTITY *e, const WFI_RECORD_DESC *d);
// Deletes element k of d on e; later elements move up.
int wfi302(WFI_ENTITY *e, const WFI_RECORD_DESC *d, int k);
// Appends to dst a copy of every element of d on src.
int wfi315(WFI_ENTITY *src, WFI_ENTITY *dst, const WFI_RECORD_DESC *d);

// ---- Lists --------------------------------------------------------------------------------
// Makes an empty list in part 0.
int wfi800(WFI_LIST **l);
// Unlinks a list from its part.
int wfi801(WFI_LIST *l);
// Moves a list from part 0 to the target part.
int wfi815(int target, WFI_LIST *l);
// Number of values in a list.
int wfi810(WFI_LIST *l, int *count);
// Appends a value.
int wfi811(WFI_LIST *l, WFI_VALUE v);
// Inserts a value so that it stands at pos (1 to count + 1).
int wfi812(WFI_LIST *l, int pos, WFI_VALUE v);
// The value at pos.
int wfi813(WFI_LIST *l, int pos, WFI_VALUE *v);
// Position of the first cell holding v (41 and 0 when absent).
int wfi817(WFI_LIST *l, WFI_VALUE v, int *pos);
// Removes the value at pos.
int wfi819(WFI_LIST *l, int pos);

// ---- Pool internals for the run frame and tests ----------------------------------------------
struct LinkList;
// The pool's block list (none outside a store); each item holds a WFIBlock.
LinkList *WFI_GetWFIBlockList(void);
void WFI_SetWFIBlockList(LinkList *list);
// Largest total of block bytes the pool may hold (0: no limit). A request that would pass it is
// treated as exhaustion; a test sets it to drive the recovery jump.
void WFI_SetPoolLimit(size_t bytes);
size_t WFI_AskPoolBytes(void);

} // extern "C"

// One block of the pool, as its block-list item holds it.
struct WFIBlock {
    int32_t size; // bytes
    int32_t
        left_over; // bytes left at its end when the next block was opened (0 for the block in use)
    void *memory;
};

enum { WFI_BLOCK_SIZE = 0x80000 };

// Typed element access: element i (from 1) of descriptor ID on e, as its layout.
template <int ID>
inline int wfi_element(WFI_ENTITY *e, int i, typename wfi_layout<ID>::element **out)
{
    void *p = nullptr;
    int status = wfi310(e, WFI_DESC(ID), i, &p);
    *out = static_cast<typename wfi_layout<ID>::element *>(p);
    return status;
}
