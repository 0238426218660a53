// Kernel topology lists, cap faces of open shells and the invalid-loop fix-up.
#include "topo_lists.h"

#include <stdlib.h>

#include <unordered_map>
#include <vector>

#include "cadapi/classic.h"
#include "kvkernel/vk.h"
#include "wfi.h"
#include "xlfui_message.h"
#include "zq_msg_codes.h"

namespace {

enum { T_VERTEX = 5001, T_EDGE = 5002, T_LOOP = 5003, T_FACE = 5004, T_SHELL = 5005 };
const int UPPER_LIMIT = 2147483646;

// One state for the whole program, reset by init_id_allocator before a new series of ids. The
// fields are 64-bit so that stepping beyond the labels' extent cannot overflow an int.
struct IdAllocator {
    long long next = 1;
    bool parity = false, scan = false;
    long long lower = 0, upper = 1;
} ids;

// A null list counts as empty, which lets values_of and ints_of take null as well.
int list_count(WFI_LIST *l)
{
    int n = 0;
    if (l) wfi810(l, &n);
    return n;
}

// The values of a neutral list in order.
std::vector<WFI_VALUE> values_of(WFI_LIST *l)
{
    std::vector<WFI_VALUE> v;
    int n = list_count(l);
    v.reserve((size_t)n);
    for (int i = 1; i <= n; i++) {
        WFI_VALUE x = 0;
        wfi813(l, i, &x);
        v.push_back(x);
    }
    return v;
}

// Narrows to 32 bits, which suits types and labels. Lists whose values are pointers, such as the
// children, must be read with values_of.
std::vector<int32_t> ints_of(WFI_LIST *l)
{
    std::vector<int32_t> out;
    for (WFI_VALUE x : values_of(l)) out.push_back((int32_t)x);
    return out;
}

int32_t kernel_int_list(const std::vector<int32_t> &v)
{
    int32_t l = 0;
    int kind = VK_LIST_INT, ifail = 0;
    crlist_(&kind, &l, &ifail);
    if (!v.empty()) {
        int pos = 0, n = (int)v.size();
        ptinli_(&l, &pos, &n, v.data(), &ifail);
    }
    return l;
}

// The kernel list is changed in place under the same tag, so a caller holding that tag has nothing
// to write back.
void append(int32_t list, int32_t value)
{
    int pos = 0, n = 1, ifail = 0;
    ptinli_(&list, &pos, &n, &value, &ifail);
}

// A working copy of the lists, indexed alike. kids holds copied values, while kid_lists points to
// the record's own lists, so an edit has to be made in both.
struct Neutral {
    std::vector<int32_t> types, labels;
    std::vector<std::vector<int32_t>> kids;
    std::vector<WFI_LIST *> kid_lists;
};

// Reads the three lists; false when they differ in length.
bool read_neutral(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children, Neutral &n)
{
    n.types = ints_of(types);
    n.labels = ints_of(labels);
    std::vector<WFI_VALUE> ch = values_of(children);
    if (n.types.size() != n.labels.size() || n.types.size() != ch.size()) return false;
    for (WFI_VALUE c : ch) {
        WFI_LIST *l = (WFI_LIST *)c;
        n.kid_lists.push_back(l);
        n.kids.push_back(l ? ints_of(l) : std::vector<int32_t>());
    }
    return true;
}

// The labels go into kids, and the child lists into kchildren.
void fill_kernel(const Neutral &n, int32_t ktypes, int32_t kids, int32_t kchildren)
{
    int pos = 0, ifail = 0, count = (int)n.types.size();
    if (count) {
        ptinli_(&ktypes, &pos, &count, n.types.data(), &ifail);
        ptinli_(&kids, &pos, &count, n.labels.data(), &ifail);
    }
    // Childless items get a 0 entry, which keeps the three lists parallel. The cap code in
    // build_sheet_topo_lists tests for this 0.
    for (size_t i = 0; i < n.types.size(); i++)
        append(kchildren, n.kids[i].empty() ? 0 : kernel_int_list(n.kids[i]));
}

void create_lists(int32_t *ktypes, int32_t *kids, int32_t *kchildren)
{
    // The child list is of tag kind because its entries are themselves lists.
    int ifail = 0, ik = VK_LIST_INT, tk = VK_LIST_TAG;
    crlist_(&ik, ktypes, &ifail);
    crlist_(&ik, kids, &ifail);
    crlist_(&tk, kchildren, &ifail);
}

} // namespace

