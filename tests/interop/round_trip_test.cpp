// Each corpus file imported by the built step203zq, its top part exported again, and the export
// read by Open CASCADE's own STEP reader with its colours and layers. The export must hold the
// solids the reference reader finds in the original file, placed where the original places them
// (faces, volume to 1e-6 relative, vertex mean and centroid to 1e-6 of the assembly's extent),
// with the original's colours as the CAD palette holds them and the same grouping into layers.
// The export is also held against the part files it was made from, and imported again by the
// translator: the part files of the re-import must hold what the first import's part files hold.
#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <StepBasic_Product.hxx>
#include <StepBasic_ProductDefinition.hxx>
#include <StepBasic_ProductDefinitionFormation.hxx>
#include <StepRepr_NextAssemblyUsageOccurrence.hxx>
#include <XSControl_WorkSession.hxx>
#include <TColStd_HSequenceOfExtendedString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_LayerTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "interop_support.h"
#include "json_reader.h"
#include "pd_attribute_keys.h"
#include "program_runner.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {

using interop::Placement;
using interop::Point;

constexpr double EPS = 1e-9; // adaptive integration tolerance
constexpr double REL = 1e-6; // relative agreement of volumes

// One placed solid: its size and place, its colour and its faces' own colours (as keys of the
// CAD palette, "" for none) and the layers it is on.
struct Placed {
    int faces = 0;
    double volume = 0;
    Point centroid{}, vertices{};
    std::string colour;
    std::map<std::string, int> face_colours; // palette key -> faces of that colour of their own
    std::set<std::string> layers;
    std::string where;
};

// The key of the CAD palette entry nearest an RGB: the palette holds six levels per channel, so
// a colour survives a round trip as its nearest level.
std::string palette_key(double r, double g, double b)
{
    auto level = [](double v) { return int(lround(std::clamp(v, 0.0, 1.0) * 5.0)); };
    return std::to_string(level(r)) + std::to_string(level(g)) + std::to_string(level(b));
}

// Size and place of a solid, lengths times scale, moved by at.
void measure(const TopoDS_Shape &solid, double scale, const Placement &at, Placed *p)
{
    GProp_GProps g;
    BRepGProp::VolumeProperties(solid, g, EPS);
    gp_Pnt c = g.CentreOfMass();
    p->volume = g.Mass() * scale * scale * scale;
    p->centroid = at.apply({c.X() * scale, c.Y() * scale, c.Z() * scale});
    TopTools_IndexedMapOfShape vertices, faces;
    TopExp::MapShapes(solid, TopAbs_VERTEX, vertices);
    TopExp::MapShapes(solid, TopAbs_FACE, faces);
    p->faces = faces.Extent();
    Point mean{0, 0, 0};
    for (int i = 1; i <= vertices.Extent(); i++) {
        gp_Pnt v = BRep_Tool::Pnt(TopoDS::Vertex(vertices(i)));
        mean[0] += v.X() * scale / vertices.Extent();
        mean[1] += v.Y() * scale / vertices.Extent();
        mean[2] += v.Z() * scale / vertices.Extent();
    }
    p->vertices = at.apply(mean);
}

// Size and place of a face of a sheet: its area in place of a volume, its surface centroid.
void measure_face(const TopoDS_Shape &face, double scale, const Placement &at, Placed *p)
{
    GProp_GProps g;
    BRepGProp::SurfaceProperties(face, g, EPS);
    gp_Pnt c = g.CentreOfMass();
    p->faces = 1;
    p->volume = fabs(g.Mass()) * scale * scale;
    p->centroid = at.apply({c.X() * scale, c.Y() * scale, c.Z() * scale});
    p->vertices = p->centroid;
}

// ---- the reference reader's side -----------------------------------------------------------

struct XcafTools {
    Handle(XCAFDoc_ShapeTool) shapes;
    Handle(XCAFDoc_ColorTool) colours;
    Handle(XCAFDoc_LayerTool) layers;
    bool faces_of_solids; // solids are taken face by face, as sheets would be
};

// The key of a colour as the file gives it: the reference reader takes a colour_rgb's values as
// sRGB and keeps them linear.
std::string file_key(const Quantity_Color &c)
{
    double r = 0, g = 0, b = 0;
    c.Values(r, g, b, Quantity_TOC_sRGB);
    return palette_key(r, g, b);
}

std::string colour_of(const XcafTools &x, const TopoDS_Shape &s, const TDF_Label &label)
{
    Quantity_Color c;
    for (XCAFDoc_ColorType t : {XCAFDoc_ColorSurf, XCAFDoc_ColorGen})
        if (x.colours->GetColor(s, t, c)) return file_key(c);
    if (!label.IsNull())
        for (XCAFDoc_ColorType t : {XCAFDoc_ColorSurf, XCAFDoc_ColorGen})
            if (x.colours->GetColor(label, t, c)) return file_key(c);
    return "";
}

