// The files the system keeps in a collection folder for itself (the print log, its rename lock, the folder
// of set-aside files) and the question whether a name there is one of the system's own files, which no page
// may take with it and no mask may print.
#pragma once

#include <string_view>

inline constexpr const char* kFailedFolder = "failed";
inline constexpr const char* kPrintLogName = "print.log";
inline constexpr const char* kPrintLogLockName = "print.tmp";

// True for `name`, a path relative to the collection folder ("failed/a.png", "print.log"), when it names
// one of the system's files: the print log and its lock, anything under the set-aside folder, a locked
// (queued) file, a job file ("*.job", with its mask's 8.3 reading), the settings data file and its kept
// copies, the machine settings and the language files (the names settings/settings_file.h and
// platform/registry.h make, for a collection folder that is also the program folder). Compared as the system
// makes them (the print log and the folder in any letter case, as on a share that ignores case).
bool IsSystemFile(std::string_view name);
