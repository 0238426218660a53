// File-selection and option actions on menus built in memory: input files from the filter,
// output names and their renaming, the direction switch, layer-mask edits, the start section,
// the date field and the test menus.
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "cadapi/qf.h"
#include "frame_fixture.h"
#include "im_actions.h"
#include "ui_clocale.h"
#include "xlf_set.h"
#include "xlfui_runstate.h"

using namespace frame_test;
namespace fs = std::filesystem;

namespace {

// Copies a null-terminated string array into a vector, so that tests compare texts and not
// addresses. A null list and a list with no entries both give an empty vector.
std::vector<std::string> texts(char **list)
{
    std::vector<std::string> out;
    for (char **p = list; p && *p; ++p) out.push_back(*p);
    return out;
}

// Shared set-up for tests that build a menu, make it the main menu and call an action directly.
// The helpers look fields up through the main menu on each call, so they follow whichever menu was
// set last. They don't check the lookup for null, so the menu must hold the field asked for.
class FileActions : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        im8000();
    }
    void TearDown() override
    {
        // The module's lists outlive a single test, so they are dropped here, before the base
        // class tears down; otherwise the next test would start with this one's files.
        im_free_input_file_list();
        ui0455(&names);
        XLF_set_output_part_names(nullptr);
        // OutputNamingRules switches this name to iges and c4xpost, and the suffix of an output
        // depends on it, so the usual name is put back.
        XLF_set_ex_name("step203zq");
        FrameTest::TearDown();
    }
    // A file-selection menu: direction, filter, inputs, outputs with the rename sub-menu.
    ui_menu *file_menu(int direction, const char *filter)
    {
        ui_menu *m = ui_menu_create("Files", "", 1);
        add_choose(m, "Direction", "CHOOSE_DIRECTION", {"Import", "Export"}, direction);
        add_string(m, "File filter", "FILE_FILTER", filter);
        // The file list starts with no options and no choices, so whatever inputs() and chosen()
        // report later was put there by the action under test.
        add_select(m, "Input files", "PROCESS_PART_LIST", {}, {});
        ui_field *call = ui_menu_add_field(m, UI_FIELD_MENUCALL, "Output names", "INDIVIDUAL_LIST");
        auto *v = static_cast<ui_menucall_value *>(call->value);
        // The rename menu hangs on the value of the call field. rename() finds NEW_PART_NAME from
        // the main menu through this link.
        v->menu = ui_menu_create("Rename output", "", 0);
        add_string(v->menu, "New output name", "NEW_PART_NAME", "");
        set_menu(m);
        return m;
    }
    std::vector<std::string> inputs()
    {
        auto *s = static_cast<ui_select_value *>(
            xlfui_findField(XLF_ask_main_menu(), "PROCESS_PART_LIST")->value);
        return texts(s->options);
    }
    std::vector<int> chosen()
    {
        auto *s = static_cast<ui_select_value *>(
            xlfui_findField(XLF_ask_main_menu(), "PROCESS_PART_LIST")->value);
        std::vector<int> out;
        // The index list ends with -1 and not with 0, because 0 is the valid index of the first
        // file.
        for (int32_t *c = s->chosen; c && *c != -1; ++c) out.push_back(*c);
        return out;
    }
    ui_menucall_value *outputs()
    {
        return static_cast<ui_menucall_value *>(
            xlfui_findField(XLF_ask_main_menu(), "INDIVIDUAL_LIST")->value);
    }
    // The name a rename action stores for the typed text, starting from old.
    std::string rename(ui_action_fn action, const char *typed, const char *old = "old.stp")
    {
        ui_field *f = xlfui_findField(XLF_ask_main_menu(), "NEW_PART_NAME");
        auto *v = static_cast<ui_string_value *>(f->value);
        // The field owns its text on the heap, so the old text is freed and a fresh copy put in,
        // as if the user had typed it.
        std::free(v->text);
        v->text = ui_strdup(typed);
        // The slot has to be a heap string passed by address: the action may put another string in
        // its place, and whatever is there afterwards is freed below.
        char *slot = ui_strdup(old);
        EXPECT_EQ(action(0, &slot), -3);
        std::string out = slot;
        std::free(slot);
        return out;
    }
    char **names = nullptr;
};

