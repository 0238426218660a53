// Opening one of the system's own shared libraries at run time, for the layers that load a
// library on first use.
#pragma once
#include <string>

namespace platsys {

// The library of that file name (dlopen, RTLD_NOW | RTLD_LOCAL): found by the loader's search
// path, else beside the object that holds anchor (an address in that object's code or data), or
// in the lib folder next to that object's bin folder. Null when none opens; *error then holds
// the first failure's text.
void *open_library(const char *name, const void *anchor, std::string *error);

} // namespace platsys
