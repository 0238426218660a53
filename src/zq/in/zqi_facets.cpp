// Facetted bodies: the kernel's facetter runs over a body and hands its output to three
// graphics callbacks that write one facetted body 2550, one facetted face 2551 per face and one
// facet 2552 per facet. When the facetter fails the options are loosened and it runs again, at
// most four times: after a refused facet the facets are limited to fewer sides, otherwise the
// planarity and surface distances grow tenfold.
#include "zqi_facets.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "cadapi/classic.h"
#include "cadapi/faces.h"
#include "cadapi/qf_legacy.h"
#include "kv_fail.h"
#include "wfi.h"
#include "wfi_types.h"
#include "xlfui_message.h"
#include "zqi_bodies.h"
#include "zqi_solid_tols.h"

namespace {

enum {
    MSG_FACET_ERROR = 37200,
    MSG_FACET_FAILED = 37201,
    MSG_FACETTER_NOTE = 37206,
    // Handed back by the callbacks to turn down a segment or facet; build_facets decides about a
    // retry from the facetter's failure code and st.illegal.
    REFUSED = -1011,
    STORE_ERROR = 350,
    CLASS_LOOP = 5003,
    CLASS_FACE = 5004,
    CLASS_SHELL = 5005,
    // Retries come on top of the first run, so the facetter runs at most five times for one body.
    MAX_RETRIES = 4,
    FEWEST_SIDES = 3
};

// The working facet settings, copied from the tolerance settings and loosened by the retries.
struct Settings {
    double surface_distance, surface_angle;
    double curve_distance, curve_chord, curve_angle;
    double planarity_distance, planarity_angle;
    // Only convexity 1 asks for the convex option. A positive sides value limits the facets, 0
    // sets no limit but still tests them for straight corners, and a negative value turns that
    // test off as well.
    int convexity, sides;
};

// What the callbacks need while one facetter call runs.
struct State {
    // The position of a face in this list is its key everywhere: loops runs parallel to it, and
    // the body record's face and shell slots follow the same order.
    std::vector<int32_t> faces;                  // the body's faces
    std::vector<int> loops;                      // loops per face
    std::vector<std::vector<int32_t>> shells;    // faces per shell
    WFI_ENTITY *body = nullptr, *face = nullptr; // current facetted body and face
    int part = 0;
    int face_number = -1, facets = 0, vertices = 0;
    int retries = 0;
    // illegal is set when a facet is turned down for a straight corner and steers the next retry.
    // running lets the callbacks act only during build_facets' own facetter call, and started
    // makes the first opened segment of a run reset the counters.
    bool illegal = false, running = false, started = false;
};
// The callbacks receive only a segment and a number, so they find their context here. One body can
// therefore be facetted at a time.
State st;
Settings work;

// Elements are counted from 1. The body record's three counts are shells, vertices and faces, so
// the third is the face count.
int face_count_slot(WFI_ENTITY *body, int32_t **slot) { return wfi_element<40>(body, 3, slot); }

// Message 37200 with the code, the text and the tag; the face and facet counts start again.
int report(int code, const char *text, int tag)
{
    // The code is returned unchanged so that a caller can report and leave in one statement.
    // Callers that report 0 return REFUSED themselves.
    process_error(&code, text, &tag);
    st.face_number = -1;
    st.facets = 0;
    return code;
}

// The face's 2551 record: its loop count, its body, its place in the body's lists.
int open_face(int32_t face)
{
    // The index finds the face's loop count and, plus one, its slots in the body record. A face
    // that is not in the body's list is reported as a store error.
    int k = search_list(st.faces.data(), (int)st.faces.size(), face);
    WFI_ENTITY *rec = nullptr;
    void *q = nullptr;
    if (k < 0 || wfi200(WFI_TYPE_FACETED_FACE, &rec) != 0)
        return report(STORE_ERROR, "Wf error: Create ET_SOLID_FACETTED_FACE", face);
    if (wfi_create_record_of_type(rec, WFI_DESC(40), &q) != 0)
        return report(STORE_ERROR, "Wf error: RC_COUNT", face);
    *static_cast<int32_t *>(q) = st.loops[k];
    if (wfi_create_record_of_type(rec, WFI_DESC(151), &q) != 0)
        return report(STORE_ERROR, "Wf error: Create RC_SOLID_FACETTED_BODY_PTR", face);
    static_cast<WFI_ENTITY_REF *>(q)->entity = st.body;
    if (wfi241(rec, 2) != 0 || wfi115(st.part, rec) != 0)
        return report(STORE_ERROR, "Wf error: ADD_ENTITY_TO_PART", face);
    // Fills the null slot that make_body_record set aside, so the body's face order is that of the
    // topology and not the order in which the facetter opens faces.
    WFI_ENTITY_REF *ref = nullptr;
    if (wfi_element<152>(st.body, k + 1, &ref) != 0)
        return report(STORE_ERROR, "Wf error: Get SOLID_FACETTED_FACE_PTR", face);
    ref->entity = rec;
    int32_t *count = nullptr;
    if (face_count_slot(st.body, &count) != 0)
        return report(STORE_ERROR, "Wf error: Get RC_COUNT", face);
    ++*count;
    // Shells are numbered from 1 and the first one containing the face wins; a face found in no
    // shell keeps the 0 from make_body_record.
    int16_t *shell = nullptr;
    if (wfi_element<21>(st.body, k + 1, &shell) != 0)
        return report(STORE_ERROR, "Wf error: Get RC_INDEX", face);
    for (size_t s = 0; s < st.shells.size(); s++)
        if (search_list(st.shells[s].data(), (int)st.shells[s].size(), face) >= 0) {
            *shell = (int16_t)(s + 1);
            break;
        }
    // Becomes the current face only when its record is complete and linked; write_facet hangs the
    // following facets on it.
    st.face = rec;
    return 0;
}

// The 2552 record of a facet of n vertices.
int write_facet(const GO_segment_t *seg, int n)
{
    WFI_ENTITY *rec = nullptr;
    void *q = nullptr;
    // ok carries the state through the whole function: after the first failed store call the
    // remaining steps are skipped, and one report at the end covers them all.
    int ok = wfi200(WFI_TYPE_FACET_SET, &rec) == 0;
    ok = ok && wfi_create_record_of_type(rec, WFI_DESC(152), &q) == 0;
    if (ok) static_cast<WFI_ENTITY_REF *>(q)->entity = st.face;
    // One flag per vertex, 1 where the tag is 0: tags 12, 0, 7 give 0, 1, 0. A single tag writes
    // no flags.
    for (int i = 0; ok && seg->n_tags > 1 && i < n && i < seg->n_tags; i++)
        if ((ok = wfi_create_record_of_type(rec, WFI_DESC(38), &q) == 0))
            *static_cast<int16_t *>(q) = seg->tags[i] == 0 ? 1 : 0;
    if (ok && seg->facet_kind == GO_FACET_WITH_NORMALS && seg->n_points >= 2 * n &&
        (ok = wfi_create_record_of_type(rec, WFI_DESC(19), &q) == 0)) {
        // The n vertices come first in points and the normals after them, so for n = 4 the first
        // normal is at points[12]. Only that one is stored, for the whole facet.
        const double *normal = seg->points + 3 * n;
        *static_cast<WFI_POLE *>(q) = WFI_POLE{normal[0], normal[1], normal[2], 0.0};
    }
    // ints[2] says how many values follow from ints[3] on; the loop also stops at n_ints, so a
    // count larger than the array reads nothing beyond it.
    const int values = seg->n_ints >= 3 ? seg->ints[2] : 0;
    for (int i = 0; ok && i < values && 3 + i < seg->n_ints; i++)
        if ((ok = wfi_create_record_of_type(rec, WFI_DESC(40), &q) == 0))
            *static_cast<int32_t *>(q) = seg->ints[3 + i];
    // Vertices are scaled to part units; the normal above is a direction and is left unscaled.
    const double f = pxsfac_()[1];
    for (int i = 0; ok && i < n; i++)
        if ((ok = wfi_create_record_of_type(rec, WFI_DESC(1), &q) == 0)) {
            const double *p = seg->points + 3 * i;
            *static_cast<WFI_XYZ *>(q) = WFI_XYZ{p[0] * f, p[1] * f, p[2] * f};
        }
    // The face gets its reference to the facet only after the facet's own elements were written.
    ok = ok && wfi_create_record_of_type(st.face, WFI_DESC(153), &q) == 0;
    if (ok) static_cast<WFI_ENTITY_REF *>(q)->entity = rec;
    ok = ok && wfi241(rec, 2) == 0 && wfi115(st.part, rec) == 0;
    if (!ok) {
        int tag = seg->n_tags > 0 ? seg->tags[0] : 0;
        report(STORE_ERROR, "Working Form Error", tag);
        return STORE_ERROR;
    }
    st.facets++;
    // Counts corners per facet, not distinct points: a quadrilateral and a triangle sharing an
    // edge add 7.
    st.vertices += n;
    return 0;
}

// The body's faces with their loop counts and its shells with their faces: false when the
// kernel cannot give them.
bool read_topology(int32_t body)
{
    // The lists outlive a build, so the previous body's entries must go before new ones are
    // appended.
    st.faces.clear();
    st.loops.clear();
    st.shells.clear();
    // Copies the entities of one class into out. The kernel list is deleted once it was obtained,
    // whether or not the copy worked.
    auto items = [](int32_t entity, int cls, std::vector<int32_t> *out) {
        int n = 0, ifail = 0, one = 1;
        int32_t list = 0;
        idcoen_(&entity, &cls, &n, &list, &ifail);
        if (ifail) return failure_occurred(ifail), false;
        out->assign(n, 0);
        if (n > 0) gttgli_(&list, &one, &n, out->data(), &ifail);
        // The deletion has its own code so that it cannot overwrite the result of the copy, which
        // decides the return value.
        int dropped = 0;
        delist_(&list, &dropped);
        return ifail == 0;
    };
    if (!items(body, CLASS_FACE, &st.faces)) return false;
    for (int32_t f : st.faces) {
        std::vector<int32_t> loops;
        if (!items(f, CLASS_LOOP, &loops)) return false;
        // Pushed in face order, which keeps loops[k] belonging to faces[k].
        st.loops.push_back((int)loops.size());
    }
    std::vector<int32_t> shells;
    if (!items(body, CLASS_SHELL, &shells)) return false;
    for (int32_t s : shells) {
        // A shell gets its entry before its faces are read, so the entry's position plus one is
        // the shell number that open_face writes.
        st.shells.emplace_back();
        if (!items(s, CLASS_FACE, &st.shells.back())) return false;
    }
    return true;
}

// The 2550 record of the body with its counts and one face slot per face; 0 or a store status.
int make_body_record(WFI_ENTITY *record700, int part)
{
    WFI_ENTITY *rec = nullptr;
    void *q = nullptr;
    int rc = wfi200(WFI_TYPE_FACETED_BODY, &rec);
    // Shells, vertices and faces in that order. The vertex total is filled in when the body
    // segment closes, the face count as faces are opened.
    const int32_t counts[3] = {(int32_t)st.shells.size(), 0, 0};
    for (int i = 0; rc == 0 && i < 3; i++)
        if ((rc = wfi_create_record_of_type(rec, WFI_DESC(40), &q)) == 0)
            *static_cast<int32_t *>(q) = counts[i];
    if (rc == 0 && (rc = wfi_create_record_of_type(rec, WFI_DESC(159), &q)) == 0)
        static_cast<WFI_ENTITY_REF *>(q)->entity = record700;
    // All shell and face slots are made in advance, because open_face reaches them by index and
    // faces need not arrive in list order.
    for (size_t i = 0; rc == 0 && i < st.faces.size(); i++)
        if ((rc = wfi_create_record_of_type(rec, WFI_DESC(21), &q)) == 0)
            *static_cast<int16_t *>(q) = 0;
    for (size_t i = 0; rc == 0 && i < st.faces.size(); i++)
        if ((rc = wfi_create_record_of_type(rec, WFI_DESC(152), &q)) == 0)
            static_cast<WFI_ENTITY_REF *>(q)->entity = nullptr;
    if (rc == 0) rc = wfi115(part, rec);
    st.body = rec;
    return rc;
}

// The values in a new kernel real list (0 when it cannot be made), noted in made.
int32_t real_list(std::vector<int32_t> *made, std::initializer_list<double> values)
{
    // Only a list that was both created and filled is noted in made; pre_rrfcet counts the notes
    // to see whether its three tolerance lists exist.
    int32_t list = 0;
    int kind = 10002, ifail = 0, zero = 0, n = (int)values.size();
    crlist_(&kind, &list, &ifail);
    if (ifail == 0) ptrlli_(&list, &zero, &n, values.begin(), &ifail);
    if (ifail) return 0;
    made->push_back(list);
    return list;
}

} // namespace

