// Splitting a path into its directory and its last component, for the platform layers. Both '/'
// and '\' separate directories.
#pragma once
#include <string>

namespace platsys {

// The last component of a path: what follows its last separator (the path when it has none).
std::string path_leaf(const std::string &path);
// The directory of a path: the text before its last separator, "/" for a name at the root and
// "." when it has no separator.
std::string path_directory(const std::string &path);

} // namespace platsys
