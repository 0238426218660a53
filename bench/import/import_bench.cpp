// Whole imports of STEP files by the translator, stage by stage, beside the reference STEP
// reader's read and transfer of the same files (with its shape healing), and the ratio of the
// two per file.
//
//   build/bin/import_bench [--reps N] [--ours | --reference] [--keep] [FILE...]
//
// Without files it takes every file of the corpus folder. Each import runs in a fresh process
// of its own (this program started again), so that each peak memory is that import's alone;
// with --reps N each import runs N times and the fastest run is shown. The translator's import
// is the program's whole run in-process (start-up, read, passes, build, body check, repair,
// save): its part files go to a temporary folder that is removed afterwards (kept with --keep).
#include <dirent.h>
#include <fcntl.h>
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

#include <IFSelect_ReturnStatus.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Shape.hxx>

#include "stage_clock.h"

extern "C" int libstepmap_main(int argc, char **argv);

namespace {

using Figures = std::map<std::string, double>;

double now(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

// Processor seconds of this process so far (user and system): less disturbed by other work on
// the machine than the elapsed time.
double cpu_seconds(void)
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (double)u.ru_utime.tv_sec + (double)u.ru_utime.tv_usec * 1e-6 +
           (double)u.ru_stime.tv_sec + (double)u.ru_stime.tv_usec * 1e-6;
}

double peak_mb(void)
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (double)u.ru_maxrss / 1024.0;
}

void put(FILE *out, const char *key, double value) { fprintf(out, "%s %.6f\n", key, value); }

std::string read_text(const std::string &path)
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

// The number after the last occurrence of label in the messages (-1 when absent).
double count_after(const std::string &messages, const char *label)
{
    size_t at = messages.rfind(label);
    if (at == std::string::npos) return -1;
    at = messages.find(':', at + strlen(label) - 1);
    return at == std::string::npos ? -1 : atof(messages.c_str() + at + 1);
}

void remove_tree(const std::string &dir)
{
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
                unlink((dir + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(dir.c_str());
}

// ---- The two imports, each in its own process --------------------------------------------

// The translator's whole run on the file, as scripts/translate runs it: a definition file of
// the home's options with the import direction, the output in a fresh folder.
int run_ours(const char *file, FILE *out, bool keep)
{
    const char *home = IMPORT_BENCH_HOME;
    const char *tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/import_bench.XXXXXX";
    if (!mkdtemp(&dir[0])) return 2;
    std::string def = dir + "/import.def";
    {
        std::string options = read_text(std::string(home) + "step203zq.def"), kept;
        size_t at = 0;
        while (at < options.size()) {
            size_t end = options.find('\n', at);
            if (end == std::string::npos) end = options.size();
            std::string line = options.substr(at, end - at);
            size_t lead = line.find_first_not_of(' ');
            if (lead == std::string::npos || line.compare(lead, 16, "CHOOSE_DIRECTION") != 0)
                kept += line + "\n";
            at = end + 1;
        }
        kept += "CHOOSE_DIRECTION = STEP AP203 to ZQ part\n";
        FILE *f = fopen(def.c_str(), "w");
        if (!f) return 2;
        fputs(kept.c_str(), f);
        fclose(f);
    }
    setenv("STEP203ZQ_DIR", home, 1);
    std::string input =
        file[0] == '/' ? std::string(file) : std::string(getcwd(nullptr, 0)) + "/" + file;
    if (chdir(dir.c_str()) != 0) return 2;
    std::string messages = dir + "/messages.txt";
    fflush(stdout);
    if (!freopen(messages.c_str(), "w", stdout)) return 2;
    dup2(fileno(stdout), 2);
    int null_in = open("/dev/null", O_RDONLY);
    if (null_in >= 0) dup2(null_in, 0);

    std::string a0 = "step203zq", a1 = "D=" + def, a2 = "O=bench.prt", a3 = "M=ONLINE";
    char *argv[] = {&a0[0], &a1[0], &a2[0], &a3[0], &input[0], nullptr};
    stage_clock_start();
    double start = now(), cpu_start = cpu_seconds();
    int status = libstepmap_main(5, argv);
    double total = now() - start, cpu = cpu_seconds() - cpu_start;
    double stages[STAGE_COUNT];
    stage_clock_read(stages);
    fflush(stdout);

    std::string text = read_text(messages);
    put(out, "status", status);
    put(out, "total", total);
    put(out, "cpu", cpu);
    for (int i = 0; i < STAGE_COUNT; i++) put(out, stage_names[i], stages[i]);
    put(out, "peak_mb", peak_mb());
    put(out, "good", count_after(text, "without body validation faults"));
    put(out, "faulty", count_after(text, "with body validation fault(s)"));
    put(out, "sheets", count_after(text, "ending up as sheet bodies"));
    struct stat st;
    put(out, "saved", stat((dir + "/bench.prt").c_str(), &st) == 0 ? 1 : 0);
    if (keep)
        fprintf(stderr, "import_bench: %s kept in %s\n", file, dir.c_str());
    else
        remove_tree(dir);
    return 0;
}

// The reference reader: the file read, its roots transferred to one shape (with its healing).
int run_reference(const char *file, FILE *out)
{
    // It reports on standard output: those lines go nowhere.
    fflush(stdout);
    if (!freopen("/dev/null", "w", stdout)) return 2;
    dup2(fileno(stdout), 2);
    double start = now(), cpu_start = cpu_seconds();
    STEPControl_Reader reader;
    IFSelect_ReturnStatus read = reader.ReadFile(file);
    double after_read = now();
    int roots = 0, solids = 0, shells = 0;
    if (read == IFSelect_RetDone) {
        roots = reader.TransferRoots();
        TopoDS_Shape shape = reader.OneShape();
        for (TopExp_Explorer x(shape, TopAbs_SOLID); x.More(); x.Next()) solids++;
        for (TopExp_Explorer x(shape, TopAbs_SHELL, TopAbs_SOLID); x.More(); x.Next()) shells++;
    }
    double end = now(), cpu = cpu_seconds() - cpu_start;
    put(out, "status", read == IFSelect_RetDone ? 0 : 1);
    put(out, "total", end - start);
    put(out, "cpu", cpu);
    put(out, "read", after_read - start);
    put(out, "transfer", end - after_read);
    put(out, "peak_mb", peak_mb());
    put(out, "roots", roots);
    put(out, "solids", solids);
    put(out, "shells", shells);
    return 0;
}

// ---- The parent: one child process per import -------------------------------------------

Figures run_child(const char *self, const char *side, const std::string &file, bool keep)
{
    Figures f;
    int fds[2];
    if (pipe(fds) != 0) return f;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        const char *argv[] = {self,       "--child",          side,   file.c_str(),
                              fd.c_str(), keep ? "keep" : "", nullptr};
        execv(self, (char *const *)argv);
        _exit(127);
    }
    close(fds[1]);
    FILE *in = fdopen(fds[0], "r");
    char key[64];
    double value;
    while (in && fscanf(in, "%63s %lf", key, &value) == 2) f[key] = value;
    if (in) fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) f["crashed"] = 1;
    return f;
}

