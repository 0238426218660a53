// Whole-body services: serialisation, counts, mass properties and a test block.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_check_memo.hpp"
#include "kv_construct.hpp"
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kv_attrib_io.hpp"
#include "kv_number_text.hpp"
#include "kv_shape_check.hpp"
#include "kvkernel/vkx.h"

#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <streambuf>
#include <string_view>

namespace kv {

static const char MAGIC[] = "KVBODY 1\n";

// FNV-1a over the shape text: the shape reader is only given text this layer wrote, since it
// can loop or crash on damaged input.
static uint64_t checksum(const char* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; i++) h = (h ^ uint8_t(p[i])) * 1099511628211ull;
  return h;
}

// A stream into one buffer of malloc's that grows by realloc, so that a large text is neither
// held twice while the buffer grows nor copied again to be handed out. A room is left at the
// front for a head that can only be written once the text is known. Its stream writes numbers
// the quick way.
class MallocText : public QuickNumberBuf {
 public:
  explicit MallocText(size_t room) : room_(room) {}
  ~MallocText() override { std::free(buf_); }
  // The text written since the room, and its length.
  const char* text() const { return buf_ ? buf_ + room_ : ""; }
  size_t written() const { return length() - room_; }
  // Puts the head in the room's place, the text right after it, and the tail after that; the
  // buffer, ending in a zero byte, is the caller's from then on (null when memory ran out).
  char* finish(std::string_view head, std::string_view tail, size_t& n) {
    const size_t text = written();
    n = 0;
    if (!reserve(std::max(length(), head.size() + text + tail.size() + 1))) return nullptr;
    std::memmove(buf_ + head.size(), buf_ + room_, text);
    std::memcpy(buf_, head.data(), head.size());
    std::memcpy(buf_ + head.size() + text, tail.data(), tail.size());
    n = head.size() + text + tail.size();
    buf_[n] = '\0';
    char* out = buf_;
    buf_ = nullptr;
    setp(nullptr, nullptr);
    return out;
  }

 protected:
  // The put area is the whole buffer, so that characters go in without a call until it is full.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (!reserve(length() + 1)) return traits_type::eof();
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize k) override {
    if (k <= 0) return 0;
    if (!reserve(length() + size_t(k))) return 0;
    std::memcpy(pptr(), s, size_t(k));
    advance(size_t(k));
    return k;
  }

 private:
  size_t length() const { return buf_ ? size_t(pptr() - pbase()) : room_; }
  // pbump takes an int: large counts go in steps.
  void advance(size_t k) {
    for (; k > size_t(INT_MAX); k -= size_t(INT_MAX)) pbump(INT_MAX);
    pbump(int(k));
  }
  bool reserve(size_t need) {
    if (buf_ && need <= cap_) return true;
    const size_t len = length();
    const size_t cap = std::max({need, 2 * cap_, size_t(4096)});
    char* grown = static_cast<char*>(std::realloc(buf_, cap));
    if (!grown) return false;
    buf_ = grown;
    cap_ = cap;
    setp(buf_, buf_ + cap_);
    advance(len);
    return true;
  }
  size_t room_;
  char* buf_ = nullptr;
  size_t cap_ = 0;
};

// Volume, area and centroid of a body; the centroid is the volume's for a solid.
int body_mass(int32_t body, double& volume, double& area, double c[3]) {
  TopoDS_Shape shape;
  std::string why;
  if (!build_shape(body, shape, nullptr, &why)) return fail("mass properties", VK_ERR_NO_GEOMETRY, why.c_str());
  GProp_GProps sp;
  BRepGProp::SurfaceProperties(shape, sp, 1e-12);
  area = sp.Mass();
  gp_Pnt g = sp.CentreOfMass();
  volume = 0;
  if (get(body)->body_type == VK_BODY_TYPE_SOLID) {
    GProp_GProps vp;
    BRepGProp::VolumeProperties(shape, vp, 1e-12);
    volume = vp.Mass();
    g = vp.CentreOfMass();
  }
  c[0] = g.X();
  c[1] = g.Y();
  c[2] = g.Z();
  return 0;
}

}  // namespace kv

using namespace kv;

