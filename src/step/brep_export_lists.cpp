// The working copy of a body record's topology lists that the body exporters read, with its
// label index, and the small questions both exporters ask of a solid record and its geometry.
#include "brep_export.h"

#include "wfi_types.h"

namespace {

// Values of the entities list below this are kernel type codes (body, shell, loop), not records.
constexpr WFI_VALUE SMALL_CODE_LIMIT = 1 << 16;

// Reads every value of a list into v (an absent list reads as empty).
int read_list(WFI_LIST *list, std::vector<WFI_VALUE> &v)
{
    // On failure v keeps the values read so far, so a caller must discard it when the status is
    // nonzero.
    v.clear();
    if (!list) return 0;
    int n = 0;
    if (int status = wfi810(list, &n)) return status;
    v.reserve((size_t)n);
    // List positions count from 1, while v counts from 0.
    for (int pos = 1; pos <= n; ++pos) {
        WFI_VALUE value = 0;
        if (int status = wfi813(list, pos, &value)) return status;
        v.push_back(value);
    }
    return 0;
}

// Shared by every BrepTopoCopy so their storage is reused from body to body; two loads must
// therefore not run at the same time.
std::vector<WFI_VALUE> scratch_kinds, scratch_labels, scratch_children, scratch_child;

} // namespace

// Flattens the per-item child lists into one array and indexes the labels. Whatever was loaded
// before is dropped first, so pointers from children_of do not survive a second load.
int BrepTopoCopy::load(WFI_ENTITY *body)
{
    kinds.clear(), labels.clear(), child_start.clear(), child_count.clear(), children.clear();
    entities.clear();
    first_index.clear();
    WFI_TOPO_LISTS *lists = nullptr;
    if (int status = wfi_element<127>(body, 1, &lists)) return status;
    if (!lists) return WFI_NO_ARRAY;
    body_kind = lists->body_kind;
    int status = read_list(lists->types, scratch_kinds);
    if (!status) status = read_list(lists->labels, scratch_labels);
    if (!status) status = read_list(lists->children, scratch_children);
    if (!status) status = read_list(lists->entities, entities);
    if (status) {
        // The other vectors are still empty here, so clearing the entities is enough to keep
        // nothing.
        entities.clear();
        return status;
    }
    // The four lists have one length; a shorter one reads as zeros beyond its end.
    size_t n = scratch_kinds.size();
    // The kinds list decides the item count: surplus entities are cut off and lacking ones become
    // 0, which record() answers with none.
    entities.resize(n, 0);
    kinds.reserve(n), labels.reserve(n), child_start.reserve(n), child_count.reserve(n);
    first_index.reserve(n);
    for (size_t k = 0; k < n; ++k) {
        kinds.push_back((int32_t)scratch_kinds[k]);
        labels.push_back(k < scratch_labels.size() ? (int32_t)scratch_labels[k] : 0);
        // Taken before the item's children are appended. Child lists {5, 6} and {8} give starts 0
        // and 2, counts 2 and 1, and children {5, 6, 8}.
        child_start.push_back((int32_t)children.size());
        WFI_LIST *child = k < scratch_children.size() ? (WFI_LIST *)scratch_children[k] : nullptr;
        if ((status = read_list(child, scratch_child)) != 0) break;
        for (WFI_VALUE c : scratch_child) children.push_back((int32_t)c);
        child_count.push_back((int32_t)scratch_child.size());
        // emplace keeps the index already stored, so the first of several equal labels wins.
        // Labels {7, 12, 7} make find(7) answer 2, and find(7, true) answer 0.
        if (k >= 1) first_index.emplace(labels.back(), (int32_t)k);
    }
    if (status) {
        // A failed child list leaves its item without a child_count, so the vectors no longer
        // match in length and all of them are emptied.
        kinds.clear(), labels.clear(), child_start.clear(), child_count.clear(), children.clear();
        entities.clear();
        first_index.clear();
    }
    return status;
}

