// Topology fix-up on import: edits the topology lists of one body record in place so that the
// kernel can accept edges that other systems write: closed edges whose two vertex instances
// coincide, edges of no length, several vertex instances at one point, and edge pairs that
// describe one slit twice.
//
// The lists are copied into an item table first, with indexes from labels to items and from
// vertex and edge labels to the edges and loops that use them, so that every step costs the
// items it touches rather than a pass over the body; the changed child lists and the removed
// items are written back at the end.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "brep.h"
#include "geo.h"
#include "geo_links.h"
#include "wfi_types.h"
#include "xlfui_menu.h"
#include "xlfui_message.h"

namespace {

// In millimetres, and also the cell size of the grid in unnecessary_vertices; coordinates have to
// be scaled to millimetres before they are compared with it.
const double kCoincidentMm = 0.00001;

// One row of the four parallel lists. The steps edit kids and set the flags; store writes kids
// back where dirty is set and leaves out the rows where removed is set.
struct Item {
    int32_t kind;
    int32_t label;
    WFI_LIST *child;
    WFI_VALUE entity;
    std::vector<int32_t> kids;
    bool removed = false;
    bool dirty = false;
};

// Positions and Item pointers stay valid through all the steps, because items is sized once in
// load and a removal only sets a flag. The user indexes only grow: an edge moved to another vertex
// stays listed under the old one, so a step has to look at kids before it acts on an index entry.
struct Fixup {
    std::vector<Item> items;
    std::unordered_map<int32_t, std::vector<size_t>> by_label;     // label -> items, ascending
    std::unordered_map<int32_t, std::vector<size_t>> vertex_users; // vertex label -> edges
    std::unordered_map<int32_t, std::vector<size_t>> edge_users;   // |edge label| -> loops

    void report(int32_t label, const char *text)
    {
        xlfui_processMessage(BREP_MSG_NO_RECORD, 0, (int)label);
        xlfui_processMessage(BREP_MSG_TEXT, 0, text);
        xlfui_processMessage(BREP_MSG_TEXT, 0, "");
    }

    // The first item still in the lists with the label, or -1.
    long find(int32_t label) const
    {
        auto it = by_label.find(label);
        if (it == by_label.end()) return -1;
        // load files the positions in rising order, so this is the earliest live row. If a label
        // occurs twice, removing the first row makes the second one visible here.
        for (size_t pos : it->second)
            if (!items[pos].removed) return (long)pos;
        return -1;
    }
    Item *find_kind(int32_t label, int kind)
    {
        long pos = find(label);
        // Only the first live row counts: if it has another kind the result is null, even when a
        // later row with the same label would match.
        if (pos < 0 || items[(size_t)pos].kind != kind) return nullptr;
        return &items[(size_t)pos];
    }
    void remove_item(int32_t label, int kind)
    {
        if (Item *it = find_kind(label, kind)) it->removed = true;
    }

    // The live users in list order (duplicates dropped).
    std::vector<size_t> users(std::unordered_map<int32_t, std::vector<size_t>> &index,
                              int32_t label)
    {
        std::vector<size_t> out;
        auto it = index.find(label);
        if (it == index.end()) return out;
        // A copy, because callers such as repoint append to the same index while they walk the
        // result.
        out = it->second;
        // Re-pointing appends positions out of order, and an edge with both ends on one vertex is
        // listed twice; unique needs the repeats side by side.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        out.erase(
            std::remove_if(out.begin(), out.end(), [this](size_t p) { return items[p].removed; }),
            out.end());
        return out;
    }

    // Every edge other than `except` that starts or ends at u starts or ends at m instead.
    void repoint(int32_t u, int32_t m, const Item *except)
    {
        for (size_t pos : users(vertex_users, u)) {
            Item &edge = items[pos];
            if (&edge == except || edge.kind != BREP_EDGE) continue;
            std::vector<int32_t> &k = edge.kids;
            bool changed = false;
            if (k.size() == 1 && k[0] == u) {
                k[0] = m;
                changed = true;
            } else if (k.size() >= 2) {
                // Both ends are tested, the second one first: with u = 1 and m = 2 an edge [1, 1]
                // goes through [1, 2] to [2, 2].
                if (k[1] == u) {
                    k.erase(k.begin() + 1);
                    k.push_back(m);
                    changed = true;
                }
                if (k[0] == u) {
                    k.erase(k.begin());
                    k.insert(k.begin(), m);
                    changed = true;
                }
            }
            if (changed) {
                edge.dirty = true;
                // Without this entry a later re-pointing of m would miss the edge, and a chain
                // from 1 to 2 to 3 would stop halfway.
                vertex_users[m].push_back(pos);
            }
        }
    }

