/*
 * Pads cells to the widest one in their column, measuring all rows before writing the first; the
 * first row sets how many columns are measured.
 */
#include "app/text_table.h"

#include <algorithm>

void PrintTextTable(std::ostream& out, const std::vector<std::vector<std::string>>& table) {
    if (table.empty()) {
        return;
    }
    std::vector<size_t> widths(table[0].size(), 0);
    for (const auto& row : table) {
        for (size_t i = 0; i < row.size() && i < widths.size(); ++i) {
            widths[i] = std::max(widths[i], row[i].size());
        }
    }
    for (const auto& row : table) {
        std::string line;
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // The last cell gets no padding. In a column 4 wide, "id" is followed by 4 blanks.
            if (i + 1 < row.size() && i < widths.size()) {
                line += std::string(widths[i] - row[i].size() + 2, ' ');
            }
        }
        out << line << "\n";
    }
}
