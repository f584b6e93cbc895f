/*
 * Gives files a free name in a folder by trying numbered candidates with a rename that refuses to
 * replace. PlaceFile first renames the source directly for a move; for a copy, or when the rename
 * reports EXDEV, it builds a temporary file in the target folder and renames that. Errors travel
 * in errno beside an empty string, so cleanup calls that could change errno are wrapped in a save
 * and restore. FreeName walks the same candidates but only looks, and reserves nothing.
 */
#include "platform/file_placement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/rename_no_replace.h"

namespace {

// Bounds the search to the plain name and 9999 numbered ones; counting from 2, the last is
// "stem_10000.ext".
constexpr int kMaxCandidates = 10000;

// The numbered names of one wanted name: "stem.ext", "stem_N.ext", "stem_N+1.ext", ...
class Candidates {
  public:
    Candidates(const std::string& folder, const std::string& name, int firstNumber)
        : folder_(folder.empty() || folder.back() == '/' ? folder : folder + "/"), firstNumber_(firstNumber) {
        const size_t dot = name.find_last_of('.');
        // Only the last full stop splits the name: "a.tar.gz" gives "a.tar" and ".gz". ".profile"
        // has its only one at position 0 and stays whole, so its next name is ".profile_2".
        const bool hasExtension = dot != std::string::npos && dot != 0;
        stem_ = hasExtension ? name.substr(0, dot) : name;
        extension_ = hasExtension ? name.substr(dot) : std::string();
    }
    // The attempt-th name, from 0.
    std::string At(int attempt) const {
        if (attempt == 0) {
            return folder_ + stem_ + extension_;
        }
        // Attempt 1 gets `firstNumber_` itself: starting from 2, attempts 1 and 2 give "_2" and
        // "_3".
        return folder_ + stem_ + "_" + std::to_string(firstNumber_ + attempt - 1) + extension_;
    }
    const std::string& Folder() const { return folder_; }

  private:
    std::string folder_, stem_, extension_;
    int firstNumber_;
};

bool Present(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a link whose target is missing still counts as present.
    return ::lstat(path.c_str(), &info) == 0;
}

// Renames `from` to the first free candidate; the path, or empty with errno set.
std::string RenameToFreeName(const std::string& from, const Candidates& names, const std::string& companion) {
    for (int attempt = 0; attempt < kMaxCandidates; ++attempt) {
        std::string target = names.At(attempt);
        // For "F" with the companion ".html", an existing "F.html" rules out "F", and the search
        // goes on with "F_2" and "F_2.html".
        if (!companion.empty() && Present(target + companion)) {
            continue;
        }
        if (RenameNoReplace(from, target)) {
            return target;
        }
        // Only a taken name leads to the next candidate. Any other error would recur for each
        // name, and PlaceFile needs to see EXDEV unchanged.
        if (errno != EEXIST) {
            return std::string();
        }
    }
    errno = EEXIST;
    return std::string();
}

// write may accept only part of the block, so the pointer and the remaining size advance by what
// was taken.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Copies `source` into a new hidden temporary file in `folder`, flushed to disk, with the source's
// permission bits; its path, or empty with errno set (nothing left behind) on any failure.
std::string CopyToTemporary(const std::string& source, const std::string& folder) {
    const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        return std::string();
    }
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        errno = EINVAL;
        return std::string();
    }
    // Made in the target folder so that the final rename stays within one file system. `folder`
    // must already end in "/", as Candidates::Folder() delivers it unless it is empty; mkostemp
    // replaces the X's in this string.
    std::string temporary = folder + ".kelvane-move-XXXXXX";
    const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return std::string();
    }
    bool ok = true;
    std::vector<char> block(1 << 16);
    for (;;) {
        const ssize_t got = ::read(in, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!WriteAll(out, block.data(), static_cast<size_t>(got))) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fchmod(out, info.st_mode & 0777) == 0;
    // Flushed before the caller renames it, so that the final name does not appear ahead of the
    // content.
    ok = ok && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    const int error = errno;
    ::close(in);
    if (!ok) {
        ::unlink(temporary.c_str());
        errno = error != 0 ? error : EIO;
        return std::string();
    }
    return temporary;
}

}  // namespace

std::string PlaceFile(const std::string& source, const std::string& folder, const std::string& name,
                      PlaceMode mode, int firstNumber, const std::string& companion) {
    const Candidates names(folder, name, firstNumber);
    if (mode == PlaceMode::Move) {
        std::string placed = RenameToFreeName(source, names, companion);
        // Only EXDEV, a move across file systems, goes on to the copy below; success and every
        // other error end here.
        if (!placed.empty() || errno != EXDEV) {
            return placed;
        }
    }
    // A copy, or a move to another file system: the copy is complete on disk before it gets its name.
    const std::string temporary = CopyToTemporary(source, names.Folder());
    if (temporary.empty()) {
        return std::string();
    }
    std::string placed = RenameToFreeName(temporary, names, companion);
    if (placed.empty()) {
        // unlink may overwrite errno, and the caller needs the reason the rename failed.
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return std::string();
    }
    if (mode == PlaceMode::Move && ::unlink(source.c_str()) != 0) {
        // Two copies would archive the file twice at the next attempt.
        const int error = errno;
        ::unlink(placed.c_str());
        errno = error;
        return std::string();
    }
    return placed;
}

std::string FreeName(const std::string& folder, const std::string& name, int firstNumber) {
    const Candidates names(folder, name, firstNumber);
    std::string path = names.At(0);
    // With "a.pdf" and "a_2.pdf" present and numbering from 2, the loop stops at "a_3.pdf".
    for (int attempt = 1; Present(path) && attempt < kMaxCandidates; ++attempt) {
        path = names.At(attempt);
    }
    return path;
}
