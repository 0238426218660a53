// The STEP translator's edits of the class set after it is built: wireframe follows the
// Wireframe module, planes the Surfaces module, and drafting, views, layouts and drawings never
// go out.
#include <string.h>

#include "xlfui_runstate.h"
#include "zqi_masks.h"
#include "zqi_switches.h"

namespace {

struct Class {
    int type, subtype;
};

// The wireframe classes added with the module; removal also takes (7,0) and (8,0).
const Class kWireframe[] = {{2, 0}, {2, 1},   {2, 2}, {3, 0}, {3, 1},  {3, 101}, {5, 0},
                            {5, 1}, {5, 101}, {6, 2}, {6, 3}, {6, 4},  {7, 1},   {7, 2},
                            {8, 1}, {8, 2},   {9, 0}, {9, 1}, {9, 101}};

// A run of subtypes of one type.
struct Run {
    int type, from, to;
};

const Run kDraftingOut[] = {{10, 0, 1},   {12, 0, 0},  {13, 0, 0}, {25, 1, 22},
                            {25, 37, 37}, {26, 1, 18}, {29, 0, 0}, {42, 1, 3}};

const Run kStructureOut[] = {
    {51, 0, 1},  {52, 1, 3},  {53, 1, 19}, {53, 21, 24}, {53, 26, 26}, {53, 30, 40}, {60, 0, 0},
    {61, 0, 1},  {62, 0, 0},  {134, 0, 0}, {165, 0, 0},  {182, 0, 0},  {183, 0, 0},  {196, 0, 0},
    {197, 0, 0}, {198, 0, 0}, {201, 0, 2}, {202, 0, 0},  {204, 0, 0},  {218, 0, 0},  {242, 0, 0},
    {243, 0, 0}, {244, 0, 0}, {245, 0, 0}, {246, 0, 0},  {248, 0, 0},  {251, 0, 0},
};

void remove_runs(const Run *runs, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        for (int s = runs[i].from; s <= runs[i].to; ++s) zqi_mask_remove(runs[i].type, s);
}

} // namespace

extern "C" {

int zqi_step_class_edits(void)
{
    const char *name = XLF_ask_ex_name();
    return name && strstr(name, "step") ? 1 : 0;
}

int zqimpre(const char *part_name, int part)
{
    (void)part_name;
    (void)part;
    if (!zqi_step_class_edits()) return 0;
    if (process_wireframe()) {
        for (const Class &c : kWireframe) zqi_mask_add(c.type, c.subtype);
    } else {
        for (const Class &c : kWireframe) zqi_mask_remove(c.type, c.subtype);
        zqi_mask_remove(7, 0);
        zqi_mask_remove(8, 0);
    }
    remove_runs(kDraftingOut, sizeof kDraftingOut / sizeof kDraftingOut[0]);
    if (process_surface())
        zqi_mask_add(46, 1);
    else
        zqi_mask_remove(46, 1);
    remove_runs(kStructureOut, sizeof kStructureOut / sizeof kStructureOut[0]);
    return 0;
}

} // extern "C"
