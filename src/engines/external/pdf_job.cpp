#include "engines/external/pdf_job.h"

#include "engines/job/engine_frame.h"
#include "engines/job/print_output.h"
#include "engines/job/printer.h"

namespace {

// The printer a setting names, by the rule SelectPtr follows, without selecting it on the printer object:
// an installed name (compared exactly) as it is, anything else (and "default") as an empty name, meaning
// the default printer.
std::string InstalledPrinterNamed(Printer& printer, const std::string& name) {
    if (name != "default") {
        for (const std::string& installed : printer.Printers()) {
            if (installed == name) {
                return installed;
            }
        }
    }
    return {};
}

}  // namespace

Delivery PrintPdfFile(EngineContext& context, const std::string& printerSetting, const std::string& pdf,
                      const std::string& title) {
    const std::string named = InstalledPrinterNamed(PrinterOf(context), printerSetting);
    return PrintOutput::ForPdfFile(named)->DeliverPdfFile(pdf, title, context.programFolder);
}

JobResult PrintedAs(const Delivery& delivery) {
    JobResult result = JobResult::Printed();
    result.printer = delivery.printer;
    result.cupsJob = delivery.jobId;
    result.pages = delivery.pages > 0 ? delivery.pages : -1;
    return result;
}

JobResult PrintPDF(EngineContext& context, const std::string& printerSetting, const std::string& lockedPath,
                   const std::string& displayPath) {
    return RunEngine(
        context, lockedPath,
        [&] {
            return PrintedAs(PrintPdfFile(context, printerSetting, lockedPath, kTitlePrefix + displayPath));
        },
        {.missingFileIsSilent = false});
}
