#include "queue/disposition.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "core/printable_text.h"
#include "platform/rename_no_replace.h"
#include "queue/locked_name.h"

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// True when both name the same folder (after links and "..").
bool SameFolder(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// "stem.ext", then "stem_2.ext", "stem_3.ext", ...
std::string Candidate(const std::string& folder, const std::string& stem, const std::string& extension,
                      int number) {
    return JoinPath(folder, stem + (number == 1 ? std::string() : "_" + std::to_string(number)) + extension);
}

constexpr int kMaxCandidates = 10000;

// Renames `from` to the first free candidate name; the target path, or empty with errno set.
std::string RenameToFreeName(const std::string& from, const std::string& folder, const std::string& stem,
                             const std::string& extension) {
    for (int number = 1; number <= kMaxCandidates; ++number) {
        std::string target = Candidate(folder, stem, extension, number);
        if (RenameNoReplace(from, target)) {
            return target;
        }
        if (errno != EEXIST) {
            return std::string();
        }
    }
    errno = EEXIST;
    return std::string();
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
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

// Copies `source` into a new temporary file in `folder`, flushed to disk, with the source's permission
// bits; its path, or empty (nothing left behind) on any failure.
std::string CopyToTemporary(const std::string& source, const std::string& folder) {
    int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        return std::string();
    }
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return std::string();
    }
    std::string temporary = JoinPath(folder, ".kelvane-move-XXXXXX");
    int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
        ::close(in);
        return std::string();
    }
    bool ok = true;
    std::vector<char> block(1 << 16);
    for (;;) {
        ssize_t got = ::read(in, block.data(), block.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) {
            break;
        }
        if (!WriteAll(out, block.data(), static_cast<size_t>(got))) {
            ok = false;
            break;
        }
    }
    ok = ok && ::fchmod(out, info.st_mode & 0777) == 0;
    ok = ok && ::fsync(out) == 0;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok) {
        ::unlink(temporary.c_str());
        return std::string();
    }
    return temporary;
}

// Moves `source` into `folder` under stem + extension or the first free numbered name, never replacing
// anything; the path it got, or empty with the source untouched.
std::string MoveWithoutReplacing(const std::string& source, const std::string& folder,
                                 const std::string& stem, const std::string& extension) {
    std::string placed = RenameToFreeName(source, folder, stem, extension);
    if (!placed.empty() || errno != EXDEV) {
        return placed;
    }
    // Another file system: the copy is complete on disk before it gets its name, and the source goes last.
    std::string temporary = CopyToTemporary(source, folder);
    if (temporary.empty()) {
        return std::string();
    }
    placed = RenameToFreeName(temporary, folder, stem, extension);
    if (placed.empty()) {
        ::unlink(temporary.c_str());
        return std::string();
    }
    if (::unlink(source.c_str()) != 0) {
        // Two copies would print nothing twice but would archive the file twice at the next attempt.
        ::unlink(placed.c_str());
        return std::string();
    }
    return placed;
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // English names whatever locale the process runs in (Qt switches to the user's locale at start).
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %d", kDays[local.tm_wday % 7],
                  kMonths[local.tm_mon % 12], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  local.tm_year + 1900);
    return text;
}

}  // namespace

Disposition::Disposition(ErrorReporter& errors, LogLockPolicy logLock) : errors_(errors), logLock_(logLock) {}

DisposeResult Disposition::DisposeFile(const std::string& name, const std::string& folder,
                                       const std::string& destinationStem,
                                       const std::string& destinationFolder, const std::string& extension,
                                       bool locked, std::string* placedAt) {
    std::string stem = name.substr(name.find_last_of('/') + 1);
    if (size_t dot = stem.find_last_of('.'); dot != std::string::npos) {
        stem.erase(dot);
    }
    std::string source =
        locked ? LockedName{folder, stem, extension}.Path() : JoinPath(folder, stem + extension);

    // No chmod of a read-only file: deleting or renaming a file needs no write permission on it here, and
    // the file's modes belong to its owner.
    if (!IsFolder(destinationFolder)) {
        errors_.WriteErrorLine("Directory doesn't exist.", destinationFolder.c_str());
        return DisposeResult::NoFolder;
    }
    if (SameFolder(destinationFolder, folder)) {
        // Moving a file into the folder it is collected from would print it again at the next pass.
        errors_.WriteErrorLine("The destination folder is the collection folder.", destinationFolder.c_str());
        return DisposeResult::NoFolder;
    }
    std::string placed = MoveWithoutReplacing(source, destinationFolder, destinationStem, "." + extension);
    if (placed.empty()) {
        return DisposeResult::Failed;
    }
    if (placedAt) {
        *placedAt = placed;
    }
    return DisposeResult::Moved;
}

