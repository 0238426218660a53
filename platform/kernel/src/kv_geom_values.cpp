// The defining values of curves and surfaces (and of curves in a surface's parameter space),
// word by word. Only the kinds listed are known,
// each by its exact class (a subclass may evaluate otherwise), and every number is taken bit
// for bit: two objects with equal words are made of the same numbers, so every evaluation of
// them runs alike and gives the same result.
#include "kv_geom_values.hpp"

#include "kv_digest.hpp"

#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Curve.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>

#include <cstring>

namespace kv {

namespace {

// The kinds, curves and surfaces apart, so that no two kinds share a first word.
enum Kind : uint64_t {
    // Curves in space count up from 1, surfaces from 101 and curves in a parameter space from 201.
    // A kind added to one run renumbers only the later ones of that run and cannot meet the next
    // run while there is room: 9 curves leave 10 to 100 free.
    LINE = 1,
    CIRCLE,
    ELLIPSE,
    HYPERBOLA,
    PARABOLA,
    BCURVE,
    BEZIER_CURVE,
    TRIMMED_CURVE,
    OFFSET_CURVE,
    PLANE = 101,
    CYLINDER,
    CONE,
    SPHERE,
    TORUS,
    BSURFACE,
    BEZIER_SURFACE,
    EXTRUSION,
    REVOLUTION,
    OFFSET_SURFACE,
    LINE_2D = 201,
    CIRCLE_2D,
    ELLIPSE_2D,
    BCURVE_2D,
    BEZIER_CURVE_2D,
    TRIMMED_CURVE_2D,
    OFFSET_CURVE_2D,
};

// Writes at the end of the caller's vector, which it refers to and never clears, so that a basis
// curve's words follow those of the geometry built on it.
struct Words {
    std::vector<uint64_t> &out;

