// The construction library: the kernel's shapes that only the modelling library's primitive,
// sweep, feature and Boolean packages make (kv_construct.hpp). Nothing here reads the kernel's
// model: the kernel hands in shapes and takes the results.
#include "kv_construct.hpp"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepFeat_SplitShape.hxx>
#include <BRepFill.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>

namespace {

// Wraps the modelling library's builders as plain functions and publishes them in one constant
// table, through which the kernel calls them. The divide function splits a face by an edge, first
// with the feature splitter and then with the general Boolean one, and hands back the new shape
// with a way to ask what became of the old parts. The others each run one builder and return its
// shape, keeping no state between calls.
bool divide(const TopoDS_Shape &shape, const TopoDS_Face &F, const TopoDS_Edge &E,
            kv::Division *out)
{
    bool split = false;
    std::shared_ptr<BRepFeat_SplitShape> feat;
    try {
        feat = std::make_shared<BRepFeat_SplitShape>(shape);
        feat->Add(E, F);
        feat->Build();
        // More than one face must come from F; an edge that does not cut right across it can leave
        // the face whole even though the build succeeded.
        split = feat->IsDone() && !feat->Shape().IsNull() && feat->Modified(F).Extent() > 1;
    } catch (const Standard_Failure &) {
        split = false; // the general splitter below takes it
    }
    if (split) {
        out->shape = feat->Shape();
        BRepFeat_SplitShape *f = feat.get();
        out->modified = [f](const TopoDS_Shape &s) -> const TopTools_ListOfShape & {
            return f->Modified(s);
        };
        // The modified callback holds only a raw pointer to the algorithm, so maker must keep the
        // algorithm alive for as long as the callback is used.
        out->maker = feat;
        return true;
    }
    auto general = std::make_shared<BRepAlgoAPI_Splitter>();
    out->maker = general;
    TopTools_ListOfShape args, tools;
    args.Append(shape);
    tools.Append(E);
    general->SetArguments(args);
    general->SetTools(tools);
    general->Build();
    // On this failure out->shape and out->modified are untouched, but out->maker has already been
    // replaced.
    if (!general->IsDone() || general->HasErrors() || general->Modified(F).Extent() < 2)
        return false;
    TopoDS_Shape result = general->Shape();
    // The splitter gives its result in a compound: the body takes the solid or shell inside it.
    for (TopAbs_ShapeEnum kind : {TopAbs_SOLID, TopAbs_SHELL}) {
        // Solids are sought first because a solid contains shells, and the other order would strip
        // a solid down to its shell. With neither present the compound itself is kept.
        TopExp_Explorer x(result, kind);
        if (x.More()) {
            result = x.Current();
            break;
        }
    }
    out->shape = result;
    BRepAlgoAPI_Splitter *g = general.get();
    out->modified = [g](const TopoDS_Shape &s) -> const TopTools_ListOfShape & {
        return g->Modified(s);
    };
    return true;
}

TopoDS_Face ruled_face(const TopoDS_Edge &a, const TopoDS_Edge &b) { return BRepFill::Face(a, b); }

// The vector gives both the direction and the length of the sweep; on failure *out keeps its old
// value.
bool prism(const TopoDS_Shape &profile, const gp_Vec &v, TopoDS_Shape *out)
{
    BRepPrimAPI_MakePrism make(profile, v);
    if (!make.IsDone()) return false;
    *out = make.Shape();
    return true;
}

bool revolution(const TopoDS_Shape &profile, const gp_Ax1 &axis, double angle, TopoDS_Shape *out)
{
    // The angle is in radians, and the last argument makes the builder work on a copy of the
    // profile.
    BRepPrimAPI_MakeRevol make(profile, axis, angle, true);
    if (!make.IsDone()) return false;
    *out = make.Shape();
    return true;
}

TopoDS_Shape cylinder(const gp_Ax2 &frame, double radius, double height)
{
    BRepPrimAPI_MakeCylinder make(frame, radius, height);
    return make.Solid();
}

// The radius runs from base_radius at the frame's origin to top_radius at the given height along
// its main axis. Equal radii raise a Standard_DomainError instead of giving a cylinder.
TopoDS_Shape cone(const gp_Ax2 &frame, double base_radius, double top_radius, double height)
{
    BRepPrimAPI_MakeCone make(frame, base_radius, top_radius, height);
    return make.Solid();
}

TopoDS_Shape sphere(const gp_Pnt &centre, double radius)
{
    BRepPrimAPI_MakeSphere make(centre, radius);
    return make.Solid();
}

// One corner lies at the origin with the edges along the coordinate axes, so placing the box
// elsewhere is up to the caller.
TopoDS_Shape box(double x, double y, double z)
{
    BRepPrimAPI_MakeBox make(x, y, z);
    return make.Solid();
}

// Entries are matched to the fields of kv::Constructions by position, so both orders must change
// together.
const kv::Constructions TABLE = {divide,   ruled_face, prism,  revolution,
                                 cylinder, cone,       sphere, box};

} // namespace

// The table has static storage, so the caller must not free the pointer.
extern "C" const kv::Constructions *kv_constructions(void) { return &TABLE; }
