// The HTML engine on the built-in PDF printer: labels in the header and footer, the setting's margins, the
// default fonts, images served from the collection folder only (and each used one disposed of once), and
// the failure rules. The printed PDF is read back with poppler's tools.
#include "engines/html/html_engine.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>

#include "engines/html/page_labels.h"
#include "engines/job/pdf_file_name.h"
#include "engines/job/printer.h"
#include "engines/job/printer_setup.h"
#include "platform/printers.h"
#include "support/pdf_probe.h"
#include "support/printing_fixture.h"
#include "support/recording_errors.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPointsPerMm = 72 / 25.4;

QString PageText(const std::string& pdf, int page) {
    const QString number = QString::number(page);
    return RunPdfTool("pdftotext", {"-layout", "-f", number, "-l", number, QString::fromStdString(pdf), "-"});
}

struct WordBox {
    double xMin = -1;
    double yMin = -1;
};

WordBox BoxOf(const std::string& pdf, int page, const QString& word) {
    const QString number = QString::number(page);
    const QString boxes =
        RunPdfTool("pdftotext", {"-bbox", "-f", number, "-l", number, QString::fromStdString(pdf), "-"});
    const auto match =
        QRegularExpression("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>" + word + "</word>")
            .match(boxes);
    EXPECT_TRUE(match.hasMatch()) << word.toStdString() << "\n" << boxes.toStdString();
    return {match.captured(1).toDouble(), match.captured(2).toDouble()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Paragraphs "Line 001" to "Line <count>".
std::string NumberedLines(int count) {
    std::string html = "<html><body>";
    for (int i = 1; i <= count; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "<p>Line %03d</p>\n", i);
        html += line;
    }
    return html + "</body></html>";
}

TEST(PageLabelsTest, LabelsGoWhereTheirLetterSays) {
    const struct {
        const char* pageText;
        const char* filenameText;
        bool clean;
        char position;
        const char* expected;
    } cases[] = {
        {"HPage:", "", false, 'H', "Page: 3 "},
        {"HPage:", "", false, 'F', ""},
        {"FPage:", "", false, 'F', "Page: 3 "},
        {"Page:", "", false, 'H', ""},
        {"Page:", "", false, 'F', ""},
        {"", "HFile: ", true, 'H', "File:  report "},
        {"", "HFile: ", false, 'H', "File:  /in/report.html "},
        {"HPage:", "HFile:", true, 'H', "Page: 3 File: report "},
        {"HPage:", "FFile:", false, 'F', "File: /in/report.html "},
        {"hPage:", "fFile:", false, 'H', ""},
    };
    for (const auto& c : cases) {
        const PageLabels labels{c.pageText, c.filenameText, c.clean};
        EXPECT_EQ(PageLabelLine(labels, c.position, 3, "/in/report.html"), c.expected)
            << c.pageText << "|" << c.filenameText << "|" << c.position;
    }
}

class HtmlEngineTest : public BuiltinPrinterTest {
  protected:
    HtmlEngineTest() {
        in = folder.Slashed() + "in";
        fs::create_directories(in);
        options.collectionFolder = in;
        options.labels = {"", "", false};
    }

    void SetUp() override { SetPage(210, 297); }

    std::string PrintedFile(const std::string& displayPath) const { return PrintedFileOf(displayPath); }

    // Prints `html` as a page of the collection folder and answers the PDF it became.
    std::string Print(const std::string& html, const std::string& displayPath) {
        const std::string path = in + "/page_kv@lk_HTML";
        WriteFile(path, html);
        EXPECT_TRUE(PrintHTML(context, path, displayPath, options));
        EXPECT_FALSE(busy);
        const std::string pdf = PrintedFile(displayPath);
        EXPECT_TRUE(fs::exists(pdf)) << pdf;
        return pdf;
    }

    std::string in;
    HtmlJobOptions options;
};

TEST_F(HtmlEngineTest, PageNumberAndFileNameLabelsOnEveryPage) {
    options.labels = {"HPage:", "FFile: ", true};
    const std::string pdf = Print(NumberedLines(150), in + "/report.html");
    const int pages = ReadPdfInfo(pdf).pages;
    ASSERT_GE(pages, 3);
    for (int page = 1; page <= pages; ++page) {
        const QString text = PageText(pdf, page);
        EXPECT_TRUE(text.contains(QString("Page: %1").arg(page))) << page << text.toStdString();
        EXPECT_TRUE(text.contains("File: report")) << page;
        EXPECT_FALSE(text.contains(QString::fromStdString(in))) << page;
    }
    // The header label lies in the top margin, above the text; the footer label in the bottom margin.
    const WordBox label = BoxOf(pdf, 2, "Page:");
    EXPECT_LT(label.yMin, 10 * kPointsPerMm);
    const WordBox file = BoxOf(pdf, 2, "File:");
    EXPECT_GT(file.yMin, 297 * kPointsPerMm - 10 * kPointsPerMm);
    EXPECT_TRUE(errors.lines.empty());
}

TEST_F(HtmlEngineTest, BothLabelsInOneAreaShareOneLinePageNumberFirst) {
    options.labels = {"HPage:", "HFile: ", false};
    const std::string display = in + "/both.html";
    const std::string pdf = Print("<p>Body</p>", display);
    const QString text = PageText(pdf, 1);
    EXPECT_TRUE(text.contains(
        QRegularExpression("Page: 1 +File: +" + QRegularExpression::escape(QString::fromStdString(display)))))
        << text.toStdString();
}

TEST_F(HtmlEngineTest, TheSettingsMarginsPlaceTheText) {
    const struct { double left, top; } cases[] = {{10, 10}, {30, 25}, {12.5, 40}};
    int index = 0;
    for (const auto& c : cases) {
        options.marginLeft = c.left;
        options.marginTop = c.top;
        const std::string pdf = Print("<html><body><p>Start here</p></body></html>",
                                      "/in/margins" + std::to_string(index++) + ".html");
        const WordBox start = BoxOf(pdf, 1, "Start");
        EXPECT_NEAR(start.xMin, c.left * kPointsPerMm, 1.5) << c.left;
        EXPECT_NEAR(start.yMin, c.top * kPointsPerMm, 4.0) << c.top;
    }
}

TEST_F(HtmlEngineTest, DefaultFontsAreTimesNewRomanAndCourierNewForPreformattedText) {
    const std::string pdf = Print("<p>Plain words</p><pre>fixed  text</pre>", "/in/fonts.html");
    const QString fonts = RunPdfTool("pdffonts", {QString::fromStdString(pdf)});
    EXPECT_TRUE(fonts.contains("LiberationSerif")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("LiberationMono")) << fonts.toStdString();
}

TEST_F(HtmlEngineTest, LocalImagesAreServedOnceAndEveryOtherRequestIsRefused) {
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    ASSERT_TRUE(picture.save(QString::fromStdString(in + "/logo.png"), "PNG"));
    ASSERT_TRUE(picture.save(QString::fromStdString(folder.Slashed() + "secret.png"), "PNG"));
    fs::create_symlink(folder.Slashed() + "secret.png", in + "/link.png");
    options.imageMoveDir = folder.Slashed() + "used";
    fs::create_directories(options.imageMoveDir);

    const std::string pdf = Print(
        "<html><body><p>Pictures</p><img src=\"logo.png\"><img src=\"logo.png\">"
        "<img src=\"missing.png\"><img src=\"../secret.png\"><img src=\"link.png\">"
        "<img src=\"http://tracker.example/pixel.gif\"><img "
        "src=\"file:///C|/mail/pic%20one.gif\"></body></html>",
        "/in/pictures.html");

    EXPECT_EQ(ExtractFirstImage(pdf, folder.Slashed()).pixelColor(10, 10), QColor(200, 30, 30));
    EXPECT_NE(ListImages(pdf).find("image"), std::string::npos);
    const std::vector<std::string> expected = {
        "File does not exist (" + in + "/missing.png)",
        "Request outside the collection folder refused (../secret.png)",
        "Request outside the collection folder refused (link.png)",
        "Request outside the collection folder refused (http://tracker.example/pixel.gif)",
        "Request outside the collection folder refused (file:///C%7C/mail/pic%20one.gif)",
    };
    EXPECT_EQ(errors.lines, expected);
    // The image used twice went to the move folder once; nothing outside was touched.
    EXPECT_FALSE(fs::exists(in + "/logo.png"));
    EXPECT_TRUE(fs::exists(options.imageMoveDir + "/logo.png"));
    EXPECT_FALSE(fs::exists(options.imageMoveDir + "/logo_2.png"));
    EXPECT_TRUE(fs::exists(folder.Slashed() + "secret.png"));
    EXPECT_TRUE(fs::is_symlink(in + "/link.png"));
}

TEST_F(HtmlEngineTest, UsedImagesAreMovedCopiedOrDeletedAsTheSettingSays) {
    const struct {
        bool moveFolder;
        bool leave;
        bool inFolder;
        bool inMoveFolder;
    } cases[] = {{true, false, false, true},
                 {true, true, true, true},
                 {false, false, false, false},
                 {false, true, true, false}};
    int index = 0;
    for (const auto& c : cases) {
        const std::string name = "img" + std::to_string(index) + ".png";
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(QString::fromStdString(in + "/" + name), "PNG"));
        const std::string moveFolder = folder.Slashed() + "moved" + std::to_string(index);
        fs::create_directories(moveFolder);
        options.imageMoveDir = c.moveFolder ? moveFolder : "";
        options.leaveImages = c.leave;
        Print("<img src=\"" + name + "\">", "/in/dispose" + std::to_string(index++) + ".html");
        EXPECT_EQ(fs::exists(in + "/" + name), c.inFolder) << index;
        EXPECT_EQ(fs::exists(moveFolder + "/" + name), c.inMoveFolder) << index;
    }
    // A name already in the move folder is never replaced: the newcomer takes a free name.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString(in + "/img0.png"), "PNG"));
    options.imageMoveDir = folder.Slashed() + "moved0";
    options.leaveImages = false;
    Print("<img src=\"img0.png\">", "/in/again.html");
    EXPECT_TRUE(fs::exists(options.imageMoveDir + "/img0.png"));
    EXPECT_TRUE(fs::exists(options.imageMoveDir + "/img0_2.png"));
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
}

