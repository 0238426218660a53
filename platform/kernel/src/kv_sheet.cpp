// Sheets of one face: a surface over a parameter box, or a surface trimmed by loops of curves.
// Routines here wrap their bodies in VK_ENTRY, which the formatter cannot lay out.
// clang-format off
#include "kv_entry.hpp"
#include "kv_face_analysis.hpp"
#include "kv_model.hpp"
#include "kv_sheet_projections.hpp"
#include "kvkernel/vkx_model.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <GeomProjLib.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Precision.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <gp_Vec2d.hxx>

#include <cmath>

namespace kv {
Handle(Geom2d_Curve) sheet_piece_2d(const Handle(Geom_Curve)& c, double t0, double t1, const Handle(Geom_Surface)& s,
                                    double& reached);
void drop_sheet_projections();
}

using namespace kv;

namespace {

constexpr double TRIM_TOL_CAP = 1e-3;

struct Piece {
  Handle(Geom2d_Curve) c2;
  double a = 0, b = 0;
  gp_Pnt start, end;  // on the surface
};

// Signed area of a closed polygon in the parameter plane (shoelace).
double area(const std::vector<gp_Pnt2d>& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); i++) {
    const gp_Pnt2d& a = p[i];
    const gp_Pnt2d& b = p[(i + 1) % p.size()];
    s += a.X() * b.Y() - b.X() * a.Y();
  }
  return s / 2;
}

bool inside(const std::vector<gp_Pnt2d>& poly, const gp_Pnt2d& q) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const gp_Pnt2d &a = poly[i], &b = poly[j];
    if ((a.Y() > q.Y()) != (b.Y() > q.Y()) && q.X() < (b.X() - a.X()) * (q.Y() - a.Y()) / (b.Y() - a.Y()) + a.X())
      in = !in;
  }
  return in;
}

bool segments_cross(const gp_Pnt2d& a, const gp_Pnt2d& b, const gp_Pnt2d& c, const gp_Pnt2d& d) {
  auto orient = [](const gp_Pnt2d& p, const gp_Pnt2d& q, const gp_Pnt2d& r) {
    return (q.X() - p.X()) * (r.Y() - p.Y()) - (q.Y() - p.Y()) * (r.X() - p.X());
  };
  double o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
  if (o1 == 0 && o2 == 0) {  // on one line: they meet when their extents overlap
    auto lo = [](double x, double y) { return std::min(x, y); };
    auto hi = [](double x, double y) { return std::max(x, y); };
    return lo(a.X(), b.X()) <= hi(c.X(), d.X()) && lo(c.X(), d.X()) <= hi(a.X(), b.X()) &&
           lo(a.Y(), b.Y()) <= hi(c.Y(), d.Y()) && lo(c.Y(), d.Y()) <= hi(a.Y(), b.Y());
  }
  return o1 * o2 <= 0 && o3 * o4 <= 0;  // touching counts: two loops of a face never meet
}

int32_t real_list(const std::vector<double>& v) {
  int32_t l = new_entity(VK_CLASS_LIST, VK_LIST_REAL);
  get(l)->reals = v;
  return l;
}

// What a check of the loops found: state 0 when they pass, else the trim state and the fault
// to record (code, entity, detail list).
struct TrimFault {
  int state = 0;
  int32_t code = 0, entity = 0, detail = 0;
};

// Whether a loop curve is an SP-curve on the surface, whose parameter-plane curve is taken as it
// is; the others are put on the surface by projecting their 3-D curves.
bool on_surface(const Entity& ce, int32_t surface) {
  return ce.type == VK_TYPE_SPCURVE && ce.on_surf == surface && !ce.curve2d.IsNull();
}

// The pieces collect_pieces will project, in its order, up to the first list or curve it
// would turn down.
std::vector<SheetPiece> pieces_to_project(int32_t surface, const std::vector<int32_t>& loop_tags) {
  std::vector<SheetPiece> out;
  for (int32_t lt : loop_tags) {
    const Entity* le = look(lt, VK_CLASS_LIST);
    if (!le || le->type != VK_LIST_TAG) return out;
    for (int32_t ct : le->ints) {
      const Entity* ce = look(ct, VK_CLASS_CURVE);
      if (!ce) return out;
      if (on_surface(*ce, surface)) continue;
      if (ce->curve.IsNull()) return out;
      double a = ce->curve->FirstParameter(), b = ce->curve->LastParameter();
      if (Precision::IsInfinite(a) || Precision::IsInfinite(b)) return out;
      out.push_back({ce->curve, a, b});
    }
  }
  return out;
}