Figures fastest(const char *self, const char *side, const std::string &file, int reps, bool keep)
{
    Figures best;
    for (int r = 0; r < reps; r++) {
        Figures f = run_child(self, side, file, keep);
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
    if (argc >= 5 && strcmp(argv[1], "--child") == 0) {
        FILE *out = fdopen(atoi(argv[4]), "w");
        if (!out) return 2;
        bool keep = argc >= 6 && strcmp(argv[5], "keep") == 0;
        int rc = strcmp(argv[2], "ours") == 0 ? run_ours(argv[3], out, keep)
                                              : run_reference(argv[3], out);
        fclose(out);
        // The translator's libraries end with the process: nothing is left to tear down.
        fflush(nullptr);
        _exit(rc);
    }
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

    printf("%-22s %6s | %7s %7s %6s %6s %6s %6s %6s %6s %6s %6s %-8s | %7s %7s %6s %6s | %5s %5s "
           "%5s\n",
           "file", "KB", "ours s", "cpu s", "read", "passes", "build", "check", "repair", "save",
           "other", "MB", "solids", "ref s", "cpu s", "solids", "MB", "time", "cpu", "mem");
    std::vector<double> ratios, cpu_ratios, mem_ratios;
    bool all_ok = true, all_cpu_ok = true;
    for (const std::string &file : files) {
        struct stat st;
        double kb = stat(file.c_str(), &st) == 0 ? (double)st.st_size / 1024.0 : 0;
        Figures o = ours ? fastest(self, "ours", file, reps, keep) : Figures();
        Figures r = reference ? fastest(self, "reference", file, reps, keep) : Figures();
        printf("%-22.22s %6.0f |", base_name(file).c_str(), kb);
        if (ours) {
            char solids[32];
            snprintf(solids, sizeof solids, "%.0f/%.0f/%.0f", o["good"], o["faulty"], o["sheets"]);
            printf(" %7.3f %7.3f %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f %6.3f %6.1f %-8s |",
                   o["total"], o["cpu"], o["read"], o["passes"], o["build"], o["check"],
                   o["repair"], o["save"], o["other"], o["peak_mb"],
                   o.count("crashed") ? "CRASHED" : solids);
        }
        if (reference)
            printf(" %7.3f %7.3f %6.0f %6.1f |", r["total"], r["cpu"], r["solids"], r["peak_mb"]);
        if (ours && reference && r["total"] > 0 && r["cpu"] > 0 && r["peak_mb"] > 0) {
            double ratio = o["total"] / r["total"], cpu = o["cpu"] / r["cpu"],
                   mem = o["peak_mb"] / r["peak_mb"];
            ratios.push_back(ratio);
            cpu_ratios.push_back(cpu);
            mem_ratios.push_back(mem);
            all_ok = all_ok && ratio <= 1 && mem < 1 && !o.count("crashed");
            all_cpu_ok = all_cpu_ok && cpu <= 1 && mem < 1 && !o.count("crashed");
            printf(" %5.2f %5.2f %5.2f", ratio, cpu, mem);
        }
        printf("\n");
        fflush(stdout);
    }
    if (!ratios.empty()) {
        auto worst = [](const std::vector<double> &v) {
            return *std::max_element(v.begin(), v.end());
        };
        printf("\nratios ours / reference: elapsed median %.2f worst %.2f; processor median %.2f "
               "worst %.2f; "
               "peak memory median %.2f worst %.2f\n",
               median(ratios), worst(ratios), median(cpu_ratios), worst(cpu_ratios),
               median(mem_ratios), worst(mem_ratios));
        printf("goal (no file slower, median at most 0.5, every peak below the reference's): "
               "elapsed %s, "
               "processor %s\n",
               all_ok && median(ratios) <= 0.5 ? "met" : "not met",
               all_cpu_ok && median(cpu_ratios) <= 0.5 ? "met" : "not met");
    }
    printf("solids: created without faults / with faults / ending as sheets\n");
    return 0;
}
