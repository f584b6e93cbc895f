/*
 * Chooses the pages a job visits and which of those it passes over. The engine walks PageWalk's
 * list and asks IsPageSkipped only after loading a page, which supplies the height and resolution.
 * Skipped pages still count against the limit.
 */
#include "engines/tiff/page_selection.h"

#include <algorithm>
#include <stdexcept>

SkipMode ParseSkipMode(const std::string& text) {
    if (text == "odd") {
        return SkipMode::kOdd;
    }
    if (text == "even") {
        return SkipMode::kEven;
    }
    if (text == "short") {
        return SkipMode::kShort;
    }
    return SkipMode::kNone;
}

std::vector<int> PageWalk(int pageCount, int limit, bool reverse) {
    // Reverse starts from the limit: 10 pages with limit 3 give 3, 2, 1.
    const int count = limit == -1 || limit > pageCount ? pageCount : limit;
    std::vector<int> pages;
    // A limit below -1 makes the count negative, which unclamped would become a huge size_t.
    pages.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        pages.push_back(reverse ? count - i : i + 1);
    }
    return pages;
}

bool IsPageSkipped(SkipMode mode, int pageNumber, int heightPixels, int yDpi) {
    switch (mode) {
        case SkipMode::kOdd:
            return pageNumber % 2 == 1;
        case SkipMode::kEven:
            return pageNumber % 2 == 0;
        case SkipMode::kShort:
            if (yDpi == 0) {
                throw std::runtime_error("Page " + std::to_string(pageNumber) +
                                         " has no vertical resolution to measure its length by");
            }
            // At 196 dpi, 195 rows give 0 and 196 rows give 1.
            return heightPixels / yDpi == 0;
        case SkipMode::kNone:
            break;
    }
    return false;
}
