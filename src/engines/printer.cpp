#include "engines/printer.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engines/pdf_file_name.h"
#include "engines/print_file_cleanup.h"
#include "engines/printer_error.h"
#include "platform/printers.h"

namespace {

// A fresh empty file from a mkstemp pattern, held locked through `lock` until the document is over (see
// print_file_cleanup.h). The name has no ".pdf" suffix on purpose: giving QPrinter such a name would
// switch a CUPS printer to plain PDF output.
std::string MakeTemporaryFile(const std::string& pattern, int& lock) {
    std::string path = pattern;
    const int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        throw PrinterError(std::string("Unable to create the print file: ") + std::strerror(errno));
    }
    ::flock(fd, LOCK_EX);
    lock = fd;
    return path;
}

}  // namespace

Printer::Printer() : device_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    Select(std::string());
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

std::vector<std::string> Printer::Printers() const {
    return InstalledPrinters();
}

bool Printer::IsBuiltinPdf() const {
    return name_ == kBuiltinPdfPrinter;
}

void Printer::Select(const std::string& name) {
    name_ = name.empty() ? DefaultPrinterName() : name;
    if (IsBuiltinPdf()) {
        if (device_->outputFormat() != QPrinter::PdfFormat) {
            device_->setOutputFormat(QPrinter::PdfFormat);
        }
        // A file has no unprintable border.
        device_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    } else {
        // Switches from PDF output back to CUPS; a name Qt does not know leaves the device as it was, and
        // the job still goes to that name.
        device_->setPrinterName(QString::fromStdString(name_));
    }
}

void Printer::BeginDoc(const std::string& title, const std::string& programFolder) {
    if (Printing()) {
        throw PrinterError("A document is already being printed");
    }
    title_ = title;
    if (IsBuiltinPdf()) {
        pdfFolder_ = programFolder + "printed";
        if (!QDir().mkpath(QString::fromStdString(pdfFolder_))) {
            throw PrinterError("Unable to create the folder " + pdfFolder_);
        }
        temporary_ = MakeTemporaryFile(pdfFolder_ + "/" + kPrintFilePrefix + "XXXXXX", temporaryLock_);
    } else {
        temporary_ = MakeTemporaryFile(QDir::tempPath().toStdString() + "/kelvane-print-XXXXXX", temporaryLock_);
    }
    device_->setDocName(QString::fromStdString(title));
    device_->setOutputFileName(QString::fromStdString(temporary_));
    canvas_ = std::make_unique<QPainter>();
    if (!canvas_->begin(device_.get())) {
        canvas_.reset();
        DiscardTemporary();
        throw PrinterError("Unable to start the document on " + name_);
    }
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
    if (IsBuiltinPdf()) {
        lastPdfFile_ = MoveToFreePdfName(temporary_, pdfFolder_, PdfBaseName(title_));
        temporary_.clear();
        return;
    }
    // The options QPrinter itself would send: the paper by its name and the orientation.
    const QPageLayout layout = device_->pageLayout();
    const std::string media = layout.pageSize().key().toStdString();
    cups_option_t* options = nullptr;
    int optionCount = cupsAddOption("media", media.c_str(), 0, &options);
    if (layout.orientation() == QPageLayout::Landscape) {
        optionCount = cupsAddOption("landscape", "", optionCount, &options);
    }
    optionCount =
        cupsAddOption("print-color-mode", device_->colorMode() == QPrinter::Color ? "color" : "monochrome",
                      optionCount, &options);
    const int jobId = cupsPrintFile2(CUPS_HTTP_DEFAULT, name_.c_str(), temporary_.c_str(), title_.c_str(),
                                     optionCount, options);
    cupsFreeOptions(optionCount, options);
    if (jobId == 0) {
        throw PrinterError(cupsLastErrorString());
    }
    lastJobId_ = jobId;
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
    // A CUPS printer must not keep writing into a file name once its document is over.
    if (!IsBuiltinPdf() && device_->outputFormat() == QPrinter::NativeFormat &&
        !device_->outputFileName().isEmpty()) {
        device_->setOutputFileName(QString());
    }
}
