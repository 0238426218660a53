// Opening one of the system's own shared libraries at run time.
#include "platsys/library.h"

#include "platsys/path.h"

#include <dlfcn.h>

namespace platsys {

void *open_library(const char *name, const void *anchor, std::string *error)
{
    if (void *h = dlopen(name, RTLD_NOW | RTLD_LOCAL)) return h;
    if (error) *error = dlerror();
    Dl_info info{};
    if (dladdr(anchor, &info) && info.dli_fname) {
        std::string dir = path_directory(info.dli_fname);
        for (const std::string &d : {dir, dir + "/../lib"})
            if (void *h = dlopen((d + "/" + name).c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
    }
    return nullptr;
}

} // namespace platsys
