// The plain-text engine on the built-in PDF printer: pages per font size and resizing, orientation, the
// footer on every page, how the file's bytes become text, fonts, wrapping and tabs, and the failure rules.
// The printed PDF is read back with poppler's tools.
#include "engines/text/text_engine.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engines/job/device_mode.h"
#include "engines/job/engine_table.h"
#include "engines/job/pdf_file_name.h"
#include "engines/job/printer.h"
#include "engines/job/printer_setup.h"
#include "engines/job/progress_clock.h"
#include "engines/text/plain_text.h"
#include "engines/text/text_layout.h"
#include "platform/printers.h"
#include "settings/file_types.h"
#include "support/pdf_probe.h"
#include "support/printing_fixture.h"
#include "support/recording_errors.h"
#include "support/test_files.h"

namespace {

// A4 less the fixed top and bottom margins of 500 twips (25 points) each.
constexpr double kA4TextHeightPoints = 841.89 - 50;

// The same number as first and last page limits pdftotext to one page; the closing "-" sends the
// text to standard output instead of a file.
QString PageText(const std::string& pdf, int page) {
    const QString number = QString::number(page);
    return RunPdfTool("pdftotext", {"-f", number, "-l", number, QString::fromStdString(pdf), "-"});
}

QString AllText(const std::string& pdf) {
    return RunPdfTool("pdftotext", {QString::fromStdString(pdf), "-"});
}

int CountMatches(const QString& text, const QString& pattern) {
    int count = 0;
    for (auto it = QRegularExpression(pattern).globalMatch(text); it.hasNext(); it.next()) {
        ++count;
    }
    return count;
}

// "Line 0001" to "Line <count>", one per line, CR LF line ends.
std::string NumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        // The number is padded to four digits, so the pattern "Line \d{4}" finds each line and
        // page starts can be compared as text. Up to 9999 the line takes 11 characters and the
        // closing zero, well within the buffer.
        char line[32];
        std::snprintf(line, sizeof line, "Line %04d\r\n", i);
        text += line;
    }
    return text;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

class TextEngineTest : public BuiltinPrinterTest {
  protected:
    // Each test starts on portrait A4; a test that wants landscape calls SetA4(1) itself before
    // printing.
    void SetUp() override { SetA4(0); }

    // A4 in the given orientation (0 portrait, 1 landscape).
    void SetA4(int orientation) { SetPage(210, 297, orientation); }

    std::string PrintedFile(const std::string& displayPath) const { return PrintedFileOf(displayPath); }

    // Prints `bytes` as a TXT file and answers the PDF it became.
    std::string Print(const std::string& bytes, const std::string& displayPath, const std::string& font = "",
                      int size = 0, bool bold = false, bool italic = false, int resizing = 100) {
        // Every call overwrites this one source file. The PDF is found from the display path
        // instead, so a test that prints several documents gives each its own display path.
        const std::string path = folder.File("text_kv@lk_TXT");
        WriteFile(path, bytes);
        PrintTXT(context, path, displayPath, font, size, bold, italic, resizing);
        // The streamed message is evaluated only when the check fails, so front() is never called
        // on an empty list.
        EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
        EXPECT_FALSE(busy);
        const std::string pdf = PrintedFile(displayPath);
        EXPECT_TRUE(std::filesystem::exists(pdf)) << pdf;
        return pdf;
    }
};

