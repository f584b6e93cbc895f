// A server's claim on a file it has locked: an exclusive lock (flock) on an open description of the file,
// held for as long as the claim lives. Several servers may share one collection folder (on NFS too, whose
// lock manager carries such locks); the claim is how one tells a file queued by a live server from one
// left by a server that died, whose locks the kernel released with its descriptors.
#pragma once

#include <sys/types.h>

#include <string>

class FileClaim {
  public:
    FileClaim() = default;
    ~FileClaim();
    FileClaim(FileClaim&& other) noexcept;
    FileClaim& operator=(FileClaim&& other) noexcept;
    FileClaim(const FileClaim&) = delete;
    FileClaim& operator=(const FileClaim&) = delete;

    // Opens `path` without following a symbolic link and takes its exclusive lock without waiting. The
    // claim is invalid when the name is a link or not a regular file, cannot be opened, or another claim
    // (of this process or another) holds the file.
    static FileClaim Take(const std::string& path);

    bool Valid() const { return fd_ >= 0; }
    // True when `path` still names the claimed file itself (not a link, not another file put in its place).
    bool Names(const std::string& path) const;

    // Raises this process's soft limit of open files to its hard limit: every queued file holds one.
    static void RaiseOpenFileLimit();

  private:
    FileClaim(int fd, dev_t device, ino_t inode) : fd_(fd), device_(device), inode_(inode) {}
    int fd_ = -1;
    // The claimed file's identity, as Take found it: it cannot change while the descriptor is open.
    dev_t device_ = 0;
    ino_t inode_ = 0;
};
