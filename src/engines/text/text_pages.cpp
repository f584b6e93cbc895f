/*
 * Computes the text area once from the printer's page layout, then carries the printer's painter
 * from page to page. BeginPage closes an open page before it starts the next, and Finish closes
 * the last one before the document ends. Each page's painter state is saved in BeginPage and
 * restored in EndPage, so the two must stay paired.
 */
#include "engines/text/text_pages.h"

#include <QPainter>
#include <QPrinter>

#include "engines/job/page_footer.h"
#include "engines/job/printer.h"

TextPages::TextPages(EngineContext& context, const PageMargins& margins, int resizing) : context_(context) {
    QPrinter& device = PrinterOf(context).Device();
    const int dpi = device.resolution();
    const QRect paper = device.pageLayout().fullRectPixels(dpi);
    const QRect printable = device.pageLayout().paintRectPixels(dpi);
    layout_ = LayOutTextPage(paper.width(), paper.height(),
                             PixelRect{printable.x(), printable.y(), printable.width(), printable.height()},
                             device.logicalDpiX(), device.logicalDpiY(), margins, resizing);
    // An area 6000 pixels wide at 150 per cent becomes 4000 units.
    pageSize_ = QSizeF(layout_.area.width / layout_.scale, layout_.area.height / layout_.scale);
}

TextPages::~TextPages() {
    if (pages_ > 0 && !finished_) {
        PrinterOf(context_).Abort();
    }
}

QPrinter& TextPages::Device() {
    return PrinterOf(context_).Device();
}

QPainter& TextPages::BeginPage(const std::string& title) {
    Printer& printer = PrinterOf(context_);
    if (pageOpen_) {
        EndPage();
    }
    if (pages_ == 0) {
        printer.BeginDoc(title, context_.programFolder);
    } else {
        printer.NewPage();
    }
    // Counted only once the sheet has started, so a BeginDoc that throws leaves nothing for the
    // destructor to abort.
    ++pages_;
    pageOpen_ = true;
    QPainter& canvas = printer.Canvas();
    canvas.save();
    canvas.translate(layout_.area.x, layout_.area.y);
    canvas.scale(layout_.scale, layout_.scale);
    canvas.setPen(Qt::black);
    return canvas;
}

void TextPages::EndPage() {
    if (!pageOpen_) {
        return;
    }
    pageOpen_ = false;
    Printer& printer = PrinterOf(context_);
    QPainter& canvas = printer.Canvas();
    // Undoes the shift and scale first, so resizing does not affect the footer.
    canvas.restore();
    if (context_.FilenameFooterOn) {
        DrawFilenameFooter(canvas, printer.Device(), context_.FooterText, printer.Device().height());
    }
}

void TextPages::Finish() {
    EndPage();
    finished_ = true;
    PrinterOf(context_).EndDoc();
}