TEST_F(FileActions, EmptyFilterFindsTheStepFilesOfTheDirectory)
{
    // Two files match, one of them with an upper-case suffix, and two don't. They are written with
    // b before a, so the expected order can't come from the order of creation.
    for (const char *name : {"b.stp", "a.STP", "notes.txt", "c.prt"}) write_file(name, "x");
    file_menu(0, "");
    EXPECT_EQ(im0200(UI_KEY_SETUP, nullptr), UI_KEY_SETUP);
    std::string d = fs::current_path().string();
    // An empty filter is replaced in the field itself by the full pattern, working directory
    // included.
    EXPECT_STREQ(string_of(XLF_ask_main_menu(), "FILE_FILTER"), (d + "/*.stp").c_str());
    EXPECT_EQ(inputs(), (std::vector<std::string>{d + "/a.STP", d + "/b.stp"}));
    EXPECT_EQ(chosen(), (std::vector<int>{0, 1}));
    // Output names drop the directory and swap the suffix, so a.STP becomes a.prt.
    EXPECT_EQ(texts(XLF_ask_output_part_names_pt()), (std::vector<std::string>{"a.prt", "b.prt"}));
    ui_menucall_value *call = outputs();
    EXPECT_EQ(texts(call->first_list), inputs());
    // This compares addresses: the sub-menu must show the module's own output list, not a copy, or
    // a rename made in the menu would not reach the module.
    EXPECT_EQ(call->second, XLF_ask_output_part_names());

    // Only the second input chosen: the lists follow the choice.
    auto *s = static_cast<ui_select_value *>(
        xlfui_findField(XLF_ask_main_menu(), "PROCESS_PART_LIST")->value);
    // The choice is edited in place. Two files were chosen, so the array has room for two indices
    // and the closing -1, which is also enough for the three writes further down.
    s->chosen[0] = 1;
    s->chosen[1] = -1;
    im0210(0, nullptr);
    EXPECT_EQ(texts(XLF_ask_output_part_names_pt()), (std::vector<std::string>{"b.prt"}));
    EXPECT_EQ(texts(outputs()->first_list), (std::vector<std::string>{d + "/b.stp"}));

    // A renamed output goes back into the input-file list and survives a rebuild.
    char **out = XLF_ask_output_part_names_pt();
    // Only b.stp is chosen at this point, so slot 0 of the output list belongs to input 1. The new
    // name must therefore come back at position 1 once both files are chosen again.
    std::free(out[0]);
    out[0] = ui_strdup("renamed.prt");
    // This call carries the edited output names back to the input files. It must run before the
    // choice changes, while the output slots still line up with the chosen inputs.
    om0230(0, nullptr);
    s->chosen[0] = 0;
    s->chosen[1] = 1;
    s->chosen[2] = -1;
    im0110(0, nullptr);
    EXPECT_EQ(texts(XLF_ask_output_part_names_pt()),
              (std::vector<std::string>{"a.prt", "renamed.prt"}));
}

TEST_F(FileActions, FilterWithoutDirectoryAndNothingFound)
{
    fs::create_directory("sub");
    // The only matching file lies one level down, so an empty result below shows that the search
    // doesn't descend into sub-directories.
    write_file("sub/x.stp", "x");
    // The trailing blanks must be gone from the filter before the directory is put in front.
    file_menu(0, "*.stp  ");
    im0200(0, nullptr);
    std::string d = fs::current_path().string();
    EXPECT_STREQ(string_of(XLF_ask_main_menu(), "FILE_FILTER"), (d + "/*.stp").c_str());
    EXPECT_TRUE(inputs().empty());
    EXPECT_TRUE(texts(XLF_ask_output_part_names_pt()).empty());
    // A filter with a directory part is searched there; a backslash separates as well.
    file_menu(0, "sub\\*.stp");
    im0200(0, nullptr);
    // The input keeps the backslash as typed, while the output name treats it as a separator and
    // starts after it.
    EXPECT_EQ(inputs(), (std::vector<std::string>{"sub\\x.stp"}));
    EXPECT_EQ(texts(XLF_ask_output_part_names_pt()), (std::vector<std::string>{"x.prt"}));
}

