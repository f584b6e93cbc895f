// The file types the server handles, in the order in which it walks them, with the setting fields that
// belong to each type. Collection, job files, job processing and printer set-up all read this one table.
#pragma once

#include <span>
#include <string_view>

#include "settings/settings_ll_entry.h"

struct FileType {
    static constexpr unsigned kNone = 0;

    const char* name;  // "TIFF", "RTF", ... as queue rows and locked names carry it
    unsigned printer;
    unsigned mask;          // kNone for PDF and DOC, which have the fixed masks below
    const char* fixedMask;  // "*.pdf", "*.doc"; nullptr for the others
    unsigned moveDir;
    unsigned orientation;  // kNone for PDF and DOC, as are the page fields below
    unsigned width;
    unsigned height;
    unsigned paperSize;
    unsigned color;           // kNone for TXT (always colour)
    unsigned filenameFooter;  // kNone for HTML, PDF, DOC
};

std::span<const FileType> AllFileTypes();
const FileType* FindFileType(std::string_view name);
