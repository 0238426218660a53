// Writing the STEP file at the end of a pair: the current design is saved as a Part 21 file
// under the output name (its directory, name and extension as given) and, on export, deleted
// from memory afterwards.

#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "exp_driver.h"
#include "opt_flags.h"
#include "ps_export.h"
#include "run_loop.h"
#include "run_pair.h"
#include "schema_names.h"
#include "stepkit/stepkit.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"

namespace {

// Saves the design as directory/name[.extension]; an output without an extension keeps the
// design's own. False when the toolkit could not write it (its message names the file).
bool save_design(stepkit::Design *design, const std::string &directory, const std::string &name,
                 const std::string &extension)
{
    design->set_directory(directory.c_str());
    if (!extension.empty()) design->set_extension(extension.c_str());
    return design->save_as(name.c_str());
}

// Long entity names unless the option asks for short ones.
void choose_entity_names(void)
{
    stepkit::set_short_names(xlfui_isChooseField_str("SHORT_LONG_NAMES", "Short", nullptr));
}

// True when the path names the same file as the pair's input (the file a pre-STEP-file import
// read, which its write-back must not replace).
bool is_pair_input(const char *path)
{
    char *input = nullptr;
    get_pair_file_name(0, &input);
    struct stat a, b;
    bool same = input && stat(path, &a) == 0 && stat(input, &b) == 0 && a.st_dev == b.st_dev &&
                a.st_ino == b.st_ino;
    free(input);
    return same;
}

} // namespace

// Export: names the file in the header, reports the header and the counts, saves the design and
// deletes it from memory whether or not the save succeeded. Import: saves the design back only
// in the pre-STEP-file mode.
extern "C" int write_step_file(const char *path, int direction)
{
    stepkit::Design *design = stepkit::Design::current();
    if (!design || !path || !path[0]) return 1;
    std::string directory, name, extension;
    split_output_name(path, directory, name, &extension);
    design->set_format("step");
    if (direction == 0) {
        if (!is_pre_step_file_mode()) return 0;
        if (is_pair_input(path)) {
            xlfui_processMessage(PS_MSG_PRE_STEP_IS_INPUT, 0, path);
            return 1;
        }
        return save_design(design, directory, name, extension) ? 0 : 1;
    }
    design->header("file_name")->set_string("name", name.c_str());
    report_step_file_header();
    if (is_ap214_is() || is_ap214_dis() || is_ap214_cd()) ap214_export_hook();
    choose_entity_names();
    bool saved = save_design(design, directory, name, extension);
    design->mark_for_deletion();
    stepkit::Design::empty_trash_all();
    return saved ? 0 : 1;
}
