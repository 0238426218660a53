// The part-file table of patterns (from schema version 6), written and read beside the others
// of partfile.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <vector>

#include "model.h"
#include "partfile_filled.h"

namespace cad::pf {

// Writes a row for every object of the list that holds pattern data (ref gives file ids).
void write_pattern_rows(sqlite3 *db, const std::vector<Object *> &objects,
                        const std::function<int64_t(tag_t)> &ref);
// Reads the rows of a file of that schema version into the pattern objects found by obj (file
// id and type; throws FileError for a missing one); rows counts the payload rows per object.
// A table that filled finds empty is not read.
void load_pattern_rows(sqlite3 *db, int64_t version, const FilledTables &filled,
                       const std::function<Object *(int64_t, int)> &obj,
                       std::map<Object *, int> &rows);

} // namespace cad::pf
