// The rows the reader's kept connection keeps: a later read of the same bytes is answered from
// them as the statements answered, and anything they do not hold is answered by the file.
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <functional>
#include <sqlite3.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "partfile_kept.h"
#include "partfile_sql.h"
#include "zq_test_dir.h"

namespace {

using cad::pf::Stmt;

// A database whose cells are of every storage class, some of them of another class than a
// reader asks for, so that SQLite converts them; first is the text of the first row's c.
void make_database(const std::string &path, bool wal, const char *first = "x")
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql = std::string(wal ? "PRAGMA journal_mode=WAL;" : "") +
                      "CREATE TABLE t(a, b, c);"
                      "INSERT INTO t VALUES(1, 2.5, '" +
                      first +
                      "');"
                      "INSERT INTO t VALUES('7z', 3, X'00ff41');"
                      "INSERT INTO t VALUES(NULL, NULL, NULL);"
                      "INSERT INTO t VALUES(9223372036854775807, -1e300, '');"
                      "INSERT INTO t VALUES(x'', '12.5e1', 'text with spaces');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// A question asked of a column: 'i' integer, 'r' real, 't' text, 'b' blob, 'n' null or not.
struct Question {
    int column;
    char kind;
};

std::string answer(const Stmt &s, const Question &q)
{
    std::ostringstream o;
    o.precision(17);
    switch (q.kind) {
        case 'i': o << s.i64(q.column); break;
        case 'r': o << s.real(q.column); break;
        case 't': o << '"' << s.text(q.column) << '"'; break;
        case 'b': {
            std::string b = s.blob(q.column);
            o << '<';
            for (unsigned char ch : b) o << int(ch) << ' ';
            o << '>';
            break;
        }
        default: o << (s.is_null(q.column) ? "null" : "value"); break;
    }
    return o.str();
}

// The answers of one statement over rows: per row the questions of asked(row), for at most
// max_rows rows (then the statement is left), and whether a step after the end gives a row.
std::string ask(sqlite3 *db, const char *sql,
                const std::function<std::vector<Question>(int)> &asked, int max_rows = 1000,
                bool step_after_end = false)
{
    std::ostringstream o;
    Stmt s(db, sql, 99);
    int row = 0;
    while (row < max_rows && s.step()) {
        for (const Question &q : asked(row)) o << answer(s, q) << ' ';
        o << '\n';
        ++row;
    }
    if (step_after_end && row < max_rows) {
        o << "after the end: " << s.step();
        if (s.is_null(0)) o << " null";
    }
    return o.str();
}

class KeptReaderRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = zqtest::make_temp_dir("kept_rows");
        ASSERT_FALSE(dir_.empty());
        path_ = dir_ + "/rows.db";
    }
    void TearDown() override
    {
        cad::pf::close_kept_reader();
        zqtest::remove_temp_dir(dir_);
    }

    // The file's stat and database header, as a load takes them before it reads.
    struct Look {
        struct stat st;
        std::string head;
    };
    Look look()
    {
        Look out{};
        EXPECT_EQ(stat(path_.c_str(), &out.st), 0);
        char head[100] = {0};
        int fd = open(path_.c_str(), O_RDONLY);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(pread(fd, head, sizeof head, 0), 100);
        close(fd);
        out.head.assign(head, sizeof head);
        return out;
    }

    // One read through the reader's connection, as a load that succeeds: what read gives, and
    // how many pages it read from the file. With as, the file is taken to be as it looked then.
    std::string read(const std::function<std::string(sqlite3 *)> &reading, int *pages = nullptr,
                     const Look *as = nullptr)
    {
        const Look seen = as ? *as : look();
        sqlite3 *db = cad::pf::open_reader(path_, seen.st, seen.head);
        EXPECT_NE(db, nullptr);
        if (!db) return "";
        int now = 0, high = 0;
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &now, &high, 1);
        std::string out = reading(db);
        sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_MISS, &now, &high, 1);
        if (pages) *pages = now;
        cad::pf::end_read(db, true);
        return out;
    }

    // The same statement and questions on a connection of its own.
    std::string plain(const std::function<std::string(sqlite3 *)> &reading)
    {
        sqlite3 *db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        std::string out = reading(db);
        sqlite3_close(db);
        return out;
    }

    std::string dir_, path_;
};

const char *kAll = "SELECT a, b, c FROM t ORDER BY rowid";

std::vector<Question> text_of_first(int) { return {{0, 't'}}; }

std::vector<Question> every_question(int)
{
    std::vector<Question> q;
    for (int c = 0; c < 3; ++c)
        for (char k : {'n', 'i', 'r', 't', 'b'}) q.push_back({c, k});
    return q;
}

} // namespace

