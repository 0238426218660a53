// The problem step of a sewing cycle: the problem groups of the kernel's sewing become one record
// per edge of a single face; the edge probe names sheets while the sewn bodies still exist;
// after the roll-back the face probe and the mass test name the rest, and the cycle is marked
// for retry without them.
#include <stdlib.h>
#include <string.h>

#include "sew_engine.h"

namespace {

// Appends one problem-edge record, growing the array by the number of inputs.
bool add_record(sew_run *run, const sew_problem_edge &r)
{
    if (run->n_recs == run->room_recs) {
        const int room = run->room_recs + (run->inputs > 0 ? run->inputs : 16);
        sew_problem_edge *grown =
            (sew_problem_edge *)realloc(run->recs, sizeof(sew_problem_edge) * (size_t)room);
        if (!grown) return false;
        run->recs = grown;
        run->room_recs = room;
    }
    run->recs[run->n_recs++] = r;
    return true;
}

// Step 7d: a record for each edge of the groups that has exactly one face of a sewing copy.
void build_records(sew_run *run)
{
    run->n_recs = 0;
    for (int g = 0; g < run->n_groups; g++) {
        const VK_sew_problem_group_t &group = run->groups[g];
        for (int e = 0; e < group.n_edges; e++) {
            if (!group.edges[e]) continue;
            int n = 0;
            VK_tag_t *faces = nullptr;
            VK_EDGE_ask_faces(group.edges[e], &n, &faces);
            const int32_t sheet = n == 1 ? ask_attr_value(faces[0], 1) : 0;
            if (faces) VK_MEMORY_free(faces);
            if (!sheet) continue;
            sew_problem_edge r;
            memset(&r, 0, sizeof r);
            r.group = g;
            r.edge = e;
            r.code = group.problem_code;
            r.sheet = sheet;
            r.count = 1;
            if (!add_record(run, r)) return;
        }
    }
}

const sew_problem_edge *sort_base = nullptr;

// Records by sheet, then by position.
int by_sheet(const void *a, const void *b)
{
    const int i = *(const int *)a, j = *(const int *)b;
    const int c = compare_tags(&sort_base[i].sheet, &sort_base[j].sheet);
    return c != 0 ? c : (i < j ? -1 : i > j ? 1 : 0);
}

// Step 7e: the first record of each sheet holds the number of records of that sheet, the others
// 0; the records are ordered by sheet through an index, so the tally stays n log n.
void tally_records(sew_run *run)
{
    const int n = run->n_recs;
    int *index = (int *)malloc(sizeof(int) * (size_t)(n + 1));
    if (!index) return;
    for (int i = 0; i < n; i++) index[i] = i;
    sort_base = run->recs;
    qsort(index, (size_t)n, sizeof(int), by_sheet);
    for (int k = 0; k < n;) {
        int end = k + 1;
        while (end < n && run->recs[index[end]].sheet == run->recs[index[k]].sheet) end++;
        run->recs[index[k]].count = end - k;
        for (int m = k + 1; m < end; m++) run->recs[index[m]].count = 0;
        k = end;
    }
    free(index);
}

// One run of records of the same group: its start and length, the best record (the first with
// the greatest count above 1, -1 when none) and the least count.
struct group_run {
    int first, length, best, least;
};

group_run run_at(const sew_run *run, int first)
{
    group_run r = {first, 0, -1, 0};
    int greatest = 1;
    r.least = run->recs[first].count;
    for (int i = first; i < run->n_recs && run->recs[i].group == run->recs[first].group; i++) {
        r.length++;
        const int c = run->recs[i].count;
        if (c > greatest) {
            greatest = c;
            r.best = i;
        }
        if (c < r.least) r.least = c;
    }
    return r;
}

// Step 7f: the edge probe over the runs of code 18061 whose sheets have one record each.
void edge_probe(sew_run *run)
{
    for (int i = 0; i < run->n_recs;) {
        const group_run g = run_at(run, i);
        sew_problem_edge *first = &run->recs[g.first];
        if (first->code == SEW_REASON_GAP && g.best < 0 && g.least != 0) {
            const int32_t sheet = probe_problem_edges(run->groups, first, g.length);
            if (sheet) {
                sew_list_add_once(&run->edge_probe, sheet);
                first->count = 0;
                run->stats->main_cycle.problem_sheets++;
                run->retry = true;
            }
        }
        i += g.length;
    }
}

// The sheets of a run's records (those with a count above 1 when only_repeated) into list.
void run_sheets(const sew_run *run, const group_run &g, bool only_repeated, sew_list *list)
{
    list->n = 0;
    for (int i = g.first; i < g.first + g.length; i++)
        if (!only_repeated || run->recs[i].count > 1) sew_list_add(list, run->recs[i].sheet);
}

// A sheet set aside: on the list once, with the reason.
void set_aside(sew_list *list, int32_t sheet, int reason)
{
    sew_list_add_once(list, sheet);
    add_prob_reason(sheet, reason);
}

// Step 7g, after the roll-back: the decision of each run.
void decide_run(sew_run *run, const group_run &g, sew_list *scratch)
{
    sew_problem_edge *first = &run->recs[g.first];
    if (first->code == SEW_REASON_GAP && g.best < 0) {
        if (g.least == 0) return;
        const int32_t sheet = probe_problem_faces(run->groups, first, g.length);
        if (sheet) {
            sew_list_add_once(&run->problem, sheet);
            first->count = 0;
            add_prob_reason(sheet, SEW_REASON_GAP);
        }
        run->retry = true;
    } else if (first->code == SEW_REASON_GAP) {
        run_sheets(run, g, true, scratch);
        const int32_t sheet = eval_problem_mass(scratch->n, scratch->tags);
        if (sheet) set_aside(&run->permanent, sheet, SEW_REASON_GAP);
        run->retry = true;
    } else if (first->code == SEW_REASON_MULTIPLE) {
        run_sheets(run, g, false, scratch);
        const int32_t sheet = eval_problem_mass(scratch->n, scratch->tags);
        if (sheet) {
            set_aside(&run->permanent, sheet, SEW_REASON_MULTIPLE);
            run->stats->main_cycle.problem_sheets++;
            run->retry = true;
        }
    }
}

} // namespace

void sew_problem_step(sew_run *run)
{
    run->edge_probe.n = 0;
    build_records(run);
    if (run->n_recs == 0) return;
    tally_records(run);
    edge_probe(run);
    VK_MARK_goto(run->mark);
    run->stats->main_cycle.rollbacks++;
    run->rolled_back = true;
    for (int i = 0; i < run->edge_probe.n; i++)
        add_prob_reason(run->edge_probe.tags[i], SEW_REASON_GAP);
    sew_list_merge(&run->problem, &run->edge_probe);
    for (int i = 0; i < run->n_recs;) {
        const group_run g = run_at(run, i);
        decide_run(run, g, &run->scratch);
        i += g.length;
    }
    VK_MARK_delete(run->mark);
    VK_MARK_create(&run->mark);
}
