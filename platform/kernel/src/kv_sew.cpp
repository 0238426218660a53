// Sewing of sheets: laminar edges that agree within the tolerance become shared, bodies that
// were joined become one new body (a solid when it closes), and the laminar edges left near
// others are reported in problem groups.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_attrib_io.hpp"
#include "kv_entry.hpp"
#include "kv_model.hpp"

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <unordered_map>

namespace kv {
// Gives the parameters a and b at the ends of the edge's range, with va and vb the vertices in the
// curve's direction, so an edge of sense -1 gives its second vertex as va.
bool edge_range(int32_t edge, double& a, double& b, int32_t& va, int32_t& vb);
bool curve_param(const Handle(Geom_Curve)& c, const gp_Pnt& p, double& t, double& dist);
}

using namespace kv;

namespace {

// Root of x in a union-find forest, where a root is its own parent. Each step hooks x to its
// grandparent and goes on from there, which shortens later searches: with 3 -> 2 -> 1 -> 0, a
// search from 3 leaves 3 under 1.
int find_root(std::vector<int>& p, int x) {
  while (p[x] != x) x = p[x] = p[p[x]];
  return x;
}

// Samples of an edge's curve over its range (ends included).
bool edge_samples(int32_t edge, int n, std::vector<gp_Pnt>& out) {
  out.clear();
  Entity* e = get(edge, VK_CLASS_EDGE);
  double a, b;
  int32_t va, vb;
  Handle(Geom_Curve) c = e ? curve_of(e->geom) : nullptr;
  // A degenerate edge, or one without a curve or a usable range, gives false and leaves out empty.
  if (!e || e->degenerate || c.IsNull() || !edge_range(edge, a, b, va, vb)) return false;
  // n intervals make n + 1 points: n = 4 over the range 0 to 2 samples 0, 0.5, 1, 1.5 and 2.
  for (int i = 0; i <= n; i++) out.push_back(c->Value(a + (b - a) * i / n));
  return true;
}

// Points hashed into cubic cells, for finding edges near a position.
struct Grid {
  double h;
  std::unordered_map<uint64_t, std::vector<std::pair<gp_Pnt, int>>> cells;
  explicit Grid(double cell) : h(cell) {}
  // Packs the low 21 bits of the three cell indices into one number; index -1 becomes 0x1fffff, so
  // negative positions work too. Cells 2^21 apart along an axis share a key, which can add far
  // points to a bucket but loses none.
  static uint64_t key(int64_t i, int64_t j, int64_t k) {
    return (uint64_t(i & 0x1fffff) << 42) | (uint64_t(j & 0x1fffff) << 21) | uint64_t(k & 0x1fffff);
  }
  void add(const gp_Pnt& p, int item) {
    cells[key(std::llround(std::floor(p.X() / h)), std::llround(std::floor(p.Y() / h)), std::llround(std::floor(p.Z() / h)))]
        .emplace_back(p, item);
  }
  // Visits the 27 cells around p. A point within h of p is among them, but farther ones come too,
  // and an item comes once for each of its points found, so the caller must measure distances and
  // drop repeats.
  template <class F> void near(const gp_Pnt& p, F&& f) const {
    int64_t i = std::llround(std::floor(p.X() / h)), j = std::llround(std::floor(p.Y() / h)),
            k = std::llround(std::floor(p.Z() / h));
    for (int64_t a = i - 1; a <= i + 1; a++)
      for (int64_t b = j - 1; b <= j + 1; b++)
        for (int64_t c = k - 1; c <= k + 1; c++) {
          auto it = cells.find(key(a, b, c));
          if (it != cells.end())
            for (auto& [q, item] : it->second) f(q, item);
        }
  }
};

struct EdgeRec {
  int32_t edge, body, face;
  bool laminar;
  std::vector<gp_Pnt> pts;
};

// Distance of an edge's samples from another edge's curve: the largest over the samples.
double edge_to_edge(const EdgeRec& a, const EdgeRec& b) {
  // The result needs no null test as long as b was sampled: that already required a live edge with
  // a curve.
  Entity* eb = get(b.edge);
  Handle(Geom_Curve) c = curve_of(eb->geom);
  double worst = 0;
  for (const gp_Pnt& p : a.pts) {
    double t, d;
    // A failed projection counts as too far for any tolerance.
    if (!curve_param(c, p, t, d)) return 1e300;
    worst = std::max(worst, d);
  }
  return worst;
}

// Looks for laminar edges that stayed unjoined near an edge of another face, and groups them by
// problem and pair of bodies. The two bodies may be the same one.
void problem_groups(const std::vector<int32_t>& bodies, double tol, std::vector<VK_sew_problem_group_t>& out) {
  std::vector<EdgeRec> recs;
  for (int32_t b : bodies) {
    Adjacency adj(b);
    for (auto& [e, fins] : adj.edge_fins) {
      EdgeRec r{e, b, adj.edge_faces[e].empty() ? 0 : adj.edge_faces[e][0], fins.size() == 1, {}};
      if (edge_samples(e, 4, r.pts)) recs.push_back(std::move(r));
    }
  }
  // Gaps are sought up to 1000 times the tolerance: 1e-5 gives 0.01. The cell side is the same
  // length, so the neighbouring cells cover that reach.
  double near = std::max(1000 * tol, 1e-9);
  Grid grid(near);
  for (size_t i = 0; i < recs.size(); i++)
    for (const gp_Pnt& p : recs[i].pts) grid.add(p, int(i));
  std::map<std::array<int32_t, 3>, std::vector<int32_t>> groups;  // (code, body, other body) -> edges
  std::vector<std::array<int32_t, 3>> order;
  std::set<int32_t> placed;
  auto put = [&](int32_t code, int32_t b1, int32_t b2, int32_t edge) {
    // An edge is reported once, in the first group that takes it.
    if (!placed.insert(edge).second) return;
    // The smaller tag goes first, so bodies 7 and 4 share a group whichever of them owns the edge.
    std::array<int32_t, 3> k{code, std::min(b1, b2), std::max(b1, b2)};
    if (!groups.count(k)) order.push_back(k);
    groups[k].push_back(edge);
  };
  for (size_t i = 0; i < recs.size(); i++) {
    const EdgeRec& r = recs[i];
    if (!r.laminar) continue;
    std::set<int> cand;
    for (const gp_Pnt& p : r.pts) grid.near(p, [&](const gp_Pnt&, int j) { if (j != int(i)) cand.insert(j); });
    int best_multi = -1, best_gap = -1;
    double gap_d = 1e300;
    for (int j : cand) {
      const EdgeRec& o = recs[j];
      if (o.face == r.face) continue;
      double d = edge_to_edge(r, o);
      // An edge already shared, within twice the tolerance, means a further face meets a finished
      // join. This outranks a gap, for which the nearest laminar edge beyond the tolerance is
      // kept.
      if (!o.laminar && d <= 2 * tol) best_multi = j;
      else if (o.laminar && d > tol && d <= near && d < gap_d) {
        gap_d = d;
        best_gap = j;
      }
    }
    if (best_multi >= 0) {
      put(VK_SEW_PROBLEM_MULTIPLE, r.body, recs[best_multi].body, r.edge);
    } else if (best_gap >= 0) {
      put(VK_SEW_PROBLEM_GAP, r.body, recs[best_gap].body, r.edge);
      if (recs[best_gap].laminar) put(VK_SEW_PROBLEM_GAP, r.body, recs[best_gap].body, recs[best_gap].edge);
    }
  }
  // Groups go out in the order they were first met, not in the map's key order.
  for (auto& k : order) {
    std::vector<int32_t>& edges = groups[k];
    VK_sew_problem_group_t g{};
    g.problem_code = k[0];
    g.n_edges = int(edges.size());
    g.edges = dup_array(edges);
    out.push_back(g);
  }
}

}  // namespace

