// Splitting a path into its directory and its last component.
#include "platsys/path.h"

namespace platsys {

std::string path_leaf(const std::string &path)
{
    size_t k = path.find_last_of("/\\");
    return k == std::string::npos ? path : path.substr(k + 1);
}

std::string path_directory(const std::string &path)
{
    size_t k = path.find_last_of("/\\");
    if (k == std::string::npos) return ".";
    return k == 0 ? "/" : path.substr(0, k);
}

} // namespace platsys
