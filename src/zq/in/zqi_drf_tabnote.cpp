// Tabular notes as records 250 of drafting subtype 7: the table's border lines, numbered in
// the order they are drawn, and the text of its cells, placed as the cells align it.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "cadapi/draft.h"
#include "cadapi/draft_objects.h"
#include "cadapi/draft_read.h"
#include "wfi_types.h"
#include "zqi_drafting.h"
#include "zqi_entity.h"
#include "zqi_readers.h"
#include "zqi_structure.h"

namespace {

// Walks a table's rows and writes its borders as numbered lines and its cell texts as text
// segments into one record. A cursor carries the drawing position and line number through the
// rows, moving right over the columns and down by each row's height, while the merge state travels
// with the table so that cells inside a merge lose their inner borders. Cell text is measured and
// split by making a temporary note, which is deleted again. A change of section closes the borders
// of the one before and restarts the cursor at the new origin.
enum { DRAFT_BY_PARTS = 7, BORDER = 10, HEADERS_BELOW = 2 };
const double ZERO_ANGLE = 1e-11, ITALIC_SLANT = 0.3490658503988659;

// Where the next row starts, the x of the current section and the running line number.
struct Cursor {
    double x, y, z;
    // Each row returns x to this value when it is finished.
    double section_x;
    int line;
};

// A merge is known by the tags of its first and last row and column, not by indices.
struct Merge {
    tag_t start_row, start_col, end_row, end_col;
};

// The merges of one table: those open over further rows and the one active in this row.
struct Merges {
    // A merge enters when a cell reports it and leaves once its end column is passed in its end
    // row.
    std::vector<Merge> open;
    bool active = false;
    Merge current = {0, 0, 0, 0};
};

struct Table {
    tag_t tag;
    WFI_ENTITY *record;
    Merges merges;
};

int border(Table &t, Cursor &c, double x1, double y1, double x2, double y2)
{
    int rc = 0;
    // The number advances only when an element was really appended, so the numbering has no gaps.
    if (WFI_DRAFT_LINE *l = zqi_append<209>(t.record, &rc))
        *l = WFI_DRAFT_LINE{x1, y1, x2, y2, c.line++, BORDER};
    return rc;
}

// The bottom border of every column at the cursor.
int bottom_borders(Table &t, Cursor &c)
{
    int n = 0, rc = QF_TABNOT_ask_nm_columns(t.tag, &n);
    // A local x is used so that the cursor stays where it is; only its line number moves on.
    double x = c.x;
    for (int i = 0; i < n && rc == 0; ++i) {
        tag_t column = 0;
        double w = 0;
        // An unreadable column takes up no width here, as in zqi0165_row, which keeps the two in
        // step.
        if (QF_TABNOT_ask_nth_column(t.tag, i, &column) != 0 ||
            QF_TABNOT_ask_column_width(column, &w) != 0)
            continue;
        rc = border(t, c, x, c.y, x + w, c.y);
        x += w;
    }
    return rc;
}

// The note preferences a cell's preferences give.
void cell_preferences(const QF_TABNOT_cell_prefs_t &p, int ints[100], double reals[70])
{
    // Only these entries are overwritten; the arrays arrive holding the note's own preferences,
    // and the rest must stay as they are.
    ints[9] = p.bold ? 5 : 1;
    // The cell's alignment codes are not the note's: horizontal 0, 1, 2 become 1, 2, 3, and so do
    // vertical 0, 1, 2.
    ints[10] = p.horizontal == 1 ? 2 : p.horizontal == 2 ? 3 : 1;
    ints[40] = p.vertical == 1 ? 2 : p.vertical == 0 ? 1 : 3;
    ints[26] = ints[60] = ints[88] = p.font;
    ints[59] = ints[87] = p.line_width;
    ints[27] = ints[61] = ints[89] = p.colour == 0 ? 1 : p.colour;
    reals[3] = p.angle;
    reals[29] = reals[45] = p.char_size;
    reals[31] = reals[47] = p.spacing;
    reals[44] = p.width_factor;
}

// A text position moved as the cell's alignment places text of width w and height h.
void align(const QF_TABNOT_cell_prefs_t &p, double w, double h, double *x, double *y)
{
    // An angle within ZERO_ANGLE of zero counts as exactly 0, which makes the comparisons with 0
    // below reliable.
    double a = fabs(p.angle) <= ZERO_ANGLE ? 0 : p.angle, s = sin(a), c = cos(a);
    // Without rotation, horizontal 0 moves right by half the width, 2 moves left by half, and 1
    // stays. For w = 10, h = 2, horizontal 2 and vertical 0, the point (20, 5) becomes (15, 4).
    if (p.horizontal == 0) {
        if (a == 0) {
            *x += w / 2;
        } else {
            *y += w * fabs(s) / 2 - h * c;
            *x += w * fabs(c) + h * s;
        }
    } else if (p.horizontal == 2) {
        if (a == 0) {
            *x -= w / 2;
        } else {
            *y -= w * s + h * c;
            *x -= h * fabs(s) + w * c / 2;
        }
    } else if (p.horizontal == 1 && a != 0) {
        *x += w * fabs(c) / 2 + h * s / 2;
        *y -= w * s / 2;
    }
    // The vertical shift runs along y whatever the text angle is.
    if (p.vertical == 0) *y -= h / 2;
    if (p.vertical == 2) *y += h / 2;
}

// The text segments of a temporary note made for a cell: elements 211 and 6.
int note_segments(tag_t note, const QF_TABNOT_cell_prefs_t &p, double w, double h,
                  WFI_ENTITY *record)
{
    if (QF_DRF_set_draft_common(note) != 0) return 0;
    std::string font = zqi_drf_font_name(p.font);
    QF_DRF_ann_step_t step;
    // The zeroed step starts the enquiry, and each call in the loop condition moves it on until
    // kind is 0, so the continue below cannot stall.
    memset(&step, 0, sizeof step);
    int rc = 0;
    while (rc == 0 && QF_DRF_ask_ann_data(&step) == 0 && step.kind != 0) {
        if (step.kind != QF_DRF_ANN_TEXT) continue;
        for (int line = 1; line <= step.count && rc == 0; ++line) {
            int n = 0;
            QF_DRF_count_text_substring(&step, line, &n);
            for (int k = 1; k <= n && rc == 0; ++k) {
                QF_DRF_substring_t sub;
                if (QF_DRF_get_text_substring(&step, line, k, &sub) != 0) continue;
                // Empty substrings give no element, but their text is still released at the end of
                // the pass.
                WFI_TEXT_SEGMENT *t = sub.length > 0 ? zqi_append<211>(record, &rc) : nullptr;
                if (t) {
                    memset(t, 0, sizeof *t);
                    rc |= wfi901(sub.text, &t->text);
                    if (!font.empty()) rc |= wfi901(font.c_str(), &t->font);
                    t->x = sub.position[0];
                    t->y = sub.position[1];
                    align(p, w, h, &t->x, &t->y);
                    t->angle = p.angle;
                    t->slant = p.slant + (p.italic ? ITALIC_SLANT : 0);
                    t->height = sub.params[0];
                    t->width = sub.params[1];
                    t->value1 = sub.params[2];
                    t->value2 = sub.params[3];
                    t->length = sub.length;
                    t->font_number = p.font;
                    const int32_t words[4] = {0, line, k, step.type};
                    memcpy(t->words, words, sizeof words);
                    // Each text segment is paired with one element 6 holding its width, so the two
                    // must be appended together and in the same order.
                    if (double *d = zqi_append<6>(record, &rc)) *d = sub.params[1];
                }
                QF_free(sub.text);
            }
        }
    }
    return rc;
}

} // namespace

