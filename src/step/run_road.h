// What the run driver calls beyond its own steps and the run frame: the modules of the road that
// are in the build come through their own headers; the stages still missing (import passes 0
// and 1, the building of CAD parts, the CAD part reader, the export walk and the writer) are
// referenced weakly, so the driver links without them: a routine that is not linked in reads as
// null, and the driver then says with message 31024 that the pair cannot go that far (the next
// pair runs). Defining the routine in its own module is all it takes to put it on the road.
#pragma once

#include <stdint.h>

#include "frame_actions.h"
#include "frame_cadif.h"
#include "frame_console.h"
#include "dispatch.h"
#include "opt_flags.h"
#include "pl_links.h"
#include "ps_structure.h"
#include "xlfui_menu.h"
#include "zqo_options.h"

namespace stepkit {
class Design;
}

#define RUN_WEAK __attribute__((weak))

extern "C" {

// ---- Schema names, option masks and the pre-STEP-file mode -----------------------------------
int resolve_file_schema_name(stepkit::Design *design, char *name) RUN_WEAK;
void set_export_hooks(void) RUN_WEAK;
void set_pre_step_file_mode(void) RUN_WEAK;
void clear_pre_step_file_mode(void) RUN_WEAK;
int is_pre_step_file_mode(void) RUN_WEAK;

// ---- Entity dispatch table and import passes -------------------------------------------------
int import_product_structure(char **output) RUN_WEAK;
void import_step_design(char **output) RUN_WEAK;
int import_pre_step_links(void) RUN_WEAK;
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
// Sets the reader's set level (1 while the root part is read); returns the value.
intptr_t XLF_set_set_level(intptr_t level) RUN_WEAK;
void resetZQErrorCount(void) RUN_WEAK;
// Opens the CAD part to export with its assembly: 0 loaded, -49 not.
int im8300(const char *part_name, int flag) RUN_WEAK;
void process_promotions(void) RUN_WEAK;
void processing_root_part(void) RUN_WEAK;
// Reads the root part's objects into neutral part 1 under the reader masks.
int im1200(int flag, const char *part_name) RUN_WEAK;
// Reads the component parts and promoted solids after the root part; 0.
int im1100(void) RUN_WEAK;
void processCurrentPartExHndlr(void) RUN_WEAK;
int get_prom_exist_status(void) RUN_WEAK;
void reset_prom_arrays(void) RUN_WEAK;

} // extern "C"
