// Parser, checker and writer of the readable menu source.
//
// The source is line based. A line holds one statement: a word, then positional words or quoted
// texts, then name=value attributes; '#' outside quotes starts a comment. Menus nest with
// "menu ... end"; the lines after a field (help, option, first, second, a sub-menu) belong to it.
#include "menuc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

#include "xlfui_menu.h"

namespace menuc {

namespace {

// One piece of a line in one of three forms: a bare word, a quoted text, or an attribute. With
// max=8, attr is "max" and text is "8". quoted tells a text that happens to look like a word from
// a real word, and for an attribute it refers to the value.
struct Token {
    std::string text;
    bool quoted = false;
    std::string attr; // non-empty for name=value
};

// Names the action tables of the run frame hold; an item or action name must be one of them.
const char *const known_actions[] = {
    "SAVE_DEFAULT_FILE",
    "RECALL_DEFAULT_FILE",
    "SET_LOG_MASK",
    "SET_DISPLAY_MASK",
    "RENAME_LOG_FILE",
    "TRANSLATE_PART",
    "EXIT_TRANSLATOR",
    "CREATE_OUTPUT_FILE_LIST",
    "DISPLAY_START_SECTION",
    "ENTER_START_SECTION",
    "GET_TODAY_DATE",
    "GET_INPUT_FILES",
    "IGES_CREATE_OUTPUT_FILE_LIST",
    "IGES_GET_INPUT_FILES",
    "IGESPOST_LAYER_ENABLE_PROCESSING",
    "IGESPOST_LAYER_DISABLE_PROCESSING",
    "LAYER_ENABLE_PROCESSING",
    "LAYER_DISABLE_PROCESSING",
    "READ_START_SECTION",
    "STEP_CREATE_OUTPUT_FILE_LIST",
    "STEP_GET_INPUT_FILES",
    "TRANSLATOR_DIRECTION",
    "UPDATE_GLOBAL_LIST",
    "ADD_RENAME_TO_LIST",
    "IGES_UPDATE_GLOBAL_LIST",
    "IGES_ADD_RENAME_TO_LIST",
    "STEP_UPDATE_GLOBAL_LIST",
    "STEP_ADD_RENAME_TO_LIST",
};

// Compares the whole name and its case. field_statement asks this for both item and action names,
// so a new name in the run frame's tables has to be added to known_actions before a source can use
// it.
bool known_action(const std::string &name)
{
    for (const char *a : known_actions)
        if (name == a) return true;
    return false;
}

// Pairs a source word with its bit value. flag_bits looks names up here, so a source can use only
// the flags this table lists.
struct Flag {
    const char *name;
    int32_t bit;
};
// The flag bits of the run frame's message table, by the names the source uses.
const Flag flags[] = {
    {"FATAL", UI_FATAL},
    {"SEVERE", UI_SEVERE},
    {"ERROR", UI_ERROR},
    {"WARNING", UI_WARNING},
    {"INFORMATION", UI_INFORMATION},
    {"STATUS", UI_STATUS},
    {"SUMMARY", UI_SUMMARY},
    {"HELP", UI_HELP},
    {"PROMPT", UI_PROMPT},
    {"RESPONSE", UI_RESPONSE},
    {"PREFIX", UI_PREFIX},
    {"INTERACTIVE", UI_INTERACTIVE},
    {"SCROLL", UI_SCROLL},
    {"TRACE", UI_TRACE},
    {"DEBUG", UI_DEBUG},
};

// Source words by field type (UI_FIELD_STRING 1 to UI_FIELD_MENUCALL 10).
const char *const type_words[] = {"",       "string",  "list",   "integer", "real",    "choose",
                                  "select", "submenu", "action", "none",    "menucall"};

// Split one line into tokens; false with a reason on a malformed line.
bool tokenize(const std::string &line, std::vector<Token> &out, std::string &why)
{
    // i is the single read position, shared by the outer loop and the lambda below. Each path
    // through the outer loop moves it forward, stops or returns, which is what makes the loop end.
    size_t i = 0, n = line.size();
    // Called with i on the opening quote and leaves i just past the closing one. The decoded
    // characters are appended to text; on failure why holds the reason and the whole line is
    // dropped by the caller.
    auto read_quoted = [&](std::string &text) -> bool {
        ++i; // opening quote
        while (i < n && line[i] != '"') {
            char c = line[i++];
            if (c != '\\') {
                text += c;
                continue;
            }
            // A backslash as the last character of the line has nothing to escape. Leaving the
            // loop here leads to the missing quote error below.
            if (i >= n) break;
            char e = line[i++];
            switch (e) {
                case 'n': text += '\n'; break;
                case 't': text += '\t'; break;
                case 'a': text += '\a'; break;
                case 'r': text += '\r'; break;
                case '\\': text += '\\'; break;
                case '"': text += '"'; break;
                // Takes one or two hex digits and no more, so \x41b gives the character 0x41
                // followed by a plain b, and \x9z gives 0x09 followed by z.
                case 'x': {
                    int v = 0, k = 0;
                    while (k < 2 && i < n && isxdigit((unsigned char)line[i])) {
                        v = v * 16 + (isdigit((unsigned char)line[i])
                                          ? line[i] - '0'
                                          : (tolower(line[i]) - 'a' + 10));
                        ++i, ++k;
                    }
                    if (k == 0) {
                        why = "\\x without hex digits";
                        return false;
                    }
                    text += (char)v;
                    break;
                }
                default: why = std::string("unknown escape \\") + e; return false;
            }
        }
        // Reaching the end of the line means that the loop did not stop on a quote. A text cannot
        // run on to the next line, because parse hands over one line at a time.
        if (i >= n) {
            why = "text without closing quote";
            return false;
        }
        ++i; // closing quote
        return true;
    };
    while (i < n) {
        char c = line[i];
        // The carriage return counts as a blank because parse_file reads in binary mode, so a
        // source with CR LF line ends still has one at the end of each line.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // This test sees only a '#' outside quotes, since read_quoted consumes those inside a
        // text. A word or an unquoted value also stops at '#', so a comment needs no blank before
        // it.
        if (c == '#') break;
        Token t;
        if (c == '"') {
            t.quoted = true;
            if (!read_quoted(t.text)) return false;
            out.push_back(t);
            continue;
        }
        size_t start = i;
        // A quote also ends a word, so help"text" gives two tokens, the same as with a blank
        // between them. The loop can stop without moving only on '=', which the next branch
        // consumes.
        while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '=' && line[i] != '"' &&
               line[i] != '#' && line[i] != '\r')
            ++i;
        std::string word = line.substr(start, i - start);
        if (i < n && line[i] == '=') {
            ++i;
            t.attr = word;
            if (i < n && line[i] == '"') {
                t.quoted = true;
                if (!read_quoted(t.text)) return false;
            } else {
                size_t vs = i;
                // An unquoted value does not stop at '=' or at a quote, so a=b=c is the attribute
                // a with the value b=c. A value that holds blanks or '#' has to be quoted.
                while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '#' &&
                       line[i] != '\r')
                    ++i;
                t.text = line.substr(vs, i - vs);
            }
            // An empty attr marks a token as positional, so "=5" cannot be let through as an
            // attribute: the later code would take it for a bare word.
            if (word.empty()) {
                why = "attribute without a name";
                return false;
            }
        } else {
            t.text = word;
        }
        out.push_back(t);
    }
    return true;
}