void add_layers(const XcafTools &x, const TopoDS_Shape &s, std::set<std::string> *out)
{
    Handle(TColStd_HSequenceOfExtendedString) names = new TColStd_HSequenceOfExtendedString;
    if (!x.layers->GetLayers(s, names)) return;
    for (int i = 1; i <= names->Length(); i++) {
        TCollection_AsciiString a(names->Value(i));
        out->insert(a.ToCString());
    }
}

// The solids of the label, placed by at, with their colours and layers.
void xcaf_walk(const XcafTools &x, const TDF_Label &label, const TopLoc_Location &at, int depth,
               std::vector<Placed> *out)
{
    if (depth > 16) return;
    if (XCAFDoc_ShapeTool::IsAssembly(label)) {
        TDF_LabelSequence comps;
        XCAFDoc_ShapeTool::GetComponents(label, comps, false);
        for (int i = 1; i <= comps.Length(); i++) {
            TDF_Label ref;
            if (!XCAFDoc_ShapeTool::GetReferredShape(comps.Value(i), ref)) continue;
            xcaf_walk(x, ref, at * XCAFDoc_ShapeTool::GetLocation(comps.Value(i)), depth + 1, out);
        }
        return;
    }
    TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
    for (TopExp_Explorer e(shape, TopAbs_SOLID); e.More() && !x.faces_of_solids; e.Next()) {
        Placed p;
        measure(e.Current().Moved(at), 1.0, Placement{}, &p);
        p.colour = colour_of(x, e.Current(), label);
        add_layers(x, e.Current(), &p.layers);
        add_layers(x, shape, &p.layers);
        for (TopExp_Explorer f(e.Current(), TopAbs_FACE); f.More(); f.Next()) {
            std::string own = colour_of(x, f.Current(), TDF_Label());
            if (!own.empty() && own != p.colour) ++p.face_colours[own];
        }
        p.where = "solid " + std::to_string(out->size() + 1);
        out->push_back(p);
    }
    // Faces of sheets, one by one (a sheet may be sewn into other sheets on either side), with
    // the layers of the face, of its shell and of the whole shape.
    TopTools_IndexedDataMapOfShapeListOfShape shells;
    TopExp::MapShapesAndAncestors(shape, TopAbs_FACE, TopAbs_SHELL, shells);
    for (TopExp_Explorer f(shape, TopAbs_FACE, x.faces_of_solids ? TopAbs_SHAPE : TopAbs_SOLID);
         f.More(); f.Next()) {
        Placed p;
        measure_face(f.Current().Moved(at), 1.0, Placement{}, &p);
        // A face's own colour, else its shell's (a surface model's style), else the shape's.
        p.colour = colour_of(x, f.Current(), TDF_Label());
        add_layers(x, f.Current(), &p.layers);
        add_layers(x, shape, &p.layers);
        if (shells.Contains(f.Current()))
            for (const TopoDS_Shape &shell : shells.FindFromKey(f.Current())) {
                add_layers(x, shell, &p.layers);
                if (p.colour.empty()) p.colour = colour_of(x, shell, TDF_Label());
            }
        if (p.colour.empty()) p.colour = colour_of(x, shape, label);
        p.where = "sheet face " + std::to_string(out->size() + 1);
        out->push_back(p);
    }
}

struct Reading {
    std::vector<Placed> solids;
    int usages = 0;                   // next_assembly_usage_occurrence instances
    std::set<std::string> products;   // their ids
    std::set<std::string> components; // ids of the products some usage places
};

// The assembly usages and products of the file read.
void structure_of(STEPCAFControl_Reader &reader, Reading *out)
{
    Handle(Interface_InterfaceModel) model = reader.Reader().WS()->Model();
    for (int i = 1; i <= model->NbEntities(); i++) {
        Handle(Standard_Transient) e = model->Value(i);
        if (Handle(StepRepr_NextAssemblyUsageOccurrence) u =
                Handle(StepRepr_NextAssemblyUsageOccurrence)::DownCast(e)) {
            ++out->usages;
            Handle(StepBasic_ProductDefinition) child = u->RelatedProductDefinition();
            if (!child.IsNull() && !child->Formation().IsNull() &&
                !child->Formation()->OfProduct().IsNull())
                out->components.insert(child->Formation()->OfProduct()->Id()->ToCString());
        } else if (Handle(StepBasic_Product) p = Handle(StepBasic_Product)::DownCast(e)) {
            out->products.insert(p->Id()->ToCString());
        }
    }
}

// Every solid of the file as the reference reader places it, in millimetres, with colours and
// layers, and the file's assembly usages; *why says what failed.
Reading read_reference(const std::string &path, std::string *why, bool faces_of_solids = false)
{
    Reading out;
    // A document of its own, without the application (whose presentation drivers stay
    // allocated for the whole process).
    Handle(TDocStd_Document) doc = new TDocStd_Document("XmlXCAF");
    XCAFDoc_DocumentTool::Set(doc->Main(), false);
    interop::reference_reads_finely();
    STEPCAFControl_Reader reader;
    reader.SetColorMode(true);
    reader.SetLayerMode(true);
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
        *why = "the reference reader cannot read " + path;
    } else if (!reader.Transfer(doc)) {
        *why = "the reference reader transfers nothing of " + path;
    } else {
        XcafTools x{XCAFDoc_DocumentTool::ShapeTool(doc->Main()),
                    XCAFDoc_DocumentTool::ColorTool(doc->Main()),
                    XCAFDoc_DocumentTool::LayerTool(doc->Main()), faces_of_solids};
        TDF_LabelSequence roots;
        x.shapes->GetFreeShapes(roots);
        for (int i = 1; i <= roots.Length(); i++)
            xcaf_walk(x, roots.Value(i), TopLoc_Location(), 0, &out.solids);
        structure_of(reader, &out);
    }
    return out;
}

