// The sewing engine: kernel copies of the CAD sheets are sewn in cycles inside a kernel
// partition of their own; after each cycle the result is accepted, or rolled back to a kernel
// mark and sewn again without the sheets the probes and the body check blame, or at a raised
// tolerance.
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include "bld_orient.h"
#include "cadapi/qf.h"
#include "cadapi/qf_legacy.h"
#include "kv_fail.h"
#include "platsys/error.h"
#include "platsys/sm.h"
#include "sew_engine.h"

namespace {

enum { BODIES_FAILURE = 820945, BODIES_FAILURE_2 = 820947, FAILURE_2 = 820901, FAILURE_3 = 820948 };

bool passed_on(int code)
{
    return code == BODIES_FAILURE || code == BODIES_FAILURE_2 || code == FAILURE_2 ||
           code == FAILURE_3;
}

// Step 4: a kernel copy of each sheet with a body that checks clean joins the working list,
// carrying "zq body id" {sheet, copy} on the body and its faces.
void copy_inputs(sew_run *run, int count, const int32_t *sheets)
{
    for (int i = 0; i < count; i++) {
        const tag_t sheet = sheets[i];
        const int32_t body = es7010_occ_(&sheet);
        if (!body) {
            sew_list_add(&run->skipped, sheet);
            continue;
        }
        int n = 0;
        VK_check_fault_t *faults = nullptr;
        const int rc =
            kv_framed([&] { return VK_BODY_check(body, &run->check_options, &n, &faults); });
        if (faults) VK_MEMORY_free(faults);
        // A sheet whose check fails or finds faults takes no part; it stays in the part.
        VK_tag_t copy = 0;
        if (rc == 0 && n == 0) VK_ENTITY_copy(body, &copy);
        if (!copy || !sew_list_add(&run->working, copy)) {
            sew_list_add(&run->skipped, sheet);
            continue;
        }
        const int pair[2] = {sheet, copy};
        set_body_attr_kv(copy, pair);
        set_face_attr_kv(copy, pair);
    }
}

// Step 7c: a failed sew call is counted and rolled back; nothing was sewn.
void sew_failed(sew_run *run, int code)
{
    sew_cycle_stats &m = run->stats->main_cycle;
    if (code == VK_ERR_SEW_FAILED)
        m.sew_failures_821041++;
    else
        m.other_sew_failures++;
    VK_MARK_goto(run->mark);
    sew_free_cycle(run);
    run->unsewn = (VK_tag_t *)malloc(sizeof(VK_tag_t) * (size_t)(run->working.n + 1));
    if (run->unsewn) {
        memcpy(run->unsewn, run->working.tags, sizeof(VK_tag_t) * (size_t)run->working.n);
        run->n_unsewn = run->working.n;
    }
    if (code == VK_ERR_SEW_BODIES) run->status = code;
}

// Sews the working list at the cycle's tolerance; a failure is handled as in step 7c.
void sew_working(sew_run *run)
{
    const int rc = sew_bodies_protected(
        run->working.n, run->working.tags, run->tolerance * run->to_kernel, &run->sew_options,
        &run->n_sewn, &run->sewn, &run->n_unsewn, &run->unsewn, &run->n_groups, &run->groups);
    if (rc != 0) sew_failed(run, rc);
}

// Step 7k: back to the mark, reasons for the bodies the check set aside for good, and the
// blamed bodies taken off the working list.
void retry_cycle(sew_run *run)
{
    VK_MARK_goto(run->mark);
    run->stats->main_cycle.rollbacks++;
    for (int i = 0; i < run->check_list.n; i++)
        add_prob_reason(run->check_list.tags[i], SEW_REASON_PERMANENT);
    if (run->check_list.n > 0) {
        VK_MARK_delete(run->mark);
        VK_MARK_create(&run->mark);
    }
    sew_list_subtract(&run->working, &run->problem);
    sew_list_subtract(&run->working, &run->permanent);
}

// One sew cycle (step 7).
void run_cycle(sew_run *run, int counter, void (*callback)(void))
{
    if (counter > 0 && callback) callback();
    run->retry = run->rolled_back = false;
    run->check_list.n = 0;
    sew_working(run);
    sew_problem_step(run);
    if (run->rolled_back && !run->retry && run->status == 0) {
        // The problem step rolled the sewing back without blaming a sheet: its bodies are gone,
        // so the cycle goes on with the same sewing made again.
        sew_free_cycle(run);
        sew_working(run);
    }
    if (!run->retry) sew_check_step(run);
    if (run->retry) {
        retry_cycle(run);
    } else if (run->status == 0) {
        run->stats->main_cycle.accepted_cycles++;
        split_sew_results(run);
        run->stats->last_tolerance = run->tolerance;
        run->tolerance *= run->params->tolerance_factor;
        // A later cycle that is rolled back returns to this accepted sewing, not before it.
        VK_MARK_delete(run->mark);
        VK_MARK_create(&run->mark);
    }
    sew_free_cycle(run);
}

// Steps 5 to 7 after the copies: options, mark and the cycles.
void run_cycles(sew_run *run, void (*callback)(void))
{
    run->tolerance = run->params->start_tolerance;
    run->stats->start_tolerance = run->stats->last_tolerance = run->params->start_tolerance;
    run->stats->tolerance_factor = run->params->tolerance_factor;
    run->sew_options = {4, 0, 0, 0, 1, 1, VK_SEW_METHOD_TOLERANT, VK_SEW_ORDER_ANY, 1, 0};
    VK_MARK_create(&run->mark);
    int counter = 0;
    do {
        run_cycle(run, counter, callback);
    } while (run->status == 0 && run->tolerance <= run->params->largest_tolerance &&
             run->working.n > 0 && ++counter < run->params->most_cycles);
}

// The kernel copies still alive after a failure ended the engine are removed.
void drop_copies(sew_run *run)
{
    for (sew_list *l : {&run->working, &run->solids, &run->problem, &run->permanent})
        for (int i = 0; i < l->n; i++) {
            const int32_t body = l->tags[i];
            if (VK_ENTITY_is(body)) kv_framed([&] { return VK_ENTITY_delete(1, &body); });
        }
}

} // namespace

