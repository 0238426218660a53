/*
 * Forks a child that redirects its streams, applies the environment and execs the program, while
 * the parent polls for its end and reads the captured output back. The two sides share only the
 * capture files in the working directory, so two runs in one directory must not overlap. The
 * remaining helpers prepare a translator home and cut passages out of captured text.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace e2e {

std::string program_path() { return std::string(ZQ_BINARY_DIR) + "/bin/step203zq"; }
std::string build_home() { return std::string(ZQ_BINARY_DIR) + "/home/"; }

void write_file(const std::string &path, const std::string &text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}

bool exists(const std::string &path) { return fs::exists(path); }

std::string make_home(const std::string &tag, const std::string &definitions)
{
    const std::string home = make_temp_dir(tag) + "/";
    for (const char *f : {"step203zq.bin", "nullqv20_mm.prt", "nullqv20_in.prt"})
        fs::copy_file(build_home() + f, home + f);
    write_file(home + "step203zq.def", definitions);
    return home;
}

Outcome run_program(const std::string &dir, const std::vector<std::string> &args,
                    const std::map<std::string, std::string> &env, int timeout_s)
{
    Outcome o;
    // dir must be absolute: the child opens these paths after its chdir, the parent from its own
    // folder.
    std::string out_path = dir + "/.stdout", err_path = dir + "/.stderr";
    pid_t pid = fork();
    if (pid == 0) {
        // Setup failures and a failed execv all reach the caller as status 127.
        if (chdir(dir.c_str()) != 0) _exit(127);
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // Its own process group, so that a run that hangs is ended whole.
        setpgid(0, 0);
        for (const auto &[name, value] : env) {
            if (value == "<unset>")
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<char *> argv;
        std::string program = program_path();
        argv.push_back(program.data());
        std::vector<std::string> copies(args);
        for (std::string &a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    if (pid < 0) return o;
    int wstatus = 0;
    bool ended = false;
    // Polls about every 10 ms, so 30 seconds is 3000 rounds; a timeout of 0 kills at once.
    for (int i = 0; i < timeout_s * 100; ++i) {
        pid_t r = waitpid(pid, &wstatus, WNOHANG);
        if (r == pid) {
            ended = true;
            break;
        }
        struct timespec ts = {0, 10 * 1000 * 1000};
        nanosleep(&ts, nullptr);
    }
    if (!ended) {
        kill(-pid, SIGKILL);
        // Covers a child that has not reached setpgid yet, when no group bears its pid.
        kill(pid, SIGKILL);
        waitpid(pid, &wstatus, 0);
    } else if (WIFEXITED(wstatus)) {
        // Death by a signal skips this and leaves -1.
        o.status = WEXITSTATUS(wstatus);
    }
    o.out = read_file(out_path);
    o.err = read_file(err_path);
    fs::remove(out_path);
    fs::remove(err_path);
    return o;
}

std::string between(const std::string &text, const std::string &from, const std::string &to)
{
    size_t a = text.find(from);
    if (a == std::string::npos) return "";
    size_t b = text.find(to, a + from.size());
    // The result starts with from itself: "a[b]c" with "[" and "]" gives a = 1, b = 3, hence "[b".
    // Without a closing to it runs to the end.
    return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

} // namespace e2e
