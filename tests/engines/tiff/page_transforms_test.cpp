// The page treatments of the TIFF engine: fix fax Y, scale to fax, crop and the no-scale-up rule.
#include "engines/tiff/page_transforms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "engines/tiff/working_page.h"
#include "tiff_fixtures.h"

namespace {

// Every 37th source row must turn up at rows 2y and 2y + 1 of the result. The 216 bytes compared
// are one whole row: 1728 pixels at 8 to the byte.
TEST(DoubleRowsTest, ALowResolutionFaxPageBecomesTwiceAsTallWithEveryRowRepeated) {
    const QImage page = TextPage(1728, 1100, 3);
    const QImage doubled = DoubleRows(page);
    ASSERT_EQ(doubled.size(), QSize(1728, 2200));
    EXPECT_EQ(doubled.format(), QImage::Format_Mono);
    EXPECT_EQ(doubled.colorTable(), kBilevelColours);
    for (int y = 0; y < page.height(); y += 37) {
        EXPECT_EQ(std::memcmp(doubled.constScanLine(2 * y), page.constScanLine(y), 216), 0) << y;
        EXPECT_EQ(std::memcmp(doubled.constScanLine(2 * y + 1), page.constScanLine(y), 216), 0) << y;
    }
}

struct FaxCase {
    const char* label;
    int width, height, xDpi, yDpi;
    // Empty when the page is to keep its size.
    std::optional<PixelSize> expected;
};

// Each axis is scaled by its own resolution over the fax one and cut to whole pixels: 1728 * 200 /
// 204 = 1694.1 gives 1694, and 2200 * 200 / 196 = 2244.9 gives 2244.
const FaxCase kFaxCases[] = {
    // 1728 pixels at 200 dpi print as wide as 1728 at 204: 1694 pixels.
    {"FineScanAt200Dpi", 1728, 2200, 200, 200, PixelSize{1694, 2244}},
    // Fix fax Y doubled the rows but left 98 dpi recorded: scaling halves them again.
    {"DoubledStandardFax", 1728, 2200, 204, 98, PixelSize{1728, 1100}},
    {"AlreadyAtFaxResolution", 1728, 2200, 204, 196, std::nullopt},
    {"WidthIsNotTheAbsoluteWidth", 1700, 2200, 200, 200, std::nullopt},
    {"NoResolutionToScaleFrom", 1728, 2200, 0, 196, std::nullopt},
};

class FaxScaledSizeTest : public testing::TestWithParam<FaxCase> {};

TEST_P(FaxScaledSizeTest, GivesTheResampledSize) {
    const FaxCase& c = GetParam();
    const auto size = FaxScaledSize(c.width, c.height, c.xDpi, c.yDpi, 1728, 204, 196);
    // Stops the test on a mismatch, so that below both sides hold a size or neither does.
    ASSERT_EQ(size.has_value(), c.expected.has_value());
    if (size) {
        EXPECT_EQ(*size, *c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FaxScaledSizeTest, testing::ValuesIn(kFaxCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Both axes shrink by different factors here, and the result must still be Mono with the same two
// colours, without grey levels from the scaling.
TEST(ResampleTest, KeepsABilevelPageAtOneBit) {
    const QImage scaled = Resample(TextPage(1728, 400, 5), {1694, 200});
    EXPECT_EQ(scaled.size(), QSize(1694, 200));
    EXPECT_EQ(scaled.format(), QImage::Format_Mono);
    EXPECT_EQ(scaled.colorTable(), kBilevelColours);
}

// The mode decides what the four numbers mean: widths to cut off each side for kRemoveBorders,
// edge positions for kExactRectangle. The right and bottom edges are exclusive, so 100 to 600
// keeps 500 columns.
struct CropCase {
    const char* label;
    int mode, left, top, right, bottom;
    QRect expected;  // null: "Invalid crop parameters"
};

// Borders add up per axis: 1728 - 10 - 30 = 1688 columns. Edges beyond the page are pulled back to
// it, so 1000 to 5000 keeps 728 columns, but a rectangle with nothing left on the page is refused.
const CropCase kCropCases[] = {
    {"RemoveLeftBorder", kRemoveBorders, 100, 0, 0, 0, QRect(100, 0, 1628, 2200)},
    {"RemoveAllBorders", kRemoveBorders, 10, 20, 30, 40, QRect(10, 20, 1688, 2140)},
    {"ExactRectangle", kExactRectangle, 100, 200, 600, 900, QRect(100, 200, 500, 700)},
    {"ExactRectangleCutToThePage", kExactRectangle, 1000, 2000, 5000, 5000, QRect(1000, 2000, 728, 200)},
    {"ExactLeftPastRight", kExactRectangle, 500, 0, 400, 100, QRect()},
    {"ExactTopEqualsBottom", kExactRectangle, 0, 300, 400, 300, QRect()},
    {"ExactRectangleOffThePage", kExactRectangle, 2000, 0, 3000, 100, QRect()},
    {"BordersWiderThanThePage", kRemoveBorders, 1000, 0, 1000, 0, QRect()},
};

class CropRectangleTest : public testing::TestWithParam<CropCase> {};

TEST_P(CropRectangleTest, KeepsTheRectangleOrRefusesIt) {
    const CropCase& c = GetParam();
    if (c.expected.isNull()) {
        // Caught by hand because the message is checked as well as the type; the failure line is
        // reached only if the call returns.
        try {
            CropRectangle(c.mode, c.left, c.top, c.right, c.bottom, 1728, 2200);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid crop parameters");
        }
        return;
    }
    EXPECT_EQ(CropRectangle(c.mode, c.left, c.top, c.right, c.bottom, 1728, 2200), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CropRectangleTest, testing::ValuesIn(kCropCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FitsWithoutScalingTest, ComparesWholeInchesInBothAxes) {
    // A 4 x 5 inch page on an 8 x 10 inch printable area keeps its size.
    EXPECT_TRUE(FitsWithoutScaling(400, 500, 100, 100, 8, 10));
    // 7.99 inches count as 7.
    EXPECT_TRUE(FitsWithoutScaling(799, 500, 100, 100, 8, 10));
    // Whole inches must be below the printable ones, not equal: 800 / 100 = 8 is refused on 8.
    EXPECT_FALSE(FitsWithoutScaling(800, 500, 100, 100, 8, 10));
    // One axis is enough to refuse: the width fits, but the height is 10 whole inches on 10.
    EXPECT_FALSE(FitsWithoutScaling(400, 1000, 100, 100, 8, 10));
    // A fax page (8.47 x 11.2 inches) on A4 (8 x 11 whole inches) does not.
    EXPECT_FALSE(FitsWithoutScaling(1728, 2200, 204, 196, 8, 11));
}

}  // namespace
