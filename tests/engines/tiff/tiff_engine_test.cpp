// The TIFF engine on the built-in PDF printer: which pages print in which order, what each treatment does to
// the page that reaches the PDF, how bilevel, grey, colour and JPEG pages are held there, SFF files, and the
// failure rules. Pages are told apart by their pixel width, which "pdfimages -list" reports.
#include "engines/tiff/tiff_engine.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <filesystem>
#include <fstream>

#include "engines/job/pdf_file_name.h"
#include "engines/job/printer.h"
#include "engines/job/printer_setup.h"
#include "engines/tiff/deskew.h"
#include "engines/tiff/working_page.h"
#include "pdf_images.h"
#include "platform/printers.h"
#include "support/pdf_probe.h"
#include "support/printing_fixture.h"
#include "support/recording_errors.h"
#include "support/test_files.h"
#include "tiff_fixtures.h"

namespace {

constexpr int kRenderDpi = 100;

// Page n of a numbered file is 800 + 8 n pixels wide.
int NumberedWidth(int n) {
    return 800 + 8 * n;
}

std::vector<int> PageNumbersOf(const std::vector<ListedImage>& images) {
    std::vector<int> numbers;
    numbers.reserve(images.size());
    for (const ListedImage& image : images) {
        numbers.push_back((image.width - 800) / 8);
    }
    return numbers;
}

class TiffEngineTest : public BuiltinPrinterTest {
  protected:
    TiffEngineTest() {
        context.showStatus = [this](const std::string& text) { statuses.push_back(text); };
    }

    // A4 portrait without margins: 8 x 11 whole inches of printable area.
    void SetUp() override { SetPage(210, 297); }

    // Prints `file` under a locked name; the document's title is that path.
    void Print(const std::string& file, const TiffJobOptions& options) {
        PrintTIFF(context, file, "/in/fax.tif", options);
    }

    bool NothingPrinted() const { return !std::filesystem::exists(folder.Slashed() + "printed/"); }

    // A file of `count` pages of 300 rows, page n NumberedWidth(n) pixels wide.
    std::string NumberedFile(int count) {
        std::vector<FixturePage> pages;
        for (int n = 1; n <= count; ++n) {
            pages.push_back({BilevelPage(NumberedWidth(n), 300)});
        }
        const std::string path = folder.File("numbered_kv@lk_TIFF");
        WriteTiff(path, pages);
        return path;
    }

