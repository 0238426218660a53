// What the topology mappers share: the body record under construction with its four topology
// lists, the links to the geometry mappers and the part being filled, the classification of
// suspicious edges for the fix-up, and the optional calls into other modules.
#pragma once

#include <stdint.h>

#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "brep.h"
#include "stepkit/instance.h"

// Calls into modules that may be absent from a build (tests, partial builds): null when absent.
extern "C" {
int map_solid_validation_properties(stepkit::Instance *solid, WFI_ENTITY *body)
    __attribute__((weak));
int queue_surface_model_body(WFI_ENTITY *body) __attribute__((weak));
}

// A body record being built: the entity, its lists and the accumulated store status.
struct BrepBody {
    WFI_ENTITY *record = nullptr;
    WFI_LIST *types = nullptr;
    WFI_LIST *labels = nullptr;
    WFI_LIST *children = nullptr;
    WFI_LIST *entities = nullptr;
    int status = 0;

    // Creates the record (type 2530) with its solid information (when the representation
    // context carries an uncertainty) and its four lists. On failure the record is unlinked
    // (unless keep_on_failure) and the status returned.
    int create(bool keep_on_failure = false);
    // Appends one item to the four lists.
    void add(int kind, int32_t label, WFI_LIST *child, WFI_VALUE entity);
    // Appends the kind and label of an item whose child list and entity follow.
    void add_head(int kind, int32_t label);
    void add_tail(WFI_LIST *child, WFI_VALUE entity);
    // A new child list, holding the given labels.
    WFI_LIST *new_child_list();
    void append_child(WFI_LIST *child, int32_t label);
    // A new loop record (2602, descriptor 38 = 0) in the part being filled.
    WFI_ENTITY *new_loop_record();
    // Writes the list handles and the body kind into the record.
    void write(int kind);
    // Moves the record and its four lists into the part being filled; the status of the moves.
    int move_to_part();
    // Unlinks the record (it is not handed on).
    void discard();
};

// Edge classification lists handed to the fix-up.
struct BrepCandidates {
    std::vector<int32_t> closed_pairs;
    std::vector<int32_t> degenerate;
    void fix(BrepBody &body) const;
};

// How an edge is classified.
struct BrepClassifyRules {
    bool control_point_closed_test; // a B-spline also counts as closed when its ends meet
    bool short_spline_degenerate;   // fewer than two control points make a degenerate curve
    bool upper_band_inclusive;      // 0 < d <= 1e-5 (else 0 < d < 1e-5) is degenerate
};

// Millimetres per file length unit.
double brep_mm_factor(void);
// The coordinates of a cartesian_point in millimetres; false when missing.
bool brep_point_mm(stepkit::Instance *point, double mm_factor, double *xyz);
// Classifies an edge_curve with its geometry g (none when it has no curve; `type` the name
// classified) into the candidate lists.
void brep_classify_edge(stepkit::Instance *edge, stepkit::Instance *g, const char *type,
                        double mm_factor, const BrepClassifyRules &rules, BrepCandidates &out);

// Geometry record of a sub-instance through the dispatch: mapped now (may be none).
WFI_ENTITY *brep_map(stepkit::Instance *inst);
// The record the instance map holds, else mapped now.
WFI_ENTITY *brep_lookup_or_map(stepkit::Instance *inst);
// Marks the record used by others.
void brep_used(WFI_ENTITY *record);
// Adds descriptor 54 holding the sense.
int brep_set_sense(WFI_ENTITY *record, int sense);
// Names the record from the instance.
void brep_name(stepkit::Instance *inst, WFI_ENTITY *record);
// Message 145 with the id, the lines as 37133 and the closing empty 37133.
void brep_problem(uint32_t id, std::initializer_list<const char *> lines);
void brep_no_record(uint32_t id);

// A face and its orientation flag: the element itself, or an oriented_face's face_element.
stepkit::Instance *brep_face_of(stepkit::Instance *element, bool *orientation);
// The vertex item of a vertex_point (lookup, else map, of its geometry), marked visited.
void brep_add_vertex(BrepBody &body, stepkit::Instance *vertex);
// A logical attribute is true (TRUE); UNKNOWN and unset are not.
bool brep_true(stepkit::Instance *inst, const char *attr);
// The instance's exact type name is `name` (a complex type by its joined leaf names).
inline bool brep_exactly(const stepkit::Instance *inst, const char *name)
{
    return inst && inst->is_exactly(name);
}
// A logical attribute is FALSE.
bool brep_false(const stepkit::Instance *inst, const char *attr);
// The record of a face's surface: mapped, marked used by others, named from the face, given the
// sense (and the face's styles when `styled`); message 142 and none when it cannot be mapped.
WFI_ENTITY *brep_face_surface(BrepBody &body, stepkit::Instance *face, stepkit::Instance *geometry,
                              int sense, bool styled);
// The direction a bound's loop is run in: its orientation, inverted for a reversed shell and for
// a reversed oriented face.
bool brep_bound_direction(const stepkit::Instance *bound, int sigma, bool omega);
// The loop item of a vertex loop (its one vertex as child) and the vertex item when new.
void brep_add_vertex_loop(BrepBody &body, stepkit::Instance *bound, stepkit::Instance *loop);

// ---- Shell walks -----------------------------------------------------------------------------

// The polygon points met in one shell (surface model) or body (faceted solid), each once, in
// the order met.
struct BrepPointTable {
    std::vector<int32_t> ids;
    std::vector<stepkit::Instance *> points;
    void reserve(int n);
    // Adds the point when its id is not there yet.
    void add(stepkit::Instance *point);
    stepkit::Instance *find(int32_t id) const;
    void clear();

private:
    std::unordered_map<int32_t, size_t> index_; // id -> position
};

// The walk of one shell's faces.
struct BrepShellWalk {
    BrepBody *body = nullptr;
    BrepCandidates *candidates = nullptr;
    int sigma = 1;     // -1 for a void listed with orientation false
    bool solid = true; // the B-rep solid rules; else those of a surface model
    double mm_factor = 1.0;
    // Poly loops (surface models only): the point table and whether one was met in the shell.
    BrepPointTable *points = nullptr;
    stepkit::Instance *shell = nullptr;
    bool poly_met = false;
};

// Appends the shell item and walks its faces (the shell is marked visited afterwards).
void brep_walk_shell(BrepShellWalk &walk, stepkit::Instance *shell);

// Appends the loop's child list (signed edge numbers) and loop record to the loop item whose
// kind and label the caller appended, and the edge items of edges first run here from the lower
// to the higher point id. orientation: 1 forward, else reversed.
int map_poly_loop(stepkit::Instance *poly_loop, BrepBody &body, BrepPointTable &points,
                  int orientation, int *point_count);
// Edge items for the edges of the table that no loop ran from the lower to the higher point id
// (border edges of open shells): each gets its item here, so that no loop refers to a missing
// edge.
void brep_add_unlisted_edges(BrepBody &body, BrepPointTable &points);
// One vertex item per point of the table, in table order; each point marked visited.
void brep_add_point_vertices(BrepBody &body, BrepPointTable &points);
// Edge numbers stay above every instance id of the instance's design, even when nothing set the
// next number for the file.
void brep_edge_numbers_above(stepkit::Instance *inst);
