// A small console program over the run frame: loads a compiled menu file, starts the console
// (on line, or in batch with --batch), runs the main menu until the exit action (on line), then
// saves the menu's values to a definition file and shuts the console down.
//
//     frame_console_demo [--batch] MENU_FILE HOME OUT_DEF [DEF_FILE]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame_console.h"
#include "frame_settings.h"
#include "xlfui_menu.h"
#include "xlfui_runstate.h"

int main(int argc, char **argv)
{
    int first = 1;
    bool batch = argc > 1 && std::strcmp(argv[1], "--batch") == 0;
    if (batch) ++first;
    if (argc - first < 3) {
        std::fprintf(stderr,
                     "usage: frame_console_demo [--batch] MENU_FILE HOME OUT_DEF [DEF_FILE]\n");
        return 2;
    }
    const char *menu_file = argv[first];
    const char *home = argv[first + 1];
    const char *out_def = argv[first + 2];
    const char *def_file = argc - first > 3 ? argv[first + 3] : nullptr;

    XLFSetArgs(argc, argv);
    XLF_set_ex_name("step203zq");
    XLF_set_default_dir(home);
    XLF_set_process_mode(batch ? 0 : 1);
    XLF_set_exit_system(0);
    XLF_init_message_ptr();
    if (ui9130(menu_file) != 0) return 3;
    if (ui0001(def_file, home) != 0) {
        std::printf("definition file not read\n");
        ui0009();
        return 4;
    }
    if (!batch) {
        do {
            XLF_set_translate(0);
            XLF_set_in_ui(1);
            ui0000(UI_K_INTER, XLF_ask_main_menu(), nullptr);
            XLF_set_in_ui(0);
            if (XLF_ask_translate()) std::printf("\ntranslate requested\n");
        } while (!XLF_ask_exit_system());
    }
    ui_def_pair **values = nullptr;
    ui5030(&values, XLF_ask_main_menu());
    ui5100(values, out_def);
    ui_def_list_free(&values);
    std::printf("\ndemo done\n");
    ui0009();
    return 0;
}
