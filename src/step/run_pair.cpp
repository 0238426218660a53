// The steps of one translation pair: opening the input, the passes or the export walk, and
// the output step. The modules these steps hand over to are reached through run_road.h; when a
// stage of the road is not in this build the pair says so and stops there.
#include "run_pair.h"

#include <ctype.h>
#include <errno.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "pd_export.h"
#include "pd_layers.h"
#include "pd_lists.h"
#include "pd_styles.h"
#include "platsys/error.h"
#include "run_loop.h"
#include "run_read_report.h"
#include "dispatch.h"
#include "run_road.h"
#include "run_state.h"
#include "step_msg_codes.h"
#include "stepkit/stepkit.h"
#include "wfi_types.h"
#include "xlf_paths.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "zqi_switches.h"

namespace {

// The toolkit design this pair read (import) or made (export) and still owns.
stepkit::Design *pair_design = nullptr;
// The solids (manifold_solid_brep and its subtypes) of the STEP file the pair imports.
int step_solids = 0;
// The part files the import passes of the pair made (the lists are freed before the output).
int pass_part_files = 0;
// The pre-STEP-file mode of the pair, kept here as well for when the schema-name module that
// also keeps it is not in the build.
int pre_step_mode = 0;

void set_pre_step_mode(int on)
{
    pre_step_mode = on;
    if (on && set_pre_step_file_mode) set_pre_step_file_mode();
    if (!on && clear_pre_step_file_mode) clear_pre_step_file_mode();
}

// The text of a string field of the main menu ("" when absent or unset); owned by the menu.
const char *field_text(const char *keyword)
{
    char *text = nullptr;
    if (xlfui_getStringField_str(keyword, &text) != 0 || !text) return "";
    return text;
}

// The extension of a STEP file name: the text from the last '.' after the last directory
// separator; ".step" or ".stp" in any case. The name itself is left as given, so that the file
// opened is the file named.
int has_step_extension(const char *name)
{
    const char *dot = strrchr(name, '.');
    if (!dot || dot < xlf_path_leaf(name)) return 0;
    return strcasecmp(dot, ".step") == 0 || strcasecmp(dot, ".stp") == 0;
}

// reason: why the file cannot be used, when that is known (code 2).
void step_file_problem(int code, const std::string &reason)
{
    if (code == 2 && !reason.empty()) {
        xlfui_processMessage(XLF_MSG_THREE_TEXTS, 0, "Unusable STEP file:", reason.c_str(),
                             "Unable to continue processing.");
        return;
    }
    switch (code) {
        case 1:
            xlfui_processMessage(XLF_MSG_THREE_TEXTS, 0, "Invalid STEP file name.",
                                 "File must have a '.step' or .stp' extension.",
                                 "Unable to continue processing.");
            break;
        case 2:
            xlfui_processMessage(XLF_MSG_THREE_TEXTS, 0,
                                 "Some type of AP rule or Part 21 syntax violation",
                                 "encountered with STEP file.  Make sure FILE_SCHEMA",
                                 "name is correct.  Unable to continue processing.");
            break;
        case 3:
            xlfui_processMessage(XLF_MSG_THREE_TEXTS, 0, "Invalid STEP file name.",
                                 "No input filename passed to the translator.",
                                 "Unable to continue processing.");
            break;
        default: break;
    }
}

} // namespace

void split_output_name(const char *output, std::string &directory, std::string &name,
                       std::string *extension)
{
    directory = xlf_path_directory(output);
    name = xlf_path_leaf(output);
    if (extension) extension->clear();
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        if (extension) *extension = name.substr(dot + 1);
        name.erase(dot);
    }
}

