// Faceted solids (faceted_brep, brep_with_voids_and_faceted_brep) and shell-based surface
// models to body records; the vertex-pair edge table that numbers the edges of poly loops; the
// routines that clear the visit marks of a shell before it is walked.
//
// Faces bounded by poly loops have no edge instances: each pair of consecutive polygon points
// is an edge, numbered once by the edge table from above the file's largest instance id, so
// that two faces sharing a pair share the edge (one runs it with, the other against, its
// direction from the lower to the higher point id).
#include <algorithm>
#include <string.h>

#include <unordered_map>

#include "brep_lists.h"
#include "geo.h"
#include "geo_links.h"
#include "pd_styles.h"

using stepkit::Aggregate;
using stepkit::Instance;

namespace {

// The edge table: entries in creation order, found by point pair and by number through hash
// indexes, so that faceted bodies of any size are numbered in linear time.
struct EdgeTable {
    // An entry is known by its index here. The hash indexes and listed hold that index and not a
    // pointer, so they stay valid when the vector grows.
    std::vector<BrepEdgeEntry> entries;
    std::vector<uint8_t> listed; // per entry: an edge item was made for it
    std::unordered_map<uint64_t, size_t> by_pair;
    std::unordered_map<int32_t, size_t> by_number;
    // Not touched by clear(), so numbering runs on from one body to the next.
    int32_t next_number = 0;

    // The lower id fills the upper 32 bits: points 3 and 7 give 0x0000000300000007. The arguments
    // must already be in order, or the same pair would get a second key.
    static uint64_t key(uint32_t low, uint32_t high) { return ((uint64_t)low << 32) | high; }

