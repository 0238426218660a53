// File-selection actions: the input files found by the file filter, the output name derived for
// each chosen input, the copy of renamed outputs back into the input-file list, and the naming
// rules of output files.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "im_actions.h"
#include "im_internal.h"
#include "ui_clocale.h"
#include "winsys/winsys.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "xlfui_runstate.h"

namespace {

// One entry per option of PROCESS_PART_LIST, in the same order: the output name derived for
// that input.
char **input_file_list = nullptr;

// Import is 0, which is also the answer when CHOOSE_DIRECTION cannot be read as a single choice.
int direction(void)
{
    int d = 0;
    if (xlfui_getChooseField_num("CHOOSE_DIRECTION", &d) != 0) return 0;
    return d;
}

// Drops the characters an output name may not hold and the blanks around it.
std::string clean_name(const char *name)
{
    // Separators are among the dropped characters, so the result can never hold a directory part;
    // a name of blanks only comes out empty.
    std::string out;
    for (const char *p = name; *p; ++p) {
        unsigned char c = (unsigned char)*p;
        if (isalnum(c) || (c && strchr(" $%+,-.[]_~", c))) out += (char)c;
    }
    size_t a = out.find_first_not_of(' '), b = out.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
}

// Common end of the naming rules: a name with nothing left after cleaning, such as "###", becomes
// empty_name as it stands, without the extension added.
char *named(const char *name, const char *extension, const char *empty_name)
{
    std::string base = clean_name(name ? name : "");
    if (base.empty()) return ui_strdup(empty_name);
    // Cut before the extension is added, so the extension always survives; with the four-character
    // extensions passed here the result is at most 128 characters.
    if (base.size() > 124) base.resize(124);
    return ui_strdup((base + extension).c_str());
}

std::string current_directory(void)
{
    char buffer[257] = "";
    DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    // When the buffer is too small the call returns the size it needs, so a count at or above the
    // buffer size means there is no usable path.
    return n > 0 && n < sizeof buffer ? std::string(buffer) : std::string();
}

const char *default_pattern(bool exporting)
{
    if (exporting) return "*.prt";
    const char *name = XLF_ask_ex_name();
    if (im_translator() == IM_IGES) return "*.igs";
    if (name && (strcmp(name, "step203zq") == 0 || strcmp(name, "step214zq") == 0)) return "*.stp";
    return "*.c4x";
}

// The name a data-manager filter gives its output: the filter from its fifth character (after
// the manager's prefix), every character that is not a letter or digit made '_'.
std::string manager_output_base(const std::string &filter)
{
    // A filter of four characters or fewer gives an empty base, which the naming functions then
    // turn into their default name. "pre:a/b" gives "a_b".
    std::string base = filter.size() > 4 ? filter.substr(4) : std::string();
    for (char &c : base)
        if (!isalnum((unsigned char)c)) c = '_';
    return base;
}

char *export_output_name(const std::string &base)
{
    if (im_translator() == IM_STEP) return om0240_step(base.c_str());
    return om0240_iges(base.c_str());
}

// Whether the filter's own extension (from its last '.' after the last separator) is ".prt".
bool filter_names_parts(const std::string &filter)
{
    size_t dot = im_extension_offset(filter);
    if (dot == std::string::npos) return false;
    return strcasecmp(filter.c_str() + dot, ".prt") == 0;
}

// Fills PROCESS_PART_LIST (every input chosen), the input-file list and INDIVIDUAL_LIST from
// the file filter.
int select_input_files(int key, bool exporting)
{
    // Both fields are needed before anything is changed; without either of them the lists stay as
    // they were.
    ui_field *filter_field = im_typed_field("FILE_FILTER", UI_FIELD_STRING);
    ui_field *list_field = im_typed_field("PROCESS_PART_LIST", UI_FIELD_SELECT);
    if (!filter_field || !list_field) return key;
    ui_string_value *filter_value = (ui_string_value *)filter_field->value;
    std::string filter = filter_value->text ? filter_value->text : "";
    if (filter.empty())
        filter = current_directory() + "/" + default_pattern(exporting);
    else if (filter.find_first_of("/\\") == std::string::npos)
        filter = current_directory() + "/" + filter;
    while (!filter.empty() && filter.back() == ' ') filter.pop_back();
    // The completed filter is written back to the field, and the old text is released only once
    // the copy exists, so a failed copy leaves the field intact.
    if (char *text = ui_strdup(filter.c_str())) {
        free(filter_value->text);
        filter_value->text = text;
    }

    std::vector<std::string> inputs;
    logical manager = 0;
    // With the data manager active an export does not search the disk: the filter itself is the
    // single input, and its name is derived by manager_output_base.
    bool from_manager = exporting && QF_is_zqmanager_active(&manager) == 0 && manager;
    if (from_manager) {
        inputs.push_back(filter);
    } else {
        // The search returns bare file names, so the directory part of the filter is put in front
        // of each to make a full path.
        std::string directory = filter.substr(0, im_leaf_offset(filter));
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(filter.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do inputs.push_back(directory + found.cFileName);
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        // The test is on the filter, not on the files found: an export filter "*.igs" that matches
        // files brings the message and an empty list, while one that matches nothing stays silent.
        if (exporting && !inputs.empty() && !filter_names_parts(filter)) {
            xlfui_processMessage(XLF_MSG_FILTER_NOT_PRT, 1);
            inputs.clear();
        }
    }

    ui_select_value *select = (ui_select_value *)list_field->value;
    ui_free_list(select->options);
    select->options = im_make_list(inputs);
    free(select->chosen);
    // The chosen indices end with -1, which is what the loops over them stop at; three inputs give
    // 0, 1, 2, -1.
    select->chosen = (int32_t *)calloc(inputs.size() + 1, sizeof(int32_t));
    if (select->chosen) {
        for (size_t i = 0; i < inputs.size(); ++i) select->chosen[i] = (int32_t)i;
        select->chosen[inputs.size()] = -1;
    }

    // Rebuilt together with the options, because a chosen index is used on both lists and must
    // mean the same input in each.
    ui_free_list(input_file_list);
    input_file_list = (char **)calloc(inputs.size() + 1, sizeof(char *));
    for (size_t i = 0; input_file_list && i < inputs.size(); ++i) {
        // On import "/in/a.igs" becomes "a.prt"; on export "/in/a.prt" becomes "a.igs" for the
        // iges translator.
        if (!exporting)
            input_file_list[i] = om9040(im_base_without_extension(inputs[i]).c_str());
        else if (from_manager)
            input_file_list[i] = export_output_name(manager_output_base(inputs[i]));
        else
            input_file_list[i] = export_output_name(im_base_without_extension(inputs[i]));
    }
    // Must come last, since it reads the options, the chosen indices and the input-file list just
    // built.
    im0110(UI_KEY_SETUP, nullptr);
    return key;
}

} // namespace

extern "C" {

char *om9040(const char *name) { return named(name, ".prt", "brindlemark.prt"); }

char *om0240_step(const char *name)
{
    // The same translator writes exchange files or parts, so the extension and the default name
    // both follow the direction switch.
    bool exporting = direction() != 0;
    return named(name, exporting ? ".stp" : ".prt", exporting ? "zqtostep.stp" : "steptozq.prt");
}

char *om0240_iges(const char *name)
{
    bool iges = im_translator() == IM_IGES;
    return named(name, iges ? ".igs" : ".c4x", iges ? "iges.igs" : "c4x.c4x");
}

int im0200(int key, void *) { return select_input_files(key, false); }
int im0240(int key, void *) { return select_input_files(key, true); }

// The output part names and the first list of INDIVIDUAL_LIST from the chosen inputs.
int im0110(int key, void *)
{
    // The holder is the address of the list, not the list itself, so the list can be replaced
    // while others keep the same holder. The static one used when none is set outlives this call.
    char ***holder = XLF_ask_output_part_names();
    if (!holder) {
        static char **own_names = nullptr;
        holder = XLF_set_output_part_names(&own_names);
    }
    ui_free_list(*holder);
    *holder = nullptr;
    std::vector<std::string> names, inputs;
    if (ui_field *list_field = im_typed_field("PROCESS_PART_LIST", UI_FIELD_SELECT)) {
        ui_select_value *select = (ui_select_value *)list_field->value;
        int options = ui_list_count(select->options);
        int entries = ui_list_count(input_file_list);
        for (int i = 0; select->chosen && select->chosen[i] != -1; ++i) {
            int k = select->chosen[i];
            if (k < 0 || k >= options) continue;
            inputs.push_back(select->options[k]);
            // An input without a derived name still gets an empty one, so that names and inputs
            // keep the same positions.
            names.push_back(k < entries ? input_file_list[k] : "");
        }
    }
    *holder = im_make_list(names);
    if (ui_field *call_field = im_typed_field("INDIVIDUAL_LIST", UI_FIELD_MENUCALL)) {
        ui_menucall_value *call = (ui_menucall_value *)call_field->value;
        ui_free_list(call->first_list);
        call->first_list = im_make_list(inputs);
        // The menu call's own second list is given up only while second still points to it.
        // Afterwards second is the shared holder, so later calls skip this step, and the sub-menu
        // works on the very output names kept there.
        if (call->second == &call->own_second) ui0455(&call->own_second);
        call->second = holder;
    }
    return key;
}

int im0210(int key, void *value) { return im0110(key, value); }

// Renamed outputs back into the input-file list entries of their chosen inputs.
int om9030(int key, void *)
{
    // Names are stored by position among the chosen inputs, the input-file list by option index:
    // with 0 and 2 chosen, names[1] goes into entry 2. A later im0110 then derives its list from
    // the renamed entries.
    char **names = XLF_ask_output_part_names_pt();
    ui_field *list_field = im_typed_field("PROCESS_PART_LIST", UI_FIELD_SELECT);
    if (!names || !list_field) return key;
    ui_select_value *select = (ui_select_value *)list_field->value;
    int entries = ui_list_count(input_file_list);
    for (int i = 0; select->chosen && select->chosen[i] != -1 && names[i]; ++i) {
        int k = select->chosen[i];
        if (k < 0 || k >= entries) continue;
        if (char *copy = ui_strdup(names[i])) {
            free(input_file_list[k]);
            input_file_list[k] = copy;
        }
    }
    return key;
}

int om0230(int key, void *value) { return om9030(key, value); }

int im8000(void)
{
    // Only the holder is reset here; the input-file list stays until im_free_input_file_list.
    XLF_set_output_part_names(nullptr);
    return 0;
}

void im_free_input_file_list(void)
{
    ui_free_list(input_file_list);
    // Reset so that a later fill does not free the old list a second time.
    input_file_list = nullptr;
}

} // extern "C"
