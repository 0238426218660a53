// The schema of a part file: the CREATE TABLE statements of its tables, and the statements and
// key of its layer and drafting rows.
#include "partfile_schema.h"

#include <string>

namespace cad::pf {

// Holds the SQL texts and the two helpers that the part writer builds on. Writing a part does not
// run the CREATE TABLE texts: open_writer copies a ready database image, so a change here reaches
// written files only when the images are made again. json_integers turns an int array into the
// text that the json_each statements expand into rows, and layers_and_drafting_key turns the same
// kind of values into the key by which begin_filled_part_rows decides whether rows already written
// can be used again. Tables keyed by object alone take one row per object; those keyed with seq
// take a numbered list.
const char *const kPartSchema = R"SQL(
CREATE TABLE part_info(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE layer(layer INTEGER PRIMARY KEY, status INTEGER NOT NULL);
CREATE TABLE drafting(grp INTEGER NOT NULL, idx INTEGER NOT NULL, value REAL NOT NULL,
                      PRIMARY KEY(grp, idx));
CREATE TABLE object(id INTEGER PRIMARY KEY, type INTEGER NOT NULL, subtype INTEGER NOT NULL,
                    status INTEGER NOT NULL, name TEXT, layer INTEGER NOT NULL,
                    color INTEGER NOT NULL, font INTEGER NOT NULL, width INTEGER NOT NULL,
                    blank INTEGER NOT NULL, matrix INTEGER);
CREATE TABLE attribute(object INTEGER NOT NULL, seq INTEGER NOT NULL, kind INTEGER NOT NULL,
                       title TEXT NOT NULL, int_value INTEGER, real_value REAL,
                       time_date INTEGER, time_time INTEGER, string_value TEXT,
                       PRIMARY KEY(object, seq));
CREATE TABLE point(object INTEGER PRIMARY KEY, x REAL, y REAL, z REAL);
CREATE TABLE line(object INTEGER PRIMARY KEY, x1 REAL, y1 REAL, z1 REAL, x2 REAL, y2 REAL, z2 REAL);
CREATE TABLE arc(object INTEGER PRIMARY KEY, start_angle REAL, end_angle REAL,
                 cx REAL, cy REAL, cz REAL, radius REAL);
CREATE TABLE conic(object INTEGER PRIMARY KEY, kind INTEGER, rotation REAL, start_param REAL,
                   end_param REAL, cx REAL, cy REAL, cz REAL, k1 REAL, k2 REAL);
CREATE TABLE spline(object INTEGER PRIMARY KEY, num_poles INTEGER, ord INTEGER, rational INTEGER,
                    start_param REAL, end_param REAL, knots BLOB, poles BLOB);
CREATE TABLE matrix(object INTEGER PRIMARY KEY, xx REAL, xy REAL, xz REAL, yx REAL, yy REAL,
                    yz REAL, zx REAL, zy REAL, zz REAL);
CREATE TABLE csys(object INTEGER PRIMARY KEY, ox REAL, oy REAL, oz REAL);
CREATE TABLE model_bounds(object INTEGER PRIMARY KEY, b0 REAL, b1 REAL, b2 REAL, b3 REAL,
                          b4 REAL, b5 REAL);
CREATE TABLE member(holder INTEGER NOT NULL, seq INTEGER NOT NULL, member INTEGER NOT NULL,
                    PRIMARY KEY(holder, seq));
CREATE TABLE refset(object INTEGER PRIMARY KEY, name TEXT NOT NULL, ox REAL, oy REAL, oz REAL,
                    xx REAL, xy REAL, xz REAL, yx REAL, yy REAL, yz REAL, zx REAL, zy REAL, zz REAL);
CREATE TABLE component(object INTEGER PRIMARY KEY, instance INTEGER NOT NULL,
                       part_file TEXT NOT NULL, refset_name TEXT NOT NULL,
                       instance_name TEXT NOT NULL, ox REAL, oy REAL, oz REAL,
                       xx REAL, xy REAL, xz REAL, yx REAL, yy REAL, yz REAL, zx REAL, zy REAL,
                       zz REAL, layer INTEGER NOT NULL);
CREATE TABLE category(object INTEGER PRIMARY KEY, description TEXT NOT NULL, layers BLOB NOT NULL);
CREATE TABLE body(object INTEGER PRIMARY KEY, grid_u INTEGER, grid_v INTEGER, kernel BLOB NOT NULL);
CREATE TABLE item_set(object INTEGER PRIMARY KEY, items BLOB NOT NULL);
CREATE TABLE datum(object INTEGER PRIMARY KEY, ox REAL, oy REAL, oz REAL, dx REAL, dy REAL, dz REAL,
  m0 REAL, m1 REAL, m2 REAL, m3 REAL, m4 REAL, m5 REAL, m6 REAL, m7 REAL, m8 REAL);
CREATE TABLE body_entity(object INTEGER PRIMARY KEY, body INTEGER NOT NULL, ordinal INTEGER NOT NULL);
CREATE TABLE drawing(object INTEGER PRIMARY KEY, units INTEGER NOT NULL, height REAL, width REAL);
CREATE TABLE view_place(object INTEGER PRIMARY KEY, x REAL, y REAL);
CREATE TABLE label(object INTEGER PRIMARY KEY, no_leader INTEGER NOT NULL, leader_object INTEGER NOT NULL,
                   view INTEGER NOT NULL, ox REAL, oy REAL, oz REAL, placement BLOB NOT NULL,
                   regenerated INTEGER NOT NULL);
CREATE TABLE label_text(object INTEGER NOT NULL, seq INTEGER NOT NULL, text TEXT NOT NULL,
                        PRIMARY KEY(object, seq));
)SQL";

// draft_text has list in its key beside seq, so one object can hold several separate text lists,
// each with its own numbering.
const char *const kDraftSchema = R"SQL(
CREATE TABLE draft(object INTEGER PRIMARY KEY, ox REAL, oy REAL, oz REAL, px REAL, py REAL, pz REAL,
                   settings BLOB NOT NULL, reals BLOB NOT NULL, lines BLOB NOT NULL,
                   arcs BLOB NOT NULL, arrows BLOB NOT NULL, text_positions BLOB NOT NULL,
                   text_line_counts BLOB NOT NULL, counts BLOB NOT NULL, box BLOB NOT NULL,
                   material TEXT NOT NULL, prefs_int BLOB NOT NULL, prefs_real BLOB NOT NULL,
                   radius_symbol TEXT NOT NULL, diameter_symbol TEXT NOT NULL);
CREATE TABLE draft_text(object INTEGER NOT NULL, list INTEGER NOT NULL, seq INTEGER NOT NULL,
                        text TEXT NOT NULL, PRIMARY KEY(object, list, seq));
CREATE TABLE draft_assoc(object INTEGER NOT NULL, seq INTEGER NOT NULL, target INTEGER NOT NULL,
                         PRIMARY KEY(object, seq));
CREATE TABLE view_data(object INTEGER PRIMARY KEY, matrix BLOB NOT NULL, centre BLOB NOT NULL,
                       scale REAL, reference BLOB NOT NULL, reference_scale REAL,
                       third BLOB NOT NULL, real_value REAL, setting INTEGER NOT NULL,
                       clip BLOB NOT NULL, clip_values BLOB NOT NULL, clip_flags BLOB NOT NULL,
                       layers BLOB NOT NULL, bounds BLOB NOT NULL);
CREATE TABLE view_edit(object INTEGER NOT NULL, seq INTEGER NOT NULL, view INTEGER NOT NULL,
                       start_param REAL, end_param REAL, colour INTEGER NOT NULL,
                       font INTEGER NOT NULL, width INTEGER NOT NULL, PRIMARY KEY(object, seq));
)SQL";

