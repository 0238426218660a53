// Part files written by the translator's import of a STEP file, for tests that read them back.
#pragma once

#include <regex>
#include <string>
#include <vector>

#include "zq_test_text.h"

namespace structtest {

// Imports the STEP file in dir under the output name top.prt: the part files written, the top
// part last (none when the import wrote nothing); *out gets the run's output.
inline std::vector<std::string> import_parts(const std::string &dir, const std::string &input,
                                             std::string *out)
{
    *out = zqtest::command_output("cd '" + dir +
                                  "' && BUILD_DIR='" ZQ_BINARY_DIR "' '" ZQ_SOURCE_DIR
                                  "/scripts/translate' '" +
                                  input + "' top.prt 2>&1");
    std::regex wrote("translate: wrote (.*\\.prt)");
    std::vector<std::string> parts;
    for (std::sregex_iterator i(out->begin(), out->end(), wrote), e; i != e; ++i)
        parts.push_back((*i)[1]);
    return parts;
}

} // namespace structtest