extern "C" {

// Sews the faces of the inputs together, then replaces the inputs that came to share a shell by
// one new body per group. An input that joined no other keeps its tag and is listed as unsewn. The
// outputs are emptied before the remaining checks, so a later refusal leaves them empty. The exact
// method sews at 1e-7, yet the tolerance passed must still be positive and finite.
int VK_BODY_sew_bodies(int n, const VK_tag_t* bodies, double tolerance, const VK_BODY_sew_bodies_o_t* o, int* n_sewn,
                       VK_tag_t** sewn, int* n_unsewn, VK_tag_t** unsewn, int* n_groups,
                       VK_sew_problem_group_t** groups) VK_ENTRY("VK_BODY_sew_bodies", {
  if (n < 0 || (n > 0 && !bodies) || !n_sewn || !sewn || !n_unsewn || !unsewn) return VK_ERR_BAD_ARG;
  *n_sewn = *n_unsewn = 0;
  *sewn = *unsewn = nullptr;
  if (n_groups) *n_groups = 0;
  if (groups) *groups = nullptr;
  if (!(tolerance > 0) || !std::isfinite(tolerance)) return VK_ERR_BAD_ARG;
  std::set<int32_t> distinct;
  for (int i = 0; i < n; i++) {
    if (!get(bodies[i], VK_CLASS_BODY)) return VK_ERR_BAD_TAG;
    if (!distinct.insert(bodies[i]).second) return VK_ERR_BAD_ARG;
  }
  bool make_solids = !o || o->make_solids;
  bool report = !o || o->report_problems;
  double tol = o && o->method == VK_SEW_METHOD_EXACT ? 1e-7 : tolerance;

  // The faces of every input, with the body and tag each came from.
  TopTools_IndexedMapOfShape in_faces;
  std::vector<std::pair<int, int32_t>> face_src;  // index in in_faces - 1 -> (input, face tag)
  BRepBuilderAPI_Sewing sew(tol, Standard_True, Standard_True, Standard_True, o && o->allow_non_manifold);
  for (int i = 0; i < n; i++) {
    ShapeMap map;
    TopoDS_Shape shape;
    std::string why;
    // This runs before the test for fewer than two inputs, so a single body that cannot be built
    // is an error too.
    if (!build_shape(bodies[i], shape, &map, &why))
      return fail("VK_BODY_sew_bodies", VK_ERR_NO_GEOMETRY, why.c_str());
    std::vector<int32_t> faces;
    body_entities(bodies[i], VK_CLASS_FACE, faces);
    for (int32_t f : faces) {
      const TopoDS_Shape& F = map.shapes[f];
      if (F.IsNull()) continue;
      int idx = in_faces.Add(F);
      // Add returns the old index for a face it already holds, so face_src grows only with new
      // faces and entry idx - 1 stays the source of face idx.
      if (idx > int(face_src.size())) face_src.emplace_back(i, f);
      sew.Add(F);
    }
  }
  if (n < 2) {
    // Nothing to join: every input comes back as it was.
    std::vector<int32_t> u(bodies, bodies + n);
    *n_unsewn = n;
    *unsewn = dup_array(u);
    return 0;
  }
  sew.Perform();
  TopoDS_Shape result = sew.SewedShape();
  if (result.IsNull()) return fail("VK_BODY_sew_bodies", VK_ERR_SEW_FAILED, "sewing gave nothing");

  // Result faces back to the input faces they came from.
  TopTools_IndexedMapOfShape res_faces;
  std::vector<int> res_src;
  for (int k = 1; k <= in_faces.Extent(); k++) {
    TopoDS_Shape F = sew.IsModified(in_faces(k)) ? sew.Modified(in_faces(k)) : in_faces(k);
    // When two input faces end as one result face, the first is kept as its source.
    int idx = res_faces.Add(F);
    if (idx > int(res_src.size())) res_src.push_back(k - 1);
  }
  // Inputs that share a result shell are joined.
  std::vector<int> par(n);
  std::iota(par.begin(), par.end(), 0);
  std::vector<TopoDS_Shape> shells;
  std::vector<int> shell_input;  // an input of each result shell
  auto shell_faces = [&](const TopoDS_Shape& sh, std::vector<int>& inputs) {
    inputs.clear();
    for (TopExp_Explorer fx(sh, TopAbs_FACE); fx.More(); fx.Next()) {
      int r = res_faces.FindIndex(fx.Current());
      if (r > 0) inputs.push_back(face_src[res_src[r - 1]].first);
    }
  };
  for (TopExp_Explorer sx(result, TopAbs_SHELL); sx.More(); sx.Next()) {
    std::vector<int> inputs;
    shell_faces(sx.Current(), inputs);
    if (inputs.empty()) continue;
    // Joins are transitive: shells with inputs {0, 2} and {2, 3} put 0, 2 and 3 in one group and
    // leave 1 alone.
    for (int x : inputs) par[find_root(par, x)] = find_root(par, inputs[0]);
    shells.push_back(sx.Current());
    shell_input.push_back(inputs[0]);
  }
  std::map<int, std::vector<int>> members;
  for (int i = 0; i < n; i++) members[find_root(par, i)].push_back(i);

  std::vector<int32_t> out_sewn, out_unsewn, consumed;
  for (auto& [root, m] : members) {
    // The original body is returned, not its sewn shape.
    if (m.size() < 2) {
      out_unsewn.push_back(bodies[m[0]]);
      continue;
    }
    std::vector<TopoDS_Shell> group_shells;
    for (size_t s = 0; s < shells.size(); s++)
      if (find_root(par, shell_input[s]) == root) group_shells.push_back(TopoDS::Shell(shells[s]));
    TopoDS_Shape body_shape;
    bool solid = false;
    if (make_solids && group_shells.size() == 1 && BRep_Tool::IsClosed(group_shells[0])) {
      TopTools_IndexedDataMapOfShapeListOfShape ef;
      TopExp::MapShapesAndAncestors(group_shells[0], TopAbs_EDGE, TopAbs_FACE, ef);
      bool closed = true;
      // An edge passes when it is degenerate, has two entries in its face list, or has one and is
      // a seam of that face. Three entries, as at a non-manifold join, make the result a sheet.
      for (int k = 1; k <= ef.Extent() && closed; k++)
        closed = BRep_Tool::Degenerated(TopoDS::Edge(ef.FindKey(k))) || ef(k).Extent() == 2 ||
                 (ef(k).Extent() == 1 && BRep_Tool::IsClosed(TopoDS::Edge(ef.FindKey(k)), TopoDS::Face(ef(k).First())));
      if (closed) {
        BRepBuilderAPI_MakeSolid ms(group_shells[0]);
        if (ms.IsDone()) {
          TopoDS_Solid so = ms.Solid();
          // Turns the solid, if need be, so that its material lies inside the shell.
          BRepLib::OrientClosedSolid(so);
          body_shape = so;
          solid = true;
        }
      }
    }
    if (!solid) body_shape = sheet_shape(group_shells);
    std::vector<std::pair<TopoDS_Shape, int32_t>> made;
    int32_t nb = import_shape(body_shape, &made);
    get(nb)->body_type = solid ? VK_BODY_TYPE_SOLID : VK_BODY_TYPE_SHEET;
    for (auto& [F, tag] : made) {
      // The map compares faces without regard to orientation, so a face turned with its solid is
      // still found.
      int r = res_faces.FindIndex(F);
      if (r > 0) copy_attribs(face_src[res_src[r - 1]].second, tag);
    }
    out_sewn.push_back(nb);
    // Deletion waits until the loop ends, because attributes are copied from the faces of the
    // inputs.
    for (int x : m) consumed.push_back(bodies[x]);
  }
  for (int32_t b : consumed) delete_entity(b);
  if (report && groups && n_groups) {
    // Problems are sought on the bodies that remain, so the reported edge tags belong to live
    // bodies.
    std::vector<int32_t> all = out_sewn;
    all.insert(all.end(), out_unsewn.begin(), out_unsewn.end());
    std::vector<VK_sew_problem_group_t> g;
    problem_groups(all, tol, g);
    *n_groups = int(g.size());
    *groups = g.empty() ? nullptr : dup_array(g);
  }
  *n_sewn = int(out_sewn.size());
  *sewn = dup_array(out_sewn);
  *n_unsewn = int(out_unsewn.size());
  *unsewn = dup_array(out_unsewn);
  return 0;
})

}  // extern "C"
