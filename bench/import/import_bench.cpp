// Whole imports of STEP files by the translator, stage by stage, beside the reference STEP
// reader's read and transfer of the same files (with its shape healing), and the ratio of the
// two per file.
//
//   build/bin/import_bench [--reps N] [--ours | --reference] [--keep] [FILE...]
//
// Without files it takes every file of the corpus folder. Each import runs in a fresh process
// of its own, started from the program beside this one that loads only that side's libraries
// (import_bench_ours, import_bench_reference), so that each peak memory is that import's alone
// and neither side carries the other's libraries; with --reps N each import runs N times and
// the fastest run is shown. The translator's import is the program's whole run in-process
// (start-up, read, passes, build, body check, repair, save): its part files go to a temporary
// folder that is removed afterwards (kept with --keep).
//
// The two clocks start at different points: the reference's libraries are loaded when its
// process starts, before its clock, while the translator loads its modelling kernel on first
// use, inside its clock. So each child is also timed as a whole process, from the fork to its
// exit, start-up and library loading included on both sides: the "whole" columns.
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Figures = std::map<std::string, double>;

double now(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// ---- The parent: one child process per import -------------------------------------------

// The figures of one import by the child program (a path) on the file.
Figures run_child(const std::string &program, const std::string &file, bool keep)
{
    Figures f;
    int fds[2];
    if (pipe(fds) != 0) return f;
    double start = now();
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        const char *argv[] = {program.c_str(), file.c_str(), fd.c_str(), keep ? "keep" : nullptr,
                              nullptr};
        execv(program.c_str(), (char *const *)argv);
        _exit(127);
    }
    close(fds[1]);
    FILE *in = fdopen(fds[0], "r");
    char key[64];
    double value;
    while (in && fscanf(in, "%63s %lf", key, &value) == 2) f[key] = value;
    if (in) fclose(in);
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    // The child's whole life: its start-up, loading and exit as well as the timed import.
    f["whole"] = now() - start;
    f["whole_cpu"] = (double)u.ru_utime.tv_sec + (double)u.ru_utime.tv_usec * 1e-6 +
                     (double)u.ru_stime.tv_sec + (double)u.ru_stime.tv_usec * 1e-6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) f["crashed"] = 1;
    return f;
}

Figures fastest(const std::string &program, const std::string &file, int reps, bool keep)
{
    Figures best;
    for (int r = 0; r < reps; r++) {
        Figures f = run_child(program, file, keep);
        if (best.empty() || (f.count("total") && f["total"] < best["total"])) best = f;
    }
    return best;
}

