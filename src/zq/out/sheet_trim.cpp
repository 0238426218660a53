// Trimming of one sheet face: copies of the surface and its loops trimmed by the kernel, with a
// schedule of tolerances and loop repairs after each failure state, up to 31 attempts; then the
// sheet repaired, its one-sided edges given a fixed precision, and made a CAD object.
#include <math.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "kv_fail.h"
#include "kv_geom_util.h"
#include "kvkernel/vk.h"
#include "loop_repair.h"
#include "loops.h"
#include "platsys/error.h"
#include "sheet_body.h"
#include "wfi.h"
#include "wfi_types.h"
#include "zqo_options.h"

namespace {

// The TRIM_ values are states that crtsfa_ reports through Trim::state, on which attempt picks a
// repair. NOT_TRIMMED and NO_OBJECT are results handed to the caller, and GAP_FAULT is compared
// with codes in the kernel's fault list, so the groups are not interchangeable.
enum {
    MAX_ATTEMPTS = 31,
    TRIM_OK = 16401,
    TRIM_OFF_SURFACE = 16402,
    TRIM_CHECK = 16403,
    TRIM_GAP = 16404,
    TRIM_CROSS = 16405,
    TRIM_NEST = 16406,
    USE_FALLBACK = 1043,
    NOT_TRIMMED = 999,
    NO_OBJECT = 914,
    TRAPPED_QUIET = 820999,
    GAP_FAULT = 13804
};

// The lowest tolerance the lowering phase of retry will use, and also the precision given to
// one-sided edges. The comparisons with 1.0001e-08 and 1.02e-08 elsewhere are placed just below
// and just above it, so changing it means changing them too.
const double kFloor = 1.01e-08;
// kLower times kRaise is 1 to within rounding, so a step down and a step up cancel. Two steps
// change the tolerance about tenfold: 1e-05 goes to 3.16e-06 and then to 9.98e-07.
const double kLower = 0.3158332488374115;
const double kRaise = 3.16622776;

// The tolerances of the latest trimmed face in the order tried. attempt appends, trim_sheet_face
// resets the count, and trim_sheet_tolerances hands out this very array, so a caller must read it
// before the next face is trimmed.
double g_tolerances[MAX_ATTEMPTS];
int g_n_tolerances = 0;

// The environment is read on the first call and the number kept; -1 marks it as not read yet. The
// bit of value 2 makes attempt dump its copied loops.
int dump_flag()
{
    static int flag = -1;
    if (flag < 0) {
        const char *v = getenv("LOOP_DUMP_FLAG");
        flag = v ? atoi(v) : 0;
    }
    return flag;
}

// The tag list of the face's loop lists (descriptor 99 element 1, empty ones skipped).
int32_t face_loop_lists(wf_topo_lists *lists, int face)
{
    int32_t out = 0;
    KI_crlist(VK_LIST_TAG, &out);
    const int32_t *loops = lists->children[face];
    // Element 0 holds the count and the entries follow from 1. An entry may be negative; its sign
    // is dropped here and the absolute value indexes the entity.
    for (int k = 1; out && loops && k <= loops[0]; k++) {
        if (loops[k] == -1) continue;
        const int32_t l =
            loop_list(lists->entities[loops[k] < 0 ? -loops[k] : loops[k]], LOOP_LIST_SPCURVES);
        if (l) KI_pttgli(out, 0, 1, &l);
    }
    return out;
}

// 1 when some loop of the face has its SP-curves.
bool has_loop_lists(wf_topo_lists *lists, int face)
{
    const int32_t all = face_loop_lists(lists, face);
    int n = 0;
    KI_colist(all, &n);
    KI_delist(all);
    return n > 0;
}

// Looks at the entries alone and builds no curves. {2, -1, -1} gives false and {2, -1, -7} gives
// true. With has_loop_lists it lets trim_sheet_face tell a face without loops from one whose loops
// could not be built.
bool has_loops(wf_topo_lists *lists, int face)
{
    const int32_t *loops = lists->children[face];
    for (int k = 1; loops && k <= loops[0]; k++)
        if (loops[k] != -1) return true;
    return false;
}

// The untrimmed sheet of a face without loops, over its recorded box when it has one.
int untrimmed(WFI_ENTITY *surface_entity, int32_t surface, int type, double scale, int32_t *sheet)
{
    int ifail = 0;
    WFI_UV_BOUNDS *box = nullptr;
    int n56 = 0;
    if (surface_entity) wfi305(surface_entity, WFI_DESC(56), &n56);
    // Without a surface entity n56 stays 0, and the short circuit then keeps wfi_element from
    // being called with a null entity.
    if (n56 == 0 || wfi_element<56>(surface_entity, 1, &box) != 0) box = nullptr;
    if (!box) {
        int none = 0;
        crbyge_(&surface, &none, nullptr, nullptr, sheet, &ifail);
        return ifail;
    }
    double b[4] = {box->u_start, box->u_end, box->v_start, box->v_end};
    double u[2], v[2];
    int kinds[4];
    ensupa_(&surface, u, v, kinds, &ifail);
    if (ifail) return ifail;
    // The recorded box is in the record's units, so the parameters that are lengths are scaled:
    // both for a plane, but v alone for a cylinder, cone or extrusion. With scale 1000 a cylinder
    // box of v 0 to 0.05 becomes 0 to 50 while its angle u is kept.
    if (type == WFI_TYPE_CAD_PLANE || type == WFI_TYPE_KV_PLANE)
        for (double &x : b) x *= scale;
    if (type == WFI_TYPE_KV_CYLINDER || type == WFI_TYPE_KV_CONE || type == WFI_TYPE_KV_EXTRUSION)
        b[2] *= scale, b[3] *= scale;
    if (type == WFI_TYPE_KV_EXTRUSION || type == WFI_TYPE_KV_REVOLUTION) {
        // A start below the surface's own u range becomes 0 and an end above it becomes 1. For a u
        // range of 0 to 1, a box of -0.2 to 1.3 is thus cut to 0 to 1.
        if (b[0] < u[0]) b[0] = 0;
        if (b[1] > u[1]) b[1] = 1;
    }
    int32_t lu = 0, lv = 0;
    int kind = VK_LIST_REAL, pos = 0, two = 2;
    // Each call runs if those before it succeeded, and the two lists are deleted afterwards on
    // success and failure alike, since the first may exist when the second could not be made.
    crlist_(&kind, &lu, &ifail);
    if (ifail == 0) ptrlli_(&lu, &pos, &two, b, &ifail);
    if (ifail == 0) crlist_(&kind, &lv, &ifail);
    if (ifail == 0) ptrlli_(&lv, &pos, &two, b + 2, &ifail);
    if (ifail == 0) {
        const int count = 2, codes[2] = {CLASSIC_RANGE_U, CLASSIC_RANGE_V};
        const int32_t ls[2] = {lu, lv};
        crbyge_(&surface, &count, codes, ls, sheet, &ifail);
    }
    for (int32_t l : {lu, lv})
        if (l) KI_delist(l);
    return ifail;
}

// The fault lists the kernel's trimming handed back: the lists go, the entities they name stay.
void delete_fault_lists(int32_t work)
{
    int32_t parts[3] = {0, 0, 0};
    // The three parts are the fault codes, the entities and the details. The details are
    // themselves a list of lists, so the inner lists must go before the outer one, through which
    // they are found. Entries of 0 mean a fault without details.
    if (KI_gttgli(work, 1, 3, parts) == 0 && parts[2]) {
        int n = 0;
        int32_t *details = nullptr;
        loopx::list_items(parts[2], &n, &details);
        for (int k = 0; k < n; k++)
            if (details[k]) KI_delist(details[k]);
        free(details);
    }
    for (int32_t l : parts)
        if (l) KI_delist(l);
    KI_delist(work);
}

// The state of the trimming attempts of one face.
struct Trim {
    wf_topo_lists *lists;
    int face;
    int32_t surface;
    const double *map;
    double box[4];
    int sense;
    // t is the tolerance of the coming attempt, f the fix-up tolerance that a too large t drops
    // back to, and c the ceiling of the raising phase. largest_tried is where raising starts once
    // lowering has reached the floor.
    double t, f, c, largest_tried;
    // phase is -1 while tolerances are lowered and 1 while they are raised. closed and reversed
    // are 0 when that repair may run, 1 when it has run, and negative while it must wait;
    // count_waits brings a waiting one back to 0. The others are plain done flags.
    int phase, retrimmed, closed, reversed, dropped, gap_seen;
    double previous_gap;
    // A nonzero code from close_loops or reverse_face_loops. It ends the attempts, and
    // trim_sheet_face returns it in place of status.
    int hard;
    int state, status;
    int32_t sheet;
};

// Raises the negative closed and reversed counters by one.
void count_waits(Trim &s)
{
    if (s.closed < 0) s.closed++;
    if (s.reversed < 0) s.reversed++;
}

// The next tolerance of a retry; false when it would rise above the ceiling.
bool retry(Trim &s)
{
    // Lowers first, then raises. With f 1e-05 and a first t of 5e-06 the lowering gives 1.58e-06,
    // 4.99e-07 and so on to 1.57e-08; the next value would be under kFloor, so t returns to 5e-06
    // and is raised to 1.58e-05.
    if (s.phase == -1) {
        s.t = s.t > s.f ? s.f : s.t * kLower;
        if (s.t < kFloor) {
            s.t = s.largest_tried;
            s.phase = 1;
        }
        count_waits(s);
    }
    // This is tested again rather than with an else, so the call that switches phase also raises t
    // and the largest tolerance is not simply repeated. The ceiling is compared before
    // multiplying: with c 0.000101, 5.01e-05 still goes up to 1.59e-04, and the call after that
    // gives false.
    if (s.phase == 1) {
        if (s.t > s.c) return false;
        s.t *= kRaise;
    }
    return true;
}

// Remakes the face's loops against the surface box, then takes the largest tolerance that
// retrim_loops reports as the next t, but at least kFloor. The flag makes the callers go on to the
// next kind of repair when trimming fails again.
void retrim(Trim &s, double tol)
{
    double smallest = 0, largest = 0;
    retrim_loops(s.lists, s.face, s.surface, s.box, tol, 2, &smallest, &largest);
    s.t = largest > kFloor ? largest : kFloor;
    s.retrimmed = 1;
}

// The trimmed sheet's faces checked: 0 when the check found nothing and succeeded.
bool checks_clean(int32_t sheet)
{
    static const int options[4] = {16604, 16603, 16605, 16606};
    int value = 1, n = 4, faults = 0, ifail = 0;
    int32_t codes = 0, ents = 0, details = 0;
    chcken_(&sheet, &value, &n, options, &faults, &codes, &ents, &details, &ifail);
    for (int32_t l : {codes, ents, details})
        if (l) KI_delist(l);
    // A check that could not be run counts as not passed, so attempt does not accept the sheet on
    // the strength of it.
    return ifail == 0 && faults == 0;
}

// One attempt; false when the attempts end.
bool attempt(Trim &s)
{
    // Trims copies, so the surface and the face's own loops outlive a failed attempt. The repairs
    // below act on the face's loops through s.lists, and the next attempt picks up their effect
    // when it gathers and copies the loops again.
    int32_t copy = 0, gathered = 0, loops = 0, work = 0;
    s.status = KI_copyen(s.surface, &copy);
    if (s.status != 0) return false;
    gathered = face_loop_lists(s.lists, s.face);
    int counter = 0;
    // The copied curves are made on the copied surface, not on the original, because the trimming
    // needs loops that lie on the very surface it is given.
    loops = copy_list_tree(gathered, copy, &s.status, &counter);
    KI_delist(gathered);
    if (s.status != 0) {
        if (loops) delete_list_tree(loops, &s.status);
        KI_delent(copy);
        return false;
    }
    if (dump_flag() & 2) dump_loop_curves("trim sheet copy loops", loops);
    if (s.t > s.largest_tried) s.largest_tried = s.t;
    // Recorded before the kernel call, so an attempt that ends in a trapped failure still shows in
    // the list.
    if (g_n_tolerances < MAX_ATTEMPTS) g_tolerances[g_n_tolerances++] = s.t;
    static const int options[3] = {16303, 16302, 16301};
    const double tol2 = 5e-09;
    const int three = 3;
    s.sheet = 0;
    s.state = 0;
    crtsfa_(&copy, &s.sense, &loops, &s.t, &tol2, &three, options, &s.sheet, &work, &s.state,
            &s.status);
    // Success without a sheet is handled as a crossing, which sends it through the loop repairs
    // below.
    if (s.status == 0 && s.state == TRIM_OK && !s.sheet) s.state = TRIM_CROSS;
    bool clean = false;
    if (s.status == 0 && s.sheet && s.state != TRIM_OK) clean = checks_clean(s.sheet);
    bool go_on = true, again = false;
    // This failure is not final: the status is cleared and the next attempt runs at the fix-up
    // tolerance, without a step of the schedule.
    if (s.status == USE_FALLBACK) {
        s.t = s.f;
        s.status = 0;
    } else if (s.status == 0 && s.state != TRIM_OK) {
        switch (s.state) {
            // Here the loops are left as they are and just the tolerance changes.
            case TRIM_OFF_SURFACE: again = true; break;
            case TRIM_CHECK:
                if (clean) {
                    s.state = TRIM_OK;
                    break;
                }
                [[fallthrough]];
            case TRIM_CROSS:
            case TRIM_NEST:
                // The repairs escalate. If these states keep coming in the lowering phase, the
                // attempts run: retrim, close, drop the border loop and change tolerance, reverse,
                // change tolerance, close again. Setting the other counter to -1 after closing or
                // reversing puts one tolerance change between the two.
                if (!s.retrimmed) {
                    retrim(s, s.t);
                } else if (s.closed == 0) {
                    close_loops(s.lists, s.face, s.surface, s.box, s.t, &s.hard);
                    s.closed = 1;
                    s.reversed = -1;
                } else {
                    if (!s.dropped) {
                        drop_border_loop(s.lists, s.face, s.surface, s.map);
                        s.dropped = 1;
                    }
                    if (s.reversed != 0) {
                        again = true;
                    } else {
                        reverse_face_loops(s.lists, s.face, s.surface, s.t, &s.hard);
                        s.reversed = 1;
                        s.closed = -1;
                    }
                }
                break;
            case TRIM_GAP: {
                int32_t parts[3] = {0, 0, 0};
                int n = 0;
                if (work) KI_gttgli(work, 1, 3, parts);
                if (parts[0]) KI_colist(parts[0], &n);
                double g = -1;
                measure_loop_gap(s.lists, s.face, s.surface, parts[0], parts[1], parts[2], n, &g);
                bool repaired = false;
                // A measured gap sets the tolerance directly, to a bit under half of it: a gap of
                // 2e-06 gives 9e-07. If the gap has not shrunk since the last measurement,
                // repeating this would get nowhere, so the ordinary schedule takes over.
                if (g > 1e-08) {
                    if (!s.gap_seen || g < s.previous_gap)
                        s.t = 0.45 * g;
                    else
                        again = true;
                    s.previous_gap = g;
                    s.gap_seen = 1;
                } else if (s.dropped) {
                    if (s.t > 1.02e-08) {
                        s.t = kFloor;
                        s.closed = 0;
                    } else {
                        // In the lowering phase a tolerance of 0 makes retry fall below the floor
                        // at once, so it jumps to the largest tolerance tried and starts raising.
                        s.t = 0;
                        again = true;
                    }
                } else if (!s.retrimmed) {
                    retrim(s, g);
                    repaired = true;
                } else if (!s.closed) {
                    close_loops(s.lists, s.face, s.surface, s.box, s.t, &s.hard);
                    s.closed = 1;
                    repaired = true;
                } else {
                    drop_border_loop(s.lists, s.face, s.surface, s.map);
                    s.dropped = 1;
                }
                // retry counts the waits itself while lowering, so they are counted here just when
                // it will not be called. An attempt that repaired the loops does not count as a
                // wait.
                if (!repaired && !again) count_waits(s);
                break;
            }
            default: break;
        }
    }
    if (again && !retry(s)) go_on = false;
    const bool done = s.status == 0 && s.state == TRIM_OK;
    if (!done) {
        // When a sheet was made, deleting it is taken to dispose of the copied surface and loops
        // as well. Without one they are still separate and are deleted one by one.
        if (s.sheet) {
            KI_delent(s.sheet);
            s.sheet = 0;
        } else {
            // A separate status keeps the result of the clean-up from overwriting s.status, which
            // decides below whether to go on.
            int st = 0;
            delete_list_tree(loops, &st);
            KI_delent(copy);
        }
    }
    if (work) delete_fault_lists(work);
    if (s.hard || done || s.status != 0) return false;
    return go_on;
}

struct Outcome {
    int status;
    int trapped;
};

// The attempts inside a failure frame; a trapped failure gives its code in trapped.
Outcome run_attempts(Trim &s)
{
    Outcome out = {0, 0};
    jmp_buf frame;
    volatile int handle = 0;
    // A trapped failure jumps back here with a nonzero value and skips the rest of the loop.
    // Progress therefore lives in the caller's Trim, and attempt must not gain local objects with
    // destructors, since a longjmp past them is undefined behaviour.
    if (setjmp(frame) == 0) {
        handle = ERROR_set_handler(ERROR__default_handler, frame);
        for (int k = 0; k < MAX_ATTEMPTS && attempt(s); k++) {}
        ERROR_cancel_handler(handle);
        return out;
    }
    out.trapped = ERROR_ask_failure_code();
    // The caller tests trapped for nonzero, so a failure that carries no code is given a general
    // one.
    if (out.trapped == 0) out.trapped = VK_ERR_GENERAL;
    return out;
}

// Chooses the run option that repair_sheet receives for this kind of surface; other kinds get 0.
int simplify_flag(int type)
{
    if (type == WFI_TYPE_KV_BSURFACE) return GetBSurfaceMap();
    if (type == WFI_TYPE_KV_EXTRUSION) return GetSurOfExtLimitFlag();
    if (type == WFI_TYPE_KV_REVOLUTION) return GetSurOfRevLimitFlag();
    return 0;
}

// The class words of an entity.
void classify(int32_t e, int32_t *top, int32_t *cls, int32_t *type)
{
    // The enquiry's failure code is not passed on: the words start at 0, and callers compare them
    // with the classes they expect.
    int32_t words[3] = {0, 0, 0};
    int n = 3, count = 0, ifail = 0;
    kv_framed([&] {
        enenty_(&e, &n, &count, words, &ifail);
        return 0;
    });
    *top = words[0];
    *cls = words[1];
    *type = words[2];
}

} // namespace

