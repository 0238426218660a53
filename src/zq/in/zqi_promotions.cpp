// Promoted solids: solids of the assembly that stand for a component's solid. They are
// collected before the root part is read, so that a component's reader leaves them out of its
// members and they are attached to the component record afterwards as occurrence records.
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cadapi/qf.h"
#include "platsys/error.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zqi_entity.h"
#include "zqi_readers.h"
#include "zqi_road.h"
#include "zqi_structure.h"

namespace {

enum { MAX_PROMOTED = 1000, ZQI_MSG_PROMOTIONS_DROPPED = 516 };

struct PromPair {
    tag_t promoted, base;
    PromPair *next;
};
struct PromInstance {
    tag_t instance;
    PromPair *pairs;
    PromInstance *next;
};
struct CompSolid {
    WFI_ENTITY *component;
    tag_t solid;
    CompSolid *next;
};
struct PromRefset {
    WFI_ENTITY *refset;
    int part;
    PromRefset *next;
};

tag_t *promoted = nullptr; // MAX_PROMOTED slots; a sleeping solid is 0
int n_promoted = 0;
PromInstance *instances = nullptr;
CompSolid *comp_solids = nullptr, **comp_solids_end = &comp_solids;
PromRefset *refsets = nullptr, **refsets_end = &refsets;
int prom_exist = 0;
int root_part = 0;
int group_next_promoted = 0;
int prom_counter = 1; // never reset in a run

template <class T> void free_chain(T *&head)
{
    while (head) {
        T *next = head->next;
        free(head);
        head = next;
    }
}

void free_lists(void)
{
    for (PromInstance *i = instances; i; i = i->next) free_chain(i->pairs);
    free_chain(instances);
    free_chain(comp_solids);
    comp_solids_end = &comp_solids;
    free_chain(refsets);
    refsets_end = &refsets;
}

// Arrays the walk holds while an enquiry may raise into the frame: freed by the frame's owner
// when one does.
tag_t *walk_parts = nullptr, *walk_solids = nullptr, *walk_path = nullptr;

void free_walk_arrays(void)
{
    QF_free(walk_parts);
    QF_free(walk_solids);
    QF_free(walk_path);
    walk_parts = walk_solids = walk_path = nullptr;
}

PromInstance *find_instance(tag_t instance)
{
    for (PromInstance *i = instances; i; i = i->next)
        if (i->instance == instance) return i;
    return nullptr;
}

// Records one promoted solid: 0, or 1 when an enquiry failed.
int collect_solid(tag_t solid)
{
    int n_path = 0;
    if (QF_MODL_ask_promotion_path(solid, 1, &walk_path, &n_path) != 0) return 1;
    tag_t base = 0;
    int rc = QF_MODL_prom_map_object_down(solid, &base);
    if (rc == 0 && n_path > 0) check_prom_base_inst(walk_path[n_path - 1], solid, base, 1);
    QF_free(walk_path);
    walk_path = nullptr;
    if (rc != 0) return 1;
    int asleep = 0;
    RM_ask_sleep_state(solid, &asleep);
    promoted[n_promoted++] = asleep ? 0 : solid;
    return 0;
}

// Walks the parts with promotions: 0, 1 when an enquiry failed, 2 when there are too many.
int collect(int *reported)
{
    logical any = 0;
    *reported = 0;
    if (PROM_any_promotions_in_session(&any) != 0 || !any) return 0;
    *reported = 1;
    int n_parts = 0, rc = 0;
    if (PROM_ask_parts_with_proms(&n_parts, &walk_parts) != 0) return 1;
    int total = 0;
    for (int p = 0; p < n_parts && rc == 0; ++p) {
        int n = 0;
        if (PROM_ask_prom_solids_in_part(walk_parts[p], &n, &walk_solids) != 0) rc = 1;
        total += n;
        if (rc == 0 && total > MAX_PROMOTED) rc = 2;
        for (int s = 0; s < n && rc == 0; ++s) rc = collect_solid(walk_solids[s]);
        QF_free(walk_solids);
        walk_solids = nullptr;
    }
    free_walk_arrays();
    return rc;
}

// Promotions are dropped: message 516, the table emptied so that no promoted solid is walked
// as such. The solids stay in their parts: they are the user's objects.
void drop_promotions(void)
{
    xlfui_processMessage(ZQI_MSG_PROMOTIONS_DROPPED, 0);
    free_lists();
    n_promoted = 0;
    prom_exist = 0;
}

} // namespace

extern "C" {

// Collects the promoted solids of the session before the root part is read.
void process_promotions(void)
{
    static jmp_buf frame;
    static volatile int handle;
    free_lists();
    free(promoted);
    promoted = static_cast<tag_t *>(calloc(MAX_PROMOTED, sizeof(tag_t)));
    n_promoted = 0;
    prom_exist = 0;
    if (!promoted) return;
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        int reported = 0;
        int rc = collect(&reported);
        ERROR_cancel_handler(handle);
        if (rc != 0)
            drop_promotions();
        else
            prom_exist = reported;
    } else {
        free_walk_arrays();
        processCurrentPartExHndlr();
        drop_promotions();
    }
}

