// The first start of a personal server (the desktop entry's program folder under the user's home): a
// configuration to start from instead of none, made with the settings tool's own checks. One setting
// "Kelvane" collects ~/Kelvane and moves printed files to ~/Kelvane/done, and the error file goes into
// the program folder.
#pragma once

#include <string>
#include <vector>

#include "app/program_folder.h"

// Writes the general settings and the one setting when the program folder has neither a settings data file
// nor general settings yet; returns a line for each thing made, or why it could not be made.
std::vector<std::string> MakePersonalConfiguration(const ProgramFolder& folder, const std::string& home);
