// The kernel's own model: one table of entities addressed by int32 tags that are never reused,
// each owned by a partition. Geometry payloads are Open CASCADE handles that are never changed
// in place (an edit makes a new object), so a mark can keep an entity's state by copying it.
#pragma once

#include "kvkernel/vk.h"

#include <Geom2d_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <string>
#include <deque>
#include <vector>

class ShapeAnalysis_Surface;

namespace kv {

constexpr double DEFAULT_TOL = 5.0e-9;

// What only attributes and attribute definitions carry. Few entities are either, so it is held
// apart: every other entity of the table pays one pointer for it.
struct AttribFields {
    // An attribute's integer fields after the first (kept in the session, not saved with bodies).
    std::vector<std::vector<int32_t>> more_ints;
    std::string text;                   // attribute string field, attribute definition name
    std::vector<int32_t> owner_classes; // attribute definition
    std::vector<int32_t> field_types;   // attribute definition
};

// A value held behind a pointer, made on its first write and copied with its holder (so a
// mark's copy of an entity keeps its own).
template <typename T> class Boxed {
public:
    Boxed() = default;
    Boxed(const Boxed &o) : p(o.p ? std::make_unique<T>(*o.p) : nullptr) {}
    Boxed(Boxed &&) noexcept = default;
    Boxed &operator=(const Boxed &o)
    {
        if (this != &o) p = o.p ? std::make_unique<T>(*o.p) : nullptr;
        return *this;
    }
    Boxed &operator=(Boxed &&) noexcept = default;
    // The value, or an empty one when none was written.
    const T &read() const
    {
        static const T none;
        return p ? *p : none;
    }
    // The value to change, made empty on first use.
    T &write()
    {
        if (!p) p = std::make_unique<T>();
        return *p;
    }

private:
    std::unique_ptr<T> p;
};

struct Entity {
    int32_t cls =
        0; // VK_CLASS_* (2001 point, 2002 curve, 2003 surface, 500x topology, 6002 list, ...)
    int32_t type = 0; // curve or surface type (3001..., 4001...), list kind (10001...)
    int32_t partition = 0;
    bool alive = false;

    // Geometry.
    gp_Pnt pnt;
    Handle(Geom_Curve) curve;     // 3-D curves
    Handle(Geom2d_Curve) curve2d; // 2-D B-curves, and the parameter-space curve of an SP-curve
    Handle(Geom_Surface) surf;
    int32_t on_surf = 0;     // SP-curve: its surface tag
    int32_t basis = 0;       // trimmed curve: basis curve tag
    bool referenced = false; // geometry: something has used it (topology, an SP-curve, a
                             // swept surface ...); never cleared, so false means unused
    bool pinned = false;     // used from another partition: no orphan sweep deletes it
    int32_t kept_by = 0;     // the newest mark that keeps the entity's state from before it

    // Topology. kids: body -> shells, shell -> faces, face -> loops, loop -> fins,
    // edge -> vertices (0, 1 or 2). geom/sense: face surface, edge curve, vertex point.
    std::vector<int32_t> kids;
    int32_t parent = 0; // fin -> loop -> face -> shell -> body
    int32_t up = 0;     // edge: a fin that used it; vertex: an edge that used it (a hint,
                        // checked before use, for finding the body without a search)
    int32_t geom = 0;
    int32_t sense = 1;
    double tol = DEFAULT_TOL; // local tolerance of edges and vertices
    bool tol_set = false;
    uint32_t watched = 0;  // the check memo's latest state holding a copy (kv_check_memo.cpp)
    double t0 = 0, t1 = 0; // edge: parameter range on its curve, when known
    bool has_range = false;
    bool degenerate = false;     // edge: collapsed to its vertex (a pole of a face)
    int32_t edge = 0;            // fin: its edge
    Handle(Geom2d_Curve) pcurve; // fin: parameter-space curve of its edge on the face, if known
    int32_t body_type = 0;       // VK_BODY_TYPE_SOLID / SHEET
    int32_t user_id = 0;         // id the body was built with (topology lists)

    // Lists.
    std::vector<int32_t> ints; // integer and tag lists, an attribute's first integer field
    std::vector<double> reals; // real lists, attribute real fields

