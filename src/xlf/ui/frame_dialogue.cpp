// The menu dialogue of console-line windows: numbered field lists, number entry, line entry,
// the option picker, choice by ranges, the menu-call editor and the help pager.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame_common.h"
#include "frame_console.h"
#include "ui_clocale.h"
#include "xlfui_runstate.h"

namespace {

// A message shown on the prompt line: its own flags with INTERACTIVE and PROMPT added. The
// prompts used here take no values or two numbers.
void show_prompt(int code, int a, int b)
{
    // ui4090 fills in flags with the message's own kind and returns a heap text that is freed
    // here. A null text prints nothing.
    int flags = 0;
    char *text = ui4090(code, &flags, a, b);
    if (text != nullptr) {
        ui0400(flags | UI_INTERACTIVE | UI_PROMPT, text);
        std::free(text);
    }
}

// Has the plain function shape that the picker and the range parser take as their callback for
// reporting an error.
void show_error_line(const char *text) { ui0400(UI_ERROR | UI_INTERACTIVE, text); }

// A missing label becomes an empty text, because callers hand the result straight to strlen and
// printf.
const char *label_of(const ui_field *f) { return f->label != nullptr ? f->label : ""; }

// A null list and a list whose first entry is null both count as no help, and the message
// none_code is shown instead.
void show_help(char **help, int none_code)
{
    if (help == nullptr || help[0] == nullptr)
        xlfui_processMessage(none_code, 1);
    else
        ui8320(help);
}

// Typing on a console line: characters are echoed and kept, <DelC> takes the last one back.
bool line_edit(std::string &typed, int cls, int key)
{
    // ui2210 gives this class only to codes 32 to 126, so the cast to char loses nothing.
    if (cls == UI_CLASS_CHAR) {
        typed.push_back(static_cast<char>(key));
        UIPUTCH(key);
        return true;
    }
    // Tested by key, not class, because ui2210 files <DelC> under the move keys. It counts as
    // handled even when nothing is typed, so it cannot end the entry.
    if (key == UI_K_DELC) {
        if (!typed.empty()) {
            typed.pop_back();
            // Steps back, overwrites the character with a blank and steps back again, as a
            // backspace alone would leave it visible.
            UIPRINTF("\b \b");
        }
        return true;
    }
    return false;
}

// One typed line for a field; the help keys show the field's or the menu's help and are given
// back so that the caller asks again.
int read_value_line(ui_menu *menu, ui_field *field, std::string &typed)
{
    // ui2350 hands over a heap copy, which is moved into the string and freed before any help is
    // shown.
    char *text = nullptr;
    int key = 0;
    ui2350(&text, &key);
    typed = text != nullptr ? text : "";
    std::free(text);
    if (key == UI_K_HLPF) show_help(field->help, XLF_MSG_NO_FIELD_HELP);
    if (key == UI_K_HLPM) show_help(menu->help, XLF_MSG_NO_MENU_HELP);
    return key;
}

// Tells the caller which output counts: the number for the first two results, the key for the
// last. Only NUMBER_TYPED guarantees a number within 1..count; a field key's number is passed on
// unchecked.
enum NumberResult { NUMBER_TYPED, NUMBER_FIELD_KEY, NUMBER_KEY };

// Number entry shared by the item number prompt and the pickers: the typed number (checked
// against 1..count), a field key with its number, or another key that ends the entry.
NumberResult number_entry(int count, ui_menu *menu, bool field_help, int *number, int *key)
{
    // The outer loop prints the prompts and starts with no digits; the inner loop reads keys. A
    // bad number breaks out of the inner loop only, so the prompts appear again.
    for (;;) {
        show_prompt(XLF_MSG_SELECT_BY_NUMBER, 0, 0);
        show_prompt(XLF_MSG_NUMBER_RANGE, 1, count);
        std::string typed;
        for (;;) {
            int k = 0;
            int cls = ui2210(&k);
            *key = k;
            // Editing comes first, so <DelC> and characters never reach the key tests below.
            // Letters are accepted here too and are dealt with when the text is converted.
            if (line_edit(typed, cls, k)) continue;
            // A field key ends the entry at once and drops any digits typed before it.
            if (int n = frame::field_key_number(k); n > 0) {
                *number = n;
                return NUMBER_FIELD_KEY;
            }
            if (k == UI_K_FCMP || k == UI_K_PRVS || k == UI_K_NXTS || k == UI_K_ALTA) {
                // On an empty line these three keys go back to the caller for paging or ranges.
                // After typed text they submit the number just as <FCmp> does.
                if (k != UI_K_FCMP && typed.empty()) return NUMBER_KEY;
                int n = 0;
                if (ui9050(typed.c_str(), &n) != 0) {
                    xlfui_processMessage(XLF_MSG_NUMBER_TOO_LARGE, 1);
                    break;
                }
                // <FCmp> on an empty line lands here as well: ui9050 turns "" into 0, which is
                // below 1, so the range message appears and the entry starts again.
                if (n < 1 || n > count) {
                    xlfui_processMessage(XLF_MSG_NUMBER_OUT_OF_RANGE, 1);
                    break;
                }
                *number = n;
                return NUMBER_TYPED;
            }
            if (k == UI_K_HLPM) {
                show_help(menu != nullptr ? menu->help : nullptr, XLF_MSG_NO_MENU_HELP);
                // Stays in the inner loop, so digits typed before the help request still count.
                continue;
            }
            if (k == UI_K_HLPF) {
                // Pickers pass field_help as false, and for them the key is ignored without a
                // message.
                if (field_help) xlfui_processMessage(XLF_MSG_NO_FIELD_HELP, 1);
                continue;
            }
            // These end the entry whether or not digits were typed. A key that matches none of the
            // tests is dropped and the next one is read.
            if (k == UI_K_REF || k == UI_K_TERM || k == UI_K_REJ || k == UI_K_MCMP)
                return NUMBER_KEY;
        }
    }
}

// The label without trailing punctuation and blanks (heading of the pickers).
std::string picker_heading(const char *label)
{
    std::string s = label != nullptr ? label : "";
    // Strips from the end only, so "Colour: " gives "Colour". The cast is needed because ispunct
    // is undefined for negative char values.
    while (!s.empty() && (std::ispunct(static_cast<unsigned char>(s.back())) || s.back() == ' '))
        s.pop_back();
    return s;
}

// "%d." and "(K%d)" of a picker entry, padded as the pickers show them.
std::string entry_prefix(int number, int key, const char *mark)
{
    // Entry 12 on key 2 with the mark " -> " gives "12. -> (K2)", which is 11 characters and gets
    // no padding. Entry 3 on key 3 with an empty mark gives "3. (K3)" and one blank.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.", number);
    std::string s = buf;
    if (s.size() < 3) s += ' ';
    s += mark;
    std::snprintf(buf, sizeof buf, "(K%d)", key);
    s += buf;
    if (s.size() < 11) s += ' ';
    return s;
}

} // namespace

