// Labels that follow kernel vertices, edges and faces through a fix-up: an integer kernel
// attribute "entity_label" on each entity, and the list of labelled entities with the
// entities that correspond to them after the fix-up.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cadapi/classic.h"
#include "diag.h"
#include "diag_labels.h"
#include "kvkernel/vk.h"

// Keeps integer labels on kernel vertices, edges and faces as a two-field attribute, and mirrors
// them in one linked list held by head. add_ent_label writes the attribute only;
// collect_body_labels later walks a body, reads the attributes back and makes the nodes.
// add_corr_ent_label needs such a node, so collection has to come first, and the correspondents it
// adds stay in the list and are not written to the attribute. free_label_list empties the list for
// the next fix-up.
const char *const label_kinds[3] = {"vertex", "edge", "face"};

namespace {

enum { CORR_GROWTH = 5 };

LabelNode *head = nullptr;

// The label kind of a kernel entity: 0 vertex, 1 edge, 2 face, -1 anything else.
int kind_of(int32_t entity)
{
    int want = 3, got = 0, ifail = 0;
    int32_t words[3] = {0, 0, 0};
    enenty_(&entity, &want, &got, words, &ifail);
    if (ifail != 0 || got < 2 || words[0] != VK_CLASS_TOPOLOGY) return -1;
    switch (words[1]) {
        case VK_CLASS_VERTEX: return 0;
        case VK_CLASS_EDGE: return 1;
        case VK_CLASS_FACE: return 2;
        default: return -1;
    }
}

// Nodes for the labelled entities of one kind of the body.
int collect_kind(int32_t body, int kind)
{
    static const char *const asks[3] = {"ask_vertices", "ask_edges", "ask_faces"};
    int n = 0, status = 0;
    int32_t *entities = nullptr;
    if (int rc = report_qfunc_error(body_entities_of_kind(body, kind, &n, &entities), asks[kind]))
        return rc;
    for (int i = 0; i < n; i++) {
        int label = 0, n_corr = 0;
        int *corr = nullptr;
        if (!ask_label_ints(entities[i], &label, &n_corr, &corr)) continue;
        LabelNode *node = add_label_node(label_kinds[kind], entities[i], label);
        // A null node, when memory ran out, skips the loop, yet corr is still freed below.
        for (int k = 0; node && k < n_corr; k++) add_label_correspondent(node, corr[k]);
        VK_MEMORY_free(corr);
    }
    VK_MEMORY_free(entities);
    return status;
}

} // namespace

// Hands the code back unchanged so that a call can be wrapped in a condition; 0 prints nothing and
// reads as false.
int report_qfunc_error(int code, const char *operation)
{
    if (code != 0) fprintf(stderr, "qfunc or vk error code %d on %s\n", code, operation);
    return code;
}

int body_entities_of_kind(int32_t body, int kind, int *n, int32_t **entities)
{
    *n = 0;
    *entities = nullptr;
    if (kind == 0) return VK_BODY_ask_vertices(body, n, entities);
    if (kind == 1) return VK_BODY_ask_edges(body, n, entities);
    return VK_BODY_ask_faces(body, n, entities);
}

LabelNode *label_list(void) { return head; }

LabelNode *find_label_by_tag(int32_t tag)
{
    for (LabelNode *n = head; n; n = n->next)
        if (n->tag == tag) return n;
    return nullptr;
}

// Nothing keeps labels unique in the list: of two nodes with one label the newest is found, since
// nodes go in at the head.
LabelNode *find_label_by_value(int label)
{
    for (LabelNode *n = head; n; n = n->next)
        if (n->label == label) return n;
    return nullptr;
}

LabelNode *add_label_node(const char *kind, int32_t tag, int label)
{
    // A tag keeps one node; a second call returns it with its old label and kind, so collecting a
    // body twice adds no duplicates.
    if (LabelNode *n = find_label_by_tag(tag)) return n;
    // Zeroed memory starts the node with no flag, no correspondents and a null corr, which realloc
    // takes as a first allocation.
    LabelNode *n = static_cast<LabelNode *>(calloc(1, sizeof(LabelNode)));
    if (!n) return nullptr;
    n->tag = tag;
    n->label = label;
    snprintf(n->kind, sizeof n->kind, "%s", kind);
    n->next = head;
    head = n;
    return n;
}

