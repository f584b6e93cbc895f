// The file search of a collection pass: the files of one folder that a mask selects, with the files that
// may still be being written left out (Windows would have refused to rename those).
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

class OpenWriters;

struct FileSearchOptions {
    const OpenWriters* writers = nullptr;  // when given, files open for writing are left out
    int minAgeSeconds = 2;                 // files modified less than this long ago are left out (0: none)
    // Files (st_dev, st_ino) a local program was seen closing after writing: they need no wait for their age.
    const std::set<std::pair<dev_t, ino_t>>* closedAfterWriting = nullptr;
    // When given, counts the files that matched but were left out for their age or an open writer, so that
    // the caller knows to look again.
    int* heldBack = nullptr;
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
