// File-selection and option actions of the input-module and output-module tables: the input
// files a filter finds, the output name of each chosen input and its renaming, the direction
// switch, the start section of exchange files, the date field, the layer-mask edits, and the
// test menus. Several actions behave by the translator's name: "iges", a name that begins with
// "step", or any other (the c4x translators).
#pragma once

#include "xlfui_menu.h"

extern "C" {

// STEP_GET_INPUT_FILES / IGES_GET_INPUT_FILES (import) and GET_INPUT_FILES (export): fill
// PROCESS_PART_LIST with the files the filter finds (all chosen), the input-file list and
// INDIVIDUAL_LIST; on every key.

// STEP_GET_INPUT_FILES and IGES_GET_INPUT_FILES (import).
int im0200(int key, void *value);
// GET_INPUT_FILES (export).
int im0240(int key, void *value);
// CREATE_OUTPUT_FILE_LIST and its IGES_ and STEP_ forms: the output part names and the first
// list of INDIVIDUAL_LIST from the chosen inputs; on every key.

// CREATE_OUTPUT_FILE_LIST.
int im0110(int key, void *value);
// IGES_CREATE_OUTPUT_FILE_LIST and STEP_CREATE_OUTPUT_FILE_LIST.
int im0210(int key, void *value);
// UPDATE_GLOBAL_LIST and its forms: the output part names back into the input-file list.

// UPDATE_GLOBAL_LIST.
int om9030(int key, void *value);
// The IGES_ and STEP_ forms of UPDATE_GLOBAL_LIST.
int om0230(int key, void *value);
// ADD_RENAME_TO_LIST (om9020) and IGES_ / STEP_ADD_RENAME_TO_LIST (om0220): NEW_PART_NAME made
// an output name in the slot (value: char **); -3.

// ADD_RENAME_TO_LIST.
int om9020(int key, void *value);
// IGES_ADD_RENAME_TO_LIST and STEP_ADD_RENAME_TO_LIST.
int om0220(int key, void *value);
// TRANSLATOR_DIRECTION: the import or the export sub-menus placed by the chosen direction.
int im0220(int key, void *value);
// Gives the menu the direction switch shaped its fields back (console shutdown, before the
// menu is freed).
void im_unshape_main_menu(ui_menu *menu);
// READ_START_SECTION, DISPLAY_START_SECTION, ENTER_START_SECTION.

// READ_START_SECTION.
int im0310(int key, void *value);
// DISPLAY_START_SECTION.
int im0300(int key, void *value);
// ENTER_START_SECTION.
int im0320(int key, void *value);
// GET_TODAY_DATE: on -28 the Date field becomes "YYYY MM DD hh mm ss".
int im0250(int key, void *value);
// Layer-mask edits: LAYER_ENABLE_PROCESSING, LAYER_DISABLE_PROCESSING and the IGESPOST_ forms.

// LAYER_ENABLE_PROCESSING.
int im0330(int key, void *value);
// LAYER_DISABLE_PROCESSING.
int im0332(int key, void *value);
int igespost_layer_enable(int key, void *value);
int igespost_layer_disable(int key, void *value);
// Log window mask from the chosen entries of MSG_MASK.
int im0260(int key, void *value);
// The largest layer number a layer text names (1000 or 99999 for an open range); 0 for none.
int GetHighestNum(const char *text);
// Clears the holder of the output part names; 0.
int im8000(void);
// Output names (new texts): a part file, a STEP translator's output, an IGES or c4x output.

// A part file's output name.
char *om9040(const char *name);
// A STEP translator's output name.
char *om0240_step(const char *name);
// An IGES or c4x output name.
char *om0240_iges(const char *name);
// Frees the input-file list (console shutdown).
void im_free_input_file_list(void);

// Test menus run through the dialogue with built-in fields.

// The conversion test menu (tolerance and conversion choice), run as a dialogue.
int cc0100(int key, void *value);
// The translation test menu (conversion table and dump file), run as a dialogue.
int cc0000(int key, void *value);
// The translation menu's callback: the holder's text and the conversion table, both ways.
int cc0001(int key, void *value);

} // extern "C"
