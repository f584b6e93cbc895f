// The image engine on the built-in PDF printer: what reaches printed/, how the pixels are embedded, the
// footer, and the failure rules. Placement per type and mode on CUPS is in image_spooler_test.cpp.
#include "engines/image/image_engine.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "engines/job/pdf_file_name.h"
#include "engines/job/printer.h"
#include "engines/job/printer_setup.h"
#include "platform/printers.h"
#include "support/pdf_probe.h"
#include "support/printing_fixture.h"
#include "support/recording_errors.h"
#include "support/test_files.h"

namespace {

constexpr int kRenderDpi = 100;

class ImageEngineTest : public BuiltinPrinterTest {
  protected:
    // 150 x 200 mm portrait; the built-in printer has no margins.
    void SetUp() override { SetPage(150, 200); }

    std::string PrintedFile(const std::string& displayPath, const char* suffix = "") const {
        return PrintedFileOf(displayPath, suffix);
    }

    std::vector<std::string> PrintedFolder() const {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Slashed() + "printed", ignored)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

QImage Noise(QImage::Format format) {
    QImage noise(96, 64, QImage::Format_RGB32);  // detail that any lossy step would change
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            noise.setPixel(x, y, random.generate() | 0xFF000000u);
        }
    }
    noise.setDotsPerMeterX(5906);  // 150 dpi
    noise.setDotsPerMeterY(5906);
    return noise.convertToFormat(format, Qt::ThresholdDither | Qt::AvoidDither);
}

// The first IDAT chunk's data: what the PDF holds when the PNG's own data is embedded.
std::string FirstImageChunk(const std::string& png) {
    const size_t type = png.find("IDAT");
    const auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(png.at(i))); };
    const uint32_t length =
        byte(type - 4) << 24 | byte(type - 3) << 16 | byte(type - 2) << 8 | byte(type - 1);
    return png.substr(type + 4, length);
}

TEST_F(ImageEngineTest, PngPixelsReachThePdfUnchanged) {
    const struct {
        const char* label;
        QImage::Format format;
        bool embedded;  // the file's own data, or decoded pixels compressed by Qt
    } cases[] = {
        {"RGB", QImage::Format_RGB32, true},
        {"grey", QImage::Format_Grayscale8, true},
        {"palette", QImage::Format_Indexed8, true},
        {"one bit", QImage::Format_Mono, true},
        {"with alpha channel", QImage::Format_ARGB32, false},
    };
    for (const auto& c : cases) {
        const QImage source = Noise(c.format);
        const std::string path = folder.File("noise_kv@lk_PNG");
        SaveImage(source, path, "png");
        const std::string display = std::string("/in/") + c.label + ".png";

        PrintPNG(context, path, display, kOriginalSize, 100, 100);

        ASSERT_TRUE(errors.lines.empty()) << c.label << ": " << errors.lines.front();
        const std::string pdf = PrintedFile(display);
        ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
        EXPECT_EQ(ExtractFirstImage(pdf, folder.Slashed()).convertToFormat(QImage::Format_RGB32),
                  source.convertToFormat(QImage::Format_RGB32))
            << c.label;
        EXPECT_EQ(ReadBytes(pdf).find(FirstImageChunk(ReadBytes(path))) != std::string::npos, c.embedded)
            << c.label;
        // 96 x 64 pixels at 150 dpi from the top-left corner: 16.3 x 10.8 mm.
        const QImage page = RenderFirstPage(pdf, kRenderDpi);
        EXPECT_TRUE(Near(ColourAtMillimetres(page, kRenderDpi, 18, 5), Qt::white, 5)) << c.label;
        EXPECT_TRUE(Near(ColourAtMillimetres(page, kRenderDpi, 5, 13), Qt::white, 5)) << c.label;
    }
    EXPECT_FALSE(busy);
}

