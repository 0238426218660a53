// Part files built in memory: a database image that already holds the schema is copied into an
// in-memory database, the part's rows go into it, and its bytes are written to the file at once.
#pragma once

#include <sqlite3.h>
#include <string>

namespace cad::pf {

// An in-memory database holding a copy of image (an empty database when image is empty),
// growing as rows are added; null on failure.
sqlite3 *open_image_copy(const std::string &image);

// A copy of the database's bytes; empty on failure.
std::string database_bytes(sqlite3 *db);

// Writes the database's bytes to a new file at path and syncs it; false on any failure.
bool write_database_file(sqlite3 *db, const std::string &path);

} // namespace cad::pf