TEST(PlainTextTest, BytesBecomeUtf8Text) {
    // Some literals are split before an "e" because it is a hex digit and would be taken into the
    // escape in front of it. Texts with a zero byte are given their length, since a plain literal
    // would end at that byte.
    const struct {
        const char* label;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"ASCII", "plain", "plain"},
        {"valid UTF-8 stays",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x98\x80",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"Latin-1",
         "Gr\xFC\xDF"
         "e caf\xE9",
         "Gr\xC3\xBC\xC3\x9F"
         "e caf\xC3\xA9"},
        {"one bad byte makes it Latin-1", "\xC3\xA9 and \xE9", "\xC3\x83\xC2\xA9 and \xC3\xA9"},
        {"overlong form is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"cut sequence is not UTF-8", "ab\xE2\x82", "ab\xC3\xA2\xC2\x82"},
        {"zero byte ends the text", std::string("before\0after", 12), "before"},
        {"a bad byte after the zero byte is not read", std::string("caf\xC3\xA9\0\xE9", 7), "caf\xC3\xA9"},
        {"line ends", "a\r\nb\rc\nd\r", "a\nb\nc\nd\n"},
        {"byte-order mark dropped", "\xEF\xBB\xBFtext", "text"},
    };
    // The encoding is chosen for the whole text, not per character. In "\xC3\xA9 and \xE9" the
    // last byte is not valid UTF-8, so the valid pair at the start is also read as two Latin-1
    // characters: C3 becomes C3 83 and A9 becomes C2 A9.
    for (const auto& c : cases) {
        EXPECT_EQ(PlainTextToUtf8(c.bytes), c.text) << c.label;
    }
    EXPECT_EQ(TextBeforeNul(std::string("\0x", 2)), "");
}

TEST(TextLayoutTest, MarginsFromThePaperEdgeWithinThePrintableArea) {
    // 1440 dpi: one twip is one pixel. A4 is 11906 x 16838 pixels.
    const PixelRect wholePaper{0, 0, 11906, 16838};
    TextLayout layout = LayOutTextPage(11906, 16838, wholePaper, 1440, 1440, kPlainTextMargins, 100);
    // The side margins are 450 twips each and the top and bottom ones 500, which is why the width
    // loses 900 and the height 1000.
    EXPECT_EQ(layout.area.x, 450);
    EXPECT_EQ(layout.area.y, 500);
    EXPECT_EQ(layout.area.width, 11906 - 900);
    EXPECT_EQ(layout.area.height, 16838 - 1000);
    EXPECT_DOUBLE_EQ(layout.scale, 1.0);

    // A printer that cannot print the outer 600 pixels: the left and right margins give way to it, the
    // painter's origin is the printable area's corner.
    const PixelRect bordered{600, 300, 11906 - 1200, 16838 - 600};
    layout = LayOutTextPage(11906, 16838, bordered, 1440, 1440, kPlainTextMargins, 250);
    // Each margin is the larger of the wanted one and the unprintable border, counted from the
    // printable corner. On the left 600 wins over 450, and 600 - 600 is 0; at the top 500 wins
    // over 300, and 500 - 300 is 200.
    EXPECT_EQ(layout.area.x, 0);
    EXPECT_EQ(layout.area.y, 200);
    EXPECT_EQ(layout.area.width, 11906 - 1200);
    // The bottom border of 300 is also less than the 500 wanted, so the height is the same as on
    // the borderless paper, while the width shrinks to the printable 11906 - 1200.
    EXPECT_EQ(layout.area.height, 16838 - 1000);
    EXPECT_DOUBLE_EQ(layout.scale, 2.5);

    // 300 dpi rounds; a resizing below 1 counts as 100; margins wider than the paper leave one pixel.
    layout = LayOutTextPage(2480, 3508, PixelRect{0, 0, 2480, 3508}, 300, 300, kPlainTextMargins, 0);
    EXPECT_EQ(layout.area.x, 94);  // 450 twips = 93.75 pixels
    // 500 twips are 104.17 pixels at 300 dpi.
    EXPECT_EQ(layout.area.y, 104);
    EXPECT_DOUBLE_EQ(layout.scale, 1.0);
    layout = LayOutTextPage(100, 100, PixelRect{0, 0, 100, 100}, 300, 300, {1440, 1440, 1440, 1440}, 100);
    // 1440 twips are 300 pixels here, so the two margins would take 600 from a paper of 100. The
    // size is held at one pixel instead of going negative.
    EXPECT_EQ(layout.area.width, 1);
    EXPECT_EQ(layout.area.height, 1);
}

