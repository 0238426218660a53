// Views of record 600: a standard view adjusted or a new view made, with its view-dependent
// members, erased members and partial display changes; the current layout, view or drawing
// are left as they were found.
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

namespace {

const char *const kStandardViews[] = {"TOP",    "FRONT", "RIGHT",   "BACK",
                                      "BOTTOM", "LEFT",  "TFR-ISO", "TFR-TRI"};

bool is_standard(const char *name)
{
    for (const char *s : kStandardViews)
        if (strcmp(s, name) == 0) return true;
    return false;
}

int cad_type_of(int tag)
{
    int type = 0, subtype = 0;
    QF_OBJ_ask_type_and_subtype((tag_t)tag, &type, &subtype);
    return type;
}

// The paired edit parameters of a span: normalised over the entity's parameter range when the
// span is partial (a start of 100 meaning the range start); false when the range is empty.
bool span_parameters(const WFI_SPAN &span, double out[2])
{
    out[0] = span.start;
    out[1] = span.end;
    if (span.partial != 1) return true;
    bool start_is_range = fabs(span.start - 100.0) < 1e-6;
    WFI_RANGE *range = nullptr;
    if (span.entity && wfi_element<2>(span.entity, 1, &range) == 0 && range) {
        double length = range->end - range->start;
        if (length == 0) return false;
        double start = start_is_range ? range->start : span.start;
        out[0] = (start - range->start) / length;
        out[1] = (span.end - range->start) / length;
    } else if (start_is_range) {
        out[0] = 0;
    }
    return out[0] < out[1];
}

// The members of a view record: view-dependent (106), erased (107) and edited (42).
int apply_members(WFI_ENTITY *record, int view)
{
    int status = 0;
    bld_each_element<106>(record, [&](const WFI_OWNER_LINK &m) {
        int t = 0;
        if (!m.entity) return;
        status |= om2000(m.entity, &t);
        if (!drf_is_cad_tag(t)) return;
        int type = cad_type_of(t);
        if (dspchk(type) == 1) vw_add_vdep(&view, t);
        if (type == QF_component_type) vw_mod_cmpnt(&view, t, 1);
    });
    bld_each_element<107>(record, [&](const WFI_ENTITY_REF &m) {
        int t = 0;
        if (!m.entity) return;
        status |= om2000(m.entity, &t);
        if (!drf_is_cad_tag(t)) return;
        int type = cad_type_of(t);
        if (dspchk(type) == 1) vw_rm_vmod_add_verase(&view, t);
        if (type == QF_component_type) vw_mod_cmpnt(&view, t, 2);
    });
    int i = 0;
    bld_each_element<42>(record, [&](const WFI_SPAN &span) {
        ++i;
        int t = 0;
        if (!span.entity) return;
        status |= om2000(span.entity, &t);
        if (!drf_is_cad_tag(t)) return;
        int colour = span.colour;
        if (colour == 300) {
            colour = -1;
            WFI_COLOUR *rgb = nullptr;
            if (wfi_element<1002>(record, i, &rgb) == 0 && rgb) {
                const double c[3] = {rgb->red, rgb->green, rgb->blue};
                int closest = 0;
                if (QF_DISP_ask_closest_color(0, c, 1, &closest) == 0) colour = closest;
            }
        }
        double p[2];
        if (span_parameters(span, p)) vw_rm_add_vmod(&view, t, p, colour, span.font, span.width);
    });
    return status;
}

} // namespace

