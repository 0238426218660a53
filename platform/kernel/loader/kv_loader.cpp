// Loads the kernel library on first use and resolves the routines of its table.
#include "kvkernel/vk_table.h"
#include "platsys/path.h"

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

const char *const LIBRARY = "libkvkernel.so";

VK_table_t table;
bool tried = false, loaded = false;
std::string error_text;

// The library by name (the loader's search path), else beside the object that holds this
// loader, or in the lib folder next to its bin folder.
void *open_library()
{
    if (void *h = dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL)) return h;
    error_text = dlerror();
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&VKL_table), &info) && info.dli_fname) {
        std::string dir = platsys::path_directory(info.dli_fname);
        for (const std::string &d : {dir, dir + "/../lib"})
            if (void *h = dlopen((d + "/" + LIBRARY).c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
    }
    return nullptr;
}

} // namespace

extern "C" {

const VK_table_t *VKL_table(void)
{
    if (tried) return loaded ? &table : nullptr;
    tried = true;
    void *h = open_library();
    if (!h) return nullptr;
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

const char *VKL_error(void) { return error_text.c_str(); }

} // extern "C"
