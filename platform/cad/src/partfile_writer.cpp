// The part-file writer's database, kept for the run, with its prepared statements.
#include "partfile_writer.h"

#include <cstdint>

#include "partfile_kept.h"

namespace cad::pf {

namespace {

struct Writer {
    sqlite3 *db = nullptr;
    StatementStore statements;
    // The statements that made the tables: on disk each would be a transaction of its own.
    uint32_t made_by = 0;
};

Writer &writer()
{
    static Writer *w = new Writer();
    return *w;
}

bool run(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs the schema texts one statement at a time in one transaction, counting the statements.
bool make_tables(sqlite3 *db, const std::vector<const char *> &schemas, uint32_t &made)
{
    if (!run(db, "PRAGMA page_size=1024") || !run(db, "BEGIN")) return false;
    for (const char *at : schemas) {
        while (at && *at) {
            sqlite3_stmt *st = nullptr;
            const char *tail = nullptr;
            if (sqlite3_prepare_v2(db, at, -1, &st, &tail) != SQLITE_OK) return false;
            if (st) {
                int rc = sqlite3_step(st);
                sqlite3_finalize(st);
                if (rc != SQLITE_DONE) return false;
                ++made;
            }
            at = tail;
        }
    }
    return run(db, "COMMIT");
}

// An in-memory database of the pager's own (not a file image), so that a transaction's rows can
// be rolled back and its pages read before they are committed.
sqlite3 *open_writer(const std::vector<const char *> &schemas, uint32_t &made)
{
    sqlite3 *db = nullptr;
    made = 0;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK &&
        make_tables(db, schemas, made))
        return db;
    sqlite3_close(db);
    return nullptr;
}

void put_be32(unsigned char *p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

} // namespace

sqlite3 *begin_part_rows(const std::vector<const char *> &schemas)
{
    Writer &w = writer();
    // A transaction left open by a failure gets a new database.
    if (w.db && !sqlite3_get_autocommit(w.db)) close_part_writer();
    if (!w.db) w.db = open_writer(schemas, w.made_by);
    if (!w.db) return nullptr;
    if (run(w.db, "BEGIN")) return w.db;
    close_part_writer();
    return nullptr;
}

unsigned char *part_rows_image(sqlite3 *db, size_t &n)
{
    n = 0;
    sqlite3_int64 size = 0;
    unsigned char *bytes = sqlite3_serialize(db, "main", &size, 0);
    if (!bytes || size < 100) {
        sqlite3_free(bytes);
        return nullptr;
    }
    // An in-memory database counts no changes: the file gets the change counter, its copy and
    // the library's version as if the tables had been made on disk and the rows then committed.
    const uint32_t changes = writer().made_by + 1;
    put_be32(bytes + 24, changes);
    put_be32(bytes + 92, changes);
    put_be32(bytes + 96, static_cast<uint32_t>(sqlite3_libversion_number()));
    n = static_cast<size_t>(size);
    return bytes;
}

void end_part_rows(sqlite3 *db)
{
    if (!run(db, "ROLLBACK")) close_part_writer();
}

sqlite3_stmt *writer_statement(sqlite3 *db, const char *sql)
{
    Writer &w = writer();
    if (!db || db != w.db) return nullptr;
    return w.statements.lend(db, sql);
}

bool give_back_writer_statement(sqlite3_stmt *st) { return writer().statements.give_back(st); }

void close_part_writer()
{
    Writer &w = writer();
    w.statements.clear();
    if (w.db) sqlite3_close(w.db);
    w.db = nullptr;
    w.made_by = 0;
}

} // namespace cad::pf
