// Part 21 writer: header (FILE_SCHEMA from the writer hook when one is installed), then every
// instance in id order, one per line; complex instances in the external mapping with their
// partial entities in the byte order of their upper-case names. Reals are written in shortest
// round-trip form. Files are written to a temporary name in the target directory and renamed
// into place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>

#include "internal.h"

namespace stepkit {
namespace {

// Output buffer: flushed to a file descriptor, or kept whole in a string.
class Sink {
public:
    // The reserve leaves 4096 bytes above the flush threshold, so a put that overshoots kChunk by
    // less than that does not reallocate. The descriptor stays the caller's: nothing here closes
    // it.
    explicit Sink(int fd) : fd_(fd) { buf_.reserve(kChunk + 4096); }
    // The target string must outlive the Sink. Text is appended to it at each flush, after
    // whatever it already holds.
    explicit Sink(std::string *s) : str_(s) {}
    // Flushes what is still buffered, so a descriptor must stay open until the Sink is gone. A
    // failure this late can no longer be read through ok().
    ~Sink() { flush(); }

    void put(char c)
    {
        buf_.push_back(c);
        if (buf_.size() >= kChunk) flush();
    }
    void put(const char *s, size_t n)
    {
        buf_.append(s, n);
        if (buf_.size() >= kChunk) flush();
    }
    void put(const char *s) { put(s, std::strlen(s)); }
    void put(const std::string &s) { put(s.data(), s.size()); }
    // Hands the buffer to the string or the descriptor and empties it in either case. After a
    // failed write ok_ stays false, so later flushes drop their data and the buffer does not keep
    // growing.
    void flush()
    {
        if (str_) {
            str_->append(buf_);
        } else if (fd_ >= 0 && !buf_.empty()) {
            const char *p = buf_.data();
            size_t n = buf_.size();
            // write() may take fewer bytes than asked, so p and n advance by what was accepted and
            // the loop goes on with the rest. An interrupted call is retried, not counted as a
            // failure.
            while (n && ok_) {
                ssize_t w = ::write(fd_, p, n);
                if (w < 0) {
                    if (errno == EINTR) continue;
                    ok_ = false;
                    break;
                }
                p += w;
                n -= (size_t)w;
            }
        }
        buf_.clear();
    }
    bool ok() const { return ok_; }

private:
    static constexpr size_t kChunk = 1 << 20;
    std::string buf_;
    int fd_ = -1;
    std::string *str_ = nullptr;
    bool ok_ = true;
};

// Walks one design and sends its text to a Sink it does not own. The output is not rewound or
// cleared, so each run() appends a whole exchange file.
class Writer {
public:
    Writer(DesignImpl *d, Sink &out) : d_(d), out_(out) {}
    void run();

private:
    DesignImpl *d_;
    Sink &out_;
    // Scratch for escaped strings, a member so its capacity is reused from one string to the next.
    std::string tmp_;
    std::vector<std::string> upper_; // upper-case type names by instance-type index

    // run() uses this test to choose the instances written and value() to choose the references
    // written. Both must agree, or the file would name ids it does not define.
    static bool live(const Instance *i)
    {
        return !(i->flags_ & (Instance::kTrashed | Instance::kDeleted));
    }

    // Shifts ASCII letters by hand, so the result does not depend on the locale; other bytes pass
    // unchanged.
    void upper(const char *s)
    {
        for (; *s; ++s) out_.put(*s >= 'a' && *s <= 'z' ? char(*s - 32) : *s);
    }

    void string(const char *s)
    {
        out_.put('\'');
        size_t n = std::strlen(s);
        // The scan stops at the first byte that needs escaping. Text without one is copied
        // straight through and skips the encoder.
        bool plain = true;
        for (size_t k = 0; k < n && plain; ++k) {
            unsigned char c = (unsigned char)s[k];
            plain = c >= 0x20 && c < 0x7F && c != '\'' && c != '\\';
        }
        if (plain) {
            out_.put(s, n);
        } else {
            // p21_encode_string appends to its output, so without the clear the previous string
            // would be repeated here.
            tmp_.clear();
            p21_encode_string(s, n, tmp_);
            out_.put(tmp_);
        }
        out_.put('\'');
    }

