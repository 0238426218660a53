// A small reader of JSON texts for the tests: objects, arrays, strings, numbers, true, false and
// null into one value type.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace jsonr {

struct Value {
    enum Kind { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT } kind = NUL;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Value> items;
    std::map<std::string, Value> fields;

    // The field of that name; a null value when there is none.
    const Value &operator[](const std::string &name) const;
    const Value &operator[](size_t index) const;
    size_t size() const { return kind == ARRAY ? items.size() : fields.size(); }
};

// Reads the whole text; false (with *error set) when it is not one JSON value.
bool parse(const std::string &text, Value *out, std::string *error);

} // namespace jsonr
