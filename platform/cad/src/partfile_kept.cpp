// The part-file reader's kept connection and its prepared statements.
#include "partfile_kept.h"

#include "partfile_sql.h"
#include "partfile_writer.h"

namespace cad::pf {

namespace {

// The file a connection was opened on, as stat tells it.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};
    std::string head; // the database header
};

struct KeptReader {
    sqlite3 *db = nullptr; // kept, or lent to the read under way
    bool lent = false;
    std::string path;
    FileIdentity file;
    StatementStore statements;
};

KeptReader &kept()
{
    static KeptReader *k = new KeptReader();
    return *k;
}

FileIdentity identity_of(const struct stat &st, const std::string &head)
{
    return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, head};
}

bool same_time(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same_file(const FileIdentity &a, const FileIdentity &b)
{
    return a.dev == b.dev && a.ino == b.ino && a.size == b.size && same_time(a.mtime, b.mtime) &&
           same_time(a.ctime, b.ctime) && a.head == b.head;
}

// Finalizes the kept statements and closes the connection.
void close_connection(KeptReader &k)
{
    k.statements.clear();
    if (k.db) sqlite3_close(k.db);
    k.db = nullptr;
    k.lent = false;
    k.path.clear();
}

sqlite3 *open_connection(const std::string &path)
{
    configure_sqlite();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) return db;
    sqlite3_close(db);
    return nullptr;
}

} // namespace

sqlite3 *open_reader(const std::string &path, const struct stat &st, const std::string &head)
{
    KeptReader &k = kept();
    // A read within a read gets a connection of its own, never kept.
    if (k.lent) return open_connection(path);
    FileIdentity id = identity_of(st, head);
    if (!k.db || k.path != path || !same_file(k.file, id)) {
        close_connection(k);
        k.db = open_connection(path);
        if (!k.db) return nullptr;
        k.path = path;
        k.file = id;
    }
    k.lent = true;
    return k.db;
}

void end_read(sqlite3 *db, bool loaded)
{
    KeptReader &k = kept();
    if (!db) return;
    if (db != k.db) {
        sqlite3_close(db);
        return;
    }
    if (!loaded) {
        close_connection(k);
        return;
    }
    // Kept from the first load that succeeded: an import loads its seed part once for each part
    // it makes, so that the schema is parsed and the statements prepared once. The pages read
    // go: the next read takes the file's bytes as they are then, and the cache holds no memory
    // between reads.
    sqlite3_db_release_memory(db);
    k.lent = false;
}

sqlite3_stmt *StatementStore::lend(sqlite3 *db, const char *sql)
{
    Entry &entry = entries_[sql];
    if (entry.in_use) return nullptr;
    if (!entry.st && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &entry.st,
                                        nullptr) != SQLITE_OK) {
        sqlite3_finalize(entry.st);
        entry.st = nullptr;
        return nullptr;
    }
    entry.in_use = true;
    return entry.st;
}

bool StatementStore::give_back(sqlite3_stmt *st)
{
    for (auto &entry : entries_)
        if (entry.second.st == st) {
            entry.second.in_use = false;
            return true;
        }
    return false;
}

void StatementStore::clear()
{
    for (auto &entry : entries_) sqlite3_finalize(entry.second.st);
    entries_.clear();
}

sqlite3_stmt *kept_statement(sqlite3 *db, const char *sql)
{
    KeptReader &k = kept();
    if (!db) return nullptr;
    if (db != k.db || !k.lent) return writer_statement(db, sql);
    return k.statements.lend(db, sql);
}

void return_statement(sqlite3_stmt *st)
{
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!kept().statements.give_back(st)) give_back_writer_statement(st);
}

void close_kept_reader() { close_connection(kept()); }

} // namespace cad::pf
