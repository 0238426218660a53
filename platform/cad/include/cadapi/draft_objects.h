/* Section lines (type 202), GD&T objects (type 248) and tabular notes (type 165) of the work part: made with their data
 * and asked back by readers. Their data live for the session (they are not written to part
 * files). */
#ifndef CADAPI_DRAFT_OBJECTS_H
#define CADAPI_DRAFT_OBJECTS_H

#include "cadapi/qf.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QF_section_line_type 202
/* Section line kinds */
#define QF_DRAW_SIMPLE_SXLINE   1
#define QF_DRAW_STEPPED_SXLINE  2
#define QF_DRAW_REVOLVED_SXLINE 3
#define QF_DRAW_HALF_SXLINE     4

/* Display data: arrow length, arrow angle, arrowhead length, border-to-arrow distance and
 * stub length; the arrow placement (2, 3 and 4 put arrows at segment ends) and the arrow style
 * (1 or 3 filled, 2 open). */
typedef struct QF_DRAW_sxline_display_s {
    double values[5];
    int placement;
    int style;
} QF_DRAW_sxline_display_t;

/* A section line of a kind with n segments: kind of each (1 a cut segment of a line, others
 * bends and arrows) and its curve. */
int QF_DRAW_create_sxline(int type, const QF_DRAW_sxline_display_t *display, int n,
                          const int *kinds, const tag_t *curves, tag_t *sxline);
/* Display data; *status 0, or 1 for a section line that is not shown. */
int QF_DRAW_ask_sxline_display(tag_t sxline, QF_DRAW_sxline_display_t *display, int *status);
int QF_DRAW_ask_sxline_type(tag_t sxline, int *type);
/* The segments of a section line of that kind (an array freed with QF_free; *n 0 and NULL when
 * none); QF_ERR_WRONG_TYPE for a section line of another kind. */
int QF_DRAW_ask_simple_sxline(tag_t sxline, int *n, tag_t **segments);
int QF_DRAW_ask_stepped_sxline(tag_t sxline, int *n, tag_t **segments);
int QF_DRAW_ask_revolved_sxline(tag_t sxline, int *n, tag_t **segments);
int QF_DRAW_ask_half_sxline(tag_t sxline, int *n, tag_t **segments);
/* Kind and curve of a segment. */
int QF_DRAW_ask_sxline_sxseg(tag_t segment, int *kind, tag_t *curve);

/* GD&T objects: frames and other members (objects of the part), an orientation matrix (0 none)
 * and leaders. A leader runs from L1 to L2, through n intermediate points M(1)..M(n) back to
 * L3, and ends in a terminator of kind k (0 none) at L4. */
#define QF_gdt_type 248
typedef struct QF_GDT_leader_s {
    double l1[3], l2[3], l3[3], l4[3];
    int n_points;
    double (*points)[3]; /* the intermediate points (asked: an array freed with QF_free) */
    int terminator;
    double value104, value128, value256;
    int line_colour, line_font, line_width;
    int terminator_colour, terminator_font;
    double terminator_width;
    int value200, value208;
    short arrow_kind;
    double angle; /* radians */
} QF_GDT_leader_t;
int QF_GDT_create(int n_frames, const tag_t *frames, int n_others, const tag_t *others,
                  tag_t matrix, int n_leaders, const QF_GDT_leader_t *leaders, tag_t *gdt);
/* Frames and other members (arrays freed with QF_free, NULL when none). */
int QF_GDT_ask_tags(tag_t gdt, int *n_frames, tag_t **frames, int *n_others, tag_t **others);
int QF_GDT_ask_num_leaders(tag_t gdt, int *n);
/* Leader i (0-based). */
int QF_GDT_ask_leader(tag_t gdt, int i, QF_GDT_leader_t *leader);
/* The orientation matrix object (0 none). */
int QF_GDT_ask_matrix(tag_t gdt, tag_t *matrix);

