// The body check: faults with their entity and detail, by selector.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_plane_curves.hpp"
#include "kv_check_memo.hpp"
#include "kv_digest.hpp"
#include "kv_entry.hpp"
#include "kv_face_integral.hpp"
#include "kv_geom_values.hpp"
#include "kv_model.hpp"
#include "kv_proximity_ahead.hpp"
#include "kv_shape_check.hpp"
#include "kvkernel/vkx_model.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace kv {
bool edge_range(int32_t edge, double& a, double& b, int32_t& va, int32_t& vb);
void closed_curve_ends(const Handle(Geom_Curve)& c, bool ring, double& a, double& b);
bool curve_param(const Handle(Geom_Curve)& c, const gp_Pnt& p, double& t, double& dist);
bool surface_uv(const Handle(Geom_Surface)& s, const gp_Pnt& p, double& u, double& v, double& dist);
bool surface_uv_near(const Handle(Geom_Surface)& s, const gp_Pnt& p, double su, double sv, double within, double& u,
                     double& v, double& dist);
// A local search from (u, v) for a point of s within the distance of p; true with its parameters.
bool surface_point_within(const Handle(Geom_Surface)& s, const gp_Pnt& p, double within, double& u, double& v);
void surface_g1_breaks(const Handle(Geom_BSplineSurface)& s, double angle, std::vector<double>& us,
                       std::vector<double>& vs);

// Distances below this are below what the geometric computations resolve.
constexpr double RESOLUTION = 1e-8;

double effective_tol(const Entity* e) { return std::max(e ? e->tol : DEFAULT_TOL, RESOLUTION); }

namespace {

struct Fault {
  int32_t code;
  int32_t entity;                // or a list of two faces
  std::vector<double> position;  // detail: a position
  std::vector<int32_t> tags;     // detail: vertices or edges
  int32_t entity2 = 0;           // the second face of a face pair (the entity is then the first)
};

struct Checker {
  std::set<int> sel;
  int limit = 0;
  bool box = false;  // the modelling-box test (asked for by VK_BODY_check only)
  std::vector<Fault> out;
  bool on(int s) const { return sel.empty() || sel.count(s); }
  bool full() const { return limit > 0 && int(out.size()) >= limit; }
  void add(Fault f) {
    if (!full()) out.push_back(std::move(f));
  }
};

// Segments of a sampled curve that cross (non-neighbours closer than the tolerance).
bool polyline_self_crosses(const std::vector<gp_Pnt>& p, double tol, gp_Pnt* where = nullptr) {
  gp_Pnt* where_ = where;
  auto seg_dist = [where_](const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& c, const gp_Pnt& d) {
    gp_Vec u(a, b), v(c, d), w(c, a);
    double A = u.Dot(u), B = u.Dot(v), C = v.Dot(v), D = u.Dot(w), E = v.Dot(w);
    double den = A * C - B * B, s, t;
    if (den < 1e-300) { s = 0; t = C > 0 ? E / C : 0; }
    else { s = (B * E - C * D) / den; t = (A * E - B * D) / den; }
    s = std::clamp(s, 0.0, 1.0);
    t = std::clamp(t, 0.0, 1.0);
    gp_Pnt ps = a.Translated(u * s), pt = c.Translated(v * t);
    if (where_) *where_ = gp_Pnt((ps.XYZ() + pt.XYZ()) / 2);
    return ps.Distance(pt);
  };
  size_t n = p.size();
  if (n < 4) return false;
  bool closed = p.front().Distance(p.back()) < tol;
  // The segments' boxes.
  std::vector<std::array<double, 6>> box(n - 1);
  for (size_t i = 0; i + 1 < n; i++)
    for (int k = 0; k < 3; k++) {
      box[i][k] = std::min(p[i].Coord(k + 1), p[i + 1].Coord(k + 1));
      box[i][k + 3] = std::max(p[i].Coord(k + 1), p[i + 1].Coord(k + 1));
    }
  // A sweep along one axis: segments sorted by their lowest coordinate along it; only those
  // whose boxes meet are measured. Which pairs are measured does not hang on the axis, only
  // which is measured first: where the crossing found is asked for, the sweep runs along x;
  // otherwise along the axis the points spread widest over, which parts the most pairs.
  int axis = 0;
  if (!where) {
    double widest = -1;
    for (int k = 0; k < 3; k++) {
      double lo = box[0][k], hi = box[0][k + 3];
      for (const auto& b : box) lo = std::min(lo, b[k]), hi = std::max(hi, b[k + 3]);
      if (hi - lo > widest) widest = hi - lo, axis = k;
    }
  }
  std::vector<size_t> order(n - 1);
  for (size_t i = 0; i + 1 < n; i++) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return box[a][axis] < box[b][axis]; });
  for (size_t oi = 0; oi < order.size(); oi++) {
    size_t i = order[oi];
    for (size_t oj = oi + 1; oj < order.size() && box[order[oj]][axis] <= box[i][axis + 3] + tol; oj++) {
      size_t a = std::min(i, order[oj]), b = std::max(i, order[oj]);
      if (b < a + 2 || (closed && a == 0 && b + 2 == n)) continue;  // neighbours share an end
      bool apart = false;
      for (int k = 0; k < 3 && !apart; k++)
        apart = box[b][k] > box[a][k + 3] + tol || box[a][k] > box[b][k + 3] + tol;
      if (apart) continue;
      if (seg_dist(p[a], p[a + 1], p[b], p[b + 1]) < tol) return true;
    }
  }
  return false;
}

