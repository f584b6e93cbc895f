/*
 * Moves the settings list between memory and disk through POSIX file descriptors. Start-up tries a
 * load first; if that throws, a file that is still present is copied aside, and the list as it
 * then stands is saved back to the same path. A save fills a temporary sibling, flushes it and
 * renames it into place. A failed open, read, write or rename is thrown as SettingsFileError,
 * while exceptions from parsing pass through the load unchanged until start-up catches them.
 */
#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "core/file_utils.h"

namespace {

// Uses errno as it stands at the call, so callers put the saved value back after cleanup calls
// that may change it.
std::string ErrnoText(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// One write may take only part of the data: if 60 of 100 bytes go out, the pointer advances by 60
// and the loop retries the other 40.
bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

std::string SettingsFilePath(const std::string& programFolder) {
    return programFolder + kSettingsFileName;
}

void SaveSettingsFile(SettingsLL& settings, const std::string& path) {
    const unsigned char* data = nullptr;
    int size = settings.Serialise(&data);

    // mkstemp replaces the six X in place, so this string then holds the real name for the later
    // rename or unlink.
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        throw SettingsFileError(ErrnoText("Cannot create", temporary));
    }
    // Keep the permissions of the file being replaced; a new file gets the usual 0644 less the umask.
    struct stat old {};
    // mkstemp creates the file readable by its owner alone, hence the explicit mode.
    mode_t mode = 0644;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, so it is put back at once. A mask of 077 turns
        // 0644 into 0600.
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    ::fchmod(fd, mode);

    // Flushed before the rename, so that the final name does not come to refer to data still
    // missing from the disk.
    bool ok = WriteAll(fd, data, static_cast<size_t>(size)) && ::fsync(fd) == 0;
    int savedErrno = errno;
    // Closing can report a late write error; it counts only when no earlier step failed, so the
    // first cause is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        errno = savedErrno;
        throw SettingsFileError(ErrnoText("Cannot write", path));
    }
    // Replacing the old file is the point here, so this is the plain replacing rename.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        savedErrno = errno;
        ::unlink(temporary.c_str());
        errno = savedErrno;
        throw SettingsFileError(ErrnoText("Cannot replace", path));
    }
}

void LoadSettingsFile(SettingsLL& settings, const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw SettingsFileError(ErrnoText("Cannot open", path));
    }
    std::vector<unsigned char> content;
    unsigned char block[65536];
    for (;;) {
        ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            int savedErrno = errno;
            ::close(fd);
            errno = savedErrno;
            throw SettingsFileError(ErrnoText("Cannot read", path));
        }
        if (got == 0) {
            break;
        }
        content.insert(content.end(), block, block + got);
    }
    ::close(fd);
    settings.Parse(content.data(), static_cast<int>(content.size()), true);
}

std::string FreeDamagedCopyName(const std::string& path) {
    // Made with O_EXCL: a copy kept after an earlier damage is never written over.
    for (int number = 1; number < 10000; ++number) {
        std::string copy =
            path + kDamagedSuffix + (number == 1 ? std::string() : "." + std::to_string(number));
        int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            return copy;
        }
        // Only a taken name justifies trying the next number; another error, such as a missing
        // folder, would most likely recur.
        if (errno != EEXIST) {
            return std::string();
        }
    }
    return std::string();
}

std::string KeepDamagedCopy(const std::string& path) {
    std::string copy = FreeDamagedCopyName(path);
    if (copy.empty() || CopyInBlocks(path.c_str(), copy.c_str()) != 0) {
        throw SettingsFileError("Cannot keep a copy of the damaged settings file as " + copy);
    }
    return copy;
}

StartupLoad LoadSettingsAtStartup(SettingsLL& settings, const std::string& path, std::string& error) {
    StartupLoad result = StartupLoad::Loaded;
    try {
        LoadSettingsFile(settings, path);
        return StartupLoad::Loaded;
    } catch (const SettingsFileError& e) {
        error = e.what();
        // A file that exists but cannot be read is kept like a damaged one: writing an empty list over it
        // would lose every setting in it.
        result = ::access(path.c_str(), F_OK) == 0 ? StartupLoad::Repaired : StartupLoad::Created;
    } catch (...) {
        // Parsing signals damage with an int, which carries no text, so the message is built here.
        error = "damaged settings data file " + path;
        result = StartupLoad::Repaired;
    }
    if (result == StartupLoad::Repaired) {
        // Without the copy, writing back would destroy the unread settings for good.
        error += "; a copy was kept as " + KeepDamagedCopy(path);
    }
    // Runs for Created too, so a missing file exists after the first start. If keeping the copy
    // throws, this line is not reached and the original stays as it was.
    SaveSettingsFile(settings, path);
    return result;
}