extern "C" {

int ui9050(const char *text, int *number)
{
    // Reads digits up to the first other character: "12ab" gives 12, while "-5" and a null text
    // give 0. The wider type lets the limit be tested after each digit, before the value is
    // narrowed to int.
    long long n = 0;
    const char *p = text != nullptr ? text : "";
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p - '0');
        // Returns before number is written, so the caller's variable keeps its old value;
        // 2147483648 is the first value refused.
        if (n > 2147483647LL) return 1;
        ++p;
    }
    if (number != nullptr) *number = static_cast<int>(n);
    return 0;
}

int ui2210(int *key)
{
    for (;;) {
        int k = ui8370();
        if (key != nullptr) *key = k;
        // These keys mean nothing to the dialogues. They and any code that fits no class below are
        // skipped, so the caller sees only classified keys.
        if (k == UI_K_NONE || k == UI_K_SFUNC || k == UI_K_INS) continue;
        if (frame::field_key_number(k) > 0 || k == UI_K_NXTF || k == UI_K_PRVF)
            return UI_CLASS_FIELD;
        if (k == UI_K_PRVS || k == UI_K_NXTS || k == UI_K_REF || k == UI_K_ALTA || k == UI_K_FCMP ||
            k == UI_K_DELC)
            return UI_CLASS_MOVE;
        // Key codes are negative, so the range runs downwards from -16 (<CLeft>) to -23 (<SoF>)
        // and depends on the enum keeping these eight codes together.
        if (k <= UI_K_CLEFT && k >= UI_K_SOF) return UI_CLASS_CURSOR;
        if (k == UI_K_RES || k == UI_K_CLR) return UI_CLASS_EDIT;
        if (k == UI_K_TERM || k == UI_K_REJ || k == UI_K_MCMP) return UI_CLASS_END;
        if (k == UI_K_HLPF || k == UI_K_HLPM) return UI_CLASS_HELP;
        if (k >= 32 && k <= 126) return UI_CLASS_CHAR;
    }
}

