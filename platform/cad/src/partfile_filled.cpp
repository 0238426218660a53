// The one statement that tells which of the reader's statements would give rows.
#include "partfile_filled.h"

#include <cstring>
#include <string>

#include "partfile_sql.h"

namespace cad::pf {

namespace {

// A table or statement asked about: what the reader names it by, the question's subquery (the
// statement's columns without its order, which costs a sort to prepare) and the schema version
// that brought its table.
struct Asked {
    const char *name;
    const char *rows;
    int since;
};

const Asked kAsked[] = {
    {"point", "SELECT 1 FROM point", 1},
    {"line", "SELECT 1 FROM line", 1},
    {"arc", "SELECT 1 FROM arc", 1},
    {"conic", "SELECT 1 FROM conic", 1},
    {"spline", "SELECT 1 FROM spline", 1},
    {"item_set", "SELECT 1 FROM item_set", 2},
    {"datum", "SELECT 1 FROM datum", 4},
    {"matrix", "SELECT 1 FROM matrix", 1},
    {"csys", "SELECT 1 FROM csys", 1},
    {"model_bounds", "SELECT 1 FROM model_bounds", 1},
    {"refset", "SELECT 1 FROM refset", 1},
    {"component", "SELECT 1 FROM component", 1},
    {"category", "SELECT 1 FROM category", 1},
    {"body", "SELECT 1 FROM body", 1},
    {"body_entity", "SELECT 1 FROM body_entity", 1},
    {"drawing", "SELECT 1 FROM drawing", 3},
    {"view_place", "SELECT 1 FROM view_place", 3},
    {"label", "SELECT 1 FROM label", 3},
    {"draft", "SELECT 1 FROM draft", 5},
    {"view_data", "SELECT 1 FROM view_data", 5},
    {"pattern", "SELECT 1 FROM pattern", 6},
    {kAttributeRows,
     "SELECT object, seq, kind, title, int_value, real_value, time_date, time_time, "
     "string_value FROM attribute",
     1},
    {kMemberRows, "SELECT holder, seq, member FROM member", 1},
    {kLabelTextRows, "SELECT object, seq, text FROM label_text", 3},
    {kDraftTextRows, "SELECT object, list, seq, text FROM draft_text", 5},
    {kDraftAssocRows, "SELECT object, seq, target FROM draft_assoc", 5},
    {kViewEditRows,
     "SELECT object, seq, view, start_param, end_param, colour, font, width FROM view_edit", 5},
};

} // namespace

// Asks whether each table or statement of the version gives a row, all in one row of answers.
FilledTables::FilledTables(sqlite3 *db, int64_t version)
{
    std::vector<const char *> names;
    std::string sql = "SELECT ";
    for (const Asked &a : kAsked) {
        if (version < a.since) continue;
        if (!names.empty()) sql += ", ";
        sql += "EXISTS(";
        sql += a.rows;
        sql += ")";
        names.push_back(a.name);
    }
    if (names.empty()) return;
    std::vector<const char *> empty;
    try {
        Stmt s(db, sql.c_str(), QF_ERR_PART_DAMAGED);
        if (!s.step()) return;
        for (size_t k = 0; k < names.size(); ++k)
            if (s.i64(static_cast<int>(k)) == 0) empty.push_back(names[k]);
    } catch (const FileError &) {
        return;
    }
    empty_ = std::move(empty);
}

// Whether the table or statement may give rows (only one seen to give none gives none).
bool FilledTables::may_have_rows(const char *table_or_statement) const
{
    for (const char *t : empty_)
        if (std::strcmp(t, table_or_statement) == 0) return false;
    return true;
}

} // namespace cad::pf
