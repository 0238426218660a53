// The part-file reader's kept connection: the file of the last load that succeeded (the seed part
// of each part an import makes) stays open with its prepared statements, so that a file loaded
// again is read without parsing its schema and preparing its statements again.
#pragma once

#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

namespace cad::pf {

// Prepared statements of one connection by their SQL text, each lent to one user at a time.
class StatementStore {
public:
    // The statement for sql, prepared on first use; null when it is lent out or fails to
    // prepare.
    sqlite3_stmt *lend(sqlite3 *db, const char *sql);
    // Takes back a lent statement (reset by the caller); false when it is not one of these.
    bool give_back(sqlite3_stmt *st);
    // Finalizes every statement.
    void clear();

private:
    struct Entry {
        sqlite3_stmt *st = nullptr;
        bool in_use = false;
    };
    std::unordered_map<std::string, Entry> entries_;
};

// A read-only connection to path, whose stat is st and database header head: the kept one when
// it was opened on this very file (device, inode, size, change times, header), else a new one.
// Null when it cannot be opened.
sqlite3 *open_reader(const std::string &path, const struct stat &st, const std::string &head);

// Ends a read with a connection from open_reader: after a load that succeeded it is kept for the
// next read of its file (its page cache emptied); otherwise it is closed.
void end_read(sqlite3 *db, bool loaded);

// The kept statement for sql of the reader's kept connection or of the writer's database,
// prepared on its first use and reset for reuse; null for any other connection or when that
// statement is in use.
sqlite3_stmt *kept_statement(sqlite3 *db, const char *sql);

// Gives back a statement from kept_statement, reset and without bindings.
void return_statement(sqlite3_stmt *st);

// Closes the kept connection (the session's end).
void close_kept_reader();

} // namespace cad::pf