namespace {

// A new current design for the export, named after the output file.
void make_export_design(const char *output)
{
    std::string directory, name;
    split_output_name(output, directory, name);
    stepkit::Design *d = stepkit::Design::new_design(name.c_str(), "config_control_design");
    if (!d) return;
    d->set_directory(directory.c_str());
    d->set_extension("stp");
    pair_design = d;
}

// True when the passes left nothing to build: no part file and no neutral entity beyond the
// parts' units and header records. Such an input (a file without data, or with nothing the
// translator knows) must not replace an existing part with an empty one.
bool import_yields_nothing(void)
{
    // Extra neutral parts are made for part files only.
    int first = -1, extra_parts = 0;
    wfi150(&first, &extra_parts);
    if (pass_part_files > 0 || extra_parts > 0) return false;
    WFI_ENTITY *e = nullptr;
    for (int status = wfi130(WFI_PART_MAIN, &e); status == 0 && e;
         status = wfi131(WFI_PART_MAIN, &e)) {
        int type = e->header ? e->header->type : 0;
        if (type != WFI_TYPE_PART_UNITS && type != WFI_TYPE_PART_HEADER) return false;
    }
    return true;
}

// ---- Header report ----------------------------------------------------------------------

// A label of message 104 (1-based), "" when the list is shorter.
const char *header_label(char **labels, int k)
{
    for (int i = 1; labels && labels[i - 1]; ++i)
        if (i == k) return labels[i - 1];
    return "";
}

void report_value(char **labels, int k, const char *value)
{
    xlfui_processMessage(STEP_MSG_HEADER_FIELD, 0, header_label(labels, k),
                         value && value[0] ? value : "Unknown");
}

void report_string(char **labels, int k, stepkit::Instance *h, const char *attr)
{
    report_value(labels, k, h ? h->string(attr) : nullptr);
}

void report_list(char **labels, int k, stepkit::Instance *h, const char *attr)
{
    stepkit::Aggregate list = h ? h->aggregate(attr) : stepkit::Aggregate();
    if (list.size() == 0) {
        report_value(labels, k, nullptr);
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) report_value(labels, k, list.string_at(i));
}

// One line of the count table: the name over a run of 58 dots, a blank after the name.
void report_count(const char *name, int count)
{
    char line[59];
    memset(line, '.', 58);
    line[58] = '\0';
    size_t n = std::min(strlen(name), (size_t)57);
    memcpy(line, name, n);
    line[n] = ' ';
    xlfui_processMessage(STEP_MSG_INSTANCE_COUNT, 0, line, count);
}

// Counts per entity type, from the dispatch table's rows in table order: the design's
// instances are counted afresh, so that the report covers this file alone. A design just read
// is counted in one pass over its instances; any other by the walk.
int report_counts(bool just_read)
{
    int total = 0;
    reset_entity_counts();
    if (just_read)
        count_read_instances();
    else
        count_step_instances();
    int row = 0;
    const char *name = nullptr;
    int count;
    while ((count = next_counted_entity_type(&row, &name)) != 0) {
        report_count(name ? name : "", count);
        total += count;
        ++row;
    }
    return total;
}

// A stage function of the road that must be in the build for the pair to go on.
template <typename F> bool have(F *stage) { return stage != nullptr; }

// The header and count report of the current design; just_read: the design is as the reader
// made it.
int report_header(bool just_read);

} // namespace

extern "C" int run_pre_step_file_mode(void)
{
    return is_pre_step_file_mode ? is_pre_step_file_mode() : pre_step_mode;
}

extern "C" int run_stage_not_available(const char *stage)
{
    xlfui_processMessage(STEP_MSG_NOT_IN_BUILD, 0, stage);
    return 1;
}

extern "C" void release_pair_design(void)
{
    if (pair_design) stepkit::Design::destroy(pair_design);
    pair_design = nullptr;
}

extern "C" void prepare_presentation_import(void) { renumber_presentation_layers(); }

extern "C" void reset_presentation_caches(void)
{
    reset_part_occurrences();
    reset_person_cache();
    reset_product_contexts();
    clear_colour_cache();
    clear_style_cache();
    if (reset_validation_units) reset_validation_units();
}

// ---- Opening the input ----------------------------------------------------------------------

extern "C" int step_file_solid_count(void) { return step_solids; }

extern "C" int open_step_file(char *, char *step_file, int quiet)
{
    if (!quiet) step_solids = 0;
    int code = 0;
    std::string reason;
    if (!step_file || !step_file[0]) {
        code = 3;
    } else if (!has_step_extension(step_file)) {
        code = 1;
    } else {
        release_pair_design();
        reason = step_input_refusal(step_file);
        stepkit::Design *d = nullptr;
        if (reason.empty()) {
            step_read_report_begin();
            d = stepkit::Design::find_and_read(step_file);
            reason = step_read_report_end(!quiet);
            // Not found here nor in the toolkit's search path.
            struct stat st;
            if (!d && stat(step_file, &st) != 0 && errno == ENOENT)
                reason = std::string(step_file) + " does not exist.";
        }
        if (!d) {
            code = 2;
        } else {
            pair_design = d;
            if (!quiet) {
                zqi_set_default_behavior();
                set_import_modules();
                // The solids the user should get; none are owed when solids are not imported.
                if (process_solids_to_brep())
                    for (stepkit::Cursor c = d->instances_of("manifold_solid_brep"); c.next();)
                        ++step_solids;
                if (process_solids_to_brep() && (!process_surface() || !process_wireframe()) &&
                    !d->has_any("manifold_solid_brep")) {
                    enable_surface();
                    enable_wireframe();
                    xlfui_processMessage(XLF_MSG_TEXT_WARNING, 0, "");
                    xlfui_processMessage(XLF_MSG_TEXT_WARNING, 0, "No solids in STEP file.");
                    xlfui_processMessage(XLF_MSG_TEXT_WARNING, 0,
                                         "Available surface and wireframe data will be imported.");
                    xlfui_processMessage(XLF_MSG_TEXT_WARNING, 0, "");
                }
                report_header(true);
            }
        }
    }
    if (!quiet) step_file_problem(code, reason);
    return code;
}

