// Bodies from topology lists, and attaching geometry to topology.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx_model.h"

#include <map>
#include <numeric>
#include <set>

using namespace kv;

namespace {

// Links between items are held as indices into the one item vector. kids comes from the caller;
// kidx and parents are filled in by validate, and kidx[j] is the item that kids[j] names.
struct Item {
  int32_t type = 0, id = 0;
  std::vector<int32_t> kids;  // child ids as given (signed for loop edges)
  std::vector<int> kidx;      // child item indices
  int parents = 0;
};

// Each class has exactly one class allowed below it, so accepted links only lead downwards and
// cannot form a cycle. A vertex ends the chain with 0.
int32_t child_type(int32_t type) {
  switch (type) {
    case VK_CLASS_BODY: return VK_CLASS_SHELL;
    case VK_CLASS_SHELL: return VK_CLASS_FACE;
    case VK_CLASS_FACE: return VK_CLASS_LOOP;
    case VK_CLASS_LOOP: return VK_CLASS_EDGE;
    case VK_CLASS_EDGE: return VK_CLASS_VERTEX;
    default: return 0;
  }
}

// Start and end vertex (item indices) of a loop's edge used with sign s.
void ends(const std::vector<Item>& it, int e, int s, int& start, int& end) {
  const std::vector<int>& v = it[e].kidx;
  // An edge with one vertex is closed, so that vertex is both its start and its end. With vertices
  // {4, 7}, sign 1 gives start 4 and end 7, and sign -1 gives start 7 and end 4.
  int a = v.empty() ? -1 : v[0], b = v.size() > 1 ? v[1] : a;
  start = s > 0 ? a : b;
  end = s > 0 ? b : a;
}

// Union-find lookup that shortens the path as it climbs, pointing each visited entry at its
// grandparent. With p = {0, 0, 1} and x = 2, p[2] becomes 0 and 0 is returned.
int find_root(std::vector<int>& p, int x) {
  while (p[x] != x) x = p[x] = p[p[x]];
  return x;
}

// Validates the items; returns the state and the offending id.
int validate(int body_type, std::vector<Item>& it, int& bad) {
  // The first failure ends the run, and the order matters: later steps index through kidx and take
  // for granted that ids are unique, child classes fit and loops and edges are not empty.
  std::map<int32_t, int> by_id;
  int body = -1;
  for (size_t i = 0; i < it.size(); i++) {
    if (it[i].type < VK_CLASS_VERTEX || it[i].type > VK_CLASS_BODY) { bad = it[i].id; return VKX_TOPOL_WRONG_CHILD; }
    if (!by_id.emplace(it[i].id, int(i)).second) { bad = it[i].id; return VKX_TOPOL_DUPLICATE_ID; }
    if (it[i].type == VK_CLASS_BODY) {
      if (body >= 0) { bad = it[i].id; return VKX_TOPOL_BAD_BODY_ID; }
      body = int(i);
    }
  }
  if (body < 0) { bad = 0; return VKX_TOPOL_BAD_BODY_ID; }
  for (Item& x : it) {
    std::set<int32_t> seen;
    for (int32_t c : x.kids) {
      auto f = by_id.find(std::abs(c));
      // Here the offending id is the missing child's, with the sign it was given; the other child
      // checks report the parent that lists it.
      if (f == by_id.end()) { bad = c; return VKX_TOPOL_UNDEFINED_CHILD; }
      if (it[f->second].type != child_type(x.type)) { bad = x.id; return VKX_TOPOL_WRONG_CHILD; }
      // A loop may use an edge twice (a seam), once in each direction.
      if (!seen.insert(x.type == VK_CLASS_LOOP ? c : std::abs(c)).second) { bad = x.id; return VKX_TOPOL_DUPLICATE_CHILD; }
      // Appended once per child in the order of kids, which keeps the two vectors parallel. The
      // loop check and the building of fins read the sign from one and the edge from the other.
      x.kidx.push_back(f->second);
      if (x.type == VK_CLASS_LOOP && c < 0 && std::abs(c) == 0) { bad = x.id; return VKX_TOPOL_WRONG_CHILD; }
    }
    // A face without loops covers its whole surface (a full sphere or torus).
    if (x.type == VK_CLASS_VERTEX || x.type == VK_CLASS_FACE) continue;
    // Bodies, shells, loops and edges need at least one child, so from here on an edge has one or
    // two vertices and a loop at least one edge.
    if (x.kidx.empty()) { bad = x.id; return VKX_TOPOL_FEW_CHILDREN; }
    if (x.type == VK_CLASS_EDGE && x.kidx.size() > 2) { bad = x.id; return VKX_TOPOL_MANY_CHILDREN; }
  }
  // Counted only once all children are resolved, because a parent may stand before or after its
  // child in the lists. An edge used twice by one loop counts two parents.
  for (Item& x : it)
    for (int k : x.kidx) it[k].parents++;
  for (Item& x : it) {
    if (x.type == VK_CLASS_BODY) continue;
    // Shells, faces and loops belong to exactly one parent, an edge to at most two loop uses, and
    // a vertex to practically any number of edges.
    int max = x.type == VK_CLASS_EDGE ? 2 : x.type == VK_CLASS_VERTEX ? 1 << 30 : 1;
    if (x.parents == 0) { bad = x.id; return VKX_TOPOL_FEW_PARENTS; }
    if (x.parents > max) { bad = x.id; return VKX_TOPOL_MANY_PARENTS; }
  }
  // Edge uses: a solid's edges bound two faces (or one face twice, a seam).
  std::vector<int> uses(it.size(), 0);
  for (Item& x : it)
    if (x.type == VK_CLASS_LOOP)
      for (int k : x.kidx) uses[k]++;
  for (size_t i = 0; i < it.size(); i++) {
    if (it[i].type != VK_CLASS_EDGE) continue;
    if (uses[i] > 2) { bad = it[i].id; return VKX_TOPOL_MANY_PARENTS; }
    // An edge used once is an open boundary, which a sheet may have and a solid may not.
    if (body_type == VKX_BODY_SOLID && uses[i] < 2) { bad = it[i].id; return VKX_TOPOL_FEW_PARENTS; }
  }
  // Loops: each edge ends where the next begins, and the last meets the first.
  for (Item& x : it) {
    if (x.type != VK_CLASS_LOOP) continue;
    size_t n = x.kidx.size();
    for (size_t j = 0; j < n; j++) {
      int s0, e0, s1, e1;
      ends(it, x.kidx[j], x.kids[j] > 0 ? 1 : -1, s0, e0);
      // The modulo closes the ring. In a loop of one edge the edge is compared with itself, so it
      // passes only when closed: an edge from 4 to 7 alone fails, since its end 7 is not its start
      // 4.
      ends(it, x.kidx[(j + 1) % n], x.kids[(j + 1) % n] > 0 ? 1 : -1, s1, e1);
      if (e0 != s1) { bad = x.id; return VKX_TOPOL_INVALID_LOOP; }
    }
  }
  // Each shell's faces connected through shared edges; no two shells share an edge or vertex.
  std::vector<int> owner_shell(it.size(), -1);
  for (size_t si = 0; si < it.size(); si++) {
    if (it[si].type != VK_CLASS_SHELL) continue;
    const std::vector<int>& faces = it[si].kidx;
    // Union-find over positions in this shell's face list, not over item indices.
    std::vector<int> par(faces.size());
    std::iota(par.begin(), par.end(), 0);
    std::map<int, int> edge_face;
    for (size_t fi = 0; fi < faces.size(); fi++)
      for (int l : it[faces[fi]].kidx)
        for (int e : it[l].kidx) {
          auto [pos, fresh] = edge_face.emplace(e, int(fi));
          // The first face to reach an edge is remembered and a later one is merged with it. A
          // seam merges a face with itself, which changes nothing.
          if (!fresh) par[find_root(par, int(fi))] = find_root(par, pos->second);
          for (int v : it[e].kidx) {
            // Marking vertices is enough to catch shared edges too, since every edge has at least
            // one vertex.
            if (owner_shell[v] >= 0 && owner_shell[v] != int(si)) { bad = it[si].id; return VKX_TOPOL_CONNECTED_SHELLS; }
            owner_shell[v] = int(si);
          }
        }
    // A face without loops has no edges to join it to others, so it passes only as the sole face
    // of its shell.
    for (size_t fi = 1; fi < faces.size(); fi++)
      if (find_root(par, int(fi)) != find_root(par, 0)) { bad = it[si].id; return VKX_TOPOL_DISJOINT_SHELL; }
  }
  // Vertices: the faces around a vertex form one fan (joined by edges at the vertex).
  std::map<int, std::vector<std::pair<int, int>>> vertex_uses;  // vertex -> (face, edge)
  for (size_t fi = 0; fi < it.size(); fi++) {
    if (it[fi].type != VK_CLASS_FACE) continue;
    for (int l : it[fi].kidx)
      for (int e : it[l].kidx)
        for (int v : it[e].kidx) vertex_uses[v].emplace_back(int(fi), e);
  }
  for (auto& [v, fe] : vertex_uses) {
    std::map<int, int> idx;
    // Numbers the faces at this vertex 0, 1, 2 and so on; a face met again keeps its first number.
    for (auto& [f, e] : fe) idx.emplace(f, int(idx.size()));
    std::vector<int> par(idx.size());
    std::iota(par.begin(), par.end(), 0);
    std::map<int, int> edge_first;
    // Only edges that end at this vertex join faces here. If six faces meet at it in two groups of
    // three with no such edge between the groups, two roots remain and the vertex is refused.
    for (auto& [f, e] : fe) {
      auto [pos, fresh] = edge_first.emplace(e, idx[f]);
      if (!fresh) par[find_root(par, idx[f])] = find_root(par, pos->second);
    }
    for (size_t k = 1; k < par.size(); k++)
      if (find_root(par, int(k)) != find_root(par, 0)) { bad = it[v].id; return VKX_TOPOL_NONMANIFOLD_VERTEX; }
  }
  return VKX_TOPOL_OK;
}

// Accepts integer and tag lists alike; only a list of reals is refused.
int read_ints(int32_t list, std::vector<int32_t>& out) {
  Entity* l = get(list, VK_CLASS_LIST);
  if (!l || l->type == VK_LIST_REAL) return VK_ERR_BAD_TAG;
  out = l->ints;
  return 0;
}

}  // namespace