// lower and upper lie just outside the labels' extent: labels 5 to 9 give 4 and 10. If all labels
// share one parity, the ids are taken from the other and cannot collide: 2, 4, 6 for odd labels,
// 1, 3, 5 for even ones.
extern "C" void init_id_allocator(int smallest, int largest, int even_count, int odd_count)
{
    ids.scan = false;
    ids.parity = false;
    ids.lower = (long long)smallest - 1;
    ids.upper = (long long)largest + 1;
    if (even_count == 0) {
        ids.next = 2;
        ids.parity = true;
    } else {
        ids.next = 1;
        ids.parity = odd_count == 0;
    }
}

// Signs are ignored because a negative label denotes a reversed use of the same item. The index is
// 0-based.
extern "C" int find_abs_id(int value, const int32_t *array, int count)
{
    long long v = llabs(value);
    for (int i = 0; i < count; i++)
        if (llabs(array[i]) == v) return i;
    return -1;
}

// Without the parity shortcut, ids come first from below the labels, then from above them, and
// finally from gaps between them. The labels array is read just in that last stage. For labels 5
// and 9 the ids are 1, 2, 3, then 10, 11 and so on.
extern "C" int next_free_id(const int32_t *labels, int count)
{
    for (;;) {
        if (ids.scan) {
            long long v = ids.next;
            while (v < UPPER_LIMIT && find_abs_id((int)v, labels, count) >= 0) v++;
            ids.next = v + 1;
            return (int)v;
        }
        if (ids.parity) {
            long long v = ids.next;
            ids.next += 2;
            return (int)v;
        }
        if (ids.next < ids.lower) return (int)ids.next++;
        if (ids.next < ids.upper) ids.next = ids.upper;
        if (ids.next < UPPER_LIMIT) return (int)ids.next++;
        // The range above is used up, so the next round searches upward from the smallest label.
        ids.scan = true;
        ids.next = ids.lower + 1;
    }
}

extern "C" int build_solid_topo_lists(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children,
                                      int32_t *ktypes, int32_t *kids, int32_t *kchildren,
                                      int *count, int *added)
{
    // Created before the lengths are checked, so a caller that gets 1 still holds three lists, all
    // empty.
    create_lists(ktypes, kids, kchildren);
    *added = 0;
    Neutral n;
    if (!read_neutral(types, labels, children, n)) {
        xlfui_processMessage(ZQ_MSG_TOPOLOGY_LISTS_DIFFER, 0);
        *count = 0;
        return 1;
    }
    fill_kernel(n, *ktypes, *kids, *kchildren);
    *count = (int)n.types.size();
    return 0;
}