// ---- the translator's side: part files -----------------------------------------------------

std::string leaf(const std::string &path) { return fs::path(path).filename().string(); }

std::string cad_colour_key(int colour)
{
    double c[3] = {0, 0, 0};
    if (QF_DISP_ask_color(colour, 0, c) != 0) return "";
    return palette_key(c[0], c[1], c[2]);
}

// The solid's own look: colour, face colours and layer of the CAD body.
void cad_look(tag_t body, Placed *p)
{
    QF_OBJ_disp_props_t d;
    QF_OBJ_ask_display_properties(body, &d);
    p->colour = cad_colour_key(d.color);
    p->layers.insert(std::to_string(d.layer));
    QF_list_p_t faces = nullptr;
    if (QF_MODL_ask_body_faces(body, &faces) != 0 || !faces) return;
    int n = 0;
    QF_MODL_ask_list_count(faces, &n);
    for (int i = 0; i < n; ++i) {
        tag_t face = 0;
        if (QF_MODL_ask_list_item(faces, i, &face) != 0 || face == 0) continue;
        QF_OBJ_disp_props_t fd;
        QF_OBJ_ask_display_properties(face, &fd);
        std::string own = cad_colour_key(fd.color);
        if (!own.empty() && own != p->colour) ++p->face_colours[own];
    }
    QF_MODL_delete_list(&faces);
}

struct Walk {
    std::vector<Placed> solids; // placed, in millimetres; the faces of sheets one by one
    std::string problems;
    bool faces_of_solids = false; // solids are taken face by face, as sheets are
};

// The faces of a sheet body, each with its own colour or else the body's, on the body's layer.
void sheet_faces(tag_t body, const TopoDS_Shape &shape, const Placement &at, const Placed &look,
                 const std::string &part, Walk *w)
{
    std::vector<std::string> own;
    QF_list_p_t faces = nullptr;
    if (QF_MODL_ask_body_faces(body, &faces) == 0 && faces) {
        int n = 0;
        QF_MODL_ask_list_count(faces, &n);
        for (int i = 0; i < n; ++i) {
            tag_t face = 0;
            QF_OBJ_disp_props_t fd{};
            if (QF_MODL_ask_list_item(faces, i, &face) == 0 && face)
                QF_OBJ_ask_display_properties(face, &fd);
            own.push_back(cad_colour_key(fd.color));
        }
        QF_MODL_delete_list(&faces);
    }
    size_t k = 0;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next(), ++k) {
        Placed p;
        measure_face(f.Current(), 1000.0, at, &p);
        p.colour = k < own.size() && !own[k].empty() ? own[k] : look.colour;
        p.layers = look.layers;
        p.where = part + " sheet face " + std::to_string(w->solids.size() + 1);
        w->solids.push_back(p);
    }
}

// The solids of part and of its components, placed by at, in millimetres (the kernel's lengths
// are metres, an instance's translation is in its parent part's units).
void part_walk(tag_t part, const Placement &at, Walk *w)
{
    interop::walk_parts(part, at, 0, true, &w->problems, [&](const interop::Visit &v) {
        if (v.type != QF_solid_type || v.subtype != QF_solid_body_subtype) return;
        int btype = 0;
        QF_MODL_ask_body_type(v.object, &btype);
        TopoDS_Shape shape = interop::body_shape(v.object);
        if (shape.IsNull()) {
            w->problems += v.leaf + ": a body that cannot be read\n";
            return;
        }
        Placed p;
        cad_look(v.object, &p);
        if (btype == QF_MODL_SOLID_BODY && !w->faces_of_solids) {
            measure(shape, 1000.0, v.at, &p);
            p.where = v.leaf + " solid " + std::to_string(w->solids.size() + 1);
            w->solids.push_back(p);
            return;
        }
        sheet_faces(v.object, shape, v.at, p, v.leaf, w);
    });
}

// The placed solids reached from the top part file.
Walk part_solids(const std::string &top, bool faces_of_solids = false)
{
    Walk w;
    w.faces_of_solids = faces_of_solids;
    tag_t part = 0;
    QF_PART_load_status_t st;
    if (QF_PART_open(top.c_str(), &part, &st) != 0) {
        w.problems = "the top part " + top + " cannot be opened\n";
        return w;
    }
    if (st.failed) w.problems += "components of the top part did not load\n";
    QF_PART_free_load_status(&st);
    part_walk(part, Placement{}, &w);
    QF_PART_close_all();
    return w;
}

