// The reader's switch module: process-wide on/off switches of libzq that steer what the CAD part
// reader takes from a part and in which form. The "Solids", "Surfaces" and "Wireframe" switches
// are also where the STEP side keeps the modules selected for an import.
//
// Every query takes nothing and returns the switch (int32, 0 or 1, a chosen index for the few
// switches that take one); every setter takes and returns nothing. No locking (one thread).
#pragma once
#include <stdint.h>

extern "C" {

// Face scribing and seams.
int scribe_solid_faces(void);
void enable_solid_face_scribe(void);
void disable_solid_face_scribe(void);
int scribe_instead_of_seam_realize(void);
void enable_sheet_face_scribing(void);       // 1
void enable_sheet_face_seam_realizing(void); // 0
int scribe_before_facetization(void);
void enable_facetted_scribe(void);
void disable_facetted_scribe(void);
int ask_face_splitting(void);
void enable_face_splitting(void);
void disable_face_splitting(void);

// Faceted solids: produce_facetted_solid is true when the faceted value or the volume flag is
// above 0; produce_facetted_when_volume_fails gives the volume flag.
int produce_facetted_solid(void);
void enable_facetted_solids(void);
void disable_facetted_solids(void);
int produce_facetted_when_volume_fails(void);
void enable_facetted_when_volume_fails(void);
void disable_facetted_when_volume_fails(void);

// Solids.
int process_solids_to_brep(void);
void enable_solids_to_brep(void);
void disable_solids_to_brep(void);
int process_solids_to_collection_of_faces(void);
void enable_solids_to_collection_of_faces(void);
void disable_solids_to_collection_of_faces(void);
int process_solids_to_combo(void);
void enable_solid_combo(void);
void disable_solid_combo(void);
int process_solids_as_cc2(void);
void enable_solids_as_cc2(void);
void disable_solids_as_cc2(void);
int process_solids_as_cc4(void);
void enable_solids_as_cc4(void);
void disable_solids_as_cc4(void);
int process_solids_as_cc6(void);
void enable_solids_as_cc6(void);
void disable_solids_as_cc6(void);
// Clears the six solid switches (B-rep, collection of faces, combo, classes 2, 4, 6); 0.
int disable_solid_process(void);

// Surfaces and sheets; disable_surface also clears both surface classes.
int process_surface(void);
void enable_surface(void);
void disable_surface(void);
int process_surfaces_as_cc2(void);
void enable_surfaces_as_cc2(void);
void disable_surfaces_as_cc2(void);
int process_surfaces_as_cc4(void);
void enable_surfaces_as_cc4(void);
void disable_surfaces_as_cc4(void);
int process_sheets_on(void);
void enable_sheet_processing(void);
void disable_sheet_processing(void);
int process_sheets_to_brep(void);
void enable_sheets_to_brep(void);
void disable_sheets_to_brep(void);

// Faces, edges, drawing edges.
int faces_enabled(void);
void enableFaces(void);
void disableFaces(void);
int edges_enabled(void);
void enableEdges(void);
void disableEdges(void);
int drawing_edges_enabled(void);
void enableDrawingEdges(void);
void disableDrawingEdges(void);

// Records and forms.
int solid_info_required(void);
void enable_solid_info(void);
void disable_solid_info(void);
int process_ref_to_group(void);
void enable_ref_to_group(void);
void disable_ref_to_group(void);
// 1 while kernel B-splines are written in kernel form, 0 in CAD form.
int kv_bspline_in_kv_form(void);
void enable_kv_bspline_in_kv_form(void);
void enable_kv_bspline_in_zq_form(void);
int produce_trimmed_surface_solid(void);
void enable_trimmed_surface_solid(void);
void disable_trimmed_surface_solid(void);
int process_sel_ref_sets(void);
void enable_sel_ref_sets(void);
void disable_sel_ref_sets(void);
int process_in_ref_set(void);
void enable_in_ref_set(void);
void disable_in_ref_set(void);
int process_wireframe(void);
void enable_wireframe(void);
void disable_wireframe(void);
int force_tabcyl_to_bsurf(void);
void enable_forcing_of_tabcyls_to_bsurf(void);
void disable_forcing_of_tabcyls_to_bsurf(void);
int process_view_erasures(void);
void enable_view_erasures(void);
void disable_view_erasures(void);
int remove_redundant_topology(void);
void enable_removal_redundant_top(void);
void disable_removal_redundant_top(void);
int force_bsurface_approximation(void);
void enable_bsurface_approximation(void);
void disable_bsurface_approximation(void);
int convert_torus_to_revsurfs(void);
void enable_torus_to_revsurfs(void);
void disable_torus_to_revsurfs(void);
int process_solids_to_group(void);
void enable_group_solid(void);
void disable_group_solid(void);
int convert_spcurves_to_bcurves(void);
void enable_spcurves_to_bcurves(void);
void disable_spcurves_to_bcurves(void);

// The reader's defaults, set before a STEP file is read for import and before a CAD part is
// read for export.
void zqi_set_default_behavior(void);

// The face-split list of the face reader: {face, value} pairs of pointer size (the reader keeps
// piece records in them). init_face_split empties it, add_face_split adds a pair at the head,
// ask_face_split gives the value of the first pair of that face (0 when the list is empty or
// the face is not in it), so the pair added last wins.
void init_face_split(void);
int add_face_split(intptr_t face, intptr_t value);
intptr_t ask_face_split(intptr_t face);

// Option readers: set switches straight from menu options.
int read_scribe_facetted_solid_flag(void);
int read_facetted_solid_flag(void);
int read_sheets_flag(void);
int read_solid_mode(void);
int read_view_erasures_flag(void);
int read_removal_flag(void);
int read_force_bsurface_flag(void);
int read_periodic_surface_map(void);
int read_group_solid_flag(void);
int read_solid_mask(void);
int read_draw_edge_mask(void);
int read_edge_mask(void);

} // extern "C"
