// Promotions: solids of an assembly that stand for solids of its components. The layer keeps
// them in a table that only the test call fills; the enquiries answer from it and leave out
// solids that were deleted since.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cadapi/test_hooks.h"
#include "model.h"

using namespace cad;

namespace {

struct Promotion {
    tag_t solid, instance, base;
};

std::vector<Promotion> &table()
{
    static std::vector<Promotion> promotions;
    return promotions;
}

// The promotions whose solid is still an object, in the order they were made.
std::vector<Promotion> live()
{
    std::vector<Promotion> out;
    for (const Promotion &p : table())
        if (find_object(p.solid)) out.push_back(p);
    return out;
}

const Promotion *find_promotion(tag_t solid)
{
    for (const Promotion &p : table())
        if (p.solid == solid && find_object(solid)) return &p;
    return nullptr;
}

// A copy of the tags in memory the caller frees with QF_free (NULL when empty).
tag_t *copy_out(const std::vector<tag_t> &tags)
{
    if (tags.empty()) return nullptr;
    tag_t *out = static_cast<tag_t *>(std::malloc(tags.size() * sizeof(tag_t)));
    if (out) std::memcpy(out, tags.data(), tags.size() * sizeof(tag_t));
    return out;
}

} // namespace

extern "C" {

int QF_TEST_add_promotion(tag_t solid, tag_t instance, tag_t base)
{
    if (solid == 0) {
        table().clear();
        return QF_OK;
    }
    if (!find_object(solid) || !find_object(instance, QF_instance_type)) return QF_ERR_BAD_TAG;
    table().push_back({solid, instance, base});
    return QF_OK;
}

int PROM_any_promotions_in_session(logical *any)
{
    if (!any) return QF_ERR_BAD_ARGUMENT;
    *any = live().empty() ? 0 : 1;
    return QF_OK;
}

int PROM_ask_parts_with_proms(int *n_parts, tag_t **parts)
{
    if (!n_parts || !parts) return QF_ERR_BAD_ARGUMENT;
    std::vector<tag_t> found;
    for (const Promotion &p : live()) {
        tag_t part = find_object(p.solid)->part;
        bool seen = false;
        for (tag_t t : found) seen = seen || t == part;
        if (!seen) found.push_back(part);
    }
    *n_parts = (int)found.size();
    *parts = copy_out(found);
    return QF_OK;
}

int PROM_ask_prom_solids_in_part(tag_t part, int *n_solids, tag_t **solids)
{
    if (!n_solids || !solids) return QF_ERR_BAD_ARGUMENT;
    *n_solids = 0;
    *solids = nullptr;
    CAD_NEED_SESSION();
    if (!find_part(part)) return QF_ERR_BAD_TAG;
    std::vector<tag_t> found;
    for (const Promotion &p : live())
        if (find_object(p.solid)->part == part) found.push_back(p.solid);
    *n_solids = (int)found.size();
    *solids = copy_out(found);
    return QF_OK;
}

int QF_MODL_ask_promotion_path(tag_t solid, logical, tag_t **instances, int *n)
{
    if (!instances || !n) return QF_ERR_BAD_ARGUMENT;
    *instances = nullptr;
    *n = 0;
    if (int rc = injected_failure("QF_MODL_ask_promotion_path")) return rc;
    const Promotion *p = find_promotion(solid);
    if (!p) return QF_ERR_BAD_TAG;
    *instances = copy_out({p->instance});
    *n = 1;
    return QF_OK;
}

int QF_MODL_prom_map_object_down(tag_t solid, tag_t *base)
{
    if (!base) return QF_ERR_BAD_ARGUMENT;
    *base = 0;
    if (int rc = injected_failure("QF_MODL_prom_map_object_down")) return rc;
    const Promotion *p = find_promotion(solid);
    if (!p) return QF_ERR_BAD_TAG;
    *base = p->base;
    return QF_OK;
}

} // extern "C"
