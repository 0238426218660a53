// STEP surface models imported by the built translator with automatic sewing on: the separate
// faces of a closed box or cylinder come out as one solid of the shape's volume, sheets that do
// not close stay, and the log reports the sewing.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <filesystem>
#include <sstream>

#include "json_reader.h"
#include "program_runner.h"
#include "zq_test_text.h"

using namespace e2e;

namespace {

// Writer of a hand-made STEP file: one product whose shape is a shell-based surface model of
// one-face open shells, each face with vertices and edges of its own.
class SurfaceModel {
public:
    using P = std::array<double, 3>;

    // A planar face bounded by the polygon (anticlockwise about the normal).
    void plane_face(const std::vector<P> &corners, const P &normal)
    {
        // Builds bottom-up: the vertices first, then one edge per side, since an edge names the
        // ids of both its end vertices. Nothing is looked up or reused between calls, so two faces
        // that meet along a side still get separate vertices and edges there, and joining them is
        // left to the sewing.
        std::vector<int> vertices, edges;
        for (const P &c : corners) vertices.push_back(vertex(c));
        for (size_t i = 0; i < corners.size(); i++) {
            // The modulo closes the polygon: with four corners the last side, i = 3, runs back to
            // corner 0.
            const size_t j = (i + 1) % corners.size();
            edges.push_back(
                oriented(line_edge(vertices[i], vertices[j], corners[i], corners[j]), true));
        }
        // The first side doubles as the plane's x direction. It lies in the plane and so is
        // perpendicular to the normal, but the first two corners must differ or the direction
        // would divide by zero.
        shell(face({loop(edges)}, plane(corners[0], normal, direction_of(corners[0], corners[1]))));
    }

    // A disc of radius r at height z, facing up or down.
    void disc(double r, double z, bool up)
    {
        // One vertex at angle zero is both start and end of the rim, so the loop consists of a
        // single closed edge.
        const int v = vertex({r, 0, z});
        const int e = circle_edge(v, r, z);
        // The circle always runs anticlockwise seen from +z. A face that looks up takes it forward
        // and one that looks down takes it reversed, which keeps the loop anticlockwise about the
        // face's own normal.
        shell(
            face({loop({oriented(e, up)})}, plane({0, 0, z}, {0, 0, up ? 1.0 : -1.0}, {1, 0, 0})));
    }