TEST_F(ImageEngineTest, PrintedFilesGetANumberWhenTheTitleRepeats) {
    const std::string path = folder.File("pic_kv@lk_PNG");
    SaveImage(TwoColourImage(40, 20, 96), path, "png");

    PrintPNG(context, path, "/in/pic.png", kFullPage, 100, 100);
    PrintPNG(context, path, "/in/pic.png", kFullPage, 100, 100);

    ASSERT_TRUE(errors.lines.empty());
    const PdfPageInfo info = ReadPdfInfo(PrintedFile("/in/pic.png"));
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.widthPoints, 150 / 25.4 * 72, 0.5);
    EXPECT_NEAR(info.heightPoints, 200 / 25.4 * 72, 0.5);
    EXPECT_TRUE(std::filesystem::exists(PrintedFile("/in/pic.png", "_1")));
    EXPECT_EQ(PrintedFolder().size(), 2u);  // no temporary file is left behind
}

TEST_F(ImageEngineTest, JpegDataGoesIntoThePdfAsItIs) {
    const std::string path = folder.File("photo_kv@lk_JPG");
    SaveImage(TwoColourImage(400, 200, 100), path, "jpeg");

    PrintJPG(context, path, "photo.jpg", kSpecificWidth, 100, 0);

    ASSERT_TRUE(errors.lines.empty());
    const std::string pdf = PrintedFile("photo.jpg");
    const std::string jpeg = ReadBytes(path);
    EXPECT_NE(ReadBytes(pdf).find(jpeg), std::string::npos);
    EXPECT_LT(ReadBytes(pdf).size(), jpeg.size() + 4000);
    // Placed by the mode: 100 mm wide, 50 mm high, from the top-left corner.
    const QImage page = RenderFirstPage(pdf, kRenderDpi);
    EXPECT_TRUE(Near(ColourAtMillimetres(page, kRenderDpi, 20, 25), kLeftColour, 40));
    EXPECT_TRUE(Near(ColourAtMillimetres(page, kRenderDpi, 80, 25), kRightColour, 40));
    EXPECT_TRUE(Near(ColourAtMillimetres(page, kRenderDpi, 105, 25), Qt::white, 5));
    EXPECT_TRUE(Near(ColourAtMillimetres(page, kRenderDpi, 50, 55), Qt::white, 5));
}

TEST_F(ImageEngineTest, JpegIsDecodedWhenItsPixelsMustChange) {
    const std::string path = folder.File("photo_kv@lk_JPG");
    SaveImage(TwoColourImage(400, 200, 100), path, "jpeg");

    PrintJPG(context, path, "photo.jpg", kScaleByPercent, 50, 25);  // resampled to 200 x 50 pixels

    ASSERT_TRUE(errors.lines.empty());
    const std::string pdf = PrintedFile("photo.jpg");
    EXPECT_EQ(ReadBytes(pdf).find(ReadBytes(path)), std::string::npos);
    const QImage embedded = ExtractFirstImage(pdf, folder.Slashed());
    EXPECT_EQ(embedded.size(), QSize(200, 50));
}

TEST_F(ImageEngineTest, GreyOutputDecodesAColourJpeg) {
    const std::string path = folder.File("photo_kv@lk_JPG");
    SaveImage(TwoColourImage(40, 20, 100), path, "jpeg");
    SetPtr(printer, errors, kBuiltinPdfPrinter, 0, 150, 200, false, true);

    PrintJPG(context, path, "grey.jpg", kOriginalSize, 0, 0);

    ASSERT_TRUE(errors.lines.empty());
    EXPECT_EQ(ReadBytes(PrintedFile("grey.jpg")).find(ReadBytes(path)), std::string::npos);
    EXPECT_NE(ListImages(PrintedFile("grey.jpg")).find("gray"), std::string::npos);
}

