// The compiled menu file: layout, placement of unlabelled fields, initial values, sections, and
// the checks that keep a truncated or damaged file from being used.
#include <string.h>

#include "ui_support.h"

using namespace uitest;

namespace {

const char *fixture = R"(
menu "Main" "Sub" terminal=1
  help "menu help"
  string A "A" value="alpha"
  string X "" value="x"
  integer B "B" min=-5 max=5
  real Y "" min=0 max=1 precision=1e3
  select S "S" max=0
    option "one"
    option "two"
  choose C "C"
    option "first"
    option "second"
  submenu - "Sub menu"
    menu "Inner" "" terminal=0
      list L "L" maxlen=10 maxcount=3
      menucall MC "Call" first="In:" second="Out:"
        first "f1"
        second "s1"
        second "s2"
        menu "Call menu" "" terminal=0
          none N "nothing"
        end
    end
  action - "Go" action=TRANSLATE_PART
end
message 10 flags=ERROR args=- "ten"
message 11 flags=WARNING|PREFIX args=-
message 12 flags=INFORMATION args=s "a %s" "b"
)";

class MenuFile : public testing::Test {
protected:
    void TearDown() override
    {
        ui_menu *m = XLF_ask_main_menu();
        if (m) ui9999(&m);
        uifreemema();
    }
    std::vector<unsigned char> bytes = compile_source(fixture);
};

std::vector<std::string> labels(ui_menu *m)
{
    std::vector<std::string> out;
    for (ui_field **f = m->fields; *f; ++f)
        out.push_back(std::string((*f)->label) + "/" + ((*f)->keyword ? (*f)->keyword : "-"));
    return out;
}

TEST_F(MenuFile, LoadsTreeValuesAndMessages)
{
    ASSERT_EQ(ui9130_buffer(bytes.data(), bytes.size(), "fixture"), 0);
    ui_menu *m = XLF_ask_main_menu();
    ASSERT_NE(nullptr, m);
    EXPECT_STREQ("Main", m->title);
    EXPECT_STREQ("Sub", m->subtitle);
    EXPECT_EQ(m->terminal, 1);
    ASSERT_NE(nullptr, m->help);
    EXPECT_STREQ("menu help", m->help[0]);
    // Labelled fields in file order, then the unlabelled ones in reverse file order.
    std::vector<std::string> expected = {"A/A",        "B/B",  "S/S", "C/C",
                                         "Sub menu/-", "Go/-", "/Y",  "/X"};
    EXPECT_EQ(expected, labels(m));

    int type = 0;
    void *value = nullptr;
    ASSERT_EQ(ui0499(m, "B", &type, &value), 0);
    EXPECT_EQ(type, UI_FIELD_INTEGER);
    EXPECT_EQ(((ui_integer_value *)value)->value, 0); // a value text of size 0 holds 0
    EXPECT_EQ(((ui_integer_value *)value)->min, -5);
    ASSERT_EQ(ui0499(m, "Y", &type, &value), 0);
    EXPECT_EQ(((ui_real_value *)value)->value, 0.0);
    EXPECT_EQ(((ui_real_value *)value)->precision, 1e3);
    ASSERT_EQ(ui0499(m, "S", &type, &value), 0);
    EXPECT_EQ(((ui_select_value *)value)->chosen[0], -1); // nothing flagged: empty choice
    ASSERT_EQ(ui0499(m, "C", &type, &value), 0);
    EXPECT_EQ(((ui_choose_value *)value)->chosen, 0); // a choose field starts on its first option
    ASSERT_EQ(ui0499(m, "L", &type, &value), 0);
    EXPECT_EQ(((ui_list_value *)value)->entries, nullptr);
    EXPECT_EQ(((ui_list_value *)value)->max_entries, 3);
    ASSERT_EQ(ui0499(m, "MC", &type, &value), 0);
    ui_menucall_value *mc = (ui_menucall_value *)value;
    EXPECT_STREQ("In:", mc->first_text);
    EXPECT_STREQ("f1", mc->first_list[0]);
    EXPECT_STREQ("s2", (*mc->second)[1]);
    EXPECT_EQ(ui0499(m, "N", &type, &value), 1); // a field without value: found, result 1

    char **lines = ui4095(11);
    ASSERT_NE(nullptr, lines);
    EXPECT_EQ(lines[0], nullptr); // a message of zero lines has an empty line array
    ASSERT_NE(nullptr, ui4095(12));
    EXPECT_STREQ("b", ui4095(12)[1]);
    EXPECT_EQ(UI_WARNING | UI_PREFIX, XLF_ask_message_ptr()[1]->flags);
}

