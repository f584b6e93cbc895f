// Rich-text printing: an RTF file is read into paragraphs of formatted runs, laid out on the printer's
// page within the document's own margins (or those of the setting, side by side) and all its pages printed
// as one document titled "DavodavOvi: " and the display path.
#pragma once

#include <string>

#include "engines/job/engine_context.h"
#include "engines/job/job_result.h"
#include "engines/text/text_layout.h"

// The margins a document is printed with: a setting margin in mm from 1 up replaces the document's own
// margin on its side, 0 and below keep the document's. Answers twips.
PageMargins RtfPageMargins(const PageMargins& documentMargins, int topMm, int bottomMm, int leftMm,
                           int rightMm);

// `path` is the file to print (the locked path), `displayPath` the name shown in the title and footer.
// `resizing` scales the printed text, in per cent; the margins are in mm as RtfPageMargins takes them.
// Text without a font of its own prints in Arial. A missing file prints nothing and reports nothing; any
// other failure is two error lines (the message with `path`, then "PrintRTF" with "failed"). EngineBusy is
// set from start to end. Never throws. Printed when the whole document was delivered.
JobResult PrintRTF(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int resizing, int topMargin, int bottomMargin, int leftMargin, int rightMargin);