// ---- comparison ------------------------------------------------------------------------------

double distance(const Point &a, const Point &b)
{
    return std::max({fabs(a[0] - b[0]), fabs(a[1] - b[1]), fabs(a[2] - b[2])});
}

std::string text(const Point &p)
{
    std::ostringstream t;
    t << "(" << p[0] << ", " << p[1] << ", " << p[2] << ")";
    return t.str();
}

// 1e-6 of the assembly's extent, at least of a millimetre.
double tolerance_of(const std::vector<Placed> &solids)
{
    double extent = 1.0;
    for (const Placed &s : solids)
        for (double v : s.vertices) extent = std::max(extent, fabs(v));
    return 1e-6 * extent;
}

// What one side calls a layer may be named otherwise on the other: layers agree when one name
// of each side is paired with one of the other, the same for every solid.
struct LayerPairing {
    std::map<std::string, std::string> forward, back;
    std::string conflicts;
    void pair(const std::set<std::string> &a, const std::set<std::string> &b,
              const std::string &where)
    {
        if (a.empty()) return; // the original puts it on no layer: any layer of ours will do
        if (a.size() != 1 || b.size() != 1) {
            if (a.size() != b.size())
                conflicts += "  " + where + ": " + std::to_string(a.size()) + " layers against " +
                             std::to_string(b.size()) + "\n";
            return;
        }
        const std::string &x = *a.begin(), &y = *b.begin();
        auto f = forward.emplace(x, y).first;
        auto r = back.emplace(y, x).first;
        if (f->second != y || r->second != x)
            conflicts += "  " + where + ": layer " + x + " is " + y + " here but " + f->second +
                         " elsewhere\n";
    }
};

struct Agreement {
    int unmatched = 0;  // reference solids without a solid of the same size in the same place
    int misbuilt = 0;   // placed in the same place, but of another volume or face count
    int colours = 0;    // paired solids whose colour or face colours differ
    std::string report; // what differs
    LayerPairing layers;
};

// Pairs every solid of ref with the solid of ours whose vertices lie where its own do, then
// compares their faces, volumes, centroids, colours and layers.
Agreement compare(const std::vector<Placed> &ref, std::vector<Placed> ours, bool with_look)
{
    Agreement a;
    const double tol = tolerance_of(ref);
    std::ostringstream d;
    for (const Placed &r : ref) {
        size_t best = ours.size();
        double dist = 1e300;
        for (size_t j = 0; j < ours.size(); j++) {
            // Of the solids in one place (a bolt and its nut), the one of the same volume first.
            double e = distance(ours[j].vertices, r.vertices) +
                       (fabs(ours[j].volume - r.volume) > REL * fabs(r.volume) ? tol : 0.0);
            if (e < dist) dist = e, best = j;
        }
        if (best == ours.size() || dist > 2 * tol) {
            ++a.unmatched;
            d << "  " << r.where << " (" << r.faces << " faces, volume " << r.volume
              << ", centroid " << text(r.centroid) << ") has no solid in its place\n";
            continue;
        }
        const Placed &o = ours[best];
        if (o.faces != r.faces || fabs(o.volume - r.volume) > REL * fabs(r.volume) ||
            distance(o.centroid, r.centroid) > tol) {
            ++a.misbuilt;
            d << "  " << r.where << " against " << o.where << ": faces " << o.faces << " against "
              << r.faces << ", volume " << o.volume << " against " << r.volume << ", centroid "
              << text(o.centroid) << " against " << text(r.centroid) << "\n";
        }
        // A reference solid of no colour of its own may come out in any colour: the import
        // gives uncoloured solids the part's default colour, which an export writes.
        const bool coloured = !r.colour.empty() || !r.face_colours.empty();
        if (with_look && coloured) {
            if (o.colour != r.colour || o.face_colours != r.face_colours) {
                ++a.colours;
                d << "  " << r.where << " against " << o.where << ": colour " << o.colour
                  << " against " << r.colour << ", " << o.face_colours.size()
                  << " face colours against " << r.face_colours.size() << "\n";
            }
        }
        if (with_look) a.layers.pair(r.layers, o.layers, r.where);
        ours.erase(ours.begin() + long(best));
    }
    for (const Placed &o : ours) {
        ++a.unmatched;
        d << "  " << o.where << " (volume " << o.volume << ", centroid " << text(o.centroid)
          << ") has no reference solid\n";
    }
    a.report = d.str();
    return a;
}

// ---- the part files as prtdump --json shows them --------------------------------------------

jsonr::Value dump(const std::string &path)
{
    std::string out = zqtest::command_output("'" + std::string(ZQ_BINARY_DIR) + "/bin/prtdump' '" +
                                             path + "' --json 2>&1");
    jsonr::Value v;
    std::string error;
    EXPECT_TRUE(jsonr::parse(out, &v, &error)) << path << ": " << error << "\n" << out;
    return v;
}

