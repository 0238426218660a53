// What a sewing run leaves: accepted sewn bodies sorted into solids and bodies to sew further;
// at the end, new CAD bodies with the display properties most of their source sheets have,
// the sheets left with a problem named, and the sheets that went into new bodies deleted.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "cadapi/qf.h"
#include "kv_fail.h"
#include "platsys/sm.h"
#include "sew_engine.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

void split_sew_results(sew_run *run)
{
    run->working.n = 0;
    const int no_source[2] = {0, 0};
    for (int i = 0; i < run->n_sewn; i++) {
        const int32_t body = run->sewn[i];
        const int faces[2] = {0, body};
        set_body_attr_kv(body, no_source);
        set_face_attr_kv(body, faces);
        int32_t type = 0;
        VK_BODY_ask_type(body, &type);
        sew_list_add(type == VK_BODY_TYPE_SOLID ? &run->solids : &run->working, body);
    }
    for (int i = 0; i < run->n_unsewn; i++) sew_list_add(&run->working, run->unsewn[i]);
}

namespace {

// The word of a body's name: where the engine set it aside.
const char *reason_word(sew_run *run, int32_t body)
{
    if (sew_list_has(&run->permanent, body)) return "PERM_PROB";
    if (sew_list_has(&run->problem, body)) return "PROB";
    return "other";
}

// Names the object "<word>_<reason>" when the body has a problem reason.
void name_for_reason(sew_run *run, int32_t body, tag_t object)
{
    const int reason = ask_prob_reason(body);
    if (reason < 0) return;
    char name[64];
    snprintf(name, sizeof name, "%s_%d", reason_word(run, body), reason);
    QF_OBJ_set_name(object, name);
}

// Step 8: bodies made by sewing join the solid list; the others' sources stay in the part.
void sort_leftovers(sew_run *run, sew_list *kept)
{
    sew_list all = {};
    sew_list_merge(&all, &run->problem);
    sew_list_merge(&all, &run->working);
    sew_list_merge(&all, &run->permanent);
    for (int i = 0; i < all.n; i++) {
        const int32_t body = all.tags[i];
        const int32_t source = ask_attr_value(body, 0);
        if (source == 0) {
            sew_list_add(&run->solids, body);
            continue;
        }
        sew_list_add(kept, source);
        name_for_reason(run, body, source);
        VK_ENTITY_delete(1, &body);
    }
    sew_list_free(&all);
}

// The distinct source CAD sheets of a sewn body's faces.
void body_sources(int32_t body, sew_list *sources)
{
    sources->n = 0;
    int n = 0;
    VK_tag_t *faces = nullptr;
    VK_BODY_ask_faces(body, &n, &faces);
    for (int i = 0; i < n; i++) {
        const int32_t s = ask_attr_value(faces[i], 0);
        if (s) sew_list_add_once(sources, s);
    }
    if (faces) VK_MEMORY_free(faces);
}

// The CAD object of a sewn body with its display properties: 0, or the first failing status
// (no object is left behind then).
int make_cad_body(int32_t body, tag_t *object)
{
    int colour, font, width, layer, blank;
    ask_majority_display(body, &colour, &font, &width, &layer, &blank);
    delete_face_attr_kv(body);
    int32_t partition = 0;
    UNDO_KV_create_partition(&partition);
    UNDO_KV_set_current_partition(partition);
    VK_tag_t copy = 0;
    VK_ENTITY_copy(body, &copy);
    *object = 0;
    // The CAD interface raises its failures: each is caught here and ends this body alone.
    const int status = kv_framed([&] {
        int rc = QF_KV_create_obj_from_kv_tag(copy, object);
        if (rc == 0) rc = QF_OBJ_set_color(*object, colour);
        if (rc == 0) rc = QF_OBJ_set_font(*object, font);
        if (rc == 0) rc = QF_OBJ_set_line_width(*object, width);
        if (rc == 0) rc = QF_OBJ_set_layer(*object, layer);
        if (rc == 0) rc = QF_OBJ_set_blank_status(*object, blank);
        return rc;
    });
    if (status == 0) return 0;
    if (*object)
        QF_OBJ_delete_object(*object);
    else if (copy && VK_ENTITY_is(copy))
        VK_ENTITY_delete(1, &copy);
    *object = 0;
    return status;
}

// Step 10: a CAD body for each body of the solid list. One that cannot be made is reported
// and not counted, and its source sheets stay in the part.
void make_new_bodies(sew_run *run, sew_list *made, sew_list *kept)
{
    sew_list sources = {};
    for (int i = 0; i < run->solids.n; i++) {
        const int32_t body = run->solids.tags[i];
        body_sources(body, &sources);
        tag_t object = 0;
        const int status = make_cad_body(body, &object);
        if (status != 0) {
            xlfui_processMessage(ZQ_MSG_STEP_FAILED, 0, "Sewing", "the CAD body of sewn sheets",
                                 status);
            for (int k = 0; k < sources.n; k++) sew_list_add(kept, sources.tags[k]);
        } else {
            sew_list_add(made, object);
            int type = 0;
            QF_MODL_ask_body_type(object, &type);
            if (type == QF_MODL_SOLID_BODY) run->stats->solids++;
            if (type == QF_MODL_SHEET_BODY) run->stats->sheets++;
            name_for_reason(run, body, object);
        }
        VK_ENTITY_delete(1, &body);
    }
    sew_list_free(&sources);
}

// An SM_alloc copy of a list (never NULL when memory is left).
int32_t *sm_copy(const sew_list *list)
{
    int32_t *out = (int32_t *)SM_alloc(sizeof(int32_t) * (size_t)(list->n + 1));
    if (out && list->n) memcpy(out, list->tags, sizeof(int32_t) * (size_t)list->n);
    return out;
}

} // namespace

