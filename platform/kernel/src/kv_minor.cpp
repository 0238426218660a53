// Minor bodies: bodies of no faces whose edges stand alone in the body's list of wire parts.
// The part reader scribes a curve onto one to hand the curve to the CAD side as an edge.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx_model.h"

#include <algorithm>
#include <cmath>

namespace kv {
bool curve_param(const Handle(Geom_Curve)& c, const gp_Pnt& p, double& t, double& dist);
}

using namespace kv;

namespace {

// A vertex at the point, 0 when no point entity could be made.
int32_t new_vertex(const gp_Pnt& p) {
  int32_t point = new_point(p);
  int32_t v = new_entity(VK_CLASS_VERTEX, 0);
  get(v)->geom = point;
  refer(point, v);
  return v;
}

}  // namespace

extern "C" {

int VKX_minor_body_create(int32_t* body) VK_ENTRY("VKX_minor_body_create", {
  if (!body) return VK_ERR_BAD_ARG;
  *body = new_entity(VK_CLASS_BODY, 0);
  get(*body)->body_type = VKX_BODY_TYPE_MINOR;
  return 0;
})

int VKX_minor_body_scribe(int32_t body, int32_t curve, const double start[3], const double end[3], int32_t* edge)
    VK_ENTRY("VKX_minor_body_scribe", {
  if (!edge) return VK_ERR_BAD_ARG;
  *edge = 0;
  Entity* b = get(body, VK_CLASS_BODY);
  Entity* c = get(curve);
  if (!b || b->body_type != VKX_BODY_TYPE_MINOR || !c || !is_curve(c) || !start || !end) return VK_ERR_BAD_TAG;
  Handle(Geom_Curve) g = curve_of(curve);
  const gp_Pnt p0(start[0], start[1], start[2]), p1(end[0], end[1], end[2]);
  double t0 = 0, t1 = 0, d0 = 0, d1 = 0;
  if (g.IsNull() || !curve_param(g, p0, t0, d0) || !curve_param(g, p1, t1, d1))
    return fail("VKX_minor_body_scribe", VK_ERR_BAD_ARG, "the points are not on the curve");
  const double tol = 1e-6 * std::max(1.0, p0.Distance(gp_Pnt(0, 0, 0)));
  if (d0 > tol || d1 > tol) return fail("VKX_minor_body_scribe", VK_ERR_BAD_ARG, "the points are not on the curve");
  // Both points at one place of a closed curve: the edge runs once round it.
  const bool ring = p0.Distance(p1) <= tol;
  if (ring && g->IsPeriodic()) t1 = t0 + g->Period();
  else if (ring) t0 = g->FirstParameter(), t1 = g->LastParameter();
  if (t1 < t0) std::swap(t0, t1);
  if (!(t1 - t0 > 0)) return VKX_SCRIBE_NOTHING;
  const int32_t v0 = new_vertex(p0), v1 = ring ? v0 : new_vertex(p1);
  const int32_t e = new_entity(VK_CLASS_EDGE, 0);
  Entity* ee = get(e);
  ee->geom = curve;
  ee->t0 = t0;
  ee->t1 = t1;
  ee->has_range = true;
  ee->kids = ring ? std::vector<int32_t>{v0} : std::vector<int32_t>{v0, v1};
  ee->parent = body;
  refer(curve, e);
  get(v0)->up = e;
  get(v1)->up = e;
  get(body)->ints.push_back(e);
  topology_changed();
  *edge = e;
  return 0;
})

}  // extern "C"
