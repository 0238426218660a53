// Local tolerances, mending, reversal, piercing, orphans, sharing and the repair routines of
// edges and faces.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include <algorithm>
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kv_pcurve_scaled.hpp"
#include "kv_pool.hpp"
#include "kvkernel/vkx_model.h"
#include "kvkernel/vk.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Surface.hxx>

#include <cmath>
#include <map>
#include <set>

namespace kv {
bool edge_range(int32_t edge, double& a, double& b, int32_t& va, int32_t& vb);
bool curve_param(const Handle(Geom_Curve)& c, const gp_Pnt& p, double& t, double& dist);
bool surface_uv(const Handle(Geom_Surface)& s, const gp_Pnt& p, double& u, double& v, double& dist);
double effective_tol(const Entity* e);

constexpr double TOL_CAP = 1e-3;

Adjacency::Adjacency(int32_t body) {
  std::vector<int32_t> faces;
  body_entities(body, VK_CLASS_FACE, faces);
  for (int32_t f : faces)
    for (int32_t l : look(f)->kids)
      if (const Entity* le = look(l))
        for (int32_t fin : le->kids)
          if (const Entity* fi = look(fin)) {
            std::vector<int32_t>& ef = edge_faces[fi->edge];
            if (std::find(ef.begin(), ef.end(), f) == ef.end()) ef.push_back(f);
            edge_fins[fi->edge].push_back(fin);
            if (const Entity* ee = look(fi->edge))
              for (int32_t v : ee->kids) {
                std::vector<int32_t>& ve = vertex_edges[v];
                if (std::find(ve.begin(), ve.end(), fi->edge) == ve.end()) ve.push_back(fi->edge);
                std::vector<int32_t>& vf = vertex_faces[v];
                if (std::find(vf.begin(), vf.end(), f) == vf.end()) vf.push_back(f);
              }
          }
  std::vector<int32_t> edges;
  body_entities(body, VK_CLASS_EDGE, edges);
  for (int32_t e : edges)
    if (const Entity* ee = look(e))
      for (int32_t v : ee->kids) {
        std::vector<int32_t>& ve = vertex_edges[v];
        if (std::find(ve.begin(), ve.end(), e) == ve.end()) ve.push_back(e);
      }
}

std::shared_ptr<const Adjacency> adjacency_of(int32_t body) {
  // The tables of the bodies asked about since the topology last changed; a change drops them
  // all (holders of a table keep theirs alive).
  static std::map<int32_t, std::shared_ptr<const Adjacency>> kept;
  static uint64_t stamp = 0;
  if (stamp != topology_stamp()) {
    kept.clear();
    stamp = topology_stamp();
  }
  std::shared_ptr<const Adjacency>& a = kept[body];
  if (!a) a = std::make_shared<const Adjacency>(body);
  return a;
}

gp_Pnt point_of_vertex(int32_t v, bool& ok) {
  const Entity* ve = look(v, VK_CLASS_VERTEX);
  const Entity* p = ve ? look(ve->geom, VK_CLASS_POINT) : nullptr;
  ok = p != nullptr;
  return p ? p->pnt : gp_Pnt();
}

namespace {

// The curve and range of an edge that has a length: false for a degenerate edge, and for one
// without a curve or a range.
bool edge_piece(int32_t edge, Handle(Geom_Curve)& c, double& a, double& b) {
  Entity* e = get(edge, VK_CLASS_EDGE);
  int32_t va, vb;
  c = e ? curve_of(e->geom) : nullptr;
  return e && !e->degenerate && !c.IsNull() && edge_range(edge, a, b, va, vb);
}

double piece_length(const Handle(Geom_Curve)& c, double a, double b) {
  GeomAdaptor_Curve ac(c, a, b);
  return GCPnts_AbscissaPoint::Length(ac, a, b, 1e-9);
}

// Whether tol is above a fifth of the edge's length (an edge without a length has none). The
// edge is no shorter than the chord between its curve's ends, so where a fifth of the chord,
// less a margin far above the length's own error, is already at least tol, the length is not
// integrated.
bool tol_above_fifth_of(int32_t edge, double tol) {
  Handle(Geom_Curve) c;
  double a, b;
  if (!edge_piece(edge, c, a, b)) return false;
  if (c->Value(a).Distance(c->Value(b)) * (1 - 1e-6) / 5 >= tol) return false;
  const double l = piece_length(c, a, b);
  return l > 0 && tol > l / 5;
}

}  // namespace

double edge_length(int32_t edge) {
  Handle(Geom_Curve) c;
  double a, b;
  return edge_piece(edge, c, a, b) ? piece_length(c, a, b) : 0;
}

// Largest distance of the piece [a, b] of a curve from a surface. A curve fitted through points
// of a surface leaves it most between the points it was fitted through, so a few samples can
// miss the peak by several times over: the curve is sampled finely, ends included (the shape
// checker holds the curve's ends to the edge's tolerance too), and the largest inner sample is
// refined at the top of the parabola through it and its neighbours.
//
// The samples are seeded (curve_point_gaps); the top's two neighbours that the refinement
// reads are searched again over the whole surface where their seeded gap is within ON_SURFACE.
double measure_curve_surface_gap(const Handle(Geom_Curve)& c, const Handle(Geom_Surface)& s, double a, double b) {
  constexpr int N = GAP_SAMPLES;
  double d[N + 1], u, v;
  curve_point_gaps(c, s, a, b, N, true, d);
  const int top = int(std::max_element(d, d + N + 1) - d);
  double gap = d[top];
  if (top > 0 && top < N) {
    for (int i : {top - 1, top + 1})
      if (d[i] <= ON_SURFACE) surface_uv(s, c->Value(a + (b - a) * i / N), u, v, d[i]);
    double shift, peak;
    if (parabola_peak(d, top, shift)) {
      surface_uv(s, c->Value(a + (b - a) * (top + shift) / N), u, v, peak);
      gap = std::max(gap, peak);
    }
  }
  return gap;
}

namespace {

// Entities as the repair fetches them (noted for a roll-back), and as they are only looked at.
const Entity* fetched(int32_t tag) { return get(tag); }
const Entity* looked_at(int32_t tag) { return look(tag); }

// The pieces of an edge's gap measure, its curve's range over each of its faces' surfaces, in
// turn, with the entities taken by at.
template <class At>
void edge_gap_pieces(int32_t edge, const Adjacency& adj, At at, std::vector<GapPiece>& out) {
  const Entity* e = at(edge);
  double a, b;
  int32_t va, vb;
  if (!e || e->cls != VK_CLASS_EDGE) return;
  Handle(Geom_Curve) c = curve_of(e->geom);
  if (e->degenerate || c.IsNull() || !edge_range(edge, a, b, va, vb)) return;
  auto it = adj.edge_faces.find(edge);
  if (it == adj.edge_faces.end()) return;
  for (int32_t f : it->second) {
    Handle(Geom_Surface) s = surface_of(at(f)->geom);
    if (!s.IsNull()) out.push_back(GapPiece{c, s, a, b});
  }
}

}  // namespace

// Largest deviation of an edge's curve from the surfaces of its faces.
double edge_surface_gap(int32_t edge, const Adjacency& adj) {
  std::vector<GapPiece> pieces;
  edge_gap_pieces(edge, adj, fetched, pieces);
  double gap = 0;
  for (const GapPiece& p : pieces) gap = std::max(gap, curve_surface_gap(p.curve, p.surface, p.a, p.b));
  return gap;
}

// Distance of a vertex from an edge's curve.
double vertex_curve_gap(int32_t v, int32_t edge) {
  Entity* e = get(edge, VK_CLASS_EDGE);
  Handle(Geom_Curve) c = e ? curve_of(e->geom) : nullptr;
  bool ok;
  gp_Pnt p = point_of_vertex(v, ok);
  double t, d;
  if (!ok || c.IsNull() || e->degenerate || !curve_param(c, p, t, d)) return 0;
  return d;
}

// Largest distance of a vertex from the surfaces of its faces, settled by our own steps where they
// find the nearest point (else by the library's search).
double vertex_surface_gap(int32_t v, const Adjacency& adj) {
  bool ok;
  gp_Pnt p = point_of_vertex(v, ok);
  auto it = adj.vertex_faces.find(v);
  if (!ok || it == adj.vertex_faces.end()) return 0;
  double gap = 0;
  for (int32_t f : it->second) {
    Handle(Geom_Surface) s = surface_of(get(f)->geom);
    double u, w, d;
    if (!s.IsNull() && (own_point_surface_gap(s, p, d) || surface_uv(s, p, u, w, d)))
      gap = std::max(gap, d);
  }
  return gap;
}

// The tolerance an edge or vertex must have for the check to accept it.
double needed_tolerance(int32_t topol, const Adjacency& adj) {
  Entity* e = get(topol);
  if (!e) return 0;
  if (e->cls == VK_CLASS_VERTEX) return vertex_surface_gap(topol, adj);
  double need = edge_surface_gap(topol, adj);
  for (int32_t v : e->kids) {
    double d = vertex_curve_gap(v, topol);
    if (d > effective_tol(get(v))) need = std::max(need, d);
  }
  return need;
}

// Whether tol is above a fifth of the shortest edge at an edge (itself) or a vertex (its edges).
bool tol_above_fifth_of_shortest(int32_t topol, double tol, const Adjacency& adj) {
  Entity* e = get(topol);
  if (!e) return false;
  if (e->cls == VK_CLASS_EDGE) return tol_above_fifth_of(topol, tol);
  auto it = adj.vertex_edges.find(topol);
  if (it != adj.vertex_edges.end())
    for (int32_t ed : it->second)
      if (tol_above_fifth_of(ed, tol)) return true;
  return false;
}

// Sets a local tolerance with the refusals of the tolerance rule; 0 when it was set.
int set_tolerance(int32_t topol, double tol, double* needed) {
  Entity* e = get(topol);
  if (!e || (e->cls != VK_CLASS_EDGE && e->cls != VK_CLASS_VERTEX)) return VK_ERR_BAD_TAG;
  if (!std::isfinite(tol)) return VK_ERR_BAD_ARG;
  std::shared_ptr<const Adjacency> table = adjacency_of(body_of(topol));
  const Adjacency& adj = *table;
  double need = needed_tolerance(topol, adj);
  if (needed) *needed = need;
  if (tol < DEFAULT_TOL * (1 - 1e-9)) return VK_ERR_NOT_ON;  // below the modelling resolution
  if (tol > TOL_CAP || tol_above_fifth_of_shortest(topol, tol, adj)) return VK_ERR_TOL_TOO_LARGE;
  if (tol < need) return VK_ERR_TOL_TOO_SMALL;
  e = get(topol);
  e->tol = std::max(tol, DEFAULT_TOL);
  e->tol_set = e->tol > DEFAULT_TOL;
  changed();
  return 0;
}

namespace {

// Reverses a loop's fins (order and senses), keeping its face on its left after the face turned.
void reverse_loop(int32_t loop) {
  Entity* l = get(loop, VK_CLASS_LOOP);
  if (!l) return;
  std::reverse(l->kids.begin(), l->kids.end());
  topology_changed();
  for (int32_t fin : l->kids)
    if (Entity* fi = get(fin)) {
      fi->sense = -fi->sense;
      fi->pcurve.Nullify();
    }
}

void negate_face(int32_t face) {
  Entity* f = get(face, VK_CLASS_FACE);
  if (!f) return;
  f->sense = -f->sense;
  std::vector<int32_t> loops = f->kids;
  for (int32_t l : loops) reverse_loop(l);
}

// Topology that uses a geometric entity directly.
void users_of(int32_t geom, std::vector<int32_t>& out) {
  out.clear();
  if (Entity* g = get(geom); !g || !g->referenced) return;  // never used: no search
  for (int32_t u : candidate_users(geom)) {
    const Entity* e = get(u);
    if (e && e->geom == geom &&
        (e->cls == VK_CLASS_EDGE || e->cls == VK_CLASS_FACE || e->cls == VK_CLASS_VERTEX))
      out.push_back(u);
  }
  // In tag order, once each, as a walk over the entities gives them.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Moves a vertex to the point nearest to all its edges' curves (alternating projections,
// which meet where the curves meet); returns the distance moved.
double snap_vertex(int32_t v, const Adjacency& adj) {
  bool ok;
  gp_Pnt p = point_of_vertex(v, ok);
  auto it = adj.vertex_edges.find(v);
  if (!ok || it == adj.vertex_edges.end()) return 0;
  std::vector<Handle(Geom_Curve)> curves;
  for (int32_t e : it->second) {
    Entity* ee = get(e);
    Handle(Geom_Curve) c = ee ? curve_of(ee->geom) : nullptr;
    if (!c.IsNull() && !ee->degenerate) curves.push_back(c);
  }
  gp_Pnt q = p;
  for (int iter = 0; iter < 200 && !curves.empty(); iter++) {
    gp_Pnt start = q;
    for (auto& c : curves) {
      double t, d;
      if (curve_param(c, q, t, d)) q = c->Value(t);
    }
    if (curves.size() == 1 || start.Distance(q) < 1e-15) break;
  }
  double moved = p.Distance(q);
  if (moved > 0) {
    int32_t np = new_point(q);  // may move the entity table: look the vertex up after it
    get(v)->geom = np;
    refer(np, v);
    changed();
  }
  return moved;
}

bool edge_runs_backwards(int32_t edge) {
  Entity* e = get(edge, VK_CLASS_EDGE);
  Handle(Geom_Curve) c = e ? curve_of(e->geom) : nullptr;
  if (!e || c.IsNull() || e->degenerate || e->kids.size() != 2 || c->IsPeriodic()) return false;
  double tv[2];
  for (int k = 0; k < 2; k++) {
    bool ok;
    gp_Pnt p = point_of_vertex(e->kids[k], ok);
    double d;
    if (!ok || !curve_param(c, p, tv[k], d)) return false;
  }
  double first = e->sense >= 0 ? tv[0] : tv[1], last = e->sense >= 0 ? tv[1] : tv[0];
  return first > last;
}

// Settles on the pool the first-time gaps of the measures of the edges, and of the faces'
// edges, as repairs of the edges will take them (only of those with a local tolerance where
// tolerant_only is set). Only looks at the entities.
void settle_edges_ahead(int n, const int32_t* entities, bool tolerant_only) {
  std::vector<GapPiece> pieces;
  std::set<int32_t> met;
  auto edge = [&](int32_t e) {
    const Entity* ee = look(e);
    if (ee && (ee->tol_set || !tolerant_only) && met.insert(e).second)
      edge_gap_pieces(e, *adjacency_of(body_of(e)), looked_at, pieces);
  };
  for (int i = 0; i < n; i++)
    if (const Entity* t = look(entities[i]); t && t->cls == VK_CLASS_FACE) {
      for (int32_t l : t->kids)
        if (const Entity* le = look(l))
          for (int32_t fin : le->kids)
            if (const Entity* fi = look(fin)) edge(fi->edge);
    } else if (t && t->cls == VK_CLASS_EDGE) {
      edge(entities[i]);
    }
  settle_gaps_ahead(pieces);
}

// The edges and vertices an entity stands for in a mend.
void mend_scope(int32_t t, std::vector<int32_t>& edges, std::vector<int32_t>& vertices) {
  Entity* e = get(t);
  if (!e) return;
  std::vector<int32_t> v;
  if (e->cls == VK_CLASS_BODY) {
    body_entities(t, VK_CLASS_EDGE, v);
    edges.insert(edges.end(), v.begin(), v.end());
    body_entities(t, VK_CLASS_VERTEX, v);
    vertices.insert(vertices.end(), v.begin(), v.end());
  } else if (e->cls == VK_CLASS_FACE) {
    for (int32_t l : e->kids)
      for (int32_t fin : get(l)->kids) {
        int32_t ed = get(fin)->edge;
        edges.push_back(ed);
        for (int32_t vx : get(ed)->kids) vertices.push_back(vx);
      }
  } else if (e->cls == VK_CLASS_EDGE) {
    edges.push_back(t);
    vertices.insert(vertices.end(), e->kids.begin(), e->kids.end());
  } else if (e->cls == VK_CLASS_VERTEX) {
    vertices.push_back(t);
  }
}

template <class T> void unique_keep_order(std::vector<T>& v) {
  std::set<T> seen;
  std::vector<T> out;
  for (T x : v)
    if (seen.insert(x).second) out.push_back(x);
  v = out;
}

bool is_geometry(const Entity& e) {
  return e.cls == VK_CLASS_POINT || e.cls == VK_CLASS_CURVE || e.cls == VK_CLASS_SURFACE;
}

// Whether the loop check finds a fault in the face.
bool loops_faulty(int32_t face) {
  int32_t codes = 0, ents = 0, dets = 0;
  int nf = 0;
  int sel[] = {VKX_CHECK_LOOPS};
  if (VKX_check(face, 0, 1, sel, &nf, &codes, &ents, &dets)) return true;
  kill(codes);
  kill(ents);
  for (int32_t d : get(dets)->ints) kill(d);
  kill(dets);
  return nf > 0;
}

}  // namespace
}  // namespace kv

using namespace kv;

extern "C" {

int VKX_tolerance_ask(int32_t entity, double* tol) VK_ENTRY("VKX_tolerance_ask", {
  Entity* e = get(entity);
  if (!e || !tol) return VK_ERR_BAD_TAG;
  *tol = (e->cls == VK_CLASS_EDGE || e->cls == VK_CLASS_VERTEX) ? e->tol : DEFAULT_TOL;
  return 0;
})

int VKX_tolerance_set(int32_t entity, double tol, double* needed) VK_ENTRY("VKX_tolerance_set", {
  return set_tolerance(entity, tol, needed);
})

int VKX_tolerance_reset(int32_t entity) VK_ENTRY("VKX_tolerance_reset", {
  Entity* e = get(entity);
  if (!e || (e->cls != VK_CLASS_EDGE && e->cls != VK_CLASS_VERTEX)) return VK_ERR_BAD_TAG;
  e->tol = DEFAULT_TOL;
  e->tol_set = false;
  changed();
  return 0;
})

int VK_EDGE_set_precision(VK_tag_t edge, double precision, int* n_problems, VK_tag_t** problems)
    VK_ENTRY("VK_EDGE_set_precision", {
  Entity* e = get(edge, VK_CLASS_EDGE);
  if (!e || !n_problems || !problems) return VK_ERR_BAD_TAG;
  if (!std::isfinite(precision) || precision <= 0) return VK_ERR_BAD_ARG;
  double need = needed_tolerance(edge, *adjacency_of(body_of(edge)));
  e = get(edge);
  e->tol = std::max(precision, DEFAULT_TOL);
  e->tol_set = e->tol > DEFAULT_TOL;
  changed();
  std::vector<int32_t> bad;
  if (need > e->tol) bad.push_back(edge);
  *n_problems = int(bad.size());
  *problems = dup_array(bad);
  return 0;
})

int VKX_mend(int n, const int32_t* entities, int* result) VK_ENTRY("VKX_mend", {
  if (n < 0 || (n > 0 && !entities) || !result) return VK_ERR_BAD_ARG;
  std::vector<int32_t> edges, vertices;
  for (int i = 0; i < n; i++) {
    if (!get(entities[i])) return VK_ERR_BAD_TAG;
    mend_scope(entities[i], edges, vertices);
  }
  unique_keep_order(edges);
  unique_keep_order(vertices);
  for (int32_t e : edges)
    if (edge_runs_backwards(e)) {
      get(e)->sense = -get(e)->sense;
      get(e)->has_range = false;
      changed();
    }
  std::map<int32_t, std::shared_ptr<const Adjacency>> adjs;
  auto adj_of = [&](int32_t t) -> const Adjacency& {
    int32_t b = body_of(t);
    auto it = adjs.find(b);
    if (it == adjs.end()) it = adjs.emplace(b, adjacency_of(b)).first;
    return *it->second;
  };
  for (int32_t v : vertices) snap_vertex(v, adj_of(v));
  for (int32_t e : edges)
    if (get(e)->geom) get(e)->has_range = false;  // ranges follow the moved vertices
  // Mended when every vertex lies on its curves and surfaces, and every edge on its faces.
  bool clean = true;
  for (int32_t v : vertices) {
    const Adjacency& adj = adj_of(v);
    if (vertex_surface_gap(v, adj) > effective_tol(get(v))) clean = false;
    auto it = adj.vertex_edges.find(v);
    if (it != adj.vertex_edges.end())
      for (int32_t e : it->second)
        if (vertex_curve_gap(v, e) > std::max(effective_tol(get(v)), effective_tol(get(e)))) clean = false;
  }
  for (int32_t e : edges)
    if (edge_surface_gap(e, adj_of(e)) > effective_tol(get(e)) || edge_runs_backwards(e)) clean = false;
  *result = clean ? 15501 : 15502;
  return 0;
})

int VKX_negate(int32_t entity) VK_ENTRY("VKX_negate", {
  Entity* e = get(entity);
  if (!e) return VK_ERR_BAD_TAG;
  if (e->cls == VK_CLASS_BODY) {
    std::vector<int32_t> faces;
    body_entities(entity, VK_CLASS_FACE, faces);
    for (int32_t f : faces) negate_face(f);
  } else if (e->cls == VK_CLASS_FACE) {
    negate_face(entity);
  } else if (e->cls == VK_CLASS_CURVE && !e->curve.IsNull()) {
    e->curve = e->curve->Reversed();
    std::vector<int32_t> users;
    users_of(entity, users);
    for (int32_t u : users) {
      get(u)->sense = -get(u)->sense;
      get(u)->has_range = false;
    }
  } else if (e->cls == VK_CLASS_CURVE && e->type == VK_TYPE_BCURVE2D && !e->curve2d.IsNull()) {
    e->curve2d = e->curve2d->Reversed();
  } else if (e->cls == VK_CLASS_SURFACE && !e->surf.IsNull()) {
    e->surf = e->surf->UReversed();
    std::vector<int32_t> users;
    users_of(entity, users);
    for (int32_t u : users) {
      Entity* f = get(u);
      f->sense = -f->sense;
      for (int32_t l : f->kids)
        for (int32_t fin : get(l)->kids) get(fin)->pcurve.Nullify();
    }
  } else {
    return VK_ERR_BAD_TAG;
  }
  changed();
  return 0;
})

int VKX_pierce_face(int32_t face) VK_ENTRY("VKX_pierce_face", {
  Entity* f = get(face, VK_CLASS_FACE);
  if (!f) return VK_ERR_BAD_TAG;
  int32_t body = body_of(face);
  Entity* sh = get(f->parent, VK_CLASS_SHELL);
  if (!body || !sh) return VK_ERR_BAD_TAG;
  std::erase(sh->kids, face);
  std::vector<int32_t> loops = get(face)->kids, edges;
  for (int32_t l : loops) {
    for (int32_t fin : get(l)->kids) {
      edges.push_back(get(fin)->edge);
      kill(fin);
    }
    kill(l);
  }
  kill(face);
  // Edges and vertices no other face uses go with the face.
  Adjacency adj(body);
  for (int32_t e : edges) {
    if (adj.edge_faces.count(e) || !get(e)) continue;
    std::vector<int32_t> vs = get(e)->kids;
    kill(e);
    for (int32_t v : vs)
      if (!adj.vertex_edges.count(v)) kill(v);
  }
  get(body)->body_type = VK_BODY_TYPE_SHEET;
  changed();
  return 0;
})

int VKX_delete_orphans(int cls, int* n_deleted) VK_ENTRY("VKX_delete_orphans", {
  if (cls != VK_CLASS_GEOMETRY && cls != VK_CLASS_LIST) return VK_ERR_BAD_ARG;
  Session& s = S();
  int32_t part = s.current_partition;
  // What something alive in the partition refers to stays, and so does what something in
  // another partition uses (pinned); deleting an orphan may orphan what it referred to, so the
  // sweep repeats while a sweep deleted something that referred to anything (itself or through
  // its attributes): every other orphan went in the sweep that found it. Only the partition's own
  // entities are looked at. What is used is marked by tag: a tag outside the table is nothing of
  // the partition's. The table spans every tag of the session, so it is kept between sweeps and
  // calls and only the marks made are cleared again: a sweep costs what the partition holds, not
  // what the session made before it.
  const std::vector<int32_t>& mine = s.members[part];
  static std::vector<char> used;
  static std::vector<int32_t> marked;
  struct Unmark {
    ~Unmark() {
      for (int32_t r : marked) used[r] = 0;
      marked.clear();
    }
  };
  if (used.size() < s.ents.size()) used.resize(s.ents.size(), 0);
  int n = 0;
  for (bool again = true; again;) {
    again = false;
    Unmark unmark;
    auto use = [&](int32_t r) {
      if (r >= 0 && size_t(r) < used.size() && !used[r]) {
        used[r] = 1;
        marked.push_back(r);
      }
    };
    for (int32_t i : mine) {
      const Entity& e = s.ents[i];
      if (!e.alive) continue;
      for (int32_t r : {e.geom, e.on_surf, e.basis})
        if (r) use(r);
      if (e.cls == VK_CLASS_LIST && e.type == VK_LIST_TAG)
        for (int32_t t : e.ints)
          if (t != i) use(t);
    }
    for (int32_t i : mine) {
      const Entity& e = s.ents[i];
      if (!e.alive || e.pinned || (size_t(i) < used.size() && used[i])) continue;
      if (cls == VK_CLASS_GEOMETRY ? is_geometry(e) : e.cls == VK_CLASS_LIST) {
        again = again || e.geom || e.on_surf || e.basis || !e.attribs.empty() ||
                (e.cls == VK_CLASS_LIST && e.type == VK_LIST_TAG && !e.ints.empty());
        kill(i);
        n++;
      }
    }
  }
  if (n_deleted) *n_deleted = n;
  return 0;
})

int VK_EDGE_repair(int n, const VK_tag_t* edges, const VK_EDGE_repair_o_t* o, int* n_repaired, VK_tag_t** repaired)
    VK_ENTRY("VK_EDGE_repair", {
  if (n < 0 || (n > 0 && !edges) || !n_repaired || !repaired) return VK_ERR_BAD_ARG;
  *n_repaired = 0;
  *repaired = nullptr;
  for (int i = 0; i < n; i++)
    if (!get(edges[i], VK_CLASS_EDGE)) return VK_ERR_BAD_TAG;
  double cap = o && o->allow_tolerant ? std::min(o->max_tolerance, TOL_CAP) : 0;
  bool senses = !o || o->fix_senses;
  std::vector<int32_t> done;
  for (int i = 0; i < n; i++) {
    int32_t e = edges[i];
    bool changed_edge = false;
    if (senses && edge_runs_backwards(e)) {
      get(e)->sense = -get(e)->sense;
      get(e)->has_range = false;
      changed_edge = true;
    }
    std::shared_ptr<const Adjacency> table = adjacency_of(body_of(e));
    const Adjacency& adj = *table;
    double need = needed_tolerance(e, adj);
    if (need > effective_tol(get(e))) {
      if (need > cap) return fail("VK_EDGE_repair", VK_ERR_GENERAL, "an edge's gap is wider than the tolerance allowed");
      get(e)->tol = need * 1.01;
      get(e)->tol_set = true;
      changed_edge = true;
    }
    // Its vertices must reach their surfaces as well.
    for (int32_t v : get(e)->kids) {
      double nv = vertex_surface_gap(v, adj);
      if (nv > effective_tol(get(v))) {
        if (nv > cap) return fail("VK_EDGE_repair", VK_ERR_GENERAL, "a vertex's gap is wider than the tolerance allowed");
        get(v)->tol = nv * 1.01;
        get(v)->tol_set = true;
        changed_edge = true;
      }
    }
    if (changed_edge) done.push_back(e);
  }
  if (!done.empty()) changed();
  *n_repaired = int(done.size());
  *repaired = dup_array(done);
  return 0;
})

int VKX_settle_gaps(int n, const int32_t* entities, int tolerant_only) VK_ENTRY("VKX_settle_gaps", {
  if (n < 0 || (n > 0 && !entities)) return VK_ERR_BAD_ARG;
  if (n == 0) drop_gaps_settled_ahead();
  else if (pool_threads() > 1) settle_edges_ahead(n, entities, tolerant_only != 0);
  return 0;
})

int VKX_project_ahead(int32_t body) VK_ENTRY("VKX_project_ahead", {
  if (!look(body, VK_CLASS_BODY)) return VK_ERR_BAD_TAG;
  project_body_ahead(body);
  return 0;
})

int VK_FACE_repair(VK_tag_t face, const VK_FACE_repair_o_t* o, int* n_repaired, VK_tag_t** repaired)
    VK_ENTRY("VK_FACE_repair", {
  Entity* f = get(face, VK_CLASS_FACE);
  if (!f || !n_repaired || !repaired) return VK_ERR_BAD_TAG;
  *n_repaired = 0;
  *repaired = nullptr;
  int32_t body = body_of(face);
  if (!body || !surface_of(f->geom)) return VK_ERR_NO_GEOMETRY;
  int32_t codes = 0, ents = 0, dets = 0;
  int nf = 0;
  int sel[] = {16602, 16606};
  if (int rc = VKX_check(face, 0, 2, sel, &nf, &codes, &ents, &dets)) return rc;
  std::vector<int32_t> found = get(codes)->ints;
  kill(codes);
  kill(ents);
  for (int32_t d : get(dets)->ints) kill(d);
  kill(dets);
  for (int32_t c : found)
    if (c == VKX_FAULT_SELF_INT_GEOM)
      return fail("VK_FACE_repair", VK_ERR_SELF_INTERSECT, "the face's surface intersects itself");
  std::vector<int32_t> done;
  if ((!o || o->fix_sense) && std::find(found.begin(), found.end(), int32_t(VKX_FAULT_LOOPS)) != found.end()) {
    // The loops hold the face's side of the shell: the surface's sense is what was wrong, when
    // turning it leaves the loops right. Loops faulty for another reason (not closing on the
    // surface) are no better on the turned face, which is left as it was.
    get(face)->sense = -get(face)->sense;
    changed();
    if (loops_faulty(face)) get(face)->sense = -get(face)->sense;
    else done.push_back(face);
  }
  if (!o || o->fix_vertices) {
    std::shared_ptr<const Adjacency> table = adjacency_of(body);
    const Adjacency& adj = *table;
    std::set<int32_t> vs;
    for (int32_t l : get(face)->kids)
      for (int32_t fin : get(l)->kids)
        for (int32_t v : get(get(fin)->edge)->kids) vs.insert(v);
    for (int32_t v : vs) {
      double nv = vertex_surface_gap(v, adj);
      if (nv > effective_tol(get(v)) && nv <= TOL_CAP) {
        get(v)->tol = nv * 1.01;
        get(v)->tol_set = true;
        done.push_back(v);
      }
    }
  }
  if (!done.empty()) changed();
  *n_repaired = int(done.size());
  *repaired = dup_array(done);
  return 0;
})

int VK_FACE_close_gaps(VK_tag_t face, int option, int* n_closed, VK_tag_t** closed) VK_ENTRY("VK_FACE_close_gaps", {
  Entity* f = get(face, VK_CLASS_FACE);
  if (!f || !n_closed || !closed) return VK_ERR_BAD_TAG;
  (void)option;
  *n_closed = 0;
  *closed = nullptr;
  std::vector<int32_t> done;
  // At each vertex of a loop, the ends of the two edges meeting there must lie within its tolerance.
  for (int32_t l : f->kids)
    for (int32_t fin : get(l)->kids) {
      Entity* ee = get(get(fin)->edge);
      for (int32_t v : ee->kids) {
        double gap = vertex_curve_gap(v, get(fin)->edge);
        Entity* ve = get(v);
        if (gap > effective_tol(ve) && gap > effective_tol(ee) && gap <= TOL_CAP) {
          ve->tol = gap * 1.01;
          ve->tol_set = true;
          if (std::find(done.begin(), done.end(), v) == done.end()) done.push_back(v);
        }
      }
    }
  if (!done.empty()) changed();
  *n_closed = int(done.size());
  *closed = dup_array(done);
  return 0;
})

int VKX_fix_ids(int32_t body, int* n_fixed) VK_ENTRY("VKX_fix_ids", {
  Entity* b = get(body, VK_CLASS_BODY);
  if (!b) return VK_ERR_BAD_TAG;
  std::vector<int32_t> all{body}, v;
  for (int32_t cls : {VK_CLASS_SHELL, VK_CLASS_FACE, VK_CLASS_LOOP, VK_CLASS_EDGE, VK_CLASS_VERTEX}) {
    body_entities(body, cls, v);
    all.insert(all.end(), v.begin(), v.end());
  }
  std::set<int32_t> ids;
  int32_t top = 0;
  for (int32_t t : all) top = std::max(top, get(t)->user_id);
  int n = 0;
  for (int32_t t : all) {
    int32_t& id = get(t)->user_id;
    if (!id) continue;
    if (!ids.insert(id).second) {
      id = ++top;
      ids.insert(id);
      n++;
    }
  }
  if (n_fixed) *n_fixed = n;
  return 0;
})

}  // extern "C"
