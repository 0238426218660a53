// Pattern objects (type 10): a placement of another part file by a matrix, origin and scale.
// Only a test call makes them; their data are saved with the part.
#include <cmath>
#include <cstring>
#include <string>

#include "cadapi/part_tables.h"
#include "cadapi/test_hooks.h"
#include "model.h"

using namespace cad;

namespace {

// The text blank-filled over the whole buffer, cut to fit.
void blank_fill(const std::string &text, char out[QF_PATTERN_TEXT_LEN])
{
    std::memset(out, ' ', QF_PATTERN_TEXT_LEN);
    std::memcpy(out, text.data(),
                text.size() < QF_PATTERN_TEXT_LEN ? text.size() : QF_PATTERN_TEXT_LEN);
}

bool finite(const double *v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

} // namespace

extern "C" {

int QF_TEST_create_pattern(const char *name, const char *part_file, const double matrix[9],
                           const double origin[3], double scale, int value1, int value2,
                           tag_t *pattern)
{
    CAD_NEED_SESSION();
    if (!part_file || !matrix || !origin || !pattern) return QF_ERR_BAD_ARGUMENT;
    // What a saved part could not read back is refused.
    if (!finite(matrix, 9) || !finite(origin, 3) || !std::isfinite(scale))
        return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        auto data = std::make_unique<Pattern>();
        data->file = part_file;
        data->scale = scale;
        data->values[0] = value1;
        data->values[1] = value2;
        Object *o = new_object(p, QF_pattern_type, 0);
        o->name = name ? name : "";
        std::memcpy(o->m, matrix, sizeof o->m);
        std::memcpy(o->p, origin, sizeof o->p);
        o->pattern = std::move(data);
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
    if (!o->pattern) return QF_ERR_NOT_FOUND;
    const Pattern &d = *o->pattern;
    blank_fill(o->name, name);
    blank_fill(d.file, part_file);
    *value1 = d.values[0];
    *value2 = d.values[1];
    std::memcpy(values, o->m, sizeof o->m);
    std::memcpy(values + 9, o->p, sizeof o->p);
    values[12] = d.scale;
    return QF_OK;
}

} // extern "C"
