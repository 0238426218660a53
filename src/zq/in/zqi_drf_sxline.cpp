// Section lines as records 250 of drafting subtype 7: one arrow per cut segment, the start of
// the last segment, and the preferences that the section line's display gives and that differ
// from the part's.
#include <math.h>
#include <string.h>

#include "cadapi/draft.h"
#include "cadapi/draft_objects.h"
#include "wfi_types.h"
#include "zqi_drafting.h"
#include "zqi_readers.h"
#include "zqi_structure.h"

namespace {

enum { DRAFT_BY_PARTS = 7, CUT_SEGMENT = 1, N_INTS = 100, N_REALS = 70 };

// The segments of the section line by its kind: 0, or the enquiry's code.
int section_segments(tag_t object, int type, int *n, tag_t **segments)
{
    *n = 0;
    *segments = nullptr;
    switch (type) {
        case QF_DRAW_SIMPLE_SXLINE: return QF_DRAW_ask_simple_sxline(object, n, segments);
        case QF_DRAW_STEPPED_SXLINE: return QF_DRAW_ask_stepped_sxline(object, n, segments);
        case QF_DRAW_REVOLVED_SXLINE: return QF_DRAW_ask_revolved_sxline(object, n, segments);
        case QF_DRAW_HALF_SXLINE: return QF_DRAW_ask_half_sxline(object, n, segments);
        default: return 0;
    }
}

// One arrow per cut segment; *last the start of the last segment line read.
int put_arrows(WFI_ENTITY *e, const tag_t *segments, int n, int type,
               const QF_DRAW_sxline_display_t &display, int arrow, double last[3])
{
    int rc = 0;
    bool at_end = display.placement == 2 || display.placement == 3 || display.placement == 4 ||
                  type == QF_DRAW_REVOLVED_SXLINE;
    for (int i = 0; i < n && rc == 0; ++i) {
        int kind = 0;
        tag_t curve = 0;
        QF_CURVE_line_t l;
        if (!segments[i] || QF_DRAW_ask_sxline_sxseg(segments[i], &kind, &curve) != 0 ||
            kind != CUT_SEGMENT || QF_CURVE_ask_line_data(curve, &l) != 0)
            continue;
        memcpy(last, l.start_point, 3 * sizeof(double));
        double d[3], len = 0;
        for (int k = 0; k < 3; ++k) {
            d[k] = l.end_point[k] - l.start_point[k];
            len += d[k] * d[k];
        }
        // A segment of no length has no direction: it gives no arrow.
        if (len == 0) continue;
        const double *p = at_end ? l.end_point : l.start_point;
        double sign = at_end ? -1 : 1;
        if (WFI_DRAFT_ARROW *a = zqi_append<212>(e, &rc))
            *a = WFI_DRAFT_ARROW{p[0], p[1], atan2(sign * d[1], sign * d[0]), 0, (int16_t)arrow};
    }
    return rc;
}

// The preferences the display gives, as elements for those that differ from the part's.
int put_preferences(tag_t object, WFI_ENTITY *e, const QF_DRAW_sxline_display_t &display, int arrow)
{
    int ints[N_INTS], part_ints[N_INTS];
    double reals[N_REALS], part_reals[N_REALS];
    char rs[8], ds[8];
    if (int rc = QF_DRF_ask_preferences(part_ints, part_reals, rs, ds)) return rc;
    memcpy(ints, part_ints, sizeof ints);
    memcpy(reals, part_reals, sizeof reals);
    QF_OBJ_disp_props_t props;
    memset(&props, 0, sizeof props);
    QF_OBJ_ask_display_properties(object, &props);
    ints[29] = ints[37] = arrow;
    ints[32] = 1;
    ints[39] = display.style == 3 ? 1 : 2;
    const int shown[3] = {props.color, props.font, props.line_width};
    for (int k = 0; k < 3; ++k) ints[53 + k] = ints[56 + k] = shown[k];
    reals[5] = display.values[0];
    reals[27] = display.values[2];
    reals[9] = display.values[4];
    return zqi_drf_put_preferences(e, ints, part_ints, N_INTS, reals, part_reals, N_REALS);
}

} // namespace

extern "C" int zqi0202(tag_t object, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    QF_DRAW_sxline_display_t display;
    int status = 0, type = 0;
    if (QF_DRAW_ask_sxline_display(object, &display, &status) != 0 || status == 1) return 0;
    if (int rc = QF_DRAW_ask_sxline_type(object, &type)) return rc;
    int n = 0;
    tag_t *segments = nullptr;
    if (int rc = section_segments(object, type, &n, &segments)) return rc;
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(WFI_TYPE_NOTE, &e);
    if (rc != 0) {
        QF_free(segments);
        return rc;
    }
    wfi251(e, object);
    if (int32_t *s = zqi_append<8>(e, &rc)) *s = DRAFT_BY_PARTS;
    int arrow = display.style == 1 || display.style == 3 ? 1 : display.style == 2 ? 2 : 0;
    double last[3] = {0, 0, 0};
    if (rc == 0) rc = put_arrows(e, segments, n, type, display, arrow, last);
    QF_free(segments);
    if (rc == 0)
        if (WFI_XYZ *p = zqi_append<1>(e, &rc)) *p = {last[0], last[1], last[2]};
    if (rc == 0) rc = put_preferences(object, e, display, arrow);
    if (rc == 0) rc = wfi115(part, e);
    if (rc == 0) *out = e;
    return rc;
}
