// The page-number and file-name labels stamped onto every page of a finished PDF. The labels are drawn
// with Qt into a PDF of their own, one page per page, and each label page is laid over its page with
// qpdf as a form XObject: the web engine's PDF keeps its text, vectors, links and fonts as they are (Qt
// cannot read a PDF, and the engine cannot add a line to its own pages).
#pragma once

#include <QByteArray>
#include <QPointF>
#include <string>

#include "engines/html/page_labels.h"

// Where the labels sit, in PDF points from the paper's top-left corner: the top-left corner of the header
// area and of the footer area. The line goes 10 device pixels right of and below that corner, at `dpi`.
struct LabelPlacement {
    QPointF header;
    QPointF footer;
    int dpi = 1200;
};

// Every page of `pdf` with its header and footer line (PageLabelLine, "Arial" 8 points, black). `pdf` as it
// is when no label is for either area. Throws PrinterError when `pdf` cannot be read or has no page.
QByteArray StampPageLabels(const QByteArray& pdf, const PageLabels& labels, const std::string& displayPath,
                           const LabelPlacement& placement);

// The number of pages of `pdf`. Throws PrinterError when it cannot be read.
int PdfPageCount(const QByteArray& pdf);