    std::vector<std::string> statuses;
};

TEST_F(TiffEngineTest, SelectedPagesPrintAsOneDocumentInWalkingOrder) {
    const struct {
        const char* label;
        int pages;
        int limit;
        bool reverse;
        const char* skip;
        std::vector<int> expected;
    } cases[] = {
        {"limit 3 reversed", 5, 3, true, "none", {3, 2, 1}},
        {"odd", 4, -1, false, "odd", {2, 4}},
        {"odd reversed", 4, -1, true, "odd", {4, 2}},
        {"even", 5, -1, false, "even", {1, 3, 5}},
    };
    for (const auto& c : cases) {
        const std::string file = NumberedFile(c.pages);
        TiffJobOptions options;
        options.pageLimit = c.limit;
        options.reverse = c.reverse;
        options.skipMode = c.skip;

        Print(file, options);

        ASSERT_TRUE(errors.lines.empty()) << c.label << ": " << errors.lines.front();
        const std::string pdf = PrintedFile(file);
        EXPECT_EQ(ReadPdfInfo(pdf).pages, static_cast<int>(c.expected.size())) << c.label;
        const std::vector<ListedImage> images = ImagesOf(pdf);
        EXPECT_EQ(PageNumbersOf(images), c.expected) << c.label;
        for (size_t i = 0; i < images.size(); ++i) {
            EXPECT_EQ(images[i].page, static_cast<int>(i + 1)) << c.label;
        }
        std::filesystem::remove_all(folder.Slashed() + "printed");
    }
    EXPECT_FALSE(busy);
}

TEST_F(TiffEngineTest, ShortModeDropsAPageLessThanAnInchTall) {
    const std::string file = folder.File("short_kv@lk_TIFF");
    WriteTiff(file, {{BilevelPage(NumberedWidth(1), 2200)}, {BilevelPage(NumberedWidth(2), 150)}});
    TiffJobOptions options;
    options.skipMode = "short";

    Print(file, options);

    ASSERT_TRUE(errors.lines.empty()) << errors.lines.front();
    EXPECT_EQ(PageNumbersOf(ImagesOf(PrintedFile(file))), std::vector<int>{1});
}

TEST_F(TiffEngineTest, AFailingPageEndsTheJobAndThePagesBeforeItStillPrint) {
    // Page 2 has no vertical resolution, which the "short" test needs.
    const std::string file = folder.File("broken_kv@lk_TIFF");
    FixturePage noResolution{BilevelPage(NumberedWidth(2), 2200)};
    noResolution.yResolution = 0;
    WriteTiff(file,
              {{BilevelPage(NumberedWidth(1), 2200)}, noResolution, {BilevelPage(NumberedWidth(3), 2200)}});
    TiffJobOptions options;
    options.skipMode = "short";

    Print(file, options);

    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(errors.lines[0], "Page 2 has no vertical resolution to measure its length by (" + file + ")");
    EXPECT_TRUE(errors.busyWhenWritten[0]);
    EXPECT_EQ(PageNumbersOf(ImagesOf(PrintedFile(file))), std::vector<int>{1});
    EXPECT_FALSE(busy);
}

// A page whose compressed data is damaged (a stretch in the middle of its strip overwritten) fails the job
// as any page that cannot be decoded: one error line naming the page, the pages before it printed, the file
// not reported whole. A fax page passed through into the PDF is checked as strictly as one decoded: its
// broken codes never reach the printer.
TEST_F(TiffEngineTest, ADamagedPageFailsTheJobWhetherDecodedOrPassedThrough) {
    const QImage text = TextPage(NumberedWidth(2), 900, 3);
    const auto none = [](TiffPageOptions&) {};
    const struct {
        const char* label;
        FixturePage page;
        char fill;  // the byte written over the middle third of the page's strip
        std::function<void(TiffPageOptions&)> set;
    } cases[] = {
        {"LZW, decoded", {text, COMPRESSION_LZW}, '\xFF', none},
        {"Group 4, passed through", {text, COMPRESSION_CCITTFAX4}, '\xFF', none},
        {"Group 4, decoded for the skew estimate",
         {text, COMPRESSION_CCITTFAX4},
         '\xFF',
         [](TiffPageOptions& o) { o.maxDeskewAngle = 5; }},
        {"Group 4, cropped and so decoded",
         {text, COMPRESSION_CCITTFAX4},
         '\xFF',
         [](TiffPageOptions& o) { o.cropTop = 10; }},
        {"Group 3 two-dimensional, passed through",
         {text, COMPRESSION_CCITTFAX3, 204, 196, RESUNIT_INCH, true, GROUP3OPT_2DENCODING},
         '\xFF',
         none},
        {"Group 3 one-dimensional, passed through", {text, COMPRESSION_CCITTFAX3}, '\xA5', none},
    };
    for (const auto& c : cases) {
        errors.lines.clear();
        const std::string file = folder.File("damaged_kv@lk_TIFF");
        WriteTiff(file, {{BilevelPage(NumberedWidth(1), 900)}, c.page, {BilevelPage(NumberedWidth(3), 900)}});
        ASSERT_TRUE(FillStrip(file, 1, c.fill, 1, 1));
        // Forward, and in reverse, where the damaged page is reached after the page behind it printed.
        for (const bool reverse : {false, true}) {
            errors.lines.clear();
            TiffJobOptions options;
            options.reverse = reverse;
            c.set(options.page);

            const bool whole = PrintTIFF(context, file, "/in/fax.tif", options).IsPrinted();

            EXPECT_FALSE(whole) << c.label;
            ASSERT_EQ(errors.lines.size(), 1u) << c.label;
            EXPECT_EQ(errors.lines[0].rfind("TIFF page 2: unable to decode row ", 0), 0u)
                << c.label << ": " << errors.lines[0];
            EXPECT_TRUE(errors.lines[0].ends_with(" (" + file + ")")) << c.label << ": " << errors.lines[0];
            EXPECT_EQ(PageNumbersOf(ImagesOf(PrintedFile(file))), std::vector<int>{reverse ? 3 : 1})
                << c.label;
            std::filesystem::remove_all(folder.Slashed() + "printed");
        }
    }
    EXPECT_FALSE(busy);
}

TEST_F(TiffEngineTest, AFileWhosePagesAreAllSkippedPrintsNothing) {
    const std::string file = folder.File("one_kv@lk_TIFF");
    WriteTiff(file, {{BilevelPage(NumberedWidth(1), 300)}, {BilevelPage(NumberedWidth(3), 300)}});
    TiffJobOptions options;
    options.skipMode = "odd";
    options.pageLimit = 1;

    Print(file, options);

    EXPECT_TRUE(errors.lines.empty());
    EXPECT_TRUE(NothingPrinted());
}

// What reaches the PDF of one page after the treatments.
TEST_F(TiffEngineTest, TreatmentsGiveThePageThatIsPrinted) {
    const struct {
        const char* label;
        int width, height;
        double xDpi, yDpi;
        std::function<void(TiffPageOptions&)> set;
        QSize expected;
    } cases[] = {
        {"fix fax Y doubles a standard fax", 1728, 1100, 204, 98, [](auto& o) { o.fixFaxY = true; },
         QSize(1728, 2200)},
        {"fix fax Y leaves a fine fax", 1728, 2200, 204, 196, [](auto& o) { o.fixFaxY = true; },
         QSize(1728, 2200)},
        {"fix fax Y then scale to fax", 1728, 1100, 204, 98,
         [](auto& o) {
             o.fixFaxY = true;
             o.scaleToFax = true;
         },
         QSize(1728, 1100)},
        {"scale to fax from 200 dpi", 1728, 2200, 200, 200, [](auto& o) { o.scaleToFax = true; },
         QSize(1694, 2244)},
        {"fix fax Y then remove a top border", 1728, 1100, 204, 98,
         [](auto& o) {
             o.fixFaxY = true;
             o.cropTop = 100;
         },
         QSize(1728, 2100)},
        {"scale to fax needs the absolute width", 1700, 2200, 200, 200, [](auto& o) { o.scaleToFax = true; },
         QSize(1700, 2200)},
        {"remove a left border", 1728, 2200, 204, 196, [](auto& o) { o.cropLeft = 100; }, QSize(1628, 2200)},
        {"exact rectangle of zeros crops nothing", 1728, 2200, 204, 196,
         [](auto& o) { o.cropMode = kExactRectangle; }, QSize(1728, 2200)},
        {"exact rectangle", 1728, 2200, 204, 196,
         [](auto& o) {
             o.cropMode = kExactRectangle;
             o.cropLeft = 100;
             o.cropTop = 50;
             o.cropRight = 900;
             o.cropBottom = 1050;
         },
         QSize(800, 1000)},
    };
    for (const auto& c : cases) {
        // Stored as LZW, the page is decoded and treated: the PDF holds the treated pixels. Stored as Group
        // 4, a page that is only stretched (rows doubled, scaled to fax) keeps its own data, which the
        // page's transformation stretches: it must land on the sheet exactly where the treated pixels do.
        ListedImage treated;
        for (const uint16_t compression : {COMPRESSION_LZW, COMPRESSION_CCITTFAX4}) {
            const std::string file = folder.File("page_kv@lk_TIFF");
            FixturePage page{BilevelPage(c.width, c.height), compression};
            page.xResolution = c.xDpi;
            page.yResolution = c.yDpi;
            WriteTiff(file, {page});
            TiffJobOptions options;
            c.set(options.page);

            Print(file, options);

            ASSERT_TRUE(errors.lines.empty()) << c.label << ": " << errors.lines.front();
            const std::vector<ListedImage> images = ImagesOf(PrintedFile(file));
            ASSERT_EQ(images.size(), 1u) << c.label;
            EXPECT_EQ(images[0].bitsPerComponent, 1) << c.label;
            std::filesystem::remove_all(folder.Slashed() + "printed");
            if (compression == COMPRESSION_LZW) {
                EXPECT_EQ(QSize(images[0].width, images[0].height), c.expected) << c.label;
                treated = images[0];
                continue;
            }
            const TiffPageOptions& o = options.page;
            const bool cropped = o.cropLeft != 0 || o.cropTop != 0 || o.cropRight != 0 || o.cropBottom != 0;
            EXPECT_EQ(QSize(images[0].width, images[0].height),
                      cropped ? c.expected : QSize(c.width, c.height))
                << c.label;
            // The same size on the sheet, in inches, to the rounding of the reported pixels per inch.
            const double inchesWide = double(images[0].width) / images[0].xPpi;
            const double inchesTall = double(images[0].height) / images[0].yPpi;
            EXPECT_NEAR(inchesWide, double(treated.width) / treated.xPpi, 0.01 * inchesWide) << c.label;
            EXPECT_NEAR(inchesTall, double(treated.height) / treated.yPpi, 0.01 * inchesTall) << c.label;
        }
    }
}

TEST_F(TiffEngineTest, InvalidCropParametersFailThePageWithoutADocument) {
    const std::string file = folder.File("crop_kv@lk_TIFF");
    WriteTiff(file, {{BilevelPage(1728, 2200)}});
    TiffJobOptions options;
    options.page.cropMode = kExactRectangle;
    options.page.cropLeft = 500;
    options.page.cropRight = 400;
    options.page.cropBottom = 100;

    Print(file, options);

    EXPECT_EQ(errors.lines, std::vector<std::string>{"Invalid crop parameters (" + file + ")"});
    EXPECT_TRUE(NothingPrinted());
}

TEST_F(TiffEngineTest, NoScaleUpPrintsASmallPageAtItsOwnSize) {
    // 4 x 5 inches, all black, on A4 (8 x 11 whole inches).
    const std::string file = folder.File("small_kv@lk_TIFF");
    FixturePage page{BilevelPage(400, 500, 400)};
    page.xResolution = 100;
    page.yResolution = 100;
    WriteTiff(file, {page});
    for (const bool noScaleUp : {false, true}) {
        TiffJobOptions options;
        options.page.noScaleUp = noScaleUp;

        Print(file, options);

        ASSERT_TRUE(errors.lines.empty());
        const QImage rendered = RenderFirstPage(PrintedFile(file), kRenderDpi);
        // Inside 4 inches (101.6 mm) the page is black either way; beyond it only when scaled to the page.
        EXPECT_TRUE(Near(ColourAtMillimetres(rendered, kRenderDpi, 95, 50), Qt::black, 10)) << noScaleUp;
        EXPECT_TRUE(
            Near(ColourAtMillimetres(rendered, kRenderDpi, 150, 50), noScaleUp ? Qt::white : Qt::black, 10))
            << noScaleUp;
        std::filesystem::remove_all(folder.Slashed() + "printed");
    }
}

TEST_F(TiffEngineTest, ASkewedBilevelPageIsPrintedLevel) {
    const QImage straight = TextPage(1728, 2200, 21).convertToFormat(QImage::Format_RGB32);
    QImage skewed(straight.size(), QImage::Format_RGB32);
    skewed.fill(Qt::white);
    QPainter painter(&skewed);
    painter.translate(864, 1100);
    painter.rotate(3);
    painter.translate(-864, -1100);
    painter.drawImage(0, 0, straight);
    painter.end();
    const std::string file = folder.File("skewed_kv@lk_TIFF");
    WriteTiff(file, {{skewed.convertToFormat(QImage::Format_Mono, kBilevelColours, Qt::ThresholdDither)}});
    TiffJobOptions options;
    options.page.maxDeskewAngle = 5;

    Print(file, options);

    ASSERT_TRUE(errors.lines.empty());
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"Checking skew angle..", "Deskewing..", "Printing page.."}));
    const QImage printed = ExtractFirstImage(PrintedFile(file), folder.Slashed());
    ASSERT_EQ(printed.size(), QSize(1728, 2200));
    const QImage mono = printed.convertToFormat(QImage::Format_Mono, kBilevelColours, Qt::ThresholdDither);
    EXPECT_NEAR(EstimateSkewAngle(mono, 5), 0, 0.2);
}

