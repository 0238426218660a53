// The dispatch of STEP instances to the mappers of the current import pass, the instance maps of
// the neutral parts being filled, the label-instance pair list, the counts of the header report
// and the walk over a whole design.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "dispatch.h"
#include "opt_flags.h"
#include "ps_structure.h"
#include "step_msg_codes.h"
#include "stepkit/stepkit.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "zqi_switches.h"

namespace {

double mapper_context[STEP_MAPPER_CONTEXT_SIZE];

// An instance map: the pairs in the order they were made, and the position of each instance's
// first pair, so that a lookup costs the same on a file of a million instances as on a small one
// and still gives the first pair.
struct InstanceMap {
    std::vector<std::pair<stepkit::Instance *, WFI_ENTITY *>> pairs;
    std::unordered_map<const stepkit::Instance *, size_t> first;

    // Without memory for the pair the record stays in its part unshared: a later reference to
    // the instance maps it again.
    void append(stepkit::Instance *instance, WFI_ENTITY *entity)
    {
        try {
            if (pairs.size() == pairs.capacity())
                pairs.reserve(std::max(2 * pairs.size(), pairs.size() + INSTANCE_MAP_GROWTH));
            pairs.emplace_back(instance, entity);
            first.emplace(instance, pairs.size() - 1);
        } catch (const std::bad_alloc &) {}
    }
};

// Slot 0 is the header slot; the map of neutral part p (p >= 2) is slot p - 1.
std::vector<InstanceMap *> map_slots;
InstanceMap *current_map = nullptr;

// The label-instance pairs of the body export, with the first pair of each label.
std::vector<std::pair<int, stepkit::Instance *>> label_pairs;
std::unordered_map<int, size_t> first_label_pair;

// Instances that met a row whose mapper is not in the build, by row, each once.
std::vector<int> not_mapped(STEP_ENTITY_MAP_ROWS, 0);
std::unordered_set<const stepkit::Instance *> not_mapped_seen;

int compare_row(const void *key, const void *row)
{
    return strcmp((const char *)key, ((const step_entity_map *)row)->name);
}

// The modules chosen for the run take the row's instances.
bool row_is_wanted(const step_entity_map *row)
{
    if (process_solids_to_brep() && (row->cc5 || row->cc6)) return true;
    if (process_surface() && (row->cc4 || row->cc2)) return true;
    if (process_wireframe() && row->cc2) return true;
    if (is_product_data_enabled() && row->cc1) return true;
    return row->cc2 && row->cc3 && row->cc4 && row->cc5 && row->cc6;
}

// An instance no mapper took is marked when the pass has no use for its kind: product data met in
// pass 1, geometry met in pass 2, anything in pass 0.
bool mark_unmapped(const step_entity_map *row, int pass)
{
    if (pass == PS_PASS_GEOMETRY) return row->cc1;
    if (pass == PS_PASS_PRODUCT_DATA)
        return row->cc2 || row->cc3 || row->cc4 || row->cc5 || row->cc6;
    return pass == PS_PASS_ASSEMBLY;
}

int map_callback(stepkit::Instance *instance, intptr_t, intptr_t)
{
    WFI_ENTITY *entity = nullptr;
    return map_step_instance(instance, &entity);
}

// The row of each instance type, found by its name once: by the type's index in its schema's
// registry, with the type kept beside its row so that a type of another schema at the same index
// is looked up afresh. Types live as long as the process, so a kept pointer never goes stale.
struct TypeRow {
    const stepkit::TypeInfo *type;
    step_entity_map *row;
};
std::vector<TypeRow> rows_by_type;

step_entity_map *row_of(const stepkit::Instance *instance)
{
    const stepkit::TypeInfo *type = instance->type();
    size_t k = type->index();
    if (k >= rows_by_type.size()) rows_by_type.resize(k + 1, TypeRow{nullptr, nullptr});
    TypeRow &kept = rows_by_type[k];
    if (kept.type != type) kept = {type, find_step_entity_row(type->name())};
    return kept.row;
}

int count_callback(stepkit::Instance *instance, intptr_t, intptr_t)
{
    instance->mark();
    if (step_entity_map *row = row_of(instance)) ++row->count;
    return 1;
}

// The instances an attribute value refers to, in order: references, and those inside lists and
// select values. Primitive values hold none.
void collect_references(const stepkit::Value *v, std::vector<stepkit::Instance *> &out)
{
    switch (v->kind) {
        case stepkit::Kind::Ref:
            if (v->ref) out.push_back(v->ref);
            break;
        case stepkit::Kind::List:
            for (size_t k = 0; k < v->n; ++k) collect_references(&v->elems[k], out);
            break;
        case stepkit::Kind::Typed:
            if (const stepkit::Value *inner = v->typed_value()) collect_references(inner, out);
            break;
        default: break;
    }
}

} // namespace

