// STEP geometry mapping: AP203 points, placements, curves, surfaces and units to the neutral
// kernel-geometry records (wfi_records.h) on import, and AP203 instances from records on export.
//
// Import mappers share one signature: the STEP instance, the conic frame (twelve doubles the
// dispatcher passes unchanged to every mapper; the placement readers leave the frame of the conic
// being mapped there), and an out pointer to the record made. 0 is success; the record may then
// be none. Lengths are multiplied by the length factor of the unit state, angles are stored in
// radians.
//
// Export writers take a record and create AP203 instances in the current design; CAD-record
// exporters take the exporter arguments of the export walk.
#pragma once

#include <stdint.h>

#include "wfi.h"
#include "wfi_types.h"

namespace stepkit {
class Instance;
class Design;
} // namespace stepkit

typedef stepkit::Instance STEP_INST;

// The placement frame: x axis, y axis, z axis and origin, rows of three doubles.
typedef double AxisFrame[12];
// A placement read: x axis, y axis, z axis rows.
typedef double PlacementAxes[9];

extern "C" {

typedef int (*geo_mapper_fn)(STEP_INST *inst, double *frame, WFI_ENTITY **out);
typedef int (*geo_exporter_fn)(WFI_ENTITY *e, int form, intptr_t data, double *tform, int value,
                               STEP_INST **out);

// ---- Units and uncertainty ------------------------------------------------------------------
int map_representation_context(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_part_units(WFI_ENTITY **out, int length_code);
int map_length_and_angle_units(STEP_INST *unit, int *length_code, int *angle_code, double *factor);
int is_length_uncertainty(STEP_INST *measure);
double uncertainty_in_metres(STEP_INST *measure);
int get_length_unit_code(void);
int get_angle_unit_code(void);
double get_length_factor(void);
// Radians per plane angle unit of the file (1 for radians, pi / 180 for degrees).
double get_angle_factor(void);
int context_has_uncertainty(void);
double get_model_uncertainty(void);
STEP_INST *get_export_context(void);
// Back to the initial unit state; called when a new STEP file is read or written.
void reset_unit_state(void);
double get_export_uncertainty(WFI_ENTITY *record);
int export_units(WFI_ENTITY *units_record, int form, intptr_t data, double *tform, int value,
                 STEP_INST **out);

// ---- Placements, directions and points ------------------------------------------------------
int read_axis2_placement_3d(STEP_INST *placement, double *axes);
void read_axis2_placement_2d(STEP_INST *placement, double *axes);
int map_conic_position_3d(STEP_INST *placement, double *frame, WFI_ENTITY **slot);
int map_conic_position_2d(STEP_INST *placement, double *frame, WFI_ENTITY **slot);
int map_cartesian_point(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int make_conic_placement(WFI_ENTITY *placement_record, const double *frame, STEP_INST *target);
STEP_INST *make_axis2_placement_3d(const double *frame);
STEP_INST *copy_axis2_placement_3d_frame(const double *frame);
STEP_INST *make_axis2_placement_3d_from_arrays(const double *axes, const double *origin);
void read_axis2_placement_frame(STEP_INST *placement, double *frame);
STEP_INST *copy_axis2_placement_3d(STEP_INST *op);
int make_cartesian_point(WFI_ENTITY *point_record, STEP_INST **out);
int export_point(WFI_ENTITY *e, int form, intptr_t data, double *tform, int value, STEP_INST **out);

// ---- Lines, circles and conics --------------------------------------------------------------
int map_line(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_polyline(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_circle(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_ellipse(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_hyperbola(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_parabola(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int make_line_record_from_points(STEP_INST *p1, STEP_INST *p2, WFI_ENTITY **out);
// Curve writers: the curve and the record's name (none when unnamed).
int make_line(WFI_ENTITY *e, STEP_INST **curve, char **name);
int make_circle(WFI_ENTITY *e, STEP_INST **curve, char **name);
int make_ellipse(WFI_ENTITY *e, STEP_INST **curve, char **name);
int make_line_edge(WFI_ENTITY *e, STEP_INST **edge);
int make_circle_edge(WFI_ENTITY *e, STEP_INST **edge);
int make_ellipse_edge(WFI_ENTITY *e, STEP_INST **edge);
int export_line(WFI_ENTITY *e, int form, intptr_t data, double *tform, int value, STEP_INST **out);
int export_circle(WFI_ENTITY *e, int form, intptr_t data, double *tform, int value,
                  STEP_INST **out);
int export_conic(WFI_ENTITY *e, int form, intptr_t data, double *tform, int value, STEP_INST **out);
int exporter_pre_run_hook(void);

// ---- B-spline, trimmed and composite curves -------------------------------------------------
int map_b_spline_curve(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_trimmed_curve(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_composite_curve(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_trim_points(STEP_INST *edge_curve, WFI_ENTITY *record);
int make_b_spline_curve_with_knots(WFI_ENTITY *e, STEP_INST **curve, char **name);
int make_rational_b_spline_curve(WFI_ENTITY *e, STEP_INST **curve, char **name);
int make_b_spline_edge(WFI_ENTITY *e, STEP_INST **edge);
int make_rational_b_spline_edge(WFI_ENTITY *e, STEP_INST **edge);
int export_b_curve(WFI_ENTITY *e, int form, intptr_t data, double *tform, int value,
                   STEP_INST **out);

// ---- Elementary surfaces --------------------------------------------------------------------
int map_plane(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_cylindrical_surface(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_conical_surface(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_spherical_surface(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_toroidal_surface(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_degenerate_toroidal_surface(STEP_INST *inst, double *frame, WFI_ENTITY **out);
// Surface writers: the surface, its sense (descriptor 54) and the record's name.
int make_plane(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name);
int make_cylindrical_surface(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name);
int export_cone_surface(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name);
int make_spherical_surface(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name);
int make_toroidal_surface(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name);
int make_plane_face(WFI_ENTITY *e, STEP_INST **face);
int make_cylindrical_face(WFI_ENTITY *e, STEP_INST **face);
int export_oriented_cone(WFI_ENTITY *e, STEP_INST **face);
int make_spherical_face(WFI_ENTITY *e, STEP_INST **face);
int make_toroidal_face(WFI_ENTITY *e, STEP_INST **face);
int make_sphere_pole_point(WFI_ENTITY *e, STEP_INST **point);
int make_torus_pole_point(WFI_ENTITY *e, STEP_INST **point);

// ---- Swept, offset and B-spline surfaces ----------------------------------------------------
int map_surface_of_revolution(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_surface_of_linear_extrusion(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_offset_surface(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int map_b_spline_surface(STEP_INST *inst, double *frame, WFI_ENTITY **out);
int make_surface_of_revolution(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name);
int make_surface_of_linear_extrusion(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name);
int make_b_spline_surface_with_knots(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name);
int make_rational_b_spline_surface(WFI_ENTITY *e, STEP_INST **surface, int *sense, char **name);
int make_revolution_face(WFI_ENTITY *e, STEP_INST **face);
int make_extrusion_face(WFI_ENTITY *e, STEP_INST **face);
int make_b_spline_face(WFI_ENTITY *e, STEP_INST **face);
int make_rational_b_spline_face(WFI_ENTITY *e, STEP_INST **face);
int export_b_surface(WFI_ENTITY *e, int form, intptr_t data, double *tform, int value,
                     STEP_INST **out);

} // extern "C"
