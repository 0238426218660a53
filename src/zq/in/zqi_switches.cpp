// The reader's switch module (see zqi_switches.h): one int32 per switch, its query and the
// routines that set it on and off, the reader's defaults, the face-split list and the readers
// that take a switch straight from a menu option.
#include "zqi_switches.h"

#include <stdlib.h>
#include <string.h>

#include "xlfui_menu.h"

namespace {

// Values at load.
int32_t sw_scribe_solid_faces = 0;
int32_t sw_scribe_instead_of_seam = 0;
int32_t sw_scribe_before_facetization = 0;
int32_t sw_face_splitting = 0;
// Holds more than on and off: enable_facetted_solids writes 1, while read_facetted_solid_flag
// stores a menu index as it comes. Test it with > 0, as produce_facetted_solid does, not with ==
// 1.
int32_t sw_facetted_value = 0;
int32_t sw_volume_flag = 0;
// This and the next five are separate flags, not one mode value: an enable routine sets its own
// flag and leaves the other five alone. disable_solid_process clears the six together.
int32_t sw_solids_to_brep = 0;
int32_t sw_solids_to_faces = 0;
int32_t sw_solids_to_combo = 0;
int32_t sw_solids_cc2 = 0;
int32_t sw_solids_cc4 = 0;
int32_t sw_solids_cc6 = 0;
int32_t sw_surface = 0;
int32_t sw_surfaces_cc2 = 0;
int32_t sw_surfaces_cc4 = 0;
// Off at load but on after zqi_set_default_behavior, so what a query gives depends on whether the
// defaults have been set yet.
int32_t sw_sheets_on = 0;
int32_t sw_sheets_to_brep = 0;
int32_t sw_faces = 1;
// The opposite case to sw_sheets_on: on at load, switched off by zqi_set_default_behavior.
int32_t sw_edges = 1;
int32_t sw_drawing_edges = 0;
int32_t sw_solid_info = 0;
int32_t sw_ref_to_group = 0;
int32_t sw_bspline_cad_form = 0; // 0: kernel B-splines in kernel form
int32_t sw_trimmed_surface_solid = 0;
int32_t sw_sel_ref_sets = 0;
int32_t sw_in_ref_set = 0;
int32_t sw_wireframe = 0;
int32_t sw_tabcyl_to_bsurf = 0;
int32_t sw_view_erasures = 1;
int32_t sw_remove_redundant = 0;
int32_t sw_bsurface_approx = 0;
int32_t sw_torus_to_revsurfs = 0;
int32_t sw_solids_to_group = 0;
int32_t sw_spcurves_to_bcurves = 1;

// Pointer-sized: the face reader keeps pairs of piece records in it.
struct face_split {
    // Both values are plain integers to the list. init_face_split frees the nodes only, so records
    // whose addresses are kept here stay with whoever made them.
    intptr_t face;
    intptr_t value;
    face_split *next;
};
// Head of the list, null when empty. Pairs stay until init_face_split is called; neither the
// defaults nor the option readers touch them.
face_split *face_splits = nullptr;

} // namespace

// A switch with its query and its on and off routines.
#define ZQI_SWITCH(var, query, on, off)                                                            \
    extern "C" int query(void) { return var; }                                                     \
    extern "C" void on(void) { var = 1; }                                                          \
    extern "C" void off(void) { var = 0; }

// The order of the last two arguments decides which routine writes 1 and which writes 0, and a
// swapped pair would still compile. Names don't always show the side: for
// sw_scribe_instead_of_seam both routines begin with "enable", yet
// enable_sheet_face_seam_realizing is the one that writes 0.
ZQI_SWITCH(sw_scribe_solid_faces, scribe_solid_faces, enable_solid_face_scribe,
           disable_solid_face_scribe)
ZQI_SWITCH(sw_scribe_instead_of_seam, scribe_instead_of_seam_realize, enable_sheet_face_scribing,
           enable_sheet_face_seam_realizing)
ZQI_SWITCH(sw_scribe_before_facetization, scribe_before_facetization, enable_facetted_scribe,
           disable_facetted_scribe)
ZQI_SWITCH(sw_face_splitting, ask_face_splitting, enable_face_splitting, disable_face_splitting)
ZQI_SWITCH(sw_volume_flag, produce_facetted_when_volume_fails, enable_facetted_when_volume_fails,
           disable_facetted_when_volume_fails)
