// Settings files and definition files: line syntax, continuation, protected commas, whole-keyword
// lookup, and the save and recall round trip of a menu's values.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "frame_fixture.h"
#include "frame_settings.h"
#include "im_actions.h"
#include "platsys/sm.h"
#include "ui_clocale.h"
#include "xlfui_runstate.h"

using namespace frame_test;

namespace {

std::string protect(std::string s)
{
    for (char &c : s)
        if (c == ',') c = UI_PROTECTED_COMMA;
    return s;
}

// Every {key, value} item of a settings file, as getnextitem gives them.
std::vector<std::pair<std::string, std::string>> items_of(const std::string &text)
{
    write_file("s.txt", text);
    EXPECT_EQ(TRANS_setting_readsettingfile("s.txt"), 0);
    std::vector<std::pair<std::string, std::string>> out;
    char *k = nullptr, *v = nullptr;
    for (int cont = 0; TRANS_setting_getnextitem(cont, &k, &v) == 0; cont = 1) {
        out.emplace_back(k, v);
        SM_free(k);
        SM_free(v);
    }
    TRANS_setting_cleanupsetting();
    return out;
}

using Items = std::vector<std::pair<std::string, std::string>>;

class Settings : public FrameTest {};

TEST_F(Settings, LineSyntaxAndContinuation)
{
    struct Case {
        const char *text;
        Items expected;
    } const cases[] = {
        {"KEY = value\n", {{"KEY", "value"}}},
        {"KEY: value\n", {{"KEY", "value"}}},
        {"KEY = value ! a note\n", {{"KEY", "value"}}},
        {"! only a note\nplain words\n\nKEY=v\n", {{"KEY", "v"}}},
        // A value ending in a comma goes on in the next line; list entries keep inner blanks.
        {"KEY = a, b,\nc\nNEXT = n\n", {{"KEY", protect("a, b,c")}, {"NEXT", "n"}}},
        // The ampersand continues without itself.
        {"KEY = abc&\ndef\n", {{"KEY", "abcdef"}}},
        // Free-text keys keep their commas.
        {"AUTHOR = first, second\n", {{"AUTHOR", "first, second"}}},
        // Multi-line keys: each line becomes one entry.
        {"COMMENTS = first line,\nsecond line\n", {{"COMMENTS", "first line\003second line"}}},
        // Lines written on another platform end in CR LF.
        {"KEY = v\r\nOTHER = w\r\n", {{"KEY", "v"}, {"OTHER", "w"}}},
        // The protected comma in a file reads as a comma.
        {"AUTHOR = a\003b\n", {{"AUTHOR", "a,b"}}},
    };
    for (const Case &c : cases) EXPECT_EQ(items_of(c.text), c.expected) << c.text;
}

// A key is matched as a whole keyword: "FILE_NAME" is not found inside "START_FILE_NAME".
TEST_F(Settings, KeysMatchWholeKeywords)
{
    write_file("s.txt", "START_FILE_NAME = start.txt\nFILE_NAME = part.stp\n");
    ASSERT_EQ(TRANS_setting_readsettingfile("s.txt"), 0);
    char *v = nullptr;
    ASSERT_EQ(TRANS_setting_getsetting("FILE_NAME", &v), 0);
    EXPECT_STREQ(v, " part.stp");
    SM_free(v);
    v = nullptr;
    EXPECT_EQ(TRANS_setting_getsetting("NAME", &v), 1);
    EXPECT_EQ(v, nullptr);

    EXPECT_EQ(TRANS_setting_updatesetting("FILE_NAME", "new.stp"), 0);
    EXPECT_EQ(TRANS_setting_deletesetting("START_FILE"), 1);
    EXPECT_EQ(TRANS_setting_updatesetting("EXTRA", "x"), 1); // appended
    EXPECT_EQ(TRANS_setting_writesettingfile("out.txt"), 0);
    EXPECT_EQ(read_file("out.txt"), "START_FILE_NAME = start.txt\nFILE_NAME =new.stp\nEXTRA=x\n");

    EXPECT_EQ(TRANS_setting_deletesetting("FILE_NAME"), 0);
    EXPECT_EQ(TRANS_setting_writesettingfile("out.txt"), 0);
    EXPECT_EQ(read_file("out.txt"), "START_FILE_NAME = start.txt\nEXTRA=x\n");
    TRANS_setting_cleanupsetting();
}

TEST_F(Settings, FileChecks)
{
    EXPECT_EQ(TRANS_setting_readsettingfile(""), -3);
    EXPECT_EQ(TRANS_setting_readsettingfile("."), -3);
    EXPECT_EQ(TRANS_setting_readsettingfile("missing.txt"), -1);
    EXPECT_EQ(TRANS_setting_writesettingfile("no/such/dir/out.txt"), -1);
}

TEST_F(Settings, DefinitionFileReading)
{
    ui_def_pair ***holder = ui_def_list_holder();
    // A key given twice: the later value wins.
    write_file("a.def", "LOG_FILE = first.log\nLOG_FILE = second.log\nMODE = x, y\n");
    ASSERT_EQ(ui5040(holder, "a.def", 1), 0);
    char *v = nullptr;
    EXPECT_EQ(ui5025("LOG_FILE", &v), 1);
    EXPECT_STREQ(v, "second.log");
    std::free(v);
    EXPECT_EQ(ui5025("MODE", &v), 1);
    EXPECT_EQ(std::string(v), protect("x, y"));
    std::free(v);
    EXPECT_EQ(ui5025("NONE", &v), 0);
    EXPECT_EQ(v, nullptr);

    // A file that is not a definition file is not read and drops the list.
    write_file("b.def", "ZQII/ part file\nLOG_FILE = x\n");
    EXPECT_EQ(ui5040(holder, "b.def", 1), 1);
    EXPECT_EQ(*holder, nullptr);
    // An empty file is read and gives no pairs; a missing one is not read.
    write_file("c.def", "");
    EXPECT_EQ(ui5040(holder, "c.def", 1), 0);
    EXPECT_EQ(*holder, nullptr);
    EXPECT_EQ(ui5040(holder, "missing.def", 0), 1);
}

int item_calls = 0;
int count_item(int key, void *)
{
    if (key == UI_KEY_SETUP) ++item_calls;
    return key;
}

TEST_F(Settings, ApplyingKeepsValidValuesAndCallsItemFunctions)
{
    ui_menu *m = ui_menu_create("T", "S", 1);
    ui_field *n = add_integer(m, "Count", "COUNT", 5, 0, 10);
    n->item = count_item;
    add_choose(m, "Mode", "MODE", {"On", "Off"});
    // Warnings reach the console through the display mask.
    add_select(m, "Console", "DSP_MASK", {"FATAL", "SEVERE", "ERROR", "WARNING"}, {0, 1, 2, 3});
    set_menu(m);
    ASSERT_EQ(start_console(false), 0);
    write_file("a.def", "COUNT = 99\nMODE = Off\n");
    ui_def_pair ***holder = ui_def_list_holder();
    item_calls = 0;
    ASSERT_EQ(ui5040(holder, "a.def", 1), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ui5050(holder, m), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(static_cast<ui_integer_value *>(n->value)->value, 5); // out of range: kept
    EXPECT_EQ(item_calls, 1);
    EXPECT_EQ(static_cast<ui_choose_value *>(xlfui_findField(m, "MODE")->value)->chosen, 1);
    EXPECT_NE(out.find("COUNT = 99"), std::string::npos) << out;

    ui_def_pair **empty = nullptr;
    EXPECT_EQ(ui5050(&empty, m), 1);
    EXPECT_EQ(ui5050(holder, nullptr), 1);
}

// The menu whose values the round trip saves and recalls.
ui_menu *round_trip_menu()
{
    ui_menu *m = ui_menu_create("Main", "Values", 1);
    add_string(m, "Start file", "START_FILE_NAME", "start.txt");
    add_string(m, "File", "FILE_NAME", "part one.stp");
    add_string(m, "Author", "AUTHOR", "Smith, J.");
    add_string(m, "Trailing comma", "NOTE", "ends with a comma,");
    add_string(m, "Company", "COMPANY", "Acme, Inc.,");
    add_list(m, "Comments", "COMMENTS", {"first line", "second, with a comma", "third"});
    add_list(m, "Search", "SEARCH_LIST", {"a", "b c"});
    add_integer(m, "Count", "COUNT", -42, -100, 100);
    add_real(m, "Tolerance", "TOLERANCE", 1.0e-7, 0.0, 1.0, 1.0e-5);
    add_real(m, "Tiny", "TINY", 2.5e-12, 0.0, 1.0, 0.0);
    add_real(m, "Long", "LONG", 123456789.123456789, -1e12, 1e12, 0.0);
    add_real(m, "Scientific", "SCI", 6.02214076e23, 0.0, 1e30, -1e6);
    add_real(m, "Decimals", "DEC", 0.125, 0.0, 1.0, 1000.0);
    add_choose(m, "Mode", "MODE", {"On", "Off", "Auto"}, 2);
    add_select(m, "Kinds", "KINDS", {"Solids", "Surfaces", "Wireframe"}, {2, 0});
    ui_menu *sub = ui_menu_create("Sub", "", 0);
    add_string(sub, "Inner", "INNER", "deep value");
    add_submenu(m, "More", sub);
    return m;
}

void clear_values(ui_menu *m)
{
    for (const char *k : {"START_FILE_NAME", "FILE_NAME", "AUTHOR", "NOTE", "COMPANY", "INNER"}) {
        auto *sv = static_cast<ui_string_value *>(xlfui_findField(m, k)->value);
        std::free(sv->text);
        sv->text = nullptr;
    }
    for (const char *k : {"COMMENTS", "SEARCH_LIST"})
        ui0455(&static_cast<ui_list_value *>(xlfui_findField(m, k)->value)->entries);
    static_cast<ui_integer_value *>(xlfui_findField(m, "COUNT")->value)->value = 0;
    for (const char *k : {"TOLERANCE", "TINY", "LONG", "SCI", "DEC"})
        static_cast<ui_real_value *>(xlfui_findField(m, k)->value)->value = 0.5;
    static_cast<ui_choose_value *>(xlfui_findField(m, "MODE")->value)->chosen = 0;
    auto *sel = static_cast<ui_select_value *>(xlfui_findField(m, "KINDS")->value);
    sel->chosen[0] = -1;
}

std::vector<std::string> list_of(ui_menu *m, const char *k)
{
    std::vector<std::string> out;
    char **e = static_cast<ui_list_value *>(xlfui_findField(m, k)->value)->entries;
    for (int i = 0; e != nullptr && e[i] != nullptr; ++i) out.emplace_back(e[i]);
    return out;
}

double real_of(ui_menu *m, const char *k)
{
    return static_cast<ui_real_value *>(xlfui_findField(m, k)->value)->value;
}

TEST_F(Settings, DefinitionFileRoundTrip)
{
    ui_menu *m = round_trip_menu();
    set_menu(m);
    ASSERT_EQ(start_console(false), 0);
    ui_def_pair ***holder = ui_def_list_holder();
    ui5030(holder, m);
    ui5100(*holder, "saved.def");
    std::string saved = read_file("saved.def");
    // Reals keep the text of their precision where it holds the value.
    EXPECT_NE(saved.find("DEC = 0.125\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("COMMENTS = first line,\nsecond, with a comma,\nthird\n"),
              std::string::npos)
        << saved;

    clear_values(m);
    ui_def_list_free(holder);
    ASSERT_EQ(ui5040(holder, "saved.def", 1), 0);
    ASSERT_EQ(ui5050(holder, m), 0);

    EXPECT_STREQ(string_of(m, "START_FILE_NAME"), "start.txt");
    EXPECT_STREQ(string_of(m, "FILE_NAME"), "part one.stp");
    EXPECT_STREQ(string_of(m, "AUTHOR"), "Smith, J.");
    // A comma at the end of a value does not swallow the next line; outside the free-text keys
    // commas come back as list separators, as every value of such a key does.
    EXPECT_EQ(std::string(string_of(m, "NOTE")), protect("ends with a comma,"));
    EXPECT_STREQ(string_of(m, "COMPANY"), "Acme, Inc.,");
    EXPECT_STREQ(string_of(m, "INNER"), "deep value");
    EXPECT_EQ(list_of(m, "COMMENTS"),
              (std::vector<std::string>{"first line", "second, with a comma", "third"}));
    EXPECT_EQ(list_of(m, "SEARCH_LIST"), (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(static_cast<ui_integer_value *>(xlfui_findField(m, "COUNT")->value)->value, -42);
    EXPECT_EQ(real_of(m, "TOLERANCE"), 1.0e-7);
    EXPECT_EQ(real_of(m, "TINY"), 2.5e-12);
    EXPECT_EQ(real_of(m, "LONG"), 123456789.123456789);
    EXPECT_EQ(real_of(m, "SCI"), 6.02214076e23);
    EXPECT_EQ(real_of(m, "DEC"), 0.125);
    EXPECT_EQ(static_cast<ui_choose_value *>(xlfui_findField(m, "MODE")->value)->chosen, 2);
    auto *sel = static_cast<ui_select_value *>(xlfui_findField(m, "KINDS")->value);
    EXPECT_EQ(sel->chosen[0], 2);
    EXPECT_EQ(sel->chosen[1], 0);
    EXPECT_EQ(sel->chosen[2], -1);

    // Saving the recalled values again gives the same file.
    ui5030(holder, m);
    ui5100(*holder, "again.def");
    EXPECT_EQ(read_file("again.def"), saved);
}

TEST_F(Settings, WritingWithoutListOrPlace)
{
    ASSERT_EQ(start_console(false), 0);
    testing::internal::CaptureStdout();
    ui5100(nullptr, "x.def");
    ui_def_pair *pair = nullptr;
    ui_def_pair **list = nullptr;
    ASSERT_EQ(ui5020(&pair, "K", "v"), 0);
    ui5000(&list, pair);
    ui5100(list, "no/such/dir/x.def");
    std::string out = testing::internal::GetCapturedStdout();
    ui_def_list_free(&list);
    EXPECT_FALSE(std::filesystem::exists("x.def"));
    EXPECT_NE(out.find("No option values to save."), std::string::npos) << out;
    EXPECT_NE(out.find("The option file cannot be created."), std::string::npos) << out;
    EXPECT_EQ(ui5020(&pair, nullptr, "v"), 1);
    EXPECT_EQ(pair, nullptr);
}

// The default definition file of the translator home fits the compiled menu: every keyword
// names a field of the import or of the export menus (the direction switch places one set at a
// time) and every value is taken.
TEST_F(Settings, HomeDefinitionFileFitsTheMenu)
{
    testing::internal::CaptureStdout();
    int r = start_console(false, "dumb", (home_dir() + "step203zq.def").c_str());
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(r, 0) << out;
    EXPECT_EQ(out.find("was not accepted"), std::string::npos) << out;
    ui_def_pair **list = *ui_def_list_holder();
    ASSERT_NE(list, nullptr);
    int pairs = 0;
    std::vector<std::string> export_side;
    for (ui_def_pair **p = list; *p != nullptr; ++p, ++pairs)
        if (xlfui_findField(XLF_ask_main_menu(), (*p)->keyword) == nullptr)
            export_side.push_back((*p)->keyword);
    EXPECT_GT(pairs, 10);
    ASSERT_EQ(xlfui_setChooseField_num("CHOOSE_DIRECTION", 1), 0);
    im0220(UI_KEY_SETUP, nullptr);
    for (const std::string &k : export_side)
        EXPECT_NE(xlfui_findField(XLF_ask_main_menu(), k.c_str()), nullptr) << k;
    ASSERT_EQ(xlfui_setChooseField_num("CHOOSE_DIRECTION", 0), 0);
    im0220(UI_KEY_SETUP, nullptr);
    char *log = nullptr;
    ASSERT_EQ(xlfui_getStringField_str("LOG_FILE", &log), 0);
    EXPECT_STREQ(log, "step203zq.log");
}

TEST(SettingsArrays, AppendToZeroEndedArray)
{
    const int a[] = {4, 7, 0};
    int *b = ui5010(a, 9);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[1], 7);
    EXPECT_EQ(b[2], 9);
    EXPECT_EQ(b[3], 0);
    std::free(b);
}

} // namespace
