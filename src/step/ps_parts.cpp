// Part files, part nodes and component occurrences; the global lists and state of the product
// structure; the ordering of the part files.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "dispatch.h"
#include "ps_structure.h"
#include "stepkit/stepkit.h"
#include "ui_clocale.h"
#include "wfi_types.h"
#include "xlf_strings.h"
#include "xlfui_message.h"

// Calls of other modules that a part file uses when they are in the build: the export units and
// context, the presentation representation.
extern "C" {
// Holds the export's product structure: part files own nodes, nodes collect instances in separate
// lists by kind, and occurrences link a parent part file to a child. Part files and occurrences
// sit in two global lists, which create_part_lists must make before they are filled and
// free_part_lists releases together. order_part_files then rearranges the part files so that
// assemblies come first and parents precede their children. Beside the lists, file-level variables
// carry the current part, node name, default placement and dispatch pass between the callers of
// the export walk.
int export_units(WFI_ENTITY *units_record, int form, intptr_t data, double *tform, int value,
                 stepkit::Instance **out) __attribute__((weak));
stepkit::Instance *get_export_context(void) __attribute__((weak));
stepkit::Instance *make_axis2_placement_3d_from_arrays(const double *axes, const double *origin)
    __attribute__((weak));
stepkit::Instance *new_styled_representation(stepkit::Instance *context,
                                             stepkit::Instance **item_set) __attribute__((weak));
void add_styled_representation(stepkit::Instance *item_set, stepkit::Instance *styled_item)
    __attribute__((weak));
}

ItemList *part_file_list = nullptr;
ItemList *occurrence_list = nullptr;

namespace {

// Part index 2 counts as current until set_current_part is first called.
int current_part = 2;
WFI_ENTITY *current_occurrence_record = nullptr;
const char *current_node_name = nullptr;
stepkit::Instance *default_placement = nullptr;
int dispatch_pass = PS_PASS_ASSEMBLY;
int reversed_occurrence_reported = 0;

int data_manager_active()
{
    logical active = 0;
    // A failed query counts as inactive, so names then follow the plain path rule.
    if (QF_is_zqmanager_active(&active) != 0) return 0;
    return active ? 1 : 0;
}

// The name source of a part file outside the data manager: the text after the last directory
// separator, without the extension from its last '.' on.
std::string plain_name_source(const char *path)
{
    // For example, "jobs/v1.2/gear.a.prt" gives "gear.a": the dot is looked for only after the
    // last separator, so dots in directory names do no harm, and only the last extension goes.
    const char *base = path;
    for (const char *p = path; *p; ++p)
        if (*p == '\\' || *p == '/') base = p + 1;
    std::string source(base);
    size_t dot = source.rfind('.');
    if (dot != std::string::npos) source.erase(dot);
    return source;
}

// With the data manager: part number and revision of the decoded name, joined by "_". A name
// the data manager cannot decode falls back to the plain rule.
std::string manager_name_source(const char *path)
{
    char *converted = nullptr;
    const char *source = path;
    // Only names starting with '@' are converted first; if the conversion fails, the original path
    // is what gets decoded.
    if (path[0] == '@' && QF_ZQMGR_convert_name_from_cli(path, &converted) == 0 && converted)
        source = converted;
    char number[QF_MAX_NAME_LEN + 1], revision[QF_MAX_NAME_LEN + 1], type[QF_MAX_NAME_LEN + 1];
    char file[QF_MAX_FSPEC_LEN + 1];
    int status = QF_ZQMGR_decode_part_filename(source, number, revision, type, file);
    // The converted text can be released only after decoding, because source may point to it; when
    // nothing was converted this frees null, which does nothing.
    free(converted);
    if (status != 0) return plain_name_source(path);
    // Number "4711" and revision "B" give "4711_B"; the decoded type and file parts are not used.
    return std::string(number) + "_" + revision;
}

// Part files linked by an occurrence form a cycle: the name of one part file on it, else null.
const char *assembly_cycle()
{
    // Depth-first search with an explicit stack instead of recursion. Each frame remembers where
    // it stopped in the occurrence list, so the walk resumes there once a child is done. Every
    // part file serves as a start unless already reached, so cycles in unconnected structures are
    // found too.
    std::vector<PartFile *> files;
    for (ListItem *p = part_file_list->head; p; p = p->next)
        files.push_back(static_cast<PartFile *>(p));
    // Colours: 0 not reached, 1 on the chain, 2 done. Few part files: plain scans are enough.
    std::vector<int> colour(files.size(), 0);
    auto index = [&](PartFile *f) {
        for (size_t k = 0; k < files.size(); ++k)
            if (files[k] == f) return (int)k;
        return -1;
    };
    struct Frame {
        int file;
        ListItem *next_occurrence;
    };
    for (size_t start = 0; start < files.size(); ++start) {
        if (colour[start]) continue;
        std::vector<Frame> chain{{(int)start, occurrence_list->head}};
        colour[start] = 1;
        while (!chain.empty()) {
            Frame &top = chain.back();
            ListItem *item = top.next_occurrence;
            if (!item) {
                colour[top.file] = 2;
                chain.pop_back();
                continue;
            }
            // The position is advanced before a child is pushed: push_back may move the frames,
            // after which the reference top must not be used.
            top.next_occurrence = item->next;
            auto *occurrence = static_cast<ComponentOccurrence *>(item);
            if (occurrence->parent != files[top.file]) continue;
            int child = index(occurrence->child);
            // Children outside the part file list, a null child included, cannot be followed and
            // are skipped.
            if (child < 0) continue;
            // A child still on the chain is its own ancestor. With A using B and B using A, the
            // walk goes A, B and then meets A at colour 1; a part that uses itself is caught in
            // the same way.
            if (colour[child] == 1) return files[child]->name;
            if (colour[child] == 0) {
                colour[child] = 1;
                chain.push_back({child, occurrence_list->head});
            }
        }
    }
    return nullptr;
}

// Tests direct use only: a child reached through a subassembly does not count.
int has_occurrence(PartFile *parent, PartFile *child)
{
    for (ListItem *p = occurrence_list->head; p; p = p->next) {
        auto *o = static_cast<ComponentOccurrence *>(p);
        if (o->parent == parent && o->child == child) return 1;
    }
    return 0;
}

} // namespace