    // Calls itself for typed values and lists, so nesting in the data becomes recursion depth.
    void value(const Value &v)
    {
        char num[40];
        switch (v.kind) {
            case Kind::Unset: out_.put('$'); break;
            case Kind::Derived: out_.put('*'); break;
            case Kind::Integer: {
                auto r = std::to_chars(num, num + sizeof num, v.i);
                out_.put(num, size_t(r.ptr - num));
                break;
            }
            // format_real fills at most 30 bytes, then may insert a '.' and keeps a terminating
            // zero, which num's 40 bytes hold. 5.0 comes out as "5." and 1e20 as "1.E+20".
            case Kind::Real: out_.put(num, (size_t)format_real(v.r, num)); break;
            case Kind::String: string(v.s); break;
            case Kind::Enum:
                out_.put('.');
                upper(v.e);
                out_.put('.');
                break;
            case Kind::Logical:
                out_.put(v.i == kTrue ? ".T." : v.i == kFalse ? ".F." : ".U.");
                break;
            case Kind::Binary:
                out_.put('"');
                out_.put(v.s);
                out_.put('"');
                break;
            case Kind::Ref:
                // An attribute has a fixed position, so a reference to an instance that is not
                // written becomes '$' instead of vanishing. live() dereferences the pointer, so a
                // Ref must not be null.
                if (!live(v.ref)) {
                    out_.put('$');
                } else {
                    out_.put('#');
                    auto r = std::to_chars(num, num + sizeof num, v.ref->id());
                    out_.put(num, size_t(r.ptr - num));
                }
                break;
            case Kind::RefId: out_.put('$'); break;
            case Kind::Typed:
                upper(v.typed->name);
                out_.put('(');
                value(v.typed->value);
                out_.put(')');
                break;
            case Kind::List: {
                out_.put('(');
                // Commas follow the elements written, not the index, because dead references are
                // skipped: (#5,#6,#7) with #6 trashed gives (#5,#7). A RefId element is not
                // skipped and appears as '$'.
                bool first = true;
                for (uint32_t k = 0; k < v.n; ++k) {
                    const Value &e = v.elems[k];
                    if (e.kind == Kind::Ref && !live(e.ref))
                        continue; // element of a trashed instance
                    if (!first) out_.put(',');
                    first = false;
                    value(e);
                }
                out_.put(')');
                break;
            }
        }
    }

    // Writes a window of the flat attribute array: first 3 and count 2 give attrs_[3] and
    // attrs_[4]. Every slot is written, unset ones as '$', since readers match parameters by
    // position.
    void values(const Instance *i, uint32_t first, uint32_t count)
    {
        out_.put('(');
        for (uint32_t k = 0; k < count; ++k) {
            if (k) out_.put(',');
            value(i->attrs_[first + k]);
        }
        out_.put(')');
    }

    // Fills the cache on first use, with an empty string marking an entry not yet made. The
    // reference holds until a later call grows the vector, so use it at once.
    const std::string &type_upper(const TypeInfo *t)
    {
        if (upper_.size() <= t->index()) upper_.resize(t->index() + 1);
        std::string &s = upper_[t->index()];
        if (s.empty()) {
            s = t->name();
            for (auto &c : s)
                if (c >= 'a' && c <= 'z') c = char(c - 32);
        }
        return s;
    }

    void instance(const Instance *i)
    {
        char num[16];
        out_.put('#');
        auto r = std::to_chars(num, num + sizeof num, i->id());
        out_.put(num, size_t(r.ptr - num));
        out_.put('=');
        const TypeInfo *t = i->type();
        if (t->kind() == InstanceKind::Simple) {
            out_.put(type_upper(t));
            values(i, 0, (uint32_t)t->slots().size());
        } else if (t->kind() == InstanceKind::Complex) {
            out_.put('(');
            // Partials go out in the order segments() lists them; nothing is sorted here.
            for (const Segment &s : t->segments()) {
                upper(s.name);
                values(i, s.first, s.count);
            }
            out_.put(')');
        } else { // generic: each partial's parameter list as read
            const auto &segs = t->segments();
            // A single segment still gets the outer parentheses when its name differs from the
            // type's name. segs[0] is read, so a generic type needs at least one segment.
            bool complex = t->segments().size() > 1 || std::strcmp(segs[0].name, t->name()) != 0;
            if (complex) out_.put('(');
            for (const Segment &s : segs) {
                upper(s.name);
                // The whole parameter list sits in one List value, and value() supplies its
                // parentheses.
                const Value &v = i->attrs_[s.first];
                if (v.kind == Kind::List)
                    value(v);
                else
                    out_.put("()");
            }
            if (complex) out_.put(')');
        }
        out_.put(";\n");
    }

