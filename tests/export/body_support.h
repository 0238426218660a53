// Body records built by hand in the export form the CAD part reader writes: a solid record (700)
// referring to a body record (2530) whose topology lists hold the body, its shells, faces,
// loops, fins, edges and vertices (grouped kind by kind), with kernel geometry records. Plane
// polyhedra are given as vertices and faces of loops of vertex indices (counter-clockwise seen
// from the side the face's normal points to); their edges are made once per shell.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "brep.h"
#include "wfi.h"

namespace bodytest {

using Xyz = std::array<double, 3>;
// A face: its loops, the first one outer.
using PolyFace = std::vector<std::vector<int>>;

struct Polyhedron {
    std::vector<Xyz> vertices;
    std::vector<PolyFace> faces;
};

// The cube [x0, x0 + a]^3; inside_out turns every face (the shell of a void).
Polyhedron cube(double a, double x0 = 0, bool inside_out = false);
// The block [0, 3] x [0, 3] x [0, 1] with the square hole [1, 2] x [1, 2] through it; the top and
// bottom faces have two loops.
Polyhedron holed_block();

class BodyBuilder {
public:
    // Items of the lists; labels count up from 1000.
    int add(int kind, std::vector<int> children, WFI_VALUE entity);
    // One shell of the polyhedron; its label. Two-loop faces list the hole first when
    // hole_first (the outer loop still carries the outer-loop code).
    int add_shell(const Polyhedron &p, bool hole_first = false);
    // A shell of one face on the surface record, with the given loop labels.
    int add_face_shell(WFI_ENTITY *surface, std::vector<int> loops);
    // A loop of one fin on a closed edge of one vertex at the point (circle, ...).
    int add_closed_edge_loop(WFI_ENTITY *curve, const Xyz &at, int code = 5402);
    // The solid record (700) and its body record of the shells, named, in the part.
    WFI_ENTITY *finish(int body_kind, const std::vector<int> &shells, const char *name = "body",
                       int part = WFI_PART_EXPORT);

    // Kernel geometry records (in part 0, used by others).
    static WFI_ENTITY *point(const Xyz &p);
    static WFI_ENTITY *line(const Xyz &a, const Xyz &b);
    static WFI_ENTITY *plane(const Xyz &origin, const Xyz &normal, const Xyz &x_direction);
    static WFI_ENTITY *sphere(const Xyz &centre, double radius);
    static WFI_ENTITY *cylinder(const Xyz &origin, const Xyz &axis, double radius);
    static WFI_ENTITY *circle(const Xyz &centre, const Xyz &axis, const Xyz &ref, double radius);
    static WFI_ENTITY *offset_surface(WFI_ENTITY *basis, double distance);
    // Descriptor 54 of a face's surface record: 0 when the face is reversed on it.
    static void set_sense(WFI_ENTITY *record, int sense);

    // The body record of the last finish (its validation element is added by the caller).
    WFI_ENTITY *body() const { return body_; }
    // The label of the edge between two vertex labels of the last shell, 0 when none.
    int edge_between(int a, int b) const;
    // Labels of the last shell's faces, in polyhedron order.
    const std::vector<int> &faces() const { return faces_; }
    // The entity value of an item by label (to break a record in a test).
    WFI_VALUE &entity_of(int label);
    std::vector<int> &children_of(int label);

private:
    struct Item {
        int kind;
        int label;
        std::vector<int> children;
        WFI_VALUE entity;
    };
    std::vector<Item> items_;
    int next_ = 1000;
    std::map<std::pair<int, int>, int> edges_;
    std::vector<int> faces_;
    WFI_ENTITY *body_ = nullptr;
};

} // namespace bodytest