    // Fresh storage: clearing in place would keep the bucket arrays of the largest body met and
    // make every later small body pay for walking them.
    void clear()
    {
        entries = {};
        listed = {};
        by_pair = {};
        by_number = {};
    }
};

// One table serves the whole module, so its entries last until reset_edge_table is called.
EdgeTable table;

const size_t kEdgeTableGrowth = 4096;

// The entry of an edge number, or none.
const BrepEdgeEntry *entry_of(int32_t number, size_t *index)
{
    // Writes index only when the number is found. The returned pointer is valid until the next
    // entry is added, since that can move the vector.
    auto it = table.by_number.find(number);
    if (it == table.by_number.end()) return nullptr;
    if (index) *index = it->second;
    return &table.entries[it->second];
}

// The edge item of an entry: the lower point first, the line record from the lower to the
// higher point.
void add_edge_item(BrepBody &body, BrepPointTable &points, size_t index)
{
    const BrepEdgeEntry &entry = table.entries[index];
    // Set here as well, so that an edge added by brep_add_unlisted_edges is not added again by a
    // later pass.
    table.listed[index] = 1;
    Instance *p = points.find((int32_t)entry.low);
    Instance *q = points.find((int32_t)entry.high);
    WFI_ENTITY *line = nullptr;
    // Both points must already be in the point table. If one is not, the edge item is still
    // written, with no line record.
    if (p && q) body.status |= make_line_record_from_points(p, q, &line);
    brep_used(line);
    WFI_LIST *child = body.new_child_list();
    body.append_child(child, (int32_t)entry.low);
    body.append_child(child, (int32_t)entry.high);
    body.add(BREP_EDGE, entry.number, child, (WFI_VALUE)line);
}

// Clears the marks of a face's bounds and loops by loop kind.
enum { CLEAR_EDGE = 1, CLEAR_VERTEX = 2, CLEAR_POLY = 4 };

// Makes a shell walkable again by unmarking what hangs below it. Face elements, faces and bounds
// are always unmarked; loops and what they refer to only for the kinds asked for. The shell's own
// mark is left to the caller.
void clear_shell(Instance *shell, int kinds)
{
    if (!shell) return;
    Aggregate faces = shell->aggregate("cfs_faces");
    for (size_t k = 0; k < faces.size(); ++k) {
        Instance *element = faces.ref_at(k);
        if (!element) continue;
        // The element and the face that brep_face_of returns for it can be two instances, so each
        // is unmarked.
        element->unmark();
        bool omega = true;
        Instance *face = brep_face_of(element, &omega);
        if (!face) continue;
        face->unmark();
        Aggregate bounds = face->aggregate("bounds");
        for (size_t b = 0; b < bounds.size(); ++b) {
            Instance *bound = bounds.ref_at(b);
            if (!bound) continue;
            bound->unmark();
            Instance *loop = bound->ref("bound");
            if (!loop) continue;
            if (loop->isa("vertex_loop")) {
                // A loop kind that was not asked for keeps its mark and those of its points,
                // though its bound has been unmarked.
                if (!(kinds & CLEAR_VERTEX)) continue;
                loop->unmark();
                if (Instance *v = loop->ref("loop_vertex")) v->unmark();
            } else if (loop->isa("poly_loop")) {
                if (!(kinds & CLEAR_POLY)) continue;
                loop->unmark();
                Aggregate polygon = loop->aggregate("polygon");
                for (size_t p = 0; p < polygon.size(); ++p)
                    if (Instance *pt = polygon.ref_at(p)) pt->unmark();
            } else if (loop->isa("edge_loop")) {
                if (!(kinds & CLEAR_EDGE)) continue;
                loop->unmark();
                Aggregate edges = loop->aggregate("edge_list");
                for (size_t e = 0; e < edges.size(); ++e) {
                    Instance *oe = edges.ref_at(e);
                    if (!oe) continue;
                    // The marks sit on three levels: the entry of the edge list, the edge it
                    // refers to, and that edge's two end vertices.
                    oe->unmark();
                    Instance *edge = oe->ref("edge_element");
                    if (!edge) continue;
                    edge->unmark();
                    if (Instance *v = edge->ref("edge_start")) v->unmark();
                    if (Instance *v = edge->ref("edge_end")) v->unmark();
                }
            }
        }
    }
}

// The face item of a faceted face: every bound listed, the plane's sense from same_sense with
// the shell's and the oriented face's inversions.
void walk_faceted_face(BrepBody &body, BrepPointTable &points, Instance *element, int sigma)
{
    // Writes the face item first and then one loop item per bound. sigma is the shell's sign, 1 or
    // -1, and omega the direction reported by brep_face_of.
    bool omega = true;
    Instance *face = brep_face_of(element, &omega);
    if (!face || face->visited()) return;
    Aggregate bounds = face->aggregate("bounds");
    WFI_LIST *child = nullptr;
    // The first pass only collects labels, because the face item with its child list goes in
    // before the loop items. The label is the bound's id, not the loop's, and the loop items below
    // use the same id. A face without bounds keeps a null child list.
    for (size_t k = 0; k < bounds.size(); ++k) {
        Instance *bound = bounds.ref_at(k);
        if (!bound) continue;
        if (!child) child = body.new_child_list();
        body.append_child(child, (int32_t)bound->id());
    }
    Instance *geometry = face->ref("face_geometry");
    bool sense = !brep_false(face, "same_sense");
    // Each inversion flips the sense once, so two cancel: same_sense true in a shell of sigma -1
    // with omega false ends as true again.
    if (sigma == -1) sense = !sense;
    if (!omega) sense = !sense;
    WFI_ENTITY *surface = brep_face_surface(body, face, geometry, sense ? 1 : 0, false);
    body.add(BREP_FACE, (int32_t)face->id(), child, (WFI_VALUE)surface);

    for (size_t k = 0; k < bounds.size(); ++k) {
        Instance *bound = bounds.ref_at(k);
        if (!bound || bound->visited()) continue;
        Instance *loop = bound->ref("bound");
        bool e = brep_bound_direction(bound, sigma, omega);
        if (loop && loop->isa("vertex_loop")) {
            brep_add_vertex_loop(body, bound, loop);
        } else {
            // The loop item is made in two halves. map_poly_loop supplies the tail for a loop; a
            // bound without one gets its tail here, with no children.
            body.add_head(BREP_LOOP, (int32_t)bound->id());
            int count = 0;
            if (loop)
                body.status |= map_poly_loop(loop, body, points, e ? 1 : 0, &count);
            else
                body.add_tail(nullptr, (WFI_VALUE)body.new_loop_record());
        }
        // Marked only after being written, since the visited tests above use these marks to skip
        // what is already in the body.
        if (loop) loop->mark();
        bound->mark();
    }
    face->mark();
}

} // namespace