// Accepts a decimal number that fills the whole text and fits 32 bits. v is written only on
// success, so a caller's default survives a bad value.
bool to_int(const std::string &s, int32_t &v)
{
    if (s.empty()) return false;
    char *end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would make
    // a good number fail.
    errno = 0;
    long long x = strtoll(s.c_str(), &end, 10);
    // end stops at the first character that is not part of the number: for "12x" it points at x
    // and the text is refused. The range test matters because strtoll reads 64 bits, so 3000000000
    // converts without an error but does not fit.
    if (*end || errno || x < INT32_MIN || x > INT32_MAX) return false;
    v = (int32_t)x;
    return true;
}

bool to_double(const std::string &s, double &v)
{
    if (s.empty()) return false;
    std::istringstream in(s);
    // The classic locale keeps '.' as the decimal point, whatever global locale the process has
    // set.
    in.imbue(std::locale::classic());
    in >> v;
    // eof is set only if the number ran to the end of the text. "1.5" passes, while "1.5x" leaves
    // x unread and fails.
    return !in.fail() && in.eof() && std::isfinite(v);
}

// Holds the state that carries over from line to line. parse sets line and calls statement for
// each line that has tokens; stack holds the open menus with the innermost last. The stack can
// keep plain pointers because each Menu is a heap object owned by a unique_ptr, so it stays put
// even when the vector of fields around its owner grows.
struct Parser {
    std::string name;
    std::vector<std::string> &errors;
    Source &out;
    std::vector<Menu *> stack;
    Message *message = nullptr; // the message that "line" statements extend
    int line = 0;

