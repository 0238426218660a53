// Option fields against the switches and flags they set: the import modules, the export options,
// the CAD-side fix-up settings and the import option readers, with the defaults that hold when
// a field is missing.
#include <math.h>

#include <string>

#include "dispatch_support.h"
#include "opt_flags.h"
#include "zqi_switches.h"
#include "zqo_options.h"

// The reader's class set, as this test program records it: the routines stand in for the
// reader's own, which the option masks reach through weak references.
std::vector<std::pair<int, int>> mask_added, mask_removed;
// Calls are kept in the order they arrive, because the mask test below checks pairs by their
// position. The C linkage lets this definition satisfy the reference by its plain name.
extern "C" int zqi_mask_add(int type, int subtype)
{
    mask_added.emplace_back(type, subtype);
    return 1;
}
extern "C" int zqi_mask_remove(int type, int subtype)
{
    mask_removed.emplace_back(type, subtype);
    return 1;
}

namespace {

// Builds the MODULES_MASK field with a star on each option whose name occurs in chosen. This is a
// plain substring test, which works because no module name is contained in another; an empty text
// selects nothing.
std::string modules(const std::string &chosen)
{
    std::string s = "  select MODULES_MASK \"Data\" max=0\n";
    for (const char *m : {"Solids", "Surfaces", "Wireframe", "Product Data"})
        s += std::string(chosen.find(m) != std::string::npos ? "    option* \"" : "    option \"") +
             m + "\"\n";
    return s;
}

// A failed ASSERT leaves only this helper, not the test that called it, so the test goes on with
// the old choice and the failure already reported.
void choose(const char *keyword, int index)
{
    ASSERT_EQ(xlfui_setChooseField_num(keyword, index), 0) << keyword;
}

struct ModuleCase {
    const char *chosen; // the selected options; "-" for a menu without the field
    int solids, surfaces, wireframe, product_data;
};

TEST(ImportModules, SelectedModulesSetTheSwitches)
{
    // A menu without the field expects the same result as a field with nothing selected: all four
    // modules off.
    const ModuleCase cases[] = {
        {"", 0, 0, 0, 0},          {"-", 0, 0, 0, 0},
        {"Solids", 1, 0, 0, 0},    {"Surfaces Product Data", 0, 1, 0, 1},
        {"Wireframe", 0, 0, 1, 0}, {"Solids Surfaces Wireframe Product Data", 1, 1, 1, 1},
    };
    for (const ModuleCase &c : cases) {
        SCOPED_TRACE(c.chosen);
        dtest::load_menu(std::string(c.chosen) == "-" ? "  string OTHER \"x\" max=0 value=\"\"\n"
                                                      : modules(c.chosen));
        dtest::set_modules(true, true, true, true); // whatever came before is cleared
        set_import_modules();
        EXPECT_EQ(c.solids, process_solids_to_brep());
        EXPECT_EQ(c.surfaces, process_surface());
        EXPECT_EQ(c.wireframe, process_wireframe());
        EXPECT_EQ(c.product_data, is_product_data_enabled());
    }
}

// Choices are set by index, and the two lists are ordered differently. Index 0 is B-rep for solids
// but topologically bounded surfaces for sheets, while index 1 is geometrically bounded surfaces
// in both.
const char *kExportFields =
    "  choose SOL_OUTPUT_TYPE \"Solids\"\n    option \"as B-rep Solids\"\n"
    "    option \"as Geom. Bounded Surfaces\"\n    option \"as Top. Bounded Surfaces\"\n"
    "  choose SURF_OUTPUT_TYPE \"Sheets\"\n    option \"as Top. Bounded Surfaces\"\n"
    "    option \"as Geom. Bounded Surfaces\"\n"
    "  choose PERIODIC_SURFACE_MAP \"Periodic\"\n    option \"Off\"\n    option \"On\"\n";

struct SolidCase {
    int form; // SOL_OUTPUT_TYPE choice
    int cc2, cc4, cc6;
};

TEST(ExportOptions, SolidOutputFormsChooseTheConformanceClass)
{
    // Exactly one class is on for each form: B-rep solids give cc6, geometrically bounded surfaces
    // cc2 and topologically bounded surfaces cc4.
    const SolidCase cases[] = {{0, 0, 0, 1}, {1, 1, 0, 0}, {2, 0, 1, 0}};
    for (const SolidCase &c : cases) {
        SCOPED_TRACE(c.form);
        dtest::load_menu(modules("Solids") + kExportFields);
        choose("SOL_OUTPUT_TYPE", c.form);
        set_export_options();
        EXPECT_EQ(process_solids_to_brep(), 1);
        EXPECT_EQ(c.cc2, process_solids_as_cc2());
        EXPECT_EQ(c.cc4, process_solids_as_cc4());
        EXPECT_EQ(c.cc6, process_solids_as_cc6());
    }
    // Without solids every solid form is off.
    // (the reader's defaults switch solids off before the options are set, as before a part read)
    dtest::load_menu(modules("Wireframe") + kExportFields);
    // Class 6 is switched on beforehand so that the zero expected below has to come from the calls
    // that follow.
    enable_solids_as_cc6();
    zqi_set_default_behavior();
    set_export_options();
    EXPECT_EQ(process_solids_to_brep(), 0);
    EXPECT_EQ(process_solids_as_cc6(), 0);
    EXPECT_EQ(process_wireframe(), 1);
}

TEST(ExportOptions, SheetFormsAndSheetProcessing)
{
    dtest::load_menu(modules("Surfaces") + kExportFields);
    // No sheet form has been chosen yet, so the first option, topologically bounded surfaces,
    // applies and gives cc4. Choosing index 1 afterwards must switch cc2 on and cc4 off again.
    set_export_options();
    EXPECT_EQ(process_sheets_on(), 1);
    EXPECT_EQ(process_sheets_to_brep(), 1);
    EXPECT_EQ(process_surfaces_as_cc4(), 1);
    EXPECT_EQ(process_surfaces_as_cc2(), 0);
    choose("SURF_OUTPUT_TYPE", 1);
    set_export_options();
    EXPECT_EQ(process_surfaces_as_cc2(), 1);
    EXPECT_EQ(process_surfaces_as_cc4(), 0);

    // Without surfaces sheets are neither processed nor converted.
    dtest::load_menu(modules("Solids") + kExportFields);
    set_export_options();
    EXPECT_EQ(process_surface(), 0);
    EXPECT_EQ(process_sheets_on(), 0);
    EXPECT_EQ(process_sheets_to_brep(), 0);
}

TEST(ExportOptions, FixedReaderSettingsAndFlags)
{
    dtest::load_menu(modules("Product Data") + kExportFields);
    // These four switches are set to the opposite of what is expected, so the zeros below show
    // that set_export_options writes them itself.
    enableFaces();
    set_colour_layer_extension();
    set_drafting_export();
    enable_view_erasures();
    set_export_options();
    EXPECT_EQ(faces_enabled(), 0);
    EXPECT_EQ(solid_info_required(), 1);
    EXPECT_EQ(kv_bspline_in_kv_form(), 0);
    EXPECT_EQ(process_ref_to_group(), 1);
    EXPECT_EQ(scribe_solid_faces(), 0);
    EXPECT_EQ(is_colour_layer_extension(), 0);
    EXPECT_EQ(is_drafting_export(), 0);
    EXPECT_EQ(process_view_erasures(), 0);
    EXPECT_EQ(is_product_data_enabled(), 1);
    // One menu choice drives both scribing switches, so they are checked together.
    choose("PERIODIC_SURFACE_MAP", 1);
    set_export_options();
    EXPECT_EQ(scribe_solid_faces(), 1);
    EXPECT_EQ(scribe_instead_of_seam_realize(), 1);
}

struct EditionCase {
    const char *field; // menu lines of AP214_DIS_OR_CD1, "" for none
    int choice;
    int is, dis, cd;
};

TEST(ExportOptions, Ap214EditionFlags)
{
    const char *editions =
        "  choose AP214_DIS_OR_CD1 \"AP214\"\n    option \"IS\"\n    option \"DIS\"\n"
        "    option \"CD1\"\n    option \"\"\n";
    // Choice 3 has an empty text and ends as CD, like choice 2. With no field at all none of the
    // editions is left on, although all three flags are set before each run.
    const EditionCase cases[] = {
        {"", 0, 0, 0, 0},       {editions, 0, 1, 0, 0}, {editions, 1, 0, 1, 0},
        {editions, 2, 0, 0, 1}, {editions, 3, 0, 0, 1},
    };
    for (const EditionCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.choice) + (c.field[0] ? "" : " no field"));
        dtest::load_menu(modules("") + c.field);
        if (c.field[0]) choose("AP214_DIS_OR_CD1", c.choice);
        set_ap214_is();
        set_ap214_dis();
        set_ap214_cd();
        set_export_options();
        EXPECT_EQ(c.is, is_ap214_is());
        EXPECT_EQ(c.dis, is_ap214_dis());
        EXPECT_EQ(c.cd, is_ap214_cd());
    }
}