// ---- Point table ----------------------------------------------------------------------------

void BrepPointTable::reserve(int n)
{
    // A negative count converted to size_t would ask for an enormous allocation.
    if (n <= 0) return;
    ids.reserve((size_t)n);
    points.reserve((size_t)n);
    index_.reserve((size_t)n);
}

void BrepPointTable::add(Instance *point)
{
    if (!point) return;
    int32_t id = (int32_t)point->id();
    // ids.size() is the position the point is about to take, so this must come before the
    // push_backs. A repeated id changes nothing, which keeps ids and points parallel and free of
    // duplicates.
    if (!index_.emplace(id, ids.size()).second) return;
    ids.push_back(id);
    points.push_back(point);
}

Instance *BrepPointTable::find(int32_t id) const
{
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : points[it->second];
}

void BrepPointTable::clear()
{
    ids = {};
    points = {};
    index_ = {};
}

// ---- Edge table -----------------------------------------------------------------------------

extern "C" int find_or_add_edge(uint32_t a, uint32_t b, int *edge_number, int *sign)
{
    *sign = b >= a ? 1 : -1;
    // Stores a pair by its ordered ids and reports the direction in sign. With next_number at 100,
    // the call (9, 4) gives low 4, high 9, number 100 and sign -1; a later (4, 9) gives number 100
    // again with sign 1. Equal ids count as sign 1.
    uint32_t low = b >= a ? a : b;
    uint32_t high = b >= a ? b : a;
    auto it = table.by_pair.find(EdgeTable::key(low, high));
    if (it != table.by_pair.end()) {
        const BrepEdgeEntry &entry = table.entries[it->second];
        *edge_number = entry.number;
        // The result is 1 for a new pair or one run against its first direction, and 0 when it is
        // run in its first direction again.
        return *sign != entry.first ? 1 : 0;
    }
    // An empty table reserves 4096 entries, then 8192, and doubles from there.
    if (table.entries.size() == table.entries.capacity()) // geometric growth keeps adding linear
        table.entries.reserve(
            std::max(2 * table.entries.size(), table.entries.size() + kEdgeTableGrowth));
    BrepEdgeEntry entry = {low, high, table.next_number++, *sign};
    // Both indexes store the current size, which is the new entry's position, so they must be
    // filled before the push_back.
    table.by_pair.emplace(EdgeTable::key(low, high), table.entries.size());
    table.by_number.emplace(entry.number, table.entries.size());
    table.entries.push_back(entry);
    table.listed.push_back(0);
    *edge_number = entry.number;
    return 1;
}

// Resolves a signed edge number to its start and end points. For edge 100 between points 4 and 9,
// n = 100 gives 4 and 9, and n = -100 gives 9 and 4. An unknown number leaves both at 0 and
// returns 0.
extern "C" int find_edge_vertices(int n, int *a, int *b)
{
    *a = *b = 0;
    if (const BrepEdgeEntry *e = entry_of(n, nullptr)) {
        *a = (int)e->low;
        *b = (int)e->high;
        return 1;
    }
    if (const BrepEdgeEntry *e = entry_of(-n, nullptr)) {
        *a = (int)e->high;
        *b = (int)e->low;
        return 1;
    }
    return 0;
}

// Forgets the edges but not the next number, so edges made afterwards do not reuse numbers already
// given out.
extern "C" void reset_edge_table(void) { table.clear(); }

extern "C" void set_next_edge_number(int n) { table.next_number = n; }

extern "C" int next_edge_number(void) { return table.next_number; }

