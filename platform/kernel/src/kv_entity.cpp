// Entity enquiry, copying and deletion, and the topology enquiries of bodies, faces, edges
// and fins.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_attrib_io.hpp"
#include "kv_entry.hpp"
#include "kv_model.hpp"

#include <map>

namespace kv {

namespace {

// Sorts a class into geometry, topology or lists; whatever is not named in the switch counts as an
// attribute class, so a new class of geometry or topology needs a case here.
int32_t top_class(int32_t cls) {
  switch (cls) {
    case VK_CLASS_POINT: case VK_CLASS_CURVE: case VK_CLASS_SURFACE: return VK_CLASS_GEOMETRY;
    case VK_CLASS_VERTEX: case VK_CLASS_EDGE: case VK_CLASS_LOOP: case VK_CLASS_FACE:
    case VK_CLASS_SHELL: case VK_CLASS_BODY: case VK_CLASS_FIN: return VK_CLASS_TOPOLOGY;
    case VK_CLASS_LIST: return VK_CLASS_LISTS;
    default: return VK_CLASS_ATTRIBUTES;
  }
}

// Copies one entity with a new tag; geometry handles are shared (they never change in place).
int32_t clone(int32_t tag, std::map<int32_t, int32_t>& done) {
  // Tag 0 stands for no entity and stays 0, so the optional links below can be passed without a
  // test.
  if (!tag) return 0;
  // An entity met before gives the copy already made, which keeps shared parts shared. If two fins
  // use edge 7 and the first has copied it as 20, the second finds 20 here and the new faces still
  // meet along one edge.
  auto it = done.find(tag);
  if (it != done.end()) return it->second;
  Entity* e = get(tag);
  if (!e) return 0;
  // The work is done on a local value, and e is not read again once new_entity has been called:
  // the recursion below adds many more entities before the result is stored under n.
  Entity copy = *e;
  int32_t n = new_entity(copy.cls, copy.type);
  // Recorded before the recursion, so that a link leading back to this entity finds n instead of
  // starting another copy without end.
  done[tag] = n;
  // The new entity keeps the partition new_entity gave it; without this line the store below would
  // overwrite that with the source's.
  copy.partition = get(n)->partition;
  // The source's attribute list must not be shared by the copy; copy_attribs deals with attributes
  // at the end.
  copy.attribs.clear();
  // Each link is rewritten from the old tag to the new one. A child that get does not find becomes
  // 0 but keeps its place in the list.
  for (int32_t& k : copy.kids) k = clone(k, done);
  copy.geom = clone(copy.geom, done);
  copy.edge = clone(copy.edge, done);
  copy.on_surf = clone(copy.on_surf, done);
  copy.basis = clone(copy.basis, done);
  // On a body, ints holds tags too, so they go through the same map as the children; for other
  // classes the values are left as they are.
  if (copy.cls == VK_CLASS_BODY)
    for (int32_t& t : copy.ints) t = clone(t, done);
  if (copy.cls == VK_CLASS_LIST && copy.type == VK_LIST_TAG) {
    // a copied tag list refers to the same entities
  }
  // The source's up would lead out of the copy into the original. It is cleared here and set again
  // by whichever copied entity uses this one.
  copy.up = 0;
  *get(n) = copy;
  // Done after the store, which replaces the whole entity. The tags in copy are the new ones by
  // now, so n is entered against the copied geometry, not the source's.
  for (int32_t g : {copy.geom, copy.on_surf, copy.basis}) refer(g, n);
  for (int32_t k : copy.kids)
    if (Entity* ke = get(k)) {
      // A vertex is linked back through up, other children through parent. A vertex shared by
      // several edges has one up, so it ends with the edge whose copy was finished last.
      if (ke->cls != VK_CLASS_VERTEX) ke->parent = n;
      else ke->up = n;
    }
  // An edge is not a child of its fin, so the loop above does not reach it. Each copied fin
  // overwrites up: of two fins on an edge, the one finished last stays.
  if (copy.cls == VK_CLASS_FIN)
    if (Entity* ee = get(copy.edge)) ee->up = n;
  // Has to follow the store of copy, whose empty attribute list would wipe out anything attached
  // to n earlier.
  copy_attribs(tag, n);
  return n;
}

}  // namespace

// The map lives for one call: parts shared within the entity stay shared in its copy, while two
// calls on the same tag give copies with nothing in common. The result is 0 when get does not find
// the tag.
int32_t copy_entity(int32_t tag) {
  std::map<int32_t, int32_t> done;
  return clone(tag, done);
}

// Deletes an entity with everything below it that nothing else uses.
void delete_entity(int32_t tag) {
  Entity* e = get(tag);
  // VK_ENTITY_delete checks its whole list before it deletes anything, so a tag may have gone with
  // an earlier one by its turn. Such a tag is passed over.
  if (!e) return;
  // Only a body is taken apart here; for other classes the single kill at the end is all that is
  // asked.
  if (e->cls == VK_CLASS_BODY) {
    std::vector<int32_t> all, v;
    // Everything is listed before the first kill, while the body's links can still be followed.
    // The classes run from users to used: fins before edges, edges before vertices.
    for (int32_t cls : {VK_CLASS_FIN, VK_CLASS_LOOP, VK_CLASS_FACE, VK_CLASS_SHELL, VK_CLASS_EDGE, VK_CLASS_VERTEX}) {
      body_entities(tag, cls, v);
      all.insert(all.end(), v.begin(), v.end());
    }
    // The geometry tags are read while their owners still exist, and killed after them. A surface
    // under two faces is listed twice, so kill is called on it twice.
    std::vector<int32_t> geoms;
    for (int32_t t : all)
      if (Entity* te = get(t))
        if (te->geom) geoms.push_back(te->geom);
    for (int32_t t : all) kill(t);
    for (int32_t g : geoms) kill(g);
  }
  kill(tag);
}

}  // namespace kv

