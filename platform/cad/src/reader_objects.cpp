// Objects only the part reader asks about: the objects of types 13 and 29 with their values,
// the face and distance of a sheet made as a face offset, a face's foreign-surface data and
// whether a face is bounded by its surface's own parameter box.
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include "cadapi/qf_legacy.h"
#include "cadapi/test_hooks.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "model.h"

using namespace cad;

namespace {

// Types 13 and 29 hold their values in the object's item row: 350 + 8 and 3 + 3 + 1.
enum { TABLE_TYPE = 13, PAIR_TYPE = 29, TABLE_VALUES = 358, PAIR_VALUES = 7 };

// What note_face_offset keeps for a sheet body: the face it was offset from and the distance, in
// the unit the caller gave.
struct FaceOffset {
    tag_t face = 0;
    double distance = 0;
};

// The foreign-surface data of one face. A fresh entry has the identity matrix and a zero point, so
// it describes no displacement until the values are set.
struct Foreign {
    int codes[2] = {0, 0};
    std::string texts[2];
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, point[3] = {0, 0, 0};
};

// Keyed by object tag; tags are never reused, so an entry outliving its object is never met.
std::unordered_map<tag_t, FaceOffset> &offsets()
{
    static std::unordered_map<tag_t, FaceOffset> table;
    return table;
}

// Keyed by the face object's tag, not by its kernel entity; a face without an entry simply has no
// foreign data.
std::unordered_map<tag_t, Foreign> &foreign_data()
{
    static std::unordered_map<tag_t, Foreign> table;
    return table;
}

// The values of an object of the type, null when the tag names no such object.
const double *values_of(const tag_t *object, int type, size_t n)
{
    // Checking the number of values as well as the type lets the callers copy from fixed offsets
    // without a range check of their own. The pointer leads into the object's items and holds
    // while these are left unchanged.
    if (!object || !session().initialized) return nullptr;
    Object *o = find_object(*object, type);
    return o && o->items.size() == n ? o->items.data() : nullptr;
}

// The face object for a tag, or null when the tag names a body, an edge, or a face with no kernel
// entity. Callers can therefore hand bpart.kernel to the kernel without testing it again.
Object *face_of(const tag_t *face)
{
    if (!face || !session().initialized) return nullptr;
    Object *o = find_object(*face, QF_solid_type);
    return o && !o->body && o->subtype == QF_solid_face_subtype && o->bpart.kernel ? o : nullptr;
}

bool same_end(double a, double b)
{
    // The tolerance is 1e-9 for values up to 1 in size and grows with a beyond that: for a = 1000
    // a difference of 1e-6 still passes, for a = 0.5 it does not.
    return std::fabs(a - b) <= 1e-9 * std::fmax(1.0, std::fabs(a));
}

} // namespace

namespace cad {

void note_face_offset(tag_t body, tag_t face, double distance)
{
    // A second note for the same body replaces the first.
    offsets()[body] = FaceOffset{face, distance};
}

} // namespace cad

