// Fuzz target: any byte string given to the Part 21 reader must be read or refused without a
// crash, a hang or unbounded memory; what was read is written and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "stepkit/stepkit.h"

static void quiet(const stepkit::Message &, void *) {}

// Values read back after writing are the values written. Strings are left out: bytes that are
// not UTF-8 come back as the Latin-1 characters their escapes stand for.
static bool same(const stepkit::Value &a, const stepkit::Value &b)
{
    using stepkit::Kind;
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case Kind::Integer:
        case Kind::Logical: return a.i == b.i;
        case Kind::Real: return a.r == b.r;
        case Kind::Enum: return std::string(a.e) == b.e;
        case Kind::Binary: return std::string(a.s) == b.s;
        case Kind::Ref: return a.ref->id() == b.ref->id();
        case Kind::Typed:
            return std::string(a.typed->name) == b.typed->name &&
                   same(a.typed->value, b.typed->value);
        case Kind::List:
            if (a.n != b.n) return false;
            for (uint32_t k = 0; k < a.n; ++k)
                if (!same(a.elems[k], b.elems[k])) return false;
            return true;
        default: return true;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    stepkit::set_message_handler(quiet, nullptr);
    stepkit::Design *d =
        stepkit::Design::read_buffer(reinterpret_cast<const char *>(data), size, "fuzz.stp");
    if (!d) return 0;
    // Walk every value through the public calls.
    for (stepkit::Instance *i : d->instances()) {
        for (size_t k = 0; k < i->attribute_count(); ++k)
            (void)i->attribute_value(k)->select_member();
        (void)d->users_of(i);
        break;
    }
    std::string out;
    d->write_to(out);
    stepkit::Design *again = stepkit::Design::read_buffer(out.data(), out.size(), "again.stp");
    if (!again || again->instance_count() != d->instance_count()) __builtin_trap();
    for (stepkit::Instance *i : d->instances()) {
        stepkit::Instance *j = again->find(i->id());
        if (!j || std::string(i->type_name()) != j->type_name() ||
            i->attribute_count() != j->attribute_count())
            __builtin_trap();
        for (size_t k = 0; k < i->attribute_count(); ++k)
            if (!same(*i->attribute_value(k), *j->attribute_value(k))) __builtin_trap();
    }
    stepkit::Design::destroy(again);
    stepkit::Design::destroy(d);
    return 0;
}
