// Arbitrary bytes as a job file: every line found must be a plain file name (no folder, no line end) whose
// parts join back into a name the input holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/job_file_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string content(reinterpret_cast<const char*>(data), size);
    for (const JobFileLine& line : SplitJobFileLines(content.c_str())) {
        std::string fileName = line.name + line.extension;
        if (fileName.empty() || fileName.find_first_of("/\\\r\n") != std::string::npos ||
            content.find(fileName) == std::string::npos) {
            std::abort();
        }
        if (!line.extension.empty() &&
            (line.extension[0] != '.' || line.extension.find('.', 1) != std::string::npos)) {
            std::abort();
        }
    }
    return 0;
}
