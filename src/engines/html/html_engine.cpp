#include "engines/html/html_engine.h"

#include <QDir>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryFile>
#include <algorithm>

#include "engines/html/page_job.h"
#include "engines/html/pdf_label_stamp.h"
#include "engines/html/picture_disposal.h"
#include "engines/html/web_page_renderer.h"
#include "engines/job/engine_frame.h"
#include "engines/job/printer.h"
#include "engines/job/printer_error.h"

namespace {

constexpr double kPointsPerMm = 72 / 25.4;
constexpr double kLeastRoomMm = 25.4 / 4;  // the page must leave at least a quarter inch each way

struct PageGeometry {
    QPageLayout layout;     // paper, orientation and margins for the web engine
    LabelPlacement labels;  // where the header and footer areas start
};

// The printer's paper and orientation with the setting's margins, none of them inside the printer's
// unprintable border. The header area runs from the border to the top margin, the footer area from the
// bottom margin down, both from the left margin on.
PageGeometry GeometryOf(const QPrinter& device, const HtmlJobOptions& options) {
    const QPageLayout printerLayout = device.pageLayout();
    const QMarginsF border = printerLayout.margins(QPageLayout::Millimeter);
    const QRectF paper = printerLayout.fullRect(QPageLayout::Millimeter);
    const QMarginsF margins(
        std::max(border.left(), options.marginLeft), std::max(border.top(), options.marginTop),
        std::max(border.right(), options.marginRight), std::max(border.bottom(), options.marginBottom));
    if (paper.width() - margins.left() - margins.right() < kLeastRoomMm ||
        paper.height() - margins.top() - margins.bottom() < kLeastRoomMm) {
        throw PrinterError("The margins leave no room on the page");
    }
    PageGeometry geometry;
    geometry.layout =
        QPageLayout(printerLayout.pageSize(), printerLayout.orientation(), margins, QPageLayout::Millimeter);
    geometry.labels.header = QPointF(margins.left(), border.top()) * kPointsPerMm;
    geometry.labels.footer = QPointF(margins.left(), paper.height() - margins.bottom()) * kPointsPerMm;
    geometry.labels.dpi = device.resolution();
    return geometry;
}

// Hands the finished PDF to the printer's output, from a temporary file that is removed afterwards.
void Deliver(Printer& printer, const QByteArray& pdf, const std::string& title,
             const std::string& programFolder) {
    QTemporaryFile file(QDir::tempPath() + "/kelvane-html-XXXXXX.pdf");
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush()) {
        throw PrinterError("Unable to write the printed page to " + QDir::tempPath().toStdString());
    }
    file.close();
    printer.DeliverPdfFile(file.fileName().toStdString(), title, programFolder);
}

}  // namespace

JobResult PrintHTML(EngineContext& context, const std::string& path, const std::string& displayPath,
                    const HtmlJobOptions& options) {
    return RunEngine(context, path, [&] {
        context.FooterText = displayPath;
        Printer& printer = PrinterOf(context);
        const PageGeometry geometry = GeometryOf(printer.Device(), options);
        if (context.showStatus) {
            context.showStatus("Printing page..");
        }
        PageJob job;
        job.pagePath = path;
        job.pageFolder = path.substr(0, path.find_last_of('/'));
        job.collectionFolder = options.collectionFolder;
        job.errors = &context.errors;
        const QByteArray printed = WebPageRenderer::Instance().Render(job, geometry.layout);
        const QByteArray labelled = StampPageLabels(printed, options.labels, displayPath, geometry.labels);
        Deliver(printer, labelled, kTitlePrefix + displayPath, context.programFolder);
        DisposeOfShownPictures(job.pictures, PictureDisposal{options.collectionFolder, path, options.pageMask,
                                                             options.leaveImages, options.imageMoveDir});
        return JobResult::Printed();
    });
}