// The pieces of each loop in the surface's parameter plane, each moved by whole periods to
// follow the one before it: 0, or a failure code for a bad list or an unbounded curve. A curve
// that does not lie on the surface within tol is named in *found.
int collect_pieces(int32_t surface, const Handle(Geom_Surface)& s, const std::vector<int32_t>& loop_tags,
                   double tol, std::vector<std::vector<Piece>>& pieces, TrimFault* found) {
  for (int32_t lt : loop_tags) {
    Entity* le = get(lt, VK_CLASS_LIST);
    if (!le || le->type != VK_LIST_TAG || le->ints.empty()) return VK_ERR_BAD_TAG;
    std::vector<int32_t> curves = le->ints;
    std::vector<Piece> loop;
    for (int32_t ct : curves) {
      Entity* ce = get(ct, VK_CLASS_CURVE);
      if (!ce) return VK_ERR_BAD_TAG;
      Piece p;
      if (on_surface(*ce, surface)) {
        p.c2 = ce->curve2d;
        p.a = p.c2->FirstParameter();
        p.b = p.c2->LastParameter();
      } else if (!ce->curve.IsNull()) {
        double a = ce->curve->FirstParameter(), b = ce->curve->LastParameter();
        if (Precision::IsInfinite(a) || Precision::IsInfinite(b)) return VK_ERR_BAD_ARG;
        double reached = 0;
        p.c2 = sheet_piece_2d(ce->curve, a, b, s, reached);
        if (p.c2.IsNull() || reached > tol) {
          *found = {VKX_TRIM_OFF_SURFACE, VKX_FAULT_EDGE_OFF_SURF, ct, 0};
          return 0;
        }
        p.a = p.c2->FirstParameter();
        p.b = p.c2->LastParameter();
      } else {
        return VK_ERR_BAD_TAG;
      }
      if (Precision::IsInfinite(p.a) || Precision::IsInfinite(p.b)) return VK_ERR_BAD_ARG;
      // On a periodic surface each piece is moved by whole periods to begin where the one
      // before it ended in the parameter plane (projections may land a period away).
      if (!loop.empty()) {
        gp_Pnt2d prev = loop.back().c2->Value(loop.back().b), here = p.c2->Value(p.a);
        double du = 0, dv = 0;
        if (s->IsUPeriodic()) du = std::round((here.X() - prev.X()) / s->UPeriod()) * s->UPeriod();
        if (s->IsVPeriodic()) dv = std::round((here.Y() - prev.Y()) / s->VPeriod()) * s->VPeriod();
        if (du != 0 || dv != 0) p.c2 = Handle(Geom2d_Curve)::DownCast(p.c2->Translated(gp_Vec2d(-du, -dv)));
      }
      gp_Pnt2d q0 = p.c2->Value(p.a), q1 = p.c2->Value(p.b);
      p.start = s->Value(q0.X(), q0.Y());
      p.end = s->Value(q1.X(), q1.Y());
      loop.push_back(p);
    }
    pieces.push_back(loop);
  }
  return 0;
}

// Gaps at the vertices: each piece must end where the next begins.
TrimFault check_gaps(const std::vector<std::vector<Piece>>& pieces, int32_t loops, double tol) {
  for (const auto& loop : pieces)
    for (size_t i = 0; i < loop.size(); i++) {
      const Piece& p = loop[i];
      const Piece& q = loop[(i + 1) % loop.size()];
      double gap = p.end.Distance(q.start);
      if (gap > tol) {
        gp_XYZ m = (p.end.XYZ() + q.start.XYZ()) / 2;
        return {VKX_TRIM_GAP, VKX_FAULT_SELF_INT_TOPOL, loops, real_list({m.X(), m.Y(), m.Z()})};
      }
    }
  return {};
}

