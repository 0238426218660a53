// STEP topology mapping on import: B-rep solids, faceted solids, shell-based surface models and
// bounded surfaces become body records (type 2530) whose topology lists hold one item per
// topological entity, and the fix-up that repairs bad edges and vertices in those lists.
//
// Topology lists (descriptor 127, WFI_TOPO_LISTS): four neutral lists of equal length, item i
// being {kind, label, child list, entity}. Kinds: 5006 body, 5005 shell, 5004 face, 5003 loop,
// 5002 edge, 5001 vertex. Labels are STEP instance ids (edges of poly loops are numbered by the
// vertex-pair edge table above the file's largest id). Child lists hold labels: a body its
// shells, a shell its faces, a face its loops, a loop its signed edges (negative when the loop
// runs against the edge) or its one vertex, an edge its start vertex and, when different, its
// end vertex. Entities: the surface record of a face (descriptor 54: the face's sense), a loop
// record (2602) of a loop, the curve record of an edge (descriptor 54: same_sense), the point
// record of a vertex; 0 for body and shell, and where geometry could not be mapped.
#pragma once

#include <stdint.h>

#include "wfi.h"

namespace stepkit {
class Instance;
} // namespace stepkit

// Topology kinds of the types list.
enum {
    BREP_VERTEX = 5001,
    BREP_EDGE = 5002,
    BREP_LOOP = 5003,
    BREP_FACE = 5004,
    BREP_SHELL = 5005,
    BREP_BODY = 5006,
    BREP_FIN = 5010,
};

// Body kinds.
enum {
    BREP_KIND_BOUNDED_FACE = 1,
    BREP_KIND_SHEET = 2,
    BREP_KIND_SOLID = 4,
    BREP_KIND_FACETED = 5,
};

// Messages of the topology mappers.
enum {
    BREP_MSG_NO_RECORD = 142, // %d: a sub-instance left without a record, or a fixed label
    BREP_MSG_PROBLEM = 145,   // %d: opens the lines about one instance
    BREP_MSG_TEXT = 37133,    // %s: one line
    BREP_MSG_NOTE = 37184,    // %s: one line of a radius note
};

// One entry of the vertex-pair edge table.
struct BrepEdgeEntry {
    uint32_t low;   // the lower point id
    uint32_t high;  // the higher point id
    int32_t number; // the edge's label
    int32_t first;  // direction of the first traversal: +1 low to high, -1 high to low
};

extern "C" {

// ---- Mappers of the dispatch table (pass 1) ---------------------------------------------------
// manifold_solid_brep, brep_with_voids: one body record of kind 4.
int map_manifold_solid_brep(stepkit::Instance *instance, double *context, WFI_ENTITY **out);
// faceted_brep, brep_with_voids_and_faceted_brep: one body record of kind 5.
int map_faceted_brep(stepkit::Instance *instance, double *context, WFI_ENTITY **out);
// shell_based_surface_model: one body record per shell (kind 4 closed, 2 open), each queued for
// the surface-model representation; *out is the body of the last shell.
int map_shell_based_surface_model(stepkit::Instance *instance, double *context, WFI_ENTITY **out);
// curve_bounded_surface and rectangular_trimmed_surface: one body record of kind 1. 1 with no
// record when no body was made.
int map_curve_bounded_surface(stepkit::Instance *instance, double *context, WFI_ENTITY **out);
int map_rectangular_trimmed_surface(stepkit::Instance *instance, double *context, WFI_ENTITY **out);
// Lets the once-per-run diagnostics of the curve-bounded mapper be given again.
void reset_bounded_surface_reports(void);

// ---- Topology fix-up ------------------------------------------------------------------------
// Edits the four lists of a body in place when DO_IMPORT_TOPOLOGY_FIXUP is "On" and either label
// list is not empty: merges the vertices of closed edges whose two vertices coincide, removes
// degenerate edges from their loops and the lists, merges coinciding vertices and replaces
// edges that repeat another one around a closed edge. Every change is reported (142 + 37133).
void fix_imported_topology(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children,
                           WFI_LIST *entities, const int32_t *closed_pairs, int closed_count,
                           const int32_t *degenerate, int degenerate_count);

// ---- Vertex-pair edge table -----------------------------------------------------------------
// The edge of the point pair (a, b): *sign is +1 when b >= a, else -1; a new pair gets the next
// edge number. 1 when the pair is new or runs against its first traversal, 0 when it runs as
// its first traversal did.
int find_or_add_edge(uint32_t a, uint32_t b, int *edge_number, int *sign);
// The point ids of edge n (low, high), or of edge -n reversed (high, low); 1, or 0 with (0, 0)
// when no entry has that number.
int find_edge_vertices(int n, int *a, int *b);
// Empties the table (its room and the next edge number stay).
void reset_edge_table(void);
// The number the next new edge gets.
void set_next_edge_number(int n);
int next_edge_number(void);
// Entries in the table.
int edge_table_count(void);

// ---- Visit marks and counts -----------------------------------------------------------------
// Clear the visit marks of a shell's faces, bounds, loops, oriented edges, edges and vertices
// (closed shell: edge and vertex loops and the shell itself; face set: edge, vertex and poly
// loops; faceted shell: poly and vertex loops). 0.
int clear_closed_shell_marks(stepkit::Instance *shell);
int clear_face_set_marks(stepkit::Instance *shell);
int clear_faceted_shell_marks(stepkit::Instance *shell);
// The number of polygon points of all poly_loop bounds of the faces of a face set; 0.
int count_poly_loop_points(stepkit::Instance *face_set, int *sum);

} // extern "C"
