// HTML printing: a page is laid out with QTextDocument (white paper, "Times New Roman", "Courier New" for
// preformatted text, backgrounds printed) on the printer's page within the setting's four margins, with the
// page-number and file-name labels in the header or footer area of every page, and all its pages printed as
// one document titled "DavodavOvi: " and the display path. Images, stylesheets and every other resource the
// page asks for come only from the collection folder (ServedDocument); once the document is printed the
// pictures it showed are moved, copied or deleted as the setting says (picture_disposal.h).
#pragma once

#include <string>

#include "engines/html/page_labels.h"
#include "engines/job/engine_context.h"
#include "engines/job/job_result.h"

struct HtmlJobOptions {
    std::string collectionFolder;  // the setting's Path: relative requests resolve here, nothing outside
    // Margins in mm from the paper's edges, as the setting's decimal texts read (never inside the
    // printer's unprintable border).
    double marginTop = 10;
    double marginLeft = 10;
    double marginRight = 10;
    double marginBottom = 10;
    PageLabels labels;
    bool leaveImages = false;  // keep the image files that were used
    std::string imageMoveDir;  // where used image files go; empty: none
    std::string pageMask;      // the setting's HTML mask: the folder's other pages (picture_disposal.h)
};

// `path` is the file to print (the locked path), `displayPath` the name shown in the title and labels.
// Printed when the document reached the spooler (or the built-in printer's folder) whole. A missing file
// prints nothing and reports nothing; any other failure is one error line (the message with `path`) and
// leaves the pictures where they were. EngineBusy is set from start to end. Never throws.
JobResult PrintHTML(EngineContext& context, const std::string& path, const std::string& displayPath,
                    const HtmlJobOptions& options);