ZQI_SWITCH(sw_solids_to_brep, process_solids_to_brep, enable_solids_to_brep, disable_solids_to_brep)
ZQI_SWITCH(sw_solids_to_faces, process_solids_to_collection_of_faces,
           enable_solids_to_collection_of_faces, disable_solids_to_collection_of_faces)
ZQI_SWITCH(sw_solids_to_combo, process_solids_to_combo, enable_solid_combo, disable_solid_combo)
ZQI_SWITCH(sw_solids_cc2, process_solids_as_cc2, enable_solids_as_cc2, disable_solids_as_cc2)
ZQI_SWITCH(sw_solids_cc4, process_solids_as_cc4, enable_solids_as_cc4, disable_solids_as_cc4)
ZQI_SWITCH(sw_solids_cc6, process_solids_as_cc6, enable_solids_as_cc6, disable_solids_as_cc6)
ZQI_SWITCH(sw_surfaces_cc2, process_surfaces_as_cc2, enable_surfaces_as_cc2,
           disable_surfaces_as_cc2)
ZQI_SWITCH(sw_surfaces_cc4, process_surfaces_as_cc4, enable_surfaces_as_cc4,
           disable_surfaces_as_cc4)
ZQI_SWITCH(sw_sheets_on, process_sheets_on, enable_sheet_processing, disable_sheet_processing)
ZQI_SWITCH(sw_sheets_to_brep, process_sheets_to_brep, enable_sheets_to_brep, disable_sheets_to_brep)
ZQI_SWITCH(sw_faces, faces_enabled, enableFaces, disableFaces)
ZQI_SWITCH(sw_edges, edges_enabled, enableEdges, disableEdges)
ZQI_SWITCH(sw_drawing_edges, drawing_edges_enabled, enableDrawingEdges, disableDrawingEdges)
ZQI_SWITCH(sw_solid_info, solid_info_required, enable_solid_info, disable_solid_info)
ZQI_SWITCH(sw_ref_to_group, process_ref_to_group, enable_ref_to_group, disable_ref_to_group)
ZQI_SWITCH(sw_trimmed_surface_solid, produce_trimmed_surface_solid, enable_trimmed_surface_solid,
           disable_trimmed_surface_solid)
ZQI_SWITCH(sw_sel_ref_sets, process_sel_ref_sets, enable_sel_ref_sets, disable_sel_ref_sets)
ZQI_SWITCH(sw_in_ref_set, process_in_ref_set, enable_in_ref_set, disable_in_ref_set)
ZQI_SWITCH(sw_wireframe, process_wireframe, enable_wireframe, disable_wireframe)
ZQI_SWITCH(sw_tabcyl_to_bsurf, force_tabcyl_to_bsurf, enable_forcing_of_tabcyls_to_bsurf,
           disable_forcing_of_tabcyls_to_bsurf)
ZQI_SWITCH(sw_view_erasures, process_view_erasures, enable_view_erasures, disable_view_erasures)
ZQI_SWITCH(sw_remove_redundant, remove_redundant_topology, enable_removal_redundant_top,
           disable_removal_redundant_top)
ZQI_SWITCH(sw_bsurface_approx, force_bsurface_approximation, enable_bsurface_approximation,
           disable_bsurface_approximation)
ZQI_SWITCH(sw_torus_to_revsurfs, convert_torus_to_revsurfs, enable_torus_to_revsurfs,
           disable_torus_to_revsurfs)
ZQI_SWITCH(sw_solids_to_group, process_solids_to_group, enable_group_solid, disable_group_solid)
ZQI_SWITCH(sw_spcurves_to_bcurves, convert_spcurves_to_bcurves, enable_spcurves_to_bcurves,
           disable_spcurves_to_bcurves)

#undef ZQI_SWITCH

// Faceted solids: the faceted value is 0 or 1 here, or a chosen index from the option reader.
extern "C" int produce_facetted_solid(void) { return sw_facetted_value > 0 || sw_volume_flag > 0; }
// Replaces a chosen index too: a value of 2 from the option reader becomes 1.
extern "C" void enable_facetted_solids(void) { sw_facetted_value = 1; }
// Leaves sw_volume_flag as it is, so produce_facetted_solid still gives 1 afterwards when that
// flag is set.
extern "C" void disable_facetted_solids(void) { sw_facetted_value = 0; }