    Parser(const std::string &n, std::vector<std::string> &e, Source &o)
        : name(n), errors(e), out(o)
    {}

    // Reports against the current value of line, so checks that run after the reading loop set
    // line first. Recording an error does not stop the parse; one run can report several problems,
    // and parse returns false at the end.
    void error(const std::string &text)
    {
        errors.push_back(name + ":" + std::to_string(line) + ": " + text);
    }

    // The field that the lines after it belong to, or null if the innermost open menu has none.
    // The pointer is good only within one statement, since adding a field can move the vector's
    // elements.
    Field *last_field()
    {
        if (stack.empty() || stack.back()->fields.empty()) return nullptr;
        return &stack.back()->fields.back();
    }

    // Positional texts and attributes of a statement after its first `skip` tokens.
    void split(const std::vector<Token> &t, size_t skip, std::vector<const Token *> &pos,
               std::map<std::string, std::string> &attrs)
    {
        for (size_t i = skip; i < t.size(); ++i) {
            // pos receives pointers into the token vector, so they last only as long as the
            // statement being read. A repeated attribute is reported and the later value replaces
            // the earlier one.
            if (!t[i].attr.empty()) {
                if (attrs.count(t[i].attr)) error("attribute " + t[i].attr + " given twice");
                attrs[t[i].attr] = t[i].text;
            } else {
                pos.push_back(&t[i]);
            }
        }
    }

    void unknown_attrs(const std::map<std::string, std::string> &attrs,
                       std::set<std::string> allowed)
    {
        for (auto &a : attrs)
            if (!allowed.count(a.first)) error("attribute " + a.first + " does not apply here");
    }

    // Runs one statement. The words with fixed meanings are tried first, and what remains must be
    // a field type. Order matters here: statements that belong outside the menus are handled
    // before the test for an open menu.
    void statement(const std::vector<Token> &t)
    {
        const std::string &word = t[0].text;
        if (t[0].quoted || !t[0].attr.empty()) return error("a statement begins with a word");
        std::vector<const Token *> pos;
        std::map<std::string, std::string> attrs;
        split(t, 1, pos, attrs);
        // Any other statement closes the message. This also keeps the pointer valid: it points
        // into out.messages, and a further message can be added only after the pointer has been
        // cleared. Blank and comment lines do not get here, so they may stand between a message
        // and its lines.
        if (word != "line") message = nullptr;

        if (word == "menu") return menu_statement(pos, attrs);
        if (word == "end") {
            if (stack.empty()) return error("end without menu");
            if (!pos.empty() || !attrs.empty()) error("end takes nothing");
            stack.pop_back();
            return;
        }
        if (word == "message") return message_statement(pos, attrs);
        if (word == "line") {
            if (!message) return error("line outside a message");
            if (pos.size() != 1 || !pos[0]->quoted || !attrs.empty())
                return error("line takes one quoted text");
            message->lines.push_back(pos[0]->text);
            return;
        }
        if (word == "absent") {
            if (!stack.empty()) return error("absent belongs outside the menus");
            if (pos.size() != 2 || pos[0]->quoted || !pos[1]->quoted || !attrs.empty())
                return error("absent takes a keyword and a quoted reason");
            out.absent.push_back({pos[0]->text, pos[1]->text});
            return;
        }
        if (stack.empty()) return error("'" + word + "' outside a menu");
        if (word == "help") {
            if (pos.size() != 1 || !pos[0]->quoted || !attrs.empty())
                return error("help takes one quoted text");
            // Help before the first field belongs to the menu itself, later help to the latest
            // field. After the end of a nested menu the outer menu is innermost again, and its
            // latest field is the one that holds the nested menu, so help there goes to that
            // field.
            Field *f = last_field();
            (f ? f->help : stack.back()->help).push_back(pos[0]->text);
            return;
        }
        if (word == "option" || word == "option*") {
            Field *f = last_field();
            if (!f || (f->type != UI_FIELD_CHOOSE && f->type != UI_FIELD_SELECT))
                return error("option outside a choose or select field");
            if (pos.size() != 1 || !pos[0]->quoted || !attrs.empty())
                return error("option takes one quoted text");
            if (word == "option*" && f->type != UI_FIELD_SELECT)
                return error("only select options can be chosen in the file");
            f->options.push_back(pos[0]->text);
            // chosen grows together with options, one entry for each, because the writer reads
            // both with the same index.
            f->chosen.push_back(word == "option*" ? 1 : 0);
            return;
        }
        // These lines fill the two lists of a menu-call field. The attributes first= and second=
        // on the field's own line are separate single texts and are stored apart from the lists.
        if (word == "first" || word == "second") {
            Field *f = last_field();
            if (!f || f->type != UI_FIELD_MENUCALL)
                return error(word + " outside a menu-call field");
            if (pos.size() != 1 || !pos[0]->quoted || !attrs.empty())
                return error(word + " takes one quoted text");
            (word == "first" ? f->first_list : f->second_list).push_back(pos[0]->text);
            return;
        }
        // Type 0 is free to mean an unknown word because the field types start at 1.
        int type = field_type(word);
        if (!type) return error("unknown statement '" + word + "'");
        field_statement(type, pos, attrs);
    }

