// Lays the blocks of an RTF model out as a QTextDocument for a paint device: paragraphs with their indents,
// spacing, tab stops and borders, runs with their character formats, tables with their column widths,
// borders, shading and merged cells, and pictures decoded into document images. Lengths become pixels
// of the device the document is laid out for.
#pragma once

#include <string>
#include <vector>

#include "rtf/rtf_document.h"

class QPaintDevice;
class RtfPictures;
class QTextDocument;

struct RtfLayoutOptions {
    int pageNumber = 0;               // > 0: the text of page-number fields; 0 keeps the text the file holds
    int pageCount = 0;                // > 0: the text of page-count fields
    bool withFootnotes = false;       // the footnotes follow the text, under a short rule
    RtfPictures* pictures = nullptr;  // shared with other documents of the same RTF; null: decoded here
};

// Fills the empty `document` with `blocks` of `rtf`, laid out for `device`. Pictures that cannot be
// drawn become framed placeholders of their size; `problems` receives one line for each such picture.
void FillRtfDocument(QTextDocument& document, const RtfDocument& rtf, const std::vector<RtfBlock>& blocks,
                     QPaintDevice& device, const RtfLayoutOptions& options,
                     std::vector<std::string>& problems);