TEST_F(MenuFile, UnknownActionNameLeavesNoFunction)
{
    ui_action_fn fn = (ui_action_fn)1;
    EXPECT_EQ(ui9310("NO_SUCH_ACTION", &fn), nullptr);
    EXPECT_EQ(fn, nullptr);
    EXPECT_EQ(ui9310("translate_part", &fn), nullptr); // names are case-sensitive
}

TEST_F(MenuFile, MissingPathAndFile)
{
    Captured got = capture([] { EXPECT_EQ(ui9130(nullptr), 1); });
    EXPECT_EQ(got.out, "The Menu File Name has not been Initialized");
    got = capture([] { EXPECT_EQ(ui9130("/nonexistent/step203zq.bin"), 1); });
    EXPECT_EQ(got.out, "Unable to open /nonexistent/step203zq.bin\n");
}

// Little-endian words for hand-made files.
void word(std::vector<unsigned char> &b, int32_t v)
{
    uint32_t u;
    memcpy(&u, &v, 4);
    for (int k = 0; k < 4; ++k) b.push_back((unsigned char)(u >> (8 * k)));
}
void text(std::vector<unsigned char> &b, const char *s)
{
    word(b, (int32_t)strlen(s) + 1);
    b.insert(b.end(), s, s + strlen(s) + 1);
}
std::vector<unsigned char> messages_section(int code, const char *line)
{
    std::vector<unsigned char> b;
    word(b, 1);
    word(b, 1);
    word(b, code);
    word(b, UI_ERROR);
    word(b, 1);
    text(b, line);
    return b;
}

TEST_F(MenuFile, SectionsSkippedAndReplaced)
{
    std::vector<unsigned char> b;
    word(b, 2); // spare section: two words
    word(b, 77);
    word(b, 78);
    word(b, 9); // unknown tag: skipped
    auto first = messages_section(1, "old");
    auto second = messages_section(2, "new");
    b.insert(b.end(), first.begin(), first.end());
    b.insert(b.end(), second.begin(), second.end());
    word(b, -1);
    ASSERT_EQ(ui9130_buffer(b.data(), b.size(), "sections"), 0);
    EXPECT_EQ(ui4095(1), nullptr); // the second table replaced the first
    ASSERT_NE(nullptr, ui4095(2));
    EXPECT_STREQ("new", ui4095(2)[0]);
    EXPECT_EQ(XLF_ask_main_menu(), nullptr);
}

// Every truncation of a valid file is refused with a message, and what was loaded before stays.
TEST_F(MenuFile, EveryTruncationIsRefused)
{
    set_messages({{5, UI_ERROR, {"kept"}}});
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + (long)n);
        Captured got =
            capture([&] { EXPECT_EQ(ui9130_buffer(cut.data(), cut.size(), "cut"), 1) << n; });
        ASSERT_NE(std::string::npos, got.out.find("The menu file cut is damaged")) << n << got.out;
        ASSERT_NE(nullptr, ui4095(5)) << n;
        ASSERT_EQ(XLF_ask_main_menu(), nullptr) << n;
    }
}

// Damaged words at known places: each gives its own clear reason.
TEST_F(MenuFile, DamagedFilesAreRefused)
{
    // Offsets in the fixture: 0 tag, 4 field count, 8 terminal flag, 12 title size.
    size_t first_field =
        4 + 4 + 4 + (4 + 5) + (4 + 4) + 4 + (4 + 10); // after tag, N, flag, title, subtitle, help
    struct Case {
        const char *what;
        size_t offset;
        int32_t value;
        const char *reason;
    } cases[] = {
        {"huge field count", 4, 0x7fffffff, "bad field count"},
        {"negative field count", 4, -3, "bad field count"},
        {"terminal flag 7", 8, 7, "invalid terminal value"},
        {"title beyond the end", 12, 0x40000000, "text size beyond the end of the file"},
        {"negative title size", 12, -1, "negative text size"},
        {"help count beyond the end", 4 + 4 + 4 + 9 + 8, 100000, "bad help line count"},
        {"field type 11", first_field, 11, "invalid field type"},
        {"field type 0", first_field, 0, "invalid field type"},
    };
    for (const Case &c : cases) {
        std::vector<unsigned char> b = bytes;
        memcpy(&b[c.offset], &c.value, 4);
        Captured got =
            capture([&] { EXPECT_EQ(ui9130_buffer(b.data(), b.size(), "bad"), 1) << c.what; });
        EXPECT_NE(std::string::npos, got.out.find(c.reason)) << c.what << ": " << got.out;
        EXPECT_EQ(XLF_ask_main_menu(), nullptr) << c.what;
    }
    // A string whose bytes hold no NUL is ended by the reader, not read on.
    std::vector<unsigned char> b;
    word(b, 1);
    word(b, 1);
    word(b, 3);
    word(b, UI_ERROR);
    word(b, 1);
    word(b, 4);
    b.insert(b.end(), {'a', 'b', 'c', 'd'});
    word(b, -1);
    ASSERT_EQ(ui9130_buffer(b.data(), b.size(), "nul"), 0);
    EXPECT_STREQ("abcd", ui4095(3)[0]);
}

