/* The CAD system's programming interface (QF_ routines): session, parts and part files,
 * objects and their display properties, attributes, layers, curves, matrices and coordinate
 * systems, groups, reference sets, components and bodies.
 *
 * Conventions
 * - Objects, parts and component occurrences are int32 tags from one allocator of the run:
 *   a tag is never given twice, so a cached tag of a deleted object (or of an object of a
 *   closed part) stays unknown for ever (QF_OBJ_ask_status gives QF_OBJ_DELETED).
 * - Routines return 0 on success or a code of cadapi/qf_codes.h; QF_get_fail_message gives its
 *   text. Out-arguments are left as documented (mostly 0 or empty) when a routine fails.
 * - Arrays handed out are allocated here and freed with QF_free (string arrays with
 *   QF_free_string_array); lists with QF_MODL_delete_list.
 * - Lengths are in the units of the part (1 millimetre, 2 inch); angles in radians.
 * - Matrices are nine doubles, row-major; the rows are the X, Y and Z axes of the frame in
 *   absolute coordinates, so a vector v given in the frame is v[0]*X + v[1]*Y + v[2]*Z.
 * - No C++ exception leaves any routine. */
#ifndef CADAPI_QF_H
#define CADAPI_QF_H

#include <stdint.h>
#include "cadapi/qf_codes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t tag_t;
typedef int logical;
#define NULL_TAG 0

#define QF_MAX_NAME_LEN      132 /* object names, attribute titles, reference-set and instance names */
#define QF_MAX_FSPEC_LEN     1023 /* part file names */
#define QF_FAIL_MESSAGE_SIZE 133

/* Object types and subtypes */
#define QF_point_type              2
#define QF_line_type               3
#define QF_circle_type             5
#define QF_conic_type              6
#define QF_item_set_type           7 /* items {c, a1, a2, b1, b2} (es0700_, es0701_) */
#define QF_spline_type             9
#define QF_part_attribute_type     11
#define QF_layer_category_type     12
#define QF_group_type              15
#define QF_font_table_type         27 /* the part's drafting font table */
#define QF_coordinate_system_type  45
#define QF_plane_type              46 /* plane through three points (qf5374_) */
#define QF_units_type              53
#define QF_part_units_subtype      20 /* one per part; its unit code is the part's (QF_PART_ask_units) */
#define QF_view_type               60
#define QF_layout_type             61
#define QF_model_bounds_subtype    25
#define QF_matrix_type             55
#define QF_component_type          63
#define QF_part_occurrence_subtype 1
#define QF_reference_set_type      64
#define QF_instance_type           68
#define QF_solid_type              70
#define QF_solid_body_subtype      0
#define QF_solid_face_subtype      2
#define QF_solid_edge_subtype      3
#define QF_datum_axis_type         196
#define QF_datum_plane_type        197
#define QF_part_type               200 /* the tag of a part itself */

/* Object status (QF_OBJ_ask_status) */
#define QF_OBJ_DELETED   0 /* unknown tag: deleted, of a closed part, or never given */
#define QF_OBJ_TEMPORARY 1
#define QF_OBJ_CONDEMNED 2
#define QF_OBJ_ALIVE     3

/* Part units */
#define QF_PART_METRIC  1
#define QF_PART_ENGLISH 2

/* Layer status */
#define QF_LAYER_SELECTABLE   1
#define QF_LAYER_WORK         2
#define QF_LAYER_VISIBLE_ONLY 3
#define QF_LAYER_HIDDEN       4

/* Attribute kinds */
#define QF_ATTR_integer 1
#define QF_ATTR_real    2
#define QF_ATTR_time    3
#define QF_ATTR_null    4
#define QF_ATTR_string  5

/* Body types (QF_MODL_ask_body_type) */
#define QF_MODL_SOLID_BODY 5601
#define QF_MODL_SHEET_BODY 5602

/* ------------------------------------------------------------------------------------------ */
/* Session                                                                                    */

int QF_initialize(void);
int QF_terminate(void);
/* The same in data-manager mode (QF_is_zqmanager_active then reports 1). */
int QF_ZQMGR_initialize(int argc, char **argv);
int QF_ZQMGR_terminate(void);
int QF_is_zqmanager_active(logical *active);
/* Data-manager part names. The command-line form "@number/revision[/type[/file]]" becomes the
 * encoded form "@DB/number/revision/type/file" (type "master" and file "number_revision.prt"
 * when not given); *name is allocated (QF_free). decode splits an encoded name into buffers of
 * QF_MAX_NAME_LEN + 1 bytes (file: QF_MAX_FSPEC_LEN + 1). QF_ERR_BAD_ARGUMENT for a name of
 * neither form. */
int QF_ZQMGR_convert_name_from_cli(const char *cli_name, char **name);
int QF_ZQMGR_decode_part_filename(const char *name, char number[QF_MAX_NAME_LEN + 1],
                                  char revision[QF_MAX_NAME_LEN + 1],
                                  char type[QF_MAX_NAME_LEN + 1], char file[QF_MAX_FSPEC_LEN + 1]);
/* Gives the text of code in message (QF_FAIL_MESSAGE_SIZE bytes, at most 132 characters):
 * 0, or 1 when the code is not known (message then says so). */
int QF_get_fail_message(int code, char message[QF_FAIL_MESSAGE_SIZE]);
/* Program name recorded in the part files saved afterwards. */
int QF_MISC_set_program_name(const char *name);
int QF_TEXT_set_text_mode(int mode);
/* Environment translation: *value points to a copy held by the session (valid until the next
 * call for the same name, not to be freed), or NULL when the variable is not set; returns 0. */
int QF_translate_variable(const char *name, char **value);
/* Frees what a QF_ routine handed out. */
void QF_free(void *data);
void QF_free_string_array(int n, char **strings);
/* Kernel journaling: state 0 off, 1 on; *file_name points to the session's journal name. */
int QF_KV_set_journal_state(int state);
int QF_KV_ask_journal_data(int *state, char **file_name);

/* ------------------------------------------------------------------------------------------ */
/* Parts and part files                                                                       */

/* Outcome of loading a part's components: n_parts entries, statuses[i] QF_LOAD_OK or a failure
 * code for file_names[i]; failed is 1 when any component did not load. */
typedef struct QF_PART_load_status_s {
    logical failed;
    int n_parts;
    char **file_names;
    int *statuses;
} QF_PART_load_status_t;
void QF_PART_free_load_status(QF_PART_load_status_t *status);