int32_t BrepTopoCopy::find(int32_t label, bool from_first) const
{
    if (from_first && !labels.empty() && labels[0] == label) return 0;
    auto at = first_index.find(label);
    return at == first_index.end() ? -1 : at->second;
}

int32_t BrepTopoCopy::body_item() const
{
    for (int32_t k = 0; k < size(); ++k)
        if (kinds[k] == BREP_BODY) return k;
    return -1;
}

// Accepts any index, including the -1 of a failed find, so callers can chain the two. An entity
// such as BREP_OUTER_LOOP_CODE (5402) is below the limit of 65536 and gives none.
WFI_ENTITY *BrepTopoCopy::record(int32_t k) const
{
    if (k < 0 || k >= size()) return nullptr;
    WFI_VALUE v = entities[k];
    return v >= SMALL_CODE_LIMIT ? (WFI_ENTITY *)v : nullptr;
}

int BrepTopoCopy::record_type(int32_t k) const
{
    WFI_ENTITY *e = record(k);
    int type = 0;
    if (!e || wfi230(e, &type) != 0) return 0;
    return type;
}

// Both outputs stay null on failure, and body is set only after the descriptor 127 read has
// succeeded. The lists can still be null with status 0, so a caller that uses them has to test for
// that.
extern "C" int brep_export_body_record(WFI_ENTITY *solid, WFI_ENTITY **body, WFI_TOPO_LISTS **lists)
{
    *body = nullptr;
    if (lists) *lists = nullptr;
    WFI_ENTITY_REF *ref = nullptr;
    if (int status = wfi_element<150>(solid, 1, &ref)) return status;
    if (!ref || !ref->entity) return WFI_NO_ARRAY;
    WFI_TOPO_LISTS *l = nullptr;
    if (int status = wfi_element<127>(ref->entity, 1, &l)) return status;
    *body = ref->entity;
    if (lists) *lists = l;
    return 0;
}

extern "C" int brep_export_source_id(WFI_ENTITY *solid)
{
    void *info = nullptr;
    if (wfi265(solid, &info) != 0 || !info) return 0;
    return static_cast<const WFI_SOURCE_INFO *>(info)->id;
}

// A missing record or a failed type query counts as not writable, so callers may pass the result
// of record() directly.
extern "C" int brep_export_surface_writable(WFI_ENTITY *surface)
{
    int type = 0;
    if (!surface || wfi230(surface, &type) != 0) return 0;
    switch (type) {
        case WFI_TYPE_KV_CYLINDER:
        case WFI_TYPE_KV_CONE:
        case WFI_TYPE_KV_SPHERE:
        case WFI_TYPE_KV_REVOLUTION:
        case WFI_TYPE_KV_EXTRUSION:
        case WFI_TYPE_KV_TORUS:
        case WFI_TYPE_KV_PLANE: return 1;
        case WFI_TYPE_KV_BSURFACE: {
            WFI_BSURFACE *b = nullptr;
            return wfi_element<WFI_TYPE_KV_BSURFACE>(surface, 1, &b) == 0 && b &&
                   (b->dimension == 3 || b->dimension == 4);
        }
        default: return 0;
    }
}

extern "C" int brep_export_curve_writable(WFI_ENTITY *curve)
{
    int type = 0;
    if (!curve || wfi230(curve, &type) != 0) return 0;
    switch (type) {
        case WFI_TYPE_KV_LINE:
        case WFI_TYPE_KV_CIRCLE:
        case WFI_TYPE_KV_ELLIPSE: return 1;
        case WFI_TYPE_KV_BCURVE: {
            WFI_BCURVE *b = nullptr;
            return wfi_element<WFI_TYPE_KV_BCURVE>(curve, 1, &b) == 0 && b &&
                   (b->dimension == 3 || b->dimension == 4);
        }
        default: return 0;
    }
}

extern "C" int brep_export_part_index(int value) { return value == 2 ? 1 : value; }
