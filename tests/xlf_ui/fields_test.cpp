// Keyword access to menu fields: the search, typed getters and setters, values to and from text,
// option matching and the small list routines.
#include <math.h>
#include <string.h>
#include <unistd.h>

#include "ui_support.h"

using namespace uitest;

namespace {

// Checks how menu fields are found by keyword, read, set and turned to and from text. The Fields
// tests load this menu source before each test and free it afterwards, so a change made by one
// does not reach the next. The xlfui_ routines work on the loaded main menu by themselves, while
// lower-level ones such as ui0499 and ui0460 take the menu as an argument. The keyword DUP stands
// both in the sub-menu and in the main menu, so that the search order shows. The list, file and
// text routines at the end need no loaded menu, and the last test builds one in code.
const char *tree = R"(
menu "Main" "" terminal=1
  submenu - "First"
    menu "First" "" terminal=0
      string DUP "inner" value="from the sub-menu"
      integer NUM "n" min=1 max=10 value=4
      real TOL "t" min=0 max=1 precision=1e4 value=0.25
      choose SW "switch"
        option "On"
        option "Off"
      select PICK "pick" max=2
        option "red"
        option* "Green"
        option* "blue"
      list LST "list" maxlen=0 maxcount=0
      menucall CALL "call" first="In" second="Out"
        second "o1"
        menu "call menu" "" terminal=0
          string INCALL "x" value="in the call"
        end
    end
  string DUP "outer" value="from the main menu"
  string EMPTY "empty"
  none NOVAL "none"
  choose NOOPT "n"
    option "only"
end
)";

class Fields : public testing::Test {
protected:
    void SetUp() override { load_source(tree); }
    void TearDown() override
    {
        // ui9999 takes the address of a menu pointer and clears it, hence the local copy. The
        // pointer is null if loading gave no menu.
        ui_menu *m = XLF_ask_main_menu();
        if (m) ui9999(&m);
        uifreemema();
    }
    ui_field *field(const char *k) { return xlfui_findField(XLF_ask_main_menu(), k); }
};

TEST_F(Fields, SearchIsDepthFirstInDisplayOrder)
{
    char *text = nullptr;
    // The sub-menu is the first entry of the main menu, and the search goes down into it before it
    // looks at later entries, so the inner DUP hides the outer one.
    ASSERT_EQ(xlfui_getStringField_str("DUP", &text), 0);
    EXPECT_STREQ("from the sub-menu", text);
    ASSERT_EQ(xlfui_getStringField_str("INCALL", &text), 0); // inside a menu call's sub-menu
    EXPECT_STREQ("in the call", text);
    capture(
        [] { EXPECT_EQ(ui0499(nullptr, "DUP", nullptr, nullptr), 1); }); // no menu: nothing found
    // ui0499 returns 1 for not found and 0 for found. The type and value outputs may be null when
    // just the existence matters.
    EXPECT_EQ(ui0499(XLF_ask_main_menu(), "dup", nullptr, nullptr), 1);  // exact case
}

// The status is 0 for success, 1 for a field of another type, and 2 for an unknown keyword or a
// list field without entries.
TEST_F(Fields, TypedGettersAnswerByType)
{
    char *s = nullptr;
    int i = -99;
    double d = -99;
    char **list = nullptr, **picked = nullptr;
    // The getters run while this table is being built, from top to bottom, so i and s hold
    // whatever the last successful call stored. The loop below merely compares the saved return
    // codes.
    struct Case {
        const char *what;
        int got, expected;
    } cases[] = {
        {"string", xlfui_getStringField_str("DUP", &s), 0},
        {"string of an integer", xlfui_getStringField_str("NUM", &s), 1},
        {"missing string", xlfui_getStringField_str("NOPE", &s), 2},
        {"choose text", xlfui_getChooseField_str("SW", &s), 0},
        {"choose number", xlfui_getChooseField_num("SW", &i), 0},
        {"choose of a string", xlfui_getChooseField_num("DUP", &i), 1},
        {"integer", xlfui_getIntegerField_num("NUM", &i), 0},
        {"integer min", xlfui_getIntegerField_min("NUM", &i), 0},
        {"integer of a real", xlfui_getIntegerField_num("TOL", &i), 1},
        {"real", xlfui_getFloatField_num("TOL", &d), 0},
        {"real of an integer", xlfui_getFloatField_num("NUM", &d), 1},
        {"select list", xlfui_getSelectField_list("PICK", &picked), 0},
        {"empty list field", xlfui_getSelectField_list("LST", &list), 2},
        {"select of a string", xlfui_getSelectField_list("DUP", &list), 1},
        {"none field", xlfui_getStringField_str("NOVAL", &s), 1},
    };
    for (const Case &c : cases) EXPECT_EQ(c.expected, c.got) << c.what;
    EXPECT_EQ(list, nullptr); // the failed call left no array
    // The caller owns the returned array. ui0455 frees it and clears the pointer, and a call on an
    // already null list returns 1.
    ui0455(&picked);
    ASSERT_EQ(xlfui_getSelectField_list("PICK", &list), 0);
    ASSERT_NE(nullptr, list);
    // The starred options are the ones chosen at load time, listed in menu order, and a null entry
    // ends the array.
    EXPECT_STREQ("Green", list[0]);
    EXPECT_STREQ("blue", list[1]);
    EXPECT_EQ(list[2], nullptr);
    ui0455(&list);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(ui0455(&list), 1);
    i = -1;
    EXPECT_EQ(xlfui_getIntegerField_max("NUM", &i), 0);
    EXPECT_EQ(i, 10);
    // A value left unchanged on failure.
    i = 77;
    EXPECT_EQ(xlfui_getIntegerField_num("NOPE", &i), 2);
    EXPECT_EQ(i, 77);
}