extern "C" {

// Gives the count and points the caller at the module's own array, which must not be freed.
int trim_sheet_tolerances(const double **tolerances)
{
    *tolerances = g_tolerances;
    return g_n_tolerances;
}

// A face without loops becomes an untrimmed sheet; one with usable loops goes through
// run_attempts. Either sheet is then repaired, its one-sided edges are set, and it becomes a CAD
// object. Returns 0 with the tag set, or a kernel, trapped, NOT_TRIMMED or NO_OBJECT code with the
// tag 0.
int trim_sheet_face(wf_topo_lists *lists, int face, WFI_ENTITY *surface_entity, int32_t surface,
                    int *sheet_tag, double scale, const double map[12], int direction,
                    int32_t *first_list, int32_t *second_list, int surface_type, double largest_gap)
{
    dump_flag();
    *sheet_tag = 0;
    *first_list = *second_list = 0;
    g_n_tolerances = 0;
    int32_t sheet = 0;
    if (!has_loops(lists, face)) {
        if (int rc = untrimmed(surface_entity, surface, surface_type, scale, &sheet)) return rc;
    } else if (!has_loop_lists(lists, face)) {
        // Every loop failed to be built: there is nothing to trim by.
        return NOT_TRIMMED;
    } else {
        Trim s;
        // All zero is the right start: no repair done, no waits, no gap seen, no sheet. It is
        // allowed because Trim holds plain data.
        memset(&s, 0, sizeof s);
        s.lists = lists;
        s.face = face;
        s.surface = surface;
        s.map = map;
        ask_surface_box(surface, surface_entity, s.box, map);
        s.sense = direction >= 0 ? 1 : 0;
        s.t = largest_gap;
        s.f = GetTopologyFixupTol();
        // The ceiling is taken from f before the next statement may lower f to the floor. A fix-up
        // tolerance of 1e-05 gives 0.000101, and one of 0.0005 gives 0.0005.
        s.c = s.f < 0.000101 ? 0.000101 : s.f;
        if (largest_gap < 1.0001e-08) s.t = s.f = kFloor;
        s.phase = -1;
        Outcome o = run_attempts(s);
        if (o.trapped) {
            // This one code is acknowledged and cleared here and goes back as an ordinary result.
            // Other trapped failures are raised again for the handler outside.
            if (o.trapped == TRAPPED_QUIET) {
                ERROR_acknowledge_handled();
                clear_last_VK_failure();
                return o.trapped;
            }
            ERROR_reraise();
            return o.trapped;
        }
        if (s.hard) s.status = s.hard;
        if (s.status != 0) return s.status;
        if (s.state != TRIM_OK) return NOT_TRIMMED;
        sheet = s.sheet;
    }
    repair_sheet(sheet, simplify_flag(surface_type), largest_gap);
    set_laminar_edge_precision(sheet);
    tag_t tag = 0;
    if (QF_KV_create_obj_from_kv_tag(sheet, &tag) != 0) {
        if (tag) {
            QF_MODL_update();
            QF_OBJ_delete_object(tag);
        }
        *sheet_tag = 0;
        return NO_OBJECT;
    }
    *sheet_tag = (int)tag;
    return 0;
}

// Finds where the kernel reported a gap, takes the two loop curves nearest to that point and
// measures their distance in space. The gap is -1 when no fault gives a point, and 0 when the
// curves touch or could not be measured.
void measure_loop_gap(wf_topo_lists *lists, int face, int32_t surface, int32_t codes,
                      int32_t entities, int32_t details, int n_faults, double *gap)
{
    (void)entities;
    *gap = -1;
    double p[3];
    bool found = false;
    for (int k = 1; k <= n_faults && !found; k++) {
        int32_t code = 0, detail = 0;
        int one = 1, fail = 0, three = 3;
        gtinli_(&codes, &k, &one, &code, &fail);
        // The codes and details lists run in parallel, so the same k picks the detail of this
        // code. The first gap fault whose detail yields three reals supplies the point, and the
        // search ends.
        if (code != GAP_FAULT) continue;
        gttgli_(&details, &k, &one, &detail, &fail);
        if (detail) gtrlli_(&detail, &one, &three, p, &fail);
        found = detail && fail == 0;
    }
    if (!found) return;
    int32_t all = face_loop_lists(lists, face);
    int n_lists = 0;
    KI_colist(all, &n_lists);
    int32_t *ls =
        static_cast<int32_t *>(calloc((size_t)(n_lists > 0 ? n_lists : 1), sizeof(int32_t)));
    if (n_lists > 0) KI_gttgli(all, 1, n_lists, ls);
    KI_delist(all);
    int *counts = nullptr;
    int32_t *curves = nullptr;
    flatten_loop_lists(ls, n_lists, &counts, &curves);
    int total = 0;
    for (int k = 0; k < n_lists; k++) total += counts[k];
    double g = 0;
    const int rc = kv_framed([&] {
        int f1 = 0, i1 = 0, f2 = 0, i2 = 0;
        double d = 0, near[3], param[2];
        int r = VK_GEOM_range_array_vector(total, curves, p, &f1, &i1, &d, near, param);
        if (r != 0 || f1 != VK_RANGE_FOUND) return r;
        const int32_t first = curves[i1];
        // The nearest curve is taken out by moving the later ones down, so the second search over
        // total - 1 curves finds a different one.
        for (int k = i1; k + 1 < total; k++) curves[k] = curves[k + 1];
        r = VK_GEOM_range_array_vector(total - 1, curves, p, &f2, &i2, &d, near, param);
        if (r != 0 || f2 != VK_RANGE_FOUND) return r;
        const int32_t second = curves[i2];
        int32_t b1 = 0, b2 = 0, s1 = 0, s2 = 0, c1 = 0, c2 = 0;
        double iv[2];
        // An entry that is not a trimmed curve is used as its own basis.
        if (VK_TRCURVE_ask(first, &b1, iv) != 0) b1 = first;
        if (VK_TRCURVE_ask(second, &b2, iv) != 0) b2 = second;
        VK_SPCURVE_ask(b1, &s1, &c1);
        VK_SPCURVE_ask(b2, &s2, &c2);
        double q1[3], q2[3];
        // This distance is between the curves in the surface's parameter plane, so the closest
        // points are evaluated on the surface to get a length. On a cylinder of radius 10, points
        // 0.001 apart in angle are about 0.01 apart in space.
        r = VK_GEOM_range(c1, c2, &d, q1, q2);
        if (r == 0 && d > 0) {
            double a[3], b[3];
            VK_SURF_eval(surface, q1[0], q1[1], 0, 0, a);
            VK_SURF_eval(surface, q2[0], q2[1], 0, 0, b);
            g = sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                     (a[2] - b[2]) * (a[2] - b[2]));
        }
        return 0;
    });
    *gap = rc == 0 ? g : 0;
    free(ls);
    free(counts);
    free(curves);
}

