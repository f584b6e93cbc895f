// RunProgram: helpers for handing paths to external programs on their command lines.
#pragma once

#include <string>

class RunProgram {
  public:
    // The canonical absolute form of an existing path (links and "." / ".." resolved); empty when the
    // path does not exist. Linux has no short names, so this is the one stable spelling of a path.
    std::string ShortPathName(const char* path) const;
};
