// The layer and class masks of the reader and the test of one object against all the masks.
#include "zqi_masks.h"

#include <stdlib.h>
#include <string.h>

#include "cadapi/qf_legacy.h"
#include "cadapi/drafting.h"
#include "dsp_check.h"
#include "xlf_lists.h"
#include "xlfui_menu.h"
#include "zqi_mask_state.h"
#include "zqi_road.h"
#include "zqi_switches.h"

namespace zqimask {

XlfSet *layers = nullptr;
XlfSet *classes = nullptr;
XlfSet *views = nullptr;
XlfSet *drawings = nullptr;
XlfSet *refsets = nullptr;
XlfSet *refset_classes = nullptr;
int refset_flag = 1;

const char *const kViewList = "viewMaskEntityList";
const char *const kDrawingList = "drawingMaskEntityList";
const char *const kRefsetList = "refsetMaskEntityList";

void free_pieces(char **pieces)
{
    if (!pieces) return;
    for (char **p = pieces; *p; ++p) free(*p);
    free(pieces);
}

void drop(XlfSet *&set)
{
    if (set) XlfSetDestroy(set);
    set = nullptr;
}

} // namespace zqimask

using namespace zqimask;

namespace {

struct Largest {
    int type, max;
};

// The largest subtype of each CAD type that has subtypes.
const Largest kLargest[] = {
    {2, 2},    {3, 101},  {4, 1},    {5, 101}, {6, 4},   {7, 2},   {8, 2},     {9, 101},  {10, 1},
    {25, 37},  {26, 18},  {39, 2},   {42, 3},  {43, 2},  {45, 1},  {46, 1},    {48, 1},   {49, 1},
    {51, 1},   {52, 3},   {53, 40},  {61, 1},  {63, 2},  {64, 4},  {70, 5},    {71, 66},  {76, 3},
    {77, 4},   {82, 10},  {83, 105}, {86, 24}, {97, 2},  {100, 2}, {107, 461}, {111, 12}, {120, 50},
    {125, 80}, {135, 14}, {201, 2},  {206, 1}, {207, 1},
};

struct ClassRow {
    const char *item;
    int type, subtype; // subtype -1: every subtype of the type
};

const ClassRow kClassTable[ZQI_CLASS_TABLE_ROWS] = {
    {"Points", 2, -1},
    {"Lines", 3, -1},
    {"Arcs", 5, -1},
    {"Conics", 6, -1},
    {"Rational B-Spline Curves", 9, -1},
    {"Silhouette Curves", 201, -1},
    {"Cylinders", 16, 0},
    {"Cones", 17, 0},
    {"Spheres", 18, 0},
    {"Surfaces of Revolution", 19, 0},
    {"Tabulated Cylinders", 20, 0},
    {"Bounded Planes", 22, 0},
    {"Rational B-Spline Surfaces", 43, 0},
    {"Planes", 46, 1},
    {"Offset Surfaces", 65, 0},
    {"Dimensions", 26, -1},
    {"Notes", 25, 1},
    {"Labels", 25, 2},
    {"ID Symbols", 25, 3},
    {"Tolerances", 25, 4},
    {"Crosshatching", 25, 6},
    {"Centerlines", 25, 5},
    {"Draft Aid by Parts", 25, 7},
    {"Stand Alone Symbols", 25, 10},
    {"Symbol Fonts", 194, 0},
    {"Groups", 15, 0},
    {"Views", 60, -1},
    {"Drawings", 62, 0},
    {"Components", 63, 1},
    {"Reference Sets", 64, -1},
    {"Patterns", 10, 0},
    {"Part Attributes", 11, 0},
    {"Solid Faces", 70, 2},
    {"Solid Edges", 70, 3},
};

struct Offsets {
    int largest[256];
    int offset[256];
    int size;
    Offsets()
    {
        memset(largest, 0, sizeof largest);
        for (const Largest &l : kLargest) largest[l.type] = l.max;
        offset[0] = 0;
        for (int t = 1; t < 256; ++t) offset[t] = offset[t - 1] + largest[t - 1] + 1;
        size = offset[255] + largest[255] + 1;
    }
};

const Offsets &offsets()
{
    static const Offsets o;
    return o;
}

// Removes every class of a class-table row from the set.
void remove_row(XlfSet *set, const ClassRow &row)
{
    const int *largest = offsets().largest;
    int from = row.subtype < 0 ? 0 : row.subtype;
    int to = row.subtype < 0 ? largest[row.type] : row.subtype;
    for (int s = from; s <= to; ++s) {
        int index = zqi_mask_hash(row.type, s);
        if (index != 0) XlfSetRemoveMember(set, index);
    }
}

// The layer mask text: ZQI_LAYER_MASK while the root part is read, else every layer.
const char *layer_mask_text(void)
{
    char *text = nullptr;
    if (XLF_ask_set_level() == 0) return "1-256";
    if (xlfui_getStringField_str("ZQI_LAYER_MASK", &text) != 0 || !text) return "1-256";
    return text;
}

// The view test of a view object: its index in the view list is in the view set.
int view_passes(tag_t view)
{
    int n = -1;
    if (!XlfEntlistGetIndex(kViewList, (int)view, &n)) return 0;
    return XlfSetIsMember(views, n);
}

} // namespace

