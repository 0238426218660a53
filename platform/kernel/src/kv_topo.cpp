// Geometry entities and the walks over a body's topology (always in the same order: shells in
// body order, faces in shell order, loops in face order, fins in loop order, edges and vertices
// in order of first use).
#include "kv_model.hpp"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>

#include <set>

namespace kv {

// Wraps curves, surfaces and points as tagged entities in the session and finds its way between
// bodies and their parts. Geometry gets its type code from its library class when its entity is
// made, and a table in the session, indexed by geometry tag, remembers who was given it. Going up,
// parent links lead to the body, except that edges and vertices go through an entity using them.
// Going down, a walk follows child lists and marks met tags, so that shared edges and vertices
// come out once. Fins and faces of an edge are read from adjacency kept per body.
int32_t curve_type_of(const Handle(Geom_Curve) & c)
{
    if (c.IsNull()) return 0;
    if (c->IsKind(STANDARD_TYPE(Geom_TrimmedCurve))) return VK_TYPE_TRCURVE;
    if (c->IsKind(STANDARD_TYPE(Geom_Line))) return VK_TYPE_LINE;
    if (c->IsKind(STANDARD_TYPE(Geom_Circle))) return VK_TYPE_CIRCLE;
    if (c->IsKind(STANDARD_TYPE(Geom_Ellipse))) return VK_TYPE_ELLIPSE;
    if (c->IsKind(STANDARD_TYPE(Geom_OffsetCurve))) return VK_TYPE_OFFSET_CURVE;
    // Every other curve class ends here, Bezier curves included, so this code does not prove that
    // the curve is a Geom_BSplineCurve.
    return VK_TYPE_BCURVE;
}

int32_t surface_type_of(const Handle(Geom_Surface) & s)
{
    if (s.IsNull()) return 0;
    // A trimmed surface reports the type of what it trims: a rectangular patch of a cylinder gives
    // VK_TYPE_CYL. A trimmed curve, in contrast, keeps a type of its own.
    if (s->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface)))
        return surface_type_of(Handle(Geom_RectangularTrimmedSurface)::DownCast(s)->BasisSurface());
    if (s->IsKind(STANDARD_TYPE(Geom_Plane))) return VK_TYPE_PLANE;
    if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) return VK_TYPE_CYL;
    if (s->IsKind(STANDARD_TYPE(Geom_ConicalSurface))) return VK_TYPE_CONE;
    if (s->IsKind(STANDARD_TYPE(Geom_SphericalSurface))) return VK_TYPE_SPHERE;
    if (s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))) return VK_TYPE_TORUS;
    if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion))) return VK_TYPE_SWEPT;
    if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution))) return VK_TYPE_SPUN;
    if (s->IsKind(STANDARD_TYPE(Geom_OffsetSurface))) return VK_TYPE_OFFSET;
    return VK_TYPE_BSURF;
}

bool is_curve(const Entity *e) { return e && e->cls == VK_CLASS_CURVE; }

int32_t new_curve(const Handle(Geom_Curve) & c)
{
    int32_t t = new_entity(VK_CLASS_CURVE, curve_type_of(c));
    get(t)->curve = c;
    return t;
}

int32_t new_curve2d(const Handle(Geom2d_Curve) & c)
{
    int32_t t = new_entity(VK_CLASS_CURVE, VK_TYPE_BCURVE2D);
    get(t)->curve2d = c;
    return t;
}

int32_t new_spcurve(int32_t surface, const Handle(Geom2d_Curve) & c2, const Handle(Geom_Curve) & c3)
{
    int32_t t = new_entity(VK_CLASS_CURVE, VK_TYPE_SPCURVE);
    Entity *e = get(t);
    e->curve2d = c2;
    e->curve = c3;
    // The surface is recorded as used by this curve, so the curve turns up among the surface's
    // candidate users.
    e->on_surf = surface;
    refer(surface, t);
    return t;
}

