// The HTML engine on the built-in PDF printer: a styled page as a browser prints it, labels stamped on every
// page, the setting's margins, the default fonts, files served from the collection folder only (nothing
// from the network, each used picture disposed of once), the time limit, an engine that dies, and user
// actions held back while a page prints. The printed PDF is read back with poppler's tools. One web engine
// serves every test of this program, as it serves every job of the server.
#include "engines/html/html_engine.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <filesystem>
#include <fstream>
#include <map>

#include "engines/html/job_event_loop.h"
#include "engines/html/page_labels.h"
#include "engines/html/web_engine_flags.h"
#include "engines/html/web_page_renderer.h"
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

// A point is 1/72 inch and an inch is 25.4 mm, so a margin of 10 mm is about 28.3 points.
constexpr double kPointsPerMm = 72 / 25.4;

QString PageText(const std::string& pdf, int page) {
    const QString number = QString::number(page);
    // Giving the same number as first and last page limits the output to that page. The -layout
    // option keeps text that stands side by side, such as two labels, on one line.
    return RunPdfTool("pdftotext", {"-layout", "-f", number, "-l", number, QString::fromStdString(pdf), "-"});
}

// The -1 values cannot come from a real page, where positions count from zero, so they mark a box
// that was not found.
struct WordBox {
    double xMin = -1;
    double yMin = -1;
    double yMax = -1;
    QString word;
};

// Every word of a page with its box, in points from the page's top-left corner.
std::vector<WordBox> WordsOf(const std::string& pdf, int page) {
    const QString number = QString::number(page);
    const QString boxes =
        RunPdfTool("pdftotext", {"-bbox", "-f", number, "-l", number, QString::fromStdString(pdf), "-"});
    std::vector<WordBox> words;
    // xMax is matched but not captured, so the third group is yMax and the fourth the word itself.
    // The word ends at the next "<".
    const QRegularExpression pattern(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">([^<]*)</word>");
    for (auto it = pattern.globalMatch(boxes); it.hasNext();) {
        const auto match = it.next();
        words.push_back({match.captured(1).toDouble(), match.captured(2).toDouble(),
                         match.captured(3).toDouble(), match.captured(4)});
    }
    return words;
}

// Answers the first box with exactly this word. If there is none, it records a failure and returns
// the -1 box, so the test goes on to its other checks.
WordBox BoxOf(const std::string& pdf, int page, const QString& word) {
    for (const WordBox& box : WordsOf(pdf, page)) {
        if (box.word == word) {
            return box;
        }
    }
    ADD_FAILURE() << word.toStdString() << " not on page " << page << " of " << pdf;
    return {};
}

// Width and height of every image in the PDF (not their soft masks), from "pdfimages -list".
std::vector<QSize> ImageSizes(const std::string& pdf) {
    std::vector<QSize> sizes;
    const QStringList lines = QString::fromStdString(ListImages(pdf)).split('\n');
    // The first two lines are the column names and the rule under them.
    for (const QString& line : lines.mid(2)) {
        const QStringList columns = line.split(' ', Qt::SkipEmptyParts);
        // The columns start with page, number, type, width and height. The size check skips the
        // empty piece after the last line end, and a soft mask has another type than "image".
        if (columns.size() > 4 && columns[2] == "image") {
            sizes.emplace_back(columns[3].toInt(), columns[4].toInt());
        }
    }
    return sizes;
}

