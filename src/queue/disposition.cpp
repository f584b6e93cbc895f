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

#include "core/printable_text.h"
#include "platform/file_placement.h"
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

// "failed" gets the collection folder's group and group permissions (and its set-group-ID bit), so that
// whoever may drop a file may take a set-aside file back; others get what the umask allows.
void ShareLikeCollectionFolder(const std::string& failed, const std::string& collectionFolder) {
    struct stat collection {};
    if (::stat(collectionFolder.c_str(), &collection) != 0) {
        return;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode =
        0700 | (collection.st_mode & (S_IRWXG | S_ISGID)) | (0007 & ~mask & collection.st_mode);
    // The group first: changing it may clear the set-group-ID bit that chmod then sets.
    if (::chown(failed.c_str(), static_cast<uid_t>(-1), collection.st_gid) != 0) {
        return;  // not a member of that group: the folder stays private rather than shared with the wrong one
    }
    ::chmod(failed.c_str(), mode);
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
    std::string placed = PlaceFile(source, destinationFolder, destinationStem + "." + extension);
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
    if (::mkdir(folder.c_str(), 0700) == 0) {
        ShareLikeCollectionFolder(folder, collectionFolder);
    } else if (errno != EEXIST) {
        return std::string();
    }
    struct stat info {};
    // A link planted as "failed" would lead the file out of the collection folder.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return std::string();
    }
    return PlaceFile(path, folder, wantedName);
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
