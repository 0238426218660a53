// Check-fault repair: a body that fails the kernel's body check is repaired in up to twelve
// passes. Each pass repairs the faults of the latest check, one strategy per check code, then
// runs the next stage of a fixed programme (a narrower check, mending, simplification, merging,
// reducing tolerant edges, the face-face check). Most repairs give an edge or vertex a local
// tolerance just large enough; every operation that may damage the body runs under a kernel
// mark and is undone when it fails or leaves geometry missing.
#include "rep_fix.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "cadapi/classic.h"
#include "kv_fail.h"
#include "kv_gaps_ahead.h"
#include "kv_geom_util.h"
#include "kv_journal.h"
#include "kvkernel/kvb.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "solid_repair.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

namespace {

// An entity that has no tolerance of its own reads as exactly this value, which is why later code
// compares with == and !=. tol_of returns it on failure too, so an entity whose tolerance cannot
// be read counts as not tolerant.
constexpr double DEFAULT_TOL = 5e-9;
constexpr double TOLERANT = 1e-8;
// Lower bound of the tolerance searches, just above TOLERANT, so a value found from here up also
// passes the test that say_tolerance and report_tolerances apply.
constexpr double FLOOR = 1.01e-8;
constexpr double FIRST_EDGE = 2.5e-7;
// No search goes above this: get_edge cuts its upper bound down to it, and raise_vertex limits its
// first try to it.
constexpr double CAP = 0.001;
constexpr int MENDED = 15501; // menden_'s result when the entities were mended

// The option is missing (status 2) or chooses the text.
bool unset_or(const char *keyword, const char *text)
{
    int st = 0;
    int same = xlfui_isChooseField_str(keyword, text, &st);
    return st == 2 || same;
}
// A missing option counts as "On" here, while chosen() asks only whether the text matches.
bool unset_or_on(const char *keyword) { return unset_or(keyword, "On"); }
// The option is set (status 0) to a text other than the one given.
bool set_to_other_than(const char *keyword, const char *text)
{
    int st = 0;
    int same = xlfui_isChooseField_str(keyword, text, &st);
    return st == 0 && !same;
}
bool chosen(const char *keyword, const char *text)
{
    return xlfui_isChooseField_str(keyword, text, nullptr);
}

int words_of(int32_t entity, int32_t w[3])
{
    // Zeroed before the call because repair_fault ignores the returned code and then compares w[1]
    // with classes and w[2] with types.
    w[0] = w[1] = w[2] = 0;
    int three = 3, n = 0, ifail = 0;
    kid_enenty_(&entity, &three, &n, w, &ifail);
    return ifail;
}

double tol_of(int32_t entity)
{
    double t = DEFAULT_TOL;
    int ifail = 0;
    kid_outlen_(&entity, &t, &ifail);
    if (ifail) failure_occurred(ifail);
    return ifail ? DEFAULT_TOL : t;
}

// setlen_: its failure code (1043 too large, 1063/1064 too small), cleared.
int set_tol(int32_t entity, double t)
{
    double needed = 0;
    int applied = 0, ifail = 0;
    kid_setlen_(&entity, &t, &needed, &applied, &ifail);
    if (ifail) clear_last_VK_failure();
    return ifail;
}

void reset_tol(int32_t entity)
{
    if (VKX_tolerance_reset(entity) != 0) clear_last_VK_failure();
}

// menden_: the mend's result code (MENDED when mended), or -failure.
int mend(const std::vector<int32_t> &entities)
{
    int result = 0;
    int rc = VKX_mend((int)entities.size(), entities.data(), &result);
    if (rc) {
        clear_last_VK_failure();
        return -rc;
    }
    return result;
}

std::vector<int32_t> tags_of(int32_t list)
{
    // A null list, a failed count and a failed read all give an empty vector, so callers simply
    // loop over nothing. The kernel list itself is not freed here; it stays with whoever holds the
    // tag.
    std::vector<int32_t> v;
    int n = 0;
    if (!list || VKX_list_count(list, &n) != 0) return v;
    v.resize((size_t)n);
    if (n && VKX_list_get_ints(list, 1, n, v.data()) != 0) v.clear();
    return v;
}

std::vector<int32_t> connected(int32_t entity, int cls)
{
    int n = 0, ifail = 0;
    int32_t list = 0;
    kid_idcoen_(&entity, &cls, &n, &list, &ifail);
    std::vector<int32_t> v = ifail ? std::vector<int32_t>() : tags_of(list);
    // The tags have been copied by now, so the kernel's list can go; callers of connected() own
    // nothing that needs freeing.
    if (list) delist_(&list, &ifail);
    return v;
}

// The three reals of a detail list that holds a position.
bool position_of(int32_t detail, double p[3])
{
    int kind = 0, n = 0;
    if (!detail || VKX_list_kind(detail, &kind) != 0 || kind != VK_LIST_REAL) return false;
    if (VKX_list_count(detail, &n) != 0 || n < 3) return false;
    return VKX_list_get_reals(detail, 1, 3, p) == 0;
}

bool vertex_xyz(int32_t vertex, double p[3])
{
    VK_tag_t pt = 0;
    return kv_framed([&] { return VK_VERTEX_ask_point(vertex, &pt); }) == 0 && pt &&
           kv_framed([&] { return VK_POINT_ask(pt, p); }) == 0;
}

// Distance of a point to a curve or surface; -1 when the kernel cannot tell.
double distance_to(int32_t geom, const double p[3])
{
    // Callers skip every result of zero or less, so the -1 of a failed query and a point lying
    // exactly on the geometry are both passed over without a change of tolerance.
    double d = -1, closest[3], param[2];
    if (!geom ||
        kv_framed([&] { return VK_GEOM_range_vector(geom, p, &d, closest, param); }) != 0) {
        clear_last_VK_failure();
        return -1;
    }
    return d;
}

struct Faults {
    int *count;
    int32_t *codes, *entities, *details;
};

void free_lists(int32_t &codes, int32_t &entities, int32_t &details)
{
    int ifail = 0;
    if (codes) delist_(&codes, &ifail);
    if (entities) delist_(&entities, &ifail);
    if (details) delist_(&details, &ifail);
    // Zeroing the tags lets this run again on the same variables, as the destructor of Check does
    // after run_check, without deleting a list twice.
    codes = entities = details = 0;
}

// A check of an entity into new lists (freed by the caller); -1 when the check itself failed.
struct Check {
    int n = 0;
    int32_t codes = 0, entities = 0, details = 0;
    // A Check owns its three lists. Code that lends it the caller's lists, or hands its lists on,
    // must zero the tags before the Check goes out of scope. Copying a Check would make two owners
    // of the same lists.
    ~Check() { free_lists(codes, entities, details); }
    // Positions in the kernel lists start at 1, so loops run from 1 to n. A failed read gives 0.
    int32_t code(int i) const
    {
        int32_t c = 0;
        int one = 1, ifail = 0;
        kid_gtinli_(&codes, &i, &one, &c, &ifail);
        return ifail ? 0 : c;
    }
    int32_t item(int32_t list, int i) const
    {
        int32_t c = 0;
        int one = 1, ifail = 0;
        kid_gttgli_(&list, &i, &one, &c, &ifail);
        return ifail ? 0 : c;
    }
    bool any(int32_t c) const
    {
        for (int i = 1; i <= n; i++)
            if (code(i) == c) return true;
        return false;
    }
};

int run_check(int32_t entity, int n, const int *selectors, Check &c)
{
    int value = 0, ifail = 0;
    // Results of an earlier check are dropped first, so one Check can serve several rounds. After
    // a failure n is 0 just as for a faultless entity; only the return value tells the two apart.
    free_lists(c.codes, c.entities, c.details);
    c.n = 0;
    kid_chcken_(&entity, &value, &n, selectors, &c.n, &c.codes, &c.entities, &c.details, &ifail);
    if (ifail) {
        failure_occurred(ifail);
        c.n = 0;
    }
    return ifail;
}

// Replaces the caller's fault lists by those of a new check of the body.
void body_check(int32_t body, int n, const int *selectors, Faults &f)
{
    Check c;
    // If the check itself fails, the caller's old count and lists stay, and the next pass works
    // from them.
    if (run_check(body, n, selectors, c) != 0) return;
    free_lists(*f.codes, *f.entities, *f.details);
    *f.count = c.n;
    *f.codes = c.codes;
    *f.entities = c.entities;
    *f.details = c.details;
    // The lists now belong to the caller; without this the destructor of c would delete them on
    // return.
    c.codes = c.entities = c.details = 0;
}

// Orphaned geometry (class 1001) alone.
void orphans_of_geometry()
{
    int g = 1001, ifail = 0;
    kid_dlorph_(&g, &ifail);
}

void orphans(bool geometry_too = false)
{
    int ifail = 0;
    if (geometry_too) {
        int g = 1001;
        kid_dlorph_(&g, &ifail);
    }
    int l = 6002;
    kid_dlorph_(&l, &ifail);
}

void set_iparams(int p12, int p10)
{
    // The stages use this pair as (1, 0) or (0, 1) and leave it set from one pass to the next.
    // Only fix_loops reads the values in force and puts them back.
    kvg_set_iparam(12, p12);
    kvg_set_iparam(10, p10);
}

struct Context {
    double topology_tol;
    int32_t body;
    const char *kind;
    const topo_geom_entry *map;
    int map_count;
    int source(int32_t tag) const
    {
        // The binary search relies on the map being sorted by topol, which zqof_fix_ferr does
        // before the first pass. A null map gives an empty range, and a tag without an entry or
        // with a source id of 0 stands for itself.
        const topo_geom_entry *lo = map, *hi = map + (map ? map_count : 0);
        const topo_geom_entry *it = std::lower_bound(
            lo, hi, tag, [](const topo_geom_entry &e, int32_t k) { return e.topol < k; });
        if (it != hi && it->topol == tag && it->source_id) return it->source_id;
        return tag;
    }
};

// The missing-geometry guard: back to the mark when the body lost geometry; the mark goes.
void guard(int32_t body, int32_t mark)
{
    static const int sel = VKX_CHECK_GEOMETRY_PRESENT;
    Check c;
    // Only a check that ran and found missing geometry undoes the work; a check that fails leaves
    // the body as repaired. The mark is deleted on either path, so the caller must not use it
    // afterwards.
    if (run_check(body, 1, &sel, c) == 0 && c.any(VKX_FAULT_NO_GEOMETRY)) kv_mark_goto(mark);
    kv_mark_delete(mark);
}

// Raises a vertex tolerance to cover a distance. strict (vertex off curve or surface) only
// raises when the vertex's tolerance is below the distance. The final value or 0.
double raise_vertex(int32_t vertex, double d, bool strict)
{
    // A caller that is not strict must pass a distance above the present tolerance, since the
    // formula below would otherwise lower it. Both such callers test this first.
    double tol = tol_of(vertex), value;
    const double floor = strict ? DEFAULT_TOL : FLOOR;
    if (strict) {
        d *= 1.01;
        if (!(tol < d)) return 0;
        value = d;
    } else {
        // The first raise covers the distance with one percent to spare; later raises go four
        // fifths of the way. With a tolerance of 1e-5 and a distance of 2e-5 the new value is
        // 1.8e-5.
        value = tol <= DEFAULT_TOL ? d * 1.01 : tol + 0.8 * (d - tol);
    }
    // A vertex 0.002 away is therefore tried at 0.001, which does not cover its whole distance.
    value = std::min(value, CAP);
    int rc = set_tol(vertex, value);
    if (rc == 0) return value;
    double low, high;
    if (rc == VK_ERR_TOL_TOO_LARGE) {
        // The refused value becomes the upper end, and the search looks between it and the present
        // tolerance, or FLOOR when the vertex has no larger one.
        high = value;
        low = tol > floor ? tol : FLOOR;
    } else if (rc == VK_ERR_NOT_ON || rc == VK_ERR_TOL_TOO_SMALL) {
        // The thousandfold upper end is only a wide guess; get_edge limits it to 0.001.
        high = value * 1000;
        low = value;
    } else {
        failure_occurred(rc);
        return 0;
    }
    double r = get_edge(&low, &high, vertex, 1);
    // In the strict case a value found by the search counts only when it is above the present
    // tolerance, so the search cannot leave the vertex with less than it had.
    if (strict ? r > tol : r > 0) {
        if (set_tol(vertex, r) == 0) return r;
    }
    return 0;
}

// Raises an edge tolerance to t; in the work list a refusal searches up to 0.001 and a value
// found by the search is said through *searched. The final value or 0.
double raise_edge(int32_t edge, double t, bool work_list = false, bool *searched = nullptr)
{
    if (searched) *searched = false;
    int rc = set_tol(edge, t);
    if (rc == 0) return t;
    double low, high;
    int mode;
    if (rc == VK_ERR_TOL_TOO_LARGE) {
        // Too large: the search goes down from t and mode 0 keeps the largest value the kernel
        // accepts.
        high = t;
        low = FLOOR;
        mode = 0;
    } else if (rc == VK_ERR_NOT_ON || rc == VK_ERR_TOL_TOO_SMALL) {
        // Too small: the search goes up from t and mode 1 keeps the smallest accepted value. For t
        // = 2.5e-7 the upper end is 2.5e-4, or 0.001 for the work list.
        high = work_list ? CAP : t * 1000;
        low = t;
        mode = 1;
    } else {
        failure_occurred(rc);
        return 0;
    }
    double r = get_edge(&low, &high, edge, mode);
    // get_edge undoes every trial, so the value it found still has to be set.
    if (r > 0 && set_tol(edge, r) == 0) {
        if (searched) *searched = true;
        return r;
    }
    return 0;
}

// An edge tolerance from its vertices: the largest of theirs, at least 2.5e-7.
void raise_edge_from_vertices(int32_t edge)
{
    double t = 0;
    for (int32_t v : connected(edge, VK_CLASS_VERTEX)) t = std::max(t, tol_of(v));
    // tol_of gives at least 5e-9, so t stays 0 only for an edge without vertices, and such an edge
    // is left alone. Vertices at 1e-8 and 4e-6 give the edge 4e-6; two vertices at 5e-9 give it
    // 2.5e-7.
    if (t > 0) raise_edge(edge, std::max(t, FIRST_EDGE));
}

void say_tolerance(const Context &cx, double value, const char *what, const char *onto,
                   const char *item, int item_id, int onto_id)
{
    // Nothing is said when the caller's topology tolerance is zero or negative, or when the value
    // lies within it.
    if (value > TOLERANT && value > cx.topology_tol && cx.topology_tol > 0)
        xlfui_processMessage(ZQ_MSG_TOLERANCE_GIVEN, 0, value, what, what, onto, cx.kind, item,
                             item_id, onto, onto_id);
}

// Vertex of the list nearest to p (start distance 99999999.0); 0 when none has a point.
int32_t nearest_vertex(const std::vector<int32_t> &vertices, const double p[3], double *dist)
{
    int32_t best = 0;
    *dist = 99999999.0;
    for (int32_t v : vertices) {
        double q[3];
        if (!vertex_xyz(v, q)) continue;
        double d = sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                        (q[2] - p[2]) * (q[2] - p[2]));
        // The strict comparison keeps the first of several vertices at the same distance.
        if (d < *dist) {
            *dist = d;
            best = v;
        }
    }
    return best;
}

