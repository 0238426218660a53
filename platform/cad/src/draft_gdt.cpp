// GD&T objects of the work part: frames and members, orientation and leaders.
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "cadapi/draft_objects.h"
#include "model.h"

using namespace cad;

namespace {

// The points are held flat, three numbers each, in a vector the leader owns. The points pointer
// inside data is kept null, while n_points there still gives their number.
struct Leader {
    QF_GDT_leader_t data;
    std::vector<double> points;
};

struct Gdt {
    std::vector<tag_t> frames, others;
    tag_t matrix = 0;
    std::vector<Leader> leaders;
};

std::map<tag_t, Gdt> objects;

// The object must still exist with the right type before its entry in the map counts, so a
// leftover entry alone is not enough.
const Gdt *gdt_of(tag_t tag)
{
    if (!session().initialized || !find_object(tag, QF_gdt_type)) return nullptr;
    auto it = objects.find(tag);
    return it == objects.end() ? nullptr : &it->second;
}

// The copy is made with malloc and belongs to the caller. An empty list is a success with a count
// of 0 and a null array.
int give(const std::vector<tag_t> &v, int *n, tag_t **out)
{
    *n = static_cast<int>(v.size());
    *out = nullptr;
    if (v.empty()) return QF_OK;
    *out = static_cast<tag_t *>(std::malloc(v.size() * sizeof(tag_t)));
    if (!*out) return QF_ERR_NO_MEMORY;
    std::memcpy(*out, v.data(), v.size() * sizeof(tag_t));
    return QF_OK;
}

} // namespace

extern "C" {

int QF_GDT_create(int n_frames, const tag_t *frames, int n_others, const tag_t *others,
                  tag_t matrix, int n_leaders, const QF_GDT_leader_t *leaders, tag_t *gdt)
{
    CAD_NEED_SESSION();
    if (!gdt || n_frames < 0 || n_others < 0 || n_leaders < 0) return QF_ERR_BAD_ARGUMENT;
    *gdt = 0;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        if (matrix && !find_object(matrix, QF_matrix_type)) return QF_ERR_BAD_ARGUMENT;
        // Everything is gathered in a local value and the object is made last, so a bad leader
        // returns without leaving a half-filled object in the part.
        Gdt g;
        g.frames.assign(frames, frames + n_frames);
        g.others.assign(others, others + n_others);
        g.matrix = matrix;
        for (int i = 0; i < n_leaders; ++i) {
            const QF_GDT_leader_t &l = leaders[i];
            if (l.n_points < 0 || (l.n_points > 0 && !l.points)) return QF_ERR_BAD_ARGUMENT;
            Leader copy{l, {}};
            for (int k = 0; k < l.n_points; ++k)
                copy.points.insert(copy.points.end(), l.points[k], l.points[k] + 3);
            // The caller's array may be gone after this call, so its address is dropped once the
            // points have been copied.
            copy.data.points = nullptr;
            g.leaders.push_back(copy);
        }
        Object *o = new_object(p, QF_gdt_type, 0);
        objects[o->tag] = g;
        *gdt = o->tag;
        return QF_OK;
    });
}

int QF_GDT_ask_tags(tag_t gdt, int *n_frames, tag_t **frames, int *n_others, tag_t **others)
{
    if (!n_frames || !frames || !n_others || !others) return QF_ERR_BAD_ARGUMENT;
    *frames = *others = nullptr;
    *n_frames = *n_others = 0;
    const Gdt *g = gdt_of(gdt);
    if (!g) return QF_ERR_WRONG_TYPE;
    if (int rc = give(g->frames, n_frames, frames)) return rc;
    int rc = give(g->others, n_others, others);
    // When the second copy fails, the first array is released and its outputs reset, so the caller
    // has nothing to free after an error.
    if (rc != QF_OK) {
        std::free(*frames);
        *frames = nullptr;
        *n_frames = 0;
    }
    return rc;
}

int QF_GDT_ask_num_leaders(tag_t gdt, int *n)
{
    if (!n) return QF_ERR_BAD_ARGUMENT;
    const Gdt *g = gdt_of(gdt);
    *n = g ? static_cast<int>(g->leaders.size()) : 0;
    return g ? QF_OK : QF_ERR_WRONG_TYPE;
}

// Leaders are numbered from 0, unlike the lines, arcs and symbols of the embedded-symbol readers,
// which count from 1.
int QF_GDT_ask_leader(tag_t gdt, int i, QF_GDT_leader_t *leader)
{
    const Gdt *g = gdt_of(gdt);
    if (!leader) return QF_ERR_BAD_ARGUMENT;
    if (!g) return QF_ERR_WRONG_TYPE;
    if (i < 0 || i >= static_cast<int>(g->leaders.size())) return QF_ERR_BAD_ARGUMENT;
    const Leader &l = g->leaders[i];
    *leader = l.data;
    // The stored pointer is replaced by an array made for the caller, who has to free it; a leader
    // without points gives null and QF_OK.
    leader->points = nullptr;
    if (l.points.empty()) return QF_OK;
    // The flat numbers have the same layout as rows of three, so two points are six consecutive
    // doubles and one block copy is enough.
    leader->points = static_cast<double(*)[3]>(std::malloc(l.points.size() * sizeof(double)));
    if (!leader->points) return QF_ERR_NO_MEMORY;
    std::memcpy(leader->points, l.points.data(), l.points.size() * sizeof(double));
    return QF_OK;
}

// A GD&T object made without a matrix gives QF_OK with a matrix of 0, so 0 by itself is not a
// failure.
int QF_GDT_ask_matrix(tag_t gdt, tag_t *matrix)
{
    const Gdt *g = gdt_of(gdt);
    if (!matrix) return QF_ERR_BAD_ARGUMENT;
    *matrix = g ? g->matrix : 0;
    return g ? QF_OK : QF_ERR_WRONG_TYPE;
}

} // extern "C"