extern "C" int zqof6000(const char *name, const double orientation[9], const double centre[3],
                        double scale, const double third[3], const void *clip_record,
                        const double second[3], double second_scale,
                        const unsigned short *layer_mask, double real51, int setting, int *tag)
{
    (void)scale;
    *tag = 0;
    int layers[256];
    for (int l = 0; l < 256; ++l) layers[l] = layer_mask ? (layer_mask[l / 16] >> (l % 16)) & 1 : 1;
    if (uc6450("", name, 0, 0) != 0) return 0;
    *tag = uc0640(name, 1);
    uc6447(name, 2, layers);
    const WFI_BOX *clip = static_cast<const WFI_BOX *>(clip_record);
    // The four values stand in the bytes after the four clip doubles.
    int values[4] = {0, 0, 0, 0}, flags[2] = {3, 3};
    double xy[4] = {0, 0, 0, 0};
    if (clip) {
        memcpy(values, &clip->v[4], sizeof values);
        for (int i = 0; i < 2; ++i) flags[i] = clip->w[i] ? 2 : 3;
        memcpy(xy, clip->v, sizeof xy);
    }
    uc6437(name, flags, values);
    uc6434(name, 4, 0, orientation);
    if (third[0] != 0 || third[1] != 0 || third[2] != 0)
        uc6439(name, setting, real51, third);
    else
        uc6431(name, centre, second_scale);
    uc6443(name, second, second_scale);
    uc6450(name, "", 0, 0);
    return QF_VIEW_set_xy_clip((tag_t)*tag, xy);
}

extern "C" int zqo0600(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    tag_t drawing = 0;
    int state = 1;
    QF_DRAW_ask_current_drawing(&drawing);
    QF_DRAW_ask_display_state(&state);
    bool drawing_shown = drawing && state == 2;
    char layout[QF_VIEW_NAME_SIZE] = "", view_name[QF_VIEW_NAME_SIZE] = "";
    if (drawing_shown)
        QF_DRAW_set_display_state(1);
    else
        uc6466(layout, view_name);

    WFI_TEXT_REF *name = nullptr;
    WFI_MATRIX *orientation = nullptr;
    WFI_XYZ *centre = nullptr;
    double *scale = nullptr;
    int status = 0;
    if (wfi_element<30>(record, 1, &name) == 0 && name && name->text &&
        wfi_element<16>(record, 1, &orientation) == 0 && orientation &&
        wfi_element<1>(record, 1, &centre) == 0 && centre &&
        wfi_element<18>(record, 1, &scale) == 0 && scale) {
        double second[3] = {0, 0, 0}, third[3] = {0, 0, 0};
        WFI_XYZ *p = nullptr;
        if (wfi_element<1>(record, 2, &p) == 0 && p) memcpy(second, p, sizeof second);
        if (wfi_element<1>(record, 3, &p) == 0 && p) memcpy(third, p, sizeof third);
        double *second_scale = nullptr, *real51 = nullptr;
        double s2 =
            (wfi_element<18>(record, 2, &second_scale) == 0 && second_scale) ? *second_scale : 1.0;
        double r51 = (wfi_element<51>(record, 1, &real51) == 0 && real51) ? *real51 : 0.0;
        WFI_BOX *clip = nullptr;
        if (wfi_element<13>(record, 1, &clip) != 0) clip = nullptr;
        WFI_LAYER_MASK *mask = nullptr;
        if (wfi_element<22>(record, 1, &mask) != 0) mask = nullptr;
        double c[3] = {centre->x, centre->y, centre->z};
        if (is_standard(name->text)) {
            tag_t view = 0;
            if (QF_VIEW_ask_tag_of_view_name(name->text, &view) == 0 && view) {
                uc6443(name->text, second, 0.0);
                uc6450(name->text, "", 0, 0);
                if (clip) QF_VIEW_set_xy_clip(view, clip->v);
                *tag = view;
            }
        } else {
            // Descriptor 38 of a view record is the work-view flag; the perspective setting is
            // the CAD system's default, 3.
            zqof6000(name->text, orientation->m, c, *scale, third, clip, second, s2,
                     mask ? mask->words : nullptr, r51, 3, tag);
        }
        if (*tag) status |= apply_members(record, *tag);
    }

    if (drawing_shown) {
        QF_DRAW_set_display_state(2);
        QF_DRAW_open_drawing(drawing);
    } else {
        vw_restore_layout(layout, view_name);
    }
    return status;
}