extern "C" {

int search_list(const int32_t *values, int count, int32_t value)
{
    for (int i = 0; i < count; i++)
        if (values[i] == value) return i;
    return -1;
}

int points_on_line(const double p0[3], const double p1[3], const double p2[3])
{
    // Compares the directions of the two edges by their cosine, accepting plus or minus 1 within
    // 1e-5, about 0.26 degrees. For (0,0,0), (1,0,0), (2,y,0), y = 0.001 counts as straight and y
    // = 0.01 does not. An edge that folds back on itself counts as well.
    double a[3], b[3], la = 0, lb = 0, dot = 0;
    for (int k = 0; k < 3; k++) {
        a[k] = p1[k] - p0[k];
        b[k] = p2[k] - p1[k];
        la += a[k] * a[k];
        lb += b[k] * b[k];
        dot += a[k] * b[k];
    }
    // Coinciding neighbours leave no direction to compare and count as on a line; this also keeps
    // the division below from meeting zero.
    if (la == 0 || lb == 0) return 1;
    return fabs(fabs(dot / sqrt(la * lb)) - 1.0) <= 1e-5;
}

// Despite its name it returns 1 for a facet that is not acceptable. The search stops at the first
// straight corner, and out may be null.
int test_legal_facet(int n, const double *vertices, int out[3])
{
    for (int i = 0; i < n; i++) {
        // The indices wrap around, so in a facet of four, corner 0 is tested with 3 before it and
        // 1 after it.
        const int prev = (i + n - 1) % n, next = (i + 1) % n;
        if (points_on_line(vertices + 3 * prev, vertices + 3 * i, vertices + 3 * next)) {
            if (out) out[0] = i, out[1] = next, out[2] = prev;
            return 1;
        }
    }
    return 0;
}

int XLF_GO_Open_Segment(const GO_segment_t *seg, int)
{
    // Segments drawn outside build_facets' facetter call are accepted and ignored.
    if (!st.running || !seg) return 0;
    if (!st.started) {
        st.started = true;
        st.face_number = -1;
        st.facets = st.vertices = 0;
    }
    if (seg->kind == GO_SEGMENT_BODY) {
        st.vertices = 0;
    } else if (seg->kind != GO_SEGMENT_FACE) {
        report(0, "Not a body or a face!", seg->n_tags > 0 ? seg->tags[0] : 0);
        return REFUSED;
    }
    st.face_number++;
    if (seg->kind == GO_SEGMENT_FACE && seg->n_tags > 0) {
        // Only a face segment creates a record; a store error goes back to the facetter as the
        // callback's result.
        int rc = open_face(seg->tags[0]);
        if (rc) return rc;
    }
    return 0;
}

int XLF_GO_Output_Segment(const GO_segment_t *seg, int count)
{
    if (!st.running || !seg) return 0;
    if (seg->kind == GO_SEGMENT_NOTE) {
        xlfui_processMessage(MSG_FACETTER_NOTE, 0, seg->n_ints > 1 ? seg->ints[1] : 0);
        return 0;
    }
    if (seg->kind == GO_SEGMENT_REFUSED) {
        // Earlier refusals stay silent because build_facets will loosen the options and try again;
        // only the last run reports them.
        if (st.retries == MAX_RETRIES) report(0, "Mangled facet, planarity tolerance", 0);
        return REFUSED;
    }
    // Other segment kinds are skipped, as are facets that arrive before a face of this run was
    // opened.
    if (seg->kind != GO_SEGMENT_FACET || !st.face) return 0;
    // Points hold vertices and normals together for the second kind, so 8 points mean a facet of
    // 4. For other kinds the callback's count is used.
    int n = count;
    if (seg->facet_kind == GO_FACET_VERTICES)
        n = seg->n_points;
    else if (seg->facet_kind == GO_FACET_WITH_NORMALS)
        n = seg->n_points / 2;
    int where[3];
    // Triangles are not tested, since a retry could not ask for fewer sides than they have. The
    // mark makes the retry lower the side limit instead of widening the distances.
    if (work.sides >= 0 && n > 3 && test_legal_facet(n, seg->points, where)) {
        st.illegal = true;
        return REFUSED;
    }
    return write_facet(seg, n);
}

int XLF_GO_Close_Segment(const GO_segment_t *seg, int)
{
    if (!st.running || !seg) return 0;
    // The total goes into the body's second count when the body closes, after its facets have been
    // added up. Closing a face only restarts the facet count.
    if (seg->kind == GO_SEGMENT_BODY) {
        st.face_number = -1;
        int32_t *total = nullptr;
        if (wfi_element<40>(st.body, 2, &total) != 0)
            return report(STORE_ERROR, "Wf error: Get RC_COUNT", 0);
        *total = st.vertices;
    } else if (seg->kind != GO_SEGMENT_FACE) {
        report(0, "invalid solid", 0);
        return REFUSED;
    }
    st.facets = 0;
    return 0;
}

int pre_rrfcet(int *count, int codes[FACET_OPTIONS_MAX], int32_t values[FACET_OPTIONS_MAX])
{
    std::vector<int32_t> lists;
    int n = 0;
    auto add = [&](int code, int32_t value) {
        codes[n] = code;
        values[n++] = value;
    };
    // Options without a list carry the value 0. Four fixed ones, three tolerances, convexity and
    // size make nine, exactly FACET_OPTIONS_MAX, so another option needs a larger array.
    add(FACET_OPT_HOLES, 0);
    add(FACET_OPT_TAGS, 0);
    add(FACET_OPT_VERTEX_MATCH, 0);
    add(FACET_OPT_NORMALS, 0);
    add(FACET_OPT_SURFACE_TOL, real_list(&lists, {work.surface_distance, work.surface_angle}));
    add(FACET_OPT_CURVE_TOL,
        real_list(&lists, {work.curve_distance, work.curve_chord, work.curve_angle}));
    add(FACET_OPT_PLANARITY_TOL,
        real_list(&lists, {work.planarity_distance, work.planarity_angle}));
    if (work.convexity == 1) add(FACET_OPT_CONVEX, 0);
    // The limit travels as an integer list of two values, the second 0; without a positive limit
    // the option is left out.
    if (work.sides > 0) {
        int32_t list = 0;
        int kind = 10001, ifail = 0, zero = 0, two = 2;
        crlist_(&kind, &list, &ifail);
        const int32_t size[2] = {work.sides, 0};
        if (ifail == 0) ptinli_(&list, &zero, &two, size, &ifail);
        add(FACET_OPT_SIZE, list);
    }
    *count = n;
    return lists.size() == 3 ? 0 : 1;
}

int build_facets(int32_t body, WFI_ENTITY *record700, int part)
{
    // Read afresh for each body, so tolerances loosened for one body do not carry over to the
    // next.
    work = Settings{
        get_solid_tol("surface_tol_max_distance"), get_solid_tol("surface_tol_max_angle"),
        get_solid_tol("curve_tol_max_distance"),   get_solid_tol("curve_tol_max_chord_length"),
        get_solid_tol("curve_tol_max_angle"),      get_solid_tol("planarity_tol_max_distance"),
        get_solid_tol("planarity_tol_max_angle"),  (int)get_solid_tol("facet_convexity"),
        (int)get_solid_tol("no_sides_per_facet")};
    tag_t object = body;
    int32_t kernel = es7010_(&object);
    if (!read_topology(kernel)) return -1;
    st.part = part;
    st.retries = 0;
    st.illegal = false;
    // Made once, after the topology it is sized from and before the first run; all retries write
    // into this same record.
    int rc = make_body_record(record700, part);
    if (rc) return rc;
    GO_init_for_render(GO_RENDER_FACETS, XLF_GO_Open_Segment, XLF_GO_Output_Segment,
                       XLF_GO_Close_Segment);
    for (;;) {
        int n = 0, codes[FACET_OPTIONS_MAX];
        int32_t values[FACET_OPTIONS_MAX];
        pre_rrfcet(&n, codes, values);
        int32_t *faces_written = nullptr;
        // open_face adds one per face, so the count must return to 0 before each run or a retry
        // would add to the failed run's faces.
        if (face_count_slot(st.body, &faces_written) == 0) *faces_written = 0;
        st.running = true;
        st.started = false;
        // Without this, facets of a new run could attach to the last face of the run before.
        st.face = nullptr;
        int result = 0, ifail = 0;
        rrfcet_(&n, codes, values, &kernel, &result, &ifail);
        st.running = false;
        // Only these four codes carry kernel lists. They are deleted after each run, failed or
        // not, because pre_rrfcet builds new ones every time.
        for (int i = 0; i < n; i++)
            if (codes[i] == FACET_OPT_SURFACE_TOL || codes[i] == FACET_OPT_CURVE_TOL ||
                codes[i] == FACET_OPT_PLANARITY_TOL || codes[i] == FACET_OPT_SIZE) {
                int dropped = 0;
                delist_(&values[i], &dropped);
            }
        if (ifail == 0) break;
        if (st.retries >= MAX_RETRIES) {
            xlfui_processMessage(MSG_FACET_FAILED, 0,
                                 "Facettization Error: Mangled facet or segment fault");
            return ifail;
        }
        if (st.illegal) {
            // Fewer sides each time, but never fewer than a triangle has.
            work.sides = 5 - st.retries < FEWEST_SIDES ? FEWEST_SIDES : 5 - st.retries;
            st.illegal = false;
        } else {
            // A distance of 0.01 becomes 0.1, then 1. Values of zero or below stay as they are,
            // and the angles and curve settings are not loosened.
            if (work.planarity_distance > 0) work.planarity_distance *= 10;
            if (work.surface_distance > 0) work.surface_distance *= 10;
        }
        st.retries++;
    }
    void *q = nullptr;
    // The 700 record is linked to the facetted body only after a run succeeded; when the retries
    // are used up, it gets no link.
    rc = wfi_create_record_of_type(record700, WFI_DESC(151), &q);
    if (rc == 0) static_cast<WFI_ENTITY_REF *>(q)->entity = st.body;
    return rc;
}

int build_facets_retries(void) { return st.retries; }

} // extern "C"