// Loops in the parameter plane: they must not cross, and (where they close there) the largest
// runs with the face on its left and the others are holes inside it.
TrimFault check_parameter_loops(const std::vector<std::vector<Piece>>& pieces, int32_t loops, int sense) {
  std::vector<std::vector<gp_Pnt2d>> polys;
  std::vector<bool> closed_uv;
  for (const auto& loop : pieces) {
    std::vector<gp_Pnt2d> poly;
    for (const Piece& p : loop)
      for (int i = 0; i < 16; i++) poly.push_back(p.c2->Value(p.a + (p.b - p.a) * i / 16));
    gp_Pnt2d last = loop.back().c2->Value(loop.back().b);
    double extent = 0;
    for (auto& q : poly) extent = std::max(extent, q.Distance(poly.front()));
    // A loop round a periodic surface does not close in the parameter plane.
    closed_uv.push_back(last.Distance(poly.front()) <= 1e-3 * extent);
    polys.push_back(poly);
  }
  for (size_t i = 0; i < polys.size(); i++)
    for (size_t j = i + 1; j < polys.size(); j++)
      for (size_t a = 0; a < polys[i].size(); a++)
        for (size_t b = 0; b < polys[j].size(); b++)
          if (segments_cross(polys[i][a], polys[i][(a + 1) % polys[i].size()], polys[j][b],
                             polys[j][(b + 1) % polys[j].size()])) {
            return {VKX_TRIM_LOOPS_CROSS, VKX_FAULT_SELF_INT_TOPOL, loops, 0};
          }
  bool all_closed = std::all_of(closed_uv.begin(), closed_uv.end(), [](bool c) { return c; });
  if (all_closed && !polys.empty()) {
    int want = sense < 0 ? -1 : 1;
    size_t outer = 0;
    for (size_t i = 1; i < polys.size(); i++)
      if (std::abs(area(polys[i])) > std::abs(area(polys[outer]))) outer = i;
    bool bad = area(polys[outer]) * want <= 0;
    for (size_t i = 0; i < polys.size() && !bad; i++)
      if (i != outer) bad = area(polys[i]) * want >= 0 || !inside(polys[outer], polys[i][0]);
    if (bad) return {VKX_TRIM_LOOPS_NEST, VKX_FAULT_LOOPS, loops, 0};
  }
  return {};
}

// The face: one edge per piece, a vertex per joint, the face turned for sense -1.
TopoDS_Face make_trimmed_face(const Handle(Geom_Surface)& s, const std::vector<std::vector<Piece>>& pieces,
                              int sense) {
  BRep_Builder B;
  TopoDS_Face F;
  B.MakeFace(F, s, 1e-7);
  for (const auto& loop : pieces) {
    std::vector<TopoDS_Vertex> vs(loop.size());
    for (size_t i = 0; i < loop.size(); i++) {
      const Piece& p = loop[(i + loop.size() - 1) % loop.size()];
      const Piece& q = loop[i];
      double gap = p.end.Distance(q.start);
      B.MakeVertex(vs[i], gp_Pnt((p.end.XYZ() + q.start.XYZ()) / 2), std::max(1e-7, gap * 0.51));
    }
    TopoDS_Wire W;
    B.MakeWire(W);
    for (size_t i = 0; i < loop.size(); i++) {
      TopoDS_Edge E;
      B.MakeEdge(E);
      B.UpdateEdge(E, loop[i].c2, F, 1e-7);
      B.Range(E, loop[i].a, loop[i].b);
      TopoDS_Vertex v0 = vs[i], v1 = vs[(i + 1) % loop.size()];
      v0.Orientation(TopAbs_FORWARD);
      v1.Orientation(TopAbs_REVERSED);
      B.Add(E, v0);
      B.Add(E, v1);
      BRepLib::BuildCurve3d(E, 1e-7);
      // The face is made on the surface and turned for sense -1: its edges run the other way.
      B.Add(W, sense < 0 ? TopoDS::Edge(E.Reversed()) : E);
    }
    W.Closed(true);
    B.Add(F, W);
  }
  BRepLib::SameParameter(F, 1e-7, Standard_True);
  if (sense < 0) F.Reverse();
  return F;
}

}  // namespace

