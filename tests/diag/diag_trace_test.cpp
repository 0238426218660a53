// The trace list read from CONTINUITY_DUMP_LIST, and trace texts sent to the log.
#include <stdlib.h>

#include <string>
#include <vector>

#include "diag.h"
#include "zq_test_support.h"

namespace {

class TraceList : public zqtest::SessionTest {
protected:
    void TearDown() override
    {
        unsetenv("CONTINUITY_DUMP_LIST");
        reset_debug_trace();
        zqtest::SessionTest::TearDown();
    }

    // The list read from the variable's value (none: the variable unset).
    static std::vector<int> read(const char *value)
    {
        reset_debug_trace();
        if (value)
            setenv("CONTINUITY_DUMP_LIST", value, 1);
        else
            unsetenv("CONTINUITY_DUMP_LIST");
        start_debug_trace();
        std::vector<int> list;
        for (int i = 0; i < ask_debug_trace_count(); i++) list.push_back(ask_debug_trace_entry(i));
        return list;
    }
};

TEST_F(TraceList, ReadsNumbersSeparatedByBlanksAndSkipsOtherCharacters)
{
    struct Case {
        const char *value;
        std::vector<int> list;
    };
    const Case cases[] = {
        {"12 7\n30", {12, 7, 30}},
        {"1 2 3 4 5 6 7 8 9 10 11", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, // past the first ten
        {" \t12,7;x30\n", {12, 7, 30}}, // a character that starts no number is passed over
        {"abc", {}},
        {"", {}},
        {nullptr, {}},
    };
    for (const Case &c : cases) EXPECT_EQ(read(c.value), c.list) << (c.value ? c.value : "(unset)");
}

TEST_F(TraceList, ListIsReadOnceAndTheFlagFollowsTheLastNumberAsked)
{
    ASSERT_EQ(read("12 7\n30"), (std::vector<int>{12, 7, 30}));
    setenv("CONTINUITY_DUMP_LIST", "99", 1);
    start_debug_trace(); // a later start does not read the variable again
    EXPECT_EQ(ask_debug_trace_count(), 3);

    EXPECT_EQ(set_debug_trace(7), 1);
    EXPECT_EQ(is_debug_trace(), 1);
    EXPECT_EQ(set_debug_trace(8), 0);
    EXPECT_EQ(is_debug_trace(), 0);
    EXPECT_EQ(set_debug_trace(99), 0);
}

TEST_F(TraceList, TraceTextGoesToTheLogCutAt255Characters)
{
    log();
    const std::string long_text = std::string(254, 'a') + "bc";
    write_debug_trace("entity %d: %s", 12, "short");
    write_debug_trace("%s", long_text.c_str());
    const std::string out = log();
    EXPECT_NE(out.find("entity 12: short"), std::string::npos) << out;
    EXPECT_NE(out.find(std::string(254, 'a') + "b"), std::string::npos) << out;
    EXPECT_EQ(out.find("bc"), std::string::npos) << out;
}

} // namespace
