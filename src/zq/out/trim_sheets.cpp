// Trimmed sheets of trimmed-surface records (710): a one-face sheet trimmed by the loops' curves
// mapped onto its face, and a B-surface record (430) made as a sheet trimmed in its parameter
// space by the loops. A loop record holds its sense (descriptor 54), its kind (8), one element per
// curve with an optional parameter-space curve (46) and the model-space curves (122).
#include <stdlib.h>
#include <string.h>

#include "bld_dispatch.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "trim_sheets.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlf_cvt.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"
#include "zqo_options.h"

namespace {

bool usable(int tag) { return tag != 0 && tag != WFI_TAG_FAILED; }

// True when only other records use the entity (status 2): its object may go with its user.
bool dependent(WFI_ENTITY *e)
{
    int status = 0;
    return e && wfi240(e, &status) == 0 && status == 2;
}

// The loop record of element i (1-based) and its sense and kind; false when a lookup fails.
bool loop_of(WFI_ENTITY *record, int i, WFI_ENTITY **loop, int *sense, int *kind)
{
    WFI_ENTITY_REF *ref = nullptr;
    int16_t *s = nullptr;
    int32_t *k = nullptr;
    if (wfi_element<124>(record, i, &ref) != 0 || !ref || !ref->entity) return false;
    *loop = ref->entity;
    if (wfi_element<54>(*loop, 1, &s) != 0 || !s || wfi_element<8>(*loop, 1, &k) != 0 || !k)
        return false;
    *sense = *s;
    *kind = *k;
    return true;
}

// The number of curves of every loop (the larger of its descriptor 46 and 122 counts); -1 when
// a loop lookup fails before any loop was read.
int total_curves(WFI_ENTITY *record, int loops)
{
    int total = 0;
    for (int i = 1; i <= loops; i++) {
        WFI_ENTITY_REF *ref = nullptr;
        if (wfi_element<124>(record, i, &ref) != 0 || !ref || !ref->entity) break;
        int a = 0, b = 0;
        wfi305(ref->entity, WFI_DESC(46), &a);
        wfi305(ref->entity, WFI_DESC(122), &b);
        total += a > b ? a : b;
    }
    return total;
}

void *zeroed(size_t n, size_t size) { return calloc(n ? n : 1, size); }

} // namespace

// Trims a one-face sheet by the record's loops: each loop's model-space curves are built and
// mapped onto the face; only the mapped curves are handed to the trim, and each loop's count
// says how many it holds.
extern "C" int Trim_single_sheet(WFI_ENTITY *record, int sheet, int loops, int word,
                                 const char *name)
{
    (void)word;
    double tolerance = 0.01;
    int mode = 2;
    if (sheet == 0) return 44;
    int face = 0, code = 0;
    es7034_(&sheet, &face, &code);
    if (!face) return 44;
    if (loops < 0) loops = 0;
    const int total = total_curves(record, loops);
    int *counts = (int *)zeroed(loops, sizeof(int)), *kinds = (int *)zeroed(loops, sizeof(int));
    int *curves = (int *)zeroed(total, sizeof(int)), *senses = (int *)zeroed(total, sizeof(int));
    if (!counts || !kinds || !curves || !senses) {
        free(counts);
        free(kinds);
        free(curves);
        free(senses);
        return -41;
    }
    int status = 0, filled = 0, n = 0;
    for (int i = 1; i <= loops; i++) {
        WFI_ENTITY *loop = nullptr;
        int sense = 0, kind = 0;
        if (!loop_of(record, i, &loop, &sense, &kind)) break;
        int segments = 0;
        wfi305(loop, WFI_DESC(46), &segments);
        int held = 0;
        for (int j = 1; j <= segments && n < total; j++) {
            WFI_ENTITY_REF *model = nullptr;
            WFI_LOOP_SEGMENT *seg = nullptr;
            int model_tag = 0, pspace_tag = 0;
            if (wfi_element<122>(loop, j, &model) == 0 && model && model->entity)
                status |= om2000(model->entity, &model_tag);
            if (wfi_element<46>(loop, j, &seg) == 0 && seg && seg->curve)
                status |= om2000(seg->curve, &pspace_tag);
            if (!usable(model_tag) || usable(pspace_tag)) continue;
            int on_face = 0, st = 0;
            k6539_(&face, &model_tag, &tolerance, &on_face, &st);
            if (on_face && st == 0) {
                QF_OBJ_set_name(on_face, name);
                curves[n] = on_face;
                senses[n] = sense;
                n++;
                held++;
            } else {
                xlfui_processMessage(ZQ_MSG_LOOP_CURVE_NOT_MAPPED, 0, 0, name);
            }
        }
        // A loop left without curves is not handed over.
        if (held == 0) continue;
        counts[filled] = held;
        kinds[filled] = kind + 1;
        filled++;
    }
    int trim = 0;
    if (filled > 0) {
        qf5409_(&sheet, &tolerance, &mode, &filled, counts, kinds, curves, senses, &trim);
    } else if (loops > 0) {
        trim = QF_ERR_BAD_ARGUMENT; // nothing to trim by: the sheet is not trimmed
    }
    free(counts);
    free(kinds);
    free(curves);
    free(senses);
    if (trim != 0) {
        xlfui_processMessage(ZQ_MSG_TRIM_FAILED, 0, 0, trim, name);
        return trim;
    }
    return status;
}

