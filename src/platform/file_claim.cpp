/*
 * Ties an exclusive flock to the lifetime of one descriptor. Take opens, checks and locks the file
 * and records its device and inode; Names later compares a path with that record. Moving a claim
 * hands over the descriptor, and closing it gives up the lock, so `fd_` must have one owner at a
 * time.
 */
#include "platform/file_claim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

FileClaim::~FileClaim() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

FileClaim::FileClaim(FileClaim&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), device_(other.device_), inode_(other.inode_) {}

FileClaim& FileClaim::operator=(FileClaim&& other) noexcept {
    if (this != &other) {
        // The claim held until now is given up before the other is taken over.
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

FileClaim FileClaim::Take(const std::string& path) {
    // NFS carries an exclusive flock only on a descriptor open for writing; a file the server may only read
    // is still claimed locally.
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // O_NONBLOCK keeps the open from hanging on a FIFO; the file type is checked afterwards, on
    // the descriptor itself.
    int fd = ::open(path.c_str(), O_RDWR | kFlags);
    if (fd < 0) {
        fd = ::open(path.c_str(), O_RDONLY | kFlags);
    }
    if (fd < 0) {
        return FileClaim();
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return FileClaim();
    }
    return FileClaim(fd, info.st_dev, info.st_ino);
}

bool FileClaim::Names(const std::string& path) const {
    struct stat named {};
    // Inode numbers are unique only within one file system, so the device must match too. lstat
    // reports a link as a link, so it fails the regular-file test.
    return fd_ >= 0 && ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
           device_ == named.st_dev && inode_ == named.st_ino;
}

void FileClaim::RaiseOpenFileLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}
