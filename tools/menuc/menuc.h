// The menu compiler: reads the readable menu source of a translator (menu tree and message
// table) and writes the compiled menu file that the run frame's reader loads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace menuc {

// One field of a menu, as written in the source.
struct Field;

struct Menu {
    std::string title, subtitle;
    bool has_title = false, has_subtitle = false;
    int terminal = 0;
    std::vector<std::string> help;
    std::vector<Field> fields;
    int line = 0;
};

struct Field {
    int type = 0; // 1 string ... 10 menu call
    std::string label;
    std::string keyword; // empty: no keyword
    std::string item;    // item function name, empty: none
    std::vector<std::string> help;
    int line = 0;
    // string
    int max_length = 0;
    std::string text;
    bool has_text = false;
    // list
    int max_entry_length = 0, max_entries = 0;
    // integer
    int32_t imin = 0, imax = 0;
    std::string ivalue;
    // real
    double rmin = 0, rmax = 0, precision = 0;
    std::string rvalue;
    // choose and select
    std::vector<std::string> options;
    std::vector<int> chosen; // select: 1 for a chosen option
    int select_max = 0;
    // action and menu call
    std::string action;
    std::string first_text, second_text;
    bool has_first_text = false, has_second_text = false;
    std::vector<std::string> first_list, second_list;
    // sub-menu and menu call
    std::unique_ptr<Menu> menu;
};

// Kinds of printf values a message takes: 'd' int, 'g' double, 's' text.
struct Message {
    int32_t code = 0;
    int32_t flags = 0;
    bool names = false; // a name list, read by line and never formatted
    std::string args;   // declared kinds, in order
    std::vector<std::string> lines;
    int line = 0;
};

struct Absent {
    std::string keyword, reason;
};

struct Source {
    std::unique_ptr<Menu> main;
    std::vector<Message> messages;
    std::vector<Absent> absent;
};

// Parse the source text; errors are appended as "file:line: text". True when there are none.
bool parse(const std::string &text, const std::string &name, Source &out,
           std::vector<std::string> &errors);
bool parse_file(const std::string &path, Source &out, std::vector<std::string> &errors);

// The printf conversions of a format as value kinds ('d', 'g', 's'; '?' for a conversion that no
// message may use, such as %n, %p or a length modifier). False when the format is malformed.
bool conversions(const std::string &format, std::string &kinds);

// The joined format of a message (lines joined by line ends).
std::string joined(const Message &m);

// The compiled menu file.
std::vector<unsigned char> compile(const Source &source);

// Flag names: "WARNING|INTERACTIVE" -> bits; false on an unknown name.
bool flag_bits(const std::string &names, int32_t &bits);

// Field type by source word ("string", "choose", ...), 0 when unknown; and the reverse.
int field_type(const std::string &word);
const char *field_type_word(int type);

// Every field of a menu tree, depth first in file order.
void walk(const Menu &menu, std::vector<const Field *> &out);

} // namespace menuc