/* A part name without the ".prt" extension (any case) names the file with ".prt" appended;
 * "\" separates directories like "/". A part is known by its file's absolute path. */

/* New empty part of units 1 or 2, made the work and display part; nothing is written. */
int QF_PART_new(const char *name, int units, tag_t *part);
/* Opens the part file (or gives the loaded part of that name, unchanged) and makes it the work
 * and display part; its components are loaded from the file's directory and the search
 * directories and reported in *load_status (which may be NULL). A missing, foreign or damaged
 * file gives QF_ERR_FILE_NOT_FOUND, QF_ERR_NOT_A_PART_FILE, QF_ERR_PART_TOO_NEW or
 * QF_ERR_PART_DAMAGED and loads nothing. */
int QF_PART_open(const char *path, tag_t *part, QF_PART_load_status_t *load_status);
/* Writes the work part under its own name / under a new name (which it then takes). The file
 * is written whole to a temporary file in the same directory and renamed into place: a save
 * that fails leaves any earlier file unchanged. */
int QF_PART_save(void);
int QF_PART_save_as(const char *new_name);
/* From QF_PART_defer_commits until QF_PART_end_deferred_commits (an import run), a save returns
 * once its temporary file is written: the sync of its data, the rename over the target (only
 * after that sync succeeded) and the sync of the folder are done by the layer's committing
 * thread, in the order of the saves. A load, an existence check or a removal of such a file
 * first waits for its commit, and a later save of it is committed after it.
 * QF_PART_end_deferred_commits waits for every commit and ends the deferral: 0, or the code of
 * the first that failed; *failed (which may be NULL) lists the saves whose commit failed, by the
 * name each save was given, with their codes (free it with QF_PART_free_load_status). The
 * target of a failed commit keeps its earlier file. */
void QF_PART_defer_commits(void);
int QF_PART_end_deferred_commits(QF_PART_load_status_t *failed);
/* Closes a part: scope 0 the part alone, 1 also its components that no other loaded part
 * uses; mode 1 closes a modified part too, mode 0 refuses with QF_ERR_PART_MODIFIED. */
int QF_PART_close(tag_t part, int scope, int mode);
int QF_PART_close_all(void);
/* The loaded part of that name (file path, or its last component), or 0. */
tag_t QF_PART_ask_part_tag(const char *name);
/* 0 not loaded, 1 loaded. */
int QF_PART_is_loaded(const char *name);
int QF_PART_ask_units(tag_t part, int *units);
/* The part's file name as opened or saved, with "/" separators (QF_MAX_FSPEC_LEN + 1 bytes). */
int QF_PART_ask_part_name(tag_t part, char name[QF_MAX_FSPEC_LEN + 1]);
int QF_PART_ask_num_parts(void);
tag_t QF_PART_ask_nth_part(int n);
tag_t QF_PART_ask_display_part(void);
int QF_PART_set_display_part(tag_t part);
/* Version text of the layer that last saved the part ("V20.0") and its creation and
 * modification times (seconds since 1970). */
int QF_PART_ask_version(tag_t part, char version[33], int64_t *created, int64_t *modified);
/* Program name (QF_MISC_set_program_name) in force when the part was last saved, or when it
 * was made if it was never saved (QF_MAX_NAME_LEN + 1 bytes). */
int QF_PART_ask_program_name(tag_t part, char name[QF_MAX_NAME_LEN + 1]);

/* Options of QF_PART_import, in this order. make_group 1 collects the imported objects in a
 * group; search_dirs looks for the file in the search directories too; the others are
 * accepted as given. */
typedef struct QF_PART_import_modes_s {
    int layers;
    int make_group;
    int placement;
    int list_mode;
    int views;
    logical keep_names;
    logical search_dirs;
} QF_PART_import_modes_t;
/* Copies the objects of a part file into the work part, placed by orientation (rows), origin
 * and a uniform scale; the numbers of the source part are read in the work part's units, bodies
 * included. All or nothing: QF_ERR_NOT_SUPPORTED when the part holds components and the scale
 * is not 1, QF_ERR_KERNEL when a body cannot be moved. *group is the group of the copies (0
 * without make_group). */
int QF_PART_import(const char *part_name, const QF_PART_import_modes_t *modes,
                   const double orientation[9], const double origin[3], double scale, tag_t *group);

/* ------------------------------------------------------------------------------------------ */
/* Objects                                                                                    */

typedef struct QF_OBJ_disp_props_s {
    int layer;        /* 1..256 */
    int color;        /* 1..QF_DISP_COLOR_COUNT-1 */
    int blank_status; /* 0 shown, 1 blanked */
    int line_width;   /* 0 normal, 1 thick, 2 thin */
    int font;         /* 1..7 */
    int highlight_status;
} QF_OBJ_disp_props_t;

int QF_OBJ_ask_status(tag_t object);
int QF_OBJ_ask_type_and_subtype(tag_t object, int *type, int *subtype);
int QF_OBJ_ask_owning_part(tag_t object, tag_t *part);
/* Next object of the part after object (0 starts), in creation order; 0 at the end. */
tag_t QF_OBJ_cycle_all(tag_t part, tag_t object);
/* The same restricted to one type: *object is updated, 0 at the end. */
int QF_OBJ_cycle_objs_in_part(tag_t part, int type, tag_t *object);
int QF_OBJ_is_type_displayable(int type, logical *displayable);
int QF_OBJ_can_type_have_matrix(int type, logical *can_have);
int QF_OBJ_set_name(tag_t object, const char *name); /* "" or NULL removes the name */
int QF_OBJ_ask_name(tag_t object, char name[QF_MAX_NAME_LEN + 1]);
int QF_OBJ_set_layer(tag_t object, int layer);
int QF_OBJ_set_color(tag_t object, int color);
int QF_OBJ_set_blank_status(tag_t object, int blank);
int QF_OBJ_set_line_width(tag_t object, int width);
int QF_OBJ_set_font(tag_t object, int font);
int QF_OBJ_ask_display_properties(tag_t object, QF_OBJ_disp_props_t *props);
/* Display properties given to objects created from now on (the layer is the work part's work
 * layer when 0). modify pushes the present ones, return_prev_defaults restores the last pushed
 * (QF_ERR_NOT_FOUND when none is pushed). */
typedef struct QF_OBJ_defaults_s {
    int color;
    int layer;
    int line_width;
    int font;
} QF_OBJ_defaults_t;
int QF_OBJ_modify_defaults(const QF_OBJ_defaults_t *defaults);
int QF_OBJ_return_prev_defaults(void);
int QF_OBJ_ask_defaults(QF_OBJ_defaults_t *defaults);
/* Deletes the object (a body takes its face and edge objects, a component its instance);
 * its tag is unknown afterwards. Parts, the part-attribute object, the units object and the
 * WCS stay (QF_ERR_WRONG_TYPE). */
