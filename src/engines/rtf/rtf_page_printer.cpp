#include "engines/rtf/rtf_page_printer.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engines/image/pdf_image_patch.h"
#include "engines/job/page_footer.h"
#include "engines/job/printer.h"
#include "engines/job/progress_clock.h"
#include "engines/rtf/rtf_pictures.h"
#include "engines/rtf/rtf_text_document.h"

namespace {

int Pixels(int twips, int dpi) {
    return static_cast<int>(std::lround(static_cast<double>(twips) * dpi / 1440.0));
}

// The text area in device pixels of the printable area, kept inside what the printer reaches.
struct PageGeometry {
    QRectF area;
    qreal scale = 1;
    qreal paperTop = 0;     // the paper's top edge, in the same pixels
    qreal paperBottom = 0;  // the paper's bottom edge
};

PageGeometry GeometryOf(QPrinter& device, const PageMargins& margins, int resizing) {
    const int dpi = device.resolution();
    const QRect paper = device.pageLayout().fullRectPixels(dpi);
    const QRect printable = device.pageLayout().paintRectPixels(dpi);
    const int dpiX = device.logicalDpiX();
    const int dpiY = device.logicalDpiY();
    const int left = std::max(Pixels(margins.left, dpiX), printable.left());
    const int top = std::max(Pixels(margins.top, dpiY), printable.top());
    const int right =
        std::min(paper.width() - Pixels(margins.right, dpiX), printable.left() + printable.width());
    const int bottom =
        std::min(paper.height() - Pixels(margins.bottom, dpiY), printable.top() + printable.height());
    PageGeometry geometry;
    geometry.area = QRectF(left - printable.left(), top - printable.top(), std::max(1, right - left),
                           std::max(1, bottom - top));
    geometry.scale = (resizing < 1 ? 100 : resizing) / 100.0;
    geometry.paperTop = -printable.top();
    geometry.paperBottom = paper.height() - printable.top();
    return geometry;
}

const std::vector<RtfBlock>& HeaderOf(const RtfDocument& rtf, int page) {
    if (page == 1 && rtf.titlePage) {
        return rtf.headerFirst;
    }
    if (rtf.facingPages && page % 2 == 0 && !rtf.headerLeft.empty()) {
        return rtf.headerLeft;
    }
    return rtf.header;
}

const std::vector<RtfBlock>& FooterOf(const RtfDocument& rtf, int page) {
    if (page == 1 && rtf.titlePage) {
        return rtf.footerFirst;
    }
    if (rtf.facingPages && page % 2 == 0 && !rtf.footerLeft.empty()) {
        return rtf.footerLeft;
    }
    return rtf.footer;
}

// A header or footer laid out across the text area's width (in layout units, before the resizing).
void LayOutMarginText(QTextDocument& text, QPrinter& device, const RtfDocument& rtf,
                      const std::vector<RtfBlock>& blocks, const PageGeometry& geometry, int page, int pages,
                      RtfPictures& pictures) {
    text.documentLayout()->setPaintDevice(&device);
    text.setDocumentMargin(0);
    std::vector<std::string> ignored;  // reported once, with the body
    FillRtfDocument(text, rtf, blocks, device, RtfLayoutOptions{page, pages, false, &pictures}, ignored);
    text.setTextWidth(geometry.area.width() / geometry.scale);
}

// Draws a header (`top`) or footer at the document's distance from the paper's edge, across the text
// area's width.
void DrawMarginText(QPainter& canvas, QPrinter& device, const RtfDocument& rtf,
                    const std::vector<RtfBlock>& blocks, const PageGeometry& geometry, int page, int pages,
                    bool top, RtfPictures& pictures) {
    if (blocks.empty()) {
        return;
    }
    QTextDocument text;
    LayOutMarginText(text, device, rtf, blocks, geometry, page, pages, pictures);
    const qreal height = text.size().height() * geometry.scale;
    const int dpiY = device.logicalDpiY();
    const qreal y = top ? geometry.paperTop + Pixels(rtf.headerY, dpiY)
                        : geometry.paperBottom - Pixels(rtf.footerY, dpiY) - height;
    canvas.save();
    canvas.translate(geometry.area.x(), y);
    canvas.scale(geometry.scale, geometry.scale);
    text.drawContents(&canvas, QRectF(0, 0, text.textWidth(), text.size().height()));
    canvas.restore();
}

// The text area shortened so that the body ends above the tallest footer and starts below the tallest
// header, where they reach past the margins: the body's pages are all of one height, so the tallest of
// each kind decides.
void KeepClearOfMarginText(PageGeometry& geometry, QPrinter& device, const RtfDocument& rtf,
                           RtfPictures& pictures) {
    auto tallest = [&](std::initializer_list<const std::vector<RtfBlock>*> kinds) {
        qreal height = 0;
        for (const std::vector<RtfBlock>* blocks : kinds) {
            if (!blocks->empty()) {
                QTextDocument text;
                LayOutMarginText(text, device, rtf, *blocks, geometry, 1, 1, pictures);
                height = std::max(height, text.size().height() * geometry.scale);
            }
        }
        return height;
    };
    const int dpiY = device.logicalDpiY();
    const qreal header = tallest({&rtf.header, &rtf.headerFirst, &rtf.headerLeft});
    const qreal footer = tallest({&rtf.footer, &rtf.footerFirst, &rtf.footerLeft});
    qreal top = geometry.area.top();
    qreal bottom = geometry.area.bottom();
    if (header > 0) {
        top = std::max(top, geometry.paperTop + Pixels(rtf.headerY, dpiY) + header);
    }
    if (footer > 0) {
        bottom = std::min(bottom, geometry.paperBottom - Pixels(rtf.footerY, dpiY) - footer);
    }
    // Margin text taller than the page leaves the body at least a tenth of the text area.
    const qreal least = geometry.area.height() / 10;
    if (bottom - top >= least) {
        geometry.area.setTop(top);
        geometry.area.setBottom(bottom);
    }
}

int PrintPages(EngineContext& context, const RtfDocument& rtf, const PageMargins& margins, int resizing,
               const std::string& title, std::vector<std::string>& problems, bool passJpegsThrough) {
    Printer& printer = PrinterOf(context);
    QPrinter& device = printer.Device();
    RtfPictures pictures(rtf, passJpegsThrough && device.colorMode() != QPrinter::GrayScale);
    PageGeometry geometry = GeometryOf(device, margins, resizing);
    KeepClearOfMarginText(geometry, device, rtf, pictures);

    // Laid out in the printer's own pixels, so that fonts take the printer's metrics; a larger resizing
    // gives the document a smaller page that is then drawn magnified.
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&device);
    document.setDocumentMargin(0);
    FillRtfDocument(document, rtf, rtf.blocks, device, RtfLayoutOptions{0, 0, true, &pictures}, problems);
    const QSizeF pageSize(geometry.area.width() / geometry.scale, geometry.area.height() / geometry.scale);
    document.setPageSize(pageSize);
    const int pages = document.pageCount();
    CheckProgress();