extern "C" int sew_bodies_protected(int n, const VK_tag_t *bodies, double tolerance,
                                    const VK_BODY_sew_bodies_o_t *options, int *n_sewn,
                                    VK_tag_t **sewn, int *n_unsewn, VK_tag_t **unsewn,
                                    int *n_groups, VK_sew_problem_group_t **groups)
{
    *n_sewn = *n_unsewn = *n_groups = 0;
    *sewn = *unsewn = nullptr;
    *groups = nullptr;
    if (n == 0) return 0;
    jmp_buf frame;
    volatile int handle = 0;
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        const int rc = VK_BODY_sew_bodies(n, bodies, tolerance, options, n_sewn, sewn, n_unsewn,
                                          unsewn, n_groups, groups);
        ERROR_cancel_handler(handle);
        return rc;
    }
    const int code = ERROR_ask_failure_code();
    if (passed_on(code) && ERROR_ask_frame_count() > 0) ERROR_reraise();
    clear_last_VK_failure();
    ERROR_acknowledge_handled();
    return code;
}

extern "C" int sew_list_of_sheets(int count, int32_t *sheets, const sew_params *params,
                                  void (*callback)(void), int *n_new, int32_t **new_bodies,
                                  int *n_kept, int32_t **kept, sew_stats *stats)
{
    *n_new = *n_kept = 0;
    *new_bodies = *kept = nullptr;
    clear_sew_stats(stats);
    stats->inputs = count;
    sew_faults_clear();
    sew_run *run = (sew_run *)calloc(1, sizeof(sew_run));
    if (!run) return -41;
    run->params = params;
    run->stats = stats;
    run->inputs = count;
    run->to_kernel = getzq2kv();
    run->check_options = {count,
                          VK_CHECK_GEOM_YES,
                          VK_CHECK_BGEOM_YES,
                          VK_CHECK_TOP_GEO_YES,
                          VK_CHECK_SIZE_BOX_YES,
                          VK_CHECK_FA_X_YES,
                          VK_CHECK_LOOPS_YES,
                          VK_CHECK_FA_FA_YES,
                          VK_CHECK_SH_YES,
                          VK_CHECK_CORRUPT_YES};
    int32_t partition = 0;
    UNDO_KV_create_partition(&partition);
    UNDO_KV_set_current_partition(partition);
    jmp_buf frame;
    volatile int handle = 0;
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        copy_inputs(run, count, sheets);
        run_cycles(run, callback);
        run->status = sew_finish(run, count, sheets, n_new, new_bodies, n_kept, kept);
        ERROR_cancel_handler(handle);
        const int status = run->status;
        sew_free_run(run);
        free(run);
        return status;
    }
    const int code = ERROR_ask_failure_code();
    if (code != BODIES_FAILURE && code != BODIES_FAILURE_2 && ERROR_ask_frame_count() > 0) {
        sew_free_run(run);
        free(run);
        ERROR_reraise();
    }
    clear_last_VK_failure();
    ERROR_acknowledge_handled();
    SM_free(*new_bodies);
    SM_free(*kept);
    *new_bodies = *kept = nullptr;
    *n_new = *n_kept = 0;
    drop_copies(run);
    sew_free_run(run);
    free(run);
    return code;
}
