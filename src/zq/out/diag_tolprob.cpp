// Tolerance-problem extraction: before a fix-up the labelled entities of a body are gathered;
// after it the labels with their correspondents go to the file named by TOL_PROB_OUTPUT, one
// "kind=label:c1,c2" line each, or the labelled entities become named CAD objects. A file
// written in one run and named by TOL_PROB_INPUT in a later one finds the same entities again
// and re-creates their neutral input records as CAD objects.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bld_dispatch.h"
#include "cadapi/classic.h"
#include "cadapi/faces.h"
#include "cadapi/qf.h"
#include "diag.h"
#include "diag_labels.h"
#include "kvkernel/vk.h"
#include "wfi.h"

namespace {

enum { LINE_SIZE = 256, NAME_SIZE = 32 };

struct TolProb {
    int state; // 0 before the first pre-fix-up call, 1 after it, 2 after the first post-fix-up
    char *input_name, *output_name; // from the environment; null when unset or dropped
    FILE *input, *output;
};

TolProb tp;

char *copy_of(const char *text) { return text ? strdup(text) : nullptr; }

void drop(char **name)
{
    free(*name);
    *name = nullptr;
}

// Both variables naming one file: a file that holds a line is read, else it is written.
void choose_side_of_shared_file()
{
    FILE *f = fopen(tp.input_name, "r");
    char line[LINE_SIZE];
    const bool readable = f && fgets(line, sizeof line, f);
    if (f) fclose(f);
    drop(readable ? &tp.output_name : &tp.input_name);
}

void read_environment()
{
    tp.input_name = copy_of(getenv("TOL_PROB_INPUT"));
    tp.output_name = copy_of(getenv("TOL_PROB_OUTPUT"));
    if (tp.input_name && tp.output_name && strcmp(tp.input_name, tp.output_name) == 0)
        choose_side_of_shared_file();
    if (!tp.input_name) return;
    tp.input = fopen(tp.input_name, "r");
    if (!tp.input) fprintf(stderr, "cannot open %s for input\n", tp.input_name);
}

// The next label after the separator at *p (a number), moving *p past it; false at the end.
bool next_number(const char **p, char separator, int *value)
{
    const char *s = strchr(*p, separator);
    if (!s) return false;
    char *end = nullptr;
    const long v = strtol(s + 1, &end, 10);
    if (end == s + 1) return false;
    *value = (int)v;
    *p = end;
    return true;
}

// One line of an earlier run's file: the node of its label takes the nodes of the labels
// after ":" and "," as correspondents; labels without a node are passed over.
void read_problem_line(const char *line)
{
    const char *p = line;
    int label = 0, corr = 0;
    if (!next_number(&p, '=', &label)) return;
    LabelNode *node = find_label_by_value(label);
    if (!node) return;
    for (char separator = ':'; next_number(&p, separator, &corr); separator = ',')
        if (LabelNode *other = find_label_by_value(corr)) add_label_correspondent(node, other->tag);
}

bool has_problem(const LabelNode *n) { return n->n_corr > 0 || n->flag; }

// Names the object after the label, with an integer attribute "CORR_<i>" holding the label of
// each correspondent that has a node.
void name_correspondent_object(int label, tag_t object, int count, const int32_t *tags)
{
    char name[NAME_SIZE];
    snprintf(name, sizeof name, "%d", label);
    report_qfunc_error(QF_OBJ_set_name(object, name), "assigning name");
    for (int i = 0; i < count; i++) {
        const LabelNode *corr = find_label_by_tag(tags[i]);
        if (!corr) continue;
        char title[NAME_SIZE];
        snprintf(title, sizeof title, "CORR_%d", i);
        QF_ATTR_value_t value{};
        value.type = QF_ATTR_integer;
        value.title = title;
        value.value.integer = corr->label;
        report_qfunc_error(QF_ATTR_assign(object, value), "assigning attribute");
    }
}

// The labelled entities of each kind of the body, with their nodes, for fn(kind, node).
template <typename Fn> void for_each_problem(int32_t body, Fn fn)
{
    static const char *const asks[3] = {"ask_vertices", "ask_edges", "ask_faces"};
    for (int kind = 0; kind < 3; kind++) {
        int n = 0;
        int32_t *entities = nullptr;
        if (report_qfunc_error(body_entities_of_kind(body, kind, &n, &entities), asks[kind]))
            continue;
        for (int i = 0; i < n; i++) {
            LabelNode *node = find_label_by_tag(entities[i]);
            if (node && has_problem(node)) fn(kind, node);
        }
        VK_MEMORY_free(entities);
    }
}

// The neutral records the labels name, made CAD objects again through the dispatcher.
void recreate_labelled_inputs(int32_t body, WFI_ENTITY *reference)
{
    for_each_problem(body, [&](int kind, LabelNode *node) {
        WFI_ENTITY *input = find_ent_by_trace_id(node->label, reference);
        int object = 0;
        if (input) om2000(input, &object);
        if (object > 0)
            name_correspondent_object(node->label, object, node->n_corr, node->corr);
        else if (kind > 0)
            fprintf(stderr, "Entity %d from input has no generic create\n", node->label);
    });
}

void write_problem_lines()
{
    for (const LabelNode *n = label_list(); n; n = n->next) {
        if (!has_problem(n)) continue;
        fprintf(tp.output, "%s=%d", n->kind, n->label);
        char separator = ':';
        for (int i = 0; i < n->n_corr; i++)
            if (const LabelNode *corr = find_label_by_tag(n->corr[i])) {
                fprintf(tp.output, "%c%d", separator, corr->label);
                separator = ',';
            }
        fprintf(tp.output, "\n");
    }
    fflush(tp.output); // a later run, or a crash, still finds every line written
}

// Kernel units to the work part's units; 0 for a part of another unit code.
double kernel_to_part_factor()
{
    int units = 0;
    if (QF_PART_ask_units(QF_ASSEM_ask_work_part(), &units) != 0) return 0;
    return units == QF_PART_METRIC ? 1000.0 : units == QF_PART_ENGLISH ? 39.37007874015748 : 0;
}

// A CAD point at the vertex's position.
tag_t vertex_point(int32_t vertex, double factor)
{
    int32_t point = 0;
    int ifail = 0;
    double xyz[3];
    idpofv_(&vertex, &point, &ifail);
    if (report_qfunc_error(ifail, "idpofv")) return 0;
    outpoi_(&point, xyz, &ifail);
    if (report_qfunc_error(ifail, "outpoi")) return 0;
    for (double &v : xyz) v *= factor;
    tag_t object = 0;
    report_qfunc_error(QF_CURVE_create_point(xyz, &object), "create_point");
    return object;
}

// A CAD curve of an edge (kind 1) or an extracted face (kind 2) of the entity's CAD object.
tag_t edge_or_face_object(int kind, int32_t entity)
{
    tag_t object = 0, made = 0;
    if (report_qfunc_error(QF_KV_ask_object_of_kv_tag(entity, &object), "ask_object_of_kv_tag"))
        return 0;
    if (kind == 1)
        report_qfunc_error(QF_MODL_create_curve_from_edge(object, &made), "create_curve_from_edge");
    else
        report_qfunc_error(QF_MODL_extract_face(object, 0, &made), "extract_face");
    return made;
}

// The face and edge objects of the body's CAD body, so that its kernel faces and edges find
// their objects.
void make_face_and_edge_objects(int32_t body)
{
    tag_t object = 0;
    if (QF_KV_ask_object_of_kv_tag(body, &object) != 0 || !object) return;
    QF_list_p_t faces = nullptr, edges = nullptr;
    if (QF_MODL_ask_body_faces(object, &faces) == 0) QF_MODL_delete_list(&faces);
    if (QF_MODL_ask_body_edges(object, &edges) == 0) QF_MODL_delete_list(&edges);
}

void make_label_objects(int32_t body)
{
    const double factor = kernel_to_part_factor();
    if (factor == 0) return;
    make_face_and_edge_objects(body);
    for_each_problem(body, [&](int kind, LabelNode *node) {
        const tag_t object =
            kind == 0 ? vertex_point(node->tag, factor) : edge_or_face_object(kind, node->tag);
        if (object) name_correspondent_object(node->label, object, node->n_corr, node->corr);
    });
}

} // namespace

