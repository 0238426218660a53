// Shared helpers of the toolkit-layer tests: message capture, reading from text, and an
// attribute-by-attribute comparison of two designs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stepkit/stepkit.h"
#include "zq_test_text.h"

namespace sktest {

// Gives tests a record of the layer's messages, a way to read a design from text, and a comparison
// of two designs. A MessageCapture is made before the call under test; the handler then appends a
// copy of each message, which the test looks up by code. For comparison, same_instances pairs
// instances by id and hands their attribute values to same_value, which recurses into typed values
// and lists and leaves the first difference as text. The message handler is one setting shared by
// the whole layer.
struct Captured {
    int code;
    stepkit::Severity severity;
    uint32_t line, id;
    std::string text;
};

// Collects the layer's messages while alive.
class MessageCapture {
public:
    // Registers its own address, so a capture must not be copied or moved while it is alive.
    MessageCapture() { stepkit::set_message_handler(&MessageCapture::take, this); }
    // Sets no handler instead of restoring an earlier one, so captures must not be nested: the end
    // of an inner one would silence the outer one too.
    ~MessageCapture() { stepkit::set_message_handler(nullptr, nullptr); }
    std::vector<Captured> all;
    bool has(int code) const
    {
        for (auto &m : all)
            if (m.code == code) return true;
        return false;
    }
    const Captured *first(int code) const
    {
        // Searches in order of arrival. The pointer leads into the vector, so it is good only
        // until another message is added.
        for (auto &m : all)
            if (m.code == code) return &m;
        return nullptr;
    }
    size_t count(int code) const
    {
        size_t n = 0;
        for (auto &m : all) n += m.code == code;
        return n;
    }

private:
    // Static because the handler is a plain function pointer; the object comes back through the
    // second argument.
    static void take(const stepkit::Message &m, void *self)
    {
        // The text is copied into a string, so it can be read after the handler has returned.
        static_cast<MessageCapture *>(self)->all.push_back(
            {m.code, m.severity, m.line, m.id, m.text});
    }
};

using zqtest::p21;

// The caller owns the design and has to destroy it. A refused text gives null, so callers check
// before use.
inline stepkit::Design *read_text(const std::string &text, stepkit::ReadReport *rep = nullptr)
{
    return stepkit::Design::read_buffer(text.data(), text.size(), "test.stp", rep);
}

// Compares two values; references by id. Gives a description of the first difference.
inline bool same_value(const stepkit::Value &a, const stepkit::Value &b, std::string &why)
{
    using stepkit::Kind;
    // Has to come first, since the kind decides which member is read below. An Integer 3 and a
    // Real 3.0 therefore differ.
    if (a.kind != b.kind) {
        why = "kind " + std::to_string((int)a.kind) + " vs " + std::to_string((int)b.kind);
        return false;
    }
    switch (a.kind) {
        case Kind::Integer:
        case Kind::Logical:
            if (a.i != b.i) {
                why = "integer";
                return false;
            }
            return true;
        case Kind::Real:
            // Compares without a tolerance, so a real must survive writing and reading exactly.
            // Zero and minus zero count as equal here.
            if (a.r != b.r) {
                why = "real " + std::to_string(a.r) + " vs " + std::to_string(b.r);
                return false;
            }
            return true;
        case Kind::String:
        case Kind::Binary:
            // The string on the left makes this a comparison of text; two plain pointers would
            // compare addresses.
            if (std::string(a.s) != b.s) {
                why = std::string("text '") + a.s + "' vs '" + b.s + "'";
                return false;
            }
            return true;
        case Kind::Enum:
            if (std::string(a.e) != b.e) {
                why = "enum";
                return false;
            }
            return true;
        case Kind::Ref:
            // The two instances belong to different designs, so their addresses differ even when
            // the reference is right.
            if (a.ref->id() != b.ref->id()) {
                why = "reference";
                return false;
            }
            return true;
        case Kind::Typed:
            if (std::string(a.typed->name) != b.typed->name) {
                why = "typed name";
                return false;
            }
            return same_value(a.typed->value, b.typed->value, why);
        case Kind::List:
            // Equal sizes are needed before the loop, which uses the count of a to index b.
            if (a.n != b.n) {
                why = "list size";
                return false;
            }
            for (uint32_t k = 0; k < a.n; ++k)
                if (!same_value(a.elems[k], b.elems[k], why)) return false;
            return true;
        // For the remaining kinds, such as Derived, an equal kind is enough.
        default: return true;
    }
}

// Every instance of `a` has an instance of the same id in `b` with the same type and values,
// and the counts agree.
inline ::testing::AssertionResult same_instances(stepkit::Design *a, stepkit::Design *b)
{
    // With equal counts, finding each id of a in b also rules out extra instances in b.
    if (a->instance_count() != b->instance_count())
        return ::testing::AssertionFailure()
               << "instance counts " << a->instance_count() << " vs " << b->instance_count();
    for (stepkit::Instance *x : a->instances()) {
        stepkit::Instance *y = b->find(x->id());
        if (!y) return ::testing::AssertionFailure() << "#" << x->id() << " missing";
        if (std::string(x->type_name()) != y->type_name())
            return ::testing::AssertionFailure()
                   << "#" << x->id() << " type " << x->type_name() << " vs " << y->type_name();
        // Checked before the loop, which uses one index for both instances.
        if (x->attribute_count() != y->attribute_count())
            return ::testing::AssertionFailure() << "#" << x->id() << " attribute count";
        for (size_t k = 0; k < x->attribute_count(); ++k) {
            std::string why;
            if (!same_value(*x->attribute_value(k), *y->attribute_value(k), why))
                return ::testing::AssertionFailure()
                       << "#" << x->id() << " attribute " << x->attribute_info(k).def->name << ": "
                       << why;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace sktest
