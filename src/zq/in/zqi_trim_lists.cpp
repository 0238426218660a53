// Trimmed-surface lists of the B-rep export: every face of a body is approximated with
// SP-curves for its fins, within tolerances that start from the face's shortest edge and the
// tolerance settings and are loosened in passes (linear, then geometric steps) until the
// approximation succeeds. The fin slots of the topology's entity list get the SP-curves and their
// intervals, which the SP-curve reader turns into records 2670.
#include "zqi_trim_lists.h"

#include <math.h>
#include <stdlib.h>

#include <vector>

#include "cadapi/classic.h"
#include "cadapi/faces.h"
#include "kv_fail.h"
#include "xlfui_message.h"
#include "zqi_bodies.h"
#include "zqi_solid_tols.h"

namespace {

// Takes a body's faces one at a time through tolerance set-up, repeated kernel approximation and
// the filling of list slots. cre_trm_lst calls trim_face for a face; trim_face prepares the
// tolerances and an Approx, and loosen runs the linear and geometric sweeps, which both go through
// approximate and leave their latest result in that shared Approx. The labels, children and
// entities lists are parallel: a position found in labels is the index into the other two. A face
// that cannot be approximated falls back to a copy of its own surface and does not count as a
// failure. An unpaired loop gives 1 while the other faces go on, but a kernel failure returned by
// trim_face ends the body.
enum {
    MSG_APPROX_FAILED = 37200,
    MSG_UNPAIRED = 37201,
    MSG_LOOSENING = 37204,
    MSG_NO_FIN = 37205,
    CLASS_EDGE = 5002,
    CLASS_LOOP = 5003,
    CLASS_FACE = 5004,
    NO_SURFACE = 96,
    LIST_REAL = 10002,
    LIST_TAG = 10003,
    PERIODIC_CURVE = 1
};

// Passes a nonzero code to failure_occurred and hands the same code back, so callers can report
// and return in one step.
int report(int ifail) { return ifail ? (failure_occurred(ifail), ifail) : 0; }

// Copies the list's tags into memory. If the length enquiry fails the result is empty, so callers
// cannot tell a failed list from one without entries.
std::vector<int32_t> tags_of(int32_t list)
{
    int n = 0, ifail = 0, one = 1;
    colist_(&list, &n, &ifail);
    std::vector<int32_t> out(ifail ? 0 : n);
    if (!out.empty()) gttgli_(&list, &one, &n, out.data(), &ifail);
    return out;
}

// Zero stands for "no list" and is skipped, which lets callers drop handles that were never
// filled. The deletion's own failure is ignored.
void drop(int32_t list)
{
    int ifail = 0;
    if (list) delist_(&list, &ifail);
}

// The cap of the first tolerance for a surface class (settings in part units, times 0.001).
double class_cap(int cls)
{
    const char *key = "kv_max_bsurface_tol";
    switch (cls) {
        case 4001: key = "kv_max_bplane_tol"; break;
        case 4002: key = "kv_max_cylinder_tol"; break;
        case 4003: key = "kv_max_cone_tol"; break;
        case 4004: key = "kv_max_sphere_tol"; break;
        case 4005: key = "kv_max_torus_tol"; break;
        case 4006: key = "kv_max_parsurf_tol"; break;
        case 4007: key = "kv_max_blend_tol"; break;
        default: break;
    }
    // Classes without a key of their own, 4010 among them, use the B-surface setting.
    return get_solid_tol(key) * 0.001;
}

// The approximation word: 3 for planes, analytic surfaces, spun surfaces and B-surfaces; 6 for
// the others, blends and degenerate tori.
int approximation_word(int cls, int32_t surface)
{
    if (cls == 4007) return 6;
    if (cls == 4005) {
        int type = 0, sense = 0, ifail = 0;
        double p[3], d[3], major = 0, minor = 0;
        outsur_(&surface, &type, p, d, &major, &minor, &sense, &ifail);
        // Degenerate means that the tube reaches the axis: major 2 with minor 3 gives 6, as does
        // major -1 with minor 3, while major 5 with minor 2 goes on to 3. A failed enquiry also
        // ends in 3.
        if (ifail == 0 && ((major < 0 && fabs(major) < minor) || (major > 0 && major <= minor)))
            return 6;
    }
    return (cls >= 4001 && cls <= 4006) || cls == 4010 ? 3 : 6;
}

// One run of the approximation with the tolerance pair put into the option lists.
struct Approx {
    int32_t face = 0;
    int word = 3;
    int32_t lists[2] = {0, 0}; // first and second tolerance
    int n_surfaces = 0;
    int32_t surface = 0, fins = 0, spcurves = 0;
    int status = 0;
};

// Makes one attempt and returns true only when the kernel call succeeds with at most one surface;
// a result split over several surfaces counts as a failure, so the sweep goes on.
bool approximate(Approx *a, double t1, double t2)
{
    int ifail = 0, one = 1;
    ptrlli_(&a->lists[0], &one, &one, &t1, &ifail);
    if (ifail == 0) ptrlli_(&a->lists[1], &one, &one, &t2, &ifail);
    // Codes and values match by index: the first tolerance list belongs to 13904 and the second to
    // 13903. The other options carry 0.
    const int codes[6] = {13904, 13905, 13912, 13903, 13902, 13901};
    const int32_t values[6] = {a->lists[0], 0, 0, a->lists[1], 0, 0};
    const int n = 6;
    // The previous attempt's lists go before the new call overwrites their handles. Zeroing them
    // keeps a later drop from deleting them again when the call is not reached.
    drop(a->fins);
    drop(a->spcurves);
    a->fins = a->spcurves = 0;
    if (ifail == 0)
        outsfa_(&a->face, &a->word, &n, codes, values, &a->n_surfaces, &a->surface, &a->fins,
                &a->spcurves, &ifail);
    a->status = ifail;
    return ifail == 0 && a->n_surfaces <= 1;
}

// The tolerances of a face and the loosening state of the passes.
struct Tols {
    double lower1, lower2, upper1, upper2;
    int steps;
    double divisor;
};

// Runs the passes of loosening until the approximation succeeds: true on success.
bool loosen(Approx *a, Tols t, int passes)
{
    for (int pass = 0; pass < passes; pass++) {
        if (pass > 0) {
            xlfui_processMessage(MSG_LOOSENING, 0,
                                 "loosening tolerance values for surface approximation");
            // Each further pass starts ten times looser, so the class cap set in trim_face bounds
            // the first pass only: a cap of 0.001 allows 0.01 in the second pass and 0.1 in the
            // third.
            t.upper1 *= 10;
            // init_trm_tols starts this at 1e-8 or less, so from the second pass on the floor
            // holds it at 1e-8.
            t.lower1 = fmax(t.lower1 * 0.1, 1e-8);
            t.steps *= 3;
            t.upper2 = t.upper1 / 2;
            t.lower2 = t.lower1 / 2;
            // Only values above 2.1 are halved, so the result stays above 1, as the geometric
            // sweep requires: 8 becomes 4, then 2, and then stays.
            if (t.divisor > 2.1) t.divisor /= 2;
            // From the third pass on, a face that began with word 3 is tried with word 6.
            if (a->word == 3 && pass > 1) a->word = 6;
        }
        int status = 0;
        loosen_trm_tols_linear(t.upper1, t.lower1, t.upper2, t.lower2, t.steps, a, &status);
        if (status == 0) return true;
        loosen_trm_tols_geometric(t.upper1, t.lower1, t.divisor, a, &status);
        if (status == 0) return true;
    }
    return false;
}

// Puts the SP-curves of each loop into its fins' slots; false when some loop stays unpaired.
bool fill_fins(const Approx &a, int32_t labels, int32_t children, int32_t entities)
{
    bool paired = true;
    std::vector<int32_t> fin_lists = tags_of(a.fins), curve_lists = tags_of(a.spcurves);
    // The two outer lists run in step: entry l of one holds a loop's fins and entry l of the other
    // its SP-curves.
    for (size_t l = 0; l < fin_lists.size() && l < curve_lists.size(); l++) {
        std::vector<int32_t> afins = tags_of(fin_lists[l]);
        int32_t curves = curve_lists[l], fins = fin_lists[l];
        if (afins.empty()) continue;
        int32_t loop = 0;
        int ifail = 0, pos = 0;
        // The kernel loop is found from the first fin of the entry; its position in labels then
        // gives the loop's own fin list in children.
        const int cls = CLASS_LOOP;
        idscen_(&afins[0], &cls, &loop, &ifail);
        if (ifail == 0) srchil_(&labels, &loop, &pos, &ifail);
        // A loop that cannot be identified or has no label is passed over without making the
        // result false.
        if (ifail || pos == 0) continue;
        int32_t loop_fins = 0;
        int one = 1;
        gttgli_(&children, &pos, &one, &loop_fins, &ifail);
        std::vector<int32_t> kfins = tags_of(loop_fins);
        int count = (int)tags_of(curves).size();
        // Differing counts can come from closed SP-curves that have no fin in the topology, so
        // those are filtered out before the counts are compared again.
        if (count != (int)kfins.size()) cre_trm_pair_lsts(&count, &curves, &fins);
        std::vector<int32_t> sp = tags_of(curves);
        // Curves are matched to fins purely by index below, so unequal counts would put curves on
        // the wrong fins. The loop's slots are left untouched and the other loops continue.
        if ((int)sp.size() != (int)kfins.size()) {
            xlfui_processMessage(MSG_UNPAIRED, 0, "Number of Fins and SP_curves does NOT match");
            paired = false;
            continue;
        }
        for (size_t k = 0; k < kfins.size(); k++) {
            int at = 0;
            srchil_(&labels, &kfins[k], &at, &ifail);
            if (ifail || at == 0) {
                xlfui_processMessage(
                    MSG_NO_FIN, 0, "Unable to establish correspondence between Fins and SP-Curves");
                continue;
            }
            // The fin's entry in entities is itself a list: item 1 receives the SP-curve, and item
            // 3 names a real list whose first two values receive the interval.
            int32_t slots = 0, interval = 0, basis = 0, three = 3;
            gtinli_(&entities, &at, &one, &slots, &ifail);
            if (ifail == 0) ptinli_(&slots, &one, &one, &sp[k], &ifail);
            if (ifail == 0) gttgli_(&slots, &three, &one, &interval, &ifail);
            double start[3], end[3], range[2] = {0, 0};
            if (ifail == 0) outrcu_(&sp[k], &basis, start, end, range, &ifail);
            int two = 2;
            if (ifail == 0) ptrlli_(&interval, &one, &two, range, &ifail);
            report(ifail);
        }
    }
    for (int32_t l : fin_lists) drop(l);
    for (int32_t l : curve_lists) drop(l);
    return paired;
}

// A copy of the surface in the entity list at the face's position, reversed as the face's entry
// was (a reversed face's entry is its surface negated).
void put_surface_copy(int32_t face, int32_t surface, int32_t labels, int32_t entities)
{
    int32_t copy = 0, was = 0;
    int ifail = 0, pos = 0, one = 1;
    copyen_(&surface, &copy, &ifail);
    if (ifail == 0) srchil_(&labels, &face, &pos, &ifail);
    if (ifail == 0 && pos > 0) gtinli_(&entities, &pos, &one, &was, &ifail);
    // The sign of the old entry carries the face's sense, so it must be read before the entry is
    // overwritten.
    if (was < 0) copy = -copy;
    if (ifail == 0 && pos > 0) ptinli_(&entities, &pos, &one, &copy, &ifail);
    report(ifail);
}

// The face keeps its own surface, copied.
void keep_own_surface(int32_t face, int32_t surface, int32_t labels, int32_t entities)
{
    int status = MSG_APPROX_FAILED, tag = face;
    process_error(&status, "failed to approx. face on surface. Tag: ", &tag);
    put_surface_copy(face, surface, labels, entities);
}

// One face: 0, 1 when a loop stays unpaired, or a kernel failure.
int trim_face(int32_t face, int32_t labels, int32_t children, int32_t entities)
{
    int32_t surface = 0;
    int sense = 0, ifail = 0;
    idsoff_(&face, &surface, &sense, &ifail);
    // A face without a surface has nothing to approximate and counts as done.
    if (ifail == NO_SURFACE) return 0;
    if (ifail) return report(ifail);
    int32_t w[3] = {0, 0, 0};
    int three = 3, n = 0;
    enenty_(&surface, &three, &n, w, &ifail);
    if (ifail) return report(ifail);
    double tenth = 0, hundredth = 0;
    if (int rc = calculate_trimming_tolerences(face, &tenth, &hundredth)) return rc;
    Tols t;
    // Multiplying the tenth by 10 gives back the shortest edge length, which init_trm_tols
    // expects.
    init_trm_tols(face, get_solid_tol("sp_distance_tol") * 0.001,
                  get_solid_tol("kv_surface_tol") * 0.001, &t.lower1, &t.lower2, &t.upper1,
                  &t.upper2, tenth * 10);
    const double cap = class_cap(w[2]);
    // On a face with long edges the edge length would allow a very loose fit. With a shortest edge
    // of 0.02 and a cap of 0.001, the upper pair becomes 0.001 and 0.0005.
    if (t.upper1 > cap) {
        t.upper1 = cap;
        t.upper2 = t.upper1 / 2;
    }
    t.steps = (int)get_solid_tol("trim_surf_max_iterations");
    t.divisor = get_solid_tol("trim_surf_itera_rate");
    Approx a;
    a.face = face;
    a.word = approximation_word(w[2], surface);
    const int real = LIST_REAL;
    crlist_(&real, &a.lists[0], &ifail);
    if (ifail == 0) crlist_(&real, &a.lists[1], &ifail);
    if (ifail) return report(ifail);
    int rc = 0;
    if (!loosen(&a, t, (int)get_solid_tol("trim_num_trys"))) {
        keep_own_surface(face, surface, labels, entities);
    } else {
        // Without a surface from the approximation the face's present entry stays; the SP-curves
        // are still filled in.
        if (a.surface) put_surface_copy(face, a.surface, labels, entities);
        if (!fill_fins(a, labels, children, entities)) rc = 1;
    }
    drop(a.fins);
    drop(a.spcurves);
    drop(a.lists[0]);
    drop(a.lists[1]);
    return rc;
}

} // namespace

