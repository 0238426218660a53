// The schema of a part file: the CREATE TABLE statements of its tables.
#include "partfile_schema.h"

namespace cad::pf {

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

const char *const kPatternSchema = R"SQL(
CREATE TABLE pattern(object INTEGER PRIMARY KEY, part_file TEXT NOT NULL, scale REAL,
                     value1 INTEGER NOT NULL, value2 INTEGER NOT NULL, ox REAL, oy REAL, oz REAL,
                     xx REAL, xy REAL, xz REAL, yx REAL, yy REAL, yz REAL, zx REAL, zy REAL,
                     zz REAL);
)SQL";

} // namespace cad::pf
