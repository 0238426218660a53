// The SQLite wrappers of the part-file reader and writer: statements that throw a FileError
// with the routine's code on failure, a database handle, and BLOBs of doubles and int32s.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "cadapi/qf_codes.h"
#include "partfile_kept.h"

namespace cad::pf {

struct FileError {
    int code;
};

// ---- small SQLite wrappers --------------------------------------------------------------

// Sets SQLite up, before the process first uses it, as this library uses it: each connection
// used by one thread at a time, and no count of the memory it holds (a lock per allocation).
// When the process has used SQLite already, it keeps the set-up it has.
inline void configure_sqlite()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

class Stmt {
public:
    // On the reader's kept connection the statement prepared at an earlier read is reused, and,
    // where the read keeps rows, the rows an earlier read of the same bytes recorded are given
    // again without stepping it (or recorded, at the first such read).
    Stmt(sqlite3 *db, const char *sql, int fail_code) : fail_(fail_code)
    {
        KeptStatement k = kept_statement(db, sql);
        st_ = k.st;
        rows_ = k.rows;
        kept_ = st_ != nullptr;
        if (!kept_ && sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) != SQLITE_OK)
            throw FileError{fail_};
        replay_ = rows_ && rows_->kept;
    }
    ~Stmt()
    {
        if (rows_ && !replay_) rows_->kept = true;
        if (kept_)
            return_statement(st_);
        else
            sqlite3_finalize(st_);
    }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;

