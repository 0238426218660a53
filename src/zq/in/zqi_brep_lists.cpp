// The neutral topology lists of an exported body, made from its kernel lists: types, labels,
// child label lists and, per item, its geometry record or a store cell holding its type code.
// A face or edge whose geometry cannot be read makes the body a sheet; a vertex or fin that
// cannot be read ends the lists.
#include "zqi_bodies.h"

#include <stdlib.h>

#include <unordered_map>
#include <vector>

#include "cadapi/classic.h"
#include "cadapi/qf.h"
#include "xlfui_message.h"
#include "wfi_types.h"

namespace {

enum { MSG_TOPOLOGY = 37108 };

// Set before each fin is read to the record of that fin's face, or to null when the face has no
// record. It describes only the fin being read.
WFI_ENTITY *current_face = nullptr;

// Hands the code back unchanged, so a caller can report and return in one statement.
int report(const char *text, const char *where, int code)
{
    xlfui_processMessage(MSG_TOPOLOGY, 0, text, where, "");
    return code;
}

// Kernel list positions count from 1, hence the start value. An empty list gives an empty vector
// and 0 without a kernel read.
int read_all(int32_t list, int n, std::vector<int32_t> &out)
{
    out.assign((size_t)n, 0);
    int one = 1, ifail = 0;
    if (n > 0) gtinli_(&list, &one, &n, out.data(), &ifail);
    return ifail;
}

// A neutral list of the labels of a kernel child list.
int child_list(int32_t kernel, WFI_LIST **out)
{
    *out = nullptr;
    // The kernel labels are read in full before the neutral list is made, so a kernel failure
    // leaves *out null. A failure while adding leaves the partly filled list in *out.
    int n = 0, ifail = 0;
    colist_(&kernel, &n, &ifail);
    std::vector<int32_t> kids;
    if (ifail == 0) ifail = read_all(kernel, n, kids);
    if (ifail) return ifail;
    int st = wfi800(out);
    for (size_t i = 0; st == 0 && i < kids.size(); i++) st = wfi811(*out, kids[i]);
    return st;
}

} // namespace

