// Platform memory, texts, the argument module and the path splitters.
#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include "platsys/path.h"
#include "platsys/sm.h"
#include "platsys/text.h"

namespace {

// Both separators split; a name at the root has the root as its directory.
TEST(Paths, LeafAndDirectory)
{
    // The last separator of either kind divides the path, and earlier ones stay as written:
    // "a\\b/x.prt" gives "x.prt" and "a\\b". Without a separator the directory is ".", and a
    // trailing one leaves an empty leaf.
    struct Case {
        const char *path, *leaf, *directory;
    } cases[] = {
        {"x.prt", "x.prt", "."},
        {"/x.prt", "x.prt", "/"},
        {"a/b/x.prt", "x.prt", "a/b"},
        {"a\\b\\x.prt", "x.prt", "a\\b"},
        {"a\\b/x.prt", "x.prt", "a\\b"},
        {"a/b\\x.prt", "x.prt", "a/b"},
        {"dir/", "", "dir"},
        {"", "", "."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(platsys::path_leaf(c.path), c.leaf) << c.path;
        EXPECT_EQ(platsys::path_directory(c.path), c.directory) << c.path;
    }
}

TEST(Memory, AllocIsZeroedAndCallocChecksOverflow)
{
    unsigned char *p = static_cast<unsigned char *>(SM_alloc(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
    // The old pointer is given up here, so only the block that comes back is freed.
    p = static_cast<unsigned char *>(SM_realloc(p, 128));
    ASSERT_NE(p, nullptr);
    SM_free(p);
    void *z = SM_alloc(0); // a valid block
    EXPECT_NE(z, nullptr);
    SM_free(z);
    int *q = static_cast<int *>(SM_calloc(10, sizeof(int)));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[9], 0);
    SM_free(q);
    // The product of (SIZE_MAX / 2) and 4 does not fit in size_t. The call has to fail instead of
    // allocating the wrapped size.
    EXPECT_EQ(SM_calloc(SIZE_MAX / 2, 4), nullptr);
    SM_free(nullptr);
    EXPECT_EQ(MACH__checking_level, 0);
}

TEST(Text, CopyFindAndFree)
{
    char *s = TEXT_init_string("START_FILE_NAME ");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "START_FILE_NAME ");
    // "START_" is six characters long. The result points into s and is not a block of its own, so
    // only s is freed.
    EXPECT_EQ(TEXT_find_string(s, "FILE_NAME "), s + 6);
    EXPECT_EQ(TEXT_find_string(s, "file_name"), nullptr);
    // An empty pattern matches at the start, while a null text or pattern gives null.
    EXPECT_EQ(TEXT_find_string(s, ""), s);
    EXPECT_EQ(TEXT_find_string(nullptr, "x"), nullptr);
    EXPECT_EQ(TEXT_find_string(s, nullptr), nullptr);
    EXPECT_EQ(TEXT_init_string(nullptr), nullptr);
    TEXT_free(s);
    TEXT_free(nullptr);
}

TEST(Arguments, KeptVectorAndBounds)
{
    char a0[] = "/opt/zq/step203zq", a1[] = "P=x.stp";
    char *argv[] = {a0, a1, nullptr};
    ARG_init_module(2, argv);
    EXPECT_EQ(ARG_ask_argument_count(), 2);
    EXPECT_STREQ(ARG_get_argument(0), "/opt/zq/step203zq");
    EXPECT_STREQ(ARG_get_argument(1), "P=x.stp");
    // The count itself is already out of range: with two arguments the valid indexes are 0 and 1.
    EXPECT_EQ(ARG_get_argument(2), nullptr);
    EXPECT_EQ(ARG_get_argument(-1), nullptr);
    // A null vector counts as no arguments, whatever the count passed with it.
    ARG_init_module(3, nullptr);
    EXPECT_EQ(ARG_ask_argument_count(), 0);
    EXPECT_EQ(ARG_get_argument(0), nullptr);
}

} // namespace
