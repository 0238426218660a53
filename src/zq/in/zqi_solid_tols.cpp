// The solid tolerance file (see zqi_solid_tols.h): a table of the keys with their kinds,
// accepted ranges and defaults, and a line reader that takes only what it recognises.
#include "zqi_solid_tols.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "xlfui_menu.h"
#include "xlfui_message.h"

namespace {

enum { MSG_TOLERANCE_OUT_OF_RANGE = 37202 };
enum Kind { REAL, INTEGER, TRUNCATED };
// How a value is accepted: lo <= v <= hi, lo < v <= hi, v >= lo, or anything.
enum Range { CLOSED, OPEN_BELOW, AT_LEAST, ANY };

struct Key {
    const char *name;
    Kind kind;
    Range range;
    double lo, hi, def;    // accepted range and default
    double msg_lo, msg_hi; // the limits the message gives
    double value;
};

Key keys[] = {
    {"sp_distance_tol", REAL, CLOSED, 0, 1, 0.1, 0, 1, 0},
    {"sp_max_distance_tol", REAL, AT_LEAST, 0, 0, 1.0, 0, 10000, 0},
    {"kv_surface_tol", REAL, CLOSED, 0, 1, 0.0001, 0, 1, 0},
    {"planarity_tol_max_distance", REAL, CLOSED, 0, 1, 0.0003, 0, 1, 0},
    {"planarity_tol_max_angle", REAL, CLOSED, 0, 1, 0, 0, 1, 0},
    {"surface_tol_max_distance", REAL, CLOSED, 0, 1, 0, 0, 1, 0},
    {"surface_tol_max_angle", REAL, CLOSED, 0, 1, 0.3, 0, 1, 0},
    {"curve_tol_max_distance", REAL, CLOSED, 0, 1, 0, 0, 1, 0},
    {"curve_tol_max_angle", REAL, CLOSED, 0, 1, 0.3, 0, 1, 0},
    {"curve_tol_max_chord_length", REAL, CLOSED, 0, 1, 0, 0, 1, 0},
    {"facet_convexity", INTEGER, CLOSED, 0, 1, 0, 0, 1, 0},
    {"no_sides_per_facet", INTEGER, ANY, 0, 0, 0, 0, 0, 0},
    {"trim_surf_max_iterations", INTEGER, CLOSED, 1, 100, 5, 0, 100, 0},
    {"trim_surf_itera_rate", REAL, OPEN_BELOW, 0, 10, 5.0, 0, 10, 0},
    {"trim_num_trys", TRUNCATED, CLOSED, 1, 100, 5, 0, 100, 0},
    {"kv_max_bplane_tol", REAL, AT_LEAST, 0, 0, 0.001, 0, 10000, 0},
    {"kv_max_cylinder_tol", REAL, AT_LEAST, 0, 0, 0.1, 0, 10000, 0},
    {"kv_max_cone_tol", REAL, AT_LEAST, 0, 0, 0.1, 0, 10000, 0},
    {"kv_max_sphere_tol", REAL, AT_LEAST, 0, 0, 0.1, 0, 10000, 0},
    {"kv_max_bsurface_tol", REAL, AT_LEAST, 0, 0, 0.1, 0, 10000, 0},
    {"kv_max_torus_tol", REAL, AT_LEAST, 0, 0, 0.1, 0, 10000, 0},
    {"kv_max_blend_tol", REAL, AT_LEAST, 0, 0, 0.1, 0, 10000, 0},
    {"kv_max_parsurf_tol", REAL, AT_LEAST, 0, 0, 0.1, 0, 10000, 0},
};

Key *find(const char *name)
{
    for (Key &k : keys)
        if (strcmp(k.name, name) == 0) return &k;
    return nullptr;
}

bool accepted(const Key &k, double v)
{
    switch (k.range) {
        case CLOSED: return v >= k.lo && v <= k.hi;
        case OPEN_BELOW: return v > k.lo && v <= k.hi;
        case AT_LEAST: return v >= k.lo;
        case ANY: return true;
    }
    return false;
}

// The value text of one line for key k: a real read as a double, an integer as an int, a
// truncated real cut to its integer part; false when the text holds no number.
bool parse(const Key &k, const char *text, double *read, double *value)
{
    char *end = nullptr;
    if (k.kind == INTEGER) {
        long v = strtol(text, &end, 10);
        if (end == text) return false;
        *read = *value = (double)(int)v;
        return true;
    }
    double v = strtod(text, &end);
    if (end == text) return false;
    *read = v;
    *value = k.kind == TRUNCATED ? (double)(int)v : v;
    return true;
}

// One line "name = value": a name the table does not have, or a line that does not parse,
// is skipped whole.
void read_line(const char *line, const char *file)
{
    char name[256];
    int used = 0;
    if (sscanf(line, " %255[^= \t\r\n] = %n", name, &used) != 1 || used == 0) return;
    Key *k = find(name);
    if (!k) return;
    double read = 0, value = 0;
    if (!parse(*k, line + used, &read, &value)) return;
    if (accepted(*k, value)) {
        k->value = value;
        return;
    }
    xlfui_processMessage(MSG_TOLERANCE_OUT_OF_RANGE, 0, read, k->name, file, k->msg_lo, k->msg_hi,
                         k->def);
    k->value = k->def;
}

} // namespace

extern "C" {

void set_solid_tols(void)
{
    ui_menu *menu = XLF_ask_main_menu();
    int type = 0;
    void *field = nullptr;
    if (!menu || ui0499(menu, "READ_ZQ_SOLID_TOL", &type, &field) != 0) {
        set_solid_tols_from_file(nullptr);
        return;
    }
    char *file = ui0460(menu, "READ_ZQ_SOLID_TOL");
    set_solid_tols_from_file(file);
    free(file);
}

void set_solid_tols_from_file(const char *file)
{
    for (Key &k : keys) k.value = k.def;
    FILE *f = file && file[0] ? fopen(file, "r") : nullptr;
    if (f) {
        char line[1024];
        while (fgets(line, sizeof line, f)) {
            const size_t n = strlen(line);
            // The rest of an over-long line is no line of its own.
            if (n == sizeof line - 1 && line[n - 1] != '\n') {
                int c;
                while ((c = fgetc(f)) != EOF && c != '\n') {}
            }
            read_line(line, file);
        }
        fclose(f);
    }
}

double get_solid_tol(const char *key)
{
    const Key *k = key ? find(key) : nullptr;
    return k ? k->value : 0;
}

} // extern "C"
