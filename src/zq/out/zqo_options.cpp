// Import options and switches of the CAD object builder.
#include "zqo_options.h"

#include <string.h>

#include "xlfui_menu.h"

namespace {

const double kDegree = 0.017453292519943295;
const double kTwentyDegrees = 0.3490658503988659;
const double kInch = 0.0254;

double smooth_ang_tol = 1e-8;
double topology_fixup_tol = 2e-5;
double geometry_fixup_tol = 1e-5;
int bspline_degen_fixup = 1;
int smooth_knot_ins = 0;
int reparam_bsplines = 0;
int simplify_geometry = 0;
int bsurface_map = 0;
int ruled_surface_map = 0;
int bsurface_smooth = 0;
int assembly_map = 0;
int surf_of_rev_limit = 0;
int surf_of_ext_limit = 0;
int sewing = 0;
int snap_ends = 1;
int spline_breakup = 1;
char *input_module = nullptr;

// An "Off"/"On" choose field into *flag: 0 when set, the field-access status when the field
// cannot be read, 3 when its text is neither (the switch then stays).
int read_off_on(const char *keyword, int *flag)
{
    char *text = nullptr;
    int status = xlfui_getChooseField_str(keyword, &text);
    if (status != 0) return status;
    if (text && strcmp(text, "Off") == 0) {
        *flag = 0;
        return 0;
    }
    if (text && strcmp(text, "On") == 0) {
        *flag = 1;
        return 0;
    }
    return 3;
}

// A choose field compared with one text: the field-access status, 0 when the text is the
// choice, 3 otherwise.
int choice_status(const char *keyword, const char *wanted)
{
    int status = 0;
    int chosen = xlfui_isChooseField_str(keyword, wanted, &status);
    return status != 0 ? status : chosen ? 0 : 3;
}

// A choose field whose first choice switches the behaviour on. A field that cannot be read
// leaves the switch as it was.
int read_first_choice_on(const char *keyword, int *flag)
{
    int index = 0;
    if (xlfui_getChooseField_num(keyword, &index) == 0) *flag = index == 0 ? 1 : 0;
    return *flag;
}

int read_inches(const char *keyword, double *tol)
{
    double value = 0.0;
    int status = xlfui_getFloatField_num(keyword, &value);
    if (status == 0) *tol = value * kInch;
    return status;
}

} // namespace

