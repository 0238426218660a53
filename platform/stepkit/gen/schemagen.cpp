// schemagen: reads EXPRESS schemas and writes the schema dictionary of the STEP toolkit layer as
// a C++ source holding the names and one stream of numbers per schema, every reference already
// resolved to an index (loaded by schema.cpp at first use; the layout is described there).
//
//   schemagen OUT.cpp CONFIG_CONTROL_DESIGN.exp AUTOMOTIVE_DESIGN.exp HEADER_SECTION_SCHEMA.exp
//
// Only what a Part 21 reader, writer and a reflective walk need is kept: types (defined,
// enumeration, select, aggregate), entities with their supertypes, explicit attributes in
// declaration order, and inherited attributes redeclared as derived. Rules, functions, WHERE,
// UNIQUE and INVERSE clauses are skipped. The AP203 dictionary is config_control_design plus the
// presentation, layer and validation-property entities that AP203 files bring through the
// extension schemas named in their FILE_SCHEMA, taken with their supertypes and attribute types
// from automotive_design.
#include <cctype>
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../src/text_hash.h"

namespace {

struct Tok {
    std::string s; // lower case for words, raw for strings and symbols
    bool word = false;
    int line = 0;
};

struct TypeDecl {
    std::string name, kind;         // kind: defined, enum, select
    std::string type_text;          // defined: underlying type, as text in the table grammar
    std::vector<std::string> items; // enum items or select members
    std::vector<std::string> refs;  // type names the type text refers to
};

struct Attr {
    std::string name, type_text;
    bool optional = false;
    std::vector<std::string> refs;
};

struct EntityDecl {
    std::string name;
    bool abstract = false;
    std::vector<std::string> supers;
    std::vector<Attr> attrs;
    std::vector<std::pair<std::string, std::string>> derived; // (entity, attribute) redeclared
};

struct Schema {
    std::string name;
    std::map<std::string, TypeDecl> types;
    std::map<std::string, EntityDecl> entities;
    std::vector<std::string> type_order, entity_order;
};

[[noreturn]] void die(const std::string &why, int line)
{
    std::fprintf(stderr, "schemagen: line %d: %s\n", line, why.c_str());
    std::exit(1);
}

std::vector<Tok> tokenize(const std::string &t)
{
    std::vector<Tok> out;
    size_t i = 0, n = t.size();
    int line = 1;
    while (i < n) {
        char c = t[i];
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (std::isspace((unsigned char)c)) {
            ++i;
            continue;
        }
        if (c == '(' && i + 1 < n && t[i + 1] == '*') { // nested block comment
            int depth = 1;
            i += 2;
            while (i < n && depth) {
                if (t[i] == '\n') ++line;
                if (t[i] == '(' && i + 1 < n && t[i + 1] == '*') {
                    ++depth;
                    i += 2;
                    continue;
                }
                if (t[i] == '*' && i + 1 < n && t[i + 1] == ')') {
                    --depth;
                    i += 2;
                    continue;
                }
                ++i;
            }
            continue;
        }
        if (c == '-' && i + 1 < n && t[i + 1] == '-') {
            while (i < n && t[i] != '\n') ++i;
            continue;
        }
        Tok k;
        k.line = line;
        if (std::isalpha((unsigned char)c) || c == '_') {
            size_t j = i;
            while (j < n && (std::isalnum((unsigned char)t[j]) || t[j] == '_')) ++j;
            k.s = t.substr(i, j - i);
            for (auto &ch : k.s) ch = (char)std::tolower((unsigned char)ch);
            k.word = true;
            i = j;
        } else if (std::isdigit((unsigned char)c)) {
            size_t j = i;
            while (j < n && (std::isalnum((unsigned char)t[j]) || t[j] == '.')) ++j;
            k.s = t.substr(i, j - i);
            i = j;
        } else if (c == '\'') {
            size_t j = i + 1;
            while (j < n) {
                if (t[j] == '\'' && j + 1 < n && t[j + 1] == '\'') {
                    j += 2;
                    continue;
                }
                if (t[j] == '\'') break;
                if (t[j] == '\n') ++line;
                ++j;
            }
            k.s = t.substr(i, j + 1 - i);
            i = j + 1;
        } else if (c == ':' && i + 1 < n && t[i + 1] == '=') {
            k.s = ":=";
            i += 2;
        } else {
            k.s = std::string(1, c);
            ++i;
        }
        out.push_back(k);
    }
    return out;
}

class Parser {
public:
    explicit Parser(std::vector<Tok> t) : t_(std::move(t)) {}

