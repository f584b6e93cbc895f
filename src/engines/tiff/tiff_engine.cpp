#include "engines/tiff/tiff_engine.h"

#include <QApplication>
#include <QPrinter>
#include <memory>

#include "engines/image/pdf_image_patch.h"
#include "engines/image/pdf_image_spill.h"
#include "engines/job/display_resolution.h"
#include "engines/job/engine_frame.h"
#include "engines/job/page_footer.h"
#include "engines/job/printer.h"
#include "engines/job/progress_clock.h"
#include "engines/tiff/page_selection.h"
#include "engines/tiff/sff_pages.h"
#include "engines/tiff/tiff_page_printer.h"
#include "engines/tiff/tiff_pages.h"

namespace {

std::unique_ptr<PageSource> OpenPages(const std::string& path, bool isSFF) {
    if (isSFF) {
        return std::make_unique<SffPages>(path);
    }
    return std::make_unique<TiffPages>(path);
}

void Beep() {
    if (QGuiApplication::instance() != nullptr) {
        QApplication::beep();
    }
}

// Prints the selected pages; a started document is left open for the caller to end. One-bit pages are drawn
// as stand-ins whose CCITT data waits in `spill`.
void PrintPages(EngineContext& context, const std::string& path, PageSource& pages,
                const TiffJobOptions& options, bool& started, PdfImageSpill& spill) {
    Printer& printer = PrinterOf(context);
    const SkipMode skip = ParseSkipMode(options.skipMode);
    for (const int pageNumber : PageWalk(pages.PageCount(), options.pageLimit, options.reverse)) {
        CheckProgress();
        WorkingPage page = pages.LoadForPdf(pageNumber);
        if (IsPageSkipped(skip, pageNumber, page.Height(), page.yDpi)) {
            continue;
        }
        if (options.isSFF) {
            page = SffColourCopy(std::move(page), DisplayDpiX(), DisplayDpiY());
        }
        PrintTiffPage(
            context, std::move(page), options.page,
            [&] {
                if (!started) {
                    printer.BeginDoc(path, context.programFolder);
                    started = true;
                } else {
                    printer.NewPage();
                }
            },
            &spill);
        if (context.FilenameFooterOn) {
            DrawFilenameFooter(printer.Canvas(), printer.Device(), context.FooterText,
                               printer.Device().height());
        }
    }
}

// Ends the document; the finished PDF gets the pages' CCITT data in place of their stand-ins.
void EndDocument(EngineContext& context, PdfImageSpill& spill) {
    if (spill.Count() == 0) {
        PrinterOf(context).EndDoc();
        return;
    }
    PrinterOf(context).EndDoc([&spill](const std::string& pdf) {
        ReplaceStandIns(pdf, kFaxStandIn, spill.Count(), [&spill](int index) { return spill.At(index); });
    });
}

// The selected pages of the file as one document. Printed when it was delivered whole.
JobResult PrintTiffFile(EngineContext& context, const std::string& path, const std::string& displayPath,
                        const TiffJobOptions& options) {
    context.FooterText = displayPath;

    std::unique_ptr<PageSource> pages;
    try {
        pages = OpenPages(path, options.isSFF);
    } catch (...) {
        context.errors.WriteErrorLine("File open/bad format error.", path.c_str());
        return JobResult::Failed("File open/bad format error.", true);
    }

    bool started = false;
    JobResult result = JobResult::Printed();
    PdfImageSpill spill;
    try {
        PrintPages(context, path, *pages, options, started, spill);
    } catch (...) {
        result = EngineFailure(context, path);
        if (result.outcome == JobOutcome::Failed) {
            Beep();
        }
    }
    // After a failing page too: the pages already drawn are a document worth printing. Not when the printer
    // cannot take it now: the whole file waits.
    if (started && result.outcome == JobOutcome::Waiting) {
        PrinterOf(context).Abort();
    } else if (started) {
        try {
            EndDocument(context, spill);
        } catch (...) {
            JobResult delivery = EngineFailure(context, path);
            if (result.IsPrinted() || delivery.outcome == JobOutcome::Waiting) {
                result = delivery;
            }
        }
    }
    // A document cut short by a failing page is not the file printed: the file is kept for a person.
    return result;
}

}  // namespace

JobResult PrintTIFF(EngineContext& context, const std::string& path, const std::string& displayPath,
                    const TiffJobOptions& options) {
    return RunEngine(context, path, [&] { return PrintTiffFile(context, path, displayPath, options); });
}
