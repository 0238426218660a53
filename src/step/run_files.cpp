// File-selection actions of the input and output modules: the input files found by the file
// filter, the output name derived for each chosen input, the copy of renamed outputs back into
// the input-file list, and the direction switch that places the import or the export file and
// option sub-menus into the main menu.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "run_files.h"
#include "frame_console.h"
#include "winsys/winsys.h"
#include "xlf_paths.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "xlfui_runstate.h"


namespace {

// One entry per option of PROCESS_PART_LIST, in the same order: the output name derived for
// that input.
char **input_file_list = nullptr;

char *dup_text(const char *text) {
    size_t n = strlen(text) + 1;
    char *copy = (char *)malloc(n);
    if (copy) memcpy(copy, text, n);
    return copy;
}

char **make_list(const std::vector<std::string> &texts) {
    char **list = (char **)calloc(texts.size() + 1, sizeof(char *));
    if (!list) return nullptr;
    for (size_t i = 0; i < texts.size(); ++i) list[i] = dup_text(texts[i].c_str());
    return list;
}

ui_field *main_field(const char *keyword) {
    ui_menu *menu = XLF_ask_main_menu();
    return menu ? xlfui_findField(menu, keyword) : nullptr;
}

int direction(void) {
    int d = 0;
    if (xlfui_getChooseField_num("CHOOSE_DIRECTION", &d) != 0) return 0;
    return d;
}

bool name_starts_with_step(void) {
    const char *name = XLF_ask_ex_name();
    return name && strncmp(name, "step", 4) == 0;
}

// Drops the characters a part or file name may not hold and the blanks around it.
std::string clean_name(const char *name) {
    std::string out;
    for (const char *p = name; *p; ++p) {
        unsigned char c = (unsigned char)*p;
        if (isalnum(c) || strchr(" $%+,-.[]_~", c)) out += (char)c;
    }
    size_t a = out.find_first_not_of(' '), b = out.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
}

char *named(const char *name, const char *extension, const char *empty_name) {
    std::string base = clean_name(name);
    if (base.empty()) return dup_text(empty_name);
    if (base.size() > 124) base.resize(124);
    return dup_text((base + extension).c_str());
}

std::string base_without_extension(const std::string &path) {
    std::string base = xlf_path_leaf(path.c_str());
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) base.erase(dot);
    return base;
}

std::string current_directory(void) {
    char buffer[257] = "";
    DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    return n > 0 && n < sizeof buffer ? std::string(buffer) : std::string();
}

// Fills PROCESS_PART_LIST (every input chosen), the input-file list and INDIVIDUAL_LIST from
// the file filter.
int select_input_files(int key, bool exporting) {
    ui_field *filter_field = main_field("FILE_FILTER");
    ui_field *list_field = main_field("PROCESS_PART_LIST");
    if (!filter_field || filter_field->type != UI_FIELD_STRING || !list_field ||
        list_field->type != UI_FIELD_SELECT)
        return key;
    ui_string_value *filter_value = (ui_string_value *)filter_field->value;
    const char *pattern = exporting ? "*.prt" : "*.stp";
    std::string filter = filter_value->text ? filter_value->text : "";
    if (filter.empty())
        filter = current_directory() + "/" + pattern;
    else if (filter.find_first_of("/\\") == std::string::npos)
        filter = current_directory() + "/" + filter;
    while (!filter.empty() && filter.back() == ' ') filter.pop_back();
    free(filter_value->text);
    filter_value->text = dup_text(filter.c_str());

    std::vector<std::string> inputs;
    logical manager = 0;
    if (exporting && QF_is_zqmanager_active(&manager) == 0 && manager) {
        inputs.push_back(filter);
    } else {
        const size_t leaf = (size_t)(xlf_path_leaf(filter.c_str()) - filter.c_str());
        std::string directory = filter.substr(0, leaf);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA(filter.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do inputs.push_back(directory + found.cFileName);
            while (FindNextFileA(search, &found));
            FindClose(search);
        }
        if (exporting && !inputs.empty()) {
            // The filter's own extension: from its last '.' after the last separator.
            size_t dot = filter.rfind('.');
            if (dot == std::string::npos || dot < leaf ||
                strcasecmp(filter.c_str() + dot, ".prt") != 0) {
                xlfui_processMessage(20000, 1);
                inputs.clear();
            }
        }
    }

    ui_select_value *select = (ui_select_value *)list_field->value;
    ui_free_list(select->options);
    select->options = make_list(inputs);
    free(select->chosen);
    select->chosen = (int32_t *)calloc(inputs.size() + 1, sizeof(int32_t));
    if (select->chosen) {
        for (size_t i = 0; i < inputs.size(); ++i) select->chosen[i] = (int32_t)i;
        select->chosen[inputs.size()] = -1;
    }

    ui_free_list(input_file_list);
    input_file_list = (char **)calloc(inputs.size() + 1, sizeof(char *));
    for (size_t i = 0; input_file_list && i < inputs.size(); ++i) {
        std::string base = base_without_extension(inputs[i]);
        input_file_list[i] = exporting ? om0240_step(base.c_str()) : om9040(base.c_str());
    }
    im0110(UI_KEY_SETUP, nullptr);
    return key;
}

}  // namespace