extern "C" {

// Entry i of the three lists describes item i. Faulty topology is not an error return: the call
// gives 0 with the reason in state and the item in offending, and no entity has been made by then.
// On success, created is a list of the new tags in input order.
int VKX_body_create_from_lists(int body_type, int32_t types, int32_t ids, int32_t children, int32_t* body,
                               int32_t* created, int* state, int* offending) VK_ENTRY("VKX_body_create_from_lists", {
  int forced = take_forced_state();
  if (!body || !created || !state || !offending) return VK_ERR_BAD_ARG;
  *body = 0;
  *created = 0;
  *offending = 0;
  *state = VKX_TOPOL_BAD_BODY_ID;
  if (body_type != VKX_BODY_SOLID && body_type != VKX_BODY_SHEET) return VK_ERR_BAD_ARG;
  std::vector<int32_t> t, d, c;
  if (int rc = read_ints(types, t)) return rc;
  if (int rc = read_ints(ids, d)) return rc;
  if (int rc = read_ints(children, c)) return rc;
  if (t.size() != d.size() || t.size() != c.size()) return VK_ERR_BAD_ARG;
  std::vector<Item> items(t.size());
  for (size_t i = 0; i < t.size(); i++) {
    items[i].type = t[i];
    items[i].id = d[i];
    // A zero entry means no child list, as for a vertex or a face without loops.
    if (c[i]) {
      Entity* kl = get(c[i], VK_CLASS_LIST);
      if (!kl || kl->type == VK_LIST_REAL) return VK_ERR_BAD_TAG;
      items[i].kids = kl->ints;
    }
  }
  int bad = 0;
  *state = forced ? forced : validate(body_type, items, bad);
  *offending = bad;
  if (*state != VKX_TOPOL_OK) return 0;

  std::vector<int32_t> tags(items.size());
  for (size_t i = 0; i < items.size(); i++) {
    // All entities are made before any are linked, so an item can refer to one that comes later in
    // the lists.
    tags[i] = new_entity(items[i].type, 0);
    get(tags[i])->user_id = items[i].id;
  }
  int32_t b = 0;
  for (size_t i = 0; i < items.size(); i++) {
    const Item& x = items[i];
    if (x.type == VK_CLASS_BODY) b = tags[i];
    if (x.type == VK_CLASS_LOOP) {
      for (size_t j = 0; j < x.kidx.size(); j++) {
        // A loop's children are fins, one per edge use, rather than the edges themselves. The fin
        // carries the direction, so the two uses of an edge can differ in sense; the edge's up
        // ends as the last fin made for it.
        int32_t fin = new_entity(VK_CLASS_FIN, 0);
        Entity* fe = get(fin);
        fe->edge = tags[x.kidx[j]];
        get(fe->edge)->up = fin;
        fe->sense = x.kids[j] > 0 ? 1 : -1;
        fe->parent = tags[i];
        get(tags[i])->kids.push_back(fin);
      }
      continue;
    }
    for (int k : x.kidx) {
      get(tags[i])->kids.push_back(tags[k]);
      // A vertex may serve many edges, so it gets no parent, only an up link to the last edge that
      // was linked to it.
      if (x.type == VK_CLASS_EDGE) get(tags[k])->up = tags[i];
      if (x.type != VK_CLASS_EDGE) get(tags[k])->parent = tags[i];
    }
  }
  get(b)->body_type = body_type == VKX_BODY_SOLID ? VK_BODY_TYPE_SOLID : VK_BODY_TYPE_SHEET;
  int32_t list = new_entity(VK_CLASS_LIST, VK_LIST_TAG);
  get(list)->ints = tags;
  *body = b;
  *created = list;
  return 0;
})

int VKX_attach_geometry(int32_t topol, int32_t geom, int sense) VK_ENTRY("VKX_attach_geometry", {
  Entity* t = get(topol);
  Entity* g = get(geom);
  if (!t || !g) return VK_ERR_BAD_TAG;
  int32_t want = t->cls == VK_CLASS_FACE ? VK_CLASS_SURFACE : t->cls == VK_CLASS_EDGE ? VK_CLASS_CURVE
               : t->cls == VK_CLASS_VERTEX ? VK_CLASS_POINT : 0;
  if (!want || g->cls != want) return VK_ERR_BAD_TAG;
  if (want == VK_CLASS_CURVE && g->curve.IsNull()) return VK_ERR_BAD_TAG;  // 2-D curves bound no edge
  t->geom = geom;
  refer(geom, topol);
  t->sense = sense < 0 ? -1 : 1;
  t->has_range = false;
  t->degenerate = false;
  if (t->cls == VK_CLASS_EDGE || t->cls == VK_CLASS_FACE) {
    // Parameter-space curves belonged to the old geometry.
    std::vector<int32_t> fins;
    // An edge's own fins are affected, or for a face the fins of all its loops.
    if (t->cls == VK_CLASS_EDGE) edge_fins(topol, fins);
    else
      for (int32_t l : t->kids)
        if (Entity* le = get(l)) fins.insert(fins.end(), le->kids.begin(), le->kids.end());
    for (int32_t f : fins)
      if (Entity* fe = get(f)) fe->pcurve.Nullify();
    // After a change of surface, an edge with a curve of its own keeps its range, while one
    // without a curve loses it.
    if (t->cls == VK_CLASS_FACE)
      for (int32_t f : fins)
        if (Entity* fe = get(f))
          if (Entity* ee = get(fe->edge)) ee->has_range = ee->has_range && ee->geom != 0;
  }
  changed();
  return 0;
})

int VKX_detach_geometry(int32_t topol) VK_ENTRY("VKX_detach_geometry", {
  Entity* t = get(topol);
  if (!t || (t->cls != VK_CLASS_FACE && t->cls != VK_CLASS_EDGE && t->cls != VK_CLASS_VERTEX)) return VK_ERR_BAD_TAG;
  t->geom = 0;
  t->has_range = false;
  changed();
  return 0;
})

int VKX_ask_geometry(int32_t topol, int32_t* geom, int* sense) VK_ENTRY("VKX_ask_geometry", {
  Entity* t = get(topol);
  if (!t) return VK_ERR_BAD_TAG;
  if (geom) *geom = t->geom;
  if (sense) *sense = t->sense;
  return 0;
})

}  // extern "C"
