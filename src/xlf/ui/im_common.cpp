// Helpers shared by the file-selection and option actions: main-menu fields by keyword, the
// translator's kind by its name, lists of texts and the parts of a path.
#include <stdlib.h>
#include <string.h>

#include "im_internal.h"
#include "ui_clocale.h"
#include "xlf_paths.h"
#include "xlfui_runstate.h"

// Finds main-menu fields by keyword and checks their type so that callers can cast the value,
// sorts the translator into one of three kinds by its name, copies texts into NULL-ended lists and
// cuts paths. The path functions build on each other: the extension is accepted only from the leaf
// offset on, and the base name lies between the two.
ui_field *im_main_field(const char *keyword)
{
    ui_menu *menu = XLF_ask_main_menu();
    return menu ? xlfui_findField(menu, keyword) : nullptr;
}

ui_field *im_typed_field(const char *keyword, int type)
{
    ui_field *f = im_main_field(keyword);
    return f && f->type == type && f->value ? f : nullptr;
}

ImTranslator im_translator(void)
{
    const char *name = XLF_ask_ex_name();
    if (!name) return IM_C4X;
    if (strcmp(name, "iges") == 0) return IM_IGES;
    if (strncmp(name, "step", 4) == 0) return IM_STEP;
    return IM_C4X;
}

char **im_make_list(const std::vector<std::string> &texts)
{
    // The extra zeroed entry ends the list, so no texts still give a valid empty list.
    char **list = (char **)calloc(texts.size() + 1, sizeof(char *));
    if (!list) return nullptr;
    for (size_t i = 0; i < texts.size(); ++i) list[i] = ui_strdup(texts[i].c_str());
    return list;
}

size_t im_leaf_offset(const std::string &path)
{
    return (size_t)(xlf_path_leaf(path.c_str()) - path.c_str());
}

size_t im_extension_offset(const std::string &path)
{
    size_t dot = path.rfind('.');
    // A dot in a directory is no extension: "a.b/part" has its dot at 1 and its leaf at 4, giving
    // npos.
    return dot != std::string::npos && dot >= im_leaf_offset(path) ? dot : std::string::npos;
}

std::string im_base_without_extension(const std::string &path)
{
    size_t leaf = im_leaf_offset(path), dot = im_extension_offset(path);
    return path.substr(leaf, dot == std::string::npos ? std::string::npos : dot - leaf);
}
