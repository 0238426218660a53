// Designs: the instances of one STEP file in memory, with its header, schema list, name,
// directory and extension; reading and writing Part 21 files; cursors; traversals; trash.
//
// Reading a file:
//   stepkit::set_file_schema_reader_hook(my_hook);       // optional, process-wide
//   Design* d = Design::read("in/part.stp");             // made current; null when unreadable
//   for (Instance* i : d->instances_of("advanced_face")) ...          // with subtypes
//   for (Instance* i : d->instances_of("product_definition", false)) ... // exact type only
//   Design::destroy(d);                                  // deletes it from memory
//
// Creating and writing one:
//   Design* d = Design::new_design("part");              // config_control_design, made current
//   d->set_directory("out");                              // file extension "stp" by default
//   Instance* p = d->create("cartesian_point");
//   p->set_string("name", "");
//   Aggregate c = p->new_aggregate("coordinates");
//   c.append_real(0.0); c.append_real(1.5); c.append_real(2.0);
//   Instance* u = d->create("length_unit_and_si_unit");  // complex: leaf names joined by _and_
//   u->set_enum("prefix", "milli"); u->set_enum("name", "metre");
//   d->save();                                            // out/part.stp, temp file + rename
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "stepkit/instance.h"
#include "stepkit/schema.h"
#include "stepkit/value.h"

namespace stepkit {

class Design;
struct DesignImpl;

// A cursor over the instances of a design in design order (file order, then creation order):
// all of them, or those of one type, exact or with subtypes (complex instances with a matching
// partial included). A cursor carries on from its last position and can be rewound. Trashed
// instances are passed over. Instances created while a cursor is open may or may not be met.
class Cursor {
public:
    Cursor() = default;
    Instance *next();
    void rewind();

    class iterator {
    public:
        iterator(Cursor *c, Instance *i) : c_(c), i_(i) {}
        Instance *operator*() const { return i_; }
        iterator &operator++()
        {
            i_ = c_->next();
            return *this;
        }
        bool operator!=(const iterator &o) const { return i_ != o.i_; }

    private:
        Cursor *c_;
        Instance *i_;
    };
    iterator begin()
    {
        rewind();
        return iterator(this, next());
    }
    iterator end() { return iterator(this, nullptr); }

private:
    friend class Design;
    const Design *d_ = nullptr;
    bool all_ = false;
    std::vector<uint32_t> types_; // instance-type indexes whose extents are walked
    std::vector<size_t> pos_;     // position in each extent
    size_t all_pos_ = 0;
};

// What a read met: counts and the unknown entity names (each reported once).
struct ReadReport {
    size_t instances = 0; // instances kept
    size_t errors = 0;    // messages of error severity
    size_t warnings = 0;
    std::vector<std::string> unknown_names; // entity names kept as generic instances
};

// One problem the schema check found in an instance.
struct CheckProblem {
    uint32_t id;      // STEP id of the instance
    std::string text; // what is wrong, naming the attribute
};

class Design {
public:
    // Reads a Part 21 file into a new design made current. The FILE_SCHEMA reader hook runs for
    // every schema name of the header before the data section is read. Null when the file cannot
    // be opened, is not a Part 21 exchange structure, or the hook refuses it (the messages say
    // why). Damaged instances are reported (line and #id) and left out; the rest is kept.
    static Design *read(const char *path, ReadReport *report = nullptr);
    // As read(); a name without a directory that is not found as given is looked for in the
    // directories of ROSE_DB (separated by ':' or ';').
    static Design *find_and_read(const char *name, ReadReport *report = nullptr);
    // Reads from memory (file_name is used in messages only).
    static Design *read_buffer(const char *data, size_t size, const char *file_name,
                               ReadReport *report = nullptr);
    // A new empty design made current, for the given schema (null if it is not compiled in).
    static Design *new_design(const char *name, const char *schema = "config_control_design");
    static Design *current();
    void make_current();
    // Deletes the design from memory now (its instances go with it).
    static void destroy(Design *d);
    // Marks the design to be deleted by the next empty_trash().
    void mark_for_deletion();

