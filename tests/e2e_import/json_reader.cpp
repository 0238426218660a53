/*
 * Recursive descent over one string: parse starts a Reader, value picks a branch from the first
 * character, and objects and arrays call value again for what they hold. The position moves
 * forward through the methods, each leaving it just past what it took. Failures travel back as
 * false, with the first message kept in the reader until parse hands it out. Lookups on the
 * finished tree answer a missing name or index with one shared null value, so they can be chained
 * without checks.
 */
#include "json_reader.h"

#include <stdlib.h>

namespace jsonr {

namespace {

const Value kNull;

struct Reader {
    const std::string &s;
    size_t at = 0;
    std::string error;

    void space()
    {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\t' || s[at] == '\r'))
            ++at;
    }
    // Keeps only the first message, and returns false so that callers can write return fail(...).
    // The position in the message is where reading stood at the call, which after an escape has
    // been entered is past the backslash.
    bool fail(const std::string &what)
    {
        if (error.empty()) error = what + " at " + std::to_string(at);
        return false;
    }
    bool literal(const char *word)
    {
        size_t n = std::char_traits<char>::length(word);
        if (s.compare(at, n, word) != 0) return fail(std::string("expected ") + word);
        at += n;
        return true;
    }
    // Appends to *out and does not clear it, so the caller passes an empty string. Bytes other
    // than a backslash or the closing quote are copied as they are, which lets UTF-8 text through
    // unchanged.
    bool string(std::string *out)
    {
        if (at >= s.size() || s[at] != '"') return fail("expected a string");
        ++at;
        while (at < s.size() && s[at] != '"') {
            char c = s[at++];
            if (c != '\\') {
                *out += c;
                continue;
            }
            if (at >= s.size()) return fail("unfinished escape");
            char e = s[at++];
            switch (e) {
                case 'n': *out += '\n'; break;
                case 't': *out += '\t'; break;
                case 'r': *out += '\r'; break;
                case 'b': *out += '\b'; break;
                case 'f': *out += '\f'; break;
                case 'u': {
                    if (at + 4 > s.size()) return fail("short \\u escape");
                    long code = strtol(s.substr(at, 4).c_str(), nullptr, 16);
                    at += 4;
                    if (code < 0x80) {
                        *out += (char)code;
                    } else if (code < 0x800) {
                        *out += (char)(0xC0 | (code >> 6));
                        *out += (char)(0x80 | (code & 0x3F));
                    } else {
                        *out += (char)(0xE0 | (code >> 12));
                        *out += (char)(0x80 | ((code >> 6) & 0x3F));
                        *out += (char)(0x80 | (code & 0x3F));
                    }
                    break;
                }
                // Quote, backslash and slash stand for themselves, so they need no case of their
                // own.
                default: *out += e;
            }
        }
        if (at >= s.size()) return fail("unfinished string");
        ++at;
        return true;
    }
    bool value(Value *v)
    {
        space();
        if (at >= s.size()) return fail("expected a value");
        char c = s[at];
        if (c == '{') {
            v->kind = Value::OBJECT;
            ++at;
            space();
            // The empty object is settled before the loop, because each round of the loop demands
            // a name. That is also why a comma right before the closing brace fails.
            if (at < s.size() && s[at] == '}') return ++at, true;
            for (;;) {
                space();
                std::string name;
                if (!string(&name)) return false;
                space();
                if (at >= s.size() || s[at] != ':') return fail("expected ':'");
                ++at;
                if (!value(&v->fields[name])) return false;
                space();
                if (at < s.size() && s[at] == ',') {
                    ++at;
                    continue;
                }
                if (at < s.size() && s[at] == '}') return ++at, true;
                return fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v->kind = Value::ARRAY;
            ++at;
            space();
            if (at < s.size() && s[at] == ']') return ++at, true;
            for (;;) {
                v->items.emplace_back();
                // The pointer into the vector stays good here, since nothing is added to this
                // array until the nested call is done.
                if (!value(&v->items.back())) return false;
                space();
                if (at < s.size() && s[at] == ',') {
                    ++at;
                    continue;
                }
                if (at < s.size() && s[at] == ']') return ++at, true;
                return fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v->kind = Value::STRING;
            return string(&v->text);
        }
        if (c == 't') return v->kind = Value::BOOL, v->boolean = true, literal("true");
        if (c == 'f') return v->kind = Value::BOOL, literal("false");
        if (c == 'n') return literal("null");
        // strtod finds the end of the number by itself; an end equal to the start means that
        // nothing was read.
        const char *begin = s.c_str() + at;
        char *end = nullptr;
        v->number = strtod(begin, &end);
        if (end == begin) return fail("unexpected character");
        v->kind = Value::NUMBER;
        at += (size_t)(end - begin);
        return true;
    }
};

} // namespace

const Value &Value::operator[](const std::string &name) const
{
    auto it = fields.find(name);
    return it == fields.end() ? kNull : it->second;
}

const Value &Value::operator[](size_t index) const
{
    return index < items.size() ? items[index] : kNull;
}

bool parse(const std::string &text, Value *out, std::string *error)
{
    Reader r{text, 0, std::string()};
    *out = Value();
    bool ok = r.value(out);
    if (ok) {
        r.space();
        // Text such as "1 2" reads as the value 1, then stops at position 2 of 3 and fails here.
        if (r.at != text.size()) ok = r.fail("text after the value");
    }
    if (!ok && error) *error = r.error;
    return ok;
}

} // namespace jsonr