// The edges at each of the vertices asked for, from one pass over the body's edges.
std::vector<std::vector<int32_t>> edges_at(int32_t body, const std::vector<int32_t> &vertices)
{
    std::vector<std::vector<int32_t>> out(vertices.size());
    if (vertices.empty()) return out;
    for (int32_t e : connected(body, VK_CLASS_EDGE))
        for (int32_t end : connected(e, VK_CLASS_VERTEX)) {
            // out[k] belongs to vertices[k]. An edge that joins two of the vertices asked for is
            // entered under both, so a caller that walks all the lists meets it twice.
            auto it = std::find(vertices.begin(), vertices.end(), end);
            if (it != vertices.end()) out[(size_t)(it - vertices.begin())].push_back(e);
        }
    return out;
}

void mend_edges_of_vertex(int32_t vertex, int32_t body)
{
    const std::vector<std::vector<int32_t>> at = edges_at(body, {vertex});
    for (int32_t e : at[0]) mend({e});
}

// Self-intersecting topology at a position.
void fix_self_intersection(const Context &cx, int32_t entity, int32_t detail)
{
    int32_t a = kv_mark_create();
    std::vector<int32_t> edges = connected(entity, VK_CLASS_EDGE);
    // With exactly two edges the position is not used: those that carry a tolerance above the
    // default are mended, each on its own.
    if (edges.size() == 2) {
        for (int32_t e : edges)
            if (tol_of(e) > DEFAULT_TOL) mend({e});
    } else {
        // Far from any likely position, so that the first round does not count as standing still.
        double previous[3] = {999999, 999999, 999999}, p[3];
        int32_t previous_vertex = 0;
        std::vector<int32_t> vertices = connected(entity, VK_CLASS_VERTEX);
        // Declared outside the loop because detail is later taken from its lists, which must still
        // stand when the next round reads the position.
        Check c;
        for (int round = 0; round < 64 && position_of(detail, p); round++) {
            double moved = sqrt((p[0] - previous[0]) * (p[0] - previous[0]) +
                                (p[1] - previous[1]) * (p[1] - previous[1]) +
                                (p[2] - previous[2]) * (p[2] - previous[2]));
            // Each round treats the vertex nearest to the fault and checks again. The loop gives
            // up when the fault has moved by no more than 1e-8, when the same vertex comes up
            // twice running, or when the first fault left is of another kind.
            if (moved <= 1e-8) break;
            memcpy(previous, p, sizeof previous);
            double d = 0;
            int32_t v = nearest_vertex(vertices, p, &d);
            if (!v || v == previous_vertex) break;
            previous_vertex = v;
            // A vertex whose tolerance already reaches the fault gains nothing from a raise, so
            // its edges are mended instead.
            if (d <= tol_of(v))
                mend_edges_of_vertex(v, cx.body);
            else
                raise_vertex(v, d, false);
            static const int sel = VKX_CHECK_SELF_INTERSECTION;
            if (run_check(entity, 1, &sel, c) != 0 || c.n == 0 ||
                c.code(1) != VKX_FAULT_SELF_INT_TOPOL)
                break;
            detail = c.item(c.details, 1);
        }
    }
    guard(cx.body, a);
}

