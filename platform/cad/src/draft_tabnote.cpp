// Tabular notes of the work part: columns, sections, header rows and rows, and cells with
// their text, preferences and merges, each named by a tag of its own.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cadapi/draft_objects.h"
#include "model.h"

using namespace cad;

namespace {

// The kind is stored with each tag, so a row's tag is refused where a column's is wanted even if
// both have the same index.
enum Kind { COLUMN, SECTION, ROW, CELL };

// A merge is recorded on its starting cell only; the other cells it covers keep -1.
struct Cell {
    tag_t tag;
    std::string text;
    QF_TABNOT_cell_prefs_t prefs;
    int merge[4]; // start row, start column, end row, end column; -1 none
};

// Columns, rows and sections run parallel to their widths, heights and header locations. Rows and
// heights start with the header rows, but row_sections covers only the rows after them: with one
// header row, row index 2 is row_sections[1].
struct Table {
    std::vector<tag_t> columns, sections, rows;
    std::vector<double> widths, heights;
    std::vector<double> origins; // 3 per section
    std::vector<int> header_locations, row_sections;
    int n_header_rows = 0;
    std::vector<Cell> cells; // by row (header rows first), then column
    tag_t matrix = 0;
};

// What a tag of a table's own names: its table, kind and index.
struct Part_of {
    tag_t table;
    Kind kind;
    int index;
};

std::map<tag_t, Table> tables;
std::map<tag_t, Part_of> parts;

const Table *table_of(tag_t tag)
{
    if (!session().initialized || !find_object(tag, QF_tabular_note_type)) return nullptr;
    auto it = tables.find(tag);
    return it == tables.end() ? nullptr : &it->second;
}

// The table and index of a tag of the kind.
const Table *element(tag_t tag, Kind kind, int *index)
{
    // The lookup goes from the tag to its table and index, then through table_of, so an element is
    // found only while its table is. The index is written as soon as the kind matches, even if the
    // table is not found.
    auto it = parts.find(tag);
    if (it == parts.end() || it->second.kind != kind) return nullptr;
    *index = it->second.index;
    return table_of(it->second.table);
}

tag_t name(tag_t table, Kind kind, int index)
{
    // The entry is made before QF_TABNOT_create stores the table, so the tag finds nothing until
    // that last step.
    tag_t t = next_tag();
    parts[t] = Part_of{table, kind, index};
    return t;
}

bool valid(const QF_TABNOT_layout_t &s)
{
    int rows = s.n_header_rows + s.n_rows;
    if (s.n_columns < 1 || s.n_sections < 1 || s.n_header_rows < 0 || s.n_rows < 0) return false;
    // Heights may be null only for a table with no rows at all, and row_sections only when there
    // are no rows beyond the header.
    if (!s.widths || !s.origins || !s.header_locations || !s.cells || (rows > 0 && !s.heights))
        return false;
    if (s.n_rows > 0 && !s.row_sections) return false;
    for (int i = 0; i < s.n_rows; ++i)
        if (s.row_sections[i] < 0 || s.row_sections[i] >= s.n_sections) return false;
    for (int i = 0; i < s.n_merges; ++i) {
        const QF_TABNOT_merge_t &m = s.merges[i];
        // The ends are inclusive and count from 0 with the header rows first, so in a table of 3
        // rows the last permitted end_row is 2. A merge of a single cell passes.
        if (m.row < 0 || m.column < 0 || m.end_row < m.row || m.end_column < m.column ||
            m.end_row >= rows || m.end_column >= s.n_columns)
            return false;
    }
    return true;
}

} // namespace