void ui2160(ui_menu *menu)
{
    if (XLF_ask_terminal_type() == 3) UIPRINTF("\033\f");
    // A missing title or subtitle still prints its line, so the heading keeps its height.
    UIPRINTF("\n%s \n", menu->title != nullptr ? menu->title : "");
    UIPRINTF("%s \n", menu->subtitle != nullptr ? menu->subtitle : "");
    UIPRINTF("\n");
}

void ui2130(ui_menu *menu)
{
    int n = frame::shown_count(menu);
    int width = ui_ask_screen_columns();
    for (int i = 0; i < n; ++i) {
        ui_field *f = menu->fields[i];
        std::string v = frame::value_text(f);
        int label_len = static_cast<int>(std::strlen(label_of(f)));
        int len = static_cast<int>(v.size());
        // Ten columns are set aside for the number, separators and trailing blanks. With 80
        // columns and a label of 20, a value of 60 gives 90 > 79 and is cut to 80 - 20 - 10 = 50.
        if (label_len + len + 10 > width - 1) {
            len = width - label_len - 10;
            // A label too long for the screen would make len negative, and printf treats a
            // negative precision as absent, printing the whole value.
            if (len < 0) len = 0;
        }
        // With ten or more fields, numbers 1 to 9 get a leading blank so that they line up with
        // the two-digit ones.
        const char *format =
            (n >= 10 && i + 1 <= 9) ? " %1d. %s : %*.*s  \n" : "%1d. %s : %*.*s  \n";
        UIPRINTF(format, i + 1, label_of(f), len, len, v.c_str());
    }
}

int ui2330(ui_menu *menu, int shown, int *number)
{
    // Gives 0 when a number was entered and the ending key otherwise; the two cannot be confused,
    // as key codes are not 0.
    for (;;) {
        int n = 0, key = 0;
        NumberResult r = number_entry(shown, menu, true, &n, &key);
        if (r == NUMBER_KEY) return key;
        // Only field keys need this test, because typed numbers were already checked against the
        // range.
        if (r == NUMBER_FIELD_KEY && n > shown) {
            xlfui_processMessage(XLF_MSG_NO_SUCH_KEY, 1);
            continue;
        }
        *number = n;
        return 0;
    }
}

int ui2350(char **text, int *key)
{
    std::string typed;
    for (;;) {
        int k = 0;
        int cls = ui2210(&k);
        if (line_edit(typed, cls, k)) continue;
        // Empties the line by repeating <DelC>, so the screen and the kept text shrink together.
        if (cls == UI_CLASS_EDIT) {
            while (!typed.empty()) line_edit(typed, UI_CLASS_MOVE, UI_K_DELC);
            continue;
        }
        // The line has no movable cursor, so cursor keys are dropped, except that up and down end
        // the entry and let callers change line or field.
        if (cls == UI_CLASS_CURSOR && k != UI_K_CUP && k != UI_K_CDWN) continue;
        if (key != nullptr) *key = k;
        // The caller owns this copy and must free it. It is filled whichever key ended the line,
        // so callers decide by the key whether the text counts.
        if (text != nullptr) *text = ui_strdup(typed.c_str());
        return k;
    }
}