int QF_OBJ_delete_object(tag_t object);

/* ------------------------------------------------------------------------------------------ */
/* Attributes                                                                                 */

/* An attribute: kind (QF_ATTR_*), title, value by kind. A time is two words: days since
 * 1970-01-01 and seconds of the day. Titles are compared exactly (letter case counts); an
 * assignment replaces the attribute of the same kind and title. */
typedef struct QF_ATTR_value_s {
    int type;
    const char *title;
    union {
        int integer;
        double real;
        int time[2];
        const char *string;
    } value;
} QF_ATTR_value_t;

/* The part's attribute object (type 11) of the work part. */
int QF_ATTR_ask_part_attribute(tag_t *attribute_object);
int QF_ATTR_assign(tag_t object, QF_ATTR_value_t value);
/* Number of attributes of one kind (0 for all kinds). */
int QF_ATTR_count_attributes(tag_t object, int type, int *count);
/* The n-th (0-based) attribute of a kind (0 for all kinds) in assignment order. The title and a
 * string value are allocated copies freed with QF_free. */
int QF_ATTR_ask_nth(tag_t object, int type, int n, QF_ATTR_value_t *value);
/* The value of the attribute of that kind and title; a string value is an allocated copy. */
int QF_ATTR_read_value(tag_t object, const char *title, int type, QF_ATTR_value_t *value);
int QF_ATTR_delete(tag_t object, int type, const char *title);

/* ------------------------------------------------------------------------------------------ */
/* Layers and categories (of the work part)                                                  */

int QF_LAYER_set_status(int layer, int status); /* QF_LAYER_WORK makes it the work layer */
int QF_LAYER_ask_status(int layer, int *status);
int QF_LAYER_ask_work_layer(int *layer);
/* Category of the layers whose flag in layer_mask[0..255] (layers 1..256) is non-zero. */
int QF_LAYER_create_category(const char *name, const char *description,
                             const logical layer_mask[256], tag_t *category);
int QF_LAYER_ask_category_info(tag_t category, char name[QF_MAX_NAME_LEN + 1],
                               char description[QF_MAX_NAME_LEN + 1], logical layer_mask[256]);
/* Next object of the work part on the layer (0 = every layer) after object; 0 at the end. */
tag_t QF_LAYER_cycle_by_layer(int layer, tag_t object);

/* ------------------------------------------------------------------------------------------ */
/* Display                                                                                    */

#define QF_DISP_COLOR_COUNT 217 /* colours 1..216: a 6x6x6 cube, 1 black, 216 white */
int QF_DISP_set_display(int on);
int QF_DISP_ask_display(int *on);
/* Display system parameters: view_display_status is 1 while the display is on
 * (QF_DISP_set_display), else 0. */
typedef struct QF_DISP_system_params_s {
    int view_display_status;
    int line_width_display;
    int font_display;
} QF_DISP_system_params_t;
int QF_DISP_ask_system_parameters(QF_DISP_system_params_t *params);
/* Nearest palette colour of an RGB value (components 0..1). model 0 (RGB), method 1. */
int QF_DISP_ask_closest_color(int model, const double rgb[3], int method, int *color);
int QF_DISP_ask_color(int color, int model, double rgb[3]);
/* Name of a palette colour ("Black", "White", else "RGB" and its three components 0..5, as
 * "RGB 0 2 5"), allocated, freed with QF_free. */
int QF_DISP_ask_color_name(int color, char **name);
/* The model-bounds object (type 53 subtype 25) of the work part, and its six values. */
int QF_DISP_ask_model_bounds_tag(tag_t *bounds);
int QF_DISP_set_model_bounds(tag_t bounds, const double values[6]);
int QF_DISP_ask_model_bounds(tag_t bounds, double values[6]);

/* ------------------------------------------------------------------------------------------ */
/* Matrices, coordinate systems, vectors                                                      */

/* Matrix object (type 55) of an orthonormal matrix (within 1e-6), else QF_ERR_MATRIX_NOT_ORTHO. */
int QF_CSYS_create_matrix(const double matrix[9], tag_t *matrix_object);
int QF_CSYS_ask_matrix_values(tag_t matrix_object, double matrix[9]);
int QF_CSYS_create_csys(const double origin[3], tag_t matrix_object, tag_t *csys);
int QF_CSYS_ask_csys_info(tag_t csys, tag_t *matrix_object, double origin[3]);
/* The work part's WCS (a coordinate system made with the part) and a new one. */
int QF_CSYS_ask_wcs(tag_t *wcs);
int QF_CSYS_set_wcs(tag_t csys);
/* Matrix of an object of a type that carries one (arcs, conics, coordinate systems, drafting
 * objects); QF_ERR_WRONG_TYPE for others. */
int QF_CSYS_ask_matrix_of_object(tag_t object, tag_t *matrix_object);
int QF_CSYS_edit_matrix_of_object(tag_t object, tag_t matrix_object);

/* Matrix from an X and a Y direction (Y made orthogonal to X, Z = X x Y). */
int QF_MTX3_initialize(const double x_vec[3], const double y_vec[3], double matrix[9]);
/* Gram-Schmidt on the rows: X unit, Y orthogonal to it, Z = X x Y. */
int QF_MTX3_ortho_normalize(double matrix[9]);
/* vec given in the matrix frame to absolute (vec * matrix); out may be vec. */
void QF_MTX3_vec_multiply(const double vec[3], const double matrix[9], double out[3]);
void QF_VEC3_add(const double a[3], const double b[3], double out[3]);
void QF_VEC3_sub(const double a[3], const double b[3], double out[3]);
void QF_VEC3_dot(const double a[3], const double b[3], double *dot);
void QF_VEC3_cross(const double a[3], const double b[3], double out[3]);
/* out = v / |v|; 1 when |v| <= tolerance (out is then v, magnitude the length). */
int QF_VEC3_unitize(const double v[3], double tolerance, double *magnitude, double out[3]);
/* The homogeneous form {x w, y w, z w, w} of a point with a weight. */
void QF_VEC4_vec3_homogen(const double v[3], double weight, double out[4]);
/* The inverse of a 4 x 4 matrix (rows); 1 when it is singular (out unchanged), else 0. */
int MTX4_invert(const double m[16], double out[16]);

/* ------------------------------------------------------------------------------------------ */
/* Curves                                                                                     */

