#include "ui/rich_text_document.h"

#include <QColor>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include "engines/text_document_printer.h"
#include "rtf/rtf_document.h"

namespace {

constexpr const char* kDefaultFontName = "Arial";
constexpr int kDefaultFontPoints = 11;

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

void SetDefaults(QTextDocument& document, QPaintDevice& device) {
    document.clear();
    QFont font(kDefaultFontName);
    font.setPointSize(kDefaultFontPoints);
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(HalfInchTabDistance(font, device));
    document.setDefaultTextOption(option);
}

}  // namespace

void FillRichTextDocument(QTextDocument& document, const RtfDocument& rtf, QPaintDevice& device) {
    SetDefaults(document, device);
    QTextCursor cursor(&document);
    bool first = true;
    for (const RtfParagraph& paragraph : rtf.paragraphs) {
        QTextBlockFormat block;
        block.setAlignment(AlignmentOf(paragraph.alignment));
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

void FillPlainTextDocument(QTextDocument& document, const std::string& text, QPaintDevice& device) {
    SetDefaults(document, device);
    document.setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

bool LooksLikeRtf(const std::string& bytes) {
    size_t start = bytes.find_first_not_of(" \t\r\n");
    return start != std::string::npos && bytes.compare(start, 5, "{\\rtf") == 0;
}