TEST_F(TiffEngineTest, OnlyOneBitTiffPagesAreDeskewed) {
    const std::string grey = folder.File("grey_kv@lk_TIFF");
    WriteTiff(grey, {{GreyPage(600, 400), COMPRESSION_LZW}});
    const std::string sff = folder.File("fax_kv@lk_TIFF");
    WriteSff(sff, {true}, 400);
    for (const auto& [file, isSFF] : {std::pair{grey, false}, std::pair{sff, true}}) {
        statuses.clear();
        TiffJobOptions options;
        options.isSFF = isSFF;
        options.page.maxDeskewAngle = 10;

        Print(file, options);

        ASSERT_TRUE(errors.lines.empty()) << file << ": " << errors.lines.front();
        EXPECT_EQ(statuses, std::vector<std::string>{"Printing page.."}) << file;
    }
}

TEST_F(TiffEngineTest, PagesReachThePdfWithTheirOwnDepthAndWithoutLoss) {
    const struct {
        const char* label;
        FixturePage page;
        bool colourPrinter;
        const char* color;  // nullptr: not checked
        int bits;
        const char* encoding;
        bool exact;
    } cases[] = {
        // One-bit pages are held as CCITT data: their own, or encoded as Group 4.
        {"Group 4", {TextPage(1728, 600, 1), COMPRESSION_CCITTFAX4}, true, "gray", 1, "ccitt", true},
        {"Group 3", {TextPage(1728, 600, 2), COMPRESSION_CCITTFAX3}, true, "gray", 1, "ccitt", true},
        {"uncompressed min-is-black",
         {TextPage(1000, 300, 3), COMPRESSION_NONE, 300, 300, RESUNIT_INCH, false},
         true,
         "gray",
         1,
         "ccitt",
         true},
        // On a colour printer Qt holds grey pages as RGB, exact all the same; a grey printer gets grey.
        {"grey LZW", {GreyPage(300, 200), COMPRESSION_LZW}, true, nullptr, 8, "image", true},
        {"grey on a grey printer",
         {GreyPage(300, 200), COMPRESSION_ADOBE_DEFLATE, 100, 100, RESUNIT_INCH, false},
         false,
         "gray",
         8,
         "image",
         true},
        {"colour", {ColourPage(200, 100), COMPRESSION_LZW}, true, "rgb", 8, "image", true},
        {"JPEG colour", {ColourPage(200, 100), COMPRESSION_JPEG}, true, "rgb", 8, "jpeg", false},
    };
    for (const auto& c : cases) {
        const std::string file = folder.File("kind_kv@lk_TIFF");
        WriteTiff(file, {c.page});
        SetPtr(printer, errors, kBuiltinPdfPrinter, 0, 210, 297, c.colourPrinter, true);

        Print(file, {});

        ASSERT_TRUE(errors.lines.empty()) << c.label << ": " << errors.lines.front();
        const std::string pdf = PrintedFile(file);
        const std::vector<ListedImage> images = ImagesOf(pdf);
        ASSERT_EQ(images.size(), 1u) << c.label;
        if (c.color != nullptr) {
            EXPECT_EQ(images[0].color, c.color) << c.label;
        }
        EXPECT_EQ(images[0].bitsPerComponent, c.bits) << c.label;
        EXPECT_EQ(images[0].encoding, c.encoding) << c.label;
        if (c.exact) {
            EXPECT_EQ(ExtractFirstImage(pdf, folder.Slashed()).convertToFormat(QImage::Format_RGB32),
                      c.page.pixels.convertToFormat(QImage::Format_RGB32))
                << c.label;
        }
        std::filesystem::remove_all(folder.Slashed() + "printed");
    }
}