extern "C" {

void zqo_set_default_behavior(void)
{
    enable_snap_ends();
    enable_spline_breakup();
    set_smooth_ang_tol(1e-8);
    SetTopologyFixupTol(2e-5);
    SetGeometryFixupTol(1e-5);
    SetBSurfaceMap(0);
    SetRuledSurfaceMap(0);
    SetBSurfaceSmoothFlag(0);
    SetAssemblyMap(0);
    SetSurOfRevLimitFlag(0);
    SetSurOfExtLimitFlag(0);
}

void zqo_set_product_behavior(void) {}

void set_smooth_ang_tol(double tol) { smooth_ang_tol = tol; }
double ask_smooth_ang_tol(void) { return smooth_ang_tol; }
void disable_smooth_ang_tol(void) { smooth_ang_tol = 1e-8; }

double ang_tol_from_dist(double distance) { return distance < 0.001 ? 0.1 : kTwentyDegrees; }

int read_smooth_ang_tol(void)
{
    smooth_ang_tol = 1e-8;
    double degrees = 0.0;
    int status = xlfui_getFloatField_num("BSPLINE_SMOOTH_ANG_TOL", &degrees);
    if (status == 0)
        smooth_ang_tol = degrees * kDegree;
    else
        smooth_ang_tol = ang_tol_from_dist(geometry_fixup_tol);
    return status;
}

void SetTopologyFixupTol(double tol) { topology_fixup_tol = tol; }
double GetTopologyFixupTol(void) { return topology_fixup_tol; }
int ReadUITopologyFixupTol(void) { return read_inches("TRIM_SURF_TOL", &topology_fixup_tol); }

void SetGeometryFixupTol(double tol)
{
    geometry_fixup_tol = tol;
    read_smooth_ang_tol();
}
double GetGeometryFixupTol(void) { return geometry_fixup_tol; }
int ReadUIGeometryFixupTol(void)
{
    int status = read_inches("FIXUP_TOL", &geometry_fixup_tol);
    if (status == 0) read_smooth_ang_tol();
    return status;
}

void enable_bspline_degen_fixup(void) { bspline_degen_fixup = 1; }
void disable_bspline_degen_fixup(void) { bspline_degen_fixup = 0; }
int ask_bspline_degen_fixup(void) { return bspline_degen_fixup; }
int read_bspline_degen_fixup(void)
{
    bspline_degen_fixup = 1;
    int status = choice_status("BSPLINE_IMPORT_DEGEN_FIXUP", "Off");
    if (status == 0) bspline_degen_fixup = 0;
    return status;
}

void enable_smooth_knot_ins(void) { smooth_knot_ins = 1; }
void disable_smooth_knot_ins(void) { smooth_knot_ins = 0; }
int ask_smooth_knot_ins(void) { return smooth_knot_ins; }
int read_smooth_knot_ins(void)
{
    smooth_knot_ins = 0;
    int status = choice_status("BSPLINE_SMOOTH_KNOT_INSERTION", "On");
    if (status == 0) smooth_knot_ins = 1;
    return status;
}

void enable_reparam_bsplines(void) { reparam_bsplines = 1; }
void disable_reparam_bsplines(void) { reparam_bsplines = 0; }
int ask_reparam_bsplines(void) { return reparam_bsplines; }
int read_reparam_bsplines(void)
{
    reparam_bsplines = 0;
    int status = choice_status("BSPLINE_IMPORT_REPARAMETERIZATION", "On");
    if (status == 0) reparam_bsplines = 1;
    return status;
}

void enable_simplify_geometry(void) { simplify_geometry = 1; }
void disable_simplify_geometry(void) { simplify_geometry = 0; }
int ask_simplify_geometry(void) { return simplify_geometry; }
int read_simplify_geometry(void)
{
    simplify_geometry = 0;
    return 0;
}

void SetBSurfaceMap(int value) { bsurface_map = value; }
int GetBSurfaceMap(void) { return bsurface_map; }
int ReadUIBSurfaceMap(void) { return read_off_on("BSURFACE_MAP", &bsurface_map); }

void SetRuledSurfaceMap(int value) { ruled_surface_map = value; }
int GetRuledSurfaceMap(void) { return ruled_surface_map; }
int ReadUIRuledSurfaceMap(void)
{
    char *text = nullptr;
    int status = xlfui_getChooseField_str("RULED_SURFACE_MAP", &text);
    if (status != 0) return status;
    if (text && strcmp(text, "B-Surface") == 0) {
        ruled_surface_map = 1;
        return 0;
    }
    if (text && strcmp(text, "Cylinder") == 0) {
        ruled_surface_map = 2;
        return 0;
    }
    return 3;
}

void SetBSurfaceSmoothFlag(int value) { bsurface_smooth = value; }
int GetBSurfaceSmoothFlag(void) { return bsurface_smooth; }
int ReadUIBSurfaceSmoothFlag(void) { return read_off_on("SMOOTH_BSURFS", &bsurface_smooth); }

void SetAssemblyMap(int value) { assembly_map = value; }
int GetAssemblyMap(void) { return assembly_map; }
int ReadUIAssemblyMap(void) { return read_off_on("ASSEMBLY_MAP", &assembly_map); }

void SetSurOfRevLimitFlag(int value) { surf_of_rev_limit = value; }
int GetSurOfRevLimitFlag(void) { return surf_of_rev_limit; }
int ReadUISurOfRevLimitFlag(void) { return read_off_on("SURFOFREV_MAP", &surf_of_rev_limit); }

void SetSurOfExtLimitFlag(int value) { surf_of_ext_limit = value; }
int GetSurOfExtLimitFlag(void) { return surf_of_ext_limit; }
int ReadUISurOfExtLimitFlag(void) { return read_off_on("SURFOFEXT_MAP", &surf_of_ext_limit); }

void SetSewingFlag(int value) { sewing = value != 0 ? 1 : 0; }
int GetSewingFlag(void) { return sewing ? 1 : 0; }
int ReadUISewingFlag(void) { return read_off_on("AUTOMATIC_SURF_SEW", &sewing); }

void enable_snap_ends(void) { snap_ends = 1; }
void disable_snap_ends(void) { snap_ends = 0; }
int snap_curve_ends_in_loop(void) { return snap_ends; }
int read_snap_ends_flag(void) { return read_first_choice_on("SNAP_ENDS_FOR_LOOP", &snap_ends); }

void enable_spline_breakup(void) { spline_breakup = 1; }
void disable_spline_breakup(void) { spline_breakup = 0; }
int break_spline_at_faults(void) { return spline_breakup; }
int read_spline_breakup(void) { return read_first_choice_on("SPLINE_BREAK_UP", &spline_breakup); }

int one_face_switch(void)
{
    int index = 1;
    if (xlfui_getChooseField_num("SINGLE_FACES", &index) != 0) return 0;
    return index == 0 ? 1 : 0;
}

int smoothing_on_switch(void)
{
    int value = 1;
    call_ui_get_menu_field_choose("SMOOTHING_ON", &value);
    return value;
}

void ZQO_set_XLF_INPUT_MOD(char *name) { input_module = name; }
char *ZQO_get_XLF_INPUT_MOD(void) { return input_module; }

} // extern "C"
