// HTML printing: a page is loaded and printed by the server's web engine (web_page_renderer.h) as a
// browser prints it, on the paper and in the orientation the printer set-up chose, within the setting's
// four margins. The page-number and file-name labels are then stamped in the header or footer area of
// every page (pdf_label_stamp.h), and the PDF is delivered whole, titled "DavodavOvi: " and the display
// path, through the printer's PDF output (CUPS or the built-in printer). Images, stylesheets and every
// other file the page names come only from the collection folder; once the page is printed the pictures
// it showed are moved, copied or deleted as the setting says (picture_disposal.h).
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
// prints nothing and reports nothing; any other failure (a page that cannot be loaded, a web engine that
// ends or does not finish within its time limit, an output that refuses the PDF) is one error line (the
// message with `path`) and leaves the pictures where they were. EngineBusy is set from start to end.
// Never throws.
JobResult PrintHTML(EngineContext& context, const std::string& path, const std::string& displayPath,
                    const HtmlJobOptions& options);
