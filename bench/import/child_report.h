// What each import child of the benchmark measures and hands to the parent: lines of a key and
// a number on the pipe the parent gave it.
#pragma once

#include <stdio.h>

#include <string>

// Seconds of the monotonic clock.
double bench_now(void);
// Processor seconds of this process so far (user and system).
double bench_cpu_seconds(void);
// The resident-memory high-water mark of this process's own address space, in MB.
double bench_peak_mb(void);
// One "key value" line to the parent.
void bench_put(FILE *out, const char *key, double value);
// A whole file as text (empty when it cannot be read).
std::string bench_read_text(const std::string &path);
// The pipe to the parent from the child's argument (a descriptor number), or null.
FILE *bench_report_pipe(const char *fd);
