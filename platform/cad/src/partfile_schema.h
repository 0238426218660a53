// The schema of a part file, and the bytes of a database that holds its empty tables (made from
// the schema when the layer is built), and of one that holds also a new part's layer and
// drafting rows.
#pragma once

#include <cstddef>
#include <string>

namespace cad::pf {

// The CREATE TABLE statements: the main tables, those of drafting objects and views, patterns.
extern const char *const kPartSchema;
extern const char *const kDraftSchema;
extern const char *const kPatternSchema;

// A database of page size 1024 whose tables were made from the three texts, one statement at a
// time.
extern const unsigned char kEmptyPartImage[];
extern const size_t kEmptyPartImageSize;

// The statements of a part's layer and drafting rows: the layer statuses from a JSON array of
// them (layers 1..256), a group of integer preferences from one (group, array; stored as reals)
// and one real preference (group, index, value).
extern const char *const kLayerRowsSql;
extern const char *const kDraftingIntegersSql;
extern const char *const kDraftingRealSql;

// The integers as one JSON array.
std::string json_integers(const int *v, int n);

// The bytes of layer statuses (layers 1..256) and the four groups of drafting preferences (100
// integers, 70 reals, 10 integers, 5 reals): equal for values that give equal rows.
std::string layers_and_drafting_key(const int *layers, const int *ints, const double *reals,
                                    const int *ints2, const double *reals2);

// The empty tables' database after the layer and drafting rows of a new part were written into
// it (in a transaction, committed), and the key of those rows' values.
extern const unsigned char kFilledPartImage[];
extern const size_t kFilledPartImageSize;
extern const unsigned char kFilledPartKey[];
extern const size_t kFilledPartKeySize;

} // namespace cad::pf