void set_laminar_edge_precision(int32_t sheet)
{
    // Two levels of undo: this mark covers the whole sheet, and one mark per edge lets a single
    // edge that fails or reports problems go back without losing the others.
    const int32_t body_mark = kv_mark_create();
    int n = 0;
    VK_tag_t *edges = nullptr;
    kv_framed([&] { return VK_BODY_ask_edges(sheet, &n, &edges); });
    for (int k = 0; k < n; k++) {
        int nf = 0;
        VK_tag_t *fins = nullptr;
        kv_framed([&] { return VK_EDGE_ask_fins(edges[k], &nf, &fins); });
        if (fins) VK_MEMORY_free(fins);
        // A single fin means the edge bounds the sheet on one side. Edges shared by two faces keep
        // their precision.
        if (nf != 1) continue;
        const int32_t mark = kv_mark_create();
        int np = 0;
        VK_tag_t *problems = nullptr;
        const int rc =
            kv_framed([&] { return VK_EDGE_set_precision(edges[k], kFloor, &np, &problems); });
        if (problems) VK_MEMORY_free(problems);
        if ((rc != 0 || np > 0) && mark) kv_mark_goto(mark);
        if (mark) kv_mark_delete(mark);
    }
    if (edges) VK_MEMORY_free(edges);
    int value = 1, none = 0, faults = 0, ifail = 0;
    int32_t codes = 0, ents = 0, details = 0;
    chcken_(&sheet, &value, &none, nullptr, &faults, &codes, &ents, &details, &ifail);
    bool bad = false;
    for (int k = 1; ifail == 0 && k <= faults; k++) {
        int32_t code = 0;
        int one = 1, fail = 0;
        gtinli_(&codes, &k, &one, &code, &fail);
        // These two codes are tolerated. Any other fault in the checked sheet undoes the precision
        // of all the edges together.
        if (code != 13805 && code != 13827) bad = true;
    }
    for (int32_t l : {codes, ents, details})
        if (l) KI_delist(l);
    if (bad && body_mark) kv_mark_goto(body_mark);
    if (body_mark) kv_mark_delete(body_mark);
}