// Faults of a single curve or surface (16602, 16604 continuity, 16611), continuity asked only
// when the session checks it.
void geometry_faults(const Entity* g, bool validity, bool continuity, std::vector<GeomFault>& out) {
  if (g->cls == VK_CLASS_CURVE && !g->curve.IsNull()) {
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(g->curve);
    if (validity && !b.IsNull()) {
      for (int i = 1; i < b->NbPoles(); i++)
        if (b->Pole(i).Distance(b->Pole(i + 1)) < 1e-12) {
          out.push_back({VKX_FAULT_DEGENERATE, {b->Pole(i).X(), b->Pole(i).Y(), b->Pole(i).Z()}});
          return;
        }
      std::vector<gp_Pnt> pts;
      const int N = 96;
      double f = b->FirstParameter(), l = b->LastParameter();
      for (int i = 0; i <= N; i++) pts.push_back(b->Value(f + (l - f) * i / N));
      if (polyline_self_crosses(pts, 1e-9)) out.push_back({VKX_FAULT_SELF_INT_GEOM, {}});
    }
    if (continuity && !b.IsNull())
      for (int i = 2; i < b->NbKnots(); i++) {
        gp_Pnt p;
        if (g1_break_at(b, i, 1e-6, &p)) {
          out.push_back({VKX_FAULT_NOT_G1, {p.X(), p.Y(), p.Z()}});
          break;
        }
      }
  }
  if (g->cls == VK_CLASS_SURFACE && !g->surf.IsNull()) {
    Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(g->surf);
    if (validity && !s.IsNull()) {
      gp_Pnt p0 = s->Pole(1, 1);
      bool all_same = true;
      for (int i = 1; i <= s->NbUPoles() && all_same; i++)
        for (int j = 1; j <= s->NbVPoles(); j++)
          if (s->Pole(i, j).Distance(p0) > 1e-12) { all_same = false; break; }
      if (all_same) out.push_back({VKX_FAULT_DEGENERATE, {p0.X(), p0.Y(), p0.Z()}});
    }
    if (continuity && !s.IsNull()) {
      std::vector<double> us, vs;
      surface_g1_breaks(s, 1e-4, us, vs);
      if (!us.empty() || !vs.empty()) {
        double u0, u1, v0, v1;
        s->Bounds(u0, u1, v0, v1);
        gp_Pnt p = us.empty() ? s->Value((u0 + u1) / 2, vs[0]) : s->Value(us[0], (v0 + v1) / 2);
        out.push_back({VKX_FAULT_NOT_G1, {p.X(), p.Y(), p.Z()}});
      }
    }
  }
}

// The faults of a single curve or surface, reported on report_as: its validity, then its
// continuity, but for a degenerate curve. What each test finds depends only on the geometry's
// values, so it is kept by them: the staged repair checks the same geometry over and over with
// one test or both, and a geometry changed in place has other values and is looked at again.
void check_geometry(Checker& ck, int32_t geom, int32_t report_as, bool validity, bool continuity) {
  const Entity* g = look(geom);
  if (!g) return;
  std::vector<GeomFault> scratch;
  auto test = [&](bool v, bool c) -> const std::vector<GeomFault>& {
    const std::vector<GeomFault>& found = kept_geometry_faults(
        g, v, c, [&](std::vector<GeomFault>& out) { geometry_faults(g, v, c, out); }, scratch);
    for (const GeomFault& f : found) ck.add({f.code, report_as, f.position, {}});
    return found;
  };
  bool degenerate_curve = false;
  if (validity) {
    const std::vector<GeomFault>& found = test(true, false);
    degenerate_curve = g->cls == VK_CLASS_CURVE && !found.empty() && found.front().code == VKX_FAULT_DEGENERATE;
  }
  if (continuity && S().check_continuity && !degenerate_curve) test(false, true);
}

// The body under check: its entities, and the one entity a check of a face, edge or vertex
// is limited to.
struct Parts {
  int32_t body;
  const Entity* b;
  std::vector<int32_t> faces, edges, vertices;
  const std::set<int32_t>* only;
  bool want(int32_t t) const { return !only || only->count(t); }
};

// Geometry present (16601); true when some face, edge or vertex has none (of those checked,
// when the selector asks for the faults).
bool check_geometry_present(Checker& ck, const Parts& p) {
  bool missing = false;
  const bool report = ck.on(VKX_CHECK_GEOMETRY_PRESENT);
  auto found = [&](int32_t t) {
    if (!report) missing = true;
    else if (p.want(t)) ck.add({VKX_FAULT_NO_GEOMETRY, t, {}, {}}), missing = true;
  };
  // The geometry entities are looked at in place (as surface_of and curve_of find them): a
  // check of one face scans the whole body, and taking handles to the geometry would cost more
  // than the scan.
  for (int32_t f : p.faces) {
    const Entity* s = look(look(f)->geom, VK_CLASS_SURFACE);
    if (!s || s->surf.IsNull()) found(f);
  }
  for (int32_t e : p.edges) {
    const Entity* ee = look(e);
    if (ee->degenerate) continue;
    const Entity* c = look(ee->geom, VK_CLASS_CURVE);
    if (!c || c->curve.IsNull()) found(e);
  }
  for (int32_t v : p.vertices)
    if (!look(look(v)->geom, VK_CLASS_POINT)) found(v);
  return missing;
}

// The curves and surfaces themselves (16602 validity, 16604 continuity), each once.
void check_attached_geometry(Checker& ck, const Parts& p) {
  std::set<int32_t> done;
  for (int32_t e : p.edges)
    if (p.want(e) && look(e)->geom && done.insert(look(e)->geom).second)
      check_geometry(ck, look(e)->geom, e, ck.on(VKX_CHECK_GEOMETRY_VALID), ck.on(VKX_CHECK_ON_SURFACES));
  for (int32_t f : p.faces)
    if (p.want(f) && look(f)->geom && done.insert(look(f)->geom).second)
      check_geometry(ck, look(f)->geom, f, ck.on(VKX_CHECK_GEOMETRY_VALID), ck.on(VKX_CHECK_ON_SURFACES));
}

// What the checks of one edge found, kept by the edge's digest: its curve object, range, sense,
// flags, tolerance and its vertices with their points and tolerances, which is all that these
// checks read of it. The staged repair checks a body again and again, and most of its edges
// come back as they were.
struct EdgeVerdicts {
  std::vector<Handle(Standard_Transient)> held;  // the objects the digest names by address
  int degenerate = -1;                           // no length between its ends; -1 not judged
  gp_Pnt end;                                    // where its length was measured to
  bool on_curves_done = false;
  std::vector<int32_t> off;  // its vertices off its curve
  bool reversed = false;     // its vertices run against its curve
};