extern "C" {

// The text of one cell through a temporary note, placed as the cell aligns it.
int zqi0165_cell_note(const double origin[3], tag_t cell, WFI_ENTITY *record)
{
    char *text = nullptr;
    // No text, blank pointer or failed enquiry means an empty cell, not an error; the row goes on
    // with its borders.
    if (QF_TABNOT_ask_evaluated_cell_text(cell, &text) != 0 || !text || !*text) {
        QF_free(text);
        return 0;
    }
    QF_TABNOT_cell_prefs_t p;
    if (QF_TABNOT_ask_cell_prefs(cell, &p) != 0 || p.hidden) {
        QF_free(text);
        return 0;
    }
    // The cell's text position is relative to the section's origin, which is added here.
    const double at[3] = {p.text_position[0] + origin[0], p.text_position[1] + origin[1], 0};
    const char *lines[1] = {text};
    tag_t note = 0;
    int rc = 0;
    if (QF_DRF_create_note(1, lines, at, 0, &note) == 0) {
        int ints[100];
        double reals[70];
        char rs[8], ds[8];
        // Preferences are set before the note is measured, since the size and height used for
        // alignment depend on font, character size and spacing.
        if (QF_DRF_ask_object_preferences(note, ints, reals, rs, ds) == 0) {
            cell_preferences(p, ints, reals);
            QF_DRF_set_object_preferences(note, ints, reals, rs, ds);
        }
        QF_DRF_text_info_t info;
        if (QF_DRF_ask_draft_aid_text_info(note, &info) == 0) {
            rc = note_segments(note, p, info.size, info.height, record);
            QF_DRF_free_text_info(&info);
        }
        // The note exists only for measuring and is deleted even if storing its segments failed.
        QF_OBJ_delete_object(note);
    }
    QF_free(text);
    return rc;
}

// The borders and cell texts of one row; the cursor moves to the next row.
int zqi0165_row(Table &t, tag_t row, const double origin[3], Cursor &c)
{
    int n = 0;
    double h = 0;
    if (int rc = QF_TABNOT_ask_nm_columns(t.tag, &n)) return rc;
    if (int rc = QF_TABNOT_ask_row_height(row, &h)) return rc;
    Merges &m = t.merges;
    int rc = 0;
    for (int i = 0; i < n && rc == 0; ++i) {
        tag_t column = 0, cell = 0;
        double w = 0;
        if (QF_TABNOT_ask_nth_column(t.tag, i, &column) != 0 ||
            QF_TABNOT_ask_column_width(column, &w) != 0 ||
            QF_TABNOT_ask_cell_at_row_col(row, column, &cell) != 0)
            continue;
        // A merge is looked up only while none is active. A cell that reports none may still lie
        // in a merge begun in a row above, which is found by its start column.
        if (!m.active) {
            Merge info = {0, 0, 0, 0};
            QF_TABNOT_ask_cell_merge(cell, &info.start_row, &info.start_col, &info.end_row,
                                     &info.end_col);
            if (info.start_row) {
                // Every open merge is kept, however many there are.
                m.current = info;
                m.active = true;
                m.open.push_back(info);
            } else {
                for (const Merge &o : m.open)
                    if (o.start_col == column) {
                        m.current = o;
                        m.active = true;
                        break;
                    }
            }
        }
        // Inside a merge the top border is drawn only in its first row and the left one only in
        // its first column. A merge over two rows and two columns thus gets two top pieces and two
        // left pieces, with no lines between its cells.
        if (!m.active || m.current.start_row == row) rc |= border(t, c, c.x, c.y, c.x + w, c.y);
        if (!m.active || m.current.start_col == column) rc |= border(t, c, c.x, c.y, c.x, c.y - h);
        rc |= zqi0165_cell_note(origin, cell, t.record);
        c.x += w;
        // Passing the end column ends the merge for this row; it stays open for later rows unless
        // this is its last. A merge within a single row is therefore opened and removed in the
        // same pass.
        if (m.active && m.current.end_col == column) {
            m.active = false;
            if (m.current.end_row == row)
                for (size_t k = 0; k < m.open.size(); ++k)
                    if (m.open[k].start_row == m.current.start_row &&
                        m.open[k].start_col == m.current.start_col) {
                        m.open.erase(m.open.begin() + (long)k);
                        break;
                    }
        }
    }
    // Cells draw only their left side, so the row's right edge is closed here. Bottom edges come
    // from the next row's top borders or from bottom_borders.
    rc |= border(t, c, c.x, c.y, c.x, c.y - h);
    c.y -= h;
    c.x = c.section_x;
    return rc;
}

// The table's header rows, drawn at the cursor.
int zqi0165_header_rows(Table &t, const double origin[3], Cursor &c)
{
    int n = 0, rc = QF_TABNOT_ask_nm_header_rows(t.tag, &n);
    for (int i = 0; i < n && rc == 0; ++i) {
        tag_t row = 0;
        // Header rows take the same path as body rows and share the cursor and merge state; one
        // that cannot be fetched is skipped.
        if (QF_TABNOT_ask_nth_header_row(t.tag, i, &row) == 0) rc = zqi0165_row(t, row, origin, c);
    }
    return rc;
}

int zqi0165(tag_t object, int part, WFI_ENTITY **out)
{
    *out = nullptr;
    WFI_ENTITY *e = nullptr;
    if (int rc = wfi200(WFI_TYPE_NOTE, &e)) return rc;
    wfi251(e, object);
    int rc = 0;
    if (int32_t *s = zqi_append<8>(e, &rc)) *s = DRAFT_BY_PARTS;
    tag_t matrix = 0;
    if (rc == 0 && QF_TABNOT_ask_matrix(object, &matrix) == 0 && matrix) {
        WFI_ENTITY *m = nullptr;
        rc = im2000(matrix, part, &m);
        if (WFI_ENTITY_REF *r = zqi_append<102>(e, &rc)) r->entity = m;
    }
    // The merge state belongs to this table alone.
    Table t{object, e, {}};
    Cursor c = {0, 0, 0, 0, 0};
    double origin[3] = {0, 0, 0};
    tag_t previous = 0;
    int location = 1, n = 0;
    if (rc == 0) rc = QF_TABNOT_ask_nm_rows(object, &n);
    for (int i = 0; i < n && rc == 0; ++i) {
        tag_t row = 0, section = 0;
        if (QF_TABNOT_ask_nth_row(object, i, &row) != 0 ||
            QF_TABNOT_ask_section_of_row(row, &section) != 0)
            continue;
        if (section != previous) {
            int now = 1;
            QF_TABNOT_ask_section_header_location(section, &now);
            // On the first section there is nothing to close, so this step waits until a previous
            // one exists.
            if (previous) {
                if (now == HEADERS_BELOW) rc |= zqi0165_header_rows(t, origin, c);
                rc |= bottom_borders(t, c);
            }
            QF_DRF_ask_origin(section, origin);
            // Position starts afresh but the line number is carried over: after 40 lines the next
            // section begins with number 40.
            c = Cursor{origin[0], origin[1], origin[2], origin[0], c.line};
            // Only the first section's origin is stored as the record's point.
            if (!previous)
                if (WFI_XYZ *p = zqi_append<1>(e, &rc)) *p = {origin[0], origin[1], origin[2]};
            if (now == 1) rc |= zqi0165_header_rows(t, origin, c);
            previous = section;
            location = now;
        }
        rc |= zqi0165_row(t, row, origin, c);
    }
    // The loop closes a section only when another follows, so the last one gets its lower headers
    // and bottom borders here.
    if (rc == 0 && location == HEADERS_BELOW) rc = zqi0165_header_rows(t, origin, c);
    if (rc == 0) rc = bottom_borders(t, c);
    // Unlike the 250 and 260 readers, a failure here leaves *out null.
    if (rc != 0) return rc;
    // An optional hook: it is called only if present, with the filled record and before wfi115.
    if (zqies0600) zqies0600(object, part, e);
    rc = wfi115(part, e);
    if (rc == 0) *out = e;
    return rc;
}

} // extern "C"
