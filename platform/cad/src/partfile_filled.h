// Which of the reader's statements would give rows, asked of all of them by one statement, so
// that a statement that would give none is never prepared (a seed part leaves most of its
// tables empty).
#pragma once

#include <cstdint>
#include <sqlite3.h>
#include <vector>

namespace cad::pf {

// The reader's statements over rows in order, of tables a part often leaves empty.
inline constexpr char kAttributeRows[] =
    "SELECT object, kind, title, int_value, real_value, time_date, time_time, string_value "
    "FROM attribute ORDER BY object, seq";
inline constexpr char kMemberRows[] = "SELECT holder, member FROM member ORDER BY holder, seq";
inline constexpr char kLabelTextRows[] = "SELECT object, text FROM label_text ORDER BY object, seq";
inline constexpr char kDraftTextRows[] =
    "SELECT object, list, text FROM draft_text ORDER BY object, list, seq";
inline constexpr char kDraftAssocRows[] =
    "SELECT object, target FROM draft_assoc ORDER BY object, seq";
inline constexpr char kViewEditRows[] =
    "SELECT object, view, start_param, end_param, colour, font, width FROM view_edit "
    "ORDER BY object, seq";

class FilledTables {
public:
    // Asks db, for a file of the schema version, about the tables it reads whole and the
    // statements above. When the question cannot be asked (a table or column missing, a damaged
    // file), every one is taken to give rows, so that each is run, and refused, on its own as
    // before.
    FilledTables(sqlite3 *db, int64_t version);
    // False only for a table read whole ("point") or a statement above that gives no row.
    bool may_have_rows(const char *table_or_statement) const;

private:
    std::vector<const char *> empty_;
};

} // namespace cad::pf