// A loop of sampled edge curves that crosses itself, and where.
struct LoopVerdict {
  std::vector<Handle(Standard_Transient)> held;
  bool judged = false, crosses = false;
  gp_Pnt at;
};

// The record kept for digest d in store (of the body checked), made empty when new.
template <class Verdict>
Verdict& kept_verdict(BodyAnswers<Verdict>& store, int32_t body, Digest& d) {
  store.for_body(body);
  const DigestKey key(d);
  auto it = store.found.find(key);
  if (it != store.found.end()) return it->second;
  Verdict& v = store.add(key);
  v.held = std::move(d.held);
  return v;
}

EdgeVerdicts& edge_verdicts(int32_t body, int32_t e) {
  static BodyAnswers<EdgeVerdicts> store;
  Digest d;
  d.edge(e);
  return kept_verdict(store, body, d);
}

// Edges whose curve between their vertices has no length (16602).
void check_degenerate_edges(Checker& ck, const Parts& p) {
  for (int32_t e : p.edges) {
    if (!p.want(e)) continue;
    const Entity* ee = look(e);
    if (ee->degenerate || curve_of(ee->geom).IsNull()) continue;
    EdgeVerdicts& v = edge_verdicts(p.body, e);
    if (v.degenerate < 0) {
      double a, bb;
      int32_t va, vb;
      v.degenerate = 0;
      if (!edge_range(e, a, bb, va, vb)) continue;
      Handle(Geom_Curve) c = curve_of(ee->geom);
      double len = 0;
      gp_Pnt prev = c->Value(a);
      for (int i = 1; i <= 16; i++) {
        gp_Pnt q = c->Value(a + (bb - a) * i / 16);
        len += q.Distance(prev);
        prev = q;
      }
      v.degenerate = len < RESOLUTION;
      v.end = prev;
    }
    if (v.degenerate) ck.add({VKX_FAULT_DEGENERATE, e, {v.end.X(), v.end.Y(), v.end.Z()}, {}});
  }
}

// Vertices on their edges' curves, and edge directions (16603).
void check_on_curves(Checker& ck, const Parts& p) {
  for (int32_t e : p.edges) {
    if (!p.want(e)) continue;
    const Entity* ee = look(e);
    if (ee->degenerate) continue;
    Handle(Geom_Curve) c = curve_of(ee->geom);
    if (c.IsNull()) continue;
    EdgeVerdicts& v = edge_verdicts(p.body, e);
    if (!v.on_curves_done) {
      v.on_curves_done = true;
      double tv[2] = {0, 0};
      for (size_t k = 0; k < ee->kids.size() && k < 2; k++) {
        bool ok;
        gp_Pnt pt = point_of_vertex(ee->kids[k], ok);
        double t, d;
        if (!ok || !curve_param(c, pt, t, d)) continue;
        tv[k] = t;
        if (d > std::max(effective_tol(ee), effective_tol(look(ee->kids[k])))) v.off.push_back(ee->kids[k]);
      }
      if (v.off.empty() && ee->kids.size() == 2 && !c->IsPeriodic()) {
        double first = ee->sense >= 0 ? tv[0] : tv[1], last = ee->sense >= 0 ? tv[1] : tv[0];
        closed_curve_ends(c, false, first, last);
        v.reversed = first > last;
      }
    }
    if (!v.off.empty()) ck.add({VKX_FAULT_VERTEX_OFF_CURVE, e, {}, v.off});
    else if (v.reversed) ck.add({VKX_FAULT_EDGE_REVERSED, e, {}, {}});
  }
}

// Distances of points to a surface, each point's search started from the parameters of the
// point before it (points taken in turn round a face lie close together). A point of the
// surface found within the tolerance by a local search settles that the point is on it; only
// the others are searched for as a distance: the nearest point our own steps find, else the
// library's search.
struct SurfaceGaps {
  Handle(Geom_Surface) s;
  bool seeded = false;
  double u = 0, v = 0;
  // Whether p lies farther than tol from the surface.
  bool off(const gp_Pnt& p, double tol) {
    double d;
    if (seeded && surface_point_within(s, p, tol, u, v)) return false;
    const bool own = own_surface_foot(s, p, seeded, u, v, d);
    if (own) {
      seeded = true;
      return d > tol;
    }
    if (seeded) surface_uv_near(s, p, u, v, tol, u, v, d);
    else surface_uv(s, p, u, v, d);
    seeded = true;
    return d > tol;
  }
};

// The vertices and edges of a face that lie off its surface.
void off_surface(int32_t f, const Handle(Geom_Surface)& s, std::vector<int32_t>& voff, std::vector<int32_t>& eoff) {
  voff.clear();
  eoff.clear();
  SurfaceGaps gaps{s};
  std::set<int32_t> vseen, eseen;
  for (int32_t l : look(f)->kids)
    for (int32_t fin : look(l)->kids) {
      int32_t e = look(fin)->edge;
      const Entity* ee = look(e);
      if (!eseen.insert(e).second) continue;
      for (int32_t v : ee->kids) {
        bool ok;
        gp_Pnt pt = point_of_vertex(v, ok);
        if (!ok || !vseen.insert(v).second) continue;
        if (gaps.off(pt, effective_tol(look(v)))) voff.push_back(v);
      }
      double a, bb;
      int32_t va, vb;
      Handle(Geom_Curve) c = curve_of(ee->geom);
      if (ee->degenerate || c.IsNull() || !edge_range(e, a, bb, va, vb)) continue;
      for (int i = 1; i <= 7; i++)
        if (gaps.off(c->Value(a + (bb - a) * i / 8), effective_tol(ee))) {
          eoff.push_back(e);
          break;
        }
    }
}

