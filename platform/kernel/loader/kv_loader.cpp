// Loads the kernel library on first use and resolves the routines of its table.
#include "kvkernel/vk_table.h"
#include "platsys/library.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

// The load is tried once per process; the statics below keep its outcome, which VKL_table answers
// from and VKL_error explains.
const char *const LIBRARY = "libkvkernel.so";

VK_table_t table;
bool tried = false, loaded = false;
std::string error_text;

} // namespace

extern "C" {

const VK_table_t *VKL_table(void)
{
    // A failed first attempt is final: later calls return null without opening the library again.
    if (tried) return loaded ? &table : nullptr;
    tried = true;
    void *h = platsys::open_library(LIBRARY, reinterpret_cast<void *>(&VKL_table), &error_text);
    if (!h) return nullptr;
// The first missing symbol ends the load; loaded stays false, so a partly filled table is never
// handed out.
#define VK_TABLE_RESOLVE(name)                                                                     \
    table.name = reinterpret_cast<decltype(table.name)>(dlsym(h, #name));                          \
    if (!table.name) {                                                                             \
        error_text = std::string("the kernel library has no routine ") + #name;                    \
        return nullptr;                                                                            \
    }
    VK_TABLE_ROUTINES(VK_TABLE_RESOLVE)
#undef VK_TABLE_RESOLVE
    loaded = true;
    error_text.clear();
    return &table;
}

// Empty before the first VKL_table call; the pointer is into error_text, so callers must not free
// it.
const char *VKL_error(void) { return error_text.c_str(); }

} // extern "C"