int ui2310(const char *label, char **options, int32_t **chosen, int max)
{
    // The picker starts from the caller's current choice and keeps its own picked list; the
    // caller's list changes only through store_chosen.
    frame::Picker pick(options, chosen != nullptr ? *chosen : nullptr, max,
                       ui_ask_screen_rows() - 5);
    if (pick.n == 0) {
        xlfui_processMessage(XLF_MSG_NOTHING_TO_CHOOSE, 1);
        return UI_K_REJ;
    }
    int width = ui_ask_screen_columns() - 15;
    for (;;) {
        UIPRINTF("\n%s\n\n", picker_heading(label).c_str());
        for (int i = 0; i < pick.on_page(); ++i) {
            int e = pick.first() + i;
            // Both marks are four characters wide, so chosen and unchosen entries stay aligned.
            std::string line = entry_prefix(e + 1, i + 1, pick.is_chosen(e) ? " -> " : "    ");
            line += " ";
            line += std::string(pick.text(options, e)).substr(0, 186);
            UIPRINTF("\n%0.*s", width, line.c_str());
        }
        int number = 0, key = 0;
        // No menu is passed, so the menu help key just reports that there is none.
        NumberResult r = number_entry(pick.on_page(), nullptr, false, &number, &key);
        int entry = -1;
        if (r == NUMBER_FIELD_KEY) {
            entry = pick.entry_for_key(number, show_error_line);
        } else if (r == NUMBER_TYPED) {
            entry = pick.first() + number - 1;
        } else if (pick.turn(key) || key == UI_K_REF) {
            continue;
        } else if (key == UI_K_ALTA) {
            // The ranges are applied to a temporary copy of the picks, which is read back and
            // freed whatever key ended the line.
            int32_t *work = nullptr;
            frame::store_chosen(&work, pick.picked);
            int rr = ui2360(options, pick.n, &work, max);
            pick.picked = frame::chosen_list(work);
            std::free(work);
            // A single choice made by ranges finishes the picker. In other cases the list is shown
            // again with the new marks.
            if (pick.single && rr == UI_K_MCMP && !pick.picked.empty()) {
                if (chosen != nullptr) frame::store_chosen(chosen, pick.picked);
                return UI_K_MCMP;
            }
            continue;
        } else {
            // A multiple choice is written back on any leaving key, which also saves picks made by
            // ranges. A single choice left this way keeps the caller's old value.
            if (!pick.single && chosen != nullptr) frame::store_chosen(chosen, pick.picked);
            return key;
        }
        // A negative entry means the field key had no entry, so the list is shown again.
        if (entry < 0) continue;
        if (pick.act(entry, show_error_line)) {
            if (chosen != nullptr) frame::store_chosen(chosen, pick.picked);
            return UI_K_MCMP;
        }
        // Stored after each pick, so <Rej> later on does not undo what was toggled.
        if (!pick.single && chosen != nullptr) frame::store_chosen(chosen, pick.picked);
    }
}

int ui2220(const char *label, char **options, int32_t *chosen)
{
    int32_t *work = nullptr;
    // Wraps the single value in a list, the form the picker works on; a null chosen starts from
    // option 0.
    frame::store_chosen(&work, {chosen != nullptr ? *chosen : 0});
    int r = ui2310(label, options, &work, -1);
    // A negative first element means nothing is picked, and the caller's value then stays as it
    // was.
    if (work != nullptr && work[0] >= 0 && chosen != nullptr) *chosen = work[0];
    std::free(work);
    return r;
}

int ui2360(char **options, int count, int32_t **chosen, int max)
{
    (void)options;
    show_prompt(XLF_MSG_RANGES_PROMPT, 0, 0);
    char *line = nullptr;
    int key = 0;
    ui2350(&line, &key);
    // Starts from the current picks, so the ranges change an existing choice rather than replace
    // it.
    std::vector<int> picked = frame::chosen_list(chosen != nullptr ? *chosen : nullptr);
    frame::apply_ranges(line, count, picked, max, show_error_line);
    std::free(line);
    if (chosen != nullptr) frame::store_chosen(chosen, picked);
    // <FCmp> is reported as <MCmp>, which ui2310 takes as a completed single choice.
    return key == UI_K_FCMP ? UI_K_MCMP : key;
}

