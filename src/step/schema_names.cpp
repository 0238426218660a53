// FILE_SCHEMA names on reading and writing, the pre-STEP-file flag and the AP214 schema names.
#include "schema_names.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "opt_flags.h"
#include "stepkit/stepkit.h"
#include "xlfui_menu.h"

namespace {

// The translator's own name decides the schema added beside an unknown one.
const char translator_name[] = "step203zq";

// Belongs to the last name resolve_file_schema_name saw, since each call clears it first. When a
// file names several schemas, a known one after an unknown one leaves it 0.
int foreign_schema = 0;
int pre_step_file = 0;

// Cuts text at the first occurrence of what, with the blanks just before it.
void cut_at(char *text, const char *what)
{
    char *at = strstr(text, what);
    if (!at) return;
    while (at > text && at[-1] == ' ') --at;
    *at = '\0';
}

// Compares exactly, so the name must already be lower-cased and cut.
bool is_extension_schema(const char *name)
{
    return strcmp(name, "shape_appearance_layer_mim") == 0 ||
           strcmp(name, "shape_appearance_layers_groups") == 0 ||
           strcmp(name, "geometric_validation_properties_mim") == 0;
}

} // namespace

extern "C" int resolve_file_schema_name(stepkit::Design *design, char *name)
{
    foreign_schema = 0;
    if (!name) return 0;
    // The order counts: "_cc" is matched in lower case, so that cut has to follow the tolower
    // loop. "AUTOMOTIVE_DESIGN_CC2 { 1 2 10303 214 -1 1 5 1 }" loses its braces and the blank
    // before them, is lower-cased, then loses "_cc2" and ends as "automotive_design".
    cut_at(name, "{");
    cut_at(name, ",");
    for (char *p = name; *p; ++p) *p = (char)tolower((unsigned char)*p);
    cut_at(name, "_cc");
    bool ours = strncmp(name, "ccd", 3) == 0 || is_extension_schema(name);
    if (design) design->add_schema(ours ? "config_control_design" : name);
    // An unknown name has already been added as it stands; the schema picked by translator_name
    // comes second. That name holds "203", so the second one is config_control_design.
    if (!ours && strcmp(name, "config_control_design") != 0 &&
        strcmp(name, "automotive_design") != 0) {
        foreign_schema = 1;
        if (design)
            design->add_schema(strstr(translator_name, "203") ? "config_control_design"
                                                              : "automotive_design");
    }
    return 0;
}

extern "C" int is_foreign_schema(void) { return foreign_schema; }
extern "C" void clear_foreign_schema(void) { foreign_schema = 0; }

// The "','" inside the texts ends one quoted name and starts the next; the outermost quotes are
// not part of the text.
extern "C" const char *get_ap203_file_schema(const char *)
{
    bool layers = xlfui_isChooseField_str("AP203_COLLAY_EXT", "On", nullptr);
    bool validation = xlfui_isChooseField_str("EXPORT_VALPROPS", "On", nullptr);
    if (layers && validation)
        return "CONFIG_CONTROL_DESIGN','SHAPE_APPEARANCE_LAYER_MIM','GEOMETRIC_VALIDATION_"
               "PROPERTIES_MIM";
    if (layers) return "CONFIG_CONTROL_DESIGN','SHAPE_APPEARANCE_LAYER_MIM";
    if (validation) return "CONFIG_CONTROL_DESIGN','GEOMETRIC_VALIDATION_PROPERTIES_MIM";
    return nullptr;
}

extern "C" void set_export_hooks(void)
{
    // One hook serves both options because get_ap203_file_schema looks at both again when it runs.
    // Returning here therefore loses nothing when EXPORT_VALPROPS is "On" too.
    if (xlfui_isChooseField_str("AP203_COLLAY_EXT", "On", nullptr)) {
        stepkit::set_file_schema_writer_hook(get_ap203_file_schema);
        set_colour_layer_extension();
        return;
    }
    if (xlfui_isChooseField_str("EXPORT_VALPROPS", "On", nullptr))
        stepkit::set_file_schema_writer_hook(get_ap203_file_schema);
}

extern "C" void ap214_export_hook(void) {}

extern "C" const char *get_ap214_schema_name(void)
{
    // The first flag wins if both are set; with neither, the CC2 name is used.
    if (is_ap214_is()) return "AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }";
    if (is_ap214_dis()) return "AUTOMOTIVE_DESIGN { 1 0 10303 214 0 1 1 1 }";
    return "AUTOMOTIVE_DESIGN_CC2 { 1 2 10303 214 -1 1 5 1 }";
}

extern "C" int test_step_write(const char *name)
{
    stepkit::Design *d = stepkit::Design::current();
    if (!d || !name) return 1;
    // Copied before the save and put back afterwards, whether or not the save succeeded, so the
    // design keeps its name.
    std::string old_name = d->name();
    stepkit::set_short_names(true);
    bool ok = d->save_as((std::string(name) + "_rose_test").c_str());
    d->set_name(old_name.c_str());
    return ok ? 0 : 1;
}

extern "C" void set_pre_step_file_mode(void) { pre_step_file = 1; }
extern "C" void clear_pre_step_file_mode(void) { pre_step_file = 0; }
extern "C" int is_pre_step_file_mode(void) { return pre_step_file; }
