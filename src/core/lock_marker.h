// The marker a collected file's locked name carries between its base name and its type. Here, below every
// library that meets locked files, so that none keeps a copy; queue/locked_name.h makes and takes apart the
// names themselves.
#pragma once

#include <string>

inline constexpr const char* LockMarker = "_kv@lk_";

// True when the file name carries the marker: a file under such a name is queued (or was, by a server that
// is gone), and no mask collects it again.
inline bool CarriesLockMarker(const std::string& fileName) {
    return fileName.find(LockMarker) != std::string::npos;
}