TEST_F(ImageEngineTest, FooterShowsTheDisplayPathAtTheFootOfThePage) {
    const std::string path = folder.File("pic_kv@lk_BMP");
    SaveImage(TwoColourImage(60, 30, 96), path, "bmp");
    auto darkPixelsInFooterBand = [&](const std::string& pdf) {
        const QImage page = RenderFirstPage(pdf, 300);
        int dark = 0;
        // The bottom 5 mm, left 40 mm: 8-point text sits 10 device pixels above the bottom edge.
        for (int y = page.height() - 59; y < page.height(); ++y) {
            for (int x = 0; x < 472; ++x) {
                dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        return dark;
    };

    context.FilenameFooterOn = true;
    PrintBMP(context, path, "/in/pic.bmp", kOriginalSize, 0, 0);
    EXPECT_EQ(context.FooterText, "/in/pic.bmp");
    context.FilenameFooterOn = false;
    PrintBMP(context, path, "/in/pic.bmp", kOriginalSize, 0, 0);

    ASSERT_TRUE(errors.lines.empty());
    EXPECT_GT(darkPixelsInFooterBand(PrintedFile("/in/pic.bmp")), 50);
    EXPECT_EQ(darkPixelsInFooterBand(PrintedFile("/in/pic.bmp", "_1")), 0);
    QProcess text;
    text.start("pdftotext", {QString::fromStdString(PrintedFile("/in/pic.bmp")), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_TRUE(text.readAllStandardOutput().contains("/in/pic.bmp"));
}

TEST_F(ImageEngineTest, MissingFilePrintsNothingAndReportsNothing) {
    PrintGIF(context, folder.File("gone_kv@lk_GIF"), "gone.gif", kFullPage, 100, 100);
    EXPECT_TRUE(errors.lines.empty());
    EXPECT_FALSE(busy);
    EXPECT_TRUE(PrintedFolder().empty());
}

TEST_F(ImageEngineTest, UndecodableFileIsOneErrorLineWithThePath) {
    const std::string path = folder.File("broken_kv@lk_PNG");
    std::ofstream(path) << "not an image at all";
    const std::string wmf = folder.File("broken_kv@lk_WMF");
    std::ofstream(wmf) << "not a metafile either";

    PrintPNG(context, path, "broken.png", kFullPage, 100, 100);
    PrintWMF(context, wmf, "broken.wmf", kFullPage, 100, 100);

    ASSERT_EQ(errors.lines.size(), 2u);
    EXPECT_TRUE(errors.lines[0].ends_with(" (" + path + ")")) << errors.lines[0];
    EXPECT_TRUE(errors.lines[1].ends_with(" (" + wmf + ")")) << errors.lines[1];
    EXPECT_EQ(errors.busyWhenWritten, (std::vector<bool>{true, true}));
    EXPECT_FALSE(busy);
    EXPECT_TRUE(PrintedFolder().empty());
}

TEST_F(ImageEngineTest, AnAbortedDocumentLeavesNothing) {
    printer.BeginDoc("DavodavOvi: half", folder.Slashed());
    printer.Canvas().fillRect(0, 0, 1000, 1000, Qt::black);
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    EXPECT_TRUE(PrintedFolder().empty());

    // The printer is usable again afterwards.
    printer.BeginDoc("DavodavOvi: whole", folder.Slashed());
    printer.EndDoc();
    EXPECT_EQ(PrintedFolder(), (std::vector<std::string>{PdfBaseName("DavodavOvi: whole") + ".pdf"}));
}

TEST_F(ImageEngineTest, ASizeErrorStartsNoDocument) {
    // 1000 mm wide on 1200 dpi is 47244 device pixels; a 1 x 50000 image would be 2.4e9 high.
    QImage tall(1, 50000, QImage::Format_RGB32);
    tall.fill(Qt::red);
    const std::string path = folder.File("tall_kv@lk_PNG");
    SaveImage(tall, path, "png");

    PrintPNG(context, path, "tall.png", kSpecificWidth, 1000, 0);

    EXPECT_EQ(errors.lines, (std::vector<std::string>{"EnMisc unit: Error in SafeTrunc. (" + path + ")"}));
    EXPECT_TRUE(PrintedFolder().empty());
}

}  // namespace
