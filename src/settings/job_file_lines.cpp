/*
 * Turns the text of a job file into name and extension pairs, one for each line that names a file,
 * in the order of the lines.
 */
#include "settings/job_file_lines.h"

#include "core/dyn_string.h"

std::vector<JobFileLine> SplitJobFileLines(const char* content) {
    DynString text(content);
    text.NormaliseLineEnds();
    std::string all = text.Text();
    std::vector<JobFileLine> lines;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? all.size() : end + 1;
        // Only the file name counts: the file is always looked for in the collection folder.
        std::string fileName = line.substr(line.find_last_of("/\\") + 1);
        if (fileName.empty()) {
            continue;
        }
        // The last full stop decides: "in/fax.01.tif" becomes "fax.01" and ".tif", while ".tif"
        // alone gives an empty name.
        size_t dot = fileName.find_last_of('.');
        if (dot == std::string::npos) {
            lines.push_back({fileName, {}});
        } else {
            lines.push_back({fileName.substr(0, dot), fileName.substr(dot)});
        }
    }
    return lines;
}
