// Expressions of a part: named values ("name=value") that drafting texts refer to, kept per part
// for the session.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "cadapi/draft_read.h"
#include "model.h"

using namespace cad;

namespace {

// Parses "name=value" texts into a map keyed by part tag and then by name, so one name can hold
// different values in different parts. Creating and reading both use the current work part, and
// the text form is built from the value lookup. Creating a name again replaces its value.
std::map<tag_t, std::map<std::string, double>> expressions;

std::string trimmed(const std::string &s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

} // namespace

extern "C" {

int QF_MODL_create_exp(const char *expression)
{
    CAD_NEED_SESSION();
    if (!expression) return QF_ERR_BAD_ARGUMENT;
    const char *eq = std::strchr(expression, '=');
    if (!eq) return QF_ERR_BAD_ARGUMENT;
    std::string name = trimmed(std::string(expression, eq));
    char *end = nullptr;
    double value = std::strtod(eq + 1, &end);
    // Only spaces may follow the number: "d = 2.5 " stores 2.5 under d, while "d=2.5mm" is
    // refused.
    if (name.empty() || end == eq + 1 || !trimmed(end).empty()) return QF_ERR_BAD_ARGUMENT;
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    return guard([&] {
        expressions[p->tag][name] = value;
        return QF_OK;
    });
}

int QF_MODL_eval_exp(const char *name, double *value)
{
    CAD_NEED_SESSION();
    if (!name || !value) return QF_ERR_BAD_ARGUMENT;
    Part *p = work_part();
    if (!p) return QF_ERR_NO_WORK_PART;
    auto part = expressions.find(p->tag);
    if (part == expressions.end()) return QF_ERR_NOT_FOUND;
    auto e = part->second.find(trimmed(name));
    if (e == part->second.end()) return QF_ERR_NOT_FOUND;
    *value = e->second;
    return QF_OK;
}

int QF_MODL_ask_exp(const char *name, char **text)
{
    if (!text) return QF_ERR_BAD_ARGUMENT;
    *text = nullptr;
    double value = 0;
    // The lookup also refuses a null name, which must happen before trimmed(name) builds a string
    // from it.
    if (int rc = QF_MODL_eval_exp(name, &value)) return rc;
    char buffer[64];
    // Fifteen significant digits hide binary rounding, so 0.1 is written as 0.1.
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return guard([&] {
        *text = dup_string(trimmed(name) + "=" + buffer);
        return QF_OK;
    });
}

} // extern "C"
