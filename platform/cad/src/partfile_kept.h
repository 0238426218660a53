// The part-file reader's kept connection: the last file read stays open with its prepared
// statements, so that opening the same file again (the seed part of every part an import makes)
// parses its schema and prepares its statements once in the run.
#pragma once

#include <sqlite3.h>
#include <string>
#include <sys/stat.h>

namespace cad::pf {

// A read-only connection to path, whose stat is st and database header head: the kept one when
// it was opened on this very file (device, inode, size, change times, header), else a new one.
// Null when it cannot be opened.
sqlite3 *open_reader(const std::string &path, const struct stat &st, const std::string &head);

// Ends a read with a connection from open_reader: after a load that succeeded it is kept for
// the next read of its file (its page cache emptied), otherwise it is closed.
void end_read(sqlite3 *db, bool loaded);

// The kept connection's statement for sql, prepared on its first use and reset for reuse; null
// when db is not the kept connection or that statement is in use.
sqlite3_stmt *kept_statement(sqlite3 *db, const char *sql);

// Gives back a statement from kept_statement, reset and without bindings.
void return_statement(sqlite3_stmt *st);

// Closes the kept connection (the session's end).
void close_kept_reader();

} // namespace cad::pf
