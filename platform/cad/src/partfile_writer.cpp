// The part-file writer's database, kept for the run, with its prepared statements.
#include "partfile_writer.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "partfile_kept.h"
#include "partfile_schema.h"
#include "partfile_sql.h"

namespace cad::pf {

namespace {

struct Writer {
    sqlite3 *db = nullptr;
    StatementStore statements;
    // Whether the database holds, committed beside the empty tables, the rows that a fill wrote
    // for base_key, and its page count then.
    bool filled = false;
    std::string base_key;
    int64_t base_pages = 0;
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

// Copies a database made when the layer was built into db, page by page.
bool copy_image(sqlite3 *db, const unsigned char *image_bytes, size_t image_size)
{
    sqlite3 *image = nullptr;
    // The image is only read: SQLite neither writes nor frees it.
    auto *bytes = const_cast<unsigned char *>(image_bytes);
    const auto n = static_cast<sqlite3_int64>(image_size);
    bool ok =
        sqlite3_open_v2(":memory:", &image, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_deserialize(image, "main", bytes, n, n, SQLITE_DESERIALIZE_READONLY) == SQLITE_OK;
    sqlite3_backup *copy = ok ? sqlite3_backup_init(db, "main", image, "main") : nullptr;
    ok = copy && sqlite3_backup_step(copy, -1) == SQLITE_DONE;
    if (copy && sqlite3_backup_finish(copy) != SQLITE_OK) ok = false;
    sqlite3_close(image);
    return ok;
}

// An in-memory database of the pager's own (not a file image), so that a transaction's rows can
// be rolled back and its pages read before they are committed: a copy of the empty tables'
// database, or of the one that holds a new part's layer and drafting rows too.
sqlite3 *open_writer(bool filled = false)
{
    configure_sqlite();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK &&
        run(db, "PRAGMA page_size=1024") &&
        (filled ? copy_image(db, kFilledPartImage, kFilledPartImageSize)
                : copy_image(db, kEmptyPartImage, kEmptyPartImageSize)))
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

uint32_t be32(const unsigned char *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The database's pages, 0 when they cannot be counted.
int64_t page_count(Writer &w)
{
    sqlite3_stmt *st = w.statements.lend(w.db, "PRAGMA page_count");
    if (!st) return 0;
    int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_reset(st);
    w.statements.give_back(st);
    return n;
}

// Opens a transaction on the writer's database; the database is dropped when it cannot.
sqlite3 *begin(Writer &w)
{
    if (run(w.db, "BEGIN")) return w.db;
    close_part_writer();
    return nullptr;
}

// The test switch that leaves filled databases out.
bool &fills_used()
{
    static bool used = true;
    return used;
}

} // namespace

sqlite3 *begin_part_rows()
{
    Writer &w = writer();
    // A transaction left open by a failure, or rows kept for other saves, get a new database.
    if (w.db && (w.filled || !sqlite3_get_autocommit(w.db))) close_part_writer();
    if (!w.db) w.db = open_writer();
    if (!w.db) return nullptr;
    return begin(w);
}

sqlite3 *begin_filled_part_rows(const std::string &key, const std::function<void(sqlite3 *)> &fill)
{
    if (!fills_used()) return nullptr;
    Writer &w = writer();
    if (w.db && !sqlite3_get_autocommit(w.db)) close_part_writer();
    if (w.db && w.filled && w.base_key == key) return begin(w);
    close_part_writer();
    // A new part's rows come with the database made when the layer was built; others are written.
    const bool made = key.size() == kFilledPartKeySize &&
                      std::memcmp(key.data(), kFilledPartKey, kFilledPartKeySize) == 0;
    w.db = open_writer(made);
    if (!w.db) return nullptr;
    bool ok = true;
    if (!made) {
        if (!begin(w)) return nullptr;
        try {
            fill(w.db);
        } catch (...) {
            ok = false;
        }
        ok = ok && run(w.db, "COMMIT");
    }
    if (!ok || (w.base_pages = page_count(w)) <= 0) {
        close_part_writer();
        return nullptr;
    }
    w.filled = true;
    w.base_key = key;
    return begin(w);
}

bool part_rows_within_base_pages(sqlite3 *db)
{
    Writer &w = writer();
    return db && db == w.db && w.filled && page_count(w) == w.base_pages;
}

void use_filled_part_rows(bool on) { fills_used() = on; }

unsigned char *part_rows_image(sqlite3 *db, size_t &n)
{
    n = 0;
    sqlite3_int64 size = 0;
    unsigned char *bytes = sqlite3_serialize(db, "main", &size, 0);
    if (!bytes || size < 100) {
        sqlite3_free(bytes);
        return nullptr;
    }
    // An in-memory database counts neither changes nor schema changes: the file gets the image's
    // schema cookie and the change counter, its copy and the library's version of one commit
    // after the image's own.
    const uint32_t changes = be32(kEmptyPartImage + 24) + 1;
    put_be32(bytes + 24, changes);
    put_be32(bytes + 40, be32(kEmptyPartImage + 40));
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
    w.filled = false;
    w.base_key.clear();
    w.base_pages = 0;
}

} // namespace cad::pf
