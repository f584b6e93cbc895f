// Where the program's shared, read-only files (language files, help pages) are found: in the program
// folder first, so that an administrator's own copy wins, then in the installation's shared folder
// (/usr/share/kelvane for the package). Settings and state never come from the shared folder.
#pragma once

#include <string>
#include <vector>

// The shared folders, each ending with "/", in the order they are searched: the folder named by the
// environment variable KELVANE_SHARE_FOLDER alone when it is set, else share/kelvane beside the bin/
// folder of the running executable and /usr/share/kelvane.
std::vector<std::string> SharedFolders();

// The path of `name` in the program folder (ending with "/") when it is a regular file there, else in the
// first shared folder that has it; empty when none has it.
std::string FindProgramFile(const std::string& programFolder, const std::string& name);