TEST_F(Fields, ChooseFieldChoosesExactlyOneText)
{
    struct Case {
        const char *keyword, *text;
        int chosen, status;
    } cases[] = {
        {"SW", "On", 1, 0},                        // the first option is chosen
        {"SW", "on", 0, 0},                        // exact case
        {"SW", "Off", 0, 0},                       // another option
        {"SW", "", 0, 0},     {"DUP", "On", 0, 1}, // a string field
        {"NOPE", "On", 0, 2},                      // no such keyword
    };
    for (const Case &c : cases) {
        int status = -1;
        // The answer is the return value and the reason goes to status: a plain mismatch gives 0
        // with status 0, but a wrong type or unknown keyword gives 0 with status 1 or 2.
        EXPECT_EQ(c.chosen, xlfui_isChooseField_str(c.keyword, c.text, &status))
            << c.keyword << " " << c.text;
        EXPECT_EQ(c.status, status) << c.keyword << " " << c.text;
    }
    EXPECT_EQ(xlfui_isChooseField_str("SW", "On", nullptr), 1); // the status is optional
    // Options are numbered from 0, so 1 chooses Off.
    ASSERT_EQ(xlfui_setChooseField_num("SW", 1), 0);
    EXPECT_EQ(xlfui_isChooseField_str("SW", "Off", nullptr), 1);
}

TEST_F(Fields, CopiesOfValues)
{
    ui_menu *m = XLF_ask_main_menu();
    struct Case {
        const char *keyword, *expected;
    } texts[] = {
        {"DUP", "from the sub-menu"}, {"SW", "On"}, {"NUM", ""}, {"EMPTY", ""}, {"NOPE", ""}};
    for (const Case &c : texts) {
        // The result is a heap string in each of these cases, even for a number or an unknown
        // keyword, where it is empty. The caller can free it without a test for null.
        char *t = ui0460(m, c.keyword);
        EXPECT_STREQ(c.expected, t) << c.keyword;
        free(t);
    }
    char **l = ui0450(m, "CALL");
    ASSERT_NE(nullptr, l);
    EXPECT_STREQ("o1", l[0]);
    ui0455(&l);
    l = ui0450(m, "NUM");
    ASSERT_NE(nullptr, l);
    // A field without a list gives an empty array rather than null, and that array too has to be
    // freed.
    EXPECT_EQ(l[0], nullptr);
    ui0455(&l);
    char **grown = nullptr;
    // The first call creates the array from a null pointer and the second extends it. A null text
    // adds nothing, so the count stays 2.
    ui0440(&grown, "a");
    ui0440(&grown, "b");
    ui0440(&grown, nullptr);
    ASSERT_EQ(ui_list_count(grown), 2);
    EXPECT_STREQ("b", grown[1]);
    ui0455(&grown);
}