// The export masks: classes 10/0 and 10/1 always out, the wireframe classes in or out with
// the module, drafting classes out unless drafting is exported.
TEST(ExportMasks, ClassesFollowWireframeAndDrafting)
{
    // The removed count adds the 2 fixed pairs, 21 wireframe pairs when that module is off, and 39
    // drafting pairs (21 and 18) when drafting is off. With wireframe on and drafting off that is
    // 2 + 39 = 41; with both off it is 62.
    struct Case {
        bool wireframe, drafting;
        size_t added, removed;
    } cases[] = {
        {true, false, 21, 2 + 21 + 18}, {false, false, 0, 2 + 21 + 21 + 18}, {true, true, 21, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.wireframe) + std::to_string(c.drafting));
        mask_added.clear();
        mask_removed.clear();
        c.wireframe ? enable_wireframe() : disable_wireframe();
        c.drafting ? set_drafting_export() : clear_drafting_export();
        apply_export_masks();
        EXPECT_EQ(c.added, mask_added.size());
        EXPECT_EQ(c.removed, mask_removed.size());
        ASSERT_GE(mask_removed.size(), 2u);
        EXPECT_EQ(std::make_pair(10, 0), mask_removed[0]);
        EXPECT_EQ(std::make_pair(10, 1), mask_removed[1]);
        // The wireframe pairs are the same and in the same order either way; only the list
        // changes. When removed they follow the two fixed pairs, hence the offset of 2.
        const auto &wire = c.wireframe ? mask_added : mask_removed;
        size_t from = c.wireframe ? 0 : 2;
        ASSERT_GE(wire.size(), from + 21);
        EXPECT_EQ(std::make_pair(2, 0), wire[from]);
        EXPECT_EQ(std::make_pair(3, 101), wire[from + 5]);
        EXPECT_EQ(std::make_pair(9, 101), wire[from + 20]);
        if (!c.drafting) {
            // The 39 drafting pairs come last, so the first of them is at 41 - 39 = 2 with
            // wireframe on and at 62 - 39 = 23 with it off.
            EXPECT_EQ(std::make_pair(25, 1), mask_removed[mask_removed.size() - 39]);
            EXPECT_EQ(std::make_pair(26, 18), mask_removed.back());
        }
    }
    // The switches outlive the test, so both are put back to off for the tests that run after it.
    disable_wireframe();
    clear_drafting_export();
}

