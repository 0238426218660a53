// Speed and memory of the STEP toolkit layer's Part 21 reader and writer.
//
// A generated AP203 file of more than 100 MB is read and written: an assembly of parts, each a
// solid whose faces lie on B-spline surfaces (every fourth one rational, a complex instance),
// bounded by B-spline edges, in the layout real exporters use (blanks around parameters, one
// instance a line, reals with 15 digits). The largest file of the test corpus is read and
// written too. Reading and writing report MB/s of file text; the memory benchmark reads the
// generated file in a fresh process and reports its peak resident memory over the file size.
//
//   build/bin/stepkit_bench                         all of it (the file is made on first use)
//   build/bin/stepkit_bench --benchmark_filter=Corpus
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "stepkit/stepkit.h"

namespace {

// Generates a large STEP file as text, then times the toolkit reading it, saving it, walking it by
// type and looking up references backwards. Gen numbers the records and appends them to one
// string, and the builder functions hand back ids, so a record is written after the ones it refers
// to. big_file keeps the result on disk, and the benchmarks on generated data get their path from
// it. read_file and write_file serve both the generated and the corpus file. For peak memory the
// program starts itself again, and main answers that call before the benchmark library sees the
// arguments.
constexpr size_t kTargetBytes = 110u << 20; // generated file: a little over 100 MB

// ---------------------------------------------------------------------------------------------
// The generated file.

class Gen {
public:
    std::string text;
    uint32_t next = 1;