QString AllText(const std::string& pdf) {
    return RunPdfTool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // The unnamed stream closes at the end of the statement, so the engine finds the whole file
    // when it is called next.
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
    // The first letter of a text, H or F, picks the area and is not printed; other letters, lower
    // case included, print nothing. The text is followed by a space, the value and another space,
    // so "HFile: " gives two spaces before the name. With clean set, the name loses its folder and
    // extension.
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

// Prints pages from a collection folder inside the test's own folder. A test changes the options,
// calls Print and reads the PDF that the built-in printer left for the display path.
class HtmlEngineTest : public BuiltinPrinterTest {
  protected:
    HtmlEngineTest() {
        in = folder.Slashed() + "in";
        fs::create_directories(in);
        options.collectionFolder = in;
        // Empty labels by default, so text found on a page comes from the page itself.
        options.labels = {"", "", false};
    }

    // A4 in millimetres. The position checks below use the same 297 for the bottom of the page.
    void SetUp() override { SetPage(210, 297); }

    std::string PrintedFile(const std::string& displayPath) const { return PrintedFileOf(displayPath); }

    // Prints `html` as a page of the collection folder and answers the PDF it became.
    std::string Print(const std::string& html, const std::string& displayPath) {
        // The same locked file is written over by each call. The PDF is found by the display path
        // instead, so a test that prints several pages gives each a display path of its own.
        const std::string path = in + "/page_kv@lk_HTML";
        WriteFile(path, html);
        EXPECT_TRUE(PrintHTML(context, path, displayPath, options));
        // The flag the engine holds while it prints has to be released by the time it returns.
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
    // The labels have to repeat, which takes a document that really runs over several pages.
    ASSERT_GE(pages, 3);
    for (int page = 1; page <= pages; ++page) {
        const QString text = PageText(pdf, page);
        EXPECT_TRUE(text.contains(QString("Page: %1").arg(page))) << page << text.toStdString();
        EXPECT_TRUE(text.contains("File: report")) << page;
        // With clean set, the label shows "report" and no part of the folder the file was in.
        EXPECT_FALSE(text.contains(QString::fromStdString(in))) << page;
    }
    // The header label lies in the top margin, above the text; the footer label in the bottom margin.
    const WordBox label = BoxOf(pdf, 2, "Page:");
    EXPECT_LT(label.yMin, 10 * kPointsPerMm);
    const WordBox file = BoxOf(pdf, 2, "File:");
    // Positions count from the top: 297 mm is about 841.9 points, so the footer has to start below
    // about 813.5.
    EXPECT_GT(file.yMin, 297 * kPointsPerMm - 10 * kPointsPerMm);
    EXPECT_TRUE(errors.lines.empty());
}

TEST_F(HtmlEngineTest, BothLabelsInOneAreaShareOneLinePageNumberFirst) {
    options.labels = {"HPage:", "HFile: ", false};
    const std::string display = in + "/both.html";
    const std::string pdf = Print("<p>Body</p>", display);
    const QString text = PageText(pdf, 1);
    // The path is escaped because its dots and other signs would mean something in the pattern.
    // The number of spaces between the parts is left open, as -layout chooses it from the
    // positions.
    EXPECT_TRUE(text.contains(
        QRegularExpression("Page: 1 +File: +" + QRegularExpression::escape(QString::fromStdString(display)))))
        << text.toStdString();
}

TEST_F(HtmlEngineTest, TheSettingsMarginsPlaceTheText) {
    // The page sets its own margins to zero, so the position of the first word comes from the
    // setting alone.
    const struct { double left, top; } cases[] = {{10, 10}, {30, 25}, {12.5, 40}};
    int index = 0;
    for (const auto& c : cases) {
        options.marginLeft = c.left;
        options.marginTop = c.top;
        const std::string pdf =
            Print("<html><body style=\"margin:0\"><p style=\"margin:0\">Start here</p></body></html>",
                  "/in/margins" + std::to_string(index++) + ".html");
        const WordBox start = BoxOf(pdf, 1, "Start");
        EXPECT_NEAR(start.xMin, c.left * kPointsPerMm, 1.5) << c.left;
        // 25 mm is about 70.9 points. The allowance is wider than for the left edge because the
        // line may leave some room above its letters.
        EXPECT_NEAR(start.yMin, c.top * kPointsPerMm, 4.0) << c.top;
    }
}

TEST_F(HtmlEngineTest, DefaultFontsAreTimesNewRomanAndCourierNewForPreformattedText) {
    const std::string pdf = Print("<p>Plain words</p><pre>fixed  text</pre>", "/in/fonts.html");
    const QString fonts = RunPdfTool("pdffonts", {QString::fromStdString(pdf)});
    // The Liberation fonts have the same widths as Times New Roman and Courier New and stand in
    // for them where those are not installed, so these are the names found in the PDF.
    EXPECT_TRUE(fonts.contains("LiberationSerif")) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains("LiberationMono")) << fonts.toStdString();
}

TEST_F(HtmlEngineTest, AStyledPagePrintsAsABrowserPrintsIt) {
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(QColor(20, 140, 60));
    ASSERT_TRUE(picture.save(QString::fromStdString(in + "/chart.png"), "PNG"));
    std::string rows;
    for (int i = 1; i <= 60; ++i) {
        rows += "<tr><td>Row" + std::to_string(i) + "</td><td class=\"amount\">" + std::to_string(i * 7) +
                "</td></tr>";
    }
    const std::string pdf = Print(
        "<html><head><style>.invoice td { font-size: 16px; border: 1px solid #888; padding: 2px }"
        " .help { display: none } .break { page-break-before: always }</style></head><body>"
        "<table class=\"invoice\"><tr><td>Total</td><td class=\"amount\">1234</td></tr></table>"
        "<div class=\"help\">Secret help panel</div><img src=\"chart.png\" style=\"max-width: 50%\">"
        "<h2 class=\"break\">Appendix</h2><table class=\"invoice\">" +
            rows + "</table></body></html>",
        "/in/invoice.html");

    // CSS pixels are CSS pixels: 16px text is 12 points tall, not a printer dot.
    const WordBox total = BoxOf(pdf, 1, "Total");
    EXPECT_GT(total.yMax - total.yMin, 10.0);
    // A CSS pixel is 1/96 inch, so 16 pixels are 16 x 72 / 96 = 12 points. The range leaves room
    // for the difference between the font size and the height of the word's box.
    EXPECT_LT(total.yMax - total.yMin, 16.0);
    const QString text = AllText(pdf);
    EXPECT_FALSE(text.contains("Secret")) << text.toStdString();
    // The style scales the picture when it is drawn, while the PDF keeps its own 120 by 60 pixels.
    // The list must hold this one image and no other.
    EXPECT_EQ(ImageSizes(pdf), std::vector<QSize>{QSize(120, 60)}) << ListImages(pdf);
    // The page break puts the appendix at the top of page 2.
    EXPECT_FALSE(PageText(pdf, 1).contains("Appendix"));
    EXPECT_TRUE(PageText(pdf, 2).contains("Appendix"));
    // The long table goes on over pages, and no row is cut: each is printed once, whole, inside the margins.
    const int pages = ReadPdfInfo(pdf).pages;
    ASSERT_GE(pages, 3);
    // Counts each row's first cell by its text. A row lost at a page break would be missing from
    // the map, and one printed on both pages would count 2.
    std::map<QString, int> seen;
    for (int page = 2; page <= pages; ++page) {
        for (const WordBox& word : WordsOf(pdf, page)) {
            if (word.word.startsWith("Row")) {
                ++seen[word.word];
                EXPECT_GE(word.yMin, 10 * kPointsPerMm - 1.5) << word.word.toStdString();
                // The lower limit is 287 mm, about 813.5 points, with 1.5 points allowed for
                // rounding; a row running into the bottom margin goes past it.
                EXPECT_LE(word.yMax, (297 - 10) * kPointsPerMm + 1.5) << word.word.toStdString();
            }
        }
    }
    // The map has to hold all 60 names, as the loop after it can check just the rows that were
    // found.
    EXPECT_EQ(seen.size(), 60u);
    for (const auto& [row, count] : seen) {
        EXPECT_EQ(count, 1) << row.toStdString();
    }
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
}

// A page from outside names files and servers everywhere; only the picture in its own collection folder
// is read, and only that picture is disposed of.
TEST_F(HtmlEngineTest, HostileRequestsReachNothingOutsideTheCollectionFolder) {
    // A real listener on this machine takes the place of the network, so a request that gets out
    // shows up as a connection.
    QTcpServer web;
    ASSERT_TRUE(web.listen(QHostAddress::LocalHost));
    const std::string server = "http://127.0.0.1:" + std::to_string(web.serverPort());
    // Each picture has a size of its own: 64 by 32 for the page's own, 48 by 48 for the one
    // outside and 40 by 40 for the queued one. The sizes listed from the PDF then tell which were
    // drawn.
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    ASSERT_TRUE(picture.save(QString::fromStdString(in + "/logo.png"), "PNG"));
    QImage secret(48, 48, QImage::Format_RGB32);
    secret.fill(Qt::blue);
    ASSERT_TRUE(secret.save(QString::fromStdString(folder.Slashed() + "secret.png"), "PNG"));
    // The link's own path lies inside the folder and its target outside, so comparing the path's
    // text with the folder would let it pass. The link has to be resolved first.
    fs::create_symlink(folder.Slashed() + "secret.png", in + "/link.png");
    QImage queued(40, 40, QImage::Format_RGB32);
    queued.fill(Qt::green);
    ASSERT_TRUE(queued.save(QString::fromStdString(in + "/queued_kv@lk_PNG"), "PNG"));
    WriteFile(in + "/style.css", "p { color: rgb(0, 0, 200) }");
    options.imageMoveDir = folder.Slashed() + "used";
    fs::create_directories(options.imageMoveDir);

    const struct {
        const char* label;
        std::string html;
    } requests[] = {
        {"own picture, twice", "<img src=\"logo.png\"><img src=\"./logo.png\">"},
        {"own stylesheet", "<link rel=\"stylesheet\" href=\"style.css\">"},
        {"another queued file", "<img src=\"queued_kv@lk_PNG\">"},
        {"missing", "<img src=\"missing.png\">"},
        {"parent folder", "<img src=\"../secret.png\">"},
        {"absolute path", "<img src=\"" + folder.Slashed() + "secret.png\">"},
        {"symbolic link", "<img src=\"link.png\">"},
        {"file URL", "<img src=\"file://" + folder.Slashed() + "secret.png\">"},
        {"drive letter", "<img src=\"file:///C|/mail/pic%20one.gif\">"},
        {"network picture", "<img src=\"" + server + "/pixel.gif\">"},
        {"network stylesheet", "<link rel=\"stylesheet\" href=\"" + server + "/a.css\">"},
        {"network font", "<style>@font-face { font-family: X; src: url(" + server +
                             "/x.woff) } "
                             "p { font-family: X }</style>"},
        {"network frame", "<iframe src=\"" + server + "/frame.html\"></iframe>"},
        {"refresh", "<meta http-equiv=\"refresh\" content=\"0; url=" + server + "/next\">"},
        {"background", "<div style=\"background: url(" + server + "/bg.png)\">x</div>"},
    };
    std::string html = "<html><head>";
    for (const auto& request : requests) {
        html += request.html;
    }
    html += "</head><body><p>Pictures</p></body></html>";
    const std::string pdf = Print(html, "/in/pictures.html");

    // Nothing connected to the server on this machine, and no file outside the folder was drawn.
    EXPECT_FALSE(web.waitForNewConnection(200));
    const std::vector<QSize> sizes = ImageSizes(pdf);
    // At least one, because the PDF may hold a picture that is used twice either once or twice.
    EXPECT_GE(std::count(sizes.begin(), sizes.end(), QSize(64, 32)), 1) << ListImages(pdf);
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), QSize(40, 40)), 1)
        << ListImages(pdf);  // a page may show it
    EXPECT_EQ(std::count(sizes.begin(), sizes.end(), QSize(48, 48)), 0) << ListImages(pdf);
    // Joins the error lines into one text, since the order in which the requests are answered is
    // not fixed.
    const std::string lines = [&] {
        std::string all;
        for (const std::string& line : errors.lines) {
            all += line + "\n";
        }
        return all;
    }();
    EXPECT_NE(lines.find("File does not exist (" + in + "/missing.png)"), std::string::npos) << lines;
    for (const char* refused :
         {"secret.png", "link.png", "pic%20one.gif", "pixel.gif", "a.css", "frame.html", "bg.png"}) {
        // It is enough that a line names the file. The picture with the drive letter is looked for
        // with its %20, as the address was written in the page.
        EXPECT_NE(lines.find(refused), std::string::npos) << refused << "\n" << lines;
    }
    // A stylesheet from the page's own folder is served, so no line may mention it.
    EXPECT_EQ(lines.find("style.css"), std::string::npos) << lines;
    // The picture used twice went to the move folder once; the stylesheet, the queued file and everything
    // outside stayed where they were.
    EXPECT_FALSE(fs::exists(in + "/logo.png"));
    EXPECT_TRUE(fs::exists(options.imageMoveDir + "/logo.png"));
    // The second use of the picture must not dispose of it again; logo_2.png is the free name a
    // second move would have taken.
    EXPECT_FALSE(fs::exists(options.imageMoveDir + "/logo_2.png"));
    EXPECT_TRUE(fs::exists(in + "/style.css"));
    EXPECT_TRUE(fs::exists(in + "/queued_kv@lk_PNG"));
    EXPECT_TRUE(fs::exists(folder.Slashed() + "secret.png"));
    EXPECT_TRUE(fs::is_symlink(in + "/link.png"));
}