typedef struct QF_CURVE_line_s {
    double start_point[3];
    double end_point[3];
} QF_CURVE_line_t;

/* Circle or arc in the XY plane of its matrix: centre in the frame of the matrix. */
typedef struct QF_CURVE_arc_s {
    tag_t matrix_tag;
    double start_angle;
    double end_angle;
    double arc_center[3];
    double radius;
} QF_CURVE_arc_t;

/* Conic of kind 2 ellipse (k1, k2 semi-axes), 3 parabola (k1 four times the focal length),
 * 4 hyperbola (k1, k2 semi-transverse and semi-conjugate axes), in the XY plane of its matrix,
 * centre (a parabola's vertex) in the matrix frame, turned by rotation_angle about it; start
 * and end parameters. In the conic's own axes the point of parameter t is (k1 cos t, k2 sin t)
 * on an ellipse, (t^2 / k1, t) on a parabola and (k1 / cos t, k2 tan t) on a hyperbola, whose
 * parameter is an angle within a half turn of 0 (or a whole turn more). */
#define QF_CONIC_ELLIPSE   2
#define QF_CONIC_PARABOLA  3
#define QF_CONIC_HYPERBOLA 4
typedef struct QF_CURVE_conic_s {
    tag_t matrix_tag;
    int conic_type;
    double rotation_angle;
    double start_param;
    double end_param;
    double center[3];
    double k1;
    double k2;
} QF_CURVE_conic_t;

/* General conic a x^2 + b xy + c y^2 + d x + e y + f = 0 (coefficients[0..5]) in the XY plane
 * of a frame, with its start and end points in that frame. */
typedef struct QF_CURVE_genconic_s {
    int reserved;
    double coefficients[6];
    double start_point[3];
    double end_point[3];
} QF_CURVE_genconic_t;

/* B-spline: num_poles poles, order, knots[num_poles + order] non-decreasing, poles always
 * homogeneous {x*w, y*w, z*w, w} with w > 0 (is_rational is kept as given), parameter range. */
typedef struct QF_CURVE_spline_s {
    int num_poles;
    int order;
    int is_rational;
    double *knots;
    double (*poles)[4];
    double start_param;
    double end_param;
} QF_CURVE_spline_t;

/* A state reported about spline data (32 bytes). */
typedef struct QF_CURVE_state_s {
    int state_code;
    int flags;
    double value[3];
} QF_CURVE_state_t;

int QF_CURVE_create_point(const double point[3], tag_t *point_object);
int QF_CURVE_create_line(const QF_CURVE_line_t *line, tag_t *line_object);
int QF_CURVE_create_arc(const QF_CURVE_arc_t *arc, tag_t *arc_object);
int QF_CURVE_create_conic(const QF_CURVE_conic_t *conic, tag_t *conic_object);
/* Creates the spline; *n_states and *states (freed with QF_free, may be NULL) report nothing
 * for valid data. */
int QF_CURVE_create_spline(const QF_CURVE_spline_t *spline, tag_t *spline_object, int *n_states,
                           QF_CURVE_state_t **states);
/* Standard form of a general conic: type, centre, rotation, k1, k2 and the parameters of its
 * start and end points; *sense is 1 when the parameter runs from start to end as given. */
int QF_CURVE_convert_conic_to_std(const QF_CURVE_genconic_t *general, QF_CURVE_conic_t *standard,
                                  unsigned char *sense);
/* General form of a standard conic, in the frame of its matrix: the six coefficients and its
 * start and end points (at the z of its centre). The inverse of QF_CURVE_convert_conic_to_std. */
int QF_CURVE_convert_conic_to_gen(const QF_CURVE_conic_t *standard, QF_CURVE_genconic_t *general);
/* Point (and with n_derivatives 1 also the first derivative) of a line, arc, conic or spline at
 * a parameter of its own: a line runs from its start (0) to its end (1), an arc by its angle,
 * a conic and a spline by their parameters. result holds 3 (n_derivatives + 1) doubles,
 * absolute coordinates. QF_ERR_WRONG_TYPE for other objects, QF_ERR_BAD_ARGUMENT for more than
 * one derivative. */
int QF_CURVE_evaluate_curve(tag_t curve, double parameter, int n_derivatives, double *result);
/* The same at a normalised parameter: 0 the curve's start, 1 its end; the derivative is with
 * respect to the normalised parameter. */
int QF_MODL_evaluate_curve(tag_t curve, double parameter, int n_derivatives, double point[3],
                           double derivative[3]);
int QF_CURVE_ask_point_data(tag_t point, double coords[3]);
int QF_CURVE_ask_line_data(tag_t line, QF_CURVE_line_t *data);
int QF_CURVE_ask_arc_data(tag_t arc, QF_CURVE_arc_t *data);
int QF_CURVE_ask_conic_data(tag_t conic, QF_CURVE_conic_t *data);
/* Knots and poles are allocated copies freed with QF_free. */
int QF_CURVE_ask_spline_data(tag_t spline, QF_CURVE_spline_t *data);
int QF_CURVE_edit_line_data(tag_t line, const QF_CURVE_line_t *data);
int QF_CURVE_edit_arc_data(tag_t arc, const QF_CURVE_arc_t *data);
int QF_CURVE_edit_conic_data(tag_t conic, const QF_CURVE_conic_t *data);

/* ------------------------------------------------------------------------------------------ */
/* Spline data fixing and smoothing, fitted splines, joined and offset curves, lengths        */

typedef struct QF_list_s *QF_list_p_t; /* lists of tags (QF_MODL_create_list) */

/* State codes reported by the fix and smooth steps (QF_CURVE_state_t): flags bit 0 marks the
 * state as a change made to the data, bit 1 a state of the V direction (never set for curves).
 *  8  bit 0: knots that ran backwards by less than 1e-11 of the knot range were made equal;
 *            value[0] the largest correction.
 *  55 bit 0: the parameter range was moved into the knot range; values: old start, old end,
 *            0. Without bit 0: an empty range became the whole knot range (values: start,
 *            end, 0).
 *  58 bit 0: the weights were scaled so that the first is 1; value[0] the factor.
 *  0        a tangent break at knot value[0] was left as it is (smoothing);
 *  6        the break at knot value[0]: value[1] the angle between the two tangents
 *            (radians), value[2] the deviation its removal would have made (0 when the angle
 *            alone was too large);
 *  1        a tangent break at knot value[0] was smoothed away (one knot removed). */