// Rational poles as the SP-curve enquiry gives them (u/w, v/w, w) turned into the weighted form
// the SP-curve maker takes (u, v, w): copied unweighted, an arc strays off its circle between
// its knots.
static void weight_poles(double *v, int dim, int n)
{
    // A third coordinate is the weight; poles of other sizes are left alone. The pole (2, 3, 0.5)
    // becomes (1, 1.5, 0.5).
    if (dim != 3) return;
    for (int i = 0; i < n; i++) {
        v[3 * i] *= v[3 * i + 2];
        v[3 * i + 1] *= v[3 * i + 2];
    }
}

// Recurses through lists and rebuilds each leaf, which must be a trimmed curve on an SP-curve, on
// the given surface. counter grows by one per curve made. After a failure inside a list the partly
// filled list is still returned with a nonzero status, so the caller has to delete it.
int32_t copy_list_tree(int32_t list, int32_t surface, int *status, int *counter)
{
    static const char text[] = "entry to list tree copy";
    int len = (int)sizeof text - 1;
    coment_(text, &len);
    int32_t top = 0, cls = 0, type = 0;
    classify(list, &top, &cls, &type);
    if (top == VK_CLASS_LISTS || cls == VK_CLASS_LIST || type == VK_LIST_TAG) {
        int32_t out = 0;
        if ((*status = KI_crlist(VK_LIST_TAG, &out)) != 0) return 0;
        int n = 0;
        int32_t *items = nullptr;
        loopx::list_items(list, &n, &items);
        for (int k = 0; k < n && *status == 0; k++) {
            const int32_t c = copy_list_tree(items[k], surface, status, counter);
            if (c) KI_pttgli(out, 0, 1, &c);
        }
        free(items);
        return out;
    }
    if (!(top == VK_CLASS_GEOMETRY && cls == VK_CLASS_CURVE && type == VK_TYPE_TRCURVE)) {
        *status = NO_OBJECT;
        return 0;
    }
    int32_t basis = 0;
    double a[3], b[3], t[2];
    if ((*status = KI_outrcu(list, &basis, a, b, t)) != 0) return 0;
    classify(basis, &top, &cls, &type);
    if (type != VK_TYPE_SPCURVE) {
        *status = NO_OBJECT;
        return 0;
    }
    int order = 0, n = 0, periodic = 0, dim = 0;
    int32_t vl = 0, kl = 0;
    ouspcu_(&basis, &vl, &dim, &order, &n, &kl, &periodic, status);
    int32_t made = 0;
    double *v = nullptr, *k = nullptr;
    int nv = 0, nk = 0;
    if (*status == 0) {
        KI_colist(vl, &nv);
        KI_colist(kl, &nk);
        v = static_cast<double *>(malloc(sizeof(double) * (size_t)(nv > 0 ? nv : 1)));
        k = static_cast<double *>(malloc(sizeof(double) * (size_t)(nk > 0 ? nk : 1)));
        int one = 1, fail = 0;
        if (nv > 0) gtrlli_(&vl, &one, &nv, v, &fail);
        if (nk > 0) gtrlli_(&kl, &one, &nk, k, &fail);
        // The pole count is limited to what the list really holds: 5 poles of 3 values need 15, so
        // a list of 12 is weighted as 4 poles.
        weight_poles(v, dim, n * dim <= nv ? n : nv / dim);
        *status = KI_crspcu(surface, dim, order, n, v, k, periodic, &made);
    }
    for (int32_t l : {vl, kl})
        if (l) KI_delist(l);
    int32_t copy = 0, out = 0;
    int m = 0;
    if (*status == 0) KI_colist(made, &m);
    // The maker returns a list of curves; the copy is valid when it holds exactly one, whose tag
    // is taken out before the list is deleted.
    if (*status == 0 && m != 1) *status = NO_OBJECT;
    if (*status == 0) KI_gttgli(made, 1, 1, &copy);
    if (made) KI_delist(made);
    if (*status == 0) {
        // An empty or reversed trim takes the curve's range from its knots.
        if (!(t[1] > t[0]) && nk > 0) {
            // For order 4 and 4 poles with knots 0 0 0 0 1 1 1 1 this gives k[3] = 0 and k[4] = 1.
            // A periodic curve starts at its first knot instead.
            t[0] = periodic ? k[0] : k[order - 1];
            t[1] = k[n < nk ? n : nk - 1];
        }
        *status = KI_crtrcu(copy, t[0], t[1], &out);
        if (*status == 0) (*counter)++;
    }
    free(v);
    free(k);
    return *status == 0 ? out : 0;
}