// ---- Part files ----------------------------------------------------------------------------------

PartFile *PartFile::create(const char *path, int part_index, stepkit::Instance *representation)
{
    // Zeroed memory leaves fields not set here, such as presentation_items, null. The record comes
    // from calloc, so it must be released with free and not delete.
    PartFile *f = (PartFile *)calloc(1, sizeof(PartFile));
    f->ListItem::init();
    f->set_file_name(path);
    f->written = 0;
    f->part_index = part_index;
    f->context = nullptr;
    f->product = nullptr;
    if (representation) {
        // With a representation given, the part shares its context, and neither units nor
        // presentation items are set up here.
        f->context = representation->ref("context_of_items");
    } else {
        WFI_ENTITY *units = nullptr;
        stepkit::Instance *unit_out = nullptr;
        // The units functions are weak symbols and null when not linked in, so they are tested
        // before the call. If the units entity or its export is unavailable, context simply stays
        // null.
        if (wfi135(part_index, WFI_TYPE_PART_UNITS, &units) == 0 && units && export_units &&
            get_export_context && export_units(units, 0, 0, nullptr, 0, &unit_out) == 0) {
            f->context = get_export_context();
            stepkit::Instance *items = nullptr;
            if (new_styled_representation) new_styled_representation(f->context, &items);
            f->presentation_items = items;
        }
    }
    f->nodes.init();
    f->area = f->volume = f->centroid_x = f->centroid_y = f->centroid_z = 0.0;
    return f;
}

// Releases the record and its two texts but only forgets the nodes, so these must be destroyed
// beforehand, as free_part_lists does.
void PartFile::destroy(PartFile *f)
{
    if (!f) return;
    free(f->path);
    free(f->name);
    f->nodes.clear();
    free(f);
}

void PartFile::set_file_name(const char *source_path)
{
    if (!source_path) source_path = "";
    path = ui_strdup(source_path);
    // The buffer is zeroed and one byte longer than the limit, so the name stays terminated even
    // when strncpy fills all PART_FILE_NAME_MAX characters.
    name = (char *)calloc(PART_FILE_NAME_MAX + 1, 1);
    std::string source =
        data_manager_active() ? manager_name_source(source_path) : plain_name_source(source_path);
    // An overlong name keeps its end rather than its start: with the limit of 124, a source of 130
    // characters is copied from offset 6.
    size_t from = source.size() > PART_FILE_NAME_MAX ? source.size() - PART_FILE_NAME_MAX : 0;
    strncpy(name, source.c_str() + from, PART_FILE_NAME_MAX);
    RemoveNonUnixFileChar(name);
    // This comes after the cut and the character clean-up, since either can change which character
    // is first.
    if (name[0] == '.') name[0] = '_';
}

