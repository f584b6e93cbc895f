/*
 * Splits the text of job files with SplitJobFileLines and compares the name and extension of each
 * entry, in the order of the lines.
 */
#include "settings/job_file_lines.h"

#include <gtest/gtest.h>

TEST(JobFileLines, SplitsLinesIntoNameAndExtension) {
    struct Case {
        const char* content;
        // Folders are cut off at either kind of slash, and the last dot starts the extension, so
        // report.old.pdf gives report.old and .pdf. Blank lines and "folder/" give no entry.
        std::vector<std::pair<std::string, std::string>> lines;
    } cases[] = {
        {"b.tif\r\na.tif", {{"b", ".tif"}, {"a", ".tif"}}},
        {"C:\\elsewhere\\X.TIF\r/srv/in/report.old.pdf\n", {{"X", ".TIF"}, {"report.old", ".pdf"}}},
        {"\n\r\n\nREADME\nfolder/\n", {{"README", ""}}},
        {"..\n.hidden", {{".", "."}, {"", ".hidden"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        std::vector<std::pair<std::string, std::string>> got;
        for (const JobFileLine& line : SplitJobFileLines(c.content)) {
            got.emplace_back(line.name, line.extension);
        }
        EXPECT_EQ(got, c.lines);
    }
}
