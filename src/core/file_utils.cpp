// File helpers: every write is looped until the whole block is stored, and the destination's close is
// checked, so that 0 really means "complete copy".
#include "core/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr size_t kBlockSize = 64 * 1024;

bool WriteAll(int fd, const char* data, size_t count) {
    while (count > 0) {
        ssize_t written = write(fd, data, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            return false;
        }
        data += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

int CopyInBlocks(const char* source, const char* destination) {
    if (source == nullptr || destination == nullptr) {
        return -1;
    }
    int in = open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return -1;
    }
    // Opening the source itself as destination would empty it before a byte was read.
    struct stat sourceInfo;
    struct stat destinationInfo;
    if (fstat(in, &sourceInfo) == 0 && stat(destination, &destinationInfo) == 0 &&
        sourceInfo.st_dev == destinationInfo.st_dev && sourceInfo.st_ino == destinationInfo.st_ino) {
        close(in);
        return -2;
    }
    int out = open(destination, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        close(in);
        return -2;
    }
    int result = 0;
    static thread_local char block[kBlockSize];
    while (result == 0) {
        ssize_t got = read(in, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            result = -1;
            break;
        }
        if (got == 0) {
            break;
        }
        if (!WriteAll(out, block, static_cast<size_t>(got))) {
            result = -2;
        }
    }
    close(in);
    if (close(out) != 0 && result == 0) {
        result = -2;
    }
    return result;
}