// Vertices and edges on their faces' surfaces (16604). What a face gives is kept while the
// face and what it is made of are unchanged.
void check_on_surfaces(Checker& ck, const Parts& p) {
  std::shared_ptr<const Adjacency> adj = adjacency_of(p.body);
  for (int32_t f : p.faces) {
    Handle(Geom_Surface) s = surface_of(look(f)->geom);
    if (!p.want(f) || s.IsNull()) continue;
    FaceKept& kept = kept_face(p.body, f, FACE_MODEL, *adj);
    if (!kept.on_surface_done) {
      off_surface(f, s, kept.vertices_off, kept.edges_off);
      kept.on_surface_done = true;
    }
    if (!kept.vertices_off.empty()) ck.add({VKX_FAULT_VERTEX_OFF_SURF, f, {}, kept.vertices_off});
    if (!kept.edges_off.empty()) ck.add({VKX_FAULT_EDGE_OFF_SURF, f, {}, kept.edges_off});
  }
}

// Whether loop l, as a closed polygon through samples of its edges in loop order, crosses
// itself, and where.
void loop_crossing(int32_t l, LoopVerdict& v) {
  v.judged = true;
  std::vector<gp_Pnt> poly;
  std::set<int32_t> loop_edges;
  for (int32_t fin : look(l)->kids)
    if (!loop_edges.insert(look(fin)->edge).second) return;  // a seam retraces itself
  for (int32_t fin : look(l)->kids) {
    const Entity* fi = look(fin);
    const Entity* ee = look(fi->edge);
    double a, bb;
    int32_t va, vb;
    Handle(Geom_Curve) c = ee ? curve_of(ee->geom) : nullptr;
    if (!ee || ee->degenerate) continue;
    if (c.IsNull() || !edge_range(fi->edge, a, bb, va, vb)) return;
    bool along = fi->sense * (ee->sense >= 0 ? 1 : -1) > 0;
    for (int i = 0; i < 8; i++) {
      double t = along ? a + (bb - a) * i / 8 : bb - (bb - a) * i / 8;
      poly.push_back(c->Value(t));
    }
  }
  if (poly.size() < 4) return;
  poly.push_back(poly.front());
  v.crosses = polyline_self_crosses(poly, RESOLUTION, &v.at);
}

// Loops that cross themselves (16605). A loop's verdict is kept by its fins' senses and the
// digests of their edges, all that its polygon is made from.
void check_self_intersection(Checker& ck, const Parts& p) {
  static BodyAnswers<LoopVerdict> store;
  for (int32_t f : p.faces) {
    if (!p.want(f)) continue;
    for (int32_t l : look(f)->kids) {
      Digest d;
      for (int32_t fin : look(l)->kids) {
        const Entity* fi = look(fin);
        d.word(fi ? uint64_t(uint32_t(fi->edge)) | uint64_t(fi->sense + 2) << 32 : 0);
        if (fi) d.edge(fi->edge);
      }
      LoopVerdict& v = kept_verdict(store, p.body, d);
      if (!v.judged) loop_crossing(l, v);
      if (v.crosses) ck.add({VKX_FAULT_SELF_INT_TOPOL, f, {v.at.X(), v.at.Y(), v.at.Z()}, {}});
    }
  }
}

// Identifiers used twice in the body (16609).
void check_ids(Checker& ck, const Parts& p) {
  std::set<int32_t> ids;
  std::vector<int32_t> dups;
  for (int32_t cls : {VK_CLASS_SHELL, VK_CLASS_FACE, VK_CLASS_LOOP, VK_CLASS_EDGE, VK_CLASS_VERTEX}) {
    std::vector<int32_t> v;
    body_entities(p.body, cls, v);
    for (int32_t t : v)
      if (int32_t id = look(t)->user_id; id && !ids.insert(id).second) dups.push_back(t);
  }
  if (int32_t id = p.b->user_id; id && ids.count(id)) dups.push_back(p.body);
  if (!dups.empty()) ck.add({VKX_FAULT_DUPLICATE_IDS, p.body, {}, dups});
}

// The modelling box: every vertex within 500 length units of the origin in each direction.
void check_size_box(Checker& ck, const Parts& p) {
  for (int32_t v : p.vertices) {
    bool ok;
    gp_Pnt pt = point_of_vertex(v, ok);
    if (ok && (std::abs(pt.X()) > 500 || std::abs(pt.Y()) > 500 || std::abs(pt.Z()) > 500)) {
      ck.add({VKX_FAULT_OUTSIDE_BOX, v, {pt.X(), pt.Y(), pt.Z()}, {}});
      break;
    }
  }
}

// What the loops verdict reads of a face, as words: the face's surface, tolerance and
// natural-restriction flag, and loop by loop the uses of its edges in the order they run, each
// with its orientation, whether it is a seam or degenerate, and its parameter-space curve on the
// face with that curve's range. False for a face placed by a location, holding anything but
// loops, or with a curve or surface of a kind not put into words. loops_bad reads nothing else
// of the face: what it comes to read must be put into words here too.
bool loops_words(const TopoDS_Face& face, std::vector<uint64_t>& out) {
  TopoDS_Face base = face;
  base.Orientation(TopAbs_FORWARD);
  TopLoc_Location at;
  const Handle(Geom_Surface)& s = BRep_Tool::Surface(base, at);
  if (!base.Location().IsIdentity() || !at.IsIdentity() || !surface_values(s, out)) return false;
  auto real = [&](double d) {
    uint64_t w;
    memcpy(&w, &d, sizeof w);
    out.push_back(w);
  };
  real(BRep_Tool::Tolerance(base));
  out.push_back(BRep_Tool::NaturalRestriction(base));
  for (TopoDS_Iterator it(base); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_WIRE) return false;
    out.push_back(~uint64_t(0));  // a loop begins
    for (TopExp_Explorer ex(it.Value(), TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
      double a = 0, b = 0;
      Handle(Geom2d_Curve) c = curve_on_face(e, base, a, b);
      out.push_back(uint64_t(e.Orientation()) | uint64_t(BRep_Tool::IsClosed(e, base)) << 8 |
                    uint64_t(BRep_Tool::Degenerated(e)) << 9 | uint64_t(c.IsNull()) << 10);
      if (c.IsNull()) continue;
      real(a);
      real(b);
      if (!curve2d_values(c, out)) return false;
    }
  }
  return true;
}