void PartFile::rename(const char *new_path)
{
    // Both old texts are gone before new_path is read, so it must not point into this part file's
    // own path or name.
    free(name);
    free(path);
    set_file_name(new_path);
}

void PartFile::add_node(PartNode *node)
{
    // The node itself is linked in, not copied, so it must not already be in another part file's
    // list. Null is ignored.
    if (node) nodes.append(node);
}

PartNode *PartFile::find_node_by_name(const char *text) const
{
    // The scan does not stop at a match, so among nodes of equal name the one added last is
    // returned; is_node_used and mark_node_used therefore act on that one too.
    PartNode *found = nullptr;
    if (!text) return nullptr;
    for (ListItem *p = nodes.head; p; p = p->next) {
        auto *node = static_cast<PartNode *>(p);
        if (node->name && strcmp(node->name, text) == 0) found = node;
    }
    return found;
}

PartNode *PartFile::find_node_by_item(const stepkit::Instance *instance) const
{
    // Compares instance pointers, and only those in each node's representations list; if several
    // nodes hold the instance, the last one wins.
    PartNode *found = nullptr;
    for (ListItem *p = nodes.head; p; p = p->next) {
        auto *node = static_cast<PartNode *>(p);
        for (ListItem *q = node->representations.head; q; q = q->next)
            if (static_cast<InstanceItem *>(q)->word == instance) found = node;
    }
    return found;
}

int PartFile::is_node_used(const char *text) const
{
    PartNode *node = find_node_by_name(text);
    // An unknown name gives 0, the same as a node that was never marked.
    return node ? node->used : 0;
}

PartNode *PartFile::mark_node_used(const char *text)
{
    PartNode *node = find_node_by_name(text);
    if (node) node->used = 1;
    return node;
}

void PartFile::set_style(stepkit::Instance *styled_item)
{
    if (add_styled_representation) add_styled_representation(presentation_items, styled_item);
}

// ---- Part nodes ----------------------------------------------------------------------------------

PartNode *PartNode::create(const char *text)
{
    PartNode *node = (PartNode *)calloc(1, sizeof(PartNode));
    node->ListItem::init();
    node->init_lists(text);
    node->placement = nullptr;
    return node;
}

PartNode *PartNode::create_placed(const char *text, const double *matrix, const double *origin)
{
    PartNode *node = create(text);
    // Without the placement function in the build, the node is still created and its placement
    // stays null.
    if (make_axis2_placement_3d_from_arrays)
        node->placement = make_axis2_placement_3d_from_arrays(matrix, origin);
    return node;
}

PartNode *PartNode::create_with_instance(const char *text, stepkit::Instance *instance)
{
    PartNode *node = create(text);
    node->placement = instance;
    return node;
}

void PartNode::destroy(PartNode *node)
{
    if (!node) return;
    // Frees the list items but not the instances their words point to, nor the placement: the node
    // only refers to those.
    ItemList *lists[] = {&node->solid_items, &node->surface_items,   &node->curve_items,
                         &node->other_items, &node->representations, &node->spare_items};
    for (ItemList *l : lists) l->free_items();
    free(node->name);
    free(node);
}

void PartNode::init_lists(const char *text)
{
    // Overwrites name without freeing it, so this is meant for a freshly allocated node; set_name
    // is the way to change the name later.
    name = ui_strdup(text);
    solid_items.init();
    surface_items.init();
    curve_items.init();
    other_items.init();
    representations.init();
    spare_items.init();
    used = 0;
}

void PartNode::set_name(const char *text)
{
    // The old name is freed first, so text must not be the node's own name.
    free(name);
    name = ui_strdup(text);
}

namespace {

void *word_at(const ItemList &list, int i)
{
    // Null can mean either a position out of range or an item stored with a null pointer.
    ListItem *item = list.item_at(i);
    return item ? static_cast<InstanceItem *>(item)->word : nullptr;
}

InstanceItem *append_word(ItemList &list, void *pointer)
{
    // Allocated with malloc because free_items releases items with free. The pointer is stored as
    // given, and equal pointers may be added more than once.
    InstanceItem *item = (InstanceItem *)malloc(sizeof(InstanceItem));
    item->init(pointer);
    list.append(item);
    return item;
}

} // namespace

