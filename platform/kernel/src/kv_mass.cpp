// Mass properties of edges, faces and bodies (unit density).
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_entry.hpp"
#include "kv_model.hpp"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <cmath>
#include <map>

using namespace kv;

namespace {

// Sums length, area or volume over a set of entities, with their common centre of gravity and
// periphery. Each body is built into an Open CASCADE shape once per call and kept in a Built,
// whose map leads from the tags of faces and edges to their shapes. The entities are then measured
// one by one into running totals, and the outputs are written only after the last has succeeded,
// so an error leaves them untouched.
struct Built {
  bool ok = false;
  TopoDS_Shape shape;
  ShapeMap map;
};

// Laminar edges bound a sheet: their total length is its periphery.
double laminar_length(int32_t body, const ShapeMap& map) {
  Adjacency adj(body);
  double len = 0;
  for (auto& [e, fins] : adj.edge_fins) {
    // An edge with a single fin has a face on one side only; edges where faces meet have more and
    // are not part of the periphery.
    if (fins.size() != 1) continue;
    auto it = map.shapes.find(e);
    if (it == map.shapes.end()) continue;
    GProp_GProps g;
    BRepGProp::LinearProperties(it->second, g);
    len += g.Mass();
  }
  return len;
}

}  // namespace

extern "C" {

int VK_TOPOL_eval_mass_props(int n, const VK_tag_t* topols, double accuracy,
                             const VK_TOPOL_eval_mass_props_o_t* options, double* amount, double* mass,
                             double c_of_g[3], double* periphery) VK_ENTRY("VK_TOPOL_eval_mass_props", {
  if (n <= 0 || !topols) return VK_ERR_BAD_ARG;
  if (!(accuracy > 0 && accuracy < 1)) return VK_ERR_BAD_ARG;
  bool want_periphery = options && options->periphery == VK_MASS_PERIPHERY_YES;
  bool want_centre = !options || options->centre != VK_MASS_CENTRE_NO;
  // Finer accuracy asks the integration for a smaller relative error.
  const double eps = std::clamp((1 - accuracy) * 1e-3, 1e-12, 1e-4);
  std::map<int32_t, Built> bodies;
  auto built = [&](int32_t body) -> Built& {
    auto it = bodies.find(body);
    if (it != bodies.end()) return it->second;
    // References into a std::map survive later insertions, so the one returned stays good as
    // further bodies are added.
    Built& b = bodies[body];
    b.ok = build_shape(body, b.shape, &b.map);
    return b;
  };
  double total = 0, peri = 0;
  gp_XYZ moment(0, 0, 0);
  int kind = 0;  // every entity must be of one dimension: 1 edges, 2 faces and sheets, 3 solids
  for (int i = 0; i < n; i++) {
    const Entity* e = look(topols[i]);
    if (!e) return VK_ERR_BAD_TAG;
    int32_t body = e->cls == VK_CLASS_BODY ? topols[i] : body_of(topols[i]);
    if (!body || (e->cls != VK_CLASS_BODY && e->cls != VK_CLASS_FACE && e->cls != VK_CLASS_EDGE)) return VK_ERR_BAD_TAG;
    Built& b = built(body);
    if (!b.ok) return fail("VK_TOPOL_eval_mass_props", VK_ERR_NO_GEOMETRY, "an entity has no geometry");
    // A sheet body ranks with faces, so the two may be mixed; a face followed by a solid gives 2,
    // then 3, and is refused below.
    int k = e->cls == VK_CLASS_EDGE ? 1 : e->cls == VK_CLASS_FACE ? 2
          : look(body)->body_type == VK_BODY_TYPE_SOLID ? 3 : 2;
    if (kind && k != kind) return VK_ERR_BAD_ARG;
    kind = k;
    GProp_GProps g;
    if (k == 1) {
      BRepGProp::LinearProperties(b.map.shapes[topols[i]], g);
    } else if (k == 2) {
      const TopoDS_Shape& s = e->cls == VK_CLASS_FACE ? b.map.shapes[topols[i]] : b.shape;
      // An accuracy of 0.99 gives an eps of 1e-5; 0.5 would give 5e-4 and is held at 1e-4.
      BRepGProp::SurfaceProperties(s, g, eps);
      if (want_periphery) {
        if (e->cls == VK_CLASS_BODY) {
          peri += laminar_length(body, b.map);
        } else {
          for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next()) {
            GProp_GProps l;
            BRepGProp::LinearProperties(ex.Current(), l);
            peri += l.Mass();
          }
        }
      }
    } else {
      BRepGProp::VolumeProperties(b.shape, g, eps);
      if (want_periphery) {
        GProp_GProps a;
        BRepGProp::SurfaceProperties(b.shape, a, eps);
        // For a solid the periphery is its surface area; for edges it stays 0.
        peri += a.Mass();
      }
    }
    total += g.Mass();
    // Centres are weighted by size: lengths 2 at x = 0 and 6 at x = 4 give a moment of 24 over a
    // total of 8, so x = 3.
    moment += g.CentreOfMass().XYZ() * g.Mass();
  }
  if (want_centre && !(std::abs(total) > 1e-300))
    return fail("VK_TOPOL_eval_mass_props", VK_ERR_MASS_SMALL, "too small to have a centre of gravity");
  if (amount) *amount = total;
  if (mass) *mass = total;
  if (periphery) *periphery = peri;
  if (c_of_g) {
    // The zero centre is reached only when the caller declined the centre, as the check above has
    // already failed otherwise.
    gp_XYZ c = std::abs(total) > 1e-300 ? moment / total : gp_XYZ(0, 0, 0);
    c_of_g[0] = c.X();
    c_of_g[1] = c.Y();
    c_of_g[2] = c.Z();
  }
  return 0;
})

}  // extern "C"