// Degenerate or invalid edge geometry.
void fix_edge_geometry(const Context &cx, int32_t edge)
{
    int32_t a = kv_mark_create();
    // The edge is 0 when faulty_edge found none; then only the guard below runs.
    if (edge) {
        double tol = tol_of(edge);
        int nf = 0;
        VK_tag_t *fins = nullptr;
        bool has_fins =
            kv_framed([&] { return VK_EDGE_ask_fins(edge, &nf, &fins); }) == 0 && nf > 0;
        if (!has_fins) clear_last_VK_failure();
        VK_MEMORY_free(fins);
        bool faults_left = true;
        if (has_fins) {
            int32_t b = kv_mark_create();
            // The tolerance is doubled, from 5e-9 to 1e-8 for an edge without its own. The inner
            // mark undoes only this attempt when no value is accepted.
            if (raise_edge(edge, 2 * std::max(tol, DEFAULT_TOL)) == 0) kv_mark_goto(b);
            kv_mark_delete(b);
            static const int sel = VKX_CHECK_GEOMETRY_VALID;
            Check c;
            // A check that could not run counts as faults left, so the edge goes on to be mended.
            // An edge without fins skips the raise and the check and is mended at once.
            faults_left = run_check(edge, 1, &sel, c) != 0 || c.n > 0;
        }
        if (faults_left) mend({edge});
    }
    guard(cx.body, a);
}