// The Surfaces module; switching it off also clears both surface output classes.
extern "C" int process_surface(void) { return sw_surface; }
// Does not bring back the two output classes that disable_surface cleared; they need their own
// enable calls after this one.
extern "C" void enable_surface(void) { sw_surface = 1; }
extern "C" void disable_surface(void)
{
    sw_surface = 0;
    sw_surfaces_cc2 = 0;
    sw_surfaces_cc4 = 0;
}

// B-spline form: the query is 1 while the CAD-form flag is clear.
extern "C" int kv_bspline_in_kv_form(void) { return sw_bspline_cad_form == 0; }
extern "C" void enable_kv_bspline_in_kv_form(void) { sw_bspline_cad_form = 0; }
extern "C" void enable_kv_bspline_in_zq_form(void) { sw_bspline_cad_form = 1; }

// Limited to the six output switches: grouping (sw_solids_to_group), trimmed-surface output and
// the faceted pair keep their values. The result is a constant 0 and carries no status.
extern "C" int disable_solid_process(void)
{
    sw_solids_to_brep = sw_solids_to_faces = sw_solids_to_combo = 0;
    sw_solids_cc2 = sw_solids_cc4 = sw_solids_cc6 = 0;
    return 0;
}

// Call this before the option readers, since it overwrites what they set. Each call below writes a
// different switch, so their order is free. Switches not named here keep their earlier values,
// among them the volume flag, the combo and class switches, the Surfaces and Wireframe modules and
// the reference-set switches.
extern "C" void zqi_set_default_behavior(void)
{
    disable_facetted_solids();
    disable_facetted_scribe();
    enable_sheet_processing();
    disable_removal_redundant_top();
    disable_solids_to_brep();
    disable_solids_to_collection_of_faces();
    enableFaces();
    disableEdges();
    disableDrawingEdges();
    disable_bsurface_approximation();
    disable_torus_to_revsurfs();
    enable_spcurves_to_bcurves();
    disable_trimmed_surface_solid();
    enable_kv_bspline_in_kv_form();
    disable_solid_face_scribe();
    // Despite its name this clears a switch: sw_scribe_instead_of_seam becomes 0.
    enable_sheet_face_seam_realizing();
    disable_group_solid();
    disable_ref_to_group();
    enable_view_erasures();
    disable_forcing_of_tabcyls_to_bsurf();
}

// ---- Face-split list --------------------------------------------------------------------------

extern "C" void init_face_split(void)
{
    while (face_splits) {
        // The link must be read before the node is freed. The loop ends with a null head, so a
        // second call does nothing and new pairs can be added at once.
        face_split *next = face_splits->next;
        free(face_splits);
        face_splits = next;
    }
}

// 0 when added at the head, -1 when no memory is left (the list is unchanged).
extern "C" int add_face_split(intptr_t face, intptr_t value)
{
    face_split *p = (face_split *)malloc(sizeof *p);
    if (!p) return -1;
    p->face = face;
    p->value = value;
    // There is no search for an earlier pair of the same face. After adding {F, 1} and then {F,
    // 2}, both nodes exist and ask_face_split(F) gives 2; the older one is merely hidden until the
    // list is emptied.
    p->next = face_splits;
    face_splits = p;
    return 0;
}

extern "C" intptr_t ask_face_split(intptr_t face)
{
    for (face_split *p = face_splits; p; p = p->next)
        if (p->face == face) return p->value;
    // A pair stored with value 0 gives the same answer as a missing face, so callers can't tell
    // the two apart.
    return 0;
}

// ---- Option readers ---------------------------------------------------------------------------

// The chosen index of a choose option, or fallback when the option cannot be read.
static int chosen_index(const char *keyword, int fallback)
{
    int index = fallback;
    // The call's result is not looked at; the fallback survives because index already holds it, as
    // long as a failed call leaves index alone.
    call_ui_get_menu_field_choose(keyword, &index);
    return index;
}

extern "C" int read_scribe_facetted_solid_flag(void)
{
    // The current value is its own fallback, so an unreadable option changes nothing.
    sw_scribe_before_facetization =
        chosen_index("SCRIBE_FACETTED_SOLID", sw_scribe_before_facetization);
    return 0;
}

extern "C" int read_facetted_solid_flag(void)
{
    int index = chosen_index("PRODUCE_FACETTED_SOLID", sw_facetted_value);
    sw_facetted_value = index;
    // Index 2 gives both effects: the stored 2 already makes produce_facetted_solid true, and the
    // flag makes produce_facetted_when_volume_fails true as well.
    if (index == 2) sw_volume_flag = 1;
    return index;
}