int32_t new_surface(const Handle(Geom_Surface) & s)
{
    int32_t t = new_entity(VK_CLASS_SURFACE, surface_type_of(s));
    get(t)->surf = s;
    return t;
}

// Marks the geometry as referenced and appends the user to its list. Nothing is taken out here
// when a user later moves to other geometry, so the lists can hold stale entries.
void refer(int32_t geom, int32_t user)
{
    Entity *e = get(geom);
    if (!e) return;
    e->referenced = true;
    if (Entity *u = get(user); u && u->partition != e->partition) e->pinned = true;
    std::vector<std::vector<int32_t>> &given = S().given_to;
    if (given.size() <= size_t(geom)) given.resize(size_t(geom) + 1);
    std::vector<int32_t> &users = given[size_t(geom)];
    // Only the last entry is compared, which keeps the call cheap: users 5, 5, 7, 5 are stored as
    // 5, 7, 5, so a reader must expect repeats.
    if (users.empty() || users.back() != user) users.push_back(user);
}

// Gives tags that may use the geometry; a caller has to check that each still does. The reference
// points into the session's table, which refer can resize, so do not hold it across a call to
// refer.
const std::vector<int32_t> &candidate_users(int32_t geom)
{
    static const std::vector<int32_t> none;
    const std::vector<std::vector<int32_t>> &given = S().given_to;
    return geom > 0 && size_t(geom) < given.size() ? given[size_t(geom)] : none;
}

int32_t new_point(const gp_Pnt &p)
{
    int32_t t = new_entity(VK_CLASS_POINT, 0);
    get(t)->pnt = p;
    return t;
}

// The handle is null for a tag that is no curve, and also for a curve made by new_curve2d, which
// sets no 3D curve.
Handle(Geom_Curve) curve_of(int32_t tag)
{
    const Entity *e = look(tag, VK_CLASS_CURVE);
    if (!e) return nullptr;
    return e->curve;
}

Handle(Geom_Surface) surface_of(int32_t tag)
{
    const Entity *e = look(tag, VK_CLASS_SURFACE);
    return e ? e->surf : nullptr;
}

int32_t body_of(int32_t topol)
{
    // The longest climb by parent links, fin, loop, face, shell, body, takes five rounds; the
    // limit of eight ends a walk over looping links with 0.
    for (int guard = 0; guard < 8; guard++) {
        const Entity *e = look(topol);
        if (!e) return 0;
        if (e->cls == VK_CLASS_BODY) return topol;
        if (e->cls == VK_CLASS_EDGE || e->cls == VK_CLASS_VERTEX) {
            // Edges and vertices reach their body through a fin or an edge that uses them: the one
            // last found when it still does, else a search that remembers what it found.
            auto uses = [&](const Entity &o) {
                // The search below reads the entity slots directly, so being alive has to be
                // tested here.
                return o.alive &&
                       (e->cls == VK_CLASS_EDGE
                            ? o.cls == VK_CLASS_FIN && o.edge == topol
                            : o.cls == VK_CLASS_EDGE &&
                                  std::find(o.kids.begin(), o.kids.end(), topol) != o.kids.end());
            };
            // The remembered user is tested again because the topology may have changed since. If
            // it no longer leads to a body, the full search follows.
            if (const Entity *h = look(e->up); h && uses(*h)) {
                if (int32_t b = body_of(e->up)) return b;
            }
            Session &s = S();
            // This scan grows with the whole session, not with the body. A user that leads to no
            // body is passed over and the scan goes on; a vertex recurses through its edge, and
            // that edge through a fin.
            for (size_t i = 1; i < s.ents.size(); i++)
                if (uses(s.ents[i]))
                    if (int32_t b = body_of(int32_t(i))) {
                        get(topol)->up = int32_t(i); // written through get: marks keep it
                        return b;
                    }
            return 0;
        }
        topol = e->parent;
    }
    return 0;
}