    // A header value, or `dflt` (already in Part 21 form) when it is unset.
    void header_value(Instance *h, const char *attr, const char *dflt)
    {
        const Value *v = h->find(attr);
        if (!v || !v->is_set())
            out_.put(dflt);
        else
            value(*v);
    }
};

void Writer::run()
{
    // header_value() calls find() on both entries, so they must exist before a write starts.
    Instance *fd = d_->header[0];
    Instance *fn = d_->header[1];
    out_.put("ISO-10303-21;\nHEADER;\n");
    FileSchemaWriterHook hook = file_schema_writer_hook();
    if (hook) out_.put("/* FILE_SCHEMA names given by a custom schema-name function */\n");
    out_.put("FILE_DESCRIPTION(");
    header_value(fd, "description", "('')");
    out_.put(',');
    header_value(fd, "implementation_level", "'2;1'");
    out_.put(");\nFILE_NAME(");
    // The fallback name is built with its opening quote first, since the encoder appends after it.
    // Name "part" and ext "stp" give 'part.stp'; an empty ext adds no dot.
    std::string base = d_->name + (d_->ext.empty() ? "" : "." + d_->ext), fname = "'";
    p21_encode_string(base.data(), base.size(), fname);
    fname += "'";
    header_value(fn, "name", fname.c_str());
    out_.put(',');
    char stamp[64];
    std::time_t now = std::time(nullptr);
    std::tm tmv;
    localtime_r(&now, &tmv);
    // The quotes are part of the format, so the stamp is already a Part 21 string as
    // header_value() expects of a default. It is local time without a zone offset.
    std::strftime(stamp, sizeof stamp, "'%Y-%m-%dT%H:%M:%S'", &tmv);
    header_value(fn, "time_stamp", stamp);
    out_.put(',');
    header_value(fn, "author", "('')");
    out_.put(',');
    header_value(fn, "organization", "('')");
    out_.put(',');
    header_value(fn, "preprocessor_version", "'stepkit'");
    out_.put(',');
    header_value(fn, "originating_system", "''");
    out_.put(',');
    header_value(fn, "authorization", "''");
    out_.put(");\nFILE_SCHEMA((");
    bool first = true;
    for (auto &s : d_->schemas) {
        if (!first) out_.put(',');
        first = false;
        // A null result from the hook makes that one schema fall back to its own name.
        const char *text = hook ? hook(s.c_str()) : nullptr;
        // The hook's text is the program's own and goes in verbatim ("A','B" names two schemas).
        // A schema's own name may come from a file read: it is a string like any other, with its
        // quotes and backslashes escaped.
        out_.put('\'');
        if (text) {
            out_.put(text);
        } else {
            std::string raw = s, enc;
            // The cast matters: toupper() is undefined for negative values, which bytes above 0x7F
            // can be where char is signed.
            for (char &c : raw) c = (char)std::toupper((unsigned char)c);
            p21_encode_string(raw.data(), raw.size(), enc);
            out_.put(enc);
        }
        out_.put('\'');
    }
    out_.put("));\nENDSEC;\nDATA;\n");
    // Instances follow the order of d_->all, which has to be in id order already for the output to
    // be.
    for (const Instance *i : d_->all)
        if (live(i)) instance(i);
    out_.put("ENDSEC;\nEND-ISO-10303-21;\n");
    // write_design() reads ok() while the Sink still exists, so the last partial chunk must be
    // written here for its failure to be seen.
    out_.flush();
}

} // namespace

void Design::write_to(std::string &out)
{
    Sink s(&out);
    Writer(impl_, s).run();
}

bool write_design(DesignImpl *d, const char *path)
{
    std::string tmpl = std::string(path) + ".XXXXXX";
    // mkstemp() replaces the X's in place and so needs a writable, zero-terminated buffer.
    // Afterwards name holds the real temporary name, used for the rename and the unlink.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back(0);
    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        emit(kMsgWrite, Severity::Error, path, 0, 0, "cannot create the file: %s",
             std::strerror(errno));
        return false;
    }
    // mkstemp() creates the file with owner-only access. umask() can be read only by setting it,
    // so it is set to 0 and put back, and the usual mode is applied: mask 022 gives 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    bool ok;
    {
        // The inner scope ends the Sink before close(), as its destructor may still write to the
        // descriptor.
        Sink s(fd);
        Writer(d, s).run();
        ok = s.ok();
    }
    // close() can report a write error that was held back until then, so it counts as a failure
    // too.
    if (::close(fd) != 0) ok = false;
    // Renaming only after everything succeeded leaves an existing file at path untouched when the
    // write fails.
    if (ok && ::rename(name.data(), path) != 0) ok = false;
    if (!ok) {
        emit(kMsgWrite, Severity::Error, path, 0, 0, "cannot write the file: %s",
             std::strerror(errno));
        ::unlink(name.data());
        return false;
    }
    return true;
}

} // namespace stepkit
