/*
 * Prints a text file by reading it whole, converting it to UTF-8 and passing it to
 * PrintTextDocument as one QTextDocument. PrintTXT is the way in: it turns a missing file into a
 * plain false, and an exception into two error lines and false. The footer text travels through
 * the context rather than as an argument.
 */
#include "engines/text_engine.h"
#include "engines/file_bytes.h"

#include <QFont>
#include <QPrinter>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <filesystem>

#include "core/busy_flag.h"
#include "engines/plain_text.h"
#include "engines/printer.h"
#include "engines/text_document_printer.h"

namespace {

QFont PlainTextFont(const std::string& name, int size, bool bold, bool italic) {
    QFont font(QString::fromStdString(name.empty() ? std::string("Courier New") : name));
    // QFont needs a point size above zero.
    font.setPointSize(size <= 0 ? 10 : size);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

void PrintPlainText(EngineContext& context, const std::string& path, const std::string& displayPath,
                    const QFont& font, int resizing) {
    // Has to be set before PrintTextDocument runs, which reads it for each page's footer.
    context.FooterText = displayPath;
    const std::string text = PlainTextToUtf8(ReadWholeFile(path));

    QTextDocument document;
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    // Long words are broken where they reach the margin, as a word processor does.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Measured with the font and device that the document is laid out with, or the stops would
    // miss the half inch.
    option.setTabStopDistance(HalfInchTabDistance(font, PrinterOf(context).Device()));
    document.setDefaultTextOption(option);
    document.setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));

    PrintTextDocument(context, document, kPlainTextMargins, resizing, kTitlePrefix + displayPath);
}

}  // namespace

bool PrintTXT(EngineContext& context, const std::string& path, const std::string& displayPath,
              const std::string& fontName, int fontSize, bool bold, bool italic, int resizing) {
    // Declared first, so that it lives until after the error lines are written.
    BusyFlag busy(context.EngineBusy);
    std::error_code ignored;
    // This overload does not throw: a failed lookup gives false and ends here like a missing file.
    if (!std::filesystem::exists(path, ignored)) {
        return false;
    }
    try {
        PrintPlainText(context, path, displayPath, PlainTextFont(fontName, fontSize, bold, italic), resizing);
        return true;
    } catch (const std::exception& e) {
        context.errors.WriteErrorLine(e.what(), path.c_str());
    } catch (...) {
        context.errors.WriteErrorLine("Unknown error", path.c_str());
    }
    context.errors.WriteErrorLine("PrintTXT - exception handler", "failed");
    return false;
}