TEST_F(TextEngineTest, PagesFollowTheFontSize) {
    constexpr int kLines = 200;
    for (const int size : {10, 20}) {
        const std::string display = "/in/lines" + std::to_string(size) + ".txt";
        const std::string pdf = Print(NumberedLines(kLines), display, "", size);

        const PdfPageInfo info = ReadPdfInfo(pdf);
        EXPECT_NEAR(info.widthPoints, 595.28, 0.5);
        EXPECT_NEAR(info.heightPoints, 841.89, 0.5);
        // A line is a little more than the font size high.
        const int perPage = CountMatches(PageText(pdf, 1), "Line \\d{4}");
        // The bounds allow a line height of 1.05 to 1.25 times the font size: 63 to 75 lines a
        // page at 10 points, 31 to 37 at 20 points.
        EXPECT_GE(perPage, static_cast<int>(kA4TextHeightPoints / (1.25 * size))) << size;
        EXPECT_LE(perPage, static_cast<int>(kA4TextHeightPoints / (1.05 * size))) << size;
        // Stops here on zero, because the next check divides by it.
        ASSERT_GT(perPage, 0);
        // Division rounded up: with 70 lines a page, 200 lines give (200 + 69) / 70 = 3 pages.
        EXPECT_EQ(info.pages, (kLines + perPage - 1) / perPage) << size;
        // Every line printed once, in order, the pages full up to the last.
        EXPECT_EQ(CountMatches(AllText(pdf), "Line \\d{4}"), kLines) << size;
        EXPECT_TRUE(PageText(pdf, 2).startsWith(QString("Line %1").arg(perPage + 1, 4, 10, QChar('0'))))
            << size;
        EXPECT_TRUE(PageText(pdf, info.pages).contains("Line 0200")) << size;
    }
}

TEST_F(TextEngineTest, TextEndingExactlyAtAPageEndPrintsNoBlankPage) {
    // The page capacity is measured with a trial print, since it depends on the font's line
    // height. The second document is then sized to fill two pages exactly.
    const int perPage = CountMatches(PageText(Print(NumberedLines(200), "/in/probe.txt"), 1), "Line \\d{4}");
    ASSERT_GT(perPage, 0);
    // Every line, the last one included, ends with a line end.
    const std::string pdf = Print(NumberedLines(2 * perPage), "/in/two_full_pages.txt");
    // The final line end leaves an empty line after the last full page, and that line must not
    // open a third one.
    EXPECT_EQ(ReadPdfInfo(pdf).pages, 2);
    EXPECT_TRUE(PageText(pdf, 2).contains(QString("Line %1").arg(2 * perPage, 4, 10, QChar('0'))));
}

TEST_F(TextEngineTest, EmptyFontAndSizeMeanTenPointCourierNew) {
    const std::string text = NumberedLines(150);
    // Print's own defaults pass an empty font name and size 0, the values a setting without a font
    // would give.
    const std::string defaults = Print(text, "/in/defaults.txt");
    const std::string explicitFont = Print(text, "/in/explicit.txt", "Courier New", 10);
    EXPECT_EQ(CountMatches(PageText(defaults, 1), "Line \\d{4}"),
              CountMatches(PageText(explicitFont, 1), "Line \\d{4}"));
    EXPECT_EQ(ReadPdfInfo(defaults).pages, ReadPdfInfo(explicitFont).pages);
    const QString fonts = RunPdfTool("pdffonts", {QString::fromStdString(defaults)});
    EXPECT_TRUE(fonts.contains("LiberationMono")) << fonts.toStdString();  // fontconfig's Courier New
}

