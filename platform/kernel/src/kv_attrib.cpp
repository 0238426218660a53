// Attribute definitions and attributes.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_attrib_io.hpp"
#include "kv_entry.hpp"
#include "kv_model.hpp"

#include <cstring>
#include <iomanip>
#include <sstream>

namespace kv {

namespace {

// Scans the entity table from slot 1, since a result of 0 tells callers that no live definition
// has exactly this name. The cost grows with the number of entities in the session, not just
// definitions.
int32_t find_def(const std::string& name) {
  Session& s = S();
  // The class is tested before the text is read because attributes keep their own string in the
  // same text field, and one whose value equals the name must not match.
  for (size_t i = 1; i < s.ents.size(); i++)
    if (s.ents[i].alive && s.ents[i].cls == VK_CLASS_ATTDEF && s.ents[i].att.read().text == name) return int32_t(i);
  return 0;
}

// Definitions belong to no partition, so no roll-back removes them.
int32_t make_def(const std::string& name, std::vector<int32_t> owners, std::vector<int32_t> fields) {
  // new_entity files the entity under the session's current partition, so that is switched to 0
  // for this one call and put back straight after; otherwise later entities would land in
  // partition 0 too.
  int32_t saved = S().current_partition;
  S().current_partition = 0;
  int32_t d = new_entity(VK_CLASS_ATTDEF, VK_ATTRIB_CLASS_1);
  S().current_partition = saved;
  Entity* e = get(d);
  AttribFields& f = e->att.write();
  f.text = name;
  f.owner_classes = std::move(owners);
  f.field_types = std::move(fields);
  return d;
}

// An empty class list admits an owner of any class, which is how definitions made by
// read_face_attribs behave. Only VK_ATTRIB_create_empty asks this; make_attrib does not, so
// copying and reading back attach attributes without the check.
bool allowed_owner(const Entity* def, const Entity* owner) {
  const std::vector<int32_t>& classes = def->att.read().owner_classes;
  if (classes.empty()) return true;
  for (int32_t c : classes)
    if (c == owner->cls || (c == VK_CLASS_CURVE && owner->cls == VK_CLASS_CURVE) ||
        (c == VK_CLASS_SURFACE && owner->cls == VK_CLASS_SURFACE))
      return true;
  return false;
}

// Creates an empty attribute and links it both ways: the attribute records its owner and
// definition, and the owner's list gains its tag at the end, so list order is order of attachment.
// The owner must be a live entity, because it is looked up and used here without a test; callers
// check it first.
int32_t make_attrib(int32_t owner, int32_t def) {
  int32_t saved = S().current_partition;
  S().current_partition = get(owner)->partition;  // rolls back with its owner
  int32_t a = new_entity(VK_CLASS_ATTRIB, 0);
  S().current_partition = saved;
  get(a)->owner = owner;
  get(a)->attdef = def;
  get(owner)->attribs.push_back(a);
  return a;
}

}  // namespace

// Makes a new attribute on the target for each live one on the source, sharing the definition and
// duplicating the values. Attributes the target already has are kept, so copying twice gives two
// sets. If either entity is gone, nothing happens.
void copy_attribs(int32_t from, int32_t to) {
  Entity* f = get(from);
  if (!f || !get(to)) return;
  // The list is copied first because make_attrib appends to the target's list, which is the very
  // list being walked when both tags are the same.
  std::vector<int32_t> atts = f->attribs;
  for (int32_t a : atts) {
    Entity* ae = get(a, VK_CLASS_ATTRIB);
    if (!ae) continue;
    // A whole copy is taken before make_attrib adds an entity, so the values read below do not
    // depend on the source's address staying valid while the table grows.
    Entity copy = *ae;
    int32_t n = make_attrib(to, copy.attdef);
    Entity* ne = get(n);
    ne->ints = copy.ints;
    ne->att.write().more_ints = copy.att.read().more_ints;
    ne->reals = copy.reals;
    ne->att.write().text = copy.att.read().text;
  }
}

// Writes one record per attribute, such as "A 0 5 color 2 7 9 1 0.5 2 ok": face 0, a name of 5
// characters, two integers 7 and 9, one real 0.5, and a text of 2 characters. The face number is
// its position in the list from body_entities, not its tag, so the reader must be given the faces
// in that same order.
void write_face_attribs(int32_t body, std::ostream& os) {
  std::vector<int32_t> faces;
  body_entities(body, VK_CLASS_FACE, faces);
  // Seventeen significant digits are enough for a double to read back to the same value.
  os << std::setprecision(17);
  for (size_t i = 0; i < faces.size(); i++)
    for (int32_t a : get(faces[i])->attribs) {
      Entity* ae = get(a, VK_CLASS_ATTRIB);
      Entity* de = ae ? get(ae->attdef, VK_CLASS_ATTDEF) : nullptr;
      // A record identifies its definition by name, so an attribute whose definition is no longer
      // alive is left out.
      if (!de) continue;
      const std::string& name = de->att.read().text;
      const std::string& text = ae->att.read().text;
      // The length goes before the name, as it does before the text, so that either may contain
      // spaces or line breaks.
      os << "A " << i << ' ' << name.size() << ' ' << name << ' ' << ae->ints.size();
      for (int32_t v : ae->ints) os << ' ' << v;
      os << ' ' << ae->reals.size();
      for (double v : ae->reals) os << ' ' << v;
      os << ' ' << text.size() << ' ' << text << '\n';
    }
  // The end mark is written even when there are no attributes, and lets the reader stop before
  // whatever follows in the stream.
  os << "END\n";
}

// Reads the attribute lines back; definitions missing in this session are made.
bool read_face_attribs(std::istream& is, const std::vector<int32_t>& faces) {
  std::string word;
  while (is >> word) {
    if (word == "END") return true;
    if (word != "A") return false;
    size_t face, len, n;
    // The face number is checked against the list before it is used as an index, and the name
    // length is limited before memory is set aside for it.
    if (!(is >> face >> len) || face >= faces.size() || len > 4096) return false;
    // Extraction stops at the space after the length; it must be consumed here or it would become
    // the name's first character and shift everything after it.
    is.get();
    std::string name(len, '\0');
    if (!is.read(name.data(), std::streamsize(len))) return false;
    // Counts may be at most 1,048,576, tested before the vector is sized from them.
    if (!(is >> n) || n > 1u << 20) return false;
    std::vector<int32_t> ints(n);
    for (auto& v : ints)
      if (!(is >> v)) return false;
    if (!(is >> n) || n > 1u << 20) return false;
    std::vector<double> reals(n);
    for (auto& v : reals)
      if (!(is >> v)) return false;
    if (!(is >> len) || len > 1u << 20) return false;
    is.get();
    std::string text(len, '\0');
    if (!is.read(text.data(), std::streamsize(len))) return false;
    // Tags differ between sessions, so the definition is matched by name; one made here has no
    // owner or field types listed.
    int32_t def = find_def(name);
    if (!def) def = make_def(name, {}, {});
    // The attribute is made only once its whole record has been read, so a malformed record adds
    // nothing, though those from earlier records stay attached when false is returned.
    int32_t a = make_attrib(faces[face], def);
    Entity* ae = get(a);
    ae->ints = std::move(ints);
    ae->reals = std::move(reals);
    ae->att.write().text = std::move(text);
  }
  return true;  // older saves without attributes
}

}  // namespace kv

