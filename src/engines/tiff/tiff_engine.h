// TIFF, fax and SFF printing: every selected page of a multi-page TIFF file or structured fax file becomes a
// page of one document, titled with the path as passed. Pages are selected by a limit, reverse order and the
// skip modes "odd", "even" and "short", and each is treated and drawn by PrintTiffPage (tiff_page_printer.h).
// One page image is held at a time; bilevel pages reach the spooler at one bit per pixel.
#pragma once

#include <string>

#include "engines/job/engine_context.h"
#include "engines/job/job_result.h"
#include "engines/tiff/tiff_page_printer.h"

struct TiffJobOptions {
    std::string skipMode = "none";  // "odd", "even", "short"; anything else skips nothing
    int pageLimit = -1;             // -1: no limit
    bool reverse = false;
    bool isSFF = false;  // the file is a structured fax file, not a TIFF
    TiffPageOptions page;
};

// Prints the file at `path` (the locked path) on the context's printer as it is set up; `displayPath` is the
// footer text. A missing file prints nothing and reports nothing; a file that cannot be opened, is not a
// TIFF (not an SFF when isSFF is set) or cannot be counted is the error line "File open/bad format error."
// with the path. A page that fails stops the job with one error line (the failure's message and the path)
// and a beep; the pages drawn before it are printed as the document. A file whose pages are all skipped
// starts no document. EngineBusy is set from start to end. Never throws. Printed when every selected page
// was delivered (a file whose pages are all skipped included); Failed for a missing file, a file that
// cannot be opened and a document cut short by a failing page.
JobResult PrintTIFF(EngineContext& context, const std::string& path, const std::string& displayPath,
                    const TiffJobOptions& options);
