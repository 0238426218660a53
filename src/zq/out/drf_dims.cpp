// Dimensions of record 260 attached to the objects their references produce, ordinate
// dimensions, and draft aids made of loose lines, arcs, arrows and texts.
#include <string.h>

#include "bld_creators.h"
#include "bld_dispatch.h"
#include "bld_records.h"
#include "cadapi/draft.h"
#include "cadapi/qf.h"
#include "drf_common.h"
#include "wfi.h"
#include "xlfui_message.h"

namespace {

// The limits bound what zqof5560 copies into a draft aid's part groups; elements past a limit are
// dropped without a message. MAX_TEXT_LINES counts the lines of all texts together, not of one
// text.
enum { MAX_LINES = 101, MAX_ARCS = 16, MAX_TEXT_LINES = 101, TEXT_LINE_LEN = 131 };

// The settings pair of descriptor 206 element i (zeros when missing).
WFI_SHORT2 pair_of(WFI_ENTITY *record, int i)
{
    // Elements count from 1. A missing pair reads as {0, 0}, and for pair 1 that is the form
    // zqo0260 turns into a draft aid of parts.
    WFI_SHORT2 *p = nullptr;
    if (wfi_element<206>(record, i, &p) == 0 && p) return *p;
    return WFI_SHORT2{{0, 0}};
}

// Lines of a text split at every line feed and every carriage return.
std::vector<std::string> split_lines(const char *text)
{
    // Starting with one empty line keeps out.back() valid, so an empty text yields one blank line
    // rather than none.
    std::vector<std::string> out(1);
    for (const char *c = text; *c; ++c) {
        // Each of the two characters opens a line of its own: "a\r\nb" gives "a", "" and "b".
        // Characters past 131 in a line are dropped, not wrapped.
        if (*c == '\n' || *c == '\r')
            out.emplace_back();
        else if (out.back().size() < TEXT_LINE_LEN)
            out.back() += *c;
    }
    return out;
}

} // namespace

// Makes the dimension of subtypes 1 to 4 with both settings pairs, narrowed to 16 bits. The result
// of uc5530 is not looked at and 0 is returned in any case, so the caller has to judge success by
// *tag. The calls for the other subtypes below work the same way.
extern "C" int zqof5530(int subtype, int object1, int s2a, int s2b, int object2, int s3a, int s3b,
                        const char *text, int n_lines, const char *lines, const double origin[3],
                        int *tag)
{
    double o[3] = {origin[0], origin[1], origin[2]};
    tag_t t = 0;
    uc5530((int16_t)subtype, object1, (int16_t)s2a, (int16_t)s2b, object2, (int16_t)s3a,
           (int16_t)s3b, text, n_lines, lines, o, &t);
    *tag = t;
    return 0;
}

// Subtype 5: only the second object brings a settings pair.
extern "C" int zqof5531(int object1, int object2, int s3a, int s3b, const char *text, int n_lines,
                        const char *lines, const double origin[3], int *tag)
{
    double o[3] = {origin[0], origin[1], origin[2]};
    tag_t t = 0;
    uc5531(object1, object2, (int16_t)s3a, (int16_t)s3b, text, n_lines, lines, o, &t);
    *tag = t;
    return 0;
}

// Subtype 6: the setting is the second value of the record's form pair, and of each object's pair
// only the second value is passed.
extern "C" int zqof5532(int setting, int object1, int s2b, int object2, int s3b, const char *text,
                        int n_lines, const char *lines, const double origin[3], int *tag)
{
    double o[3] = {origin[0], origin[1], origin[2]};
    tag_t t = 0;
    uc5532((int16_t)setting, object1, (int16_t)s2b, object2, (int16_t)s3b, text, n_lines, lines, o,
           &t);
    *tag = t;
    return 0;
}

// Subtypes 7 to 10 attach to one object; the kind passed here is the subtype less 6, so 7 becomes
// 1 and 10 becomes 4.
extern "C" int zqof5533(int kind, int object1, const char *text, int n_lines, const char *lines,
                        const double origin[3], int *tag)
{
    double o[3] = {origin[0], origin[1], origin[2]};
    tag_t t = 0;
    uc5533((int16_t)kind, object1, text, n_lines, lines, o, &t);
    *tag = t;
    return 0;
}