int ui2340(int page_size, int *number, int *key)
{
    int k = 0;
    // number must not be null, since it is written without a test, whereas key may be. The return
    // value is 0 when a number was given.
    NumberResult r = number_entry(page_size, nullptr, false, number, &k);
    if (key != nullptr) *key = k;
    return r == NUMBER_KEY ? k : 0;
}

int ui2390(const char *label, ui_menucall_value *call)
{
    if (call == nullptr || call->first_list == nullptr) return UI_K_REJ;
    int n = ui_list_count(call->first_list);
    if (n == 0) {
        xlfui_processMessage(XLF_MSG_NOTHING_TO_CHOOSE, 1);
        return UI_K_REJ;
    }
    // The display below indexes the second texts by entry number, so there must be a list to match
    // first_list before the loop starts.
    if (frame::ensure_second_list(call, n) == nullptr) return UI_K_REJ;
    // Each entry prints five lines, and four rows are held back: 24 rows give (24 - 4) / 5 = 4
    // entries. The minimum of one keeps a very small screen from showing empty pages.
    int per_page = (ui_ask_screen_rows() - 4) / 5;
    if (per_page < 1) per_page = 1;
    int page = 0;
    for (;;) {
        // Fetched again on every pass, because running an entry can change the texts. The caller's
        // list is used when there is one, otherwise the call's own.
        char **second = call->second != nullptr ? *call->second : call->own_second;
        int first = page * per_page;
        // The last page may be short: 10 entries at 4 a page leave 10 - 8 = 2 on page index 2.
        int on_page = n - first < per_page ? n - first : per_page;
        UIPRINTF("\n%s\n\n", picker_heading(label).c_str());
        for (int i = 0; i < on_page; ++i) {
            int e = first + i;
            std::string head = entry_prefix(e + 1, i + 1, "");
            head += " ";
            head += call->first_text != nullptr ? call->first_text : "";
            UIPRINTF("\n %s", head.c_str());
            UIPRINTF("\n       %s", call->first_list[e]);
            UIPRINTF("\n %s", call->second_text != nullptr ? call->second_text : "");
            if (second[e] != nullptr && *second[e] != '\0')
                UIPRINTF("\n       %s", second[e]);
            else
                UIPRINTF("\n ");
            UIPRINTF("\n ");
        }
        int number = 0, key = 0;
        NumberResult r = number_entry(on_page, nullptr, false, &number, &key);
        if (r == NUMBER_KEY) {
            if (key == UI_K_PRVS) {
                if (page > 0) --page;
                continue;
            }
            if (key == UI_K_NXTS) {
                if (first + per_page < n) ++page;
                continue;
            }
            // Both keys just show the page again. What remains for the return below is <Term>,
            // <Rej> or <MCmp>.
            if (key == UI_K_REF || key == UI_K_ALTA) continue;
            return key;
        }
        if (number > on_page) {
            // Only a field key can get here. With 4 a page and 2 on the last, K5 exceeds the page
            // size and is no such key, while K3 is a valid key without an entry.
            if (number > per_page)
                xlfui_processMessage(XLF_MSG_NO_SUCH_KEY, 1);
            else
                show_error_line("No such value");
            continue;
        }
        // On the second page at 4 a page, key K2 runs index 4 + 2 - 1 = 5. The loop then prints
        // the page again with the updated second text.
        frame::run_menucall_entry(call, first + number - 1);
    }
}

int ui2120(char **help)
{
    int n = ui_list_count(help);
    int top = 0;
    const int page = 10;
    for (;;) {
        for (int i = top; i < n && i < top + page; ++i) UIPRINTF("%s\n", help[i]);
        int k = 0;
        // Reads on without printing until the top line really moves, so other keys, or paging past
        // either end, do not repeat the page.
        for (;;) {
            k = ui8370();
            if (k == UI_K_MCMP || k == UI_K_FCMP || k == UI_K_REJ || k == UI_K_TERM) return k;
            int was = top;
            if (!frame::page_top(k, n, page, &top)) continue;
            if (top != was) break;
        }
    }
}