// Face-face faults on a pair of faces.
void fix_face_pair(const Context &cx, int code, int32_t pair, int32_t detail)
{
    std::vector<int32_t> faces = tags_of(pair);
    if (faces.size() != 2) return;
    std::vector<int32_t> e1 = connected(faces[0], VK_CLASS_EDGE),
                         e2 = connected(faces[1], VK_CLASS_EDGE);
    bool shared = false;
    for (int32_t e : e1) {
        if (std::find(e2.begin(), e2.end(), e) == e2.end()) continue;
        shared = true;
        // Any result but MENDED, failures included, falls back to a tolerance taken from the
        // edge's vertices.
        if (mend({e}) != MENDED) raise_edge_from_vertices(e);
    }
    // Common vertices are looked at only when the faces share no edge.
    if (shared) return;
    std::vector<int32_t> v1 = connected(faces[0], VK_CLASS_VERTEX),
                         v2 = connected(faces[1], VK_CLASS_VERTEX), common;
    for (int32_t v : v1)
        if (std::find(v2.begin(), v2.end(), v) != v2.end()) common.push_back(v);
    // This code brings a position, so only the common vertex nearest to it is raised, and only
    // when its tolerance does not reach that far. The other code goes on to all edges at the
    // common vertices.
    if (code == VKX_FAULT_FACE_FACE) {
        double p[3], d = 0;
        if (!position_of(detail, p)) return;
        int32_t v = nearest_vertex(common, p, &d);
        if (v && tol_of(v) < d) raise_vertex(v, d, false);
        return;
    }
    for (const std::vector<int32_t> &edges : edges_at(cx.body, common))
        for (int32_t e : edges) {
            int32_t m = kv_mark_create();
            int r = mend({e});
            // The failed mend is undone before the edge is given a tolerance, so the raise below
            // starts from the edge as it was.
            if (r < 0) kv_mark_goto(m);
            kv_mark_delete(m);
            if (r != MENDED) raise_edge_from_vertices(e);
        }
}

// Vertices off their curve, in the first pass: vertex tolerances that cover the vertices' distances to the curve.
void fix_vertices_off_curve(const Context &cx, int32_t edge, int32_t detail)
{
    VK_tag_t curve = 0;
    if (kv_framed([&] { return VK_EDGE_ask_curve(edge, &curve); }) != 0 || !curve) {
        failure_occurred(get_VK_failure_code());
        clear_last_VK_failure();
        return;
    }
    // For this fault the detail is the list of vertices concerned, while the entity is the edge.
    for (int32_t v : tags_of(detail)) {
        double p[3];
        if (!vertex_xyz(v, p)) continue;
        double d = distance_to(curve, p);
        if (d <= 0) continue;
        double value = raise_vertex(v, d, true);
        if (value > 0)
            say_tolerance(cx, value, "a vertex", "curve", "vertex", cx.source(v), cx.source(edge));
    }
}

// An edge reversed: the edge's curve runs backwards; it is reversed under a mark. A failure is reported
// and undone, never passed over.
void fix_reversed_edge(int32_t edge)
{
    VK_tag_t curve = 0;
    int sense = 1;
    if (VKX_ask_geometry(edge, &curve, &sense) != 0 || !curve) {
        failure_occurred(get_VK_failure_code());
        clear_last_VK_failure();
        return;
    }
    // The curve is detached, reversed and attached again, and each step runs only if the one
    // before went through. A failure half-way would leave the edge without its curve, so the mark
    // restores it.
    int32_t m = kv_mark_create();
    int ifail = 0;
    kid_detgeo_(&edge, &ifail);
    if (!ifail) kid_negent_(&curve, &ifail);
    if (!ifail) {
        int one = 1;
        kid_attgeo_(&edge, &curve, &one, &ifail);
    }
    if (ifail) {
        failure_occurred(ifail);
        clear_last_VK_failure();
        kv_mark_goto(m);
    }
    kv_mark_delete(m);
}

// Vertices off their surface, from the third pass: vertex tolerances that cover the face's vertices off its surface.
void fix_vertices_off_surface(const Context &cx, int32_t face)
{
    int32_t surface = 0;
    int sense = 1, ifail = 0;
    kid_idsoff_(&face, &surface, &sense, &ifail);
    if (ifail || !surface) {
        failure_occurred(ifail);
        return;
    }
    // All vertices of the face are measured, not just those named by the fault. The strict raise
    // leaves alone each one whose tolerance already covers its distance.
    for (int32_t v : connected(face, VK_CLASS_VERTEX)) {
        double p[3];
        if (!vertex_xyz(v, p)) continue;
        double d = distance_to(surface, p);
        if (d <= 0) continue;
        double value = raise_vertex(v, d, true);
        if (value > 0)
            say_tolerance(cx, value, "a vertex", "surface", "vertex", cx.source(v),
                          cx.source(face));
    }
}

// Loops inconsistent with the face's surface.
void fix_loops(int32_t face)
{
    // Two attempts share this mark: first every edge without a tolerance gets 2.5e-7, then, if the
    // loops are still at fault, the surface is turned. Whatever does not end in a faultless check
    // is taken back to here.
    int32_t a = kv_mark_create();
    std::vector<int32_t> edges = connected(face, VK_CLASS_EDGE);
    {
        GapsAhead ahead(edges);
        for (int32_t e : edges) {
            if (tol_of(e) != DEFAULT_TOL) continue;
            int32_t m = kv_mark_create();
            if (raise_edge(e, FIRST_EDGE) == 0) kv_mark_goto(m);
            kv_mark_delete(m);
        }
    }
    static const int sel = VKX_CHECK_LOOPS;
    Check c;
    if (run_check(face, 1, &sel, c) == 0 && c.n > 0) {
        if (c.code(1) == VKX_FAULT_LOOPS) {
            // The tolerances of the first attempt are dropped, so the second one sees the edges as
            // they came.
            kv_mark_goto(a);
            int32_t surface = 0;
            int sense = 1, ifail = 0;
            kid_idsoff_(&face, &surface, &sense, &ifail);
            if (!ifail && surface) {
                // Saved because the reversal needs its own settings; they are put back before the
                // failure test, so both outcomes leave the kernel as it was found.
                int p12 = kvg_iparam(12), p10 = kvg_iparam(10);
                set_iparams(1, 0);
                kid_detgeo_(&face, &ifail);
                if (!ifail) kid_negent_(&surface, &ifail);
                if (!ifail) {
                    // Surface and sense are both turned, a sense of 1 becoming -1, so that the two
                    // changes cancel for the face.
                    int opposite = -sense;
                    kid_attgeo_(&face, &surface, &opposite, &ifail);
                }
                set_iparams(p12, p10);
                if (ifail) {
                    // A reversal that failed half-way may have left the face without its
                    // surface: the face goes back to what it was.
                    failure_occurred(ifail);
                    clear_last_VK_failure();
                    kv_mark_goto(a);
                    kv_mark_delete(a);
                    return;
                }
                GapsAhead ahead(edges, true); // on the turned surface
                for (int32_t e : edges) {
                    double t = tol_of(e);
                    if (t == DEFAULT_TOL) continue;
                    reset_tol(e);
                    set_tol(e, t);
                }
            }
        }
        // Also reached when the first fault was not a loop fault and nothing was turned; the
        // raised tolerances are then given up as well.
        if (run_check(face, 1, &sel, c) != 0 || c.n > 0) kv_mark_goto(a);
    }
    kv_mark_delete(a);
}

