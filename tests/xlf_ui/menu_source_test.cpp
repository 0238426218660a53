// The translator's menu source against the system's code: every message code the code sends and
// every keyword it reads must be in the menu source, with the kind of field its getter reads, and
// the printf conversions of each message must match the values its senders pass. The sources are
// scanned as they stand, so the check grows with the code. Also: the compiler's own checks.
#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "ui_support.h"

using namespace uitest;

namespace {

// Sources are read as plain text, not compiled: comments are blanked, calls of known routine names
// are picked out with regular expressions, and their argument expressions are compared with the
// parsed menu. Text flows from list_sources through without_comments into a map of path to text,
// which find_calls turns into Call records for check_sends and check_keywords. Those two return
// their findings as text, so an empty string means no problem, and they take the texts as a
// parameter so that tests can feed them small handmade sources. The parsed menu and the scanned
// repository are function-local statics, built on first use and shared by the tests. What the scan
// cannot decide, such as a computed message code, is passed over without a report.
const std::string source_dir = ZQ_SOURCE_DIR;

// One call found in a source text. The arguments are trimmed source expressions, not values, and
// the line counts from 1.
struct Call {
    std::string file;
    int line;
    std::string name;
    std::vector<std::string> args;
};

// Appends to out, so the recursion can share one list. A directory that cannot be opened adds
// nothing and raises no error, which is why the repository tests also demand a count above zero.
void list_sources(const std::string &dir, std::vector<std::string> &out)
{
    DIR *d = opendir(dir.c_str());
    if (!d) return;
    while (dirent *e = readdir(d)) {
        std::string n = e->d_name;
        // Without this the recursion would enter the same directory again and climb into its
        // parent.
        if (n == "." || n == "..") continue;
        std::string path = dir + "/" + n;
        struct stat st;
        // An entry that cannot be examined, such as a dangling link, is left out.
        if (stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            list_sources(path, out);
        } else {
            // The last dot decides, so "a.b.cpp" counts as ".cpp"; a name without a dot gets an
            // empty extension and is not listed.
            size_t dot = n.rfind('.');
            std::string ext = dot == std::string::npos ? "" : n.substr(dot);
            if (ext == ".cpp" || ext == ".c" || ext == ".h" || ext == ".hpp" || ext == ".cc")
                out.push_back(path);
        }
    }
    closedir(d);
}

// The text with comments blanked out (line ends kept, so line numbers stay).
std::string without_comments(const std::string &s)
{
    // The result keeps the length of the input because characters are only overwritten, so offsets
    // as well as line numbers agree with the original.
    std::string out = s;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"' || s[i] == '\'') {
            char q = s[i];
            for (++i; i < s.size() && s[i] != q; ++i)
                if (s[i] == '\\') ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') out[i++] = ' ';
        } else if (s.compare(i, 2, "/*") == 0) {
            size_t end = s.find("*/", i + 2);
            end = end == std::string::npos ? s.size() : end + 2;
            for (; i < end; ++i)
                if (out[i] != '\n') out[i] = ' ';
            // i now stands just past the comment and the outer loop adds one more. Without this
            // step back the next character would be missed, and if it were a quote the literal's
            // contents would be read as code.
            --i;
        }
    }
    return out;
}