void *PartNode::item1_at(int i) const { return word_at(solid_items, i); }
void *PartNode::item2_at(int i) const { return word_at(surface_items, i); }
void *PartNode::item3_at(int i) const { return word_at(curve_items, i); }
void *PartNode::item4_at(int i) const { return word_at(other_items, i); }
void PartNode::add_instance_to_list1(void *pointer) { append_word(solid_items, pointer); }
// Adds just as add_instance_to_list1 does, but also returns the new list item. That item belongs
// to the list, so the caller must not free it.
InstanceItem *PartNode::add_node_to_list1(void *pointer)
{
    return append_word(solid_items, pointer);
}
void PartNode::add_to_list2(void *pointer) { append_word(surface_items, pointer); }
InstanceItem *PartNode::add_item_to_list2(void *pointer)
{
    return append_word(surface_items, pointer);
}
void PartNode::add_to_list3(void *pointer) { append_word(curve_items, pointer); }
InstanceItem *PartNode::add_item_to_list3(void *pointer)
{
    return append_word(curve_items, pointer);
}
void PartNode::add_instance_to_list4(void *pointer) { append_word(other_items, pointer); }
void PartNode::add_to_list5(void *pointer) { append_word(representations, pointer); }

// ---- Component occurrences -----------------------------------------------------------------------

// The name is kept whole unless it is longer than 30 characters and differs from the child's
// part name (then its last 30 are kept) or is 125 characters or longer (then its last 124). It is
// always copied, so the occurrence never refers to a text its caller may free.
ComponentOccurrence *ComponentOccurrence::create(PartFile *parent, PartFile *child,
                                                 stepkit::Instance *placement,
                                                 const char *node_name, const char *text)
{
    ComponentOccurrence *o = (ComponentOccurrence *)calloc(1, sizeof(ComponentOccurrence));
    o->ListItem::init();
    o->parent = parent;
    o->child = child;
    o->placement = placement;
    // Unlike the name, node_name is kept as the caller's pointer, so that text has to outlive the
    // occurrence.
    o->node_name = node_name;
    if (!text) text = "";
    size_t n = strlen(text);
    // A missing child compares as an empty name, so any text over the limit is then shortened.
    const char *child_name = child && child->name ? child->name : "";
    // A 35-character text that differs from the child's name is copied from offset 5; if it equals
    // the child's name, all 35 characters are kept.
    if (n > OCCURRENCE_NAME_MAX && strcmp(text, child_name) != 0)
        o->name = ui_strdup(text + n - OCCURRENCE_NAME_MAX);
    else if (n < PART_FILE_NAME_MAX + 1)
        o->name = ui_strdup(text);
    else
        o->name = ui_strdup(text + n - PART_FILE_NAME_MAX);
    return o;
}

// ---- Global lists and state ----------------------------------------------------------------------

extern "C" void create_part_lists(void)
{
    // Existing lists are kept with their contents, so a repeated call is harmless to them, but the
    // node name and the report flag are reset every time.
    if (!part_file_list) part_file_list = ((ItemList *)malloc(sizeof(ItemList)))->init();
    if (!occurrence_list) occurrence_list = ((ItemList *)malloc(sizeof(ItemList)))->init();
    current_node_name = nullptr;
    reversed_occurrence_reported = 0;
}

// The part files, their nodes and the occurrences of a pair belong to these lists and go with
// them, so that a batch of many pairs does not keep every pair's structure.
extern "C" void free_part_lists(void)
{
    if (part_file_list) {
        for (ListItem *p = part_file_list->head; p;) {
            PartFile *f = static_cast<PartFile *>(p);
            // The next link is taken before destroy frees the part file; the node loop below does
            // the same.
            p = p->next;
            for (ListItem *n = f->nodes.head; n;) {
                PartNode *node = static_cast<PartNode *>(n);
                n = n->next;
                PartNode::destroy(node);
            }
            PartFile::destroy(f);
        }
        free(part_file_list);
    }
    if (occurrence_list) {
        // The names were copied separately for each occurrence, and free_items releases only the
        // records, so the names have to go first.
        for (ListItem *p = occurrence_list->head; p; p = p->next)
            free((void *)static_cast<ComponentOccurrence *>(p)->name);
        occurrence_list->free_items();
        free(occurrence_list);
    }
    // Null lets create_part_lists build new lists for the next pair and makes the lookups below
    // report nothing found.
    part_file_list = nullptr;
    occurrence_list = nullptr;
}

extern "C" PartFile *find_part_file(int part_index)
{
    if (!part_file_list) return nullptr;
    for (ListItem *p = part_file_list->head; p; p = p->next)
        if (static_cast<PartFile *>(p)->part_index == part_index) return static_cast<PartFile *>(p);
    return nullptr;
}

