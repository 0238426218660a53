// Entities of the neutral store: creation in part 0, the one move into a part, unlinking, walks
// of a part's chain and the words of an entity.
#include "wfi_internal.h"

using namespace wfi_store;

namespace {

// Takes e out of p's chain by patching its neighbours, or p's chain ends where it has none. e must
// be in that chain, or p's ends and count go wrong; owner and detached are left to the caller.
void unlink_entity(WFI_PART *p, WFI_ENTITY *e)
{
    if (e->previous)
        e->previous->next = e->next;
    else
        p->first_entity = e->next;
    if (e->next)
        e->next->previous = e->previous;
    else
        p->last_entity = e->previous;
    e->previous = e->next = nullptr;
    --p->entity_count;
}

// Joining at the end keeps the chain in joining order, the order in which walks run and wfi123
// counts.
void append_entity(WFI_PART *p, WFI_ENTITY *e)
{
    e->previous = p->last_entity;
    e->next = nullptr;
    if (p->last_entity)
        p->last_entity->next = e;
    else
        p->first_entity = e;
    p->last_entity = e;
    ++p->entity_count;
}

// A live part for a walk: a free slot has no entities.
WFI_PART *walk_part(int index)
{
    WFI_PART *p = part_at(index);
    // part_at also hands out free slots, which only the negative entity count reveals.
    return p && p->entity_count >= 0 ? p : nullptr;
}

// Checks *e as the place a walk of part goes on from: 0, or the status to return.
int walk_from(int part, WFI_ENTITY **e)
{
    if (!e || !is_entity(*e)) return WFI_BAD_OBJECT;
    if (!walk_part(part)) return WFI_BAD_OBJECT;
    // wfi201 leaves the owner word as it was, so detached has to be tested too; otherwise the
    // cleared links would pass for the end of the part.
    if ((*e)->detached || (*e)->owner != part) return WFI_PART_RULE;
    return 0;
}

// The test starts with e itself, so a caller that continues a walk must pass the next entity, or
// it would find the same one again.
WFI_ENTITY *next_of_type(WFI_ENTITY *e, int type)
{
    while (e && e->header->type != type) e = e->next;
    return e;
}

} // namespace