extern "C" int read_sheets_flag(void)
{
    int index = chosen_index("PROCESS_ZQ_SHEETS", 1);
    // The first choice, index 0, means on. The fallback of 1 therefore switches sheets off when
    // the option can't be read, and a returned 0 tells the caller that sheets are on.
    sw_sheets_on = index == 0;
    return index;
}

extern "C" int read_solid_mode(void)
{
    int index = 0;
    // Unlike chosen_index this checks the result, so an index written by a failed call is dropped
    // and the default case runs.
    if (xlfui_getChooseField_num("SOLID_MODE", &index) != 0) index = 0;
    switch (index) {
        case 1: enable_solids_to_brep(); break;
        case 2: enable_solids_to_collection_of_faces(); break;
        case 3: enable_solid_combo(); break;
        // Reached by index 0, by a failed enquiry and by an index outside 1 to 3. It also clears
        // classes 2, 4 and 6, which no case here sets.
        default: disable_solid_process(); break;
    }
    return 0;
}

extern "C" int read_view_erasures_flag(void)
{
    // The index is stored unchanged, so process_view_erasures returns that index rather than a
    // forced 0 or 1.
    sw_view_erasures = chosen_index("VERASE", sw_view_erasures);
    return 0;
}

extern "C" int read_removal_flag(void)
{
    disable_removal_redundant_top();
    return 0;
}

extern "C" int read_force_bsurface_flag(void)
{
    sw_bsurface_approx = chosen_index("FORCE_B-SURFACES", sw_bsurface_approx);
    return 0;
}

// Choose-text readers: the enquiry's failure code, else the comparison with the text that
// switches on (0 when equal, 1 when not).
static int chosen_text_is(const char *keyword, const char *on_text, int *equal)
{
    int rc = 0;
    *equal = xlfui_isChooseField_str(keyword, on_text, &rc);
    // The sense is the reverse of member_selected: here 0 reports a match, there a match gives the
    // non-zero flag.
    return rc != 0 ? rc : !*equal;
}

extern "C" int read_periodic_surface_map(void)
{
    int on = 0;
    int rc = chosen_text_is("PERIODIC_SURFACE_MAP", "On", &on);
    // Another text leaves both switches as they were; zqi_set_default_behavior is what puts them
    // back to 0.
    if (on) {
        enable_solid_face_scribe();
        enable_sheet_face_scribing();
    }
    return rc;
}

extern "C" int read_group_solid_flag(void)
{
    int on = 0;
    int rc = chosen_text_is("GROUP_SOLID", "Grouped Geometry", &on);
    if (on) enable_group_solid();
    return rc;
}

// Member readers: the enquiry's failure code, else the member flag. A failed enquiry counts
// as "not selected".
static int member_selected(const char *keyword, const char *member, int *selected)
{
    int chosen = 0;
    int rc = xlfui_IsMemberSelected(keyword, member, &chosen);
    *selected = rc == 0 && chosen;
    // rc comes first, so a caller that needs only the yes or no should use *selected, which is 0
    // after a failure.
    return rc != 0 ? rc : chosen;
}

extern "C" int read_solid_mask(void)
{
    int on = 0;
    member_selected("ZQI_SOLID_MASK", "Solid Bodies", &on);
    // Both branches write the switch, so a failed enquiry turns faces off even though they are on
    // by default.
    if (on)
        enableFaces();
    else
        disableFaces();
    // Reusing the variable is fine because member_selected assigns it on every path; the answer
    // for solids can't carry over.
    int rc = member_selected("ZQI_SOLID_MASK", "Sheet Bodies", &on);
    if (on)
        enable_sheet_processing();
    else
        disable_sheet_processing();
    return rc;
}

extern "C" int read_draw_edge_mask(void)
{
    int on = 0;
    // Shares its option with read_edge_mask but asks for another member and sets another switch,
    // so the two readers can run in either order.
    int rc = member_selected("ZQI_CURVE_MASK", "Solid Edges on drawings", &on);
    if (on)
        enableDrawingEdges();
    else
        disableDrawingEdges();
    return rc;
}

extern "C" int read_edge_mask(void)
{
    int on = 0;
    int rc = member_selected("ZQI_CURVE_MASK", "All Solid Edges", &on);
    // Edges are off after the defaults, so this member has to be selected, or enableEdges called,
    // for them to be on.
    if (on)
        enableEdges();
    else
        disableEdges();
    return rc;
}