// ---- The import options of the CAD side ----------------------------------------------------

const char *kImportFields =
    "  choose SMOOTH_BSURFS \"s\"\n    option \"Off\"\n    option \"On\"\n"
    "  choose BSURFACE_MAP \"b\"\n    option \"Off\"\n    option \"On\"\n    option \"on\"\n"
    "  choose ASSEMBLY_MAP \"a\"\n    option \"Off\"\n    option \"On\"\n"
    "  choose AUTOMATIC_SURF_SEW \"w\"\n    option \"Off\"\n    option \"On\"\n"
    "  choose SURFOFREV_MAP \"r\"\n    option \"Off\"\n    option \"On\"\n"
    "  choose SURFOFEXT_MAP \"e\"\n    option \"Off\"\n    option \"On\"\n"
    "  choose BSPLINE_SMOOTH_KNOT_INSERTION \"k\"\n    option \"Off\"\n    option \"On\"\n"
    "  choose BSPLINE_IMPORT_REPARAMETERIZATION \"p\"\n    option \"Off\"\n    option \"On\"\n"
    "  choose BSPLINE_IMPORT_DEGEN_FIXUP \"d\"\n    option \"On\"\n    option \"Off\"\n"
    "  choose SINGLE_FACES \"f\"\n    option \"On\"\n    option \"Off\"\n"
    "  choose RULED_SURFACE_MAP \"u\"\n    option \"None\"\n    option \"B-Surface\"\n    option "
    "\"Cylinder\"\n"
    "  choose SNAP_ENDS_FOR_LOOP \"n\"\n    option \"Yes\"\n    option \"No\"\n"
    "  real TRIM_SURF_TOL \"t\" min=0 max=1 precision=-1e6 value=0.001\n"
    "  real FIXUP_TOL \"x\" min=0 max=1 precision=-1e6 value=0.01\n";

