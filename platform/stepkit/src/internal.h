// Internal structures of the STEP toolkit layer shared by its sources.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "stepkit/stepkit.h"

namespace stepkit {

// Names of the dictionary are lower case; files and callers may spell them in any case of ASCII.
inline char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
inline std::string lower_copy(const char *s, size_t len)
{
    std::string t(s, len);
    for (auto &c : t) c = lower_ascii(c);
    return t;
}

// Memory for large buffers (a file's text, arena blocks): blocks of 2 MB and more are aligned
// to 2 MB and offered to the kernel for huge pages, which spares most page faults of a large
// read. Freed with std::free. Null when there is no memory.
void *big_alloc(size_t n);

// Bump allocator: 8-byte aligned blocks never freed singly; the whole arena goes with its
// design.
class Arena {
public:
    Arena() = default;
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;
    ~Arena()
    {
        for (char *b : blocks_) std::free(b);
    }
    void *alloc(size_t n)
    {
        n = (n + 7) & ~size_t(7);
        if ((size_t)(end_ - p_) < n) refill(n);
        void *r = p_;
        p_ += n;
        return r;
    }
    // Sets the size of the next blocks (a read sizes them after the file).
    void set_block_size(size_t n) { block_ = n < (1u << 16) ? (1u << 16) : n; }
    size_t bytes() const { return total_; }
    char *copy_string(const char *s, size_t len)
    {
        char *r = (char *)alloc(len + 1);
        std::memcpy(r, s, len);
        r[len] = 0;
        return r;
    }

private:
    void refill(size_t n);
    std::vector<char *> blocks_;
    char *p_ = nullptr;
    char *end_ = nullptr;
    size_t block_ = 1u << 20;
    size_t total_ = 0;
};

struct DesignImpl {
    Design *self = nullptr;
    const Schema *schema = nullptr;
    std::string name, dir, ext = "stp", format = "step";
    std::vector<std::string> schemas;
    Arena arena;
    std::vector<Instance *> all;                  // id order
    std::vector<std::vector<Instance *>> extents; // by instance-type index, id order
    uint32_t largest_id = 0;
    size_t live = 0;
    Instance *header[3] = {nullptr, nullptr, nullptr};
    uint16_t traversal = 1;
    bool in_traversal = false;
    bool marked_for_deletion = false;
    std::vector<Instance *> trash;
    // Reverse references, built on first use: for the instances of `all` when it was built (the
    // first users_n), their users in one flat array (users_flat[users_start[k]] onwards for
    // all[k]); references made afterwards in `users`.
    bool users_built = false;
    size_t users_n = 0;
    std::vector<uint32_t> users_start;
    std::vector<Instance *> users_flat;
    std::unordered_map<const Instance *, std::vector<Instance *>> users;
    void build_users();
    size_t position_of(const Instance *inst) const; // in `all`, or all.size() when absent

    void add_instance(Instance *inst); // appends to all and its extent (ids must ascend)
    void note_reference(Instance *user, const Instance *target); // keeps users up to date
    Instance *new_instance(const TypeInfo *t, uint32_t id);      // attributes unset / '*'
    void make_header();
    void rebuild_extents();
    static Design *make_design(); // an empty design, not current
};

// Messages.
// Whether set_message_handler installed a handler (the reader then passes every message on).
bool message_handler_set();
void emit(int code, Severity sev, const char *file, uint32_t line, uint32_t id, const char *fmt,
          ...) __attribute__((format(printf, 6, 7)));

// Registry of live designs and the current one.
std::vector<Design *> &designs();
Design *&current_design();

// Part 21 text helpers.
// Decodes a Part 21 string body (between the quotes, doubled quotes and \ escapes included)
// into UTF-8; returns false on a malformed escape (the text is then kept as far as decoded).
bool p21_decode_string(const char *s, size_t len, std::string &out);
// Encodes UTF-8 text as a Part 21 string body (no quotes).
void p21_encode_string(const char *s, size_t len, std::string &out);

// Calls f(target) for every resolved reference inside v.
template <class F> void for_each_ref(const Value &v, F &&f)
{
    switch (v.kind) {
        case Kind::Ref: f(v.ref); break;
        case Kind::Typed: for_each_ref(v.typed->value, f); break;
        case Kind::List:
            for (uint32_t k = 0; k < v.n; ++k) for_each_ref(v.elems[k], f);
            break;
        default: break;
    }
}

Design *read_design(const char *data, size_t size, const char *file, ReadReport *report,
                    char *owned_buffer);
bool write_design(DesignImpl *d, const char *path);

} // namespace stepkit
