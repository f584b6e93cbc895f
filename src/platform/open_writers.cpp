#include "platform/open_writers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IsNumber(const char* s) {
    if (*s == '\0') {
        return false;
    }
    for (; *s != '\0'; ++s) {
        if (*s < '0' || *s > '9') {
            return false;
        }
    }
    return true;
}

// Closes a directory stream however the scan of one process ends.
class DirCloser {
  public:
    explicit DirCloser(DIR* dir) : dir_(dir) {}
    ~DirCloser() {
        if (dir_ != nullptr) {
            ::closedir(dir_);
        }
    }
    DirCloser(const DirCloser&) = delete;
    DirCloser& operator=(const DirCloser&) = delete;
    DIR* get() const { return dir_; }

  private:
    DIR* dir_;
};

// The "flags:" line of an fdinfo file, octal as the kernel writes it; -1 when it cannot be read.
long ReadFlags(int fdinfoDir, const char* fdName) {
    const int fd = ::openat(fdinfoDir, fdName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    char buffer[256];
    const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (got <= 0) {
        return -1;
    }
    buffer[got] = '\0';
    const char* line = std::strstr(buffer, "flags:");
    if (line == nullptr) {
        return -1;
    }
    return std::strtol(line + 6, nullptr, 8);
}

using FileId = std::pair<dev_t, ino_t>;

// `candidates` sorted; when empty, every file counts.
void ScanProcess(const std::string& processDir, const std::vector<FileId>& candidates,
                 std::vector<FileId>& files) {
    DirCloser fds(::opendir((processDir + "/fd").c_str()));
    if (fds.get() == nullptr) {
        return;  // another user's process, or it has just ended
    }
    const int fdinfoDir = ::open((processDir + "/fdinfo").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdinfoDir < 0) {
        return;
    }
    const int fdDir = ::dirfd(fds.get());
    while (const dirent* entry = ::readdir(fds.get())) {
        if (!IsNumber(entry->d_name)) {
            continue;
        }
        // Following the fd link gives the open file itself, even when it has been renamed meanwhile. Only
        // descriptors of regular files are worth reading the access mode of (sockets, pipes and devices
        // are most of a desktop's descriptors).
        struct stat st;
        if (::fstatat(fdDir, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) {
            continue;
        }
        if (!candidates.empty() &&
            !std::binary_search(candidates.begin(), candidates.end(), FileId(st.st_dev, st.st_ino))) {
            continue;
        }
        const long flags = ReadFlags(fdinfoDir, entry->d_name);
        if (flags < 0) {
            continue;
        }
        const long access = flags & O_ACCMODE;
        if (access == O_WRONLY || access == O_RDWR) {
            files.emplace_back(st.st_dev, st.st_ino);
        }
    }
    ::close(fdinfoDir);
}

}  // namespace

OpenWriters OpenWriters::Scan() {
    OpenWriters result;
    result.taken_ = false;
    result.Take();
    return result;
}

OpenWriters OpenWriters::Among(std::vector<std::pair<dev_t, ino_t>> candidates) {
    OpenWriters result;
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    result.candidates_ = std::move(candidates);
    if (!result.candidates_.empty()) {
        result.taken_ = false;
        result.Take();
    }
    return result;
}

OpenWriters OpenWriters::OnDemand() {
    OpenWriters result;
    result.taken_ = false;
    return result;
}

void OpenWriters::Take() const {
    if (taken_) {
        return;
    }
    taken_ = true;
    const std::string procRoot = "/proc";
    DirCloser proc(::opendir(procRoot.c_str()));
    if (proc.get() == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(proc.get())) {
        if (IsNumber(entry->d_name)) {
            ScanProcess(procRoot + "/" + entry->d_name, candidates_, files_);
        }
        if (!candidates_.empty() && files_.size() >= candidates_.size()) {
            // When every candidate is found held, no further process can change the answer.
            std::sort(files_.begin(), files_.end());
            files_.erase(std::unique(files_.begin(), files_.end()), files_.end());
            if (files_.size() == candidates_.size()) {
                return;
            }
        }
    }
    std::sort(files_.begin(), files_.end());
    files_.erase(std::unique(files_.begin(), files_.end()), files_.end());
}

bool OpenWriters::Contains(dev_t device, ino_t inode) const {
    Take();
    return std::binary_search(files_.begin(), files_.end(), std::make_pair(device, inode));
}

size_t OpenWriters::size() const {
    Take();
    return files_.size();
}