    // Opens a menu, which is the main menu if none is open and otherwise belongs to the latest
    // field of the innermost one. It becomes innermost only after it has been stored with its
    // owner.
    void menu_statement(std::vector<const Token *> &pos, std::map<std::string, std::string> &attrs)
    {
        unknown_attrs(attrs, {"terminal"});
        auto m = std::make_unique<Menu>();
        m->line = line;
        if (pos.size() > 2) error("menu takes a title and a subtitle");
        for (size_t i = 0; i < pos.size() && i < 2; ++i) {
            if (!pos[i]->quoted) error("menu title and subtitle are quoted texts");
            (i == 0 ? m->title : m->subtitle) = pos[i]->text;
            (i == 0 ? m->has_title : m->has_subtitle) = true;
        }
        if (attrs.count("terminal")) {
            int32_t v;
            if (!to_int(attrs["terminal"], v) || (v != 0 && v != 1))
                error("terminal is 0 or 1");
            else
                m->terminal = v;
        }
        // The plain pointer is taken before the move below, which leaves m empty. The Menu object
        // itself does not move.
        Menu *raw = m.get();
        if (stack.empty()) {
            if (out.main) return error("a second main menu");
            out.main = std::move(m);
        } else {
            Field *f = last_field();
            // The last condition refuses a second menu for the same field. Without it the
            // assignment below would destroy the first one and its fields.
            if (!f || (f->type != UI_FIELD_SUBMENU && f->type != UI_FIELD_MENUCALL) || f->menu)
                return error("a menu belongs after a submenu or menucall field that has none yet");
            f->menu = std::move(m);
        }
        stack.push_back(raw);
    }

