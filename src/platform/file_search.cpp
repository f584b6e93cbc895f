/*
 * Lists one folder in a single readdir pass, testing names and entry types before any stat, then
 * file type, age and a given writer snapshot. What remains is sorted, cut to the limit and only
 * then checked for writers, so that the costly question covers just the files about to be
 * returned. FindFiles runs the same search and keeps the names alone. Nothing is remembered
 * between calls; further results leave through the optional pointers in the options.
 */
#include "platform/file_search.h"

#include "core/lock_marker.h"
#include "platform/file_mask.h"
#include "platform/open_writers.h"
#include "platform/write_lease.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

struct Found {
    std::u32string key;
    FoundFile file;
};

// Keys are compared by code point, so upper case matters for the signs between the two letter
// ranges: '_' (0x5F) lies above 'A' (0x41) but below 'a' (0x61), which puts "a_b" after "aab";
// lower-cased keys would reverse them. Pure ASCII names skip the conversion through QString.
std::u32string SortKey(std::string_view name) {
    std::u32string key;
    bool ascii = true;
    for (const char c : name) {
        // Where char is signed, the bytes of a multi-byte character are negative and would pass
        // for ASCII without the cast.
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii) {
        key.resize(name.size());
        for (size_t i = 0; i < name.size(); ++i) {
            const char c = name[i];
            key[i] = static_cast<char32_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        return key;
    }
    // Whole code points are upper-cased, so that a character beyond U+FFFF is not split in two.
    // Bytes that are not valid UTF-8 become replacement characters, so different names can share a
    // key; the comparison by name separates them.
    for (const char32_t c : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toUcs4()) {
        key.push_back(QChar::toUpper(c));
    }
    return key;
}

int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool TooRecent(const struct stat& st, int minAgeSeconds) {
    if (minAgeSeconds <= 0) {
        return false;
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    int64_t age = Nanoseconds(now) - Nanoseconds(st.st_mtim);
    // With a minimum of 2 seconds, a stamp 1.5 seconds ahead gives 1.5 and holds the file back,
    // while one an hour ahead gives 3600 and does not.
    if (age < 0) {
        age = -age;
    }
    // A file exactly as old as the minimum is taken. The cast comes before the multiplication
    // because 3 seconds in nanoseconds already exceed an int.
    return age < static_cast<int64_t>(minAgeSeconds) * 1000000000;
}

// An empty list matches no name, so `anyOf` pointing to an empty list selects nothing, whereas a
// null `anyOf` sets no restriction.
bool MatchesAny(const std::vector<FileMask>& masks, std::string_view name) {
    return std::any_of(masks.begin(), masks.end(),
                       [name](const FileMask& mask) { return mask.Matches(name); });
}

}  // namespace

std::vector<FoundFile> FindFileEntries(const std::string& folder, const std::string& mask,
                                       const FileSearchOptions& options) {
    std::vector<FoundFile> files;
    if (folder.empty() || mask.empty()) {
        return files;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return files;
    }
    // The descriptor belongs to `dir` and ends with closedir. Looking up names relative to it
    // needs no joined path and stays with the opened folder even if that is renamed meanwhile.
    const int dirFd = ::dirfd(dir);
    std::vector<Found> found;
    const FileMask compiled(mask);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.empty() || name[0] == '.' || (options.leaveOutLocked && CarriesLockMarker(entry->d_name))) {
            continue;
        }
        // The entry's type, where the file system gives it, spares folders and devices a look.
        if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_REG && entry->d_type != DT_LNK) {
            if (options.passedOver != nullptr && compiled.Matches(name)) {
                options.passedOver->emplace_back(name);
            }
            continue;
        }
        if (!compiled.Matches(name) || (options.anyOf != nullptr && !MatchesAny(*options.anyOf, name))) {
            continue;
        }
        struct stat st;
        // The first look is at the name itself, to learn whether it is a link. A file that
        // vanished since readdir fails here and is passed by silently.
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        // Must be noted before the second look overwrites `st`: from then on device, inode and
        // time are those of the link's target.
        const bool link = S_ISLNK(st.st_mode);
        // A link counts as what it points to: listed, so that collection can say why it is not taken.
        if ((link && ::fstatat(dirFd, entry->d_name, &st, 0) != 0) || !S_ISREG(st.st_mode)) {
            if (options.passedOver != nullptr) {
                options.passedOver->emplace_back(name);
            }
            continue;
        }
        // The age first: it costs nothing, while the first question about writers may read /proc.
        const bool closed = options.closedAfterWriting != nullptr &&
                            options.closedAfterWriting->count({st.st_dev, st.st_ino}) != 0;
        // Having been seen closing excuses a file from the age test only; an open writer still
        // holds it back.
        if ((!closed && TooRecent(st, options.minAgeSeconds)) ||
            (options.writers != nullptr && options.writers->Contains(st.st_dev, st.st_ino))) {
            if (options.heldBack != nullptr) {
                ++*options.heldBack;
            }
            continue;
        }
        // `name` points into the directory entry, which the next readdir may overwrite, hence the
        // copy.
        found.push_back({SortKey(name), {std::string(name), st.st_dev, st.st_ino, st.st_mtime, link}});
    }

    // "A.txt" and "a.txt" have equal keys; their bytes then decide, so that the order does not
    // depend on how readdir delivers them.
    const auto inOrder = [](const Found& a, const Found& b) {
        return a.key != b.key ? a.key < b.key : a.file.name < b.file.name;
    };
    std::sort(found.begin(), found.end(), inOrder);
    if (options.cutOff != nullptr) {
        *options.cutOff = false;
    }
    size_t counted = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        counted += found[i].file.link ? 0 : 1;
        // Links do not count. With a limit of 2 and the sorted entries file, link, file, file, the
        // count runs 1, 1, 2, 3, and the list is cut to the first three.
        if (counted > options.limit) {
            found.resize(i);
            if (options.cutOff != nullptr) {
                *options.cutOff = true;
            }
            break;
        }
    }

    if (options.writers == nullptr && options.leaveOutWriters && !found.empty()) {
        // The kernel answers for most files at once; /proc is read only for the rest (a link, another
        // user's file, a file system without leases, a file someone may be writing).
        std::vector<std::pair<dev_t, ino_t>> candidates;
        for (const Found& f : found) {
            if (f.file.link || !NoProcessWrites(dirFd, f.file.name.c_str(), f.file.device, f.file.inode)) {
                candidates.emplace_back(f.file.device, f.file.inode);
            }
        }
        ::closedir(dir);
        // The descriptor was needed up to the last NoProcessWrites; null keeps the closedir below
        // from closing the stream twice.
        dir = nullptr;
        const OpenWriters writers = OpenWriters::Among(std::move(candidates));
        // Files held here are not replaced by later ones: with a limit of 10 and 3 of them held, 7
        // are returned. Without candidates Among reads nothing and holds no file.
        std::erase_if(found, [&](const Found& f) {
            const bool held = writers.Contains(f.file.device, f.file.inode);
            if (held && options.heldBack != nullptr) {
                ++*options.heldBack;
            }
            return held;
        });
    }
    if (dir != nullptr) {
        ::closedir(dir);
    }

    files.reserve(found.size());
    for (Found& f : found) {
        files.push_back(std::move(f.file));
    }
    return files;
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& mask,
                                   const FileSearchOptions& options) {
    std::vector<std::string> names;
    std::vector<FoundFile> files = FindFileEntries(folder, mask, options);
    names.reserve(files.size());
    for (FoundFile& file : files) {
        names.push_back(std::move(file.name));
    }
    return names;
}