// Column order is part of the contract: write_pattern_rows binds by position and load_pattern_rows
// reads SELECT * by position. Parameters count from 1 and result columns from 0, so scale is
// parameter 3 but column 2, and the matrix is parameters 9 to 17 but columns 8 to 16. A column
// added or moved here needs both changed.
const char *const kPatternSchema = R"SQL(
CREATE TABLE pattern(object INTEGER PRIMARY KEY, part_file TEXT NOT NULL, scale REAL,
                     value1 INTEGER NOT NULL, value2 INTEGER NOT NULL, ox REAL, oy REAL, oz REAL,
                     xx REAL, xy REAL, xz REAL, yx REAL, yy REAL, yz REAL, zx REAL, zy REAL,
                     zz REAL);
)SQL";

// json_each numbers array elements from 0, hence key + 1: the array [1,3] gives the rows (1, 1)
// and (2, 3). One bound text thus writes all the layers in a single run.
const char *const kLayerRowsSql =
    "INSERT INTO layer(layer, status) SELECT key + 1, value FROM json_each(?)";
// The first parameter is the group, the second the array: group 2 with [7,0] gives (2, 1, 7.0) and
// (2, 2, 0.0).
const char *const kDraftingIntegersSql =
    "INSERT INTO drafting(grp, idx, value) SELECT ?, key + 1, value * 1.0 FROM json_each(?)";
// Here idx is stored as bound, with no 1 added. SQLite binds a NaN as NULL, which the NOT NULL on
// value refuses, so the insert fails.
const char *const kDraftingRealSql = "INSERT INTO drafting(grp, idx, value) VALUES(?, ?, ?)";

// For n of 0 the result is "[]", from which json_each yields no rows, and v is not read.
std::string json_integers(const int *v, int n)
{
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
        // The comma goes before every element but the first, as JSON allows none after the last:
        // {4,5} becomes [4,5].
        if (i) out += ',';
        out += std::to_string(v[i]);
    }
    return out + "]";
}

std::string layers_and_drafting_key(const int *layers, const int *ints, const double *reals,
                                    const int *ints2, const double *reals2)
{
    std::string key;
    // The length is passed in bytes because the data is full of zero bytes, at which a C-string
    // append would stop.
    auto add = [&](const void *p, size_t n) { key.append(static_cast<const char *>(p), n); };
    // The counts are not checked, so each caller's array must be at least this long. With 4-byte
    // ints and 8-byte doubles the key is 1024 + 400 + 560 + 40 + 40 = 2064 bytes. Order and sizes
    // must agree with kFilledPartKey; otherwise the ready-filled image is never chosen and the
    // rows are written by the fill.
    add(layers, 256 * sizeof(int));
    add(ints, 100 * sizeof(int));
    add(reals, 70 * sizeof(double));
    add(ints2, 10 * sizeof(int));
    add(reals2, 5 * sizeof(double));
    return key;
}

} // namespace cad::pf