    // Attributes: on an owner the tags of its attributes; an attribute's owner and definition.
    std::vector<int32_t> attribs;
    int32_t owner = 0;
    int32_t attdef = 0;
    Boxed<AttribFields> att; // what only attributes and their definitions carry
};

// Session state of the whole run.
struct Session {
    // Entities stay where they are when others are made (a deque keeps references on growth),
    // so an Entity* stays good across the making of further entities. Tag 0 is never used.
    std::deque<Entity> ents = std::deque<Entity>(1);
    int32_t current_partition = 0;
    std::vector<int32_t> partitions; // partition tags made so far
    // The tags made in each partition, in order (dead ones stay listed): marks and orphan
    // sweeps look at their partition's entities only.
    std::unordered_map<int32_t, std::vector<int32_t>> members;
    double length_factor = 0.001; // part units (mm) -> kernel units (m)
    std::map<int32_t, std::pair<int32_t, double>> iparams;
    bool check_continuity = true;
    bool check_self_int = true;
    bool check_arguments = true;
    uint64_t generation = 0; // bumped by every change of topology or geometry
    // Per geometry tag, the entities it was given to (refer): a superset of its users, since a
    // user may since have died or taken other geometry. Searches for a geometry's users look
    // at these alone, not at every entity.
    std::vector<std::vector<int32_t>> given_to;
};

Session &S();

// Tags.
int32_t new_entity(int32_t cls, int32_t type);
Entity *get(int32_t tag);              // alive entity or nullptr
Entity *get(int32_t tag, int32_t cls); // alive entity of the class or nullptr
// The same for reading only: nothing is changed through it, so no mark needs to keep the
// entity first (walks that visit a whole body use it).
const Entity *look(int32_t tag);
const Entity *look(int32_t tag, int32_t cls);
void changed(); // the model changed: cached shapes are stale
// The topology stamp changes whenever the entities that make up a body or the way they connect
// may have changed (topology made or killed, relinked or reordered, a mark rolled back); it
// never repeats, not even across a session reset. Tables derived from a body's topology stay
// good while it is unchanged.
bool is_topology(int32_t cls);
void topology_changed();
uint64_t topology_stamp();
void kill(int32_t tag);            // entity and its attributes die; the tag is never reused
Entity tombstone(const Entity &e); // a dead entity keeping its class and partition

// Errors and fault injection.
int fail(const char *routine, int code, const char *text = nullptr);
int injected(const char *routine); // forced code for this call of the routine, or 0

// Geometry helpers.
bool is_curve(const Entity *e);
int32_t new_curve(const Handle(Geom_Curve) & c);
int32_t new_curve2d(const Handle(Geom2d_Curve) & c);
// SP-curve of the 2-D curve on the surface entity, with its 3-D curve; refers to the surface.
int32_t new_spcurve(int32_t surface, const Handle(Geom2d_Curve) & c2,
                    const Handle(Geom_Curve) & c3);
int32_t new_surface(const Handle(Geom_Surface) & s);
int32_t new_point(const gp_Pnt &p);
void refer(int32_t geom, int32_t user); // marks geometry as used by the user entity
// The entities that may use geometry as their geom, on_surf or basis (each to be checked).
const std::vector<int32_t> &candidate_users(int32_t geom);
int32_t curve_type_of(const Handle(Geom_Curve) & c);
int32_t surface_type_of(const Handle(Geom_Surface) & s);
Handle(Geom_Curve) curve_of(int32_t tag); // 3-D curve of a curve entity (SP-curves composed)
Handle(Geom_Surface) surface_of(int32_t tag);
bool trsf_of(int32_t tag, gp_Trsf &t); // the transform of a transform entity
// Whether the 3x3 part of a 3x4 matrix (rows) is a positive factor times a rotation or a
// reflection, with that factor.
bool similarity(const double m[12], double *factor);
// Whether the tangent of the B-curve breaks at its inner knot i (of full multiplicity): the
// two sides' derivatives differ by more than angle, or one vanishes. *p gets the knot's point.
bool g1_break_at(const Handle(Geom_BSplineCurve) & c, int i, double angle, gp_Pnt *p = nullptr);

// Topology helpers.
int32_t body_of(int32_t topol); // body owning a topological entity (0 if none)
void body_entities(int32_t body, int32_t cls, std::vector<int32_t> &out); // stable order
void edge_faces(int32_t edge, std::vector<int32_t> &faces);
void edge_fins(int32_t edge, std::vector<int32_t> &fins);

// Who uses what inside one body: edges and faces at a vertex, faces and fins of an edge.
struct Adjacency {
    explicit Adjacency(int32_t body);
    std::map<int32_t, std::vector<int32_t>> vertex_edges, vertex_faces, edge_faces, edge_fins;
};
// The adjacency of a body, made once and kept while the topology stamp is unchanged (a body
// check or repair asks about one entity at a time, many times over).
std::shared_ptr<const Adjacency> adjacency_of(int32_t body);
gp_Pnt point_of_vertex(int32_t v, bool &ok); // a vertex's point; ok false when it has none
double edge_length(int32_t edge);
double edge_surface_gap(int32_t edge, const Adjacency &adj);
// Distances from a surface of n + 1 evenly spaced points of the piece [a, b] of a curve, ends
// included, into d. Seeded, each point after the first is searched for by the modelling
// library's local search from the parameters of the one before, asked within ON_SURFACE: where
// its steps converge it keeps its own answer, which can lie farther than ON_SURFACE (up to about
// 1e-7) and depends on the chain of seeds; where they cannot start or fail (B-surfaces with very
// small derivatives, as millimetre surfaces held in metres, and seeds on a corner knot line) it
// searches the whole surface. Unseeded, every point is searched over the whole surface.
constexpr double ON_SURFACE = 2e-9;
static_assert(ON_SURFACE < DEFAULT_TOL);
void curve_point_gaps(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s, double a,
                      double b, int n, bool seeded, double *d);
// Largest distance of the piece [a, b] of a curve from a surface: settled by our own steps where
// the curve lies on the surface (certified_curve_gap) or where they find the nearest points
// (own_curve_gap), else measured by the library's searches, or as before on a curve and surface
// with the same values.
double curve_surface_gap(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s, double a,
                         double b);
double measure_curve_surface_gap(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s,
                                 double a, double b);
// The same measure made with searches of its own, touching none kept: for a thread of the pool,
// on a surface whose points are found in closed form (whose searches are each a function of what
// they are asked alone, so that it gives the measure's gap), of geometry the pool may read.
double measure_curve_surface_gap_alone(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s,
                                       double a, double b);
// Notes the surface among those searched for the body now, as a search of it does.
void note_searched(const Handle(Geom_Surface) & s);
// A piece of a gap measure: the range [a, b] of a curve over a surface.
struct GapPiece {
    Handle(Geom_Curve) curve;
    Handle(Geom_Surface) surface;
    double a, b;
};
// Begins on the pool, ahead of the measures, the gaps of the pieces that curve_surface_gap would
// settle by our own steps for the first time, or measure on a surface found in closed form, on
// geometry the pool's threads may read; curve_surface_gap gives each in its place, keeping it
// as it keeps its own, until drop_gaps_settled_ahead. What a task could not settle is measured
// as before.
void settle_gaps_ahead(const std::vector<GapPiece> &pieces);
void drop_gaps_settled_ahead();
// The pieces settled ahead since the process started, of them the pieces of work begun on the
// pool (a piece with the values of another in its settle takes that one's gap), and the most
// grid points a settle held at once.
size_t gaps_settled_ahead();
size_t gaps_measured_ahead();
size_t most_grid_points_settling();
// The samples of a curve's piece the gap measure takes, ends included: GAP_SAMPLES + 1.
constexpr int GAP_SAMPLES = 32;
// Where the parabola through the gaps of the top sample and its two neighbours peaks, in steps
// from the top sample (within half a step of it); false where the gaps do not bend down there.
inline bool parabola_peak(const double *d, int top, double &shift)
{
    const double l = d[top - 1], m = d[top], r = d[top + 1], bend = l - 2 * m + r;
    if (!(bend < 0)) return false;
    shift = 0.5 * (l - r) / bend;
    return true;
}
// A gap this small is settled by our own Newton steps (every use compares a gap with a tolerance
// of at least DEFAULT_TOL). certified_curve_gap and certified_point_gap give such a gap where
// points of the surface lie this close to every point they try (the curve's samples and points
// between them), else false, and the caller measures.
constexpr double CERTIFIED = ON_SURFACE / 2;
bool certified_curve_gap(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s, double a,
                         double b, double &gap);
bool certified_point_gap(const Handle(Geom_Surface) & s, const gp_Pnt &p, double &gap);
// Gaps of curves and points off their surface, measured as measure_curve_surface_gap measures
// them but with the nearest points of the surface found by our own steps (kv_nearest_foot.cpp);
// false where the surface is not searched over a grid or a step does not settle, and the caller
// measures with the library's searches.
bool own_curve_gap(const Handle(Geom_Curve) & c, const Handle(Geom_Surface) & s, double a, double b,
                   double &gap);
bool own_point_gap(const Handle(Geom_Surface) & s, const gp_Pnt &p, double &gap);
// The gap of a point from a surface as certified_point_gap, else own_point_gap, settles it, kept
// by the values of the surface and the point; false where neither settles it.
bool own_point_surface_gap(const Handle(Geom_Surface) & s, const gp_Pnt &p, double &gap);
// The nearest point of the surface to p by the same steps, also from (u, v) when seeded: its
// parameters into (u, v) and its distance into dist.
bool own_surface_foot(const Handle(Geom_Surface) & s, const gp_Pnt &p, bool seeded, double &u,
                      double &v, double &dist);
// Whether the library finds the points of the surface in closed form (planes and the quadrics).
bool closed_form(const Handle(Geom_Surface) & s);
bool surface_answers_plain(const Handle(Geom_Surface) & s);
double vertex_curve_gap(int32_t v, int32_t edge);
double vertex_surface_gap(int32_t v, const Adjacency &adj);
double needed_tolerance(int32_t topol, const Adjacency &adj);
int set_tolerance(int32_t topol, double tol, double *needed); // the tolerance rule's refusals
int32_t copy_entity(int32_t tag);
void delete_entity(int32_t tag);

// Conversion between the model and Open CASCADE shapes.
struct ShapeMap {
    std::map<int32_t, TopoDS_Shape> shapes; // tag -> shape (faces, edges, vertices, shells)
};
// Builds the shape of a body (a solid for solid bodies, else a shell or compound of shells).
// Returns false with a reason when some entity has no geometry.
// With faces_only, only the faces of that set are built (each as it stands in the body).
bool build_shape(int32_t body, TopoDS_Shape &out, ShapeMap *map = nullptr,
                 std::string *why = nullptr, const std::set<int32_t> *faces_only = nullptr);
// Gives the edge its parameter-space curve on the face (both, for a seam) by projection onto
// surface, the face entity's own surface object; projections made while a body was named by
// projected_pcurves_for are kept while it lives and given again for the same curve, surface
// and edge.
void add_projected_pcurve(const TopoDS_Edge &E, const TopoDS_Face &F,
                          const Handle(Geom_Surface) & surface, bool seam);
void projected_pcurves_for(int32_t body);
// Gives a B-curve edge (not a seam) its parameter-space curve on a B-surface face by projection
// at the precision, run on copies scaled to millimetres; false when the geometry is of another
// kind or nothing came of the projection. surface has the face's values; the scaled copy and its
// analysis are kept for it (projection_analysis).
bool project_in_millimetres(const TopoDS_Edge &fwd, const TopoDS_Face &F,
                            const Handle(Geom_Surface) & surface, double precision);
// The analysis that projections at the precision onto surface run with (of a copy scaled to
// millimetres, when asked), kept for that very object until another is asked for in the same
// units; and the drop of both kept, once a shape is built or another body is.
Handle(ShapeAnalysis_Surface) projection_analysis(const Handle(Geom_Surface) & surface,
                                                  double precision, bool in_millimetres);
void drop_projection_analyses();
// Drops what the surface searches keep (search grids, points found) when another body than the
// one they were kept for is built.
void surface_searches_for(int32_t body);
// Lets go of the surface searches' grids, keeping the points found, and of the seed grids of our
// own steps, before work that takes much memory of its own.
void surface_grids_let_go();
// The parameter-space curve of a curve over [a, b] lying on an elementary surface in one of its
// own families (or on a plane), written down from the geometry; null when there is none.
Handle(Geom2d_Curve) closed_form_pcurve(const Handle(Geom_Curve) & curve, double a, double b,
                                        const Handle(Geom_Surface) & surface);
// The curve on the far side of the surface's period for a seam's closed-form curve; null when
// pc does not run along the seam.
Handle(Geom2d_Curve) other_side_of_seam(const Handle(Geom_Surface) & surface,
                                        const Handle(Geom2d_Curve) & pc, double a, double b);
// The shape of a sheet body's shells: the shell itself, or a compound of them.
TopoDS_Shape sheet_shape(const std::vector<TopoDS_Shell> &shells);
// True when the two faces are certainly farther apart than gap (a safe bound of each, refined
// at most splits times, each point classified against a face counting as classify_cost splits);
// false when that cannot be shown and the distance must be measured.
bool faces_apart(const TopoDS_Face &a, const TopoDS_Face &b, double gap, int splits = 4000,
                 int classify_cost = 0);
// True when the two faces are certainly farther apart than gap by their ranges of distance from,
// and place along, the axis one of them turns about; false when that cannot be shown.
bool faces_apart_about_axis(const TopoDS_Face &a, const TopoDS_Face &b, double gap);
// A safe box (lo, hi) of a curve over [t0, t1]; false when the curve's kind has none.
bool curve_safe_box(const Handle(Geom_Curve) & c, double t0, double t1, gp_XYZ &lo, gp_XYZ &hi);
// True when safe bounds soon show the faces farther apart than gap: with split, the split boxes
// refined at most splits times (not for faces whose surfaces turn about one axis, which they
// tell apart only when split very finely, for a flat face square across the other's axis only
// when the faces' distances from that axis do not show them apart first, and for two flat faces
// only when their heights above each other's plane do not; by_boxes says whether they did), then
// the faces' distances from an axis and their heights above a plane.
bool faces_soon_apart(const TopoDS_Face &a, const TopoDS_Face &b, double gap, bool split,
                      int splits, int classify_cost, bool &by_boxes);
// How many pieces the split boxes have split so far (a running count).
long &splits_spent();
// A safe box (lo, hi) of a surface over a parameter box; false when the surface's kind has none.
bool surface_safe_box(const Handle(Geom_Surface) & s, double u0, double u1, double v0, double v1,
                      gp_XYZ &lo, gp_XYZ &hi);
// Whether both faces' surfaces turn about one axis (curved walls side by side about it).
bool faces_share_axis(const TopoDS_Face &a, const TopoDS_Face &b);
// Whether one face is flat, square across the axis the other's surface turns about.
bool face_flat_across_axis(const TopoDS_Face &a, const TopoDS_Face &b);
// The box of a face's parameter-space boundary, grown as far beyond it as the face classifier
// accepts points; false when some edge has no curve on the face, or one without a safe box.
bool face_parameter_box(const TopoDS_Face &F, double &u0, double &u1, double &v0, double &v1);
// True when one face is a plane and the other lies wholly on one side of it, farther than gap;
// false when that cannot be shown.
bool faces_apart_across_plane(const TopoDS_Face &a, const TopoDS_Face &b, double gap);
// Clamps [v0, v1] to a bounded curve's range where it overshoots an end by rounding only; the
// relative growth that covers the overshoot (1e-6), else 0.
double clamp_to_curve_ends(const Handle(Geom_Curve) & curve, double &v0, double &v1);
// Drops what faces_apart keeps of the faces it was last asked about (their pieces and
// classifiers) and the curve boxes curve_safe_box has found, which hold while those faces and
// curves are unchanged.
void forget_face_bounds();
// Pairs of faces (indices, the lower in the high word) that may come within gap of one another,
// from triangulations of the faces, leaving out the pairs of skip; meshed tells the faces that
// took part (an unmeshed face's pairs are not told). With among, only those pairs are looked
// at, and only their faces triangulated.
void near_face_pairs(const std::vector<TopoDS_Face> &faces, double gap,
                     const std::unordered_set<uint64_t> &skip, std::vector<bool> &meshed,
                     std::unordered_set<uint64_t> &near,
                     const std::unordered_set<uint64_t> *among = nullptr);
// Makes a new body in the current partition from a shape; face_tags receives, per face of the
// shape in TopExp order, the tag made for it. The edges of left_out (their numbers, from 1, in
// the shape's TopExp map of edges) are not made, nor their uses in loops.
int32_t import_shape(const TopoDS_Shape &shape,
                     std::vector<std::pair<TopoDS_Shape, int32_t>> *faces = nullptr,
                     const std::set<int> *left_out = nullptr);
// The numbers (from 1, in the TopExp map of edges of shape) of the edges that the shape of a
// body has beyond the body's own: the degenerate edges its loops take at the poles of their
// surfaces. map is the shape's map from build_shape.
std::vector<int> edges_beyond_the_body(const TopoDS_Shape &shape, const ShapeMap &map);

// Copies of C++ arrays into VK_MEMORY_free'able memory.
template <class T> T *dup_array(const std::vector<T> &v);

} // namespace kv

#include <cstdlib>
#include <cstring>
template <class T> T *kv::dup_array(const std::vector<T> &v)
{
    T *p = static_cast<T *>(std::malloc(sizeof(T) * (v.empty() ? 1 : v.size())));
    if (p && !v.empty()) std::memcpy(p, v.data(), sizeof(T) * v.size());
    return p;
}
