// Layouts (record 610) with their member views and bounds, and drawings (record 620) with
// their size, own view, member views and positions, and the current-drawing flag.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "cadapi/view_enquiries.h"
#include "cadapi/views.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "zqi_entity.h"
#include "zqi_masks.h"
#include "zqi_readers.h"
#include "zqi_structure.h"
#include "zqi_views.h"

namespace {

// ENQUIRY_FAILED is the status for a failed CAD enquiry, next to the statuses the store itself
// returns. MAX_LAYOUT_VIEWS sizes the fixed arrays in zqi0610, so layout_views must stop there.
enum { ENQUIRY_FAILED = 43, MSG_NO_DRAWING_VIEW = 521, MAX_LAYOUT_VIEWS = 64 };

// The converted views of the layout with their bounds; the walk stops at the first failure.
int layout_views(tag_t layout, int part, WFI_ENTITY **views, double (*bounds)[4], int *count)
{
    *count = 0;
    int n = 0;
    if (LAYOUT_ask_num_views_in_layout(layout, &n) != 0) return ENQUIRY_FAILED;
    // i counts the layout's views and *count the converted ones. If views 1 and 3 of five are
    // skipped, views 0, 2 and 4 land in slots 0, 1 and 2.
    for (int i = 0; i < n && *count < MAX_LAYOUT_VIEWS; ++i) {
        tag_t view = 0;
        if (LAYOUT_ask_nth_view(layout, i, &view) != 0) return ENQUIRY_FAILED;
        if (!zqi_mask(view)) continue;
        WFI_ENTITY *record = nullptr;
        im2000(view, part, &record);
        if (!record) continue;
        // Asked by the layout's index i but stored at *count, which moves on only afterwards, so a
        // record and its bounds share one slot.
        if (LAYOUT_ask_nth_view_bounds(layout, i, bounds[*count]) != 0) return ENQUIRY_FAILED;
        views[(*count)++] = record;
    }
    return 0;
}

// The first name of ZQI_DRAWING_NAMES (blanks, tabs and commas between names), or none.
bool first_drawing_name(char *out, size_t size)
{
    char *text = nullptr;
    if (xlfui_getStringField_str("ZQI_DRAWING_NAMES", &text) != 0 || !text || !text[0])
        return false;
    char **pieces = ui_parse_string(" \t,", text);
    bool found = pieces && pieces[0];
    if (found) {
        strncpy(out, pieces[0], size - 1);
        // strncpy writes no terminator when the name fills the buffer, so the last byte is set by
        // hand.
        out[size - 1] = '\0';
    }
    // The name has been copied out by now, so every piece and then the array itself can be
    // released.
    for (char **p = pieces; p && *p; ++p) free(*p);
    free(pieces);
    return found;
}

// Member view i of the drawing: its element on the drawing record and the link back.
int add_member_view(WFI_ENTITY *drawing, WFI_ENTITY *view, const double xy[2], int value)
{
    int rc = 0;
    if (WFI_VIEW_MEMBER *m = zqi_append<109>(drawing, &rc)) {
        memset(m, 0, sizeof *m);
        m->record = view;
        m->x = xy[0];
        m->y = xy[1];
        m->value = value;
    }
    // The link back holds only the drawing's record; position and value stay zero.
    if (WFI_VIEW_MEMBER *back = zqi_append<109>(view, &rc)) {
        memset(back, 0, sizeof *back);
        back->record = drawing;
    }
    wfi241(view, WFI_STATUS_USED_BY_OTHERS);
    return rc;
}

// The drawing's member views in turn; the walk stops at the first failed enquiry.
int drawing_members(const char *name, int part, WFI_ENTITY *drawing)
{
    char view_name[QF_VIEW_NAME_SIZE] = "";
    int rc = 0;
    // view_name is both input and output: the name from the last turn leads uc6499 to the next
    // view, and an empty name ends the walk. It must not be changed inside the loop.
    while (rc == 0 && uc6499(name, view_name) == 0 && view_name[0]) {
        double xy[2] = {0, 0};
        int value = 0;
        // Leaves rc at 0, so the drawing still goes out with the members found so far. Only a
        // failed store call makes rc nonzero.
        if (uc6483(name, view_name, xy) != 0) break;
        tag_t view = uc0640(view_name, 1);
        if (!view || uc6488(name, view_name, &value) != 0) break;
        if (!zqi_mask(view)) continue;
        WFI_ENTITY *record = nullptr;
        im2000(view, part, &record);
        if (record) rc = add_member_view(drawing, record, xy, value);
    }
    return rc;
}

} // namespace

