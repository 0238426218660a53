// The tolerances of the export side's kernel work (approximation, trimmed-surface lists and
// facetting), each with its default, which a file named by the option READ_ZQ_SOLID_TOL may
// override by name: lines of a name, "=", and a value.
#pragma once

extern "C" {

// Sets every value to its default, then reads the file the option names (when it has one and
// the file opens); a value outside its range is reported (37202) and gets its default.
void set_solid_tols(void);
// The same with the file named here (none: the defaults only).
void set_solid_tols_from_file(const char *file);
// The value of a key of the table ("kv_surface_tol", "facet_convexity", ...); integers come
// as doubles. 0 for a name the table does not have.
double get_solid_tol(const char *key);

} // extern "C"