TEST_F(MenuFile, DeepNestingIsRefused)
{
    std::string src = "menu \"m\" \"\" terminal=0\n";
    for (int i = 0; i < 80; ++i) src += "submenu - \"s\"\nmenu \"n\" \"\" terminal=0\n";
    for (int i = 0; i < 80; ++i) src += "end\n";
    src += "end\n";
    std::vector<unsigned char> b = compile_source(src);
    Captured got = capture([&] { EXPECT_EQ(ui9130_buffer(b.data(), b.size(), "deep"), 1); });
    EXPECT_NE(std::string::npos, got.out.find("nested too deeply"));
}

// The translator's own menu file, as the build compiles it into the translator home.
TEST_F(MenuFile, TranslatorMenuLoads)
{
    std::string path = std::string(ZQ_BINARY_DIR) + "/home/step203zq.bin";
    ASSERT_EQ(ui9130(path.c_str()), 0);
    ui_menu *m = XLF_ask_main_menu();
    ASSERT_NE(nullptr, m);
    // Eight labelled fields: the direction switch sets aside fields 2, 3, 6 and 7.
    int n = 0;
    for (ui_field **f = m->fields; *f; ++f, ++n) EXPECT_STRNE("", (*f)->label);
    EXPECT_EQ(n, 8);
    EXPECT_STREQ("CHOOSE_DIRECTION", m->fields[0]->keyword);
    for (int i : {1, 2, 3, 6, 7}) EXPECT_EQ(m->fields[i]->type, UI_FIELD_SUBMENU) << i;
    EXPECT_EQ(m->fields[4]->type, UI_FIELD_ACTION);
    EXPECT_EQ(m->fields[5]->type, UI_FIELD_ACTION);
    struct Case {
        const char *keyword;
        int type;
    } cases[] = {
        {"CHOOSE_DIRECTION", 5},
        {"CNV_MODE", 5},
        {"PROCESS_PART_LIST", 6},
        {"INDIVIDUAL_LIST", 10},
        {"FILE_FILTER", 1},
        {"NEW_PART_NAME", 1},
        {"LOG_FILE", 1},
        {"MSG_MASK", 6},
        {"DSP_MASK", 6},
        {"MODULES_MASK", 6},
        {"PRE_STEP_FILE", 1},
        {"ZERO_LAYER_DEFAULT", 3},
        {"BASE_PART_MM", 1},
        {"BASE_PART_IN", 1},
        {"SOL_OUTPUT_TYPE", 5},
        {"ZQI_LAYER_MASK", 1},
        {"PA_EDGE_FACE_BSPLINE_APPROX_TOL", 4},
        {"COMPARE_SOLID_IMPORT_MASSPROP_PERCENT_ACCURACY", 4},
        {"ZQI_VIEW_MASK", 6},
        {"REFSET_NAME", 1},
        {"ZQI_SEARCH_DIRS", 1},
        {"Author", 1},
    };
    for (const Case &c : cases) {
        int type = 0;
        void *value = nullptr;
        EXPECT_EQ(ui0499(m, c.keyword, &type, &value), 0) << c.keyword;
        EXPECT_EQ(c.type, type) << c.keyword;
    }
    int type;
    void *value;
    EXPECT_EQ(ui0499(m, "FILE_NAME", &type, &value), 1);
    EXPECT_EQ(ui0499(m, "AP214_DIS_OR_CD1", &type, &value), 1);
    // The severity masks agree whether they are taken by text or by index.
    char **texts = ui0450(m, "MSG_MASK");
    ASSERT_NE(nullptr, texts);
    EXPECT_STREQ("PREFIX", texts[7]);
    ui0455(&texts);
    ASSERT_NE(nullptr, ui4095(32652));
}

} // namespace
