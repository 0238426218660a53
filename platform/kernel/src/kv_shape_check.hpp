// The shape checker's findings in a body, for the body check.
#pragma once

#include "kv_face_integral.hpp"
#include "kv_model.hpp"

#include <set>
#include <unordered_map>
#include <vector>

namespace kv {

// A finding: the check selector it belongs to, its fault code, the entity it is on and one
// entity of its detail (or 0).
struct ShapeFinding {
    int selector;
    int32_t code;
    int32_t entity;
    int32_t detail;
};

// What the body check found in one face, kept while neither the face nor anything its shape is
// made of changes: the staged repair checks a body many times over.
struct FaceKept {
    bool shape_done = false; // the shape checker's findings
    std::vector<ShapeFinding> found;
    int loops_bad = -1;           // whether the loops run wrong or enclose nothing; -1 not judged
    bool on_surface_done = false; // vertices and edges off the face's surface
    std::vector<int32_t> vertices_off, edges_off;
};

// What a record is of: the face's shape built alone or with the rest of the body, or the
// model's entities only.
enum FaceKind { FACE_ALONE, FACE_IN_BODY, FACE_MODEL };

// The record of one kind of body's face; emptied first when the face or what it is made of
// changed since it was written.
FaceKept &kept_face(int32_t body, int32_t face, FaceKind kind, const Adjacency &adj);

// A check begins: the faces' digests made from here on are of the model as this check reads it.
void new_check_pass();

// The shape of a body, or of the faces of faces_only alone, as build_shape makes it; the last
// few made for the body last asked about are kept and given again while what they are built
// from is unchanged. The caller may read the shapes but must leave them as they are (what it
// adds, such as triangulations, it removes again).
// verdicts, when given, gets what the checks found in the kept shape as a whole, kept with it.
struct FacePairFault {
    int32_t code, a, b;     // the faces of the pair (a the body and b 0 when the test failed)
    std::vector<double> at; // where they meet
};
struct ShapeVerdicts {
    int inside_out = -1; // the solid's volume comes out negative; -1 not judged
    bool face_pairs_done = false;
    std::vector<FacePairFault> face_pairs;
    bool shells_done = false; // what the shape checker found in a solid's shells
    std::vector<ShapeFinding> shells;
    bool tags_done = false; // the edges' and vertices' tags by their shapes
    std::unordered_map<const TopoDS_TShape *, int32_t> tags;
    FaceVolumes volumes; // the faces' volume integrals made by the loops test, until the sense test
};
bool kept_shape(int32_t body, const std::set<int32_t> *faces_only, TopoDS_Shape &out, ShapeMap &map,
                ShapeVerdicts **verdicts = nullptr);
// The kept shape of the whole body when the body is still as it was built from; false when none
// is kept (nothing is built).
bool kept_whole_shape(int32_t body, TopoDS_Shape &out, ShapeMap &map);

// What the shape checker finds in the faces of map (of body's faces), and with whole in the
// shells of a solid body too (kept in the verdicts of the whole body's kept shape). A face's
// findings are kept while it is unchanged.
void shape_checker_findings(int32_t body, const std::vector<int32_t> &faces, const ShapeMap &map,
                            bool whole, ShapeVerdicts &verdicts, std::vector<ShapeFinding> &out);

} // namespace kv