extern "C" int build_sheet_topo_lists(int solid_kind, WFI_LIST *types, WFI_LIST *labels,
                                      WFI_LIST *children, int32_t *ktypes, int32_t *kids,
                                      int32_t *kchildren, int *count, int *added)
{
    create_lists(ktypes, kids, kchildren);
    *added = 0;
    Neutral n;
    if (!read_neutral(types, labels, children, n)) {
        xlfui_processMessage(ZQ_MSG_TOPOLOGY_LISTS_DIFFER, 0);
        *count = 0;
        return 1;
    }
    const int items = (int)n.types.size();
    // A separate copy, because visited edges are marked in it by negating their type while n.types
    // must stay intact for the shell search.
    std::vector<int32_t> wtypes = n.types;
    int even = 0, odd = 0;
    int smallest = 0, largest = 0;
    std::unordered_map<long long, int> by_label; // first item of each absolute label
    for (int i = 0; i < items; i++) {
        int32_t l = n.labels[i];
        if (l % 2 == 0)
            even++;
        else
            odd++;
        if (i == 0 || l < smallest) smallest = l;
        if (i == 0 || l > largest) largest = l;
        by_label.emplace(llabs(l), i);
    }
    init_id_allocator(smallest, largest, even, odd);

    // Parents: the items that list each item as a child, in item order.
    std::vector<std::vector<int>> parents((size_t)items);
    // Each use counts, so an edge listed twice by one loop has two parents and is not free. Child
    // labels that match no item are passed over.
    for (int i = 0; i < items; i++)
        for (int32_t c : n.kids[i]) {
            auto it = by_label.find(llabs(c));
            if (it != by_label.end()) parents[(size_t)it->second].push_back(i);
        }

    *count = items;
    // Done before capping, so that the original items hold positions 1 to items and the cap's
    // loops and face follow them.
    fill_kernel(n, *ktypes, *kids, *kchildren);

    if (solid_kind == 1) {
        // Fewer than two uses means an open border. A visited edge has a negative type and fails
        // the test, which keeps a chain from taking it twice.
        auto is_free_edge = [&](int i) { return wtypes[i] == T_EDGE && parents[i].size() < 2; };
        std::vector<int32_t> cap_loops;
        for (int e = 0; e < items; e++) {
            if (!is_free_edge(e) || parents[e].empty()) continue;
            std::vector<int32_t> loop;
            int cur = e;
            for (;;) {
                int owner = parents[cur].front();
                // The cap runs along the edge opposite to the loop that already uses it: where the
                // owner lists -12, the cap lists 12.
                int32_t value = -n.labels[cur];
                for (int32_t c : n.kids[owner])
                    if (llabs(c) == llabs(n.labels[cur])) {
                        value = -c;
                        break;
                    }
                wtypes[cur] = -wtypes[cur]; // visited
                loop.push_back(value);
                const std::vector<int32_t> &verts = n.kids[cur];
                // With fewer than two vertices there is no far end to go on from, so the chain
                // ends with this edge.
                if (verts.size() < 2) break;
                // The vertex where the cap's use ends. Edge 12 with vertices 3 and 4, used as -12,
                // runs from 4 to 3, so the search goes on at 3.
                int32_t vlabel = value < 0 ? verts[0] : verts[1];
                auto vit = by_label.find(llabs(vlabel));
                if (vit == by_label.end()) break;
                int next = -1;
                // Where several free edges meet at a vertex, the first unvisited one in item order
                // is followed.
                for (int p : parents[(size_t)vit->second])
                    if (p != cur && is_free_edge(p)) {
                        next = p;
                        break;
                    }
                if (next < 0 || next == e) break;
                cur = next;
            }
            int32_t id = next_free_id(n.labels.data(), items);
            append(*ktypes, T_LOOP);
            append(*kids, id);
            append(*kchildren, kernel_int_list(loop));
            cap_loops.push_back(id);
            (*added)++;
        }
        int32_t face = next_free_id(n.labels.data(), items);
        append(*ktypes, T_FACE);
        append(*kids, face);
        // One face takes all cap loops, so several openings are closed by the same face.
        append(*kchildren, kernel_int_list(cap_loops));
        (*added)++;
        for (int i = 0; i < items; i++)
            if (n.types[i] == T_SHELL) {
                int32_t child = 0;
                int pos = i + 1, one = 1, ifail = 0;
                // A 0 entry means the shell had no children and needs a new list stored in its
                // place; otherwise the face is added to the existing list through its tag.
                gttgli_(kchildren, &pos, &one, &child, &ifail);
                if (child == 0) {
                    child = kernel_int_list({face});
                    ptinli_(kchildren, &pos, &one, &child, &ifail);
                } else {
                    append(child, face);
                }
                break;
            }
    }
    return 0;
}

