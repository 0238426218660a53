// Crosshatch of record 256: a polygon of point pairs filled through the area routines with a
// material pattern, or boundaries of curve records built first and hatched in one call.
#include <stdlib.h>
#include <string.h>

#include "bld_creators.h"
#include "bld_dispatch.h"
#include "bld_orient.h"
#include "bld_records.h"
#include "cadapi/draft.h"
#include "cadapi/qf.h"
#include "drf_common.h"
#include "wfi.h"

namespace {

// MAX_CURVES limits the curves of all boundaries together, not those of one boundary.
enum { MAX_BOUNDARIES = 1024, MAX_CURVES = 1024 };

// Value 1, unknown values and the 0 used for a record without preferences all give the iron
// pattern.
const char *material_of(int value)
{
    switch (value) {
        case 2: return "STEEL";
        case 3: return "BRASS/COPPER";
        case 4: return "RUBBER/PLASTIC";
        case 5: return "REFRACTORY";
        case 6: return "MARBLE/SLATE/GLASS";
        case 7: return "LEAD";
        case 8: return "ALUMINUM/MAGNESIUM";
        default: return "IRON/GENERAL USE";
    }
}

// The pattern integers and reals and the material of a polygon crosshatch from the record's
// descriptor-213 and -214 elements.
void pattern_of(WFI_ENTITY *record, int integers[9], double reals[13], const char **material)
{
    // Starting values; only the first four can be replaced by the record, through preference
    // numbers 31, 69, 40 and 68.
    const int start[9] = {5, 1, 1, 7, 0, 1, 0, 0, 0};
    memcpy(integers, start, sizeof start);
    int first = 0;
    bool has_first = false;
    // The loop has no count: it ends at the first element that cannot be read. When a number
    // occurs twice, the later element wins.
    for (int i = 1;; ++i) {
        WFI_INT_PREFERENCE *p = nullptr;
        if (wfi_element<213>(record, i, &p) != 0 || !p) break;
        // The first element's value picks the material whatever its number is. A first element
        // with number 31 and value 7 sets integers[0] to 7 and also selects "LEAD".
        if (i == 1) {
            first = p->value;
            has_first = true;
        }
        switch (p->number) {
            case 31: integers[0] = p->value; break;
            case 69: integers[1] = p->value; break;
            case 40: integers[2] = p->value; break;
            case 68: integers[3] = p->value; break;
            default: break;
        }
    }
    // Each distance keeps its default of 0.025 unless its own element is present. The first goes
    // to reals[5], the second to reals[1].
    double d[2] = {0.025, 0.025};
    for (int i = 0; i < 2; ++i) {
        WFI_REAL_PREFERENCE *p = nullptr;
        if (wfi_element<214>(record, i + 1, &p) == 0 && p) d[i] = p->value;
    }
    const double r[13] = {0.025, d[1], 0, 0, 0, d[0], 0, 0, 0, 0.01, 0, 0, 0};
    memcpy(reals, r, sizeof r);
    *material = material_of(has_first ? first : 0);
}

} // namespace

// Fills a polygon given as line segments of four doubles each (x1, y1, x2, y2). The area object is
// created first, since every later step works on its tag. points must hold at least one point,
// because the box is started from it before the loop tests the length.
extern "C" int zqof5546b(const double *points, int n_doubles, int *tag, WFI_ENTITY *record)
{
    *tag = 0;
    const int type = 25, kind[2] = {6, 3}, zero = 0;
    tag_t area = 0;
    es2500_(&type, kind, &zero, &area);
    *tag = area;
    const double x_axis[3] = {1, 0, 0}, y_axis[3] = {0, 1, 0};
    double m[9];
    tag_t matrix = 0;
    QF_MTX3_initialize(x_axis, y_axis, m);
    QF_CSYS_create_matrix(m, &matrix);
    es0029_(&area, &matrix);
    int buffer[QF_AREA_BUFFER_SIZE];
    const int one = 1, four = 4;
    // The same buffer goes through es2590_, es2510_ and each es2511_ call of the loop, so it has
    // to live until the last segment is added.
    es2590_(&area, &one, buffer);
    es2510_(&area, &four, &one, &one, buffer);
    // The box starts from the first point, so that a polygon anywhere (negative coordinates
    // too) gets the box of its own points.
    double box[4] = {points[0], points[1], points[0], points[1]};
    // Points are taken in pairs and not chained: six points give three segments, 1-2, 3-4 and 5-6.
    // The test on i + 3 keeps an incomplete last segment from being read.
    for (int i = 0; i + 3 < n_doubles; i += 4) {
        const double *p = points + i;
        es2511_(buffer, &p[0], &p[1], &p[2], &p[3]);
        // k visits the segment's two ends. The box is kept as lowest x, lowest y, highest x,
        // highest y: a single segment from (-2, 5) to (3, 1) gives -2, 1, 3, 5.
        for (int k = 0; k < 4; k += 2) {
            if (p[k] < box[0]) box[0] = p[k];
            if (p[k + 1] < box[1]) box[1] = p[k + 1];
            if (p[k] > box[2]) box[2] = p[k];
            if (p[k + 1] > box[3]) box[3] = p[k + 1];
        }
    }
    const int three = 3;
    const double corner[3] = {box[0], box[1], 0};
    es2560_(&area, &three, box, corner);
    int integers[9];
    double reals[13];
    const char *material = nullptr;
    pattern_of(record, integers, reals, &material);
    // The converted text is released here after use. If the conversion gives null, the plain name
    // is passed instead, and free does nothing with a null pointer.
    char *converted = cmsg_ftn_convert_char_to_cmsg_(material);
    es2581_(&area, integers, reals, converted ? converted : material);
    free(converted);
    int block[20] = {1};
    es2598_(&area, &zero, &one, block);
    zqo0600a(tag);
    return 0;
}

