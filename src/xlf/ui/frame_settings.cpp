// Settings files and definition files: a store of keyword lines read from and written to text
// files, and the {keyword, value} lists that carry menu values to and from definition files.
#include "frame_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "platsys/sm.h"
#include "platsys/text.h"
#include "ui_clocale.h"
#include "xlfui_message.h"

namespace {

// The store is one process-wide singly linked list. After a read or an added key it ends in an
// empty record that the next new key can fill, so code that walks it must expect records whose
// three texts are all null.
TRANS_setting *store = nullptr;  // head of the store
// Null until a walk gives its first record, and again once the walk runs out or the store is
// emptied. A call that asks to continue then gets -1 instead of starting over.
TRANS_setting *cursor = nullptr; // last record given by getnextitem
// Null-ended array whose pairs and texts come from malloc and its kin, unlike the store, whose
// records come from SM_alloc. The two kinds of memory must each go back through their own free
// call.
ui_def_pair **frame_list = nullptr;

// Compared with strcmp, so case counts and AUTHOR and Author need an entry each. The closing null
// ends the scan.
const char *const kFreeTextKeys[] = {"ENTER_START_SECTION",
                                     "AUTHOR",
                                     "COMPANY",
                                     "ID_FOR_REC",
                                     "Author",
                                     "Organization",
                                     "Authorization",
                                     "Description",
                                     "ZQI_SEARCH_DIRS",
                                     "COMMENTS",
                                     "ZQI_LAYERE_MASK",
                                     "ZQI_LAYERD_MASK",
                                     "ZQI_LAYER_MASK",
                                     "IG2ZQ_ENABLE_LAYER",
                                     "IG2ZQ_DISABLE_LAYER",
                                     "IG2ZQ_LAYER_MASK",
                                     nullptr};
// Each key here is also in kFreeTextKeys. That keeps the commas inside a line as plain text, while
// the breaks between lines, marked by join_value, stay the only protected commas added on reading.
const char *const kMultiLineKeys[] = {"ENTER_START_SECTION", "ZQI_SEARCH_DIRS", "COMMENTS",
                                      nullptr};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A text copy of the n first characters of s (platform memory).
char *copy_n(const char *s, size_t n)
{
    char *t = static_cast<char *>(SM_alloc(n + 1));
    if (t == nullptr) return nullptr;
    std::memcpy(t, s, n);
    t[n] = '\0';
    return t;
}

// A null text stays null, which keeps "no value" apart from a value that is present.
char *dup_text(const char *s) { return s == nullptr ? nullptr : TEXT_init_string(s); }

void free_record_texts(TRANS_setting *r)
{
    TEXT_free(r->key);
    TEXT_free(r->value);
    TEXT_free(r->comment);
    // The record may stay in the list or be filled again after this, so no pointer to freed text
    // may be left in it.
    r->key = r->value = r->comment = nullptr;
}

// The key of a record compared as a whole keyword: blanks around either side do not count, and
// a key is never found inside a longer one.
bool key_equals(const char *stored, const char *key)
{
    if (stored == nullptr || key == nullptr) return false;
    const char *a = TRANS_setting_skipblanks(stored);
    const char *b = TRANS_setting_skipblanks(key);
    size_t la = std::strlen(a), lb = std::strlen(b);
    while (la > 0 && is_blank(a[la - 1])) --la;
    while (lb > 0 && is_blank(b[lb - 1])) --lb;
    // A length of zero matches nothing, so a line such as " = x" cannot be found by asking for an
    // empty or blank key.
    return la == lb && la > 0 && std::memcmp(a, b, la) == 0;
}

// The key may still carry the blanks of its line, such as "COMMENTS " from "COMMENTS = a", so the
// word is looked for inside it. ui_def_is_multiline_key compares exactly and needs a trimmed key.
bool holds_multiline_word(const char *key)
{
    for (const char *const *k = kMultiLineKeys; *k != nullptr; ++k)
        if (TEXT_find_string(key, *k) != nullptr) return true;
    return false;
}

// The value of a record joined with its continuation records; each line of a multi-line key
// becomes one list entry. NULL when the record has no value.
char *join_value(const TRANS_setting *r, const char *key)
{
    if (r->value == nullptr) return nullptr;
    // The sum covers the first value, every continuation value and one terminator. Turning a comma
    // into a protected one swaps a single character, so the joined text cannot outgrow it.
    size_t cap = std::strlen(r->value) + 1;
    for (const TRANS_setting *c = r; c->continues && c->next != nullptr; c = c->next)
        if (c->next->value != nullptr) cap += std::strlen(c->next->value);
    char *out = static_cast<char *>(SM_alloc(cap));
    if (out == nullptr) return nullptr;
    std::strcpy(out, r->value);
    bool multi = key != nullptr && holds_multiline_word(key);
    for (const TRANS_setting *c = r; c->continues && c->next != nullptr; c = c->next) {
        if (multi) {
            // The last comma collected so far is the one that ended the previous line, and it
            // becomes the entry separator. For COMMENTS with the lines "one, two," and "three",
            // the comma after "one" stays and the one after "two" is protected before "three" is
            // added.
            for (size_t i = std::strlen(out); i > 1; --i) {
                if (out[i - 1] == ',') {
                    out[i - 1] = UI_PROTECTED_COMMA;
                    break;
                }
            }
        }
        if (c->next->value != nullptr) std::strcat(out, c->next->value);
    }
    return out;
}

// Path check of the text-file services: a name that is empty or names a directory is no file.
bool valid_file_spec(const char *path)
{
    if (path == nullptr || *path == '\0') return false;
    struct stat st {};
    // A path that does not exist passes, because the writer must be able to create it; the reader
    // learns of it when fopen fails.
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return false;
    return true;
}

void free_pair(ui_def_pair *p)
{
    if (p == nullptr) return;
    std::free(p->keyword);
    std::free(p->value);
    std::free(p);
}

char *heap_copy(const char *s)
{
    size_t n = std::strlen(s) + 1;
    char *t = static_cast<char *>(std::malloc(n));
    if (t != nullptr) std::memcpy(t, s, n);
    return t;
}

} // namespace

