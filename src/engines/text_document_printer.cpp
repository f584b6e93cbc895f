#include "engines/text_document_printer.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include "engines/page_footer.h"
#include "engines/printer.h"
#include "engines/printer_error.h"

namespace {

// Draws the lines whose top lies on the page that starts `pageTop` down the document, shifted to the top
// of the text area. The layout moves a line that would cross a page boundary to the next page, so each
// line is drawn on exactly one page (a clipped whole-document draw would also put the text of the
// neighbouring lines into the page, unseen but found by search and text extraction).
void DrawPageLines(QPainter& canvas, QTextDocument& document, qreal pageTop, qreal pageHeight) {
    QAbstractTextDocumentLayout& layout = *document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF bounds = layout.blockBoundingRect(block);
        if (bounds.bottom() < pageTop) {
            continue;
        }
        if (bounds.top() >= pageTop + pageHeight) {
            break;
        }
        const QTextLayout* lines = block.layout();
        const QPointF origin(bounds.left(), bounds.top() - pageTop);
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const qreal top = bounds.top() + line.y();
            if (top >= pageTop && top < pageTop + pageHeight) {
                line.draw(&canvas, origin);
            }
        }
    }
}

}  // namespace

int PrintTextDocument(EngineContext& context, QTextDocument& document, const PageMargins& margins,
                      int resizing, const std::string& title) {
    Printer& printer = PrinterOf(context);
    QPrinter& device = printer.Device();
    const int dpi = device.resolution();
    const QRect paper = device.pageLayout().fullRectPixels(dpi);
    const QRect printable = device.pageLayout().paintRectPixels(dpi);
    const TextLayout layout =
        LayOutTextPage(paper.width(), paper.height(),
                       PixelRect{printable.x(), printable.y(), printable.width(), printable.height()},
                       device.logicalDpiX(), device.logicalDpiY(), margins, resizing);

    // Laid out in the printer's own pixels, so that fonts take the printer's metrics; a larger resizing
    // gives the document a smaller page that is then drawn magnified.
    document.documentLayout()->setPaintDevice(&device);
    document.setDocumentMargin(0);
    const QSizeF pageSize(layout.area.width / layout.scale, layout.area.height / layout.scale);
    document.setPageSize(pageSize);
    const int pages = document.pageCount();

    QCoreApplication::processEvents();
    printer.BeginDoc(title, context.programFolder);
    try {
        QPainter& canvas = printer.Canvas();
        for (int page = 0; page < pages; ++page) {
            if (page > 0 && !device.newPage()) {
                throw PrinterError("Unable to start a new page on " + printer.PrinterName());
            }
            canvas.save();
            canvas.translate(layout.area.x, layout.area.y);
            canvas.scale(layout.scale, layout.scale);
            canvas.setPen(Qt::black);
            DrawPageLines(canvas, document, page * pageSize.height(), pageSize.height());
            canvas.restore();
            if (context.FilenameFooterOn) {
                DrawFilenameFooter(canvas, device, context.FooterText, device.height());
            }
        }
    } catch (...) {
        printer.Abort();
        throw;
    }
    printer.EndDoc();
    QCoreApplication::processEvents();
    return pages;
}

// Measures how far a tab of 1000 layout units reaches on the device and scales half an inch of device pixels
// by that.
qreal HalfInchTabDistance(const QFont& font, QPaintDevice& device) {
    constexpr qreal kProbe = 1000;
    QTextLayout probe(QStringLiteral("\tx"), font, &device);
    QTextOption option;
    option.setTabStopDistance(kProbe);
    probe.setTextOption(option);
    probe.beginLayout();
    const QTextLine line = probe.createLine();
    probe.endLayout();
    const qreal reached = line.isValid() ? line.cursorToX(1) : 0;
    const qreal unitsPerPixel = reached > 0 ? kProbe / reached : 1;
    return device.logicalDpiX() / 2.0 * unitsPerPixel;
}