    Schema parse()
    {
        Schema s;
        expect("schema");
        s.name = word();
        skip_to(";");
        while (!at_end()) {
            const std::string &k = peek().s;
            if (k == "end_schema") break;
            if (k == "type")
                parse_type(s);
            else if (k == "entity")
                parse_entity(s);
            else if (k == "function" || k == "procedure")
                skip_block();
            else if (k == "rule")
                skip_until("end_rule");
            else if (k == "constant")
                skip_until("end_constant");
            else if (k == "subtype_constraint")
                skip_until("end_subtype_constraint");
            else if (k == "use" || k == "reference")
                skip_to(";");
            else
                die("unexpected '" + k + "'", peek().line);
        }
        return s;
    }

private:
    std::vector<Tok> t_;
    size_t p_ = 0;

    bool at_end() const { return p_ >= t_.size(); }
    const Tok &peek(size_t ahead = 0) const
    {
        static Tok eof;
        return p_ + ahead < t_.size() ? t_[p_ + ahead] : eof;
    }
    const Tok &next()
    {
        if (at_end()) die("unexpected end of schema", t_.empty() ? 0 : t_.back().line);
        return t_[p_++];
    }
    bool accept(const char *s)
    {
        if (!at_end() && peek().s == s) {
            ++p_;
            return true;
        }
        return false;
    }
    void expect(const char *s)
    {
        if (!accept(s))
            die(std::string("expected '") + s + "', got '" + peek().s + "'", peek().line);
    }
    std::string word()
    {
        const Tok &k = next();
        if (!k.word) die("expected a name, got '" + k.s + "'", k.line);
        return k.s;
    }
    void skip_to(const char *s)
    {
        while (!at_end() && next().s != s) {}
    }
    void skip_until(const char *end_word)
    {
        while (!at_end() && next().s != end_word) {}
        accept(";");
    }
    // FUNCTION and PROCEDURE bodies may declare nested functions and procedures.
    void skip_block()
    {
        int depth = 0;
        while (!at_end()) {
            const std::string &k = next().s;
            if (k == "function" || k == "procedure")
                ++depth;
            else if (k == "end_function" || k == "end_procedure") {
                if (--depth == 0) break;
            }
        }
        accept(";");
    }
    // Skips an expression up to the ';' that ends it, outside parentheses and brackets.
    void skip_expression()
    {
        int depth = 0;
        while (!at_end()) {
            const std::string &k = peek().s;
            if (depth == 0 && k == ";") {
                ++p_;
                return;
            }
            if (k == "(" || k == "[") ++depth;
            if (k == ")" || k == "]") --depth;
            ++p_;
        }
    }
    std::string bound()
    {
        std::string b;
        int depth = 0;
        while (!at_end()) {
            const std::string &k = peek().s;
            if (depth == 0 && (k == ":" || k == "]")) break;
            if (k == "(") ++depth;
            if (k == ")") --depth;
            b += k;
            ++p_;
        }
        for (char c : b)
            if (!std::isdigit((unsigned char)c)) return "?";
        return b.empty() ? "?" : b;
    }

    // type text grammar (space separated, prefix form):
    //   integer | real | number | string | boolean | logical | binary | =NAME
    //   list|set|bag|array LO HI FLAGS TYPE      FLAGS is '-' or a mix of u (unique), o (optional)
    std::string type_text(std::vector<std::string> &refs)
    {
        const Tok &k = next();
        const std::string &w = k.s;
        if (w == "list" || w == "set" || w == "bag" || w == "array") {
            std::string lo = "0", hi = "?";
            if (accept("[")) {
                lo = bound();
                expect(":");
                hi = bound();
                expect("]");
            }
            expect("of");
            std::string flags;
            for (;;) {
                if (accept("optional"))
                    flags += 'o';
                else if (accept("unique"))
                    flags += 'u';
                else
                    break;
            }
            if (flags.empty()) flags = "-";
            return w + " " + lo + " " + hi + " " + flags + " " + type_text(refs);
        }
        if (w == "string" || w == "binary" || w == "real") {
            if (accept("(")) {
                skip_to(")");
            }
            accept("fixed");
            return w;
        }
        if (w == "integer" || w == "number" || w == "boolean" || w == "logical") return w;
        if (w == "generic" || w == "generic_entity") return "=generic";
        if (!k.word) die("bad type '" + w + "'", k.line);
        refs.push_back(w);
        return "=" + w;
    }