namespace {

int report_header(bool just_read)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d) return 0;
    xlfui_processMessage(STEP_MSG_HEADER_HEADING, 0);
    char **labels = ui4095(104);
    stepkit::Instance *description = d->header("file_description");
    stepkit::Instance *name = d->header("file_name");
    report_list(labels, 1, description, "description");
    report_string(labels, 2, description, "implementation_level");
    report_string(labels, 3, name, "name");
    report_string(labels, 4, name, "time_stamp");
    report_list(labels, 5, name, "author");
    report_list(labels, 6, name, "organization");
    report_string(labels, 7, name, "preprocessor_version");
    report_string(labels, 8, name, "originating_system");
    report_string(labels, 9, name, "authorization");
    if (d->schema_count() == 0) report_value(labels, 10, nullptr);
    for (size_t k = 0; k < d->schema_count(); ++k) report_value(labels, 10, d->schema_name(k));

    xlfui_processMessage(STEP_MSG_INSTANCE_COUNTS_HEADING, 0);
    int total = report_counts(just_read);
    xlfui_processMessage(STEP_MSG_INSTANCE_TOTAL, 0, total);
    return 0;
}

} // namespace

extern "C" int report_step_file_header(void) { return report_header(false); }

extern "C" int read_cad_part_for_export(char *, char *input)
{
    // Promotions are taken when their module is in the build; the read goes on without them.
    if (!have(im8300) || !have(im1200) || !have(im1100) || !have(XLF_set_set_level) ||
        !have(resetZQErrorCount) || !have(processCurrentPartExHndlr))
        return run_stage_not_available("reading the ZQ part for export");

    static volatile int result;
    static int keep_open;
    keep_open = 0;
    qf3192_(&keep_open);
    zqi_set_default_behavior();
    set_export_options();
    XLF_set_set_level(1);
    resetZQErrorCount();

    static jmp_buf frame;
    static volatile int handle;
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        QF_ASSEM_options_t options;
        memset(&options, 0, sizeof options);
        QF_ASSEM_ask_assem_options(&options);
        options.report_failures = 1; // the tenth integer member
        QF_ASSEM_set_assem_options(&options);
        result = im8300(input, 1);
        if (process_promotions) process_promotions();
        if (processing_root_part) processing_root_part();
        if (result == 0) result = im1200(1, input);
        ERROR_cancel_handler(handle);
        if (result != 0) {
            xlfui_processMessage(STEP_MSG_PART_NOT_READ, 1, input);
            if (keep_open == 0) QF_PART_close_all();
        } else {
            result = im1100();
            if (keep_open == 0) QF_PART_close_all();
        }
    } else {
        processCurrentPartExHndlr();
        result = 1;
        if (keep_open == 0) {
            static jmp_buf second;
            if (setjmp(second) == 0) {
                handle = ERROR_set_handler(ERROR__default_handler, second);
                QF_PART_close_all();
                ERROR_cancel_handler(handle);
            } else {
                ERROR_acknowledge_handled();
            }
        }
    }
    if (get_prom_exist_status && get_prom_exist_status() && reset_prom_arrays) reset_prom_arrays();
    return result;
}