extern "C" int edge_table_count(void) { return (int)table.entries.size(); }

// Edge numbers are labels in the same lists as instance ids, so they must lie above the largest
// id. The counter is only ever raised: with a largest id of 500, 0 becomes 501, while 730 stays.
void brep_edge_numbers_above(Instance *inst)
{
    stepkit::Design *d = inst ? inst->design() : nullptr;
    if (d && (int64_t)table.next_number <= (int64_t)d->largest_id())
        table.next_number = (int32_t)d->largest_id() + 1;
}

// ---- Visit marks and counts -----------------------------------------------------------------

extern "C" int clear_closed_shell_marks(Instance *shell)
{
    // Also unmarks the shell itself, unlike the two routines below, and leaves poly loops marked.
    if (!shell) return 0;
    shell->unmark();
    clear_shell(shell, CLEAR_EDGE | CLEAR_VERTEX);
    return 0;
}

extern "C" int clear_face_set_marks(Instance *shell)
{
    // Covers all three loop kinds, for shells that may mix them. The shell's own mark stays.
    clear_shell(shell, CLEAR_EDGE | CLEAR_VERTEX | CLEAR_POLY);
    return 0;
}

extern "C" int clear_faceted_shell_marks(Instance *shell)
{
    // Edge loops are left as they are, and so is the shell's own mark.
    clear_shell(shell, CLEAR_POLY | CLEAR_VERTEX);
    return 0;
}

// Gives an upper bound for reserving the point table, not the number of distinct points: a cube of
// six four-point loops counts 24, though it has 8 points.
extern "C" int count_poly_loop_points(Instance *face_set, int *sum)
{
    *sum = 0;
    if (!face_set) return 0;
    Aggregate faces = face_set->aggregate("cfs_faces");
    for (size_t k = 0; k < faces.size(); ++k) {
        bool omega = true;
        Instance *face = brep_face_of(faces.ref_at(k), &omega);
        if (!face) continue;
        Aggregate bounds = face->aggregate("bounds");
        for (size_t b = 0; b < bounds.size(); ++b) {
            Instance *bound = bounds.ref_at(b);
            Instance *loop = bound ? bound->ref("bound") : nullptr;
            if (loop && loop->isa("poly_loop")) *sum += (int)loop->aggregate("polygon").size();
        }
    }
    return 0;
}

// ---- Poly loops -----------------------------------------------------------------------------

int map_poly_loop(Instance *poly_loop, BrepBody &body, BrepPointTable &points, int orientation,
                  int *point_count)
{
    // Kept so that the result holds only the status bits this loop added: 1 before and 5 after
    // returns 4.
    int before = body.status;
    Aggregate polygon = poly_loop->aggregate("polygon");
    size_t n = polygon.size();
    *point_count = (int)n;
    WFI_LIST *child = body.new_child_list();
    // Edges whose items are due. They wait until the loop item has its tail, because add_edge_item
    // would otherwise put items between its head and tail.
    std::vector<size_t> made;
    auto pair = [&](Instance *p, Instance *q) {
        // A missing point drops the pairs on both sides of it, so no edge is stored with an absent
        // end.
        if (!p || !q) return;
        points.add(p);
        points.add(q);
        int number = 0, sign = 0;
        find_or_add_edge(p->id(), q->id(), &number, &sign);
        size_t index = 0;
        // An edge's item is made by the loop that runs it from the lower to the higher point
        // id, once.
        if (sign == 1 && entry_of(number, &index) && !table.listed[index]) {
            // Set at once and not first in add_edge_item, so that a loop running the same pair
            // twice does not queue the edge twice.
            table.listed[index] = 1;
            made.push_back(index);
        }
        // The sign carries the direction: edge 100 run from the higher to the lower point is
        // listed as -100. This needs numbers above 0, since 0 cannot hold a sign.
        body.append_child(child, number * sign);
    };
    // Guards the n - 1 below, which would wrap around for an empty polygon.
    if (n > 0) {
        if (orientation == 1) {
            // Points A, B, C give the pairs AB, BC and the closing CA.
            for (size_t i = 0; i + 1 < n; ++i) pair(polygon.ref_at(i), polygon.ref_at(i + 1));
            pair(polygon.ref_at(n - 1), polygon.ref_at(0));
        } else {
            // Points A, B, C give CB, BA and the closing AC, the exact reverse of the forward run.
            // i stops at 1 because the body reads i - 1 and i is unsigned.
            for (size_t i = n - 1; i >= 1; --i) pair(polygon.ref_at(i), polygon.ref_at(i - 1));
            pair(polygon.ref_at(0), polygon.ref_at(n - 1));
        }
    }
    body.add_tail(child, (WFI_VALUE)body.new_loop_record());
    for (size_t index : made) add_edge_item(body, points, index);
    return body.status & ~before;
}