#define QF_SPLINE_STATE_BREAK_LEFT     0
#define QF_SPLINE_STATE_BREAK_SMOOTHED 1
#define QF_SPLINE_STATE_BREAK_VALUES   6
#define QF_SPLINE_STATE_KNOTS_EQUAL    8
#define QF_SPLINE_STATE_RANGE          55
#define QF_SPLINE_STATE_WEIGHTS        58
#define QF_SPLINE_STATE_CHANGED        1 /* flags bit 0 */
#define QF_SPLINE_STATE_V              2 /* flags bit 1 */

/* Checks and fixes spline data in place (mode 0; reserved 0): what it changed is reported in
 * *states (QF_free; NULL and 0 when nothing). QF_ERR_BAD_CURVE for data it cannot fix
 * (counts, knots running backwards by more, weights not positive, values not finite). */
int QF_CURVE_fix_spline_data(QF_CURVE_spline_t *spline, int mode, int reserved, int *n_states,
                             QF_CURVE_state_t **states);
/* Smoothing (mode 1): every interior knot where the curve is only continuous in position and
 * its two tangents differ by at most angle_tolerance is removed once when that moves the curve
 * by at most distance_tolerance; the spline's arrays are rewritten in place (num_poles may
 * shrink). States 0, 1 and 6 report each such knot. */
int QF_CURVE_smooth_spline_data(QF_CURVE_spline_t *spline, int mode, double distance_tolerance,
                                double angle_tolerance, int *n_states, QF_CURVE_state_t **states);

/* Fitted spline through points: points[3 n]; slopes[6] the start and end tangent directions
 * used by slope_type 1 (start), 2 (end), 3 (both), 0 none; weights[n] and point_indices[n] are
 * accepted (an interpolating fit passes through every point). degree 1 .. n - 1 (with slopes
 * up to n + 1). Parameters by chord length over [0, 1]. Consecutive points that coincide
 * within 1e-10 are taken once: the spline is then made and QF_WARN_FIT_POINTS_MERGED given. */
typedef struct QF_MODL_fit_data_s {
    const double *points;
    const double *slopes;
    const double *weights;
    const int *point_indices;
    int slope_type;
    int num_points;
    int degree;
} QF_MODL_fit_data_t;
int QF_MODL_create_fitted_spline(const QF_MODL_fit_data_t *data, double *max_error,
                                 int *max_error_index, tag_t *spline);

/* One string of curves (QF_MODL_create_string_list): string_count strings, string[i] curves in
 * string i, dir[i] +1 or -1 the sense of its first curve, curves listed in id (all strings one
 * after another). Freed with QF_MODL_free_string_list. */
typedef struct QF_STRING_s {
    int num;
    int *string;
    int *dir;
    tag_t *id;
} QF_STRING_t, *QF_STRING_p_t;
int QF_MODL_create_string_list(int string_count, int curve_count, QF_STRING_p_t strings);
int QF_MODL_free_string_list(QF_STRING_p_t strings);

/* Offset direction of the first curve of a string at its start: offset the unit vector on the
 * side of a positive distance (normal x tangent), normal the normal of the curve's plane,
 * tangent the unit tangent in the string's sense. A line takes its plane from the WCS: the
 * WCS Z axis, or the X axis when the line runs along Z. QF_ERR_BAD_CURVE for a curve that is
 * not planar. */
int QF_CURVE_ask_offset_direction(QF_STRING_p_t strings, double offset[3], double normal[3],
                                  double tangent[3]);
/* Offset curves of a string in its plane: distance is read from *distance_text (a C-locale
 * number); a line stays a line, an arc becomes the concentric arc (QF_ERR_BAD_CURVE when its
 * radius would not stay positive), a conic or spline a spline within tolerance (roughness
 * and offset_type are accepted). One offset curve per curve of the string (*curves, QF_free). */
typedef struct QF_CURVE_offset_data_s {
    QF_STRING_p_t input_curves;
    void *reserved;
    double roughness;
    double tolerance;
    int offset_type;
    char **distance_text;
} QF_CURVE_offset_data_t;
int QF_CURVE_create_offset_curve(const QF_CURVE_offset_data_t *data, int *n_curves, tag_t **curves);

/* One spline through the curves of a list joined end to end (join_type 2; each curve may run
 * either way; ends must meet within the modelling distance tolerance), over [0, 1]; the
 * members stay. *scratch is 0. QF_ERR_BAD_CURVE when the ends do not meet. */
/* The parameter range of a curve object and whether its parameterisation is periodic (a full
 * circle; splines of this system are never periodic). */
int QF_CURVE_ask_parameterization(tag_t curve, double range[2], int *periodic);

/* One point of a spline through points: the point, and a slope there when slope_type is 1. */
typedef struct QF_CURVE_pt_slope_s {
    double point[3];
    int slope_type; /* 0 none, 1 the slope given */
    double slope[3];
} QF_CURVE_pt_slope_t;
/* Error codes of the spline through points: the degree is too high for the points and slopes
 * given, or too low for them. */
#define QF_ERR_DEGREE_TOO_HIGH 875261
#define QF_ERR_DEGREE_TOO_LOW  875264
/* A spline of the degree through the points in order (not periodic: periodicity must be 0),
 * with slopes at its first and last point where given (slopes elsewhere are refused); chord
 * length parameters over [0, 1]. A degree above the number of points and slopes less one gives
 * 875261, one below 1 gives 875264. */
int QF_CURVE_create_spline_thru_pts(int degree, int periodicity, int num_points,
                                    const QF_CURVE_pt_slope_t *points, tag_t *spline);

int QF_CURVE_create_joined_curve(QF_list_p_t curves, int join_type, tag_t *joined, int *scratch);

/* Length of a line, arc, conic or spline between two normalised parameters (0 start, 1 end). */
int QF_CURVE_ask_arc_length(tag_t curve, double start, double end, double *length);

/* ------------------------------------------------------------------------------------------ */
/* Groups                                                                                     */

/* Group (type 15) of objects of the work part; members must be live objects of that part. */
int QF_GROUP_create_group(const tag_t *members, int n_members, tag_t *group);
int QF_GROUP_add_member_to_group(tag_t member, tag_t group);
/* Dissolves a group: the group goes, its members stay. */
int QF_GROUP_ungroup_top(tag_t group);
/* Members in order, as an allocated array freed with QF_free (NULL when empty). */
int QF_GROUP_ask_group_data(tag_t group, tag_t **members, int *n_members);
/* Groups the object belongs to (allocated, QF_free). */
int QF_GROUP_ask_groups_of_object(tag_t object, tag_t **groups, int *n_groups);
/* The first group the object belongs to (0 when none). */
int QF_GROUP_ask_group_of_tag(tag_t object, tag_t *group);