    void load(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children, WFI_LIST *entities);
    void store(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children, WFI_LIST *entities);
    void redundant_vertices(const int32_t *closed, int count);
    void degenerate_edges(const int32_t *degenerate, int count);
    void unnecessary_vertices();
    void redundant_edges();
};

void Fixup::load(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children, WFI_LIST *entities)
{
    int n = 0;
    wfi810(types, &n);
    items.resize((size_t)n);
    for (int i = 1; i <= n; ++i) {
        Item &it = items[(size_t)i - 1];
        WFI_VALUE kind = 0, label = 0, child = 0, entity = 0;
        wfi813(types, i, &kind);
        wfi813(labels, i, &label);
        wfi813(children, i, &child);
        wfi813(entities, i, &entity);
        it.kind = (int32_t)kind;
        it.label = (int32_t)label;
        it.child = reinterpret_cast<WFI_LIST *>(child);
        it.entity = entity;
        int c = 0;
        if (it.child && wfi810(it.child, &c) == 0) {
            it.kids.resize((size_t)c);
            for (int k = 1; k <= c; ++k) {
                WFI_VALUE v = 0;
                wfi813(it.child, k, &v);
                it.kids[(size_t)k - 1] = (int32_t)v;
            }
        }
        size_t pos = (size_t)i - 1;
        by_label[it.label].push_back(pos);
        if (it.kind == BREP_EDGE)
            for (int32_t v : it.kids) vertex_users[v].push_back(pos);
        // A loop names its edges with a sign for the direction, so abs files 7 and -7 under one
        // key.
        if (it.kind == BREP_LOOP)
            for (int32_t e : it.kids) edge_users[abs(e)].push_back(pos);
    }
}

void Fixup::store(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children, WFI_LIST *entities)
{
    for (Item &it : items) {
        if (!it.dirty || it.removed || !it.child) continue;
        int c = 0;
        wfi810(it.child, &c);
        while (c-- > 0) wfi819(it.child, 1);
        for (int32_t v : it.kids) wfi811(it.child, v);
    }
    // The lists are refilled with the items that stay, in their order: one pass over each list
    // whatever the number of removals.
    bool any = false;
    for (const Item &it : items) any = any || it.removed;
    if (!any) return;
    WFI_LIST *lists[4] = {types, labels, children, entities};
    for (WFI_LIST *l : lists) {
        int n = 0;
        wfi810(l, &n);
        while (n-- > 0) wfi819(l, 1);
    }
    for (const Item &it : items) {
        if (it.removed) continue;
        wfi811(types, it.kind);
        wfi811(labels, it.label);
        wfi811(children, (WFI_VALUE)it.child);
        wfi811(entities, it.entity);
    }
}

// Leaves each closed edge with one of its two vertex instances. The first pass moves the other
// edges from its first vertex u to its second vertex m; the second pass drops u from the edge
// itself and removes the row of u. The split matters for chains: with closed edges 10 = [1, 2] and
// 11 = [2, 3], the first pass turns edge 10 into [1, 3], and the second leaves both edges at [3]
// and removes vertices 1 and 2.
void Fixup::redundant_vertices(const int32_t *closed, int count)
{
    // The first vertex of each closed edge as it stood before any re-pointing.
    std::vector<int32_t> first(count, 0);
    std::vector<bool> usable(count, false);
    for (int c = 0; c < count; ++c) {
        Item *e = find_kind(closed[c], BREP_EDGE);
        if (!e || e->kids.size() < 2) continue;
        int32_t u = e->kids[0], m = e->kids[1];
        first[c] = u;
        usable[c] = true;
        repoint(u, m, e);
    }
    for (int c = 0; c < count; ++c) {
        if (!usable[c]) continue;
        Item *e = find_kind(closed[c], BREP_EDGE);
        // A label listed twice has one vertex left when it comes round again and is skipped, so
        // the edge keeps that vertex.
        if (!e || e->kids.size() < 2) continue;
        report(closed[c], "redundant vertex.");
        e->kids.erase(e->kids.begin());
        e->dirty = true;
        remove_item(first[c], BREP_VERTEX);
    }
}