using namespace kv;

namespace {

// Common to the VK_BODY_ask routines that list entities. A bad body is reported before a null
// argument, and on either error n and tags are left unwritten. The array handed out is made by
// dup_array from a local list, so it does not follow later changes to the body.
int ask_body(int32_t body, int32_t cls, int* n, int32_t** tags) {
  if (!get(body, VK_CLASS_BODY)) return VK_ERR_BAD_TAG;
  if (!n || !tags) return VK_ERR_BAD_ARG;
  std::vector<int32_t> v;
  body_entities(body, cls, v);
  *n = int(v.size());
  *tags = dup_array(v);
  return 0;
}

}  // namespace

extern "C" {

// Returns the answer itself, 1 or 0, where the routines below return an error code and answer
// through their arguments.
int VK_ENTITY_is(VK_tag_t entity) { return get(entity) ? 1 : 0; }

// A curve or surface with a type set answers with that type, and with its general class when the
// type is 0; other entities answer with their class even if they have a type.
// VK_ENTITY_ask_top_class gives class and type apart. A null cls is reported as a bad tag.
int VK_ENTITY_ask_class(VK_tag_t entity, int32_t* cls) VK_ENTRY("VK_ENTITY_ask_class", {
  Entity* e = get(entity);
  if (!e || !cls) return VK_ERR_BAD_TAG;
  *cls = e->type && (e->cls == VK_CLASS_CURVE || e->cls == VK_CLASS_SURFACE) ? e->type : e->cls;
  return 0;
})

int VK_ENTITY_ask_top_class(VK_tag_t entity, int32_t* top, int32_t* cls, int32_t* type)
    VK_ENTRY("VK_ENTITY_ask_top_class", {
  Entity* e = get(entity);
  if (!e) return VK_ERR_BAD_TAG;
  if (top) *top = top_class(e->cls);
  if (cls) *cls = e->cls;
  if (type) *type = e->type;
  return 0;
})

int VK_ENTITY_copy(VK_tag_t entity, VK_tag_t* copy) VK_ENTRY("VK_ENTITY_copy", {
  if (!copy) return VK_ERR_BAD_ARG;
  *copy = 0;
  if (!get(entity)) return VK_ERR_BAD_TAG;
  *copy = copy_entity(entity);
  return 0;
})

int VK_ENTITY_delete(int n, const VK_tag_t* entities) VK_ENTRY("VK_ENTITY_delete", {
  if (n < 0 || (n > 0 && !entities)) return VK_ERR_BAD_ARG;
  for (int i = 0; i < n; i++)
    if (!get(entities[i])) return VK_ERR_BAD_TAG;
  for (int i = 0; i < n; i++) delete_entity(entities[i]);
  return 0;
})

int VK_BODY_ask_shells(VK_tag_t body, int* n, VK_tag_t** shells) VK_ENTRY("VK_BODY_ask_shells", {
  return ask_body(body, VK_CLASS_SHELL, n, shells);
})
int VK_BODY_ask_faces(VK_tag_t body, int* n, VK_tag_t** faces) VK_ENTRY("VK_BODY_ask_faces", {
  return ask_body(body, VK_CLASS_FACE, n, faces);
})
int VK_BODY_ask_loops(VK_tag_t body, int* n, VK_tag_t** loops) VK_ENTRY("VK_BODY_ask_loops", {
  return ask_body(body, VK_CLASS_LOOP, n, loops);
})
int VK_BODY_ask_fins(VK_tag_t body, int* n, VK_tag_t** fins) VK_ENTRY("VK_BODY_ask_fins", {
  return ask_body(body, VK_CLASS_FIN, n, fins);
})
int VK_BODY_ask_edges(VK_tag_t body, int* n, VK_tag_t** edges) VK_ENTRY("VK_BODY_ask_edges", {
  return ask_body(body, VK_CLASS_EDGE, n, edges);
})
int VK_BODY_ask_vertices(VK_tag_t body, int* n, VK_tag_t** vertices) VK_ENTRY("VK_BODY_ask_vertices", {
  return ask_body(body, VK_CLASS_VERTEX, n, vertices);
})
int VK_BODY_ask_regions(VK_tag_t body, int* n, VK_tag_t** regions) VK_ENTRY("VK_BODY_ask_regions", {
  // One region per shell: the model keeps no separate region entities.
  return ask_body(body, VK_CLASS_SHELL, n, regions);
})

int VK_BODY_ask_type(VK_tag_t body, int32_t* type) VK_ENTRY("VK_BODY_ask_type", {
  Entity* b = get(body, VK_CLASS_BODY);
  if (!b || !type) return VK_ERR_BAD_TAG;
  *type = b->body_type;
  return 0;
})

int VK_FACE_ask_surf(VK_tag_t face, VK_tag_t* surf) VK_ENTRY("VK_FACE_ask_surf", {
  Entity* f = get(face, VK_CLASS_FACE);
  if (!f || !surf) return VK_ERR_BAD_TAG;
  *surf = f->geom;
  return 0;
})

int VK_FACE_ask_oriented_surf(VK_tag_t face, VK_tag_t* surf, int* same_sense) VK_ENTRY("VK_FACE_ask_oriented_surf", {
  Entity* f = get(face, VK_CLASS_FACE);
  if (!f || !surf) return VK_ERR_BAD_TAG;
  *surf = f->geom;
  if (same_sense) *same_sense = f->sense >= 0;
  return 0;
})

int VK_FACE_ask_body(VK_tag_t face, VK_tag_t* body) VK_ENTRY("VK_FACE_ask_body", {
  if (!get(face, VK_CLASS_FACE) || !body) return VK_ERR_BAD_TAG;
  *body = body_of(face);
  return 0;
})

int VK_FACE_ask_loops(VK_tag_t face, int* n, VK_tag_t** loops) VK_ENTRY("VK_FACE_ask_loops", {
  Entity* f = get(face, VK_CLASS_FACE);
  if (!f || !n || !loops) return VK_ERR_BAD_TAG;
  *n = int(f->kids.size());
  *loops = dup_array(f->kids);
  return 0;
})

int VK_FACE_ask_edges(VK_tag_t face, int* n, VK_tag_t** edges) VK_ENTRY("VK_FACE_ask_edges", {
  Entity* f = get(face, VK_CLASS_FACE);
  if (!f || !n || !edges) return VK_ERR_BAD_TAG;
  std::vector<int32_t> out;
  for (int32_t l : f->kids)
    if (Entity* le = get(l))
      for (int32_t fin : le->kids)
        if (Entity* fi = get(fin))
          if (std::find(out.begin(), out.end(), fi->edge) == out.end()) out.push_back(fi->edge);
  *n = int(out.size());
  *edges = dup_array(out);
  return 0;
})

int VK_LOOP_ask_fins(VK_tag_t loop, int* n, VK_tag_t** fins) VK_ENTRY("VK_LOOP_ask_fins", {
  Entity* l = get(loop, VK_CLASS_LOOP);
  if (!l || !n || !fins) return VK_ERR_BAD_TAG;
  *n = int(l->kids.size());
  *fins = dup_array(l->kids);
  return 0;
})

int VK_EDGE_ask_faces(VK_tag_t edge, int* n, VK_tag_t** faces) VK_ENTRY("VK_EDGE_ask_faces", {
  if (!get(edge, VK_CLASS_EDGE) || !n || !faces) return VK_ERR_BAD_TAG;
  std::vector<int32_t> v;
  edge_faces(edge, v);
  *n = int(v.size());
  *faces = dup_array(v);
  return 0;
})

int VK_EDGE_ask_fins(VK_tag_t edge, int* n, VK_tag_t** fins) VK_ENTRY("VK_EDGE_ask_fins", {
  if (!get(edge, VK_CLASS_EDGE) || !n || !fins) return VK_ERR_BAD_TAG;
  std::vector<int32_t> v;
  edge_fins(edge, v);
  *n = int(v.size());
  *fins = dup_array(v);
  return 0;
})

int VK_EDGE_ask_vertices(VK_tag_t edge, VK_tag_t vertices[2]) VK_ENTRY("VK_EDGE_ask_vertices", {
  Entity* e = get(edge, VK_CLASS_EDGE);
  if (!e || !vertices) return VK_ERR_BAD_TAG;
  vertices[0] = e->kids.empty() ? 0 : e->kids[0];
  vertices[1] = e->kids.size() > 1 ? e->kids[1] : vertices[0];
  return 0;
})

int VK_EDGE_ask_curve(VK_tag_t edge, VK_tag_t* curve) VK_ENTRY("VK_EDGE_ask_curve", {
  Entity* e = get(edge, VK_CLASS_EDGE);
  if (!e || !curve) return VK_ERR_BAD_TAG;
  *curve = e->geom;
  return 0;
})

int VK_EDGE_ask_oriented_curve(VK_tag_t edge, VK_tag_t* curve, int* same_sense) VK_ENTRY("VK_EDGE_ask_oriented_curve", {
  Entity* e = get(edge, VK_CLASS_EDGE);
  if (!e || !curve) return VK_ERR_BAD_TAG;
  *curve = e->geom;
  if (same_sense) *same_sense = e->sense >= 0;
  return 0;
})

int VK_FIN_ask_edge(VK_tag_t fin, VK_tag_t* edge) VK_ENTRY("VK_FIN_ask_edge", {
  Entity* f = get(fin, VK_CLASS_FIN);
  if (!f || !edge) return VK_ERR_BAD_TAG;
  *edge = f->edge;
  return 0;
})

int VK_FIN_ask_oriented_curve(VK_tag_t fin, VK_tag_t* curve, int* same_sense) VK_ENTRY("VK_FIN_ask_oriented_curve", {
  Entity* f = get(fin, VK_CLASS_FIN);
  Entity* e = f ? get(f->edge, VK_CLASS_EDGE) : nullptr;
  if (!e || !curve) return VK_ERR_BAD_TAG;
  *curve = e->geom;
  if (same_sense) *same_sense = f->sense * e->sense >= 0;
  return 0;
})

int VK_FIN_ask_loop(VK_tag_t fin, VK_tag_t* loop) VK_ENTRY("VK_FIN_ask_loop", {
  Entity* f = get(fin, VK_CLASS_FIN);
  if (!f || !loop) return VK_ERR_BAD_TAG;
  *loop = f->parent;
  return 0;
})

int VK_VERTEX_ask_point(VK_tag_t vertex, VK_tag_t* point) VK_ENTRY("VK_VERTEX_ask_point", {
  Entity* v = get(vertex, VK_CLASS_VERTEX);
  if (!v || !point) return VK_ERR_BAD_TAG;
  *point = v->geom;
  return 0;
})

}  // extern "C"
