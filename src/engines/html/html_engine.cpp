#include "engines/html/html_engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QStringDecoder>
#include <QTextFrame>
#include <algorithm>
#include <cmath>

#include "engines/html/served_document.h"
#include "engines/job/engine_frame.h"
#include "engines/job/file_bytes.h"
#include "engines/job/printer.h"
#include "engines/job/printer_error.h"

namespace {

constexpr int kLabelOffset = 10;  // device pixels from the header's or footer's top-left corner

// What an unstyled page looks like.
constexpr const char* kDefaultStyleSheet =
    "pre, code, tt, kbd, samp, xmp, listing, plaintext { font-family: \"Courier New\"; }";

QString DecodedPage(const std::string& bytes) {
    const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder declared = QStringDecoder::decoderForHtml(data);
    if (declared.isValid()) {
        const QString text = declared.decode(data);
        if (!declared.hasError()) {
            return text;
        }
    }
    // A page that names no charset: UTF-8 when it is valid UTF-8, else the Windows Latin page.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(data);
    return utf8.hasError() ? QString::fromLatin1(data) : text;
}

int MillimetresToPixels(double mm, int dpi) {
    return static_cast<int>(std::lround(std::max(0.0, mm) * dpi / 25.4));
}

struct PageGeometry {
    QRect content;  // in canvas coordinates (the printable area's)
    QRect header;
    QRect footer;
};

PageGeometry GeometryOf(QPrinter& device, const HtmlJobOptions& options) {
    const int dpi = device.resolution();
    const QRect paper = device.pageLayout().fullRectPixels(dpi);
    const QRect printable = device.pageLayout().paintRectPixels(dpi);
    const int left = std::max(printable.left(), paper.left() + MillimetresToPixels(options.marginLeft, dpi));
    const int top = std::max(printable.top(), paper.top() + MillimetresToPixels(options.marginTop, dpi));
    const int right =
        std::min(printable.right(), paper.right() - MillimetresToPixels(options.marginRight, dpi));
    const int bottom =
        std::min(printable.bottom(), paper.bottom() - MillimetresToPixels(options.marginBottom, dpi));
    if (right - left < dpi / 4 || bottom - top < dpi / 4) {
        throw PrinterError("The margins leave no room on the page");
    }
    const QPoint origin = printable.topLeft();
    PageGeometry geometry;
    geometry.content = QRect(QPoint(left, top), QPoint(right, bottom)).translated(-origin);
    geometry.header = QRect(QPoint(left, printable.top()), QPoint(right, top)).translated(-origin);
    geometry.footer = QRect(QPoint(left, bottom), QPoint(right, printable.bottom())).translated(-origin);
    return geometry;
}

void DrawLabel(QPainter& canvas, QPaintDevice& device, const QRect& area, const std::string& line) {
    if (line.empty()) {
        return;
    }
    QFont font("Arial");
    font.setPointSize(8);
    canvas.save();
    canvas.setFont(font);
    canvas.setPen(Qt::black);
    const QFontMetrics metrics(font, &device);
    canvas.drawText(area.left() + kLabelOffset, area.top() + kLabelOffset + metrics.ascent(),
                    QString::fromStdString(line));
    canvas.restore();
}

void LoadPage(ServedDocument& document, QPrinter& device, const std::string& path, const QSizeF& pageSize) {
    QFont font("Times New Roman");
    font.setPointSize(12);
    document.setDefaultFont(font);
    document.setDefaultStyleSheet(kDefaultStyleSheet);
    document.documentLayout()->setPaintDevice(&device);
    document.setDocumentMargin(0);
    document.setPageSize(pageSize);
    document.setHtml(DecodedPage(ReadWholeFile(path)));
    // Lays the whole document out now, which is when images are asked for.
    document.pageCount();
}

void PrintPages(EngineContext& context, ServedDocument& document, const PageGeometry& geometry,
                const HtmlJobOptions& options, const std::string& displayPath) {
    Printer& printer = PrinterOf(context);
    QPrinter& device = printer.Device();
    const QSizeF pageSize = geometry.content.size();
    const int pages = document.pageCount();
    QCoreApplication::processEvents();
    document.BeginDrawing();
    printer.BeginDoc(kTitlePrefix + displayPath, context.programFolder);
    try {
        QPainter& canvas = printer.Canvas();
        for (int page = 0; page < pages; ++page) {
            if (page > 0) {
                printer.NewPage();
            }
            if (context.showStatus) {
                context.showStatus("Printing page..");
            }
            canvas.save();
            canvas.translate(geometry.content.topLeft());
            canvas.setClipRect(QRectF(QPointF(0, 0), pageSize));
            canvas.translate(0, -page * pageSize.height());
            QAbstractTextDocumentLayout::PaintContext paint;
            paint.clip = QRectF(QPointF(0, page * pageSize.height()), pageSize);
            paint.palette.setColor(QPalette::Text, Qt::black);
            document.documentLayout()->draw(&canvas, paint);
            canvas.restore();
            DrawLabel(canvas, device, geometry.header,
                      PageLabelLine(options.labels, 'H', page + 1, displayPath));
            DrawLabel(canvas, device, geometry.footer,
                      PageLabelLine(options.labels, 'F', page + 1, displayPath));
        }
    } catch (...) {
        printer.Abort();
        throw;
    }
    printer.EndDoc();
    QCoreApplication::processEvents();
}

}  // namespace

JobResult PrintHTML(EngineContext& context, const std::string& path, const std::string& displayPath,
                    const HtmlJobOptions& options) {
    return RunEngine(context, path, [&] {
        context.FooterText = displayPath;
        QPrinter& device = PrinterOf(context).Device();
        const PageGeometry geometry = GeometryOf(device, options);
        ServedDocument document(path.substr(0, path.find_last_of('/')), options.collectionFolder,
                                context.errors);
        LoadPage(document, device, path, geometry.content.size());
        PrintPages(context, document, geometry, options, displayPath);
        DisposeOfShownPictures(document.ShownPictures(),
                               PictureDisposal{options.collectionFolder, path, options.pageMask,
                                               options.leaveImages, options.imageMoveDir});
        return JobResult::Printed();
    });
}
