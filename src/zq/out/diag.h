// Body diagnostics for whoever investigates a bad import: a table of a body's kernel topology
// lists, a trace list of entity numbers read from CONTINUITY_DUMP_LIST, a debug part named by
// DEBUG_PART beside the application part holding control polygons and nets, and labels that
// follow vertices, edges and faces through a fix-up, written to or read from the
// tolerance-problem file (TOL_PROB_INPUT, TOL_PROB_OUTPUT). Nothing in the translator calls
// them; they are exported for use from a debugger or a test program.
#pragma once
#include <stdint.h>

struct WFI_ENTITY;

extern "C" {

// ---- Kernel topology dump -------------------------------------------------------------------
// Prints the kernel lists of a body (types, ids, entities, children; kernel list handles, the
// entities and children handles may be 0) as a table through message 37133.
void dump_KI_topo(const char *title, int expected, int types, int ids, int entities, int children);
// Kernel type of the geometry of a topology entity: 0 none, -1 failed enquiry or not topology;
// *flag 't' when a trimmed curve was reported through its basis, else ' '.
int ask_topo_geom_type(int entity, char *flag);

// ---- Trace list -----------------------------------------------------------------------------
// Reads CONTINUITY_DUMP_LIST at the first call; later calls do nothing.
void start_debug_trace(void);
// 1 and tracing on when n is on the list, else 0 and tracing off.
int set_debug_trace(int n);
int is_debug_trace(void);
// Formats a trace text (at most 255 characters kept) to the output router, class 16.
void write_debug_trace(const char *format, ...);
// The two steps of the list reader: past blanks, tabs and newlines; a decimal number (the
// position after it in *end, the start when there is none).
const char *skip_trace_blanks(const char *text);
int parse_trace_number(const char *text, const char **end);
// Number of entries on the trace list and entry i (from 0); for inspection.
int ask_debug_trace_count(void);
int ask_debug_trace_entry(int i);
// Forgets the list so that the next start_debug_trace reads the environment again (tests).
void reset_debug_trace(void);

// ---- Debug part -----------------------------------------------------------------------------
int DP_set_debug_suffix(int suffix);
// Opens or creates the debug part and adds it to the application part's assembly; -1 when
// DEBUG_PART names nothing, else the CAD status.
int DP_open_part(void);
// Saves and closes the debug part and restores the application part; statuses OR-ed.
int DP_close_part(void);
int DP_restore_app_part(void);
// Removes the debug part's instances from the application part and closes it.
int DP_delete_part(void);
// The file name DP_open_part opens for a base name, width (below 1: none) and suffix into a
// buffer of size bytes; 0, or -1 when it does not fit.
int DP_part_file_name(const char *base, int width, int suffix, char *out, int size);
// Forgets the debug part state (name, suffix, open part) without closing anything (tests).
void DP_forget_debug_part(void);

// ---- Control nets ---------------------------------------------------------------------------
// CAD points of the poles (pole (r, c) at poles + (r row_step + c step) dim doubles) named
// "r,c" in colour 2, a group of them, lines along rows (colour 6) and between rows (colour 3).
int create_net(const double *poles, int dim, int step, int per_row, int row_step, int rows,
               int *group);
int create_control_polygon(const double *poles, int dim, int count, int *group);
// A line of colour between two points; a point of colour 5 at their midpoint when the CAD
// interface refuses the line as degenerate.
int create_net_line(const double a[3], const double b[3], int colour, int *object);
// Kernel vertices to part units: x, y, z divided by scale (times w when rational).
void unweight_poles(double *vertices, int dim, int rational, int count, double scale);
int control_wf_ki_surface_net(WFI_ENTITY *entity, const char *text);
int control_wf_ki_curve_polygon(WFI_ENTITY *entity, const char *text);
int control_wf_ki_net(WFI_ENTITY *entity, const char *text);
void control_ki_surface_net(WFI_ENTITY *entity, int surface, double scale, const char *text);
void control_ki_curve_polygon(WFI_ENTITY *entity, int curve, double scale, const char *text);
void control_ki_net(WFI_ENTITY *entity, int geometry, double scale, const char *text);

// ---- Tolerance-problem extraction -----------------------------------------------------------
// Labels a vertex, edge or face with the integer attribute "entity_label" (once).
void add_ent_label(int entity, int label);
// Records a correspondent of a labelled entity.
void add_corr_ent_label(int entity, int correspondent);
// Before a fix-up: reads the environment once, reads the input file, collects the labels.
int extract_pre_fixup(int body, WFI_ENTITY *reference);
// After a fix-up: writes the output file or makes CAD objects of the labelled entities.
int extract_post_fixup(int body);
// The entity of the reference entity's part whose trace id is id, else null.
WFI_ENTITY *find_ent_by_trace_id(int id, WFI_ENTITY *reference);
void add_faults(void);
// Closes the tolerance-problem files, forgets the environment and frees the label list, so
// that the next extract_pre_fixup starts afresh (tests).
void reset_tol_prob_state(void);

} // extern "C"