// ---- The table and the dispatch -------------------------------------------------------------------

extern "C" step_entity_map *find_step_entity_row(const char *name)
{
    if (!name) return nullptr;
    return (step_entity_map *)bsearch(name, step_entity_table, (size_t)step_entity_table_size(),
                                      sizeof(step_entity_map), compare_row);
}

extern "C" double *step_mapper_context(void) { return mapper_context; }

extern "C" int map_step_instance(stepkit::Instance *instance, WFI_ENTITY **out)
{
    if (out) *out = nullptr;
    if (!instance) return 1;
    const step_entity_map *row = row_of(instance);
    if (!row || !row_is_wanted(row)) return 1;

    int pass = get_dispatch_pass();
    step_mapper mapper = row->mapper[pass == 2 ? 2 : pass == 1 ? 1 : 0];
    WFI_ENTITY *entity = nullptr;
    if (mapper && mapper(instance, mapper_context, &entity) == 0) {
        if (entity) {
            if (current_map) current_map->append(instance, entity);
            if (out) *out = entity;
            void *info = nullptr;
            if (wfi265(entity, &info) != 0 || !info) wfi264((int)instance->id(), 0, 0, entity);
        }
        xlfui_processMessage(STEP_MSG_INSTANCE_MAPPED, 0, (int)instance->id());
        return 1;
    }
    if (!mapper &&
        row->mapper_pass == (pass == 2   ? 2
                             : pass == 1 ? 1
                                         : 0) &&
        not_mapped_seen.insert(instance).second)
        ++not_mapped[row - step_entity_table];
    if (mark_unmapped(row, pass)) instance->mark();
    return 1;
}

extern "C" int lookup_mapped_instance(stepkit::Instance *instance, WFI_ENTITY **out)
{
    if (out) *out = nullptr;
    if (!current_map || !instance) return 0;
    auto at = current_map->first.find(instance);
    if (at == current_map->first.end()) return 0;
    if (out) *out = current_map->pairs[at->second].second;
    return 1;
}

extern "C" int map_all_step_instances(void) { return walk_design_instances(map_callback, 0, 0); }

extern "C" int count_step_instances(void) { return walk_design_instances(count_callback, 0, 0); }

extern "C" int count_read_instances(void)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d) return 1;
    d->begin_traversal();
    for (stepkit::Cursor c = d->instances(); stepkit::Instance *instance = c.next();)
        count_callback(instance, 0, 0);
    d->end_traversal();
    return 1;
}

extern "C" int next_counted_entity_type(int *row, const char **name)
{
    int n = step_entity_table_size();
    for (int k = row && *row > 0 ? *row : 0; k < n; ++k) {
        if (step_entity_table[k].count == 0) continue;
        if (row) *row = k;
        if (name) *name = step_entity_table[k].name;
        return step_entity_table[k].count;
    }
    return 0;
}

extern "C" void reset_entity_counts(void)
{
    for (int k = 0, n = step_entity_table_size(); k < n; ++k) step_entity_table[k].count = 0;
    std::fill(not_mapped.begin(), not_mapped.end(), 0);
    not_mapped_seen.clear();
    reset_pair_list();
}

extern "C" int not_mapped_count(int row)
{
    return row >= 0 && row < (int)not_mapped.size() ? not_mapped[row] : 0;
}

extern "C" int report_not_mapped_instances(void)
{
    int rows = 0;
    for (int k = 0, n = step_entity_table_size(); k < n; ++k) {
        if (!not_mapped[k]) continue;
        xlfui_processMessage(DISPATCH_MSG_NOT_MAPPED, 0, not_mapped[k], step_entity_table[k].name);
        ++rows;
    }
    std::fill(not_mapped.begin(), not_mapped.end(), 0);
    not_mapped_seen.clear();
    return rows;
}

// ---- Instance maps -------------------------------------------------------------------------------