// Deletes from the leaves up, because the items can be found through their list alone. Just tag
// lists are opened, as other lists hold no entities. status ends as the result of the outermost
// deletion.
void delete_list_tree(int32_t list, int *status)
{
    int32_t top = 0, cls = 0, type = 0;
    classify(list, &top, &cls, &type);
    if (top == VK_CLASS_LISTS || cls == VK_CLASS_LIST) {
        int n = 0;
        int32_t *items = nullptr;
        if (type == VK_LIST_TAG) loopx::list_items(list, &n, &items);
        for (int k = 0; k < n; k++)
            if (items[k]) delete_list_tree(items[k], status);
        free(items);
        *status = KI_delist(list);
        return;
    }
    *status = KI_delent(list);
}

// Prints nothing itself: it passes the title to the session as a comment and then makes the
// enquiry calls on each curve, dropping the answers. With DUMP_LOOPS_ALL set, the lengths of the
// pole and knot lists are asked for too.
void dump_loop_curves(const char *title, int32_t list_of_lists)
{
    static int all = -1;
    if (all < 0) all = getenv("DUMP_LOOPS_ALL") != nullptr;
    VK_SESSION_comment(title);
    int n = 0;
    int32_t *loops = nullptr;
    loopx::list_items(list_of_lists, &n, &loops);
    for (int i = 0; i < n; i++) {
        int m = 0;
        int32_t *curves = nullptr;
        loopx::list_items(loops[i], &m, &curves);
        for (int j = 0; j < m; j++) {
            int32_t basis = 0, vl = 0, kl = 0;
            double a[3], b[3], t[2];
            int order = 0, nv = 0, periodic = 0, dim = 0, ifail = 0;
            KI_outrcu(curves[j], &basis, a, b, t);
            ouspcu_(&basis, &vl, &dim, &order, &nv, &kl, &periodic, &ifail);
            if (all && ifail == 0) {
                int count = 0;
                KI_colist(vl, &count);
                KI_colist(kl, &count);
            }
            for (int32_t l : {vl, kl})
                if (l) KI_delist(l);
        }
        free(curves);
    }
    free(loops);
}

} // extern "C"
