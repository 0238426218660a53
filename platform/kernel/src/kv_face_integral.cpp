// Quick integrals over faces for the body check, which needs only the signs of a face's area
// and a solid's volume: Green's theorem over each face's parameter-space curves turns the
// surface integral into one along the boundary, taken by Gauss-Legendre rules of two orders.
// The two answers give an error estimate; a caller decides from the value only where it stands
// clear of its margin, and takes the full integration otherwise.
#include "kv_plane_curves.hpp"
#include "kv_face_integral.hpp"

#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Conic.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Conic.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

namespace kv {

namespace {

// Gauss-Legendre nodes and weights on [0, 1].
struct GaussRule {
    std::vector<double> x, w;
};

// The n-point rule, from Newton's method on the Legendre polynomial of degree n.
GaussRule gauss_rule(int n)
{
    GaussRule r;
    r.x.resize(n);
    r.w.resize(n);
    for (int i = 0; i < n; i++) {
        double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 1;
        for (int it = 0; it < 100; it++) {
            double p0 = 1, p1 = z;
            for (int k = 2; k <= n; k++) {
                double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
                p0 = p1;
                p1 = p2;
            }
            dp = n * (z * p1 - p0) / (z * z - 1);
            double step = p1 / dp;
            z -= step;
            if (std::abs(step) < 1e-16) break;
        }
        r.x[i] = (1 - z) / 2;
        r.w[i] = 1 / ((1 - z * z) * dp * dp);
    }
    return r;
}

// The two rules compared: a low order and twice it.
const GaussRule &rule(bool fine)
{
    static const GaussRule low = gauss_rule(3), high = gauss_rule(6);
    return fine ? high : low;
}

// Where an integrand may break or turn along a parameter: at the knots of a B-spline, or at
// every quarter period of a periodic curve or surface.
struct Breaks {
    std::vector<double> knots;
    double step = 0;
};

// Held at once by one integral, since the process started; integrals taken on several threads
// raise it each by its own.
std::atomic<size_t> most_span_caches{0};

void held_span_caches(size_t n)
{
    for (size_t was = most_span_caches.load(std::memory_order_relaxed);
         n > was && !most_span_caches.compare_exchange_weak(was, n, std::memory_order_relaxed);) {}
}

// A B-surface evaluated through the library's span cache, one cache for each knot span the
// points fall in: the integrals along u run from the boundary's start across many spans at each
// v, and a single cache would be rebuilt at nearly every point. A cache's values hang only on
// its span, so the points come out as through one cache.
class SpanCaches {
public:
    void load(const Handle(Geom_Surface) & s, const Handle(Geom_BSplineSurface) & bs)
    {
        surface = s;
        uknots.assign(bs->UKnots().begin(), bs->UKnots().end());
        vknots.assign(bs->VKnots().begin(), bs->VKnots().end());
    }

    // Each cache holds its span's polynomials (about a kilobyte for a bicubic surface): a surface
    // of very many spans is evaluated through at most SPAN_CACHES_CAP of them at once, and past
    // that they start afresh.
    void D1(double u, double v, gp_Pnt &p, gp_Vec &su, gp_Vec &sv) const
    {
        const size_t iu = std::upper_bound(uknots.begin(), uknots.end(), u) - uknots.begin(),
                     iv = std::upper_bound(vknots.begin(), vknots.end(), v) - vknots.begin();
        const size_t span = iu * (vknots.size() + 1) + iv;
        auto at = caches.find(span);
        if (at == caches.end()) {
            if (caches.size() >= SPAN_CACHES_CAP) caches.clear();
            at = caches.emplace(span, std::make_unique<GeomAdaptor_Surface>(surface)).first;
            held_span_caches(caches.size());
        }
        at->second->D1(u, v, p, su, sv);
    }

private:
    Handle(Geom_Surface) surface;
    std::vector<double> uknots, vknots;
    mutable std::unordered_map<size_t, std::unique_ptr<GeomAdaptor_Surface>> caches;
};

// What is integrated over the surface: its area element, the volume element of the cone from a
// reference point (a third of (P - c) . (Su x Sv)), or both from the same points.
struct Integrand {
    Handle(Geom_Surface) s;
    SpanCaches spans; // a B-surface's
    bool cached = false;
    bool area = true, volume = false;
    gp_XYZ centre;
    FaceMoments *moments = nullptr; // made from the same points, about its c0
    Breaks ubreaks;                 // along u

