// Text and file helpers of the test suites, header-only so that suites of the lower layers can use them
// without linking the translator's libraries.
#pragma once

#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zqtest {

// A Part 21 file around the data lines, with the given FILE_SCHEMA list. Data starts on line 8.
inline std::string p21(const std::string &data,
                       const std::string &schema = "'CONFIG_CONTROL_DESIGN'")
{
    return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
           "FILE_NAME('t','2020-01-01T00:00:00',(''),(''),'','','');\n"
           "FILE_SCHEMA((" +
           schema + "));\nENDSEC;\nDATA;\n" + data + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// Occurrences of a text in another, overlapping ones counted.
inline int occurrences(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The whole content of a file; empty when it cannot be read.
inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// What an open file holds from the offset to its end; the file is left at its end.
inline std::string text_from(FILE *f, long from)
{
    fflush(f);
    long end = ftell(f);
    std::string s(end > from ? (size_t)(end - from) : 0, '\0');
    fseek(f, from, SEEK_SET);
    size_t n = fread(&s[0], 1, s.size(), f);
    s.resize(n);
    fseek(f, 0, SEEK_END);
    return s;
}

// What a shell command prints on its standard output; its exit status in *status when given
// (-1 when it could not start or did not exit).
inline std::string command_output(const std::string &command, int *status = nullptr)
{
    std::string out;
    if (status) *status = -1;
    FILE *p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = pclose(p);
    if (status) *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

// The number after the colon on the first line of text that holds label (a line of a run's
// summary); -1 when there is none.
inline int summary_count(const std::string &text, const std::string &label)
{
    size_t at = text.find(label);
    if (at == std::string::npos) return -1;
    size_t colon = text.find(':', at + label.size() - 1), eol = text.find('\n', at);
    if (colon == std::string::npos || colon > eol) return -1;
    return atoi(text.c_str() + colon + 1);
}

} // namespace zqtest