// The loops verdicts of faces judged alone, by face, with the digest of the words they were
// judged from and the moments of the face's volume integral.
struct LoopsVerdict {
  bool set = false;
  DigestKey words;
  bool bad = false;
  std::shared_ptr<const FaceMoments> moments;
};
struct LoopsVerdicts {
  // By face, its last two verdicts, the latest first: a repair tried on a face alone and undone
  // brings back the loops judged before it.
  std::unordered_map<int32_t, std::array<LoopsVerdict, 2>> of;
  size_t moment_points = 0;  // held in all, 64 bytes each

  // The moments are needed until the sense test of the faces' body: they are let go then, or
  // past a bound when too many are held.
  void forget_moments() {
    for (auto& [tag, two] : of)
      for (LoopsVerdict& v : two) v.moments.reset();
    moment_points = 0;
  }
};
constexpr size_t MOMENT_POINTS_KEPT = size_t(1) << 16;

LoopsVerdicts& loops_verdicts() {
  static LoopsVerdicts v;
  return v;
}

// Whether the face's loops are bad (loops_bad). A face checked alone (as a repair of the face
// does) is checked again with the rest of its body soon after, or alone again after a repair
// tried on it was undone: it then has the same loops in the same parameter space, read from a
// shape built anew, and is not judged twice. What a verdict was judged from is kept as a digest
// of its words, with the face, for the faces judged alone; a face judged with its body is put
// into words only when it has such a verdict, as most faces are never checked alone. A face
// of a solid judged alone keeps the moments of its volume integral too, for the solid's sense test
// (volumes) when it comes back with its body.
bool judged_loops_bad(int32_t tag, const TopoDS_Face& face, bool alone, bool solid, FaceVolumes* volumes) {
  LoopsVerdicts& kept = loops_verdicts();
  auto& verdicts = kept.of;
  static std::vector<uint64_t> words;
  auto it = verdicts.find(tag);
  if (!alone && it == verdicts.end()) return loops_bad(face, nullptr, volumes);
  words.clear();
  if (!loops_words(face, words)) {
    if (it != verdicts.end()) verdicts.erase(it);
    return loops_bad(face, nullptr, volumes);
  }
  Digest d;
  d.words(words);
  if (it != verdicts.end())
    for (LoopsVerdict& v : it->second) {
      if (!v.set || !(v.words == DigestKey(d))) continue;
      if (volumes && v.moments && face.Location().IsIdentity()) volumes->moments[face.TShape().get()] = v.moments;
      if (&v != &it->second[0]) std::swap(it->second[0], it->second[1]);
      return it->second[0].bad;
    }
  std::shared_ptr<FaceMoments> moments = alone && solid ? std::make_shared<FaceMoments>() : nullptr;
  const bool bad = loops_bad(face, nullptr, volumes, moments.get());
  if (moments && !moments->ok) moments.reset();
  // The faces of bodies long gone are not checked again: past a bound, the verdicts start afresh.
  if (verdicts.size() >= KEPT_ANSWERS) {
    verdicts.clear();
    kept.forget_moments();
  }
  if (moments) {
    const size_t points = moments->points[0].size() + moments->points[1].size();
    if (kept.moment_points + points > MOMENT_POINTS_KEPT) kept.forget_moments();
    kept.moment_points += points;
  }
  std::array<LoopsVerdict, 2>& two = verdicts[tag];
  two[1] = std::move(two[0]);
  two[0] = LoopsVerdict{true, DigestKey(d), bad, std::move(moments)};
  return bad;
}

// Loops that run the wrong way round their face, or enclose no area (16606). A face's verdict
// is kept while the face and what its shape is made of are unchanged. The faces of a solid whose
// sense is still to be tested give their volume integrals from the same points, kept with the shape.
void check_loops(Checker& ck, const Parts& p, ShapeMap& map, bool whole, const TopoDS_Shape& shape,
                 ShapeVerdicts& verdicts) {
  std::shared_ptr<const Adjacency> adj = adjacency_of(p.body);
  const bool solid = p.b->body_type == VK_BODY_TYPE_SOLID;
  FaceVolumes* volumes = nullptr;
  if (!p.only && solid && verdicts.inside_out < 0) {
    if (!verdicts.volumes.started) start_face_volumes(verdicts.volumes, shape);
    volumes = &verdicts.volumes;
  }
  // The faces of a body checked whole that were never judged alone are judged by loops_bad
  // alone: their quick integrals are worked out ahead, on the kernel's threads.
  std::vector<TopoDS_Face> fresh;
  if (whole)
    for (int32_t f : p.faces)
      if (p.want(f) && kept_face(p.body, f, FACE_IN_BODY, *adj).loops_bad < 0 && !loops_verdicts().of.count(f))
        if (auto it = map.shapes.find(f); it != map.shapes.end()) fresh.push_back(TopoDS::Face(it->second));
  const LoopsAhead ahead(fresh, volumes);
  for (int32_t f : p.faces) {
    if (!p.want(f)) continue;
    FaceKept& kept = kept_face(p.body, f, whole ? FACE_IN_BODY : FACE_ALONE, *adj);
    if (kept.loops_bad < 0) kept.loops_bad = judged_loops_bad(f, TopoDS::Face(map.shapes[f]), !whole, solid, volumes);
    if (kept.loops_bad) ck.add({VKX_FAULT_LOOPS, f, {}, {}});
  }
}

// A face of the body with its box and tolerance, for the face-face test.
struct Boxed {
  int32_t tag;
  Bnd_Box box;
  double xmin, xmax, tol;
};

