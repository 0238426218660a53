// The part-file writer's database: one in-memory database of the run holds the empty tables of a
// part file, copied from the database made when the layer was built. A save adds its part's rows
// inside one transaction, takes the database's bytes as those rows make them and rolls the rows
// back, so every save starts from the same empty tables without making them, parsing them or
// preparing its statements again.
#pragma once

#include <cstddef>
#include <sqlite3.h>

namespace cad::pf {

// The writer's database inside a new transaction, a copy of the empty tables' database made on
// first use; null when it cannot be made.
sqlite3 *begin_part_rows();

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