namespace {

// Which tags a walk has already met: a tag is met when its slot holds the walk's number, so a
// new walk starts by taking the next number instead of clearing anything.
struct Met {
    std::vector<uint32_t> slot;
    uint32_t walk = 0;
    void begin()
    {
        // When the counter wraps to 0, old marks could match new walk numbers, so all are cleared.
        // Numbering restarts at 1 because 0 is what an unmet slot holds.
        if (++walk == 0) {
            std::fill(slot.begin(), slot.end(), 0);
            walk = 1;
        }
        // Growing by half as much again spares a resize at each new entity: 1000 entities give
        // 1564 slots.
        if (slot.size() < S().ents.size())
            slot.resize(S().ents.size() + S().ents.size() / 2 + 64, 0);
    }
    // True the first time the walk meets the tag.
    bool first(int32_t t)
    {
        if (size_t(t) >= slot.size()) slot.resize(size_t(t) + slot.size() / 2 + 64, 0);
        if (slot[t] == walk) return false;
        slot[t] = walk;
        return true;
    }
};

} // namespace

void body_entities(int32_t body, int32_t cls, std::vector<int32_t> &out)
{
    out.clear();
    const Entity *b = look(body, VK_CLASS_BODY);
    if (!b) return;
    thread_local Met seen; // the walk calls nothing that walks again
    seen.begin();
    auto add = [&](int32_t t) {
        // Tag 0 stands for no entity, as on a fin without an edge, and is dropped before it can be
        // marked.
        if (t > 0 && seen.first(t)) out.push_back(t);
    };
    for (int32_t sh : b->kids) {
        if (cls == VK_CLASS_SHELL) {
            add(sh);
            continue;
        }
        const Entity *s = look(sh);
        if (!s) continue;
        for (int32_t f : s->kids) {
            if (cls == VK_CLASS_FACE) {
                add(f);
                continue;
            }
            const Entity *fe = look(f);
            if (!fe) continue;
            for (int32_t l : fe->kids) {
                if (cls == VK_CLASS_LOOP) {
                    add(l);
                    continue;
                }
                const Entity *le = look(l);
                if (!le) continue;
                for (int32_t fin : le->kids) {
                    if (cls == VK_CLASS_FIN) {
                        add(fin);
                        continue;
                    }
                    const Entity *fi = look(fin);
                    if (!fi) continue;
                    if (cls == VK_CLASS_EDGE) {
                        add(fi->edge);
                        continue;
                    }
                    // Only vertices are still wanted here, and they come in the order the edge
                    // lists them.
                    if (const Entity *ed = look(fi->edge))
                        for (int32_t v : ed->kids) add(v);
                }
            }
        }
    }
    // Edges and vertices that no loop reaches (wire or acorn parts of a body) come last.
    if (cls == VK_CLASS_EDGE || cls == VK_CLASS_VERTEX)
        for (int32_t t : b->ints)
            if (const Entity *e = look(t)) {
                // Tags already met through a loop are refused by add, so an edge listed in both
                // places keeps its earlier position.
                if (e->cls == cls)
                    add(t);
                else if (cls == VK_CLASS_VERTEX && e->cls == VK_CLASS_EDGE)
                    for (int32_t v : e->kids) add(v);
            }
}

// The fins of an edge in the body's walk order, from the body's kept adjacency.
void edge_fins(int32_t edge, std::vector<int32_t> &fins)
{
    fins.clear();
    // Holding the shared pointer keeps the adjacency alive until the list is copied out.
    std::shared_ptr<const Adjacency> adj = adjacency_of(body_of(edge));
    auto it = adj->edge_fins.find(edge);
    if (it != adj->edge_fins.end()) fins = it->second;
}

// Works as edge_fins does: the caller gets its own copy, left empty when the adjacency has no
// entry for the edge.
void edge_faces(int32_t edge, std::vector<int32_t> &faces)
{
    faces.clear();
    std::shared_ptr<const Adjacency> adj = adjacency_of(body_of(edge));
    auto it = adj->edge_faces.find(edge);
    if (it != adj->edge_faces.end()) faces = it->second;
}

} // namespace kv
