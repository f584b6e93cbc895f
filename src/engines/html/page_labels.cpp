/*
 * Builds the label text for one area of one page; a label joins when its first character equals
 * the area's letter.
 */
#include "engines/html/page_labels.h"

namespace {

// Only the last extension goes: "/in/a.b.html" gives "a.b", and ".html" gives an empty name.
std::string BareName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

}  // namespace

std::string PageLabelLine(const PageLabels& labels, char position, int page, const std::string& displayPath) {
    std::string line;
    // The empty check must come before the index. "HPage:" on page 3 gives "Page: 3 " for 'H'.
    if (!labels.pageText.empty() && labels.pageText[0] == position) {
        line += labels.pageText.substr(1) + " " + std::to_string(page) + " ";
    }
    if (!labels.filenameText.empty() && labels.filenameText[0] == position) {
        line += labels.filenameText.substr(1) + " " +
                (labels.cleanFilename ? BareName(displayPath) : displayPath) + " ";
    }
    return line;
}