    // The side of a cylinder of radius r and height h about the z axis, with its seam.
    void cylinder_side(double r, double h)
    {
        const int v0 = vertex({r, 0, 0}), v1 = vertex({r, 0, h});
        const int bottom = circle_edge(v0, r, 0), top = circle_edge(v1, r, h);
        const int seam = line_edge(v0, v1, {r, 0, 0}, {r, 0, h});
        // The loop must join head to tail: round the bottom at v0, up the seam to v1, back round
        // the top, down the seam to v0. The seam appears twice with opposite senses because the
        // unrolled side is bounded by it on both edges.
        const int l = loop({oriented(bottom, true), oriented(seam, true), oriented(top, false),
                            oriented(seam, false)});
        // The x direction points at the seam, so the surface's angle zero falls on the same line
        // as the start points of both circles.
        const int axis = placement({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
        shell(
            face({l}, add("CYLINDRICAL_SURFACE('',#" + std::to_string(axis) + "," + num(r) + ")")));
    }

    std::string text() const
    {
        // The fixed entities use #1 to #14 and the collected ones start at 100, so the two ranges
        // cannot clash. The method changes no member, and calling it again gives the same text.
        std::ostringstream s;
        // The length unit #10 is the millimetre, so corner coordinates and the volumes and areas
        // the tests expect are in mm, mm2 and mm3.
        s << "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('sewing fixture'),'2;1');\n"
             "FILE_NAME('sheets.stp','2026-12-27T12:00:00',(''),(''),'hand-made','','');\n"
             "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n"
             "#1=APPLICATION_CONTEXT('configuration controlled 3d designs of mechanical parts and "
             "assemblies');\n"
             "#2=APPLICATION_PROTOCOL_DEFINITION('international standard','config_control_design',"
             "1994,#1);\n"
             "#3=MECHANICAL_CONTEXT('',#1,'mechanical');\n"
             "#4=PRODUCT('SHEETS','SHEETS','',(#3));\n"
             "#5=PRODUCT_RELATED_PRODUCT_CATEGORY('part','',(#4));\n"
             "#6=PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE('A','',#4,.MADE.);\n"
             "#7=DESIGN_CONTEXT('',#1,'design');\n"
             "#8=PRODUCT_DEFINITION('design','',#6,#7);\n"
             "#9=PRODUCT_DEFINITION_SHAPE('','',#8);\n"
             "#10=(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.));\n"
             "#11=(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.));\n"
             "#12=(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT());\n"
             "#13=UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-5),#10,"
             "'distance_accuracy_value','confusion accuracy');\n"
             "#14=(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((#13))"
             "GLOBAL_UNIT_ASSIGNED_CONTEXT((#10,#11,#12))REPRESENTATION_CONTEXT('SHEETS','3D'));\n";
        for (const std::string &line : lines_) s << line << "\n";
        // The closing entities take the next free numbers without advancing the counter: if the
        // last geometry line is #149, the model is #150, its representation #151 and the link to
        // the product's shape #152.
        const int model = next_, rep = next_ + 1;
        std::string shells;
        for (int id : shells_) shells += (shells.empty() ? "#" : ",#") + std::to_string(id);
        s << "#" << model << "=SHELL_BASED_SURFACE_MODEL('',(" << shells << "));\n";
        s << "#" << rep << "=MANIFOLD_SURFACE_SHAPE_REPRESENTATION('SHEETS',(#" << model
          << "),#14);\n";
        s << "#" << rep + 1 << "=SHAPE_DEFINITION_REPRESENTATION(#9,#" << rep << ");\n";
        s << "ENDSEC;\nEND-ISO-10303-21;\n";
        return s.str();
    }

private:
    // Seventeen significant digits reproduce a double exactly. STEP tells reals from integers by
    // the decimal point, so 10 is written as "10." while 0.5 stays as it is.
    static std::string num(double v)
    {
        char b[64];
        snprintf(b, sizeof b, "%.17g", v);
        std::string s = b;
        if (s.find_first_of(".eE") == std::string::npos) s += ".";
        return s;
    }
    static std::string triple(const P &p)
    {
        return "(" + num(p[0]) + "," + num(p[1]) + "," + num(p[2]) + ")";
    }
    // Unit vector from a to b; the points must not coincide.
    static P direction_of(const P &a, const P &b)
    {
        P d = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const double l = sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (double &x : d) x /= l;
        return d;
    }
    // Returns the number it has just used. Callers build the argument first, so nested calls have
    // already stored their lines and a reference always points to a lower number.
    int add(const std::string &entity)
    {
        lines_.push_back("#" + std::to_string(next_) + "=" + entity + ";");
        return next_++;
    }
    int point(const P &p) { return add("CARTESIAN_POINT(''," + triple(p) + ")"); }
    int dir(const P &d) { return add("DIRECTION(''," + triple(d) + ")"); }
    int vertex(const P &p) { return add("VERTEX_POINT('',#" + std::to_string(point(p)) + ")"); }
    int placement(const P &at, const P &z, const P &x)
    {
        const int a = point(at), b = dir(z), c = dir(x);
        return add("AXIS2_PLACEMENT_3D('',#" + std::to_string(a) + ",#" + std::to_string(b) + ",#" +
                   std::to_string(c) + ")");
    }
    int plane(const P &at, const P &normal, const P &x)
    {
        return add("PLANE('',#" + std::to_string(placement(at, normal, x)) + ")");
    }
    // The vertices va and vb must lie at a and b: the line is computed from the coordinates alone
    // and nothing compares the two. For (0,0,0) to (0,20,0) it writes the direction (0,1,0) and a
    // vector of length 20.
    int line_edge(int va, int vb, const P &a, const P &b)
    {
        const double len = sqrt(pow(b[0] - a[0], 2) + pow(b[1] - a[1], 2) + pow(b[2] - a[2], 2));
        const int p = point(a), d = dir(direction_of(a, b));
        const int v = add("VECTOR('',#" + std::to_string(d) + "," + num(len) + ")");
        const int l = add("LINE('',#" + std::to_string(p) + ",#" + std::to_string(v) + ")");
        return add("EDGE_CURVE('',#" + std::to_string(va) + ",#" + std::to_string(vb) + ",#" +
                   std::to_string(l) + ",.T.)");
    }
    // The vertex must lie at (r, 0, z), where the circle's x direction meets it, as it serves as
    // both ends of the edge.
    int circle_edge(int v, double r, double z)
    {
        const int c =
            add("CIRCLE('',#" + std::to_string(placement({0, 0, z}, {0, 0, 1}, {1, 0, 0})) + "," +
                num(r) + ")");
        return add("EDGE_CURVE('',#" + std::to_string(v) + ",#" + std::to_string(v) + ",#" +
                   std::to_string(c) + ",.T.)");
    }
    // The two asterisks stand for the end vertices, which STEP derives from the edge curve; a
    // false sense walks the edge from its end to its start.
    int oriented(int edge, bool sense)
    {
        return add("ORIENTED_EDGE('',*,*,#" + std::to_string(edge) + (sense ? ",.T.)" : ",.F.)"));
    }
    int loop(const std::vector<int> &edges)
    {
        std::string list;
        for (int e : edges) list += (list.empty() ? "#" : ",#") + std::to_string(e);
        return add("EDGE_LOOP('',(" + list + "))");
    }
    // Every loop is written as an outer bound, so this suits faces without holes. The final .T.
    // makes the face normal that of the surface.
    int face(const std::vector<int> &loops, int surface)
    {
        std::string bounds;
        for (int l : loops) {
            const int b = add("FACE_OUTER_BOUND('',#" + std::to_string(l) + ",.T.)");
            bounds += (bounds.empty() ? "#" : ",#") + std::to_string(b);
        }
        return add("ADVANCED_FACE('',(" + bounds + "),#" + std::to_string(surface) + ",.T.)");
    }
    // One shell per face is what makes each face arrive as a separate sheet.
    void shell(int face)
    {
        shells_.push_back(add("OPEN_SHELL('',(#" + std::to_string(face) + "))"));
    }

    std::vector<std::string> lines_;
    std::vector<int> shells_;
    // Next free entity number; it must start above the fixed entities that text() writes.
    int next_ = 100;
};

// The six faces of an a x b x c box at the offset (outward normals).
void box_faces(SurfaceModel &m, double a, double b, double c, SurfaceModel::P at = {0, 0, 0})
{
    // Each index is 0 or 1 and picks the near or far side along its axis: for 10 x 20 x 30 at the
    // origin, v(1, 0, 1) is (10, 0, 30).
    auto v = [&](int i, int j, int k) {
        return SurfaceModel::P{at[0] + i * a, at[1] + j * b, at[2] + k * c};
    };
    // Each list runs anticlockwise seen from outside the box, to agree with the normal beside it.
    // Swapping two corners would turn the loop against its face.
    m.plane_face({v(0, 0, 0), v(0, 1, 0), v(1, 1, 0), v(1, 0, 0)}, {0, 0, -1});
    m.plane_face({v(0, 0, 1), v(1, 0, 1), v(1, 1, 1), v(0, 1, 1)}, {0, 0, 1});
    m.plane_face({v(0, 0, 0), v(1, 0, 0), v(1, 0, 1), v(0, 0, 1)}, {0, -1, 0});
    m.plane_face({v(0, 1, 0), v(0, 1, 1), v(1, 1, 1), v(1, 1, 0)}, {0, 1, 0});
    m.plane_face({v(0, 0, 0), v(0, 0, 1), v(0, 1, 1), v(0, 1, 0)}, {-1, 0, 0});
    m.plane_face({v(1, 0, 0), v(1, 1, 0), v(1, 1, 1), v(1, 0, 1)}, {1, 0, 0});
}

// Output and exit status of a shell command (standard input from /dev/null).
struct Shell {
    int status = -1;
    std::string out;
};
// Error output is merged into the text, so a failed command explains itself in the test message,
// and the empty input keeps it from waiting on a terminal.
Shell shell(const std::string &command)
{
    Shell r;
    r.out = zqtest::command_output(command + " </dev/null 2>&1", &r.status);
    return r;
}

// Gives each test a scratch directory for models and parts and a private home for the translator,
// so that its definition file can be rewritten without touching the build tree. Each import
// replaces the log and outcome that the tests then inspect.
class SewImport : public testing::Test {
protected:
    void SetUp() override
    {
        work = make_temp_dir("sewimport");
        // The home path ends in a slash because file names are appended to it directly; the work
        // path does not.
        home = make_temp_dir("sewimporthome") + "/";
        for (const char *f : {"step203zq.bin", "nullqv20_mm.prt", "nullqv20_in.prt"}) {
            ASSERT_TRUE(exists(build_home() + f)) << f;
            std::filesystem::copy_file(build_home() + f, home + f);
        }
        sewing(true);
    }
    void TearDown() override
    {
        remove_tree(work);
        remove_tree(home);
    }
    void sewing(bool on)
    {
        // Replaces the whole definition file, so it has to be called before the import it is meant
        // to affect.
        write_file(home + "step203zq.def", std::string("CHOOSE_DIRECTION = STEP AP203 to ZQ part\n"
                                                       "AUTOMATIC_SURF_SEW = ") +
                                               (on ? "On" : "Off") + "\n");
    }
    // Imports the file into work/output.prt and gives the part as prtdump --json shows it.
    jsonr::Value import(const std::string &input, const std::string &output,
                        std::map<std::string, std::string> env = {})
    {
        env["STEP203ZQ_DIR"] = home;
        // A log left from an earlier import in the same test could satisfy the text checks of this
        // one.
        std::filesystem::remove(work + "/step203zq.log");
        last = run_program(work, {input, "O=" + work + "/" + output, "M=ONLINE"}, env, 120);
        EXPECT_EQ(last.status, 0) << last.all();
        // Joins the log file, if there is one, with the program's own output, so a check finds its
        // text in either place.
        log = (exists(work + "/step203zq.log") ? read_file(work + "/step203zq.log") : "") +
              last.all();
        Shell s = shell("'" + std::string(ZQ_BINARY_DIR) + "/bin/prtdump' '" + work + "/" + output +
                        "' --json");
        jsonr::Value v;
        std::string error;
        EXPECT_EQ(s.status, 0) << s.out;
        EXPECT_TRUE(jsonr::parse(s.out, &v, &error)) << error;
        return v;
    }
    jsonr::Value import_model(const SurfaceModel &m, std::map<std::string, std::string> env = {})
    {
        write_file(work + "/sheets.stp", m.text());
        return import(work + "/sheets.stp", "sheets.prt", env);
    }
    std::string work, home, log;
    Outcome last;
};

int count_of(const jsonr::Value &part, const std::string &type)
{
    int n = 0;
    for (const jsonr::Value &b : part["bodies"].items) n += b["type"].text == type;
    return n;
}

double total(const jsonr::Value &part, const char *key)
{
    double sum = 0;
    for (const jsonr::Value &b : part["bodies"].items) sum += b[key].number;
    return sum;
}

bool logged(const std::string &log, const std::string &text)
{
    return log.find(text) != std::string::npos;
}

} // namespace

// Runs each shape through the whole translator and checks the part and the log together. A single
// body in the part also proves that the source sheets were deleted, not just that a solid was
// added.
TEST_F(SewImport, SeparateFacesOfClosedShapesBecomeOneSolid)
{
    struct Case {
        const char *what;
        void (*faces)(SurfaceModel &);
        int sheets;
        double volume;
    } cases[] = {
        {"box", [](SurfaceModel &m) { box_faces(m, 10, 20, 30); }, 6, 6000.0},
        {"cylinder",
         [](SurfaceModel &m) {
             // Bottom disc facing down, top disc facing up and the side between them: three sheets
             // enclosing pi * 10 * 10 * 30 = 3000 pi.
             m.disc(10, 0, false);
             m.disc(10, 30, true);
             m.cylinder_side(10, 30);
         },
         3, 3000.0 * M_PI},
    };
    for (const Case &c : cases) {
        SurfaceModel m;
        c.faces(m);
        jsonr::Value part = import_model(m);
        ASSERT_EQ(part["bodies"].size(), 1u) << c.what << "\n" << last.all();
        const jsonr::Value &body = part["bodies"][0];
        EXPECT_EQ(body["type"].text, "solid") << c.what;
        EXPECT_NEAR(body["volume"].number, c.volume, c.volume * 1e-6) << c.what;
        EXPECT_TRUE(logged(log, "Sewing sheet bodies")) << c.what << "\n" << log;
        EXPECT_TRUE(logged(log, "Sewing: " + std::to_string(c.sheets) +
                                    " sheets in, 1 solids, 0 sheets kept; tolerance 0.0001 to "
                                    "0.0001, factor 100"))
            << c.what << "\n"
            << log;
        // The same six figures the engine test expects of a box: only the last, the accepted
        // cycles, is one.
        EXPECT_TRUE(logged(log, "main cycle: 0 0 0 0 0 1")) << c.what << "\n" << log;
        EXPECT_TRUE(logged(log, "re-add cycle: 0 0 0 0 0 0")) << c.what << "\n" << log;
    }
}

TEST_F(SewImport, SheetsStayWhenDeletionIsOffAndAFarSheetIsKept)
{
    SurfaceModel m;
    box_faces(m, 10, 20, 30);
    // With this setting the solid is still made, but its six sources remain beside it.
    jsonr::Value kept = import_model(m, {{"DELETE_DEBUG", "none"}});
    EXPECT_EQ(count_of(kept, "solid"), 1);
    EXPECT_EQ(count_of(kept, "sheet"), 6);

    SurfaceModel far;
    box_faces(far, 10, 20, 30);
    // A 10 x 10 square 490 mm away from the box, far beyond any sewing tolerance.
    far.plane_face({{500, 0, 0}, {510, 0, 0}, {510, 10, 0}, {500, 10, 0}}, {0, 0, 1});
    jsonr::Value part = import_model(far);
    EXPECT_EQ(count_of(part, "solid"), 1);
    EXPECT_EQ(count_of(part, "sheet"), 1);
    // The box has 2 * (200 + 600 + 300) = 2200 of surface and the far square 100, so the solid and
    // the kept sheet together must give 2300.
    EXPECT_NEAR(total(part, "area") - 2200.0, 100.0, 1e-6);
    EXPECT_TRUE(logged(log, "Sewing: 7 sheets in, 1 solids, 1 sheets kept")) << log;
}

TEST_F(SewImport, CorpusSurfaceModelsKeepTheirArea)
{
    const std::string trj1 = std::string(ZQ_CORPUS_DIR) + "/trj1_t4m-pe.stp";
    const std::string trj9 = std::string(ZQ_CORPUS_DIR) + "/trj9_c2-pe-203.stp";
    if (!exists(trj1) || !exists(trj9)) GTEST_SKIP() << "no corpus";
    // The import without sewing supplies the reference sheet count and area. Sewing must be
    // switched on again before the second import, or the comparison would be of two identical
    // runs.
    sewing(false);
    jsonr::Value plain = import(trj1, "plain.prt");
    const int sheets = count_of(plain, "sheet");
    ASSERT_GT(sheets, 1);
    sewing(true);
    jsonr::Value sewn = import(trj1, "sewn.prt");
    EXPECT_EQ(count_of(sewn, "solid"), 0);
    // These sheets do not close into a solid, but joining them must neither lose nor duplicate a
    // face, which the total area would show.
    EXPECT_NEAR(total(sewn, "area"), total(plain, "area"), total(plain, "area") * 1e-6);
    EXPECT_TRUE(logged(log, "Sewing: " + std::to_string(sheets) + " sheets in, 0 solids")) << log;

    import(trj9, "c2.prt");
    // With no sheets to sew the summary is still logged, and its tolerances and factor are zero
    // instead of the 0.0001 and 100 of a run that sews.
    EXPECT_TRUE(logged(log, "Sewing: 0 sheets in, 0 solids, 0 sheets kept; tolerance 0 to 0, "
                            "factor 0"))
        << log;
}