// The titles of the part attributes that an export writes as product data (PRDCT_ID,
// CREATOR_ID, ...): the translator's own key table. Other attributes (validation properties,
// people the export has no key for) are the part's own.
bool key_titled(const std::string &title)
{
    static const std::set<std::string> keys = [] {
        std::set<std::string> k;
        attribute_key *table = nullptr;
        int count = 0;
        build_attribute_key_table(&table, &count);
        for (int i = 0; i < count; ++i)
            if (table[i].key) k.insert(table[i].key);
        free(table);
        return k;
    }();
    return keys.count(title) != 0;
}

// The key-titled attributes of the part-attribute object, title -> value.
std::map<std::string, std::string> part_keys(const jsonr::Value &part)
{
    std::map<std::string, std::string> keys;
    for (const jsonr::Value &o : part["objects"].items)
        if (int(o["type"].number) == QF_part_attribute_type)
            for (const jsonr::Value &a : o["attributes"].items)
                if (key_titled(a["title"].text)) keys.emplace(a["title"].text, a["value"].text);
    return keys;
}

// How many of a part's points, curves, bodies and faces have each look: type, colour, layer,
// blank status, and for points and curves font and width (a surface style is written with its
// fill colour alone, so a body's edge width and font do not go out).
std::map<std::string, int> looks(const jsonr::Value &part)
{
    static const std::set<int> shown = {QF_point_type, QF_line_type,   QF_circle_type,
                                        QF_conic_type, QF_spline_type, QF_solid_type};
    std::map<std::string, int> n;
    for (const jsonr::Value &o : part["objects"].items) {
        const int type = int(o["type"].number);
        if (!shown.count(type)) continue;
        std::ostringstream k;
        k << "type " << type << "/" << o["subtype"].number << " colour " << o["colour"].number
          << " layer " << o["layer"].number << (o["blank"].number ? " blanked" : "");
        if (type != QF_solid_type)
            k << " font " << o["font"].number << " width " << o["width"].number;
        ++n[k.str()];
    }
    return n;
}

// The layers whose status is not the default one ("layer: status").
std::string layer_statuses(const jsonr::Value &part)
{
    std::ostringstream t;
    const jsonr::Value &s = part["layer_status"];
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].number != s[s.size() - 1].number) t << i + 1 << ": " << s[i].number << " ";
    return t.str();
}

// What differs in the looks and layer statuses of two dumps of one part.
std::string look_differences(const std::string &name, const jsonr::Value &a, const jsonr::Value &b)
{
    std::ostringstream d;
    std::map<std::string, int> la = looks(a), lb = looks(b);
    for (const auto &[look, n] : la)
        if (lb[look] != n)
            d << name << ": " << n << " of " << look << ", " << lb[look] << " again\n";
    for (const auto &[look, n] : lb)
        if (!la.count(look)) d << name << ": none of " << look << ", " << n << " again\n";
    if (layer_statuses(a) != layer_statuses(b))
        d << name << ": layer statuses " << layer_statuses(a) << "come back as "
          << layer_statuses(b) << "\n";
    return d.str();
}

// Differences of the part files of a re-import from those of the first import, file by file:
// the same part files, each with the same key-titled part attributes (the re-import may add
// keys whose defaults the export wrote; the keys of changed, with their reason, may differ), as
// many objects of each look, the same layer statuses, and the same component instances (part,
// matrix, origin to 1e-9).
std::string part_file_differences(const std::string &first, const std::string &again,
                                  const std::string &changed)
{
    std::ostringstream d;
    for (const auto &entry : fs::directory_iterator(first)) {
        if (entry.path().extension() != ".prt") continue;
        const std::string name = entry.path().filename().string();
        if (!exists(again + "/" + name)) {
            d << name << ": not made by the re-import\n";
            continue;
        }
        jsonr::Value a = dump(entry.path().string()), b = dump(again + "/" + name);
        std::map<std::string, std::string> ka = part_keys(a), kb = part_keys(b);
        for (const auto &[title, value] : ka)
            if ((!kb.count(title) || kb[title] != value) && changed != title)
                d << name << ": " << title << " '" << value << "' comes back as "
                  << (kb.count(title) ? "'" + kb[title] + "'" : "nothing") << "\n";
        d << look_differences(name, a, b);
        const jsonr::Value &ca = a["components"], &cb = b["components"];
        if (ca.size() != cb.size()) {
            d << name << ": " << ca.size() << " components, " << cb.size() << " again\n";
            continue;
        }
        for (size_t i = 0; i < ca.size(); ++i) {
            const jsonr::Value &x = ca[i], &y = cb[i];
            // Instance names may change: a usage's description becomes the name with the
            // characters a file name cannot hold replaced, where the part's name stood before.
            bool same = leaf(x["part_file"].text) == leaf(y["part_file"].text);
            for (size_t k = 0; k < 9; ++k)
                same = same && fabs(x["matrix"][k].number - y["matrix"][k].number) <= 1e-9;
            for (size_t k = 0; k < 3; ++k)
                same = same && fabs(x["origin"][k].number - y["origin"][k].number) <= 1e-9;
            if (!same)
                d << name << ": component " << i + 1 << " (" << x["instance_name"].text
                  << ") comes back as an instance of " << leaf(y["part_file"].text) << " at ("
                  << y["origin"][0].number << ", " << y["origin"][1].number << ", "
                  << y["origin"][2].number << ")\n";
        }
    }
    return d.str();
}