// The boxes of the body's faces, and the pairs of them (indices, the lower in the high word)
// that share a vertex.
void boxed_faces(const Parts& p, ShapeMap& map, std::vector<Boxed>& boxed, std::unordered_set<uint64_t>& adjacent) {
  std::unordered_map<const TopoDS_TShape*, std::vector<size_t>> faces_at_vertex;
  for (int32_t f : p.faces) {
    const TopoDS_Face& F = TopoDS::Face(map.shapes[f]);
    Boxed bx{f, Bnd_Box(), 0, 0, BRep_Tool::Tolerance(F)};
    BRepBndLib::Add(F, bx.box);
    if (bx.box.IsVoid()) continue;
    double y0, z0, y1, z1;
    bx.box.Get(bx.xmin, y0, z0, bx.xmax, y1, z1);
    for (TopExp_Explorer vx(F, TopAbs_VERTEX); vx.More(); vx.Next())
      faces_at_vertex[vx.Current().TShape().get()].push_back(boxed.size());
    boxed.push_back(std::move(bx));
  }
  for (auto& [vertex, at] : faces_at_vertex) {
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    for (size_t i = 0; i < at.size(); i++)
      for (size_t j = i + 1; j < at.size(); j++) adjacent.insert((uint64_t)at[i] << 32 | at[j]);
  }
}

// A pair of faces to be measured: their indices among the boxed faces (first the one whose
// box starts lower along x) and the gap they must keep.
struct FacePair {
  size_t a, b;
  double gap;
  uint64_t key() const { return (uint64_t)std::min(a, b) << 32 | std::max(a, b); }
};

// The pairs of faces that share no vertex and whose boxes come within their gap, from a sweep
// over the boxes sorted along x (in the sweep's order); with only, those with a face of it.
std::vector<FacePair> boxed_pairs(const Parts& p, const std::vector<Boxed>& boxed,
                                  const std::unordered_set<uint64_t>& adjacent) {
  std::vector<size_t> order(boxed.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return boxed[a].xmin < boxed[b].xmin; });
  std::vector<FacePair> out;
  for (size_t oi = 0; oi < order.size(); oi++) {
    const Boxed& A = boxed[order[oi]];
    for (size_t oj = oi + 1; oj < order.size(); oj++) {
      const Boxed& B = boxed[order[oj]];
      FacePair fp{order[oi], order[oj], A.tol + B.tol + RESOLUTION};
      if (B.xmin > A.xmax + fp.gap) break;
      if (adjacent.count(fp.key())) continue;
      Bnd_Box grown = A.box;
      grown.Enlarge(fp.gap);
      if (grown.IsOut(B.box)) continue;
      if (p.only && !p.only->count(A.tag) && !p.only->count(B.tag)) continue;
      out.push_back(fp);
    }
  }
  return out;
}

// How far safe bounds of two faces are refined: before a pair is left to the triangulations
// (most pairs that are apart show it within a few hundred splits), and for the pairs whose
// triangles come near. A point classified against a face counts as a few splits, as it costs
// as much.
constexpr int QUICK_SPLITS = 700, FULL_SPLITS = 4000, CLASSIFY_COST = 4;

// The pairs that safe bounds do not soon show apart, left to the triangulations. A pair whose
// faces are both taken for triangulation by other pairs already is not split for; the faces of a
// pair are taken unless the split boxes show it apart.
std::vector<FacePair> open_pairs(const std::vector<FacePair>& all, const std::vector<TopoDS_Face>& shapes) {
  std::vector<bool> meshing(shapes.size(), false);
  std::vector<FacePair> open;
  // The bounds about an axis of the pairs whose faces share one are taken on the kernel's threads.
  std::vector<FacePairAhead> ahead;
  for (const FacePair& fp : all) ahead.push_back({shapes[fp.a], shapes[fp.b], fp.gap});
  const AxisBoundsAhead axis_bounds(ahead);
  for (const FacePair& fp : all) {
    bool split = !(meshing[fp.a] && meshing[fp.b]), by_boxes = false;
    bool apart = faces_soon_apart(shapes[fp.a], shapes[fp.b], fp.gap, split, QUICK_SPLITS, CLASSIFY_COST, by_boxes);
    if (!by_boxes) meshing[fp.a] = meshing[fp.b] = true;
    if (!apart) open.push_back(fp);
  }
  return open;
}

// Faces that cut through one another (16608). Faces that share a vertex meet along their
// common boundary by construction and are not compared; any other two faces whose boxes
// overlap must keep apart by more than their tolerances. Pairs that safe bounds of the faces
// soon show apart are done with; the faces of the others are triangulated, and only the pairs
// whose triangles come near are bounded further and measured.
void face_face_faults(Checker& ck, const Parts& p, ShapeMap& map) {
  forget_face_bounds();
  const AxisBoundsKept about_axes;
  try {
    std::vector<Boxed> boxed;
    std::unordered_set<uint64_t> adjacent;
    boxed_faces(p, map, boxed, adjacent);
    std::vector<TopoDS_Face> shapes;
    double widest = 0;
    for (const Boxed& b : boxed) {
      shapes.push_back(TopoDS::Face(map.shapes[b.tag]));
      widest = std::max(widest, b.tol);
    }
    std::vector<FacePair> pairs = open_pairs(boxed_pairs(p, boxed, adjacent), shapes);
    if (pairs.empty()) return;
    std::unordered_set<uint64_t> keys;
    for (const FacePair& fp : pairs) keys.insert(fp.key());
    std::vector<bool> meshed;
    std::unordered_set<uint64_t> near;
    near_face_pairs(shapes, 2 * widest + RESOLUTION, adjacent, meshed, near, &keys);
    for (const FacePair& fp : pairs) {
      if (meshed[fp.a] && meshed[fp.b] && !near.count(fp.key())) continue;
      if (faces_apart(shapes[fp.a], shapes[fp.b], fp.gap, FULL_SPLITS, CLASSIFY_COST)) continue;
      // Only the smallest distance is wanted.
      BRepExtrema_DistShapeShape dist;
      dist.SetFlag(Extrema_ExtFlag_MIN);
      dist.LoadS1(shapes[fp.a]);
      dist.LoadS2(shapes[fp.b]);
      dist.Perform();
      if (!dist.IsDone() || dist.NbSolution() == 0 || dist.Value() > fp.gap) continue;
      gp_Pnt pt = dist.PointOnShape1(1);
      Fault f{VKX_FAULT_FACE_FACE, boxed[fp.a].tag, {pt.X(), pt.Y(), pt.Z()}, {}};
      f.entity2 = boxed[fp.b].tag;
      ck.add(f);
    }
  } catch (const Standard_Failure&) {
    ck.add({VKX_FAULT_FACE_FACE_CHECK, p.body, {}, {}});
  }
  forget_face_bounds();
}

