// What the run driver calls beyond its own steps and the run frame: the import passes, the
// building of CAD parts, the CAD part reader and the export walk. They are referenced weakly, so the driver links whether or not the module that
// defines a routine is in the build: a routine that is not linked in reads as null, and the
// driver then says with message 31024 that the pair cannot go that far (the
// next pair runs). Defining the routine in its own module is all it takes to put it on the road.
#pragma once

#include "frame_actions.h"
#include "frame_cadif.h"
#include "frame_console.h"
#include "xlfui_menu.h"

namespace stepkit {
class Design;
}

#define RUN_WEAK __attribute__((weak))

extern "C" {

// ---- Run frame: the file-selection actions' reset of the output part names -------------------
int im8000(void) RUN_WEAK;

// ---- CAD object builder: input-module name and import options --------------------------------
void ZQO_set_XLF_INPUT_MOD(char *name) RUN_WEAK;
int GetAssemblyMap(void) RUN_WEAK;

// ---- Schema names, option masks and the pre-STEP-file mode -----------------------------------
int resolve_file_schema_name(stepkit::Design *design, char *name) RUN_WEAK;
void set_export_hooks(void) RUN_WEAK;
void set_pre_step_file_mode(void) RUN_WEAK;
void clear_pre_step_file_mode(void) RUN_WEAK;
int is_pre_step_file_mode(void) RUN_WEAK;
void set_import_modules(void) RUN_WEAK;
void set_export_options(void) RUN_WEAK;

// ---- Entity dispatch table and import passes -------------------------------------------------
int count_step_instances(void) RUN_WEAK;
int next_counted_entity_type(int *row, const char **name) RUN_WEAK;
void reset_entity_counts(void) RUN_WEAK;
void set_pass_assembly(void) RUN_WEAK;
void set_pass_geometry(void) RUN_WEAK;
int import_product_structure(char **output) RUN_WEAK;
void import_step_design(char **output) RUN_WEAK;
int import_pre_step_links(void) RUN_WEAK;
int import_pdm_graph(void) RUN_WEAK;
int map_all_step_instances(void) RUN_WEAK;
void free_instance_maps(void) RUN_WEAK;
int create_product_lists(void) RUN_WEAK;
int link_pre_step_shapes(void) RUN_WEAK;

// ---- Output steps ----------------------------------------------------------------------------
int build_cad_parts(char *output) RUN_WEAK;
int write_step_header(void) RUN_WEAK;
int run_export(const char *table_path) RUN_WEAK;
int prepare_export_parts(void) RUN_WEAK;
int export_product_structure(void) RUN_WEAK;
int write_step_file(const char *path, int direction) RUN_WEAK;
void reset_validation_units(void) RUN_WEAK;

// ---- CAD part reader -------------------------------------------------------------------------
void XLF_set_set_level(int level) RUN_WEAK;
void resetZQErrorCount(void) RUN_WEAK;
int im8300(const char *part_name, int flag) RUN_WEAK;
void process_promotions(void) RUN_WEAK;
void processing_root_part(void) RUN_WEAK;
int im1200(int flag, const char *part_name) RUN_WEAK;
int im1100(void) RUN_WEAK;
void processCurrentPartExHndlr(void) RUN_WEAK;
int get_prom_exist_status(void) RUN_WEAK;
void reset_prom_arrays(void) RUN_WEAK;

}  // extern "C"