TEST_F(HtmlEngineTest, UsedImagesAreMovedCopiedOrDeletedAsTheSettingSays) {
    // With a move folder, the picture is moved, or copied if it is to be left. Without one, it is
    // deleted, or stays untouched if it is to be left.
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
        // The folder exists in each case but is named in the options only where the case asks for
        // it, so a picture that turns up there against the setting is noticed.
        options.imageMoveDir = c.moveFolder ? moveFolder : "";
        options.leaveImages = c.leave;
        // The index moves on here, after the names for this case were built from it, so the
        // messages below show 1 for the first case.
        Print("<img src=\"" + name + "\">", "/in/dispose" + std::to_string(index++) + ".html");
        EXPECT_EQ(fs::exists(in + "/" + name), c.inFolder) << index;
        EXPECT_EQ(fs::exists(moveFolder + "/" + name), c.inMoveFolder) << index;
    }
    // A name already in the move folder is never replaced: the newcomer takes a free name.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(QString::fromStdString(in + "/img0.png"), "PNG"));
    // The first case moved its img0.png into moved0, so the name is taken and the new picture has
    // to become img0_2.png.
    options.imageMoveDir = folder.Slashed() + "moved0";
    options.leaveImages = false;
    Print("<img src=\"img0.png\">", "/in/again.html");
    EXPECT_TRUE(fs::exists(options.imageMoveDir + "/img0.png"));
    EXPECT_TRUE(fs::exists(options.imageMoveDir + "/img0_2.png"));
    EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
}

