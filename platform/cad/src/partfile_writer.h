// The part-file writer's database: one in-memory database of the run holds the empty tables of a
// part file, copied from the database made when the layer was built. A save adds its part's rows
// inside one transaction, takes the database's bytes as those rows make them and rolls the rows
// back, so every save starts from the same empty tables without making them, parsing them or
// preparing its statements again.
#pragma once

#include <cstddef>
#include <functional>
#include <sqlite3.h>
#include <string>

namespace cad::pf {

// The writer's database inside a new transaction, a copy of the empty tables' database made on
// first use (made again when it held filled rows); null when it cannot be made.
sqlite3 *begin_part_rows();

// The writer's database inside a new transaction, holding already, committed, the rows that fill
// wrote into the empty tables as their first rows: made by fill when the database held none or
// held those of another key, and kept for the next save of the same key. For the key of a new
// part's values (kFilledPartKey) the database made when the layer was built serves, and fill is
// not called. Null when it cannot be made (fill threw, or the database could not be made), and
// when the test switch leaves it out.
sqlite3 *begin_filled_part_rows(const std::string &key, const std::function<void(sqlite3 *)> &fill);

// Whether the rows of the open transaction on a database from begin_filled_part_rows have taken
// no page beyond those the filled rows had: rows written so far then lie where they would lie had
// they been written before the filled rows, in the empty tables.
bool part_rows_within_base_pages(sqlite3 *db);

// The test switch: off, begin_filled_part_rows gives null, so that every save writes all of its
// rows into the empty tables.
void use_filled_part_rows(bool on);

// The bytes of the database as the open transaction's rows make it (n of them, to be given to
// sqlite3_free), with the file header the empty tables' database would have on disk after one
// more commit; null on failure.
unsigned char *part_rows_image(sqlite3 *db, size_t &n);

// Rolls the transaction's rows back; when that fails the database is dropped, so that the next
// save makes it anew.
void end_part_rows(sqlite3 *db);

// The writer's statement for sql, prepared on its first use; null when db is not the writer's
// database or the statement is lent out already.
sqlite3_stmt *writer_statement(sqlite3 *db, const char *sql);

// Takes back a statement from writer_statement (already reset); false when it is not one.
bool give_back_writer_statement(sqlite3_stmt *st);

// Closes the writer's database (the session's end).
void close_part_writer();

} // namespace cad::pf
