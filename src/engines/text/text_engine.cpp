#include "engines/text/text_engine.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>

#include "engines/job/engine_frame.h"
#include "engines/job/progress_clock.h"
#include "engines/text/plain_text_reader.h"
#include "engines/text/text_document_printer.h"
#include "engines/text/text_pages.h"

QFont PlainTextFont(const std::string& name, int size, bool bold, bool italic) {
    QFont font(QString::fromStdString(name.empty() ? std::string("Courier New") : name));
    font.setPointSize(size <= 0 ? 10 : size);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

namespace {

// Lays the text out a line of the file at a time and draws each laid-out line as soon as its page is
// known, so that time grows with the length of the file and memory does not: nothing is kept of a page
// once the next one is begun. The pages come out as a word processor paginates: a line that would cross
// the foot of the page starts the next one (unless it is the first on its page).
void PrintPlainText(EngineContext& context, const std::string& path, const std::string& displayPath,
                    const QFont& font, int resizing) {
    context.FooterText = displayPath;
    PlainTextReader reader(path);
    TextPages pages(context, kPlainTextMargins, resizing);
    const std::string title = kTitlePrefix + displayPath;
    const qreal width = pages.PageSize().width();
    const qreal height = pages.PageSize().height();

    QTextOption option;
    // Long words are broken where they reach the margin, as a word processor does.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(HalfInchTabDistance(font, pages.Device()));
    // Laid out in the printer's own pixels, so that fonts take the printer's metrics.
    QTextLayout layout(QString(), font, &pages.Device());
    layout.setTextOption(option);
    layout.setCacheEnabled(false);

    QPainter* canvas = nullptr;
    qreal y = 0;      // where the next line goes on the current page
    QString carried;  // the unfinished last line of a long line's previous piece
    std::string piece;
    bool continues = false;
    while (reader.Next(piece, continues)) {
        CheckProgress();
        // The empty line after the text's last line end shows nothing; it must not start a page of its own.
        if (piece.empty() && carried.isEmpty() && reader.AtEnd() && canvas != nullptr) {
            break;
        }
        const QString text = carried + QString::fromUtf8(piece.data(), static_cast<qsizetype>(piece.size()));
        layout.setText(text);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
        }
        layout.endLayout();
        // The last line of a piece that the line goes on from is laid out again with the next piece.
        const int lineCount = continues ? layout.lineCount() - 1 : layout.lineCount();
        for (int i = 0; i < lineCount; ++i) {
            const QTextLine line = layout.lineAt(i);
            if (canvas == nullptr || (y > 0 && y + line.height() > height)) {
                canvas = &pages.BeginPage(title);
                y = 0;
            }
            line.draw(canvas, QPointF(0, y - line.y()));
            y += line.height();
        }
        carried = continues ? text.mid(layout.lineAt(layout.lineCount() - 1).textStart()) : QString();
    }
    if (canvas == nullptr) {
        pages.BeginPage(title);
    }
    pages.Finish();
}

}  // namespace

JobResult PrintTXT(EngineContext& context, const std::string& path, const std::string& displayPath,
                   const std::string& fontName, int fontSize, bool bold, bool italic, int resizing) {
    return RunEngine(context, path,
                     [&] {
                         PrintPlainText(context, path, displayPath,
                                        PlainTextFont(fontName, fontSize, bold, italic), resizing);
                         return JobResult::Printed();
                     },
                     {.afterFailure = "PrintTXT - exception handler"});
}
