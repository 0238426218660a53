// Part files built in memory are written to disk in one piece.
#pragma once

#include <cstddef>
#include <string>

namespace cad::pf {

// Writes n bytes to a new file at path and syncs it; false on any failure.
bool write_file_bytes(const unsigned char *bytes, size_t n, const std::string &path);

} // namespace cad::pf
