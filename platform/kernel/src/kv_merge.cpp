// Merging of neighbouring faces that lie on one surface: the two loops that meet at a shared
// edge are spliced into one, the edge goes, and the second face's other loops join the first.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx_model.h"

#include <Geom_Plane.hxx>
#include <gp_Pln.hxx>

#include <set>

using namespace kv;

namespace {

// The outward side of a face: its surface normal times its sense, for planes.
bool plane_side(const Entity* f, gp_Pln& pl, int& side) {
  Handle(Geom_Plane) p = Handle(Geom_Plane)::DownCast(surface_of(f->geom));
  if (p.IsNull()) return false;
  pl = p->Pln();
  side = f->sense >= 0 ? 1 : -1;
  return true;
}

// Two faces lie on one surface, on the same side of it.
bool same_surface(const Entity* a, const Entity* b) {
  if (a->geom == b->geom) return a->sense == b->sense;
  gp_Pln pa, pb;
  int sa, sb;
  if (!plane_side(a, pa, sa) || !plane_side(b, pb, sb)) return false;
  gp_Dir na = pa.Axis().Direction(), nb = pb.Axis().Direction();
  double dot = na.Dot(nb);
  if (std::abs(std::abs(dot) - 1) > 1e-12 || pa.Distance(pb.Location()) > 1e-9) return false;
  return (dot > 0 ? 1 : -1) * sa * sb > 0;
}

// Removes pairs of neighbouring fins that run along one edge in opposite directions (what is
// left of an edge both of whose faces merged), killing the edge.
void drop_spurs(int32_t loop, std::vector<int32_t>& loose) {
  Entity* l = get(loop);
  for (bool again = true; again && l->kids.size() >= 2;) {
    again = false;
    size_t n = l->kids.size();
    for (size_t i = 0; i < n; i++) {
      Entity* a = get(l->kids[i]);
      Entity* b = get(l->kids[(i + 1) % n]);
      if (a->edge != b->edge || a->sense == b->sense) continue;
      int32_t edge = a->edge, fa = l->kids[i], fb = l->kids[(i + 1) % n];
      std::erase(l->kids, fa);
      std::erase(l->kids, fb);
      kill(fa);
      kill(fb);
      loose.insert(loose.end(), get(edge)->kids.begin(), get(edge)->kids.end());
      kill(edge);
      again = true;
      break;
    }
  }
}

// Merges face g into face f across edge e; false when the edge's fins are not one in each.
bool merge_pair(int32_t f, int32_t g, int32_t fin_f, int32_t fin_g, std::vector<int32_t>& loose) {
  int32_t lf = get(fin_f)->parent, lg = get(fin_g)->parent;
  Entity* LF = get(lf);
  Entity* LG = get(lg);
  if (!LF || !LG || lf == lg) return false;
  std::vector<int32_t>& a = LF->kids;
  const std::vector<int32_t>& b = LG->kids;
  size_t ia = std::find(a.begin(), a.end(), fin_f) - a.begin();
  size_t ib = std::find(b.begin(), b.end(), fin_g) - b.begin();
  // a[0..ia) then b after ib round to before ib, then a after ia.
  std::vector<int32_t> spliced(a.begin(), a.begin() + ia);
  for (size_t k = 1; k < b.size(); k++) spliced.push_back(b[(ib + k) % b.size()]);
  spliced.insert(spliced.end(), a.begin() + ia + 1, a.end());
  int32_t edge = get(fin_f)->edge;
  kill(fin_f);
  kill(fin_g);
  loose.insert(loose.end(), get(edge)->kids.begin(), get(edge)->kids.end());
  kill(edge);
  LF = get(lf);
  LF->kids = spliced;
  for (int32_t fin : spliced) {
    get(fin)->parent = lf;
    get(fin)->pcurve.Nullify();  // they may now lie on another surface entity
  }
  std::vector<int32_t> other = get(g)->kids;
  for (int32_t l : other) {
    if (l == lg) continue;
    get(l)->parent = f;
    get(f)->kids.push_back(l);
    for (int32_t fin : get(l)->kids) get(fin)->pcurve.Nullify();
  }
  get(g)->kids.clear();
  kill(lg);
  if (Entity* sh = get(get(g)->parent)) std::erase(sh->kids, g);
  kill(g);
  drop_spurs(lf, loose);
  return true;
}

}  // namespace

extern "C" {

int VKX_merge_faces(int32_t body, int* n_merged) VK_ENTRY("VKX_merge_faces", {
  if (!get(body, VK_CLASS_BODY)) return VK_ERR_BAD_TAG;
  int n = 0;
  std::vector<int32_t> loose;  // vertices of the edges that went
  for (bool again = true; again;) {
    again = false;
    Adjacency adj(body);
    for (auto& [e, fins] : adj.edge_fins) {
      if (fins.size() != 2) continue;
      int32_t la = get(fins[0])->parent, lb = get(fins[1])->parent;
      int32_t fa = get(la)->parent, fb = get(lb)->parent;
      if (fa == fb || !same_surface(get(fa), get(fb))) continue;
      if (merge_pair(fa, fb, fins[0], fins[1], loose)) {
        n++;
        again = true;
        break;  // the adjacency is stale now
      }
    }
  }
  if (n) {
    Adjacency adj(body);
    for (int32_t v : loose)
      if (!adj.vertex_edges.count(v)) kill(v);
    changed();
  }
  if (n_merged) *n_merged = n;
  return 0;
})

}  // extern "C"