extern "C" {

int VKX_sheet_from_surface(int32_t surface, const double* u_range, const double* v_range, int32_t* body)
    VK_ENTRY("VKX_sheet_from_surface", {
  Handle(Geom_Surface) s = surface_of(surface);
  if (s.IsNull() || !body) return VK_ERR_BAD_TAG;
  *body = 0;
  double u0, u1, v0, v1;
  s->Bounds(u0, u1, v0, v1);
  if (u_range) { u0 = u_range[0]; u1 = u_range[1]; }
  if (v_range) { v0 = v_range[0]; v1 = v_range[1]; }
  for (double x : {u0, u1, v0, v1})
    if (!std::isfinite(x) || Precision::IsInfinite(x)) return VK_ERR_BAD_ARG;
  if (!(u1 > u0) || !(v1 > v0)) return VK_ERR_TRIM_EMPTY;
  BRepBuilderAPI_MakeFace mf(s, u0, u1, v0, v1, 1e-7);
  if (!mf.IsDone()) return fail("VKX_sheet_from_surface", VK_ERR_GENERAL, "the surface gave no face");
  int32_t b = import_shape(mf.Face());
  get(b)->body_type = VK_BODY_TYPE_SHEET;
  *body = b;
  return 0;
})

int VKX_sheet_from_loops(int32_t surface, int sense, int32_t loops, double tol, int32_t* body, int* state,
                         int32_t* codes, int32_t* entities, int32_t* details) VK_ENTRY("VKX_sheet_from_loops", {
  int forced = take_forced_state();
  Handle(Geom_Surface) s = surface_of(surface);
  Entity* ll = get(loops, VK_CLASS_LIST);
  if (s.IsNull() || !ll || ll->type != VK_LIST_TAG || !body || !state) return VK_ERR_BAD_TAG;
  *body = 0;
  *state = VKX_TRIM_CHECK_FAILED;
  // Copied before any entity is made: making one may move the entity table.
  std::vector<int32_t> loop_tags = ll->ints;
  int32_t cl = new_entity(VK_CLASS_LIST, VK_LIST_INT), el = new_entity(VK_CLASS_LIST, VK_LIST_TAG),
          dl = new_entity(VK_CLASS_LIST, VK_LIST_TAG);
  auto hand_out = [&]() {
    if (codes) *codes = cl; else kill(cl);
    if (entities) *entities = el; else kill(el);
    if (details) {
      *details = dl;
    } else {
      for (int32_t d : get(dl)->ints) kill(d);
      kill(dl);
    }
  };
  auto fault = [&](int32_t code, int32_t ent, int32_t det) {
    get(cl)->ints.push_back(code);
    get(el)->ints.push_back(ent);
    get(dl)->ints.push_back(det);
  };
  if (!(tol > 0) || !std::isfinite(tol)) { hand_out(); return VK_ERR_BAD_ARG; }
  if (tol > TRIM_TOL_CAP) { hand_out(); return fail("VKX_sheet_from_loops", VK_ERR_TOL_TOO_LARGE, "trim tolerance too large"); }
  if (forced && forced != VKX_TRIM_CHECK_FAILED) {
    *state = forced;
    hand_out();
    return 0;
  }
  // The loop curves' first-time projections, made together before the pieces ask for them.
  keep_sheet_pieces_2d(pieces_to_project(surface, loop_tags), s);
  std::vector<std::vector<Piece>> pieces;
  TrimFault found;
  if (int rc = collect_pieces(surface, s, loop_tags, tol, pieces, &found)) {
    hand_out();
    return rc;
  }
  if (!found.state) found = check_gaps(pieces, loops, tol);
  if (!found.state) found = check_parameter_loops(pieces, loops, sense);
  if (found.state) {
    *state = found.state;
    fault(found.code, found.entity, found.detail);
    hand_out();
    return 0;
  }
  TopoDS_Face F = make_trimmed_face(s, pieces, sense);
  // The library's analyzer's verdict on the face, as the shape checker makes it: the loops'
  // crossing test, the costliest, is left out where their curves are shown not to cross.
  FaceAnalysis an(F);
  if (!an.IsValid()) {
    *state = VKX_TRIM_CHECK_FAILED;
    hand_out();
    return 0;
  }
  int32_t b = import_shape(F);
  get(b)->body_type = VK_BODY_TYPE_SHEET;
  *body = b;
  *state = forced ? forced : VKX_TRIM_OK;
  // The face is trimmed: its loops are not tried again.
  drop_sheet_projections();
  hand_out();
  return 0;
})

}  // extern "C"