// The CAD curves of the loops: per loop its count, kind and sense, the curves loop after loop
// with the loop's sense, and (when records is given) the record each curve was built from.
extern "C" int convert_loops(WFI_ENTITY *record, int loops, const char *name, int *counts,
                             int *kinds, int *curves, int *senses, WFI_ENTITY **records)
{
    (void)name;
    int status = 0, n = 0;
    for (int i = 1; i <= loops; i++) {
        WFI_ENTITY *loop = nullptr;
        int sense = 0, kind = 0;
        if (!loop_of(record, i, &loop, &sense, &kind)) break;
        int m = 0;
        wfi305(loop, WFI_DESC(122), &m);
        counts[i - 1] = m;
        kinds[i - 1] = kind;
        for (int j = 1; j <= m; j++) {
            WFI_ENTITY_REF *ref = nullptr;
            int tag = 0;
            if (wfi_element<122>(loop, j, &ref) == 0 && ref && ref->entity)
                status |= om2000(ref->entity, &tag);
            if (!usable(tag)) return 42;
            curves[n] = tag;
            senses[n] = sense;
            if (records) records[n] = ref->entity;
            n++;
        }
    }
    return status;
}

// Senses of consecutive curves from the pairing of their ends (match_ends); each pair sets the
// sense of its first curve over again. Without the end matching the senses stay as given.
extern "C" int fix_loop_sense(int count, const int *curves, int *senses)
{
    if (!match_ends) return 0;
    for (int i = 0; i + 1 < count; i++) {
        int code = 0;
        double distance = 0;
        match_ends(curves[i], curves[i + 1], &code, &distance);
        static const int first[4] = {-1, -1, 1, 1}, second[4] = {-1, 1, 1, -1};
        if (code < 0 || code > 3) continue;
        senses[i] = first[code];
        senses[i + 1] = second[code];
    }
    return 0;
}

namespace {

// The loops' curves after the fix-ups that are linked in: ends snapped within each loop, splines
// broken at their faults (counts may grow), senses from the ends. The flat array is rebuilt.
void fix_loops(int loops, int *counts, int **curves, WFI_ENTITY ***records, int **senses,
               int *total)
{
    static const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    int at = 0;
    if (snap_curve_ends_in_loop() && reorder_loop && snap_ends) {
        for (int i = 0; i < loops; i++) {
            int open = 0;
            reorder_loop(counts[i], *curves + at, 1e-4, &open);
            snap_ends(open, identity, counts[i], *curves + at);
            at += counts[i];
        }
    }
    if (break_spline_at_faults() && bspln_brkup) {
        // Each loop broken up on its own; the pieces replace it in loop order.
        int *out = nullptr, *sense_out = nullptr, n = 0;
        at = 0;
        for (int i = 0; i < loops; i++) {
            int count = counts[i];
            int *loop = (int *)malloc(sizeof(int) * (count ? count : 1));
            if (!loop) break;
            memcpy(loop, *curves + at, sizeof(int) * count);
            const int sense = count ? (*senses)[at] : 1;
            at += counts[i];
            bspln_brkup(&loop, &count, 1);
            int *grown = (int *)realloc(out, sizeof(int) * (n + count + 1));
            int *grown_s = (int *)realloc(sense_out, sizeof(int) * (n + count + 1));
            if (grown) out = grown;
            if (grown_s) sense_out = grown_s;
            if (!grown || !grown_s) {
                free(loop);
                break;
            }
            for (int j = 0; j < count; j++) {
                out[n + j] = loop[j];
                sense_out[n + j] = sense;
            }
            n += count;
            counts[i] = count;
            free(loop);
        }
        if (out && sense_out && n >= *total) {
            // The pieces are new curves: no record stands behind them. A curve the break-up left
            // as it was keeps its own record.
            WFI_ENTITY **recs = (WFI_ENTITY **)zeroed(n, sizeof(WFI_ENTITY *));
            for (int j = 0; recs && j < n; j++)
                for (int k = 0; k < *total; k++)
                    if ((*curves)[k] == out[j]) {
                        recs[j] = (*records)[k];
                        break;
                    }
            if (recs) {
                free(*curves);
                free(*senses);
                free(*records);
                *curves = out;
                *senses = sense_out;
                *records = recs;
                *total = n;
                out = sense_out = nullptr;
            }
        }
        free(out);
        free(sense_out);
    }
    at = 0;
    for (int i = 0; i < loops; i++) {
        fix_loop_sense(counts[i], *curves + at, *senses + at);
        at += counts[i];
    }
}

} // namespace

