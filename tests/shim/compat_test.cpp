// The compatibility routines: directory, date and path texts written without a terminator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "shim.h"

namespace {

// A buffer filled with a marker, so that every byte a routine writes or leaves shows.
std::string marked(size_t n) { return std::string(n, '#'); }

TEST(ShimPaths, DirectoryPartUpToLastSeparator)
{
    struct Case {
        const char *path;
        int length;
        const char *written; // what the buffer starts with; the rest stays marked
    } cases[] = {
        {"C:\\parts\\x.prt", 14, "C:\\parts\\"},
        {"/home/a/x.prt", 13, "/home/a/"},
        {"a\\b/c.prt", 9, "a\\b/"},
        {"x.prt", 5, ""},
        // Only the first length characters count: the last separator lies beyond them.
        {"ab/cd/e", 4, "ab/"},
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        std::string buf = marked(20);
        getdirname_(c.path, buf.data(), c.length);
        std::string want = c.written;
        EXPECT_EQ(buf, want + marked(20 - want.size())) << c.path;
    }
}

TEST(ShimPaths, CurrentDirectoryEndsInSeparatorWithoutTerminator)
{
    char cwd[512];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string buf = marked(300);
    ASSERT_EQ(getddir_(buf.data()), 0);
    std::string want = cwd;
    if (want.back() != '/') want += '/';
    EXPECT_EQ(buf.substr(0, want.size()), want);
    // Nothing after the separator was touched: no NUL.
    EXPECT_EQ(buf[want.size()], '#');
}

TEST(ShimDate, CtimeFormWithoutLineFeed)
{
    std::string buf = marked(30);
    ASSERT_EQ(get_the_date_(buf.data()), 0);
    // "Sun Dec 27 07:28:08 2026": 24 characters, then the buffer untouched.
    EXPECT_EQ(buf.substr(24), "######");
    EXPECT_EQ(buf[3], ' ');
    EXPECT_EQ(buf[7], ' ');
    EXPECT_EQ(buf[13], ':');
    EXPECT_EQ(buf[16], ':');
    EXPECT_EQ(buf[19], ' ');
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    EXPECT_EQ(std::stoi(buf.substr(20, 4)), local.tm_year + 1900);
}

TEST(ShimEntries, EmptyRoutinesAndFlush)
{
    EXPECT_EQ(clrbuf_(), 0);
    EXPECT_EQ(vms_define(), 0);
    EXPECT_EQ(vms_undefine(), 0);
}

} // namespace