    printer.BeginDoc(title, context.programFolder);
    try {
        QPainter& canvas = printer.Canvas();
        canvas.setRenderHint(QPainter::LosslessImageRendering);
        for (int page = 0; page < pages; ++page) {
            if (page > 0) {
                CheckProgress();
                printer.NewPage();
            }
            // The layout moves a line or table row that would cross a page boundary to the next page, so
            // drawing the page's band of the document draws each line on exactly one page.
            canvas.save();
            canvas.translate(geometry.area.topLeft());
            canvas.scale(geometry.scale, geometry.scale);
            const QRectF band(0, page * pageSize.height(), pageSize.width(), pageSize.height());
            canvas.setClipRect(QRectF(QPointF(0, 0), pageSize));
            canvas.translate(0, -band.top());
            // A line ending exactly on the page's top edge belongs to the page before, one starting on
            // its bottom edge to the next: the band drawn stops a pixel short of both.
            document.drawContents(&canvas, band.adjusted(0, 1, 0, -1));
            canvas.restore();
            DrawMarginText(canvas, device, rtf, HeaderOf(rtf, page + 1), geometry, page + 1, pages, true,
                           pictures);
            DrawMarginText(canvas, device, rtf, FooterOf(rtf, page + 1), geometry, page + 1, pages, false,
                           pictures);
            if (context.FilenameFooterOn) {
                DrawFilenameFooter(canvas, device, context.FooterText, device.height());
            }
        }
    } catch (...) {
        printer.Abort();
        throw;
    }
    printer.EndDoc([&pictures](const std::string& pdf) { pictures.ReplaceStandIns(pdf); });
    return pages;
}

}  // namespace

int PrintRtfPages(EngineContext& context, const RtfDocument& rtf, const PageMargins& margins, int resizing,
                  const std::string& title, std::vector<std::string>& problems) {
    try {
        return PrintPages(context, rtf, margins, resizing, title, problems, true);
    } catch (const PdfPatchError&) {
        // That document was thrown away before it reached the printer; print the decoded pictures instead.
        problems.clear();
        return PrintPages(context, rtf, margins, resizing, title, problems, false);
    }
}
