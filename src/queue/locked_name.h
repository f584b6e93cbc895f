// Locked names, made and taken apart in this one place (doc/locked-names.md): file N.E of folder F
// collected as type T is renamed to F/B_kv@lk_T, where B is N with its full stops made underscores; its
// display path, which print titles, footers and the print log show, is F/B.T.
#pragma once

#include <optional>
#include <string>

#include "core/lock_marker.h"
#include "queue/queue_row.h"

// `name` in `folder`, with one "/" between them. An empty folder is the root folder ("/name"), as a
// collection pass on an empty path has always locked its files there.
std::string JoinPath(const std::string& folder, const std::string& name);

// The path of a locked path with its marker made a full stop: F/B_kv@lk_T becomes F/B.T. Only the last
// file name of the path is looked at, so a folder whose name holds the marker stays as it is; a path that
// is not locked is returned unchanged.
std::string UnmarkedPath(const std::string& lockedPath);

struct LockedName {
    std::string folder;  // F, the collection folder, as the setting names it
    std::string base;    // B
    std::string type;    // T, a file type name ("TIFF", "TXT", ...)

    // The locked name file `fileName` of `folder` gets when it is collected as `type`.
    static LockedName ForFile(const std::string& folder, const std::string& fileName,
                              const std::string& type);
    // The locked name of a queued file.
    static LockedName Of(const QueueRow& row);
    // Takes a locked file name of `folder` apart; nothing when `fileName` carries no marker. The type is
    // what follows the last marker (type names never hold one).
    static std::optional<LockedName> Parse(const std::string& folder, const std::string& fileName);

    std::string FileName() const;     // B_kv@lk_T
    std::string Path() const;         // F/B_kv@lk_T
    std::string DisplayName() const;  // B.T, also the name the unlock pass gives the file back under
    std::string DisplayPath() const;  // F/B.T
};