TEST_F(TextEngineTest, ResizingScalesThePrintedText) {
    const std::string text = NumberedLines(300);
    const std::string normal = Print(text, "/in/normal.txt", "", 10, false, false, 100);
    const std::string doubled = Print(text, "/in/doubled.txt", "", 10, false, false, 200);
    const int normalPerPage = CountMatches(PageText(normal, 1), "Line \\d{4}");
    const int doubledPerPage = CountMatches(PageText(doubled, 1), "Line \\d{4}");
    // A page holds whole lines only, so halving is not exact: 63 lines at normal size against 31
    // doubled gives 62.
    EXPECT_NEAR(doubledPerPage * 2, normalPerPage, 2);
    const int normalPages = ReadPdfInfo(normal).pages;
    const int doubledPages = ReadPdfInfo(doubled).pages;
    EXPECT_GE(normalPages, 4);
    // Rounding up to whole pages can shift the count by one: at 70 lines a page 300 lines need 5
    // pages, at 35 they need 9, not 10.
    EXPECT_NEAR(doubledPages, 2 * normalPages, 1);
    EXPECT_EQ(CountMatches(AllText(doubled), "Line \\d{4}"), 300);
}

TEST_F(TextEngineTest, LandscapeLaysTheTextOutAcrossTheLongSide) {
    const std::string text = NumberedLines(100);
    // The portrait document has to be printed first, because SetA4(1) changes the page for
    // everything printed after it in this test.
    const int portraitPerPage = CountMatches(PageText(Print(text, "/in/portrait.txt"), 1), "Line \\d{4}");
    SetA4(1);
    const std::string pdf = Print(text, "/in/landscape.txt");
    const PdfPageInfo info = ReadPdfInfo(pdf);
    EXPECT_NEAR(std::max(info.widthPoints, info.heightPoints), 841.89, 0.5);
    // Shown upright, the page is wider than high (pdfinfo reports the turn as a rotation or as the size).
    const bool wide = (info.rotation % 180 == 0) == (info.widthPoints > info.heightPoints);
    // A 595 x 842 page turned by 90 makes both comparisons false, and an unturned 842 x 595 page
    // makes both true; either way they agree and the page counts as wide.
    EXPECT_TRUE(wide);
    const int landscapePerPage = CountMatches(PageText(pdf, 1), "Line \\d{4}");
    // The text height falls from 791.89 to 545.28 points, so 70 portrait lines become about 48.
    EXPECT_NEAR(landscapePerPage, portraitPerPage * (595.28 - 50) / kA4TextHeightPoints, 2);
}

TEST_F(TextEngineTest, FooterOnEveryPageWhenOn) {
    const std::string text = NumberedLines(160);
    for (const bool footerOn : {true, false}) {
        context.FilenameFooterOn = footerOn;
        const std::string display = footerOn ? "/in/with_footer.txt" : "/in/without_footer.txt";
        const std::string pdf = Print(text, display);
        const int pages = ReadPdfInfo(pdf).pages;
        ASSERT_GE(pages, 3);
        for (int page = 1; page <= pages; ++page) {
            // One comparison covers both runs: the path must be on every page with the footer on
            // and on none with it off.
            EXPECT_EQ(PageText(pdf, page).contains(QString::fromStdString(display)), footerOn) << page;
        }
        // The footer text is set from the display path even when the footer is not printed.
        EXPECT_EQ(context.FooterText, display);
    }
}

TEST_F(TextEngineTest, TextOfTheFileBytes) {
    const struct {
        const char* label;
        std::string bytes;
        const char* shown;
        // "Ã" is how the UTF-8 lead byte C3 looks when read as Latin-1, so its absence shows that
        // the bytes were decoded as UTF-8.
        const char* hidden;  // nullptr: nothing to look for
    } cases[] = {
        {"Latin-1",
         "Gr\xFC\xDF"
         "e caf\xE9",
         "Grüße café", nullptr},
        {"UTF-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e caf\xC3\xA9",
         "Grüße café", "Ã"},
        {"zero byte", std::string("shown text\0hidden text", 22), "shown text", "hidden"},
    };
    for (const auto& c : cases) {
        const QString text = AllText(Print(c.bytes, std::string("/in/") + c.label + ".txt"));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown))) << c.label << ": " << text.toStdString();
        if (c.hidden != nullptr) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(c.hidden))) << c.label;
        }
    }
}

