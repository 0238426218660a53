// Loads the construction library (kv_construct.hpp) on the first call for one of its shapes.
#include "kv_construct.hpp"

#include "platsys/library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace kv {

const Constructions &constructions()
{
    // Loaded once and kept to the end of the process: the shapes it makes refer to its code.
    static const Constructions *table = nullptr;
    static std::string why;
    if (table) return *table;
    if (why.empty()) {
        const char *const name = "libkvconstruct.so";
        void *h = platsys::open_library(name, reinterpret_cast<const void *>(&constructions), &why);
        auto get = h ? reinterpret_cast<decltype(&kv_constructions)>(dlsym(h, "kv_constructions"))
                     : nullptr;
        table = get ? get() : nullptr;
        if (table) return *table;
        why = std::string("the construction library ") + name + " cannot be loaded" +
              (h             ? ": it has no table"
               : why.empty() ? ""
                             : ": " + why);
    }
    throw std::runtime_error(why);
}

} // namespace kv
