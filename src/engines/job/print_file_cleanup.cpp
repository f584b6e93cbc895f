/*
 * Scans one folder for names with the print-file prefix and deletes those whose lock it can take
 * at once. Files it cannot open, lock or unlink stay and are not counted.
 */
#include "engines/job/print_file_cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>

int RemoveAbandonedPrintFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return 0;
    }
    int removed = 0;
    const size_t prefixLength = std::strlen(kPrintFilePrefix);
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strncmp(entry->d_name, kPrintFilePrefix, prefixLength) != 0) {
            continue;
        }
        const std::string path = folder + "/" + entry->d_name;
        // O_NONBLOCK keeps a FIFO with a matching name from hanging the scan; O_NOFOLLOW makes a
        // symbolic link fail to open, so it is skipped.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            continue;
        }
        // A printer at work holds its file locked.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}
