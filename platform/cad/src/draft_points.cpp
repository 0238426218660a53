// Associative drafting points: the objects they lie on with a parameter on each, and the two
// points whose sum is the drafting point.
#include <cmath>
#include <cstring>

#include "cadapi/draft.h"
#include "cadapi/draft_read.h"
#include "cadapi/drafting.h"
#include "draft_internal.h"

using namespace cad;

namespace {

// This equals the length of the caller's arrays in es2538_, so a point within the limit can be
// read back whole.
constexpr int kMaxObjects = 4;

bool finite3(const double *v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

} // namespace

extern "C" {

int QF_DRF_create_drafting_point(int n, const tag_t *objects, const double *params,
                                 const double p1[3], const double p2[3], tag_t *point)
{
    CAD_NEED_SESSION();
    if (!point) return QF_ERR_BAD_ARGUMENT;
    *point = 0;
    // With n at 0 both arrays may be null, since nothing is read from them. An infinite or NaN
    // coordinate in either point is refused before anything is made.
    if (n < 0 || n > kMaxObjects || (n > 0 && (!objects || !params)) || !p1 || !p2 ||
        !finite3(p1) || !finite3(p2))
        return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        // Each target is checked before new_draft runs, so a bad one leaves no half-made point in
        // the part.
        for (int i = 0; i < n; ++i)
            if (int rc = check_target(p, objects[i])) return rc;
        Object *o = new_draft(p, QF_drafting_entity_type, QF_drafting_point_subtype);
        Draft &d = *o->draft;
        // The two lists run in parallel: reals[i] is the parameter on assoc[i], and es2538_ pairs
        // them by index again.
        d.assoc.assign(objects, objects + n);
        d.reals.assign(params, params + n);
        std::memcpy(d.origin, p1, sizeof d.origin);
        std::memcpy(d.point2, p2, sizeof d.point2);
        *point = o->tag;
        return QF_OK;
    });
}

void es2538_(const tag_t *point, int *n, tag_t objects[4], double params[4], double p1[3],
             double p2[3], int *ifail)
{
    if (!n || !objects || !params || !p1 || !p2 || !ifail) return;
    *n = 0;
    // Past the null check, the outputs are cleared and the failure code set before the lookup, so
    // a tag that is not a drafting point yields zeros and not the caller's old values.
    std::memset(objects, 0, kMaxObjects * sizeof(tag_t));
    std::memset(params, 0, kMaxObjects * sizeof(double));
    std::memset(p1, 0, 3 * sizeof(double));
    std::memset(p2, 0, 3 * sizeof(double));
    *ifail = QF_ERR_WRONG_TYPE;
    Object *o = (point && session().initialized) ? find_draft(*point) : nullptr;
    if (!o || o->subtype != QF_drafting_point_subtype) return;
    const Draft &d = *o->draft;
    *n = static_cast<int>(std::min<size_t>(d.assoc.size(), kMaxObjects));
    // An object with no stored parameter reads as 0.
    for (int i = 0; i < *n; ++i) {
        objects[i] = d.assoc[i];
        params[i] = i < static_cast<int>(d.reals.size()) ? d.reals[i] : 0;
    }
    std::memcpy(p1, d.origin, sizeof d.origin);
    std::memcpy(p2, d.point2, sizeof d.point2);
    *ifail = QF_OK;
}

} // extern "C"