extern "C" void alloc_part_instance_maps(int n)
{
    for (InstanceMap *m : map_slots) delete m;
    map_slots.clear();
    if (n < 0) n = 0;
    for (int k = 0; k <= n; ++k) map_slots.push_back(new InstanceMap);
    current_map = nullptr;
}

extern "C" void select_part_instance_map(int part)
{
    if (map_slots.empty()) {
        current_map = nullptr;
        return;
    }
    size_t slot = part >= 2 ? (size_t)(part - 1) : 0;
    // A part beyond the slots made gets a map of its own rather than none.
    while (slot >= map_slots.size()) map_slots.push_back(new InstanceMap);
    current_map = map_slots[slot];
}

extern "C" void free_instance_maps(void)
{
    report_not_mapped_instances();
    for (InstanceMap *m : map_slots) delete m;
    map_slots.clear();
    map_slots.shrink_to_fit();
    current_map = nullptr;
    free_part_lists();
}

extern "C" int current_instance_map_count(void)
{
    return current_map ? (int)current_map->pairs.size() : 0;
}

// ---- Label-instance pairs ------------------------------------------------------------------------

extern "C" int add_int_pointer_pair(int label, stepkit::Instance *instance)
{
    try {
        if (label_pairs.size() == label_pairs.capacity())
            label_pairs.reserve(
                std::max(2 * label_pairs.size(), label_pairs.size() + INSTANCE_MAP_GROWTH));
        label_pairs.emplace_back(label, instance);
        first_label_pair.emplace(label, label_pairs.size() - 1);
    } catch (const std::bad_alloc &) { // the label is written again when it is met again
    }
    return 1;
}

extern "C" int lookup_int_pointer_pair(int label, stepkit::Instance **instance)
{
    if (instance) *instance = nullptr;
    auto at = first_label_pair.find(label);
    if (at == first_label_pair.end()) return 0;
    if (instance) *instance = label_pairs[at->second].second;
    return 1;
}

extern "C" void reset_pair_list(void)
{
    std::vector<std::pair<int, stepkit::Instance *>>().swap(label_pairs);
    first_label_pair.clear();
}

extern "C" void clear_pair_count(void)
{
    label_pairs.clear();
    first_label_pair.clear();
}

// ---- The walk ------------------------------------------------------------------------------------

extern "C" void open_visit_traversal(void)
{
    if (stepkit::Design *d = stepkit::Design::current()) d->begin_traversal();
}

extern "C" void close_visit_traversal(void)
{
    if (stepkit::Design *d = stepkit::Design::current()) d->end_traversal();
}

// Depth first, the callback before the descent, with an explicit stack: a deep chain of
// references costs heap, not the process stack. An entry with a null instance closes the visit
// of the instance below it on the chain. The walk's state is module state rather than locals: a
// mapper called from the walk may leave it by the pair's recovery jump, which must find nothing
// on the stack to unwind; the next walk starts the state afresh.
namespace {

struct WalkEntry {
    stepkit::Instance *instance;
    stepkit::Instance *from; // the instance that referred to it; null for the loop's own
};

// The chain of instances being visited is short on every real design (the depth of its
// references), so whether an instance is on it is found by reading the chain while it is no
// longer than kChainScan; a longer chain has its instances in a set as well, so that a deep chain
// costs no more per visit than a short one.
constexpr size_t kChainScan = 32;

struct WalkState {
    stepkit::Cursor cursor;
    std::vector<WalkEntry> stack;
    std::vector<stepkit::Instance *> chain;
    std::unordered_set<const stepkit::Instance *> on_chain; // filled while chain > kChainScan
    std::unordered_set<const stepkit::Instance *> cycle_reported;
    std::vector<stepkit::Instance *> refs;

    void clear()
    {
        stack.clear();
        chain.clear();
        on_chain.clear();
        cycle_reported.clear();
        refs.clear();
    }

    bool is_on_chain(const stepkit::Instance *inst) const
    {
        if (chain.size() > kChainScan) return on_chain.count(inst) != 0;
        return std::find(chain.begin(), chain.end(), inst) != chain.end();
    }

    void push_chain(stepkit::Instance *inst)
    {
        chain.push_back(inst);
        if (chain.size() == kChainScan + 1)
            on_chain.insert(chain.begin(), chain.end());
        else if (chain.size() > kChainScan + 1)
            on_chain.insert(inst);
    }