extern "C" {

/* ---- Settings store ---- */

TRANS_setting *TRANS_setting_ask_store(void) { return store; }

// Callers use the fields without setting them first: TRANS_setting_splitline frees the three texts
// and list walks stop at a null next. The memory must therefore arrive zeroed.
TRANS_setting *TRANS_setting_newrecord(void)
{
    return static_cast<TRANS_setting *>(SM_alloc(sizeof(TRANS_setting)));
}

void TRANS_setting_trimright(char *text)
{
    if (text == nullptr) return;
    size_t n = std::strlen(text);
    while (n > 0 && is_blank(text[n - 1])) text[--n] = '\0';
}

// The result points into the given text, so it must not be freed or kept longer than that text.
const char *TRANS_setting_skipblanks(const char *text)
{
    if (text == nullptr) return nullptr;
    while (is_blank(*text)) ++text;
    return text;
}

// Works in place, one character for one, so the length does not change and
// TRANS_setting_protectcommas can use the same buffer.
void TRANS_setting_restorecommas(char *text)
{
    for (; text != nullptr && *text != '\0'; ++text)
        if (*text == UI_PROTECTED_COMMA) *text = ',';
}

void TRANS_setting_protectcommas(char *text)
{
    for (; text != nullptr && *text != '\0'; ++text)
        if (*text == ',') *text = UI_PROTECTED_COMMA;
}

// Tells whether the value goes on in the next line and edits it to suit. A closing comma belongs
// to the list and stays, while a closing & is only a mark and is cut: "a, " becomes "a," and "ab&
// " becomes "ab", both giving 1. Blanks after the mark go too; a value that does not continue is
// left as it was.
int TRANS_setting_continues(char *value)
{
    if (value == nullptr) return 0;
    size_t n = std::strlen(value);
    while (n > 0 && is_blank(value[n - 1])) --n;
    if (n == 0) return 0;
    if (value[n - 1] == ',') {
        value[n] = '\0';
        return 1;
    }
    if (value[n - 1] == '&') {
        value[n - 1] = '\0';
        return 1;
    }
    return 0;
}

// Cuts a line at the first = or : and at the first !, keeping blanks as they are: "A = b ! c"
// gives key "A ", value " b " and comment " c". Old texts in the record are freed first. The
// caller must pass the continues flag of the previous record, because a continuation line may hold
// = or : as part of its value.
void TRANS_setting_splitline(const char *line, int continuing, TRANS_setting *record)
{
    free_record_texts(record);
    const char *bang = std::strchr(line, '!');
    if (continuing) {
        // A continuation line is pure value, with an optional comment.
        if (bang != nullptr) {
            record->value = copy_n(line, static_cast<size_t>(bang - line));
            record->comment = dup_text(bang + 1);
        } else {
            record->value = dup_text(line);
        }
        return;
    }
    const char *sep = std::strpbrk(line, "=:");
    // A separator after the ! belongs to the comment, so "text ! a=b" has no key.
    if (sep != nullptr && (bang == nullptr || sep < bang)) {
        record->key = copy_n(line, static_cast<size_t>(sep - line));
        const char *rest = sep + 1;
        if (bang != nullptr) {
            record->value = copy_n(rest, static_cast<size_t>(bang - rest));
            record->comment = dup_text(bang + 1);
        } else {
            record->value = dup_text(rest);
        }
    } else if (bang != nullptr) {
        record->value = copy_n(line, static_cast<size_t>(bang - line));
        record->comment = dup_text(bang + 1);
    } else {
        // Without a separator or a !, the whole line is kept as a comment, so it cannot be taken
        // for a setting.
        record->comment = dup_text(line);
    }
}

void TRANS_setting_cleanupsetting(void)
{
    while (store != nullptr) {
        // The link must be read before the record that holds it is freed.
        TRANS_setting *next = store->next;
        free_record_texts(store);
        SM_free(store);
        store = next;
    }
    // The cursor pointed into the records just freed.
    cursor = nullptr;
}

int TRANS_setting_readsettingfile(const char *path)
{
    if (!valid_file_spec(path)) return -3;
    FILE *f = std::fopen(path, "r");
    if (f == nullptr) return -1;
    // The old store is dropped only once the new file is open, so a bad path or a failed open
    // leaves the earlier records in place.
    TRANS_setting_cleanupsetting();
    store = TRANS_setting_newrecord();
    TRANS_setting *current = store;
    char *line = nullptr;
    size_t cap = 0;
    ssize_t len;
    int continuing = 0;
    while (current != nullptr && (len = getline(&line, &cap, f)) >= 0) {
        // Line ends of either platform are cut.
        while (len > 0 && (line[len - 1] == '\n' || line[len - 1] == '\r')) line[--len] = '\0';
        // Empty lines get no record and leave the continuing flag alone, so one between a value
        // and its continuation does not break the join.
        if (len == 0) continue;
        TRANS_setting_splitline(line, continuing, current);
        // The continuation test must come before the commas are restored. A protected comma at the
        // end of a line stands for a real comma in the value; restored first, it would look like a
        // continuation mark and pull in the next line.
        current->continues = TRANS_setting_continues(current->value);
        continuing = current->continues;
        TRANS_setting_restorecommas(current->value);
        current->next = TRANS_setting_newrecord();
        current = current->next;
    }
    // getline allocates with malloc, so this buffer goes to free and not to SM_free.
    std::free(line);
    return std::fclose(f) != 0 ? -2 : 0;
}

int TRANS_setting_writesettingfile(const char *path)
{
    if (!valid_file_spec(path)) return -3;
    FILE *f = std::fopen(path, "w");
    if (f == nullptr) return -1;
    for (TRANS_setting *r = store; r != nullptr; r = r->next) {
        // Skips the empty record at the end and those emptied by TRANS_setting_deletesetting,
        // which would otherwise come out as blank lines.
        if (r->key == nullptr && r->value == nullptr && r->comment == nullptr) continue;
        if (r->key != nullptr) std::fprintf(f, "%s=", r->key);
        if (r->value != nullptr) std::fputs(r->value, f);
        if (r->comment != nullptr) std::fprintf(f, "!%s", r->comment);
        std::fputc('\n', f);
    }
    return std::fclose(f) != 0 ? -2 : 0;
}

// The first matching record wins. On a miss the function returns 1 and hands back the last record,
// or null for an empty store, which TRANS_setting_updatesetting uses as the place to append.
int TRANS_setting_findsetting(const char *key, TRANS_setting **record)
{
    TRANS_setting *last = nullptr;
    for (TRANS_setting *r = store; r != nullptr; r = r->next) {
        if (key_equals(r->key, key)) {
            if (record != nullptr) *record = r;
            return 0;
        }
        last = r;
    }
    if (record != nullptr) *record = last;
    return 1;
}

int TRANS_setting_getsetting(const char *key, char **value)
{
    TRANS_setting *r = nullptr;
    if (TRANS_setting_findsetting(key, &r) != 0) return 1;
    char *joined = join_value(r, key);
    // A record without a value still counts as found: the result is 0 and *value is not touched,
    // so callers should set it beforehand. The joined text keeps its leading blank, " a" for "KEY
    // = a".
    if (joined != nullptr && value != nullptr) *value = joined;
    return 0;
}

// Returns 0 when the key was already there and its record was changed, and 1 when it was not.
int TRANS_setting_updatesetting(const char *key, const char *value)
{
    TRANS_setting *r = nullptr;
    if (TRANS_setting_findsetting(key, &r) == 0) {
        TEXT_free(r->value);
        r->value = dup_text(value);
        return 0;
    }
    if (r == nullptr) r = store = TRANS_setting_newrecord();
    if (r == nullptr) return 1;
    // The last record is filled directly if it is empty; otherwise a new one is linked behind it.
    if (r->key != nullptr || r->value != nullptr || r->comment != nullptr) {
        r->next = TRANS_setting_newrecord();
        if (r->next == nullptr) return 1;
        r = r->next;
    }
    r->key = dup_text(key);
    r->value = dup_text(value);
    r->continues = 0;
    // Puts an empty record at the end again, as reading a file does.
    r->next = TRANS_setting_newrecord();
    return 1;
}

int TRANS_setting_deletesetting(const char *key)
{
    TRANS_setting *r = nullptr;
    if (TRANS_setting_findsetting(key, &r) != 0) return 1;
    for (;;) {
        // The flag has to be read before it is cleared, since it tells whether the next record is
        // part of the same value. Emptied records stay linked, so a walk in progress keeps a valid
        // cursor.
        int more = r->continues;
        free_record_texts(r);
        r->continues = 0;
        if (!more || r->next == nullptr) break;
        r = r->next;
    }
    return 0;
}

int TRANS_setting_getnextitem(int cont, char **key, char **value)
{
    TRANS_setting *r = (cont == 0 || cursor == nullptr) ? store : cursor->next;
    if (cont != 0 && cursor == nullptr) r = nullptr;
    // Continuation records have no key and are passed over here; their text has already been given
    // with the record they continue.
    while (r != nullptr && (r->key == nullptr || *TRANS_setting_skipblanks(r->key) == '\0'))
        r = r->next;
    if (r == nullptr) {
        cursor = nullptr;
        return -1;
    }
    // The value is this record's own (a key given twice yields each of its values in turn).
    char *k = TEXT_init_string(TRANS_setting_skipblanks(r->key));
    char *v = join_value(r, r->key);
    if (v == nullptr) v = TEXT_init_string("");
    // The key must be trimmed before the free-text test, which compares exactly: "COMMENTS " would
    // miss and its commas would be protected.
    TRANS_setting_trimright(k);
    // In a list value each comma separates entries and becomes a protected one; in free text it is
    // part of the wording and stays.
    if (!ui_def_is_free_text_key(k)) TRANS_setting_protectcommas(v);
    TRANS_setting_trimright(v);
    const char *start = TRANS_setting_skipblanks(v);
    // The text is moved to the front of its block instead of returning a pointer past the blanks,
    // because the caller frees the pointer it gets. The ranges overlap, hence memmove.
    if (start != v) std::memmove(v, start, std::strlen(start) + 1);
    cursor = r;
    if (key != nullptr)
        *key = k;
    else
        SM_free(k);
    if (value != nullptr)
        *value = v;
    else
        SM_free(v);
    return 0;
}

/* ---- Definition files ---- */

int ui_def_is_free_text_key(const char *key)
{
    if (key == nullptr) return 0;
    for (const char *const *k = kFreeTextKeys; *k != nullptr; ++k)
        if (std::strcmp(key, *k) == 0) return 1;
    return 0;
}

int ui_def_is_multiline_key(const char *key)
{
    if (key == nullptr) return 0;
    for (const char *const *k = kMultiLineKeys; *k != nullptr; ++k)
        if (std::strcmp(key, *k) == 0) return 1;
    return 0;
}

ui_def_pair ***ui_def_list_holder(void) { return &frame_list; }

void ui_def_list_free(ui_def_pair ***holder)
{
    if (holder == nullptr || *holder == nullptr) return;
    for (ui_def_pair **p = *holder; *p != nullptr; ++p) free_pair(*p);
    std::free(*holder);
    *holder = nullptr;
}

// calloc leaves both texts null, so free_pair can clean up a pair of which only one copy
// succeeded. On failure *pair is null.
int ui5020(ui_def_pair **pair, const char *keyword, const char *value)
{
    if (pair == nullptr) return 1;
    *pair = nullptr;
    if (keyword == nullptr || value == nullptr) return 1;
    auto *p = static_cast<ui_def_pair *>(std::calloc(1, sizeof(ui_def_pair)));
    if (p == nullptr) return 1;
    p->keyword = heap_copy(keyword);
    p->value = heap_copy(value);
    if (p->keyword == nullptr || p->value == nullptr) {
        free_pair(p);
        return 1;
    }
    *pair = p;
    return 0;
}

// Takes over the pair: it is either stored in the list or freed, so the caller must not use it
// afterwards. A pair with the same keyword is replaced in its old position, so when a file gives a
// keyword twice the last value wins.
int ui5000(ui_def_pair ***holder, ui_def_pair *pair)
{
    if (holder == nullptr || pair == nullptr) return 0;
    size_t n = 0;
    if (*holder != nullptr) {
        for (; (*holder)[n] != nullptr; ++n) {
            if (std::strcmp((*holder)[n]->keyword, pair->keyword) == 0) {
                free_pair((*holder)[n]);
                (*holder)[n] = pair;
                return 0;
            }
        }
    }
    // Room for the n present pairs, the new one and the closing null; an empty holder has n = 0
    // and gets two slots. The holder keeps its old array until the new one is known to be good.
    auto **grown =
        static_cast<ui_def_pair **>(std::realloc(*holder, (n + 2) * sizeof(ui_def_pair *)));
    if (grown == nullptr) {
        free_pair(pair);
        return 0;
    }
    grown[n] = pair;
    grown[n + 1] = nullptr;
    *holder = grown;
    return 0;
}

// The copy comes from malloc, so it is released with free, unlike texts from the settings store.
// On a miss *value is null.
int ui5025(const char *keyword, char **value)
{
    if (value != nullptr) *value = nullptr;
    if (keyword == nullptr || frame_list == nullptr) return 0;
    for (ui_def_pair **p = frame_list; *p != nullptr; ++p) {
        if (std::strcmp((*p)->keyword, keyword) == 0) {
            if (value != nullptr) *value = heap_copy((*p)->value);
            return 1;
        }
    }
    return 0;
}

// With {3, 5, 0} and 7 the result is {3, 5, 7, 0}; a null array counts as empty. The input array
// is neither changed nor freed.
int *ui5010(const int *array, int value)
{
    size_t n = 0;
    while (array != nullptr && array[n] != 0) ++n;
    int *out = static_cast<int *>(std::malloc((n + 2) * sizeof(int)));
    if (out == nullptr) return nullptr;
    for (size_t i = 0; i < n; ++i) out[i] = array[i];
    out[n] = value;
    out[n + 1] = 0;
    return out;
}

// Reads through the shared settings store, so records loaded there earlier are replaced and the
// store is empty after a good read. Pairs are merged into the holder: keywords from the file
// replace their old values and others stay. A failed read empties the list instead.
int ui5040(ui_def_pair ***holder, const char *path, int report)
{
    if (holder == nullptr) return 1;
    if (path != nullptr && *path != '\0') {
        if (FILE *f = std::fopen(path, "rb")) {
            char head[5];
            size_t got = std::fread(head, 1, sizeof head, f);
            std::fclose(f);
            bool foreign = got == sizeof head && std::memcmp(head, "ZQII/", 5) == 0;
            // A file of zero bytes only gets this message and is then read as usual, adding no
            // pairs and returning 0. A file with the foreign header is refused below.
            if (got == 0 || foreign) xlfui_processMessage(XLF_MSG_OPTION_FILE_EMPTY, 0, path);
            if (foreign) {
                ui_def_list_free(holder);
                if (report) xlfui_processMessage(XLF_MSG_OPTION_FILE_UNREADABLE, 0, path);
                return 1;
            }
        }
    }
    if (TRANS_setting_readsettingfile(path) != 0) {
        ui_def_list_free(holder);
        if (report)
            xlfui_processMessage(XLF_MSG_OPTION_FILE_UNREADABLE, 0, path != nullptr ? path : "");
        return 1;
    }
    char *key = nullptr;
    char *value = nullptr;
    for (int cont = 0; TRANS_setting_getnextitem(cont, &key, &value) == 0; cont = 1) {
        ui_def_pair *pair = nullptr;
        if (ui5020(&pair, key, value) == 0) ui5000(holder, pair);
        // The pair holds its own copies, so the texts from the store are released on every pass,
        // whether or not the pair was made.
        SM_free(key);
        SM_free(value);
        key = value = nullptr;
    }
    TRANS_setting_cleanupsetting();
    return 0;
}

// The text holder that an item function or callback of a field is given.
static void *field_text_holder(ui_field *f)
{
    if (f->value == nullptr) return nullptr;
    if (f->type == UI_FIELD_SUBMENU) return &static_cast<ui_submenu_value *>(f->value)->text;
    if (f->type == UI_FIELD_ACTION) return &static_cast<ui_action_value *>(f->value)->text;
    return nullptr;
}

// Walks the menu tree and sets each keyword field that has a pair in the list. Fields without a
// pair keep their value, and their item function is not called.
static void apply_list(ui_def_pair **list, ui_menu *menu)
{
    if (menu == nullptr || menu->fields == nullptr) return;
    for (ui_field **fp = menu->fields; *fp != nullptr; ++fp) {
        ui_field *f = *fp;
        if (f->type == UI_FIELD_SUBMENU) {
            auto *sv = static_cast<ui_submenu_value *>(f->value);
            if (sv == nullptr) continue;
            // The submenu's fields are set before its item function and callback run, so these see
            // the new values. Both are called even if no pair matched inside the submenu.
            apply_list(list, sv->menu);
            if (f->item != nullptr) f->item(UI_KEY_SETUP, &sv->text);
            if (sv->menu != nullptr && sv->menu->callback != nullptr)
                sv->menu->callback(UI_KEY_SETUP, &sv->text);
            continue;
        }
        if (f->type == UI_FIELD_ACTION || f->keyword == nullptr) continue;
        for (ui_def_pair **p = list; *p != nullptr; ++p) {
            if (std::strcmp((*p)->keyword, f->keyword) != 0) continue;
            int position = 0;
            int r = ui9040((*p)->value, f, &position);
            // A refused value is reported and the walk goes on, so one bad option does not hold
            // back the rest. PROCESS_PART_LIST is exempt from the report.
            if (r != 0 && std::strcmp(f->keyword, "PROCESS_PART_LIST") != 0) {
                xlfui_processMessage(XLF_MSG_OPTION_NOT_ACCEPTED, 0);
                xlfui_processMessage(XLF_MSG_OPTION_REJECTED_VALUE, 0, f->keyword, (*p)->value, r);
            }
            if (f->item != nullptr) f->item(UI_KEY_SETUP, field_text_holder(f));
            // One pair per field is enough, as ui5000 keeps keywords unique in a list.
            break;
        }
    }
}

// The result says only whether there was something to apply; refused values show up as messages,
// not in the return value.
int ui5050(ui_def_pair ***holder, ui_menu *menu)
{
    if (holder == nullptr || *holder == nullptr || (*holder)[0] == nullptr) {
        xlfui_processMessage(XLF_MSG_NO_OPTIONS_TO_APPLY, 0);
        return 1;
    }
    if (menu == nullptr) {
        xlfui_processMessage(XLF_MSG_NO_MENU, 0);
        return 1;
    }
    apply_list(*holder, menu);
    return 0;
}

// The text a field's value is saved as. A real keeps the text its precision gives whenever that
// text reads back to the same number; a value the precision would lose (a tolerance far below
// the precision's last decimal, say) is saved in the shortest text that reads back exactly.
static char *saved_text(ui_field *f)
{
    char *text = ui9010(f);
    if (f->type != UI_FIELD_REAL || f->value == nullptr || text == nullptr) return text;
    double v = static_cast<ui_real_value *>(f->value)->value;
    // NaN differs from itself, and infinity minus infinity is NaN, which is not equal to 0.
    // Neither could profit from the digit search below.
    if (!(v == v) || v - v != 0.0) return text; // NaN and infinities keep their text
    if (ui_strtod_c(text, nullptr) == v) return text;
    char buf[64];
    // Seventeen significant digits are enough to bring back any IEEE double. For 0.125 the tries
    // are "0.1", "0.12" and "0.125", and the third reads back equal and ends the search.
    for (int digits = 1; digits <= 17; ++digits) {
        ui_snprintf_c(buf, sizeof buf, "%.*g", digits, v);
        if (ui_strtod_c(buf, nullptr) == v) break;
    }
    std::free(text);
    return heap_copy(buf);
}

// Follows the same tree and the same skips as apply_list, so what is saved here can be set again
// there. Submenus add no pair of their own, and a keyword used twice keeps the value collected
// last.
static void collect(ui_def_pair ***holder, ui_menu *menu)
{
    if (menu->fields == nullptr) return;
    for (ui_field **fp = menu->fields; *fp != nullptr; ++fp) {
        ui_field *f = *fp;
        if (f->type == UI_FIELD_SUBMENU) {
            auto *sv = static_cast<ui_submenu_value *>(f->value);
            if (sv != nullptr && sv->menu != nullptr) collect(holder, sv->menu);
            continue;
        }
        if (f->type == UI_FIELD_ACTION || f->keyword == nullptr) continue;
        char *text = saved_text(f);
        ui_def_pair *pair = nullptr;
        // ui5020 refuses a null value, so a field without text is saved as an empty string and
        // still appears in the file.
        if (ui5020(&pair, f->keyword, text != nullptr ? text : "") == 0) ui5000(holder, pair);
        std::free(text);
    }
}

void ui5030(ui_def_pair ***holder, ui_menu *menu)
{
    if (menu == nullptr) {
        xlfui_processMessage(XLF_MSG_NO_MENU, 0);
        return;
    }
    // The list is not emptied first, so pairs whose keywords are not in this menu survive.
    if (holder != nullptr) collect(holder, menu);
}

// Writes one value: protected commas become commas (and line ends for multi-line keys). A comma
// at the very end would make the reader join the next line into this value, so that one is
// written as the protected comma, which the reader turns back into a comma.
static void write_value(FILE *f, const char *value, bool multiline)
{
    size_t n = std::strlen(value);
    // Trailing blanks are left out because TRANS_setting_continues ignores them too: in "x, " the
    // comma at index 1 is the final one.
    size_t last = n;
    while (last > 0 && is_blank(value[last - 1])) --last;
    for (size_t i = 0; i < n; ++i) {
        char c = value[i];
        bool final_comma = (i + 1 == last) && (c == ',' || c == UI_PROTECTED_COMMA);
        if (final_comma) {
            std::fputc(UI_PROTECTED_COMMA, f);
        } else if (c == UI_PROTECTED_COMMA) {
            // For a multi-line key the comma closes the line and so marks the continuation.
            // Entries a and b come out as "a," and "b" on two lines, which join_value puts
            // together again.
            std::fputs(multiline ? ",\n" : ",", f);
        } else {
            std::fputc(c, f);
        }
    }
}

void ui5100(ui_def_pair **list, const char *path)
{
    if (list == nullptr) {
        xlfui_processMessage(XLF_MSG_NO_OPTIONS_TO_SAVE, 0);
        return;
    }
    FILE *f = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (f == nullptr && path != nullptr) {
        // An existing file may refuse to be opened for writing while its directory still allows it
        // to be removed; the second try then creates a new one.
        std::remove(path);
        f = std::fopen(path, "w");
    }
    if (f == nullptr) {
        xlfui_processMessage(XLF_MSG_OPTION_FILE_NOT_CREATED, 0);
        return;
    }
    // An empty but non-null list still creates the file, with no lines in it.
    for (ui_def_pair **p = list; *p != nullptr; ++p) {
        std::fprintf(f, "%s = ", (*p)->keyword);
        write_value(f, (*p)->value != nullptr ? (*p)->value : "",
                    ui_def_is_multiline_key((*p)->keyword) != 0);
        std::fputc('\n', f);
    }
    std::fclose(f);
}

} // extern "C"
