// Directory search by wildcard pattern over dirent: the matches of a pattern's last part in the
// directory before it, collected at the first call and handed out one by one in name order.
#include "winsys/winsys.h"
#include "platsys/path.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Lists the directory entries that match a wildcard pattern through an open, step and close set of
// calls. FindFirstFileA reads the whole directory into a Search, sorts the matching names and
// returns the object's address as the handle. FindNextFileA moves next through that fixed list, so
// files added later do not appear, while fill looks up size, times and attributes only when a name
// is handed out. The caller owns the handle until FindClose deletes it.
struct Search {
    std::string dir;
    std::vector<std::string> names;
    size_t next = 0;
};

// One stored match into the caller's record; a name too long for it is never listed.
void fill(const Search &s, const std::string &name, WIN32_FIND_DATAA *out)
{
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->cFileName, name.c_str(), name.size() + 1);
    std::string full = s.dir + "/" + name;
    struct stat st {};
    // stat follows links, so a link is described by its target. A name that cannot be looked up,
    // such as a dangling link, is still listed, with the zero size and times left by the memset.
    if (stat(full.c_str(), &st) == 0) {
        out->dwFileAttributes =
            S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
            out->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
        uint64_t size = static_cast<uint64_t>(st.st_size);
        out->nFileSizeLow = static_cast<DWORD>(size & 0xffffffffu);
        out->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        // Seconds since 1601 in 100 ns steps, as file times are counted.
        uint64_t t = (static_cast<uint64_t>(st.st_mtime) + 11644473600ull) * 10000000ull;
        // A modification time of 0, the start of 1970, gives t = 116444736000000000, which needs
        // both 32-bit halves.
        out->ftLastWriteTime.dwLowDateTime = static_cast<DWORD>(t & 0xffffffffu);
        out->ftLastWriteTime.dwHighDateTime = static_cast<DWORD>(t >> 32);
        out->ftCreationTime = out->ftLastAccessTime = out->ftLastWriteTime;
    } else {
        out->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    }
}

// Matches without regard to case, and the whole name must be used up. With "a*b" and "abcb", the
// star first covers nothing and b takes the first b; the pattern then ends too early, so the star
// is widened to "b" and then "bc", after which the last b fits.
bool match_at(const char *p, const char *n)
{
    // Iterative '*' backtracking: remember the last star and where the name stood.
    const char *star = nullptr;
    const char *resume = nullptr;
    while (*n != '\0') {
        // The star is tested before the literal comparison, so a '*' within the name itself cannot
        // use up the pattern's star.
        if (*p == '*') {
            star = p++;
            resume = n;
        } else if (*p == '?' || (*p != '\0' && std::tolower(static_cast<unsigned char>(*p)) ==
                                                   std::tolower(static_cast<unsigned char>(*n)))) {
            ++p;
            ++n;
        } else if (star != nullptr) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == '\0';
}

} // namespace

extern "C" {

// The "*.*" case comes first because match_at would insist on a dot and reject a name such as
// "README".
int WinsysWildcardMatch(const char *pattern, const char *name)
{
    if (pattern == nullptr || name == nullptr) return 0;
    // "*.*" stands for every name, with or without a dot.
    if (std::strcmp(pattern, "*.*") == 0) return 1;
    return match_at(pattern, name) ? 1 : 0;
}

HANDLE FindFirstFileA(const char *pattern, WIN32_FIND_DATAA *found)
{
    if (pattern == nullptr || found == nullptr || *pattern == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    Search *s = nullptr;
    try {
        std::string pat(pattern);
        std::replace(pat.begin(), pat.end(), '\\', '/');
        std::string dir = platsys::path_directory(pat), part = platsys::path_leaf(pat);
        if (part.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        DIR *d = opendir(dir.c_str());
        if (d == nullptr) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        s = new Search;
        s->dir = dir;
        while (struct dirent *e = readdir(d)) {
            const char *n = e->d_name;
            if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
            // Leaves room for the terminating zero within MAX_PATH bytes, which the unchecked copy
            // in fill relies on.
            if (std::strlen(n) >= MAX_PATH) continue;
            if (WinsysWildcardMatch(part.c_str(), n)) s->names.emplace_back(n);
        }
        closedir(d);
        // readdir promises no order. This one compares bytes, so "B.txt" comes before "a.txt"
        // although matching ignores case.
        std::sort(s->names.begin(), s->names.end());
        if (s->names.empty()) {
            delete s;
            SetLastError(ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        fill(*s, s->names[0], found);
        // Entry 0 has just been delivered, so the first FindNextFileA call starts at entry 1.
        s->next = 1;
        return static_cast<HANDLE>(s);
    } catch (...) {
        delete s;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA *found)
{
    if (search == nullptr || search == INVALID_HANDLE_VALUE || found == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WINSYS_FALSE;
    }
    auto *s = static_cast<Search *>(search);
    // With three matches, two calls succeed and the third reports ERROR_NO_MORE_FILES, leaving the
    // caller's record untouched.
    if (s->next >= s->names.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return WINSYS_FALSE;
    }
    fill(*s, s->names[s->next++], found);
    return WINSYS_TRUE;
}

BOOL FindClose(HANDLE search)
{
    if (search == nullptr || search == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WINSYS_FALSE;
    }
    delete static_cast<Search *>(search);
    return WINSYS_TRUE;
}

} // extern "C"
