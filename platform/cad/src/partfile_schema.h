// The schema of a part file, and the bytes of a database that holds its empty tables (made from
// the schema when the layer is built).
#pragma once

#include <cstddef>

namespace cad::pf {

// The CREATE TABLE statements: the main tables, those of drafting objects and views, patterns.
extern const char *const kPartSchema;
extern const char *const kDraftSchema;
extern const char *const kPatternSchema;

// A database of page size 1024 whose tables were made from the three texts, one statement at a
// time.
extern const unsigned char kEmptyPartImage[];
extern const size_t kEmptyPartImageSize;

} // namespace cad::pf
