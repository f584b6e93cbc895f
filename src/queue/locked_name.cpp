/*
 * Converts between original, locked and display names by string work alone, without touching the
 * disk. ForFile and Parse produce the three parts, and the path and name methods join them again.
 * The original ending is not kept, so a display name shows the type in its place.
 */
#include "queue/locked_name.h"

#include <string_view>

namespace {

constexpr std::string_view kMarker = LockMarker;

// Where the file name of `path` starts: after its last "/".
size_t NameStart(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

std::string UnmarkedPath(const std::string& lockedPath) {
    const size_t start = NameStart(lockedPath);
    // The folder can stay empty here because DisplayName does not use it; the original folder text
    // is put back in front.
    std::optional<LockedName> locked = LockedName::Parse(std::string(), lockedPath.substr(start));
    return locked ? lockedPath.substr(0, start) + locked->DisplayName() : lockedPath;
}

LockedName LockedName::ForFile(const std::string& folder, const std::string& fileName,
                               const std::string& type) {
    std::string base = fileName;
    // The ending must go before the loop, which leaves no full stop to find. "a.b.tif" collected
    // as TIFF gives base "a_b" and display name "a_b.TIFF".
    if (size_t dot = base.find_last_of('.'); dot != std::string::npos) {
        base.erase(dot);
    }
    for (char& c : base) {
        if (c == '.') {
            c = '_';
        }
    }
    return {folder, base, type};
}

LockedName LockedName::Of(const QueueRow& row) {
    // The row's file is taken as the base as it stands; no ending is dropped and no full stop
    // replaced.
    return {row.path, row.file, row.type};
}

std::optional<LockedName> LockedName::Parse(const std::string& folder, const std::string& fileName) {
    // Searching from the end lets the base itself hold a marker: "x_kv@lk_y_kv@lk_TXT" gives base
    // "x_kv@lk_y" and type "TXT".
    const size_t at = fileName.rfind(kMarker);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    return LockedName{folder, fileName.substr(0, at), fileName.substr(at + kMarker.size())};
}

std::string LockedName::FileName() const {
    return base + LockMarker + type;
}

std::string LockedName::Path() const {
    return JoinPath(folder, FileName());
}

std::string LockedName::DisplayName() const {
    return base + "." + type;
}

std::string LockedName::DisplayPath() const {
    return JoinPath(folder, DisplayName());
}