// curves is one flat list divided by counts: with counts {4, 1}, the first four tags bound the
// first area and the fifth tag the second.
extern "C" int zqof5546a(int n_boundaries, const int *counts, const int *curves, int *tag)
{
    *tag = 0;
    tag_t object = 0;
    qf5546_(&n_boundaries, counts, curves, &object);
    *tag = object;
    zqo0600a(tag);
    return 0;
}

// Form 0 hatches a polygon from the record's points, form 1 hatches boundaries of referenced
// curves; other forms leave *tag 0. zqo0550a runs only on an object that was made.
extern "C" int zqo0256(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_SHORT2 *form = nullptr;
    int status = 0;
    if (wfi_element<206>(record, 1, &form) == 0 && form && form->v[0] == 0) {
        int count = 0;
        if (wfi305(record, WFI_DESC(1), &count) != 0) count = 0;
        // Segments need pairs of points, and at least two segments are asked for: 4 or 6 points
        // pass, while 2 or 5 build nothing and return 0.
        if (count > 3 && count % 2 == 0) {
            std::vector<double> xy;
            for (int i = 1; i <= count; ++i) {
                WFI_XYZ *p = nullptr;
                // A missing point gives up before any CAD object exists.
                if (wfi_element<1>(record, i, &p) != 0 || !p) return 0;
                xy.push_back(p->x);
                xy.push_back(p->y);
            }
            zqof5546b(xy.data(), (int)xy.size(), tag, record);
            if (*tag) status = zqo0550a(record, tag);
        }
        return status;
    }
    if (form && form->v[0] == 1) {
        std::vector<int> counts, curves;
        int boundaries = 0;
        if (wfi305(record, WFI_DESC(111), &boundaries) != 0) boundaries = 0;
        if (boundaries > MAX_BOUNDARIES) return 0;
        for (int b = 1; b <= boundaries; ++b) {
            WFI_ENTITY_REF *ref = nullptr;
            if (wfi_element<111>(record, b, &ref) != 0 || !ref || !ref->entity) return 0;
            int n = 0;
            if (wfi305(ref->entity, WFI_DESC(111), &n) != 0) n = 0;
            // A boundary without curves still gets its 0, so counts keeps one entry for each
            // boundary.
            counts.push_back(n);
            for (int c = 1; c <= n; ++c) {
                WFI_ENTITY_REF *curve = nullptr;
                int t = 0;
                if (wfi_element<111>(ref->entity, c, &curve) != 0 || !curve || !curve->entity)
                    return status;
                // Curves are built before the temporary WCS is set further down, thus in the WCS
                // that was current on entry.
                status |= om2000(curve->entity, &t);
                // A curve that yields no CAD object abandons the whole crosshatch.
                if (!drf_is_cad_tag(t)) return status;
                curves.push_back(t);
                // Tested after the push: exactly 1024 curves are accepted, the 1025th abandons the
                // hatch.
                if ((int)curves.size() > MAX_CURVES) return status;
            }
        }
        if (!curves.empty()) {
            int saved = 0, temp = 0;
            zqo0450a(record, 0, &saved, &temp);
            zqof5546a((int)counts.size(), counts.data(), curves.data(), tag);
            status |= zqo0450b(saved, temp);
        }
    }
    if (*tag) status |= zqo0550a(record, tag);
    return status;
}
