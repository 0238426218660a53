// Helpers shared by the file-selection and option actions.
#pragma once
#include <string>
#include <vector>

#include "xlfui_menu.h"

// The translators that share the actions, told apart by name.
enum ImTranslator { IM_IGES, IM_STEP, IM_C4X };

// The field of the main menu with that keyword, or NULL.
ui_field *im_main_field(const char *keyword);
// The field of that keyword when it has that type, or NULL.
ui_field *im_typed_field(const char *keyword, int type);
// "iges", a name that begins with "step", or any other.
ImTranslator im_translator(void);
// A new NULL-ended list of copies of the texts.
char **im_make_list(const std::vector<std::string> &texts);
// Where the file name of a path starts: after its last '/' or '\', 0 without one.
size_t im_leaf_offset(const std::string &path);
// Where the extension of the file name starts (its last '.'), npos without one.
size_t im_extension_offset(const std::string &path);
// The part after the last separator, less its extension (from its last '.').
std::string im_base_without_extension(const std::string &path);