    void word(uint64_t w) { out.push_back(w); }
    void real(double d)
    {
        // The bit pattern is stricter than ==: 0.0 and -0.0 give different words, and a NaN equals
        // another of the same bits. Copying the bytes avoids reading a double through a pointer of
        // another type.
        uint64_t w;
        memcpy(&w, &d, sizeof w);
        out.push_back(w);
    }
    void xyz(const gp_XYZ &p)
    {
        for (int k = 1; k <= 3; k++) real(p.Coord(k));
    }
    void xy(const gp_XY &p)
    {
        real(p.X());
        real(p.Y());
    }
    void point(const gp_Pnt &p) { xyz(p.XYZ()); }
    void point(const gp_Pnt2d &p) { xy(p.XY()); }
    // Both directions are written because the placement may be right- or left-handed: two circles
    // with the same centre and X direction can still run opposite ways round.
    void ax22d(const gp_Ax22d &a)
    {
        xy(a.Location().XY());
        xy(a.XDirection().XY());
        xy(a.YDirection().XY());
    }
    void ax1(const gp_Ax1 &a)
    {
        xyz(a.Location().XYZ());
        xyz(a.Direction().XYZ());
    }
    void ax2(const gp_Ax2 &a)
    {
        ax1(a.Axis());
        xyz(a.XDirection().XYZ());
        xyz(a.YDirection().XYZ());
    }
    // Unlike gp_Ax2, this placement may be left-handed. A mirrored one can share the origin, axis
    // and X direction, and then only the Y direction tells the two apart.
    void ax3(const gp_Ax3 &a)
    {
        ax1(a.Axis());
        xyz(a.XDirection().XYZ());
        xyz(a.YDirection().XYZ());
    }
    void reals(const TColStd_Array1OfReal &a)
    {
        // The length goes first, so that numbers of one array cannot be read as belonging to the
        // next when two geometries are compared as flat lists of words.
        word(uint64_t(a.Length()));
        for (int i = a.Lower(); i <= a.Upper(); i++) real(a(i));
    }
    void ints(const TColStd_Array1OfInteger &a)
    {
        word(uint64_t(a.Length()));
        // Going through 32 bits keeps a negative int from spreading its sign over the upper half
        // of the word: -1 becomes 0xFFFFFFFF.
        for (int i = a.Lower(); i <= a.Upper(); i++) word(uint64_t(uint32_t(a(i))));
    }
};

// A B-curve or Bezier curve in space or in a parameter space.
template <class Curve> void bcurve(Words &w, const Curve &c)
{
    // The degree takes the low half and the flags bits 32 and 33, so degree 3, not periodic and
    // rational gives 3 + 2^33 = 8589934595. The rational flag must be among the words because it
    // decides whether weights follow the poles.
    w.word(uint64_t(c.Degree()) | uint64_t(c.IsPeriodic()) << 32 | uint64_t(c.IsRational()) << 33);
    w.word(uint64_t(c.NbPoles()));
    for (int i = 1; i <= c.NbPoles(); i++) w.point(c.Pole(i));
    if (c.IsRational())
        for (int i = 1; i <= c.NbPoles(); i++) w.real(c.Weight(i));
    // Each distinct knot is written once, with its multiplicity in the array after it. The two
    // arrays and the degree together fix the full knot sequence.
    w.reals(c.Knots());
    w.ints(c.Multiplicities());
}

// No knots and no degree are needed here: a Bezier curve's degree is its number of poles less one,
// so 4 poles mean degree 3.
template <class Curve> void bezier_curve(Words &w, const Curve &c)
{
    w.word(uint64_t(c.NbPoles()) | uint64_t(c.IsRational()) << 32);
    for (int i = 1; i <= c.NbPoles(); i++) w.point(c.Pole(i));
    if (c.IsRational())
        for (int i = 1; i <= c.NbPoles(); i++) w.real(c.Weight(i));
}

void bsurface(Words &w, const Geom_BSplineSurface &s)
{
    // Each field has bits of its own: degrees 3 by 2 without flags give 3 + (2 << 16) = 131075,
    // and swapping the degrees gives another word.
    w.word(uint64_t(s.UDegree()) | uint64_t(s.VDegree()) << 16 | uint64_t(s.IsUPeriodic()) << 32 |
           uint64_t(s.IsVPeriodic()) << 33 | uint64_t(s.IsURational()) << 34 |
           uint64_t(s.IsVRational()) << 35);
    w.word(uint64_t(s.NbUPoles()) | uint64_t(s.NbVPoles()) << 32);
    const bool rational = s.IsURational() || s.IsVRational();
    // V runs fastest, and the two pole counts written before tell a 2 by 6 net from a 3 by 4 one,
    // though both have 12 poles. A surface rational in either direction has a weight after each
    // pole, four words a pole in place of three.
    for (int i = 1; i <= s.NbUPoles(); i++)
        for (int j = 1; j <= s.NbVPoles(); j++) {
            w.xyz(s.Pole(i, j).XYZ());
            if (rational) w.real(s.Weight(i, j));
        }
    w.reals(s.UKnots());
    w.ints(s.UMultiplicities());
    w.reals(s.VKnots());
    w.ints(s.VMultiplicities());
}

void bezier_surface(Words &w, const Geom_BezierSurface &s)
{
    w.word(uint64_t(s.NbUPoles()) | uint64_t(s.NbVPoles()) << 24 | uint64_t(s.IsURational()) << 48 |
           uint64_t(s.IsVRational()) << 49);
    const bool rational = s.IsURational() || s.IsVRational();
    for (int i = 1; i <= s.NbUPoles(); i++)
        for (int j = 1; j <= s.NbVPoles(); j++) {
            w.xyz(s.Pole(i, j).XYZ());
            if (rational) w.real(s.Weight(i, j));
        }
}

// Gives a plain pointer that owns nothing and lasts only as long as g's object. The cast needs no
// check of its own because the dynamic type is exactly T. The handle is dereferenced, so g must
// not be null; the callers' chains test that first.
template <class T> const T *as(const Handle(Standard_Transient) & g)
{
    return g->DynamicType() == STANDARD_TYPE(T) ? static_cast<const T *>(g.get()) : nullptr;
}

// Declared ahead because extrusions and revolutions write their basis curve through it.
bool curve_words(Words &w, const Handle(Geom_Curve) & c);

// The elementary surfaces, each with its placement and sizes.
bool elementary_words(Words &w, const Handle(Geom_Surface) & s)
{
    // Nothing is written before a kind matches, so on false the words are as they were and
    // surface_words can go on to its other kinds.
    if (auto *p = as<Geom_Plane>(s)) {
        w.word(PLANE);
        w.ax3(p->Position());
    } else if (auto *cy = as<Geom_CylindricalSurface>(s)) {
        w.word(CYLINDER);
        w.ax3(cy->Position());
        w.real(cy->Radius());
    } else if (auto *co = as<Geom_ConicalSurface>(s)) {
        w.word(CONE);
        w.ax3(co->Position());
        w.real(co->SemiAngle());
        w.real(co->RefRadius());
    } else if (auto *sp = as<Geom_SphericalSurface>(s)) {
        w.word(SPHERE);
        w.ax3(sp->Position());
        w.real(sp->Radius());
    } else if (auto *to = as<Geom_ToroidalSurface>(s)) {
        w.word(TORUS);
        w.ax3(to->Position());
        w.real(to->MajorRadius());
        w.real(to->MinorRadius());
    } else {
        return false;
    }
    return true;
}

// On false the words may be half written: an extrusion of a curve of an unlisted kind has already
// put down its kind and direction. Callers must then drop what was appended.
bool surface_words(Words &w, const Handle(Geom_Surface) & s)
{
    if (s.IsNull()) return false;
    if (elementary_words(w, s)) return true;
    if (auto *b = as<Geom_BSplineSurface>(s)) {
        w.word(BSURFACE);
        bsurface(w, *b);
    } else if (auto *z = as<Geom_BezierSurface>(s)) {
        w.word(BEZIER_SURFACE);
        bezier_surface(w, *z);
    } else if (auto *e = as<Geom_SurfaceOfLinearExtrusion>(s)) {
        w.word(EXTRUSION);
        w.xyz(e->Direction().XYZ());
        return curve_words(w, e->BasisCurve());
    } else if (auto *r = as<Geom_SurfaceOfRevolution>(s)) {
        w.word(REVOLUTION);
        w.ax1(r->Axis());
        return curve_words(w, r->BasisCurve());
    } else if (auto *o = as<Geom_OffsetSurface>(s)) {
        w.word(OFFSET_SURFACE);
        w.real(o->Offset());
        // An offset is known only if its basis is, down through every level. One over a
        // rectangular trimmed surface, which is not listed, gives false.
        return surface_words(w, o->BasisSurface());
    } else {
        return false;
    }
    return true;
}

// The conics, each with its placement and sizes.
bool conic_words(Words &w, const Handle(Geom_Curve) & c)
{
    if (auto *ci = as<Geom_Circle>(c)) {
        w.word(CIRCLE);
        w.ax2(ci->Position());
        w.real(ci->Radius());
    } else if (auto *el = as<Geom_Ellipse>(c)) {
        w.word(ELLIPSE);
        w.ax2(el->Position());
        w.real(el->MajorRadius());
        w.real(el->MinorRadius());
    } else if (auto *hy = as<Geom_Hyperbola>(c)) {
        w.word(HYPERBOLA);
        w.ax2(hy->Position());
        w.real(hy->MajorRadius());
        w.real(hy->MinorRadius());
    } else if (auto *pa = as<Geom_Parabola>(c)) {
        w.word(PARABOLA);
        w.ax2(pa->Position());
        w.real(pa->Focal());
    } else {
        return false;
    }
    return true;
}

// The outer kind comes first and its basis after it. A line trimmed to 0 and 5 gives ten words: 8
// for the kind, the bits of 0 and of 5, 1 for the line, then three words each for its origin and
// direction.
bool curve_words(Words &w, const Handle(Geom_Curve) & c)
{
    if (c.IsNull()) return false;
    if (conic_words(w, c)) return true;
    if (auto *l = as<Geom_Line>(c)) {
        w.word(LINE);
        w.ax1(l->Position());
    } else if (auto *b = as<Geom_BSplineCurve>(c)) {
        w.word(BCURVE);
        bcurve(w, *b);
    } else if (auto *z = as<Geom_BezierCurve>(c)) {
        w.word(BEZIER_CURVE);
        bezier_curve(w, *z);
    } else if (auto *t = as<Geom_TrimmedCurve>(c)) {
        w.word(TRIMMED_CURVE);
        w.real(t->FirstParameter());
        w.real(t->LastParameter());
        return curve_words(w, t->BasisCurve());
    } else if (auto *o = as<Geom_OffsetCurve>(c)) {
        w.word(OFFSET_CURVE);
        w.real(o->Offset());
        w.xyz(o->Direction().XYZ());
        return curve_words(w, o->BasisCurve());
    } else {
        return false;
    }
    return true;
}

bool curve2d_words(Words &w, const Handle(Geom2d_Curve) & c)
{
    if (c.IsNull()) return false;
    if (auto *l = as<Geom2d_Line>(c)) {
        w.word(LINE_2D);
        w.xy(l->Location().XY());
        w.xy(l->Direction().XY());
    } else if (auto *ci = as<Geom2d_Circle>(c)) {
        w.word(CIRCLE_2D);
        w.ax22d(ci->Position());
        w.real(ci->Radius());
    } else if (auto *el = as<Geom2d_Ellipse>(c)) {
        w.word(ELLIPSE_2D);
        w.ax22d(el->Position());
        w.real(el->MajorRadius());
        w.real(el->MinorRadius());
    } else if (auto *b = as<Geom2d_BSplineCurve>(c)) {
        w.word(BCURVE_2D);
        bcurve(w, *b);
    } else if (auto *z = as<Geom2d_BezierCurve>(c)) {
        w.word(BEZIER_CURVE_2D);
        bezier_curve(w, *z);
    } else if (auto *t = as<Geom2d_TrimmedCurve>(c)) {
        w.word(TRIMMED_CURVE_2D);
        w.real(t->FirstParameter());
        w.real(t->LastParameter());
        return curve2d_words(w, t->BasisCurve());
    } else if (auto *o = as<Geom2d_OffsetCurve>(c)) {
        // No reference direction is written as for the curve in space, since the plane itself
        // fixes the side of the offset.
        w.word(OFFSET_CURVE_2D);
        w.real(o->Offset());
        return curve2d_words(w, o->BasisCurve());
    } else {
        return false;
    }
    return true;
}

uint64_t hash_of(const std::vector<uint64_t> &words)
{
    Digest d;
    d.words(words);
    // Folding the digest to 64 bits lets different words share a hash, so it only narrows the
    // search; known_first compares the words themselves.
    return d.h1 ^ d.h2;
}

// The object known before with the values of g, which values() writes (g itself where it is
// the first met with them), or null where g is not known and no object with its values is; the
// hash of g's words goes to h, and valued tells whether it has values at all, where they were
// made.
template <class G, class Values>
Handle(Standard_Transient) known_first(const SameValues &known, const Handle(G) & g, Values values,
                                       bool &valued, uint64_t &h)
{
    // Found by address alone, without reading the values again, so the answer stands for the
    // values g had when first met. valued and h are left unset on this path.
    auto it = known.of_object.find(g.get());
    if (it != known.of_object.end()) return it->second.first;
    std::vector<uint64_t> words;
    valued = values(g, words);
    if (!valued) return nullptr;
    h = hash_of(words);
    std::vector<uint64_t> other;
    for (auto [at, end] = known.by_hash.equal_range(h); at != end; ++at) {
        other.clear();
        // The words of each candidate are made anew and compared in full. Curves and surfaces
        // share by_hash, so a candidate may be of the other sort: the cast then gives null, for
        // which values() returns false.
        if (values(Handle(G)::DownCast(at->second), other) && other == words) return at->second;
    }
    return nullptr;
}

// The first object met with the values of g, which values() writes.
template <class G, class Values>
Handle(G) first_of(SameValues &known, const Handle(G) & g, Values values)
{
    if (g.IsNull()) return g;
    if (auto it = known.of_object.find(g.get()); it != known.of_object.end())
        return Handle(G)::DownCast(it->second.first);
    bool valued = false;
    uint64_t h = 0;
    Handle(Standard_Transient) first = known_first(known, g, values, valued, h);
    const Handle(Standard_Transient) held(g.get());
    if (first.IsNull()) {
        first = held;
        // Only the first object with given values enters by_hash. If A and then B have equal
        // values, of_object gets two entries, both naming A as first, and by_hash gets one. An
        // object of an unlisted kind is found by its address only.
        if (valued) known.by_hash.emplace(h, held);
    }
    known.of_object.emplace(g.get(), SameValues::Known{held, first});
    return Handle(G)::DownCast(first);
}

} // namespace

bool curve_values(const Handle(Geom_Curve) & c, std::vector<uint64_t> &out)
{
    Words w{out};
    return curve_words(w, c);
}

bool surface_values(const Handle(Geom_Surface) & s, std::vector<uint64_t> &out)
{
    Words w{out};
    return surface_words(w, s);
}

bool curve2d_values(const Handle(Geom2d_Curve) & c, std::vector<uint64_t> &out)
{
    Words w{out};
    return curve2d_words(w, c);
}

Handle(Geom_Curve) first_with_values(SameValues &known, const Handle(Geom_Curve) & c)
{
    return first_of(known, c, curve_values);
}

Handle(Geom_Surface) first_with_values(SameValues &known, const Handle(Geom_Surface) & s)
{
    return first_of(known, s, surface_values);
}

// An object of an unlisted kind not met before gives null here, where first_with_values would give
// the object itself. valued and h serve only to fill known_first's parameters and are not read, as
// they may stay unset.
Handle(Geom_Curve) first_known_with_values(const SameValues &known, const Handle(Geom_Curve) & c)
{
    bool valued;
    uint64_t h;
    return c.IsNull()
               ? c
               : Handle(Geom_Curve)::DownCast(known_first(known, c, curve_values, valued, h));
}

Handle(Geom_Surface)
    first_known_with_values(const SameValues &known, const Handle(Geom_Surface) & s)
{
    bool valued;
    uint64_t h;
    return s.IsNull()
               ? s
               : Handle(Geom_Surface)::DownCast(known_first(known, s, surface_values, valued, h));
}

} // namespace kv