// A copy of the class set without the classes of the class-table rows other than reference
// sets: what is read while only selected reference sets are.
XlfSet *zqimask::make_refset_classes(void)
{
    XlfSet *set = XlfSetCopy(classes);
    if (!set) return nullptr;
    for (const ClassRow &row : kClassTable)
        if (row.type != QF_reference_set_type) remove_row(set, row);
    return set;
}

extern "C" {

int zqi_mask_class_offsets(void) { return offsets().size; }

int zqi_mask_largest_subtype(int type)
{
    return type >= 0 && type < 256 ? offsets().largest[type] : 0;
}

// offset(type) + subtype; subtypes of views count as 0.
int zqi_mask_hash(int type, int subtype)
{
    if (type < 0 || type > 255) return 0;
    if (type == 60) subtype = 0;
    if (subtype < 0 || subtype > offsets().largest[type]) return 0;
    return offsets().offset[type] + subtype;
}

void zqi_mask_ui(const char *item, int *type, int *subtype)
{
    *type = *subtype = 0;
    if (!item) return;
    for (const ClassRow &row : kClassTable)
        if (strcmp(row.item, item) == 0) {
            *type = row.type;
            *subtype = row.subtype;
            return;
        }
}

// Takes out of the set the classes of the list items that are not selected.
int zqi_mask_load_entity(const char *keyword, const int *largest_subtypes, XlfSet *set)
{
    (void)largest_subtypes;
    int type = 0;
    void *value = nullptr;
    if (!set || ui0499(XLF_ask_main_menu(), keyword, &type, &value) != 0 || type != 6 || !value)
        return 1;
    const ui_select_value *select = static_cast<const ui_select_value *>(value);
    for (int i = 0; select->options && select->options[i]; ++i) {
        bool chosen = false;
        for (const int32_t *c = select->chosen; c && *c >= 0; ++c)
            if (*c == i) chosen = true;
        if (chosen) continue;
        for (const ClassRow &row : kClassTable)
            if (strcmp(row.item, select->options[i]) == 0) remove_row(set, row);
    }
    return 1;
}

// Every set of the part from the options.
int zqi_mask_const(void)
{
    zqi_mask_destr();
    XlfSetExprDefaultSize(256);
    layers = XlfSetExprFromString(layer_mask_text());

    classes = XlfSetCreate(zqi_mask_class_offsets());
    if (classes) {
        XlfSetMakeFull(classes);
        static const char *const lists[] = {"ZQI_CURVE_MASK", "ZQI_SURF_MASK", "ZQI_ANNOT_MASK",
                                            "ZQI_STRUCT_MASK"};
        for (const char *keyword : lists) zqi_mask_load_entity(keyword, offsets().largest, classes);
    }
    build_views();
    build_drawings();
    build_refsets();
    return 1;
}

int zqi_mask_destr(void)
{
    drop(layers);
    drop(classes);
    drop(views);
    drop(drawings);
    drop(refsets);
    drop(refset_classes);
    XlfEntlistDestroy(kViewList);
    XlfEntlistDestroy(kDrawingList);
    XlfEntlistDestroy(kRefsetList);
    return 1;
}

// The class set of the part once it exists; without one the call does nothing.
int zqi_mask_add(int type, int subtype)
{
    int index = zqi_mask_hash(type, subtype);
    if (classes && index != 0) XlfSetAddMember(classes, index);
    return 1;
}

int zqi_mask_remove(int type, int subtype)
{
    int index = zqi_mask_hash(type, subtype);
    if (classes && index != 0) XlfSetRemoveMember(classes, index);
    return 1;
}

int zqi_mask_type_mask(int type, int subtype)
{
    return XlfSetIsMember(classes, zqi_mask_hash(type, subtype));
}

// Layer, class, then view, drawing and reference-set tests, then view dependency.
int zqi_mask(tag_t object)
{
    if (object == 0) return 0;
    int type = 0, subtype = 0;
    if (QF_OBJ_ask_type_and_subtype(object, &type, &subtype) != 0) return 0;
    bool face = type == 70 && subtype == 2;
    bool displayable = dspchk(type) != 0;

    if (displayable && type != QF_component_type) {
        QF_OBJ_disp_props_t props;
        memset(&props, 0, sizeof props);
        if (QF_OBJ_ask_display_properties(object, &props) == 0 && props.layer >= 1 &&
            props.layer <= 256 && !XlfSetIsMember(layers, props.layer))
            return 0;
    }
    if (face) {
        int index = zqi_mask_hash(70, 2);
        if (index != 0 && !XlfSetIsMember(classes, index)) return 0;
    }
    int s = face ? 0 : subtype;
    int index = zqi_mask_hash(type, s);
    if (s > zqi_mask_largest_subtype(type) || index == 0) return 1;
    XlfSet *set = process_sel_ref_sets() && !process_in_ref_set() ? refset_classes : classes;
    if (!XlfSetIsMember(set, index)) return 0;

    if (type == QF_view_type) return view_passes(object);
    if (type == QF_drawing_type) {
        int n = -1;
        return XlfEntlistGetIndex(kDrawingList, (int)object, &n) ? XlfSetIsMember(drawings, n) : 1;
    }
    if (type == QF_reference_set_type) {
        if (!refset_flag) return 0;
        int n = -1;
        return XlfEntlistGetIndex(kRefsetList, (int)object, &n) ? XlfSetIsMember(refsets, n) : 1;
    }
    if (!displayable || es0009_(&object) != 1) return 1;
    tag_t view = es0152_(&object);
    tag_t owner = object;
    if (face && QF_MODL_ask_face_body(object, &owner) != 0) owner = object;
    if (ES_VDE_is_modified(owner) && ES_VDE_is_erased_in_view(owner, view)) return 0;
    return view == 0 || view_passes(view);
}

XlfSet *zqi_mask_layer_set(void) { return layers; }
XlfSet *zqi_mask_class_set(void) { return classes; }
XlfSet *zqi_mask_view_set(void) { return views; }
XlfSet *zqi_mask_drawing_set(void) { return drawings; }
XlfSet *zqi_mask_refset_set(void) { return refsets; }
XlfSet *zqi_mask_refset_class_set(void) { return refset_classes; }
int zqi_mask_refset_flag(void) { return refset_flag; }

} // extern "C"
