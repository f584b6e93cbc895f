// The settings data file "davodavovi.dat" beside the executable: the record stream of the settings list.
// Layout in doc/settings-file.md. Saving replaces the file atomically; loading replaces the list's content.
#pragma once

#include <stdexcept>
#include <string>

#include "settings/settings_ll.h"

inline constexpr const char* kSettingsFileName = "davodavovi.dat";
inline constexpr const char* kDamagedSuffix = ".damaged";

class SettingsFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// programFolder ends with "/".
std::string SettingsFilePath(const std::string& programFolder);

// Serialises the list into a new file in the same folder and renames it over `path`, so a crash or a full
// disk leaves either the old or the new content, never half of one. Throws SettingsFileError; the list
// is unchanged either way.
void SaveSettingsFile(SettingsLL& settings, const std::string& path);

// Reads the whole file and parses it into the list; the settings held before are destroyed. Throws
// SettingsFileError when the file cannot be read, and int 1 when the stream is damaged (the settings read
// before the damage stay in the list).
void LoadSettingsFile(SettingsLL& settings, const std::string& path);

enum class StartupLoad { Loaded, Created, Repaired };

// The first free name of path + ".damaged", ".damaged.2", ".damaged.3" ..., created empty so that no
// one else takes it; empty when none could be made.
std::string FreeDamagedCopyName(const std::string& path);

// Copies the damaged file `path` to the first free ".damaged" name, so that the settings after the damage
// can be recovered by hand (a copy kept after an earlier damage is never written over). Returns the copy's
// name; throws SettingsFileError when no copy could be made.
std::string KeepDamagedCopy(const std::string& path);

// Start-up: load the file; when that fails, keep a copy of a damaged file (KeepDamagedCopy) and write the
// list as read so far over it. `error` receives what went wrong. Throws SettingsFileError only when the
// file cannot be copied or written back.
StartupLoad LoadSettingsAtStartup(SettingsLL& settings, const std::string& path, std::string& error);