extern "C" int open_translation_input(char *output, char *input)
{
    if (resolve_file_schema_name) stepkit::set_file_schema_reader_hook(resolve_file_schema_name);
    const char *pre_step_file = field_text("PRE_STEP_FILE");
    set_pre_step_mode(pre_step_file[0] != '\0');

    int direction = 0;
    if (xlfui_getChooseField_num("CHOOSE_DIRECTION", &direction) != 0) return 0;

    if (direction == 0) {
        int result = open_step_file(output, input, 0);
        free_attribute_names();
        create_product_lists();
        return result;
    }

    int result = read_cad_part_for_export(output, input);
    if (set_export_hooks) set_export_hooks();
    if (!run_pre_step_file_mode()) {
        // Only a part that was read gets a design to be written.
        if (result != 0 || !output || !output[0]) return result;
        make_export_design(output);
        if (prepare_export_parts) prepare_export_parts();
        return result;
    }
    // The pre-STEP file's product data are reused; without it the export goes on alone.
    std::string pre_step(pre_step_file);
    int b = open_step_file(output, &pre_step[0], direction);
    if (prepare_export_parts) prepare_export_parts();
    if (b != 0) {
        set_pre_step_mode(0);
        xlfui_processMessage(STEP_MSG_PRE_STEP_UNREADABLE, 0, pre_step.c_str());
        return 0;
    }
    xlfui_processMessage(STEP_MSG_PRE_STEP_FILE, 0, pre_step.c_str());
    create_product_lists();
    if (link_pre_step_shapes) link_pre_step_shapes();
    return 0;
}

// ---- Passes and the output step ---------------------------------------------------------------

// Set while instance maps or part lists of the pair's passes may be alive; the pair's end frees
// them when the passes did not (a stopped or exhausted pair, the pre-STEP-file mode), so that
// no list with records of a released store reaches the next pair.
static int pass_lists_open = 0;

extern "C" void release_pass_lists(void)
{
    if (pass_lists_open) free_instance_maps();
    pass_lists_open = 0;
    release_pdm_import_lists();
}

extern "C" int run_translation_passes(char **output, int direction)
{
    if (direction == 0) {
        prepare_presentation_import();
        // The passes that are built run in their order; each one that is not built is named, and
        // the pair then stops after the passes.
        int result = 0;
        pass_lists_open = 1;
        if (have(import_product_structure)) {
            set_pass_assembly();
            import_product_structure(output);
        } else {
            result = run_stage_not_available("the assembly pass (products to part files)");
        }
        pass_part_files = part_file_list ? part_file_list->count : 0;
        if (have(import_step_design)) {
            set_pass_geometry();
            import_step_design(output);
        } else {
            result = run_stage_not_available("the geometry pass (shapes to neutral records)");
        }
        if (run_pre_step_file_mode()) {
            if (have(import_pre_step_links))
                import_pre_step_links();
            else
                result = run_stage_not_available("linking the pre-STEP file");
        } else {
            import_pdm_graph();
            map_all_step_instances();
            free_instance_maps();
            pass_lists_open = 0;
        }
        return result;
    }
    reset_presentation_caches();
    if (!have(run_export) || !have(export_product_structure) ||
        (!run_pre_step_file_mode() && !have(write_step_header)))
        return run_stage_not_available("the export walk (ZQ part to STEP)");
    if (!run_pre_step_file_mode()) write_step_header();
    int result = run_export(get_table_file_path());
    export_product_structure();
    return result;
}

extern "C" int run_chosen_direction(char *output)
{
    int direction = 0;
    if (xlfui_getChooseField_num("CHOOSE_DIRECTION", &direction) != 0) return 0;
    int result;
    if (direction != 0) {
        if (!have(write_step_file)) return run_stage_not_available("writing the STEP file");
        pair_design = nullptr; // the writer owns the design from here on
        result = write_step_file(output, direction);
    } else {
        if (run_pre_step_file_mode()) {
            const char *pre_step_file = field_text("PRE_STEP_FILE");
            xlfui_processMessage(STEP_MSG_PRE_STEP_FILE, 0, pre_step_file);
            if (write_step_file) write_step_file(pre_step_file, 0);
        }
        stepkit::Design *d = stepkit::Design::current();
        if (d == pair_design) pair_design = nullptr;
        if (d) stepkit::Design::destroy(d);
        if (!have(build_cad_parts)) return run_stage_not_available("building the ZQ parts");
        if (import_yields_nothing()) {
            char *input = nullptr;
            get_pair_file_name(0, &input);
            xlfui_processMessage(STEP_MSG_NOTHING_TO_BUILD, 0, input ? input : "");
            free(input);
            reset_entity_counts();
            return 1;
        }
        result = build_cad_parts(output);
        if (result != 0) xlfui_processMessage(STEP_MSG_PART_NOT_WRITTEN, 0, output ? output : "");
    }
    reset_entity_counts();
    return result;
}
