// The one statement that tells which payload tables of a part file hold rows.
#include "partfile_filled.h"

#include <cstring>
#include <string>

#include "partfile_sql.h"

namespace cad::pf {

// Asks whether each table has a row, all in one row of answers.
FilledTables::FilledTables(sqlite3 *db, std::vector<const char *> tables)
{
    if (tables.empty()) return;
    std::string sql = "SELECT ";
    for (size_t k = 0; k < tables.size(); ++k) {
        if (k) sql += ", ";
        sql += "EXISTS(SELECT 1 FROM ";
        sql += tables[k];
        sql += ")";
    }
    std::vector<const char *> empty;
    try {
        Stmt s(db, sql.c_str(), QF_ERR_PART_DAMAGED);
        if (!s.step()) return;
        for (size_t k = 0; k < tables.size(); ++k)
            if (s.i64(static_cast<int>(k)) == 0) empty.push_back(tables[k]);
    } catch (const FileError &) {
        return;
    }
    empty_ = std::move(empty);
}

// Whether the table may hold rows (only a table seen empty holds none).
bool FilledTables::may_have_rows(const char *table) const
{
    for (const char *t : empty_)
        if (std::strcmp(t, table) == 0) return false;
    return true;
}

} // namespace cad::pf
