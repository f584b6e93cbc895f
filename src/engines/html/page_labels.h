// The page-number and file-name labels of a printed HTML page. Each label setting starts with a position
// letter, "H" for the header or "F" for the footer; any other first character prints the label nowhere.
#pragma once

#include <string>

struct PageLabels {
    std::string pageText;        // e.g. "HPage:": "Page:" and the page number in the header
    std::string filenameText;    // e.g. "FFile: ": "File: " and the file's name in the footer
    bool cleanFilename = false;  // the bare name (no folder, no extension) instead of the display path
};

// The line drawn in the area of `position` ('H' or 'F') of page `page` (from 1): the page label, a blank,
// the number and a blank, then the file label, a blank, the name and a blank; "" when neither label is
// for that area.
std::string PageLabelLine(const PageLabels& labels, char position, int page, const std::string& displayPath);