// Takes edges of no length out of their loops and joins their two ends. With loop [5, -7, 9] and
// edge 7 = [1, 2], the loop becomes [5, 9], the other edges at vertex 1 move to vertex 2, and edge
// 7 and vertex 1 are removed. Rows are removed in a second pass, after every candidate has been
// through its loops.
void Fixup::degenerate_edges(const int32_t *degenerate, int count)
{
    struct Candidate {
        int32_t label;
        int32_t u, m;
        bool has_m;
        bool unlinked;   // taken out of at least one loop
        bool still_used; // a loop of one edge still holds it
    };
    std::vector<Candidate> cands;
    for (int c = 0; c < count; ++c) {
        int32_t d = degenerate[c];
        Candidate cand = {d, 0, 0, false, false, false};
        Item *e = find_kind(d, BREP_EDGE);
        if (!e) {
            cands.push_back(cand);
            continue;
        }
        if (!e->kids.empty()) cand.u = e->kids[0];
        // An edge that redundant_vertices has already cut to one vertex leaves has_m false, so
        // that vertex is neither re-pointed nor removed.
        if (e->kids.size() >= 2) {
            cand.m = e->kids[1];
            cand.has_m = true;
        }
        // Out of every loop that has other edges; a loop that would be left empty keeps it.
        for (size_t pos : users(edge_users, abs(d))) {
            Item &loop = items[pos];
            if (loop.kind != BREP_LOOP) continue;
            // Each round takes out one use, in either direction, and the last entry of a loop is
            // never taken. For edge 7 a loop [7, -7] ends as [-7]; that sets still_used, and the
            // edge row stays.
            for (;;) {
                if (loop.kids.size() <= 1) break;
                auto at = std::find(loop.kids.begin(), loop.kids.end(), d);
                if (at == loop.kids.end()) at = std::find(loop.kids.begin(), loop.kids.end(), -d);
                if (at == loop.kids.end()) break;
                loop.kids.erase(at);
                loop.dirty = true;
                cand.unlinked = true;
            }
            if (std::find(loop.kids.begin(), loop.kids.end(), d) != loop.kids.end() ||
                std::find(loop.kids.begin(), loop.kids.end(), -d) != loop.kids.end())
                cand.still_used = true;
        }
        if (cand.unlinked && cand.has_m) repoint(cand.u, cand.m, e);
        cands.push_back(cand);
    }
    for (const Candidate &cand : cands) {
        // Removing the row while a loop still names the label would leave that loop with an edge
        // that is not in the lists.
        if (!cand.unlinked || cand.still_used) continue;
        report(cand.label, "degenerate edge.");
        remove_item(cand.label, BREP_EDGE);
        if (cand.has_m) remove_item(cand.u, BREP_VERTEX);
    }
}

// Merges vertex rows that lie at one point into the earliest of them, going by position and not by
// the caller's labels. Distances are measured from the kept vertex, so closeness does not chain:
// at x = 0, 0.000008 and 0.000016 mm the second vertex joins the first, while the third is too far
// from the first and stays.
void Fixup::unnecessary_vertices()
{
    double scale = get_length_unit_code() == 2 ? 25.4 : 1.0;
    struct Vertex {
        size_t pos;
        double p[3];
        bool merged = false;
    };
    std::vector<Vertex> vertices;
    for (size_t i = 0; i < items.size(); ++i) {
        Item &it = items[i];
        if (it.removed || it.kind != BREP_VERTEX || !it.entity) continue;
        WFI_ENTITY *e = reinterpret_cast<WFI_ENTITY *>(it.entity);
        int type = 0;
        if (wfi230(e, &type) != 0 || type != WFI_TYPE_KV_POINT) continue;
        WFI_POINT *point = nullptr;
        if (wfi_element<WFI_TYPE_KV_POINT>(e, 1, &point) != 0 || !point) continue;
        Vertex v;
        v.pos = i;
        v.p[0] = point->position.x * scale;
        v.p[1] = point->position.y * scale;
        v.p[2] = point->position.z * scale;
        if (!isfinite(v.p[0]) || !isfinite(v.p[1]) || !isfinite(v.p[2])) continue;
        vertices.push_back(v);
    }
    // Cells of the tolerance's size: vertices closer than it lie in neighbouring cells.
    auto cell = [](double x) { return (int64_t)floor(x / kCoincidentMm); };
    // Different cells may hash to one key. That costs only extra comparisons, as the distance is
    // measured for each pair before anything is merged.
    auto key = [](int64_t a, int64_t b, int64_t c) {
        uint64_t h = (uint64_t)a * 0x9E3779B97F4A7C15ull;
        h ^= (uint64_t)b * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= (uint64_t)c * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return h;
    };
    // With cells of 0.00001 mm this is a coordinate of 1e10 mm. Up to there cell numbers fit
    // int64_t and a double holds them exactly; vertices farther out stay off the grid and are not
    // merged.
    const double kCellLimit = 1e15;
    std::unordered_map<uint64_t, std::vector<size_t>> grid;
    std::vector<bool> gridded(vertices.size(), false);
    for (size_t k = 0; k < vertices.size(); ++k) {
        const double *p = vertices[k].p;
        if (fabs(p[0]) / kCoincidentMm > kCellLimit || fabs(p[1]) / kCoincidentMm > kCellLimit ||
            fabs(p[2]) / kCoincidentMm > kCellLimit)
            continue;
        gridded[k] = true;
        grid[key(cell(p[0]), cell(p[1]), cell(p[2]))].push_back(k);
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        Vertex &vi = vertices[i];
        if (vi.merged || !gridded[i]) continue;
        std::vector<size_t> near;
        int64_t cx = cell(vi.p[0]), cy = cell(vi.p[1]), cz = cell(vi.p[2]);
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy)
                for (int64_t dz = -1; dz <= 1; ++dz) {
                    auto it = grid.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == grid.end()) continue;
                    for (size_t j : it->second) {
                        if (j <= i || vertices[j].merged) continue;
                        const double *q = vertices[j].p;
                        double ddx = q[0] - vi.p[0], ddy = q[1] - vi.p[1], ddz = q[2] - vi.p[2];
                        if (sqrt(ddx * ddx + ddy * ddy + ddz * ddz) < kCoincidentMm)
                            near.push_back(j);
                    }
                }
        // Neighbouring cells that share a key yield the same vertex twice, and cells are visited
        // in spatial order; this gives each vertex once, in list order.
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        int32_t keep = items[vi.pos].label;
        for (size_t j : near) {
            Vertex &vj = vertices[j];
            int32_t gone = items[vj.pos].label;
            for (size_t pos : users(vertex_users, gone)) {
                Item &edge = items[pos];
                if (edge.kind != BREP_EDGE) continue;
                bool held = false;
                for (int32_t &k : edge.kids)
                    if (k == gone) {
                        k = keep;
                        held = true;
                    }
                if (!held) continue;
                report(gone, "unnecessary vertex.");
                edge.dirty = true;
                vertex_users[keep].push_back(pos);
            }
            items[vj.pos].removed = true;
            vj.merged = true;
        }
    }
}