// ---- the runs --------------------------------------------------------------------------------

struct Case {
    const char *file;
    int timeout_s;
    // Solids (or sheet faces, unmatched on either side) of the export that may differ from the
    // original, and of those from the part files they were exported from.
    int differ_from_original, differ_from_parts;
    const char *reason;
    const char *key_changed = ""; // a part attribute the export writes otherwise
    // The import names part files after product ids and cleans the ids for that where they
    // stand: leading blanks go and each byte that cannot be in a file name becomes '_'.
    bool ids_cleaned = false;
};

// A product id as the import leaves it for part-file names.
std::string cleaned_id(const std::string &id)
{
    std::string out = id.substr(std::min(id.find_first_not_of(' '), id.size()));
    for (char &ch : out)
        if (!isalnum((unsigned char)ch) && !strchr(" $%+,-.[]_~", ch)) ch = '_';
    return out;
}

void PrintTo(const Case &c, std::ostream *os) { *os << c.file; }

// A work folder with import, export and re-import folders, and a translator home.
class Translation {
protected:
    void make_folders()
    {
        work = make_temp_dir("roundtrip");
        home = interop::make_home("roundtriphome");
        for (const char *d : {"/import", "/export", "/reimport"}) fs::create_directory(work + d);
    }
    void remove_folders()
    {
        remove_tree(work);
        remove_tree(home);
    }
    // Runs the translator in dir, from input to output, in the direction given, with the
    // colour-and-layer extension on and the definition lines given.
    Outcome translate(const std::string &dir, const std::string &input, const std::string &output,
                      bool to_step, int timeout_s, const std::string &options = "")
    {
        write_file(home + "step203zq.def",
                   std::string("CHOOSE_DIRECTION = ") +
                       (to_step ? "ZQ part to STEP AP203" : "STEP AP203 to ZQ part") +
                       "\nAP203_COLLAY_EXT = On\n" + options);
        return run_program(dir, {input, "O=" + output, "M=ONLINE"}, {{"STEP203ZQ_DIR", home}},
                           timeout_s);
    }
    std::string work, home;
};

class RoundTrip : public testing::TestWithParam<Case>, public Translation {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QF_initialize(), 0); }
    static void TearDownTestSuite() { QF_terminate(); }
    void SetUp() override { make_folders(); }
    void TearDown() override { remove_folders(); }
};

// The file's own check: every instance read and valid against the schema.
void expect_checked(const std::string &path)
{
    std::string out = zqtest::command_output("'" + std::string(ZQ_BINARY_DIR) +
                                             "/bin/p21copy' --check '" + path + "' 2>&1");
    EXPECT_NE(out.find(" 0 read errors, 0 schema problems"), std::string::npos) << out;
}

