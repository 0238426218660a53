// The product structure of one translation: counted singly linked lists of plain items, one
// PartFile per CAD part file the translation reads or writes, one PartNode per named shape of a
// part (a reference set on the CAD side), one ComponentOccurrence per placed use of a child part
// in a parent part; the two global lists, the current neutral part the mappers fill, the import
// pass, and the ordering of the part files.
//
// Records are made with ordinary allocation; the lists that hold them never free them (clearing
// a list forgets its items).
#pragma once

#include <stdint.h>

#include "wfi.h"

namespace stepkit {
class Instance;
} // namespace stepkit

enum { PART_FILE_NAME_MAX = 124, OCCURRENCE_NAME_MAX = 30 };
enum { PS_PASS_ASSEMBLY = 0, PS_PASS_GEOMETRY = 1, PS_PASS_PRODUCT_DATA = 2 };
// Messages: an assembly whose occurrences form a cycle (the part files are left in list order).
enum { PS_MSG_ASSEMBLY_CYCLE = 31101 };

struct ListItem {
    ListItem *next;
    void init() { next = nullptr; }
    void release() { next = nullptr; }
};

struct ItemList {
    int32_t count;
    ListItem *head;
    ListItem *tail;

    ItemList *init();
    void clear();
    // Frees every item (each made with malloc) and empties the list.
    void free_items();
    ListItem *item_at(int i) const;
    ListItem *append(ListItem *item);
    void insert_at(ListItem *item, int position);
    void remove_at(int i);
    // The position of the item in the list, -1 when absent.
    int index_of(const ListItem *item) const;
};

// An item holding one pointer: a STEP instance, a neutral entity or another list.
struct InstanceItem : ListItem {
    void *word;
    void init(void *pointer)
    {
        ListItem::init();
        word = pointer;
    }
    void release()
    {
        word = nullptr;
        ListItem::release();
    }
};

struct PartNode : ListItem {
    char *name;
    ItemList solid_items;     // import: solid bodies and component instances (630)
    ItemList surface_items;   // import: bodies of shell-based surface models
    ItemList curve_items;     // import: wireframe, curve and point members
    ItemList other_items;     // export: other representation items
    ItemList representations; // import: the shape representations of the node
    ItemList spare_items;
    stepkit::Instance *placement; // export: axis2_placement_3d of the node
    int32_t used;

    static PartNode *create(const char *name);
    static PartNode *create_placed(const char *name, const double *matrix, const double *origin);
    static PartNode *create_with_instance(const char *name, stepkit::Instance *instance);
    static void destroy(PartNode *node);
    void init_lists(const char *name);
    void set_name(const char *name);

    void *item1_at(int i) const;
    void *item2_at(int i) const;
    void *item3_at(int i) const;
    void *item4_at(int i) const;
    void add_instance_to_list1(void *pointer);
    InstanceItem *add_node_to_list1(void *pointer);
    void add_to_list2(void *pointer);
    InstanceItem *add_item_to_list2(void *pointer);
    void add_to_list3(void *pointer);
    InstanceItem *add_item_to_list3(void *pointer);
    void add_instance_to_list4(void *pointer);
    void add_to_list5(void *pointer);
};

struct PartFile : ListItem {
    char *name; // at most 124 characters
    char *path;
    int32_t part_index;         // neutral part of its records
    stepkit::Instance *product; // import: the product it was made for
    ItemList nodes;             // PartNode, in creation order
    stepkit::Instance *context; // representation context
    int32_t written;
    stepkit::Instance *presentation_items; // export: presentation representation (its items)
    double area, volume, centroid_x, centroid_y, centroid_z;

    static PartFile *create(const char *path, int part_index, stepkit::Instance *representation);
    static void destroy(PartFile *part_file);
    void set_file_name(const char *path);
    void rename(const char *path);
    void add_node(PartNode *node);
    PartNode *find_node_by_name(const char *name) const;
    PartNode *find_node_by_item(const stepkit::Instance *instance) const;
    int is_node_used(const char *name) const;
    PartNode *mark_node_used(const char *name);
    void mark_written() { written = 1; }
    void set_style(stepkit::Instance *styled_item);
    void set_area(double v) { area = v; }
    void set_volume(double v) { volume = v; }
    void set_centroid_x(double v) { centroid_x = v; }
    void set_centroid_y(double v) { centroid_y = v; }
    void set_centroid_z(double v) { centroid_z = v; }
    void set_owner_index(int index) { part_index = index; }
    void set_context(stepkit::Instance *c) { context = c; }
    void set_product(stepkit::Instance *p) { product = p; }
};

struct ComponentOccurrence : ListItem {
    PartFile *parent;
    PartFile *child;
    stepkit::Instance *placement;             // axis2_placement_3d of the child in the parent
    stepkit::Instance *export_representation; // export: the child node's representation
    WFI_ENTITY *instance_record;              // the 630 record
    const char *node_name;                    // not copied
    const char *name;
    stepkit::Instance *parent_representation; // import: where the child is placed

    static ComponentOccurrence *create(PartFile *parent, PartFile *child,
                                       stepkit::Instance *placement, const char *node_name,
                                       const char *name);
    void set_export_representation(stepkit::Instance *r) { export_representation = r; }
    void set_record(WFI_ENTITY *r) { instance_record = r; }
    void set_parent_representation(stepkit::Instance *r) { parent_representation = r; }
};

// The global lists (null before create_part_lists and after free_part_lists).
extern ItemList *part_file_list;
extern ItemList *occurrence_list;

extern "C" {

void create_part_lists(void);
void free_part_lists(void);
PartFile *find_part_file(int part_index);
PartFile *find_part_file_by_name(const char *name);
int is_part_file_pending(int part_index);
int is_first_use_as_child(const PartFile *part_file);
// Parents before children, the top assembly first; 0, or 1 when the occurrences form a cycle
// (reported; the list is left as the first step put it).
int order_part_files(void);

int get_current_part(void);
void set_current_part(int part_index, WFI_ENTITY *occurrence_record);
WFI_ENTITY *get_current_part_node(void);
const char *get_current_node_name(void);
void set_current_node_name(const char *name);
void clear_current_node_name(void);
stepkit::Instance *get_default_placement(void);
void set_default_placement(stepkit::Instance *placement);

int get_dispatch_pass(void);
void set_pass_assembly(void);
void set_pass_geometry(void);
// Pass 2 is set by import_pdm_graph.
void set_pass_product_data(void);

// The once-only flag of the message about a reversed occurrence.
int ask_reversed_occurrence_reported(void);
void set_reversed_occurrence_reported(void);

} // extern "C"
