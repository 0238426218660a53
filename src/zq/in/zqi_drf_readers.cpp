// Drafting aids (record 250) and dimensions (record 260): the common part, the annotation, and
// for crosshatching and area fill their boundaries and fill; the texts and creation settings
// the drafting creators take back; the apex of angular dimensions.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "cadapi/draft.h"
#include "cadapi/draft_read.h"
#include "zqi_drafting.h"
#include "zqi_entity.h"
#include "zqi_structure.h"

namespace {

// Fills wfi entities from drafting objects: type 250 for drafting aids, type 260 for dimensions.
// Both entry points open the entity, store the subtype and texts, run the same annotation calls,
// and hand the entity to wfi115 only if no step has failed. Hatches and area fills also gain
// boundary elements, a status word and a fill element. Step codes are OR-ed together, so a
// non-zero result says that something failed, not which step. The apex routine works apart from
// these, appending two percentages to an entity it is given.
enum {
    SUBTYPE_NOTE = 1,
    SUBTYPE_LABEL = 2,
    SUBTYPE_ID_SYMBOL = 3,
    SUBTYPE_USER_TEXT = 4,
    SUBTYPE_CROSSHATCH = 6,
    SUBTYPE_SYMBOL = 10,
    SUBTYPE_AREA_FILL = 11,
    SUBTYPE_HATCH_ALT = 12,
    SUBTYPE_DRAFTING_POINT = 37,
    NO_INTERSECTION = -21,
};

// Both entry points begin here; *out stays null unless wfi200 has given an entity.
int open_record(int type, tag_t object, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    int rc = wfi200(type, &e);
    if (rc != 0) return rc;
    wfi251(e, object);
    *out = e;
    return 0;
}

// The creation settings in the order the creators take them back (descriptor 8 #2 on).
std::vector<int> creation_words(int subtype, const QF_DRF_draft_info_t &info)
{
    // A setting the object does not have reads as 0, so the number of words for a subtype is
    // fixed. An ID symbol with settings 7, 8, 9 gives 9, 8, 7; a user text gives 8, 7, 9.
    auto at = [&](int i) { return i < info.n_settings ? info.settings[i] : 0; };
    switch (subtype) {
        case SUBTYPE_LABEL: return {at(0)};
        case SUBTYPE_ID_SYMBOL: return {at(2), at(1), at(0)};
        case SUBTYPE_USER_TEXT: return {at(1), at(0), at(2)};
        default: return {};
    }
}

// The object's own text lines (descriptor 201) and creation words of a text-bearing aid: the
// creators rebuild the object from them, with its references unevaluated.
int put_aid_texts(tag_t object, int subtype, WFI_ENTITY *record)
{
    // The test relies on the four text-bearing subtypes being numbered 1 to 4 without a gap.
    if (subtype < SUBTYPE_NOTE || subtype > SUBTYPE_USER_TEXT) return 0;
    QF_DRF_draft_info_t info;
    // A failed enquiry is not an error: the record simply goes on without texts or creation words.
    if (QF_DRF_ask_draft_info(object, &info) != 0) return 0;
    int rc = 0;
    for (int w : creation_words(subtype, info))
        if (int32_t *p = zqi_append<8>(record, &rc)) *p = w;
    for (int i = 0; i < info.n_texts && rc == 0; ++i)
        if (WFI_TEXT_REF *t = zqi_append<201>(record, &rc)) rc |= wfi901(info.texts[i], &t->text);
    QF_DRF_free_draft_info(&info);
    return rc;
}

// The main text and appended lines of a dimension: descriptor 202's text and 205.
int put_dimension_texts(tag_t object, WFI_DIMENSION_TEXT *main, WFI_ENTITY *record)
{
    QF_DRF_draft_info_t info;
    if (QF_DRF_ask_draft_info(object, &info) != 0) return 0;
    int rc = 0;
    // The main text is stored before any line is appended, because an append may move elements and
    // leave the pointer to main stale.
    if (info.n_texts > 0) rc |= wfi901(info.texts[0], &main->text);
    for (int i = 0; i < info.n_appended && rc == 0; ++i)
        if (WFI_TEXT_REF *t = zqi_append<205>(record, &rc))
            rc |= wfi901(info.appended[i], &t->text);
    QF_DRF_free_draft_info(&info);
    return rc;
}

// The embedded symbols of an annotation, when the object uses any.
int embedded_symbols(const ZQI_DRF_ARGS &a)
{
    int used = 0;
    if (QF_DRF_ask_symbols_used(a.object, &used) != 0 || used <= 0) return 0;
    return zqif518X(1, a.object, a.record);
}

double distance(const double a[3], const double b[3])
{
    return sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                (a[2] - b[2]) * (a[2] - b[2]));
}

// The position of P along a line S-E in percent: 0 for a degenerate line.
double apex_percent(const double p[3], const double s[3], const double e[3])
{
    // The distances to both ends are weighed against each other: 2 from S and 6 from E gives 2 /
    // 8, or 25 percent. Zero comes out only when P, S and E coincide; if S equals E and P lies
    // elsewhere the result is 50.
    double a = distance(p, s), b = distance(p, e);
    return a + b > 0 ? a / (a + b) * 100.0 : 0.0;
}

} // namespace