// Kept apart from kImportFields so that a menu can be loaded with or without an angle. The value
// is in degrees: 5 is read as 5 times pi/180, about 0.0873 radians.
const char *kSmoothAngle =
    "  real BSPLINE_SMOOTH_ANG_TOL \"g\" min=0 max=90 precision=-1e6 value=5\n";

TEST(ImportSwitches, OffOnReadersCompareExactlyAndKeepTheSwitchOtherwise)
{
    dtest::load_menu(kImportFields);
    // The switch starts at the opposite value, so the 0 read back must have been written by the
    // reader.
    SetBSurfaceMap(1);
    EXPECT_EQ(ReadUIBSurfaceMap(), 0); // "Off"
    EXPECT_EQ(GetBSurfaceMap(), 0);
    choose("BSURFACE_MAP", 1);
    EXPECT_EQ(ReadUIBSurfaceMap(), 0);
    EXPECT_EQ(GetBSurfaceMap(), 1);
    choose("BSURFACE_MAP", 2); // "on": not a text the reader knows
    SetBSurfaceMap(0);
    EXPECT_NE(0, ReadUIBSurfaceMap());
    EXPECT_EQ(GetBSurfaceMap(), 0);

    dtest::load_menu("  string OTHER \"x\" max=0 value=\"\"\n");
    SetBSurfaceSmoothFlag(1);
    // The return value tells the cases apart: 2 for a missing field, 1 for a field of another
    // kind, 0 for a text that was taken over. In the first two the switch keeps its value.
    EXPECT_EQ(ReadUIBSurfaceSmoothFlag(), 2); // missing: the switch stays
    EXPECT_EQ(GetBSurfaceSmoothFlag(), 1);
    dtest::load_menu("  string SMOOTH_BSURFS \"x\" max=0 value=\"On\"\n");
    EXPECT_EQ(ReadUIBSurfaceSmoothFlag(), 1); // another kind of field
    EXPECT_EQ(GetBSurfaceSmoothFlag(), 1);
    SetBSurfaceSmoothFlag(0);
}

TEST(ImportSwitches, FlagReadersStartFromTheirPreset)
{
    dtest::load_menu("  string OTHER \"x\" max=0 value=\"\"\n");
    // All three switches start opposite to their presets. Unlike the ReadUI readers above, these
    // write the preset even when the field is missing and 2 is returned, so the values end at 0, 0
    // and 1.
    enable_smooth_knot_ins();
    enable_reparam_bsplines();
    disable_bspline_degen_fixup();
    EXPECT_EQ(read_smooth_knot_ins(), 2);
    EXPECT_EQ(read_reparam_bsplines(), 2);
    EXPECT_EQ(read_bspline_degen_fixup(), 2);
    EXPECT_EQ(ask_smooth_knot_ins(), 0);
    EXPECT_EQ(ask_reparam_bsplines(), 0);
    EXPECT_EQ(ask_bspline_degen_fixup(), 1);

    dtest::load_menu(kImportFields);
    choose("BSPLINE_SMOOTH_KNOT_INSERTION", 1);
    // This field lists On first, so index 1 means Off, the reverse of the knot insertion field
    // above.
    choose("BSPLINE_IMPORT_DEGEN_FIXUP", 1);
    EXPECT_EQ(read_smooth_knot_ins(), 0);
    EXPECT_EQ(ask_smooth_knot_ins(), 1);
    EXPECT_EQ(read_bspline_degen_fixup(), 0);
    EXPECT_EQ(ask_bspline_degen_fixup(), 0);
    // Off is already the preset of this switch. The call returns non-zero although the field is
    // there, so a non-zero return does not by itself mean a missing field.
    EXPECT_NE(0, read_reparam_bsplines()); // "Off"
    EXPECT_EQ(ask_reparam_bsplines(), 0);
    enable_simplify_geometry();
    read_simplify_geometry();
    EXPECT_EQ(ask_simplify_geometry(), 0);
}