/* Tabular notes (type 165 subtype 1): columns of a width, rows of a height in sections, each
 * section with its origin (the top left corner of its first row) and header location (1 headers
 * above, 2 below), header rows drawn with every section, and cells with their evaluated text,
 * preferences and merges. Rows, columns, sections and cells are named by tags of their own. */
#define QF_tabular_note_type 165
typedef struct QF_TABNOT_cell_prefs_s {
    int font;
    double width_factor; /* real preference 45 */
    double char_size;    /* real preferences 30, 46 */
    int horizontal;      /* alignment: 0 left, 1 centre, 2 right */
    int vertical;        /* alignment: 0 top, 1 middle, 2 bottom */
    double angle;        /* text angle */
    double slant;
    unsigned char bold;      /* integer preference 10 */
    unsigned char italic;    /* adds 20 degrees of slant */
    double spacing;          /* real preferences 32, 48 */
    unsigned char hidden;    /* the cell's text is not shown */
    int line_width;          /* integer preferences 60, 88 */
    int colour;              /* integer preferences 28, 62, 90 (0 counts as 1) */
    double text_position[2]; /* relative to the section origin */
} QF_TABNOT_cell_prefs_t;
typedef struct QF_TABNOT_cell_spec_s {
    const char *text;
    QF_TABNOT_cell_prefs_t prefs;
} QF_TABNOT_cell_spec_t;
/* A merge of the cells from (row, column) to (end row, end column), row numbers counting the
 * header rows first, 0-based. */
typedef struct QF_TABNOT_merge_s {
    int row, column, end_row, end_column;
} QF_TABNOT_merge_t;
typedef struct QF_TABNOT_spec_s {
    int n_columns;
    const double *widths;
    int n_sections;
    const double (*origins)[3];
    const int *header_locations;
    int n_header_rows;
    int n_rows;
    const double *heights; /* header rows first */
    const int *row_sections;
    const QF_TABNOT_cell_spec_t *cells; /* (header rows + rows) x columns, by row */
    int n_merges;
    const QF_TABNOT_merge_t *merges;
    tag_t matrix;
} QF_TABNOT_layout_t;
int QF_TABNOT_create(const QF_TABNOT_layout_t *layout, tag_t *table);
int QF_TABNOT_ask_nm_rows(tag_t table, int *n);
int QF_TABNOT_ask_nth_row(tag_t table, int i, tag_t *row); /* 0-based */
int QF_TABNOT_ask_nm_header_rows(tag_t table, int *n);
int QF_TABNOT_ask_nth_header_row(tag_t table, int i, tag_t *row);
int QF_TABNOT_ask_nm_columns(tag_t table, int *n);
int QF_TABNOT_ask_nth_column(tag_t table, int i, tag_t *column);
int QF_TABNOT_ask_column_width(tag_t column, double *width);
int QF_TABNOT_ask_row_height(tag_t row, double *height);
int QF_TABNOT_ask_section_of_row(tag_t row, tag_t *section);
int QF_TABNOT_ask_section_header_location(tag_t section, int *location);
/* The origin of a section. */
int QF_DRF_ask_origin(tag_t object, double origin[3]);
int QF_TABNOT_ask_cell_at_row_col(tag_t row, tag_t column, tag_t *cell);
/* Merge of a cell that starts one: its start and end row and column (0 everywhere for others). */
int QF_TABNOT_ask_cell_merge(tag_t cell, tag_t *start_row, tag_t *start_column, tag_t *end_row,
                             tag_t *end_column);
/* Evaluated text of a cell (a copy freed with QF_free; NULL when empty). */
int QF_TABNOT_ask_evaluated_cell_text(tag_t cell, char **text);
int QF_TABNOT_ask_cell_prefs(tag_t cell, QF_TABNOT_cell_prefs_t *prefs);
int QF_TABNOT_ask_matrix(tag_t table, tag_t *matrix);

#ifdef __cplusplus
}
#endif

#endif
