// Silhouette curves made in the views before a part's objects are walked, when the curve mask
// asks for them and no surface is read. The STEP class edits never read silhouette curves, so
// under them none are made: the user's part is not changed for nothing.
#include <string.h>

#include "cadapi/qf.h"
#include "cadapi/silhouettes.h"
#include "cadapi/view_enquiries.h"
#include "xlfui_menu.h"
#include "zqi_masks.h"
#include "zqi_views.h"

namespace {

// Whether the item of the list option is selected; 0 when that cannot be asked.
bool item_selected(const char *keyword, const char *item)
{
    int chosen = 0;
    return xlfui_IsMemberSelected(keyword, item, &chosen) == 0 && chosen;
}

// Whether the list option exists; *any tells whether some item of it is selected.
bool list_field(const char *keyword, bool *any)
{
    int type = 0;
    void *value = nullptr;
    *any = false;
    if (ui0499(XLF_ask_main_menu(), keyword, &type, &value) != 0 || type != 6 || !value)
        return false;
    const ui_select_value *select = static_cast<const ui_select_value *>(value);
    *any = select->chosen && select->chosen[0] >= 0;
    return true;
}

// Whether silhouettes are asked for: "Silhouette Curves" chosen, the surface mask present with
// nothing chosen, and drawings either not read or absent.
bool silhouettes_wanted(void)
{
    bool surfaces = false;
    if (!item_selected("ZQI_CURVE_MASK", "Silhouette Curves") ||
        !list_field("ZQI_SURF_MASK", &surfaces) || surfaces)
        return false;
    int drawings = 0;
    return !item_selected("ZQI_STRUCT_MASK", "Drawings") ||
           (QF_DRAW_ask_num_drawings(&drawings) == 0 && drawings == 0);
}

// Silhouettes of every shown solid body in the view, each in the body's own display.
void silhouettes_in_view(tag_t view)
{
    for (tag_t o = QF_LAYER_cycle_by_layer(0, 0); o; o = QF_LAYER_cycle_by_layer(0, o)) {
        int type = 0, subtype = 0;
        QF_OBJ_disp_props_t props;
        if (QF_OBJ_ask_type_and_subtype(o, &type, &subtype) != 0 || type != 70 || subtype != 0 ||
            QF_OBJ_ask_display_properties(o, &props) != 0 || props.blank_status)
            continue;
        QF_OBJ_defaults_t defaults = {props.color, props.layer, props.line_width, props.font};
        if (QF_OBJ_modify_defaults(&defaults) != 0) continue;
        QF_CURVE_create_silhouette(o, view, nullptr, nullptr);
        QF_OBJ_return_prev_defaults();
    }
}

} // namespace

extern "C" {

// Silhouettes of the bodies in every view of the current layout, in the model display.
int create_silhouettes(void)
{
    int mode = 0;
    int rc = uc6477(&mode);
    if (rc != 0) return rc;
    if (mode == 2 && (rc = uc6476(1)) != 0) return rc;
    char layout[QF_VIEW_NAME_SIZE] = "", work_view[QF_VIEW_NAME_SIZE] = "";
    int n_views = 0;
    rc = uc6466(layout, work_view);
    if (rc == 0) rc = uc6472(layout, &n_views);
    char name[QF_VIEW_NAME_SIZE] = "";
    for (int i = 0; rc == 0 && i < n_views; ++i) {
        if ((rc = uc6473(layout, name)) != 0 || !name[0]) break;
        tag_t view = 0;
        if (QF_VIEW_ask_tag_of_view_name(name, &view) == 0 && view) silhouettes_in_view(view);
    }
    // The drawing display the user had comes back.
    if (mode == 2) uc6476(2);
    return rc;
}

void zqi_create_silhouette(void)
{
    if (zqi_step_class_edits() || !silhouettes_wanted()) return;
    create_silhouettes();
}

} // extern "C"