extern "C" {

int VKX_body_save(int32_t body, char** bytes, size_t* n) VK_ENTRY("VKX_body_save", {
  if (!bytes || !n) return VK_ERR_BAD_ARG;
  *bytes = nullptr;
  *n = 0;
  if (!get(body, VK_CLASS_BODY)) return VK_ERR_BAD_TAG;
  // A body is saved when its build, checks and repairs are done: the searches' grids and the
  // copies the check memo keeps are let go, so that the save's buffers take their room.
  surface_grids_let_go();
  watch_reset();
  TopoDS_Shape shape;
  ShapeMap map;
  // A body saved as its last check left it has that check's shape, the same as a build would give.
  if (!kept_whole_shape(body, shape, map) && !build_shape(body, shape, &map)) return VK_ERR_NO_GEOMETRY;
  // The head holds the text's length and checksum: its room is more than the magic word, the
  // kind and two 64-bit numbers in decimal take.
  const size_t room = 64;
  MallocText buffer(room);
  std::ostream brep(&buffer);
  buffer.serve(brep);
  BRepTools::Write(shape, brep);
  if (!brep) return VK_ERR_GENERAL;
  const size_t size = buffer.written();
  std::ostringstream head, tail;
  head << MAGIC << (get(body)->body_type == VK_BODY_TYPE_SOLID ? "solid" : "sheet") << ' ' << size << ' '
       << checksum(buffer.text(), size) << '\n';
  tail << '\n';
  write_face_attribs(body, tail);
  // The shape's own pole edges, which the body does not have: a load leaves them out again.
  std::vector<int> poles = edges_beyond_the_body(shape, map);
  if (!poles.empty()) {
    tail << "POLES " << poles.size();
    for (int i : poles) tail << ' ' << i;
    tail << '\n';
  }
  // The shape text, the largest part by far, is moved once, in place, behind the head.
  *bytes = buffer.finish(head.view(), tail.view(), *n);
  return *bytes ? 0 : VK_ERR_GENERAL;
})

int VKX_body_load(const char* bytes, size_t n, int32_t* body) VK_ENTRY("VKX_body_load", {
  if (!bytes || !body) return VK_ERR_BAD_ARG;
  *body = 0;
  std::string s(bytes, n);
  if (s.compare(0, sizeof MAGIC - 1, MAGIC) != 0) return VK_ERR_BAD_ARG;
  std::istringstream head(s.substr(sizeof MAGIC - 1));
  std::string kind;
  size_t len = 0;
  uint64_t sum = 0;
  if (!(head >> kind >> len >> sum) || (kind != "solid" && kind != "sheet")) return VK_ERR_BAD_ARG;
  size_t start = sizeof MAGIC - 1 + size_t(head.tellg()) + 1;
  if (start > s.size() || len > s.size() - start || checksum(s.data() + start, len) != sum) return VK_ERR_BAD_ARG;
  std::istringstream shape_text(s.substr(start, len));
  TopoDS_Shape shape;
  BRep_Builder B;
  BRepTools::Read(shape, shape_text, B);
  if (shape.IsNull()) return VK_ERR_BAD_ARG;
  std::istringstream is(s.substr(start + len));
  // The line of pole edges comes last, after the face attributes; it is read first, so that
  // the body is made without those edges.
  std::string rest = s.substr(start + len);
  std::set<int> poles;
  if (size_t at = rest.rfind("END\nPOLES "); at != std::string::npos) {
    std::istringstream ps(rest.substr(at + 10));
    size_t count = 0;
    int i = 0;
    if (!(ps >> count) || count > 1u << 24) return VK_ERR_BAD_ARG;
    for (size_t k = 0; k < count; k++)
      if (ps >> i) poles.insert(i);
      else return VK_ERR_BAD_ARG;
  }
  std::vector<std::pair<TopoDS_Shape, int32_t>> faces;
  int32_t b = import_shape(shape, &faces, &poles);
  get(b)->body_type = kind == "solid" ? VK_BODY_TYPE_SOLID : VK_BODY_TYPE_SHEET;
  std::vector<int32_t> ftags;
  for (auto& [sh, t] : faces) ftags.push_back(t);
  if (!read_face_attribs(is, ftags)) {
    kill(b);
    return VK_ERR_BAD_ARG;
  }
  *body = b;
  return 0;
})

int VKX_body_mass_props(int32_t body, double* volume, double* area, double centroid[3])
    VK_ENTRY("VKX_body_mass_props", {
  if (!get(body, VK_CLASS_BODY)) return VK_ERR_BAD_TAG;
  double v, a, c[3];
  int rc = body_mass(body, v, a, c);
  if (rc) return rc;
  if (volume) *volume = v;
  if (area) *area = a;
  if (centroid) std::memcpy(centroid, c, sizeof c);
  return 0;
})

int VKX_body_counts(int32_t body, int* faces, int* edges, int* vertices, int* is_solid)
    VK_ENTRY("VKX_body_counts", {
  Entity* b = get(body, VK_CLASS_BODY);
  if (!b) return VK_ERR_BAD_TAG;
  std::vector<int32_t> v;
  if (faces) { body_entities(body, VK_CLASS_FACE, v); *faces = int(v.size()); }
  if (edges) { body_entities(body, VK_CLASS_EDGE, v); *edges = int(v.size()); }
  if (vertices) { body_entities(body, VK_CLASS_VERTEX, v); *vertices = int(v.size()); }
  if (is_solid) *is_solid = b->body_type == VK_BODY_TYPE_SOLID;
  return 0;
})

int VKX_make_block(double x, double y, double z, int32_t* body) VK_ENTRY("VKX_make_block", {
  if (!body) return VK_ERR_BAD_ARG;
  *body = 0;
  if (!(x > 0) || !(y > 0) || !(z > 0)) return VK_ERR_BAD_ARG;
  *body = import_shape(constructions().box(x, y, z));
  return 0;
})

}  // extern "C"
