// Drafting records (250, 260) placed in drawing coordinates moved into the view they belong
// to: translated, scaled by the view scale, rotated into the view's matrix, the view's bounds
// grown around them and their layer made one the view shows.
#include <math.h>
#include <string.h>

#include "wfi_types.h"
#include "xlf_bits.h"
#include "xlf_dimconv.h"

namespace {

// Walks the 260 and then the 250 records of part 1, and hands those tied to one view to
// Move_Dim_to_View, which edits the record's elements in place and changes its owner. The geometry
// is shifted and scaled in the plane of the record's matrix; only the origin point is turned into
// space afterwards. Growth of a view goes into its second bounds while the first stay as the
// reference, and adjustDraftingAids copies the second over the first once both passes are done.
// Return codes are mostly or-ed together, so a nonzero result says that something failed, not
// what.
const double MM_PER_INCH = 25.4;
const double GROWTH_MM = 6.35, GROWTH_IN = 0.25;
enum { LAYER_BITS = 255, Z_COUNTS = 2 };
// Numbers of the real preferences that Scale_Dim multiplies; a number left out of the list keeps
// its value.
const int scaled_reals[] = {5,  6,  7,  8,  9,  10, 11, 13, 15, 16, 17, 18, 19, 27, 29,
                            31, 32, 33, 35, 36, 37, 39, 40, 41, 43, 44, 45, 47, 48, 49};

// Elements count from 1, and the walk ends at the first nonzero code or null pointer. The callback
// gets a reference, so what it assigns changes the record itself.
template <int ID, typename F> void each(WFI_ENTITY *e, F f)
{
    typename wfi_layout<ID>::element *p = nullptr;
    for (int i = 1; wfi_element<ID>(e, i, &p) == 0 && p; ++i) f(*p);
}

// A failed count reads as 0, so callers treat it like a record without such elements.
int count_of(WFI_ENTITY *e, int id)
{
    int n = 0;
    return wfi305(e, wfi_record_desc(id), &n) == 0 ? n : 0;
}

// A GD&T frame's point: its doubles at bytes 16 and 24.
void frame_point(WFI_BYTES<88> &f, double p[2], bool store)
{
    if (store)
        memcpy(f.bytes + 16, p, 2 * sizeof(double));
    else
        memcpy(p, f.bytes + 16, 2 * sizeof(double));
}

// The record's matrix (descriptor 102's matrix record), or false.
bool matrix_of(WFI_ENTITY *record, double m[9])
{
    WFI_ENTITY_REF *ref = nullptr;
    WFI_MATRIX *mx = nullptr;
    if (wfi_element<102>(record, 1, &ref) != 0 || !ref || !ref->entity ||
        wfi_element<16>(ref->entity, 1, &mx) != 0 || !mx)
        return false;
    memcpy(m, mx->m, sizeof mx->m);
    return true;
}

void identity(double m[9])
{
    const double i[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    memcpy(m, i, sizeof i);
}

// Compares bytes without a tolerance: a matrix with a rounding remainder, or with -0 in place of
// 0, does not count as the identity.
bool is_identity(const double m[9])
{
    double i[9];
    identity(i);
    return memcmp(m, i, sizeof i) == 0;
}

// R v (rows of m are the axes) and its transpose.
void rotate(const double m[9], const double v[3], double out[3], bool transpose)
{
    // The result is built in a local array because callers pass the same array as input and
    // output.
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = transpose ? m[i] * v[0] + m[3 + i] * v[1] + m[6 + i] * v[2]
                         : m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
    memcpy(out, r, sizeof r);
}

void multiply(const double a[9], const double b[9], double out[9])
{
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
    memcpy(out, r, sizeof r);
}

// The order is max x, min x, max y, min y, unlike the min-first order of WFI_BOX. Both members of
// a pair must start at a real point, as Calc_Dim_Box does with the origin.
void widen(double box[6], double x, double y)
{
    if (x > box[0]) box[0] = x;
    if (x < box[1]) box[1] = x;
    if (y > box[2]) box[2] = y;
    if (y < box[3]) box[3] = y;
}

// The view's first or second point, its scale and its matrix.
struct View {
    double matrix[9];
    double first[3] = {0, 0, 0}, second[3] = {0, 0, 0};
    double scale = 1;
};

// What is missing keeps a neutral value: identity matrix, points at zero, scale 1. The scale is
// the second element of descriptor 18.
int read_view(WFI_ENTITY *view, View *v)
{
    int rc = 0;
    WFI_MATRIX *m = nullptr;
    if ((rc |= wfi_element<16>(view, 1, &m)) == 0 && m)
        memcpy(v->matrix, m->m, sizeof m->m);
    else
        identity(v->matrix);
    WFI_XYZ *p = nullptr;
    if ((rc |= wfi_element<1>(view, 1, &p)) == 0 && p) memcpy(v->first, &p->x, sizeof v->first);
    if ((rc |= wfi_element<1>(view, 2, &p)) == 0 && p) memcpy(v->second, &p->x, sizeof v->second);
    double *s = nullptr;
    if ((rc |= wfi_element<18>(view, 2, &s)) == 0 && s) v->scale = *s;
    return rc;
}

// Takes the record out of its owner's list of owned records and into the view's.
int change_owner(WFI_ENTITY *record, WFI_ENTITY *view)
{
    int rc = 0;
    WFI_OWNER_LINK *own = nullptr;
    // Descriptor 106 serves both ways: in the record its first element names the owner, in the
    // owner the elements name the owned records. The old owner must therefore be searched before
    // own->entity is redirected below.
    if (wfi_element<106>(record, 1, &own) == 0 && own && own->entity) {
        WFI_OWNER_LINK *link = nullptr;
        for (int i = 1; wfi_element<106>(own->entity, i, &link) == 0 && link; ++i)
            if (link->entity == record) {
                rc |= wfi302(own->entity, WFI_DESC(106), i);
                break;
            }
    }
    void *e = nullptr;
    if ((rc |= wfi_create_record_of_type(view, WFI_DESC(106), &e)) == 0)
        *static_cast<WFI_OWNER_LINK *>(e) = WFI_OWNER_LINK{record, 0};
    if (own)
        own->entity = view;
    else if (wfi_create_record_of_type(record, WFI_DESC(106), &e) == 0)
        *static_cast<WFI_OWNER_LINK *>(e) = WFI_OWNER_LINK{view, 0};
    return rc;
}

// Grows the view's second bounds (a copy of the first made when missing) out to the box.
int grow_view_bounds(WFI_ENTITY *view, const double box[6])
{
    WFI_BOX *b = nullptr;
    if (int rc = wfi_element<13>(view, 1, &b)) return rc;
    if (!b) return WFI_NO_ARRAY;
    const double lo_x = box[1], hi_x = box[0], lo_y = box[3], hi_y = box[2], z = box[4];
    // The z value counts only where the view's own flag allows it: w[1] governs the low side v[4],
    // w[0] the high side v[5].
    bool zl = b->w[1] == Z_COUNTS && z < b->v[4], zh = b->w[0] == Z_COUNTS && z > b->v[5];
    if (!(lo_x < b->v[0] || hi_x > b->v[1] || lo_y < b->v[2] || hi_y > b->v[3] || zl || zh))
        return 0;
    // A copy by value, taken before an element is created, so the new second bounds start out
    // equal to the first and the comparisons below use the unchanged ones.
    WFI_BOX first = *b, *g = nullptr;
    if (count_of(view, 13) < 2) {
        void *e = nullptr;
        if (int rc = wfi_create_record_of_type(view, WFI_DESC(13), &e)) return rc;
        *static_cast<WFI_BOX *>(e) = first;
    }
    if (int rc = wfi_element<13>(view, 2, &g)) return rc;
    if (lo_x < first.v[0]) g->v[0] = lo_x;
    if (hi_x > first.v[1]) g->v[1] = hi_x;
    if (lo_y < first.v[2]) g->v[2] = lo_y;
    if (hi_y > first.v[3]) g->v[3] = hi_y;
    if (zl) g->v[4] = z;
    if (zh) g->v[5] = z;
    return 0;
}

// The record takes the first layer the view shows; none shown leaves its display word.
void take_view_layer(WFI_ENTITY *record, WFI_ENTITY *view)
{
    WFI_LAYER_MASK *mask = nullptr;
    if (wfi_element<22>(view, 1, &mask) != 0 || !mask) return;
    // Bits count from 0 and layers from 1, so bit 4 gives layer 5. The display word is unpacked
    // and packed again to keep its other fields.
    for (int bit = 0; bit < LAYER_BITS; ++bit)
        if (xlfbit_Check(mask->words, bit) == 1) {
            int selector = 0, value = 0, display = 0;
            wfi245(record, &selector, &value, &display);
            WFI_DISPLAY_WORD d = wfi_unpack_display(display);
            d.layer = bit + 1;
            wfi246(record, 0, 0, wfi_pack_display(d));
            return;
        }
}

// Moves every record of the type in part 1 that belongs to a single view into it.
int move_all(int type, bool *moved)
{
    int rc = 0;
    WFI_ENTITY *e = nullptr;
    for (int s = wfi135(1, type, &e); s == 0 && e; s = wfi136(1, type, &e)) {
        WFI_VIEW_MEMBER *view = nullptr;
        WFI_OWNER_LINK *owner = nullptr;
        // A record stays where it is if it names no view, names several, has no owner, or has an
        // owner without view members. A note also stays when its owner's descriptor 38 holds 1.
        if (wfi_element<109>(e, 1, &view) != 0 || !view || !view->record) continue;
        if (Dim_with_Multi_View_Assoc(e)) continue;
        if (wfi_element<106>(e, 1, &owner) != 0 || !owner || !owner->entity) continue;
        if (count_of(owner->entity, 109) == 0) continue;
        int16_t *flag = nullptr;
        if (type == WFI_TYPE_NOTE && wfi_element<38>(owner->entity, 1, &flag) == 0 && flag &&
            *flag == 1)
            continue;
        rc |= Move_Dim_to_View(e);
        *moved = true;
    }
    return rc;
}

} // namespace

extern "C" {

int cvu_find_drawing(WFI_ENTITY *view, WFI_ENTITY **drawing)
{
    *drawing = nullptr;
    int part = 0;
    if (!view || wfi235(view, &part) != 0) return WFI_BAD_OBJECT;
    WFI_ENTITY *d = nullptr;
    for (int s = wfi135(part, WFI_TYPE_DRAWING, &d); s == 0 && d;
         s = wfi136(part, WFI_TYPE_DRAWING, &d)) {
        bool lists = false;
        // The walk has no early exit, so matches are or-ed; the first drawing that lists the view
        // wins.
        each<109>(d, [&](WFI_VIEW_MEMBER &m) { lists |= m.record == view; });
        if (lists) {
            *drawing = d;
            return 0;
        }
    }
    return WFI_NONE;
}

int GetViewDrawingLocation(WFI_ENTITY *view, double point[3])
{
    point[0] = point[1] = point[2] = 0;
    WFI_ENTITY *drawing = nullptr;
    int rc = cvu_find_drawing(view, &drawing);
    if (rc != 0) return rc;
    each<109>(drawing, [&](WFI_VIEW_MEMBER &m) {
        // A placement at exactly (0, 0) looks the same as none yet, so a later entry for the same
        // view may replace it; otherwise the first one stands. z remains 0.
        if (m.record == view && point[0] == 0 && point[1] == 0) {
            point[0] = m.x;
            point[1] = m.y;
        }
    });
    return 0;
}

int Dim_with_Multi_View_Assoc(WFI_ENTITY *record)
{
    // Several entries that name the same view still count as one view; the function gives 1 only
    // when the entries differ.
    if (count_of(record, 109) < 2) return 0;
    WFI_ENTITY *first = nullptr;
    bool differ = false;
    each<109>(record, [&](WFI_VIEW_MEMBER &m) {
        if (!first) first = m.record;
        differ |= m.record != first;
    });
    return differ ? 1 : 0;
}

int Vec_Trans_Dim(WFI_ENTITY *record, const double v[3])
{
    WFI_XYZ *o = nullptr;
    int rc = wfi_element<1>(record, 1, &o);
    if (rc == 0 && o) {
        o->x += v[0];
        o->y += v[1];
        o->z += v[2];
    }
    // These elements are flat, so v[2] moves only the origin above. The vector must already be
    // expressed in the plane of the record's matrix.
    each<212>(record, [&](WFI_DRAFT_ARROW &a) { a.x += v[0], a.y += v[1]; });
    each<209>(record, [&](WFI_DRAFT_LINE &l) {
        l.x1 += v[0], l.y1 += v[1];
        l.x2 += v[0], l.y2 += v[1];
    });
    each<210>(record, [&](WFI_DRAFT_ARC &a) { a.cx += v[0], a.cy += v[1]; });
    each<211>(record, [&](WFI_TEXT_SEGMENT &t) { t.x += v[0], t.y += v[1]; });
    each<229>(record, [&](WFI_BYTES<88> &f) {
        double p[2];
        frame_point(f, p, false);
        p[0] += v[0];
        p[1] += v[1];
        frame_point(f, p, true);
    });
    return 0;
}

int Scale_Dim(WFI_ENTITY *record, double f)
{
    // Scaling is about the zero point, so any shift has to be settled beforehand. Factor 1 returns
    // early and thereby adds no preference elements to the record.
    if (f == 1) return 0;
    WFI_XYZ *o = nullptr;
    if (wfi_element<1>(record, 1, &o) == 0 && o) o->x *= f, o->y *= f, o->z *= f;
    each<212>(record, [&](WFI_DRAFT_ARROW &a) { a.x *= f, a.y *= f; });
    each<209>(record, [&](WFI_DRAFT_LINE &l) { l.x1 *= f, l.y1 *= f, l.x2 *= f, l.y2 *= f; });
    each<210>(record, [&](WFI_DRAFT_ARC &a) { a.cx *= f, a.cy *= f, a.radius *= f; });
    each<211>(record, [&](WFI_TEXT_SEGMENT &t) {
        t.x *= f, t.y *= f, t.height *= f, t.width *= f, t.value1 *= f, t.value2 *= f;
    });
    each<229>(record, [&](WFI_BYTES<88> &g) {
        double p[2];
        frame_point(g, p, false);
        p[0] *= f;
        p[1] *= f;
        frame_point(g, p, true);
    });
    int rc = 0;
    for (int n : scaled_reals) {
        double value = 0;
        // The value read may be the part's default; writing the product to the record gives it an
        // element of its own and leaves the default alone for other records.
        if (retrieveModParmR(record, n, &value) == 0) rc |= setModParmR(record, n, value * f);
    }
    return rc;
}

int Calc_Dim_Box(WFI_ENTITY *record, double box[6])
{
    double o[3] = {0, 0, 0}, m[9];
    WFI_XYZ *p = nullptr;
    int rc = wfi_element<1>(record, 1, &p);
    if (rc == 0 && p) memcpy(o, &p->x, sizeof o);
    // The origin is kept in space while the other elements lie in the matrix plane, so it is
    // turned back by the transpose before the two are compared.
    if (matrix_of(record, m)) rotate(m, o, o, true);
    const double start[6] = {o[0], o[0], o[1], o[1], o[2], o[2]};
    memcpy(box, start, sizeof start);
    each<212>(record, [&](WFI_DRAFT_ARROW &a) { widen(box, a.x, a.y); });
    each<209>(record, [&](WFI_DRAFT_LINE &l) {
        widen(box, l.x1, l.y1);
        widen(box, l.x2, l.y2);
    });
    each<210>(record, [&](WFI_DRAFT_ARC &a) { widen(box, a.cx, a.cy); });
    each<229>(record, [&](WFI_BYTES<88> &f) {
        double q[2];
        frame_point(f, q, false);
        widen(box, q[0], q[1]);
    });
    each<211>(record, [&](WFI_TEXT_SEGMENT &t) {
        widen(box, t.x, t.y);
        widen(box, t.x + t.width, t.y + t.height);
    });
    // A record without a point is no failure here: its box simply starts at zero.
    return rc == WFI_NO_ARRAY ? 0 : rc;
}

// The slot stays null until the matrix element is filled. If wfi115 then fails, the caller gets
// both the record and the error code.
int Create_Matrix(const double matrix[9], int part, WFI_ENTITY **slot)
{
    *slot = nullptr;
    WFI_ENTITY *m = nullptr;
    int rc = wfi200(WFI_TYPE_MATRIX, &m);
    if (rc != 0) return rc;
    wfi256(m, 0);
    void *e = nullptr;
    if ((rc = wfi_create_record_of_type(m, WFI_DESC(16), &e)) != 0) return rc;
    memcpy(static_cast<WFI_MATRIX *>(e)->m, matrix, 9 * sizeof(double));
    rc = wfi115(part, m);
    if (rc == 0) wfi241(m, WFI_STATUS_USED_BY_OTHERS);
    *slot = m;
    return rc;
}

int Move_Dim_to_View(WFI_ENTITY *record)
{
    int rc = 0, part = 0;
    double m[9];
    if (!matrix_of(record, m)) identity(m);
    int conversion = getConversion(record);
    WFI_VIEW_MEMBER *member = nullptr;
    if (wfi_element<109>(record, 1, &member) != 0 || !member || !member->record)
        return WFI_NO_ARRAY;
    WFI_ENTITY *view = member->record;
    View v;
    rc |= read_view(view, &v);
    double location[3], combined[9];
    rc |= GetViewDrawingLocation(view, location);
    // The record's own matrix is applied first and the view's after it. The drawing location is
    // turned by the transpose of m, because the shift is added to coordinates in the record's
    // plane.
    multiply(v.matrix, m, combined);
    rotate(m, v.first, v.first, true);
    rotate(m, location, location, true);

    rc |= change_owner(record, view);
    // Negative because the location is taken away. The drawing position is converted to part units
    // on the way: with conversion 2, a location of 254 gives a shift of -10.
    double factor = conversion == 2 ? -1 / MM_PER_INCH : conversion == 3 ? -MM_PER_INCH : -1;
    double shift[3] = {location[0] * factor, location[1] * factor, location[2] * factor};
    Vec_Trans_Dim(record, shift);
    // The second point is multiplied by the scale because Scale_Dim divides everything afterwards.
    // With identity matrices, conversion 1, scale 2, location 10 and second point 3, x = 110
    // becomes (110 - 10 + 6) / 2 = 53, which is 50 + 3.
    double second[3] = {v.second[0] * v.scale, v.second[1] * v.scale, v.second[2] * v.scale};
    rotate(combined, second, second, true);
    Vec_Trans_Dim(record, second);
    if (v.scale != 1 && v.scale != 0) rc |= Scale_Dim(record, 1 / v.scale);
    WFI_XYZ *o = nullptr;
    if (wfi_element<1>(record, 1, &o) == 0 && o) rotate(combined, &o->x, &o->x, false);

    WFI_ENTITY_REF *ref = nullptr;
    bool has = wfi_element<102>(record, 1, &ref) == 0 && ref;
    // A new matrix record is made even when the record already refers to one, so the old matrix
    // stays unchanged for whatever else refers to it. With no reference and an identity result,
    // none is needed.
    if (has || !is_identity(combined)) {
        WFI_ENTITY *matrix = nullptr;
        wfi235(record, &part);
        rc |= Create_Matrix(combined, part, &matrix);
        void *e = nullptr;
        if (!has && wfi_create_record_of_type(record, WFI_DESC(102), &e) == 0)
            ref = static_cast<WFI_ENTITY_REF *>(e);
        if (ref) ref->entity = matrix;
    }
    double box[6];
    // Must follow the storing of the matrix, since the box calculation reads it back to undo the
    // turn of the origin.
    rc |= Calc_Dim_Box(record, box);
    // A view scale of 0 is taken as 1 here: it divides the margin.
    double grow =
        (conversion == 1 || conversion == 2 ? GROWTH_MM : GROWTH_IN) / (v.scale != 0 ? v.scale : 1);
    double first[3];
    rotate(combined, v.first, first, true);
    const double sides[6] = {grow, -grow, grow, -grow, 0, 0};
    // i / 2 pairs the sides with x, y and z; maxima grow, minima shrink and z gets no margin. With
    // sides 10 and 2, margin 3.175 and first x = 1, they become 12.175 and -2.175.
    for (int i = 0; i < 6; ++i) box[i] += sides[i] - first[i / 2];
    rc |= grow_view_bounds(view, box);
    take_view_layer(record, view);
    return rc;
}

int Adjust_View_Bounds(WFI_ENTITY *view)
{
    WFI_BOX *first = nullptr, *grown = nullptr;
    if (int rc = wfi_element<13>(view, 2, &grown)) return rc;
    if (int rc = wfi_element<13>(view, 1, &first)) return rc;
    if (!first || !grown) return WFI_NO_ARRAY;
    // The x and y sides are copied as they are; each z side follows only when its flag in the
    // second bounds says that z counts.
    for (int i = 0; i < 4; ++i) first->v[i] = grown->v[i];
    if (grown->w[1] == Z_COUNTS) first->v[4] = grown->v[4];
    if (grown->w[0] == Z_COUNTS) first->v[5] = grown->v[5];
    return 0;
}

int adjustDraftingAids(void)
{
    bool moved = false;
    int rc = move_all(260, &moved);
    rc |= move_all(250, &moved);
    if (!moved) return rc;
    WFI_ENTITY *v = nullptr;
    // Waits for both passes, because grow_view_bounds measures each record against the first
    // bounds, which are overwritten here. Views with a single set of bounds are left alone.
    for (int s = wfi135(1, WFI_TYPE_VIEW, &v); s == 0 && v; s = wfi136(1, WFI_TYPE_VIEW, &v))
        if (count_of(v, 13) > 1) rc |= Adjust_View_Bounds(v);
    return rc;
}

} // extern "C"