TEST_F(FileActions, ExportSelectsPartFilesOnly)
{
    write_file("part7.prt", "x");
    write_file("part7.txt", "x");
    file_menu(1, "");
    im0240(0, nullptr);
    EXPECT_EQ(texts(XLF_ask_output_part_names_pt()), (std::vector<std::string>{"part7.stp"}));

    // part7.txt exists and matches this filter, so the empty lists below come from the refusal and
    // not from a search without results.
    file_menu(1, "*.txt");
    // Both streams are captured and joined, so the check doesn't depend on which of them the
    // message goes to.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    im0240(0, nullptr);
    std::string out =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("For export the file filter must select .prt files."), std::string::npos)
        << out;
    EXPECT_TRUE(inputs().empty());
    EXPECT_TRUE(texts(XLF_ask_output_part_names_pt()).empty());
}

TEST_F(FileActions, DataManagerExportNamesTheOutputAfterTheFilter)
{
    // The arguments are built as writable arrays with a closing null, the form main() receives,
    // because string literals can't be passed as char *.
    char program[] = "test";
    char *argv[] = {program, nullptr};
    ASSERT_EQ(QF_ZQMGR_initialize(1, argv), 0);
    file_menu(1, "@DB/bolt-12/A");
    im0240(0, nullptr);
    // With the data manager running, the filter itself is the single input; no such file exists in
    // the directory.
    EXPECT_EQ(inputs(), (std::vector<std::string>{"@DB/bolt-12/A"}));
    // The @DB/ prefix is removed and both the hyphen and the slash turn into underscores, so
    // bolt-12/A gives bolt_12_A before the suffix is added.
    EXPECT_EQ(texts(XLF_ask_output_part_names_pt()), (std::vector<std::string>{"bolt_12_A.stp"}));
    // A filter shorter than the manager's prefix names no output: the default name.
    file_menu(1, "@D/");
    im0240(0, nullptr);
    EXPECT_EQ(texts(XLF_ask_output_part_names_pt()), (std::vector<std::string>{"zqtostep.stp"}));
    // Stops the manager again, so that later tests in the same process get their inputs from the
    // directory.
    QF_ZQMGR_terminate();
}

