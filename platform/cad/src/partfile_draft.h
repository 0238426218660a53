// Part-file tables of drafting objects, view data, view-dependent objects and view edits (from
// schema version 5), written and read beside the others of partfile.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <vector>

#include "model.h"
#include "partfile_filled.h"

namespace cad::pf {

// Writes the rows of the objects (file ids from ref; 0 for an object not in the file).
void write_draft_tables(sqlite3 *db, const std::vector<Object *> &objects,
                        const std::function<int64_t(tag_t)> &ref);
// Reads the rows of a file of that schema version into the objects found by obj (file id and
// type, -1 any; throws FileError for a missing one); rows counts the payload rows per object.
// A table that filled finds empty is not read.
void load_draft_tables(sqlite3 *db, int64_t version, const FilledTables &filled,
                       const std::function<Object *(int64_t, int)> &obj,
                       std::map<Object *, int> &rows);

} // namespace cad::pf
