/*
 * Picks a free name, then claims it with a rename that refuses to overwrite, so losing the name to
 * another process costs one more attempt, up to 100, and no file is replaced.
 */
#include "engines/email/message_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/unique_fd.h"
#include "mail/new_file.h"
#include "platform/rename_no_replace.h"

bool MoveToFreeName(const std::string& source, const std::string& folder, const std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string target = FreeFileName(folder, name);
        if (RenameNoReplace(source, target)) {
            return true;
        }
        if (errno == EEXIST) {
            continue;  // taken between the look and the rename
        }
        // Only a move across file systems goes on to the copy below; other rename errors would not
        // be cured by another name.
        if (errno != EXDEV) {
            return false;
        }
        const UniqueFd file(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        struct stat info {};
        if (!file.Valid() || ::fstat(file.Get(), &info) != 0) {
            return false;
        }
        if (CopyToNewFile(file.Get(), target, info.st_mode)) {
            return ::unlink(source.c_str()) == 0;
        }
        // A target that exists now counts as a name taken meanwhile, and the loop looks for
        // another.
        struct stat taken {};
        if (::lstat(target.c_str(), &taken) != 0) {
            return false;  // the copy failed for another reason than a name taken meanwhile
        }
    }
    return false;
}
