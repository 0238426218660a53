// Splitting of faces at the G1 breaks of their surfaces: the body's shape is divided where its
// surfaces lose tangent continuity and the body takes the divided shape's topology.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_attrib_io.hpp"
#include "kv_entry.hpp"
#include "kv_model.hpp"
#include "kvkernel/vkx_model.h"

#include <ShapeBuild_ReShape.hxx>
#include <ShapeUpgrade_ShapeDivideContinuity.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <map>

using namespace kv;

extern "C" {

int VKX_split_at_g1(int32_t body, int* n_split) VK_ENTRY("VKX_split_at_g1", {
  Entity* b = get(body, VK_CLASS_BODY);
  if (!b || !n_split) return VK_ERR_BAD_TAG;
  *n_split = 0;
  ShapeMap map;
  TopoDS_Shape shape;
  std::string why;
  if (!build_shape(body, shape, &map, &why)) return fail("VKX_split_at_g1", VK_ERR_NO_GEOMETRY, why.c_str());
  ShapeUpgrade_ShapeDivideContinuity div(shape);
  div.SetBoundaryCriterion(GeomAbs_G1);
  div.SetPCurveCriterion(GeomAbs_C0);
  div.SetSurfaceCriterion(GeomAbs_G1);
  div.SetTolerance(1e-7);
  if (!div.Perform() || div.Result().IsNull()) return 0;  // nothing to divide
  // Which face of the body each face of the divided shape came from.
  Handle(ShapeBuild_ReShape) ctx = div.GetContext();
  std::vector<int32_t> faces;
  body_entities(body, VK_CLASS_FACE, faces);
  TopTools_IndexedMapOfShape pieces;
  std::vector<int32_t> source;
  int split = 0;
  for (int32_t f : faces) {
    int count = 0;
    for (TopExp_Explorer fx(ctx->Value(map.shapes[f]), TopAbs_FACE); fx.More(); fx.Next(), count++)
      if (pieces.Add(fx.Current()) > int(source.size())) source.push_back(f);
    if (count > 1) split++;
  }
  if (!split) return 0;
  std::vector<std::pair<TopoDS_Shape, int32_t>> made;
  int32_t tmp = import_shape(div.Result(), &made);
  for (auto& [F, tag] : made)
    if (int k = pieces.FindIndex(F); k > 0) copy_attribs(source[k - 1], tag);
  // The body takes the new topology; the old goes.
  std::vector<int32_t> old;
  for (int32_t cls : {VK_CLASS_FIN, VK_CLASS_LOOP, VK_CLASS_FACE, VK_CLASS_SHELL, VK_CLASS_EDGE, VK_CLASS_VERTEX}) {
    std::vector<int32_t> v;
    body_entities(body, cls, v);
    old.insert(old.end(), v.begin(), v.end());
  }
  for (int32_t t : old) kill(t);
  get(body)->kids = get(tmp)->kids;
  for (int32_t sh : get(body)->kids) get(sh)->parent = body;
  get(tmp)->kids.clear();
  kill(tmp);
  changed();
  *n_split = split;
  return 0;
})

}  // extern "C"
