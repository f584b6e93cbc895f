// Page selection of the TIFF engine as pure rules: the walk (limit, reverse) and the skip test.
#include "engines/tiff/page_selection.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The pages a file of `heights` (pixel rows, each at yDpi) prints, in printing order.
std::vector<int> Selected(const std::vector<int>& heights, int yDpi, int limit, bool reverse,
                          const std::string& skip) {
    std::vector<int> printed;
    for (const int n : PageWalk(static_cast<int>(heights.size()), limit, reverse)) {
        if (!IsPageSkipped(ParseSkipMode(skip), n, heights[static_cast<size_t>(n - 1)], yDpi)) {
            printed.push_back(n);
        }
    }
    return printed;
}

struct SelectionCase {
    const char* label;
    std::vector<int> heights;
    int limit;
    bool reverse;
    const char* skip;
    std::vector<int> expected;
};

const std::vector<int> kFivePages(5, 2200);
const std::vector<int> kFourPages(4, 2200);

const SelectionCase kCases[] = {
    {"AllPagesInOrder", kFivePages, -1, false, "none", {1, 2, 3, 4, 5}},
    {"LimitThreeReversed", kFivePages, 3, true, "none", {3, 2, 1}},
    {"LimitAboveThePageCount", kFourPages, 10, false, "none", {1, 2, 3, 4}},
    {"LimitZeroPrintsNothing", kFourPages, 0, false, "none", {}},
    {"AllReversed", kFourPages, -1, true, "none", {4, 3, 2, 1}},
    {"OddSkipsOddPages", kFourPages, -1, false, "odd", {2, 4}},
    {"OddReversed", kFourPages, -1, true, "odd", {4, 2}},
    {"EvenSkipsEvenPages", kFivePages, -1, false, "even", {1, 3, 5}},
    {"OddAfterTheLimit", kFivePages, 3, false, "odd", {2}},
    {"SkipModeIsCaseSensitive", kFourPages, -1, false, "Odd", {1, 2, 3, 4}},
    {"UnknownSkipModeSkipsNothing", kFourPages, -1, false, "all", {1, 2, 3, 4}},
    // 150 rows at 196 dpi are less than an inch; 196 rows are exactly one.
    {"ShortDropsATrailingStub", {2200, 2200, 150}, -1, false, "short", {1, 2}},
    {"ShortKeepsAOneInchPage", {2200, 196, 195}, -1, false, "short", {1, 2}},
};

class PageSelectionTest : public testing::TestWithParam<SelectionCase> {};

TEST_P(PageSelectionTest, PrintsTheExpectedPagesInOrder) {
    const SelectionCase& c = GetParam();
    EXPECT_EQ(Selected(c.heights, 196, c.limit, c.reverse, c.skip), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageSelectionTest, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(PageSelectionShortTest, APageWithoutVerticalResolutionCannotBeMeasured) {
    EXPECT_THROW(IsPageSkipped(SkipMode::kShort, 2, 2200, 0), std::runtime_error);
    // The other modes never look at the resolution.
    EXPECT_FALSE(IsPageSkipped(SkipMode::kOdd, 2, 2200, 0));
    EXPECT_FALSE(IsPageSkipped(SkipMode::kNone, 1, 10, 0));
}

}  // namespace
