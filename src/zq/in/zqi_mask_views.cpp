// The view, drawing and reference-set masks: which views, drawings and reference sets of the
// display part are read, from the structure mask and the name options. Names given that match
// nothing are reported.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cadapi/drafting.h"
#include "cadapi/qf.h"
#include "cadapi/views.h"
#include "xlf_lists.h"
#include "xlf_strings.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "zqi_mask_state.h"
#include "zqi_masks.h"
#include "zqi_msg_codes.h"
#include "zqi_road.h"
#include "zqi_switches.h"

using namespace zqimask;

namespace {

const char *const kStandardViews[8] = {"TOP",  "FRONT", "RIGHT",   "BOTTOM",
                                       "BACK", "LEFT",  "TFR-ISO", "TFR-TRI"};
const char *const kDelimiters = " \t,";

// A name to match, and whether something matched it.
struct Name {
    std::string text;
    bool used = false;
};

// The pieces of a text option split at blanks, tabs and commas (none when the option is
// missing or empty).
std::vector<Name> names_of(const char *text)
{
    std::vector<Name> out;
    if (!text || !text[0]) return out;
    char **pieces = ui_parse_string(kDelimiters, text);
    for (char **p = pieces; p && *p; ++p) out.push_back(Name{*p, false});
    free_pieces(pieces);
    return out;
}

const char *string_option(const char *keyword)
{
    char *text = nullptr;
    if (xlfui_getStringField_str(keyword, &text) != 0) return nullptr;
    return text;
}

// Whether the item of ZQI_STRUCT_MASK is selected; 1 when that cannot be asked.
int structure_flag(const char *item)
{
    int chosen = 1;
    xlfui_IsMemberSelected("ZQI_STRUCT_MASK", item, &chosen);
    return chosen;
}

// Marks and reports whether name is among names (compared without case).
bool take_name(std::vector<Name> &names, const char *name)
{
    bool found = false;
    for (Name &n : names)
        if (xlfstrStrCmpIgnoreCase(n.text.c_str(), name) == 0) {
            n.used = true;
            found = true;
        }
    return found;
}

void sort_names(std::vector<Name> &names)
{
    std::sort(names.begin(), names.end(), [](const Name &a, const Name &b) {
        return xlfstrStrCmpIgnoreCase(a.text.c_str(), b.text.c_str()) < 0;
    });
}

std::string name_of(tag_t object)
{
    char name[QF_MAX_NAME_LEN + 1] = "";
    QF_OBJ_ask_name(object, name);
    return name;
}

// The objects of a type in the display part, in cycling order.
std::vector<tag_t> objects_of(int type)
{
    std::vector<tag_t> out;
    tag_t part = QF_PART_ask_display_part();
    tag_t object = 0;
    while (QF_OBJ_cycle_objs_in_part(part, type, &object) == 0 && object != 0)
        out.push_back(object);
    return out;
}

// The operation on the view set member of the view.
void apply_to_view(tag_t view, SetOp op)
{
    int n = -1;
    if (view != 0 && XlfEntlistGetIndex(kViewList, (int)view, &n)) op(views, n);
}

// The operation on the member views of a drawing (in the order uc6499 names them) and on its
// own "@0" view when that name fits.
void drawing_views(const std::string &name, SetOp op)
{
    char view_name[QF_VIEW_NAME_SIZE] = "";
    while (uc6499(name.c_str(), view_name) == 0 && view_name[0]) {
        tag_t view = 0;
        if (QF_VIEW_ask_tag_of_view_name(view_name, &view) == 0) apply_to_view(view, op);
    }
    if (name.size() + 2 <= ZQI_VIEW_NAME_MAX) {
        tag_t view = 0;
        if (QF_VIEW_ask_tag_of_view_name((name + "@0").c_str(), &view) == 0)
            apply_to_view(view, op);
    }
}

// The drawing object of that name.
tag_t drawing_named(const char *name)
{
    tag_t object = 0;
    while (QF_OBJ_cycle_by_name(name, &object) == 0 && object != 0) {
        int type = 0, subtype = 0;
        if (QF_OBJ_ask_type_and_subtype(object, &type, &subtype) == 0 && type == QF_drawing_type)
            return object;
    }
    return 0;
}

int add_member(XlfSet *set, int n) { return XlfSetAddMember(set, n); }
int remove_member(XlfSet *set, int n) { return XlfSetRemoveMember(set, n); }

// The ninth item of ZQI_VIEW_MASK (the user-defined views) and whether it is selected; false
// when the option has no ninth item.
bool user_views_selected(void)
{
    int type = 0;
    void *value = nullptr;
    if (ui0499(XLF_ask_main_menu(), "ZQI_VIEW_MASK", &type, &value) != 0 || type != 6 || !value)
        return false;
    const ui_select_value *select = static_cast<const ui_select_value *>(value);
    for (int i = 0; i < 8; ++i)
        if (!select->options || !select->options[i]) return false;
    for (const int32_t *c = select->chosen; c && *c >= 0; ++c)
        if (*c == 8 && select->options[8]) return true;
    return false;
}

} // namespace