extern "C" {

int calculate_trimming_tolerences(int32_t face, double *tenth, double *hundredth)
{
    *tenth = *hundredth = 0;
    int n = 0, ifail = 0;
    int32_t list = 0;
    const int cls = CLASS_EDGE;
    idcoen_(&face, &cls, &n, &list, &ifail);
    if (ifail) return report(ifail);
    // The negative start marks "no edge seen yet". A face without edges ends with 0, which leaves
    // the upper tolerances to the settings alone.
    double shortest = -1;
    for (int32_t edge : tags_of(list)) {
        double length = 0, accuracy = 0.9;
        const int property = CLASSIC_MASS_LENGTH;
        masspr_(&edge, &property, &accuracy, &length, &ifail);
        // Leaves the loop instead of returning, so that the edge list is still deleted.
        if (ifail) break;
        if (shortest < 0 || length < shortest) shortest = length;
    }
    drop(list);
    if (ifail) return report(ifail);
    if (shortest < 0) shortest = 0;
    *tenth = 0.1 * shortest;
    *hundredth = 0.01 * shortest;
    return 0;
}

// With s1 and s2 both 1e-5 and a shortest edge of 0.02, the lower pair is 1e-8 and 5e-9 and the
// upper pair 0.02 and 0.01. The settings decide the upper pair only when the edge is shorter than
// they are.
void init_trm_tols(int32_t face, double s1, double s2, double *lower1, double *lower2,
                   double *upper1, double *upper2, double shortest)
{
    (void)face;
    *lower1 = fmin(s1, 1e-8);
    *lower2 = fmin(s2, 5e-9);
    *upper1 = fmax(s1, shortest);
    *upper2 = fmax(s2, shortest / 2);
}

// Goes from the upper pair down to the lower one in equal steps, both ends included, so steps = 4
// makes up to five attempts. The approx pointer must be an Approx, since the cast is not checked.
void loosen_trm_tols_linear(double upper1, double lower1, double upper2, double lower2, int steps,
                            void *approx, int *status)
{
    Approx *a = static_cast<Approx *>(approx);
    *status = 1;
    // Guards the division below; a setting of 0 still tries both ends.
    const int n = steps > 0 ? steps : 1;
    for (int i = 0; i <= n; i++) {
        const double t1 = upper1 + i * (lower1 - upper1) / n;
        // The second tolerance is held to half the first: at t1 = 0.006 an interpolated 0.004
        // becomes 0.003.
        const double t2 = fmin(upper2 + i * (lower2 - upper2) / n, t1 / 2);
        if (approximate(a, t1, t2)) {
            *status = 0;
            return;
        }
    }
}

void loosen_trm_tols_geometric(double upper1, double lower1, double divisor, void *approx,
                               int *status)
{
    Approx *a = static_cast<Approx *>(approx);
    *status = 1;
    // The logarithms need positive tolerances, and a divisor of 1 would divide by zero. Written as
    // negations, the tests also turn away NaN; the status stays 1.
    if (!(divisor > 1) || !(upper1 > 0) || !(lower1 > 0)) return;
    // The added 1 carries the last step past lower1: from 1 down to 0.03 with divisor 2 the
    // quotient is about 5.06, so n is 6 and the last t1 is 1/64, about 0.016.
    const int n = (int)trunc((log10(upper1) - log10(lower1)) / log10(divisor) + 1);
    for (int i = 0; i <= n; i++) {
        const double t1 = upper1 / pow(divisor, i);
        if (approximate(a, t1, t1 / 2)) {
            *status = 0;
            return;
        }
    }
}

int cre_trm_pair_lsts(int *count, int32_t *spcurves, int32_t *fins)
{
    std::vector<int32_t> curves = tags_of(*spcurves), fin_tags = tags_of(*fins);
    std::vector<int32_t> kept_curves, kept_fins;
    // Stops at the shorter list, so curves beyond the last fin are not kept: 5 curves with 4 fins
    // keep at most 4 pairs. Order is preserved.
    for (size_t i = 0; i < curves.size() && i < fin_tags.size(); i++) {
        int32_t basis = 0;
        double start[3], end[3], range[2];
        int ifail = 0;
        outrcu_(&curves[i], &basis, start, end, range, &ifail);
        if (ifail) return report(ifail);
        if (h301_(start, end) <= 1e-8) {
            // A closed SP-curve stays only when its curve is periodic.
            int32_t poles = 0, knots = 0;
            int dim = 0, order = 0, n = 0, periodic = 0;
            // Only the periodic flag is wanted, but the call also returns pole and knot lists,
            // which are deleted at once, before the flag is tested.
            ouspcu_(&basis, &poles, &dim, &order, &n, &knots, &periodic, &ifail);
            drop(poles);
            drop(knots);
            if (ifail || periodic != PERIODIC_CURVE) continue;
        }
        kept_curves.push_back(curves[i]);
        kept_fins.push_back(fin_tags[i]);
    }
    if (kept_curves.size() == curves.size()) return 0;
    int32_t new_curves = 0, new_fins = 0;
    int ifail = 0, zero = 0, nc = (int)kept_curves.size();
    const int tag = LIST_TAG;
    crlist_(&tag, &new_curves, &ifail);
    if (ifail == 0) crlist_(&tag, &new_fins, &ifail);
    // When no pair is kept the new lists stay empty and the count becomes 0.
    if (ifail == 0 && nc > 0) ptinli_(&new_curves, &zero, &nc, kept_curves.data(), &ifail);
    if (ifail == 0 && nc > 0) ptinli_(&new_fins, &zero, &nc, kept_fins.data(), &ifail);
    if (ifail) return report(ifail);
    drop(*spcurves);
    drop(*fins);
    *spcurves = new_curves;
    *fins = new_fins;
    *count = nc;
    return 0;
}

int cre_trm_lst(int32_t body, int32_t types, int32_t labels, int32_t children, int32_t entities)
{
    (void)types;
    int n = 0, ifail = 0;
    int32_t list = 0;
    const int cls = CLASS_FACE;
    idcoen_(&body, &cls, &n, &list, &ifail);
    if (ifail) return report(ifail);
    int result = 0;
    for (int32_t face : tags_of(list)) {
        int rc = trim_face(face, labels, children, entities);
        // An unpaired loop is remembered while the remaining faces are still processed; a later
        // kernel failure replaces the 1.
        if (rc == 1)
            result = 1;
        else if (rc != 0) {
            result = rc;
            break;
        }
    }
    drop(list);
    return result;
}

} // extern "C"