/* ------------------------------------------------------------------------------------------ */
/* Assemblies: components, occurrences and reference sets                                    */

typedef struct QF_ASSEM_options_s {
    int load_options; /* 0 as saved, 1 from the search directories */
    int load_components;
    int load_fully;
    int load_latest;
    int substitution;
    int version_check;
    int apply_to_all_levels;
    int failure_action; /* 1 stop on a component that fails to load */
    int reserved9;
    int report_failures;
} QF_ASSEM_options_t;
int QF_ASSEM_ask_assem_options(QF_ASSEM_options_t *options);
int QF_ASSEM_set_assem_options(const QF_ASSEM_options_t *options);
/* Directories (with or without a final separator) searched for component part files. */
int QF_ASSEM_set_search_directories(int count, char **directories, const logical *sub_directories);

tag_t QF_ASSEM_ask_work_part(void);
int QF_ASSEM_set_work_part(tag_t part);
/* The work occurrence: 0, the root of the work part. */
tag_t QF_ASSEM_ask_work_occurrence(void);

/* Adds an instance of the part file part_name to parent: the child is the loaded part of that
 * name or is loaded now; origin and the X and Y rows of the orientation (csys_matrix[6]) place
 * it; layer -1 keeps the child's layers, else 1..256. The instance (type 68) and its
 * occurrence (type 63) are made even when the child cannot be loaded: *load_status says so. */
int QF_ASSEM_add_part_to_assembly(tag_t parent, const char *part_name, const char *refset_name,
                                  const char *instance_name, const double origin[3],
                                  const double csys_matrix[6], int layer, tag_t *instance,
                                  QF_PART_load_status_t *load_status);
/* Makes a new, empty, loaded part (not written) of the given units and instances it. The
 * objects given (n_objects, of parent) are moved into it. */
int QF_ASSEM_create_component_part(tag_t parent, const char *part_name, const char *refset_name,
                                   const char *instance_name, int units, int layer,
                                   const double origin[3], const double csys_matrix[6],
                                   int n_objects, const tag_t *objects, tag_t *instance);
/* The occurrence (type 63) of an instance under parent_occ (0: the root). */
int QF_ASSEM_ask_part_occ_of_inst(tag_t parent_occ, tag_t instance, tag_t *occurrence);
tag_t QF_ASSEM_ask_inst_of_part_occ(tag_t occurrence);
tag_t QF_ASSEM_ask_prototype_of_occ(tag_t occurrence); /* the child part, 0 when not loaded */
tag_t QF_ASSEM_ask_parent_of_instance(tag_t instance);
logical QF_ASSEM_is_occurrence(tag_t object);
/* Child part file, reference set, instance name, origin, orientation and the 4x4 transform
 * (rows: rotation columns with translation in the last column). Texts: buffers of
 * QF_MAX_FSPEC_LEN + 1 and QF_MAX_NAME_LEN + 1 bytes. */
int QF_ASSEM_ask_component_data(tag_t occurrence, char part_name[QF_MAX_FSPEC_LEN + 1],
                                char refset_name[QF_MAX_NAME_LEN + 1],
                                char instance_name[QF_MAX_NAME_LEN + 1], double origin[3],
                                double csys_matrix[9], double transform[4][4]);
/* Objects of the child part seen through the occurrence. */
int QF_ASSEM_count_ents_in_part_occ(tag_t occurrence);
tag_t QF_ASSEM_cycle_ents_in_part_occ(tag_t occurrence, tag_t object);

int QF_ASSEM_create_ref_set(const char *name, const double origin[3], const double matrix[9],
                            const tag_t *members, int n_members, tag_t *refset);
int QF_ASSEM_add_ref_set_members(tag_t refset, int n_members, const tag_t *members);
/* Name, origin, matrix and members (allocated, QF_free). */
int QF_ASSEM_ask_ref_set_data(tag_t refset, char name[QF_MAX_NAME_LEN + 1], double origin[3],
                              double matrix[9], int *n_members, tag_t **members);

/* ------------------------------------------------------------------------------------------ */
/* Bodies and lists                                                                           */

int QF_MODL_create_list(QF_list_p_t *list);
int QF_MODL_put_list_item(QF_list_p_t list, tag_t item);
int QF_MODL_ask_list_count(QF_list_p_t list, int *count);
/* Item index from 0. */
int QF_MODL_ask_list_item(QF_list_p_t list, int index, tag_t *item);
int QF_MODL_delete_list(QF_list_p_t *list);

/* Body object of a kernel body, in the work part (the existing object when there is one). */
int QF_KV_create_obj_from_kv_tag(int32_t kv_body, tag_t *body);
/* The kernel tag of a body object, 0 for other objects. */
int32_t QF_KV_ask_kv_tag_of_object(tag_t object);
int QF_KV_ask_object_of_kv_tag(int32_t kv_tag, tag_t *object);
int QF_MODL_ask_body_type(tag_t body, int *body_type);
/* Face and edge objects (70/2, 70/3) of a body; made on first request. */
int QF_MODL_ask_body_faces(tag_t body, QF_list_p_t *faces);
int QF_MODL_ask_body_edges(tag_t body, QF_list_p_t *edges);
int QF_MODL_edit_face_grid_count(tag_t body, int u_count, int v_count);
int QF_MODL_ask_face_grid_count(tag_t body, int *u_count, int *v_count);

/* ------------------------------------------------------------------------------------------ */
/* Drafting preferences of the work part: 100 integers, 70 reals, radius and diameter symbols
 * (at most 6 characters, 8-byte buffers); a second group of 10 integers and 5 reals is reached
 * through qf5523_/qf5524_. */
int QF_DRF_ask_preferences(int integers[100], double reals[70], char radius_symbol[8],
                           char diameter_symbol[8]);
int QF_DRF_set_preferences(const int integers[100], const double reals[70],
                           const char *radius_symbol, const char *diameter_symbol);

/* ------------------------------------------------------------------------------------------ */
/* Views (type 60; made and arranged in layouts by the numbered routines of cadapi/qf_legacy.h) */

/* The view of that name in the work part: 0, or QF_ERR_NOT_FOUND (*view 0). */
int QF_VIEW_ask_tag_of_view_name(const char *name, tag_t *view);
/* Kind of a view (QF_VIEW_*_KIND of cadapi/views.h: 0 model view, 1 placed on a drawing, 2 a
 * drawing's own view), subtype 0. */
