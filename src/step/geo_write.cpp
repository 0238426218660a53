// Writing the STEP file at the end of a pair: the current design is saved as a Part 21 file
// under the output name (its directory, name and extension as given) and, on export, deleted
// from memory afterwards.

#include <string>

#include "exp_driver.h"
#include "opt_flags.h"
#include "run_pair.h"
#include "schema_names.h"
#include "stepkit/stepkit.h"
#include "xlfui_menu.h"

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