    void field_statement(int type, std::vector<const Token *> &pos,
                         std::map<std::string, std::string> &attrs)
    {
        // The field is built here as a local and joins the menu only at the end, so an early
        // return adds nothing. Errors inside the switch do not return, so further mistakes on the
        // same line are reported too.
        Field f;
        f.type = type;
        f.line = line;
        if (pos.size() != 2 || pos[0]->quoted || !pos[1]->quoted)
            return error(std::string(type_words[type]) +
                         " takes a keyword (or -) and a quoted label");
        // "-" leaves the keyword empty, which the writer stores as an absent text and which parse
        // leaves out of its comparison with the absent keywords.
        if (pos[0]->text != "-") f.keyword = pos[0]->text;
        f.label = pos[1]->text;
        // item applies to every field type. The switch adds the names that belong to the type at
        // hand, and unknown_attrs compares against the result afterwards.
        std::set<std::string> allowed = {"item"};
        // A missing attribute leaves the field's default in place, and so does a malformed one,
        // which is also reported.
        auto int_attr = [&](const char *a, int32_t &v) {
            if (attrs.count(a) && !to_int(attrs[a], v)) error(std::string(a) + " is an integer");
        };
        auto real_attr = [&](const char *a, double &v) {
            if (attrs.count(a) && !to_double(attrs[a], v)) error(std::string(a) + " is a number");
        };
        if (attrs.count("item")) f.item = attrs["item"];
        switch (type) {
            case UI_FIELD_STRING:
                allowed.insert({"max", "value"});
                int_attr("max", f.max_length);
                if (attrs.count("value")) f.text = attrs["value"], f.has_text = true;
                break;
            case UI_FIELD_LIST:
                allowed.insert({"maxlen", "maxcount"});
                int_attr("maxlen", f.max_entry_length);
                int_attr("maxcount", f.max_entries);
                break;
            case UI_FIELD_INTEGER:
                allowed.insert({"min", "max", "value"});
                if (!attrs.count("min") || !attrs.count("max"))
                    error("integer fields need min and max");
                int_attr("min", f.imin);
                int_attr("max", f.imax);
                // The limits are read first so that the value can be compared with them: min=1
                // max=5 value=7 is reported. The limits themselves are allowed values.
                if (attrs.count("value")) {
                    int32_t v;
                    if (!to_int(attrs["value"], v))
                        error("value is an integer");
                    else if (v < f.imin || v > f.imax)
                        error("value outside min and max");
                    // The value is kept as the text of the source, not as a number, and the writer
                    // stores it as text. An empty ivalue therefore stands for no value.
                    f.ivalue = attrs["value"];
                }
                if (f.imin > f.imax) error("min above max");
                break;
            case UI_FIELD_REAL:
                allowed.insert({"min", "max", "precision", "value"});
                if (!attrs.count("min") || !attrs.count("max") || !attrs.count("precision"))
                    error("real fields need min, max and precision");
                real_attr("min", f.rmin);
                real_attr("max", f.rmax);
                real_attr("precision", f.precision);
                // As for integers, the number is parsed only to check it, and the text is what
                // gets stored. Writing the digits as given avoids any change from a conversion to
                // binary and back.
                if (attrs.count("value")) {
                    double v;
                    if (!to_double(attrs["value"], v))
                        error("value is a number");
                    else if (v < f.rmin || v > f.rmax)
                        error("value outside min and max");
                    f.rvalue = attrs["value"];
                }
                if (f.rmin > f.rmax) error("min above max");
                break;
            case UI_FIELD_SELECT:
                allowed.insert("max");
                int_attr("max", f.select_max);
                break;
            case UI_FIELD_ACTION:
                allowed.insert("action");
                if (attrs.count("action")) f.action = attrs["action"];
                break;
            case UI_FIELD_MENUCALL:
                allowed.insert({"first", "second", "action"});
                if (attrs.count("action")) f.action = attrs["action"];
                if (attrs.count("first")) f.first_text = attrs["first"], f.has_first_text = true;
                if (attrs.count("second"))
                    f.second_text = attrs["second"], f.has_second_text = true;
                break;
            // The remaining types take no attribute other than item. Their options or nested menu
            // come in the lines that follow.
            default: break;
        }
        unknown_attrs(attrs, allowed);
        if (!f.item.empty() && !known_action(f.item))
            error("item function " + f.item + " is in no action table");
        if (!f.action.empty() && !known_action(f.action))
            error("action " + f.action + " is in no action table");
        // Moved, because a Field owns its menu through a unique_ptr and so cannot be copied.
        stack.back()->fields.push_back(std::move(f));
    }

    void message_statement(std::vector<const Token *> &pos,
                           std::map<std::string, std::string> &attrs)
    {
        if (!stack.empty()) return error("messages belong outside the menus");
        unknown_attrs(attrs, {"flags", "args"});
        Message m;
        m.line = line;
        // The code is a bare integer and comes first; the quoted texts after it are the first
        // lines of the message, and "line" statements add more.
        if (pos.empty() || pos[0]->quoted || !to_int(pos[0]->text, m.code))
            return error("message takes a code first");
        if (!attrs.count("flags"))
            error("message needs flags=");
        else if (!flag_bits(attrs["flags"], m.flags))
            error("unknown flag in '" + attrs["flags"] + "'");
        if (!attrs.count("args")) {
            error("message needs args= (- for none)");
        } else {
            // args=d,s becomes the string "ds", the same form that conversions produces, so parse
            // can compare the two directly. "-" leaves it empty, and "names" marks a list that is
            // exempt from that comparison.
            std::string a = attrs["args"];
            if (a == "names") {
                m.names = true;
            } else if (a != "-") {
                std::stringstream in(a);
                std::string k;
                while (std::getline(in, k, ','))
                    if (k == "d" || k == "g" || k == "s")
                        m.args += k;
                    else
                        error("argument kind '" + k + "' is not d, g or s");
            }
        }
        for (size_t i = 1; i < pos.size(); ++i) {
            if (!pos[i]->quoted) error("message lines are quoted texts");
            m.lines.push_back(pos[i]->text);
        }
        out.messages.push_back(std::move(m));
        // Has to point at the element in the vector, not at the local m, which has been moved from
        // and ends with this call.
        message = &out.messages.back();
    }
};