extern "C" {

void qf5506_(const tag_t *object, double table[350], double *v1, double *v2, double *v3, double *v4,
             double *v5, double *v6, double *v7, double *v8, int *status)
{
    if (!status) return;
    const double *v = values_of(object, TABLE_TYPE, TABLE_VALUES);
    *status = v ? QF_OK : QF_ERR_BAD_TAG;
    if (!v || !table) return;
    std::memcpy(table, v, 350 * sizeof(double));
    // The eight values after the table go out one by one, v[350] to v1 up to v[357] to v8. A null
    // pointer skips just its own value.
    double *further[8] = {v1, v2, v3, v4, v5, v6, v7, v8};
    for (int i = 0; i < 8; i++)
        if (further[i]) *further[i] = v[350 + i];
}

// Gives the first two triples of a type 29 object: items 0 to 2 go to p1 and items 3 to 5 to p2. A
// missing output is reported as a bad tag; es2902_ gives the seventh value.
void es2901_(const tag_t *object, double p1[3], double p2[3], int *status)
{
    if (!status) return;
    const double *v = values_of(object, PAIR_TYPE, PAIR_VALUES);
    *status = v && p1 && p2 ? QF_OK : QF_ERR_BAD_TAG;
    if (*status != QF_OK) return;
    std::memcpy(p1, v, 3 * sizeof(double));
    std::memcpy(p2, v + 3, 3 * sizeof(double));
}

void es2902_(const tag_t *object, double *value, int *status)
{
    if (!status) return;
    const double *v = values_of(object, PAIR_TYPE, PAIR_VALUES);
    *status = v && value ? QF_OK : QF_ERR_BAD_TAG;
    if (*status == QF_OK) *value = v[6];
}

void es6511_(const tag_t *object, double *distance, int *status)
{
    if (!status) return;
    // A null object takes the same path as a body without a noted offset. The entry stays in the
    // table when its body is deleted, so the object itself must be looked up too.
    auto it = object ? offsets().find(*object) : offsets().end();
    *status = it != offsets().end() && find_object(*object) && distance ? QF_OK : QF_ERR_WRONG_TYPE;
    if (*status == QF_OK) *distance = it->second.distance;
}

void es7111_(const tag_t *object, tag_t *base, int *status)
{
    if (!status) return;
    auto it = object ? offsets().find(*object) : offsets().end();
    *status = it != offsets().end() && find_object(*object) && base ? QF_OK : QF_ERR_WRONG_TYPE;
    if (*status == QF_OK) *base = it->second.face;
}

void qf5985_(const tag_t *face, int *code1, int *code2, char *text1, char *text2, double matrix[9],
             double point[3], int *status)
{
    if (!status) return;
    *status = QF_ERR_BAD_ARGUMENT;
    if (!code1 || !code2 || !text1 || !text2 || !matrix || !point) return;
    if (!face_of(face)) {
        *status = QF_ERR_BAD_TAG;
        return;
    }
    // face_of has already refused a null pointer, so the tag can be read here. A valid face
    // without an entry gets a status of its own, to tell it from a bad tag.
    auto it = foreign_data().find(*face);
    if (it == foreign_data().end()) {
        *status = QF_ERR_NOT_SUPPORTED;
        return;
    }
    const Foreign &f = it->second;
    *code1 = f.codes[0];
    *code2 = f.codes[1];
    // Both buffers need room for QF_FOREIGN_TEXT_LEN characters and the closing null. A longer
    // text is cut to fit, and the status is still QF_OK because the result of copy_out is not
    // looked at.
    copy_out(f.texts[0], text1, QF_FOREIGN_TEXT_LEN + 1);
    copy_out(f.texts[1], text2, QF_FOREIGN_TEXT_LEN + 1);
    std::memcpy(matrix, f.matrix, sizeof f.matrix);
    std::memcpy(point, f.point, sizeof f.point);
    *status = QF_OK;
}

// Answers 1 when the four ends of the face's box match its surface's parameter ranges, 0 when one
// differs or a range is unbounded, and an error code when the face or the kernel fails. Callers
// must tell these codes from a plain yes or no.
int qf5411_(const tag_t *face)
{
    Object *o = face_of(face);
    if (!o) return QF_ERR_BAD_TAG;
    int32_t surface = 0;
    VK_PARAM_sf_t u{}, v{};
    double box[4];
    if (VK_FACE_ask_surf(o->bpart.kernel, &surface) != 0 ||
        VK_SURF_ask_params(surface, &u, &v) != 0 || VKX_face_uv_box(o->bpart.kernel, box) != 0) {
        // The failure is answered by the return code, so the kernel's own error record is cleared
        // and does not linger for a later enquiry.
        VK_ERROR_clear_last();
        return QF_ERR_KERNEL;
    }
    // An unbounded direction has no box of its own to be bounded by.
    for (const VK_PARAM_sf_t *p : {&u, &v})
        if (!std::isfinite(p->interval[0]) || !std::isfinite(p->interval[1])) return 0;
    // The box is compared as low u, high u, low v, high v.
    return same_end(box[0], u.interval[0]) && same_end(box[1], u.interval[1]) &&
                   same_end(box[2], v.interval[0]) && same_end(box[3], v.interval[1])
               ? 1
               : 0;
}

int QF_TEST_create_reader_object(int type, const double *values, tag_t *object)
{
    CAD_NEED_SESSION();
    if (!object || !values || (type != TABLE_TYPE && type != PAIR_TYPE)) return QF_ERR_BAD_ARGUMENT;
    *object = 0;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        Object *o = new_object(p, type, 0);
        // The number of values follows from the type alone, so the caller's array must hold 358
        // doubles for type 13 and 7 for type 29. values_of later insists on exactly these counts.
        o->items.assign(values, values + (type == TABLE_TYPE ? TABLE_VALUES : PAIR_VALUES));
        *object = o->tag;
        return QF_OK;
    });
}

int QF_TEST_set_foreign_surface(tag_t face, int code1, int code2, const char *text1,
                                const char *text2, const double matrix[9], const double point[3])
{
    CAD_NEED_SESSION();
    if (!face_of(&face) || !text1 || !text2 || !matrix || !point) return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        Foreign f;
        f.codes[0] = code1;
        f.codes[1] = code2;
        f.texts[0] = text1;
        f.texts[1] = text2;
        std::memcpy(f.matrix, matrix, sizeof f.matrix);
        std::memcpy(f.point, point, sizeof f.point);
        // Setting the data again replaces the whole entry, since the new one is built from
        // defaults and then assigned.
        foreign_data()[face] = f;
        return QF_OK;
    });
}

} // extern "C"