extern "C" WFI_ENTITY *find_ent_by_trace_id(int id, WFI_ENTITY *reference)
{
    int part = 0;
    if (!reference || wfi235(reference, &part) != 0) return nullptr;
    WFI_ENTITY *e = nullptr;
    for (int rc = wfi130(part, &e); rc == 0 && e; rc = wfi131(part, &e)) {
        void *info = nullptr;
        if (wfi265(e, &info) == 0 && info && static_cast<WFI_SOURCE_INFO *>(info)->id == id)
            return e;
    }
    return nullptr;
}

extern "C" int extract_pre_fixup(int body, WFI_ENTITY *reference)
{
    if (tp.state == 0) {
        tp.state = 1;
        read_environment();
    }
    if (tp.input) {
        collect_body_labels(body);
        char line[LINE_SIZE];
        while (fgets(line, sizeof line, tp.input)) read_problem_line(line);
        recreate_labelled_inputs(body, reference);
        rewind(tp.input);
    }
    return collect_body_labels(body);
}

extern "C" int extract_post_fixup(int body)
{
    if (tp.state == 1) {
        tp.state = 2;
        if (tp.output_name) {
            tp.output = fopen(tp.output_name, "w");
            if (!tp.output) fprintf(stderr, "unable to open output file %s\n", tp.output_name);
        }
    }
    if (tp.output) {
        write_problem_lines();
        if (!tp.input) make_label_objects(body);
    }
    free_label_list();
    return 0;
}

extern "C" void reset_tol_prob_state(void)
{
    if (tp.input) fclose(tp.input);
    if (tp.output) fclose(tp.output);
    free(tp.input_name);
    free(tp.output_name);
    tp = TolProb{};
    free_label_list();
}
