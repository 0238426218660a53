// Pattern objects (type 10): a placement of another part file by a matrix, origin and scale.
// Only a test call makes them; their data are kept beside the object for the session.
#include <cstring>
#include <string>
#include <unordered_map>

#include "cadapi/part_tables.h"
#include "cadapi/test_hooks.h"
#include "model.h"

using namespace cad;

namespace {

struct PatternData {
    std::string file;
    double matrix[9];
    double origin[3];
    double scale;
    int values[2];
};

std::unordered_map<tag_t, PatternData> &patterns()
{
    static std::unordered_map<tag_t, PatternData> table;
    return table;
}

// The text blank-filled over the whole buffer, cut to fit.
void blank_fill(const std::string &text, char out[QF_PATTERN_TEXT_LEN])
{
    std::memset(out, ' ', QF_PATTERN_TEXT_LEN);
    std::memcpy(out, text.data(),
                text.size() < QF_PATTERN_TEXT_LEN ? text.size() : QF_PATTERN_TEXT_LEN);
}

} // namespace

extern "C" {

int QF_TEST_create_pattern(const char *name, const char *part_file, const double matrix[9],
                           const double origin[3], double scale, int value1, int value2,
                           tag_t *pattern)
{
    CAD_NEED_SESSION();
    if (!part_file || !matrix || !origin || !pattern) return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        Object *o = new_object(p, QF_pattern_type, 0);
        o->name = name ? name : "";
        PatternData d{part_file, {}, {}, scale, {value1, value2}};
        std::memcpy(d.matrix, matrix, sizeof d.matrix);
        std::memcpy(d.origin, origin, sizeof d.origin);
        patterns()[o->tag] = d;
        *pattern = o->tag;
        return QF_OK;
    });
}

int uc5822(tag_t pattern, char name[QF_PATTERN_TEXT_LEN], char part_file[QF_PATTERN_TEXT_LEN],
           int *value1, int *value2, double values[13])
{
    CAD_NEED_SESSION();
    if (!name || !part_file || !value1 || !value2 || !values) return QF_ERR_BAD_ARGUMENT;
    Object *o = find_object(pattern, QF_pattern_type);
    if (!o) return QF_ERR_BAD_TAG;
    auto it = patterns().find(pattern);
    if (it == patterns().end()) return QF_ERR_NOT_FOUND;
    const PatternData &d = it->second;
    blank_fill(o->name, name);
    blank_fill(d.file, part_file);
    *value1 = d.values[0];
    *value2 = d.values[1];
    std::memcpy(values, d.matrix, sizeof d.matrix);
    std::memcpy(values + 9, d.origin, sizeof d.origin);
    values[12] = d.scale;
    return QF_OK;
}

} // extern "C"
