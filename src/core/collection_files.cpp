/*
 * Decides from the name alone, without touching the disk, by trying one kind of system file after
 * another. Comparison is on a lower-case copy, except that the lock marker is looked for in the
 * name as given.
 */
#include "core/collection_files.h"

#include <cctype>
#include <string>

#include "core/lock_marker.h"

namespace {

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

bool StartsWith(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

bool IsSystemFile(std::string_view name) {
    const std::string lower = Lower(name);
    const size_t slash = lower.find('/');
    // Looks at the first folder only: "Failed/a.png" matches, "x/failed/a.png" does not.
    if (slash != std::string::npos && lower.substr(0, slash) == kFailedFolder) {
        return true;
    }
    // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole name is the leaf.
    const std::string leaf = lower.substr(lower.find_last_of('/') + 1);
    if (leaf == kPrintLogName || leaf == kPrintLogLockName || CarriesLockMarker(std::string(name))) {
        return true;
    }
    // "*.job" also takes "x.jobs": a mask's three-letter extension matches longer ones that start with it.
    const size_t dot = leaf.find_last_of('.');
    if (dot != std::string::npos && StartsWith(std::string_view(leaf).substr(dot + 1), "job")) {
        return true;
    }
    // The prefix also takes in copies with something appended, such as "davodavovi.dat.1".
    return StartsWith(leaf, "davodavovi.dat") || leaf == "kelvane-machine.ini" ||
           (StartsWith(leaf, "kelvane_") && EndsWith(leaf, ".ini"));
}
