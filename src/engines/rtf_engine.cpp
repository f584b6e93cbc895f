/*
 * Prints an RTF file by turning it into a QTextDocument and handing that to the shared text
 * printer. PrintRTF checks that the path exists, then PrintRichText reads and parses the file,
 * fills the document for the printer's device and combines the file's margins with the caller's.
 * Failures below PrintRTF travel as exceptions, which it turns into error lines and a false
 * result.
 */
#include "engines/rtf_engine.h"
#include "engines/file_bytes.h"

#include <QColor>
#include <QFont>
#include <QPrinter>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>
#include <filesystem>

#include "core/busy_flag.h"
#include "engines/printer.h"
#include "engines/text_document_printer.h"
#include "rtf/rtf_parser.h"

namespace {

constexpr const char* kDefaultFontName = "Arial";
constexpr int kDefaultFontPoints = 11;

// A twip is 1/1440 inch and an inch is 25.4 mm, so 10 mm gives 566.93, rounded to 567.
int MillimetresToTwips(int mm) {
    return static_cast<int>(std::lround(mm * 1440.0 / 25.4));
}

// A setting of zero or less means "not set" and keeps the document's own margin, so a caller
// cannot ask for a margin of 0 this way.
int MarginOf(int documentTwips, int settingMm) {
    return settingMm > 0 ? MillimetresToTwips(settingMm) : documentTwips;
}

Qt::Alignment AlignmentOf(RtfAlignment alignment) {
    switch (alignment) {
        case RtfAlignment::kCentre:
            return Qt::AlignHCenter;
        case RtfAlignment::kRight:
            return Qt::AlignRight;
        case RtfAlignment::kJustify:
            return Qt::AlignJustify;
        case RtfAlignment::kLeft:
            break;
    }
    return Qt::AlignLeft;
}

// Run sizes are in half-points, so a fontSize of 22 becomes 11 pt. A run without a font name gets
// the default family, and one without a colour is set to black explicitly.
QTextCharFormat FormatOf(const RtfRun& run) {
    QTextCharFormat format;
    format.setFontFamilies({QString::fromStdString(run.fontName.empty() ? kDefaultFontName : run.fontName)});
    format.setFontPointSize(run.fontSize / 2.0);
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.italic);
    format.setFontUnderline(run.underline);
    format.setForeground(run.hasColour ? QColor(run.colour.red, run.colour.green, run.colour.blue)
                                       : QColor(Qt::black));
    return format;
}

void FillDocument(QTextDocument& document, const RtfDocument& rtf, QPaintDevice& device) {
    QFont font(kDefaultFontName);
    font.setPointSize(kDefaultFontPoints);
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    // Breaks at word boundaries where possible, but inside a word that is wider than the line,
    // which would otherwise run past the margin.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(HalfInchTabDistance(font, device));
    document.setDefaultTextOption(option);
    QTextCursor cursor(&document);
    bool first = true;
    for (const RtfParagraph& paragraph : rtf.paragraphs) {
        QTextBlockFormat block;
        block.setAlignment(AlignmentOf(paragraph.alignment));
        // A new QTextDocument already holds one empty block. The first paragraph takes it over;
        // inserting a block here too would put a blank line at the top.
        if (first) {
            cursor.setBlockFormat(block);
            first = false;
        } else {
            cursor.insertBlock(block);
        }
        for (const RtfRun& run : paragraph.runs) {
            cursor.insertText(QString::fromUtf8(run.text.data(), static_cast<qsizetype>(run.text.size())),
                              FormatOf(run));
        }
    }
}

void PrintRichText(EngineContext& context, const std::string& path, const std::string& displayPath,
                   int resizing, int top, int bottom, int left, int right) {
    // Set before the file is read, so it stays changed even when reading or parsing throws.
    context.FooterText = displayPath;
    const RtfDocument rtf = ParseRtf(ReadWholeFile(path));
    QTextDocument document;
    FillDocument(document, rtf, PrinterOf(context).Device());
    const PageMargins own{rtf.marginTop, rtf.marginLeft, rtf.marginRight, rtf.marginBottom};
    PrintTextDocument(context, document, RtfPageMargins(own, top, bottom, left, right), resizing,
                      kTitlePrefix + displayPath);
}

}  // namespace

// The parameters run top, bottom, left, right, but PageMargins is filled top, left, right, bottom.
// All are ints, so a swapped pair would still compile.
PageMargins RtfPageMargins(const PageMargins& documentMargins, int topMm, int bottomMm, int leftMm,
                           int rightMm) {
    return PageMargins{MarginOf(documentMargins.top, topMm), MarginOf(documentMargins.left, leftMm),
                       MarginOf(documentMargins.right, rightMm), MarginOf(documentMargins.bottom, bottomMm)};
}

bool PrintRTF(EngineContext& context, const std::string& path, const std::string& displayPath, int resizing,
              int topMargin, int bottomMargin, int leftMargin, int rightMargin) {
    BusyFlag busy(context.EngineBusy);
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which matters outside the try
    // block. A path that cannot be examined counts as absent: false, with no error line.
    if (!std::filesystem::exists(path, ignored)) {
        return false;
    }
    try {
        PrintRichText(context, path, displayPath, resizing, topMargin, bottomMargin, leftMargin, rightMargin);
        return true;
    } catch (const std::exception& e) {
        context.errors.WriteErrorLine(e.what(), path.c_str());
    } catch (...) {
        context.errors.WriteErrorLine("Unknown error", path.c_str());
    }
    // Reached only after a catch, so this line follows the one giving the reason.
    context.errors.WriteErrorLine("PrintRTF", "failed");
    return false;
}