TEST_F(HtmlEngineTest, AMissingFilePrintsNothingAndReportsNothing) {
    // A page file that is gone ends the job with false alone: no error line, no PDF and no busy
    // flag left behind.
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
    // Together the sides ask for 300 mm on a page 210 mm wide.
    options.marginRight = 150;
    const std::string path = in + "/page_kv@lk_HTML";
    WriteFile(path, "<img src=\"kept.png\">");
    EXPECT_FALSE(PrintHTML(context, path, "/in/nothing.html", options));
    ASSERT_EQ(errors.lines.size(), 1u);
    // The line names the locked file that was to be printed, not the display path.
    EXPECT_EQ(errors.lines[0], "The margins leave no room on the page (" + path + ")");
    // Pictures are disposed of after a page has printed, so a failed page still has them for
    // another try.
    EXPECT_TRUE(fs::exists(in + "/kept.png"));
    EXPECT_FALSE(busy);
}

TEST_F(HtmlEngineTest, PagesInOtherCharsetsKeepTheirLetters) {
    // The same word and euro sign in different bytes: E9 and 80 in windows-1252, C3 A9 and E2 82
    // AC in UTF-8. The last page declares nothing and has to be read as UTF-8.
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

TEST_F(HtmlEngineTest, APageOverTheTimeLimitFailsAndTheNextPagePrints) {
    WebPageRenderer& renderer = WebPageRenderer::Instance();
    // The renderer is one object for the whole program, so a changed limit would stay for the
    // tests that follow.
    const int limit = renderer.TimeLimit();
    // The limit is in milliseconds, which is why the message speaks of 0.001 seconds. No page is
    // loaded and printed in that time.
    renderer.SetTimeLimit(1);
    const std::string path = in + "/slow_kv@lk_HTML";
    WriteFile(path, NumberedLines(400));
    EXPECT_FALSE(PrintHTML(context, path, "/in/slow.html", options));
    // Put back before the first ASSERT, which could leave the test and keep the short limit in
    // force.
    renderer.SetTimeLimit(limit);
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(errors.lines[0], "The page was not loaded and printed within 0.001 seconds (" + path + ")");
    EXPECT_FALSE(fs::exists(PrintedFile("/in/slow.html")));
    errors.lines.clear();
    // The page given up must not hold up the next one or have its failure reported there.
    Print("<p>Next</p>", "/in/next.html");
    EXPECT_TRUE(errors.lines.empty());
}

// Passes the error lines on and kills the page's renderer at the first one. A line about a picture the page
// names comes while that picture's request is served: the page's document is then in the renderer that
// draws it (the one RendererPid() names) and cannot have finished loading, let alone printing. (The
// renderer of the page before is no sure target: the next page may go to a process of its own, and a
// killed process the page has left ends nothing.)
class RendererKiller : public ErrorReporter {
  public:
    explicit RendererKiller(ErrorReporter& lines) : lines_(lines) {}

    void WriteErrorLine(const char* message, const char* detail) override {
        // Kills once. If there was no renderer yet or the signal failed, killedPid stays 0 and the
        // next line tries again.
        if (killedPid == 0) {
            const long long pid = WebPageRenderer::Instance().RendererPid();
            // The pid has to be above 0: RendererPid() gives 0 for a stopped engine, and kill with
            // 0 would signal the whole process group, this test included.
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0) {
                killedPid = pid;
            }
        }
        lines_.WriteErrorLine(message, detail);
    }

    long long killedPid = 0;

  private:
    // Held by reference, so the reporter behind it has to outlive this object.
    ErrorReporter& lines_;
};

