// Item-set objects (type 7): a kind and a row of items of five values, made by the numbered
// routines of the CAD foundation.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cadapi/qf_legacy.h"
#include "model.h"

using namespace cad;

extern "C" {

// Keeps an item set as one flat row of doubles, five to an item: a single value, then two pairs.
// One routine makes the empty object, another appends an item, and the rest count the items, copy
// them all out or read one. The item count is the row's length divided by 5, so each append must
// add exactly five values.
int es0700_(const int *kind, tag_t *object)
{
    CAD_NEED_SESSION();
    if (!kind || !object) return QF_ERR_BAD_ARGUMENT;
    *object = 0;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        *object = new_object(p, QF_item_set_type, *kind)->tag;
        return QF_OK;
    });
}

int es0701_(const tag_t *object, const double *c, const double a[2], const double b[2])
{
    CAD_NEED_SESSION();
    if (!object || !c || !a || !b) return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        Object *o = find_object(*object, QF_item_set_type);
        if (!o) return QF_ERR_BAD_TAG;
        double v[5] = {*c, a[0], a[1], b[0], b[1]};
        // All five values are checked before the insert, so a refused call leaves the row as it
        // was.
        for (double x : v)
            if (!std::isfinite(x)) return QF_ERR_BAD_ARGUMENT;
        o->items.insert(o->items.end(), v, v + 5);
        touch(find_part(o->part));
        return QF_OK;
    });
}

int es0702_(const tag_t *object, int *n_items, double **items)
{
    CAD_NEED_SESSION();
    if (!object || !n_items || !items) return QF_ERR_BAD_ARGUMENT;
    *n_items = 0;
    *items = nullptr;
    Object *o = find_object(*object, QF_item_set_type);
    if (!o) return QF_ERR_BAD_TAG;
    // An empty set is a success with a count of 0 and a null array.
    if (o->items.empty()) return QF_OK;
    *items = static_cast<double *>(std::malloc(o->items.size() * sizeof(double)));
    if (!*items) return QF_ERR_NO_MEMORY;
    std::memcpy(*items, o->items.data(), o->items.size() * sizeof(double));
    *n_items = static_cast<int>(o->items.size() / 5);
    return QF_OK;
}

int es0730_(const tag_t *object, int *n_pieces)
{
    CAD_NEED_SESSION();
    if (!object || !n_pieces) return QF_ERR_BAD_ARGUMENT;
    *n_pieces = 0;
    Object *o = find_object(*object, QF_item_set_type);
    if (!o) return QF_ERR_BAD_TAG;
    *n_pieces = static_cast<int>(o->items.size() / 5);
    return QF_OK;
}

int es0710_(const tag_t *object, const int *i, double *c, double a[2], double b[2])
{
    CAD_NEED_SESSION();
    if (!object || !i || !c || !a || !b) return QF_ERR_BAD_ARGUMENT;
    Object *o = find_object(*object, QF_item_set_type);
    if (!o) return QF_ERR_BAD_TAG;
    // Items are numbered from 1. With 10 values stored, i = 2 passes (10 <= 10) and reads from
    // offset 5, while i = 3 needs 15 and is refused.
    if (*i < 1 || static_cast<size_t>(*i) * 5 > o->items.size()) return QF_ERR_BAD_ARGUMENT;
    const double *item = &o->items[static_cast<size_t>(*i - 1) * 5];
    *c = item[0];
    a[0] = item[1];
    a[1] = item[2];
    b[0] = item[3];
    b[1] = item[4];
    return QF_OK;
}

} // extern "C"