// Holds the checks that need the lines after a field, such as its options or its menu, so parse
// runs it once the whole text has been read. It goes down into nested menus, setting p.line to
// each field's own line so that errors point there.
void check_menu(const Menu &m, Parser &p)
{
    for (const Field &f : m.fields) {
        p.line = f.line;
        if ((f.type == UI_FIELD_SUBMENU || f.type == UI_FIELD_MENUCALL) && !f.menu)
            p.error("field " + f.label + " needs its menu");
        if (f.type == UI_FIELD_CHOOSE && f.options.empty())
            p.error("choose field " + f.keyword + " needs options");
        if (f.type == UI_FIELD_SELECT && f.select_max < 0)
            p.error("select max is 0 (no limit) or more");
        if (f.type == UI_FIELD_SELECT && f.select_max > 0) {
            int chosen = 0;
            // Each entry is 0 or 1, so the sum is the number of chosen options. With max=2 and
            // three option* lines the sum is 3 and an error is reported; max=0 skips the test.
            for (int c : f.chosen) chosen += c;
            if (chosen > f.select_max) p.error("more options chosen than max allows");
        }
        if (f.menu) check_menu(*f.menu, p);
    }
}

} // namespace

// Splits the names at '|' and combines their bits. "0" stands for no flags. bits is cleared first
// and filled on the way, so after a false return it can hold the flags found before the unknown
// name.
bool flag_bits(const std::string &names, int32_t &bits)
{
    bits = 0;
    if (names == "0") return true;
    std::stringstream in(names);
    std::string n;
    while (std::getline(in, n, '|')) {
        bool found = false;
        for (const Flag &f : flags)
            if (n == f.name) bits |= f.bit, found = true;
        if (!found) return false;
    }
    return true;
}

int field_type(const std::string &word)
{
    // Starts at 1 to pass over the empty word at index 0. The index in type_words is the field
    // type itself, so the order of that table has to follow the UI_FIELD_ values.
    for (int i = UI_FIELD_STRING; i <= UI_FIELD_MENUCALL; ++i)
        if (word == type_words[i]) return i;
    return 0;
}

const char *field_type_word(int type)
{
    return (type >= UI_FIELD_STRING && type <= UI_FIELD_MENUCALL) ? type_words[type] : "?";
}

// Walks the format the way printf reads it: flags, width, precision, then the conversion letter.
// Each value that printf would take adds one kind, in the order it is taken.
bool conversions(const std::string &format, std::string &kinds)
{
    kinds.clear();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i >= format.size()) return false;
        // "%%" prints a percent sign and takes no value, so it adds no kind.
        if (format[i] == '%') continue;
        while (i < format.size() && strchr("-+ #0", format[i])) ++i; // flags
        // A '*' takes its width from an int passed before the value itself, so "%*d" gives "dd"
        // and "%-5.*f" gives "dg".
        if (i < format.size() && format[i] == '*') kinds += 'd', ++i;
        while (i < format.size() && isdigit((unsigned char)format[i])) ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            if (i < format.size() && format[i] == '*') kinds += 'd', ++i;
            while (i < format.size() && isdigit((unsigned char)format[i])) ++i;
        }
        if (i >= format.size()) return false;
        char c = format[i];
        if (strchr("hlLqjzt", c)) {
            // The inner loop stops on the conversion letter and the step of the outer loop then
            // passes it, so "%ld" gives a single '?'. Since args can hold only d, g and s, a '?'
            // makes the comparison in parse fail.
            kinds += '?'; // length modifiers do not match the int, double and text values passed
            while (i < format.size() && strchr("hlLqjzt", format[i])) ++i;
            continue;
        }
        if (strchr("diouxXc", c))
            kinds += 'd';
        else if (strchr("fFeEgGaA", c))
            kinds += 'g';
        else if (c == 's')
            kinds += 's';
        else if (c == 'p' || c == 'n')
            kinds += '?';
        else
            return false;
    }
    return true;
}

