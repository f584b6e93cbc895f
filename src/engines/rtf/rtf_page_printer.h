// Prints an RTF document page by page: the body laid out as one QTextDocument within the page margins,
// each page drawn whole (text, tables with their borders and shading, pictures), the document's header
// and footer laid out anew for each page with its page number, and the file-name footer when it is on.
#pragma once

#include <string>
#include <vector>

#include "engines/job/engine_context.h"
#include "engines/text/text_layout.h"
#include "rtf/rtf_document.h"

// Lays `rtf` out for the context's printer as it is set up, within `margins` (twips from the paper's
// edges), scaled by `resizing` per cent, and prints every page as one document titled `title`. Pictures
// that cannot be drawn are added to `problems`. Throws on failure, after aborting a started document so
// that nothing reaches the printer. Returns the number of pages printed.
int PrintRtfPages(EngineContext& context, const RtfDocument& rtf, const PageMargins& margins, int resizing,
                  const std::string& title, std::vector<std::string>& problems);
