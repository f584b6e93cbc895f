// The file search of a collection pass: the files of one folder that a mask selects, with the files that
// may still be being written left out (Windows would have refused to rename those).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <set>
#include <string>
#include <utility>
#include <vector>

class FileMask;
class OpenWriters;

struct FileSearchOptions {
    const OpenWriters* writers = nullptr;  // when given, files open for writing are left out
    // When set (and no `writers` given), files open for writing are left out too, asking /proc only about
    // the files the search would otherwise take (OpenWriters::Among), and only when there are some.
    bool leaveOutWriters = false;
    int minAgeSeconds = 2;  // files modified less than this long ago are left out (0: none)
    // Files (st_dev, st_ino) a local program was seen closing after writing: they need no wait for their age.
    const std::set<std::pair<dev_t, ino_t>>* closedAfterWriting = nullptr;
    // When given, counts the files that matched but were left out for their age or an open writer, so that
    // the caller knows to look again.
    int* heldBack = nullptr;
    // Names that carry the lock marker (files already queued) are passed by without a look: a folder in
    // the middle of a burst holds hundreds of them.
    bool leaveOutLocked = false;
    // When given, a name must also match one of these masks to be looked at: a collection pass neither
    // looks at nor asks about writers of the files that no type it collects would take.
    const std::vector<FileMask>* anyOf = nullptr;
    // At most this many files other than links are returned, the first in the search's order; the files
    // after them are not asked about writers (a pass that takes a few of many asks about those few).
    size_t limit = SIZE_MAX;
    // When given, set to whether files were left out for `limit`.
    bool* cutOff = nullptr;
    // When given, receives the names the mask takes that are neither regular files nor links to one
    // (folders, pipes, devices, links that lead nowhere), so that the caller can say why they stay.
    std::vector<std::string>* passedOver = nullptr;
};

// Names (not paths) of the regular, non-hidden files of `folder` (a name starting with '.' is hidden;
// symbolic links count as what they point to) whose names match `mask` by the rules of MaskMatches.
// Sorted without regard to case as NTFS lists a folder: by the upper-cased names, then byte order.
// A folder that does not exist or cannot be read, or an empty `folder`, gives an empty list. `folder`
// may end with "/" or not.
//
// A modification time in the future counts by its distance from now, so that a clock a little ahead on
// a file server still holds a new file back while a stamp far ahead cannot hold it back for ever.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& mask,
                                   const FileSearchOptions& options = {});

// A file FindFileEntries found, with what its one look at the file learnt, so that whoever collects it
// need not ask the file system again.
struct FoundFile {
    std::string name;
    dev_t device = 0;  // of the file itself, or of what a link points to
    ino_t inode = 0;
    std::time_t modified = 0;
    bool link = false;  // the name is a symbolic link (to a regular file)
};

// FindFiles with each file's facts. One lstat per name the mask takes (none for names that the directory
// entry already shows to be folders or devices); a second one, following the link, only for a link.
std::vector<FoundFile> FindFileEntries(const std::string& folder, const std::string& mask,
                                       const FileSearchOptions& options = {});
