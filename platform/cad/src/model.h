// The CAD layer's object model: one session of loaded parts, each holding its objects in
// creation order, every object found by its tag. Routines of the public interface look their
// tags up here and never let a C++ exception out (see cad_guard).
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "cadapi/qf.h"

namespace cad {

struct Attribute {
    int kind = 0; // QF_ATTR_*
    std::string title;
    int integer = 0;
    double real = 0.0;
    int time[2] = {0, 0};
    std::string string;
};

struct Display {
    int layer = 1;
    int color = 216;
    int blank = 0;
    int width = 0;
    int font = 1;
};

struct Arc {
    double start = 0, end = 0, center[3] = {0, 0, 0}, radius = 0;
};

struct Conic {
    int kind = 0;
    double rotation = 0, start = 0, end = 0, center[3] = {0, 0, 0}, k1 = 0, k2 = 0;
};

struct Spline {
    int order = 0;
    int rational = 0;
    std::vector<double> knots;
    std::vector<double> poles; // 4 per pole, homogeneous
    double start = 0, end = 0;
};

struct Component {
    std::string part_file; // as given, with ".prt"
    std::string refset_name;
    std::string instance_name;
    double origin[3] = {0, 0, 0};
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int layer = -1;
    tag_t instance = 0;   // the type 68 object beside this occurrence
    tag_t occurrence = 0; // for the instance object: its occurrence
    tag_t child = 0;      // the loaded child part, 0 when not loaded
};

struct Body {
    int32_t kernel = 0;
    int grid_u = 0, grid_v = 0;
    std::vector<tag_t> faces, edges; // face and edge objects, made on demand
};

// Face or edge object of a body.
struct BodyPart {
    tag_t body = 0;
    int ordinal = 0; // position in the kernel's face or edge order, from 0
    int32_t kernel = 0;
};

// Drafting label (type 25, label subtype): its text lines, placement and leader.
struct Label {
    std::vector<std::string> texts;
    double placement[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    int no_leader = 1;
    tag_t leader_object = 0;
    tag_t view = 0;               // the view it belongs to, 0 none
    double origin[3] = {0, 0, 0}; // in the view's coordinates
    int regenerated = 0;
};

// Drawing (type 62): its sheet; its placed views are its members.
struct Sheet {
    int units = QF_PART_METRIC;
    double size[2] = {0, 0}; // height, width
};

// Drafting object other than a label (types 25 and 26): what it was made with (see
// QF_DRF_draft_info_t) and its own drafting preferences.
struct Draft {
    std::vector<std::string> texts, appended;
    double origin[3] = {0, 0, 0};
    double point2[3] = {0, 0, 0};
    std::vector<tag_t> assoc;
    std::vector<int> settings;
    std::vector<double> reals;
    std::vector<double> lines, arcs, arrows; // 4, 5 and 4 values each
    std::vector<double> text_positions;      // 2 per text group
    std::vector<int> text_line_counts;
    std::vector<int> counts; // curves per boundary
    double box[7] = {0, 0, 0, 0, 0, 0, 0};
    std::string material;
    int prefs_int[100];
    double prefs_real[70];
    char rsym[8], dsym[8];
};

// A view's geometry, clipping and visibility (views, type 60).
struct ViewData {
    double matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double centre[3] = {0, 0, 0};
    double scale = 1.0;
    double reference[3] = {0, 0, 0};
    double reference_scale = 1.0;
    double third[3] = {0, 0, 0};
    double real_value = 0.0;
    int setting = 3;
    double clip[4] = {0, 0, 0, 0};
    int clip_values[4] = {0, 0, 0, 0};
    int clip_flags[2] = {3, 3};
    std::vector<uint8_t> layers = std::vector<uint8_t>(256, 1);
    double bounds[4] = {0, 0, 0, 0};
    std::vector<tag_t> edited; // objects with edits in this view (back links)
};

// An edit of an object in one view: erased (font 0 over 0..1) or shown otherwise over a range.
struct ViewEdit {
    tag_t view = 0;
    double start = 0, end = 1;
    int colour = -1, font = -1, width = -1;
};

// Pattern (type 10): the part file it places, its scale and two values; its matrix and
// origin are the object's m and p.
struct Pattern {
    std::string file;
    double scale = 1.0;
    int values[2] = {0, 0};
};

struct Object {
    tag_t tag = 0;
    int type = 0, subtype = 0;
    int status = QF_OBJ_ALIVE;
    tag_t part = 0;
    std::string name;
    Display disp;
    std::vector<Attribute> attrs;
    tag_t matrix = 0;           // arcs, conics, coordinate systems
    std::vector<tag_t> groups;  // groups the object belongs to
    std::vector<tag_t> holders; // reference sets and layouts that list it