struct WorkItem {
    int32_t edge, face;
};

void add_work(std::vector<WorkItem> &work, int32_t edge, int32_t face)
{
    for (const WorkItem &w : work)
        if (w.edge == edge) return;
    work.push_back({edge, face});
}

void simplify_guarded(int32_t body, bool classic, bool after_share)
{
    int ifail = 0, shared = 0;
    (void)ifail;
    if (VKX_share_geometry(body, &shared) != 0) clear_last_VK_failure();
    // The mark comes after the sharing of geometry, so a failed simplification does not undo the
    // sharing.
    int32_t m = kv_mark_create();
    int n = 0;
    int rc = classic ? VKX_simplify_geometry(body, 9.5e-6, &n, nullptr) : 0;
    if (rc != 0) {
        clear_last_VK_failure();
        kv_mark_goto(m);
    } else {
        // This second simplification runs only when the classic one succeeded or was not asked
        // for. Its failure is cleared without going back to the mark, so the classic result
        // stands.
        KVB_BODY_simplify_geom_o_t o{3, 1, 1, 1, 1, 0, {1, 1, 1}, 9.5e-6, 0, 1e-6};
        int count = 0;
        KVB_simplify_result_t *results = nullptr;
        if (kv_framed([&] { return KVB_BODY_simplify_geom(body, &o, &count, &results); }) != 0)
            clear_last_VK_failure();
        VK_MEMORY_free(results);
        if (after_share && VKX_share_geometry(body, &shared) != 0) clear_last_VK_failure();
    }
    kv_mark_delete(m);
}

void merge_guarded(int32_t body)
{
    int32_t m = kv_mark_create();
    int merged = 0;
    int rc = VKX_merge_faces(body, &merged);
    if (rc != 0) {
        clear_last_VK_failure();
        // Code 48 is the one failure after which the body is not taken back to the mark.
        if (rc != 48) kv_mark_goto(m);
    }
    kv_mark_delete(m);
}

std::vector<int32_t> tolerant_edges(int32_t body)
{
    std::vector<int32_t> out;
    for (int32_t e : connected(body, VK_CLASS_EDGE))
        if (tol_of(e) > DEFAULT_TOL) out.push_back(e);
    return out;
}

// The reduce block of stage 4: tolerant edges mended together and reset; then simplification
// and merging unless simplification is asked for after the fix-up.
void reduce_tolerant_edges(int32_t body)
{
    std::vector<int32_t> edges = tolerant_edges(body);
    if (!edges.empty()) {
        xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                             "trying to reduce number of tolerant edges");
        int32_t m = kv_mark_create();
        // All tolerant edges go to the kernel in one call. The check below looks only for geometry
        // lost in the process and takes the whole mend back if there is any.
        mend(edges);
        orphans();
        Check c;
        if (run_check(body, 0, nullptr, c) == 0 && c.any(VKX_FAULT_NO_GEOMETRY)) kv_mark_goto(m);
        orphans();
        kv_mark_delete(m);
        // The edges are collected anew, because the mend or its undoing may have changed which
        // edges are tolerant.
        for (int32_t e : tolerant_edges(body)) reset_tol(e);
    }
    // Simplification and merging go on here when the option is missing or says "BeforeFixup"; with
    // "AfterFixup" they are left to the stage after pass 9.
    if (set_to_other_than("DO_IMPORT_BSPLINE_SIMPLIFICATION_BEFORE_OR_AFTER_FAULT_FIXUP",
                          "BeforeFixup"))
        return;
    simplify_guarded(body, true, true);
    if (unset_or_on("DO_IMPORT_MERGING_REDUNDANT_TOPOLOGY")) merge_guarded(body);
}

void check_stage(int32_t body, int n, const int *selectors, Faults &f, const char *fixing)
{
    // The check only fills the caller's lists; the repair its message announces happens at the
    // start of the next pass.
    orphans();
    body_check(body, n, selectors, f);
    if (*f.count > 0 && fixing) xlfui_processMessage(ZQ_MSG_INDENTED_TEXT, 0, fixing);
}

// The state of one call's passes.
struct Passes {
    Context cx{};
    Faults f{};
    // saved holds the fault count while the stage after pass 10 sets the caller's count to 0, and
    // face_face the number of faults its face-face check found.
    int pass = 0, saved = 0, face_face = 0;
    // g1_allowed limits splitting to once a call. reduce_next is set in the stage after pass 4 and
    // becomes reduce for pass 5 alone.
    bool g1_allowed = true, reduce_next = false, reduce = false;
    std::vector<WorkItem> work;
};

// The edge a geometry fault concerns: the entity itself, or the first edge of a trimmed curve.
int32_t faulty_edge(int32_t entity, const int32_t w[3])
{
    if (w[1] == VK_CLASS_EDGE) return entity;
    if (w[2] != VK_TYPE_TRCURVE) return 0;
    std::vector<int32_t> es = connected(entity, VK_CLASS_EDGE);
    return es.empty() ? 0 : es[0];
}