    int count() const { return int(area) + int(volume); }

    // The integrands at (u, v), the area element first; with pn, the point and the normal.
    void at(double u, double v, double (&out)[2], gp_XYZ *pn = nullptr) const
    {
        gp_Pnt p;
        gp_Vec su, sv;
        if (cached)
            spans.D1(u, v, p, su, sv);
        else
            s->D1(u, v, p, su, sv);
        gp_Vec n = su.Crossed(sv);
        int i = 0;
        if (area) out[i++] = n.Magnitude();
        if (volume) out[i] = (p.XYZ() - centre).Dot(n.XYZ()) / 3;
        if (pn) pn[0] = p.XYZ(), pn[1] = n.XYZ();
    }
};

// What the integrals along u give towards the moments at one boundary point.
struct AlongMoment {
    double g = 0, h[3] = {0, 0, 0}, mag = 0, nmag = 0;
};

// At most this many pieces along a curve or along u; beyond it the pieces are equal.
constexpr int MAX_PIECES = 4;

// The ends of the pieces of [a, b].
struct Pieces {
    std::array<double, MAX_PIECES + 1> end;
    int n = 0; // pieces
};

// [a, b] cut at the breaks inside it, or into equal pieces where there are many.
Pieces pieces(double a, double b, const Breaks &breaks)
{
    Pieces p;
    p.end[0] = a;
    const double lo = std::min(a, b), hi = std::max(a, b);
    const std::vector<double> &knots = breaks.knots;
    double first = 0; // the first multiple of the step inside
    int inside = 0;
    if (breaks.step > 0) {
        first = (std::floor(lo / breaks.step) + 1) * breaks.step;
        inside = first < hi ? int(std::ceil((hi - first) / breaks.step)) : 0;
        if (inside > 0 && first + (inside - 1) * breaks.step >= hi) inside--;
    } else {
        for (double k : knots) inside += k > lo && k < hi;
    }
    if (inside + 1 > MAX_PIECES) {
        for (int i = 1; i < MAX_PIECES; i++) p.end[i] = a + (b - a) * i / MAX_PIECES;
        p.n = MAX_PIECES;
    } else if (breaks.step > 0) {
        // The breaks in the order [a, b] is run.
        for (int i = 0; i < inside; i++)
            p.end[i + 1] = a < b ? first + i * breaks.step : first + (inside - 1 - i) * breaks.step;
        p.n = inside + 1;
    } else {
        int k = 1;
        for (size_t i = 0; i < knots.size(); i++) {
            double x = a < b ? knots[i] : knots[knots.size() - 1 - i];
            if (x > lo && x < hi) p.end[k++] = x;
        }
        p.n = inside + 1;
    }
    p.end[p.n] = b;
    return p;
}

// F(u, v): each integrand's integral along u from u0 to u; with m, the moments' integrals too,
// each point weighted as the integrands are.
void along_u(const Integrand &f, double u0, double u, double v, bool fine, double (&sum)[2],
             AlongMoment *m)
{
    const GaussRule &g = rule(fine);
    const Pieces ends = pieces(u0, u, f.ubreaks);
    const int n = f.count();
    sum[0] = sum[1] = 0;
    for (int p = 0; p < ends.n; p++) {
        double a = ends.end[p], len = ends.end[p + 1] - a;
        for (size_t k = 0; k < g.x.size(); k++) {
            double at[2];
            gp_XYZ pn[2];
            f.at(a + len * g.x[k], v, at, m ? pn : nullptr);
            for (int i = 0; i < n; i++) sum[i] += g.w[k] * len * at[i];
            if (!m) continue;
            const double w = g.w[k] * len, aw = std::abs(w);
            const gp_XYZ d = pn[0] - f.moments->c0, &nv = pn[1];
            m->g += w * (d.Dot(nv) / 3);
            for (int i = 0; i < 3; i++) m->h[i] += w * (nv.Coord(i + 1) / 3);
            m->mag +=
                aw *
                ((std::abs(d.X() * nv.X()) + std::abs(d.Y() * nv.Y()) + std::abs(d.Z() * nv.Z())) /
                 3);
            m->nmag += aw * ((std::abs(nv.X()) + std::abs(nv.Y()) + std::abs(nv.Z())) / 3);
        }
    }
}

// Where a parameter-space curve may break or turn.
Breaks curve_breaks(Handle(Geom2d_Curve) c)
{
    Breaks out;
    if (Handle(Geom2d_TrimmedCurve) t = Handle(Geom2d_TrimmedCurve)::DownCast(c); !t.IsNull())
        c = t->BasisCurve();
    if (Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(c); !b.IsNull())
        for (int i = 1; i <= b->NbKnots(); i++) out.knots.push_back(b->Knot(i));
    else if (c->IsPeriodic())
        out.step = c->Period() / 4;
    return out;
}

// One use of an edge by the face: its parameter-space curve, run from t0 to t1.
struct Use {
    Handle(Geom2d_Curve) c;
    double t0, t1;
    gp_Pnt2d from, to;
};

// A boundary integral as it is summed: its value, the magnitudes of its terms and the largest F.
struct Sum {
    double value = 0, content = 0, largest = 0;
};

// The boundary integral of F dv along one use, into both answers of each integrand.
void along_use(const Integrand &f, const Use &e, double u0, Sum (&coarse)[2], Sum (&fine)[2])
{
    const Pieces ends = pieces(e.t0, e.t1, curve_breaks(e.c));
    const int n = f.count();
    for (int level = 0; level < 2; level++) {
        const GaussRule &g = rule(level == 1);
        Sum(&out)[2] = level ? fine : coarse;
        for (int p = 0; p < ends.n; p++) {
            double a = ends.end[p], len = ends.end[p + 1] - a;
            for (size_t k = 0; k < g.x.size(); k++) {
                gp_Pnt2d q;
                gp_Vec2d d;
                e.c->D1(a + len * g.x[k], q, d);
                double F[2];
                AlongMoment m;
                along_u(f, u0, q.X(), q.Y(), level == 1, F, f.moments ? &m : nullptr);
                if (f.moments)
                    f.moments->points[level].push_back(
                        {g.w[k] * len, d.Y(), m.g, {m.h[0], m.h[1], m.h[2]}, m.mag, m.nmag});
                for (int i = 0; i < n; i++) {
                    double term = g.w[k] * len * F[i] * d.Y();
                    out[i].value += term;
                    out[i].content += std::abs(term);
                    out[i].largest = std::max(out[i].largest, std::abs(F[i]));
                }
            }
        }
    }
}

// The uses of the face's edges (of one wire, or of every wire), each run the way the face runs
// it; false where one cannot be integrated (no parameter-space curve, an internal edge).
bool uses_of(const TopoDS_Face &face, const TopoDS_Shape &from, std::vector<Use> &uses)
{
    for (TopExp_Explorer ex(from, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge &e = TopoDS::Edge(ex.Current());
        TopAbs_Orientation o = e.Orientation();
        if (o != TopAbs_FORWARD && o != TopAbs_REVERSED) return false;
        Use u;
        double a, b;
        u.c = curve_on_face(e, face, a, b);
        if (u.c.IsNull() || !(b > a)) return false;
        u.t0 = o == TopAbs_FORWARD ? a : b;
        u.t1 = o == TopAbs_FORWARD ? b : a;
        u.from = u.c->Value(u.t0);
        u.to = u.c->Value(u.t1);
        uses.push_back(u);
    }
    return !uses.empty();
}

// The largest gap in parameter space between the end of a use and the start of the use that
// follows it (each start taken once); infinite when the uses do not pair off.
double largest_gap(const std::vector<Use> &uses)
{
    std::vector<bool> taken(uses.size(), false);
    double worst = 0;
    for (const Use &e : uses) {
        size_t best = uses.size();
        double d = INFINITY;
        for (size_t j = 0; j < uses.size(); j++)
            if (!taken[j] && e.to.Distance(uses[j].from) < d)
                d = e.to.Distance(uses[j].from), best = j;
        if (best == uses.size()) return INFINITY;
        taken[best] = true;
        worst = std::max(worst, d);
    }
    return worst;
}

// The integrand of the face's surface; false where the face has none.
bool integrand_of(const TopoDS_Face &face, bool area, bool volume, const gp_XYZ &centre,
                  Integrand &f)
{
    f.s = BRep_Tool::Surface(face);
    if (f.s.IsNull()) return false;
    f.area = area;
    f.volume = volume;
    f.centre = centre;
    Handle(Geom_Surface) basis = f.s;
    if (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(basis); !t.IsNull())
        basis = t->BasisSurface();
    if (auto b = Handle(Geom_BSplineSurface)::DownCast(basis); !b.IsNull()) {
        for (int i = 1; i <= b->NbUKnots(); i++) f.ubreaks.knots.push_back(b->UKnot(i));
        f.spans.load(f.s, b);
        f.cached = true;
    } else if (basis->IsUPeriodic())
        f.ubreaks.step = basis->UPeriod() / 4;
    return true;
}

// The integrals of f within the edges of from on the face (see quick_face_integral), the area
// element's first: false where the boundary cannot be integrated, else whether each came out
// finite in ok.
bool integrate(const TopoDS_Face &face, const TopoDS_Shape &from, Integrand &f,
               QuickIntegral (&out)[2], bool (&ok)[2])
{
    std::vector<Use> uses;
    if (!uses_of(face, from, uses)) return false;
    // The extent of the boundary from the ends and middles of its curves (a closed curve has
    // one point for both ends).
    gp_XY lo = uses[0].from.XY(), hi = lo;
    for (const Use &e : uses)
        for (const gp_Pnt2d &q : {e.from, e.to, e.c->Value((e.t0 + e.t1) / 2)}) {
            lo.SetCoord(std::min(lo.X(), q.X()), std::min(lo.Y(), q.Y()));
            hi.SetCoord(std::max(hi.X(), q.X()), std::max(hi.Y(), q.Y()));
        }
    const double gap = largest_gap(uses);
    if (!(gap <= 1e-6 * (hi - lo).Modulus())) return false;
    const double u0 = uses[0].from.X();
    if (f.moments) {
        f.moments->c0 = f.s->Value(u0, uses[0].from.Y()).XYZ();
        f.moments->gap_uses = gap * uses.size();
    }
    Sum coarse[2], fine[2];
    for (const Use &e : uses) along_use(f, e, u0, coarse, fine);
    for (int i = 0; i < f.count(); i++) {
        out[i].value = fine[i].value;
        out[i].content = fine[i].content;
        // Each gap left open leaves out a stretch of F dv no longer than the gap.
        out[i].error =
            std::abs(fine[i].value - coarse[i].value) + gap * uses.size() * fine[i].largest;
        ok[i] = std::isfinite(out[i].value) && std::isfinite(out[i].error);
    }
    return true;
}

} // namespace

// The integral over the face (taken as it is oriented in its own right: FORWARD) bounded by the
// edges of from (the face or one of its wires) of its area element, or with volume of the
// volume element from centre. False where the boundary cannot be integrated or does not close
// in parameter space to within a millionth of its extent.
bool quick_face_integral(const TopoDS_Face &face, const TopoDS_Shape &from, bool volume,
                         const gp_XYZ &centre, QuickIntegral &out)
{
    try {
        Integrand f;
        QuickIntegral q[2];
        bool ok[2] = {false, false};
        if (!integrand_of(face, !volume, volume, centre, f) || !integrate(face, from, f, q, ok))
            return false;
        out = q[0];
        return ok[0];
    } catch (const Standard_Failure &) {
        return false; // a surface or curve that cannot be evaluated somewhere
    }
}

// Both integrals from one evaluation of the surface at each point: each is computed as the call
// for it alone computes it, term by term, so it comes out the same to the last bit. With moments
// in place of a centre, the area integral and the moments.
void quick_face_integrals(const TopoDS_Face &face, const TopoDS_Shape &from, const gp_XYZ *centre,
                          QuickBoth &out, FaceMoments *moments)
{
    out.area_ok = out.volume_ok = false;
    if (moments) *moments = FaceMoments();
    try {
        Integrand f;
        QuickIntegral q[2];
        bool ok[2] = {false, false};
        if (!integrand_of(face, true, centre != nullptr, centre ? *centre : gp_XYZ(), f)) return;
        f.moments = centre ? nullptr : moments;
        if (!integrate(face, from, f, q, ok)) return;
        out.area = q[0];
        out.volume = q[1];
        out.area_ok = ok[0];
        out.volume_ok = centre && ok[1];
        if (f.moments) {
            f.moments->ok = true;
            for (auto &points : f.moments->points) points.shrink_to_fit();
        }
    } catch (const Standard_Failure &) {}
    if (moments && !moments->ok) *moments = FaceMoments();
}

// The most boundary points a face's moments are taken for (the sums' rounding grows with them).
constexpr size_t MOST_MOMENT_POINTS = 1 << 20;

bool volume_from_moments(const FaceMoments &m, const gp_XYZ &centre, QuickIntegral &q,
                         QuickIntegral &off)
{
    if (!m.ok || m.points[0].size() + m.points[1].size() > MOST_MOMENT_POINTS) return false;
    const gp_XYZ dc = centre - m.c0;
    const double far = std::max({std::abs(dc.X()), std::abs(dc.Y()), std::abs(dc.Z())});
    double value[2], content[2], largest[2], value_off[2], F_off[2];
    for (int level = 0; level < 2; level++) {
        double v = 0, c = 0, most = 0, vo = 0, fo = 0;
        for (const FaceMoments::Point &p : m.points[level]) {
            // F as the volume integrand's sums would give it from centre, and how far those may
            // lie from it: each sum's rounding stays within a few parts in 1e16 of the magnitudes
            // summed, (P - c0) . N and (c - c0) . N term by term.
            const double F = p.g - (dc.X() * p.h[0] + dc.Y() * p.h[1] + dc.Z() * p.h[2]);
            const double eta = MOMENT_SLACK * (p.mag + far * p.nmag + std::abs(F));
            const double term = p.w * F * p.dv;
            v += term;
            c += std::abs(term);
            most = std::max(most, std::abs(F));
            vo += std::abs(p.w * p.dv) * eta;
            fo = std::max(fo, eta);
        }
        value[level] = v;
        content[level] = c;
        largest[level] = most;
        value_off[level] =
            vo + MOMENT_SLACK * c; // the terms' own rounding and the order of the sums
        F_off[level] = fo;
    }
    q.value = value[1];
    q.content = content[1];
    q.error = std::abs(value[1] - value[0]) + m.gap_uses * largest[1];
    off.value = value_off[1];
    off.content = value_off[1];
    off.error = value_off[0] + value_off[1] + m.gap_uses * F_off[1] + MOMENT_SLACK * q.error;
    return std::isfinite(q.value) && std::isfinite(q.error) && std::isfinite(q.content) &&
           std::isfinite(off.value) && std::isfinite(off.error);
}

size_t most_span_caches_held() { return most_span_caches.load(); }

// Whether a surface or a curve keeps no mutable state of its own, so that it may be evaluated
// on several threads at once: B-splines, Bezier forms, elementary kinds (lines and conics among
// curves) and trimmed forms of these. Offsets, extrusions and revolutions evaluate through an adaptor they
// hold, and are not.
bool stateless(Handle(Geom_Surface) s)
{
    while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
    return s->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) ||
           s->IsKind(STANDARD_TYPE(Geom_BezierSurface)) ||
           s->IsKind(STANDARD_TYPE(Geom_ElementarySurface));
}

bool stateless(Handle(Geom_Curve) c)
{
    while (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
    return c->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) ||
           c->IsKind(STANDARD_TYPE(Geom_BezierCurve)) || c->IsKind(STANDARD_TYPE(Geom_Line)) ||
           c->IsKind(STANDARD_TYPE(Geom_Conic));
}

bool stateless(Handle(Geom2d_Curve) c)
{
    while (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
    return c->IsKind(STANDARD_TYPE(Geom2d_BSplineCurve)) ||
           c->IsKind(STANDARD_TYPE(Geom2d_BezierCurve)) || c->IsKind(STANDARD_TYPE(Geom2d_Line)) ||
           c->IsKind(STANDARD_TYPE(Geom2d_Conic));
}

bool integrals_threadable(const TopoDS_Face &face)
{
    const Handle(Geom_Surface) &s = BRep_Tool::Surface(face);
    if (s.IsNull() || !stateless(s)) return false;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge &e = TopoDS::Edge(ex.Current());
        if (!curve_stored_on_face(e, face)) return false;
        double a, b;
        Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(e, face, a, b);
        if (!c.IsNull() && !stateless(c)) return false;
    }
    return true;
}

} // namespace kv
