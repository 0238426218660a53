// Text routines: removal and replacement, comparisons, file-name filter, glob matcher, path
// splitting.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "platsys/sm.h"
#include "xlf_paths.h"
#include "xlf_strings.h"

namespace {

// Both separators split; a name at the root has the root as its directory; the leaf points into
// the path given.
TEST(Paths, LeafAndDirectory)
{
    // Each row gives a path with the leaf and directory expected. Without a separator the
    // directory is ".", and a path that ends in one has an empty leaf.
    struct Case {
        const char *path, *leaf, *directory;
    } cases[] = {
        {"x.stp", "x.stp", "."},
        {"/x.stp", "x.stp", "/"},
        {"a/b/x.stp", "x.stp", "a/b"},
        {"a\\b\\x.stp", "x.stp", "a\\b"},
        {"a\\b/x.stp", "x.stp", "a\\b"},
        {"a.d/x", "x", "a.d"},
        {"dir/", "", "dir"},
        {"", "", "."},
    };
    for (const Case &c : cases) {
        const char *leaf = xlf_path_leaf(c.path);
        EXPECT_STREQ(leaf, c.leaf) << c.path;
        // The leaf must be the tail of the path itself and not a copy: for "a/b/x.stp" it starts
        // at 9 - 5 = 4. It is therefore valid only as long as the path is.
        EXPECT_EQ(leaf, c.path + strlen(c.path) - strlen(c.leaf)) << c.path;
        EXPECT_EQ(xlf_path_directory(c.path), c.directory) << c.path;
    }
}

// Takes the text by value so that the routine can edit a private copy in place. The string's own
// size does not shrink with the edit, so the result is rebuilt from c_str(), which ends at the new
// NUL.
std::string run(char *(*f)(char *, char), std::string s, char c)
{
    f(s.data(), c);
    return s.c_str();
}

TEST(Strings, RemovalAndReplacement)
{
    EXPECT_EQ(run(xlfstrRemoveChar, " a b  c ", ' '), "abc");
    // Only the run at the front goes; the 0 at the end of "00120" stays. The repeat routine
    // instead keeps one character of each run, even at the front of the text.
    EXPECT_EQ(run(xlfstrRemoveLeadChar, "00120", '0'), "120");
    EXPECT_EQ(run(xlfstrRemoveLeadChar, "000", '0'), "");
    EXPECT_EQ(run(xlfstrRemoveRepeatChar, "one  two   three", ' '), "one two three");
    EXPECT_EQ(run(xlfstrRemoveRepeatChar, "  lead", ' '), " lead");
    std::string s = "a,b,c";
    EXPECT_STREQ(xlfstrSwapChar(s.data(), ',', '\3'), "a\3b\3c");
    EXPECT_EQ(xlfstrRemoveChar(nullptr, 'a'), nullptr);
    EXPECT_EQ(xlfstrSwapChar(nullptr, 'a', 'b'), nullptr);
}

TEST(Strings, RemoveTrailCharTouchesNothingBeforeTheRun)
{
    // The text under test starts at buf + 1 and is empty. A backward scan that did not stop at the
    // start of the text would reach the 'x' before it.
    char buf[8] = {'x', 0, 'q', 'q', 0, 0, 0, 0};
    xlfstrRemoveTrailChar(buf + 1, 'q'); // empty text
    EXPECT_EQ(buf[0], 'x');
    // Here the text consists of nothing but the character to remove, and the byte before it is the
    // NUL that ends "xx". The scan must stop at the first q and leave "xx" complete.
    char only[] = "xx\0qqq";
    xlfstrRemoveTrailChar(only + 3, 'q'); // only c
    EXPECT_STREQ(only + 3, "");
    EXPECT_STREQ(only, "xx");
    char name[] = "part.prt   ";
    xlfstrRemoveTrailChar(name, ' ');
    EXPECT_STREQ(name, "part.prt");
    xlfstrRemoveTrailChar(nullptr, ' ');
}

TEST(Strings, CaseInsensitiveComparisons)
{
    struct Case {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"Solids", "SOLIDS", 0}, {"abc", "abd", -1}, {"abd", "ABC", 1}, {"ab", "abc", -1},
        {"abc", "ab", 1},        {"", "", 0},        {"", "a", -1},
    };
    for (const Case &c : cases) {
        int r = xlfstrStrCmpIgnoreCase(c.a, c.b);
        // Only the sign is compared, since the size of the result is not fixed by the table.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " / " << c.b;
        const char *pa = c.a, *pb = c.b;
        // The Lib forms take the addresses of the text pointers, which is what qsort passes for an
        // array of texts. They must agree with the plain form on every row.
        int q = xlfstrStrCmpLibIgnoreCase(const_cast<char **>(&pa), const_cast<char **>(&pb));
        EXPECT_EQ((q > 0) - (q < 0), c.sign);
    }
    EXPECT_EQ(xlfstrStrCmpIgnoreCase("A", "b"), 'a' - 'b');
    const char *x = "abc", *y = "abd", *z = "\xe9";
    EXPECT_EQ(xlfstrStrCmpLib(&x, &y), -1);
    EXPECT_EQ(xlfstrStrCmpLib(&y, &x), 1);
    EXPECT_EQ(xlfstrStrCmpLib(&x, &x), 0);
    // The byte 0xe9 is 233 when unsigned but -23 as a signed char, which would sort it before 'a'
    // (97).
    EXPECT_EQ(xlfstrStrCmpLib(&z, &x), 1); // unsigned bytes
}