// Subtype 11 takes two objects and no settings pairs.
extern "C" int zqof5534(int object1, int object2, const char *text, int n_lines, const char *lines,
                        const double origin[3], int *tag)
{
    double o[3] = {origin[0], origin[1], origin[2]};
    tag_t t = 0;
    uc5534(object1, object2, text, n_lines, lines, o, &t);
    *tag = t;
    return 0;
}

// An ordinate dimension: an origin on object 2, a margin through it on object 1 and the
// dimension on object 3, with the record's ordinate settings K1..K6 and reals (descriptors 8, 4
// and 6). Every read must succeed; its status is returned otherwise.
extern "C" int zqo_create_dim_ordinate(WFI_ENTITY *record, int object1, int object2, int object3,
                                       const char *text, const char *lines, int n_lines, int *tag)
{
    *tag = 0;
    // K1 to K6 land in k[0] to k[5], one below their element number.
    int k[6];
    for (int i = 0; i < 6; ++i) {
        int32_t *w = nullptr;
        int s = wfi_element<8>(record, i + 1, &w);
        // A read that reports success but gives no pointer becomes WFI_NO_ARRAY, so that the
        // caller never takes it for 0.
        if (s != 0 || !w) return s != 0 ? s : WFI_NO_ARRAY;
        k[i] = *w;
    }
    double *d4 = nullptr, *d6 = nullptr;
    WFI_XYZ *p = nullptr;
    int s = wfi_element<4>(record, 1, &d4);
    if (s == 0) s = wfi_element<6>(record, 1, &d6);
    if (s == 0) s = wfi_element<1>(record, 1, &p);
    if (s != 0 || !d4 || !d6 || !p) return s != 0 ? s : WFI_NO_ARRAY;
    // Pair 1 is the record's form, so the pairs of objects 1, 2 and 3 are elements 2, 3 and 4.
    WFI_SHORT2 s2 = pair_of(record, 2), s3 = pair_of(record, 3), s4 = pair_of(record, 4);
    QF_DRF_object_t o2 = {(tag_t)object2, 0, s3.v[0], s3.v[1]};
    tag_t origin = 0, margin = 0, dimension = 0;
    // The three creations depend on each other: the margin needs the origin's tag and the
    // dimension needs the margin's. If one fails, the function ends with status 0 and *tag still
    // 0.
    if (QF_DRF_create_ordorigin(&o2, k[1], k[2], k[3], "", &origin) != 0) return 0;
    QF_DRF_object_t o1 = {(tag_t)object1, 0, s2.v[0], s2.v[1]};
    // K5 goes into the margin call and also picks the coordinate of the record's point: y when it
    // is 1, x otherwise.
    if (QF_DRF_create_ordmargin(k[4], origin, &o1, 0, 0, k[4] == 1 ? p->y : p->x, &margin) != 0)
        return 0;
    QF_DRF_object_t o3 = {(tag_t)object3, 0, s4.v[0], s4.v[1]};
    QF_DRF_text_t t = {text, n_lines, lines};
    double at[3] = {p->x, p->y, p->z};
    if (QF_DRF_create_orddimension(margin, k[0], &o3, *d4, *d6, &t, k[5], at, &dimension) == 0)
        *tag = dimension;
    return 0;
}