int QF_VIEW_ask_type(tag_t view, int *type, int *subtype);

/* ------------------------------------------------------------------------------------------ */
/* Further enquiries and modelling services                                                   */

/* Next object of the work part after *object (0 starts) whose name is name (exactly); *object
 * is 0 at the end. */
int QF_OBJ_cycle_by_name(const char *name, tag_t *object);
/* Members of a reference set (allocated, QF_free; NULL when empty). */
int QF_ASSEM_ask_ref_set_members(tag_t refset, int *n_members, tag_t **members);
/* Number of palette entries counting the unused entry 0: colours 1..count-1 exist. */
int QF_DISP_ask_color_count(int *count);
/* The body of a face or edge object (70/2, 70/3). */
int QF_MODL_ask_face_body(tag_t face, tag_t *body);
int QF_MODL_ask_edge_body(tag_t edge, tag_t *body);
/* A new curve of the work part along the edge's curve over the edge (QF_ERR_BAD_CURVE for a
 * curve this layer does not turn into a CAD curve). */
int QF_MODL_create_curve_from_edge(tag_t edge, tag_t *curve);
/* Kind of a face object's surface: 16 cylinder, 17 cone, 18 sphere, 19 of revolution (a torus
 * or a spun surface), 20 extrusion, 22 plane, 43 B-surface (parametric), 65 offset, 70 a
 * surface of no other kind. */
#define QF_MODL_CYLINDRICAL_FACE 16
#define QF_MODL_CONICAL_FACE     17
#define QF_MODL_SPHERICAL_FACE   18
#define QF_MODL_REVOLVED_FACE    19
#define QF_MODL_EXTRUDED_FACE    20
#define QF_MODL_PLANAR_FACE      22
#define QF_MODL_PARAMETRIC_FACE  43
#define QF_MODL_OFFSET_FACE      65
#define QF_MODL_INVALID_FACE     70
int QF_MODL_ask_face_type(tag_t face, int *type);
/* Modelling tolerances of the work part: distance in part units, angle in degrees. */
int QF_MODL_ask_distance_tolerance(double *tolerance);
int QF_MODL_ask_angle_tolerance(double *tolerance);
/* Spline from num_poles homogeneous poles {x*w, y*w, z*w, w} (4 doubles each), the order and
 * num_poles + order knots, over the whole knot range; the same checks as
 * QF_CURVE_create_spline. */
int QF_MODL_create_spline(int num_poles, int order, const double *knots, const double *poles,
                          tag_t *spline);
/* Mass properties of n body objects taken together. type 1 solid (volume), 2 sheet (area
 * only); units 1 inch, 2 foot, 3 centimetre, 4 metre for lengths (mass = density x volume);
 * accuracy_type and accuracy are accepted (the kernel's own accuracy is used). props[0] area,
 * props[1] volume, props[2] mass, props[3..5] centre of gravity (absolute); the other entries
 * of props[47] and stats[13] are 0. */
int QF_MODL_ask_mass_props_3d(const tag_t *objects, int n_objects, int type, int units,
                              double density, int accuracy_type, const double accuracy[11],
                              double props[47], double stats[13]);
/* out = {p*w, w}. */
void QF_VEC3_vec4_homogen(const double p[3], double w, double out[4]);
/* Solid primitives as new body objects of the work part; sizes are decimal texts in part units,
 * the direction any length (the axis), sign 0 (no boolean with other bodies). A cylinder of a
 * height and diameter on origin; a cone or frustum of a height with diameters {at origin, at
 * the top}; a sphere of a diameter about a centre. QF_ERR_BAD_ARGUMENT for a text that is not
 * a number, QF_ERR_KERNEL for sizes the kernel refuses. */
int QF_MODL_create_cyl1(int sign, const double origin[3], const char *height, const char *diameter,
                        const double direction[3], tag_t *body);
int QF_MODL_create_cone1(int sign, const double origin[3], const char *height,
                         const char *const diameters[2], const double direction[3], tag_t *body);
int QF_MODL_create_sphere1(int sign, const double centre[3], const char *diameter, tag_t *body);
/* Datums of the work part: a fixed datum axis from start to end (QF_ERR_BAD_ARGUMENT when they
 * coincide); a fixed datum plane through origin with a normal of any length. */
int QF_MODL_create_fixed_daxis(const double start[3], const double end[3], tag_t *axis);
int QF_MODL_create_fixed_dplane(const double origin[3], const double normal[3], tag_t *plane);
/* A datum axis, datum plane or plane: its origin (the axis start), direction (the axis end, or
 * the plane's unit normal) and orientation rows X, Y, Z (Z the normal; identity for an axis);
 * any pointer may be null. */
int QF_MODL_ask_datum(tag_t datum, double origin[3], double direction[3], double orientation[9]);
/* An empty string list (a spine of no curves). */
int QF_MODL_init_string_list(QF_STRING_p_t strings);
/* The ruled sheet between two sections of one curve each (a line, arc or spline), a section
 * of direction -1 taken the other way; alignment 1 (by parameter) or 2. The spine, values,
 * the two words and the tolerances are accepted. QF_ERR_BAD_CURVE for a curve of another kind,
 * QF_ERR_KERNEL when the kernel makes no sheet. */
int QF_MODL_create_ruled(QF_STRING_p_t sections, QF_STRING_p_t spine, int *alignment,
                         double *values, int *a, int *b, int c, const double tolerances[3],
                         tag_t *body);
/* Removes the feature parameters of the bodies listed; this layer keeps none. */
int QF_MODL_delete_body_parms(QF_list_p_t bodies);
/* Loops of a bounded plane: num_loops loops of num_curves[i] curves each, the curves of all
 * loops one after another in curves, dirs[i] the direction of loop i (1). */
typedef struct QF_MODL_bplane_data_s {
    int num_loops;
    int *num_curves;
    tag_t *curves;
    int *dirs;
} QF_MODL_bplane_data_t;
/* The planar sheet body bounded by the loops (lines, arcs, ellipses, splines; each loop's
 * curves in order, either way round), the first loop giving the side the sheet faces;
 * tolerances {distance, angle, distance}: the curves must lie in one plane and meet within
 * the first. QF_ERR_BAD_CURVE when they do not lie in one plane, QF_ERR_KERNEL when the
 * kernel makes no face. */
int QF_MODL_create_bplane(const QF_MODL_bplane_data_t *data, const double tolerances[3],
                          tag_t *body);
