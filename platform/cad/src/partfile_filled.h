// Which of a part file's payload tables hold rows, asked of all of them by one statement, so
// that the statement of a table without rows is never prepared (a seed part leaves most of its
// tables empty).
#pragma once

#include <sqlite3.h>
#include <vector>

namespace cad::pf {

class FilledTables {
public:
    // Asks db about the tables named (names that live as long as this). When the question
    // cannot be asked (a table missing, a damaged file), every table is taken to hold rows, so
    // that each is read, and refused, by its own statement as before.
    FilledTables(sqlite3 *db, std::vector<const char *> tables);
    // False only for a table named at construction that holds no row.
    bool may_have_rows(const char *table) const;

private:
    std::vector<const char *> empty_;
};

} // namespace cad::pf