TEST_F(TiffEngineTest, AFaxPageCostsKilobytes) {
    const std::string file = folder.File("fax_kv@lk_TIFF");
    WriteTiff(file, {{TextPage(1728, 2200, 4)}, {TextPage(1728, 2200, 5)}});

    Print(file, {});

    ASSERT_TRUE(errors.lines.empty());
    // The Group 4 file holds about 40 KB a page; at 24 bits the PDF would hold megabytes.
    EXPECT_LT(std::filesystem::file_size(PrintedFile(file)), 3 * std::filesystem::file_size(file));
}

// A fax page's own Group 3 or Group 4 data goes into the PDF as it is stored; a page whose pixels a
// treatment changes, or whose data cannot be passed through, is encoded as Group 4. Either way the PDF holds
// exactly the page's pixels (decoded again by poppler).
TEST_F(TiffEngineTest, FaxPagesKeepTheirCcittDataAndStayExact) {
    const QImage text = TextPage(1728, 700, 7);
    const auto page = [&](uint16_t compression, auto&& set) {
        FixturePage fixture{text, compression};
        set(fixture);
        return fixture;
    };
    const auto none = [](FixturePage&) {};
    const struct {
        const char* label;
        FixturePage page;
        bool passedThrough;  // the PDF holds the file's own bytes
        std::function<void(TiffPageOptions&)> set;
        QRect kept;  // the part of the page printed
    } cases[] = {
        {"Group 4", page(COMPRESSION_CCITTFAX4, none), true, {}, text.rect()},
        {"Group 4 min-is-black",
         page(COMPRESSION_CCITTFAX4, [](auto& p) { p.minIsWhite = false; }),
         true,
         {},
         text.rect()},
        {"Group 4 bits in reverse order",
         page(COMPRESSION_CCITTFAX4, [](auto& p) { p.fillOrder = FILLORDER_LSB2MSB; }),
         false,
         {},
         text.rect()},
        {"Group 3 one-dimensional", page(COMPRESSION_CCITTFAX3, none), true, {}, text.rect()},
        {"Group 3 two-dimensional, byte-aligned",
         page(COMPRESSION_CCITTFAX3,
              [](auto& p) { p.group3Options = GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS; }),
         true,
         {},
         text.rect()},
        {"Group 4 in strips: encoded again",
         page(COMPRESSION_CCITTFAX4, [](auto& p) { p.rowsPerStrip = 64; }),
         false,
         {},
         text.rect()},
        {"cropped: encoded again", page(COMPRESSION_CCITTFAX4, none), false,
         [](TiffPageOptions& o) {
             o.cropLeft = 100;
             o.cropBottom = 50;
         },
         QRect(100, 0, 1628, 650)},
        {"a crop that keeps everything passes through", page(COMPRESSION_CCITTFAX4, none), true,
         [](TiffPageOptions& o) {
             o.cropMode = kExactRectangle;
             o.cropRight = 5000;
             o.cropBottom = 5000;
         },
         text.rect()},
        {"level page checked for skew passes through", page(COMPRESSION_CCITTFAX4, none), true,
         [](TiffPageOptions& o) { o.maxDeskewAngle = 5; }, text.rect()},
        // Doubled rows and fax scaling only stretch the page: its data passes through, placed taller.
        {"standard fax with fixed rows passes through",
         page(COMPRESSION_CCITTFAX4, [](auto& p) { p.yResolution = 98; }), true,
         [](TiffPageOptions& o) { o.fixFaxY = true; }, text.rect()},
    };
    for (const auto& c : cases) {
        const std::string file = folder.File("fax_kv@lk_TIFF");
        WriteTiff(file, {c.page, c.page});
        TiffJobOptions options;
        if (c.set) {
            c.set(options.page);
        }

        Print(file, options);

        ASSERT_TRUE(errors.lines.empty()) << c.label << ": " << errors.lines.front();
        const std::string pdf = PrintedFile(file);
        const std::vector<ListedImage> images = ImagesOf(pdf);
        ASSERT_EQ(images.size(), 2u) << c.label;
        for (const ListedImage& image : images) {
            EXPECT_EQ(image.encoding, "ccitt") << c.label;
            EXPECT_EQ(image.bitsPerComponent, 1) << c.label;
            EXPECT_EQ(QSize(image.width, image.height), c.kept.size()) << c.label;
        }
        EXPECT_EQ(ExtractFirstImage(pdf, folder.Slashed()).convertToFormat(QImage::Format_RGB32),
                  text.copy(c.kept).convertToFormat(QImage::Format_RGB32))
            << c.label;
        const std::string stored = ReadBytes(file);
        const std::string printed = ReadBytes(pdf);
        EXPECT_LT(printed.size(), stored.size() + 40000) << c.label;
        if (c.passedThrough) {
            // The file's bytes of the first page's strip (libtiff writes it right after the header) are in
            // the PDF as they are.
            EXPECT_NE(printed.find(stored.substr(8, 2000)), std::string::npos) << c.label;
        }
        std::filesystem::remove_all(folder.Slashed() + "printed");
    }
}