TEST(ImportSwitches, SmoothingAngleFollowsTheFieldOrTheGeometryTolerance)
{
    // Without the field the angle depends on the geometry tolerance: 0.0005 gives 0.1 radians and
    // 0.002 gives 20 degrees, about 0.349. With the field its 5 degrees win for both tolerances.
    struct Case {
        bool field;
        double geometry_tol, smoothing;
    } cases[] = {
        {false, 0.0005, 0.1},
        {false, 0.002, 0.3490658503988659},
        {true, 0.0005, 5 * 0.017453292519943295},
        {true, 0.002, 5 * 0.017453292519943295},
    };
    for (const Case &c : cases) {
        dtest::load_menu(c.field ? kSmoothAngle : "  string OTHER \"x\" max=0 value=\"\"\n");
        SetGeometryFixupTol(c.geometry_tol);
        EXPECT_DOUBLE_EQ(c.smoothing, ask_smooth_ang_tol()) << c.field << " " << c.geometry_tol;
        EXPECT_DOUBLE_EQ(c.geometry_tol, GetGeometryFixupTol());
    }
    // The step between the two angles lies above 0.0009 and no higher than 0.001, since 0.001
    // itself already gives the larger one.
    EXPECT_DOUBLE_EQ(0.1, ang_tol_from_dist(0.0009));
    EXPECT_DOUBLE_EQ(0.3490658503988659, ang_tol_from_dist(0.001));
    // Disabling overrides the angle derived before and leaves a tolerance of 1e-8.
    disable_smooth_ang_tol();
    EXPECT_DOUBLE_EQ(1e-8, ask_smooth_ang_tol());
}

TEST(ImportSwitches, InchTolerancesSewingAndRuledSurfaces)
{
    dtest::load_menu(kImportFields);
    EXPECT_EQ(ReadUITopologyFixupTol(), 0);
    // The fields hold inches and the getters return metres: 0.001 times 0.0254 is 0.0000254, and
    // 0.01 times 0.0254 is 0.000254.
    EXPECT_NEAR(0.0000254, GetTopologyFixupTol(), 1e-15);
    EXPECT_EQ(ReadUIGeometryFixupTol(), 0);
    EXPECT_NEAR(0.000254, GetGeometryFixupTol(), 1e-15);
    EXPECT_DOUBLE_EQ(0.1, ask_smooth_ang_tol()); // re-derived from 0.000254
    // The setter reduces a non-zero value to 1, so 7 reads back as 1.
    SetSewingFlag(7);
    EXPECT_EQ(GetSewingFlag(), 1);
    SetSewingFlag(0);
    EXPECT_EQ(GetSewingFlag(), 0);
    SetRuledSurfaceMap(0);
    // None returns non-zero and leaves the map at 0. Cylinder, at index 2, returns 0 and stores 2.
    EXPECT_NE(0, ReadUIRuledSurfaceMap());
    EXPECT_EQ(GetRuledSurfaceMap(), 0);
    choose("RULED_SURFACE_MAP", 2);
    EXPECT_EQ(ReadUIRuledSurfaceMap(), 0);
    EXPECT_EQ(GetRuledSurfaceMap(), 2);
    SetRuledSurfaceMap(0);
}

TEST(ImportSwitches, ChoiceIndexReaders)
{
    dtest::load_menu(kImportFields);
    // On is the first option of SINGLE_FACES, so index 0 gives 1 and index 1 gives 0.
    EXPECT_EQ(one_face_switch(), 1);
    choose("SINGLE_FACES", 1);
    EXPECT_EQ(one_face_switch(), 0);
    disable_snap_ends();
    EXPECT_EQ(read_snap_ends_flag(), 1); // first choice: on
    choose("SNAP_ENDS_FOR_LOOP", 1);
    EXPECT_EQ(read_snap_ends_flag(), 0);
    EXPECT_EQ(smoothing_on_switch(), 1); // no SMOOTHING_ON field

    // Without their fields: no single faces, and the snapping switch stays as it was on every
    // call (it does not toggle).
    dtest::load_menu("  choose SMOOTHING_ON \"m\"\n    option \"Off\"\n    option \"On\"\n");
    // The two switches differ when their field is missing: single faces read 0, whereas smoothing
    // read 1 above and gives 0 here only because its field now exists with Off as first choice.
    EXPECT_EQ(one_face_switch(), 0);
    EXPECT_EQ(smoothing_on_switch(), 0);
    enable_snap_ends();
    EXPECT_EQ(read_snap_ends_flag(), 1);
    EXPECT_EQ(read_snap_ends_flag(), 1);
    EXPECT_EQ(snap_curve_ends_in_loop(), 1);
    disable_spline_breakup();
    EXPECT_EQ(read_spline_breakup(), 0);
    enable_spline_breakup();
}