// Edits the record's own lists. The build functions copy those lists, so the repair shows in the
// kernel lists just when it runs before them.
extern "C" int invalid_loop_fixup(WFI_LIST *types, WFI_LIST *labels, WFI_LIST *children)
{
    Neutral n;
    if (!read_neutral(types, labels, children, n)) return 0;
    const int items = (int)n.types.size();
    std::unordered_map<long long, int> edge_of;
    for (int i = 0; i < items; i++)
        if (n.types[i] == T_EDGE) edge_of.emplace(llabs(n.labels[i]), i);
    auto find_edge = [&](int32_t label) {
        auto it = edge_of.find(llabs(label));
        return it == edge_of.end() ? -1 : it->second;
    };
    // The vertex an edge use ends at, and starts at, along the loop.
    auto end_of = [&](int32_t use, int e) -> int32_t {
        // A forward use ends at the second vertex, a reversed one at the first. An edge with a
        // single vertex starts and ends there, and 0 stands for no vertex.
        const std::vector<int32_t> &v = n.kids[e];
        if (v.empty()) return 0;
        if (use < 0) return v[0];
        return v.size() > 1 ? v[1] : v[0];
    };
    auto start_of = [&](int32_t use, int e) -> int32_t {
        const std::vector<int32_t> &v = n.kids[e];
        if (v.empty()) return 0;
        if (use < 0) return v.size() > 1 ? v[1] : v[0];
        return v[0];
    };
    // Replaces the first or the second vertex of edge e, in the record and the copy.
    auto set_vertex = [&](int e, bool first, int32_t vertex) {
        // The record and the copy change together, so that later loops sharing this edge are
        // tested against the edited vertices.
        WFI_LIST *l = n.kid_lists[e];
        std::vector<int32_t> &v = n.kids[e];
        if (!l || v.empty()) return;
        if (first) {
            wfi819(l, 1);
            wfi812(l, 1, (WFI_VALUE)vertex);
            v.erase(v.begin());
            v.insert(v.begin(), vertex);
        } else if (v.size() > 1) {
            wfi819(l, 2);
            wfi811(l, (WFI_VALUE)vertex);
            v.erase(v.begin() + 1);
            v.push_back(vertex);
        } else {
            wfi811(l, (WFI_VALUE)vertex);
            v.push_back(vertex);
        }
    };
    int changed = 0;
    for (int i = 0; i < items; i++) {
        if (n.types[i] != T_LOOP) continue;
        const std::vector<int32_t> &uses = n.kids[i];
        const size_t m = uses.size();
        // With two edges the third use would wrap round to the first, leaving no independent
        // neighbour to tell which edge is off.
        if (m < 3) continue;
        for (size_t j = 0; j < m; j++) {
            // Three consecutive uses, wrapping at the end: with four edges, j = 3 takes uses 3, 0
            // and 1.
            int32_t h = uses[j], l = uses[(j + 1) % m], t = uses[(j + 2) % m];
            int eh = find_edge(h), el = find_edge(l), et = find_edge(t);
            // The third edge may be unknown; it just helps to choose which edge to change.
            if (eh < 0 || el < 0) continue;
            int32_t h_end = end_of(h, eh), l_start = start_of(l, el);
            if (h_end == l_start) continue;
            if (et >= 0 && start_of(t, et) == h_end) {
                // l is the odd one out: h is made to end where l starts.
                bool first = h < 0 || n.kids[eh].size() == 1;
                set_vertex(eh, first, l_start);
            } else {
                // A forward use starts at its first vertex, so that one is replaced. If h ends at
                // 2 and l runs from 3 to 4, l becomes 2 to 4.
                bool first = l > 0 || n.kids[el].size() == 1;
                set_vertex(el, first, h_end);
            }
            changed = 1;
        }
    }
    return changed;
}