extern "C" int zqof5560(WFI_ENTITY *record, int, int *tag)
{
    *tag = 0;
    // The part groups are large: they live on the heap, not in a creator's frame.
    std::vector<QF_DRF_assortpart_arc_t> arcs(1);
    std::vector<QF_DRF_assortpart_arrow_t> arrows(1);
    std::vector<QF_DRF_assortpart_line_t> lines(1);
    std::vector<QF_DRF_assortpart_text_t> texts(1);
    // The groups are initialised before anything is added, because the steps below append at the
    // counters held in them.
    QF_DRF_init_assortpart_arc(&arcs[0]);
    QF_DRF_init_assortpart_arrow(&arrows[0]);
    QF_DRF_init_assortpart_line(&lines[0]);
    QF_DRF_init_assortpart_text(&texts[0]);
    QF_DRF_assortpart_line_t &l = lines[0];
    bld_each_element<209>(record, [&](const WFI_DRAFT_LINE &e) {
        // The test comes before the write, so the last index used is MAX_LINES - 1 and the counter
        // never passes the limit.
        if (l.n >= MAX_LINES) return;
        const double v[4] = {e.x1, e.y1, e.x2, e.y2};
        memcpy(l.lines[l.n], v, sizeof v);
        l.segments[l.n++] = 1;
    });
    QF_DRF_assortpart_arc_t &a = arcs[0];
    bld_each_element<210>(record, [&](const WFI_DRAFT_ARC &e) {
        if (a.n >= MAX_ARCS) return;
        const double v[5] = {e.cx, e.cy, e.radius, e.start, e.end};
        memcpy(a.arcs[a.n++], v, sizeof v);
    });
    QF_DRF_assortpart_text_t &t = texts[0];
    bld_each_element<211>(record, [&](const WFI_TEXT_SEGMENT &e) {
        // A text needs both a free group and at least one free line; otherwise it is left out
        // whole.
        if (t.n_groups >= QF_DRF_ASSORT_TEXTS || t.n_lines >= MAX_TEXT_LINES) return;
        std::vector<std::string> split = split_lines(e.text ? e.text : "");
        int taken = 0;
        for (const std::string &line : split) {
            // A text that reaches the limit is cut short, and taken counts only the lines copied,
            // so the group counts still add up to n_lines. With 100 lines stored, a text of three
            // lines adds one and its group count is 1.
            if (t.n_lines >= MAX_TEXT_LINES) break;
            // Clearing the slot first leaves zeros behind a line shorter than the slot.
            memset(t.lines[t.n_lines], 0, QF_DRF_TEXT_SLOT);
            memcpy(t.lines[t.n_lines++], line.data(), line.size());
            ++taken;
        }
        t.positions[t.n_groups][0] = e.x;
        t.positions[t.n_groups][1] = e.y;
        t.line_counts[t.n_groups++] = taken;
    });
    QF_DRF_assortpart_arrow_t &r = arrows[0];
    bld_each_element<212>(record, [&](const WFI_DRAFT_ARROW &e) {
        if (r.n >= QF_DRF_ASSORT_ARROWS) return;
        const double v[3] = {e.x, e.y, e.angle};
        memcpy(r.arrows[r.n], v, sizeof v);
        r.types[r.n++] = e.kind;
    });
    tag_t object = 0;
    if (QF_DRF_create_assortpart_dim(&a, &r, &l, &t, &object) == 0) *tag = object;
    return 0;
}