TEST_F(FileActions, OutputNamingRules)
{
    file_menu(0, "");
    struct Case {
        const char *name;
        const char *part, *step_import, *step_export, *iges;
    };
    std::string long_name(130, 'n');
    // Outer blanks go but an inner one stays, and * and ? are removed: "  a b*c?  " gives "a bc".
    // The bytes of the accented letters are dropped, which leaves only the t. An empty name falls
    // back to a default that differs by function and direction.
    const Case cases[] = {
        {"bolt", "bolt.prt", "bolt.prt", "bolt.stp", "bolt.igs"},
        {"  a b*c?  ", "a bc.prt", "a bc.prt", "a bc.stp", "a bc.igs"},
        {"$%+,-.[]_~", "$%+,-.[]_~.prt", "$%+,-.[]_~.prt", "$%+,-.[]_~.stp", "$%+,-.[]_~.igs"},
        {"", "brindlemark.prt", "steptozq.prt", "zqtostep.stp", "iges.igs"},
        {"\xc3\xa9t\xc3\xa9", "t.prt", "t.prt", "t.stp", "t.igs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The naming functions return a heap string that the caller frees. A null becomes
        // "<null>", so a failure shows up as a mismatch instead of a crash.
        auto take = [](char *s) {
            std::string out = s ? s : "<null>";
            std::free(s);
            return out;
        };
        xlfui_setChooseField_num("CHOOSE_DIRECTION", 0);
        EXPECT_EQ(take(om9040(c.name)), c.part);
        EXPECT_EQ(take(om0240_step(c.name)), c.step_import);
        // The same function is called again with only the direction changed: it reads the
        // direction field at the call and picks .prt for import and .stp for export.
        xlfui_setChooseField_num("CHOOSE_DIRECTION", 1);
        EXPECT_EQ(take(om0240_step(c.name)), c.step_export);
        XLF_set_ex_name("iges");
        EXPECT_EQ(take(om0240_iges(c.name)), c.iges);
        XLF_set_ex_name("c4xpost");
        std::string c4x = take(om0240_iges(c.name));
        // Only the suffix is compared here. Even the "<null>" text is longer than four characters,
        // so the subtraction can't go below zero.
        EXPECT_EQ(c4x.substr(c4x.size() - 4), ".c4x");
        XLF_set_ex_name("step203zq");
    }
    char *cut = om9040(long_name.c_str());
    // The base name is cut and the suffix is kept whole: 124 characters plus the four of .prt make
    // 128.
    EXPECT_EQ(std::string(cut), std::string(124, 'n') + ".prt");
    std::free(cut);
}

TEST_F(FileActions, RenamingAnOutput)
{
    file_menu(1, "");
    struct Case {
        ui_action_fn action;
        const char *typed, *stored;
    };
    // Unlike the naming rules for inputs, a typed name loses its inner blanks too: " new name
    // .prt" gives newname.stp. A directory part is kept with either separator, and the dot in
    // my.dir/part is not taken for the start of a suffix. "abc" is shorter than a suffix, so it
    // covers the case where there are no four characters to compare.
    const Case cases[] = {
        {om0220, "part7.prt", "part7.stp"},
        {om0220, "newname", "newname.stp"},
        {om0220, " new name .prt", "newname.stp"},
        {om0220, "out/dir/part7.prt", "out/dir/part7.stp"},
        {om0220, "c:\\work\\part7.prt", "c:\\work\\part7.stp"},
        {om0220, "my.dir/part", "my.dir/part.stp"},
        {om0220, "abc", "abc.stp"},
        {om9020, "  part8.prt  ", "part8.stp"},
        {om9020, "out/part8", "out/part8.stp"},
        {om9020, "", "zqtostep.stp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(rename(c.action, c.typed), c.stored);
    }
    // Import direction: part files.
    xlfui_setChooseField_num("CHOOSE_DIRECTION", 0);
    // The suffix follows the direction at the time of the call, so the typed .stp is now replaced
    // by .prt.
    EXPECT_EQ(rename(om0220, "newname.stp"), "newname.prt");
    // Without the field the slot stays.
    set_menu(ui_menu_create("Empty", "", 1));
    char *slot = ui_strdup("kept.stp");
    EXPECT_EQ(om0220(0, &slot), -3);
    EXPECT_STREQ(slot, "kept.stp");
    std::free(slot);
}

// A sub-menu field whose menu holds one string field of that keyword.
void add_option_menu(ui_menu *m, const char *label, const char *keyword)
{
    // The keyword sits on the inner string field. A lookup from the main menu therefore finds it
    // only while the sub-menu field is part of that menu, which is what the direction test relies
    // on.
    ui_menu *sub = ui_menu_create(label, "", 0);
    add_string(sub, label, keyword, "");
    add_submenu(m, label, sub);
}

// A main menu of the STEP translator's shape: direction, settings, the import file and option
// sub-menus, two more fields, then the export option and file sub-menus.
ui_menu *shaped_menu()
{
    // The order matters, since the direction switch works by position: import files and options
    // are fields 2 and 3, export options and files are fields 6 and 7. The export pair is in the
    // opposite order to the import pair.
    ui_menu *m = ui_menu_create("Main", "", 1);
    add_choose(m, "Direction", "CHOOSE_DIRECTION", {"Import", "Export"}, 0);
    add_string(m, "Settings", "SETTINGS", "");
    add_option_menu(m, "Import files", "IMPORT_FILES");
    add_option_menu(m, "Import options", "IMPORT_OPTION");
    add_string(m, "Translate", "TRANSLATE", "");
    add_string(m, "Exit", "EXIT", "");
    add_option_menu(m, "Export options", "EXPORT_OPTION");
    add_option_menu(m, "Export files", "EXPORT_FILES");
    return m;
}

TEST_F(FileActions, DirectionSwitchPlacesOneSetOfSubMenus)
{
    ui_menu *m = shaped_menu();
    set_menu(m);
    // The addresses are kept to show later that switching back returns these same fields and
    // doesn't build new ones.
    ui_field *import_files = m->fields[2], *import_options = m->fields[3];
    im0220(UI_KEY_SETUP, nullptr);
    int n = 0;
    while (m->fields[n]) ++n;
    // Eight fields less the pair of the other direction leaves six.
    EXPECT_EQ(n, 6);
    EXPECT_NE(xlfui_findField(m, "IMPORT_FILES"), nullptr);
    EXPECT_EQ(xlfui_findField(m, "EXPORT_FILES"), nullptr);
    xlfui_setChooseField_num("CHOOSE_DIRECTION", 1);
    im0220(0, nullptr);
    EXPECT_EQ(xlfui_findField(m, "IMPORT_FILES"), nullptr);
    EXPECT_NE(xlfui_findField(m, "EXPORT_FILES"), nullptr);
    EXPECT_NE(xlfui_findField(m, "EXPORT_OPTION"), nullptr);
    EXPECT_STREQ(m->fields[2]->label, "Export files"); // role 2 is the file sub-menu
    EXPECT_STREQ(m->fields[3]->label, "Export options");
    xlfui_setChooseField_num("CHOOSE_DIRECTION", 0);
    im0220(0, nullptr);
    EXPECT_EQ(m->fields[2], import_files);
    EXPECT_EQ(m->fields[3], import_options);
    // A menu of another shape is left alone.
    ui_menu *other = ui_menu_create("Other", "", 1);
    // One choice and five strings make six fields, as many as the shaped menu has after the
    // switch, so the field count alone must not be enough to start a move.
    add_choose(other, "Direction", "CHOOSE_DIRECTION", {"Import", "Export"}, 1);
    for (int i = 0; i < 5; ++i) add_string(other, "Field", nullptr, "");
    ui_menu *saved = XLF_ask_main_menu();
    XLF_set_main_menu(other);
    ui_field *third = other->fields[2];
    im0220(0, nullptr);
    EXPECT_EQ(other->fields[2], third);
    ui9999(&other);
    // The shaped menu has to be the main menu again before the direction is set below, because
    // that call looks the field up there.
    XLF_set_main_menu(saved);
    // Given back its fields, the menu holds all eight again (and frees them with itself).
    xlfui_setChooseField_num("CHOOSE_DIRECTION", 1);
    im0220(0, nullptr);
    // The menu is in its export state here, so the import pair is the one that has to be put back.
    im_unshape_main_menu(m);
    n = 0;
    while (m->fields[n]) ++n;
    EXPECT_EQ(n, 8);
    EXPECT_NE(xlfui_findField(m, "IMPORT_FILES"), nullptr);
    EXPECT_NE(xlfui_findField(m, "EXPORT_FILES"), nullptr);
}

// One edit: change is the text typed into the enable or disable field and mask is the text before
// the action. The two last members are the texts expected in the mask field and in the change
// fields afterwards.
struct LayerCase {
    ui_action_fn action;
    const char *change, *mask;
    const char *mask_after, *change_after;
};

TEST_F(FileActions, LayerMaskEdits)
{
    // "*" stands for 1-256 in the im actions and for 0-99999 in the iges ones, yet an explicit 300
    // is accepted beyond 256. "~" is the complement within 1-256, so ~1-250 adds 251-256. Taking
    // everything away leaves "~*" and not an empty text. Text that can't be parsed, such as "5;6"
    // or "5 7", leaves the mask as it was but still clears the change field.
    const LayerCase cases[] = {
        {im0330, "5-9", "1-4", "1-9", ""},
        {im0330, "*", "1-4", "1-256", ""},
        {im0330, "~1-250", "", "251-256", ""},
        {im0330, "300", "1-4", "1-4,300", ""},
        {im0332, "2-3", "1-9", "1,4-9", ""},
        {im0332, "*", "1-256", "~*", ""},
        {im0330, "abc", "1-4", "1-4", ""},
        {im0330, "5;6", "1-4", "1-4", ""},
        {im0330, "", "1-4", "1-4", ""},
        {im0330, "5 7", "1-4", "1-4", ""},
        {igespost_layer_enable, "*", "", "0-99999", ""},
        {igespost_layer_enable, "0", "7", "0,7", ""},
        {igespost_layer_disable, "0-10", "0-20", "11-20", ""},
    };
    for (const LayerCase &c : cases) {
        SCOPED_TRACE(std::string(c.change) + " into " + c.mask);
        ui_menu *m = ui_menu_create("Layers", "", 1);
        add_string(m, "Mask", "ZQI_LAYER_MASK", c.mask);
        // The change goes only into the field that belongs to the action under test and the others
        // stay empty, so afterwards all four can be checked against the same text.
        add_string(m, "Enable", "ZQI_LAYERE_MASK", c.action == im0330 ? c.change : "");
        add_string(m, "Disable", "ZQI_LAYERD_MASK", c.action == im0332 ? c.change : "");
        add_string(m, "Iges mask", "IG2ZQ_LAYER_MASK", c.mask);
        add_string(m, "Iges enable", "IG2ZQ_ENABLE_LAYER",
                   c.action == igespost_layer_enable ? c.change : "");
        add_string(m, "Iges disable", "IG2ZQ_DISABLE_LAYER",
                   c.action == igespost_layer_disable ? c.change : "");
        set_menu(m);
        bool iges = c.action == igespost_layer_enable || c.action == igespost_layer_disable;
        // The result is the same for accepted, empty and rejected text, so the caller can't tell
        // from it whether the mask changed.
        EXPECT_EQ(c.action(0, nullptr), -26);
        EXPECT_STREQ(string_of(m, iges ? "IG2ZQ_LAYER_MASK" : "ZQI_LAYER_MASK"), c.mask_after);
        for (const char *k :
             {"ZQI_LAYERE_MASK", "ZQI_LAYERD_MASK", "IG2ZQ_ENABLE_LAYER", "IG2ZQ_DISABLE_LAYER"})
            EXPECT_STREQ(string_of(m, k), c.change_after) << k;
        // Later parses see the module's own size and first layer again.
        EXPECT_EQ(XlfGetFirstLayer(), 1);
        // The iges actions work with layer 0 and numbers up to 99999. If they left those settings
        // behind, "*" would give a larger set here, with 0 as a member.
        XlfSet *s = XlfSetExprFromString("*");
        EXPECT_EQ(XlfSetGetDomain(s), 1025);
        EXPECT_EQ(XlfSetIsMember(s, 0), 0);
        XlfSetDestroy(s);
    }
    // Set-up and reject calls change nothing.
    ui_menu *m = ui_menu_create("Layers", "", 1);
    add_string(m, "Mask", "ZQI_LAYER_MASK", "1-4");
    add_string(m, "Enable", "ZQI_LAYERE_MASK", "5");
    set_menu(m);
    EXPECT_EQ(im0330(UI_KEY_SETUP, nullptr), UI_KEY_SETUP);
    EXPECT_EQ(im0330(UI_KEY_REJECT, nullptr), UI_KEY_REJECT);
    EXPECT_STREQ(string_of(m, "ZQI_LAYER_MASK"), "1-4");
    EXPECT_STREQ(string_of(m, "ZQI_LAYERE_MASK"), "5");
}

// Uses no fixture, because the function works on the text alone and needs no menu.
TEST(LayerTexts, HighestNumber)
{
    struct Case {
        const char *text;
        int highest;
    };
    // An open range counts as 1000 when it starts below that, as in "1-10,20-", and as 99999 when
    // it starts at 2000. Single numbers are capped at 99999, so 70000 stays and 200000 doesn't.
    // Letters around a number are skipped: "abc12x" gives 12.
    const Case cases[] = {
        {"1-10,20-", 1000}, {"3,70000", 70000}, {"5,200000", 99999}, {"", 0},
        {"0", 0},           {"  7 ", 7},        {"2000-", 99999},    {"5-,3", 1000},
        {"9, 9-", 9},       {"abc12x", 12},     {"007", 7},          {"12 -", 1000},
    };
    for (const Case &c : cases) EXPECT_EQ(GetHighestNum(c.text), c.highest) << c.text;
    EXPECT_EQ(GetHighestNum(nullptr), 0);
}

TEST_F(FileActions, DateFieldTakesTheLocalTime)
{
    ui_menu *m = ui_menu_create("Test", "", 1);
    add_string(m, "Date", "Date", "");
    set_menu(m);
    // Only the set-up key fills the field; any other call must leave it empty.
    EXPECT_EQ(im0250(0, nullptr), 0);
    EXPECT_STREQ(string_of(m, "Date"), "");
    EXPECT_EQ(im0250(UI_KEY_SETUP, nullptr), UI_KEY_SETUP);
    std::string date = string_of(m, "Date");
    // The clock moves on between the call and the check, so only the form is compared: year,
    // month, day, hour, minute and second, split by blanks. The seconds pattern also lets a leap
    // second of 60 through.
    EXPECT_TRUE(std::regex_match(
        date, std::regex("20[0-9]{2} [01][0-9] [0-3][0-9] [0-2][0-9] [0-5][0-9] [0-6][0-9]")))
        << date;
}

// The start section of an exchange file: 72-column records with their section letter and
// sequence number in columns 73 to 80.
std::string record(const std::string &text, char section, int sequence)
{
    std::string line = text;
    // Pads a short text with blanks and cuts a long one, so the tail begins at column 73 in either
    // case.
    line.resize(72, ' ');
    char tail[16];
    // One letter and a number right-aligned in seven places fill the eight columns up to 80;
    // section S with sequence 1 gives "S", six blanks and "1".
    std::snprintf(tail, sizeof tail, "%c%7d", section, sequence);
    return line + tail;
}

TEST_F(FileActions, StartSectionIsReadInPiecesOf72Characters)
{
    std::string full(72, 'x');
    // The lines cover the cases of the split: 80-column records ending in \n and in \r\n, a line
    // of exactly 72 characters and one of 100, which gives pieces of 72 and 28. The eight-column
    // tails of the S records must not show up as pieces, and nothing from the G records may
    // remain.
    std::string file = record("First line of the start section", 'S', 1) + "\n" +
                       record("Second line", 'S', 2) + "\r\n" + full + "\n" +
                       std::string(100, 'y') + "\n" + record("1H,,1H;,4Hpart,", 'G', 1) + "\n" +
                       record("more", 'G', 2) + "\n";
    write_file("part.igs", file);
    ui_menu *m = ui_menu_create("Test", "", 1);
    // The blanks around and inside the name must be removed, and the cleaned name written back to
    // the field, before the file is opened.
    add_string(m, "Start file", "START_FILE_NAME", " part .igs ");
    // The old entry shows that reading replaces the section instead of adding to it.
    add_list(m, "Start section", "ENTER_START_SECTION", {"old"});
    set_menu(m);
    EXPECT_EQ(im0310(0, nullptr), 0);
    EXPECT_STREQ(string_of(m, "START_FILE_NAME"), "part.igs");
    auto *list = static_cast<ui_list_value *>(xlfui_findField(m, "ENTER_START_SECTION")->value);
    // The blanks that pad a record to 72 columns are part of the piece and are kept.
    std::string first = record("First line of the start section", 'S', 1).substr(0, 72);
    std::string second = record("Second line", 'S', 2).substr(0, 72);
    // The piece before the global section's sequence part is its first part and is dropped.
    EXPECT_EQ(texts(list->entries),
              (std::vector<std::string>{first, second, full, std::string(72, 'y'),
                                        std::string(28, 'y')}));

    // A file that is not there: message 106 and result 1, silent on set-up.
    auto *name = static_cast<ui_string_value *>(xlfui_findField(m, "START_FILE_NAME")->value);
    std::free(name->text);
    name->text = ui_strdup("missing.igs");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(im0310(0, nullptr), 1);
    EXPECT_EQ(im0310(UI_KEY_SETUP, nullptr), UI_KEY_SETUP);
    EXPECT_EQ(im0310(UI_KEY_REJECT, nullptr), UI_KEY_REJECT);
    std::string out =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find("Start file missing.igs cannot be opened."), std::string::npos) << out;
    // Searching again from just after the first hit shows that the three calls together printed
    // the message once, so set-up and reject stayed silent.
    EXPECT_EQ(out.find("cannot be opened", out.find("cannot be opened") + 1), std::string::npos)
        << out;
    EXPECT_EQ(texts(list->entries).size(), 5u); // kept
    EXPECT_EQ(im0320(5, nullptr), 5);

    // Showing the section waits for one key (console-line windows show nothing of it); set-up
    // and reject calls and an empty section wait for none.
    type_keys("ab");
    EXPECT_EQ(im0300(UI_KEY_SETUP, nullptr), UI_KEY_SETUP);
    EXPECT_EQ(im0300(5, nullptr), 5);
    EXPECT_EQ(ui8370(), 'b');
    ui_free_list(list->entries);
    // The pointer is cleared after the list is freed, which makes the section empty and keeps the
    // menu from freeing the same list again.
    list->entries = nullptr;
    type_keys("c");
    EXPECT_EQ(im0300(5, nullptr), 5);
    // The c is still there, so showing an empty section read no key.
    EXPECT_EQ(ui8370(), 'c');
}

TEST_F(FileActions, TestMenusOwnTheirTexts)
{
    char *holder = nullptr;
    set_menu(ui_menu_create("Main", "", 1));
    // On set-up the callback puts a heap string into the caller's holder, and the caller has to
    // free it.
    EXPECT_EQ(cc0000(UI_KEY_SETUP, &holder), UI_KEY_SETUP);
    ASSERT_NE(holder, nullptr);
    EXPECT_STREQ(holder, "TEMP.TBL");
    // The callback copies the holder's text back into the menu on any other key.
    std::free(holder);
    holder = ui_strdup("OTHER.TBL");
    EXPECT_EQ(cc0001(0, &holder), 0);
    // Freeing the text before the next set-up call shows that the menu kept its own copy; a stored
    // pointer would now refer to freed memory.
    std::free(holder);
    holder = nullptr;
    EXPECT_EQ(cc0001(UI_KEY_SETUP, &holder), UI_KEY_SETUP);
    EXPECT_STREQ(holder, "OTHER.TBL");
    std::free(holder);
    // This menu answers set-up with the leave key instead of handing the set-up key back.
    EXPECT_EQ(cc0100(UI_KEY_SETUP, nullptr), UI_KEY_LEAVE_MENU);
}

} // namespace