TEST_F(TextEngineTest, FontNameAndStyleFromTheSetting) {
    const struct {
        const char* font;
        bool bold;
        bool italic;
        const char* face;  // as pdffonts names the embedded font
    } cases[] = {
        {"Arial", false, false, "LiberationSans"},
        {"Arial", true, false, "LiberationSans-Bold"},
        {"Times New Roman", false, true, "LiberationSerif-Italic"},
        {"Courier New", true, true, "LiberationMono-BoldItalic"},
    };
    // Gives each case its own display path, so each PDF is looked up under its own name.
    int index = 0;
    for (const auto& c : cases) {
        const std::string pdf =
            Print("styled", "/in/font" + std::to_string(index++) + ".txt", c.font, 12, c.bold, c.italic);
        const QString fonts = RunPdfTool("pdffonts", {QString::fromStdString(pdf)});
        // pdffonts prints a table, so the face name is searched for within its output. The
        // Liberation faces are what fontconfig puts in place of the requested families.
        EXPECT_TRUE(fonts.contains(c.face)) << c.face << "\n" << fonts.toStdString();
    }
}

TEST_F(TextEngineTest, LongLinesWrapAtWordsAndLongWordsAnywhere) {
    std::string words;
    for (int i = 1; i <= 200; ++i) {
        // Starting from 1001 keeps every word at eight letters, so the number of words per line
        // does not change along the text.
        words += "word" + std::to_string(1000 + i) + " ";
    }
    const std::string longWord(400, 'x');
    const QString text = AllText(Print(words + "\n" + longWord + "\n", "/in/wrapped.txt", "", 10));
    // Ten words with their blanks take 90 letters, so the words need about 20 lines, and the 400
    // letters of the long word need at least four more. The lower bound of 23 leaves a little
    // room.
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    // 200 words of 8 letters and a blank at 6 points a letter: 10800 points over 545-point lines.
    EXPECT_GE(lines.size(), 20 + 3);
    QStringList printedWords;
    for (const QString& line : lines) {
        for (const QString& word : line.split(' ', Qt::SkipEmptyParts)) {
            if (word.startsWith("word")) {
                printedWords.push_back(word);
            }
        }
    }
    // Stops here on a wrong count, since the loop below indexes 200 entries.
    ASSERT_EQ(printedWords.size(), 200) << "a word was broken";
    // The count alone would miss a word broken after "word1", whose first part still has the
    // prefix. Comparing each word in order catches that, and also any that were swapped or
    // repeated.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(printedWords[i], QString("word%1").arg(1001 + i));
    }
    // The long word fills whole lines: 545 points hold 90 letters.
    QString xs;
    for (const QString& line : lines) {
        if (line.startsWith('x')) {
            EXPECT_LE(line.trimmed().size(), 91);
            xs += line.trimmed();
        }
    }
    // Joined again, the pieces must give all 400 letters: breaking inside a word may neither drop
    // a letter nor add a hyphen.
    EXPECT_EQ(xs.toStdString(), longWord);
}