// The repair of one fault of the latest check, by its code.
void repair_fault(Passes &p, int32_t code, int32_t entity, int32_t detail)
{
    int32_t w[3];
    words_of(entity, w);
    // On an edge or trimmed curve this code is repaired like invalid geometry; on any other entity
    // it matches no case below and the fault is left.
    if (code == VKX_FAULT_SELF_INT_GEOM && (w[2] == VK_TYPE_TRCURVE || w[1] == VK_CLASS_EDGE))
        code = VKX_FAULT_INVALID_GEOM;
    switch (code) {
        case VKX_FAULT_INSIDE_OUT: {
            int ifail = 0;
            kid_negent_(&entity, &ifail);
            if (ifail) failure_occurred(ifail);
            break;
        }
        case VKX_FAULT_SELF_INT_TOPOL: fix_self_intersection(p.cx, entity, detail); break;
        case VKX_FAULT_DEGENERATE:
        case VKX_FAULT_INVALID_GEOM: fix_edge_geometry(p.cx, faulty_edge(entity, w)); break;
        case VKX_FAULT_FACE_FACE:
        case VKX_FAULT_FACE_FACE_CHECK: fix_face_pair(p.cx, code, entity, detail); break;
        case VKX_FAULT_VERTEX_OFF_CURVE:
            // The first pass covers the distances with vertex tolerances; what the next check
            // still reports is mended as an edge.
            if (p.pass == 1)
                fix_vertices_off_curve(p.cx, entity, detail);
            else
                mend({entity});
            break;
        case VKX_FAULT_EDGE_REVERSED: fix_reversed_edge(entity); break;
        case VKX_FAULT_VERTEX_OFF_SURF:
            if (p.pass >= 3) fix_vertices_off_surface(p.cx, entity);
            break;
        case VKX_FAULT_EDGE_OFF_SURF:
            if (p.pass >= 4)
                for (int32_t e : tags_of(detail)) add_work(p.work, e, entity);
            break;
        case VKX_FAULT_LOOPS: fix_loops(entity); break;
        case VKX_FAULT_NOT_G1:
            // The split works on the whole body, so the first such fault of pass 6 does it for all
            // and the rest are passed over.
            if (p.pass == 6 && p.g1_allowed) {
                xlfui_processMessage(
                    ZQ_MSG_INDENTED_TEXT, 0,
                    "trying to fix any remaining non-G1 continuous Bspline faults");
                int32_t m = kv_mark_create();
                int n = 0;
                if (VKX_split_at_g1(p.cx.body, &n) != 0) {
                    clear_last_VK_failure();
                    kv_mark_goto(m);
                }
                kv_mark_delete(m);
                p.g1_allowed = false;
            }
            break;
        case VKX_FAULT_DUPLICATE_IDS: {
            int n = 0;
            if (VKX_fix_ids(p.cx.body, &n) != 0) clear_last_VK_failure();
            break;
        }
        default: break;
    }
}

// Every fault of the latest check (the caller's lists) repaired in turn.
void repair_faults(Passes &p)
{
    Check current; // a view on the caller's lists for reading
    current.n = *p.f.count;
    current.codes = *p.f.codes;
    current.entities = *p.f.entities;
    current.details = *p.f.details;
    for (int i = 1; i <= current.n; i++)
        repair_fault(p, current.code(i), current.item(current.entities, i),
                     current.item(current.details, i));
    // The lists remain the caller's; the destructor must find nothing to delete.
    current.codes = current.entities = current.details = 0;
}

// The reduce sweep: every default-tolerance B-curve edge of each B-surface face.
void add_reduce_sweep(Passes &p)
{
    for (int32_t face : connected(p.cx.body, VK_CLASS_FACE)) {
        int32_t surface = 0;
        int sense = 1, ifail = 0;
        kid_idsoff_(&face, &surface, &sense, &ifail);
        int32_t sw[3];
        if (ifail || !surface || words_of(surface, sw) || sw[2] != VK_TYPE_BSURF) continue;
        for (int32_t e : connected(face, VK_CLASS_EDGE)) {
            VK_tag_t curve = 0;
            int32_t cw[3];
            if (kv_framed([&] { return VK_EDGE_ask_curve(e, &curve); }) != 0 || !curve) {
                clear_last_VK_failure();
                continue;
            }
            // Edges that already carry a tolerance are left out, as are curves other than
            // B-curves.
            if (words_of(curve, cw) == 0 && cw[2] == VK_TYPE_BCURVE && tol_of(e) == DEFAULT_TOL)
                add_work(p.work, e, face);
        }
    }
}

// The work list: each edge repaired against its face, else given a tolerance; in the reduce
// sweep a tolerance found by search is followed by mending.
void repair_work_list(Passes &p)
{
    std::vector<int32_t> edges;
    for (const WorkItem &item : p.work) edges.push_back(item.edge);
    GapsAhead ahead(edges);
    for (const WorkItem &item : p.work) {
        int edge_id = p.cx.source(item.edge), face_id = p.cx.source(item.face);
        int32_t m = kv_mark_create();
        bool failed = false;
        if (!p.reduce) {
            VK_EDGE_repair_o_t o{2, 1, CAP, 1};
            int n = 0;
            VK_tag_t *done = nullptr;
            if (kv_framed([&] { return VK_EDGE_repair(1, &item.edge, &o, &n, &done); }) != 0) {
                clear_last_VK_failure();
                failed = true;
                kv_mark_goto(m);
            }
            VK_MEMORY_free(done);
        }
        // An edge whose repair failed, or succeeded without giving it a tolerance, is tried at
        // 2.5e-7. In the reduce sweep there was no repair, so every edge comes here.
        if (failed || tol_of(item.edge) == DEFAULT_TOL || p.reduce) {
            bool searched = false;
            int rc = set_tol(item.edge, FIRST_EDGE);
            if (rc != 0) {
                // When 2.5e-7 is refused, anything the repair did is undone too, and the search
                // for a value up to 0.001 starts from the untouched edge.
                kv_mark_goto(m);
                raise_edge(item.edge, FIRST_EDGE, true, &searched);
            }
            // Only tolerances that had to be searched for are worked off again by mending, and
            // reset if the edge is still tolerant. An edge that took 2.5e-7 directly keeps it.
            if (p.reduce && searched) {
                mend({item.edge});
                if (tol_of(item.edge) > DEFAULT_TOL) reset_tol(item.edge);
            }
        }
        kv_mark_delete(m);
        if (!p.reduce)
            say_tolerance(p.cx, tol_of(item.edge), "an edge", "surface", "edge", edge_id, face_id);
    }
    p.work.clear();
}

// The stages that follow the repairs of each pass, by pass number.
void stage_after_pass_1(Passes &p)
{
    orphans();
    // The count is still that of the faults just treated, so a body that came without faults skips
    // this check. Vertices still off their curve are mended in pass 2.
    if (*p.f.count > 0) {
        static const int sel = VKX_CHECK_ON_CURVES;
        body_check(p.cx.body, 1, &sel, p.f);
    }
}

void stage_after_pass_2(Passes &p)
{
    // One check feeds two passes: vertex faults are repaired from pass 3 and edge faults from pass
    // 4, and each ignores its code before then.
    static const int sel = VKX_CHECK_ON_SURFACES;
    xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0, "checking for any vertex off surface faults");
    check_stage(p.cx.body, 1, &sel, p.f, "trying to fix any vertex off surface faults");
}

