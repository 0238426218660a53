// Figures of an import child of the benchmark.
#include "child_report.h"

#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

double bench_now(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

double bench_cpu_seconds(void)
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (double)u.ru_utime.tv_sec + (double)u.ru_utime.tv_usec * 1e-6 +
           (double)u.ru_stime.tv_sec + (double)u.ru_stime.tv_usec * 1e-6;
}

// VmHWM is kept per address space, so it starts afresh at the child's exec. The rusage figure
// does not: Linux carries into it the high-water mark of the forked copy of the parent that the
// exec replaced, which would floor every child's peak at the parent's size.
double bench_peak_mb(void)
{
    double kb = -1;
    if (FILE *f = fopen("/proc/self/status", "r")) {
        char line[256];
        while (fgets(line, sizeof line, f))
            if (strncmp(line, "VmHWM:", 6) == 0) kb = atof(line + 6);
        fclose(f);
    }
    if (kb < 0) {
        rusage u;
        getrusage(RUSAGE_SELF, &u);
        kb = (double)u.ru_maxrss;
    }
    return kb / 1024.0;
}

void bench_put(FILE *out, const char *key, double value) { fprintf(out, "%s %.6f\n", key, value); }

std::string bench_read_text(const std::string &path)
{
    std::string text;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return text;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    fclose(f);
    return text;
}

FILE *bench_report_pipe(const char *fd) { return fd ? fdopen(atoi(fd), "w") : nullptr; }
