// Splitting a path into its directory and its file name. Both '/' and '\' separate directories.
#pragma once
#include <string>

extern "C" {

// The file name of a path: what follows its last separator (the path itself when it has none).
const char *xlf_path_leaf(const char *path);

} // extern "C"

// The directory of a path: the text before its last separator, "/" for a name at the root and
// "." when it has no separator.
std::string xlf_path_directory(const char *path);