/* The B-surface (nu x nv poles {x, y, z, w} in u-major order, orders, all knots one by one)
 * as a sheet body trimmed by loops of curves lying on it (senses[k] -1: curve k taken the
 * other way; each loop's curves head to tail), within tolerance. The two flags are set to 0.
 * QF_ERR_BAD_ARGUMENT for bad surface data, QF_ERR_BAD_CURVE for a curve without geometry,
 * QF_ERR_KERNEL when the kernel makes no face. */
int QF_MODL_cre_2dtrim_bsurf(int nu, int nv, int u_order, int v_order, const double *u_knots,
                             const double *v_knots, const double *poles, int n_loops,
                             const int *counts, const int *senses, const tag_t *curves,
                             double tolerance, tag_t *body, int *flag1, int *flag2);
/* Points where two objects meet within tolerance: two curves (lines, arcs, ellipses,
 * splines), or a curve and a datum plane (either order). *points holds 3 doubles per point
 * (QF_free; NULL when none). QF_ERR_WRONG_TYPE for other objects. */
int QF_MODL_intersect_objects(tag_t object1, tag_t object2, double tolerance, int *n_points,
                              double **points);
/* B-surface data (fields in this order): pole counts and orders in u and v, the rational flag
 * (-1 not yet decided), all u knots, all v knots, the poles {x w, y w, z w, w} u fastest. */
typedef struct QF_MODL_bsurface_s {
    int num_poles_u, num_poles_v, order_u, order_v, is_rational;
    double *u_knots, *v_knots;
    double (*poles)[4];
} QF_MODL_bsurface_t;
/* Checks and fixes B-surface data in place: knots that run backwards by less than 1e-11 of
 * their range are made equal (state 8, bit 1 for v), the weights scaled so that the first is 1
 * (state 58), the rational flag set; *states as for splines (QF_free). QF_ERR_BAD_CURVE for
 * data it cannot fix. The tolerance is accepted. */
int QF_MODL_fix_bsurface_data(double tolerance, QF_MODL_bsurface_t *bsurface, int *n_states,
                              QF_CURVE_state_t **states);
/* Smoothing of B-surface data: this layer removes no knots; the data are checked and left as
 * they are, and no state is reported. QF_ERR_BAD_CURVE for counts that make no surface. */
int QF_MODL_smooth_bsurface_data(int mode, int reserved, double distance_tolerance,
                                 double angle_tolerance, QF_MODL_bsurface_t *bsurface,
                                 int *n_states, QF_CURVE_state_t **states);
/* The B-surface as a one-face sheet body over its whole parameter box; no states. */
int QF_MODL_create_bsurface(const QF_MODL_bsurface_t *bsurface, tag_t *body, int *n_states,
                            QF_CURVE_state_t **states);
/* A face object's parameter box {u min, u max, v min, v max}. */
int QF_MODL_ask_face_uv_minmax(tag_t face, double uv[4]);
/* Point and unit normal (the face's, against its surface's for a reversed face) at (u, v);
 * the evaluation kind is accepted. */
typedef struct QF_MODL_face_eval_s {
    double point[3];
    double normal[3];
} QF_MODL_face_eval_t;
int QF_MODL_evaluate_face(tag_t face, int kind, const double uv[2], QF_MODL_face_eval_t *eval);
/* A new sheet body offset from the one face listed by the distance (a decimal text) along the
 * face's normal, over the face's parameter box. */
int QF_MODL_create_face_offset(const char *distance, QF_list_p_t faces, tag_t *body);
/* The mirror image of a body through a datum plane as a new body; a feature of this layer is
 * the body it made (QF_MODL_ask_feat_body gives it back). */
int QF_MODL_create_mirror_body(tag_t body, tag_t plane, tag_t *feature);
int QF_MODL_ask_feat_body(tag_t feature, tag_t *body);
/* The geometry-interface module's surface of two texts: this layer has no such module, so no
 * body is made and *status is QF_ERR_NOT_SUPPORTED. */
void uc5362(const char *text1, const char *text2, tag_t *body, int *status);
/* Nothing is deferred: 0. */
int QF_MODL_update(void);
int UPDATE_do_update_no_message(void);
/* An object logged for deletion at the next update is deleted at once. */
int UPDATE_log_entity_to_delete(tag_t object);
/* Deletes the objects logged for deletion without an update: logging has deleted them already,
 * so nothing is left to do (0). */
int UPDATE_do_delete_no_update(void);
/* libcadmodel: kernel undo partitions (over the kernel layer's partitions). */
int UNDO_KV_create_partition(int32_t *partition);
int UNDO_KV_set_current_partition(int32_t partition);
/* Promotions: solids of an assembly that stand for a component's solid (made in this layer
 * only by the test call QF_TEST_add_promotion). Arrays are allocated (QF_free; NULL when
 * empty); deleted solids are no longer reported. */
int PROM_any_promotions_in_session(logical *any);
int PROM_ask_parts_with_proms(int *n_parts, tag_t **parts);
int PROM_ask_prom_solids_in_part(tag_t part, int *n_solids, tag_t **solids);
/* The instances from the promoted solid's part down to the component holding its base
 * (allocated, QF_free), the last one the instance of that component. */
int QF_MODL_ask_promotion_path(tag_t solid, logical include_last, tag_t **instances, int *n);
/* The component's solid that a promoted solid stands for. */
int QF_MODL_prom_map_object_down(tag_t solid, tag_t *base);
/* libdatamgr: 1 when the object is asleep (never in this layer: every object is loaded). */
int RM_ask_sleep_state(tag_t object, int *asleep);
/* libcadutil: the run environment, 1 for a batch or console run (never 2, where partly
 * loaded parts would need opening fully: this layer loads parts whole). */
int RTENV_ask_env(void);

/* Update of the model after kernel changes: nothing is deferred in this layer. */
int UPDATE_do_update(void);
/* Diagnostics services. The current kernel partition (beside UNDO_KV_set_current_partition). */
int UNDO_KV_ask_current_partition(int32_t *partition);
/* Removes a component instance (type 68) and its occurrence from its parent part; the child
 * part stays loaded. */
int QF_ASSEM_remove_instance(tag_t instance);

/* libdatamgr: marks an object condemned (status 2). */
int RM_condemn_entity(tag_t object);
/* libcadmath: default face grid counts of new solid bodies. */
int PX_ask_default_face_grid_counts(int *u_count, int *v_count);

/* The component occurrences (type 63) standing directly in the part, in creation order
 * (allocated, QF_free; NULL when none). */
int QF_ASSEM_find_immed_old_comps(tag_t part, int *n_components, tag_t **components);

#ifdef __cplusplus
}
#endif

#endif