    void parse_type(Schema &s)
    {
        expect("type");
        TypeDecl d;
        d.name = word();
        expect("=");
        if (accept("extensible")) accept("generic_entity");
        if (accept("enumeration")) {
            d.kind = "enum";
            expect("of");
            expect("(");
            while (!accept(")")) {
                d.items.push_back(word());
                accept(",");
            }
        } else if (accept("select")) {
            d.kind = "select";
            expect("(");
            while (!accept(")")) {
                d.items.push_back(word());
                accept(",");
            }
            d.refs = d.items;
        } else {
            d.kind = "defined";
            d.type_text = type_text(d.refs);
        }
        skip_until("end_type");
        if (!s.types.count(d.name)) s.type_order.push_back(d.name);
        s.types[d.name] = d;
    }

    void parse_entity(Schema &s)
    {
        expect("entity");
        EntityDecl e;
        e.name = word();
        while (!accept(";")) {
            if (accept("abstract")) {
                e.abstract = true;
            } else if (accept("subtype")) {
                expect("of");
                expect("(");
                while (!accept(")")) {
                    e.supers.push_back(word());
                    accept(",");
                }
            } else if (accept("supertype")) {
                if (accept("of")) {
                    expect("(");
                    int depth = 1;
                    while (depth && !at_end()) {
                        const std::string &k = next().s;
                        if (k == "(") ++depth;
                        if (k == ")") --depth;
                    }
                }
            } else {
                die("unexpected '" + peek().s + "' in entity head", peek().line);
            }
        }
        auto section_word = [&](const std::string &k) {
            return k == "derive" || k == "inverse" || k == "unique" || k == "where" ||
                   k == "end_entity";
        };
        // Explicit attributes.
        while (!at_end() && !section_word(peek().s)) {
            std::vector<std::string> names;
            bool redeclared = false;
            do {
                if (accept("self")) {
                    expect("\\");
                    word();
                    expect(".");
                    word();
                    if (accept("renamed")) word();
                    redeclared = true;
                } else {
                    names.push_back(word());
                }
            } while (accept(","));
            expect(":");
            bool opt = accept("optional");
            std::vector<std::string> refs;
            std::string text = type_text(refs);
            expect(";");
            if (redeclared) continue; // a narrowed inherited attribute keeps its inherited slot
            for (auto &n : names) {
                Attr a;
                a.name = n;
                a.type_text = text;
                a.optional = opt;
                a.refs = refs;
                e.attrs.push_back(a);
            }
        }
        if (accept("derive")) {
            while (!at_end() && !section_word(peek().s)) {
                if (accept("self")) {
                    expect("\\");
                    std::string ent = word();
                    expect(".");
                    std::string at = word();
                    e.derived.emplace_back(ent, at);
                }
                skip_expression();
            }
        }
        skip_until("end_entity");
        if (!s.entities.count(e.name)) s.entity_order.push_back(e.name);
        s.entities[e.name] = e;
    }
};

Schema load(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "schemagen: cannot read %s\n", path);
        std::exit(1);
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parser(tokenize(ss.str())).parse();
}

// Entities that AP203 files bring through the colour-and-layer and validation-property
// extension schemas. Their supertypes and attribute types come with them.
const char *const kExtensionRoots[] = {
    // presentation: styles, colours, fonts, markers
    "styled_item",
    "over_riding_styled_item",
    "context_dependent_over_riding_styled_item",
    "presentation_style_assignment",
    "presentation_style_by_context",
    "curve_style",
    "curve_style_font",
    "curve_style_font_pattern",
    "pre_defined_curve_font",
    "draughting_pre_defined_curve_font",
    "externally_defined_curve_font",
    "colour",
    "colour_specification",
    "colour_rgb",
    "pre_defined_colour",
    "draughting_pre_defined_colour",
    "fill_area_style",
    "fill_area_style_colour",
    "surface_style_usage",
    "surface_side_style",
    "surface_style_fill_area",
    "surface_style_boundary",
    "surface_style_control_grid",
    "surface_style_parameter_line",
    "surface_style_segmentation_curve",
    "surface_style_silhouette",
    "surface_style_rendering",
    "surface_style_rendering_with_properties",
    "surface_style_transparent",
    "surface_style_reflectance_ambient",
    "surface_style_reflectance_ambient_diffuse",
    "surface_style_reflectance_ambient_diffuse_specular",
    "point_style",
    "pre_defined_marker",
    "pre_defined_point_marker_symbol",
    "curve_style_rendering",
    "presentation_representation",
    "mechanical_design_geometric_presentation_representation",
    "mechanical_design_geometric_presentation_area",
    "presentation_area",
    "presentation_view",
    "presentation_set",
    "presented_item_representation",
    "applied_presented_item",
    "presentation_size",
    "area_in_set",
    "planar_box",
    "planar_extent",
    // layers and visibility
    "presentation_layer_assignment",
    "presentation_layer_usage",
    "invisibility",
    "context_dependent_invisibility",
    // validation properties
    "measure_representation_item",
    "derived_unit",
    "derived_unit_element",
    "name_attribute",
    "descriptive_representation_item",
    "value_representation_item",
    // 2D geometry that files bring beside the 3D forms and that the importer files by name
    "cartesian_transformation_operator_2d",
    "offset_curve_2d",
};

