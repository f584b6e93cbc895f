#include "queue/error_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/printable_text.h"

ErrorFile::ErrorFile(std::string errorPath) : errorPath_(std::move(errorPath)) {}

std::string ErrorFile::Path() const {
    std::string path = errorPath_;
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path + kFileName;
}

void ErrorFile::WriteErrorLine(const char* message, const char* detail) {
    // Messages and details carry file names: their control characters must not break or forge a line.
    std::string line = EscapeControlCharacters(message ? message : "") + " (" +
                       EscapeControlCharacters(detail ? detail : "") + ")\r\n";
    std::string path = Path();
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        // One write call with O_APPEND: lines of concurrent writers never interleave.
        ssize_t written = ::write(fd, line.data(), line.size());
        bool ok = written == static_cast<ssize_t>(line.size());
        if (::close(fd) == 0 && ok) {
            return;
        }
    }
    int error = errno;
    std::fprintf(stderr, "kelvane: cannot write %s (%s): %s", path.c_str(), std::strerror(error),
                 line.c_str());
}
