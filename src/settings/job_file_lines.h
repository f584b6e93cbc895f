// The lines of a job file, reduced to what collection uses: each line's file name (any folder in front of
// it, written with "/" or "\", dropped) split into name and extension. Format in doc/job-files.md.
#pragma once

#include <string>
#include <vector>

struct JobFileLine {
    std::string name;       // the file name without its extension
    std::string extension;  // from the last full stop on, full stop included; empty when there is none
};

// `content` ends at its first NUL; lines end with CR LF, CR or LF; empty lines are left out.
std::vector<JobFileLine> SplitJobFileLines(const char* content);