TEST_F(TextEngineTest, TabStopsEveryHalfInch) {
    const std::string pdf = Print("A\tB\nAAAAAAAAAA\tC\n", "/in/tabs.txt", "", 10);
    // With -bbox pdftotext writes each word with its box in points, measured from the left edge of
    // the page, so the left margin is part of every position.
    const QString boxes = RunPdfTool("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"});
    const auto left = [&](const QString& word) {
        const auto match =
            QRegularExpression("<word xMin=\"([\\d.]+)\"[^>]*>" + word + "</word>").match(boxes);
        EXPECT_TRUE(match.hasMatch()) << word.toStdString() << "\n" << boxes.toStdString();
        // Without a match the captured text is empty and converts to 0, so the position check at
        // the caller fails as well.
        return match.captured(1).toDouble();
    };
    // The left margin is 450 twips (22.5 points); the stops are 36 points apart. Ten letters of 6 points
    // pass the first two stops.
    EXPECT_NEAR(left("A"), 22.5, 1.0);
    // A is 6 points wide and ends well before the first stop at 36, so B starts there.
    EXPECT_NEAR(left("B"), 22.5 + 36, 1.0);
    // The ten letters end at 60 points, past the stop at 36, so the tab moves on to 72.
    EXPECT_NEAR(left("C"), 22.5 + 72, 1.0);
}

TEST_F(TextEngineTest, EmptyFilePrintsOneEmptyPage) {
    // The footer is the only text on this page, so finding it shows that the page was really
    // painted and not just counted.
    context.FilenameFooterOn = true;
    const std::string pdf = Print("", "/in/empty.txt");
    EXPECT_EQ(ReadPdfInfo(pdf).pages, 1);
    EXPECT_TRUE(AllText(pdf).contains("/in/empty.txt"));
}

TEST_F(TextEngineTest, MissingFilePrintsNothingAndReportsNothing) {
    // PrintTXT is called directly because Print writes the source file first and expects a PDF
    // afterwards.
    PrintTXT(context, folder.File("gone_kv@lk_TXT"), "/in/gone.txt", "", 0, false, false, 100);
    EXPECT_TRUE(errors.lines.empty());
    EXPECT_FALSE(busy);
    // Not even the output folder is made, so the missing file is noticed before a document is
    // started.
    EXPECT_FALSE(std::filesystem::exists(folder.Slashed() + "printed"));
}

TEST_F(TextEngineTest, FailureIsTwoErrorLinesAndNoDocument) {
    // printed/ cannot be made where a file of that name stands, so the document cannot start.
    WriteFile(folder.File("printed"), "in the way");
    const std::string path = folder.File("text_kv@lk_TXT");
    WriteFile(path, "some text");
    PrintTXT(context, path, "/in/text.txt", "", 0, false, false, 100);
    // Both lines are read by index below, so any other count ends the test here.
    ASSERT_EQ(errors.lines.size(), 2u);
    EXPECT_NE(errors.lines[0].find("(" + path + ")"), std::string::npos) << errors.lines[0];
    EXPECT_EQ(errors.lines[1], "PrintTXT - exception handler (failed)");
    // The error was written while the busy flag was still set; the flag is cleared only
    // afterwards, as the next check shows.
    EXPECT_TRUE(errors.busyWhenWritten[0]);
    EXPECT_FALSE(busy);
    // A failed start must not leave the printer in the middle of a document, or the next job would
    // find it still open.
    EXPECT_FALSE(printer.Printing());
}

// The clock that bounds work per document, driven by a clock of the test's own that moves on by `step`
// each time it is read.
class SteppingClock {
  public:
    explicit SteppingClock(std::chrono::milliseconds step) {
        // Moves the time on first and then answers it, so two successive reads are always exactly
        // one step apart.
        SetProgressTimeSource([this, step] { return now_ += step; });
    }
    // The installed function holds `this`, so it has to be taken out before the object goes. For
    // the same reason the class cannot be copied.
    ~SteppingClock() { SetProgressTimeSource({}); }
    SteppingClock(const SteppingClock&) = delete;
    SteppingClock& operator=(const SteppingClock&) = delete;

  private:
    std::chrono::steady_clock::time_point now_;
};