// The top-level arguments of the call whose '(' is at open; false when unbalanced.
bool call_args(const std::string &s, size_t open, std::vector<std::string> &args)
{
    // One depth serves all three bracket kinds. Commas split at depth 1 alone, so "(a, g(b, c),
    // d)" gives "a", " g(b, c)" and " d".
    int depth = 0;
    std::string cur;
    for (size_t i = open; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"' || c == '\'') {
            size_t j = i + 1;
            for (; j < s.size() && s[j] != c; ++j)
                if (s[j] == '\\') ++j;
            // A literal is copied in one piece, quotes included, so commas and brackets inside it
            // neither split arguments nor change the depth.
            cur += s.substr(i, j - i + 1);
            i = j;
            continue;
        }
        if (c == '(' || c == '[' || c == '{') {
            // The outermost bracket is counted but not copied; nested ones stay part of the
            // argument text.
            if (depth++ > 0) cur += c;
            continue;
        }
        if (c == ')' || c == ']' || c == '}') {
            if (--depth == 0) {
                // The last argument has no comma after it and is added here. An empty pair of
                // brackets therefore yields one empty argument, not an empty list.
                args.push_back(cur);
                return true;
            }
            cur += c;
            continue;
        }
        if (c == ',' && depth == 1) {
            args.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    return false;
}

std::string trim(const std::string &s)
{
    // Text of nothing but blanks has no first non-blank character, and the result is then empty.
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The calls of the named routines in one source text (comments already removed).
void calls_in(const std::string &file, const std::string &text,
              const std::vector<std::string> &names, std::vector<Call> &calls)
{
    for (const std::string &name : names) {
        size_t at = 0;
        while ((at = text.find(name, at)) != std::string::npos) {
            size_t start = at;
            // Moving on before the tests below lets each continue resume the search after this
            // occurrence instead of finding it again.
            at += name.size();
            // An identifier character on either side means the match is part of a longer name, as
            // "ui4070" would be in "my_ui4070" or "ui40701".
            if (start > 0 && (isalnum((unsigned char)text[start - 1]) || text[start - 1] == '_'))
                continue;
            if (at < text.size() && (isalnum((unsigned char)text[at]) || text[at] == '_')) continue;
            size_t open = at;
            while (open < text.size() && (text[open] == ' ' || text[open] == '\t')) ++open;
            // A name with no bracket after it, such as a function used as a value, is not a call.
            // Only spaces and tabs may stand between; a line break there ends the match.
            if (open >= text.size() || text[open] != '(') continue;
            Call c;
            c.file = file;
            // Line ends before the name are counted, which gives the true line because the comment
            // removal kept them.
            c.line = 1 + (int)std::count(text.begin(), text.begin() + (long)start, '\n');
            c.name = name;
            if (!call_args(text, open, c.args)) continue;
            for (auto &a : c.args) a = trim(a);
            // A declaration or definition names types, not values.
            if (!c.args.empty() &&
                std::regex_search(c.args[0], std::regex("^(const\\s+)?(int|char|void|double)\\b")))
                continue;
            calls.push_back(c);
        }
    }
}

// The system's sources as they stand: file name (from the repository top) -> text without comments.
const std::map<std::string, std::string> &repository_sources()
{
    // Filled on the first call and reused, since reading and stripping the tree is the costly
    // part. The map sorts by path, so reports come in a stable order whatever order the
    // directories are read in.
    static std::map<std::string, std::string> texts;
    if (texts.empty()) {
        std::vector<std::string> files;
        // Only src is scanned, so the deliberately wrong calls in the test texts below are not
        // taken for the system's own.
        list_sources(source_dir + "/src", files);
        for (const std::string &f : files)
            texts[f.substr(source_dir.size() + 1)] = without_comments(read_file(f));
    }
    return texts;
}

std::vector<Call> find_calls(const std::map<std::string, std::string> &texts,
                             const std::vector<std::string> &names)
{
    std::vector<Call> calls;
    for (auto &t : texts) calls_in(t.first, t.second, names, calls);
    return calls;
}

bool is_int_literal(const std::string &a)
{
    // The whole expression must be a literal: "32652", "-0x1F" and "10UL" match, "n+1" does not. A
    // character literal counts too, since it is passed as an int.
    return std::regex_match(a, std::regex("-?(0[xX][0-9a-fA-F]+|[0-9]+)[uUlL]*")) ||
           std::regex_match(a, std::regex("'(\\\\.|[^'])'"));
}

// The kind of value an argument expression passes: 'd', 'g', 's', 'l' (a long: matches nothing
// the messages take) or 0 when the scan cannot tell.
char value_kind(const std::string &expr, const std::string &file_text, size_t before)
{
    // The tests run from certain to uncertain: literals, conditionals, casts, c_str() and finally
    // declared names. before is the offset in file_text up to which declarations are searched.
    std::string a = trim(expr);
    if (a.empty()) return 0;
    if (a[0] == '"') return 's';
    if (is_int_literal(a)) return 'd';
    if (std::regex_match(
            a, std::regex("-?([0-9]+\\.[0-9]*|\\.[0-9]+|[0-9]+)([eE][-+]?[0-9]+)?[fF]?")) &&
        std::regex_search(a, std::regex("[.eE]")))
        return 'g';
    // Conditional: the kind of its last branch.
    {
        // The text is read from its end, so a closing bracket raises the depth and an opening one
        // lowers it. For s ? s : "" the scan jumps over the empty literal, meets the colon at
        // depth 0, and the part after it gives 's'. A "::" is not taken for the colon of a
        // conditional.
        int depth = 0;
        for (size_t i = a.size(); i-- > 0;) {
            char c = a[i];
            if (c == ')' || c == ']') ++depth;
            if (c == '(' || c == '[') --depth;
            if (c == '"') {
                // Stops on the opening quote, so a colon or bracket inside the literal is not
                // seen.
                while (i > 0 && a[--i] != '"') {}
                continue;
            }
            if (c == ':' && depth == 0 && (i == 0 || a[i - 1] != ':') &&
                (i + 1 >= a.size() || a[i + 1] != ':') && a.find('?') != std::string::npos)
                return value_kind(a.substr(i + 1), file_text, before);
        }
    }
    std::smatch m;
    if (std::regex_match(a, m, std::regex("\\(\\s*(const\\s+)?(\\w+)\\s*(\\*?)\\s*\\).*"))) {
        // A leading cast decides the kind whatever follows it: "(int)big" is 'd' even when big is
        // a long. A cast to a type not listed here falls through and ends as unknown.
        std::string t = m[2], star = m[3];
        if (!star.empty() && t == "char") return 's';
        if (star.empty() && (t == "int" || t == "int32_t" || t == "unsigned" || t == "short"))
            return 'd';
        if (star.empty() && (t == "double" || t == "float")) return 'g';
        if (star.empty() && (t == "long" || t == "size_t")) return 'l';
    }
    if (std::regex_search(a, std::regex("\\.c_str\\(\\)$"))) return 's';
    // Member accesses, calls and arithmetic stop here as unknown. What remains is a bare
    // identifier, which can go into the pattern below without escaping.
    if (!std::regex_match(a, std::regex("[A-Za-z_]\\w*"))) return 0;
    // A plain name: its nearest declaration before the call in the same file.
    std::regex decl("\\b(const\\s+)?(unsigned\\s+char|char|int|int32_t|int16_t|uint16_t|uint32_t|"
                    "unsigned|short|"
                    "long|size_t|double|float|bool)\\s*(\\*?)\\s*(const\\s+)?" +
                    a + "\\s*(\\[|=|;|,|\\))");
    // Matches run forward through the text and each overwrites the last, so the one nearest the
    // call wins. Scopes are not followed: a same-named variable of an earlier function is used if
    // nothing nearer declares the name.
    std::string head = file_text.substr(0, before);
    char kind = 0;
    for (std::sregex_iterator it(head.begin(), head.end(), decl), end; it != end; ++it) {
        std::string t = (*it)[2], star = (*it)[3], bracket = (*it)[5];
        // "char name[32]" and "char *s" are strings, while a lone char falls to the last branch as
        // 'd' because it is promoted to int when passed. Pointers to other types stay unknown.
        if (t == "char" && (!star.empty() || bracket == "["))
            kind = 's';
        else if (!star.empty())
            kind = 0;
        else if (t == "double" || t == "float")
            kind = 'g';
        else if (t == "long" || t == "size_t")
            kind = 'l';
        else
            kind = 'd';
    }
    return kind;
}

// The parsed menu with lookup tables built from it. The messages map points into source, so source
// must not change once the tables are filled, and a copy of a Menu would still point into the one
// it was copied from.
struct Menu {
    menuc::Source source;
    // A set, because the same keyword may stand on several fields of different types; a getter
    // must suit all of them.
    std::map<std::string, std::set<int>> field_types; // keyword -> types it has in the tree
    // Keywords the code may read although no field carries them; check_keywords accepts these
    // without a type check.
    std::set<std::string> absent;
    std::map<int, const menuc::Message *> messages;
};

const Menu &translator_menu()
{
    static Menu m;
    static bool done = false;
    if (done) return m;
    // Set before parsing, so a menu that fails to parse is reported once, in whichever test asks
    // first; later tests get what was read.
    done = true;
    std::vector<std::string> errors;
    bool ok = menuc::parse_file(source_dir + "/data/step203zq.menu", m.source, errors);
    std::string all;
    for (auto &e : errors) all += e + "\n";
    // EXPECT is used because the fatal ASSERT form needs a function that returns void.
    EXPECT_TRUE(ok) << all;
    if (m.source.main) {
        std::vector<const menuc::Field *> fields;
        menuc::walk(*m.source.main, fields);
        for (const menuc::Field *f : fields)
            if (!f->keyword.empty()) m.field_types[f->keyword].insert(f->type);
    }
    for (auto &a : m.source.absent) m.absent.insert(a.keyword);
    for (auto &msg : m.source.messages) m.messages[msg.code] = &msg;
    return m;
}

TEST(MenuSource, CompilesAndMatchesTheHomeFile)
{
    const Menu &m = translator_menu();
    // compile is given a menu tree only after this check, which ends the test when parsing
    // produced none.
    ASSERT_NE(nullptr, m.source.main);
    std::vector<unsigned char> bytes = menuc::compile(m.source);
    std::string home = read_file(std::string(ZQ_BINARY_DIR) + "/home/step203zq.bin");
    // The comparison covers all bytes, and std::string holds embedded NULs, so it does not stop at
    // the first one. A menu source changed without rebuilding the home file fails here.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), home)
        << "the home's menu file is out of date";
}

// Problems of the message sends in the texts, one line each; *checked counts the sends checked.
// The message codes the sources name: every enumerator NAME_MSG_WORDS = number.
std::map<std::string, int> message_names(const std::map<std::string, std::string> &texts)
{
    std::map<std::string, int> names;
    // Only enumerators with a written number are found, as in "G_MSG_KNOWN = 32652". One that
    // takes its value from its predecessor is not, and sends using it are skipped as computed
    // codes.
    const std::regex named("\\b([A-Z][A-Z0-9_]*MSG_[A-Z0-9_]+)\\s*=\\s*([0-9]+)");
    for (auto &t : texts)
        for (std::sregex_iterator i(t.second.begin(), t.second.end(), named), end; i != end; ++i)
            names[(*i)[1]] = std::stoi((*i)[2]);
    return names;
}

// Each send is looked up by code, then its number of values is compared, then the kind of each
// value. An unknown code or a wrong count ends the check of that call, since the later steps would
// have nothing to compare.
std::string check_sends(const Menu &m, const std::map<std::string, std::string> &texts,
                        int *checked)
{
    std::string problems;
    const std::map<std::string, int> names = message_names(texts);
    for (const Call &c : find_calls(texts, {"xlfui_processMessage", "ui4070", "ui4090"})) {
        std::string where = c.file + ":" + std::to_string(c.line) + ": ";
        if (c.args.size() < 2) continue;
        int code = 0;
        if (is_int_literal(c.args[0])) {
            // Base 0 lets strtol read hexadecimal codes as well as decimal ones.
            code = (int)strtol(c.args[0].c_str(), nullptr, 0);
        } else if (names.count(trim(c.args[0]))) {
            code = names.at(trim(c.args[0]));
        } else {
            continue; // a computed code cannot be checked here
        }
        auto it = m.messages.find(code);
        if (it == m.messages.end()) {
            problems += where + "message " + std::to_string(code) + " is not in the menu source\n";
            continue;
        }
        const menuc::Message &msg = *it->second;
        if (msg.names) {
            problems += where + "message " + std::to_string(code) +
                        " is a name list, not a message to send\n";
            continue;
        }
        // The first two arguments are the code and a second parameter that is not a printed value,
        // so xlfui_processMessage(32652, 0, n) passes one value, n.
        std::vector<std::string> values(c.args.begin() + 2, c.args.end());
        if (values.size() != msg.args.size()) {
            problems += where + "message " + std::to_string(code) + " takes " +
                        std::to_string(msg.args.size()) + " values, the call passes " +
                        std::to_string(values.size()) + "\n";
            continue;
        }
        const std::string &text = texts.at(c.file);
        size_t before = 0;
        for (int l = 1; l < c.line && before != std::string::npos; ++l)
            before = text.find('\n', before) + 1;
        for (size_t i = 0; i < values.size(); ++i) {
            char k = value_kind(values[i], text, before);
            // Kind 0 means undecided and is let through; 'l' is reported, as no message argument
            // has that kind.
            if (k && k != msg.args[i])
                problems += where + "message " + std::to_string(code) + " value " +
                            std::to_string(i + 1) + " (" + values[i] + ") is '" +
                            std::string(1, k) + "', the text converts '" + msg.args[i] + "'\n";
        }
        // Reached by sends whose code is known and whose value count fits, including those with a
        // value of the wrong kind.
        ++*checked;
    }
    return problems;
}

TEST(MenuSource, SentMessagesExistAndTakeTheValuesPassed)
{
    int checked = 0;
    EXPECT_EQ(check_sends(translator_menu(), repository_sources(), &checked), "");
    // An empty report would also come from a scan that found no files or calls, so at least one
    // checked send is required.
    EXPECT_GT(checked, 0);
}

// Takes the keyword from each getter call and compares the types of the fields that carry it with
// those the getter can read. To cover a new getter, add a row to the table; the names searched for
// are taken from it.
std::string check_keywords(const Menu &m, const std::map<std::string, std::string> &texts,
                           int *checked)
{
    // Getter name -> field types it reads (empty: any).
    const std::map<std::string, std::set<int>> getters = {
        {"xlfui_getStringField_str", {1}},
        {"xlfui_setStringField_str", {1}},
        {"xlfui_getChooseField_str", {5}},
        {"xlfui_getChooseField_num", {5}},
        {"xlfui_isChooseField_str", {5}},
        {"xlfui_setChooseField_num", {5}},
        {"xlfui_getIntegerField_num", {3}},
        {"xlfui_getIntegerField_min", {3}},
        {"xlfui_getIntegerField_max", {3}},
        {"xlfui_setIntegerField_num", {3}},
        {"xlfui_getFloatField_num", {4}},
        {"xlfui_setFloatField_num", {4}},
        {"xlfui_getSelectField_list", {2, 6, 10}},
        {"xlfui_IsMemberSelected", {2, 6, 10}},
        {"call_ui_get_menu_list", {2, 6, 10}},
        {"call_ui_get_menu_string", {1, 5}},
        {"call_ui_get_menu_field_int", {3, 5}},
        {"call_ui_get_menu_field_choose", {5}},
        {"call_ui_get_menu_field_float", {4}},
        {"ui0460", {1, 5}},
        {"ui0450", {2, 6, 10}},
        {"ui0499", {}},
        {"xlfui_findField", {}},
        {"xlfui_setField_text", {}},
        {"im_typed_field", {}},
    };
    std::vector<std::string> names;
    for (auto &g : getters) names.push_back(g.first);
    std::string problems;
    for (const Call &c : find_calls(texts, names)) {
        std::string keyword;
        // The getters take the keyword at different positions, some after a menu pointer, so the
        // first argument that is a string literal is used.
        for (const std::string &a : c.args)
            if (std::regex_match(a, std::regex("\"[^\"]*\""))) {
                keyword = a.substr(1, a.size() - 2);
                break;
            }
        // A keyword held in a variable cannot be known from the text, so the call is passed over
        // and not counted.
        if (keyword.empty()) continue;
        std::string where = c.file + ":" + std::to_string(c.line) + ": ";
        ++*checked;
        if (m.absent.count(keyword)) continue;
        auto it = m.field_types.find(keyword);
        if (it == m.field_types.end()) {
            problems += where + "keyword " + keyword +
                        " is not in the menu source (add it, or list it as absent)\n";
            continue;
        }
        const std::set<int> &wanted = getters.at(c.name);
        if (wanted.empty()) continue;
        // An integer getter on "LOG_FILE", a string field of type 1, is reported because its row
        // holds only 3.
        for (int t : it->second)
            if (!wanted.count(t))
                problems += where + c.name + " reads " + keyword + ", which is a " +
                            menuc::field_type_word(t) + " field\n";
    }
    return problems;
}

TEST(MenuSource, KeywordsReadExistWithTheirKind)
{
    int checked = 0;
    EXPECT_EQ(check_keywords(translator_menu(), repository_sources(), &checked), "");
    // Guards against a scan that matched nothing, as in the test of the sends.
    EXPECT_GT(checked, 0);
}

// The checks catch each kind of fault in a source that has them.
TEST(MenuSource, ChecksFindFaultsInASource)
{
    const std::map<std::string, std::string> texts = {{"f.cpp", without_comments(R"(
void f(int n, double d, const char *s, long big) {
  char name[32];
  xlfui_processMessage(32652, 0, n);
  xlfui_processMessage(4242424, 0);
  xlfui_processMessage(37108, 0, "a", "b");
  xlfui_processMessage(32652, 1, d);
  xlfui_processMessage(32652, 0, big);
  xlfui_processMessage(32652, 0, s);
  xlfui_processMessage(32652, 0, name);
  xlfui_processMessage(32652, 0, s ? s : "");
  xlfui_processMessage(31016, 0, (int)big);
  xlfui_processMessage(104, 0);
  xlfui_getIntegerField_num("LOG_FILE", &n);
  xlfui_getStringField_str("NO_SUCH_KEY", &s);
  xlfui_getStringField_str("LOG_FILE", &s);
  xlfui_getChooseField_str("SOLID_MODE", &s);
}
)")}};
    int checked = 0;
    std::string sends = check_sends(translator_menu(), texts, &checked);
    // These must be reported, among them an int, a double and a long passed to the string of
    // 32652, and the unknown code 4242424. The closing colon keeps a short line number from
    // matching the start of a longer one.
    for (const char *line :
         {"f.cpp:4:", "f.cpp:5:", "f.cpp:6:", "f.cpp:7:", "f.cpp:8:", "f.cpp:13:"})
        EXPECT_NE(std::string::npos, sends.find(line)) << line << "\n" << sends;
    // These must pass: a char pointer, a char array, a conditional ending in a literal, and a long
    // cast to int.
    for (const char *line : {"f.cpp:9:", "f.cpp:10:", "f.cpp:11:", "f.cpp:12:"})
        EXPECT_EQ(std::string::npos, sends.find(line)) << line << "\n" << sends;
    std::string keys = check_keywords(translator_menu(), texts, &checked);
    EXPECT_NE(std::string::npos, keys.find("f.cpp:14:")) << keys;
    EXPECT_NE(std::string::npos, keys.find("f.cpp:15:")) << keys;
    EXPECT_EQ(std::string::npos, keys.find("f.cpp:16:")) << keys;
    EXPECT_EQ(std::string::npos, keys.find("f.cpp:17:")) << keys; // a keyword left out on purpose
}

// A message named by an enumerator is checked as its number is.
TEST(MenuSource, NamedMessageCodesAreChecked)
{
    const std::map<std::string, std::string> texts = {{"g.cpp", without_comments(R"(
enum { G_MSG_KNOWN = 32652, G_MSG_MISSING = 4242425 };
void g(const char *s, double d) {
  xlfui_processMessage(G_MSG_KNOWN, 0, s);
  xlfui_processMessage(G_MSG_KNOWN, 0, d);
  xlfui_processMessage(G_MSG_MISSING, 0);
}
)")}};
    int checked = 0;
    std::string sends = check_sends(translator_menu(), texts, &checked);
    EXPECT_EQ(std::string::npos, sends.find("g.cpp:4:")) << sends;
    EXPECT_NE(std::string::npos, sends.find("g.cpp:5:")) << sends;
    EXPECT_NE(std::string::npos, sends.find("g.cpp:6:")) << sends;
    EXPECT_EQ(checked, 2); // the two calls of a message the menu source holds
}

// Fields the run frame itself depends on, with the option texts compared exactly.
TEST(MenuSource, FieldsTheRunFrameDependsOn)
{
    const Menu &m = translator_menu();
    std::vector<const menuc::Field *> fields;
    menuc::walk(*m.source.main, fields);
    // Returns the options of the first field with the keyword. An unknown keyword gives an empty
    // list, so the comparison fails with a readable difference.
    auto options_of = [&](const std::string &k) {
        for (const menuc::Field *f : fields)
            if (f->keyword == k) return f->options;
        return std::vector<std::string>{};
    };
    std::vector<std::string> severities = {"FATAL",  "SEVERE",   "ERROR",  "WARNING", "INFORMATION",
                                           "STATUS", "SUMMARY",  "PREFIX", "TRACE",   "DEBUG",
                                           "PROMPT", "RESPONSE", "HELP"};
    // The menu actions map chosen indices and the console start maps chosen texts: both agree only
    // with these words in this order.
    EXPECT_EQ(severities, options_of("MSG_MASK"));
    // The first ten words, FATAL to DEBUG; PROMPT, RESPONSE and HELP belong to MSG_MASK alone.
    EXPECT_EQ(std::vector<std::string>(severities.begin(), severities.begin() + 10),
              options_of("DSP_MASK"));
    EXPECT_EQ((std::vector<std::string>{"as Top. Bounded Surfaces", "as Geom. Bounded Surfaces"}),
              options_of("SURF_OUTPUT_TYPE"));
    EXPECT_EQ((std::vector<std::string>{"Solids", "Surfaces", "Wireframe", "Product Data"}),
              options_of("MODULES_MASK"));
    // The messages the run frame sends itself.
    for (int code : {32601, 32602, 32652, 31009, 31011, 37108})
        EXPECT_TRUE(m.messages.count(code)) << code;
}

// The compiler refuses sources whose messages or fields are inconsistent.
TEST(MenuCompiler, RefusesInconsistentSources)
{
    // A valid menu on its own, so in the cases that append a line to it the error can come only
    // from that line.
    const std::string menu = "menu \"m\" \"\" terminal=1\n  string A \"a\"\nend\n";
    // Pairs a faulty source with a piece of the error text it must produce. Matching the text
    // shows that the source was refused for the intended reason and not for some other mistake in
    // it.
    struct Case {
        std::string source;
        const char *error;
    } cases[] = {
        {menu + "message 1 flags=ERROR args=d \"%s\"\n", "text converts 's' but args are 'd'"},
        {menu + "message 1 flags=ERROR args=s,d \"%s\"\n", "text converts 's' but args are 'sd'"},
        {menu + "message 1 flags=ERROR args=d \"%ld\"\n", "text converts '?'"},
        {menu + "message 1 flags=ERROR args=- \"100%\"\n", "malformed conversion"},
        {menu + "message 1 flags=LOUD args=- \"x\"\n", "unknown flag"},
        {menu + "message 1 flags=ERROR args=- \"x\"\nmessage 1 flags=ERROR args=- \"y\"\n",
         "given twice"},
        {"menu \"m\" \"\" terminal=1\n  choose C \"c\"\nend\n", "needs options"},
        {"menu \"m\" \"\" terminal=1\n  integer I \"i\" min=0 max=5 value=9\nend\n",
         "value outside min and max"},
        {"menu \"m\" \"\" terminal=1\n  string A \"a\" item=NO_SUCH\nend\n",
         "is in no action table"},
        {"menu \"m\" \"\" terminal=1\n  submenu - \"s\"\nend\n", "needs its menu"},
        {"menu \"m\" \"\" terminal=3\nend\n", "terminal is 0 or 1"},
        {"menu \"m\" \"\" terminal=1\n", "menu without end"},
        {menu + "absent A \"why\"\n", "both a field and absent"},
        {"menu \"m terminal=1\nend\n", "without closing quote"},
        {"menu \"m\" \"\" terminal=1\n  widget W \"w\"\nend\n", "unknown statement"},
    };
    for (const Case &c : cases) {
        // A fresh Source and error list for each case keep messages of an earlier case from
        // satisfying a later one.
        menuc::Source s;
        std::vector<std::string> errors;
        EXPECT_FALSE(menuc::parse(c.source, "t", s, errors)) << c.source;
        std::string all;
        for (auto &e : errors) all += e + "\n";
        EXPECT_NE(std::string::npos, all.find(c.error)) << c.source << "\n" << all;
    }
    // The counterpart that must be accepted: joined flags, widths and precisions, and "%%", which
    // takes no value, so three arguments match three conversions.
    menuc::Source s;
    std::vector<std::string> errors;
    EXPECT_TRUE(
        menuc::parse(menu + "message 1 flags=ERROR|SCROLL args=d,s,g \"%5d %-10s %.3g 100%%\"\n",
                     "t", s, errors));
}

} // namespace
