#include "queue/disposition.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "core/file_utils.h"
#include "platform/rename_no_replace.h"

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithSlash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + '/';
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

Disposition::Disposition(std::string lockMarker, ErrorReporter& errors, LogLockPolicy logLock)
    : lockMarker_(std::move(lockMarker)), errors_(errors), logLock_(logLock) {}

DisposeResult Disposition::DisposeFile(const std::string& name, const std::string& folder,
                                       const std::string& destinationStem,
                                       const std::string& destinationFolder, const std::string& extension,
                                       bool locked) {
    std::string stem = name.substr(name.find_last_of('/') + 1);
    if (size_t dot = stem.find_last_of('.'); dot != std::string::npos) {
        stem.erase(dot);
    }
    std::string source = WithSlash(folder) + stem + (locked ? lockMarker_ + extension : extension);

    struct stat info {};
    if (::stat(source.c_str(), &info) == 0 && !(info.st_mode & S_IWUSR)) {
        ::chmod(source.c_str(), (info.st_mode & 07777) | S_IWUSR);
    }
    if (!IsFolder(destinationFolder)) {
        errors_.WriteErrorLine("Directory doesn't exist.", destinationFolder.c_str());
        return DisposeResult::Kept;
    }
    std::string destination = WithSlash(destinationFolder) + destinationStem + "." + extension;
    return CopyThenDelete(source.c_str(), destination.c_str()) == 0 ? DisposeResult::Moved
                                                                    : DisposeResult::Failed;
}

bool Disposition::TakeLogLock(const std::string& log, const std::string& companion) {
    for (int attempt = 0; attempt < logLock_.attempts; ++attempt) {
        if (!Exists(companion) && !Exists(log)) {
            // A new log. Creating the companion exclusively is the lock, so that two writers starting a log
            // at once cannot both believe they hold it.
            int fd = ::open(companion.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                // Another writer may have taken and given back the log between the two checks above: then
                // the log exists again and this companion holds nothing.
                if (!Exists(log)) {
                    return true;
                }
                ::unlink(companion.c_str());
                continue;
            }
        } else if (RenameNoReplace(log, companion)) {
            // The companion's time stamp is what tells others how long the lock has been held; the log's
            // own stamp is the time of its last line, which may be long ago.
            ::utimensat(AT_FDCWD, companion.c_str(), nullptr, 0);
            return true;
        }
        struct stat info {};
        if (::stat(companion.c_str(), &info) == 0 &&
            std::time(nullptr) - info.st_mtime >= logLock_.staleCompanionSeconds) {
            if (RenameNoReplace(companion, log)) {
                continue;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(logLock_.waitMilliseconds));
    }
    return false;
}

void Disposition::WriteLogLine(const std::string& folderPath, const std::string& displayPath) {
    std::string folder = folderPath.substr(0, folderPath.find_last_of('/') + 1);
    std::string log = folder + "print.log";
    std::string companion = folder + "print.tmp";
    std::string line = TimeStamp() + " " + displayPath + "\r\n";

    if (!TakeLogLock(log, companion)) {
        std::string message = "Failed to write log:" + log + " with " + displayPath;
        errors_.WriteErrorLine(message.c_str(), log.c_str());
        return;
    }
    int fd = ::open(companion.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    bool written = false;
    if (fd >= 0) {
        written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        written = ::close(fd) == 0 && written;
    }
    bool released = RenameNoReplace(companion, log);
    if (!written || !released) {
        std::string message = "Failed to write log:" + log + " with " + displayPath;
        errors_.WriteErrorLine(message.c_str(), log.c_str());
    }
}

std::string Disposition::UnmarkedPath(const std::string& lockedPath) const {
    std::string path = lockedPath;
    if (size_t at = path.find(lockMarker_); at != std::string::npos) {
        path.replace(at, lockMarker_.size(), ".");
    }
    return path;
}
