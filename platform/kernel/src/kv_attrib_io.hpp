// Attributes of a body's faces in the serialised form of a body.
#pragma once
#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

namespace kv {
void write_face_attribs(int32_t body, std::ostream &os);
bool read_face_attribs(std::istream &is, const std::vector<int32_t> &faces);
void copy_attribs(int32_t from, int32_t to); // copies every attribute of one entity onto another
} // namespace kv