// Puts a line end between lines but none after the last: "a" and "b" give "a\nb". parse checks
// this joined form, so the kinds are counted in order across the lines of the message.
std::string joined(const Message &m)
{
    std::string s;
    for (size_t i = 0; i < m.lines.size(); ++i) {
        if (i) s += '\n';
        s += m.lines[i];
    }
    return s;
}

// Adds a field before the fields of its own menu. The pointers refer into the tree, so they hold
// only while the tree is alive and no field is added to it.
void walk(const Menu &menu, std::vector<const Field *> &out)
{
    for (const Field &f : menu.fields) {
        out.push_back(&f);
        if (f.menu) walk(*f.menu, out);
    }
}

// Works in two passes: the first reads line by line and builds out, the second checks what can be
// judged only on the whole. Results are added to out, so it has to start empty; a main menu
// already in it would make the first menu of the text an error.
bool parse(const std::string &text, const std::string &name, Source &out,
           std::vector<std::string> &errors)
{
    // errors may already hold entries from the caller, so success is judged by whether the list
    // has grown, not by whether it is empty.
    size_t before = errors.size();
    Parser p(name, errors, out);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++p.line;
        std::vector<Token> tokens;
        std::string why;
        if (!tokenize(line, tokens, why)) {
            // Only the malformed line is skipped. Reading goes on so that one run can report
            // errors from later lines as well.
            p.error(why);
            continue;
        }
        if (tokens.empty()) continue;
        p.statement(tokens);
    }
    if (!p.stack.empty()) {
        // Reports the line on which the innermost unclosed menu began, which is more useful than
        // the last line of the source.
        p.line = p.stack.back()->line;
        p.error("menu without end");
    }
    if (!out.main)
        p.error("no main menu");
    else
        check_menu(*out.main, p);
    std::set<int32_t> codes;
    for (const Message &m : out.messages) {
        p.line = m.line;
        // insert reports false in second if the code is already in the set, so the error appears
        // at the later of the two messages.
        if (!codes.insert(m.code).second)
            p.error("message " + std::to_string(m.code) + " given twice");
        // A name list is not a format, so a percent sign in it has no meaning and no arguments are
        // compared.
        if (m.names) continue;
        std::string kinds;
        if (!conversions(joined(m), kinds))
            p.error("message " + std::to_string(m.code) + ": malformed conversion");
        else if (kinds != m.args)
            p.error("message " + std::to_string(m.code) + ": text converts '" + kinds +
                    "' but args are '" + m.args + "'");
    }
    // A set, because only membership matters here; the same keyword on several fields is not
    // reported.
    std::set<std::string> keywords;
    if (out.main) {
        std::vector<const Field *> all;
        walk(*out.main, all);
        for (const Field *f : all)
            if (!f->keyword.empty()) keywords.insert(f->keyword);
    }
    for (const Absent &a : out.absent)
        if (keywords.count(a.keyword))
            errors.push_back(name + ": " + a.keyword + " is both a field and absent");
    return errors.size() == before;
}

bool parse_file(const std::string &path, Source &out, std::vector<std::string> &errors)
{
    // Binary mode hands the bytes over unchanged; tokenize deals with the carriage returns.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back(path + ": cannot be opened");
        return false;
    }
    std::stringstream s;
    s << in.rdbuf();
    return parse(s.str(), path, out, errors);
}