    Stmt &bind(int i, int64_t v) { return plain().check(sqlite3_bind_int64(st_, i, v)); }
    Stmt &bind(int i, int v) { return plain().check(sqlite3_bind_int64(st_, i, v)); }
    Stmt &bind(int i, double v) { return plain().check(sqlite3_bind_double(st_, i, v)); }
    Stmt &bind(int i, const std::string &v)
    {
        return plain().check(
            sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    Stmt &bind_blob(int i, const void *p, size_t n)
    {
        return plain().check(sqlite3_bind_blob64(st_, i, p, n, SQLITE_TRANSIENT));
    }
    // A blob that stays where it is until the statement is run, so it is not copied to be bound.
    Stmt &bind_blob_kept(int i, const void *p, size_t n)
    {
        return plain().check(sqlite3_bind_blob64(st_, i, p, n, SQLITE_STATIC));
    }
    Stmt &bind_null(int i) { return plain().check(sqlite3_bind_null(st_, i)); }
    // Binds values from position first on.
    Stmt &bind_doubles(int first, const double *v, int n)
    {
        for (int k = 0; k < n; ++k) bind(first + k, v[k]);
        return *this;
    }

    bool step()
    {
        if (rows_) return kept_step();
        int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw FileError{fail_};
    }
    void run()
    {
        plain();
        step();
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }

    // Column values. Rows given again answer as the statement answered the same question at
    // the read that recorded them; a question that read did not ask (or a row it did not step
    // to) is answered by the statement, stepped again to the same row. While rows are recorded,
    // the statement's answers are kept beside them.
    int64_t i64(int c) const
    {
        return answer(c, KeptRows::kInteger, &KeptRows::Cell::integer, [this](int col) {
            return static_cast<int64_t>(sqlite3_column_int64(st_, col));
        });
    }
    int i32(int c) const
    {
        int64_t v = i64(c);
        if (v < INT32_MIN || v > INT32_MAX) throw FileError{QF_ERR_PART_DAMAGED};
        return static_cast<int>(v);
    }
    double real(int c) const
    {
        return answer(c, KeptRows::kReal, &KeptRows::Cell::real,
                      [this](int col) { return sqlite3_column_double(st_, col); });
    }
    void reals(int first, double *out, int n) const
    {
        for (int k = 0; k < n; ++k) out[k] = real(first + k);
    }
    bool is_null(int c) const
    {
        return answer(c, KeptRows::kNull, &KeptRows::Cell::null,
                      [this](int col) { return sqlite3_column_type(st_, col) == SQLITE_NULL; });
    }
    std::string text(int c) const { return rows_ ? kept_bytes(c, KeptRows::kText) : live_text(c); }
    std::string blob(int c) const { return rows_ ? kept_bytes(c, KeptRows::kBlob) : live_blob(c); }

private:
    Stmt &check(int rc)
    {
        if (rc != SQLITE_OK) throw FileError{fail_};
        return *this;
    }
    std::string live_text(int c) const
    {
        const unsigned char *t = sqlite3_column_text(st_, c);
        return t ? std::string(reinterpret_cast<const char *>(t), sqlite3_column_bytes(st_, c))
                 : std::string();
    }
    std::string live_blob(int c) const
    {
        const void *p = sqlite3_column_blob(st_, c);
        int n = sqlite3_column_bytes(st_, c);
        return p ? std::string(static_cast<const char *>(p), n) : std::string();
    }
    // A number's or nullness's answer (see i64); a cell keeps one value, the first asked for,
    // beside whether it is null.
    template <class T, class Live>
    T answer(int c, unsigned kind, T KeptRows::Cell::*field, Live live) const
    {
        if (!rows_) return live(c);
        if (KeptRows::Cell *k = here(c)) {
            if (replay_) {
                if (k->asked & kind) return k->*field;
            } else {
                const T v = live(c);
                const unsigned held = kind == KeptRows::kNull ? KeptRows::kNull : KeptRows::kValue;
                if (!(k->asked & held)) {
                    k->*field = v;
                    k->asked |= kind;
                }
                return v;
            }
        }
        leave_rows();
        return live(c);
    }
    // A statement given values answers for itself, and its rows are never kept.
    Stmt &plain()
    {
        if (rows_) refuse_rows();
        return *this;
    }

    // The kept cell of column c at the present row (given again, or just recorded, the
    // statement standing on it); null when there is none.
    KeptRows::Cell *here(int c) const
    {
        return row_ && static_cast<unsigned>(c) < static_cast<unsigned>(rows_->columns) ? row_ + c
                                                                                        : nullptr;
    }

    // The paths of kept rows (partfile_kept.cpp). An answer the kept rows do not hold leaves
    // rows given again first.
    bool kept_step();
    std::string kept_bytes(int c, unsigned kind) const;
    void leave_rows() const;
    void go_live(size_t steps) const;
    void drop_rows();
    void refuse_rows();

    sqlite3_stmt *st_ = nullptr;
    bool kept_ = false;
    int fail_;
    mutable KeptRows *rows_ = nullptr; // rows recorded, or given again while replay_
    mutable bool replay_ = false;
    mutable size_t steps_ = 0;              // steps given from the kept rows
    mutable KeptRows::Cell *row_ = nullptr; // the present row's cells, given again or recorded
};

// A statement prepared when it is first used: most tables of a part get no row.
class LazyStmt {
public:
    LazyStmt(sqlite3 *db, const char *sql, int fail_code) : db_(db), sql_(sql), fail_(fail_code) {}
    Stmt *operator->()
    {
        if (!st_) st_.emplace(db_, sql_, fail_);
        return &*st_;
    }

private:
    sqlite3 *db_;
    const char *sql_;
    int fail_;
    std::optional<Stmt> st_;
};

// Doubles in BLOBs are IEEE-754 binary64, little-endian.
inline std::string pack_doubles(const std::vector<double> &v)
{
    std::string out(v.size() * 8, '\0');
    for (size_t i = 0; i < v.size(); ++i) {
        uint64_t bits;
        std::memcpy(&bits, &v[i], 8);
        if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
        std::memcpy(&out[i * 8], &bits, 8);
    }
    return out;
}

inline std::vector<double> unpack_doubles(const std::string &b, size_t expected)
{
    if (b.size() != expected * 8) throw FileError{QF_ERR_PART_DAMAGED};
    std::vector<double> v(expected);
    for (size_t i = 0; i < expected; ++i) {
        uint64_t bits;
        std::memcpy(&bits, &b[i * 8], 8);
        if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
        std::memcpy(&v[i], &bits, 8);
    }
    return v;
}

// int32 values in BLOBs are little-endian.
inline std::string pack_ints(const std::vector<int> &v)
{
    std::string out(v.size() * 4, '\0');
    for (size_t i = 0; i < v.size(); ++i) {
        uint32_t bits = static_cast<uint32_t>(v[i]);
        if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
        std::memcpy(&out[i * 4], &bits, 4);
    }
    return out;
}

inline std::vector<int> unpack_ints(const std::string &b)
{
    if (b.size() % 4 != 0) throw FileError{QF_ERR_PART_DAMAGED};
    std::vector<int> v(b.size() / 4);
    for (size_t i = 0; i < v.size(); ++i) {
        uint32_t bits;
        std::memcpy(&bits, &b[i * 4], 4);
        if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
        v[i] = static_cast<int>(bits);
    }
    return v;
}

} // namespace cad::pf