// The face pairs that cut through one another, on the body's kept shape: the triangulations
// the test makes are removed again, so that the next check finds the shape as it was built.
// What a test of the whole body finds is kept with the shape (every fault, whatever the limit).
void check_face_face(Checker& ck, const Parts& p, ShapeMap& map, ShapeVerdicts& kept) {
  if (p.only || !kept.face_pairs_done) {
    Checker all;
    face_face_faults(p.only ? ck : all, p, map);
    for (int32_t f : p.faces)
      if (auto it = map.shapes.find(f); it != map.shapes.end()) BRepTools::Clean(it->second);
    if (p.only) return;
    for (const Fault& f : all.out) kept.face_pairs.push_back({f.code, f.entity, f.entity2, f.position});
    kept.face_pairs_done = true;
  }
  for (const FacePairFault& f : kept.face_pairs) {
    Fault one{f.code, f.a, f.at, {}};
    one.entity2 = f.b;
    ck.add(one);
  }
}

// A fault for entity with detail tags, merged into an earlier fault of the same code and entity
// (one that gives a position already says where).
void add_merged(Checker& ck, int32_t code, int32_t entity, int32_t tag) {
  for (Fault& f : ck.out)
    if (f.code == code && f.entity == entity && !f.entity2) {
      if (tag && f.position.empty() && std::find(f.tags.begin(), f.tags.end(), tag) == f.tags.end())
        f.tags.push_back(tag);
      return;
    }
  Fault f{code, entity, {}, {}};
  if (tag) f.tags.push_back(tag);
  ck.add(f);
}

// What the modelling libraries' shape checker finds in the body, as this check's faults: edges
// whose curves do not match their faces' surfaces or parameter curves (16604), vertices off
// their edges (16603) or faces (16604), bad edge curves (16602), loops that do not close or
// run against their face or shell (16606) and loops that cross (16605). Only the faults of the
// selectors asked for and of the entities checked are kept.
void check_shape_validity(Checker& ck, const Parts& p, ShapeMap& map, bool whole, ShapeVerdicts& kept) {
  std::vector<ShapeFinding> found;
  shape_checker_findings(p.body, p.faces, map, whole, kept, found);
  for (const ShapeFinding& f : found)
    if (ck.on(f.selector) && p.want(f.entity)) add_merged(ck, f.code, f.entity, f.detail);
}

// A solid whose volume comes out negative is inside out (16607).
void check_body_sense(Checker& ck, const Parts& p, const TopoDS_Shape& shape, ShapeVerdicts& kept) {
  if (kept.inside_out < 0) {
    kept.inside_out = solid_inside_out(shape, nullptr, &kept.volumes);
    kept.volumes = FaceVolumes();
    loops_verdicts().forget_moments();
  }
  if (kept.inside_out) ck.add({VKX_FAULT_INSIDE_OUT, p.body, {}, {}});
}

// The faces, edges and vertices of the body last checked, in its walk order, kept while no
// topology changes: the staged repair checks a body, and one face of it at a time, many times
// over between changes of its topology, and each check needs the whole body's lists.
const Parts& body_parts(int32_t body) {
  static Parts kept{0, nullptr, {}, {}, {}, nullptr};
  static uint64_t stamp = 0;
  if (kept.body != body || stamp != topology_stamp()) {
    kept.body = body;
    stamp = topology_stamp();
    body_entities(body, VK_CLASS_FACE, kept.faces);
    body_entities(body, VK_CLASS_EDGE, kept.edges);
    body_entities(body, VK_CLASS_VERTEX, kept.vertices);
  }
  return kept;
}

void check_body(Checker& ck, int32_t body, const std::set<int32_t>* only) {
  new_check_pass();
  Parts p = body_parts(body);
  p.b = look(body, VK_CLASS_BODY);
  p.only = only;

  const bool missing = check_geometry_present(ck, p);
  if (ck.on(VKX_CHECK_GEOMETRY_VALID) || ck.on(VKX_CHECK_ON_SURFACES)) check_attached_geometry(ck, p);
  if (ck.on(VKX_CHECK_GEOMETRY_VALID)) check_degenerate_edges(ck, p);
  if (ck.on(VKX_CHECK_ON_CURVES)) check_on_curves(ck, p);
  if (ck.on(VKX_CHECK_ON_SURFACES)) check_on_surfaces(ck, p);
  if (ck.on(VKX_CHECK_SELF_INTERSECTION)) check_self_intersection(ck, p);
  if (ck.on(VKX_CHECK_IDS) && !only) check_ids(ck, p);
  if (ck.box && !only) check_size_box(ck, p);

  // Orientation checks and the shape checker need the shape.
  const bool shape_checks = ck.on(VKX_CHECK_LOOPS) || ck.on(VKX_CHECK_BODY_SENSE) || ck.on(VKX_CHECK_FACE_FACE) ||
                            ck.on(VKX_CHECK_ON_SURFACES) || ck.on(VKX_CHECK_ON_CURVES) ||
                            ck.on(VKX_CHECK_GEOMETRY_VALID) || ck.on(VKX_CHECK_SELF_INTERSECTION);
  if (missing || !shape_checks || ck.full()) return;
  ShapeMap map;
  TopoDS_Shape shape;
  // A check of one entity needs the shapes of that entity's faces alone, unless faces are
  // compared with the rest of the body: the whole body is not rebuilt for each face checked.
  const bool whole = !only || ck.on(VKX_CHECK_FACE_FACE);
  ShapeVerdicts* kept = nullptr;
  if (!kept_shape(body, whole ? nullptr : only, shape, map, &kept)) return;
  if (ck.on(VKX_CHECK_LOOPS)) check_loops(ck, p, map, whole, shape, *kept);
  check_shape_validity(ck, p, map, whole, *kept);
  if (ck.on(VKX_CHECK_FACE_FACE)) check_face_face(ck, p, map, *kept);
  if (ck.on(VKX_CHECK_BODY_SENSE) && p.b->body_type == VK_BODY_TYPE_SOLID && !only) check_body_sense(ck, p, shape, *kept);
}

}  // namespace
}  // namespace kv

