/*
 * Renames in one kernel call, or else by adding the second name before removing the first.
 */
#include "platform/rename_no_replace.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

bool RenameByLink(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        // Leave the file under its old name only, as a failed rename would.
        const int error = errno;
        ::unlink(to.c_str());
        // The cleanup unlink may change errno, which must still tell why the first one failed.
        errno = error;
        return false;
    }
    return true;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Other errors, such as EEXIST, are final and skip the link fallback.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    return RenameByLink(from, to);
}
