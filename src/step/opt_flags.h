// Option masks of the STEP side: the menu fields turned, before each STEP file read and each CAD
// part read, into the process-wide switches of the CAD side and into the flags that the mappers
// and exporters consult (product data wanted, AP214 edition, colour-and-layer extension).
#pragma once

extern "C" {

// ---- Set-up before a read ----------------------------------------------------------------------
// Import: the modules of MODULES_MASK (product data, wireframe, surfaces, solids).
void set_import_modules(void);
// Export: the reader's fixed settings, the modules, the output forms of solids and sheets, the
// AP214 edition and the splitting of periodic faces.
void set_export_options(void);
// Before the CAD parts of an import are built: fix-up tolerances and the import option readers.
void set_cad_fixup_options(void);
// The reader masks of an export by CAD object type and subtype (reached through
// apply_export_masks only).
void set_export_masks(void);
void apply_export_masks(void);

// ---- Flags ---------------------------------------------------------------------------------------
int is_product_data_enabled(void);
void set_product_data_flag(void);
void clear_product_data_flag(void);
int is_ap214_is(void);
void set_ap214_is(void);
void clear_ap214_is(void);
int is_ap214_dis(void);
void set_ap214_dis(void);
void clear_ap214_dis(void);
int is_ap214_cd(void);
void set_ap214_cd(void);
void clear_ap214_cd(void);
int is_colour_layer_extension(void);
void set_colour_layer_extension(void);
void clear_colour_layer_extension(void);
int is_drafting_export(void);
void set_drafting_export(void);
void clear_drafting_export(void);

// ---- Names ---------------------------------------------------------------------------------------
// An allocated output name made from name: allowed characters only, trimmed, ".stp" on export
// and ".prt" on import; "" (allocated) when no name is given.
char *make_output_file_name(const char *name);
// The directory of NEW_PART_NAME with its base name made a part-file name (allocated); -3.
int get_new_part_name(const char *ignored, char **name);

} // extern "C"