void stage_after_pass_3(Passes &p)
{
    static const int sel = VKX_CHECK_ON_SURFACES;
    xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0, "checking for any edge off surface faults");
    orphans();
    if (*p.f.count > 0)
        check_stage(p.cx.body, 1, &sel, p.f, "trying to fix any edge off surface faults");
    // These settings hold from pass 4 on, whether or not the check above ran.
    set_iparams(0, 1);
}

void stage_after_pass_4(Passes &p)
{
    static const int sel = VKX_CHECK_ON_SURFACES;
    if (*p.f.count > 0) {
        // Only the check runs with the other settings; they are switched back at once.
        set_iparams(1, 0);
        orphans();
        body_check(p.cx.body, 1, &sel, p.f);
        set_iparams(0, 1);
        // Borrows the caller's code and detail lists for reading, and gives them up below before
        // it is destroyed.
        Check view;
        view.n = *p.f.count;
        view.codes = *p.f.codes;
        view.details = *p.f.details;
        std::vector<int32_t> edges;
        for (int i = 1; i <= view.n; i++)
            if (view.code(i) == VKX_FAULT_EDGE_OFF_SURF)
                for (int32_t e : tags_of(view.item(view.details, i)))
                    if (std::find(edges.begin(), edges.end(), e) == edges.end()) edges.push_back(e);
        view.codes = view.details = 0;
        if (!edges.empty()) {
            xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                                 "trying to fix remaining edge off surface faults via menden");
            // One call takes all the edges together, each listed once even when several faults
            // name it.
            mend(edges);
        }
    }
    if (chosen("REDUCE_NUMBER_OF_TOLERANT_EDGES_ON_IMPORT", "On")) {
        reduce_tolerant_edges(p.cx.body);
        p.reduce_next = true;
    }
    // With the count set to 0, pass 5 has no listed faults to repair; it does the reduce sweep if
    // that was asked for, and nothing otherwise.
    orphans();
    *p.f.count = 0;
}

void stage_after_pass_5(Passes &p)
{
    orphans();
    if (set_to_other_than("CALL_VK_FACE_MAKE_VALID_FACES", "On")) {
        xlfui_processMessage(
            ZQ_MSG_CORRECTION_STAGE, 0,
            "skipped trying to fix any remaining non-G1 continuous Bspline faults");
        *p.f.count = 0;
    } else {
        static const int sel = VKX_CHECK_ON_SURFACES;
        xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                             "checking for any remaining non-G1 continuous Bspline faults");
        // This check also finds vertices and edges off their surface, and pass 6 repairs these
        // along with the continuity faults.
        body_check(p.cx.body, 1, &sel, p.f);
    }
}

void stage_after_pass_6(Passes &p)
{
    static const int sel = VKX_CHECK_GEOMETRY_VALID;
    xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                         "checking for any self-intersecting, invalid and/or degenerate edges");
    check_stage(p.cx.body, 1, &sel, p.f,
                "trying to fix any self-intersecting, invalid and/or degenerate edges");
}

void stage_after_pass_7(Passes &p)
{
    static const int sel = VKX_CHECK_SELF_INTERSECTION;
    xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                         "checking for any self-intersecting topology faults");
    check_stage(p.cx.body, 1, &sel, p.f, "trying to fix any self-intersecting topology faults");
}

void stage_after_pass_8(Passes &p)
{
    static const int sel = VKX_CHECK_LOOPS;
    xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0, "checking for any inconsistent loop faults");
    // Left in force through pass 9, so that the loops are repaired under the same settings as they
    // were checked; the next stage switches back.
    set_iparams(1, 0);
    check_stage(p.cx.body, 1, &sel, p.f, "trying to fix any inconsistent loop faults");
}

void stage_after_pass_9(Passes &p)
{
    set_iparams(0, 1);
    if (chosen("DO_IMPORT_BSPLINE_SIMPLIFICATION_BEFORE_OR_AFTER_FAULT_FIXUP", "AfterFixup")) {
        xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                             "trying to simplify Bsplines to analytics");
        simplify_guarded(p.cx.body, true, true);
    }
    if (unset_or_on("DO_IMPORT_MERGING_REDUNDANT_TOPOLOGY")) {
        xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0, "removing any unnecessary topology");
        merge_guarded(p.cx.body);
    }
    xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                         "checking for any remaining faults at this point");
    // All kinds of check but the face-face one, so pass 10 may meet any of the earlier fault codes
    // again.
    check_stage(p.cx.body, 8, ZQ_CHECKS_BUT_FACE_FACE, p.f,
                "trying to fix any remaining faults at this point");
}

void stage_after_pass_10(Passes &p)
{
    orphans(true);
    // Counts what pass 10 left behind. Only a body without such faults goes on to the face-face
    // check.
    if (*p.f.count > 0) body_check(p.cx.body, 8, ZQ_CHECKS_BUT_FACE_FACE, p.f);
    if (!unset_or_on("FIX_FACE_TO_FACE_INCONSISTENCIES")) {
        // The count is put aside but the lists are kept, so pass 11 repairs nothing and the next
        // stage can restore a count that still fits the lists.
        p.saved = *p.f.count;
        *p.f.count = 0;
        xlfui_processMessage(ZQ_MSG_FACE_FACE_CHECK_OFF, 0);
    } else if (*p.f.count == 0) {
        static const int sel = VKX_CHECK_FACE_FACE;
        xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                             "checking for any face-face inconsistency faults");
        check_stage(p.cx.body, 1, &sel, p.f, "trying to fix any face-face inconsistency faults");
        p.face_face = *p.f.count;
    } else {
        p.saved = *p.f.count;
        *p.f.count = 0;
        xlfui_processMessage(
            ZQ_MSG_CORRECTION_STAGE, 0,
            "skipped face-face inconsistency check/fix-up because of other faults");
    }
}

void stage_after_pass_11(Passes &p)
{
    *p.f.count = p.saved;
    // Pass 11 has just repaired face-face faults, which may have caused others, so everything else
    // is checked once more and pass 12 repairs what is found.
    if (p.saved == 0 && p.face_face > 0) {
        xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                             "making one last pass to check for any remaining faults");
        check_stage(p.cx.body, 8, ZQ_CHECKS_BUT_FACE_FACE, p.f,
                    "making one last pass at fixing any remaining faults");
    } else if (p.saved != 0) {
        // Faults put aside have had their repair already. Stepping to 12 ends the loop, so they
        // are reported and not treated again.
        p.pass++;
    }
}

typedef void (*stage_fn)(Passes &p);
// Indexed by pass number less one. Pass 12 has no entry, so no new check follows its repairs
// inside the loop.
const stage_fn STAGES[] = {stage_after_pass_1,  stage_after_pass_2, stage_after_pass_3,
                           stage_after_pass_4,  stage_after_pass_5, stage_after_pass_6,
                           stage_after_pass_7,  stage_after_pass_8, stage_after_pass_9,
                           stage_after_pass_10, stage_after_pass_11};

