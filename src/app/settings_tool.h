// The command-line settings editor: lists, shows, adds, changes, removes, exports and imports settings in
// the settings data file, refusing what the setting details dialog refuses and warning about printers and
// folders the server will not be able to use; checks a whole installation; and shows and changes the
// running server's queue. Kept apart from main() so the tests can run it on a temporary program folder.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "app/program_folder.h"

// Runs one command (args without the program name). `folder` is the program folder chosen from the
// environment; the option --program-folder DIR (or --folder DIR) in `args` replaces it. Returns the
// process exit code: 0 done, 1 refused, failed or problems found, 2 usage error. Output goes to `out`,
// messages and warnings to `err`. After a change a running server is asked to reload.
int RunSettingsTool(const std::vector<std::string>& args, const ProgramFolder& folder, std::istream& in,
                    std::ostream& out, std::ostream& err);

// The same with `programFolder` as a folder named on the command line.
int RunSettingsTool(const std::vector<std::string>& args, const std::string& programFolder, std::istream& in,
                    std::ostream& out, std::ostream& err);

// True when the command in `args` prints (preview), which needs a QApplication rather than a
// QCoreApplication.
bool SettingsToolPrints(const std::vector<std::string>& args);