int sew_finish(sew_run *run, int count, int32_t *sheets, int *n_new, int32_t **new_bodies,
               int *n_kept, int32_t **kept_out)
{
    sew_list kept = {}, made = {};
    // Sheets that took no part in sewing stay in the part.
    for (int i = 0; i < run->skipped.n; i++) sew_list_add(&kept, run->skipped.tags[i]);
    sort_leftovers(run, &kept);
    make_new_bodies(run, &made, &kept);
    sew_list_unique(&kept);
    int32_t *consumed = (int32_t *)malloc(sizeof(int32_t) * (size_t)(count + 1));
    int n_consumed = 0;
    if (consumed) subtract_tag_lists(count, sheets, kept.tags, kept.n, consumed, &n_consumed);
    run->stats->kept = kept.n;
    *n_kept = kept.n;
    *kept_out = sm_copy(&kept);
    *n_new = made.n;
    *new_bodies = sm_copy(&made);
    // Without the list of consumed sheets nothing is deleted.
    if (consumed) delete_source_sheets(consumed, n_consumed);
    free(consumed);
    VK_MARK_delete(run->mark);
    run->mark = 0;
    sew_faults_report(run->stats);
    sew_list_free(&kept);
    sew_list_free(&made);
    return run->status;
}

extern "C" void ask_majority_display(int32_t body, int *colour, int *font, int *width, int *layer,
                                     int *blank)
{
    int colours[217], fonts[8], widths[4], layers[256], blanks[2];
    histogram_init(217, colours);
    histogram_init(8, fonts);
    histogram_init(4, widths);
    histogram_init(256, layers);
    histogram_init(2, blanks);
    int n = 0;
    VK_tag_t *faces = nullptr;
    VK_BODY_ask_faces(body, &n, &faces);
    for (int i = 0; i < n; i++) {
        const tag_t source = ask_attr_value(faces[i], 0);
        QF_OBJ_disp_props_t p;
        if (!source || QF_OBJ_ask_display_properties(source, &p) != 0) continue;
        if (p.color >= 0 && p.color <= 216) colours[p.color]++;
        if (p.font >= 0 && p.font <= 7) fonts[p.font]++;
        if (p.line_width >= -1 && p.line_width <= 2) widths[p.line_width + 1]++;
        if (p.layer >= 1 && p.layer <= 256) layers[p.layer - 1]++;
        if (p.blank_status >= 0 && p.blank_status <= 1) blanks[p.blank_status]++;
    }
    if (faces) VK_MEMORY_free(faces);
    const int c = histogram_max(217, colours), f = histogram_max(8, fonts),
              w = histogram_max(4, widths), l = histogram_max(256, layers),
              b = histogram_max(2, blanks);
    *colour = c;
    *font = f;
    *width = w < 0 ? -2 : w - 1;
    *layer = l + 1;
    *blank = b;
}

extern "C" void delete_source_sheets(const int32_t *objects, int count)
{
    static int mode = -1;
    if (mode < 0) {
        const char *v = getenv("DELETE_DEBUG");
        mode = v && strcmp(v, "none") == 0 ? 0 : v && strcmp(v, "list_update") == 0 ? 2 : 1;
    }
    if (mode == 1) {
        for (int i = 0; i < count; i++) UPDATE_log_entity_to_delete(objects[i]);
        UPDATE_do_delete_no_update();
    } else if (mode == 2) {
        for (int i = 0; i < count; i++) {
            UPDATE_log_entity_to_delete(objects[i]);
            UPDATE_do_delete_no_update();
            UPDATE_do_update();
        }
    }
    UPDATE_do_update();
}
