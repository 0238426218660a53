// The part-file reader's kept connection and its prepared statements.
#include "partfile_kept.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <new>
#include <utility>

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

// Bytes in memory mapped for them alone.
struct FileBytes {
    char *data = nullptr;
    size_t size = 0;
    FileBytes() = default;
    FileBytes(FileBytes &&o) noexcept : data(o.data), size(o.size) { o.data = nullptr; }
    FileBytes &operator=(FileBytes &&o) noexcept
    {
        std::swap(data, o.data);
        std::swap(size, o.size);
        return *this;
    }
    ~FileBytes()
    {
        if (data) munmap(data, size);
    }
    explicit operator bool() const { return data != nullptr; }
};

struct KeptReader {
    sqlite3 *db = nullptr; // kept, or lent to the read under way
    bool lent = false;
    std::string path;
    FileIdentity file;
    StatementStore statements;
    int loads = 0;          // loads that succeeded on this connection
    bool rows_kept = false; // whether the read under way takes or records kept rows
    FileBytes bytes;        // the file's bytes when its rows were recorded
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
    k.loads = 0;
    k.rows_kept = false;
    k.bytes = FileBytes();
}

// Whether the file at path holds size bytes equal to k's kept ones, read a piece at a time.
bool holds_kept_bytes(const KeptReader &k, const std::string &path, size_t size)
{
    if (!k.bytes || k.bytes.size != size) return false;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char piece[16384];
    size_t at = 0;
    bool same = true;
    while (same) {
        ssize_t n = pread(fd, piece, sizeof piece, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) same = false;
        if (n <= 0) break;
        const auto got = static_cast<size_t>(n);
        same = at + got <= size && std::memcmp(piece, k.bytes.data + at, got) == 0;
        at += got;
    }
    close(fd);
    return same && at == size;
}

