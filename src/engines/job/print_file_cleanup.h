// Print files left behind: a document is drawn into a temporary file in the built-in printer's folder
// before it gets its name there. A server that crashed mid-document leaves that file; the next start
// removes it. A printer object holds a lock on its temporary file while it prints, so that a server
// sharing the program folder never loses a document in progress to another's clean-up.
#pragma once

#include <string>

// Temporary print files are named this prefix plus six random characters.
inline constexpr const char* kPrintFilePrefix = ".kelvane-print-";

// Removes every temporary print file in `folder` that no printer object holds; returns how many.
int RemoveAbandonedPrintFiles(const std::string& folder);
