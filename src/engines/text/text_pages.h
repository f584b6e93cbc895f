// The sheets of a printed text document: the text area of the context's printer within the margins, the
// scale of the resizing, the document started with its first page, a new sheet for each further page and
// the file-name footer on every one. The text engines lay out one page at a time and draw it here, so that
// a document of any length is spooled as it is laid out.
#pragma once

#include <QSizeF>
#include <string>

#include "engines/job/engine_context.h"
#include "engines/text/text_layout.h"

class QPainter;
class QPrinter;

class TextPages {
  public:
    // Reads the page geometry of the context's printer as it is set up (its orientation is the page's).
    TextPages(EngineContext& context, const PageMargins& margins, int resizing);
    // Aborts a document that was started and not finished, so that nothing reaches the printer.
    ~TextPages();
    TextPages(const TextPages&) = delete;
    TextPages& operator=(const TextPages&) = delete;

    // The device the text is laid out for (its font metrics), and the size of a page in layout units: a
    // larger resizing gives a smaller page that is drawn magnified.
    QPrinter& Device();
    QSizeF PageSize() const { return pageSize_; }

    // Ends the page begun before, if any, and starts the next one: the first page starts the document
    // titled `title`, every further page a new sheet. Answers the painter for the page, in layout units
    // from the top-left corner of the text area. Throws PrinterError when the document or the sheet cannot
    // be started.
    QPainter& BeginPage(const std::string& title);
    // Draws the footer of the page begun last.
    void EndPage();
    int PagesBegun() const { return pages_; }

    // Ends the document and delivers it. Throws PrinterError.
    void Finish();

  private:
    EngineContext& context_;
    TextLayout layout_;
    QSizeF pageSize_;
    int pages_ = 0;
    bool pageOpen_ = false;
    bool finished_ = false;
};