// After the last pass: the body is simplified once more when that is asked for after the fix-up,
// and undone when that leaves faults.
void simplify_after_fixup(Passes &p)
{
    const int32_t body = p.cx.body;
    // The outer mark covers simplification, sharing and merging together; the inner one undoes
    // only a simplification that fails.
    int32_t outer = kv_mark_create();
    xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                         "trying to simplify additional Bsplines to analytics");
    int32_t m = kv_mark_create();
    KVB_BODY_simplify_geom_o_t o{3, 1, 1, 1, 1, 0, {1, 1, 1}, 9.5e-6, 0, 1e-6};
    int count = 0;
    KVB_simplify_result_t *results = nullptr;
    if (kv_framed([&] { return KVB_BODY_simplify_geom(body, &o, &count, &results); }) != 0) {
        clear_last_VK_failure();
        kv_mark_goto(m);
        count = 0;
    }
    VK_MEMORY_free(results);
    kv_mark_delete(m);
    // When nothing was simplified, sharing, merging and the check are left out.
    if (count > 0) {
        int shared = 0;
        if (VKX_share_geometry(body, &shared) != 0) clear_last_VK_failure();
        if (unset_or_on("DO_IMPORT_MERGING_REDUNDANT_TOPOLOGY")) {
            xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0, "removing any unnecessary topology");
            merge_guarded(body);
        }
        orphans();
        const bool ff = unset_or_on("FIX_FACE_TO_FACE_INCONSISTENCIES");
        Check c;
        // A check that fails counts as faults found, since the body was without faults before and
        // goes back to that state in doubt.
        if (run_check(body, ff ? 9 : 8, ff ? ZQ_CHECKS_WITH_FACE_FACE : ZQ_CHECKS_BUT_FACE_FACE,
                      c) != 0 ||
            c.n > 0) {
            xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                                 "simplification undone: it left faults in the body");
            kv_mark_goto(outer);
        }
    }
    kv_mark_delete(outer);
}

// The largest local tolerances left, as the last vertex and edge in kernel order say.
void report_tolerances(const Context &cx)
{
    for (int cls : {VK_CLASS_VERTEX, VK_CLASS_EDGE}) {
        double last = 0;
        for (int32_t t : connected(cx.body, cls)) {
            double v = tol_of(t);
            if (v > TOLERANT) last = v;
        }
        if (last > 0)
            xlfui_processMessage(ZQ_MSG_LARGEST_TOLERANCE, 0, last,
                                 cls == VK_CLASS_VERTEX ? "vertex" : "edge", cx.kind, cx.kind);
    }
}

} // namespace

extern "C" double get_edge(double *low, double *high, int entity, int mode)
{
    int32_t w[3];
    words_of(entity, w);
    double result = 0;
    // The caller's bounds are changed here and by the search. If low is not below high after this
    // limit, no trial is made and the result is 0.
    if (*high > CAP) *high = CAP;
    // Every trial is undone, for vertices as for edges, so that a refused search leaves the
    // entity's tolerance as it was.
    int32_t mark = kv_mark_create();
    double half = (*high - *low) * 0.5;
    // The width at which the search stops follows the size of the tolerances searched.
    const double width = std::max(1e-12, 1e-3 * std::max(*low, FLOOR));
    // Halves the interval until half its width falls below the limit. From 2.5e-7 to 2.5e-4 the
    // first trial is 1.25125e-4, the limit is 2.5e-10, and the search ends after 19 trials.
    for (int round = 0; round < 200 && half >= width; round++) {
        double trial = *high - half;
        int rc = set_tol(entity, trial);
        kv_mark_goto(mark);
        if (rc == 0) {
            result = trial;
            // After an accepted value mode 1 looks for a smaller one and any other mode for a
            // larger one. The result is the last accepted trial, or 0 if there was none; the
            // bounds themselves are not tried.
            if (mode == 1)
                *high = trial;
            else
                *low = trial;
        } else if (rc == VK_ERR_TOL_TOO_LARGE) {
            *high = trial;
        } else if (rc == VK_ERR_NOT_ON || rc == VK_ERR_TOL_TOO_SMALL) {
            *low = trial;
        } else {
            // Any other failure says nothing about the direction to go, so the search ends with
            // the best value so far.
            break;
        }
        half = (*high - *low) * 0.5;
    }
    kv_mark_delete(mark);
    return result;
}

extern "C" int zqof_fix_ferr(double tolerance, int32_t body, int solid_kind, topo_geom_entry *map,
                             int map_count, int *fault_count, int32_t *codes, int32_t *entities,
                             int32_t *positions)
{
    if (kv_framed([] { return VK_SESSION_comment("start of zqof_fix_ferr"); }) != 0)
        clear_last_VK_failure();
    // Sorted in the caller's own array, for the binary search in Context::source.
    if (map && map_count > 1)
        std::sort(map, map + map_count, [](const topo_geom_entry &a, const topo_geom_entry &b) {
            return a.topol < b.topol;
        });
    Passes p;
    p.cx = Context{tolerance, body, solid_kind >= 3 ? "solid" : "sheet", map, map_count};
    // These point at the caller's variables: the incoming lists are the faults of pass 1, later
    // checks delete and replace them, and the last ones are what the caller gets back.
    p.f = Faults{fault_count, codes, entities, positions};
    while (p.pass < 12) {
        p.pass++;
        p.work.clear();
        p.reduce = p.reduce_next;
        p.reduce_next = false;
        // The order within a pass matters: repairing the faults fills the work list, the sweep
        // adds to it, the list is worked off, and only then does the stage run the check for the
        // next pass.
        repair_faults(p);
        if (p.reduce) add_reduce_sweep(p);
        repair_work_list(p);
        if (p.pass <= (int)(sizeof STAGES / sizeof STAGES[0])) STAGES[p.pass - 1](p);
    }

    xlfui_processMessage(ZQ_MSG_CORRECTION_STAGE, 0,
                         "doing final check of body to report any remaining faults");
    orphans_of_geometry();
    // Needed only when face-face faults were found, because the check before pass 12 leaves that
    // kind out and pass 12 is followed by none.
    if (p.face_face > 0) {
        orphans();
        body_check(body, 9, ZQ_CHECKS_WITH_FACE_FACE, p.f);
    }
    if (*p.f.count == 0 &&
        chosen("DO_IMPORT_BSPLINE_SIMPLIFICATION_BEFORE_OR_AFTER_FAULT_FIXUP", "AfterFixup"))
        simplify_after_fixup(p);
    report_tolerances(p.cx);
    // The result is 0 even when faults remain; the caller learns of them from the fault count.
    return 0;
}