TEST_F(HtmlEngineTest, AQueuedFileIsNeverDisposedOfAsAnImage) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(in + "/other_kv@lk_PNG"), "PNG"));
    Print("<img src=\"other_kv@lk_PNG\">", "/in/queued.html");
    EXPECT_TRUE(fs::exists(in + "/other_kv@lk_PNG"));
}

TEST_F(HtmlEngineTest, AMissingFilePrintsNothingAndReportsNothing) {
    EXPECT_FALSE(PrintHTML(context, in + "/gone_kv@lk_HTML", "/in/gone.html", options));
    EXPECT_TRUE(errors.lines.empty());
    EXPECT_FALSE(fs::exists(PrintedFile("/in/gone.html")));
    EXPECT_FALSE(busy);
}

TEST_F(HtmlEngineTest, AFailedPrintIsOneErrorLineAndLeavesTheImages) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(QString::fromStdString(in + "/kept.png"), "PNG"));
    // Margins that leave no room on the page.
    options.marginLeft = 150;
    options.marginRight = 150;
    const std::string path = in + "/page_kv@lk_HTML";
    WriteFile(path, "<img src=\"kept.png\">");
    EXPECT_FALSE(PrintHTML(context, path, "/in/nothing.html", options));
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(errors.lines[0], "The margins leave no room on the page (" + path + ")");
    EXPECT_TRUE(fs::exists(in + "/kept.png"));
    EXPECT_FALSE(busy);
}

TEST_F(HtmlEngineTest, PagesInOtherCharsetsKeepTheirLetters) {
    const struct {
        std::string bytes;
        const char* label;
    } cases[] = {
        {"<html><head><meta charset=\"windows-1252\"></head><body><p>caf\xE9 \x80</p></body></html>", "1252"},
        {"<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></head>"
         "<body><p>caf\xC3\xA9 \xE2\x82\xAC</p></body></html>",
         "utf8"},
        {"<p>caf\xC3\xA9 \xE2\x82\xAC</p>", "undeclared"},
    };
    for (const auto& c : cases) {
        const std::string pdf = Print(c.bytes, std::string("/in/charset_") + c.label + ".html");
        EXPECT_TRUE(PageText(pdf, 1).contains(QString::fromUtf8("café €"))) << c.label;
    }
}

}  // namespace