// Builds what record 260 describes. Form 0 becomes a draft aid of parts; other forms read the
// text, check and build the referenced objects, then pick a creator by subtype under the temporary
// WCS. Size, removal of auxiliary objects and the hand-over follow only when a tag came back.
extern "C" int zqo0260(WFI_ENTITY *record, int *tag)
{
    *tag = 0;
    WFI_SHORT2 form = pair_of(record, 1);
    int status = 0, saved = 0, temp = 0;
    if (form.v[0] == 0) {
        zqo0450a(record, 0, &saved, &temp);
        status = zqof5560(record, 1, tag);
        // Statuses are joined bit by bit: nonzero means that some step failed, but the value need
        // not be one step's code.
        status |= zqo0450b(saved, temp);
        if (*tag) zqo0600a(tag);
        return status;
    }
    WFI_DIMENSION_TEXT *main_text = nullptr;
    if (wfi_element<202>(record, 1, &main_text) != 0 || !main_text) return 0;
    int subtype = main_text->subtype;
    WFI_SHORT2 s2 = {{0, 0}}, s3 = {{0, 0}};
    if (subtype != 8 && subtype != 9) {
        s2 = pair_of(record, 2);
        s3 = pair_of(record, 3);
    }
    double origin[3] = {0, 0, 0};
    WFI_XYZ *p = nullptr;
    if (wfi_element<1>(record, 1, &p) == 0 && p) memcpy(origin, p, sizeof origin);

    // The references, checked for their part before any is built: a dimension never makes
    // objects of another part in this one.
    std::vector<WFI_ENTITY *> refs;
    // Ordinate dimensions (13 and 14) use three references, the others two; further ones are
    // ignored.
    int wanted = (subtype == 13 || subtype == 14) ? 3 : 2;
    // Null entities are kept in the list, so that refs[i] and objects[i] stay the same reference.
    bld_each_element<111>(record, [&](const WFI_ENTITY_REF &r) {
        if ((int)refs.size() < wanted) refs.push_back(r.entity);
    });
    int own_part = 0;
    wfi235(record, &own_part);
    for (WFI_ENTITY *e : refs) {
        int part = 0;
        if (e && wfi235(e, &part) == 0 && part != own_part) {
            xlfui_processMessage(DRF_MSG_DIMENSION_OTHER, 0);
            WFI_TEXT_REF *name = nullptr;
            if (wfi_element<30>(record, 1, &name) == 0 && name && name->text)
                xlfui_processMessage(DRF_MSG_DIMENSION_NAME, 0, name->text);
            // Nothing has been built and the WCS is untouched at this point, so there is nothing
            // to undo.
            return 1;
        }
    }
    // Built before the temporary WCS is set, in the part's own WCS; a failed one is none.
    int objects[3] = {0, 0, 0};
    for (size_t i = 0; i < refs.size(); ++i) {
        if (!refs[i]) continue;
        status = om2000(refs[i], &objects[i]);
        if (!drf_is_cad_tag(objects[i])) objects[i] = 0;
    }
    std::vector<std::string> appended;
    bld_each_element<205>(record,
                          [&](const WFI_TEXT_REF &t) { appended.push_back(t.text ? t.text : ""); });
    std::vector<char> slots = drf_slots(appended);
    // drf_slots gives one blank slot when there is no appended text, and the count has to agree
    // with it.
    int n_lines = appended.empty() ? 1 : (int)appended.size();
    std::vector<char> text = drf_slots({main_text->text ? main_text->text : ""});

    // From here to zqo0450b there must be no return, or the temporary WCS would stay the work one.
    zqo0450a(record, 0, &saved, &temp);
    switch (subtype) {
        case 1:
        case 2:
        case 3:
        case 4:
            zqof5530(subtype, objects[0], s2.v[0], s2.v[1], objects[1], s3.v[0], s3.v[1],
                     text.data(), n_lines, slots.data(), origin, tag);
            break;
        case 5:
            zqof5531(objects[0], objects[1], s3.v[0], s3.v[1], text.data(), n_lines, slots.data(),
                     origin, tag);
            break;
        case 6:
            zqof5532(form.v[1], objects[0], s2.v[1], objects[1], s3.v[1], text.data(), n_lines,
                     slots.data(), origin, tag);
            if (*tag) {
                int ints[100];
                double reals[70];
                char rs[8] = "", ds[8] = "";
                // The full set of preferences is read, one value changed and the set written back,
                // so the others keep their values.
                if (QF_DRF_ask_object_preferences(*tag, ints, reals, rs, ds) == 0) {
                    ints[94] = 1;
                    QF_DRF_set_object_preferences(*tag, ints, reals, rs, ds);
                }
            }
            break;
        case 7:
        case 8:
        case 9:
        case 10:
            zqof5533(subtype - 6, objects[0], text.data(), n_lines, slots.data(), origin, tag);
            break;
        case 11:
            zqof5534(objects[0], objects[1], text.data(), n_lines, slots.data(), origin, tag);
            break;
        case 13:
        case 14:
            status |= zqo_create_dim_ordinate(record, objects[0], objects[1], objects[2],
                                              text.data(), slots.data(), n_lines, tag);
            break;
        // Other subtypes build nothing, but still pass through the WCS restore below.
        default: break;
    }
    double *size = nullptr;
    // A missing or zero size leaves the dimension's own text size alone.
    if (*tag && wfi_element<77>(record, 1, &size) == 0 && size && *size != 0) {
        int ints[100];
        double reals[70];
        char rs[8] = "", ds[8] = "";
        if (QF_DRF_ask_object_preferences(*tag, ints, reals, rs, ds) == 0) {
            ints[9] = 4;
            reals[3] = *size;
            QF_DRF_set_object_preferences(*tag, ints, reals, rs, ds);
        }
    }
    // Auxiliary references served only this dimension.
    if (*tag)
        for (size_t i = 0; i < refs.size(); ++i) {
            // Objects whose record holds 2 in descriptor 62 are removed only after the dimension
            // exists; without a dimension they stay.
            int16_t *aux = nullptr;
            if (objects[i] && refs[i] && wfi_element<62>(refs[i], 1, &aux) == 0 && aux && *aux == 2)
                RM_condemn_entity(objects[i]);
        }
    status |= zqo0450b(saved, temp);
    if (*tag) zqo0600a(tag);
    return status;
}