std::string Disposition::SetAside(const std::string& path, const std::string& collectionFolder,
                                  const std::string& wantedName) {
    std::string folder = JoinPath(collectionFolder, kFailedFolder);
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        return std::string();
    }
    struct stat info {};
    // A link planted as "failed" would lead the file out of the collection folder.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::string();
    }
    std::string stem = wantedName;
    std::string extension;
    if (size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) {
        extension = stem.substr(dot);
        stem.erase(dot);
    }
    return MoveWithoutReplacing(path, folder, stem, extension);
}

int Disposition::TakeLogLock(const std::string& log, const std::string& companion) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW;
    for (int attempt = 0; attempt < logLock_.attempts; ++attempt) {
        if (!Exists(companion) && !Exists(log)) {
            // A new log. Creating the companion exclusively is the lock, so that two writers starting a log
            // at once cannot both believe they hold it.
            int fd = ::open(companion.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
            if (fd >= 0) {
                ::flock(fd, LOCK_EX);
                // Another writer may have taken and given back the log between the two checks above: then
                // the log exists again and this companion holds nothing.
                if (!Exists(log)) {
                    return fd;
                }
                ::unlink(companion.c_str());
                ::close(fd);
                continue;
            }
        } else {
            // The writer holds the log's open file locked from before the rename until it is given back,
            // so a companion nobody holds is one whose writer died.
            int fd = ::open(log.c_str(), kFlags);
            if (fd < 0 && errno == ELOOP) {
                return -1;  // a link planted as the log is never written through
            }
            if (fd >= 0) {
                if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && RenameNoReplace(log, companion)) {
                    // The companion's time stamp tells others how long the lock has been held; the log's own
                    // stamp is the time of its last line, which may be long ago.
                    ::futimens(fd, nullptr);
                    return fd;
                }
                ::close(fd);
            }
        }
        if (CompanionAbandoned(companion) && RenameNoReplace(companion, log)) {
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(logLock_.waitMilliseconds));
    }
    return -1;
}

bool Disposition::CompanionAbandoned(const std::string& companion) const {
    struct stat info {};
    if (::lstat(companion.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    const std::time_t age = std::time(nullptr) - info.st_mtime;
    if (age >= logLock_.staleCompanionSeconds) {
        return true;  // also where locks do not reach (a share mounted without them)
    }
    // Unlocked: its writer died (the kernel dropped its lock). A second's grace covers a writer that has just
    // created a new log and not yet locked it.
    int fd = ::open(companion.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    const bool unheld = age >= 2 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return unheld;
}

void Disposition::WriteLogLine(const std::string& collectionFolder, const std::string& displayPath) {
    std::string log = JoinPath(collectionFolder, kPrintLogName);
    std::string companion = JoinPath(collectionFolder, kPrintLogLockName);
    std::string line = TimeStamp() + " " + EscapeControlCharacters(displayPath) + "\r\n";

    const int fd = TakeLogLock(log, companion);
    if (fd < 0) {
        std::string message = "Failed to write log:" + log + " with " + displayPath;
        errors_.WriteErrorLine(message.c_str(), log.c_str());
        return;
    }
    bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    // Closed (and unlocked) before it is given back: a companion just written is not taken for abandoned.
    written = ::close(fd) == 0 && written;
    bool released = RenameNoReplace(companion, log);
    if (!written || !released) {
        std::string message = "Failed to write log:" + log + " with " + displayPath;
        errors_.WriteErrorLine(message.c_str(), log.c_str());
    }
}
