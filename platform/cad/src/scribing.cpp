// Scribing of faces, the change bulletin and update board that bring the CAD objects of edited
// bodies up to date, and undo marks over the whole session (kernel model, objects, bodies).
#include "cadapi/faces.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cadapi/classic.h"
#include "classic_frame.h"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"
#include "kvkernel/vkx_scribe.h"
#include "model.h"

using namespace cad;

namespace {

// The bulletin (bodies changed while it is open) and the board (bodies waiting for an update).
bool bulletin_open = false;
// Both sets hold kernel body tags, not object tags, and a body edited several times is in each set
// once.
std::set<int32_t> bulletin, board;
tag_t current_body = 0;

// What an undo mark brings back besides the kernel model.
struct BodyState {
    std::vector<tag_t> faces, edges;
};
// The length of the part's order list at the mark, counting emptied slots too, and its dirty flag.
struct PartState {
    size_t objects = 0;
    bool dirty = false;
};
// One mark: the kernel's own marks, and for the parts loaded at that time the state that
// restore_part needs to bring the objects back in step with the kernel.
struct UndoMark {
    std::string name;
    std::vector<int32_t> kernel;
    std::map<tag_t, PartState> parts;
    std::map<tag_t, BodyState> bodies;
    std::map<tag_t, int32_t> bindings; // face and edge objects: their kernel entities
};
// The map must stay ordered by mark number, because CMERR_undo_to_mark drops the later marks as
// the range above the one it goes to.
std::map<int, UndoMark> marks;
int last_mark = 0;

void note_part(UndoMark &m, Part *p)
{
    // The order list grows at its end and destroyed or moved objects leave a 0 in their slot, so
    // its length is enough to tell later objects from earlier ones.
    m.parts[p->tag] = {p->order.size(), p->dirty};
    for (tag_t t : p->order) {
        Object *o = t ? find_object(t) : nullptr;
        if (!o || o->type != QF_solid_type) continue;
        if (o->body)
            m.bodies[t] = {o->body->faces, o->body->edges};
        else if (o->bpart.body)
            m.bindings[t] = o->bpart.kernel;
    }
}

// Objects made in the part since the mark die; bodies get their face and edge objects back.
void restore_part(const UndoMark &m, Part *p, const PartState &was)
{
    // With 12 slots at the mark and 15 now, slots 12 to 14 are later. They are copied because
    // destroy_object writes zeros into the list while this runs; the minimum keeps the start
    // inside a shorter list.
    std::vector<tag_t> later(p->order.begin() + std::min(was.objects, p->order.size()),
                             p->order.end());
    // Newest first. Each tag is looked up again, since destroying one object may already have
    // taken a dependent one with it.
    for (auto it = later.rbegin(); it != later.rend(); ++it)
        if (Object *o = *it ? find_object(*it) : nullptr) destroy_object(o);
    for (tag_t t : p->order) {
        Object *o = t ? find_object(t) : nullptr;
        if (!o || o->type != QF_solid_type) continue;
        if (o->body) {
            auto b = m.bodies.find(t);
            if (b != m.bodies.end()) {
                o->body->faces = b->second.faces;
                o->body->edges = b->second.edges;
            }
        } else if (auto k = m.bindings.find(t); k != m.bindings.end()) {
            // Goes through bind_kernel rather than setting the field, so that the map from kernel
            // entity to object is corrected as well.
            bind_kernel(o, k->second);
        }
    }
    // Comes last, because destroy_object marks the part as changed.
    p->dirty = was.dirty;
}

} // namespace

