// The libtiff page reader: page count, pixels and pixel format per kind of page, resolutions as whole dots
// per inch (centimetres converted, 0 for a missing tag), and failures that name the page.
#include "engines/tiff/tiff_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/test_files.h"
#include "tiff_fixtures.h"

namespace {

// Writes small TIFF files into a temporary folder, opens them with TiffPages and compares what
// Load returns with the images that went in. Load counts pages from 1 and returns a WorkingPage
// with pixels, depth, resolution and a lossless flag. Opening and loading fail at different
// points: a file that is no TIFF throws from the constructor, while a damaged, absent or oversized
// page throws from Load. Each test makes its own folder and files, so none depends on another.
TEST(TiffPagesTest, DecodesEachKindOfPageInFileOrder) {
    TempDir folder{"kelvane-engines"};
    const std::string file = folder.File("kinds.tif");
    const QImage text = TextPage(1728, 500, 1);
    const QImage grey = GreyPage(120, 80);
    const QImage colour = ColourPage(90, 60);
    WriteTiff(file, {
                        {text, COMPRESSION_CCITTFAX4},
                        {text, COMPRESSION_CCITTFAX3, 204, 98, RESUNIT_INCH, false},
                        {text, COMPRESSION_NONE},
                        {grey, COMPRESSION_LZW},
                        {colour, COMPRESSION_ADOBE_DEFLATE},
                        {colour, COMPRESSION_JPEG},
                    });
    TiffPages pages(file);
    ASSERT_EQ(pages.PageCount(), 6);

    // Pages 1 to 3 hold the same image under three compressions, so one set of expectations fits
    // them all.
    for (int n = 1; n <= 3; ++n) {
        const WorkingPage page = pages.Load(n);
        EXPECT_EQ(page.bitsPerPixel, 1) << n;
        EXPECT_EQ(page.pixels.format(), QImage::Format_Mono) << n;
        EXPECT_EQ(page.pixels.colorTable(), kBilevelColours) << n;
        // Both sides become RGB32 so that the colours shown are compared, whichever bit value
        // stands for black.
        EXPECT_EQ(page.pixels.convertToFormat(QImage::Format_RGB32),
                  text.convertToFormat(QImage::Format_RGB32))
            << n;
        EXPECT_TRUE(page.lossless);
    }
    const WorkingPage greyPage = pages.Load(4);
    EXPECT_EQ(greyPage.bitsPerPixel, 8);
    EXPECT_EQ(greyPage.pixels, grey);
    const WorkingPage colourPage = pages.Load(5);
    EXPECT_EQ(colourPage.bitsPerPixel, 32);
    EXPECT_EQ(colourPage.pixels.convertToFormat(QImage::Format_RGB32), colour);
    EXPECT_TRUE(colourPage.lossless);
    // JPEG changes pixel values, so only the size can be compared exactly.
    const WorkingPage jpegPage = pages.Load(6);
    EXPECT_EQ(jpegPage.pixels.size(), colour.size());
    EXPECT_FALSE(jpegPage.lossless);
    // Back to an earlier page from a later one.
    EXPECT_EQ(pages.Load(2).yDpi, 98);
}

TEST(TiffPagesTest, ResolutionsAreWholeDotsPerInch) {
    // The centimetre row gives 80 x 2.54 = 203.2, so 203, and 77.17 x 2.54 = 196.01, so 196.
    // Without a unit the numbers are taken as dots per inch.
    const struct {
        const char* label;
        double x, y;
        uint16_t unit;
        int xDpi, yDpi;
    } cases[] = {
        {"inches", 204, 196, RESUNIT_INCH, 204, 196},
        {"rounded", 203.6, 97.7, RESUNIT_INCH, 204, 98},
        {"centimetres", 80, 77.17, RESUNIT_CENTIMETER, 203, 196},
        {"no unit", 300, 300, RESUNIT_NONE, 300, 300},
        {"no vertical resolution", 204, 0, RESUNIT_INCH, 204, 0},
        {"no resolution", 0, 0, RESUNIT_INCH, 0, 0},
    };
    TempDir folder{"kelvane-engines"};
    for (const auto& c : cases) {
        const std::string file = folder.File("resolution.tif");
        WriteTiff(file, {{BilevelPage(64, 32), COMPRESSION_CCITTFAX4, c.x, c.y, c.unit}});
        // The reader is a temporary that is gone after this statement, before the next row writes
        // the same file name again.
        const WorkingPage page = TiffPages(file).Load(1);
        EXPECT_EQ(page.xDpi, c.xDpi) << c.label;
        EXPECT_EQ(page.yDpi, c.yDpi) << c.label;
    }
}

TEST(TiffPagesTest, FailuresSayWhatFailed) {
    TempDir folder{"kelvane-engines"};
    const std::string text = folder.File("text.tif");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // reader opens it.
    std::ofstream(text) << "no TIFF here";
    // The braces matter: TiffPages(text) as a statement would declare a variable called text
    // instead of opening the file.
    EXPECT_THROW(TiffPages{text}, std::runtime_error);
    EXPECT_THROW(TiffPages{folder.File("missing.tif")}, std::runtime_error);

    // A second page whose LZW data is overwritten with codes that no LZW table holds.
    const std::string file = folder.File("damaged.tif");
    WriteTiff(file, {{BilevelPage(200, 100)}, {TextPage(1728, 400, 4), COMPRESSION_LZW}});
    // The index 1 is the second page, which Load calls page 2. An undamaged file would make the
    // rest of the test pointless, hence the assertion.
    ASSERT_TRUE(FillStrip(file, 1, '\xFF'));
    // Opening stays outside the try block: damaged page data must not show until that page is
    // loaded.
    TiffPages damaged(file);
    try {
        damaged.Load(2);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the page number.
        EXPECT_EQ(std::string(e.what()).rfind("TIFF page 2: ", 0), 0u) << e.what();
    }
    EXPECT_THROW(damaged.Load(3), std::runtime_error);
}

TEST(TiffPagesTest, APageDeclaringAHugeRasterIsRefusedBeforeDecoding) {
    // A few bytes of Group 4 data under a header that declares 100000 x 100000 pixels (1.25 GB at one bit).
    TempDir folder{"kelvane-engines"};
    const std::string file = folder.File("huge.tif");
    // Written with libtiff directly, since the header must declare a raster that no image in
    // memory backs.
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 100000u);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 100000u);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    // One strip spans all the rows, so strip 0 is the only one to write.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 100000u);
    char data[16] = {};
    // The raw call stores the bytes as they are, without encoding them, and returns the number
    // written.
    ASSERT_EQ(TIFFWriteRawStrip(tiff, 0, data, sizeof data), static_cast<tmsize_t>(sizeof data));
    TIFFClose(tiff);

    TiffPages pages(file);
    try {
        pages.Load(1);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The text is checked because a decoding failure is a std::runtime_error too; only this
        // message shows that the size was the reason.
        EXPECT_NE(std::string(e.what()).find("too large to decode"), std::string::npos) << e.what();
    }
}

}  // namespace