const char *zqi_areafill_material(int pattern)
{
    // Pattern numbers start at 1, so pattern 3 reads index 2, "CONCRETE". The names are static and
    // must not be freed by the caller.
    static const char *const names[9] = {
        "CORK/FELT/FIBER", "SOUNDINSULATION",  "CONCRETE",      "EARTH", "ROCK", "SAND",
        "LIQUIDS",         "WOOD-ACROSSGRAIN", "WOOD-WITHGRAIN"};
    return pattern >= 1 && pattern <= 9 ? names[pattern - 1] : "";
}

extern "C" {

int zqi0250(tag_t object, int subtype, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    // Drafting points get no record: the caller sees success with a null *out and has to allow for
    // that.
    if (subtype == SUBTYPE_DRAFTING_POINT) return 0;
    WFI_ENTITY *e = nullptr;
    int rc = open_record(250, object, &e);
    if (rc != 0) return rc;
    *out = e;
    if (int32_t *s = zqi_append<8>(e, &rc)) *s = subtype;
    if (rc != 0) return rc;
    rc |= put_aid_texts(object, subtype, e);
    ZQI_DRF_ARGS a = {object, e, part};
    rc |= zqif555X(a);
    // Mode 0 draws a stand-alone symbol as strokes and finishes with getBounds itself; mode 1,
    // reached through embedded_symbols, handles only symbols sitting on annotation lines and arcs.
    if (subtype == SUBTYPE_SYMBOL) {
        rc |= zqif518X(0, object, e);
    } else {
        rc |= zqif557X(a);
        rc |= embedded_symbols(a);
    }
    if (subtype == SUBTYPE_CROSSHATCH || subtype == SUBTYPE_HATCH_ALT) {
        rc |= zqif542X(object, part, e);
        rc |= get_xhatch_parms(a);
    } else if (subtype == SUBTYPE_AREA_FILL) {
        rc |= zqif542X(object, part, e);
        rc |= get_areafill_parms(object, 0, e);
    }
    // After an earlier failure wfi115 is skipped, yet *out still holds the partly filled record.
    if (rc == 0) rc = wfi115(part, e);
    return rc;
}

int zqi0260(tag_t object, int subtype, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    int rc = open_record(260, object, &e);
    if (rc != 0) return rc;
    *out = e;
    WFI_DIMENSION_TEXT *main = zqi_append<202>(e, &rc);
    if (!main) return rc;
    // Cleared first because put_dimension_texts leaves it untouched when the enquiry fails or
    // there are no texts.
    main->text = nullptr;
    main->subtype = (int16_t)subtype;
    rc |= put_dimension_texts(object, main, e);
    ZQI_DRF_ARGS a = {object, e, part};
    rc |= zqif555X(a);
    rc |= zqif557X(a);
    rc |= embedded_symbols(a);
    if (rc == 0) rc = wfi115(part, e);
    return rc;
}

int zqif542X(tag_t object, int part, WFI_ENTITY *record)
{
    WFI_SHORT2 *status = nullptr;
    if (int rc = wfi_element<206>(record, 1, &status)) return rc;
    if (!status) return WFI_NO_ARRAY;
    // The status starts at 0 and becomes 1 only when every boundary has been stored, so an early
    // return for a retained object or one without boundaries leaves it 0.
    status->v[0] = 0;
    int retained = 0;
    if (ANN_RETAIN_is_object_retained(object, &retained) == 0 && retained) return 0;
    int n = 0;
    if (QF_DRF_ask_boundaries(object, &n) != 0 || n <= 0) return 0;
    bool all = true;
    // A boundary that fails ends the loop but not the record: the function still returns 0, and
    // the status word is the only sign that the boundaries are incomplete.
    for (int i = 1; i <= n && all; ++i) {
        QF_BOUND_data_t data;
        int rc = 0;
        WFI_BYTES<64> *element = zqi_append<71>(record, &rc);
        if (!element || QF_BOUND_ask_boundary_data(object, i, &data) != 0) {
            all = false;
            break;
        }
        // Zeroing comes before the list is built, so if a member fails the element holds a null
        // list rather than a pointer to the one wfi801 has been given.
        memset(element->bytes, 0, sizeof element->bytes);
        WFI_LIST *list = nullptr;
        if (data.n_members > 0) {
            rc = wfi800(&list);
            for (int m = 0; m < data.n_members && rc == 0; ++m) {
                WFI_ENTITY *read = nullptr;
                rc = im2000(data.members[m], part, &read);
                if (rc == 0) rc = wfi811(list, (intptr_t)read);
            }
            if (rc == 0) rc = wfi815(part, list);
            if (rc != 0 && list) wfi801(list);
        }
        // The member array belongs to this loop and is released on success and failure alike,
        // before rc is looked at.
        QF_free(data.members);
        if (rc != 0) {
            all = false;
            break;
        }
        // The 64 bytes hold the values from 0, the kind at 48, the member count at 52 and the list
        // pointer at 56.
        int32_t words[2] = {data.kind, data.n_members};
        memcpy(element->bytes, data.values, sizeof data.values);
        memcpy(element->bytes + 48, words, sizeof words);
        memcpy(element->bytes + 56, &list, sizeof list);
    }
    // The elements may have moved the array: the status element is found again.
    if (wfi_element<206>(record, 1, &status) == 0 && status) status->v[0] = all ? 1 : 0;
    return 0;
}

int get_xhatch_parms(ZQI_DRF_ARGS a)
{
    char *name = static_cast<char *>(malloc(256));
    if (!name) return WFI_NO_MEMORY;
    // Status starts non-zero and is returned when rc is 0, so an enquiry that leaves it unset does
    // not pass for success.
    int ints[9], status = 1;
    double reals[13];
    int rc = QF_DRF_get_xhatch_parms(a.object, name, ints, reals, &status);
    if (rc == 0 && status == 0) {
        name[255] = '\0';
        // Trailing blanks are cut from the end backwards, so "IRON  " becomes "IRON" and a name of
        // blanks only becomes empty.
        for (size_t n = strlen(name); n > 0 && name[n - 1] == ' '; --n) name[n - 1] = '\0';
        if (WFI_AREA_FILL *f = zqi_append<235>(a.record, &rc)) {
            rc |= wfi901(name, &f->name);
            f->real6 = reals[5];
            f->real2 = reals[1];
            f->real10 = reals[9];
            f->integer2 = ints[1];
            f->integer4 = ints[3];
        }
    }
    free(name);
    return rc != 0 ? rc : status;
}

int get_areafill_parms(tag_t object, int, WFI_ENTITY *record)
{
    QF_DRF_areafill_t data;
    int rc = QF_DRF_ask_areafill_data(object, &data);
    if (rc != 0) return rc;
    QF_OBJ_disp_props_t props;
    // The result of the display enquiry is not checked, so the structure is zeroed to give line
    // width and colour a defined value.
    memset(&props, 0, sizeof props);
    QF_OBJ_ask_display_properties(object, &props);
    WFI_AREA_FILL *f = zqi_append<235>(record, &rc);
    if (!f) return rc;
    rc |= wfi901(zqi_areafill_material(data.pattern), &f->name);
    f->real6 = data.angle;
    f->real2 = 0.005;
    f->real10 = 0.001;
    f->integer2 = props.line_width;
    f->integer4 = props.color;
    return rc;
}

int zqif556X(ZQI_DRF_ARGS a)
{
    tag_t objects[2] = {0, 0};
    int ifail = 0;
    qf5555_(&a.object, &objects[0], &objects[1], &ifail);
    int types[2] = {0, 0}, sub = 0;
    bool asked = ifail == 0;
    for (int i = 0; i < 2 && asked; ++i)
        asked = objects[i] && QF_OBJ_ask_type_and_subtype(objects[i], &types[i], &sub) == 0;
    bool lines = asked && types[0] == QF_line_type && types[1] == QF_line_type;
    // With an object missing, nothing is appended and the call succeeds. If both exist but are not
    // two lines, two elements with value 0 are still written.
    if (!asked && (!objects[0] || !objects[1])) return 0;
    int rc = 0;
    WFI_BYTES<8> *e1 = zqi_append<1102>(a.record, &rc);
    WFI_BYTES<8> *e2 = e1 ? zqi_append<1102>(a.record, &rc) : nullptr;
    if (!e2) return rc;
    double values[2] = {0, 0};
    if (lines) {
        QF_CURVE_line_t l[2];
        for (int i = 0; i < 2; ++i)
            if (int s = QF_CURVE_ask_line_data(objects[i], &l[i])) return s;
        int kind = 0;
        double p[3];
        h630_(l[0].start_point, l[0].end_point, l[1].start_point, l[1].end_point, &kind, p);
        // Kinds 3 and 4 provide a point to measure from. Kind 2 keeps both percentages at 0
        // without an error; any other kind does so too, but returns NO_INTERSECTION once the
        // elements are written.
        if (kind == 3 || kind == 4) {
            for (int i = 0; i < 2; ++i)
                values[i] = apex_percent(p, l[i].start_point, l[i].end_point);
        } else if (kind != 2) {
            rc = NO_INTERSECTION;
        }
    }
    // The second element's address is found again: the first append may have moved it.
    int n = 0;
    // Element numbers start at 1 and the new pair is the last two: with n = 6 the loop fills 5 and
    // 6.
    wfi305(a.record, WFI_DESC(1102), &n);
    for (int i = 0; i < 2; ++i) {
        WFI_BYTES<8> *e = nullptr;
        if (wfi_element<1102>(a.record, n - 1 + i, &e) == 0 && e)
            memcpy(e->bytes, &values[i], sizeof(double));
    }
    return rc;
}

} // extern "C"
