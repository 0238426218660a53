// Pole edits of splines and the rebuilding of a conic from its general form: what the
// boundary-curve fix-ups change on curves in place.
#include <cstring>

#include "cadapi/qf_legacy.h"
#include "model.h"

using namespace cad;

namespace {

Object *spline_of(const tag_t *tag) { return tag ? find_object(*tag, QF_spline_type) : nullptr; }

// Callers count poles from 1 and each pole takes four doubles, so a spline of 4 poles holds 16
// values: index 4 passes (16 <= 16) and index 5 does not (20 > 16).
bool pole_index_ok(const Object *o, const int *index)
{
    return index && *index >= 1 && static_cast<size_t>(*index) * 4 <= o->spline.poles.size();
}

} // namespace

extern "C" {

// A null pointer or a tag that is no spline gives 0, the same answer as a spline without poles, so
// there is no separate error to test.
int es0911_(const tag_t *spline)
{
    Object *o = spline_of(spline);
    return o ? static_cast<int>(o->spline.poles.size() / 4) : 0;
}

int es0915_(const tag_t *spline, const int *index, double pole[4])
{
    CAD_NEED_SESSION();
    Object *o = spline_of(spline);
    if (!o) return QF_ERR_WRONG_TYPE;
    if (!pole || !pole_index_ok(o, index)) return QF_ERR_BAD_ARGUMENT;
    std::memcpy(pole, &o->spline.poles[(size_t)(*index - 1) * 4], 4 * sizeof(double));
    return QF_OK;
}

int es0925_(const tag_t *spline, const int *index, const double pole[4])
{
    CAD_NEED_SESSION();
    Object *o = spline_of(spline);
    if (!o) return QF_ERR_WRONG_TYPE;
    // The weight is the fourth value and must be positive; written as a negated test, the check
    // turns away a NaN weight too.
    if (!pole || !pole_index_ok(o, index) || !(pole[3] > 0)) return QF_ERR_BAD_ARGUMENT;
    std::memcpy(&o->spline.poles[(size_t)(*index - 1) * 4], pole, 4 * sizeof(double));
    if (Part *p = find_part(o->part)) touch(p);
    return QF_OK;
}

void qf5072_(const tag_t *conic, const QF_CURVE_genconic_t *general, int *status)
{
    if (!status) return;
    if (!conic || !general) {
        *status = QF_ERR_BAD_ARGUMENT;
        return;
    }
    QF_CURVE_conic_t old{}, rebuilt{};
    if ((*status = QF_CURVE_ask_conic_data(*conic, &old)) != 0) return;
    unsigned char sense = 1;
    if ((*status = QF_CURVE_convert_conic_to_std(general, &rebuilt, &sense)) != 0) return;
    // The general form carries no matrix and the conversion zeroes its output, so the conic's own
    // matrix tag is put back only after converting; the edit refuses a conic without a valid one.
    rebuilt.matrix_tag = old.matrix_tag;
    *status = QF_CURVE_edit_conic_data(*conic, &rebuilt);
}

} // extern "C"