using namespace kv;

extern "C" {

// The result is zeroed before the name is looked up, so a duplicate name returns the error with a
// tag of 0. A null type array counts as empty whatever its count says.
int VK_ATTDEF_create(const VK_ATTDEF_sf_t* d, VK_tag_t* attdef) VK_ENTRY("VK_ATTDEF_create", {
  if (!d || !d->name || !attdef || d->n_owner_types < 0 || d->n_field_types < 0) return VK_ERR_BAD_ARG;
  *attdef = 0;
  if (find_def(d->name)) return VK_ERR_ATTDEF_EXISTS;
  std::vector<int32_t> owners(d->owner_types, d->owner_types + (d->owner_types ? d->n_owner_types : 0));
  std::vector<int32_t> fields(d->field_types, d->field_types + (d->field_types ? d->n_field_types : 0));
  *attdef = make_def(d->name, owners, fields);
  return 0;
})

int VK_ATTDEF_find(const char* name, VK_tag_t* attdef) VK_ENTRY("VK_ATTDEF_find", {
  if (!name || !attdef) return VK_ERR_BAD_ARG;
  *attdef = find_def(name);
  return 0;
})

int VK_ATTDEF_ask_name(VK_tag_t attdef, char** name) VK_ENTRY("VK_ATTDEF_ask_name", {
  Entity* d = get(attdef, VK_CLASS_ATTDEF);
  if (!d || !name) return VK_ERR_BAD_TAG;
  *name = strdup(d->att.read().text.c_str());
  return 0;
})

int VK_ATTRIB_create_empty(VK_tag_t owner, VK_tag_t attdef, VK_tag_t* attrib) VK_ENTRY("VK_ATTRIB_create_empty", {
  if (!attrib) return VK_ERR_BAD_ARG;
  *attrib = 0;
  Entity* d = get(attdef, VK_CLASS_ATTDEF);
  Entity* o = get(owner);
  if (!d || !o) return VK_ERR_BAD_TAG;
  if (!allowed_owner(d, o)) return VK_ERR_BAD_OWNER;
  *attrib = make_attrib(owner, attdef);
  return 0;
})

int VK_ATTRIB_ask_owner(VK_tag_t attrib, VK_tag_t* owner) VK_ENTRY("VK_ATTRIB_ask_owner", {
  Entity* a = get(attrib, VK_CLASS_ATTRIB);
  if (!a || !owner) return VK_ERR_BAD_TAG;
  *owner = a->owner;
  return 0;
})

int VK_ATTRIB_ask_attdef(VK_tag_t attrib, VK_tag_t* attdef) VK_ENTRY("VK_ATTRIB_ask_attdef", {
  Entity* a = get(attrib, VK_CLASS_ATTRIB);
  if (!a || !attdef) return VK_ERR_BAD_TAG;
  *attdef = a->attdef;
  return 0;
})

int VK_ATTRIB_set_ints(VK_tag_t attrib, int field, int n, const int* values) VK_ENTRY("VK_ATTRIB_set_ints", {
  Entity* a = get(attrib, VK_CLASS_ATTRIB);
  if (!a) return VK_ERR_BAD_TAG;
  if (field < 0 || n < 0 || (n > 0 && !values)) return VK_ERR_BAD_ARG;
  if (field == 0) {
    // Field 0 lives in the entity itself and higher fields in more_ints; setting n to 0 empties
    // the field.
    a->ints.assign(values, values + n);
  } else {
    std::vector<std::vector<int32_t>>& more = a->att.write().more_ints;
    // Field f is kept at index f - 1. Setting field 3 first grows the list to three entries and
    // fills index 2, leaving fields 1 and 2 empty; the list is never shortened, so higher fields
    // survive.
    if (more.size() < size_t(field)) more.resize(size_t(field));
    more[size_t(field) - 1].assign(values, values + n);
  }
  changed();
  return 0;
})

int VK_ATTRIB_ask_ints(VK_tag_t attrib, int field, int* n, int** values) VK_ENTRY("VK_ATTRIB_ask_ints", {
  Entity* a = get(attrib, VK_CLASS_ATTRIB);
  if (!a) return VK_ERR_BAD_TAG;
  if (field < 0 || !n || !values) return VK_ERR_BAD_ARG;
  static const std::vector<int32_t> none;
  const std::vector<std::vector<int32_t>>& more = a->att.read().more_ints;
  const std::vector<int32_t>& v = field == 0 ? a->ints
                                  : size_t(field) <= more.size() ? more[size_t(field) - 1]
                                                                 : none;
  *n = int(v.size());
  *values = dup_array(v);
  return 0;
})

int VK_ATTRIB_set_doubles(VK_tag_t attrib, int field, int n, const double* values) VK_ENTRY("VK_ATTRIB_set_doubles", {
  Entity* a = get(attrib, VK_CLASS_ATTRIB);
  if (!a) return VK_ERR_BAD_TAG;
  if (field < 0 || n < 0 || (n > 0 && !values)) return VK_ERR_BAD_ARG;
  a->reals.assign(values, values + n);
  changed();
  return 0;
})

int VK_ATTRIB_ask_doubles(VK_tag_t attrib, int field, int* n, double** values) VK_ENTRY("VK_ATTRIB_ask_doubles", {
  Entity* a = get(attrib, VK_CLASS_ATTRIB);
  if (!a) return VK_ERR_BAD_TAG;
  if (field < 0 || !n || !values) return VK_ERR_BAD_ARG;
  *n = int(a->reals.size());
  *values = dup_array(a->reals);
  return 0;
})

int VK_ATTRIB_set_string(VK_tag_t attrib, int field, const char* value) VK_ENTRY("VK_ATTRIB_set_string", {
  Entity* a = get(attrib, VK_CLASS_ATTRIB);
  if (!a) return VK_ERR_BAD_TAG;
  if (field < 0 || !value) return VK_ERR_BAD_ARG;
  a->att.write().text = value;
  changed();
  return 0;
})

int VK_ATTRIB_ask_string(VK_tag_t attrib, int field, char** value) VK_ENTRY("VK_ATTRIB_ask_string", {
  Entity* a = get(attrib, VK_CLASS_ATTRIB);
  if (!a) return VK_ERR_BAD_TAG;
  if (field < 0 || !value) return VK_ERR_BAD_ARG;
  *value = strdup(a->att.read().text.c_str());
  return 0;
})

int VK_ENTITY_ask_attribs(VK_tag_t entity, VK_tag_t attdef, int* n, VK_tag_t** attribs) VK_ENTRY("VK_ENTITY_ask_attribs", {
  Entity* e = get(entity);
  if (!e) return VK_ERR_BAD_TAG;
  if (!n || !attribs) return VK_ERR_BAD_ARG;
  std::vector<int32_t> out;
  for (int32_t a : e->attribs)
    if (Entity* ae = get(a))
      if (!attdef || ae->attdef == attdef) out.push_back(a);
  *n = int(out.size());
  *attribs = dup_array(out);
  return 0;
})

int VK_ENTITY_ask_first_attrib(VK_tag_t entity, VK_tag_t attdef, VK_tag_t* attrib) VK_ENTRY("VK_ENTITY_ask_first_attrib", {
  Entity* e = get(entity);
  if (!e) return VK_ERR_BAD_TAG;
  if (!attrib) return VK_ERR_BAD_ARG;
  *attrib = 0;
  for (int32_t a : e->attribs)
    if (Entity* ae = get(a))
      if (!attdef || ae->attdef == attdef) {
        *attrib = a;
        // Stopping at the first match gives the earliest attached of the live attributes that fit;
        // an attdef of 0 matches any definition.
        break;
      }
  return 0;
})

int VK_ENTITY_delete_attribs(VK_tag_t entity, VK_tag_t attdef, int* n_deleted) VK_ENTRY("VK_ENTITY_delete_attribs", {
  Entity* e = get(entity);
  if (!e) return VK_ERR_BAD_TAG;
  std::vector<int32_t> del;
  for (int32_t a : e->attribs)
    if (Entity* ae = get(a))
      if (!attdef || ae->attdef == attdef) del.push_back(a);
  for (int32_t a : del) kill(a);
  if (n_deleted) *n_deleted = int(del.size());
  return 0;
})

}  // extern "C"