    // Writes one instance as "#id = record ;" and returns its id for later records to refer to.
    // Calls nested in the argument finish first, so their records get lower ids and stand earlier
    // in the text.
    uint32_t put(const std::string &record)
    {
        uint32_t id = next++;
        text += '#';
        text += std::to_string(id);
        text += " = ";
        text += record;
        text += " ;\n";
        return id;
    }
    static std::string ref(uint32_t id) { return "#" + std::to_string(id); }
    // %G drops a trailing decimal point, but a Part 21 real must have one. So 3 prints as "3" and
    // becomes "3.", while 1E-20 gets its point before the exponent and becomes "1.E-20".
    static std::string real(double v)
    {
        char b[40];
        std::snprintf(b, sizeof b, "%.15G", v);
        std::string s = b;
        if (s.find('.') == std::string::npos) {
            size_t e = s.find('E');
            s.insert(e == std::string::npos ? s.size() : e, ".");
        }
        return s;
    }
    // Ids 7 and 8 give "( #7, #8 )".
    static std::string refs(const std::vector<uint32_t> &ids)
    {
        std::string s = "( ";
        for (size_t k = 0; k < ids.size(); ++k) s += (k ? ", " : "") + ref(ids[k]);
        return s + " )";
    }
    double rnd()
    { // deterministic coordinates
        // The product is meant to wrap: unsigned arithmetic is modulo 2^64, which makes this a
        // linear congruential generator with the same sequence on every platform.
        seed_ = seed_ * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits fit a double exactly, so the fraction lies in [0, 1) and the result in
        // [-100, 100). A fraction of 0.5 gives 0.
        return double(seed_ >> 11) / double(1ull << 53) * 200.0 - 100.0;
    }
    uint32_t point(double x, double y, double z)
    {
        return put("CARTESIAN_POINT ( 'NONE',  ( " + real(x) + ", " + real(y) + ", " + real(z) +
                   " ) )");
    }

private:
    // A fixed start value, so each new Gen repeats the same sequence of numbers.
    uint64_t seed_ = 42;
};

// One part's context with its unit complexes.
uint32_t context(Gen &g)
{
    // Every call writes its own set of units, so parts share none. The uncertainty and the final
    // context refer to these ids and must follow them.
    uint32_t mm = g.put("( LENGTH_UNIT ( ) NAMED_UNIT ( * ) SI_UNIT ( .MILLI., .METRE. ) )");
    uint32_t rad = g.put("( NAMED_UNIT ( * ) PLANE_ANGLE_UNIT ( ) SI_UNIT ( $, .RADIAN. ) )");
    uint32_t sr = g.put("( NAMED_UNIT ( * ) SI_UNIT ( $, .STERADIAN. ) SOLID_ANGLE_UNIT ( ) )");
    uint32_t unc =
        g.put("UNCERTAINTY_MEASURE_WITH_UNIT (LENGTH_MEASURE( 1.000000000000000082E-05 ), " +
              Gen::ref(mm) + ", 'distance_accuracy_value', 'NONE')");
    return g.put(
        "( GEOMETRIC_REPRESENTATION_CONTEXT ( 3 ) GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT ( ( " +
        Gen::ref(unc) + " ) ) GLOBAL_UNIT_ASSIGNED_CONTEXT ( ( " + Gen::ref(mm) + ", " +
        Gen::ref(rad) + ", " + Gen::ref(sr) +
        " ) ) REPRESENTATION_CONTEXT ( 'NONE', 'WORKASPACE' ) )");
}

// The axis is always +z and the reference direction +x, so placements differ only in their origin.
uint32_t placement(Gen &g, double x, double y, double z)
{
    uint32_t o = g.point(x, y, z);
    uint32_t a = g.put("DIRECTION ( 'NONE',  ( 0.000000000000000000, 0.000000000000000000, "
                       "1.000000000000000000 ) )");
    uint32_t r = g.put("DIRECTION ( 'NONE',  ( 1.000000000000000000, 0.000000000000000000, "
                       "0.000000000000000000 ) )");
    return g.put("AXIS2_PLACEMENT_3D ( 'NONE', " + Gen::ref(o) + ", " + Gen::ref(a) + ", " +
                 Gen::ref(r) + " )");
}

// A B-spline edge between two vertices, 6 control points, degree 3.
uint32_t bspline_edge(Gen &g, uint32_t v1, uint32_t v2)
{
    std::vector<uint32_t> pts;
    for (int k = 0; k < 6; ++k) pts.push_back(g.point(g.rnd(), g.rnd(), g.rnd()));
    // The multiplicities must add up to control points + degree + 1: 4 + 2 + 4 = 10 = 6 + 3 + 1.
    // Changing the number of points above means changing them too.
    uint32_t c = g.put("B_SPLINE_CURVE_WITH_KNOTS ( 'NONE', 3, " + Gen::refs(pts) +
                       ", .UNSPECIFIED., .F., .F., ( 4, 2, 4 ), ( 0.000000000000000000, " +
                       Gen::real(g.rnd()) + ", 1.000000000000000000 ), .UNSPECIFIED. )");
    return g.put("EDGE_CURVE ( 'NONE', " + Gen::ref(v1) + ", " + Gen::ref(v2) + ", " + Gen::ref(c) +
                 ", .T. )");
}

// A face on an 8 x 8 B-spline surface bounded by four B-spline edges.
uint32_t face(Gen &g, bool rational)
{
    std::string rows = "( ";
    for (int i = 0; i < 8; ++i) {
        std::vector<uint32_t> row;
        for (int j = 0; j < 8; ++j) row.push_back(g.point(g.rnd(), g.rnd(), g.rnd()));
        rows += (i ? ", " : "") + Gen::refs(row);
    }
    rows += " )";
    // Both directions use the same knots: 4 + 1 + 1 + 1 + 1 + 4 = 12 = 8 points + degree 3 + 1.
    // The text is shared by the plain and the rational form below.
    std::string knots =
        "( 4, 1, 1, 1, 1, 4 ), ( 4, 1, 1, 1, 1, 4 ), ( 0.000000000000000000, 0.2000000000000000, "
        "0.4000000000000000, 0.6000000000000000, 0.8000000000000000, 1.000000000000000000 ), "
        "( 0.000000000000000000, 0.2000000000000000, 0.4000000000000000, 0.6000000000000000, "
        "0.8000000000000000, 1.000000000000000000 ), .UNSPECIFIED.";
    uint32_t s;
    if (!rational) {
        s = g.put("B_SPLINE_SURFACE_WITH_KNOTS ( 'NONE', 3, 3, " + rows +
                  ", .UNSPECIFIED., .F., .F., .F., " + knots + " )");
    } else {
        std::string w = "( ";
        for (int i = 0; i < 8; ++i) {
            w += i ? ", ( " : "( ";
            // Shifts the random number to [0, 200) and scales it, so weights stay positive,
            // between 1 and 1.5. A random 0 gives 1.25.
            for (int j = 0; j < 8; ++j)
                w += (j ? ", " : "") + Gen::real(1.0 + (g.rnd() + 100.0) / 400.0);
            w += " )";
        }
        w += " )";
        // A complex instance spreads the attributes over its partial types, which Part 21 wants in
        // alphabetical order. The degrees and points go to B_SPLINE_SURFACE, the knots to
        // B_SPLINE_SURFACE_WITH_KNOTS and the weights to RATIONAL_B_SPLINE_SURFACE.
        s = g.put("( BOUNDED_SURFACE ( ) B_SPLINE_SURFACE ( 3, 3, " + rows +
                  ", .UNSPECIFIED., .F., .F., .F. ) B_SPLINE_SURFACE_WITH_KNOTS ( " + knots +
                  " ) GEOMETRIC_REPRESENTATION_ITEM ( ) RATIONAL_B_SPLINE_SURFACE ( " + w +
                  " ) REPRESENTATION_ITEM ( '' ) SURFACE ( ) )");
    }
    uint32_t v[4];
    for (auto &x : v)
        x = g.put("VERTEX_POINT ( 'NONE', " + Gen::ref(g.point(g.rnd(), g.rnd(), g.rnd())) + " )");
    std::vector<uint32_t> oes;
    for (int k = 0; k < 4; ++k) {
        // The remainder makes the fourth edge run from v[3] back to v[0]. Each edge starts where
        // the one before it ended, so all four are used forwards (.T.). Neighbouring faces share
        // no vertices or edges.
        uint32_t e = bspline_edge(g, v[k], v[(k + 1) % 4]);
        oes.push_back(g.put("ORIENTED_EDGE ( 'NONE', *, *, " + Gen::ref(e) + ", .T. )"));
    }
    uint32_t loop = g.put("EDGE_LOOP ( 'NONE', " + Gen::refs(oes) + " )");
    uint32_t bound = g.put("FACE_OUTER_BOUND ( 'NONE', " + Gen::ref(loop) + ", .T. )");
    return g.put("ADVANCED_FACE ( 'NONE', ( " + Gen::ref(bound) + " ), " + Gen::ref(s) + ", .T. )");
}

// The ids that the assembly needs from a part once its records are written: pd for the usage
// record, rep and origin for the transformation.
struct Part {
    uint32_t pd, rep, origin;
};

// A product with its definition and shape; rep is the shape representation.
Part product(Gen &g, uint32_t mech, uint32_t design, const std::string &name, uint32_t rep,
             uint32_t origin)
{
    uint32_t p =
        g.put("PRODUCT ( '" + name + "', '" + name + "', '', ( " + Gen::ref(mech) + " ) )");
    uint32_t f = g.put("PRODUCT_DEFINITION_FORMATION_WITH_SPECIFIED_SOURCE ( 'ANY', '', " +
                       Gen::ref(p) + ", .NOT_KNOWN. )");
    uint32_t pd = g.put("PRODUCT_DEFINITION ( 'UNKNOWN', '', " + Gen::ref(f) + ", " +
                        Gen::ref(design) + " )");
    uint32_t pds = g.put("PRODUCT_DEFINITION_SHAPE ( 'NONE', 'NONE',  " + Gen::ref(pd) + " )");
    // Ties the product side to the geometry side. Nothing refers to this record, so its id is
    // dropped.
    g.put("SHAPE_DEFINITION_REPRESENTATION ( " + Gen::ref(pds) + ", " + Gen::ref(rep) + " )");
    return {pd, rep, origin};
}

// The whole file: header, then parts of 400 faces until the target size, then the assembly.
std::string generate_text()
{
    Gen g;
    // The loop below tests the size only between parts, so the text runs past the target. The
    // extra 8 MB is room for that overshoot and the assembly, to spare a reallocation of the whole
    // string.
    g.text.reserve(kTargetBytes + (8u << 20));
    g.text +=
        "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION (( 'STEP AP203' ), '1' );\n"
        "FILE_NAME ('bench.stp', '2026-01-01T00:00:00', ( '' ), ( '' ), 'bench', 'bench', '' );\n"
        "FILE_SCHEMA (( 'CONFIG_CONTROL_DESIGN' ));\nENDSEC;\n\nDATA;\n";
    uint32_t ac = g.put("APPLICATION_CONTEXT ( 'configuration controlled 3d designs of mechanical "
                        "parts and assemblies' )");
    g.put("APPLICATION_PROTOCOL_DEFINITION ( 'international standard', 'config_control_design', "
          "1994, " +
          Gen::ref(ac) + " )");
    uint32_t mech = g.put("MECHANICAL_CONTEXT ( 'NONE', " + Gen::ref(ac) + ", 'mechanical' )");
    uint32_t design = g.put("DESIGN_CONTEXT ( 'detailed design', " + Gen::ref(ac) + ", 'design' )");
    std::vector<Part> parts;
    int n = 0;
    while (g.text.size() < kTargetBytes) {
        uint32_t ctx = context(g);
        uint32_t origin = placement(g, 0, 0, 0);
        std::vector<uint32_t> faces;
        // Faces 3, 7, ... 399 are rational, 100 of the 400.
        for (int k = 0; k < 400; ++k) faces.push_back(face(g, k % 4 == 3));
        uint32_t shell = g.put("CLOSED_SHELL ( 'NONE', " + Gen::refs(faces) + " )");
        uint32_t solid = g.put("MANIFOLD_SOLID_BREP ( 'Solid" + std::to_string(n) + "', " +
                               Gen::ref(shell) + " )");
        uint32_t rep =
            g.put("ADVANCED_BREP_SHAPE_REPRESENTATION ( 'part" + std::to_string(n) + "', ( " +
                  Gen::ref(solid) + ", " + Gen::ref(origin) + " ), " + Gen::ref(ctx) + " )");
        parts.push_back(product(g, mech, design, "part" + std::to_string(n), rep, origin));
        ++n;
    }
    // The assembly: one placement of every part.
    uint32_t actx = context(g);
    uint32_t aorigin = placement(g, 0, 0, 0);
    std::vector<uint32_t> items{aorigin};
    std::vector<uint32_t> places;
    for (size_t k = 0; k < parts.size(); ++k) {
        // Parts stand in a row along x, 100 units apart: part 3 lies at x = 300. places[k] must
        // keep belonging to parts[k], since the loop below pairs them by index.
        places.push_back(placement(g, 100.0 * double(k), 0, 0));
        items.push_back(places.back());
    }
    uint32_t arep = g.put("SHAPE_REPRESENTATION ( 'assembly', " + Gen::refs(items) + ", " +
                          Gen::ref(actx) + " )");
    Part top = product(g, mech, design, "assembly", arep, aorigin);
    // Needs top.pd and arep, so it can only run after the assembly product exists. For each part
    // it writes a usage under the assembly, a transformation from the part's origin to its place,
    // and a relationship between the two representations. The last record joins that relationship
    // to the shape of the usage.
    for (size_t k = 0; k < parts.size(); ++k) {
        // Occurrence ids count from 1 but part names from 0, so occurrence '1' is 'part0'.
        uint32_t nauo = g.put("NEXT_ASSEMBLY_USAGE_OCCURRENCE ( '" + std::to_string(k + 1) +
                              "', 'part" + std::to_string(k) + "', '', " + Gen::ref(top.pd) + ", " +
                              Gen::ref(parts[k].pd) + ", $ )");
        uint32_t idt = g.put("ITEM_DEFINED_TRANSFORMATION ( 'NONE', 'NONE', " +
                             Gen::ref(parts[k].origin) + ", " + Gen::ref(places[k]) + " )");
        uint32_t rr =
            g.put("( REPRESENTATION_RELATIONSHIP ( 'NONE', 'NONE', " + Gen::ref(parts[k].rep) +
                  ", " + Gen::ref(arep) + " ) REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION ( " +
                  Gen::ref(idt) + " ) SHAPE_REPRESENTATION_RELATIONSHIP ( ) )");
        uint32_t pds =
            g.put("PRODUCT_DEFINITION_SHAPE ( 'NONE', 'NONE',  " + Gen::ref(nauo) + " )");
        g.put("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION ( " + Gen::ref(rr) + ", " + Gen::ref(pds) +
              " )");
    }
    g.text += "ENDSEC;\nEND-ISO-10303-21;\n";
    return g.text;
}

// A file that is missing or can't be examined counts as empty. big_file then generates it, and
// largest_corpus_file passes over it.
size_t file_size(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (size_t)st.st_size : 0;
}

// The generated file, written once into the build folder and kept for later runs.
const std::string &big_file()
{
    // The initialiser runs once per process, on the first call; later calls only return the path.
    static std::string path = [] {
        std::string p = std::string(STEPKIT_BENCH_DIR) + "/stepkit_bench_generated.stp";
        // Only the size is tested, so a file from an earlier run is reused even after the
        // generator has changed. Delete it to see such a change. A complete file always passes,
        // because generate_text doesn't stop below the target.
        if (file_size(p) < kTargetBytes) {
            std::string t = generate_text();
            // Writing under another name and renaming at the end keeps an interrupted write from
            // leaving a partial file under the final name.
            std::string tmp = p + ".tmp";
            FILE *f = std::fopen(tmp.c_str(), "wb");
            if (!f || std::fwrite(t.data(), 1, t.size(), f) != t.size() || std::fclose(f) != 0) {
                std::fprintf(stderr, "stepkit_bench: cannot write %s\n", tmp.c_str());
                std::exit(1);
            }
            std::rename(tmp.c_str(), p.c_str());
        }
        return p;
    }();
    return path;
}

// The largest .stp file of the corpus, or "" when there is none.
std::string largest_corpus_file()
{
    std::string best;
    size_t best_size = 0;
    if (DIR *d = opendir(ZQ_CORPUS_DIR)) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            // Asks for at least one character before the extension, which also keeps size() - 4
            // from wrapping on short names. Only all-lower or all-upper case extensions match.
            if (n.size() < 5 ||
                (n.substr(n.size() - 4) != ".stp" && n.substr(n.size() - 4) != ".STP"))
                continue;
            std::string p = std::string(ZQ_CORPUS_DIR) + "/" + n;
            // The strict comparison leaves out empty files, and of equal sizes the first one
            // listed wins.
            if (file_size(p) > best_size) {
                best_size = file_size(p);
                best = p;
            }
        }
        closedir(d);
    }
    return best;
}

