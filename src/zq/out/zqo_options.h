// Import options of the CAD object builder: process-wide switches and tolerances that steer how
// neutral geometry becomes CAD and kernel geometry (fix-up tolerances, B-spline smoothing,
// reparameterisation and repair, special-surface and assembly mapping, automatic sewing, loop
// snapping, spline break-up), with a setter, a getter and mostly a reader of a main-menu option
// each; and the input-module text handed over by the run driver.
//
// Readers of "Off"/"On" choose fields compare the choice text exactly; a field that is missing
// or of another kind leaves the switch as it was and gives the field-access status (1 another
// kind, 2 no such field). One thread, no locking.
#pragma once

extern "C" {

void zqo_set_default_behavior(void);
void zqo_set_product_behavior(void);

// Smoothing angle tolerance (radians).
void set_smooth_ang_tol(double tol);
double ask_smooth_ang_tol(void);
void disable_smooth_ang_tol(void);
// BSPLINE_SMOOTH_ANG_TOL in degrees, else derived from the geometry fix-up tolerance.
int read_smooth_ang_tol(void);
// 0.1 below a distance of 0.001, else 20 degrees in radians.
double ang_tol_from_dist(double distance);

// Fix-up tolerances; the readers take inches (TRIM_SURF_TOL, FIXUP_TOL).
void SetTopologyFixupTol(double tol);
double GetTopologyFixupTol(void);
int ReadUITopologyFixupTol(void);
// Stores the tolerance, then reads the smoothing angle tolerance again.
void SetGeometryFixupTol(double tol);
double GetGeometryFixupTol(void);
int ReadUIGeometryFixupTol(void);

// B-spline handling.
void enable_bspline_degen_fixup(void);
void disable_bspline_degen_fixup(void);
int ask_bspline_degen_fixup(void);
int read_bspline_degen_fixup(void); // BSPLINE_IMPORT_DEGEN_FIXUP: on unless "Off"
void enable_smooth_knot_ins(void);
void disable_smooth_knot_ins(void);
int ask_smooth_knot_ins(void);
int read_smooth_knot_ins(void); // BSPLINE_SMOOTH_KNOT_INSERTION: off unless "On"
void enable_reparam_bsplines(void);
void disable_reparam_bsplines(void);
int ask_reparam_bsplines(void);
int read_reparam_bsplines(void); // BSPLINE_IMPORT_REPARAMETERIZATION: off unless "On"
void enable_simplify_geometry(void);
void disable_simplify_geometry(void);
int ask_simplify_geometry(void);
int read_simplify_geometry(void); // no option: off

// Surface and assembly maps, smoothing, sewing.
void SetBSurfaceMap(int value);
int GetBSurfaceMap(void);
int ReadUIBSurfaceMap(void); // BSURFACE_MAP
void SetRuledSurfaceMap(int value);
int GetRuledSurfaceMap(void);
int ReadUIRuledSurfaceMap(void); // RULED_SURFACE_MAP: "B-Surface" 1, "Cylinder" 2
void SetBSurfaceSmoothFlag(int value);
int GetBSurfaceSmoothFlag(void);
int ReadUIBSurfaceSmoothFlag(void); // SMOOTH_BSURFS
void SetAssemblyMap(int value);
int GetAssemblyMap(void);
int ReadUIAssemblyMap(void); // ASSEMBLY_MAP
void SetSurOfRevLimitFlag(int value);
int GetSurOfRevLimitFlag(void);
int ReadUISurOfRevLimitFlag(void); // SURFOFREV_MAP
void SetSurOfExtLimitFlag(int value);
int GetSurOfExtLimitFlag(void);
int ReadUISurOfExtLimitFlag(void); // SURFOFEXT_MAP
void SetSewingFlag(int value);     // any non-zero value stores 1
int GetSewingFlag(void);
int ReadUISewingFlag(void); // AUTOMATIC_SURF_SEW

// Trimmed sheets: snapping of curve ends in loops, break-up of splines at faults. The readers
// take the first choice of their field as on; they give the switch.
void enable_snap_ends(void);
void disable_snap_ends(void);
int snap_curve_ends_in_loop(void);
int read_snap_ends_flag(void); // SNAP_ENDS_FOR_LOOP
void enable_spline_breakup(void);
void disable_spline_breakup(void);
int break_spline_at_faults(void);
int read_spline_breakup(void); // SPLINE_BREAK_UP

// Options read where they are used, not stored.
int one_face_switch(void);     // SINGLE_FACES: 1 for its first choice
int smoothing_on_switch(void); // SMOOTHING_ON: its choice, 1 without the field

// The input-module text (owned by the run driver).
void ZQO_set_XLF_INPUT_MOD(char *name);
char *ZQO_get_XLF_INPUT_MOD(void);

} // extern "C"