// The third read of a file records its rows (the first two read the file as before), the later
// ones take them: for each way of asking, every read answers as a connection of its own does,
// and the reads that could take every answer from the kept rows read no page of the file.
TEST_F(KeptReaderRows, LaterReadsOfTheSameBytesAnswerAsTheFileDoes)
{
    make_database(path_, false);
    using Asked = std::function<std::vector<Question>(int)>;
    const Asked natural = [](int) {
        return std::vector<Question>{{0, 'i'}, {1, 'r'}, {2, 't'}, {0, 'n'}};
    };
    struct Case {
        const char *what;
        Asked recorded, later; // the questions of the recording read and of the later reads
        int recorded_rows, later_rows;
        bool step_after_end;
        bool from_kept_rows; // whether the later reads take everything from the kept rows
    };
    const Case cases[] = {
        {"the same questions", natural, natural, 1000, 1000, false, true},
        {"every question of every cell", every_question, every_question, 1000, 1000, false, false},
        {"another question at the second row", natural,
         [&](int row) {
             return row == 1 ? std::vector<Question>{{0, 'r'}, {2, 'b'}} : natural(row);
         },
         1000, 1000, false, false},
        {"a column the statement has not", natural,
         [&](int row) {
             auto q = natural(row);
             if (row == 1) q.push_back({7, 'i'});
             return q;
         },
         1000, 1000, false, false},
        {"rows beyond those recorded", natural, natural, 2, 1000, false, false},
        {"fewer rows than recorded", natural, natural, 1000, 2, false, true},
        {"a step after the end", natural, natural, 1000, 1000, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cad::pf::close_kept_reader();
        auto recording = [&](sqlite3 *db) { return ask(db, kAll, c.recorded, c.recorded_rows); };
        auto later = [&](sqlite3 *db) {
            return ask(db, kAll, c.later, c.later_rows, c.step_after_end);
        };
        int pages = -1;
        for (const char *load : {"first load", "second load", "recording load"}) {
            EXPECT_EQ(read(recording, &pages), plain(recording)) << load;
            EXPECT_GT(pages, 0) << load;
        }
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(read(later, &pages), plain(later)) << "later load " << pass + 1;
            if (c.from_kept_rows)
                EXPECT_EQ(pages, 0) << "later load " << pass + 1;
            else
                EXPECT_GT(pages, 0) << "later load " << pass + 1;
        }
    }
}

// A file rewritten in place with other bytes of its size and header, in the same tick of the
// file clock (so that its stat and header look as they did), is read as it is now: the rows kept
// from the bytes before are not given for it.
TEST_F(KeptReaderRows, OtherBytesThatLookTheSameAreReadAsTheyAreNow)
{
    const std::string other = dir_ + "/other.db";
    make_database(path_, false, "x");
    make_database(other, false, "y");
    auto bytes_of = [](const std::string &p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    const std::string now = bytes_of(other);
    auto first = [](sqlite3 *db) {
        return ask(
            db, kAll,
            [](int) {
                return std::vector<Question>{{2, 't'}};
            },
            1);
    };
    int pages = -1;
    for (int load = 0; load < 3; ++load) EXPECT_EQ(read(first), "\"x\" \n");
    EXPECT_EQ(read(first, &pages), "\"x\" \n");
    ASSERT_EQ(pages, 0); // taken from the kept rows
    const Look before = look();
    {
        std::ofstream f(path_, std::ios::binary | std::ios::in | std::ios::out);
        f.write(now.data(), static_cast<std::streamsize>(now.size()));
    }
    ASSERT_EQ(bytes_of(path_), now);
    ASSERT_EQ(look().head, before.head); // the premise: the headers are alike
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(read(first, &pages, &before), "\"y\" \n") << "pass " << pass + 1;
        if (pass == 1) {
            EXPECT_EQ(pages, 0) << "the rows of the bytes now are kept in turn";
        }
    }
    EXPECT_EQ(read(first), plain(first));
}

// A statement given values answers for the values it is given, however often it is read; and a
// file with a write-ahead log is read from the file each time, since its rows are not all in the
// file's own bytes.
TEST_F(KeptReaderRows, BoundStatementsAndWriteAheadLogFilesAreReadEachTime)
{
    make_database(path_, false);
    auto row_of = [](int rowid) {
        return [rowid](sqlite3 *db) {
            Stmt s(db, "SELECT c FROM t WHERE rowid = ?", 99);
            s.bind(1, rowid);
            return s.step() ? s.text(0) : std::string("none");
        };
    };
    EXPECT_EQ(read(row_of(1)), "x");
    EXPECT_EQ(read(row_of(1)), "x");
    EXPECT_EQ(read(row_of(5)), "text with spaces");
    EXPECT_EQ(read(row_of(1)), "x");
    EXPECT_EQ(read(row_of(4)), "");

    cad::pf::close_kept_reader();
    std::remove(path_.c_str());
    make_database(path_, true);
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &writer), SQLITE_OK);
    auto first = [](sqlite3 *db) {
        return ask(db, "SELECT c FROM t WHERE rowid = 1", text_of_first);
    };
    for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(read(first), "\"x\" \n");
    // Written through the log, which the file's bytes do not show.
    ASSERT_EQ(sqlite3_exec(writer, "UPDATE t SET c = 'changed' WHERE rowid = 1", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    EXPECT_EQ(read(first), "\"changed\" \n");
    sqlite3_close(writer);
}
