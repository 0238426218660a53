// Helpers shared by the console-line and the screen-window dialogues.
#include "frame_common.h"

#include <cstdlib>
#include <cstring>

#include "frame_console.h"
#include "ui_clocale.h"

namespace frame {

// Supplies the parts of a menu dialogue that do not depend on how it is drawn: counting and
// reading fields, paging, choosing options and running menu-call entries. Chosen options are an
// int32_t array ended by -1 when stored and a vector while edited, with chosen_list and
// store_chosen converting between the two. Option indices start at 0 inside, while typed numbers
// and key numbers start at 1. For menu calls, ensure_second_list has to provide the slot that
// run_menucall_entry uses.
int shown_count(const ui_menu *menu)
{
    int n = 0;
    if (menu == nullptr || menu->fields == nullptr) return 0;
    while (menu->fields[n] != nullptr && menu->fields[n]->label != nullptr &&
           menu->fields[n]->label[0] != '\0')
        ++n;
    return n;
}

std::string value_text(ui_field *field)
{
    // ui9010 hands over a text that is freed here, so the commas are replaced in a copy and the
    // field keeps its protected ones.
    char *t = ui9010(field);
    std::string s = t != nullptr ? t : "";
    std::free(t);
    for (char &c : s)
        if (c == UI_PROTECTED_COMMA) c = ',';
    return s;
}

int field_key_number(int key)
{
    // The key codes run downwards from UI_K_FLD01, so a code two below it gives 3.
    return (key <= UI_K_FLD01 && key >= UI_K_FLD14) ? UI_K_FLD01 - key + 1 : 0;
}

std::vector<int> chosen_list(const int32_t *chosen)
{
    std::vector<int> v;
    for (int i = 0; chosen != nullptr && chosen[i] != -1; ++i) v.push_back(chosen[i]);
    return v;
}

void store_chosen(int32_t **holder, const std::vector<int> &chosen)
{
    auto *a = static_cast<int32_t *>(std::malloc((chosen.size() + 1) * sizeof(int32_t)));
    // When memory runs out the holder keeps its old list.
    if (a == nullptr) return;
    for (size_t i = 0; i < chosen.size(); ++i) a[i] = chosen[i];
    a[chosen.size()] = -1;
    std::free(*holder);
    *holder = a;
}

// Toggles option e of a multiple choice; false when the maximum stops it.
static bool toggle(std::vector<int> &chosen, int e, int max)
{
    // Removal is tried before the maximum is tested, so a full selection can still be reduced. A
    // maximum of 0 or less sets no limit.
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (chosen[i] == e) {
            chosen.erase(chosen.begin() + static_cast<long>(i));
            return true;
        }
    }
    if (max > 0 && static_cast<int>(chosen.size()) >= max) return false;
    chosen.push_back(e);
    return true;
}

void apply_ranges(const char *text, int count, std::vector<int> &picked, int max,
                  void (*error_line)(const char *))
{
    // Each number acts as a toggle, so "2,2" selects option 2 and clears it again. Characters
    // other than digits just separate, and a falling range such as "5-3" does nothing.
    const char *p = text != nullptr ? text : "";
    while (*p != '\0') {
        if (*p < '0' || *p > '9') {
            ++p;
            continue;
        }
        char *end = nullptr;
        long a = std::strtol(p, &end, 10), b = a;
        p = end;
        if (*p == '-' && p[1] >= '0' && p[1] <= '9') {
            b = std::strtol(p + 1, &end, 10);
            p = end;
        }
        // With 5 options "2-900" is cut to 2-7: 2 to 5 toggle, 6 and 7 are skipped below. This
        // keeps the loop short for huge numbers.
        if (b - a > count) b = a + count; // a range far past the options toggles nothing more
        for (long i = a; i <= b; ++i) {
            if (i < 1 || i > count) continue;
            int e = static_cast<int>(i - 1);
            // In a single choice each number replaces the one before, so the last valid one stays.
            if (max == -1) {
                picked.assign(1, e);
            } else if (!toggle(picked, e, max)) {
                error_line("Maximum Number of Values Selected");
                return;
            }
        }
    }
}