std::vector<std::string> corpus_files(void)
{
    std::vector<std::string> files;
    if (DIR *d = opendir(IMPORT_BENCH_CORPUS)) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            std::string lower = n;
            for (char &c : lower) c = (char)tolower((unsigned char)c);
            if (lower.size() > 4 && (lower.ends_with(".stp") || lower.ends_with(".step")))
                files.push_back(std::string(IMPORT_BENCH_CORPUS) + "/" + n);
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string base_name(const std::string &path)
{
    size_t at = path.find_last_of('/');
    return at == std::string::npos ? path : path.substr(at + 1);
}

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    int reps = 1;
    bool ours = true, reference = true, keep = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--reps") == 0 && i + 1 < argc)
            reps = std::max(1, atoi(argv[++i]));
        else if (strcmp(argv[i], "--ours") == 0)
            reference = false;
        else if (strcmp(argv[i], "--reference") == 0)
            ours = false;
        else if (strcmp(argv[i], "--keep") == 0)
            keep = true;
        else
            files.push_back(argv[i]);
    }
    if (files.empty()) files = corpus_files();
    if (files.empty()) {
        printf("import_bench: no STEP files (the corpus folder %s is absent)\n",
               IMPORT_BENCH_CORPUS);
        return 0;
    }
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 2;
    self[n] = '\0';
    std::string programs = self;
    programs.erase(programs.find_last_of('/') + 1);
    const std::string ours_program = programs + "import_bench_ours",
                      reference_program = programs + "import_bench_reference";

    printf("%-22s %6s | %7s %7s %7s %6s %6s %6s %6s %6s %6s %6s %6s %-8s | %7s %7s %7s %6s %6s | "
           "%5s %5s %5s %5s\n",
           "file", "KB", "ours s", "cpu s", "whole s", "read", "passes", "build", "check", "repair",
           "save", "other", "MB", "solids", "ref s", "cpu s", "whole s", "solids", "MB", "time",
           "cpu", "whole", "mem");
    std::vector<double> ratios, cpu_ratios, whole_ratios, mem_ratios;
    bool all_ok = true, all_cpu_ok = true, all_whole_ok = true;
    for (const std::string &file : files) {
        struct stat st;
        if (stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            // Neither side can import it: no ratio is made of two failures.
            printf("%-22.22s is not a readable file\n", base_name(file).c_str());
            all_ok = all_cpu_ok = all_whole_ok = false;
            continue;
        }
        double kb = (double)st.st_size / 1024.0;
        Figures o = ours ? fastest(ours_program, file, reps, keep) : Figures();
        Figures r = reference ? fastest(reference_program, file, reps, false) : Figures();
        printf("%-22.22s %6.0f |", base_name(file).c_str(), kb);
        if (ours) {
            char solids[32];
            snprintf(solids, sizeof solids, "%.0f/%.0f/%.0f", o["good"], o["faulty"], o["sheets"]);
            printf(" %7.3f %7.3f %7.3f %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f %6.1f %-8s |",
                   o["total"], o["cpu"], o["whole"], o["read"], o["passes"], o["build"], o["check"],
                   o["repair"], o["save"], o["other"], o["peak_mb"],
                   o.count("crashed") ? "CRASHED" : solids);
        }
        if (reference)
            printf(" %7.3f %7.3f %7.3f %6.0f %6.1f |", r["total"], r["cpu"], r["whole"],
                   r["solids"], r["peak_mb"]);
        if (ours && reference && r["total"] > 0 && r["cpu"] > 0 && r["whole"] > 0 &&
            r["peak_mb"] > 0) {
            double ratio = o["total"] / r["total"], cpu = o["cpu"] / r["cpu"],
                   whole = o["whole"] / r["whole"], mem = o["peak_mb"] / r["peak_mb"];
            ratios.push_back(ratio);
            cpu_ratios.push_back(cpu);
            whole_ratios.push_back(whole);
            mem_ratios.push_back(mem);
            bool fine = mem < 1 && !o.count("crashed");
            all_ok = all_ok && ratio <= 1 && fine;
            all_cpu_ok = all_cpu_ok && cpu <= 1 && fine;
            all_whole_ok = all_whole_ok && whole <= 1 && fine;
            printf(" %5.2f %5.2f %5.2f %5.2f", ratio, cpu, whole, mem);
        }
        printf("\n");
        fflush(stdout);
    }
    if (!ratios.empty()) {
        auto worst = [](const std::vector<double> &v) {
            return *std::max_element(v.begin(), v.end());
        };
        printf("\nratios ours / reference: elapsed median %.2f worst %.2f; processor median %.2f "
               "worst %.2f; whole process median %.2f worst %.2f; peak memory median %.2f worst "
               "%.2f\n",
               median(ratios), worst(ratios), median(cpu_ratios), worst(cpu_ratios),
               median(whole_ratios), worst(whole_ratios), median(mem_ratios), worst(mem_ratios));
        auto verdict = [](bool ok, const std::vector<double> &v) {
            return ok && median(v) <= 0.5 ? "met" : "not met";
        };
        printf("goal (no file slower, median at most 0.5, every peak below the reference's): "
               "elapsed %s, processor %s, whole process %s\n",
               verdict(all_ok, ratios), verdict(all_cpu_ok, cpu_ratios),
               verdict(all_whole_ok, whole_ratios));
    }
    printf("solids: created without faults / with faults / ending as sheets\n");
    return 0;
}
