// Helpers shared by the console-line and the screen-window dialogues.
#pragma once
#include <string>
#include <vector>

#include "xlfui_menu.h"

namespace frame {

// Fields shown in a menu: those before the first field with an empty label.
int shown_count(const ui_menu *menu);
// A field's value as text, protected commas shown as ','.
std::string value_text(ui_field *field);
// <FLD01> to <FLD14> as 1 to 14, else 0.
int field_key_number(int key);
// Moves the first shown line of a list of n lines, page lines a screen, by a paging key;
// false for a key that does not page.
bool page_top(int key, int n, int page, int *top);
// A chosen list (ended by -1) as a vector, and back into a holder (the old array freed).
std::vector<int> chosen_list(const int32_t *chosen);
void store_chosen(int32_t **holder, const std::vector<int> &chosen);
// Numbers and ranges such as "1-3,5" toggle options 1..count; the maximum stops the walk.
void apply_ranges(const char *text, int count, std::vector<int> &picked, int max,
                  void (*error_line)(const char *));
// The second list of a menu call with one slot per first-list entry (made or padded with empty
// texts); NULL when memory runs out.
char **ensure_second_list(ui_menucall_value *call, int count);
// Runs the menu-call entry e: the sub-menu gets the entry as subtitle and its output name in
// NEW_PART_NAME, runs as a dialogue, and unless rejected the action renames the slot.
void run_menucall_entry(ui_menucall_value *call, int e);

// Choice state of an option picker: pages of entries, "All" and "None" when the maximum
// allows every option, single or multiple choice.
struct Picker {
    int n = 0;
    int total = 0;
    int page_size = 1;
    int page = 0;
    int max = 0;
    bool single = false;
    std::vector<int> picked;

    Picker(char **options, const int32_t *chosen, int max_chosen, int rows_per_page);
    int first() const { return page * page_size; }
    int on_page() const { return total - first() < page_size ? total - first() : page_size; }
    bool is_chosen(int entry) const;
    const char *text(char **options, int entry) const;
    // The entry of key number num on this page, or -1 after reporting why there is none.
    int entry_for_key(int num, void (*error_line)(const char *)) const;
    // <PrvS> and <NxtS> move a page; false for other keys.
    bool turn(int key);
    // Acts on an entry; true when a single choice has been made.
    bool act(int entry, void (*error_line)(const char *));
};

} // namespace frame
