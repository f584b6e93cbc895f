/*
 * Leads a queued file from its type to the engine that prints it. PrintQueuedFile looks up the
 * entry by type name, settles on a printer and lets PrintOnPrinter do the set-up, the printing and
 * the reset; small adapters in between translate setting fields into each engine's arguments. The
 * table is shared by the whole process and has no lock here, so entries have to be registered
 * before jobs run.
 */
#include "engines/job/engine_table.h"

#include <cstring>
#include <deque>
#include <exception>
#include <iterator>

#include "engines/external/doc_job.h"
#include "engines/external/pdf_job.h"
#include "engines/image/image_engine.h"
#include "engines/job/engine_frame.h"
#include "engines/job/option_fields.h"
#include "engines/job/print_output.h"
#include "engines/job/printer.h"
#include "engines/job/printer_choice_ahead.h"
#include "engines/job/printer_setup.h"
#include "engines/rtf/rtf_engine.h"
#include "engines/text/text_engine.h"
#include "engines/tiff/tiff_engine.h"
#include "platform/printers.h"

namespace {

using E = SettingsLLEntry;

TiffJobOptions TiffOptionsOf(SettingsLLEntry& setting) {
    TiffJobOptions options;
    options.skipMode = TextField(setting, E::TifSkipPages);
    // -1 stands for no limit, so a number left in TifLimitPages has no effect while LimitPages is
    // off.
    options.pageLimit = BoolField(setting, E::LimitPages) ? IntField(setting, E::TifLimitPages) : -1;
    options.reverse = BoolField(setting, E::TifInReverse);
    options.isSFF = BoolField(setting, E::IsSFF);
    TiffPageOptions& page = options.page;
    page.fixFaxY = BoolField(setting, E::FixFaxRes);
    page.maxDeskewAngle = IntField(setting, E::MaxDeskew);
    // The setting asks for the original size and the option for scaling, hence the negation.
    page.scaleToPage = !BoolField(setting, E::TifPrintOriginalSize);
    page.cropMode = IntField(setting, E::TifCropMode);
    page.cropLeft = IntField(setting, E::TifCropLeft);
    page.cropTop = IntField(setting, E::TifCropTop);
    page.cropRight = IntField(setting, E::TifCropRight);
    page.cropBottom = IntField(setting, E::TifCropBottom);
    page.scaleToFax = BoolField(setting, E::ScaleToFax);
    page.absoluteWidth = IntField(setting, E::TifScaleAbsWidth);
    page.faxXDpi = IntField(setting, E::TifScaleXdpi);
    page.faxYDpi = IntField(setting, E::TifScaleYdpi);
    page.noScaleUp = BoolField(setting, E::TifNoScaleUp);
    return options;
}

using ImageEngine = JobResult (*)(EngineContext&, const std::string&, const std::string&, int, int, int);

// The image types share their options: the print mode and the image size fields of their own.
template <ImageEngine engine, unsigned printMode, unsigned imageWidth, unsigned imageHeight>
JobResult PrintImageJob(const EngineJob& job) {
    // Engine and field numbers are template arguments, so each image type gets a plain function
    // that fits EngineEntry::print, which has no room for extra data.
    return engine(job.context, job.lockedPath, job.displayPath, IntField(job.setting, printMode),
                  IntField(job.setting, imageWidth), IntField(job.setting, imageHeight));
}

JobResult PrintTiffJob(const EngineJob& job) {
    return PrintTIFF(job.context, job.lockedPath, job.displayPath, TiffOptionsOf(job.setting));
}

JobResult PrintTxtJob(const EngineJob& job) {
    SettingsLLEntry& setting = job.setting;
    return PrintTXT(job.context, job.lockedPath, job.displayPath, TextField(setting, E::TxtFontName),
                    IntField(setting, E::TxtFontSize), BoolField(setting, E::TxtFontBold),
                    BoolField(setting, E::TxtFontItalic), IntField(setting, E::TxtResizing));
}

JobResult PrintRtfJob(const EngineJob& job) {
    SettingsLLEntry& setting = job.setting;
    return PrintRTF(job.context, job.lockedPath, job.displayPath, IntField(setting, E::RtfResizing),
                    IntField(setting, E::RTFTopMargin), IntField(setting, E::RTFBottomMargin),
                    IntField(setting, E::RTFLeftMargin), IntField(setting, E::RTFRightMargin));
}

JobResult PrintPdfJob(const EngineJob& job) {
    // The entry has no printer set-up, so the printer's name is handed over here.
    return PrintPDF(job.context, TextField(job.setting, job.type.printer), job.lockedPath, job.displayPath);
}

JobResult PrintDocJob(const EngineJob& job) {
    return PrintDOC(job.context, WordApplication::Shared(), TextField(job.setting, job.type.printer),
                    job.lockedPath, job.displayPath);
}

// The engines every process that prints carries; others (HTML) are added by RegisterEngine.
const EngineEntry kBuiltInEngines[] = {
    {"TIFF", true, PrintTiffJob},
    {"RTF", true, PrintRtfJob},
    {"TXT", true, PrintTxtJob},
    {"BMP", true, PrintImageJob<PrintBMP, E::BmpPrintMode, E::BmpImgWidth, E::BmpImgHeight>},
    {"JPG", true, PrintImageJob<PrintJPG, E::JpgPrintMode, E::JpgImgWidth, E::JpgImgHeight>},
    {"PNG", true, PrintImageJob<PrintPNG, E::PngPrintMode, E::PngImgWidth, E::PngImgHeight>},
    {"GIF", true, PrintImageJob<PrintGIF, E::GifPrintMode, E::GifImgWidth, E::GifImgHeight>},
    {"WMF", true, PrintImageJob<PrintWMF, E::WmfPrintMode, E::WmfImgWidth, E::WmfImgHeight>},
    {"PDF", false, PrintPdfJob},
    {"DOC", false, PrintDocJob},
};

// A deque: entries keep their address while others are added.
std::deque<EngineEntry>& Engines() {
    // The built-in entries are copied on first use, which lets RegisterEngine replace one although
    // the source array is const.
    static std::deque<EngineEntry> engines(std::begin(kBuiltInEngines), std::end(kBuiltInEngines));
    return engines;
}

// SetPtr with the type's fields.
void SetUpPrinter(const EngineJob& job) {
    SettingsLLEntry& setting = job.setting;
    const FileType& type = job.type;
    // A type without a colour field prints in colour. The test comes first so that kNone is never
    // read as a field.
    const bool color = type.color == FileType::kNone || BoolField(setting, type.color);
    SetPtr(PrinterOf(job.context), job.context.errors, TextField(setting, type.printer),
           IntField(setting, type.orientation), IntField(setting, type.width), IntField(setting, type.height),
           color, BoolField(setting, type.paperSize));
}

// The job on the printer `choice` names: nothing is drawn for one that cannot take it now.
JobResult PrintOnPrinter(const EngineJob& job, const EngineEntry& entry, const PrinterChoice& choice) {
    // Stays in scope through set-up, printing and reset, so all three run under the same choice.
    const ChosenForJob chosen(choice);
    CheckPrinterReady(choice);
    EngineContext& context = job.context;
    if (entry.printerSetup) {
        SetUpPrinter(job);
        // Clears what an earlier job, or a first run of this one, left behind; otherwise
        // Delivered() below could name the wrong printer or CUPS job.
        PrinterOf(context).ForgetDeliveries();
    }
    // Engines report failure through the result rather than by throwing, so the reset below is
    // also reached after a failed or waiting job.
    JobResult result = entry.print(job);
    if (entry.printerSetup) {
        Printer& printer = PrinterOf(context);
        if (result.IsPrinted()) {
            const Delivery& delivered = printer.Delivered();
            // Without a recorded printer name the printer object's own name is used. A page count
            // of 3 is passed on as 3, while 0 becomes -1, meaning unknown.
            result.printer = delivered.printer.empty() ? printer.PrinterName() : delivered.printer;
            result.cupsJob = delivered.jobId;
            result.pages = delivered.pages > 0 ? delivered.pages : -1;
        }
        // Comes after the delivery has been copied into the result, because `delivered` refers to
        // data inside the printer object.
        ReSetPtr(printer, context.errors);
    }
    return result;
}

}  // namespace

