// The label list of the tolerance-problem extraction: one node per labelled kernel vertex, edge
// or face with its label and the kernel tags of its correspondents, kept for one fix-up.
#pragma once
#include <stdint.h>

struct LabelNode {
    LabelNode *next;
    int32_t tag;
    int label;
    int flag; // named as another node's correspondent
    int n_corr, capacity;
    int32_t *corr;
    char kind[8]; // "vertex", "edge" or "face"
};

// The first node of the list (newest first).
LabelNode *label_list(void);
// The node of a kernel tag, or of a label; null when none.
LabelNode *find_label_by_tag(int32_t tag);
LabelNode *find_label_by_value(int label);
// The node of the tag, made at the head of the list when it has none; null without memory.
LabelNode *add_label_node(const char *kind, int32_t tag, int label);
// Records tag as a correspondent of node (once) and flags tag's own node.
void add_label_correspondent(LabelNode *node, int32_t tag);
void free_label_list(void);
// The "entity_label" attribute definition, found or made; 0 when the kernel refuses it.
int32_t find_or_create_int_attdef(void);
// Field 0 (the label) and field 1 (correspondent tags) of the entity's label attribute; false
// when it has none. *corr is the kernel's array (VK_MEMORY_free).
bool ask_label_ints(int32_t entity, int *label, int *n_corr, int **corr);
// Nodes for every labelled vertex, edge and face of the body; 0 or the last failure code.
int collect_body_labels(int32_t body);
// When code is not 0: "qfunc or vk error code <code> on <operation>" on standard error. code.
int report_qfunc_error(int code, const char *operation);
// The body's entities of the kind (0 vertices, 1 edges, 2 faces), an array for VK_MEMORY_free.
int body_entities_of_kind(int32_t body, int kind, int *n, int32_t **entities);
extern const char *const label_kinds[3];
