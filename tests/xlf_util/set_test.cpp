// Bit sets and set expressions: members, growth, the algebra, parsing and printing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xlf_set.h"

namespace {

// Restores the module settings a test changes.
class SetTest : public testing::Test {
protected:
    // The settings are module-wide, so a test that changed one would alter the tests after it. The
    // values restored are the ones the other tests count on, such as a domain of 32 for a default
    // set.
    void TearDown() override
    {
        XlfSetDefaultSize(32);
        XlfSetExprDefaultSize(1024);
        XlfSetFirstLayer(1);
    }
};

// Lists the members in rising order. The domain is one more than the largest possible member, so
// the loop stops before it.
std::vector<int> members(XlfSet *s)
{
    std::vector<int> out;
    for (int m = 0; m < XlfSetGetDomain(s); ++m)
        if (XlfSetIsMember(s, m)) out.push_back(m);
    return out;
}

// Builds the expected members lo to hi, both included, less those in without; lo above hi gives an
// empty list.
std::vector<int> range(int lo, int hi, std::vector<int> without = {})
{
    std::vector<int> out;
    for (int m = lo; m <= hi; ++m) {
        bool skip = false;
        for (int w : without) skip = skip || w == m;
        if (!skip) out.push_back(m);
    }
    return out;
}

TEST_F(SetTest, CreationGrowthAndMembers)
{
    XlfSet *s = XlfSetCreate(0);
    ASSERT_NE(s, nullptr);
    // Size 0 means the default size, not an empty domain.
    EXPECT_EQ(XlfSetGetDomain(s), 32);
    EXPECT_EQ(XlfSetIsEmpty(s), 1);
    EXPECT_EQ(XlfSetAddMember(s, 0), 1);
    EXPECT_EQ(s->words[0], 0x80000000u); // member 0 is the top bit of word 0
    EXPECT_EQ(XlfSetAddMember(s, 31), 1);
    EXPECT_EQ(s->words[0], 0x80000001u);
    EXPECT_EQ(s->words[1], 0u); // the spare word of a domain that is a multiple of 32
    EXPECT_EQ(XlfSetAddMember(s, 40), 1);
    // Adding a member beyond the domain grows it just far enough: member 40 needs a domain of 41.
    EXPECT_EQ(XlfSetGetDomain(s), 41);
    EXPECT_EQ(members(s), (std::vector<int>{0, 31, 40}));
    EXPECT_EQ(XlfSetAddMember(s, -1), 0);
    EXPECT_EQ(XlfSetIsMember(s, -1), 0);
    EXPECT_EQ(XlfSetIsMember(s, 41), 0);
    // A member beyond the domain is already absent, so removal succeeds without growing the set.
    // Negative members are refused.
    EXPECT_EQ(XlfSetRemoveMember(s, 5000), 1);
    EXPECT_EQ(XlfSetGetDomain(s), 41);
    EXPECT_EQ(XlfSetRemoveMember(s, -2), 0);
    EXPECT_EQ(XlfSetRemoveMember(s, 31), 1);
    EXPECT_EQ(members(s), (std::vector<int>{0, 40}));
    // The queries accept null and answer 0. A null set is therefore not reported as empty, and
    // callers must test for null separately.
    EXPECT_EQ(XlfSetIsEmpty(nullptr), 0);
    EXPECT_EQ(XlfSetGetDomain(nullptr), 0);
    EXPECT_EQ(XlfSetIsMember(nullptr, 0), 0);
    EXPECT_EQ(XlfSetDestroy(s), 1);
    EXPECT_EQ(XlfSetCreate(-1), nullptr);

    XlfSetDefaultSize(100);
    s = XlfSetCreate(0);
    EXPECT_EQ(XlfSetGetDomain(s), 100);
    XlfSetDestroy(s);
}

TEST_F(SetTest, FullSetClearsTheTailOfItsLastWord)
{
    XlfSet *s = XlfSetCreate(40);
    XlfSetMakeFull(s);
    EXPECT_EQ(members(s), range(0, 39));
    // Members 32 to 39 are the top 8 bits of word 1. The other 24 bits must stay clear, or growth
    // to 71 would turn them into members 40 to 63.
    EXPECT_EQ(s->words[1], 0xFF000000u);
    // Growing afterwards must not reveal members beyond the old domain.
    XlfSetAddMember(s, 70);
    EXPECT_EQ(members(s), [] {
        std::vector<int> v = range(0, 39);
        v.push_back(70);
        return v;
    }());
    XlfSetMakeEmpty(s);
    EXPECT_EQ(XlfSetIsEmpty(s), 1);
    XlfSetExprMakeFull(s);
    // The expression form of a full set starts at the first layer, 1 by default, so 0 is left out
    // until that setting is 0.
    EXPECT_EQ(XlfSetIsMember(s, 0), 0);
    EXPECT_EQ(XlfSetIsMember(s, 70), 1);
    XlfSetFirstLayer(0);
    XlfSetExprMakeFull(s);
    EXPECT_EQ(XlfSetIsMember(s, 0), 1);
    XlfSetDestroy(s);
}

TEST_F(SetTest, Algebra)
{
    XlfSet *a = XlfSetCreate(32), *b = XlfSetCreate(1025);
    for (int m : {1, 5, 9}) XlfSetAddMember(a, m);
    for (int m : {5, 9, 700}) XlfSetAddMember(b, m);

    XlfSet *u = XlfSetUnion(a, b);
    // The union takes the larger domain, the intersection the smaller, and the difference that of
    // its first operand.
    EXPECT_EQ(XlfSetGetDomain(u), 1025);
    EXPECT_EQ(members(u), (std::vector<int>{1, 5, 9, 700}));
    XlfSet *i = XlfSetIntersection(b, a);
    EXPECT_EQ(XlfSetGetDomain(i), 32);
    EXPECT_EQ(members(i), (std::vector<int>{5, 9}));
    XlfSet *d = XlfSetDifference(b, a);
    EXPECT_EQ(XlfSetGetDomain(d), 1025);
    EXPECT_EQ(members(d), (std::vector<int>{700}));
    XlfSet *d2 = XlfSetDifference(a, b);
    EXPECT_EQ(members(d2), (std::vector<int>{1}));

    // With one null operand the union is the other operand itself, not a copy. Destroying both the
    // result and the operand would free the same set twice.
    EXPECT_EQ(XlfSetUnion(nullptr, b), b);
    EXPECT_EQ(XlfSetUnion(a, nullptr), a);
    EXPECT_EQ(XlfSetIntersection(a, nullptr), nullptr);

    // Same members, different domains.
    XlfSet *c = XlfSetCreate(32);
    for (int m : {5, 9}) XlfSetAddMember(c, m);
    EXPECT_EQ(XlfSetCompare(c, i), 1);
    XlfSet *wide = XlfSetCreate(1025);
    for (int m : {5, 9}) XlfSetAddMember(wide, m);
    // Sets are equal by members alone. Once 1000 is added, a member beyond the smaller domain
    // counts as a difference.
    EXPECT_EQ(XlfSetCompare(c, wide), 1);
    EXPECT_EQ(XlfSetCompare(wide, c), 1);
    XlfSetAddMember(wide, 1000);
    EXPECT_EQ(XlfSetCompare(c, wide), 0);
    EXPECT_EQ(XlfSetCompare(nullptr, nullptr), 1);
    EXPECT_EQ(XlfSetCompare(c, nullptr), 0);

    XlfSet *copy = XlfSetCopy(b);
    EXPECT_EQ(XlfSetCompare(copy, b), 1);
    EXPECT_NE(copy->words, b->words);
    EXPECT_EQ(XlfSetCopy(nullptr), nullptr);

    for (XlfSet *s : {a, b, u, i, d, d2, c, wide, copy}) XlfSetDestroy(s);
}

TEST_F(SetTest, NullWhereASetIsRequiredEndsTheProcess)
{
    // EXPECT_EXIT runs the statement in a child process, so the exit with code 3 does not end the
    // test program, and sets made in the parent still have to be destroyed there.
    EXPECT_EXIT(XlfSetDestroy(nullptr), testing::ExitedWithCode(3),
                "Dereferencing a NULL pointer before .* line [0-9]+\\. ");
    EXPECT_EXIT(XlfSetAddMember(nullptr, 1), testing::ExitedWithCode(3), "NULL pointer");
    EXPECT_EXIT(XlfSetMakeFull(nullptr), testing::ExitedWithCode(3), "NULL pointer");
    XlfSet *a = XlfSetCreate(0);
    EXPECT_EXIT(XlfSetDifference(a, nullptr), testing::ExitedWithCode(3), "NULL pointer");
    XlfSetDestroy(a);
}

struct ParseCase {
    const char *text;
    std::vector<int> members; // expected members
    const char *printed;      // expected print, or nullptr when the text is invalid
};

TEST_F(SetTest, ExpressionsParseAndPrint)
{
    const std::vector<int> none;
    // With size 1024 and first layer 1, an open end runs to that limit and ranges are clipped: 0-3
    // becomes 1-3 and 5-2000 becomes 5-1024. A reversed range such as 8-3 is valid but empty, and
    // an empty set prints as ~*. A single 0 is refused although 0-3 is accepted.
    const ParseCase cases[] = {
        {"1-256", range(1, 256), "1-256"},
        {"*", range(1, 1024), "*"},
        {"~*", none, "~*"},
        {"~5", range(1, 1024, {5}), "1-4,6-1024"},
        {"~1-5,~7", range(1, 1024, {7}), "1-6,8-1024"},
        {"3-", range(3, 1024), "3-1024"},
        {"-3", range(1, 3), "1-3"},
        {"0-3", range(1, 3), "1-3"},
        {"5-2000", range(5, 1024), "5-1024"},
        {"1,3,5", {1, 3, 5}, "1,3,5"},
        {" 1 - 4 , 9 ,", {1, 2, 3, 4, 9}, "1-4,9"},
        {"10-", range(10, 1024), "10-1024"},
        {"8-3", none, "~*"},
        {"", none, "~*"},
        {"* 5", range(1, 1024), "*"},
        {"0", {}, nullptr},
        {"5 7", {}, nullptr},
        {"*,5", {}, nullptr},
        {"1-5-7", {}, nullptr},
        {"a", {}, nullptr},
        {"3x", {}, nullptr},
        {"100000", {}, nullptr},
        {"2000000000", {}, nullptr},
        {"99999999999999999999", {}, nullptr},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.text);
        XlfSet *s = XlfSetExprFromString(c.text);
        // Invalid text yields null, so there is nothing to destroy.
        if (!c.printed) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        // Members run from 0 to the size, so size 1024 needs a domain of 1025 even when 0 cannot
        // be used.
        EXPECT_EQ(XlfSetGetDomain(s), 1025);
        EXPECT_EQ(members(s), c.members);
        EXPECT_STREQ(XlfSetExprPrint(s), c.printed);
        XlfSetDestroy(s);
    }
    EXPECT_EQ(XlfSetExprFromString(nullptr), nullptr);
    EXPECT_EQ(XlfSetExprPrint(nullptr), nullptr);
}