    // Name, directory, extension and format. The file is directory/name.extension; the directory
    // is "." when none is set. Format is "step" (the only one written).
    const char *name() const;
    void set_name(const char *name);
    const char *directory() const;
    void set_directory(const char *dir);
    const char *extension() const;
    void set_extension(const char *ext);
    const char *format() const;
    void set_format(const char *fmt);
    std::string path() const;

    // Writes the design as a Part 21 file into its directory under its name (save) or another
    // name (save_as: the design takes that name). The file is written under a temporary name and
    // renamed into place, so a failure never leaves a half-written file nor destroys an existing
    // one. The FILE_SCHEMA writer hook, when installed, gives each schema's text. False on failure
    // (with a message).
    bool save();
    bool save_as(const char *name);
    // Writes the Part 21 text into `out` (for tests and tools).
    void write_to(std::string &out);

    // The dictionary the design's instances use, and its schema name list (the FILE_SCHEMA
    // names as resolved by the reader hook, or the schema given at creation).
    const Schema *schema() const;
    size_t schema_count() const;
    const char *schema_name(size_t k) const;
    void add_schema(const char *name); // kept lower case, once

    // Header instances: "file_description", "file_name", "file_schema" (header schema types; read
    // and set with the ordinary attribute calls). Always present.
    Instance *header(const char *entity) const;

    // Instances.
    // Creates an instance of a type name: an entity, or leaf entities joined by "_and_" for a
    // complex one (any order). Attributes unset, derived ones '*'. Null when the name is unknown.
    Instance *create(const char *type_name);
    Instance *create_complex(const std::vector<const char *> &entities);
    Instance *find(uint32_t id) const; // by STEP id, null when absent or trashed
    uint32_t largest_id() const;
    size_t instance_count() const; // not trashed
    Cursor instances() const;
    Cursor instances_of(const char *entity, bool with_subtypes = true) const;
    Cursor instances_of(const TypeInfo *exact_type) const;
    // An entity of a given dictionary (Schema::find(...)->entity(...)): its instances when it is
    // an entity of the design's own dictionary, else none (a design read with the AP214
    // dictionary holds no instance of an AP203 entity).
    Cursor instances_of(const EntityDef *entity, bool with_subtypes = true) const;
    bool has_any(const char *entity, bool with_subtypes = true) const;
    bool has_any(const EntityDef *entity, bool with_subtypes = true) const;

    // The instances whose attributes refer to `target` (directly or inside aggregates and select
    // values), in design order. The reverse index is built on the first call and kept up to date
    // afterwards; each call costs only the users of `target`.
    std::vector<Instance *> users_of(const Instance *target);

    // Traversals: begin_traversal gives every instance a fresh "not visited" state; marks are set
    // with Instance::mark. Traversals do not nest.
    void begin_traversal();
    void end_traversal();
    bool in_traversal() const;

    // Trash. trash() takes one instance out of the design (cursors, the writer, find and
    // users_of no longer see it); trash_with_references() also every instance it refers to,
    // transitively. empty_trash() deletes the trashed instances: references to them from the
    // instances left become unset, and list elements referring to them are removed. Header
    // instances are not trashed.
    void trash(Instance *inst);
    void trash_with_references(Instance *inst);
    void empty_trash();
    // Empties the trash of every design and deletes the designs marked for deletion.
    static void empty_trash_all();

    // Checks every instance against the dictionary, in id order: each attribute that is not
    // optional but unset, each value or reference outside its attribute's domain (primitive kind,
    // entity type, select member, enumeration item), each aggregate outside its bounds (an empty
    // SET [1:?]) or with an unset element it does not allow, and each generic instance. WHERE
    // rules and uniqueness are not evaluated. References to trashed instances count as unset.
    std::vector<CheckProblem> check() const;

    // Memory held by the design's arena (bytes).
    size_t arena_bytes() const;

    DesignImpl *impl() const { return impl_; }

private:
    Design();
    ~Design();
    friend struct DesignImpl;
    friend class Cursor;
    DesignImpl *impl_;
};

} // namespace stepkit
