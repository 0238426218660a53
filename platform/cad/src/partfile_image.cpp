// In-memory part-file databases: made from a schema image, written to disk in one piece.
#include "partfile_image.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cad::pf {

sqlite3 *open_image_copy(const std::string &image)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // At least one byte, so that an empty image still gets memory SQLite can grow.
    auto *bytes = static_cast<unsigned char *>(sqlite3_malloc64(image.size() + 1));
    if (!bytes) {
        sqlite3_close(db);
        return nullptr;
    }
    std::memcpy(bytes, image.data(), image.size());
    // With FREEONCLOSE the database owns the bytes from here on, even when this fails.
    const auto n = static_cast<sqlite3_int64>(image.size());
    if (sqlite3_deserialize(db, "main", bytes, n, n + 1,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    // A part file is as large as its bodies make it, not bounded by the in-memory default.
    sqlite3_int64 limit = INT64_MAX / 2;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_SIZE_LIMIT, &limit);
    return db;
}

std::string database_bytes(sqlite3 *db)
{
    sqlite3_int64 n = 0;
    std::string out;
    if (const unsigned char *p = sqlite3_serialize(db, "main", &n, SQLITE_SERIALIZE_NOCOPY))
        out.assign(reinterpret_cast<const char *>(p), static_cast<size_t>(n));
    return out;
}

// Every byte of data written to fd; false on an error other than an interruption.
static bool write_all(int fd, const unsigned char *data, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool write_database_file(sqlite3 *db, const std::string &path)
{
    sqlite3_int64 n = 0;
    unsigned char *copy = nullptr;
    const unsigned char *bytes = sqlite3_serialize(db, "main", &n, SQLITE_SERIALIZE_NOCOPY);
    if (!bytes) bytes = copy = sqlite3_serialize(db, "main", &n, 0);
    bool ok = bytes != nullptr;
    int fd = ok ? open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644) : -1;
    if (fd < 0) ok = false;
    // The data reach the disk before the caller gives the file its name.
    if (ok) ok = write_all(fd, bytes, static_cast<size_t>(n)) && fsync(fd) == 0;
    if (fd >= 0 && close(fd) != 0) ok = false;
    sqlite3_free(copy);
    return ok;
}

} // namespace cad::pf