extern "C" {

void crcpcu_(const int32_t *surface, const int *kind, const double *param, int32_t *curve,
             int *ifail)
{
    if (!surface || !kind || !param || !curve) return put(ifail, VK_ERR_BAD_ARG);
    *curve = 0;
    if (*kind != CLASSIC_ISO_CONSTANT_U && *kind != CLASSIC_ISO_CONSTANT_V)
        return put(ifail, VK_ERR_BAD_ARG);
    int constant_u = *kind == CLASSIC_ISO_CONSTANT_U;
    put(ifail, quietly([&] { return VKX_surface_iso_curve(*surface, constant_u, *param, curve); }));
}

void scribe_(const int32_t *face, const int32_t *curve, const double start[3], const double end[3],
             int32_t *new_faces, int *ifail)
{
    if (!face || !curve || !start || !end || !new_faces) return put(ifail, VK_ERR_BAD_ARG);
    *new_faces = 0;
    // A minor body takes the curve as an edge of its own (*new_faces then lists the edge).
    int32_t cls = 0;
    if (VK_ENTITY_ask_class(*face, &cls) == 0 && cls == VK_CLASS_BODY)
        return put(ifail, scribe_minor_body(*face, *curve, start, end, new_faces));
    int32_t kbody = 0;
    // The owning body is asked before the scribe, to be entered in the bulletin afterwards; kbody
    // stays 0 when the kernel gives none.
    VK_FACE_ask_body(*face, &kbody);
    int scribed = 0, n = 0;
    int32_t *made = nullptr;
    int rc =
        quietly([&] { return VKX_face_scribe(*face, *curve, start, end, &scribed, &n, &made); });
    // The list is made even when no face was, so a caller told CLASSIC_NOTHING_SCRIBED still has a
    // list, an empty one if no face came back.
    if (rc == 0) rc = VKX_list_create(10003, new_faces);
    if (rc == 0 && n > 0) rc = VKX_list_put_ints(*new_faces, 0, n, made);
    // The kernel's array has been copied into the list by now; freeing it here covers the failure
    // paths too, and a null pointer does no harm.
    std::free(made);
    if (rc == 0 && !scribed) rc = CLASSIC_NOTHING_SCRIBED;
    // Reached with rc still 0 only when something was scribed, so a body left as it was is not
    // noted.
    if (rc == 0 && bulletin_open && kbody) bulletin.insert(kbody);
    put(ifail, rc);
}

void pxebul_(int *ifail)
{
    bulletin_open = true;
    bulletin.clear();
    put(ifail, 0);
}

// Closing discards the bulletin. Bodies that are to be updated must be moved to the board with
// update_zq_board before this call.
void cmlog_(int *ifail)
{
    bulletin_open = false;
    bulletin.clear();
    put(ifail, 0);
}

int es0004_(const tag_t *body)
{
    if (!body) return QF_ERR_BAD_ARGUMENT;
    Object *o = find_object(*body, QF_solid_type);
    if (!o || !o->body) return QF_ERR_BAD_TAG;
    current_body = *body;
    return QF_OK;
}

int update_zq_board(int)
{
    // Adds to what already waits on the board and leaves the bulletin as it is; calling twice adds
    // nothing new.
    board.insert(bulletin.begin(), bulletin.end());
    return QF_OK;
}

int process_zq_board(void)
{
    CAD_NEED_SESSION();
    int rc = QF_OK;
    // A failure on one body does not stop the others; the last failure code is returned. Kernel
    // bodies without an object are passed over.
    for (int32_t kbody : board) {
        tag_t body = 0;
        if (QF_KV_ask_object_of_kv_tag(kbody, &body) != QF_OK || !body) continue;
        QF_list_p_t faces = nullptr, edges = nullptr;
        if (int r = QF_MODL_ask_body_faces(body, &faces)) rc = r;
        if (int r = QF_MODL_ask_body_edges(body, &edges)) rc = r;
        // The lists are not used, only the return codes of the enquiries, so they are freed at
        // once.
        QF_MODL_delete_list(&faces);
        QF_MODL_delete_list(&edges);
        if (Object *o = find_object(body)) touch(find_part(o->part));
    }
    board.clear();
    return rc;
}

int CMERR_set_undo_mark(const char *name, int *mark)
{
    CAD_NEED_SESSION();
    if (!mark) return QF_ERR_BAD_ARGUMENT;
    *mark = 0;
    return guard([&] {
        UndoMark m;
        m.name = name ? name : "";
        int32_t km[VKX_UNDO_MARKS_MAX];
        int n = 0;
        // The kernel mark comes first: when it fails, nothing is stored and the caller's mark
        // stays 0.
        if (VKX_undo_mark_create(km, VKX_UNDO_MARKS_MAX, &n) != 0) return QF_ERR_KERNEL;
        m.kernel.assign(km, km + n);
        for (auto &p : session().parts) note_part(m, p.get());
        *mark = ++last_mark;
        marks[*mark] = std::move(m);
        return QF_OK;
    });
}

// Undoing uses the mark up: a second call with the same number is a bad argument. With marks 1, 2
// and 3, undoing to 2 leaves only mark 1.
int CMERR_undo_to_mark(int mark)
{
    CAD_NEED_SESSION();
    auto it = marks.find(mark);
    if (it == marks.end()) return QF_ERR_BAD_ARGUMENT;
    return guard([&] {
        // Moved out before the erase, which destroys the map's entry and with it the lists needed
        // below.
        UndoMark m = std::move(it->second);
        marks.erase(it);
        // Marks set after this one describe states that no longer exist.
        for (auto later = marks.upper_bound(mark); later != marks.end();)
            later = marks.erase(later);
        // The kernel goes back before the objects, so that restore_part binds faces and edges to
        // entities of the restored model.
        int rc = VKX_undo_mark_goto(m.kernel.data(), static_cast<int>(m.kernel.size()));
        VKX_undo_mark_delete(m.kernel.data(), static_cast<int>(m.kernel.size()));
        // Parts closed since the mark are not found and are skipped; parts loaded since are not in
        // the mark and stay untouched.
        for (auto &[tag, was] : m.parts)
            if (Part *p = find_part(tag)) restore_part(m, p, was);
        board.clear();
        bulletin.clear();
        return rc == 0 ? QF_OK : QF_ERR_KERNEL;
    });
}

} // extern "C"
