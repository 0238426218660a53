// One import by the translator, in a process of its own that loads only the translator's
// libraries, for the import benchmark:
//
//   import_bench_ours FILE FD [keep]
//
// The whole run in-process as the translator program runs it (start-up, read, passes, build,
// body check, repair, save), the stages timed by the stage clock; the figures go to descriptor
// FD as "key value" lines. The part files go to a temporary folder, removed afterwards unless
// "keep" is given.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "child_report.h"
#include "stage_clock.h"

extern "C" int libstepmap_main(int argc, char **argv);

namespace {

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

// The home's definition file with the import direction chosen, written to def.
bool write_import_definitions(const std::string &def)
{
    std::string options = bench_read_text(std::string(IMPORT_BENCH_HOME) + "step203zq.def"), kept;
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
    if (!f) return false;
    fputs(kept.c_str(), f);
    fclose(f);
    return true;
}

// The translator's messages go to a file of the run's folder; standard input is empty.
bool redirect_console(const std::string &messages)
{
    fflush(stdout);
    if (!freopen(messages.c_str(), "w", stdout)) return false;
    dup2(fileno(stdout), 2);
    int null_in = open("/dev/null", O_RDONLY);
    if (null_in >= 0) dup2(null_in, 0);
    return true;
}

// The figures of the run: times, stages, peak and the solid counts of the closing messages.
void report(FILE *out, int status, double total, double cpu, const std::string &dir)
{
    double stages[STAGE_COUNT];
    stage_clock_read(stages);
    fflush(stdout);
    std::string text = bench_read_text(dir + "/messages.txt");
    bench_put(out, "status", status);
    bench_put(out, "total", total);
    bench_put(out, "cpu", cpu);
    for (int i = 0; i < STAGE_COUNT; i++) bench_put(out, stage_names[i], stages[i]);
    bench_put(out, "peak_mb", bench_peak_mb());
    bench_put(out, "good", count_after(text, "without body validation faults"));
    bench_put(out, "faulty", count_after(text, "with body validation fault(s)"));
    bench_put(out, "sheets", count_after(text, "ending up as sheet bodies"));
    struct stat st;
    bench_put(out, "saved", stat((dir + "/bench.prt").c_str(), &st) == 0 ? 1 : 0);
}

// The translator's whole run on the file, as scripts/translate runs it: a definition file of
// the home's options with the import direction, the output in a fresh folder.
int run_ours(const char *file, FILE *out, bool keep)
{
    const char *tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/import_bench.XXXXXX";
    if (!mkdtemp(&dir[0])) return 2;
    std::string def = dir + "/import.def";
    if (!write_import_definitions(def)) return 2;
    setenv("STEP203ZQ_DIR", IMPORT_BENCH_HOME, 1);
    char *cwd = getcwd(nullptr, 0);
    std::string input = file[0] == '/' || !cwd ? std::string(file) : std::string(cwd) + "/" + file;
    free(cwd);
    // The note of a kept folder goes to the benchmark's own error output, not to the messages.
    int own_errors = dup(2);
    if (chdir(dir.c_str()) != 0 || !redirect_console(dir + "/messages.txt")) return 2;

    std::string a0 = "step203zq", a1 = "D=" + def, a2 = "O=bench.prt", a3 = "M=ONLINE";
    char *argv[] = {&a0[0], &a1[0], &a2[0], &a3[0], &input[0], nullptr};
    stage_clock_start();
    double start = bench_now(), cpu_start = bench_cpu_seconds();
    int status = libstepmap_main(5, argv);
    double total = bench_now() - start, cpu = bench_cpu_seconds() - cpu_start;
    report(out, status, total, cpu, dir);
    if (keep)
        dprintf(own_errors, "import_bench: %s kept in %s\n", file, dir.c_str());
    else
        remove_tree(dir);
    if (own_errors >= 0) close(own_errors);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    FILE *out = argc >= 3 ? bench_report_pipe(argv[2]) : nullptr;
    if (!out) {
        fprintf(stderr, "usage: import_bench_ours FILE FD [keep] (started by import_bench)\n");
        return 2;
    }
    int rc = run_ours(argv[1], out, argc >= 4 && strcmp(argv[3], "keep") == 0);
    fclose(out);
    // The translator's libraries end with the process: nothing is left to tear down.
    fflush(nullptr);
    _exit(rc);
}
