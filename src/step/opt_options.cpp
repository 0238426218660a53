// Option masks: MODULES_MASK and the export choices turned into the CAD side's switches and the
// STEP side's flags before each read; the fix-up settings before the CAD parts of an import are
// built.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "im_actions.h"
#include "opt_flags.h"
#include "xlfui_menu.h"
#include "zqi_switches.h"
#include "zqo_options.h"

// The CAD part reader's masks by object type and subtype, when they are in the build.
extern "C" {
// Turns menu choices into process-wide switches and flags, and into the CAD reader's type masks.
// The module set-up functions first switch the modules off and then raise those selected, so a
// choice from an earlier read does not carry over. Order matters on export: set_export_options has
// to run before the masks are applied, because these depend on the wireframe switch and the
// drafting flag it sets. The last two functions make output and part names, handed back as
// allocated strings.
int zqi_mask_add(int type, int subtype) __attribute__((weak));
int zqi_mask_remove(int type, int subtype) __attribute__((weak));
}

namespace {

int product_data = 0;
// The three edition flags are independent variables, and their setters do not clear one another.
// set_export_options keeps them exclusive by clearing all three before it sets one.
int ap214_is = 0;
int ap214_dis = 0;
int ap214_cd = 0;
int colour_layer_extension = 0;
int drafting_export = 0;

// The selected texts of MODULES_MASK, each handed to take; nothing when the field is missing or
// nothing is selected.
template <typename F> void for_each_module(F take)
{
    char **list = nullptr;
    if (xlfui_getSelectField_list("MODULES_MASK", &list) != 0 || !list) return;
    for (char **p = list; *p; ++p) take(*p);
    // The list is given up here, after the last call of take, so take must not keep the pointers
    // it receives.
    ui0455(&list);
}

// The text of a choose field, null when it cannot be read.
const char *choice(const char *keyword)
{
    char *text = nullptr;
    if (xlfui_getChooseField_str(keyword, &text) != 0) return nullptr;
    return text;
}

// A weak function that is not linked in has a null address. The tests turn the call into a no-op
// then; calling without them would jump to null.
void mask(bool add, int type, int subtype)
{
    if (add) {
        if (zqi_mask_add) zqi_mask_add(type, subtype);
    } else if (zqi_mask_remove) {
        zqi_mask_remove(type, subtype);
    }
}

} // namespace

