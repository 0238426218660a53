// Speed of sheet bodies: a surface model of n advanced faces on planes (an open shell of a
// torus's quadrilaterals) imported by the translator's program, every face a trimmed sheet of its
// own. For each size the program runs once in a process of its own; the elapsed and processor
// seconds of that whole import, per face, must stay flat from 1k to 10k faces.
//
//   build/bin/sheets_bench [FACES...]        (default 1000 10000)
// With SHEETS_BENCH_KEEP set, the generated files and part files stay in the temporary folder.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "body_text.h"

namespace {

double now(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

bool write_file(const std::string &path, const std::string &text)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok;
}

struct Run {
    int status = -1;
    double seconds = 0, cpu = 0, peak_mb = 0;
};

// The program's import of the file in dir, its messages into dir/messages.txt.
Run import(const std::string &dir, const std::string &file)
{
    Run run;
    std::string def = dir + "/import.def", messages = dir + "/messages.txt";
    if (!write_file(def, "CHOOSE_DIRECTION = STEP AP203 to ZQ part\n")) return run;
    fflush(stdout);
    double start = now();
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0 || !freopen(messages.c_str(), "w", stdout) ||
            !freopen("/dev/null", "r", stdin))
            _exit(2);
        dup2(fileno(stdout), 2);
        setenv("STEP203ZQ_DIR", SHEETS_BENCH_HOME, 1);
        std::string d = "D=" + def;
        execl(SHEETS_BENCH_PROGRAM, "step203zq", d.c_str(), "O=sheets.prt", "M=ONLINE",
              file.c_str(), (char *)nullptr);
        _exit(127);
    }
    if (pid < 0) return run;
    int status = 0;
    rusage u = {};
    if (wait4(pid, &status, 0, &u) != pid) return run;
    run.seconds = now() - start;
    run.cpu = (double)u.ru_utime.tv_sec + (double)u.ru_utime.tv_usec * 1e-6 +
              (double)u.ru_stime.tv_sec + (double)u.ru_stime.tv_usec * 1e-6;
    run.peak_mb = (double)u.ru_maxrss / 1024.0;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<long> sizes;
    for (int i = 1; i < argc; i++) sizes.push_back(atol(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000};
    const char *tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/sheets_bench.XXXXXX";
    if (!mkdtemp(&dir[0])) {
        perror("sheets_bench: temporary folder");
        return 2;
    }
    printf("%8s %8s %10s %10s %12s %12s %8s\n", "faces", "status", "seconds", "cpu s", "us/face",
           "cpu us/face", "MB");
    int failed = 0;
    for (long n : sizes) {
        size_t records = 0;
        std::string text = benchgen::surface_model_file(n, &records);
        int side = benchgen::side_for(n, false);
        long faces = (long)side * side;
        std::string file = dir + "/sheets_" + std::to_string(faces) + ".stp";
        if (!write_file(file, text)) {
            fprintf(stderr, "sheets_bench: cannot write %s\n", file.c_str());
            return 2;
        }
        Run run = import(dir, file);
        printf("%8ld %8d %10.2f %10.2f %12.1f %12.1f %8.0f\n", faces, run.status, run.seconds,
               run.cpu, 1e6 * run.seconds / (double)faces, 1e6 * run.cpu / (double)faces,
               run.peak_mb);
        fflush(stdout);
        failed |= run.status != 0;
        if (getenv("SHEETS_BENCH_KEEP")) continue;
        unlink(file.c_str());
        unlink((dir + "/sheets.prt").c_str());
    }
    if (getenv("SHEETS_BENCH_KEEP")) {
        printf("kept in %s\n", dir.c_str());
        return failed;
    }
    unlink((dir + "/import.def").c_str());
    unlink((dir + "/messages.txt").c_str());
    unlink((dir + "/step203zq.log").c_str());
    rmdir(dir.c_str());
    return failed;
}