void add_label_correspondent(LabelNode *node, int32_t tag)
{
    // The flag goes on the correspondent's own node, if it has one, and is set even when the tag
    // turns out to be recorded already.
    if (LabelNode *own = find_label_by_tag(tag)) own->flag = 1;
    for (int i = 0; i < node->n_corr; i++)
        if (node->corr[i] == tag) return;
    if (node->n_corr == node->capacity) {
        // Capacity goes 0, 5, 10, so the sixth distinct tag causes the second realloc.
        const int capacity = node->capacity + CORR_GROWTH;
        int32_t *grown =
            static_cast<int32_t *>(realloc(node->corr, sizeof(int32_t) * (size_t)capacity));
        // The node still owns its old array when realloc fails, so corr and capacity stay as they
        // were and only this tag is dropped.
        if (!grown) return;
        node->corr = grown;
        node->capacity = capacity;
    }
    node->corr[node->n_corr++] = tag;
}

void free_label_list(void)
{
    while (head) {
        // next is read before the node is freed; head ends null, so a further call does nothing.
        LabelNode *next = head->next;
        free(head->corr);
        free(head);
        head = next;
    }
}

int32_t find_or_create_int_attdef(void)
{
    static const int32_t owners[3] = {VK_CLASS_FACE, VK_CLASS_EDGE, VK_CLASS_VERTEX};
    // Field 0 takes the label and field 1 the correspondent tags, the order ask_label_ints reads
    // them in.
    static const int32_t fields[2] = {VK_ATTRIB_FIELD_INT, VK_ATTRIB_FIELD_INT};
    VK_tag_t attdef = 0;
    if (VK_ATTDEF_find("entity_label", &attdef) == 0 && attdef) return attdef;
    const VK_ATTDEF_sf_t def{"entity_label", VK_ATTRIB_CLASS_1, 3, owners, 2, fields};
    if (VK_ATTDEF_create(&def, &attdef) != 0) return 0;
    return attdef;
}

bool ask_label_ints(int32_t entity, int *label, int *n_corr, int **corr)
{
    *n_corr = 0;
    *corr = nullptr;
    const int32_t attdef = find_or_create_int_attdef();
    VK_tag_t attrib = 0;
    if (!attdef ||
        report_qfunc_error(VK_ENTITY_ask_first_attrib(entity, attdef, &attrib),
                           "ask_first_attrib") != 0 ||
        !attrib)
        return false;
    int n = 0;
    int *values = nullptr;
    if (report_qfunc_error(VK_ATTRIB_ask_ints(attrib, 0, &n, &values), "ask_nth_int label") != 0)
        return false;
    const bool labelled = n >= 1;
    if (labelled) *label = values[0];
    VK_MEMORY_free(values);
    // A failed read of field 1 still leaves the entity labelled, with no correspondents.
    if (labelled && VK_ATTRIB_ask_ints(attrib, 1, n_corr, corr) != 0) *n_corr = 0;
    return labelled;
}

int collect_body_labels(int32_t body)
{
    int status = 0;
    for (int kind = 0; kind < 3; kind++)
        if (int rc = collect_kind(body, kind)) status = rc;
    return status;
}

extern "C" void add_ent_label(int entity, int label)
{
    if (kind_of(entity) < 0) return;
    const int32_t attdef = find_or_create_int_attdef();
    if (!attdef) return;
    VK_tag_t attrib = 0;
    // An entity that already has the attribute keeps its first label.
    if (VK_ENTITY_ask_first_attrib(entity, attdef, &attrib) != 0 || attrib) return;
    if (VK_ATTRIB_create_empty(entity, attdef, &attrib) != 0 ||
        VK_ATTRIB_set_ints(attrib, 0, 1, &label) != 0)
        return;
    // The label is read back from the kernel at once; a mismatch is only reported and the
    // attribute stays.
    VK_tag_t back = 0;
    int n = 0, *values = nullptr;
    VK_ENTITY_ask_first_attrib(entity, attdef, &back);
    if (back != attrib) fprintf(stderr, "can't get label attribute tag back\n");
    if (VK_ATTRIB_ask_ints(attrib, 0, &n, &values) != 0 || n < 1 || values[0] != label)
        fprintf(stderr, "can't get label value back\n");
    VK_MEMORY_free(values);
}

extern "C" void add_corr_ent_label(int entity, int correspondent)
{
    LabelNode *node = find_label_by_tag(entity);
    if (!node) {
        fprintf(stderr, "trying to add correspondent to unlabelled ent %d\n", entity);
        return;
    }
    add_label_correspondent(node, correspondent);
}

extern "C" void add_faults(void) {}
