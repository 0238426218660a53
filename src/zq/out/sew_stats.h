// The statistics record of one sewing run: filled by the sewing engine, printed by the run
// driver after the CAD part of an import is built.
#pragma once
#include <stdint.h>

// Counters of one kind of sew cycle.
struct sew_cycle_stats {
    int32_t sew_failures_821041; // sew calls that failed with kernel failure code 821041
    int32_t other_sew_failures;  // sew calls that failed with any other code
    int32_t problem_sheets;      // sheets found by the problem-group probes
    int32_t problem_cycles;      // cycles whose check of the sewn bodies asked for a retry
    int32_t rollbacks;           // roll-backs to the kernel mark (a cycle can count two)
    int32_t accepted_cycles;     // cycles that ended without a retry decision
};

// One of the most frequent check faults; a code of 0 marks an empty pair.
struct sew_fault_count {
    int32_t code;
    int32_t count;
};

enum { SEW_STATS_FAULTS = 4 };

struct sew_stats {
    int32_t inputs; // sheets handed to the engine
    int32_t solids; // new CAD bodies of body type 5601
    int32_t sheets; // new CAD bodies of body type 5602
    int32_t kept;   // input sheets kept in the part
    sew_cycle_stats main_cycle;
    sew_cycle_stats readd_cycle; // the engine has no re-add cycle: stays 0
    double start_tolerance;
    double last_tolerance;
    double tolerance_factor;
    sew_fault_count faults[SEW_STATS_FAULTS]; // most frequent first
};

extern "C" {

// Clears the whole record (every count, tolerance and fault pair 0); NULL is ignored.
void clear_sew_stats(sew_stats *stats);

// Number of fault pairs in use (those before the first code 0).
int sew_stats_fault_count(const sew_stats *stats);

} // extern "C"