int ui2320(ui_menu *menu, ui_field *field, int result, ui_kept_list *kept)
{
    // Keeps the incoming result for a field whose action is null.
    int r = result;
    const char *label = label_of(field);
    switch (field->type) {
        case UI_FIELD_LIST: {
            auto *lv = static_cast<ui_list_value *>(field->value);
            show_prompt(XLF_MSG_ENTER_VALUE, 0, 0);
            // Editing works on a copy, so leaving by <Rej> or <Term> needs no undo.
            std::vector<std::string> entries;
            for (int i = 0; lv->entries != nullptr && lv->entries[i] != nullptr; ++i)
                entries.emplace_back(lv->entries[i]);
            size_t line = 0;
            bool store = false;
            for (;;) {
                if (line < entries.size())
                    UIPRINTF("\n %s line %d\nOLD> %s\nNEW> ", label, static_cast<int>(line + 1),
                             entries[line].c_str());
                else
                    UIPRINTF("\n %s line %d\nOLD>\nNEW> ", label, static_cast<int>(line + 1));
                std::string t;
                int key = read_value_line(menu, field, t);
                if (key == UI_K_HLPF || key == UI_K_HLPM) continue;
                // Typed text is kept before the key is acted on, so moving up also saves the line.
                // An empty entry leaves the old line alone. Since line never exceeds
                // entries.size(), push_back puts new text at index line.
                if (!t.empty() && key != UI_K_REJ && key != UI_K_TERM) {
                    if (line < entries.size())
                        entries[line] = t;
                    else
                        entries.push_back(t);
                }
                if (key == UI_K_MCMP) {
                    store = true;
                    r = key;
                    break;
                }
                if (key == UI_K_REJ || key == UI_K_TERM) {
                    r = key;
                    break;
                }
                if (key == UI_K_CUP) {
                    if (line > 0) --line;
                    continue;
                }
                // An empty line past the last entry ends the list, as <MCmp> does.
                if (t.empty() && line >= entries.size()) {
                    store = true;
                    r = UI_K_MCMP;
                    break;
                }
                ++line;
            }
            if (store) {
                // The extra zeroed slot is the terminating null. The new list is allocated before
                // the old one is released, so a failed allocation leaves the field unchanged.
                auto **list = static_cast<char **>(std::calloc(entries.size() + 1, sizeof(char *)));
                if (list != nullptr) {
                    for (size_t i = 0; i < entries.size(); ++i)
                        list[i] = ui_strdup(entries[i].c_str());
                    ui0455(&lv->entries);
                    lv->entries = list;
                }
            }
            break;
        }
        case UI_FIELD_CHOOSE: {
            auto *cv = static_cast<ui_choose_value *>(field->value);
            show_prompt(XLF_MSG_ENTER_VALUE, 0, 0);
            r = ui2220(label, cv->options, &cv->chosen);
            break;
        }
        case UI_FIELD_SELECT: {
            auto *sv = static_cast<ui_select_value *>(field->value);
            show_prompt(XLF_MSG_CHOOSE_VALUES, 0, 0);
            r = ui2310(label, sv->options, &sv->chosen, sv->max);
            break;
        }
        case UI_FIELD_SUBMENU: {
            auto *sv = static_cast<ui_submenu_value *>(field->value);
            // The same kept list is passed down, so nested menus share one record of the channels
            // that stay on screen.
            r = ui8230(sv->menu, &sv->text, kept);
            break;
        }
        case UI_FIELD_ACTION: {
            auto *av = static_cast<ui_action_value *>(field->value);
            if (av->action != nullptr) r = av->action(result, &av->text);
            break;
        }
        case UI_FIELD_MENUCALL:
            r = ui2390(label, static_cast<ui_menucall_value *>(field->value));
            break;
        default:
            // Asks again after help or a refused value. Any other key ends the field.
            for (;;) {
                std::string v = frame::value_text(field);
                UIPRINTF("\n %s  %s  :", label, v.c_str());
                std::string t;
                int key = read_value_line(menu, field, t);
                if (key == UI_K_HLPF || key == UI_K_HLPM) continue;
                r = key;
                // Only these keys enter the typed text; with others, such as <Rej>, <Term> or
                // cursor up, it is dropped. An empty line keeps the current value.
                bool takes = key == UI_K_FCMP || key == UI_K_ALTA || key == UI_K_PRVS ||
                             key == UI_K_NXTS || key == UI_K_MCMP;
                if (takes && !t.empty()) {
                    int position = 0;
                    int rc = ui9040(t.c_str(), field, &position);
                    // Results 1 to 4 refuse the value and pick the message by offset, so the four
                    // message codes after XLF_MSG_CANNOT_MOVE must keep their order.
                    if (rc >= 1 && rc <= 4) {
                        xlfui_processMessage(XLF_MSG_CANNOT_MOVE + rc, 1);
                        continue;
                    }
                }
                break;
            }
            break;
    }
    // Turns the keys that end a field into the codes ui2230 leaves the menu on. This comes before
    // the item function, which therefore sees <STerm> or <SFld>, not the raw key.
    if (r == UI_K_TERM)
        r = UI_K_STERM;
    else if (r == UI_K_REJ || r == UI_K_MCMP)
        r = UI_K_SFLD;
    if (field->item != nullptr) {
        // Only sub-menu and action fields have a text to hand over; for other kinds the item
        // function gets null.
        void *holder = nullptr;
        if (field->type == UI_FIELD_SUBMENU)
            holder = &static_cast<ui_submenu_value *>(field->value)->text;
        if (field->type == UI_FIELD_ACTION)
            holder = &static_cast<ui_action_value *>(field->value)->text;
        // The item function has the last word: its result replaces the key and steers the item
        // loop.
        r = field->item(r, holder);
    }
    return r;
}