extern "C" {

void set_import_modules(void)
{
    // The loop below only switches things on, so all four must be off first. With a missing field
    // or an empty selection they simply stay off.
    clear_product_data_flag();
    disable_wireframe();
    disable_surface();
    disable_solids_to_brep();
    // Texts are compared exactly, and one that matches no module is ignored.
    for_each_module([](const char *module) {
        if (strcmp(module, "Product Data") == 0)
            set_product_data_flag();
        else if (strcmp(module, "Wireframe") == 0)
            enable_wireframe();
        else if (strcmp(module, "Surfaces") == 0)
            enable_surface();
        else if (strcmp(module, "Solids") == 0)
            enable_solids_to_brep();
    });
}

void set_export_options(void)
{
    disableFaces();
    enable_solid_info();
    enable_kv_bspline_in_zq_form();
    enable_ref_to_group();
    // This is only the starting value; the periodic surface choice at the end of the function may
    // switch it on again, so it must stay ahead of that test.
    disable_solid_face_scribe();
    enable_sheet_face_seam_realizing();
    clear_drafting_export();
    disable_view_erasures();
    clear_colour_layer_extension();
    disable_surface();
    disable_wireframe();
    clear_product_data_flag();

    for_each_module([](const char *module) {
        if (strcmp(module, "Solids") == 0)
            enable_solids_to_brep();
        else if (strcmp(module, "Surfaces") == 0)
            enable_surface();
        else if (strcmp(module, "Wireframe") == 0)
            enable_wireframe();
        else if (strcmp(module, "Product Data") == 0)
            set_product_data_flag();
    });

    // The switch tested here was set by the module loop, so this block has to follow it.
    if (process_solids_to_brep()) {
        const char *form = choice("SOL_OUTPUT_TYPE");
        // One of the three output forms is enabled and the other two are disabled in each branch.
        // An unreadable field or an unknown text ends in the last branch, cc6.
        if (form && strcmp(form, "as Geom. Bounded Surfaces") == 0) {
            enable_solids_as_cc2();
            disable_solids_as_cc4();
            disable_solids_as_cc6();
        } else if (form && strcmp(form, "as Top. Bounded Surfaces") == 0) {
            disable_solids_as_cc2();
            enable_solids_as_cc4();
            disable_solids_as_cc6();
        } else {
            disable_solids_as_cc2();
            disable_solids_as_cc4();
            enable_solids_as_cc6();
        }
    } else {
        disable_solid_process();
    }

    if (process_surface()) {
        enable_sheets_to_brep();
        enable_sheet_processing();
        // Sheets have two forms, and cc2 is the fallback for each text other than the one tested.
        if (xlfui_isChooseField_str("SURF_OUTPUT_TYPE", "as Top. Bounded Surfaces", nullptr)) {
            disable_surfaces_as_cc2();
            enable_surfaces_as_cc4();
        } else {
            enable_surfaces_as_cc2();
            disable_surfaces_as_cc4();
        }
    } else {
        disable_sheet_processing();
        disable_sheets_to_brep();
        disable_surface();
    }

    clear_ap214_is();
    clear_ap214_dis();
    clear_ap214_cd();
    // When the field cannot be read, all three flags stay clear. When it can, a text other than IS
    // or DIS selects the CD flag.
    if (const char *edition = choice("AP214_DIS_OR_CD1")) {
        if (strcmp(edition, "IS") == 0)
            set_ap214_is();
        else if (strcmp(edition, "DIS") == 0)
            set_ap214_dis();
        else
            set_ap214_cd();
    }

    if (xlfui_isChooseField_str("PERIODIC_SURFACE_MAP", "On", nullptr)) {
        enable_solid_face_scribe();
        enable_sheet_face_scribing();
    }
}

void set_cad_fixup_options(void)
{
    SetTopologyFixupTol(0.00001);
    SetGeometryFixupTol(0.00001);
    set_smooth_ang_tol(0.1);
    ReadUIBSurfaceSmoothFlag();
    read_smooth_knot_ins();
    read_reparam_bsplines();
    read_bspline_degen_fixup();
    ReadUISewingFlag();
    ReadUISurOfRevLimitFlag();
    ReadUISurOfExtLimitFlag();
    ReadUIBSurfaceMap();
    ReadUIAssemblyMap();
}

void set_export_masks(void)
{
    // These two subtypes are masked out whatever the menu says.
    mask(false, 10, 0);
    mask(false, 10, 1);
    // Type and subtype pairs that follow the wireframe switch as one group: either all are added
    // or all are removed.
    static const int wireframe[][2] = {
        {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {3, 101}, {5, 0}, {5, 1}, {5, 101}, {6, 2},  {6, 3},
        {6, 4}, {7, 0}, {7, 1}, {7, 2}, {8, 0}, {8, 1},   {8, 2}, {9, 0}, {9, 1},   {9, 101}};
    bool on = process_wireframe() != 0;
    for (const auto &pair : wireframe) mask(on, pair[0], pair[1]);
    // Outside a drafting export, subtypes 1 to 21 of type 25 and 1 to 18 of type 26 are removed.
    // In a drafting export their masks are left as they stand, not added.
    if (!is_drafting_export()) {
        for (int s = 1; s <= 21; ++s) mask(false, 25, s);
        for (int s = 1; s <= 18; ++s) mask(false, 26, s);
    }
}

void apply_export_masks(void) { set_export_masks(); }

int is_product_data_enabled(void) { return product_data; }
void set_product_data_flag(void) { product_data = 1; }
void clear_product_data_flag(void) { product_data = 0; }
int is_ap214_is(void) { return ap214_is; }
void set_ap214_is(void) { ap214_is = 1; }
void clear_ap214_is(void) { ap214_is = 0; }
int is_ap214_dis(void) { return ap214_dis; }
void set_ap214_dis(void) { ap214_dis = 1; }
void clear_ap214_dis(void) { ap214_dis = 0; }
int is_ap214_cd(void) { return ap214_cd; }
void set_ap214_cd(void) { ap214_cd = 1; }
void clear_ap214_cd(void) { ap214_cd = 0; }
int is_colour_layer_extension(void) { return colour_layer_extension; }
void set_colour_layer_extension(void) { colour_layer_extension = 1; }
void clear_colour_layer_extension(void) { colour_layer_extension = 0; }
int is_drafting_export(void) { return drafting_export; }
void set_drafting_export(void) { drafting_export = 1; }
void clear_drafting_export(void) { drafting_export = 0; }

char *make_output_file_name(const char *name)
{
    if (name) return om0240_step(name);
    // An allocated empty string lets the caller free the result in the same way as a converted
    // name.
    return strdup("");
}

// The return value is -3 on each path, so success shows only in *name: null when no name could be
// read, otherwise a string the caller must free.
int get_new_part_name(const char *, char **name)
{
    if (name) *name = nullptr;
    char *text = nullptr;
    if (xlfui_getStringField_str("NEW_PART_NAME", &text) != 0 || !text || !name) return -3;
    std::string full(text);
    // The extension goes first, then the rest is split. "parts\wheel.stp" becomes "parts\wheel",
    // with directory "parts\" and base "wheel".
    size_t dot = full.rfind('.');
    if (dot != std::string::npos) full.erase(dot);
    // Both kinds of slash are accepted. The separator stays with the directory, so joining the two
    // pieces needs none added.
    size_t sep = full.find_last_of("\\/");
    std::string directory = sep == std::string::npos ? "" : full.substr(0, sep + 1);
    std::string base = sep == std::string::npos ? full : full.substr(sep + 1);
    // Only the base name is converted, which leaves the directory's characters untouched. If the
    // conversion gives null, the result is the directory alone.
    char *converted = om9040(base.c_str());
    std::string result = directory + (converted ? converted : "");
    free(converted);
    *name = strdup(result.c_str());
    return -3;
}

} // extern "C"