TEST_F(SetTest, SingleNumbersBeyondTheSizeGrowTheSet)
{
    XlfSet *s = XlfSetExprFromString("2000");
    ASSERT_NE(s, nullptr);
    // Unlike the end of a range, a single number is not clipped to the size; 2000 grows the domain
    // to 2001.
    EXPECT_EQ(XlfSetGetDomain(s), 2001);
    EXPECT_EQ(members(s), (std::vector<int>{2000}));
    EXPECT_STREQ(XlfSetExprPrint(s), "2000");
    XlfSetDestroy(s);
    // 99999 is accepted, while 100000 is refused in the table of cases above.
    s = XlfSetExprFromString("99999");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(XlfSetGetDomain(s), 100000);
    XlfSetDestroy(s);
}

TEST_F(SetTest, FirstMemberZeroAndOtherSizes)
{
    XlfSetFirstLayer(0);
    EXPECT_EQ(XlfGetFirstLayer(), 0);
    // The text refused while the first layer is 1 is valid once it is 0.
    XlfSet *s = XlfSetExprFromString("0");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(members(s), (std::vector<int>{0}));
    XlfSetDestroy(s);
    s = XlfSetExprFromString("~3");
    EXPECT_EQ(members(s), range(0, 1024, {3}));
    XlfSetDestroy(s);
    XlfSetExprDefaultSize(256);
    s = XlfSetExprFromString("*");
    EXPECT_EQ(XlfSetGetDomain(s), 257);
    EXPECT_EQ(members(s), range(0, 256));
    // Whether a set prints as * depends on the current size and first layer, not on the set alone.
    EXPECT_STREQ(XlfSetExprPrint(s), "*");
    XlfSetDestroy(s);
    XlfSetFirstLayer(1);
    // The range is clipped at the first layer, so it starts at 1 and ends at the changed size of
    // 256.
    s = XlfSetExprFromString("0-");
    EXPECT_EQ(members(s), range(1, 256));
    XlfSetDestroy(s);
}

TEST_F(SetTest, PrintBufferGrowsForLargeSets)
{
    // Every other member of a large domain: far more text than the initial buffer holds.
    XlfSetExprDefaultSize(99999);
    XlfSet *s = XlfSetCreate(100000);
    std::string expected;
    // The 50000 odd numbers have 244445 digits and 49999 commas between them, so the text is
    // 294444 characters long.
    for (int m = 1; m < 100000; m += 2) {
        XlfSetAddMember(s, m);
        expected += (expected.empty() ? "" : ",") + std::to_string(m);
    }
    EXPECT_EQ(XlfSetExprPrint(s), expected);
    // The printed text goes straight back to the parser, so the round trip also checks that large
    // sets can be read again.
    XlfSet *back = XlfSetExprFromString(XlfSetExprPrint(s));
    EXPECT_EQ(XlfSetCompare(back, s), 1);
    XlfSetDestroy(back);
    XlfSetDestroy(s);
    // A small set afterwards still prints from the start of the buffer.
    s = XlfSetExprFromString("7");
    EXPECT_STREQ(XlfSetExprPrint(s), "7");
    XlfSetDestroy(s);
}

} // namespace