TEST_P(RoundTrip, TheExportHoldsTheOriginalsSolidsPlacementsColoursAndLayers)
{
    const Case &c = GetParam();
    const std::string input = std::string(ZQ_CORPUS_DIR) + "/" + c.file;
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    std::string why;
    Reading original = read_reference(input, &why);
    ASSERT_TRUE(why.empty()) << why;
    ASSERT_FALSE(original.solids.empty()) << "the reference reader made no solid and no sheet";

    const std::string top = work + "/import/top.prt", exported = work + "/export/top.stp";
    Outcome in = translate(work + "/import", input, top, false, c.timeout_s);
    ASSERT_EQ(in.status, 0) << in.all();
    Outcome out = translate(work + "/import", top, exported, true, c.timeout_s);
    ASSERT_EQ(out.status, 0) << out.all();
    ASSERT_TRUE(exists(exported)) << out.all();
    expect_checked(exported);

    Reading back = read_reference(exported, &why);
    ASSERT_TRUE(why.empty()) << why;
    EXPECT_EQ(back.usages, original.usages) << "assembly usages of the export";
    EXPECT_EQ(back.components, original.components) << "products placed in assemblies";
    // The top product keeps the original's id (from the part attributes), not its file's name.
    auto ids = original.products;
    if (c.ids_cleaned) {
        ids.clear();
        for (const std::string &id : original.products) ids.insert(cleaned_id(id));
    }
    EXPECT_EQ(back.products, ids);
    Walk imported = part_solids(top);
    EXPECT_EQ(imported.problems, "");

    // The export against the part files it was made from: nothing lost, moved or restyled.
    Agreement own = compare(imported.solids, back.solids, true);
    EXPECT_LE(own.unmatched + own.misbuilt, c.differ_from_parts)
        << "the export against its part files:\n"
        << own.report << c.reason;
    EXPECT_EQ(own.colours, 0) << own.report;
    EXPECT_EQ(own.layers.conflicts, "");

    // The export against the original: what the import already builds otherwise may differ.
    Agreement ref = compare(original.solids, back.solids, true);
    EXPECT_LE(ref.unmatched + ref.misbuilt, c.differ_from_original)
        << "the export against the original:\n"
        << ref.report << c.reason;
    EXPECT_EQ(ref.colours, 0) << ref.report;
    EXPECT_EQ(ref.layers.conflicts, "");
    printf("%s: %zu solids in the original, %zu in the export, %d unmatched, %d misbuilt, %d "
           "differ in colour\n%s",
           c.file, original.solids.size(), back.solids.size(), ref.unmatched, ref.misbuilt,
           ref.colours, ref.report.c_str());
    if (ref.unmatched + ref.misbuilt < c.differ_from_original ||
        own.unmatched + own.misbuilt < c.differ_from_parts)
        printf("%s: better than listed as known: lower the list\n", c.file);

    // The translator's own import of the export: the same solids, colours and layers as the part
    // files of the first import, solid for solid.
    const std::string again = work + "/reimport/top.prt";
    Outcome re = translate(work + "/reimport", exported, again, false, c.timeout_s);
    ASSERT_EQ(re.status, 0) << re.all();
    Walk reimported = part_solids(again);
    EXPECT_EQ(reimported.problems, "");
    Agreement round = compare(imported.solids, reimported.solids, true);
    EXPECT_EQ(round.unmatched + round.misbuilt, 0) << "the re-import against the import:\n"
                                                   << round.report;
    EXPECT_EQ(round.colours, 0) << round.report;
    EXPECT_EQ(round.layers.conflicts, "");
    for (const auto &[a, b] : round.layers.forward) EXPECT_EQ(b, a) << "layer of the re-import";
    EXPECT_EQ(part_file_differences(work + "/import", work + "/reimport", c.key_changed), "")
        << c.reason;
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, RoundTrip,
    testing::Values(
        Case{"trj2_io1-in-203.stp", 300, 0, 0, ""}, Case{"trj3_s1-ec-203.stp", 300, 0, 0, ""},
        Case{"trj6_as1-pe-203.stp", 300, 0, 0, ""}, Case{"trj6_k1-pe-203.stp", 300, 0, 0, ""},
        Case{"trj9_c2-pe-203.stp", 300, 0, 0, ""}, Case{"trj1_t4m-pe.stp", 300, 0, 0, ""},
        Case{"trj12_is1-oc-214.stp", 300, 0, 0,
             "the AP214 category 'part' is not one of AP203: the export writes its replacement",
             "PRPC2_NAME"},
        Case{"NIST_MBE_PMI_11.stp", 300, 0, 0, ""}, Case{"NIST_MBE_PMI_6.stp", 900, 0, 0, ""},
        Case{"bug33398.step", 1800, 0, 0, "", "", true}),
    [](const testing::TestParamInfo<Case> &i) {
        std::string n = i.param.file;
        n = n.substr(0, n.find('.'));
        for (char &ch : n)
            if (!isalnum((unsigned char)ch)) ch = '_';
        return n;
    });