TEST(Strings, SortingWithTheComparator)
{
    // No two names are equal without regard to case, so the sorted order is fully determined
    // although qsort may swap equal elements. "Alpha" precedes "ALPHA2" as its prefix.
    const char *names[] = {"beta", "Alpha", "gamma", "ALPHA2"};
    qsort(names, 4, sizeof names[0],
          reinterpret_cast<int (*)(const void *, const void *)>(xlfstrStrCmpLibIgnoreCase));
    EXPECT_STREQ(names[0], "Alpha");
    EXPECT_STREQ(names[1], "ALPHA2");
    EXPECT_STREQ(names[2], "beta");
    EXPECT_STREQ(names[3], "gamma");
}

TEST(Strings, MissingTextsReportedWhenChecking)
{
    // With checking on, a missing text is reported on stderr and the comparison still returns a
    // result: null counts as an empty text, so it is below "a" and equal to "".
    MACH__checking_level = 1;
    testing::internal::CaptureStderr();
    EXPECT_LT(xlfstrStrCmpIgnoreCase(nullptr, "a"), 0);
    EXPECT_EQ(xlfstrStrCmpIgnoreCase("", nullptr), 0);
    std::string out = testing::internal::GetCapturedStderr();
    // The level is global, so it is set back before the checks to keep the later tests silent.
    MACH__checking_level = 0;
    EXPECT_NE(out.find("Assertion failed: s1 != 0"), std::string::npos);
    EXPECT_NE(out.find("Assertion failed: s2 != 0"), std::string::npos);
}

TEST(Strings, CvuStrcmpSeesPrefixesAsDifferent)
{
    EXPECT_EQ(cvu_strcmp("Hello", "hELLO"), 0);
    EXPECT_EQ(cvu_strcmp("abc", "abd"), 'c' - 'd');
    EXPECT_GT(cvu_strcmp("abc", "ab"), 0); // a prefix is not equal
    EXPECT_LT(cvu_strcmp("ab", "abc"), 0);
    // The end of a text counts as 0, so the result is 0 - 'x'. This is also what makes a prefix
    // differ from the longer text.
    EXPECT_EQ(cvu_strcmp("", "x"), -'x');
    EXPECT_EQ(cvu_strcmp("x", ""), 'x');
    EXPECT_EQ(cvu_strcmp("", ""), 0);
    // '[' is 91 and '{' is 123, the same distance as between 'A' and 'a', so folding case by that
    // bit alone would wrongly make them equal.
    EXPECT_NE(cvu_strcmp("[", "{"), 0); // a difference of 32 counts only for letters
}

TEST(Strings, FileNameFilter)
{
    // Separators are replaced as well, so the filter is meant for a single name; a whole path
    // would lose its directories.
    std::string s = "a:b/c.prt";
    EXPECT_STREQ(RemoveNonUnixFileChar(s.data()), "a_b_c.prt");
    s = "Keep $%+,-.[]_~ 09AZaz";
    EXPECT_STREQ(RemoveNonUnixFileChar(s.data()), "Keep $%+,-.[]_~ 09AZaz");
    // The filter works byte by byte: the last two bytes are one accented letter in UTF-8 and
    // become two underscores.
    s = "x\\y*?\"<>|\t\xc3\xa9";
    EXPECT_STREQ(RemoveNonUnixFileChar(s.data()), "x_y_________");
    EXPECT_EQ(RemoveNonUnixFileChar(nullptr), nullptr);
}

TEST(Strings, GlobMatcher)
{
    // The table keeps only a pointer into this string, so it has to live as long as the rows are
    // used. With no b in 5000 letters, a matcher that tried every split for every star would
    // practically never finish.
    static const std::string many_a(5000, 'a');
    struct Case {
        const char *pattern, *text;
        // A match is -1 and no match is 0, so the result works as a truth value but must not be
        // compared with 1. A missing pattern also gives 0.
        int result;
    } cases[] = {
        {"*.prt", "x.prt", -1},
        {"*.prt", "x.prt.bak", 0},
        {"a?c", "ac", 0},
        {"a?c", "abc", -1},
        {"", "", -1},
        {"", "a", 0},
        {"*", "", -1},
        {"*", "anything", -1},
        {"a*b*c", "aXbYbZc", -1},
        {"a*b*c", "aXbYbZ", 0},
        {"*.STP", "x.stp", 0},
        {"**x", "x", -1},
        {"?", "", 0},
        {"*a*a*a*a*a*a*a*a*a*b", many_a.c_str(), 0},
    };
    for (const Case &c : cases) EXPECT_EQ(regexpr(c.pattern, c.text), c.result) << c.pattern;
    EXPECT_EQ(regexpr(nullptr, "a"), 0);
}

} // namespace