// The B-surface record's data trimmed in parameter space by the record's loops. Loop curves
// whose record only others use are deleted after; their record's tag word is cleared, so that
// another trimmed surface sharing the boundary builds the curve again.
extern "C" int Create_trim_bsrf(WFI_ENTITY *record, int loops, const char *name,
                                WFI_ENTITY *bsurface, int *out)
{
    *out = 0;
    if (!record || !bsurface) return 44;
    if (loops < 0) loops = 0;
    int *counts = (int *)zeroed(loops, sizeof(int)), *kinds = (int *)zeroed(loops, sizeof(int));
    const int sum = total_curves(record, loops);
    int total = sum;
    int *curves = (int *)zeroed(total, sizeof(int)), *senses = (int *)zeroed(total, sizeof(int));
    WFI_ENTITY **records = (WFI_ENTITY **)zeroed(total, sizeof(WFI_ENTITY *));
    int status = 0;
    bool converted = false;
    if (!counts || !kinds || !curves || !senses || !records) {
        status = -41;
    } else {
        // Loops that cannot be built leave the record to the untrimmed base surface: the
        // failure is returned, not 0, so that the caller falls back to it.
        const int loop_status =
            convert_loops(record, loops, name, counts, kinds, curves, senses, records);
        if (loop_status == 44 || loop_status == 42) {
            xlfui_processMessage(ZQ_MSG_TRIMMED_BSURFACE_LOOPS, 0, 0, name);
            status = loop_status;
        } else {
            converted = true;
        }
    }
    if (converted) {
        fix_loops(loops, counts, &curves, &records, &senses, &total);
        int nu = 0, nv = 0, u_order = 0, v_order = 0, pole_count = 0;
        double *u_knots = nullptr, *v_knots = nullptr, *poles = nullptr;
        int creation = 37120;
        if (zqo0430t) {
            zqo0430t(bsurface, &nu, &nv, &u_order, &v_order, &u_knots, &v_knots, &poles,
                     &pole_count);
            // Checked before smoothing: removing knots makes the net smaller in place.
            const bool full_net = pole_count > 0 && pole_count == nu * nv;
            if (full_net && smoothing_on_switch() && poles && u_knots && v_knots) {
                int ud = u_order - 1, vd = v_order - 1, flag = 0, ur = 0, vr = 0;
                double *uw = (double *)zeroed(nu + u_order, sizeof(double));
                double *vw = (double *)zeroed(nv + v_order, sizeof(double));
                if (uw && vw)
                    removec0knots_(poles, &nu, &nv, &ud, &vd, &ud, &vd, u_knots, v_knots, &flag,
                                   &ur, uw, &vr, vw);
                free(uw);
                free(vw);
            }
            int tag = 0, flag1 = 0, flag2 = 0;
            if (full_net)
                creation = QF_MODL_cre_2dtrim_bsurf(nu, nv, u_order, v_order, u_knots, v_knots,
                                                    poles, loops, counts, senses, curves, 0.01,
                                                    &tag, &flag1, &flag2);
            else
                creation = QF_ERR_BAD_ARGUMENT; // the poles do not fill the header's net
            *out = tag;
            if (flag1 == 1) xlfui_processMessage(ZQ_MSG_TRIMMED_BSURFACE_CONDITION_1, 0, 0, name);
            if (flag2 == 1) xlfui_processMessage(ZQ_MSG_TRIMMED_BSURFACE_CONDITION_2, 0, 0, name);
        }
        free(u_knots);
        free(v_knots);
        free(poles);
        if (creation != 0)
            xlfui_processMessage(ZQ_MSG_TRIMMED_BSURFACE_NOT_CREATED, 0, 0, creation);
        status = creation;
    }
    for (int i = 0; curves && records && i < total; i++) {
        if (!usable(curves[i])) continue;
        if (records[i] && !dependent(records[i])) continue; // a curve of its own stays
        QF_OBJ_delete_object(curves[i]);
        if (records[i]) wfi256(records[i], 0);
    }
    free(counts);
    free(kinds);
    free(curves);
    free(senses);
    free(records);
    return status;
}
