// Drawings of record 620: the sheet with its own view-dependent members and its member views
// placed so that every view lies at non-negative sheet coordinates, the sheet growing and the
// views already placed moving as needed.
#include <math.h>
#include <string.h>

#include "bld_creators.h"
#include "bld_dispatch.h"
#include "bld_records.h"
#include "cadapi/drafting.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "cadapi/views.h"
#include "drf_common.h"
#include "dsp_check.h"
#include "vw_common.h"
#include "wfi.h"
#include "xlfui_message.h"

namespace {

// (point - reference) x scale in the view's X and Y directions.
void rotated(const double m[9], const double point[3], const double reference[3], double scale,
             double out[2])
{
    double d[3] = {point[0] - reference[0], point[1] - reference[1], point[2] - reference[2]};
    // Only the first two rows of m are used, so depth along the view direction drops out. With an
    // identity m, scale 2, point (3, 4, 9) and reference (1, 1, 0), out is (4, 6).
    for (int i = 0; i < 2; ++i)
        out[i] = scale * (m[3 * i] * d[0] + m[3 * i + 1] * d[1] + m[3 * i + 2] * d[2]);
}

// Centre and scale (uc6442), reference point (uc6430) and orientation (uc6433) of a view.
bool view_frame(const char *name, double centre[3], double *scale, double reference[3], double m[9])
{
    double unused = 0;
    // The chain stops at the first call that fails, so the outputs may be only partly filled and
    // are to be used only when the result is true.
    return uc6442(name, centre, scale) == 0 && uc6430(name, reference, &unused) == 0 &&
           uc6433(name, m) == 0;
}

} // namespace

extern "C" int check_view_center(const char *view_name, double x, double y, const double *offset_x,
                                 const double *offset_y, double move[2])
{
    move[0] = move[1] = 0;
    double c[3], r[3], m[9], s = 1, d[2];
    // A view whose frame can't be read counts as needing no move, and move stays zero.
    if (!view_frame(view_name, c, &s, r, m)) return 0;
    rotated(m, c, r, s, d);
    double rx = d[0] + x, ry = d[1] + y;
    // One axis beyond its offset is enough, and then both axes get a move. With zero offsets, rx =
    // -3 and ry = 2 give move {15, 10}.
    if (rx < -*offset_x || ry < -*offset_y) {
        move[0] = 5 * fabs(rx);
        move[1] = 5 * fabs(ry);
        return 1;
    }
    return 0;
}

extern "C" int move_view_center(const char *view_name, const double move[2], double factor)
{
    // The centre and the reference point move together, so the view keeps its place on the
    // sheet relative to its reference and shows the model further along.
    QF_DRAW_set_display_state(1);
    double c[3], r[3], m[9], s = 1, rs = 1;
    // The second uc6430 call is there for rs, which view_frame discards and uc6431 needs to write
    // the reference back with its own scale unchanged.
    if (view_frame(view_name, c, &s, r, m) && uc6430(view_name, r, &rs) == 0) {
        for (int i = 0; i < 2; ++i) {
            c[i] += move[i] * factor;
            r[i] += move[i] * factor;
        }
        uc6431(view_name, r, rs);
        uc6443(view_name, c, s);
    }
    // Leaves display state 2, the state zqo0620 holds while it places its views.
    QF_DRAW_set_display_state(2);
    return 0;
}

