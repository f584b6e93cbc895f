/*
 * Fills a QTextDocument from RTF or plain text and recognises RTF by its first bytes. Both fill
 * functions call SetDefaults before they add content, because it empties the document and sets the
 * font, wrapping and tabs the content is laid out with.
 */
#include "ui/rich_text_document.h"

#include <QFont>
#include <QTextDocument>
#include <QTextOption>

#include "engines/rtf/rtf_text_document.h"
#include "engines/text/text_document_printer.h"
#include "rtf/rtf_document.h"

namespace {

constexpr const char* kDefaultFontName = "Arial";
constexpr int kDefaultFontPoints = 11;

void SetDefaults(QTextDocument& document, QPaintDevice& device, const QFont& font) {
    document.clear();
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The distance is worked out for this font on this device, so it has to be set again when
    // either changes.
    option.setTabStopDistance(HalfInchTabDistance(font, device));
    document.setDefaultTextOption(option);
}

}  // namespace

void FillRichTextDocument(QTextDocument& document, const RtfDocument& rtf, QPaintDevice& device) {
    QFont font(kDefaultFontName);
    font.setPointSize(kDefaultFontPoints);
    SetDefaults(document, device, font);
    // The engine's own layout, footnotes after the text as the engine prints them.
    std::vector<std::string> problems;
    FillRtfDocument(document, rtf, rtf.blocks, device, RtfLayoutOptions{0, 0, true}, problems);
}

void FillPlainTextDocument(QTextDocument& document, const std::string& text, QPaintDevice& device,
                           const QFont& font) {
    SetDefaults(document, device, font);
    document.setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

bool LooksLikeRtf(const std::string& bytes) {
    size_t start = bytes.find_first_not_of(" \t\r\n");
    // Blank or empty input has no start and is false; input that ends early, such as "{\rt", just
    // compares unequal.
    return start != std::string::npos && bytes.compare(start, 5, "{\\rtf") == 0;
}
