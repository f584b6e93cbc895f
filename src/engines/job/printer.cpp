#include "engines/job/printer.h"

#include <unistd.h>

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>

#include "engines/job/job_events.h"
#include "engines/job/pdf_check.h"
#include "engines/job/printer_error.h"
#include "engines/job/printer_setup.h"
#include "engines/job/progress_clock.h"
#include "platform/printers.h"

namespace {

// A device made for the CUPS printer `name`. Made without a printer, Qt finds the default one by listing
// every queue with all its attributes (the largest answer a scheduler gives) before it sets that printer
// up; told the printer, it sets up only that one.
std::unique_ptr<QPrinter> NewDevice(const std::string& name) {
    if (name == kBuiltinPdfPrinter) {
        return std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return std::make_unique<QPrinter>(QPrinterInfo::printerInfo(QString::fromStdString(name)),
                                      QPrinter::HighResolution);
}

}  // namespace

Printer::Printer() {
    // The device is made once, for the printer selected first: in a process that prints one file, set up
    // for the job's printer alone rather than for the default printer and then for the job's.
    std::string name = PrinterChosenForJob();
    if (name.empty()) {
        name = DefaultPrinterName();
    }
    device_ = NewDevice(name);
    Select(name);
}

Printer::~Printer() {
    Abort();
}

Printer& Printer::Instance() {
    // Never destroyed: a QPrinter must not outlive the application object, and a static's destructor
    // would run after it.
    static Printer* const printer = new Printer();
    return *printer;
}

bool Printer::IsBuiltinPdf() const {
    return output_->KeepsFiles();
}

void Printer::Select(const std::string& name) {
    name_ = name.empty() ? DefaultPrinterName() : name;
    output_ = PrintOutput::Named(name_);
    output_->Configure(*device_);
}

void Printer::BeginDoc(const std::string& title, const std::string& programFolder) {
    if (Printing()) {
        throw PrinterError("A document is already being printed");
    }
    title_ = title;
    temporary_ = output_->NewDrawingFile(programFolder, temporaryLock_);
    device_->setDocName(QString::fromStdString(title));
    device_->setOutputFileName(QString::fromStdString(temporary_));
    canvas_ = std::make_unique<QPainter>();
    if (!canvas_->begin(device_.get())) {
        canvas_.reset();
        DiscardTemporary();
        throw PrinterError("Unable to start the document on " + name_);
    }
    pagesBegun_ = 1;
    NoteProgress();
    // A page at a time the window repaints, however long the document; nothing else gets in.
    ProcessEventsInsideJob();
}

void Printer::NewPage() {
    if (!Printing() || !device_->newPage()) {
        throw PrinterError("Unable to start a new page on " + name_);
    }
    ++pagesBegun_;
    NoteProgress();
    ProcessEventsInsideJob();
}

void Printer::EndDoc(const std::function<void(const std::string&)>& finish) {
    if (!Printing()) {
        throw PrinterError("No document is being printed");
    }
    const bool ended = canvas_->end();
    canvas_.reset();
    try {
        if (!ended) {
            throw PrinterError("Unable to finish the document on " + name_);
        }
        if (finish) {
            finish(temporary_);
        }
        Deliver();
    } catch (...) {
        DiscardTemporary();
        RenewDevice();
        throw;
    }
    DiscardTemporary();
}

void Printer::Abort() noexcept {
    if (canvas_) {
        canvas_->end();
        canvas_.reset();
    }
    DiscardTemporary();
}

void Printer::Deliver() {
    lastJobId_ = 0;
    lastPdfFile_.clear();
    // Qt's PDF writer does not report a failed write: a full disk leaves a cut file that would print as
    // fewer pages, or none, and be taken for a whole document.
    const int written = CheckedPdfPages(temporary_, PdfCheck::Drawn);
    if (written != pagesBegun_) {
        throw PrinterError("The document was not written whole: " + std::to_string(written) + " of " +
                           std::to_string(pagesBegun_) + " pages");
    }
    Delivery delivery = output_->DeliverDrawing(temporary_, title_, *device_);
    delivery.pages = written;
    lastJobId_ = delivery.jobId;
    lastPdfFile_ = delivery.pdfFile;
    delivered_.Add(delivery);
}

void Printer::DeliverPdfFile(const std::string& pdf, const std::string& title,
                             const std::string& programFolder) {
    const Delivery delivery = output_->DeliverPdfFile(pdf, title, programFolder);
    lastJobId_ = delivery.jobId;
    lastPdfFile_ = delivery.pdfFile;
    delivered_.Add(delivery);
}

void Printer::RenewDevice() noexcept {
    // Measured: once a write of Qt's PDF writer has failed (a full disk), every later document drawn on
    // the same device comes out empty. A new device with the same settings writes again.
    auto fresh = NewDevice(name_);
    output_->Configure(*fresh);
    fresh->setPageLayout(device_->pageLayout());
    fresh->setColorMode(device_->colorMode());
    device_ = std::move(fresh);
}

void Printer::DiscardTemporary() noexcept {
    if (!temporary_.empty()) {
        std::remove(temporary_.c_str());
        temporary_.clear();
    }
    if (temporaryLock_ >= 0) {
        ::close(temporaryLock_);
        temporaryLock_ = -1;
    }
    output_->ForgetDrawing(*device_);
}