extern "C" int zqof6200(const char *drawing_name, int drawing, int view, int units,
                        const double placement[2], double sheet_size[2], double *offset_x,
                        double *offset_y, double box[4], int *placed_view)
{
    *placed_view = 0;
    char name[QF_MAX_NAME_LEN + 1] = "";
    // The uc calls below find the view by name, so a view without a readable name ends here with
    // *placed_view 0, which the caller takes as not placed.
    if (QF_OBJ_ask_name((tag_t)view, name) != 0) return 0;
    double x = placement[0], y = placement[1], move[2];
    if (check_view_center(name, x, y, offset_x, offset_y, move)) move_view_center(name, move, 1.0);
    double c[3], r[3], m[9], s = 1, d[2];
    // From here x and y are the sheet position of the view's centre: the placement plus the scaled
    // distance from the reference point. If the frame can't be read, the bare placement stands.
    if (view_frame(name, c, &s, r, m)) {
        uc6443(name, c, s);
        uc6450("", name, 0, 0);
        rotated(m, c, r, s, d);
        x += d[0];
        y += d[1];
    }
    // The box of the views placed so far; the sheet {height, width} grows to hold it.
    if (x < box[0]) box[0] = x;
    if (y < box[1]) box[1] = y;
    if (x > box[2]) box[2] = x;
    if (y > box[3]) box[3] = y;
    double height = box[3] - box[1], width = box[2] - box[0];
    // The dimensions grow separately and never shrink. A 10 high, 20 wide sheet whose box starts
    // at x = 0 becomes 24 wide when a view lands at x = -4.
    if (height > sheet_size[0] || width > sheet_size[1]) {
        if (height > sheet_size[0]) sheet_size[0] = height;
        if (width > sheet_size[1]) sheet_size[1] = width;
        uc6480(drawing_name, units, 0, sheet_size);
    }
    double dx = 0, dy = 0;
    // Offsets start at 0 and only grow, so this holds only for a negative x beyond the shift
    // already in force. dx is just the extra shift: x = -4 gives dx 4 and offset 4, a later x = -6
    // gives dx 2 and offset 6.
    if (-*offset_x > x) {
        dx = fabs(x) - *offset_x;
        *offset_x = fabs(x);
    }
    if (-*offset_y > y) {
        dy = fabs(y) - *offset_y;
        *offset_y = fabs(y);
    }
    if (dx != 0 || dy != 0) {
        char placed[QF_VIEW_NAME_SIZE] = "";
        // The name passed in is also the cursor: an empty one starts the walk and an empty result
        // ends it. The new view is imported only afterwards, so it isn't shifted twice.
        while (uc6499(drawing_name, placed) == 0 && placed[0]) {
            double at[2];
            if (uc6483(drawing_name, placed, at) != 0) continue;
            at[0] += dx;
            at[1] += dy;
            uc6484(drawing_name, placed, at);
        }
    }
    // The new view takes the whole offset, while the earlier ones got only the increase; x = -6
    // with offset 6 lands at 0.
    const double xy[2] = {x + *offset_x, y + *offset_y};
    const int options[5] = {1, 0, 1, 1, 0};
    tag_t placed = 0;
    int status = QF_DRAW_import_view((tag_t)drawing, (tag_t)view, xy, options, &placed);
    if (status == 0) *placed_view = placed;
    return status;
}

