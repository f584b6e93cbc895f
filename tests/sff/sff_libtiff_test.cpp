// The decoder against libtiff: line data written by libtiff's Group 3 encoder, cut at its EOL codes
// into SFF line records, must decode to the pixels libtiff itself decodes from the same file.
#include <gtest/gtest.h>

#include "g3_tiff.h"
#include "raster_compare.h"
#include "sff/sff.h"
#include "sff_builder.h"
#include "sff_test_support.h"
#include "support/temp_dir.h"
#include "text_page.h"

namespace {

// Decodes the lines of a G3 page as an SFF page of fine resolution.
BilevelRaster DecodeG3LinesAsSFF(const std::string& tiff, int width) {
    SffBuilder builder;
    builder.Page(width, 1);
    for (const std::vector<std::uint8_t>& line : ReadG3LineRecords(tiff, 0)) {
        builder.Line(line);
    }
    return DecodeOnlyPage(builder.Build());
}

TEST(SFFAgainstLibtiff, FineResolutionFaxPageDecodesToLibtiffsPixels) {
    TempDir dir;
    const std::string tiff = dir.File("page.tif");
    const BilevelRaster page = MakeTextPage(1728, 2200, 42);
    WriteG3Tiff(tiff, {&page});
    const std::vector<BilevelRaster> by_libtiff = ReadTiffPages(tiff);
    ASSERT_EQ(by_libtiff.size(), 1u);
    ASSERT_TRUE(SamePixels(by_libtiff[0], page));

    EXPECT_TRUE(SamePixels(DecodeG3LinesAsSFF(tiff, 1728), by_libtiff[0]));
    // The test encoder's SFF of the same page (blank rows as white-line records) agrees as well.
    EXPECT_TRUE(SamePixels(DecodeOnlyPage(SffBuilder().Page(1728, 1).Rows(page).Build()), by_libtiff[0]));
}

// Every run length the reader can take, 0 to 2623, in both colours: each code of the tables, and each
// make-up code with each terminating code, as libtiff's encoder writes them.
TEST(SFFAgainstLibtiff, EveryRunLengthOfBothColoursDecodesLikeLibtiff) {
    constexpr int kWidth = 5300;
    BilevelRaster page(kWidth, 2624);
    for (int run = 0; run < 2624; ++run) {
        std::vector<int> runs = {run, run};
        for (int rest = kWidth - 2 * run; rest > 0; rest -= runs.back()) {
            runs.push_back(std::min(rest, 2000 - run % 7));
        }
        int x = 0;
        bool white = true;
        for (int length : runs) {
            if (white) {
                for (int i = x; i < x + length; ++i) {
                    page.Row(run)[i >> 3] =
                        static_cast<std::uint8_t>(page.Row(run)[i >> 3] | 0x80 >> (i & 7));
                }
            }
            x += length;
            white = !white;
        }
    }
    TempDir dir;
    const std::string tiff = dir.File("runs.tif");
    WriteG3Tiff(tiff, {&page});
    EXPECT_TRUE(SamePixels(DecodeG3LinesAsSFF(tiff, kWidth), page));
}

}  // namespace
