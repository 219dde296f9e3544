// Opens the settings store in DIR and writes COUNT values, printing "ack KEY VALUE" once each
// write has returned, then "calls N": the number of file-changing calls the run made.
//
//   store_crash_driver DIR COUNT FIRST_VALUE
//
// With AISLE_KILL_AT=N in the environment the process kills itself (SIGKILL) just before its
// Nth file-changing call, whoever makes it: the store, SQLite or the C++ library. The calls are
// caught by defining them here: the executable's own definitions come before libc's, for the
// shared libraries too. They go to the kernel directly, so nothing else is in between.
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/sqlite_settings.h"

namespace {

long calls = 0;
long killAt = -1;  // -1: not read yet, 0: never

void beforeChange() {
    if (killAt < 0) {
        const char* at = std::getenv("AISLE_KILL_AT");
        killAt = at != nullptr ? std::atol(at) : 0;
    }
    if (++calls == killAt) ::raise(SIGKILL);
}

bool changes(int flags) {
    return (flags & (O_CREAT | O_TRUNC)) != 0;
}

long openAt(int dir, const char* path, int flags, va_list args) {
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) mode = static_cast<mode_t>(va_arg(args, int));
    if (changes(flags)) beforeChange();
    return ::syscall(SYS_openat, dir, path, flags, mode);
}

// Our own output (fds 0-2) is not a change of any file the store keeps.
void say(const std::string& line) {
    const std::string out = line + "\n";
    std::size_t done = 0;
    while (done < out.size()) {
        const long n = ::syscall(SYS_write, 1, out.data() + done, out.size() - done);
        if (n <= 0) std::_Exit(5);
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const long fd = openAt(AT_FDCWD, path, flags, args);
    va_end(args);
    return static_cast<int>(fd);
}
int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const long fd = openAt(AT_FDCWD, path, flags, args);
    va_end(args);
    return static_cast<int>(fd);
}
int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const long fd = openAt(dir, path, flags, args);
    va_end(args);
    return static_cast<int>(fd);
}
int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const long fd = openAt(dir, path, flags, args);
    va_end(args);
    return static_cast<int>(fd);
}
ssize_t write(int fd, const void* buf, size_t n) {
    if (fd > 2) beforeChange();
    return ::syscall(SYS_write, fd, buf, n);
}
ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    beforeChange();
    return ::syscall(SYS_pwrite64, fd, buf, n, at);
}
ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at) {
    beforeChange();
    return ::syscall(SYS_pwrite64, fd, buf, n, at);
}
int ftruncate(int fd, off_t size) {
    beforeChange();
    return static_cast<int>(::syscall(SYS_ftruncate, fd, size));
}
int ftruncate64(int fd, off64_t size) {
    beforeChange();
    return static_cast<int>(::syscall(SYS_ftruncate, fd, size));
}
int fsync(int fd) {
    beforeChange();
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
int fdatasync(int fd) {
    beforeChange();
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}
int rename(const char* from, const char* to) {
    beforeChange();
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0));
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
    beforeChange();
    return static_cast<int>(::syscall(SYS_renameat2, fromDir, from, toDir, to, 0));
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    beforeChange();
    return static_cast<int>(::syscall(SYS_renameat2, fromDir, from, toDir, to, flags));
}
int unlink(const char* path) {
    beforeChange();
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}
int unlinkat(int dir, const char* path, int flags) {
    beforeChange();
    return static_cast<int>(::syscall(SYS_unlinkat, dir, path, flags));
}
int remove(const char* path) {
    beforeChange();
    const long rc = ::syscall(SYS_unlinkat, AT_FDCWD, path, 0);
    if (rc == 0 || errno != EISDIR) return static_cast<int>(rc);
    return static_cast<int>(::syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR));
}
int mkdir(const char* path, mode_t mode) {
    beforeChange();
    return static_cast<int>(::syscall(SYS_mkdirat, AT_FDCWD, path, mode));
}

}  // extern "C"

int main(int argc, char** argv) {
    if (argc != 4) {
        say("usage: store_crash_driver DIR COUNT FIRST_VALUE");
        return 2;
    }
    const int count = std::atoi(argv[2]);
    const int first = std::atoi(argv[3]);
    try {
        auto store = aisle::SqliteSettings::open(
            argv[1], [](std::string_view line) { say("notice " + std::string(line)); });
        for (int i = 0; i < count; ++i) {
            const std::string key = "k" + std::to_string(i % 3);
            say("try " + key + " " + std::to_string(first + i));
            store->writeInt(key, first + i);
            say("ack " + key + " " + std::to_string(first + i));
        }
    } catch (const std::exception& e) {
        say(std::string("error ") + e.what());
        return 2;
    }
    say("calls " + std::to_string(calls));
    return 0;
}