extern "C" {

int wfi200(int type, WFI_ENTITY **e)
{
    if (!e) return WFI_NO_MEMORY;
    *e = nullptr;
    WFI_PART *p0 = state.fixed[0];
    if (!p0) {
        alloc(0); // no store: the pool's road out
        return WFI_NO_MEMORY;
    }
    // Pool memory is zero-filled, so owner, flags and detached already describe a fresh entity of
    // part 0. Both allocations precede the linking: a jump out of alloc leaves the chain and count
    // of part 0 untouched.
    WFI_ENTITY *ent = static_cast<WFI_ENTITY *>(alloc(sizeof(WFI_ENTITY)));
    ent->header = static_cast<WFI_ENTITY_HEADER *>(alloc(sizeof(WFI_ENTITY_HEADER)));
    ent->kind = WFI_KIND_ENTITY;
    ent->header->type = type;
    append_entity(p0, ent);
    *e = ent;
    return 0;
}

// All checks run before the first change, so a refused move alters nothing. An entity moved to
// part 3 gives -44 for part 3 again and -45 for another live part.
int wfi115(int target, WFI_ENTITY *e)
{
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    if (target == 0 || e->detached) return WFI_PART_RULE;
    WFI_PART *to = walk_part(target);
    if (!to) return WFI_BAD_OBJECT;
    if (e->owner == target) return WFI_SAME_PART;
    if (e->owner != 0) return WFI_OTHER_PART;
    // The entity has one pair of links, so it must leave part 0 before it can join the target.
    unlink_entity(state.fixed[0], e);
    append_entity(to, e);
    e->owner = (int16_t)target;
    ++e->header->placement_count;
    return 0;
}

// The record stays in the pool and its words can still be read, but walks no longer meet it and
// wfi115 refuses it.
int wfi201(WFI_ENTITY *e)
{
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    // Once out of its chain an entity stays out: a second unlink would follow stale links.
    if (e->detached) return WFI_PART_RULE;
    WFI_PART *p = part_at(e->owner);
    if (!p) return WFI_BAD_OBJECT;
    unlink_entity(p, e);
    e->detached = 1;
    if (e->header->placement_count > 1) --e->header->placement_count;
    return 0;
}

int wfi130(int part, WFI_ENTITY **e)
{
    if (!e) return WFI_NO_MEMORY;
    *e = nullptr;
    WFI_PART *p = walk_part(part);
    if (!p) return WFI_BAD_OBJECT;
    *e = p->first_entity;
    return *e ? 0 : WFI_NONE;
}

// *e is both the starting place and the result: it becomes none at the end of the part and stays
// as it was on a refusal. To unlink entities during a walk, fetch the next one before calling
// wfi201 on the current one.
int wfi131(int part, WFI_ENTITY **e)
{
    if (int status = walk_from(part, e)) return status;
    *e = (*e)->next;
    return *e ? 0 : WFI_NONE;
}

int wfi135(int part, int type, WFI_ENTITY **e)
{
    if (!e) return WFI_NO_MEMORY;
    *e = nullptr;
    WFI_PART *p = walk_part(part);
    if (!p) return WFI_BAD_OBJECT;
    *e = next_of_type(p->first_entity, type);
    return *e ? 0 : WFI_NONE;
}

int wfi136(int part, int type, WFI_ENTITY **e)
{
    if (int status = walk_from(part, e)) return status;
    *e = next_of_type((*e)->next, type);
    return *e ? 0 : WFI_NONE;
}

// A part without such entities gives status 0 and count 0, where wfi135 gives 41.
int wfi140(int part, int type, int *count)
{
    if (count) *count = 0;
    WFI_PART *p = walk_part(part);
    if (!p) return WFI_BAD_OBJECT;
    int n = 0;
    for (WFI_ENTITY *e = next_of_type(p->first_entity, type); e; e = next_of_type(e->next, type))
        ++n;
    if (count) *count = n;
    return 0;
}

int wfi123(int part, int type, int n, WFI_ENTITY **e)
{
    if (!e) return WFI_NO_MEMORY;
    *e = nullptr;
    WFI_PART *p = walk_part(part);
    if (!p) return WFI_BAD_OBJECT;
    if (n < 1) return WFI_NONE;
    for (WFI_ENTITY *x = next_of_type(p->first_entity, type); x; x = next_of_type(x->next, type)) {
        // Only entities of the type count: in a chain of types 5, 7, 5, asking for n = 2 of type 5
        // gives the third entity. Each call walks from the start of the part, so wfi135 and wfi136
        // suit a full pass better.
        if (--n == 0) {
            *e = x;
            return 0;
        }
    }
    return WFI_NONE;
}

int wfi230(WFI_ENTITY *e, int *type)
{
    // The output is cleared before the check, so it reads 0 after a refusal; a caller may pass
    // NULL to get the status alone.
    if (type) *type = 0;
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    if (type) *type = e->header->type;
    return 0;
}

int wfi235(WFI_ENTITY *e, int *part)
{
    if (part) *part = 0;
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    if (part) *part = e->owner;
    return 0;
}

int wfi250(WFI_ENTITY *e, int *object)
{
    if (object) *object = 0;
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    if (object) *object = e->source_object;
    return 0;
}

int wfi251(WFI_ENTITY *e, int object)
{
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    e->source_object = object;
    return 0;
}

int wfi255(WFI_ENTITY *e, intptr_t *tag)
{
    if (tag) *tag = 0;
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    if (tag) *tag = e->tag;
    return 0;
}

int wfi256(WFI_ENTITY *e, intptr_t tag)
{
    if (!is_entity(e)) return WFI_BAD_OBJECT;
    e->tag = tag;
    return 0;
}

} // extern "C"