    // Payloads by type.
    double p[3] = {0, 0, 0};                   // point, line start, csys and refset origin
    double q[3] = {0, 0, 0};                   // line end
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}; // matrix object, refset orientation
    double bounds[6] = {0, 0, 0, 0, 0, 0};     // model bounds
    Arc arc;
    Conic conic;
    Spline spline;
    std::vector<tag_t> members; // group and reference-set members
    std::vector<double> items;  // item set: five values per item
    std::unique_ptr<Component> comp;
    std::unique_ptr<Body> body;
    BodyPart bpart;
    std::string description;     // layer category
    std::vector<uint8_t> layers; // layer category: 256 flags
    std::unique_ptr<Label> label;
    std::unique_ptr<Sheet> sheet;
    double view_xy[2] = {0, 0}; // a view's position on its drawing
    std::unique_ptr<Draft> draft;
    std::unique_ptr<ViewData> view; // views: made on first use (view_data)
    std::vector<ViewEdit> edits;    // this object's edits in views
    std::vector<std::string> fonts; // font table (type 27): font names, font 1 first
    std::unique_ptr<Pattern> pattern;
};

struct Part {
    tag_t tag = 0;
    std::string name; // as opened or saved, "/" separators, with ".prt"
    std::string path; // absolute, lexically normal: the part's identity
    int units = QF_PART_METRIC;
    std::vector<tag_t> order; // creation order; 0 where an object was deleted
    std::unordered_map<tag_t, size_t> position;
    int layer_status[257];
    int work_layer = 1;
    tag_t wcs = 0;
    tag_t part_attr = 0;
    tag_t units_obj = 0;    // the units object (type 53 subtype 20)
    tag_t font_table = 0;   // the drafting font table (type 27)
    tag_t colour_table = 0; // the colour table of the display (type 28)
    tag_t bounds = 0;
    tag_t layout = 0;      // the current layout (type 61)
    tag_t work_view = 0;   // the work view (type 60)
    tag_t drawing = 0;     // the current drawing (type 62)
    int display_state = 1; // 1 model, 2 drawing
    int drf_int[100];
    double drf_real[70];
    char drf_rsym[8];
    char drf_dsym[8];
    int drf_int2[10];
    double drf_real2[5];
    std::string version = "V20.0";
    std::string program;
    int64_t created = 0, modified = 0;
    int64_t loaded = 0; // when this session made or opened it
    bool dirty = false;