extern "C" int zqo0620(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    char layout[QF_VIEW_NAME_SIZE] = "", work_view[QF_VIEW_NAME_SIZE] = "";
    // Remembered before anything is changed, so the end of the function can make this layout and
    // work view current again.
    uc6466(layout, work_view);
    WFI_TEXT_REF *name = nullptr;
    WFI_SHEET_SIZE *size = nullptr;
    if (wfi_element<30>(record, 1, &name) != 0 || !name || !name->text) return 0;
    // Without a size there is no drawing, and so nothing to place member views on.
    if (wfi_element<24>(record, 1, &size) != 0 || !size) return 0;
    uint8_t *unit_byte = nullptr;
    int units = (wfi_element<23>(record, 1, &unit_byte) == 0 && unit_byte) ? *unit_byte : 1;
    // A working copy in the order height, width; zqof6200 enlarges it from view to view and the
    // record keeps its own size.
    double sheet[2] = {size->height, size->width};
    int status = 0;

    QF_DRAW_set_display_state(2);
    tag_t drawing = 0;
    // If the drawing can't be created, the tag stays 0, all member work is skipped and only the
    // display and layout are restored.
    if (uc6478(name->text, units, 0, sheet) == 0) QF_DRAW_ask_current_drawing(&drawing);
    if (drawing) {
        *tag = drawing;
        // The sheet's own members depend on the drawing's own view.
        char own[QF_VIEW_NAME_SIZE] = "";
        tag_t own_view = 0;
        WFI_VIEW_MEMBER *first = nullptr;
        if (uc6448(own) == 0 && QF_VIEW_ask_tag_of_view_name(own, &own_view) == 0 &&
            wfi_element<109>(record, 1, &first) == 0 && first && first->record) {
            int v = own_view;
            bld_each_element<106>(first->record, [&](const WFI_OWNER_LINK &m) {
                int t = 0;
                if (!m.entity) return;
                // Builds the member and yields its tag; a return inside this lambda skips just
                // that member.
                status |= om2000(m.entity, &t);
                if (!drf_is_cad_tag(t)) return;
                int type = 0, subtype = 0;
                QF_OBJ_ask_type_and_subtype((tag_t)t, &type, &subtype);
                if (type == QF_component_type)
                    vw_mod_cmpnt(&v, t, 1);
                else if (dspchk(type) == 1)
                    vw_add_vdep(&v, t);
            });
        }
        // The box starts as the sheet itself, so views centred within it cause no growth.
        double offset_x = 0, offset_y = 0, box[4] = {0, 0, size->width, size->height};
        int members = 0;
        if (wfi305(record, WFI_DESC(109), &members) != 0) members = 0;
        // Element 1 held the sheet's own members, handled above, so the member views start at 2.
        for (int i = 2; i <= members; ++i) {
            WFI_VIEW_MEMBER *m = nullptr;
            if (wfi_element<109>(record, i, &m) != 0 || !m || !m->record) continue;
            int view = 0;
            status |= om2000(m->record, &view);
            if (!drf_is_cad_tag(view)) continue;
            const double at[2] = {m->x, m->y};
            int placed = 0;
            zqof6200(name->text, drawing, view, units, at, sheet, &offset_x, &offset_y, box,
                     &placed);
            if (!placed) continue;
            char view_name[QF_MAX_NAME_LEN + 1] = "";
            double borders[4], mapped[2];
            WFI_XYZ *centre = nullptr;
            WFI_BOX *clip = nullptr;
            if (QF_OBJ_ask_name((tag_t)placed, view_name) == 0 &&
                QF_DRAW_ask_view_borders((tag_t)placed, borders) == 0 &&
                wfi_element<1>(m->record, 1, &centre) == 0 && centre) {
                const double c[3] = {centre->x, centre->y, centre->z};
                if (QF_VIEW_map_model_to_drawing((tag_t)placed, c, mapped) == 0) {
                    double clip_box[4] = {0, 0, 0, 0};
                    if (wfi_element<13>(m->record, 1, &clip) == 0 && clip)
                        memcpy(clip_box, clip->v, sizeof clip_box);
                    // The clip values come as two x offsets then two y offsets, and are reordered
                    // into corner pairs around the mapped centre. Centre (10, 8) with clip {-3, 3,
                    // -2, 2} gives {7, 6, 13, 10}.
                    const double bounds[4] = {mapped[0] + clip_box[0], mapped[1] + clip_box[2],
                                              mapped[0] + clip_box[1], mapped[1] + clip_box[3]};
                    uc6486(name->text, view_name, bounds);
                }
            }
            int32_t *check = nullptr;
            // uc6489 is called only when the element exists and is 0; the message follows only if
            // that call fails.
            if (wfi_element<8>(m->record, 3, &check) == 0 && check && *check == 0 &&
                uc6489(name->text, view_name, 2) != 0)
                xlfui_processMessage(DRF_MSG_VIEW_NOT_PLACED, 0, view_name);
        }
    }
    QF_DRAW_set_display_state(1);
    if (layout[0]) uc6468(layout, 1, 1.0);
    if (work_view[0]) uc6464("", "", work_view);
    return status;
}