// Adds the edges that loops have run only from the higher to the lower point, as can happen at the
// border of an open shell. It has to follow the last loop, since a later one could still list the
// edge itself.
void brep_add_unlisted_edges(BrepBody &body, BrepPointTable &points)
{
    for (size_t k = 0; k < table.entries.size(); ++k)
        if (!table.listed[k]) add_edge_item(body, points, k);
}

void brep_add_point_vertices(BrepBody &body, BrepPointTable &points)
{
    // Relies on the point table holding each id once, so each point gives one vertex item. A point
    // without a record still gets its item, with entity 0, because edge items refer to it by
    // label.
    for (Instance *p : points.points) {
        WFI_ENTITY *r = brep_lookup_or_map(p);
        if (r)
            brep_used(r);
        else
            brep_no_record(p->id());
        body.add(BREP_VERTEX, (int32_t)p->id(), nullptr, (WFI_VALUE)r);
        p->mark();
    }
}

// ---- Faceted solids -------------------------------------------------------------------------

extern "C" int map_faceted_brep(Instance *instance, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    // A repeated call returns status 0 with no record, so a caller must not take 0 to mean that
    // out is set.
    if (instance->visited()) return 0;
    BrepBody body;
    int status = body.create();
    if (status != 0) return status;
    // Entries of an earlier body would otherwise be found again, with listed already set, and
    // their edge items would be missing from this body.
    reset_edge_table();
    brep_edge_numbers_above(instance);

    // A shell with the sign its faces are walked with: 1 for the outer shell, and -1 for a void
    // whose orientation is false.
    struct Shell {
        Instance *shell;
        int sign;
    };
    std::vector<Shell> shells;
    Instance *outer = instance->ref("outer");
    if (outer) shells.push_back({outer, 1});
    if (instance->isa("brep_with_voids")) {
        Aggregate voids = instance->aggregate("voids");
        for (size_t k = 0; k < voids.size(); ++k) {
            Instance *v = voids.ref_at(k);
            Instance *element =
                v && v->isa("oriented_closed_shell") ? v->ref("closed_shell_element") : nullptr;
            // The closed shell inside the oriented one is kept, as its faces and id are what the
            // loops below use. Voids of other types are passed over.
            if (element) shells.push_back({element, brep_false(v, "orientation") ? -1 : 1});
        }
    }

    brep_name(instance, body.record);
    WFI_LIST *shell_labels = body.new_child_list();
    for (const Shell &s : shells) body.append_child(shell_labels, (int32_t)s.shell->id());
    body.add(BREP_BODY, (int32_t)instance->id(), shell_labels, 0);

    BrepPointTable points;
    int capacity = 0;
    for (const Shell &s : shells) {
        if (s.shell->visited()) continue;
        int sum = 0;
        // This loop sizes the point table and also clears old marks in each shell. It has to
        // finish before the walk, because clearing a later shell could unmark faces already
        // written.
        count_poly_loop_points(s.shell, &sum);
        capacity += sum;
        clear_faceted_shell_marks(s.shell);
    }
    points.reserve(capacity);

    for (const Shell &s : shells) {
        if (s.shell->visited()) continue;
        Aggregate faces = s.shell->aggregate("cfs_faces");
        WFI_LIST *child = body.new_child_list();
        // Child labels are collected before the walk, so that the shell item stands ahead of its
        // face items.
        for (size_t k = 0; k < faces.size(); ++k) {
            bool omega = true;
            Instance *face = brep_face_of(faces.ref_at(k), &omega);
            if (face) body.append_child(child, (int32_t)face->id());
        }
        body.add(BREP_SHELL, (int32_t)s.shell->id(), child, 0);
        for (size_t k = 0; k < faces.size(); ++k)
            walk_faceted_face(body, points, faces.ref_at(k), s.sign);
        // A shell that appears twice in the list is written once; the second entry meets this
        // mark.
        s.shell->mark();
    }
    // Both passes need the complete tables, so they follow the last shell: another shell may still
    // run an edge from low to high or add points.
    brep_add_unlisted_edges(body, points);
    brep_add_point_vertices(body, points);

    instance->mark();
    body.write(BREP_KIND_FACETED);
    // The record is handed out even when the status is nonzero, so the caller has to look at both.
    status = body.status | body.move_to_part();
    *out = body.record;
    return status;
}

