// Runs the built step203zq as a separate process: its own working directory, environment and
// arguments, standard input from /dev/null, standard output and error captured, a bounded wait.
#pragma once

#include <map>
#include <string>
#include <vector>

// The text and file helpers shared with the other suites (header-only).
#include "../support/zq_test_dir.h"
#include "../support/zq_test_text.h"

namespace e2e {

struct Outcome {
    int status = -1; // exit status; -1 when the program did not end by itself
    std::string out; // standard output
    std::string err; // standard error
    std::string all() const { return out + err; }
};

// The program and the translator home of this build.
std::string program_path();
std::string build_home();

// A fresh directory under the system's temporary folder, removed by the caller's fixture.
inline std::string make_temp_dir(const std::string &tag)
{
    return zqtest::make_temp_dir("step203zq_" + tag);
}
inline void remove_tree(const std::string &path) { zqtest::remove_temp_dir(path); }
void write_file(const std::string &path, const std::string &text);
using zqtest::read_file;
bool exists(const std::string &path);

// Runs the program in dir with the arguments. env gives variables to set; a variable mapped to
// the text "<unset>" is removed from the environment. Waits at most timeout_s seconds.
Outcome run_program(const std::string &dir, const std::vector<std::string> &args,
                    const std::map<std::string, std::string> &env, int timeout_s = 30);

// The part of text from the first occurrence of from up to (not including) the first occurrence
// of to after it; "" when from is not found.
std::string between(const std::string &text, const std::string &from, const std::string &to);

// A fresh translator home: the build's menu file and seed parts, and a definition file of the
// text given. Its path ends in '/'; the caller removes it.
std::string make_home(const std::string &tag, const std::string &definitions);

} // namespace e2e