TEST_F(HtmlEngineTest, AnEngineThatDiesFailsItsPageAndIsStartedAgain) {
    Print("<p>Warm</p>", "/in/warm.html");
    RendererKiller killer(errors);
    // A second context with the killer in place of the plain reporter. It shares the fixture's
    // busy flag, and the program folder and printer are copied so that the job is otherwise the
    // same.
    EngineContext killing{killer, {}, busy};
    killing.programFolder = context.programFolder;
    killing.printer = context.printer;
    const std::string path = in + "/victim_kv@lk_HTML";
    // The missing picture produces the error line at which the killer strikes.
    WriteFile(path, "<p>Victim</p><img src=\"missing.png\">" + NumberedLines(200));
    EXPECT_FALSE(PrintHTML(killing, path, "/in/victim.html", options));
    ASSERT_GT(killer.killedPid, 0);
    // The first line is the missing picture's, passed on after the kill, and the second is the
    // failure of the page itself. A page that dies gives one line, not several.
    ASSERT_EQ(errors.lines.size(), 2u);
    EXPECT_EQ(errors.lines[0], "File does not exist (" + in + "/missing.png)");
    EXPECT_NE(errors.lines[1].find("The web engine "), std::string::npos) << errors.lines[1];
    EXPECT_NE(errors.lines[1].find("(" + path + ")"), std::string::npos) << errors.lines[1];
    EXPECT_EQ(WebPageRenderer::Instance().RendererPid(), 0);  // stopped; the next page starts it again
    errors.lines.clear();
    Print("<p>After</p>", "/in/after.html");
    EXPECT_TRUE(PageText(PrintedFile("/in/after.html"), 1).contains("After"));
    // A different process id shows that the page came from a new renderer.
    EXPECT_NE(WebPageRenderer::Instance().RendererPid(), killer.killedPid);
}

