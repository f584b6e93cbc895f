#include "engines/text/text_document_printer.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include "engines/text/text_pages.h"

namespace {

// Draws the lines whose top lies on the page that starts `pageTop` down the document, shifted to the top
// of the text area, walking from `block`. The pages are drawn in order, so `block` is left at the first
// block that reaches below the page, where the next page's walk starts (walking from the document's start
// for every page made long documents quadratic). The layout moves a line that would cross a page boundary
// to the next page, so each line is drawn on exactly one page (a clipped whole-document draw would also put
// the text of the neighbouring lines into the page, unseen but found by search and text extraction).
void DrawPageLines(QPainter& canvas, QTextDocument& document, QTextBlock& block, qreal pageTop,
                   qreal pageHeight) {
    QAbstractTextDocumentLayout& layout = *document.documentLayout();
    const qreal pageBottom = pageTop + pageHeight;
    QTextBlock resume;  // the first block that goes on below this page
    for (; block.isValid(); block = block.next()) {
        const QRectF bounds = layout.blockBoundingRect(block);
        if (bounds.bottom() < pageTop) {
            continue;
        }
        if (bounds.top() >= pageBottom) {
            break;
        }
        if (!resume.isValid() && bounds.bottom() > pageBottom) {
            resume = block;
        }
        const QTextLayout* lines = block.layout();
        const QPointF origin(bounds.left(), bounds.top() - pageTop);
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal top = bounds.top() + line.y();
            if (top >= pageTop && top < pageBottom) {
                line.draw(&canvas, origin);
            }
        }
    }
    if (resume.isValid()) {
        block = resume;
    }
}

}  // namespace

int PrintTextDocument(EngineContext& context, QTextDocument& document, const PageMargins& margins,
                      int resizing, const std::string& title) {
    TextPages pages(context, margins, resizing);
    // Laid out in the printer's own pixels, so that fonts take the printer's metrics.
    document.documentLayout()->setPaintDevice(&pages.Device());
    document.setDocumentMargin(0);
    const QSizeF pageSize = pages.PageSize();
    document.setPageSize(pageSize);
    const int count = document.pageCount();

    QTextBlock block = document.begin();
    for (int page = 0; page < count; ++page) {
        QPainter& canvas = pages.BeginPage(title);
        DrawPageLines(canvas, document, block, page * pageSize.height(), pageSize.height());
    }
    pages.Finish();
    return count;
}

qreal LayoutUnitsPerPixel(const QFont& font, QPaintDevice& device) {
    constexpr qreal kProbe = 1000;
    QTextLayout probe(QStringLiteral("\tx"), font, &device);
    QTextOption option;
    option.setTabStopDistance(kProbe);
    probe.setTextOption(option);
    probe.beginLayout();
    const QTextLine line = probe.createLine();
    probe.endLayout();
    const qreal reached = line.isValid() ? line.cursorToX(1) : 0;
    return reached > 0 ? kProbe / reached : 1;
}

qreal HalfInchTabDistance(const QFont& font, QPaintDevice& device) {
    return device.logicalDpiX() / 2.0 * LayoutUnitsPerPixel(font, device);
}
