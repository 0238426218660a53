// FILE_SCHEMA names: the reader hook that maps every schema name of a file being read to a
// schema the translator understands, the writer hook that names the extension schemas the export
// options ask for, the pre-STEP-file flag, and the AP214 schema names.
#pragma once

namespace stepkit {
class Design;
}

extern "C" {

// Reader hook: cuts the name at '{', ',' and "_cc", lower-cases it and adds the schema to read
// with; always 0. Unknown names set the foreign-schema flag.
int resolve_file_schema_name(stepkit::Design *design, char *name);
// 1 when the last FILE_SCHEMA name the reader hook saw is none it knows.
int is_foreign_schema(void);
void clear_foreign_schema(void);

// Writer hook: the FILE_SCHEMA text chosen by AP203_COLLAY_EXT and EXPORT_VALPROPS, or null for
// the schema's own name.
const char *get_ap203_file_schema(const char *schema);
// Installs the writer hook when either option is "On" (colour-and-layer flag set by the first).
void set_export_hooks(void);
void ap214_export_hook(void);
const char *get_ap214_schema_name(void);
// Writes the current design under name + "_rose_test".
int test_step_write(const char *name);

void set_pre_step_file_mode(void);
void clear_pre_step_file_mode(void);
int is_pre_step_file_mode(void);

} // extern "C"