int ui2230(ui_menu *menu, ui_kept_list *kept)
{
    int shown = frame::shown_count(menu);
    if (shown == 0) {
        UIPRINTF("\n");
        return UI_K_MCMP; // nothing to edit: leave the menu rather than show it again
    }
    // -1 means ask for a number. A menu with one field skips the question and goes straight to
    // editing it.
    int next = shown == 1 ? 0 : -1;
    int current = 0;
    for (;;) {
        int r;
        if (next >= 0) {
            current = next;
            r = ui2320(menu, menu->fields[current], UI_K_FCMP, kept);
        } else {
            int number = 0;
            int key = ui2330(menu, shown, &number);
            if (key != 0) {
                // A key that ended the number entry goes through the same switch as a field's
                // result.
                r = key;
            } else {
                current = number - 1;
                r = ui2320(menu, menu->fields[current], UI_K_FCMP, kept);
            }
        }
        // Reset before the switch, so that only the next and previous cases choose a field
        // directly.
        next = shown == 1 ? 0 : -1;
        switch (r) {
            case UI_K_LEAVE_ALL:
            case UI_K_STERM:
            case UI_K_SFLD:
            case UI_K_REF:
            case UI_K_TERM:
            case UI_K_REJ:
            case UI_K_MCMP: UIPRINTF("\n"); return r;
            case UI_K_CDWN:
            // Wraps around: with 3 fields, index 2 goes on to (2 + 1) % 3 = 0.
            case UI_K_NXTF: next = (current + 1) % shown; break;
            case UI_K_CUP:
            // Adding shown first keeps the sum from going negative: from index 0 of 3, (0 + 3 - 1)
            // % 3 = 2.
            case UI_K_PRVF: next = (current + shown - 1) % shown; break;
            case UI_K_FCMP:
                if (menu->fields[current]->type == UI_FIELD_SUBMENU) return r;
                // <FCmp> on the last field completes the menu unless that field is an action. On
                // an earlier field it leads back to the number prompt.
                if (current == shown - 1 && menu->fields[current]->type != UI_FIELD_ACTION)
                    return UI_K_MCMP;
                break;
            default: break;
        }
    }
}

} // extern "C"