// The defaults before an import, then the fix-up settings: the smoothing angle ends at 0.1
// whatever BSPLINE_SMOOTH_ANG_TOL says, and each option reader takes its field.
TEST(ImportSwitches, DefaultsAndFixupSettingsBeforeAnImport)
{
    dtest::load_menu(std::string(kImportFields) + kSmoothAngle);
    disable_snap_ends();
    // These switches are set to 1 so that the zeros checked after the defaults are known to come
    // from zqo_set_default_behavior.
    SetAssemblyMap(1);
    SetSurOfRevLimitFlag(1);
    zqo_set_default_behavior();
    EXPECT_EQ(snap_curve_ends_in_loop(), 1);
    EXPECT_EQ(break_spline_at_faults(), 1);
    // The menu's tolerances would give 2.54e-5 and 2.54e-4 metres, so these values show that the
    // defaults are fixed and do not come from the fields.
    EXPECT_DOUBLE_EQ(2e-5, GetTopologyFixupTol());
    EXPECT_DOUBLE_EQ(1e-5, GetGeometryFixupTol());
    EXPECT_DOUBLE_EQ(5 * 0.017453292519943295,
                     ask_smooth_ang_tol()); // re-derived by the geometry setter
    EXPECT_EQ(GetAssemblyMap(), 0);
    EXPECT_EQ(GetSurOfRevLimitFlag(), 0);

    choose("ASSEMBLY_MAP", 1);
    choose("AUTOMATIC_SURF_SEW", 1);
    choose("SURFOFEXT_MAP", 1);
    choose("SMOOTH_BSURFS", 1);
    set_cad_fixup_options();
    // The topology tolerance drops from 2e-5 to 1e-5 here, while the geometry tolerance keeps its
    // default.
    EXPECT_DOUBLE_EQ(1e-5, GetTopologyFixupTol());
    EXPECT_DOUBLE_EQ(1e-5, GetGeometryFixupTol());
    EXPECT_DOUBLE_EQ(0.1, ask_smooth_ang_tol());
    EXPECT_EQ(GetAssemblyMap(), 1);
    EXPECT_EQ(GetSewingFlag(), 1);
    EXPECT_EQ(GetSurOfExtLimitFlag(), 1);
    // Options that were not chosen above stay at their first entry, which is Off for SURFOFREV_MAP
    // and BSURFACE_MAP but On for the degenerate fix-up.
    EXPECT_EQ(GetSurOfRevLimitFlag(), 0);
    EXPECT_EQ(GetBSurfaceSmoothFlag(), 1);
    EXPECT_EQ(GetBSurfaceMap(), 0);
    EXPECT_EQ(ask_bspline_degen_fixup(), 1);

    zqo_set_default_behavior();
    // Sewing, smoothing and the extrusion limit were switched on by this test and are cleared by
    // hand, so that later tests do not start with them on.
    SetSewingFlag(0);
    SetBSurfaceSmoothFlag(0);
    SetSurOfExtLimitFlag(0);
}

TEST(ImportSwitches, InputModuleText)
{
    char name[] = "step203";
    ZQO_set_XLF_INPUT_MOD(name);
    // EXPECT_EQ on char pointers compares addresses, so the setter must keep the caller's pointer
    // and not a copy of the text. The buffer therefore has to outlive its use, and the test resets
    // the pointer to null before the local array goes away.
    EXPECT_EQ(name, ZQO_get_XLF_INPUT_MOD());
    ZQO_set_XLF_INPUT_MOD(nullptr);
    EXPECT_EQ(ZQO_get_XLF_INPUT_MOD(), nullptr);
}

} // namespace