extern "C" {

// A layout with its converted views; none for "!MODEL", "!DRAWING" or a layout without
// converted views.
int zqi0610(tag_t layout, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    char name[QF_MAX_NAME_LEN + 1] = "";
    QF_OBJ_ask_name(layout, name);
    // The terminator lies within the 30 characters, so whole names are compared: "!MODEL2" is not
    // excluded.
    if (strncmp(name, "!MODEL", 30) == 0 || strncmp(name, "!DRAWING", 30) == 0) return 0;
    WFI_ENTITY *views[MAX_LAYOUT_VIEWS];
    double bounds[MAX_LAYOUT_VIEWS][4];
    int count = 0;
    int rc = layout_views(layout, part, views, bounds, &count);
    // A layout without converted views ends here with status 0 and a null record, before anything
    // is created.
    if (rc != 0 || count == 0) return rc;
    WFI_ENTITY *e = nullptr;
    rc = wfi200(WFI_TYPE_LAYOUT, &e);
    if (rc != 0) return rc;
    wfi251(e, (int)layout);
    // Each view adds one member element and one box, so the two belong together by position.
    for (int i = 0; i < count && rc == 0; ++i) {
        if (WFI_VIEW_MEMBER *m = zqi_append<109>(e, &rc)) {
            memset(m, 0, sizeof *m);
            m->record = views[i];
        }
        if (WFI_BOX *b = zqi_append<13>(e, &rc)) {
            memset(b, 0, sizeof *b);
            memcpy(b->v, bounds[i], sizeof bounds[i]);
        }
    }
    char current[QF_VIEW_NAME_SIZE] = "", work_view[QF_VIEW_NAME_SIZE] = "";
    uc6466(current, work_view);
    // Here 1 marks the current layout, the opposite of the flag on a drawing record.
    if (int16_t *flag = zqi_append<38>(e, &rc)) *flag = strcmp(current, name) == 0 ? 1 : 0;
    if (rc == 0) rc = wfi115(part, e);
    if (rc == 0) *record = e;
    return rc;
}

// A drawing with its size, own view "<name>@0", member views and current-drawing flag.
int zqi0620(tag_t drawing, int part, WFI_ENTITY **record)
{
    *record = nullptr;
    char name[QF_MAX_NAME_LEN + 1] = "";
    int n_views = 0, units = 0;
    double size[2] = {0, 0};
    QF_OBJ_ask_name(drawing, name);
    // n_views is not used further; the call only decides whether the size is asked. If it fails,
    // units and size stay 0.
    if (uc6498(name, &n_views) == 0) uc6479(name, &units, size);
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_DRAWING, &e);
    if (rc != 0) return rc;
    wfi251(e, (int)drawing);
    // The two sizes are swapped: 210 and 297 go out as 297 and 210.
    if (WFI_SHEET_SIZE *s = zqi_append<24>(e, &rc)) *s = {size[1], size[0]};
    if (uint8_t *u = zqi_append<23>(e, &rc)) *u = (uint8_t)units;
    // Added ahead of the member views, so the drawing's own view is its first member element. It
    // stays zeroed if that view gives no record.
    WFI_VIEW_MEMBER *own = zqi_append<109>(e, &rc);
    // own is written without a null test below, so a failed append has to return here.
    if (rc != 0) return rc;
    memset(own, 0, sizeof *own);
    char own_name[QF_MAX_NAME_LEN + 8];
    snprintf(own_name, sizeof own_name, "%s@0", name);
    tag_t own_view = uc0640(own_name, 1);
    if (!own_view) {
        xlfui_processMessage(MSG_NO_DRAWING_VIEW, 0, "Failed to find a valid drawing view.");
        return ENQUIRY_FAILED;
    }
    WFI_ENTITY *own_record = nullptr;
    im2000(own_view, part, &own_record);
    if (own_record) {
        own->record = own_record;
        if (WFI_VIEW_MEMBER *back = zqi_append<109>(own_record, &rc)) {
            memset(back, 0, sizeof *back);
            back->record = e;
        }
        wfi241(own_record, WFI_STATUS_USED_BY_OTHERS);
    }
    int flag = 1;
    if (WFI_TEXT_REF *t = zqi_append<30>(e, &rc)) rc |= wfi901(name, &t->text);
    // Must run before wfi115 adds this drawing, because the fallback counts the drawings already
    // in the part.
    zqi_set_cur_dwg_flag(part, name, &flag);
    if (int16_t *f = zqi_append<38>(e, &rc)) *f = (int16_t)flag;
    if (rc == 0) rc = drawing_members(name, part, e);
    if (rc == 0) rc = wfi115(part, e);
    if (rc == 0) *record = e;
    return rc;
}

// The flag is 0 for the current drawing and 1 for others. A name in ZQI_DRAWING_NAMES decides
// alone, ignoring case, even if it matches nothing; next comes the CAD system's current drawing,
// matched exactly; with neither, the first drawing to reach the part is taken.
int zqi_set_cur_dwg_flag(int part, const char *drawing_name, int *flag)
{
    *flag = 1;
    char first[QF_MAX_NAME_LEN + 1];
    if (first_drawing_name(first, sizeof first)) {
        if (strcasecmp(first, drawing_name) == 0) *flag = 0;
        return 0;
    }
    char current[QF_VIEW_NAME_SIZE] = "";
    if (uc6492(current) != 0 || !current[0]) {
        int count = 0;
        int rc = wfi140(part, WFI_TYPE_DRAWING, &count);
        // A count of 0 means no drawing has been added yet, so this one is the first and counts as
        // current.
        if (count == 0) *flag = 0;
        return rc;
    }
    if (strcmp(current, drawing_name) == 0) *flag = 0;
    return 0;
}

} // extern "C"
