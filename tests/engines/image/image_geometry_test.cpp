#include "engines/image/image_geometry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <ostream>
#include <string>

namespace {

// A 600 dpi printer whose printable area (4800 x 6600) is smaller than A4 (4960 x 7016).
constexpr DeviceMetrics k600{4800, 6600, 600, 600};

struct RectCase {
    const char* label;
    DeviceMetrics device;
    ImageMetrics image;
    int mode;
    int imageWidth;
    int imageHeight;
    PixelSize expected;
};

const RectCase kRectCases[] = {
    // Original size: A4 at 300 dpi is twice its pixels on 600 dpi and shrinks uniformly to fit.
    {"300 dpi A4 shrinks to fit", k600, {2480, 3508, 300, 300}, kOriginalSize, 0, 0, {4665, 6600}},
    {"600 dpi A4 prints pixel for pixel", k600, {2480, 3508, 600, 600}, kOriginalSize, 0, 0, {2480, 3508}},
    {"small image is never enlarged", k600, {100, 50, 600, 600}, kOriginalSize, 0, 0, {100, 50}},
    {"axes scale by their own resolution", k600, {1000, 1000, 200, 100}, kOriginalSize, 0, 0, {3000, 6000}},
    // Full page, and any unknown mode.
    {"wide image takes the full width", k600, {2000, 1000, 96, 96}, kFullPage, 0, 0, {4800, 2400}},
    {"tall image takes the full height", k600, {1000, 5000, 96, 96}, kFullPage, 0, 0, {1320, 6600}},
    {"unknown mode is full page", k600, {2000, 1000, 96, 96}, 7, 0, 0, {4800, 2400}},
    {"negative mode is full page", k600, {2000, 1000, 96, 96}, -1, 0, 0, {4800, 2400}},
    // Given sizes in millimetres; the other side follows the aspect ratio, nothing is clipped here.
    {"width 100 mm", k600, {1000, 1500, 96, 96}, kSpecificWidth, 100, 0, {2362, 3543}},
    {"width 0 counts as 1 mm", k600, {1000, 1000, 96, 96}, kSpecificWidth, 0, 0, {23, 23}},
    {"width wider than the page", k600, {1000, 100, 96, 96}, kSpecificWidth, 1000, 0, {23622, 2362}},
    {"height 50 mm", k600, {800, 600, 96, 96}, kSpecificHeight, 0, 50, {1574, 1181}},
    {"width and height ignore the aspect ratio",
     k600,
     {10, 1000, 96, 96},
     kSpecificWidthAndHeight,
     100,
     50,
     {2362, 1181}},
    // Stretch to page fills the printable area less one pixel, whatever the image.
    {"stretch to page", k600, {10, 1000, 96, 96}, kStretchToPage, 0, 0, {4799, 6599}},
    // Mode 6 places its (already resampled) pixels at original size.
    {"percent mode uses original size", k600, {2000, 1000, 96, 96}, kScaleByPercent, 200, 200, {4800, 2400}},
};

void PrintTo(const RectCase& c, std::ostream* out) {
    *out << c.label;
}

class ImageRectTest : public testing::TestWithParam<RectCase> {};

TEST_P(ImageRectTest, ComputesTheRectangle) {
    const RectCase& c = GetParam();
    EXPECT_EQ(ImageRectSize(c.device, c.image, c.mode, c.imageWidth, c.imageHeight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Modes, ImageRectTest, testing::ValuesIn(kRectCases),
                         [](const testing::TestParamInfo<RectCase>& info) {
                             std::string name;
                             for (const char* p = info.param.label; *p != '\0'; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST(ImageGeometryTest, PercentScalingTruncatesThroughSinglePrecision) {
    // 100 / 70 as a float is slightly above 1.4285714, so 70 % of 1000 pixels is 699.
    EXPECT_EQ(ScaledByPercent(1000, 1000, 70, 50), (PixelSize{699, 500}));
    EXPECT_EQ(ScaledByPercent(1000, 500, 200, 100), (PixelSize{2000, 500}));
    EXPECT_EQ(ScaledByPercent(1000, 500, 0, -5), (PixelSize{10, 5}));  // each at least 1 %
}

TEST(ImageGeometryTest, UnknownResolutionTakesTheDisplaysPerAxis) {
    const ImageMetrics fixed = WithDisplayResolution({1000, 500, 0, 300}, 96, 120);
    EXPECT_EQ(fixed.xDpi, 96);
    EXPECT_EQ(fixed.yDpi, 300);
    // At 96 dpi on 600 dpi: 1000 pixels are 6250 device pixels, shrunk into 4800.
    EXPECT_EQ(ImageRectSize(k600, WithDisplayResolution({1000, 100, 0, 0}, 96, 96), kOriginalSize, 0, 0),
              (PixelSize{4800, 480}));
}

TEST(ImageGeometryTest, SizesBeyondThirtyTwoBitsRaiseTheTruncationError) {
    try {
        ImageRectSize(k600, {10000000, 10, 1, 1}, kOriginalSize, 0, 0);
        FAIL() << "no error";
    } catch (const SafeTruncError& e) {
        EXPECT_STREQ(e.what(), "EnMisc unit: Error in SafeTrunc.");
    }
    EXPECT_THROW(ImageRectSize(k600, {1, 10000000, 96, 96}, kSpecificWidth, 1000, 0), SafeTruncError);
    EXPECT_EQ(SafeTrunc(static_cast<long double>(INT_MAX)), INT_MAX);
    EXPECT_EQ(SafeTrunc(-2.9L), -2);
    EXPECT_THROW(SafeTrunc(static_cast<long double>(INT_MAX) + 1), SafeTruncError);
}

}  // namespace
