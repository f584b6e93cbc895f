// RunProgram: realpath gives the canonical form.
#include "core/run_program.h"

#include <climits>
#include <cstdlib>

std::string RunProgram::ShortPathName(const char* path) const {
    if (path == nullptr || *path == '\0') {
        return {};
    }
    // Given nullptr as its buffer, realpath allocates the result with malloc, hence the std::free
    // once it is copied.
    char* resolved = realpath(path, nullptr);
    if (resolved == nullptr) {
        return {};
    }
    std::string result(resolved);
    std::free(resolved);
    return result;
}