void RegisterEngine(const EngineEntry& entry) {
    for (EngineEntry& known : Engines()) {
        // The names are C strings, so their text is compared, not their addresses. Overwriting in
        // place keeps one entry per type, and a pointer from FindEngine stays valid but then shows
        // the new engine.
        if (std::strcmp(known.typeName, entry.typeName) == 0) {
            known = entry;
            return;
        }
    }
    Engines().push_back(entry);
}

const EngineEntry* FindEngine(const FileType& type) {
    for (const EngineEntry& entry : Engines()) {
        if (std::strcmp(entry.typeName, type.name) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

bool HasEngine(const FileType& type, SettingsLLEntry& /*setting*/) {
    return FindEngine(type) != nullptr;
}

JobResult PrintQueuedFile(EngineContext& context, const FileType& type, SettingsLLEntry& setting,
                          const std::string& lockedPath, const std::string& displayPath) {
    // Looked up before anything else, so a type without an engine causes no question to the
    // scheduler and no printer set-up.
    const EngineEntry* entry = FindEngine(type);
    if (entry == nullptr) {
        return JobResult::Failed("No print engine for the file type", false);
    }
    // Holds references to the arguments, so it must not outlive this call.
    const EngineJob job{context, setting, type, lockedPath, displayPath};
    // Declared outside the try block so that the user name covers both possible runs below.
    const CupsJobUser user(context.jobUser);
    try {
        // The one question to the scheduler for the job; the set-up and the engines reuse its answer.
        PrinterChoiceAhead ahead(TextField(setting, type.printer));
        // The first run uses the choice at hand. If that turns out to be overtaken, the job goes
        // through readiness check, set-up and printing once more with the actual answer, and the
        // second result replaces the first. There is no third run.
        JobResult result = PrintOnPrinter(job, *entry, ahead.Choice());
        if (ahead.Overtaken()) {
            result = PrintOnPrinter(job, *entry, ahead.Answer());
        }
        return result;
    } catch (...) {
        // The printer object could not even be made or set up.
        return EngineFailure(context, lockedPath);
    }
}