TEST_F(Fields, MemberSelectedIgnoresCase)
{
    struct Case {
        const char *keyword, *text;
        int rc, chosen;
    } cases[] = {
        {"PICK", "GREEN", 0, 1}, {"PICK", "Blue", 0, 1}, {"PICK", "red", 0, 0},
        {"LST", "x", 2, -5},     {"NOPE", "x", 2, -5},
    };
    for (const Case &c : cases) {
        // The start value -5 shows that the output is left alone when the call returns 2.
        int chosen = -5;
        EXPECT_EQ(c.rc, xlfui_IsMemberSelected(c.keyword, c.text, &chosen)) << c.keyword << c.text;
        EXPECT_EQ(c.chosen, chosen) << c.keyword << c.text;
    }
}

// Options can be abbreviated. OF fits OFF alone and is accepted, while O fits both and gives 3
// with the index of the first. The matched count is the longest run of leading characters that
// fits an option, so OX fails with 1.
TEST_F(Fields, OptionMatching)
{
    char on[] = "ON", off[] = "OFF";
    char *options[] = {on, off, nullptr};
    struct Case {
        const char *text;
        int rc, index, matched;
    } cases[] = {
        {"ON", 0, 0, 2}, {"O", 3, 0, 1},   {"OF", 0, 1, 2},
        {"X", 1, -1, 0}, {"on", 1, -1, 0}, {"OX", 1, -1, 1},
    };
    for (const Case &c : cases) {
        int index = -1, matched = -1;
        EXPECT_EQ(c.rc, ui9030(c.text, options, &index, &matched)) << c.text;
        // With the result 1 there is no matching option, so the index is not compared.
        if (c.rc != 1) {
            EXPECT_EQ(c.index, index) << c.text;
        }
        EXPECT_EQ(c.matched, matched) << c.text;
    }
    char *none[] = {nullptr};
    int index, matched;
    EXPECT_EQ(ui9030("ON", none, &index, &matched), 1);
}

// Setting a field from text: result, position and the value kept afterwards.
TEST_F(Fields, ValueFromText)
{
    // The rows run in order on one loaded menu, so an expected value may come from an earlier row:
    // NUM stays 8 through four refused texts. Result 1 is unreadable text, 2 out of range, 3
    // ambiguous and 4 too many choices. A number too large for the integer counts as unreadable,
    // not as out of range. The character \003 separates entries: in red, blue, Green the third
    // starts at 3 + 1 + 4 + 1 = 9, the reported position, as PICK allows two.
    struct Case {
        const char *keyword, *text;
        int rc, position;
        const char *value; // the field's value as text afterwards
    } cases[] = {
        {"NUM", "7", 0, 0, "7"},
        {"NUM", "8  ", 0, 0, "8"},
        {"NUM", "9x", 1, 1, "8"},
        {"NUM", "11", 2, 0, "8"},
        {"NUM", "99999999999", 1, 0, "8"},
        {"NUM", "", 1, 0, "8"},
        {"TOL", "0.5  ", 0, 0, "0.5000"},
        {"TOL", "1.5x", 1, 3, "0.5000"},
        {"TOL", "1.5", 2, 0, "0.5000"},
        {"SW", "Of", 0, 0, "Off"},
        {"SW", "O", 3, 1, "Off"},
        {"SW", "on", 1, 0, "Off"},
        {"PICK", "red\003blue", 0, 0, "red\003blue"},
        {"PICK", "", 0, 0, ""},
        {"PICK", "red\003blue\003Green", 4, 9, ""},
        {"PICK", "blue\003purple", 1, 5, ""},
        {"LST", "a\003\003b\003", 0, 0, "a\003\003b"},
        {"CALL", "x\003y", 0, 0, "x\003y"},
        {"DUP", "new text", 0, 0, "new text"},
        {"NOVAL", "anything", 0, 0, ""},
    };
    for (const Case &c : cases) {
        ui_field *f = field(c.keyword);
        ASSERT_NE(nullptr, f) << c.keyword;
        int position = -1;
        EXPECT_EQ(c.rc, ui9040(c.text, f, &position)) << c.keyword << " " << c.text;
        // The position matters just for a refused text, where it tells how far the reading got: 9x
        // stops at 1.
        if (c.rc != 0) {
            EXPECT_EQ(c.position, position) << c.keyword << " " << c.text;
        }
        char *t = ui9010(f);
        EXPECT_STREQ(c.value, t) << c.keyword << " " << c.text;
        free(t);
    }
    ui_field *l = field("LST");
    // The separator at the end adds no entry, but the doubled one in the middle keeps an empty
    // entry.
    EXPECT_EQ(ui_list_count(((ui_list_value *)l->value)->entries), 3); // a, "", b
    // An empty text clears the list, and the position output may be null.
    EXPECT_EQ(ui9040("", l, nullptr), 0);
    EXPECT_EQ(ui_list_count(((ui_list_value *)l->value)->entries), 0);
}