extern "C" {

// Gives 0 when the properties cannot be read. A layer outside 1 to 256 is packed as layer 1, so 0
// and 300 both become 1.
int32_t zqi_display_word(int32_t object)
{
    QF_OBJ_disp_props_t d = {};
    if (QF_OBJ_ask_display_properties(object, &d) != 0) return 0;
    WFI_DISPLAY_WORD w = {d.layer, d.color, d.line_width, d.font, d.blank_status};
    if (w.layer < 1 || w.layer > 256) w.layer = 1;
    return wfi_pack_display(w);
}

WFI_ENTITY *kvi_current_face_record(void) { return current_face; }
void kvi_set_current_face_record(WFI_ENTITY *face) { current_face = face; }

// The lists run in parallel: position i of each describes the same item, and the length of the
// type list sets the count for all. kind goes in as the body's type and may come back as sheet.
int cre_wfi_lst(int32_t body, WFI_ENTITY **body_record, int32_t types, int32_t labels,
                int32_t children, int32_t entities, WFI_LIST **out_types, WFI_LIST **out_labels,
                WFI_LIST **out_children, WFI_LIST **out_entities, int *kind)
{
    const char *where = "Function: cre_wfi_lst";
    WFI_LIST **outs[4] = {out_types, out_labels, out_children, out_entities};
    int st = 0;
    for (int i = 0; i < 4 && st == 0; i++) st = wfi800(outs[i]);
    if (st) return report("Could NOT create topology lists", where, st);
    const int32_t display = zqi_display_word(body);
    int n = 0, ifail = 0;
    colist_(&types, &n, &ifail);
    std::vector<int32_t> type, label, value;
    if (ifail == 0) ifail = read_all(types, n, type);
    if (ifail == 0) ifail = read_all(labels, n, label);
    if (ifail == 0) ifail = read_all(entities, n, value);
    // One block from the store rather than a vector: the entity list keeps addresses into it,
    // which must stay valid after this function returns.
    int32_t *cells = nullptr;
    if (ifail == 0 && n > 0) wfi005((int)(sizeof(int32_t) * (size_t)n), (void **)&cells);
    if (ifail || (n > 0 && !cells))
        return report("Could NOT allocate space for topology lists", where, ifail ? ifail : -1);
    for (int i = 0; i < n && st == 0; i++) st = wfi811(*out_types, type[i]);
    if (st) return report("Could NOT add 'type' topology lists to part", where, st);
    for (int i = 0; i < n && st == 0; i++) st = wfi811(*out_labels, label[i]);
    if (st) return report("Could NOT add 'label' topology lists to part", where, st);

    // Taken before the loop, because a face or edge that fails there changes *kind. Only a body
    // that arrived as a sheet gets the partner links at the end.
    const bool sheet_on_entry = *kind == VK_BODY_TYPE_SHEET;
    std::vector<WFI_ENTITY *> records((size_t)n, nullptr);
    // Faces come before fins: each fin finds its face's item here, not by a search.
    std::unordered_map<int32_t, int> face_item;
    int geometry = 0;
    for (int i = 0; i < n; i++) {
        int32_t kids = 0, one = 1, pos = i + 1;
        gttgli_(&children, &pos, &one, &kids, &ifail);
        // An item without a child list, such as a vertex, still adds a null entry, which keeps the
        // child list in step with the others.
        WFI_LIST *child = nullptr;
        if (ifail == 0 && kids != 0) st = child_list(kids, &child);
        if (ifail == 0 && st == 0) st = wfi811(*out_children, (WFI_VALUE)child);
        if (ifail || st)
            return report("Could NOT add 'child' topology lists to part", where,
                          ifail ? ifail : st);
        cells[i] = value[i];
        WFI_ENTITY *rec = nullptr;
        // An item whose value is 0 is read through its own label: an edge 812 on an SP-curve has
        // value 0 and gets key 812. A reversed face with value -455 keeps the negative key.
        int32_t lab = label[i], key = value[i] ? value[i] : label[i];
        int rc = 0;
        switch (type[i]) {
            case VK_CLASS_VERTEX:
                if ((rc = cre_wfi_ent(body_record, &lab, &key, &rec)) != 0) {
                    report("Could NOT create wfi geometry", "", rc);
                    return rc;
                }
                break;
            case VK_CLASS_FACE:
            case VK_CLASS_EDGE:
                // Entered before the geometry is read, so a fin of a face that failed finds the
                // item and gets its null record.
                if (type[i] == VK_CLASS_FACE) face_item[label[i]] = i;
                if ((rc = cre_wfi_ent(body_record, &lab, &key, &rec)) != 0) {
                    report("Could NOT create wfi geometry", where, rc);
                    geometry |= rc;
                    *kind = VK_BODY_TYPE_SHEET;
                    rec = nullptr;
                }
                break;
            case VK_CLASS_FIN: {
                // A fin's value is itself a tag list: slot 1 holds an SP-curve or 0, slot 2 takes
                // the face found here. The list, not the fin's label, is passed to cre_wfi_ent.
                int32_t fin_list = value[i], slot = 0, face = 0, two = 2, fcount = 0, flist = 0;
                int cls = VK_CLASS_FACE;
                gttgli_(&fin_list, &one, &one, &slot, &ifail);
                if (ifail == 0) idcoen_(&label[i], &cls, &fcount, &flist, &ifail);
                if (ifail == 0 && fcount > 0) gttgli_(&flist, &one, &one, &face, &ifail);
                // The deletion has its own status, so it cannot overwrite a failure in ifail that
                // the next steps test.
                int dfail = 0;
                if (flist) delist_(&flist, &dfail);
                if (ifail == 0) ptinli_(&fin_list, &two, &one, &face, &ifail);
                auto f = face_item.find(face);
                kvi_set_current_face_record(f != face_item.end() ? records[f->second] : nullptr);
                key = slot;
                if (ifail == 0) ifail = cre_wfi_ent(body_record, &fin_list, &key, &rec);
                if (ifail) {
                    report("Could NOT create wfi geometry", where, ifail);
                    return ifail;
                }
                break;
            }
        }
        records[i] = rec;
        WFI_VALUE entry = (WFI_VALUE)rec;
        // Loops, shells and bodies have no record, so their entry is the address of their type
        // code. A reader must check the type list before using the pointer. Fin records do not get
        // the body's display word.
        if (type[i] == VK_CLASS_LOOP || type[i] == VK_CLASS_SHELL || type[i] == VK_CLASS_BODY)
            entry = (WFI_VALUE)&cells[i];
        else if (rec && type[i] != VK_CLASS_FIN)
            wfi246(rec, 0, 0, display);
        if ((st = wfi811(*out_entities, entry)) != 0)
            return report("Could NOT add 'entity' topology lists to part", where, st);
    }

    if (sheet_on_entry) {
        // Partner fins of a sheet: each SP-curve of a two-fin edge refers to the other one.
        std::unordered_map<int32_t, int> item_of;
        for (int i = 0; i < n; i++) item_of[label[i]] = i;
        // A second pass is needed because a fin's partner may come later in the list, when its
        // record would not exist yet.
        for (int i = 0; i < n; i++) {
            if (type[i] != VK_CLASS_FIN || !records[i]) continue;
            int cls = VK_CLASS_EDGE, fcls = VK_CLASS_FIN, count = 0;
            int32_t list = 0, edge = 0, one = 1;
            std::vector<int32_t> fins;
            idcoen_(&label[i], &cls, &count, &list, &ifail);
            if (ifail == 0 && count == 1) gttgli_(&list, &one, &one, &edge, &ifail);
            int dfail = 0;
            if (list) delist_(&list, &dfail);
            // Cleared because the first list is already deleted; if the next query is skipped, the
            // later deletion must not see the old tag.
            list = 0;
            if (ifail == 0 && edge) idcoen_(&edge, &fcls, &count, &list, &ifail);
            // An edge with one fin, or with more than two, has no single partner and is left
            // alone.
            if (ifail == 0 && count == 2) {
                fins.resize(2);
                int two = 2;
                gttgli_(&list, &one, &two, fins.data(), &ifail);
            }
            if (list) delist_(&list, &dfail);
            if (ifail || fins.size() != 2) continue;
            // Each visit writes into the partner's record: with fins 71 and 74, visiting 71 makes
            // 74 refer to 71, and visiting 74 does the reverse.
            auto other = item_of.find(fins[0] == label[i] ? fins[1] : fins[0]);
            if (other == item_of.end() || !records[other->second]) continue;
            int other_type = 0;
            WFI_ENTITY_REF *ref = nullptr;
            if (wfi230(records[other->second], &other_type) == 0 &&
                other_type == WFI_TYPE_KV_CURVE_ON_SURFACE &&
                wfi_element<111>(records[other->second], 1, &ref) == 0 && ref)
                ref->entity = records[i];
        }
    }
    // Lists made although a face or edge went without geometry: -1, kept apart from failures.
    return st ? st : geometry ? -1 : 0;
}

} // extern "C"
