/*
 * Fills a newly created file, from memory or from an open descriptor, and reports success only
 * when every step up to close has worked. Both functions open with O_EXCL, so a path that already
 * exists fails at the open and returns before the unlink; only a file created here is ever
 * removed. One `ok` flag carries the result through writing, metadata and close.
 */
#include "mail/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool WriteNewFile(const std::string& path, std::string_view bytes, std::time_t modified) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        ok = written > 0;
        done += ok ? static_cast<size_t>(written) : 0;
    }
    // Set after the last write, since a later write would move the modification time again.
    if (ok && modified != 0) {
        const struct timespec times[2] = {{modified, 0}, {modified, 0}};
        ok = ::futimens(fd, times) == 0;
    }
    // close stands first so that the descriptor is released even when `ok` is already false.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
    }
    return ok;
}

bool CopyToNewFile(int source, const std::string& path, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    char buffer[65536];
    off_t offset = 0;
    while (ok) {
        // Reading at an explicit offset starts at byte 0 and leaves the file position of `source`
        // where it was.
        const ssize_t got = ::pread(source, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        offset += got;
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t written = ::write(fd, buffer + done, static_cast<size_t>(got - done));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            ok = written > 0;
            done += ok ? written : 0;
        }
    }
    // The file stays 0600 until its content is complete; only then do others get the access `mode`
    // grants.
    ok = ok && ::fchmod(fd, mode & 0777) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(path.c_str());
    }
    return ok;
}
