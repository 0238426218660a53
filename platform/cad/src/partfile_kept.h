// The part-file reader's kept connection: the file of the last load that succeeded (the seed part
// of each part an import makes) stays open with its prepared statements, so that a file loaded
// again is read without parsing its schema and preparing its statements again. From the third
// load of the file on, the rows its statements give are kept too, and a later load of the same
// bytes takes them without stepping the statements.
#pragma once

#include <cstdint>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace cad::pf {

// Memory for kept rows, in blocks mapped for it alone and let go all at once: the rows stay as
// long as their file, and blocks of the heap that size would only make it sort its small free
// blocks each time one is taken or given back.
class RowArena {
public:
    RowArena() = default;
    RowArena(const RowArena &) = delete;
    RowArena &operator=(const RowArena &) = delete;
    ~RowArena() { release(); }
    // n bytes, aligned for any value; throws std::bad_alloc when none can be mapped.
    void *take(size_t n);
    // Unmaps every block.
    void release();

private:
    struct Block {
        char *base;
        size_t size;
    };
    std::vector<Block> blocks_;
    char *at_ = nullptr, *end_ = nullptr;
};

// The rows one statement of the kept connection gave at a read of the file's present bytes, with
// the answers the statement gave to the questions asked of them then, for later reads of the
// same bytes. A cell keeps one value (the first asked for) and whether it is null.
struct KeptRows {
    // The questions asked of a cell.
    static constexpr unsigned kInteger = 1, kReal = 2, kText = 4, kBlob = 8, kNull = 16;
    static constexpr unsigned kValue = kInteger | kReal | kText | kBlob;
    struct Cell {
        uint8_t asked;
        bool null;
        uint32_t size; // a text's or blob's bytes
        union {
            int64_t integer;
            double real;
            uint64_t offset; // a text's or blob's place in bytes
        };
    };
    explicit KeptRows(RowArena *memory) : arena(memory) {}
    RowArena *arena;
    int columns = 0;
    size_t rows = 0;
    Cell *cells = nullptr; // row after row, columns cells each
    size_t cell_room = 0;
    char *bytes = nullptr; // the texts and blobs
    size_t byte_count = 0, byte_room = 0;
    bool ended = false;   // the step after the last row ended the statement
    bool kept = false;    // complete as far as its read stepped, and taken by later reads
    bool refused = false; // the statement was given values: its rows are not its text's alone
    // Starts again empty (the room taken stays the arena's).
    void clear()
    {
        columns = 0;
        rows = 0;
        byte_count = 0;
        ended = kept = false;
    }
    // The cells of one more row, empty.
    Cell *add_row();
    // Keeps n bytes at p; their place in bytes.
    uint64_t add_bytes(const char *p, size_t n);
};

// Resets st and steps it steps times; false when a step fails.
bool step_again(sqlite3_stmt *st, size_t steps);

// Prepared statements of one connection by their SQL text, each lent to one user at a time.
class StatementStore {
public:
    // The statement for sql, prepared on first use; null when it is lent out or fails to
    // prepare. With rows, *rows is the statement's kept rows (to be taken when kept, else to be
    // recorded, emptied), or null for a statement whose rows are not kept.
    sqlite3_stmt *lend(sqlite3 *db, const char *sql, KeptRows **rows = nullptr);
    // Takes back a lent statement (reset by the caller); false when it is not one of these.
    bool give_back(sqlite3_stmt *st);
    // Finalizes every statement.
    void clear();
    // Drops every statement's kept rows.
    void forget_rows();

private:
    struct Entry {
        sqlite3_stmt *st = nullptr;
        bool in_use = false;
        std::unique_ptr<KeptRows> rows;
    };
    std::unordered_map<std::string, Entry> entries_;
    RowArena arena_; // the kept rows' cells and bytes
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
// statement is in use. rows is its kept rows when the read keeps rows, else null.
struct KeptStatement {
    sqlite3_stmt *st = nullptr;
    KeptRows *rows = nullptr;
};
KeptStatement kept_statement(sqlite3 *db, const char *sql);

// Gives back a statement from kept_statement, reset and without bindings.
void return_statement(sqlite3_stmt *st);

// Closes the kept connection (the session's end).
void close_kept_reader();

} // namespace cad::pf