extern "C" PartFile *find_part_file_by_name(const char *text)
{
    if (!part_file_list || !text) return nullptr;
    for (ListItem *p = part_file_list->head; p; p = p->next) {
        auto *f = static_cast<PartFile *>(p);
        // Case is ignored, and the first match in list order wins, so the result can depend on
        // order_part_files when names differ only in case.
        if (f->name && strcasecmp(f->name, text) == 0) return f;
    }
    return nullptr;
}

extern "C" int is_part_file_pending(int part_index)
{
    // An index without a part file gives 0, just as one already written does.
    PartFile *f = find_part_file(part_index);
    return f && !f->written ? 1 : 0;
}

extern "C" int is_first_use_as_child(const PartFile *part_file)
{
    if (!occurrence_list) return 1;
    // The answer depends on when it is asked: once an occurrence with this child is recorded it is
    // 0, so the first use must be tested before recording it.
    for (ListItem *p = occurrence_list->head; p; p = p->next)
        if (static_cast<ComponentOccurrence *>(p)->child == part_file) return 0;
    return 1;
}

extern "C" int order_part_files(void)
{
    if (!part_file_list || !occurrence_list) return 0;
    ItemList &files = *part_file_list;

    // Assemblies to the front, in the order their occurrences name them.
    int i = 0;
    for (ListItem *p = occurrence_list->head; p; p = p->next) {
        PartFile *parent = static_cast<ComponentOccurrence *>(p)->parent;
        if (!parent) continue;
        int k = files.index_of(parent);
        // The first i places hold the assemblies already moved. A parent found beyond them is
        // unlinked and put at place i; one already at i merely extends the front, and one before i
        // was placed by an earlier occurrence.
        if (k > i) {
            files.remove_at(k);
            files.insert_at(parent, i);
            ++i;
        } else if (k == i) {
            ++i;
        }
    }

    // Parents before children among the assemblies. A part used inside itself would keep this
    // loop moving parts for ever: such a structure is reported and left in this order.
    if (const char *name = assembly_cycle()) {
        // The assemblies are already at the front here; only the ordering of parents before
        // children is skipped.
        xlfui_processMessage(PS_MSG_ASSEMBLY_CYCLE, 0, name ? name : "");
        return 1;
    }
    for (int j = 0; j < i; ++j) {
        PartFile *candidate = static_cast<PartFile *>(files.item_at(j));
        for (int k = 0; k < j; ++k) {
            PartFile *other = static_cast<PartFile *>(files.item_at(k));
            if (!has_occurrence(candidate, other)) continue;
            // The child moves to just behind its parent. With [A, B, C] and C using A, j = 2 and k
            // = 0 give [B, C, A]: C is now at 1, so j drops to 1, and k steps back so that B, now
            // at 0, is compared next. Afterwards j advances to A, which is checked again at its
            // new place.
            files.remove_at(k);
            files.insert_at(other, j);
            --j;
            --k;
            candidate = static_cast<PartFile *>(files.item_at(j));
        }
    }
    return 0;
}

extern "C" int get_current_part(void) { return current_part; }

extern "C" void set_current_part(int part_index, WFI_ENTITY *occurrence_record)
{
    current_part = part_index;
    // The instance map is switched together with the current part; setting current_part alone
    // would leave the two out of step.
    select_part_instance_map(part_index);
    current_occurrence_record = occurrence_record;
}

extern "C" WFI_ENTITY *get_current_part_node(void) { return current_occurrence_record; }
extern "C" const char *get_current_node_name(void) { return current_node_name; }
// Only the pointer is kept, so the text must stay valid until the name is replaced or cleared.
extern "C" void set_current_node_name(const char *text) { current_node_name = text; }
extern "C" void clear_current_node_name(void) { current_node_name = nullptr; }
extern "C" stepkit::Instance *get_default_placement(void) { return default_placement; }
extern "C" void set_default_placement(stepkit::Instance *placement)
{
    default_placement = placement;
}

extern "C" int get_dispatch_pass(void) { return dispatch_pass; }
// The pass stays in force until another setter is called; create_part_lists does not reset it.
extern "C" void set_pass_assembly(void) { dispatch_pass = PS_PASS_ASSEMBLY; }
extern "C" void set_pass_geometry(void) { dispatch_pass = PS_PASS_GEOMETRY; }
extern "C" void set_pass_product_data(void) { dispatch_pass = PS_PASS_PRODUCT_DATA; }

extern "C" int ask_reversed_occurrence_reported(void) { return reversed_occurrence_reported; }
// Stays set until create_part_lists clears it, so the report can be limited to once for each set
// of lists.
extern "C" void set_reversed_occurrence_reported(void) { reversed_occurrence_reported = 1; }
