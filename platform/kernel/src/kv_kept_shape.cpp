// The shapes the body check works on, kept between checks: the staged repair checks a body many
// times over, and most checks find it as the last one left it.
#include "kv_digest.hpp"
#include "kv_model.hpp"
#include "kv_shape_check.hpp"

#include <TopoDS_Shape.hxx>

#include <list>

namespace kv {

namespace {

struct Built {
    bool some = false; // built of the faces of faces alone
    std::set<int32_t> faces;
    Digest digest;
    TopoDS_Shape shape;
    ShapeMap map;
    ShapeVerdicts verdicts;
};

// The shapes of one body, the most recently used first.
struct Store {
    int32_t body = 0;
    std::list<Built> built;
};

// How many shapes of one body are kept: the whole body and the few faces last checked alone.
constexpr size_t KEPT = 8;

Store &store()
{
    static Store s;
    return s;
}

bool same_faces(const Built &b, const std::set<int32_t> *faces_only)
{
    return faces_only ? b.some && b.faces == *faces_only : !b.some;
}

} // namespace

bool kept_whole_shape(int32_t body, TopoDS_Shape &out, ShapeMap &map)
{
    Store &s = store();
    if (s.body != body) return false;
    for (const Built &b : s.built)
        if (!b.some) {
            if (!(b.digest == body_digest(body, nullptr))) return false;
            projected_pcurves_for(body);
            surface_searches_for(body);
            out = b.shape;
            map = b.map;
            return true;
        }
    return false;
}

bool kept_shape(int32_t body, const std::set<int32_t> *faces_only, TopoDS_Shape &out, ShapeMap &map,
                ShapeVerdicts **verdicts)
{
    Store &s = store();
    if (s.body != body) {
        s.built.clear();
        s.body = body;
    }
    Digest d = body_digest(body, faces_only);
    for (auto it = s.built.begin(); it != s.built.end(); ++it) {
        if (!same_faces(*it, faces_only)) continue;
        if (!(it->digest == d)) {
            s.built.erase(it);
            break;
        }
        // What a build does besides making the shape: the stores of projections and surface
        // searches follow the body being worked on.
        projected_pcurves_for(body);
        surface_searches_for(body);
        s.built.splice(s.built.begin(), s.built, it);
        out = it->shape;
        map = it->map;
        if (verdicts) *verdicts = &it->verdicts;
        return true;
    }
    Built b;
    if (!build_shape(body, b.shape, &b.map, nullptr, faces_only)) return false;
    b.some = faces_only != nullptr;
    if (faces_only) b.faces = *faces_only;
    b.digest = std::move(d);
    out = b.shape;
    map = b.map;
    s.built.push_front(std::move(b));
    if (s.built.size() > KEPT) s.built.pop_back();
    if (verdicts) *verdicts = &s.built.front().verdicts;
    return true;
}

} // namespace kv
