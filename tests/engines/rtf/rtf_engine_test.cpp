// The rich-text engine on the built-in PDF printer: a real-looking document read back in order with its
// accents and fonts, margins from the setting or the document, alignment, resizing, the footer, the
// failure rules and the job-processing entry. The printed PDF is read back with poppler's tools.
#include "engines/rtf/rtf_engine.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engines/job/engine_table.h"
#include "engines/job/pdf_file_name.h"
#include "engines/job/printer.h"
#include "engines/job/printer_setup.h"
#include "engines/rtf/long_words.h"
#include "platform/printers.h"
#include "settings/file_types.h"
#include "support/pdf_probe.h"
#include "support/printing_fixture.h"
#include "support/recording_errors.h"
#include "support/test_files.h"

namespace {

// The 210 mm of A4 in PDF points: 210 * 72 / 25.4. Checks of right-aligned text subtract the right
// margin from it.
constexpr double kA4Width = 595.28;
// An inch is 72 points or 25.4 mm, so a margin setting of 20 mm is expected at 56.7 points.
constexpr double kPointsPerMm = 72 / 25.4;

QString AllText(const std::string& pdf) {
    return RunPdfTool("pdftotext", {QString::fromStdString(pdf), "-"});
}

// The same number as first and last page limits the tool to that page, and "-" as the output file
// sends the text to standard output.
QString PageText(const std::string& pdf, int page) {
    const QString number = QString::number(page);
    return RunPdfTool("pdftotext", {"-f", number, "-l", number, QString::fromStdString(pdf), "-"});
}

// Matches do not overlap. The loop has to call next() itself, since hasNext() alone does not move
// the iterator on.
int CountMatches(const QString& text, const QString& pattern) {
    int count = 0;
    for (auto it = QRegularExpression(pattern).globalMatch(text); it.hasNext(); it.next()) {
        ++count;
    }
    return count;
}

// A word's box on the first page, in points from the top-left corner.
struct WordBox {
    double xMin = -1;
    double yMin = -1;
    double xMax = -1;
};

// A missing word fails the test here, and the box then holds zeros, because an empty capture
// converts to 0. The word goes into the pattern unescaped, so it should be plain letters; of
// several equal words the first one counts.
WordBox BoxOf(const std::string& pdf, const QString& word) {
    const QString boxes =
        RunPdfTool("pdftotext", {"-bbox", "-f", "1", "-l", "1", QString::fromStdString(pdf), "-"});
    const auto match =
        QRegularExpression("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\"[^>]*>" + word +
                           "</word>")
            .match(boxes);
    EXPECT_TRUE(match.hasMatch()) << word.toStdString() << "\n" << boxes.toStdString();
    return {match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble()};
}

// A word's whole box on page `page`, in points from the top-left corner; all -1 when absent.
struct FullBox {
    double xMin = -1, yMin = -1, xMax = -1, yMax = -1;
};

// Unlike BoxOf, this does not fail on a missing word but answers -1 throughout, which a "less
// than" check would accept; the header case therefore looks for the word in the page's text first.
// The word is escaped, so the full stop in "1." matches only itself.
FullBox FullBoxOf(const std::string& pdf, const QString& word, int page = 1) {
    const QString number = QString::number(page);
    const QString boxes =
        RunPdfTool("pdftotext", {"-bbox", "-f", number, "-l", number, QString::fromStdString(pdf), "-"});
    const auto match = QRegularExpression(
                           "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                           "yMax=\"([\\d.]+)\">" +
                           QRegularExpression::escape(word) + "</word>")
                           .match(boxes);
    if (!match.hasMatch()) {
        return {};
    }
    return {match.captured(1).toDouble(), match.captured(2).toDouble(), match.captured(3).toDouble(),
            match.captured(4).toDouble()};
}

// Every word on page `page` with its box, in reading order.
std::vector<std::pair<QString, FullBox>> WordBoxes(const std::string& pdf, int page = 1) {
    const QString number = QString::number(page);
    const QString boxes =
        RunPdfTool("pdftotext", {"-bbox", "-f", number, "-l", number, QString::fromStdString(pdf), "-"});
    std::vector<std::pair<QString, FullBox>> words;
    // Four groups for the box and a fifth for the text, which runs up to the closing tag. The text
    // stays as the tool wrote it, markup escapes included.
    const QRegularExpression word(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>");
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto match = it.next();
        words.push_back({match.captured(5),
                         {match.captured(1).toDouble(), match.captured(2).toDouble(),
                          match.captured(3).toDouble(), match.captured(4).toDouble()}});
    }
    return words;
}

// A JPEG of width x height pixels in one colour with some noise, as the file's bytes.
QByteArray NoisyJpeg(int width, int height, QColor colour) {
    // The noise depends only on the pixel's position, so two calls with the same arguments give
    // the same bytes. The JPEG case relies on that: it makes the pictures a second time and looks
    // for their data in the PDF.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 3) {
            image.setPixelColor(x, y, QColor::fromHsv((x * 7 + y * 13) % 360, 200, 200));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// True when a pixel within half a point left or right of (x, y) points is darker than mid-grey.
bool DarkNear(const QImage& page, int dpi, double xPoints, double yPoints) {
    // Pixels per point: 2 at 144 dpi. The quarter-point steps below are then half a pixel, so no
    // column between the two ends is skipped, and a thin border is found even when it falls a
    // pixel beside its computed place.
    const double scale = dpi / 72.0;
    for (double x = xPoints - 0.5; x <= xPoints + 0.5; x += 0.25) {
        const QColor c = page.pixelColor(static_cast<int>(x * scale), static_cast<int>(yPoints * scale));
        if (c.lightness() < 128) {
            return true;
        }
    }
    return false;
}

// A PNG of width x height pixels in one colour, as the hex digits RTF carries.
std::string PngHex(int width, int height, QColor colour) {
    return PlainPng(colour, width, height).toHex().toStdString();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the engine opens it. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Paragraphs "Para 001" to "Para <count>" in 12-point Arial.
std::string NumberedParagraphs(int count) {
    // Font sizes in RTF are in half-points, so \fs24 is 12 points.
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 ";
    for (int i = 1; i <= count; ++i) {
        char line[32];
        // Padding to three digits lets the tests count paragraphs with "Para \d{3}"; that holds
        // for counts up to 999.
        std::snprintf(line, sizeof line, "Para %03d\\par\n", i);
        rtf += line;
    }
    return rtf + "}";
}

// The four margin settings in mm, as the setting holds them.
struct Margins {
    // The order top, bottom, left, right is the order of PrintRTF's arguments, and the tests fill
    // the struct by position: {20, 15, 30, 40} is 20 mm at the top, 15 at the bottom, 30 left and
    // 40 right. The default of -1 keeps the document's own margin.
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;
};

class RtfEngineTest : public BuiltinPrinterTest {
  protected:
    // The tests start from an A4 page in mm; the positions they expect are computed for that size.
    void SetUp() override { SetPage(210, 297); }

    std::string PrintedFile(const std::string& displayPath) const { return PrintedFileOf(displayPath); }

    // Prints `rtf` as an RTF file and answers the PDF it became.
    std::string Print(const std::string& rtf, const std::string& displayPath, int resizing = 100,
                      Margins margins = {}) {
        // The source is written to the same path at each call, while the PDF is looked up by the
        // display path. A test that prints more than once therefore passes a different display
        // path each time.
        const std::string path = folder.File("doc_kv@lk_RTF");
        WriteFile(path, rtf);
        PrintRTF(context, path, displayPath, resizing, margins.top, margins.bottom, margins.left,
                 margins.right);
        // The streamed text is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
        EXPECT_FALSE(busy);
        const std::string pdf = PrintedFile(displayPath);
        EXPECT_TRUE(std::filesystem::exists(pdf)) << pdf;
        return pdf;
    }
};

TEST(LongWordsTest, AWordLongerThanTheBoundGetsABreakOpportunityAndNothingElseChanges) {
    const QString zwsp(QChar(0x200B));
    // With a bound of 4, "abc" and this pair make five units and the fourth is the pair's first
    // half. The break has to wait until after the pair, which leaves a piece of five units,
    // because half a pair is not a character.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
    const struct {
        const char* label;
        QString text;
        QString bounded;
    } cases[] = {
        {"short words stay", "a few tiny bits", "a few tiny bits"},
        {"a word as long as the bound stays", QString(4, 'x') + " end", QString(4, 'x') + " end"},
        {"a longer word is broken every 4 characters", QString(10, 'x'),
         QString(4, 'x') + zwsp + QString(4, 'x') + zwsp + "xx"},
        {"spaces and hyphens count as breaks", "abcd efgh-ijkl", "abcd efgh-ijkl"},
        {"the count starts again after a break", "abc abcdefg", "abc abcd" + zwsp + "efg"},
        {"a surrogate pair is never split", "abc" + emoji + "d", "abc" + emoji + zwsp + "d"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithBreaksInLongWords(c.text, 4), c.bounded) << c.label;
    }
}

TEST(RtfPageMarginsTest, SettingMillimetresReplaceTheDocumentsTwips) {
    // Mind the two orders: PageMargins is filled as top, left, right, bottom, while the setting's
    // values come as top, bottom, left, right. A millimetre is 1440 / 25.4 = 56.69 twips, rounded
    // to the nearest whole one, so {25, 10, 50, 20} gives 1417 at the top, 2835 left, 1134 right
    // and 567 at the bottom.
    const PageMargins own{100, 200, 300, 400};
    const struct {
        int top, bottom, left, right;
        PageMargins expected;
    } cases[] = {
        {-1, -1, -1, -1, {100, 200, 300, 400}},
        {0, 0, 0, 0, {100, 200, 300, 400}},
        {1, 0, 80, -1, {57, 4535, 300, 400}},  // 56.7 and 4535.4 twips
        {25, 10, 50, 20, {1417, 2835, 1134, 567}},
    };
    for (const auto& c : cases) {
        const PageMargins margins = RtfPageMargins(own, c.top, c.bottom, c.left, c.right);
        EXPECT_EQ(margins.top, c.expected.top) << c.top;
        EXPECT_EQ(margins.left, c.expected.left) << c.left;
        EXPECT_EQ(margins.right, c.expected.right) << c.right;
        EXPECT_EQ(margins.bottom, c.expected.bottom) << c.bottom;
    }
}

TEST_F(RtfEngineTest, RealDocumentPrintsItsTextInOrderWithAccentsAndFonts) {
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
        "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset0 Times New Roman;}}\n"
        "{\\colortbl;\\red0\\green0\\blue255;}\n"
        "{\\*\\generator Hidden generator;}{\\info{\\title Hidden title}}\n"
        "{\\*\\bkmkstart Hidden bookmark}{\\v Hidden text}\n"
        "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\n"
        "\\pard\\qc\\f0\\fs32\\b Quarterly Report\\b0\\par\n"
        "\\pard\\ql\\f1\\fs24 The caf\\'e9 near the station charges \\u8364?4 for a coffee.\\par\n"
        "{\\i Italic words} and {\\b bold words} in one paragraph.\\par\n"
        "See {\\field{\\*\\fldinst HYPERLINK \"http://hidden.example\"}{\\fldrslt the website}} for "
        "more.\\par\n"
        "\\f0\\cf1 Na\\'efve r\\'e9sum\\'e9 last line.\\par\n"
        "}";
    const std::string pdf = Print(rtf, "/in/report.rtf");
    EXPECT_EQ(ReadPdfInfo(pdf).pages, 1);
    const QString text = AllText(pdf);
    const QStringList order = {"Quarterly Report", "The café near the station charges €4 for a coffee.",
                               "Italic words and bold words in one paragraph.", "See the website for more.",
                               "Naïve résumé last line."};
    // The search goes on from the end of the last hit, so a string that appears too early counts
    // as missing. After a miss the position stays, so that the following strings are still checked
    // properly.
    qsizetype from = 0;
    for (const QString& expected : order) {
        const qsizetype at = text.indexOf(expected, from);
        EXPECT_GE(at, from) << expected.toStdString() << "\n" << text.toStdString();
        from = at < 0 ? from : at + expected.size();
    }
    EXPECT_FALSE(text.contains("Hidden")) << text.toStdString();
    EXPECT_FALSE(text.contains("hidden.example"));
    // Arial and Times New Roman are expected as their Liberation counterparts, so the machine
    // needs those fonts. The names are searched for within the list because embedded subsets carry
    // a prefix before the font's name.
    const QString fonts = RunPdfTool("pdffonts", {QString::fromStdString(pdf)});
    for (const char* face : {"LiberationSans-Bold", "LiberationSerif", "LiberationSerif-Italic",
                             "LiberationSerif-Bold", "LiberationSans"}) {
        EXPECT_TRUE(fonts.contains(face)) << face << "\n" << fonts.toStdString();
    }
    // The centred title's middle is the middle of the text area, which the equal margins centre on A4.
    const WordBox quarterly = BoxOf(pdf, "Quarterly");
    const WordBox report = BoxOf(pdf, "Report");
    EXPECT_NEAR((quarterly.xMin + report.xMax) / 2, kA4Width / 2, 2.0);
}

// One small document per feature, each read back from the printed PDF: positions with pdftotext -bbox,
// pages, text, embedded images with pdfimages and pixels where only drawing shows the feature. The
// document has 1-inch margins on A4, so the text area starts 72 points from the left and the top.
TEST_F(RtfEngineTest, FeaturesReadBackFromThePdf) {
    // The head leaves its outer group open; the closing brace is added after the case's body.
    // Charsets 238, 177 and 128 make fonts 1 to 3 read bytes as code pages 1250, 1255 and 932. The
    // colour table's empty first entry is the automatic colour, so colour 1 is white and colour 2
    // navy.
    const std::string head =
        "{\\rtf1\\ansi\\ansicpg1252\\margl1440\\margr1440\\margt1440\\margb1440"
        "{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fswiss\\fcharset238 Arial;}{\\f2\\fswiss\\fcharset177 Arial;}"
        "{\\f3\\fnil\\fcharset128 MS Mincho;}}"
        "{\\colortbl;\\red255\\green255\\blue255;\\red0\\green0\\blue128;}\\f0\\fs24 ";
    const struct {
        const char* label;
        std::string body;
        // An ASSERT in a check leaves that check only, so the cases after it still run.
        std::function<void(const std::string& pdf)> check;
    } cases[] = {
        {"indents",
         "\\pard\\li1440 Indented\\par\\pard\\li1440\\fi-720 1.\\tab Hanging\\par"
         "\\pard\\ri4320\\qr Right\\par",
         [](const std::string& pdf) {
             // A point is 20 twips. The left indent of 1440 is 72 points past the margin at 72,
             // hence 144; the first line hangs back 720, or 36 points, to 108, and its tab returns
             // to the indent at 144. The right indent of 4320 takes another 216 points off the
             // right margin.
             EXPECT_NEAR(FullBoxOf(pdf, "Indented").xMin, 144, 1.5);
             EXPECT_NEAR(FullBoxOf(pdf, "1.").xMin, 108, 1.5);
             EXPECT_NEAR(FullBoxOf(pdf, "Hanging").xMin, 144, 1.5);
             EXPECT_NEAR(FullBoxOf(pdf, "Right").xMax, kA4Width - 72 - 216, 1.5);
         }},
        {"spacing", "First\\par\\pard\\sb720 Spaced\\par\\pard\\sl-720 Exact\\par",
         [](const std::string& pdf) {
             // The word's box height stands for one line. \sb720 adds 36 points before the
             // paragraph, so the two tops lie one line and 36 points apart.
             const double line = FullBoxOf(pdf, "First").yMax - FullBoxOf(pdf, "First").yMin;
             EXPECT_NEAR(FullBoxOf(pdf, "Spaced").yMin - FullBoxOf(pdf, "First").yMin, line + 36, 1.5);
         }},
        {"right tab", "\\pard\\tqr\\tx7200 Name\\tab Total\\par",
         [](const std::string& pdf) { EXPECT_NEAR(FullBoxOf(pdf, "Total").xMax, 72 + 360, 1.5); }},
        {"table columns and borders",
         "\\trowd\\trgaph108\\clbrdrl\\brdrs\\brdrw20\\clbrdrr\\brdrs\\brdrw20\\cellx2880"
         "\\clbrdrr\\brdrs\\brdrw20\\cellx5760\\intbl Alpha\\cell Beta\\cell\\row\\pard After\\par",
         [](const std::string& pdf) {
             // The cell edges at 2880 and 5760 twips are 144 and 288 points from the margin, and
             // \trgaph108 keeps text 5.4 points from an edge. Borders are therefore looked for at
             // 72, 216 and 360 points, at half the text's height.
             const FullBox alpha = FullBoxOf(pdf, "Alpha");
             EXPECT_NEAR(alpha.xMin, 72 + 5.4, 1.5);
             EXPECT_NEAR(FullBoxOf(pdf, "Beta").xMin, 72 + 144 + 5.4, 1.5);
             EXPECT_GT(FullBoxOf(pdf, "After").yMin, alpha.yMax - 1);
             const QImage page = RenderFirstPage(pdf, 144);
             const double y = (alpha.yMin + alpha.yMax) / 2;
             EXPECT_TRUE(DarkNear(page, 144, 72, y));
             EXPECT_TRUE(DarkNear(page, 144, 72 + 144, y));
             EXPECT_TRUE(DarkNear(page, 144, 72 + 288, y));
             // The row asks for side borders only, so a point over the middle of the first cell, 6
             // points above its text, must stay light.
             EXPECT_FALSE(DarkNear(page, 144, 72 + 72, alpha.yMin - 6));
         }},
        {"boxed paragraph", "Plain\\par\\pard\\box\\brdrs\\brdrw10\\brsp80 Boxed\\par\\pard After\\par",
         [](const std::string& pdf) {
             const FullBox boxed = FullBoxOf(pdf, "Boxed");
             const FullBox plain = FullBoxOf(pdf, "Plain");
             // \brsp80 is 4 points of space and \brdrw10 a line half a point wide, together 4.5.
             // The border is looked for at 72.25, the middle of that line.
             EXPECT_NEAR(boxed.xMin, 72 + 4.5, 1);  // border and its space
             const QImage page = RenderFirstPage(pdf, 144);
             EXPECT_TRUE(DarkNear(page, 144, 72.25, (boxed.yMin + boxed.yMax) / 2));
             // The unboxed line must have nothing dark just left of the margin, so the border
             // belongs to its own paragraph.
             EXPECT_FALSE(DarkNear(page, 144, 70.5, (plain.yMin + plain.yMax) / 2));
         }},
        {"page break", "One\\page Two\\par",
         [](const std::string& pdf) {
             EXPECT_EQ(ReadPdfInfo(pdf).pages, 2);
             EXPECT_TRUE(PageText(pdf, 2).contains("Two"));
             EXPECT_FALSE(PageText(pdf, 1).contains("Two"));
         }},
        {"hidden run", "Shown {\\v Secret }text\\par",
         [](const std::string& pdf) {
             const QString text = AllText(pdf);
             // The hidden group holds its own trailing space, so a single space must remain
             // between the two visible words.
             EXPECT_TRUE(text.contains("Shown text")) << text.toStdString();
             EXPECT_FALSE(text.contains("Secret"));
         }},
        {"code pages 1250, 1255, 932",
         "\\f1 \\'a3\\'f3d\\'9f\\par\\f2 \\'f9\\'ec\\'e5\\'ed\\par\\f3 \\'93\\'fa\\'96\\'7b\\par",
         [](const std::string& pdf) {
             // The CJK fonts share one glyph between an ideograph and its Kangxi radical, and the PDF may
             // name the radical: compatibility normalisation reads both as the ideograph.
             const QString text = AllText(pdf).normalized(QString::NormalizationForm_KC);
             EXPECT_TRUE(text.contains(QString::fromUtf8("Łódź"))) << text.toStdString();
             // Text extraction may give right-to-left letters in reading order or in the order
             // they stand on the page, so both are accepted.
             EXPECT_TRUE(text.contains(QString::fromUtf8("שלום")) || text.contains(QString::fromUtf8("םולש")))
                 << text.toStdString();
             EXPECT_TRUE(text.contains(QString::fromUtf8("日本"))) << text.toStdString();
         }},
        {"PNG picture",
         "Before {\\pict\\pngblip\\picw40\\pich20\\picwgoal1440\\pichgoal720 " + PngHex(40, 20, Qt::red) +
             "} after\\par",
         [](const std::string& pdf) {
             // 40 pixels across one inch: 40 pixels per inch.
             const std::string list = ListImages(pdf);
             // The pattern wants the size in pixels and, further along the row, the resolution
             // across and down. The 20 rows over 720 twips, half an inch, also make 40 per inch.
             EXPECT_TRUE(QRegularExpression("image\\s+40\\s+20\\s.*\\s40\\s+40\\s")
                             .match(QString::fromStdString(list))
                             .hasMatch())
                 << list;
         }},
        {"header, footer and footnote",
         "{\\header Head \\chpgn\\par}{\\footer Foot {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of "
         "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}Body{\\super\\chftn}"
         "{\\footnote\\pard{\\super\\chftn} Note text}\\page Second\\par",
         [](const std::string& pdf) {
             // The loop reads both pages, so a wrong count stops the check here. The fields store
             // the result 1 in the document; page 2 must still show 2, and the total must be 2,
             // which proves that they are computed when printing.
             ASSERT_EQ(ReadPdfInfo(pdf).pages, 2);
             for (int page = 1; page <= 2; ++page) {
                 const QString text = PageText(pdf, page);
                 EXPECT_TRUE(text.contains(QString("Head %1").arg(page))) << text.toStdString();
                 EXPECT_TRUE(text.contains(QString("Foot %1 of 2").arg(page))) << text.toStdString();
             }
             EXPECT_TRUE(AllText(pdf).contains("Note text"));
             // The header must lie within the top margin of 72 points and the footer within the
             // bottom one, below 769.89 on a page 841.89 points high.
             EXPECT_LT(FullBoxOf(pdf, "Head", 1).yMin, 72);
             EXPECT_GT(FullBoxOf(pdf, "Foot", 1).yMin, 841.89 - 72);
         }},
        {"JPEG pictures keep their own data",
         "A {\\pict\\jpegblip\\picw120\\pich80\\picwgoal1440\\pichgoal960 " +
             NoisyJpeg(120, 80, Qt::blue).toHex().toStdString() + "} B {\\pict\\jpegblip\\picw90\\pich60 " +
             NoisyJpeg(90, 60, Qt::green).toHex().toStdString() + "}\\par",
         [](const std::string& pdf) {
             // A PDF can hold a JPEG file's bytes as they are. Finding the same bytes in the PDF
             // shows that the pictures were not decoded and compressed again, which would cost
             // quality.
             QFile file(QString::fromStdString(pdf));
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             const QByteArray bytes = file.readAll();
             EXPECT_TRUE(bytes.contains(NoisyJpeg(120, 80, Qt::blue)));
             EXPECT_TRUE(bytes.contains(NoisyJpeg(90, 60, Qt::green)));
             // Drawn at the document's size: 120 pixels across one inch.
             const QString list = QString::fromStdString(ListImages(pdf));
             EXPECT_TRUE(
                 QRegularExpression("image\\s+120\\s+80\\s+rgb\\s+3\\s+8\\s+jpeg\\s.*\\s120\\s+120\\s")
                     .match(list)
                     .hasMatch())
                 << list.toStdString();
             // Exactly two rows, so neither picture is embedded twice or in pieces.
             EXPECT_EQ(CountMatches(list, "\\sjpeg\\s"), 2) << list.toStdString();
         }},
        {"a tall footer keeps the body above it",
         "{\\footer Foot A\\par Foot B\\par Foot C\\par Foot D\\par Foot E\\par Foot F\\par}" +
             [] {
                 std::string body;
                 // More paragraphs than one page holds, so the first page is full and its body
                 // would run into the footer if no room were kept.
                 for (int i = 1; i <= 80; ++i) {
                     body += "Para " + std::to_string(i) + "\\par ";
                 }
                 return body;
             }(),
         [](const std::string& pdf) {
             // Heights count downwards from the top of the page: the body's lowest edge is the
             // largest yMax and the footer's top the smallest yMin. Both start beyond what the
             // page can give, so the first word found replaces them.
             double lowestBody = 0;
             double highestFoot = 1000;
             for (const auto& [word, box] : WordBoxes(pdf)) {
                 if (word == "Para") {
                     lowestBody = std::max(lowestBody, box.yMax);
                 } else if (word == "Foot") {
                     highestFoot = std::min(highestFoot, box.yMin);
                 }
             }
             EXPECT_LT(lowestBody, highestFoot);
             EXPECT_GT(lowestBody, 500);  // the body still fills the page down to the footer
         }},
        {"a positioned frame keeps its room",
         "\\pard\\posxr\\absw2880\\absh-1440\\dxfrtext180 Framed\\par\\pard " +
             [] {
                 std::string body;
                 for (int i = 0; i < 60; ++i) {
                     body += "flowing ";
                 }
                 return body;
             }() +
             "\\par",
         [](const std::string& pdf) {
             // The frame is 2880 twips wide, or 144 points, and ends at the right margin, so its
             // left edge is expected at about 379 points.
             const FullBox framed = FullBoxOf(pdf, "Framed");
             // Two inches wide at the right margin, one inch high.
             EXPECT_GT(framed.xMin, kA4Width - 72 - 144 - 1);
             int beside = 0;
             for (const auto& [word, box] : WordBoxes(pdf)) {
                 // Words whose top lies within the frame's 72 points of height, less 4 for the
                 // line that straddles its end, stand beside it. They must end 9 points before the
                 // frame, the 180 twips of \dxfrtext, with one point of tolerance.
                 if (word == "flowing" && box.yMin < framed.yMin + 72 - 4) {
                     EXPECT_LT(box.xMax, kA4Width - 72 - 144 - 9 + 1);
                     ++beside;
                 }
             }
             // Without enough words beside the frame, the check in the loop would prove nothing.
             EXPECT_GT(beside, 10);
         }},
        {"right-to-left list label on the start side",
         "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\leveljc0\\levelfollow0"
         "\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720\\lin720 }"
         "\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
         "{\\listtext\\pard\\plain\\f2 1.\\tab}\\pard\\plain\\rtlpar\\qr\\fi-360\\li0\\ri720\\lin720\\rin0"
         "\\ls1 {\\rtlch\\f2 \\'f9\\'ec\\'e5\\'ed}\\par",
         [](const std::string& pdf) {
             FullBox label;
             FullBox word;  // the word's letters may come as words of their own, in either order
             for (const auto& [text, box] : WordBoxes(pdf)) {
                 // The full stop may be extracted on either side of the digit in right-to-left
                 // text. The Hebrew word is known by its first letter, which stands at its right
                 // end, so that box's xMax is the word's right edge.
                 if (text == "1." || text == ".1") {
                     label = box;
                 } else if (text.contains(QChar(0x05E9))) {
                     word = box;
                 }
             }
             // A box that was not found keeps its -1, which would satisfy the comparison with the
             // label.
             ASSERT_GT(word.xMax, 0);
             EXPECT_GT(label.xMin, word.xMax - 0.5);
             // The label hangs a quarter inch into the half-inch leading indent from the right margin.
             EXPECT_NEAR(label.xMax, kA4Width - 72 - 18, 4);
         }},
        {"highlight", "{\\cf1\\highlight2 White on navy}\\par",
         [](const std::string& pdf) {
             const FullBox white = FullBoxOf(pdf, "White");
             const FullBox on = FullBoxOf(pdf, "on");
             const QImage page = RenderFirstPage(pdf, 144);
             // The gap between two words has no letter in it, so the pixel shows the highlight
             // itself. The factor 2 turns points into pixels at 144 dpi.
             const QColor gap = page.pixelColor(static_cast<int>((white.xMax + on.xMin) / 2 * 2),
                                                static_cast<int>((white.yMin + white.yMax) / 2 * 2));
             EXPECT_TRUE(Near(gap, QColor(0, 0, 128), 40)) << gap.name().toStdString();
         }},
        {"super- and subscript", "Base {\\super Up} {\\sub Down} {\\strike Struck}\\par",
         [](const std::string& pdf) {
             // Heights grow downwards, so raised text has the smaller middle and lowered text the
             // larger one.
             auto middle = [](const FullBox& box) { return (box.yMin + box.yMax) / 2; };
             const FullBox base = FullBoxOf(pdf, "Base");
             const FullBox up = FullBoxOf(pdf, "Up");
             EXPECT_LT(middle(up), middle(base) - 2);
             EXPECT_GT(middle(FullBoxOf(pdf, "Down")), middle(base) + 1);
             EXPECT_LT(up.yMax - up.yMin, base.yMax - base.yMin);
         }},
    };
    // Numbers the display names, so that each case gets a PDF of its own.
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string pdf = Print(head + c.body + "}", "/in/feature" + std::to_string(index++) + ".rtf");
        c.check(pdf);
    }
}

TEST_F(RtfEngineTest, MarginsFromTheSettingOrTheDocument) {
    // The document asks for 2 inches left and top, 1 inch right.
    const std::string rtf =
        "{\\rtf1\\ansi\\margl2880\\margr1440\\margt2880\\margb1440{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 "
        "\\pard\\ql Start\\tab Tabbed\\par\\pard\\qr End\\par}";
    // Both -1 and 0 must leave the document's 2880 and 1440 twips, which are 144 and 72 points.
    // The last case changes the left margin alone, to show that each side is decided by itself.
    const struct {
        const char* label;
        Margins setting;
        double left, top, right;  // points
    } cases[] = {
        {"minus one keeps the document's", {-1, -1, -1, -1}, 144, 144, 72},
        {"zero keeps the document's", {0, 0, 0, 0}, 144, 144, 72},
        {"setting in mm", {20, 15, 30, 40}, 30 * kPointsPerMm, 20 * kPointsPerMm, 40 * kPointsPerMm},
        {"side by side", {-1, 0, 10, -1}, 10 * kPointsPerMm, 144, 72},
    };
    int index = 0;
    for (const auto& c : cases) {
        const std::string pdf = Print(rtf, "/in/margins" + std::to_string(index++) + ".rtf", 100, c.setting);
        const WordBox start = BoxOf(pdf, "Start");
        EXPECT_NEAR(start.xMin, c.left, 1.5) << c.label;
        // The word's box starts at its line's top.
        EXPECT_NEAR(start.yMin, c.top, 2.0) << c.label;
        // Default tab stops every half inch from the left margin.
        EXPECT_NEAR(BoxOf(pdf, "Tabbed").xMin, c.left + 36, 1.5) << c.label;
        EXPECT_NEAR(BoxOf(pdf, "End").xMax, kA4Width - c.right, 1.5) << c.label;
    }
}

TEST_F(RtfEngineTest, BottomMarginFromTheSettingShortensThePage) {
    // Sixty paragraphs are more than the first page takes with either margin, so the count on that
    // page depends on the bottom margin.
    const std::string rtf = NumberedParagraphs(60);
    const std::string own = Print(rtf, "/in/own_bottom.rtf");
    const std::string tall = Print(rtf, "/in/tall_bottom.rtf", 100, {-1, 80, -1, -1});
    // Comparing a ratio of counts leaves the font's line height out. The expected value is about
    // 543.1 / 697.9 = 0.78, and the tolerance covers lines that only partly fit.
    const int ownPerPage = CountMatches(PageText(own, 1), "Para \\d{3}");
    const int tallPerPage = CountMatches(PageText(tall, 1), "Para \\d{3}");
    // A page of 841.89 points less 72 at the top: 72 points at the bottom against 226.8.
    EXPECT_NEAR(static_cast<double>(tallPerPage) / ownPerPage, (841.89 - 72 - 226.8) / (841.89 - 144), 0.05);
}

TEST_F(RtfEngineTest, ResizingScalesThePrintedText) {
    const std::string rtf = NumberedParagraphs(200);
    const std::string normal = Print(rtf, "/in/normal.rtf", 100);
    const std::string doubled = Print(rtf, "/in/doubled.rtf", 200);
    const int normalPerPage = CountMatches(PageText(normal, 1), "Para \\d{3}");
    const int doubledPerPage = CountMatches(PageText(doubled, 1), "Para \\d{3}");
    // Text twice as large leaves room for half the paragraphs. Pages hold whole lines, so the
    // doubled count may be off by up to 2.
    EXPECT_NEAR(doubledPerPage * 2, normalPerPage, 2);
    const int normalPages = ReadPdfInfo(normal).pages;
    // With fewer pages, a tolerance of one page would hide whether the number really doubled.
    EXPECT_GE(normalPages, 3);
    EXPECT_NEAR(ReadPdfInfo(doubled).pages, 2 * normalPages, 1);
    // Resizing moves paragraphs to other pages but must not lose or repeat one.
    EXPECT_EQ(CountMatches(AllText(doubled), "Para \\d{3}"), 200);
}

TEST_F(RtfEngineTest, FooterOnEveryPageWhenOn) {
    const std::string rtf = NumberedParagraphs(150);
    for (const bool footerOn : {true, false}) {
        context.FilenameFooterOn = footerOn;
        const std::string display = footerOn ? "/in/with_footer.rtf" : "/in/without_footer.rtf";
        const std::string pdf = Print(rtf, display);
        const int pages = ReadPdfInfo(pdf).pages;
        // A single page could not show that the footer is repeated.
        ASSERT_GE(pages, 2);
        for (int page = 1; page <= pages; ++page) {
            // Compares with the switch itself, so one line checks both ways: the path on each page
            // when on, and on none when off.
            EXPECT_EQ(PageText(pdf, page).contains(QString::fromStdString(display)), footerOn) << page;
        }
        // The text is kept in the context even with the footer switched off.
        EXPECT_EQ(context.FooterText, display);
    }
}

TEST_F(RtfEngineTest, MissingFilePrintsNothingAndReportsNothing) {
    PrintRTF(context, folder.File("gone_kv@lk_RTF"), "/in/gone.rtf", 100, -1, -1, -1, -1);
    EXPECT_TRUE(errors.lines.empty());
    EXPECT_FALSE(busy);
    // The output folder itself must not appear, so the engine gave up before preparing any output.
    EXPECT_FALSE(std::filesystem::exists(folder.Slashed() + "printed"));
}

TEST_F(RtfEngineTest, FailureIsTwoErrorLinesAndNoDocument) {
    // A plain file takes the name of the output folder, so printing fails although the RTF is
    // readable.
    WriteFile(folder.File("printed"), "in the way");
    const std::string path = folder.File("doc_kv@lk_RTF");
    WriteFile(path, "{\\rtf1 text}");
    PrintRTF(context, path, "/in/doc.rtf", 100, -1, -1, -1, -1);
    ASSERT_EQ(errors.lines.size(), 2u);
    // Only the path in brackets is fixed; the reason before it is left open.
    EXPECT_NE(errors.lines[0].find("(" + path + ")"), std::string::npos) << errors.lines[0];
    EXPECT_EQ(errors.lines[1], "PrintRTF (failed)");
    // The busy flag must still be set while the first line is written and be cleared once PrintRTF
    // returns.
    EXPECT_TRUE(errors.busyWhenWritten[0]);
    EXPECT_FALSE(busy);
    // A failure must not leave the printer in the middle of a document, or the next job would find
    // it so.
    EXPECT_FALSE(printer.Printing());
}

TEST_F(RtfEngineTest, JobProcessingPassesTheRtfFields) {
    const FileType& type = *FindFileType("RTF");
    SettingsLLEntry setting;
    EXPECT_TRUE(HasEngine(type, setting));
    setting.SetField(type.printer, kBuiltinPdfPrinter);
    setting.SetField(type.orientation, "0");
    setting.SetField(type.width, "210");
    setting.SetField(type.height, "297");
    setting.SetField(type.paperSize, "1");
    // Top and left get different values, and both differ from the document's own margins, so a
    // field passed in the wrong place would move the word. The -1 and 0 leave the right and bottom
    // margins to the document.
    setting.SetField(SettingsLLEntry::RtfResizing, "100");
    setting.SetField(SettingsLLEntry::RTFTopMargin, "50");
    setting.SetField(SettingsLLEntry::RTFLeftMargin, "45");
    setting.SetField(SettingsLLEntry::RTFRightMargin, "-1");
    setting.SetField(SettingsLLEntry::RTFBottomMargin, "0");
    const std::string path = folder.File("job_kv@lk_RTF");
    WriteFile(path, "{\\rtf1\\margl720{\\fonttbl{\\f0 Arial;}}\\f0 queued\\par}");

    PrintQueuedFile(context, type, setting, path, "/in/job.rtf");

    ASSERT_TRUE(errors.lines.empty()) << errors.lines.front();
    const std::string pdf = PrintedFile("/in/job.rtf");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const WordBox queued = BoxOf(pdf, "queued");
    // 45 mm is 127.6 points, against the 36 points the document asks for with \margl720.
    EXPECT_NEAR(queued.xMin, 45 * kPointsPerMm, 1.5);
    EXPECT_NEAR(queued.yMin, 50 * kPointsPerMm, 2.0);
}

}  // namespace