// Select members that the extension schemas add to AP203 selects: the validation properties
// give their area and volume measures derived units.
const char *const kExtensionSelectMembers[][2] = {
    {"unit", "derived_unit"},
};

// Copies entity `name` (with supertypes and attribute types) from `from` into `to` when `to`
// lacks it.
void pull_type(Schema &to, const Schema &from, const std::string &name);
void pull_entity(Schema &to, const Schema &from, const std::string &name)
{
    if (to.entities.count(name)) return;
    auto it = from.entities.find(name);
    if (it == from.entities.end()) return;
    to.entities[name] = it->second;
    to.entity_order.push_back(name);
    for (auto &s : it->second.supers) pull_entity(to, from, s);
    for (auto &a : it->second.attrs)
        for (auto &r : a.refs) pull_type(to, from, r);
}
void pull_type(Schema &to, const Schema &from, const std::string &name)
{
    if (to.types.count(name) || to.entities.count(name)) return;
    auto it = from.types.find(name);
    if (it == from.types.end()) return; // an entity: references to it need no definition
    to.types[name] = it->second;
    to.type_order.push_back(name);
    for (auto &r : it->second.refs) pull_type(to, from, r);
}

void emit(std::string &out, const Schema &s)
{
    out += "schema " + s.name + "\n";
    for (auto &n : s.type_order) {
        const TypeDecl &d = s.types.at(n);
        out += "type " + d.name + " " + d.kind;
        if (d.kind == "defined") out += " " + d.type_text;
        for (auto &i : d.items) out += " " + i;
        out += "\n";
    }
    for (auto &n : s.entity_order) {
        const EntityDecl &e = s.entities.at(n);
        out += "entity " + e.name + (e.abstract ? " 1 " : " 0 ") + std::to_string(e.supers.size());
        for (auto &x : e.supers) out += " " + x;
        out += "\n";
        for (auto &a : e.attrs)
            out += "attr " + a.name + (a.optional ? " 1 " : " 0 ") + a.type_text + "\n";
        for (auto &d : e.derived) out += "derived " + d.first + " " + d.second + "\n";
    }
    out += "end\n";
}

// ---- the compiled form --------------------------------------------------------------------
// The text tables (a line per definition, words separated by spaces) turned into numbers, every
// name an offset into one block of NUL-ended names and every reference an index, as schema.cpp
// reads them.

struct Compiled {
    std::string names;
    std::map<std::string, uint32_t> offsets;
    std::vector<uint32_t> words;
    uint32_t name(const std::string &n)
    {
        auto it = offsets.find(n);
        if (it != offsets.end()) return it->second;
        uint32_t at = static_cast<uint32_t>(names.size());
        names += n;
        names += '\0';
        offsets.emplace(n, at);
        return at;
    }
};

