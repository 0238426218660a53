// What the geometry mappers and writers share: the links to the entity dispatch (instance map,
// mapping of sub-instances, naming, the part being filled), the option fields they read, the
// diagnostics about one STEP instance, and the common steps of making a record.
#pragma once

#include <stdint.h>

#include <initializer_list>

#include "geo.h"
#include "stepkit/design.h"
#include "stepkit/instance.h"

// Diagnostic message codes.
enum {
    GEO_MSG_NO_RECORD = 142, // %d: a sub-instance left without a record
    GEO_MSG_PROBLEM = 145,   // %d: opens the lines about one instance
    GEO_MSG_TEXT = 37133,    // %s: one line
};

// ---- Links to the dispatch -----------------------------------------------------------------
// The record the current part's instance map holds for the instance: 1 and the record, or 0.
int geo_lookup(STEP_INST *inst, WFI_ENTITY **out);
// Dispatches the instance now; the record made, or none.
int geo_map(STEP_INST *inst, WFI_ENTITY **out);
// Names the record from the instance's name (descriptor 30).
void geo_name(STEP_INST *inst, WFI_ENTITY *e);
// The neutral part being filled.
int geo_current_part(void);

// When on, the links above keep their own instance map and call the pass-1 mappers of the
// dispatch rows directly (no module filter, no pass), with `part` as the part being filled: for
// mapping single instances outside the import passes.
void geo_links_use_own(bool on, int part);
// Forgets the own instance map.
void geo_links_reset(void);

// ---- Options --------------------------------------------------------------------------------
// Angles are exported in degrees (ANG_UNITS "Degrees").
bool geo_export_degrees(void);

// ---- Diagnostics ----------------------------------------------------------------------------
// Message 145 with the id, one 37133 line per text and the closing empty line.
void geo_problem(uint32_t id, std::initializer_list<const char *> lines);
void geo_no_record(uint32_t id);

// ---- Common steps of the mappers ------------------------------------------------------------
// Creates an entity of the type with its zeroed main record (descriptor = type). On failure the
// entity is unlinked and the status returned, *e and *main none.
int geo_new_record(int type, WFI_ENTITY **e, void **main);
// Adds n zeroed elements of descriptor id and gives the first one.
int geo_add(WFI_ENTITY *e, int id, int n, void **first);
// Moves the record into the part being filled and marks the instance visited.
int geo_finish(STEP_INST *inst, WFI_ENTITY *e);
// A sub-instance that another record may already stand for: its record is marked used by
// others, or, when none, the sub-instance is marked visited. Gives the record (or none).
WFI_ENTITY *geo_use_sub(STEP_INST *sub);
// The record of a sub-instance: looked up, else mapped now; marked used by others when found.
WFI_ENTITY *geo_record_of(STEP_INST *sub);
// The coordinates of a cartesian_point times the length factor (absent ones 0); false when the
// point or its coordinate list is missing.
bool geo_point(STEP_INST *p, double *xyz);
// The direction ratios of a direction as stored (absent ones 0); false when missing.
bool geo_ratios(STEP_INST *d, double *xyz);
// An array of n doubles from the store's pool, zeroed.
double *geo_doubles(int n);
// The record's name (descriptor 30), or none.
char *geo_record_name(WFI_ENTITY *e);
// The record's sense (descriptor 54): `dflt` when it has none.
int geo_record_sense(WFI_ENTITY *e, int dflt);

// ---- Common steps of the writers ------------------------------------------------------------
stepkit::Design *geo_design(void);
STEP_INST *geo_new_point(const double *xyz);
STEP_INST *geo_new_direction(const double *xyz);
// An axis2_placement_3d from origin, axis and reference direction, values as they stand.
STEP_INST *geo_new_placement(const double *origin, const double *axis, const double *ref);
// A trimmed_curve over the basis with two parameter trims, sense TRUE, master parameter.
STEP_INST *geo_new_parameter_trim(STEP_INST *basis, const char *name, double s, double e);
// An edge_curve named `name` over the curve (vertices and sense left to the body exporter).
STEP_INST *geo_new_edge(STEP_INST *curve, const char *name);
// An advanced_face named `name` on the surface with the sense.
STEP_INST *geo_new_face(STEP_INST *surface, const char *name, int sense);

// A writer's curve or surface, and the edge_curve or advanced_face made around it with the
// record's name (and sense).
typedef int (*geo_curve_writer)(WFI_ENTITY *e, STEP_INST **curve, char **name);
typedef int (*geo_surface_writer)(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name);
int geo_edge_of(geo_curve_writer writer, WFI_ENTITY *e, STEP_INST **edge);
int geo_face_of(geo_surface_writer writer, WFI_ENTITY *e, STEP_INST **face);

// ---- Knot vectors --------------------------------------------------------------------------
// Distinct knots and multiplicities of an expanded knot vector (exact comparison), appended to
// the two aggregates.
void geo_put_knots(STEP_INST *inst, const char *mult_attr, const char *knots_attr,
                   const double *knots, int count);
