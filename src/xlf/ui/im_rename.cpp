// The actions of the rename sub-menu: the text typed into NEW_PART_NAME becomes the output name
// of the chosen input, its directory part kept and its name made an output name of the
// translator.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "im_actions.h"
#include "im_internal.h"
#include "ui_clocale.h"

namespace {

enum { NEXT_FIELD = -3 };

std::string trimmed(const std::string &s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool ends_with_prt(const std::string &s)
{
    return s.size() >= 4 && s.compare(s.size() - 4, 4, ".prt") == 0;
}

// The name less the extension of its file name.
std::string without_extension(const std::string &name)
{
    size_t dot = im_extension_offset(name);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Stores the directory part of name followed by the translator's output name of the rest in
// the slot.
int rename_into(char **slot, const std::string &name)
{
    size_t leaf = im_leaf_offset(name);
    std::string directory = name.substr(0, leaf), rest = name.substr(leaf);
    char *converted =
        im_translator() == IM_STEP ? om0240_step(rest.c_str()) : om0240_iges(rest.c_str());
    if (!converted) return NEXT_FIELD;
    char *text = ui_strdup((directory + converted).c_str());
    free(converted);
    if (!text) return NEXT_FIELD;
    free(*slot);
    *slot = text;
    return NEXT_FIELD;
}

// The text of NEW_PART_NAME, false without the field.
bool new_part_name(std::string *out)
{
    char *text = nullptr;
    if (xlfui_getStringField_str("NEW_PART_NAME", &text) != 0) return false;
    *out = text ? text : "";
    return true;
}

} // namespace

extern "C" {

// ADD_RENAME_TO_LIST: blanks around the name and a final ".prt" dropped.
int om9020(int, void *value)
{
    std::string name;
    if (!new_part_name(&name) || !value) return NEXT_FIELD;
    name = trimmed(name);
    if (ends_with_prt(name)) name.resize(name.size() - 4);
    return rename_into((char **)value, name);
}

// IGES_ and STEP_ADD_RENAME_TO_LIST: every blank and the extension dropped.
int om0220(int, void *value)
{
    std::string typed;
    if (!new_part_name(&typed) || !value) return NEXT_FIELD;
    std::string name;
    for (char c : typed)
        if (c != ' ') name += c;
    return rename_into((char **)value, without_extension(name));
}

} // extern "C"
