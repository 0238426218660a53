// Small routines of the CAD system's older by-reference interface: the current directory, the
// date, a path's directory part, an output flush, and entry points that have nothing to do here.
// Text results go into the caller's buffer with no terminating NUL and no padding.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

extern "C" {

// Flushes standard output; the flush's result.
int clrbuf_(void) { return std::fflush(stdout); }

// The local date and time in the 24-character ctime form, without the line feed; 0, or 1 when
// the clock cannot be read.
int get_the_date_(char *buffer)
{
    time_t now = std::time(nullptr);
    if (now <= 0) {
        std::perror("time");
        return 1;
    }
    char text[32];
    struct tm local;
    if (!localtime_r(&now, &local) || !asctime_r(&local, text)) {
        std::perror("time");
        return 1;
    }
    for (size_t i = 0; text[i] && text[i] != '\n'; ++i) buffer[i] = text[i];
    return 0;
}

// The current working directory followed by one separator; 0, or -1 when it cannot be asked.
int getddir_(char *buffer)
{
    char *cwd = getcwd(nullptr, 0);
    if (!cwd || std::strlen(cwd) > 255) {
        if (cwd) errno = ENAMETOOLONG;
        std::perror("pwd");
        std::free(cwd);
        return -1;
    }
    size_t n = std::strlen(cwd);
    std::memcpy(buffer, cwd, n);
    // The root directory already ends in its separator; every other directory gets one.
    if (n == 0 || cwd[n - 1] != '/') buffer[n] = '/';
    std::free(cwd);
    return 0;
}

// The directory part of the first length characters of path, up to and including its last
// separator ('/' or '\'), into buffer; a path without a separator leaves buffer as it is.
void getdirname_(const char *path, char *buffer, int length)
{
    if (!path || !buffer || length <= 0) return;
    int last = -1;
    for (int i = 0; i < length && path[i]; ++i)
        if (path[i] == '/' || path[i] == '\\') last = i;
    if (last >= 0) std::memcpy(buffer, path, static_cast<size_t>(last) + 1);
}

// Entry points the CAD system calls that have no work on this platform.
void agu72e_(void) {}
void gt1121_(void) {}
void gt641_(void) {}
void gt840_(void) {}
void qf6561_(void) {}
void ds1082_(void) {}
void ds1083_(void) {}
void ds1131_(void) {}
void slink_(void) {}
void slres_(void) {}
void slret_(void) {}

// Logical-name services of another system: nothing to define; 0.
int vms_define(void) { return 0; }
int vms_undefine(void) { return 0; }

} // extern "C"