namespace {

// Appends the compiled form to bytes. Nothing is aligned or padded, and the file holds no offsets,
// so a reader has to take the values in exactly the order written here. A change in the order or
// width of a value therefore needs the same change in the reader.
struct Writer {
    std::vector<unsigned char> bytes;
    // Writes the low byte first by shifting, so the file does not depend on the byte order of the
    // machine: 258 becomes 02 01 00 00.
    void i32(int32_t v)
    {
        uint32_t u;
        memcpy(&u, &v, 4);
        for (int k = 0; k < 4; ++k) bytes.push_back((unsigned char)(u >> (8 * k)));
    }
    // The bits of the double are copied into an integer and written low byte first, as in i32. 1.0
    // becomes six zero bytes followed by F0 3F.
    void f64(double d)
    {
        uint64_t u;
        memcpy(&u, &d, 8);
        for (int k = 0; k < 8; ++k) bytes.push_back((unsigned char)(u >> (8 * k)));
    }
    // A present text: its size counts the terminating NUL.
    void str(const std::string &s)
    {
        // "ab" is written as the size 3, the two letters and a NUL. A present but empty text has
        // size 1, which keeps it apart from an absent one with size 0.
        i32((int32_t)s.size() + 1);
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    void absent() { i32(0); }
    // For texts where empty means not given. Texts that may be given as empty, such as a title,
    // have a has_ flag instead and are written through str.
    void opt(const std::string &s) { s.empty() ? absent() : str(s); }
    // A count followed by the texts. An empty entry is still written as a present text of size 1.
    void list(const std::vector<std::string> &l)
    {
        i32((int32_t)l.size());
        for (const std::string &s : l) str(s);
    }
    void menu(const Menu &m)
    {
        // The number of fields comes at the start, ahead of the title and help, while the fields
        // themselves come last. Nested menus use the same layout through field.
        i32((int32_t)m.fields.size());
        i32(m.terminal);
        m.has_title ? str(m.title) : absent();
        m.has_subtitle ? str(m.subtitle) : absent();
        list(m.help);
        for (const Field &f : m.fields) field(f);
    }
    // Writes a part common to all types, then a part that depends on the type. It relies on the
    // checks made by parse, so it should be given only a source that parse accepted.
    void field(const Field &f)
    {
        i32(f.type);
        f.label.empty() ? absent() : str(f.label);
        list(f.help);
        opt(f.keyword);
        opt(f.item);
        switch (f.type) {
            case UI_FIELD_STRING:
                i32(f.max_length);
                f.has_text ? str(f.text) : absent();
                break;
            case UI_FIELD_LIST:
                i32(f.max_entry_length);
                i32(f.max_entries);
                break;
            case UI_FIELD_INTEGER:
                i32(f.imin);
                i32(f.imax);
                opt(f.ivalue);
                break;
            case UI_FIELD_REAL:
                f64(f.rmin);
                f64(f.rmax);
                f64(f.precision);
                opt(f.rvalue);
                break;
            case UI_FIELD_CHOOSE: list(f.options); break;
            case UI_FIELD_SELECT:
                i32(f.select_max);
                i32((int32_t)f.options.size());
                // Each option is written as its chosen mark followed by its text, unlike a choose
                // field, which stores a plain list without marks.
                for (size_t k = 0; k < f.options.size(); ++k) {
                    i32(f.chosen[k]);
                    str(f.options[k]);
                }
                break;
            // The menu is written in place, inside its field, which makes the file nest like the
            // source. check_menu has made sure that the pointer is set.
            case UI_FIELD_SUBMENU: menu(*f.menu); break;
            case UI_FIELD_ACTION: opt(f.action); break;
            case UI_FIELD_MENUCALL:
                menu(*f.menu);
                f.has_first_text ? str(f.first_text) : absent();
                f.has_second_text ? str(f.second_text) : absent();
                opt(f.action);
                list(f.first_list);
                list(f.second_list);
                break;
            default: break;
        }
    }
};

} // namespace

// Writes tagged sections: 0 before the menu tree, 1 before the message table, and -1 as the end
// mark. The args, the name-list mark, the absent entries and the source lines serve only the
// checks and are not written.
std::vector<unsigned char> compile(const Source &source)
{
    Writer w;
    if (source.main) {
        w.i32(0);
        w.menu(*source.main);
    }
    w.i32(1);
    w.i32((int32_t)source.messages.size());
    for (const Message &m : source.messages) {
        w.i32(m.code);
        w.i32(m.flags);
        w.i32((int32_t)m.lines.size());
        // An empty message line is stored as absent with size 0, unlike an empty entry in a list,
        // which has size 1. It still counts in the number of lines written before.
        for (const std::string &l : m.lines) l.empty() ? w.absent() : w.str(l);
    }
    w.i32(-1);
    return w.bytes;
}

} // namespace menuc
