/*
 * Chooses the printer, hands the PDF over unchanged and turns the delivery into a job result. The
 * DOC job calls the same two helpers on its converted file, within its own RunEngine frame.
 */
#include "engines/external/pdf_job.h"

#include "engines/job/engine_frame.h"
#include "engines/job/print_output.h"
#include "engines/job/printer_setup.h"

Delivery PrintPdfFile(EngineContext& context, const std::string& printerSetting, const std::string& pdf,
                      const std::string& title) {
    const PrinterChoice choice = ChoosePrinter(printerSetting);
    return PrintOutput::Named(choice.printer)->DeliverPdfFile(pdf, title, context.programFolder);
}

JobResult PrintedAs(const Delivery& delivery) {
    JobResult result = JobResult::Printed();
    result.printer = delivery.printer;
    result.cupsJob = delivery.jobId;
    // A count of zero or less is stored as -1, so 3 stays 3 and 0 becomes -1.
    result.pages = delivery.pages > 0 ? delivery.pages : -1;
    return result;
}

JobResult PrintPDF(EngineContext& context, const std::string& printerSetting, const std::string& lockedPath,
                   const std::string& displayPath) {
    // PrintPdfFile may throw, so it has to run inside this frame for PrintPDF to keep its promise
    // not to.
    return RunEngine(
        context, lockedPath,
        [&] {
            return PrintedAs(PrintPdfFile(context, printerSetting, lockedPath, kTitlePrefix + displayPath));
        },
        {.missingFileIsSilent = false});
}