TEST_F(TiffEngineTest, AnSffFilePrintsEveryPageAtOneBit) {
    const std::string file = folder.File("fax_kv@lk_TIFF");
    // A fine page and a standard page, whose lines are doubled by the reader.
    WriteSff(file, {true, false}, 300);
    TiffJobOptions options;
    options.isSFF = true;

    Print(file, options);

    ASSERT_TRUE(errors.lines.empty()) << errors.lines.front();
    const std::vector<ListedImage> images = ImagesOf(PrintedFile(file));
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(QSize(images[0].width, images[0].height), QSize(1728, 300));
    EXPECT_EQ(QSize(images[1].width, images[1].height), QSize(1728, 600));
    EXPECT_EQ(images[0].bitsPerComponent, 1);
    EXPECT_EQ(images[1].bitsPerComponent, 1);
    // Encoded as Group 4, as any one-bit page that has no stored CCITT data to pass through.
    EXPECT_EQ(images[0].encoding, "ccitt");
    EXPECT_EQ(images[1].encoding, "ccitt");
}

TEST_F(TiffEngineTest, AnSffPageTakesTheDisplayResolution) {
    // As a colour copy the page has no resolution of its own; the display's is below 196 dpi, so fix fax Y
    // doubles its rows although the page is a fine one.
    const std::string file = folder.File("fax_kv@lk_TIFF");
    WriteSff(file, {true}, 300);
    TiffJobOptions options;
    options.isSFF = true;
    options.page.fixFaxY = true;

    Print(file, options);

    ASSERT_TRUE(errors.lines.empty()) << errors.lines.front();
    const std::vector<ListedImage> images = ImagesOf(PrintedFile(file));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].height, 600);
}