    Part();
};

struct Session {
    bool initialized = false;
    bool manager = false;
    std::unordered_map<tag_t, std::unique_ptr<Object>> objects;
    std::vector<std::unique_ptr<Part>> parts; // in load order
    std::unordered_map<tag_t, Part *> part_by_tag;
    tag_t work = 0, display = 0;
    std::string program = "STEP203ZQ";
    int text_mode = 0;
    int display_on = 1;
    int journal_state = 0;
    std::string journal_name = "zq_kernel_journal";
    std::unordered_map<std::string, std::string> variables;
    QF_ASSEM_options_t assem_options{};
    Display defaults; // for new objects (layer 0: the work layer)
    std::vector<Display> pushed_defaults;
    std::vector<std::string> search_dirs;
    double scale[2] = {0.001, 1000.0};
    // Body, face and edge objects by their kernel tags, so that a kernel entity finds its
    // object without a search over every object.
    std::unordered_map<int32_t, tag_t> by_kernel;
};

Session &session();
// Tags for the whole run: never reset, never reused.
tag_t next_tag();

Part *find_part(tag_t tag);
Object *find_object(tag_t tag); // alive or condemned objects only
Object *find_object(tag_t tag, int type);
Part *work_part();

// Makes an object in the part (appended to its creation order) and returns it.
Object *new_object(Part *part, int type, int subtype);
// Removes the object from its part and the session; its tag becomes unknown.
void destroy_object(Object *obj);
// Adds member to holder's list (group, reference set or layout) once, with the back link
// that lets a deleted member leave its holders without a search; and takes it out again.
void link_member(Object *holder, Object *member);
void unlink_member(Object *holder, Object *member);
// Records or forgets the kernel tag of a body, face or edge object.
void bind_kernel(Object *obj, int32_t kernel);
void unbind_kernel(Object *obj);
// Moves an object (a body with its faces and edges, a component with its instance) from its
// part to another, keeping creation order; links that would cross parts are cut and a
// matrix that stays behind is copied into the new part.
void move_object(Object *obj, Part *to);
// A new empty part registered in the session (not made the work part).
Part *new_part(const std::string &name, const std::string &path, int units);
// Closes the part: its objects and its tag become unknown.
void destroy_part(Part *part);
void touch(Part *part);

// Matrix object of the part, made from nine values (no check).
Object *new_matrix(Part *part, const double m[9]);
// The part's WCS and part-attribute objects, made with the part.
void make_part_fixtures(Part *part);
// The part's font table object (type 27) holding the standard fonts, made with every part and
// for a loaded file without one.
Object *new_font_table(Part *part);
// A font table object's fonts: the standard ones (the file keeps only the object).
void give_standard_fonts(Object *table);

// Part names: "\" to "/", ".prt" appended when missing (any case).
std::string part_file_name(const std::string &name);
// Absolute, lexically normal path of a file name.
std::string absolute_path(const std::string &name);
Part *find_part_by_path(const std::string &path);

// Loads a part file into a new part (partfile.cpp); code QF_ or 0.
int load_part_file(const std::string &name, const std::string &path, Part **out);
// Writes the part to path through a temporary file in the same directory; name is the one the
// save was given, which a failure of a deferred commit is told with (partfile_commit.h).
int save_part_file(Part *part, const std::string &path, const std::string &name);

// Finds or loads the child part of every component of part; fills status when not NULL.
int load_components(Part *part, QF_PART_load_status_t *status);
// Adds an entry of file and code to status (when not NULL); failed is set for a code other than
// QF_LOAD_OK. Throws std::bad_alloc, leaving status whole.
void add_status(QF_PART_load_status_t *st, const std::string &file, int code);
// Finds a loaded part for a component's file name, else loads it from the parent's directory,
// the search directories or as given; 0 and the part, or a QF_ code.
int resolve_child(const Part *parent, const std::string &file, Part **child);

// Object occurrences (member_occurrences.cpp): the prototype of an object occurrence (any
// other tag as it is), whether a tag is one, and the part occurrence it is seen in.
tag_t prototype_or_self(tag_t tag);
bool is_member_occurrence(tag_t tag);
tag_t part_occurrence_of_member(tag_t tag);

// Checks of curve data, made on creation, editing and loading: 0 or QF_ERR_BAD_CURVE.
int check_arc(const QF_CURVE_arc_t *arc);
int check_conic(const QF_CURVE_conic_t *conic);
int check_spline(const QF_CURVE_spline_t *spline);
// The parameter range a curve object has of its own (a line runs from 0 to 1).
void curve_own_range(const Object *o, double *a, double *b);

// Math helpers shared by curves, matrices and transforms.
bool is_orthonormal(const double m[9], double tol);
void identity(double m[9]);
// A vector given in the frame m (rows the axes) in absolute coordinates, and back.
void to_abs(const double m[9], const double local[3], double abs[3]);
void to_local(const double m[9], const double abs[3], double local[3]);

// The view data of a view object, made with defaults on first use.
ViewData &view_data(Object *view);
// The view of that name in the work part ("" the work view), or nullptr.
Object *view_named(const char *name);
// The view an object depends on (0 none): views hold their dependents as members.
tag_t dependent_view(const Object *obj);
// Drops every edit of obj and, for a view, every edit made in it (on deletion).
void drop_view_edits(Object *obj);
// The view of that name in the part, or the named layout (type given), or nullptr.
Object *named_object(Part *part, int type, const std::string &name);

// A size text read whatever the locale: leading and trailing blanks allowed, nothing else.
bool size_text_value(const char *text, double *value);
// The kernel body made a body object of the work part; the body is deleted when no object can
// be made of it. A QF_ code.
int new_body_object(int32_t kernel_body, tag_t *out);
// Notes the sheet body made as the offset of a face by a distance (part units).
void note_face_offset(tag_t body, tag_t face, double distance);

// Runs body, turning a C++ exception into a QF_ code.
template <typename F> int guard(F &&body)
{
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return QF_ERR_NO_MEMORY;
    } catch (...) {
        return QF_ERR_BAD_ARGUMENT;
    }
}

// Copies text into a caller's buffer of size bytes; QF_ERR_NAME_TOO_LONG when it does not fit
// (the buffer then holds the cut text).
int copy_out(const std::string &text, char *buffer, size_t size);
char *dup_string(const std::string &text);
// An allocated copy of tags for a caller (QF_free; NULL and 0 when empty).
int give_tags(const std::vector<tag_t> &tags, tag_t **out, int *n);

} // namespace cad

namespace cad {
// A failure goes to the caller as its code and, when a platform failure frame is armed, into
// it too. Called at the outermost level of a routine, where nothing of ours needs destroying.
int raise_into_frame(int rc);
// The failure the test hook gives the routine on this call (raised into an armed frame), or 0.
int injected_failure(const char *routine);
} // namespace cad

// Shared checks at the top of routines.
#define CAD_NEED_SESSION()                                                                         \
    do {                                                                                           \
        if (!cad::session().initialized) return QF_ERR_NOT_INITIALIZED;                            \
    } while (0)