extern "C" {

int QF_TABNOT_create(const QF_TABNOT_layout_t *layout, tag_t *table)
{
    CAD_NEED_SESSION();
    if (!layout || !table || !valid(*layout)) return QF_ERR_BAD_ARGUMENT;
    *table = 0;
    return guard([&] {
        Part *p = work_part();
        if (!p) return QF_ERR_NO_WORK_PART;
        Object *o = new_object(p, QF_tabular_note_type, 1);
        const QF_TABNOT_layout_t &s = *layout;
        // The table is built in a local and stored in the map once complete, so enquiries cannot
        // find it half filled.
        Table t;
        int rows = s.n_header_rows + s.n_rows;
        t.widths.assign(s.widths, s.widths + s.n_columns);
        t.heights.assign(s.heights, s.heights + rows);
        for (int i = 0; i < s.n_sections; ++i) {
            t.origins.insert(t.origins.end(), s.origins[i], s.origins[i] + 3);
            t.header_locations.push_back(s.header_locations[i]);
            t.sections.push_back(name(o->tag, SECTION, i));
        }
        t.row_sections.assign(s.row_sections, s.row_sections + s.n_rows);
        t.n_header_rows = s.n_header_rows;
        t.matrix = s.matrix;
        for (int c = 0; c < s.n_columns; ++c) t.columns.push_back(name(o->tag, COLUMN, c));
        for (int r = 0; r < rows; ++r) t.rows.push_back(name(o->tag, ROW, r));
        // Cells are numbered row by row, header rows first: with 3 columns, row 2 and column 1 is
        // cell 7. QF_TABNOT_ask_cell_at_row_col relies on the same order.
        for (int i = 0; i < rows * s.n_columns; ++i) {
            const QF_TABNOT_cell_spec_t &c = s.cells[i];
            // A null text is stored as an empty one, because a std::string cannot be made from a
            // null pointer.
            t.cells.push_back(
                Cell{name(o->tag, CELL, i), c.text ? c.text : "", c.prefs, {-1, -1, -1, -1}});
        }
        for (int i = 0; i < s.n_merges; ++i) {
            const QF_TABNOT_merge_t &m = s.merges[i];
            int *merge = t.cells[m.row * s.n_columns + m.column].merge;
            const int v[4] = {m.row, m.column, m.end_row, m.end_column};
            std::memcpy(merge, v, sizeof v);
        }
        tables[o->tag] = t;
        *table = o->tag;
        return QF_OK;
    });
}

int QF_TABNOT_ask_nm_rows(tag_t table, int *n)
{
    const Table *t = table_of(table);
    if (!t || !n) return QF_ERR_WRONG_TYPE;
    *n = static_cast<int>(t->rows.size()) - t->n_header_rows;
    return QF_OK;
}

int QF_TABNOT_ask_nth_row(tag_t table, int i, tag_t *row)
{
    int n = 0;
    if (int rc = QF_TABNOT_ask_nm_rows(table, &n)) return rc;
    // i counts from 0 over the rows after the header. With 2 header rows, i = 0 gives the stored
    // row 2.
    if (!row || i < 0 || i >= n) return QF_ERR_BAD_ARGUMENT;
    *row = table_of(table)->rows[table_of(table)->n_header_rows + i];
    return QF_OK;
}

int QF_TABNOT_ask_nm_header_rows(tag_t table, int *n)
{
    const Table *t = table_of(table);
    if (!t || !n) return QF_ERR_WRONG_TYPE;
    *n = t->n_header_rows;
    return QF_OK;
}

int QF_TABNOT_ask_nth_header_row(tag_t table, int i, tag_t *row)
{
    const Table *t = table_of(table);
    // The header rows lead the list, so i needs no offset, and the bound keeps the other rows out
    // of reach.
    if (!t || !row || i < 0 || i >= t->n_header_rows) return QF_ERR_BAD_ARGUMENT;
    *row = t->rows[i];
    return QF_OK;
}

int QF_TABNOT_ask_nm_columns(tag_t table, int *n)
{
    const Table *t = table_of(table);
    if (!t || !n) return QF_ERR_WRONG_TYPE;
    *n = static_cast<int>(t->columns.size());
    return QF_OK;
}

int QF_TABNOT_ask_nth_column(tag_t table, int i, tag_t *column)
{
    const Table *t = table_of(table);
    if (!t || !column || i < 0 || i >= static_cast<int>(t->columns.size()))
        return QF_ERR_BAD_ARGUMENT;
    *column = t->columns[i];
    return QF_OK;
}

int QF_TABNOT_ask_column_width(tag_t column, double *width)
{
    int i = 0;
    const Table *t = element(column, COLUMN, &i);
    if (!t || !width) return QF_ERR_BAD_ARGUMENT;
    *width = t->widths[i];
    return QF_OK;
}

int QF_TABNOT_ask_row_height(tag_t row, double *height)
{
    int i = 0;
    const Table *t = element(row, ROW, &i);
    if (!t || !height) return QF_ERR_BAD_ARGUMENT;
    *height = t->heights[i];
    return QF_OK;
}

int QF_TABNOT_ask_section_of_row(tag_t row, tag_t *section)
{
    int i = 0;
    const Table *t = element(row, ROW, &i);
    if (!t || !section) return QF_ERR_BAD_ARGUMENT;
    // Header rows belong to the first section.
    int s = i < t->n_header_rows ? 0 : t->row_sections[i - t->n_header_rows];
    *section = t->sections[s];
    return QF_OK;
}

int QF_TABNOT_ask_section_header_location(tag_t section, int *location)
{
    int i = 0;
    const Table *t = element(section, SECTION, &i);
    if (!t || !location) return QF_ERR_BAD_ARGUMENT;
    *location = t->header_locations[i];
    return QF_OK;
}

int QF_DRF_ask_origin(tag_t object, double origin[3])
{
    int i = 0;
    const Table *t = element(object, SECTION, &i);
    if (!t || !origin) return QF_ERR_BAD_ARGUMENT;
    // The origins lie flat, three numbers to a section, so section 2 starts at origins[6]. The tag
    // must be a section's: the table's own tag is not among the elements and is refused.
    std::memcpy(origin, &t->origins[3 * i], 3 * sizeof(double));
    return QF_OK;
}

int QF_TABNOT_ask_cell_at_row_col(tag_t row, tag_t column, tag_t *cell)
{
    int r = 0, c = 0;
    const Table *t = element(row, ROW, &r);
    const Table *u = element(column, COLUMN, &c);
    // Comparing the tables refuses a row and a column that come from different notes, whose
    // indexes would not belong together.
    if (!t || t != u || !cell) return QF_ERR_BAD_ARGUMENT;
    *cell = t->cells[r * t->columns.size() + c].tag;
    return QF_OK;
}

int QF_TABNOT_ask_cell_merge(tag_t cell, tag_t *start_row, tag_t *start_column, tag_t *end_row,
                             tag_t *end_column)
{
    int i = 0;
    const Table *t = element(cell, CELL, &i);
    if (!t || !start_row || !start_column || !end_row || !end_column) return QF_ERR_BAD_ARGUMENT;
    const int *m = t->cells[i].merge;
    // The starting row is -1 for a cell with no merge recorded, which succeeds with four zeros.
    // Cells covered by a merge but not at its start give zeros too.
    bool merged = m[0] >= 0;
    *start_row = merged ? t->rows[m[0]] : 0;
    *start_column = merged ? t->columns[m[1]] : 0;
    *end_row = merged ? t->rows[m[2]] : 0;
    *end_column = merged ? t->columns[m[3]] : 0;
    return QF_OK;
}

int QF_TABNOT_ask_evaluated_cell_text(tag_t cell, char **text)
{
    int i = 0;
    const Table *t = element(cell, CELL, &i);
    if (!t || !text) return QF_ERR_BAD_ARGUMENT;
    *text = nullptr;
    // An empty cell succeeds with a null pointer instead of an empty string, so callers must test
    // the pointer as well as the code.
    if (t->cells[i].text.empty()) return QF_OK;
    return guard([&] {
        *text = dup_string(t->cells[i].text);
        return QF_OK;
    });
}

int QF_TABNOT_ask_cell_prefs(tag_t cell, QF_TABNOT_cell_prefs_t *prefs)
{
    int i = 0;
    const Table *t = element(cell, CELL, &i);
    if (!t || !prefs) return QF_ERR_BAD_ARGUMENT;
    *prefs = t->cells[i].prefs;
    return QF_OK;
}

int QF_TABNOT_ask_matrix(tag_t table, tag_t *matrix)
{
    const Table *t = table_of(table);
    // The matrix is the tag given in the layout, handed back as it was stored.
    if (!t || !matrix) return QF_ERR_WRONG_TYPE;
    *matrix = t->matrix;
    return QF_OK;
}

} // extern "C"
