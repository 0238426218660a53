// The conversion loop: console menus, an immediate translation of every file pair, or a
// detached batch run; and the per-pair frame (fresh neutral store, time-stamped messages, the
// recovery point for store exhaustion, closing solid statistics).
#pragma once

extern "C" {

// The loop of run step 7; mode is the M= value (0 none, 1 batch, 2 on-line). 0, or the status
// of a failed CNV_MODE lookup.
int run_conversion_loop(int mode);
// Translates every pair of PROCESS_PART_LIST and INDIVIDUAL_LIST; the last pair's result.
int run_part_list(void);

// The pair's file names while it runs: a new copy of the input (0) or output (1) name; 1 on
// success, 0 otherwise.
int get_pair_file_name(int which, char **copy);
void set_pair_file_name(int which, const char *name);
void free_pair_file_names(void);

// How far the pair being translated has got: 0 before its input is open, 1 open, 2 after the
// passes, 3 after the output step.
int run_pair_phase(void);

} // extern "C"