// The whole file at path, of size bytes as its stat said; empty when it cannot be read or its
// size is not that. The bytes are mapped memory of their own, not the heap's: they stay for the
// session, and a block this size would only make the heap sort its small free blocks.
FileBytes read_whole(const std::string &path, size_t size)
{
    FileBytes out;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    void *p = size ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                   : MAP_FAILED;
    if (p != MAP_FAILED) {
        out.data = static_cast<char *>(p);
        out.size = size;
        size_t got = 0;
        char more;
        while (got < size) {
            ssize_t n = pread(fd, out.data + got, size - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        // A file that is not of its stat's size now is read again next time.
        if (got != size || pread(fd, &more, 1, static_cast<off_t>(size)) != 0) out = FileBytes();
    }
    close(fd);
    return out;
}

// Whether a read of the kept connection's file takes its statements' rows from an earlier read,
// or records them: from its third load on (an import of two parts would record at the second
// rows that no load takes), when the file is a rollback-journal database (a write-ahead log's
// rows are not in the file) without a journal beside it that a reader would have to heed. Rows
// kept from other bytes are dropped; the bytes read are kept to be compared.
bool keeps_rows(KeptReader &k, const std::string &path, const struct stat &st,
                const std::string &head)
{
    if (k.loads < 2 || head.size() < 20 || head[18] != 1 || head[19] != 1) return false;
    struct stat journal;
    if (stat((path + "-journal").c_str(), &journal) == 0 || errno != ENOENT) return false;
    const auto size = static_cast<size_t>(st.st_size);
    if (holds_kept_bytes(k, path, size)) return true;
    k.statements.forget_rows();
    k.bytes = read_whole(path, size);
    return static_cast<bool>(k.bytes);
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
    k.rows_kept = keeps_rows(k, path, st, head);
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
    k.rows_kept = false;
    ++k.loads;
}

// ---- statements over kept rows ------------------------------------------------------------

// A step over kept rows: the next row given again, or the statement's own step, recorded.
bool Stmt::kept_step()
{
    row_ = nullptr;
    if (replay_) {
        const size_t n = steps_++;
        if (n < rows_->rows) {
            row_ = rows_->cells + n * static_cast<size_t>(rows_->columns);
            return true;
        }
        if (n == rows_->rows && rows_->ended) return false;
        go_live(n);
    } else if (rows_->ended) {
        drop_rows(); // stepped past its end: what follows is not recorded
    }
    const int rc = sqlite3_step(st_);
    if (rows_) {
        if (rc == SQLITE_ROW) {
            if (rows_->rows == 0) rows_->columns = sqlite3_column_count(st_);
            row_ = rows_->add_row();
        } else if (rc == SQLITE_DONE) {
            rows_->ended = true;
        } else {
            drop_rows();
        }
    }
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw FileError{fail_};
}

// A text's or blob's answer (see Stmt::i64).
std::string Stmt::kept_bytes(int c, unsigned kind) const
{
    auto live = [&] { return kind == KeptRows::kText ? live_text(c) : live_blob(c); };
    if (KeptRows::Cell *k = here(c)) {
        if (replay_ && (k->asked & kind)) return std::string(rows_->bytes + k->offset, k->size);
        if (!replay_) {
            std::string v = live();
            if (!(k->asked & KeptRows::kValue) && v.size() <= UINT32_MAX) {
                k->offset = rows_->add_bytes(v.data(), v.size());
                k->size = static_cast<uint32_t>(v.size());
                k->asked |= kind;
            }
            return v;
        }
    }
    leave_rows();
    return live();
}

// Before the statement answers for itself: rows given again are left (a row being recorded is
// the statement's present row already).
void Stmt::leave_rows() const
{
    if (replay_) go_live(steps_);
}

// Leaves the kept rows: the statement is stepped from its start as often as the rows were given,
// so that it stands where they stood, and answers from then on itself.
void Stmt::go_live(size_t steps) const
{
    replay_ = false;
    rows_ = nullptr;
    row_ = nullptr;
    if (!step_again(st_, steps)) throw FileError{fail_};
}

// The rows being recorded are not kept (a later read records them again).
void Stmt::drop_rows()
{
    rows_->clear();
    rows_ = nullptr;
    row_ = nullptr;
}

// The statement is given values: it answers for itself, and its rows are never kept.
void Stmt::refuse_rows()
{
    KeptRows *r = rows_;
    if (replay_)
        go_live(steps_);
    else
        drop_rows();
    r->clear();
    r->refused = true;
}

// ---- the kept connection ---------------------------------------------------------------------

void *RowArena::take(size_t n)
{
    n = (n + 15) & ~size_t(15);
    if (static_cast<size_t>(end_ - at_) < n) {
        constexpr size_t kBlock = 64 * 1024;
        const size_t size = n > kBlock ? (n + 4095) & ~size_t(4095) : kBlock;
        void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        blocks_.push_back({static_cast<char *>(p), size});
        at_ = static_cast<char *>(p);
        end_ = at_ + size;
    }
    void *out = at_;
    at_ += n;
    return out;
}

void RowArena::release()
{
    for (const Block &b : blocks_) munmap(b.base, b.size);
    blocks_.clear();
    at_ = end_ = nullptr;
}

KeptRows::Cell *KeptRows::add_row()
{
    const auto n = static_cast<size_t>(columns);
    const size_t need = (rows + 1) * n;
    if (need > cell_room) {
        const size_t room = need < 64 ? 64 : 2 * need;
        auto *grown = static_cast<Cell *>(arena->take(room * sizeof(Cell)));
        if (rows) std::memcpy(grown, cells, rows * n * sizeof(Cell));
        cells = grown;
        cell_room = room;
    }
    Cell *row = cells + rows * n;
    std::memset(row, 0, n * sizeof(Cell));
    ++rows;
    return row;
}

uint64_t KeptRows::add_bytes(const char *p, size_t n)
{
    if (byte_count + n > byte_room) {
        const size_t room = std::max<size_t>(256, 2 * (byte_count + n));
        auto *grown = static_cast<char *>(arena->take(room));
        if (byte_count) std::memcpy(grown, bytes, byte_count);
        bytes = grown;
        byte_room = room;
    }
    if (n) std::memcpy(bytes + byte_count, p, n);
    const uint64_t at = byte_count;
    byte_count += n;
    return at;
}

bool step_again(sqlite3_stmt *st, size_t steps)
{
    sqlite3_reset(st);
    for (size_t k = 0; k < steps; ++k) {
        int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return false;
    }
    return true;
}

sqlite3_stmt *StatementStore::lend(sqlite3 *db, const char *sql, KeptRows **rows)
{
    Entry &entry = entries_[sql];
    if (rows) *rows = nullptr;
    if (entry.in_use) return nullptr;
    if (!entry.st && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &entry.st,
                                        nullptr) != SQLITE_OK) {
        sqlite3_finalize(entry.st);
        entry.st = nullptr;
        return nullptr;
    }
    entry.in_use = true;
    if (rows) {
        if (!entry.rows) entry.rows = std::make_unique<KeptRows>(&arena_);
        if (!entry.rows->refused) {
            if (!entry.rows->kept) entry.rows->clear();
            *rows = entry.rows.get();
        }
    }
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
    arena_.release();
}

void StatementStore::forget_rows()
{
    for (auto &entry : entries_) entry.second.rows.reset();
    arena_.release();
}

KeptStatement kept_statement(sqlite3 *db, const char *sql)
{
    KeptReader &k = kept();
    KeptStatement out;
    if (!db) return out;
    if (db != k.db || !k.lent) {
        out.st = writer_statement(db, sql);
        return out;
    }
    out.st = k.statements.lend(db, sql, k.rows_kept ? &out.rows : nullptr);
    return out;
}

void return_statement(sqlite3_stmt *st)
{
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (!kept().statements.give_back(st)) give_back_writer_statement(st);
}

void close_kept_reader() { close_connection(kept()); }

} // namespace cad::pf