// A real as text: the decimals follow the field's precision (negative: exponent form).
TEST_F(Fields, RealAsText)
{
    // A precision of 1e4 means four decimals and 100 means two, the power of ten being the count.
    // 0.5 gives none, so 2.6 prints as 3, while 0 and 0.01 fall back to six. The sign selects the
    // form, so -1e4 prints four decimals with an exponent.
    struct Case {
        double precision, value;
        const char *text;
    } cases[] = {
        {0, 0.25, "0.250000"},
        {1e4, 0.25, "0.2500"},
        {100, 1.0 / 3, "0.33"},
        {0.5, 2.6, "3"},
        {0.01, 2.5, "2.500000"},
        {-1e4, 1.01e-05, "1.0100e-05"},
        {-1e6, 1.01e-05, "1.010000e-05"},
    };
    ui_field *f = field("TOL");
    // Writing into the value directly bypasses the range check. Through ui9040 a value such as 2.6
    // would be refused, since TOL has a maximum of 1.
    ui_real_value *v = (ui_real_value *)f->value;
    for (const Case &c : cases) {
        v->precision = c.precision;
        v->value = c.value;
        char *t = ui9010(f);
        EXPECT_STREQ(c.text, t) << c.precision;
        free(t);
    }
}

TEST_F(Fields, SettersAndOldWrappers)
{
    EXPECT_EQ(xlfui_setIntegerField_num("NUM", 3), 0);
    // 30 is above the maximum of 10. The setter answers 3 and keeps the earlier value, which the
    // read below confirms.
    EXPECT_EQ(xlfui_setIntegerField_num("NUM", 30), 3);
    EXPECT_EQ(xlfui_setChooseField_num("SW", 1), 0);
    EXPECT_EQ(xlfui_setChooseField_num("SW", 2), 3);
    EXPECT_EQ(xlfui_setFloatField_num("TOL", 0.125), 0);
    EXPECT_EQ(xlfui_setStringField_str("EMPTY", "filled"), 0);
    EXPECT_EQ(xlfui_setStringField_str("NUM", "x"), 1);
    EXPECT_EQ(xlfui_setStringField_str("NOPE", "x"), 2);
    // This routine reports an unknown keyword as -2, unlike the typed setters, which return 2.
    EXPECT_EQ(xlfui_setField_text("NOPE", "x", nullptr), -2);
    int i = -1;
    call_ui_get_menu_field_int("NUM", &i);
    EXPECT_EQ(i, 3);
    call_ui_get_menu_field_choose("SW", &i);
    EXPECT_EQ(i, 1);
    double d = -1;
    call_ui_get_menu_field_float("TOL", &d);
    EXPECT_EQ(d, 0.125);
    // The wrappers read only a value of their own kind.
    i = 55;
    // These calls return no status that is checked here. The start value 55 must survive a real, a
    // string and an unknown keyword.
    call_ui_get_menu_field_int("TOL", &i);
    call_ui_get_menu_field_int("DUP", &i);
    call_ui_get_menu_field_int("NOPE", &i);
    EXPECT_EQ(i, 55);
    d = 5.5;
    call_ui_get_menu_field_float("NUM", &d);
    EXPECT_EQ(d, 5.5);
    char *s = call_ui_get_menu_string("EMPTY");
    EXPECT_STREQ("filled", s);
    free(s);
}

