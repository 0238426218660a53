// The temporary folders of the tests: each is new, with a unique name under the system's
// temporary folder, so that suites running at the same time never share one.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace zqtest {

// A new empty folder "<tag>_XXXXXX" under the temporary folder; "" when none can be made.
inline std::string make_temp_dir(const std::string &tag)
{
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (tag + "_XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    return mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
}

// Removes a folder and everything in it; an empty path does nothing.
inline void remove_temp_dir(const std::string &path)
{
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

} // namespace zqtest
