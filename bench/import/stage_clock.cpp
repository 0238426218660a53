// Stage clock of the import benchmark: this program defines a few of the translator's routines
// itself (it exports them, so the libraries' calls come here first); each definition enters its
// stage, calls the library's own routine found next in the search order, and leaves the stage.
#include "stage_clock.h"

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

const char *const stage_names[STAGE_COUNT] = {"other", "read",   "passes", "build",
                                              "check", "repair", "save"};

namespace {

struct Clock {
    double spent[STAGE_COUNT] = {};
    int stack[64] = {STAGE_OTHER};
    int depth = 0;
    double since = 0;
};
Clock clock_state;

double now(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// The time since the last change goes to the stage that was running.
void settle(void)
{
    double t = now();
    clock_state.spent[clock_state.stack[clock_state.depth]] += t - clock_state.since;
    clock_state.since = t;
}

void enter(int stage)
{
    settle();
    if (clock_state.depth + 1 < 64) clock_state.stack[++clock_state.depth] = stage;
}

void leave(void)
{
    settle();
    if (clock_state.depth > 0) clock_state.depth--;
}

// The library's routine of that name (the one after this program in the search order).
void *next_routine(const char *name)
{
    void *p = dlsym(RTLD_NEXT, name);
    if (!p) {
        fprintf(stderr, "import_bench: the translator has no routine %s\n", name);
        exit(3);
    }
    return p;
}

template <typename F> F *next_of(F *&slot, const char *name)
{
    if (!slot) slot = reinterpret_cast<F *>(next_routine(name));
    return slot;
}

// Runs the library's routine inside the stage.
template <typename F, typename... A> auto timed(int stage, F *&slot, const char *name, A... args)
{
    F *f = next_of(slot, name);
    enter(stage);
    auto r = f(args...);
    leave();
    return r;
}

} // namespace

void stage_clock_start(void)
{
    clock_state = Clock();
    clock_state.since = now();
}

void stage_clock_read(double seconds[STAGE_COUNT])
{
    settle();
    for (int i = 0; i < STAGE_COUNT; i++) seconds[i] = clock_state.spent[i];
}

struct topo_geom_entry;
struct QF_PART_load_status_s;

extern "C" {

using open_fn = int(char *, char *);
using passes_fn = int(char **, int);
using direction_fn = int(char *);
using save_fn = int(const char *);
using commits_fn = int(QF_PART_load_status_s *);
using repair_fn = int(double, int32_t, int, topo_geom_entry *, int, int *, int32_t *, int32_t *,
                      int32_t *);
using check_fn = void(const int32_t *, const int *, const int *, const int *, int *, int32_t *,
                      int32_t *, int32_t *, int *);

static open_fn *real_open;
static passes_fn *real_passes;
static direction_fn *real_direction;
static save_fn *real_save;
static commits_fn *real_commits;
static repair_fn *real_repair;
static check_fn *real_check;

int open_translation_input(char *output, char *input)
{
    return timed(STAGE_READ, real_open, "open_translation_input", output, input);
}

int run_translation_passes(char **output, int direction)
{
    return timed(STAGE_PASSES, real_passes, "run_translation_passes", output, direction);
}

int run_chosen_direction(char *output)
{
    return timed(STAGE_BUILD, real_direction, "run_chosen_direction", output);
}

int QF_PART_save_as(const char *name)
{
    return timed(STAGE_SAVE, real_save, "QF_PART_save_as", name);
}

// The wait of an import's end for the commits of its saves (their syncs and renames) is saving.
int QF_PART_end_deferred_commits(QF_PART_load_status_s *failed)
{
    return timed(STAGE_SAVE, real_commits, "QF_PART_end_deferred_commits", failed);
}

int zqof_fix_ferr(double tolerance, int32_t body, int solid_kind, topo_geom_entry *map,
                  int map_count, int *fault_count, int32_t *codes, int32_t *entities,
                  int32_t *positions)
{
    return timed(STAGE_REPAIR, real_repair, "zqof_fix_ferr", tolerance, body, solid_kind, map,
                 map_count, fault_count, codes, entities, positions);
}

void chcken_(const int32_t *entity, const int *value, const int *n, const int *selectors,
             int *n_faults, int32_t *codes, int32_t *entities, int32_t *details, int *ifail)
{
    check_fn *f = next_of(real_check, "chcken_");
    enter(STAGE_CHECK);
    f(entity, value, n, selectors, n_faults, codes, entities, details, ifail);
    leave();
}

} // extern "C"