std::vector<std::string> split_words(const std::string &line)
{
    std::vector<std::string> w;
    std::istringstream in(line);
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

bool fail_compile(const std::string &why)
{
    std::fprintf(stderr, "schemagen: %s\n", why.c_str());
    return false;
}

// One schema's lines (between "schema NAME" and "end").
bool compile_schema(const std::string &name, const std::vector<std::vector<std::string>> &lines,
                    Compiled &c)
{
    std::map<std::string, uint32_t> type_index, entity_index, ref_index;
    uint32_t n_types = 0, n_entities = 0;
    for (auto &w : lines) {
        if (w[0] == "type" && !type_index.emplace(w[1], n_types++).second)
            return fail_compile("type " + w[1] + " defined twice in " + name);
        if (w[0] == "entity" && !entity_index.emplace(w[1], n_entities++).second)
            return fail_compile("entity " + w[1] + " defined twice in " + name);
    }
    // Domains: six words each (kind, four values, the element domain).
    std::vector<uint32_t> domains;
    const char *prims[] = {"integer", "real", "number", "string", "boolean", "logical", "binary"};
    std::function<uint32_t(const std::vector<std::string> &, size_t &)> domain =
        [&](const std::vector<std::string> &w, size_t &k) -> uint32_t {
        if (k >= w.size()) throw std::string("a type ends early");
        std::string x = w[k++];
        uint32_t rec[6] = {0, 0, 0, 0, 0, 0};
        if (x[0] == '=') {
            std::string n = x.substr(1);
            auto t = type_index.find(n);
            if (t != type_index.end()) {
                rec[0] = 1;
                rec[1] = t->second;
            } else {
                auto r = ref_index.emplace(n, static_cast<uint32_t>(ref_index.size())).first;
                auto e = entity_index.find(n);
                rec[0] = 2;
                rec[1] = r->second;
                rec[2] = c.name(n);
                rec[3] = e == entity_index.end() ? UINT32_MAX : e->second;
            }
        } else {
            bool prim = false;
            for (uint32_t p = 0; p < 7; ++p)
                if (x == prims[p]) {
                    rec[1] = p;
                    prim = true;
                }
            if (!prim) {
                if (k + 3 > w.size()) throw std::string("an aggregate ends early");
                std::string lo = w[k++], hi = w[k++], fl = w[k++];
                rec[0] = 3;
                rec[1] = x == "list" ? 1 : x == "set" ? 2 : x == "bag" ? 3 : 4; // AggKind
                rec[2] = lo == "?" ? 0 : static_cast<uint32_t>(std::atoi(lo.c_str()));
                rec[3] = hi == "?" ? UINT32_MAX : static_cast<uint32_t>(std::atoi(hi.c_str()));
                rec[4] = (fl.find('u') != std::string::npos ? 1 : 0) |
                         (fl.find('o') != std::string::npos ? 2 : 0);
                rec[5] = domain(w, k);
            }
        }
        domains.insert(domains.end(), rec, rec + 6);
        return static_cast<uint32_t>(domains.size() / 6 - 1);
    };
    std::vector<uint32_t> body;
    // Where the current entity's counts of attributes and of derived attributes stand (the
    // attribute lines of an entity come before its derived lines).
    size_t attr_count = SIZE_MAX, derived_count = SIZE_MAX;
    auto end_entity = [&] {
        if (attr_count != SIZE_MAX && derived_count == SIZE_MAX) body.push_back(0);
        attr_count = derived_count = SIZE_MAX;
    };
    try {
        for (auto &w : lines) {
            if (w[0] == "type") {
                end_entity();
                body.push_back(c.name(w[1]));
                if (w[2] == "enum" || w[2] == "select") {
                    body.push_back(w[2] == "enum" ? 1 : 2);
                    body.push_back(static_cast<uint32_t>(w.size() - 3));
                    for (size_t k = 3; k < w.size(); ++k) body.push_back(c.name(w[k]));
                } else {
                    size_t k = 3;
                    body.push_back(0);
                    body.push_back(domain(w, k));
                }
            } else if (w[0] == "entity") {
                end_entity();
                body.push_back(c.name(w[1]));
                body.push_back(w[2] == "1" ? 1 : 0);
                // Supertypes that the schema does not hold are left out, as the loader would.
                std::vector<uint32_t> supers;
                int n = std::atoi(w[3].c_str());
                for (int k = 0; k < n; ++k) {
                    auto e = entity_index.find(w.at(4 + k));
                    if (e != entity_index.end()) supers.push_back(e->second);
                }
                body.push_back(static_cast<uint32_t>(supers.size()));
                body.insert(body.end(), supers.begin(), supers.end());
                attr_count = body.size();
                body.push_back(0);
            } else if (w[0] == "attr" && attr_count != SIZE_MAX) {
                if (derived_count != SIZE_MAX)
                    throw std::string("an attribute after a derived one");
                size_t k = 3;
                uint32_t nm = c.name(w[1]), opt = w[2] == "1" ? 1 : 0, d = domain(w, k);
                ++body[attr_count];
                body.insert(body.end(), {nm, opt, d});
            } else if (w[0] == "derived" && attr_count != SIZE_MAX) {
                if (derived_count == SIZE_MAX) {
                    derived_count = body.size();
                    body.push_back(0);
                }
                ++body[derived_count];
                body.push_back(c.name(w[1]));
                body.push_back(c.name(w[2]));
            } else {
                throw std::string("a line of no known kind: " + w[0]);
            }
        }
        end_entity();
    } catch (const std::string &why) {
        return fail_compile(why + " in " + name);
    }
    // The block's length first, so that the loader passes over the schemas it does not read.
    c.words.insert(c.words.end(),
                   {static_cast<uint32_t>(6 + domains.size() + body.size()), c.name(name), n_types,
                    n_entities, static_cast<uint32_t>(ref_index.size()),
                    static_cast<uint32_t>(domains.size() / 6)});
    c.words.insert(c.words.end(), domains.begin(), domains.end());
    c.words.insert(c.words.end(), body.begin(), body.end());
    return true;
}

bool compile(const std::string &table, Compiled &c)
{
    std::istringstream in(table);
    std::string name;
    std::vector<std::vector<std::string>> lines;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> w = split_words(line);
        if (w.empty()) continue;
        if (w[0] == "schema") {
            name = w.at(1);
            lines.clear();
        } else if (w[0] == "end") {
            if (!compile_schema(name, lines, c)) return false;
        } else {
            lines.push_back(w);
        }
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: schemagen OUT.cpp CCD.exp AP214.exp HEADER.exp\n");
        return 2;
    }
    Schema ccd = load(argv[2]);
    Schema ap214 = load(argv[3]);
    Schema header = load(argv[4]);
    for (const char *r : kExtensionRoots) pull_entity(ccd, ap214, r);
    for (auto &m : kExtensionSelectMembers) {
        auto it = ccd.types.find(m[0]);
        if (it == ccd.types.end() || it->second.kind != "select") continue;
        std::vector<std::string> &items = it->second.items;
        if (std::find(items.begin(), items.end(), m[1]) == items.end()) items.push_back(m[1]);
    }

    std::string table;
    emit(table, ccd);
    emit(table, ap214);
    emit(table, header);
    Compiled c;
    if (!compile(table, c)) return 1;

    std::string out = "// Generated by schemagen from the EXPRESS schemas; do not edit.\n"
                      "#include <cstddef>\n"
                      "#include <cstdint>\n"
                      "namespace stepkit { namespace detail {\n"
                      "extern const char kSchemaNames[];\n"
                      "extern const std::uint32_t kSchemaNameSlots[];\n"
                      "extern const std::size_t kSchemaNameSlotCount;\n"
                      "extern const std::uint32_t kSchemaWords[];\n"
                      "extern const std::size_t kSchemaWordCount;\n"
                      "const char kSchemaNames[] =\n";
    // The names as separate literals of a few each keep every line short for the compiler; each
    // name ends in a NUL (a three-digit escape, so that a digit after it stays a digit).
    std::string line;
    for (size_t i = 0; i < c.names.size(); ++i) {
        char ch = c.names[i];
        line += ch ? std::string(1, ch) : std::string("\\000");
        if ((!ch && line.size() > 80) || i + 1 == c.names.size()) {
            out += "  \"" + line + "\"\n";
            line.clear();
        }
    }
    // Every name's place in an open-addressed table by text_hash (the offset plus one; zero an
    // empty slot), at most half full.
    size_t slot_count = 16;
    while (slot_count < 2 * c.offsets.size()) slot_count <<= 1;
    std::vector<uint32_t> slots(slot_count, 0);
    for (auto &[n, at] : c.offsets) {
        size_t k = stepkit::text_hash(n.data(), n.size()) & (slot_count - 1);
        while (slots[k]) k = (k + 1) & (slot_count - 1);
        slots[k] = at + 1;
    }
    out += ";\nconst std::uint32_t kSchemaNameSlots[] = {\n";
    for (size_t i = 0; i < slots.size(); ++i) {
        out += (i % 12 == 0 ? "  " : " ") + std::to_string(slots[i]) + ",";
        if (i % 12 == 11 || i + 1 == slots.size()) out += "\n";
    }
    out += "};\nconst std::size_t kSchemaNameSlotCount = " + std::to_string(slot_count) + ";\n";
    out += "const std::uint32_t kSchemaWords[] = {\n";
    for (size_t i = 0; i < c.words.size(); ++i) {
        out += (i % 12 == 0 ? "  " : " ") + std::to_string(c.words[i]) + ",";
        if (i % 12 == 11 || i + 1 == c.words.size()) out += "\n";
    }
    out += "};\nconst std::size_t kSchemaWordCount = " + std::to_string(c.words.size()) + ";\n}}\n";
    std::ofstream o(argv[1], std::ios::binary);
    o << out;
    return o ? 0 : 1;
}