// A request on a socket (the queue socket, a window's click) that arrives while a page prints waits until
// the job is over.
TEST_F(HtmlEngineTest, NoSocketRequestIsTakenWhileAPagePrints) {
    // The test has a meaning only with the event dispatcher that holds sockets back during a job,
    // so it stops here without it.
    ASSERT_TRUE(JobSafeEventDispatcher());
    QTcpServer queueSocket;
    ASSERT_TRUE(queueSocket.listen(QHostAddress::LocalHost));
    bool taken = false;
    bool takenDuringJob = false;
    QObject::connect(&queueSocket, &QTcpServer::newConnection, [&] {
        taken = true;
        // Notes whether the flag was up at the moment the connection was taken, and keeps a true
        // once seen.
        takenDuringJob = takenDuringJob || busy;
    });
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(queueSocket.serverPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The system completes the connection for a listening socket before the program accepts it, so
    // this blocking call returns without the event loop running. The request is then waiting when
    // the page starts.
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Print("<p>Busy</p>", "/in/busy.html");
    // Print has run its own event loop by now, and the connection must still be waiting.
    EXPECT_FALSE(taken);
    // At most 50 rounds of up to 20 ms, about a second, for the ordinary event loop to take the
    // connection that was held back.
    for (int i = 0; i < 50 && !taken; ++i) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    EXPECT_TRUE(taken);
    EXPECT_FALSE(takenDuringJob);
    ::close(client);
}

TEST(ChromiumFlagsTest, TheSandboxIsOffOnlyWhereItCannotRun) {
    // The facts are, in order: running as root, user namespaces available, switched off by the
    // administrator. Each later case differs from the service user's in one of them, and that one
    // is enough to turn the sandbox off.
    const struct {
        const char* label;
        SandboxFacts facts;
        bool sandboxOff;
    } cases[] = {
        {"service user", {false, true, false}, false},
        {"root", {true, true, false}, true},
        {"no user namespaces", {false, false, false}, true},
        {"switched off by the administrator", {false, true, true}, true},
    };
    for (const auto& c : cases) {
        const std::string flags = ChromiumFlags("--lang=de", c.facts);
        EXPECT_EQ(flags.find("--no-sandbox") != std::string::npos, c.sandboxOff) << c.label;
        // rfind with position 0 tests for a prefix: flags that were already set stay in front of
        // the added ones.
        EXPECT_EQ(flags.rfind("--lang=de", 0), 0u) << c.label;
        for (const char* quiet :
             {"--disable-background-networking", "--disable-component-update", "--disable-sync"}) {
            EXPECT_NE(flags.find(quiet), std::string::npos) << c.label << " " << quiet;
        }
    }
    // The flag given stands at position 0, so a search from position 1 finds it only if it was
    // added a second time.
    EXPECT_EQ(ChromiumFlags("--disable-sync --no-sandbox", {true, true, false}).find("--disable-sync", 1),
              std::string::npos);
}

}  // namespace
