// File-selection actions of the input and output modules that the menu file names: the input
// files found by the file filter, the output name of each chosen input and the direction switch.
#pragma once

extern "C" {

// STEP_GET_INPUT_FILES (import) and GET_INPUT_FILES (export): fill PROCESS_PART_LIST with the
// files the filter finds (all chosen), the input-file list and INDIVIDUAL_LIST; on every key.
int im0200(int key, void *value);
int im0240(int key, void *value);
// CREATE_OUTPUT_FILE_LIST and STEP_CREATE_OUTPUT_FILE_LIST: the output part names and the first
// list of INDIVIDUAL_LIST from the chosen inputs.
int im0110(int key, void *value);
int im0210(int key, void *value);
// UPDATE_GLOBAL_LIST and STEP_UPDATE_GLOBAL_LIST: the output part names back into the
// input-file list.
int om9030(int key, void *value);
int om0230(int key, void *value);
// TRANSLATOR_DIRECTION: the import or the export sub-menus placed by the chosen direction.
int im0220(int key, void *value);
// Clears the holder of the output part names; 0.
int im8000(void);
// Output names (new texts): a part file name, and the name of a STEP translator's output.
char *om9040(const char *name);
char *om0240_step(const char *name);
// Frees the input-file list (console shutdown).
void im_free_input_file_list(void);

}  // extern "C"