// Views of the display part: those whose names pass ZQI_VIEW_MASK, when views are read.
void zqimask::build_views(void)
{
    views = XlfSetCreate(ZQI_VIEW_SET_SIZE);
    XlfEntlistCreate(kViewList, 0);
    int flag = structure_flag("Views");
    std::vector<Name> user = names_of(string_option("ZQI_USER_DEFINED_VIEWS"));
    int n = 0;
    for (tag_t view : objects_of(QF_view_type)) {
        std::string name = name_of(view);
        XlfSetAddMember(views, n);
        if (!zqi_mask_view_name(name.c_str())) XlfSetRemoveMember(views, n);
        XlfEntlistPut(kViewList, n, (int)view);
        if (!flag) XlfSetRemoveMember(views, n);
        take_name(user, name.c_str());
        ++n;
    }
    for (const Name &u : user)
        if (!u.used) xlfui_processMessage(ZQI_MSG_VIEW_NOT_FOUND, 0, u.text.c_str());
}

// Drawings of the display part: those named by ZQI_DRAWING_NAMES (all when it is empty), with
// their member views, when drawings are read.
void zqimask::build_drawings(void)
{
    drawings = XlfSetCreate(ZQI_DRAWING_SET_SIZE);
    XlfEntlistCreate(kDrawingList, 0);
    int flag = structure_flag("Drawings");
    std::vector<Name> given = names_of(string_option("ZQI_DRAWING_NAMES"));
    sort_names(given);
    int n = 0;
    char buffer[QF_VIEW_NAME_SIZE] = "";
    while (uc6497(buffer) == 0 && buffer[0]) {
        std::string name = buffer;
        tag_t drawing = drawing_named(buffer);
        XlfSetAddMember(drawings, n);
        drawing_views(name, add_member);
        XlfEntlistPut(kDrawingList, n, (int)drawing);
        bool named = take_name(given, buffer);
        if ((!given.empty() && !named) || !flag) {
            XlfSetRemoveMember(drawings, n);
            drawing_views(name, remove_member);
        }
        ++n;
    }
    for (const Name &g : given)
        if (!g.used) xlfui_processMessage(ZQI_MSG_DRAWING_NOT_FOUND, 0, g.text.c_str());
}

// Reference sets of the display part, selected by name or by a file of names while the root
// part is read.
void zqimask::build_refsets(void)
{
    refsets = XlfSetCreate(ZQI_REFSET_SET_SIZE);
    XlfEntlistCreate(kRefsetList, 0);
    refset_flag = structure_flag("Reference Sets");
    if (XLF_ask_set_level() != 1) return;
    if (!refset_flag) {
        disable_sel_ref_sets();
        return;
    }
    int mode = -1;
    if (xlfui_getChooseField_num("REFSET_MODE", &mode) != 0) mode = -1;
    std::vector<Name> names;
    if (mode == 0) {
        names = names_of(string_option("REFSET_NAME"));
    } else if (mode == 1) {
        std::vector<Name> file = names_of(string_option("REFSET_FILE"));
        char *text = nullptr;
        if (file.empty() || ui_expand_file(file[0].text.c_str(), &text) != 0 || !text) {
            // Nothing can be selected from a list that cannot be read: reference sets are
            // left out and everything else is read as without a selection.
            xlfui_processMessage(ZQI_MSG_REFSET_FILE, 0, file.empty() ? "" : file[0].text.c_str());
            free(text);
            refset_flag = 0;
            disable_sel_ref_sets();
            return;
        }
        // The file's names come joined by character 3; they are split there as well.
        char **pieces = ui_parse_string(" \t,\003\n\r", text);
        for (char **p = pieces; p && *p; ++p) names.push_back(Name{*p, false});
        free_pieces(pieces);
        free(text);
    }
    if (names.empty()) {
        disable_sel_ref_sets();
        return;
    }
    if (names[0].text == "All" || names[0].text == "all") {
        disable_sel_ref_sets();
        return;
    }
    enable_sel_ref_sets();
    sort_names(names);
    drop(refset_classes);
    refset_classes = make_refset_classes();
    int n = 0;
    for (tag_t refset : objects_of(QF_reference_set_type)) {
        char name[QF_MAX_NAME_LEN + 1] = "";
        double origin[3], matrix[9];
        int count = 0;
        tag_t *members = nullptr;
        QF_ASSEM_ask_ref_set_data(refset, name, origin, matrix, &count, &members);
        QF_free(members);
        XlfSetAddMember(refsets, n);
        XlfEntlistPut(kRefsetList, n, (int)refset);
        if (!take_name(names, name)) XlfSetRemoveMember(refsets, n);
        ++n;
    }
    for (const Name &r : names)
        if (!r.used) xlfui_processMessage(ZQI_MSG_REFSET_NOT_FOUND, 0, r.text.c_str());
}

extern "C" {

// A standard view passes when its item is selected; another view when the user-defined item
// is selected and ZQI_USER_DEFINED_VIEWS names it (or is missing).
int zqi_mask_view_name(const char *name)
{
    if (!name) return 0;
    int type = 0;
    void *value = nullptr;
    if (ui0499(XLF_ask_main_menu(), "ZQI_VIEW_MASK", &type, &value) != 0) return 1;
    for (const char *standard : kStandardViews)
        if (xlfstrStrCmpIgnoreCase(standard, name) == 0) {
            int chosen = 0;
            xlfui_IsMemberSelected("ZQI_VIEW_MASK", name, &chosen);
            return chosen;
        }
    if (!user_views_selected()) return 0;
    const char *user = string_option("ZQI_USER_DEFINED_VIEWS");
    if (!user) return 1;
    std::vector<Name> names = names_of(user);
    return take_name(names, name) ? 1 : 0;
}

int zqi_mask_view_get_name(tag_t view, const char **name)
{
    static char buffer[QF_MAX_NAME_LEN + 1];
    buffer[0] = '\0';
    *name = buffer;
    QF_OBJ_ask_name(view, buffer);
    return buffer[0] ? 0 : 1;
}

} // extern "C"