// Each character of the first argument is a delimiter by itself, and a run of them counts as one,
// so no empty pieces arise. A text without pieces gives null, not an empty array.
TEST(StringLists, ParseString)
{
    struct Case {
        const char *delimiters, *text;
        std::vector<std::string> pieces;
        bool null;
    } cases[] = {
        {" ,", " a,,b ", {"a", "b"}, false},
        {" \t,", "one\ttwo three", {"one", "two", "three"}, false},
        {" ,", "", {}, true},
        {" ,", " , ,", {}, true},
        {",", "single", {"single"}, false},
    };
    for (const Case &c : cases) {
        char **l = ui_parse_string(c.delimiters, c.text);
        if (c.null) {
            EXPECT_EQ(l, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(nullptr, l);
        std::vector<std::string> got;
        for (char **p = l; *p; ++p) got.push_back(*p);
        EXPECT_EQ(c.pieces, got) << c.text;
        ui0455(&l);
    }
}

// The first word of each line is taken and the rest ignored, whether the line ends in \n or \r\n.
// Blank lines add nothing, and the names are joined with \003, the separator that list fields
// accept. The long name has 31 characters, one more than fits, and is dropped without an error.
TEST(StringLists, FileOfNames)
{
    std::string dir = temp_dir();
    struct Case {
        const char *content;
        int rc;
        const char *names;
    } cases[] = {
        {"one\ntwo\n", 0, "one\003two"},
        {"one\ntwo", 0, "one\003two"}, // a last line without its line end counts
        {"  one  comment\r\n\ttwo\tx\r\n\n", 0, "one\003two"},
        {"short\nabcdefghijabcdefghijabcdefghijX\n", 0, "short"}, // a name over 30 is left out
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        std::string path = dir + "/names.txt";
        FILE *f = fopen(path.c_str(), "w");
        fputs(c.content, f);
        fclose(f);
        char *text = nullptr;
        int rc = -1;
        capture([&] { rc = ui_expand_file(path.c_str(), &text); });
        EXPECT_EQ(c.rc, rc) << c.content;
        // Even an empty file gives an allocated empty string, not null.
        ASSERT_NE(nullptr, text);
        EXPECT_STREQ(c.names, text) << c.content;
        free(text);
        unlink(path.c_str());
    }
    std::string path = dir + "/long.txt";
    FILE *f = fopen(path.c_str(), "w");
    // Unlike an overlong name, an overlong line makes the whole call fail, although a good line
    // follows.
    fprintf(f, "%s\nok\n", std::string(90, 'a').c_str());
    fclose(f);
    char *text = nullptr;
    EXPECT_EQ(ui_expand_file(path.c_str(), &text), 1); // a line over 81 characters
    free(text);
    unlink(path.c_str());
    EXPECT_EQ(ui_expand_file((dir + "/missing").c_str(), &text), 1);
    // rmdir removes just empty directories, so the files are unlinked first.
    rmdir(dir.c_str());
}

TEST(StringLists, TrimBlanksAndTemplate)
{
    // The text is changed in place, so it has to be a writable array and not a literal. Blanks and
    // tabs at the ends are dropped, and those inside become underscores.
    char t[] = " \t a b\tc  ";
    ui_trim_blanks(t);
    EXPECT_STREQ("a_b_c", t);
    char out[140];
    // The escapes insert the integer, the real and the text. An unknown one such as \x keeps its
    // letter and turns the backslash into a blank, hence the two blanks before x.
    ui4080("n=\\I d=\\D s=\\s \\x", 5, 1.5, "txt", out);
    EXPECT_STREQ("n=5 d=1.500000 s=txt  x", out);
    std::string big(200, 'q');
    // Output stops at 132 characters, which with the closing null fits the buffer of 140.
    ui4080("\\S", 0, 0, big.c_str(), out);
    EXPECT_EQ(strlen(out), 132u);
    // An inserted text is not scanned again: its own escapes stay as they are.
    ui4080("[\\S] \\I", 7, 0, "a\\Sb\\", out);
    EXPECT_STREQ("[a\\Sb\\] 7", out);
}

TEST(MenuTree, BuiltInCodeAndFreed)
{
    ui_menu *m = ui_menu_create("t", "s", 1);
    ui_field *r = ui_menu_add_field(m, UI_FIELD_REAL, "Surface tolerance", "SURFACE_TOLERANCE");
    ASSERT_NE(nullptr, r);
    ui_field *c = ui_menu_add_field(m, UI_FIELD_SELECT, "c", "C");
    ASSERT_NE(nullptr, c);
    // A new select field has nothing chosen, shown by -1 in the first place of the chosen array.
    EXPECT_EQ(((ui_select_value *)c->value)->chosen[0], -1);
    // An unsupported type number is refused with null, and the menu remains usable for the search
    // below.
    EXPECT_EQ(ui_menu_add_field(m, 11, "bad", nullptr), nullptr);
    int type;
    void *value;
    EXPECT_EQ(ui0499(m, "SURFACE_TOLERANCE", &type, &value), 0);
    EXPECT_EQ(type, UI_FIELD_REAL);
    // Frees the menu and clears the caller's pointer. The field pointers r and c must not be used
    // after this.
    ui9999(&m);
    EXPECT_EQ(m, nullptr);
}

} // namespace