    void pop_chain()
    {
        if (chain.size() == kChainScan + 1)
            on_chain.clear();
        else if (chain.size() > kChainScan + 1)
            on_chain.erase(chain.back());
        chain.pop_back();
    }
};

WalkState walk;

void visit_from(stepkit::Instance *top, step_walk_callback callback, intptr_t word1, intptr_t word2)
{
    walk.stack.push_back({top, nullptr});
    while (!walk.stack.empty()) {
        WalkEntry e = walk.stack.back();
        walk.stack.pop_back();
        if (!e.instance) {
            walk.pop_chain();
            continue;
        }
        stepkit::Instance *inst = e.instance;
        if (inst->visited()) continue;
        if (walk.is_on_chain(inst)) {
            // A reference back into the chain being walked: following it would never end.
            if (walk.cycle_reported.insert(inst).second)
                xlfui_processMessage(DISPATCH_MSG_REFERENCE_CYCLE, 0,
                                     (int)(e.from ? e.from->id() : 0), (int)inst->id());
            continue;
        }
        callback(inst, word1, word2);
        walk.push_chain(inst);
        walk.stack.push_back({nullptr, nullptr});
        walk.refs.clear();
        for (size_t k = 0, n = inst->attribute_count(); k < n; ++k)
            collect_references(inst->attribute_value(k), walk.refs);
        for (size_t k = walk.refs.size(); k-- > 0;) walk.stack.push_back({walk.refs[k], inst});
    }
}

} // namespace

extern "C" int walk_design_instances(step_walk_callback callback, intptr_t word1, intptr_t word2)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d || !callback) return 1;
    d->begin_traversal();
    walk.clear();
    walk.cursor = d->instances();
    walk.cursor.rewind();
    while (stepkit::Instance *top = walk.cursor.next())
        if (!top->visited()) visit_from(top, callback, word1, word2);
    walk.clear();
    walk.cursor = stepkit::Cursor();
    d->end_traversal();
    return 1;
}

// ---- Naming --------------------------------------------------------------------------------------

namespace {

int forced_naming = -1; // -1 until FORCE_IMPORT_ENTITY_NAMING has been read
bool invalid_name_reported = false;

bool is_usable_name(const char *name)
{
    if (!name || !name[0]) return false;
    bool blank = true;
    for (const char *p = name; *p; ++p)
        if (*p != ' ') blank = false;
    if (blank) return false;
    return strcasecmp(name, "none") != 0;
}

int store_name(WFI_ENTITY *entity, const char *text)
{
    const WFI_RECORD_DESC *desc = WFI_DESC(30);
    int count = 0;
    if (wfi305(entity, desc, &count) != 0 || count == 0) {
        if (int status = wfi300(entity, desc, 1)) return status;
    }
    WFI_TEXT_REF *ref = nullptr;
    if (int status = wfi_element<30>(entity, 1, &ref)) return status;
    char *copy = nullptr;
    if (int status = wfi901(text, &copy)) return status;
    ref->text = copy;
    return 0;
}

} // namespace

extern "C" void reset_entity_naming(void)
{
    forced_naming = -1;
    invalid_name_reported = false;
}

extern "C" int name_neutral_from_step(stepkit::Instance *item, WFI_ENTITY *entity)
{
    if (forced_naming < 0) {
        forced_naming = xlfui_isChooseField_str("FORCE_IMPORT_ENTITY_NAMING", "On", nullptr);
    }
    if (!item || !entity) return 0;
    const stepkit::Value *name = item->find("name");
    if (!name || name->kind != stepkit::Kind::String) {
        if (!invalid_name_reported) {
            invalid_name_reported = true;
            xlfui_processMessage(STEP_MSG_INSTANCE_PROBLEM, 0, (int)item->id());
            xlfui_processMessage(
                XLF_MSG_TEXT_WARNING, 0,
                "At least one entity in this STEP file has an invalid name attribute.");
            xlfui_processMessage(XLF_MSG_TEXT_WARNING, 0, "");
        }
        return 0;
    }
    if (is_usable_name(name->s)) {
        store_name(entity, name->s);
    } else if (forced_naming) {
        char text[32];
        snprintf(text, sizeof text, "InputEntId%010lu", (unsigned long)item->id());
        store_name(entity, text);
    }
    return 0;
}

extern "C" int get_neutral_name(WFI_ENTITY *entity, char **text)
{
    if (text) *text = nullptr;
    WFI_TEXT_REF *ref = nullptr;
    if (entity && wfi_element<30>(entity, 1, &ref) == 0 && ref && text) *text = ref->text;
    return 0;
}
