// Sharing of equal geometry between the faces, and between the edges, of a body.
//
// Each face (then each edge) in turn comes to refer to the first geometry kept before it that
// is the same as its own, or has its own kept. A large body keeps thousands of curves, so what
// is kept is found by the object it holds and by where it lies, not by a walk over all of it:
// equal lines, planes and points lie within 1e-12 of each other, so their first coordinates do.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vk.h"
#include "kvkernel/vkx_model.h"

#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>

#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace kv {
namespace {

// Whether two geometric entities are one: the same Open CASCADE object, or equal planes, lines
// or points.
bool same_geometry(const Entity* a, const Entity* b) {
  if (a->cls != b->cls) return false;
  if (a->cls == VK_CLASS_POINT) return a->pnt.Distance(b->pnt) < 1e-12;
  if (a->cls == VK_CLASS_CURVE) {
    if (a->curve.IsNull() || b->curve.IsNull()) return false;
    if (a->curve == b->curve) return true;
    Handle(Geom_Line) la = Handle(Geom_Line)::DownCast(a->curve), lb = Handle(Geom_Line)::DownCast(b->curve);
    return !la.IsNull() && !lb.IsNull() && la->Position().Location().Distance(lb->Position().Location()) < 1e-12 &&
           la->Position().Direction().IsEqual(lb->Position().Direction(), 1e-12);
  }
  if (a->cls == VK_CLASS_SURFACE) {
    if (a->surf.IsNull() || b->surf.IsNull()) return false;
    if (a->surf == b->surf) return true;
    Handle(Geom_Plane) pa = Handle(Geom_Plane)::DownCast(a->surf), pb = Handle(Geom_Plane)::DownCast(b->surf);
    return !pa.IsNull() && !pb.IsNull() && pa->Position().Location().Distance(pb->Position().Location()) < 1e-12 &&
           pa->Position().Direction().IsEqual(pb->Position().Direction(), 1e-12) &&
           pa->Position().XDirection().IsEqual(pb->Position().XDirection(), 1e-12);
  }
  return false;
}

// The Open CASCADE object of a curve or surface entity (null for others).
const Standard_Transient* object_of(const Entity* g) {
  if (g->cls == VK_CLASS_CURVE) return g->curve.get();
  if (g->cls == VK_CLASS_SURFACE) return g->surf.get();
  return nullptr;
}

// The first coordinate of a point, or of a line's or plane's location; false for geometry that
// is only ever the same as its own object.
bool place_of(const Entity* g, double& x) {
  if (g->cls == VK_CLASS_POINT) x = g->pnt.X();
  else if (Handle(Geom_Line) l = g->cls == VK_CLASS_CURVE ? Handle(Geom_Line)::DownCast(g->curve) : nullptr; !l.IsNull())
    x = l->Position().Location().X();
  else if (Handle(Geom_Plane) p = g->cls == VK_CLASS_SURFACE ? Handle(Geom_Plane)::DownCast(g->surf) : nullptr; !p.IsNull())
    x = p->Position().Location().X();
  else return false;
  return std::isfinite(x);
}

// Wider than any difference of first coordinates between geometry that is the same.
constexpr double PLACE_WINDOW = 1e-9;

// The geometry kept so far, in the order kept, found by its object and by its place.
struct Kept {
  std::vector<int32_t> order;
  std::unordered_set<int32_t> held;
  std::unordered_map<const Standard_Transient*, std::vector<size_t>> by_object;
  std::multimap<double, size_t> by_place;

  // The first kept entity, in the order kept, that is the same as geom (0 when none is).
  int32_t match(int32_t geom) const {
    const Entity* g = get(geom);
    size_t best = SIZE_MAX;
    auto consider = [&](size_t i) {
      if (i < best && order[i] != geom && same_geometry(get(order[i]), g)) best = i;
    };
    if (const Standard_Transient* o = object_of(g))
      if (auto it = by_object.find(o); it != by_object.end())
        for (size_t i : it->second) consider(i);
    double x;
    if (place_of(g, x))
      for (auto it = by_place.lower_bound(x - PLACE_WINDOW); it != by_place.end() && it->first <= x + PLACE_WINDOW; ++it)
        consider(it->second);
    return best == SIZE_MAX ? 0 : order[best];
  }

  void keep(int32_t geom) {
    if (!held.insert(geom).second) return;
    const Entity* g = get(geom);
    size_t i = order.size();
    order.push_back(geom);
    if (const Standard_Transient* o = object_of(g)) by_object[o].push_back(i);
    double x;
    if (place_of(g, x)) by_place.emplace(x, i);
  }
};

}  // namespace
}  // namespace kv

using namespace kv;

extern "C" {

int VKX_share_geometry(int32_t body, int* n_shared) VK_ENTRY("VKX_share_geometry", {
  if (!get(body, VK_CLASS_BODY)) return VK_ERR_BAD_TAG;
  int n = 0;
  for (int32_t cls : {VK_CLASS_FACE, VK_CLASS_EDGE}) {
    std::vector<int32_t> topo;
    body_entities(body, cls, topo);
    Kept kept;
    for (int32_t t : topo) {
      int32_t geom = get(t)->geom;
      if (!get(geom)) continue;
      if (int32_t match = kept.match(geom)) {
        get(t)->geom = match;
        refer(match, t);
        n++;
      } else {
        kept.keep(geom);
      }
    }
  }
  if (n) changed();
  if (n_shared) *n_shared = n;
  return 0;
})

}  // extern "C"