// How often needle stands in text.
int occurrences(const std::string &text, const std::string &needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// The document ids of a file's part-file documents, in file order.
std::vector<std::string> document_ids(const std::string &text)
{
    std::vector<std::string> ids;
    const std::string head = "=DOCUMENT('";
    for (size_t at = text.find(head); at != std::string::npos; at = text.find(head, at + 1)) {
        size_t from = at + head.size();
        ids.push_back(text.substr(from, text.find('\'', from) - from));
    }
    return ids;
}

using PreStep = RoundTrip;

// An assembly imported in the pre-STEP-file mode writes its product structure back without
// shapes, each definition documented by the part file holding its geometry; the export of the
// top part with that file keeps its products and usages and places the part files' solids
// where the original has them.
TEST_F(PreStep, AnAssemblyGoesOutThroughItsProductStructure)
{
    const std::string input = std::string(ZQ_CORPUS_DIR) + "/trj6_as1-pe-203.stp";
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    std::string why;
    Reading original = read_reference(input, &why);
    ASSERT_TRUE(why.empty()) << why;

    const std::string pre = work + "/pre.stp", top = work + "/import/top.prt";
    const std::string option = "PRE_STEP_FILE = " + pre + "\n";
    Outcome in = translate(work + "/import", input, top, false, 300, option);
    ASSERT_EQ(in.status, 0) << in.all();
    ASSERT_TRUE(exists(pre)) << in.all();
    expect_checked(pre);
    const std::string structure = read_file(pre);
    for (const char *gone : {"SHAPE_REPRESENTATION", "AXIS2_PLACEMENT_3D", "MANIFOLD_SOLID_BREP"})
        EXPECT_EQ(occurrences(structure, gone), 0) << gone;
    EXPECT_EQ(occurrences(structure, "=PRODUCT_DEFINITION("), 0);
    const int definitions =
        occurrences(structure, "=PRODUCT_DEFINITION_WITH_ASSOCIATED_DOCUMENTS(");
    EXPECT_EQ(definitions, int(original.products.size()));
    EXPECT_EQ(occurrences(structure, "=NEXT_ASSEMBLY_USAGE_OCCURRENCE("), original.usages);
    std::vector<std::string> ids = document_ids(structure);
    EXPECT_EQ(int(ids.size()), definitions);
    for (const std::string &id : ids)
        EXPECT_TRUE(exists(work + "/import/" + id)) << "document " << id << " names no part file";

    const std::string exported = work + "/export/top.stp";
    Outcome out = translate(work + "/import", top, exported, true, 300, option);
    ASSERT_EQ(out.status, 0) << out.all();
    EXPECT_EQ(read_file(pre), structure) << "the pre-STEP file is read, not rewritten";
    EXPECT_EQ(out.all().find("no exported part"), std::string::npos) << out.all();
    expect_checked(exported);
    const std::string text = read_file(exported);
    EXPECT_EQ(occurrences(text, "'created by geometry processor'"), definitions);
    EXPECT_EQ(occurrences(text, "=CONTEXT_DEPENDENT_SHAPE_REPRESENTATION("), original.usages);

    Reading back = read_reference(exported, &why);
    ASSERT_TRUE(why.empty()) << why;
    EXPECT_EQ(back.usages, original.usages);
    EXPECT_EQ(back.products, original.products);
    Agreement ref = compare(original.solids, back.solids, false);
    EXPECT_EQ(ref.unmatched + ref.misbuilt, 0) << "the export against the original:\n"
                                               << ref.report;
}

// Solids written as surfaces: each face of every solid of the original becomes a face of a
// bounded surface or of a surface model, in its place and of its area, which the independent
// reader reads and the translator imports again as sheets.
struct FormCase {
    const char *file;
    const char *form;   // the SOL_OUTPUT_TYPE option
    const char *entity; // what each solid's faces are written as
};

void PrintTo(const FormCase &c, std::ostream *os) { *os << c.file << " " << c.form; }

class SurfaceForms : public testing::TestWithParam<FormCase>, public Translation {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(QF_initialize(), 0); }
    static void TearDownTestSuite() { QF_terminate(); }
    void SetUp() override { make_folders(); }
    void TearDown() override { remove_folders(); }
};

TEST_P(SurfaceForms, SolidsComeOutAsSheetsOfTheirFaces)
{
    const FormCase &c = GetParam();
    const std::string input = std::string(ZQ_CORPUS_DIR) + "/" + c.file;
    if (!exists(input)) GTEST_SKIP() << "no corpus file " << input;
    std::string why;
    Reading original = read_reference(input, &why, true);
    ASSERT_TRUE(why.empty()) << why;
    ASSERT_FALSE(original.solids.empty());

    const std::string top = work + "/import/top.prt", exported = work + "/export/top.stp";
    Outcome in = translate(work + "/import", input, top, false, 300);
    ASSERT_EQ(in.status, 0) << in.all();
    Outcome out = translate(work + "/import", top, exported, true, 300,
                            std::string("SOL_OUTPUT_TYPE = ") + c.form + "\n");
    ASSERT_EQ(out.status, 0) << out.all();
    expect_checked(exported);
    const std::string text = read_file(exported);
    EXPECT_EQ(text.find("MANIFOLD_SOLID_BREP"), std::string::npos);
    EXPECT_NE(text.find(c.entity), std::string::npos);

    Reading back = read_reference(exported, &why);
    ASSERT_TRUE(why.empty()) << why;
    Agreement ref = compare(original.solids, back.solids, false);
    EXPECT_EQ(ref.unmatched + ref.misbuilt, 0) << "the export against the original's faces:\n"
                                               << ref.report;

    const std::string again = work + "/reimport/top.prt";
    Outcome re = translate(work + "/reimport", exported, again, false, 300);
    ASSERT_EQ(re.status, 0) << re.all();
    // A closed shell may come back as a solid: its faces count.
    Walk reimported = part_solids(again, true);
    EXPECT_EQ(reimported.problems, "");
    Agreement round = compare(original.solids, reimported.solids, false);
    EXPECT_EQ(round.unmatched + round.misbuilt, 0)
        << "the re-import against the original's faces:\n"
        << round.report;
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, SurfaceForms,
    testing::Values(
        FormCase{"trj2_io1-in-203.stp", "as Geom. Bounded Surfaces", "CURVE_BOUNDED_SURFACE"},
        FormCase{"trj2_io1-in-203.stp", "as Top. Bounded Surfaces", "SHELL_BASED_SURFACE_MODEL"},
        FormCase{"trj6_as1-pe-203.stp", "as Geom. Bounded Surfaces", "CURVE_BOUNDED_SURFACE"},
        FormCase{"trj6_as1-pe-203.stp", "as Top. Bounded Surfaces", "SHELL_BASED_SURFACE_MODEL"}),
    [](const testing::TestParamInfo<FormCase> &i) {
        std::string n = std::string(i.param.file).substr(0, std::string(i.param.file).find('.')) +
                        "_" + i.param.form;
        for (char &ch : n)
            if (!isalnum((unsigned char)ch)) ch = '_';
        return n;
    });

} // namespace
