// The command-line settings editor: lists, shows, adds, changes, removes, exports and imports settings in
// the settings data file, refusing what the setting details dialog refuses. Kept apart from main() so the
// tests can run it on a temporary program folder.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Runs one command (args without the program name). Returns the process exit code: 0 done, 1 refused or
// failed, 2 usage error. Output goes to `out`, messages to `err`.
int RunSettingsTool(const std::vector<std::string>& args, const std::string& programFolder, std::istream& in,
                    std::ostream& out, std::ostream& err);