// Frees the promotion structures.
void reset_prom_arrays(void)
{
    free_lists();
    free(promoted);
    promoted = nullptr;
    n_promoted = 0;
}

int set_prom_exist_status(int flag)
{
    prom_exist = flag;
    return prom_exist;
}

int get_prom_exist_status(void) { return prom_exist; }

void processing_root_part(void) { root_part = 1; }

void processing_component_part(void) { root_part = 0; }

void group_promoted_solid(void) { group_next_promoted = 1; }

int zqi_take_promoted_mark(void)
{
    if (!group_next_promoted || root_part) return 0;
    group_next_promoted = 0;
    return 1;
}

// The pair {promoted, base} under the instance: 1 when it is (now) in the table.
int check_prom_base_inst(tag_t instance, tag_t solid, tag_t base, int add)
{
    PromInstance *i = find_instance(instance);
    if (i)
        for (PromPair *p = i->pairs; p; p = p->next)
            if (p->promoted == solid && p->base == base) return 1;
    if (!add) return 0;
    if (!i) {
        i = static_cast<PromInstance *>(calloc(1, sizeof *i));
        if (!i) return 0;
        i->instance = instance;
        i->next = instances;
        instances = i;
    }
    PromPair *p = static_cast<PromPair *>(calloc(1, sizeof *p));
    if (!p) return 0;
    *p = {solid, base, i->pairs};
    i->pairs = p;
    return 1;
}

int check_if_entity_prom(tag_t object)
{
    if (!promoted || object == 0) return 0;
    for (int i = 0; i < n_promoted; ++i)
        if (promoted[i] == object) return 1;
    return 0;
}

int check_if_inst_has_prom(tag_t instance) { return find_instance(instance) ? 1 : 0; }

int zqi_inst_maps_solid(tag_t instance, tag_t object)
{
    PromInstance *i = find_instance(instance);
    if (!i || object == 0) return 0;
    for (PromPair *p = i->pairs; p; p = p->next)
        if ((p->promoted == object || p->base == object) && check_if_entity_prom(p->promoted))
            return 1;
    return 0;
}

// The promoted solids of a sub-instance that the parent instance does not map as a base.
int check_if_inst_prom(tag_t parent, tag_t sub_instance, tag_t *solids, int *count)
{
    *count = 0;
    PromInstance *sub = find_instance(sub_instance);
    if (!sub) return 0;
    PromInstance *up = find_instance(parent);
    for (PromPair *p = sub->pairs; p; p = p->next) {
        if (!check_if_entity_prom(p->promoted)) continue;
        tag_t solid = p->promoted;
        if (up)
            for (PromPair *q = up->pairs; q; q = q->next)
                if (q->base == solid) solid = 0;
        if (*count < MAX_PROMOTED) solids[(*count)++] = solid;
    }
    return 1;
}

int add_comp_solid_to_list(WFI_ENTITY *component, tag_t solid)
{
    CompSolid *c = static_cast<CompSolid *>(calloc(1, sizeof *c));
    if (!c) return 1;
    *c = {component, solid, nullptr};
    *comp_solids_end = c;
    comp_solids_end = &c->next;
    return 0;
}

int add_refset_entity_to_list(WFI_ENTITY *refset, int part)
{
    PromRefset *r = static_cast<PromRefset *>(calloc(1, sizeof *r));
    if (!r) return 1;
    *r = {refset, part, nullptr};
    *refsets_end = r;
    refsets_end = &r->next;
    return 0;
}

void zqi_next_prom_refset_name(const char *refset, char *out, int size)
{
    char cut[21];
    snprintf(cut, sizeof cut, "%s", refset);
    snprintf(out, (size_t)size, "%s%s%04d", cut, "_PROM_", prom_counter++);
}

} // extern "C"

extern "C" {

// Visits the component-solid pairs in order: the last result.
int zqi_each_comp_solid(int (*visit)(WFI_ENTITY *component, tag_t solid))
{
    int rc = 0;
    for (CompSolid *c = comp_solids; c; c = c->next) rc = visit(c->component, c->solid);
    return rc;
}

// Visits the promotion reference sets in order: the last result.
int zqi_each_prom_refset(int (*visit)(WFI_ENTITY *refset, int part))
{
    int rc = 0;
    for (PromRefset *r = refsets; r; r = r->next) rc = visit(r->refset, r->part);
    return rc;
}

// Visits each pair of each instance (first set on an instance's first pair), and each
// instance's end with 0 for solid and base.
void zqi_each_prom_instance(void (*visit)(tag_t instance, tag_t promoted, tag_t base, int first))
{
    for (PromInstance *i = instances; i; i = i->next) {
        int first = 1;
        for (PromPair *p = i->pairs; p; p = p->next, first = 0)
            visit(i->instance, p->promoted, p->base, first);
        visit(i->instance, 0, 0, first);
    }
}

} // extern "C"