extern "C" char *om9040(const char *name) { return named(name ? name : "", ".prt", "brindlemark.prt"); }

extern "C" char *om0240_step(const char *name) {
    bool exporting = direction() != 0;
    return named(name ? name : "", exporting ? ".stp" : ".prt", exporting ? "zqtostep.stp" : "steptozq.prt");
}

extern "C" int im0200(int key, void *) { return select_input_files(key, false); }
extern "C" int im0240(int key, void *) { return select_input_files(key, true); }

// The output part names and the first list of INDIVIDUAL_LIST from the chosen inputs.
extern "C" int im0110(int key, void *) {
    char ***holder = XLF_ask_output_part_names();
    if (!holder) {
        static char **own_names = nullptr;
        holder = XLF_set_output_part_names(&own_names);
    }
    ui_free_list(*holder);
    *holder = nullptr;
    ui_field *list_field = main_field("PROCESS_PART_LIST");
    std::vector<std::string> names, inputs;
    if (list_field && list_field->type == UI_FIELD_SELECT && list_field->value) {
        ui_select_value *select = (ui_select_value *)list_field->value;
        int options = ui_list_count(select->options);
        int entries = ui_list_count(input_file_list);
        for (int i = 0; select->chosen && select->chosen[i] != -1; ++i) {
            int k = select->chosen[i];
            if (k < 0 || k >= options) continue;
            inputs.push_back(select->options[k]);
            names.push_back(k < entries ? input_file_list[k] : "");
        }
    }
    *holder = make_list(names);
    ui_field *call_field = main_field("INDIVIDUAL_LIST");
    if (call_field && call_field->type == UI_FIELD_MENUCALL && call_field->value) {
        ui_menucall_value *call = (ui_menucall_value *)call_field->value;
        ui_free_list(call->first_list);
        call->first_list = make_list(inputs);
        if (call->second == &call->own_second) ui0455(&call->own_second);
        call->second = holder;
    }
    return key;
}

extern "C" int im0210(int key, void *value) { return im0110(key, value); }

// Renamed outputs back into the input-file list entries of their chosen inputs.
extern "C" int om9030(int key, void *) {
    char **names = XLF_ask_output_part_names_pt();
    ui_field *list_field = main_field("PROCESS_PART_LIST");
    if (!names || !list_field || list_field->type != UI_FIELD_SELECT || !list_field->value) return key;
    ui_select_value *select = (ui_select_value *)list_field->value;
    int entries = ui_list_count(input_file_list);
    for (int i = 0; select->chosen && select->chosen[i] != -1 && names[i]; ++i) {
        int k = select->chosen[i];
        if (k < 0 || k >= entries || !names[i]) continue;
        free(input_file_list[k]);
        input_file_list[k] = dup_text(names[i]);
    }
    return key;
}

extern "C" int om0230(int key, void *value) { return om9030(key, value); }

extern "C" int im8000(void) {
    XLF_set_output_part_names(nullptr);
    return 0;
}

extern "C" void im_free_input_file_list(void) {
    ui_free_list(input_file_list);
    input_file_list = nullptr;
}

// The direction switch. The main menu of a STEP translator has eight fields; on the first call
// the import set (fields 2 and 3) and the export set (fields 7 and 6, in the roles of 2 and 3)
// are set aside and the menu ends after field 5; each later call places the set of the chosen
// direction and prepares its sub-menus. A menu is taken as shaped only while it has the six
// fields the shaping left, so that a menu read anew (even at the same address) is shaped anew.
extern "C" int im0220(int key, void *) {
    static ui_menu *shaped = nullptr;
    static ui_field *import_set[2] = {nullptr, nullptr};
    static ui_field *export_set[2] = {nullptr, nullptr};
    ui_menu *menu = XLF_ask_main_menu();
    if (!menu || !menu->fields) return key;
    int n = 0;
    while (menu->fields[n]) ++n;
    if (n == 8 && name_starts_with_step()) {
        import_set[0] = menu->fields[2];
        import_set[1] = menu->fields[3];
        export_set[0] = menu->fields[7];
        export_set[1] = menu->fields[6];
        menu->fields[6] = nullptr;
        menu->fields[7] = nullptr;
        shaped = menu;
        return key;
    }
    if (menu != shaped || n != 6) return key;
    int d = 0;
    if (xlfui_getChooseField_num("CHOOSE_DIRECTION", &d) == 2) return key;
    ui_field **set = d == 0 ? import_set : export_set;
    menu->fields[3] = set[1];
    menu->fields[2] = set[0];
    for (ui_field *f : {set[0], set[1]})
        if (f && f->type == UI_FIELD_SUBMENU && f->value)
            ui0000(UI_KEY_SETUP, ((ui_submenu_value *)f->value)->menu, nullptr);
    return key;
}