TEST_F(TiffEngineTest, FilesThatCannotBeReadAreOneErrorLine) {
    const std::string text = folder.File("text_kv@lk_TIFF");
    std::ofstream(text) << "not a picture";
    const std::string tiff = NumberedFile(2);
    const std::string badSff = folder.File("bad_kv@lk_TIFF");
    std::ofstream(badSff, std::ios::binary) << "Sfff" << std::string(16, '\0');
    const struct {
        const char* label;
        std::string file;
        bool isSFF;
    } cases[] = {
        {"not a TIFF", text, false},
        {"a TIFF read as SFF", tiff, true},
        {"an SFF with a damaged header", badSff, true},
    };
    for (const auto& c : cases) {
        errors.lines.clear();
        TiffJobOptions options;
        options.isSFF = c.isSFF;

        Print(c.file, options);

        EXPECT_EQ(errors.lines, std::vector<std::string>{"File open/bad format error. (" + c.file + ")"})
            << c.label;
        EXPECT_TRUE(NothingPrinted()) << c.label;
    }
    errors.lines.clear();
    Print(folder.File("missing_kv@lk_TIFF"), {});
    EXPECT_TRUE(errors.lines.empty());
    EXPECT_FALSE(busy);
}

TEST_F(TiffEngineTest, TheFooterShowsTheDisplayPathOnEveryPage) {
    const std::string file = NumberedFile(1);
    for (const bool footer : {false, true}) {
        context.FilenameFooterOn = footer;

        Print(file, {});

        ASSERT_TRUE(errors.lines.empty());
        EXPECT_EQ(context.FooterText, "/in/fax.tif");
        const QImage page = RenderFirstPage(PrintedFile(file), 300);
        int dark = 0;
        // The bottom 5 mm, left 40 mm.
        for (int y = page.height() - 59; y < page.height(); ++y) {
            for (int x = 0; x < 472; ++x) {
                dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        EXPECT_EQ(dark > 50, footer);
        std::filesystem::remove_all(folder.Slashed() + "printed");
    }
}

}  // namespace