void quiet_messages()
{
    // Discards every message. The "messages" counter of the read benchmarks comes from the
    // ReadReport instead.
    stepkit::set_message_handler([](const stepkit::Message &, void *) {}, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Benchmarks.

void read_file(benchmark::State &state, const std::string &path)
{
    if (path.empty()) {
        state.SkipWithError("no file");
        return;
    }
    quiet_messages();
    size_t bytes = file_size(path);
    size_t instances = 0, errors = 0;
    for (auto _ : state) {
        stepkit::ReadReport rep;
        stepkit::Design *d = stepkit::Design::read(path.c_str(), &rep);
        if (!d) {
            state.SkipWithError("unreadable");
            return;
        }
        // Overwritten on each pass, so the counters describe a single read and not a sum.
        instances = rep.instances;
        errors = rep.errors + rep.warnings;
        // Freeing the design is kept out of the timing. It still has to happen on every pass, or
        // the designs would pile up in memory.
        state.PauseTiming();
        stepkit::Design::destroy(d);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
    state.counters["MB/s"] = benchmark::Counter(double(bytes) / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.counters["instances"] = double(instances);
    state.counters["messages"] = double(errors);
}

void write_file(benchmark::State &state, const std::string &path)
{
    if (path.empty()) {
        state.SkipWithError("no file");
        return;
    }
    quiet_messages();
    // Read once, before the timed loop, so that only save() is measured.
    stepkit::Design *d = stepkit::Design::read(path.c_str());
    if (!d) {
        state.SkipWithError("unreadable");
        return;
    }
    // Gives the design a new location before it is saved, so the file it was read from is not
    // overwritten. The output path is asked for after these three calls because it depends on
    // them.
    d->set_directory(STEPKIT_BENCH_DIR);
    d->set_name("stepkit_bench_written");
    d->set_extension("stp");
    std::string out = d->path();
    for (auto _ : state) {
        if (!d->save()) {
            state.SkipWithError("cannot write");
            // Leaves the loop and not the function, so that the design is still destroyed and the
            // output removed below.
            break;
        }
    }
    // The size of the file just written, which may differ from that of the input, is what MB/s
    // counts here.
    size_t bytes = file_size(out);
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
    state.counters["MB/s"] = benchmark::Counter(double(bytes) / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
    state.counters["file_MB"] = double(bytes) / 1e6;
    stepkit::Design::destroy(d);
    std::remove(out.c_str());
}

// On first use big_file generates the file here, before the timed loop starts.
void BM_ReadGenerated(benchmark::State &state) { read_file(state, big_file()); }
void BM_WriteGenerated(benchmark::State &state) { write_file(state, big_file()); }
void BM_ReadCorpusLargest(benchmark::State &state) { read_file(state, largest_corpus_file()); }
void BM_WriteCorpusLargest(benchmark::State &state) { write_file(state, largest_corpus_file()); }

// The generated design, read once for the walks below.
stepkit::Design *generated_design()
{
    // Kept until the process ends and shared by both walks, so neither benchmark may destroy or
    // change it.
    static stepkit::Design *d = [] {
        quiet_messages();
        return stepkit::Design::read(big_file().c_str());
    }();
    return d;
}

// A walk over every instance of a supertype, subtypes included: the extents of some twenty
// types merged in id order.
void BM_CursorWithSubtypes(benchmark::State &state)
{
    stepkit::Design *d = generated_design();
    size_t n = 0;
    for (auto _ : state) {
        // Starts again on each pass, so n is the length of one walk. SetItemsProcessed multiplies
        // it by the passes.
        n = 0;
        for (stepkit::Instance *i : d->instances_of("representation_item")) {
            benchmark::DoNotOptimize(i);
            ++n;
        }
    }
    state.counters["instances"] = double(n);
    state.SetItemsProcessed(int64_t(n) * state.iterations());
}

// "Which instances refer to this one": the first question builds the reverse index over the
// whole design, later ones cost only the users of the target.
void BM_UsersOf(benchmark::State &state)
{
    stepkit::Design *d = generated_design();
    size_t asked = 0;
    for (auto _ : state) {
        for (stepkit::Instance *p : d->instances_of("vertex_point")) {
            benchmark::DoNotOptimize(d->users_of(p));
            ++asked;
        }
    }
    state.counters["questions"] = double(asked);
}

// "VmRSS" or "VmHWM" of this process, in bytes.
size_t proc_status_kb(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    size_t v = 0, n = std::strlen(key);
    // The colon test makes the whole key match, not just its beginning. strtoull skips the blanks
    // before the number and stops at the unit.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':')
            v = std::strtoull(line + n + 1, nullptr, 10);
    std::fclose(f);
    // The kernel gives these values in units of 1024 bytes, so 2048 becomes 2097152.
    return v * 1024;
}

// Reads the generated file in a fresh process (this program with --peak-memory-of) and gives
// the growth of its peak resident memory over the file size.
void BM_ReadGeneratedPeakMemory(benchmark::State &state)
{
    const std::string &path = big_file();
    double ratio = 0, peak = 0;
    for (auto _ : state) {
        // Names this process by its pid because popen runs the command through a shell, where
        // /proc/self would mean another process. The quotes keep a path with blanks in one piece.
        std::string cmd =
            "/proc/" + std::to_string(getpid()) + "/exe --peak-memory-of '" + path + "'";
        FILE *p = popen(cmd.c_str(), "r");
        unsigned long long grown = 0;
        // The child prints a single number, the growth in bytes, and this reads it.
        if (!p || std::fscanf(p, "%llu", &grown) != 1) {
            if (p) pclose(p);
            state.SkipWithError("measuring process failed");
            return;
        }
        pclose(p);
        peak = double(grown);
        ratio = peak / double(file_size(path));
    }
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file_byte"] = ratio;
}

// The machine is shared: each large case runs five times and the median is the figure to
// read (mean, spread and the single runs are printed with --benchmark_report_aggregates_only=false).
BENCHMARK(BM_ReadGenerated)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// Each repetition calls the function anew, so the design is read again, untimed, before every
// single save.
BENCHMARK(BM_WriteGenerated)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadGeneratedPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CursorWithSubtypes)->Unit(benchmark::kMillisecond);
// Of the two passes only the first can include building the reverse index, so the reported time is
// an average of both. The "questions" counter adds up both passes.
BENCHMARK(BM_UsersOf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReadCorpusLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCorpusLargest)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Handled before Initialize, since the benchmark library doesn't know this option and
    // ReportUnrecognizedArguments would end the program.
    if (argc == 3 && std::strcmp(argv[1], "--peak-memory-of") == 0) {
        quiet_messages();
        // Resident memory before the read is the baseline, which takes out what the program itself
        // occupies. VmHWM is the highest value reached so far, so it also covers memory that was
        // freed again during the read.
        size_t before = proc_status_kb("VmRSS");
        stepkit::Design *d = stepkit::Design::read(argv[2]);
        size_t peak = proc_status_kb("VmHWM");
        // The comparison keeps the unsigned difference from wrapping. Standard output must carry
        // nothing else, because the parent parses it.
        std::printf("%zu\n", d && peak > before ? peak - before : 0);
        return d ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
