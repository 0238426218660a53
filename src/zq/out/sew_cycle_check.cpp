// The check step of a sewing cycle: each sewn body is checked, its faults classed by the sewing
// fault table (tallied only, blame the sheets of the faulty face, blame the body's first source
// for good, or ask for a raised tolerance), and the cycle is accepted, retried without the
// blamed sheets, or retried at a raised tolerance.
#include <stdlib.h>
#include <string.h>

#include "kv_fail.h"
#include "sew_engine.h"

namespace {

struct sew_fault_row {
    int32_t code;
    int32_t fault_class;
    int32_t counter;
};

// Searched from the first row; the counters are cleared at the start of every engine run.
sew_fault_row fault_table[] = {
    {13802, 3, 0}, {13836, 3, 0}, {13801, 3, 0}, {13835, 2, 0}, {13817, 1, 0}, {13837, 1, 0},
    {13818, 1, 0}, {13838, 1, 0}, {13819, 1, 0}, {13840, 1, 0}, {13820, 1, 0}, {13839, 1, 0},
    {13821, 3, 0}, {13832, 3, 0}, {13831, 1, 0}, {13808, 3, 0}, {13822, 1, 0}, {13823, 1, 0},
    {13824, 1, 0}, {13825, 3, 0}, {13826, 1, 0}, {13804, 1, 0}, {13830, 1, 0}, {13829, 0, 0},
    {13816, 0, 0}, {13805, 0, 0}, {13806, 0, 0}, {13828, 3, 0}, {13833, 3, 0}, {13834, 3, 0},
    {13827, 0, 0}, {13810, 0, 0}, {13812, 0, 0}, {13803, 3, 0},
};
const int kRows = (int)(sizeof fault_table / sizeof fault_table[0]);

sew_fault_row *find_row(int32_t code)
{
    for (int i = 0; i < kRows; i++)
        if (fault_table[i].code == code) return &fault_table[i];
    return nullptr;
}

// CHECK_TIME, read once: "nocheck" switches the check of sewn bodies off.
bool check_on()
{
    static int on = -1;
    return sew_switch_on("CHECK_TIME", "nocheck", &on);
}

// The sheets of the faces a fault stands for join the problem list; false when the faulty
// entity is neither a face nor an edge.
bool blame_faces(sew_run *run, int32_t entity)
{
    int32_t cls = 0;
    if (!entity || !VK_ENTITY_is(entity) || VK_ENTITY_ask_class(entity, &cls) != 0) return false;
    int n = 0;
    VK_tag_t *faces = nullptr, one = entity;
    if (cls == VK_CLASS_EDGE)
        VK_EDGE_ask_faces(entity, &n, &faces);
    else if (cls == VK_CLASS_FACE)
        n = 1;
    else
        return false;
    for (int i = 0; i < n; i++) {
        const int32_t sheet = ask_attr_value(faces ? faces[i] : one, 1);
        if (sheet) sew_list_add_once(&run->problem, sheet);
    }
    if (faces) VK_MEMORY_free(faces);
    return true;
}

// Up to three distinct "zq body id" second values of the body's faces, in face order.
int body_sources(int32_t body, int32_t sources[3])
{
    int n = 0, found = 0;
    VK_tag_t *faces = nullptr;
    VK_BODY_ask_faces(body, &n, &faces);
    for (int i = 0; i < n && found < 3; i++) {
        const int32_t s = ask_attr_value(faces[i], 1);
        if (s && find_tag_index(found, s, sources) < 0) sources[found++] = s;
    }
    if (faces) VK_MEMORY_free(faces);
    return found;
}

// The faults of one sewn body into the class tallies.
void check_body(sew_run *run, int32_t body, int tally[4])
{
    int n = 0;
    VK_check_fault_t *faults = nullptr;
    check_sewn_body(body, &run->check_options, &n, &faults);
    const bool at_limit =
        run->tolerance * run->params->tolerance_factor >= run->params->largest_tolerance;
    for (int i = 0; i < n; i++) {
        sew_fault_row *row = find_row(faults[i].state);
        if (!row) continue;
        tally[row->fault_class]++;
        if (row->fault_class != 1 && !(row->fault_class == 3 && at_limit)) continue;
        row->counter++;
        if (row->fault_class == 3) {
            tally[3]--;
            tally[1]++;
        }
        if (!blame_faces(run, faults[i].entity_1)) tally[1]--;
    }
    if (faults) VK_MEMORY_free(faults);
    int32_t sources[3] = {0, 0, 0};
    const int n_sources = body_sources(body, sources);
    if (n_sources > 0 &&
        (tally[2] > 0 || (n_sources == 2 && n == 0 && solid_volume_too_small(body)))) {
        sew_list_add_once(&run->permanent, sources[0]);
        sew_list_add_once(&run->check_list, sources[0]);
        tally[1]++;
        tally[2] = 0;
    }
}

} // namespace

extern "C" void check_sewn_body(int32_t body, const VK_BODY_check_o_t *options, int *n_faults,
                                VK_check_fault_t **faults)
{
    *n_faults = 0;
    *faults = nullptr;
    if (!check_on()) return;
    if (kv_framed([&] { return VK_BODY_check(body, options, n_faults, faults); }) != 0) {
        if (*faults) VK_MEMORY_free(*faults);
        *faults = nullptr;
        *n_faults = 0;
    }
}

void sew_check_step(sew_run *run)
{
    int tally[4] = {0, 0, 0, 0};
    for (int i = 0; i < run->n_sewn; i++) check_body(run, run->sewn[i], tally);
    sew_cycle_stats &m = run->stats->main_cycle;
    if (tally[1] > 0) {
        m.problem_cycles++;
        run->retry = true;
    } else if (tally[3] > 0) {
        run->tolerance *= run->params->tolerance_factor;
        if (run->tolerance < run->params->largest_tolerance) {
            m.problem_cycles++;
            run->stats->last_tolerance = run->tolerance;
            run->retry = true;
        }
    }
}

void sew_faults_clear(void)
{
    for (int i = 0; i < kRows; i++) fault_table[i].counter = 0;
}

void sew_faults_report(sew_stats *stats)
{
    for (int k = 0; k < SEW_STATS_FAULTS; k++) {
        int best = -1;
        for (int i = 0; i < kRows; i++)
            if (fault_table[i].counter > 0 &&
                (best < 0 || fault_table[i].counter > fault_table[best].counter))
                best = i;
        stats->faults[k] = {0, 0};
        if (best < 0) continue;
        stats->faults[k] = {fault_table[best].code, fault_table[best].counter};
        fault_table[best].counter = 0;
    }
}
