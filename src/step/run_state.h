// The run-level state that the run entry keeps and the per-pair translation reads: kept apart
// from the run entry's own header so that the pair code does not depend on the run entry.
#pragma once

extern "C" {

// 1 when the run works under the data manager.
int run_is_data_manager(void);
// The table file path composed from the translator home and the side names.
const char *get_table_file_path(void);
// The input module name handed to the CAD object builder.
const char *run_input_module_name(void);

} // extern "C"
