/*
 * Lays header and footer lines over a finished PDF by drawing them into a second PDF and merging
 * the two page by page. StampPageLabels reads the page sizes, has LabelPages draw one label page
 * for each, then copies every label page into the printed document as a form and writes the result
 * to memory. The two PDFs are matched by page index alone, so a page without a line still needs
 * its label page. Failures in reading or merging surface as PrinterError.
 */
#include "engines/html/pdf_label_stamp.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <exception>
#include <memory>
#include <vector>

#include "engines/job/printer_error.h"

namespace {

constexpr int kLabelOffset = 10;  // device pixels from the header's or footer's top-left corner

// qpdf does not copy the bytes, so `pdf` must outlive `document`. The name only serves qpdf's own
// messages.
void Read(QPDF& document, const char* name, const QByteArray& pdf) {
    try {
        document.processMemoryFile(name, pdf.constData(), static_cast<size_t>(pdf.size()));
    } catch (const std::exception& e) {
        throw PrinterError(std::string("The printed page is not a readable PDF: ") + e.what());
    }
}

// Subtracts the corners because a MediaBox need not start at 0,0: [10 10 605 852] gives 595 by
// 842.
QSizeF PageSizeInPoints(QPDFPageObjectHelper& page) {
    const QPDFObjectHandle::Rectangle box = page.getMediaBox().getArrayAsRectangle();
    return {box.urx - box.llx, box.ury - box.lly};
}

// A PDF with one page per size in `sizes`, holding only the labels of that page.
QByteArray LabelPages(const std::vector<QSizeF>& sizes, const PageLabels& labels,
                      const std::string& displayPath, const LabelPlacement& placement) {
    QBuffer bytes;
    bytes.open(QIODevice::WriteOnly);
    QPdfWriter writer(&bytes);
    writer.setResolution(placement.dpi);
    // Without margins the origin is the paper's corner, from which the placement is measured.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // The painter opens the first page as it starts, so that page's size must be set before; later
    // sizes are set before newPage. `sizes` must not be empty.
    writer.setPageSize(QPageSize(sizes.front(), QPageSize::Point));
    QPainter canvas(&writer);
    QFont font("Arial");
    font.setPointSize(8);
    canvas.setFont(font);
    canvas.setPen(Qt::black);
    // Measured for the writer, so that the ascent is in its device pixels and not the screen's.
    const QFontMetrics metrics(font, &writer);
    // At 1200 dpi a point is 16.67 pixels: a corner 36 points down lies at pixel 600, and the
    // line's top at 610.
    const double pixelsPerPoint = placement.dpi / 72.0;
    for (size_t page = 0; page < sizes.size(); ++page) {
        if (page > 0) {
            writer.setPageSize(QPageSize(sizes[page], QPageSize::Point));
            writer.newPage();
        }
        const struct {
            char position;
            QPointF corner;
        } areas[] = {{'H', placement.header}, {'F', placement.footer}};
        for (const auto& area : areas) {
            const std::string line =
                PageLabelLine(labels, area.position, static_cast<int>(page) + 1, displayPath);
            if (!line.empty()) {
                // drawText takes the baseline, hence the added ascent.
                canvas.drawText(QPointF(area.corner.x() * pixelsPerPoint + kLabelOffset,
                                        area.corner.y() * pixelsPerPoint + kLabelOffset + metrics.ascent()),
                                QString::fromStdString(line));
            }
        }
    }
    // Ending the painter completes the PDF; the buffer is not a whole document before that.
    canvas.end();
    return bytes.data();
}

}  // namespace

int PdfPageCount(const QByteArray& pdf) {
    QPDF document;
    Read(document, "page", pdf);
    return static_cast<int>(QPDFPageDocumentHelper(document).getAllPages().size());
}

QByteArray StampPageLabels(const QByteArray& pdf, const PageLabels& labels, const std::string& displayPath,
                           const LabelPlacement& placement) {
    QPDF document;
    Read(document, "page", pdf);
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
    // Also guarantees LabelPages a first size.
    if (pages.empty()) {
        throw PrinterError("The web engine printed no page");
    }
    // A label line differs from page to page only in its number: page 1 says whether there is any.
    if (PageLabelLine(labels, 'H', 1, displayPath).empty() &&
        PageLabelLine(labels, 'F', 1, displayPath).empty()) {
        return pdf;
    }
    std::vector<QSizeF> sizes;
    sizes.reserve(pages.size());
    for (QPDFPageObjectHelper& page : pages) {
        sizes.push_back(PageSizeInPoints(page));
    }
    const QByteArray labelBytes = LabelPages(sizes, labels, displayPath, placement);
    QPDF labelDocument;
    // labelBytes has to live until the writer is done, since copied streams may still be read from
    // it then.
    Read(labelDocument, "labels", labelBytes);
    std::vector<QPDFPageObjectHelper> labelPages = QPDFPageDocumentHelper(labelDocument).getAllPages();
    try {
        for (size_t i = 0; i < pages.size() && i < labelPages.size(); ++i) {
            QPDFPageObjectHelper& page = pages[i];
            QPDFObjectHandle form = document.copyForeignObject(labelPages[i].getFormXObjectForPage());
            // With `true` the page gets its own dictionary where it was inherited or indirect, so
            // that an /XObject entry added below does not land in one other pages use.
            QPDFObjectHandle resources = page.getAttribute("/Resources", true);
            if (!resources.isDictionary()) {
                resources = QPDFObjectHandle::newDictionary();
                page.getObjectHandle().replaceKey("/Resources", resources);
            }
            if (!resources.getKey("/XObject").isDictionary()) {
                resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
            }
            int suffix = 1;
            // Gives "/Label1", or the next free number when the page already uses that name.
            const std::string name = resources.getUniqueResourceName("/Label", suffix);
            resources.getKey("/XObject").replaceKey(name, form);
            // Only returns the drawing operators. The label page has about the page's size, so it
            // is fitted nearly unscaled, and a MediaBox that starts off 0,0 shifts it along.
            const std::string placed =
                page.placeFormXObject(form, name, page.getMediaBox().getArrayAsRectangle());
            // The page's own drawing is closed in q ... Q, so that no state it leaves moves the labels.
            page.addPageContents(QPDFObjectHandle::newStream(&document, "q\n"), true);
            // The newline before Q keeps it apart from the page's last operator.
            page.addPageContents(QPDFObjectHandle::newStream(&document, "\nQ\n" + placed), false);
        }
        QPDFWriter writer(document);
        writer.setOutputMemory();
        writer.write();
        const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
        // Copies the bytes, because the buffer is released on return.
        return QByteArray(reinterpret_cast<const char*>(written->getBuffer()),
                          static_cast<qsizetype>(written->getSize()));
    } catch (const std::exception& e) {
        throw PrinterError(std::string("Unable to stamp the page labels: ") + e.what());
    }
}