// ---- Shell-based surface models ----------------------------------------------------------

extern "C" int map_shell_based_surface_model(Instance *instance, double *, WFI_ENTITY **out)
{
    *out = nullptr;
    if (instance->visited()) return 0;
    double mm_factor = brep_mm_factor();
    int status = 0;
    Aggregate boundary = instance->aggregate("sbsm_boundary");
    for (size_t k = 0; k < boundary.size(); ++k) {
        stepkit::Value *member = boundary.at(k);
        Instance *shell = member ? member->as_ref() : nullptr;
        *out = nullptr;
        if (!shell) continue;
        bool closed = brep_exactly(shell, "closed_shell");
        if (!closed && !brep_exactly(shell, "open_shell")) continue;
        if (!shell->isa("connected_face_set")) continue;

        BrepBody body;
        status = body.create();
        if (status != 0) continue;
        // out can hold only the body of one member, so this hook, when set, is given the record of
        // each shell as it is created.
        if (queue_surface_model_body) queue_surface_model_body(body.record);
        const char *name = shell->string("name");
        // The shell's own name is preferred; without one, or with an empty one, the body takes its
        // name from the model.
        brep_name(name && *name ? shell : instance, body.record);
        import_item_style(instance, body.record);
        import_item_style(shell, body.record);

        bool in_design = shell->design() != nullptr;
        WFI_LIST *shell_labels = body.new_child_list();
        // For a shell outside a design the labels are fixed: 2 for the body item and 4 for its
        // shell child.
        body.append_child(shell_labels, in_design ? (int32_t)shell->id() : 4);
        body.add(BREP_BODY, in_design ? (int32_t)instance->id() : 2, shell_labels, 0);

        BrepCandidates candidates;
        BrepPointTable points;
        // A shell already marked is not walked again: its body then gets the body item but no
        // items from the walk.
        if (!shell->visited()) {
            clear_face_set_marks(shell);
            BrepShellWalk walk;
            walk.body = &body;
            walk.candidates = &candidates;
            // False for closed shells too; whether the shell is closed only decides the kind
            // passed to body.write below.
            walk.solid = false;
            walk.mm_factor = mm_factor;
            walk.points = &points;
            brep_walk_shell(walk, shell);
            // Table edges come from poly loops, so the pass is skipped when the walk met none.
            if (walk.poly_met) brep_add_unlisted_edges(body, points);
            brep_add_point_vertices(body, points);
            wfi264((int)shell->id(), 0, 0, body.record);
        }
        instance->mark();
        candidates.fix(body);
        body.write(closed ? BREP_KIND_SOLID : BREP_KIND_SHEET);
        status = body.status | body.move_to_part();
        *out = body.record;
    }
    // Also reached when no member produced a body, so a second call returns at once.
    instance->mark();
    return status;
}