TEST_F(TextEngineTest, ADocumentThatFinishesNoPageWithinTheLimitIsStoppedAndALongOneNeverIs) {
    std::string text;
    for (int line = 1; line <= 300; ++line) {
        text += "Line " + std::to_string(line) + " of a document that keeps finishing pages\n";
    }
    const std::string path = folder.File("text_kv@lk_TXT");
    WriteFile(path, text);
    {
        // Every look at the clock finds the limit passed: no page is ever finished in time.
        SteppingClock stalled(std::chrono::seconds(kNoProgressLimitSeconds + 1));
        // The step is one second over the limit, so a single further look at the clock is enough
        // to stop the document. PrintTXT answers false and, as checked below, leaves neither a PDF
        // nor an open document.
        EXPECT_FALSE(PrintTXT(context, path, "/in/stalled.txt", "", 0, false, false, 100));
    }
    ASSERT_EQ(errors.lines.size(), 2u);
    EXPECT_EQ(errors.lines[0],
              "The document was stopped: no page was finished within 60 seconds, the "
              "limit for one page (" +
                  path + ")");
    EXPECT_FALSE(std::filesystem::exists(PrintedFile("/in/stalled.txt")));
    EXPECT_FALSE(printer.Printing());

    // Slow (each line takes 0.6 s), but a page is finished within the limit each time: printed whole,
    // however long the whole takes.
    errors.lines.clear();
    // The errors of the stopped document were cleared first, because Print expects none. At 10
    // points a page holds at most 75 lines, so at 0.6 s a line it takes about 45 s, within the
    // limit of 60. All 300 lines take about 180 s, so this passes only if the limit starts anew
    // with each finished page.
    SteppingClock slow(std::chrono::milliseconds(600));
    const std::string pdf = Print(text, "/in/slow.txt");
    EXPECT_GT(ReadPdfInfo(pdf).pages, 3);
    EXPECT_TRUE(AllText(pdf).contains("Line 300 of a document"));
}

TEST_F(TextEngineTest, JobProcessingPassesTheTxtFields) {
    const FileType& txt = *FindFileType("TXT");
    SettingsLLEntry setting;
    // Asked while the setting is still empty: the TXT type has an engine whatever its fields say.
    EXPECT_TRUE(HasEngine(txt, setting));
    setting.SetField(txt.printer, kBuiltinPdfPrinter);
    setting.SetField(txt.orientation, "1");
    // Width and height are given as for portrait; the orientation field set above is what turns
    // the page.
    setting.SetField(txt.width, "210");
    setting.SetField(txt.height, "297");
    setting.SetField(txt.paperSize, "1");
    setting.SetField(SettingsLLEntry::TxtFontName, "Arial");
    setting.SetField(SettingsLLEntry::TxtFontSize, "12");
    setting.SetField(SettingsLLEntry::TxtFontBold, "1");
    setting.SetField(SettingsLLEntry::TxtFontItalic, "0");
    setting.SetField(SettingsLLEntry::TxtResizing, "100");
    const std::string path = folder.File("job_kv@lk_TXT");
    WriteFile(path, "queued text");

    // Takes the way of a queued job, where printer, page and font all come from the setting's text
    // fields and not from arguments of the test.
    PrintQueuedFile(context, txt, setting, path, "/in/job.txt");

    ASSERT_TRUE(errors.lines.empty()) << errors.lines.front();
    const std::string pdf = PrintedFile("/in/job.txt");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_TRUE(AllText(pdf).contains("queued text"));
    // Font name and bold must both have arrived for this face to be embedded: Arial alone would
    // give the regular one.
    EXPECT_TRUE(RunPdfTool("pdffonts", {QString::fromStdString(pdf)}).contains("LiberationSans-Bold"));
    const PdfPageInfo info = ReadPdfInfo(pdf);
    EXPECT_EQ((info.rotation % 180 == 0) == (info.widthPoints > info.heightPoints), true) << "landscape";
    // ReSetPtr put the portrait page back.
    EXPECT_EQ(ReadDeviceMode(printer.Device()).orientation, DeviceMode::kPortrait);
}

}  // namespace