// Looks for three consecutive edges g, h, i of a loop where i joins the vertices of g in reverse
// and h has a single vertex. With 4 = [1, 2], 5 = [2] and 6 = [2, 1], loop [4, 5, 6, 7] becomes
// [4, 5, -4, 7] and edge 6 is removed. Labels are compared, not positions, so closed edges must be
// down to one vertex and coincident vertices merged before this runs.
void Fixup::redundant_edges()
{
    for (size_t l = 0; l < items.size(); ++l) {
        if (items[l].removed || items[l].kind != BREP_LOOP) continue;
        size_t c = items[l].kids.size();
        if (c <= 3) continue;
        for (size_t k = 0; k < c; ++k) {
            const std::vector<int32_t> &kids = items[l].kids;
            // The run may cross the end of the loop: with c = 4 and k = 3 it reads entries 3, 0
            // and 1.
            int32_t g = abs(kids[k]), h = abs(kids[(k + 1) % c]), i = abs(kids[(k + 2) % c]);
            Item *eg = find_kind(g, BREP_EDGE);
            Item *eh = find_kind(h, BREP_EDGE);
            Item *ei = find_kind(i, BREP_EDGE);
            if (!eg || !eh || !ei || i == g) continue;
            if (eg->kids.size() != 2 || eh->kids.size() != 1 || ei->kids.size() != 2) continue;
            if (eg->kids[0] != ei->kids[1] || eg->kids[1] != ei->kids[0]) continue;
            // Edge i runs edge g backwards around the closed edge h: every use of i becomes a
            // use of g in the opposite direction.
            for (size_t pos : users(edge_users, i)) {
                Item &loop = items[pos];
                if (loop.kind != BREP_LOOP) continue;
                for (int32_t &kid : loop.kids) {
                    if (kid != i && kid != -i) continue;
                    kid = kid == i ? -g : g;
                    loop.dirty = true;
                    edge_users[g].push_back(pos);
                    report(i, "redundant edge.");
                    break;
                }
            }
            ei->removed = true;
            break;
        }
    }
}

} // namespace

// Each entry of closed_pairs is one edge label. The order of the steps matters: closed edges are
// cut to one vertex first, so that degenerate_edges leaves that vertex alone and redundant_edges
// can recognise them. Only store, at the end, writes to the caller's lists.
extern "C" void fix_imported_topology(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children,
                                      WFI_LIST *entities, const int32_t *closed_pairs,
                                      int closed_count, const int32_t *degenerate,
                                      int degenerate_count)
{
    if (!xlfui_isChooseField_str("DO_IMPORT_TOPOLOGY_FIXUP", "On", nullptr)) return;
    if (closed_count <= 0 && degenerate_count <= 0) return;
    if (!types || !labels || !children || !entities) return;
    Fixup f;
    f.load(types, labels, children, entities);
    if (closed_count > 0) f.redundant_vertices(closed_pairs, closed_count);
    if (degenerate_count > 0) f.degenerate_edges(degenerate, degenerate_count);
    // Vertex merging and slit removal need at least one closed edge from the caller; degenerate
    // candidates alone do not start them.
    if (closed_count > 0) {
        f.unnecessary_vertices();
        f.redundant_edges();
    }
    f.store(types, labels, children, entities);
}
