// Part files written to disk in one piece.
#include "partfile_image.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cad::pf {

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

bool write_file_bytes(const unsigned char *bytes, size_t n, const std::string &path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data reach the disk before the caller gives the file its name.
    bool ok = write_all(fd, bytes, n) && fsync(fd) == 0;
    if (close(fd) != 0) ok = false;
    return ok;
}

} // namespace cad::pf
