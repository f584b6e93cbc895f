// Which pages of a multi-page file print, and in which order: the page limit, reverse order and the
// skip modes "odd", "even" and "short". Page numbers are 1-based positions in the file.
#pragma once

#include <string>
#include <vector>

enum class SkipMode { kNone, kOdd, kEven, kShort };

// "odd", "even" and "short", compared exactly; any other text skips nothing.
SkipMode ParseSkipMode(const std::string& text);

// The page numbers to visit, in order: the first min(pageCount, limit) pages (all of them for a limit of
// -1), forward or from the last of them back to the first.
std::vector<int> PageWalk(int pageCount, int limit, bool reverse);

// The skip test of page `pageNumber`. "short" skips a page less than one inch tall (height div yDpi is 0)
// and throws std::runtime_error for a page without vertical resolution, which it cannot measure.
bool IsPageSkipped(SkipMode mode, int pageNumber, int heightPixels, int yDpi);
