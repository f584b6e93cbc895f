// The settings tool's tables on a terminal: left-aligned columns two spaces apart, the first row the
// column heads, as lpstat and systemctl print theirs.
#pragma once

#include <ostream>
#include <string>
#include <vector>

void PrintTextTable(std::ostream& out, const std::vector<std::vector<std::string>>& table);
