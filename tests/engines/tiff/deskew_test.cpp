// The skew estimate and the one-bit rotation. Skewed fixtures are made by Qt's own rotation of a text page,
// so that the estimate is not only checked against our rotation.
#include "engines/tiff/deskew.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTransform>

#include "engines/tiff/working_page.h"
#include "tiff_fixtures.h"

namespace {

constexpr int kWidth = 1728;
constexpr int kHeight = 2200;

// Lines of words in Liberation Serif, about 10 points at fax resolution.
QImage RenderedTextPage() {
    QImage page(kWidth, kHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font("Liberation Serif");
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int y = 200; y < kHeight - 200; y += 42) {
        painter.drawText(140, y,
                         "Please find the invoice for order 4711 attached; payment is due within 30 days.");
    }
    return page;
}

// A text page turned by `degrees` (clockwise on the page, y pointing down) and cut back to its size,
// threshold to one bit.
QImage SkewedTextPage(double degrees, uint32_t seed = 7, bool rendered = false) {
    const QImage page =
        rendered ? RenderedTextPage() : TextPage(kWidth, kHeight, seed).convertToFormat(QImage::Format_RGB32);
    QImage turned(page.size(), QImage::Format_RGB32);
    turned.fill(Qt::white);
    QPainter painter(&turned);
    painter.translate(kWidth / 2.0, kHeight / 2.0);
    painter.rotate(degrees);
    painter.translate(-kWidth / 2.0, -kHeight / 2.0);
    painter.drawImage(0, 0, page);
    painter.end();
    return turned.convertToFormat(QImage::Format_Mono, kBilevelColours, Qt::ThresholdDither);
}

struct SkewCase {
    const char* label;
    double skew;
    int maxDegrees;
    bool rendered = false;  // font-rendered text instead of glyph-like strokes
};

const SkewCase kSkewCases[] = {
    {"ThreeDegrees", 3, 5},
    {"MinusThreeDegrees", -3, 5},
    {"HalfADegree", 0.5, 15},
    {"ElevenDegrees", -11.3, 15},
    {"OneAndAQuarter", 1.25, 2},
    {"RenderedTextThreeDegrees", 3, 5, true},
    {"RenderedTextMinusSixDegrees", -6, 10, true},
};

class SkewEstimateTest : public testing::TestWithParam<SkewCase> {};

TEST_P(SkewEstimateTest, FindsTheSkewAndTheRotationLevelsThePage) {
    const SkewCase& c = GetParam();
    const QImage skewed = SkewedTextPage(c.skew, 7, c.rendered);
    const double estimate = EstimateSkewAngle(skewed, c.maxDegrees);
    EXPECT_NEAR(estimate, -c.skew, 0.2);

    const QImage levelled = RotateBilevel(skewed, estimate);
    EXPECT_NEAR(EstimateSkewAngle(levelled, c.maxDegrees), 0, 0.2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SkewEstimateTest, testing::ValuesIn(kSkewCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(SkewEstimateNoSkewTest, ReturnsExactlyZeroWhenThereIsNoSkewToFind) {
    EXPECT_EQ(EstimateSkewAngle(TextPage(kWidth, kHeight, 9), 15), 0);
    QImage blank(kWidth, kHeight, QImage::Format_Mono);
    blank.setColorTable(kBilevelColours);
    blank.fill(1);
    EXPECT_EQ(EstimateSkewAngle(blank, 15), 0);
    // A maximum of 0 never searches.
    EXPECT_EQ(EstimateSkewAngle(SkewedTextPage(3), 0), 0);
}

TEST(SkewEstimateNoSkewTest, SearchesOnlyWithinTheMaximumAngle) {
    const double estimate = EstimateSkewAngle(SkewedTextPage(8), 4);
    EXPECT_LE(std::fabs(estimate), 4.0);
}

TEST(RotateBilevelTest, TurnsClockwiseAboutTheCentreAndFillsWithWhite) {
    QImage page(401, 301, QImage::Format_Mono);
    page.setColorTable(kBilevelColours);
    page.fill(1);
    page.setPixel(300, 150, 0);  // 100 pixels right of the centre (200.5, 150.5)

    const QImage turned = RotateBilevel(page, 90);
    ASSERT_EQ(turned.size(), page.size());
    EXPECT_EQ(turned.format(), QImage::Format_Mono);
    EXPECT_EQ(turned.colorTable(), kBilevelColours);
    // A quarter turn clockwise with y down takes right of the centre to below it.
    EXPECT_EQ(turned.pixelIndex(200, 250), 0);
    int black = 0;
    for (int y = 0; y < turned.height(); ++y) {
        for (int x = 0; x < turned.width(); ++x) {
            black += turned.pixelIndex(x, y) == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(black, 1);

    // An all-black page turned by 10 degrees leaves white corners and keeps black in the middle.
    QImage dark(400, 300, QImage::Format_Mono);
    dark.setColorTable(kBilevelColours);
    dark.fill(0);
    const QImage tilted = RotateBilevel(dark, 10);
    EXPECT_EQ(tilted.pixelIndex(0, 0), 1);
    EXPECT_EQ(tilted.pixelIndex(399, 299), 1);
    EXPECT_EQ(tilted.pixelIndex(200, 150), 0);
}

}  // namespace