char **ensure_second_list(ui_menucall_value *call, int count)
{
    char ***second = call->second != nullptr ? call->second : &call->own_second;
    int have = ui_list_count(*second);
    if (have >= count) return *second;
    auto **grown =
        static_cast<char **>(std::calloc(static_cast<size_t>(count) + 1, sizeof(char *)));
    if (grown == nullptr) return nullptr;
    // The old texts move to the new array by pointer, so only the old outer array is freed
    // afterwards.
    for (int i = 0; i < count; ++i) grown[i] = i < have ? (*second)[i] : ui_strdup("");
    std::free(*second);
    *second = grown;
    return grown;
}

void run_menucall_entry(ui_menucall_value *call, int e)
{
    char ***second = call->second != nullptr ? call->second : &call->own_second;
    // Stays 0 without a sub-menu, so the action then runs directly.
    int result = 0;
    if (ui_menu *sub = call->menu) {
        std::free(sub->subtitle);
        sub->subtitle = ui_strdup(call->first_list[e]);
        ui_field *name = xlfui_findField(sub, "NEW_PART_NAME");
        if (name != nullptr && name->type == UI_FIELD_STRING && name->value != nullptr) {
            auto *sv = static_cast<ui_string_value *>(name->value);
            std::free(sv->text);
            sv->text = ui_strdup((*second)[e]);
        }
        result = ui0000(UI_K_INTER, sub, nullptr);
    }
    // The action gets the entry's index and the address of its output-name slot.
    if (result != UI_K_REJ && call->action != nullptr) call->action(e, &(*second)[e]);
}

Picker::Picker(char **options, const int32_t *chosen, int max_chosen, int rows_per_page)
{
    n = ui_list_count(options);
    max = max_chosen;
    single = max_chosen == -1;
    picked = chosen_list(chosen);
    if (single && picked.size() > 1) picked.resize(1);
    // "All" and "None" become entries n and n + 1. With 5 options and a maximum of 0 or 5 there
    // are 7 entries; with a maximum of 3 there are 5.
    total = n + ((!single && (max == 0 || max == n)) ? 2 : 0);
    page_size = rows_per_page > 0 ? rows_per_page : 1;
}

bool Picker::is_chosen(int entry) const
{
    for (int c : picked)
        if (c == entry) return entry < n;
    return false;
}

const char *Picker::text(char **options, int entry) const
{
    return entry < n ? options[entry] : (entry == n ? "All" : "None");
}

int Picker::entry_for_key(int num, void (*error_line)(const char *)) const
{
    if (num > page_size) {
        xlfui_processMessage(XLF_MSG_NO_SUCH_KEY, 1);
        return -1;
    }
    if (first() + num - 1 >= total) {
        error_line("No such value");
        return -1;
    }
    // With 10 entries a page, key 3 on the second page (page 1) gives 10 + 3 - 1 = 12.
    return first() + num - 1;
}

// A paging key returns true even at the first or last page, where the page stays put.
bool Picker::turn(int key)
{
    if (key == UI_K_PRVS) {
        if (page > 0) --page;
        return true;
    }
    if (key == UI_K_NXTS) {
        if (first() + page_size < total) ++page;
        return true;
    }
    return false;
}

// A multiple choice returns false after every action, so the caller ends it by other means. The
// caller must drop the -1 of entry_for_key first.
bool Picker::act(int entry, void (*error_line)(const char *))
{
    if (single) {
        if (entry < 0 || entry >= n) return false;
        picked.assign(1, entry);
        return true;
    }
    if (entry < n) {
        if (!toggle(picked, entry, max)) error_line("Maximum number of values selected");
    } else if (entry == n) {
        picked.clear();
        for (int i = 0; i < n; ++i) picked.push_back(i);
    } else {
        picked.clear();
    }
    return false;
}

} // namespace frame

bool frame::page_top(int key, int n, int page, int *top)
{
    // The highest top line that still fills a page. With 50 lines and 20 a page it is 30, so
    // paging on from 20 stops at 30, not 40.
    int last = n > page ? n - page : 0;
    int t = *top;
    if (key == UI_K_NXTS)
        t = t + page <= last ? t + page : last;
    else if (key == UI_K_PRVS)
        t = t - page > 0 ? t - page : 0;
    else if (key == UI_K_SOF)
        t = 0;
    else if (key == UI_K_EOF)
        t = last;
    else if (key == UI_K_CDWN)
        t = t < last ? t + 1 : t;
    else if (key == UI_K_CUP)
        t = t > 0 ? t - 1 : 0;
    else
        return false;
    *top = t;
    return true;
}
