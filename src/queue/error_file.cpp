#include "queue/error_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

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
    ++linesWritten_;
    // Messages and details carry file names: their control characters must not break or forge a line.
    std::string text = EscapeControlCharacters(message ? message : "") + " (" +
                       EscapeControlCharacters(detail ? detail : "") + ")";
    std::string line = text + "\r\n";
    std::string path = Path();
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) {
        // One write call with O_APPEND: lines of concurrent writers never interleave.
        ssize_t written = ::write(fd, line.data(), line.size());
        bool ok = written == static_cast<ssize_t>(line.size());
        if (::close(fd) == 0 && ok) {
            ToStandardError(text);
            return;
        }
    }
    int error = errno;
    ToStandardError("cannot write " + path + " (" + std::strerror(error) + "): " + text);
}

void ErrorFile::ToStandardError(const std::string& text) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line = std::string(stamp) + " kelvane: " + text + "\n";
    // One write, so that lines of the passes and of the start-up report never mix.
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}