using namespace kv;

extern "C" {

int VKX_check(int32_t entity, int limit, int n_selectors, const int* selectors, int* n_faults, int32_t* codes,
              int32_t* entities, int32_t* details) VK_ENTRY("VKX_check", {
  const Entity* e = look(entity);
  if (!e || !n_faults) return VK_ERR_BAD_TAG;
  if (n_selectors < 0 || (n_selectors > 0 && !selectors)) return VK_ERR_BAD_ARG;
  // The same check of an unchanged model finds what it found before, and selectors that found
  // nothing in it need not be checked again; a fault forced by a test belongs to this check.
  const bool forced = state_forced();
  std::vector<int> asked;
  if (recall_check(entity, limit, n_selectors, selectors, forced, asked, n_faults, codes, entities, details)) return 0;
  Checker ck;
  ck.limit = limit;
  ck.sel.insert(asked.begin(), asked.end());
  if (e->cls == VK_CLASS_CURVE || e->cls == VK_CLASS_SURFACE) {
    check_geometry(ck, entity, entity, true, true);
  } else if (e->cls == VK_CLASS_BODY) {
    check_body(ck, entity, nullptr);
    if (int forced = take_forced_state()) {
      // A fault forced by a test stands on the body's first face, before those found.
      std::vector<int32_t> faces;
      body_entities(entity, VK_CLASS_FACE, faces);
      ck.out.insert(ck.out.begin(), Fault{forced, faces.empty() ? entity : faces[0], {}, {}});
    }
  } else if (e->cls == VK_CLASS_FACE || e->cls == VK_CLASS_EDGE || e->cls == VK_CLASS_VERTEX) {
    std::set<int32_t> only{entity};
    int32_t body = body_of(entity);
    if (!body) return VK_ERR_BAD_TAG;
    check_body(ck, body, &only);
  } else {
    return VK_ERR_BAD_TAG;
  }
  std::vector<ListedFault> listed;
  for (Fault& f : ck.out) listed.push_back({f.code, f.entity, f.entity2, std::move(f.position), std::move(f.tags)});
  if (!forced) keep_check(entity, limit, n_selectors, selectors, listed);
  make_fault_lists(listed, n_faults, codes, entities, details);
  return 0;
})

int VK_BODY_check(VK_tag_t body, const VK_BODY_check_o_t* o, int* n_faults, VK_check_fault_t** faults)
    VK_ENTRY("VK_BODY_check", {
  if (!look(body, VK_CLASS_BODY)) return VK_ERR_BAD_TAG;
  if (!n_faults || !faults) return VK_ERR_BAD_ARG;
  *n_faults = 0;
  *faults = nullptr;
  Checker ck;
  ck.limit = o ? o->max_faults : 0;
  // Each family of the options stands for the check selectors of its tests.
  struct Family { int VK_BODY_check_o_t::*word; int yes; std::vector<int> selectors; };
  const Family families[] = {
      {&VK_BODY_check_o_t::geom, VK_CHECK_GEOM_YES, {VKX_CHECK_GEOMETRY_VALID}},
      {&VK_BODY_check_o_t::bgeom, VK_CHECK_BGEOM_YES, {VKX_CHECK_ON_SURFACES}},
      {&VK_BODY_check_o_t::top_geo, VK_CHECK_TOP_GEO_YES, {VKX_CHECK_ON_CURVES, VKX_CHECK_ON_SURFACES}},
      {&VK_BODY_check_o_t::size_box, VK_CHECK_SIZE_BOX_YES, {}},
      {&VK_BODY_check_o_t::fa_x, VK_CHECK_FA_X_YES, {VKX_CHECK_SELF_INTERSECTION}},
      {&VK_BODY_check_o_t::loops, VK_CHECK_LOOPS_YES, {VKX_CHECK_LOOPS}},
      {&VK_BODY_check_o_t::fa_fa, VK_CHECK_FA_FA_YES, {VKX_CHECK_FACE_FACE}},
      {&VK_BODY_check_o_t::sh, VK_CHECK_SH_YES, {VKX_CHECK_BODY_SENSE}},
      {&VK_BODY_check_o_t::corrupt, VK_CHECK_CORRUPT_YES, {VKX_CHECK_GEOMETRY_PRESENT, VKX_CHECK_IDS}},
  };
  ck.sel.insert(VKX_CHECK_GEOMETRY_PRESENT);  // geometry is always looked for: nothing else can be checked without it
  for (const Family& f : families) {
    bool on = !o || o->*f.word == f.yes;
    if (!on) continue;
    ck.sel.insert(f.selectors.begin(), f.selectors.end());
    if (f.yes == VK_CHECK_SIZE_BOX_YES) ck.box = true;
  }
  check_body(ck, body, nullptr);
  std::vector<VK_check_fault_t> out;
  if (int forced = take_forced_state()) {
    // A fault forced by a test stands on the body's first face.
    std::vector<int32_t> faces;
    body_entities(body, VK_CLASS_FACE, faces);
    VK_check_fault_t r{};
    r.state = forced;
    r.entity_1 = faces.empty() ? body : faces[0];
    out.push_back(r);
  }
  for (Fault& f : ck.out) {
    VK_check_fault_t r{};
    r.state = f.code;
    if (f.entity2) {
      r.entity_1 = f.entity;
      r.entity_2 = f.entity2;
    } else {
      r.entity_1 = f.entity;
      r.entity_2 = f.tags.empty() ? 0 : f.tags[0];
    }
    if (f.position.size() == 3) {
      r.has_point = 1;
      for (int i = 0; i < 3; i++) r.point[i] = f.position[i];
    }
    out.push_back(r);
  }
  *n_faults = int(out.size());
  *faults = out.empty() ? nullptr : dup_array(out);
  return 0;
})

}  // extern "C"
