// Loads the construction and meshing libraries (kv_construct.hpp), each on the first call for
// what it makes.
#include "kv_construct.hpp"

#include "platsys/library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace kv {

namespace {

// The table that the library gives by the routine named, loaded once and kept to the end of the
// process (the shapes it makes refer to its code); a failure to load is told again at each call.
template <class Table> const Table &loaded(const char *library, const char *routine)
{
    static const Table *table = nullptr;
    static std::string why;
    if (table) return *table;
    if (why.empty()) {
        void *h = platsys::open_library(library, &table, &why);
        auto get = h ? reinterpret_cast<const Table *(*)()>(dlsym(h, routine)) : nullptr;
        table = get ? get() : nullptr;
        if (table) return *table;
        why = std::string("the library ") + library + " cannot be loaded" +
              (h             ? std::string(": it has no ") + routine
               : why.empty() ? ""
                             : ": " + why);
    }
    throw std::runtime_error(why);
}

} // namespace

const Constructions &constructions()
{
    return loaded<Constructions>("libkvconstruct.so", "kv_constructions");
}

const Meshing &meshing() { return loaded<Meshing>("libkvmesh.so", "kv_meshing"); }

} // namespace kv
