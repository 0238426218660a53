// Part files written to disk in one piece.
#include "partfile_image.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace cad::pf {

namespace {

// Data syncs still to succeed before an injected failure (-1: none is injected). The syncs run
// on the calling thread or on the committing thread, so the count is atomic.
std::atomic<int> syncs_before_failure{-1};

// Every byte of data written to fd; false on an error other than an interruption.
bool write_all(int fd, const unsigned char *data, size_t n)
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

bool injected_sync_failure()
{
    int left = syncs_before_failure.load();
    while (left >= 0 && !syncs_before_failure.compare_exchange_weak(left, left - 1)) {}
    return left == 0;
}

} // namespace

void fail_data_sync_after(int after) { syncs_before_failure.store(after < 0 ? -1 : after); }

int write_file_unsynced(const unsigned char *bytes, size_t n, const std::string &path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (!write_all(fd, bytes, n)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool sync_and_close(int fd)
{
    bool ok = fsync(fd) == 0 && !injected_sync_failure();
    if (close(fd) != 0) ok = false;
    return ok;
}

void sync_folder(const char *dir)
{
    int dfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
}

bool write_file_bytes(const unsigned char *bytes, size_t n, const std::string &path)
{
    // The data reach the disk before the caller gives the file its name.
    int fd = write_file_unsynced(bytes, n, path);
    return fd >= 0 && sync_and_close(fd);
}

} // namespace cad::pf
