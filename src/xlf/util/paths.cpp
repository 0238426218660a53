// Splitting a path into its directory and its file name.
#include "xlf_paths.h"

extern "C" const char *xlf_path_leaf(const char *path)
{
    const char *leaf = path;
    for (const char *p = path; *p; ++p)
        if (*p == '/' || *p == '\\') leaf = p + 1;
    return leaf;
}

std::string xlf_path_directory(const char *path)
{
    const char *leaf = xlf_path_leaf(path);
    if (leaf == path) return ".";
    if (leaf == path + 1) return "/";
    return std::string(path, (size_t)(leaf - path - 1));
}
