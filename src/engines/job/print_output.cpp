#include "engines/job/print_output.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engines/job/delivery_notice.h"
#include "engines/job/pdf_check.h"
#include "engines/job/pdf_file_name.h"
#include "engines/job/print_file_cleanup.h"
#include "engines/job/printer_error.h"
#include "platform/external_program.h"
#include "platform/printers.h"

namespace {

constexpr int kLpTimeLimitMs = 30000;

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

bool SameSize(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_size == second.st_size;
}

// lp's own words, on one line.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Hands `file` to the CUPS queue `name` as one job in a single Print-Job request; the CUPS job id, 0 when
// it was refused (cupsLastError says why). cupsPrintFile2 asks the scheduler three more times per job,
// once for every attribute the printer has (the largest answer of all), to set up destinations that are
// not queues yet (printers found on the network): only for a name the scheduler does not know as a queue
// is it left to do that.
int SubmitJob(const std::string& name, const std::string& file, const std::string& title, int optionCount,
              cups_option_t* options) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    cupsEncodeOptions2(request, optionCount, options, IPP_TAG_OPERATION);
    cupsEncodeOptions2(request, optionCount, options, IPP_TAG_JOB);
    ipp_t* response =
        cupsDoFileRequest(CUPS_HTTP_DEFAULT, request, ("/printers/" + name).c_str(), file.c_str());
    int jobId = 0;
    if (response != nullptr && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) {
            jobId = ippGetInteger(id, 0);
        }
    }
    ippDelete(response);
    if (jobId == 0 && cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND) {
        return cupsPrintFile2(CUPS_HTTP_DEFAULT, name.c_str(), file.c_str(), title.c_str(), optionCount,
                              options);
    }
    return jobId;
}

// The built-in printer: documents are kept as PDF files in programFolder/printed/.
class PdfFolderOutput : public PrintOutput {
  public:
    bool KeepsFiles() const override { return true; }

    void Configure(QPrinter& device) const override {
        if (device.outputFormat() != QPrinter::PdfFormat) {
            device.setOutputFormat(QPrinter::PdfFormat);
        }
        // A file has no unprintable border.
        device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    }

    std::string NewDrawingFile(const std::string& programFolder, int& lock) const override {
        const std::string folder = PrintedFolder(programFolder);
        return MakeTemporaryFile(folder + "/" + kPrintFilePrefix + "XXXXXX", lock);
    }

    Delivery DeliverDrawing(std::string& drawn, const std::string& title, const QPrinter&) const override {
        const std::string folder = drawn.substr(0, drawn.rfind('/'));
        Delivery delivery;
        delivery.pdfFile = MoveToFreePdfName(drawn, folder, PdfBaseName(title));
        drawn.clear();
        DeliveryNotice::Delivered();
        return delivery;
    }

    void ForgetDrawing(QPrinter&) const override {}

    // A copy in printed/, named as the printer's own documents are. The copy is made under a hidden name
    // first, so that printed/ never shows half a file, and is given its name only when it is whole.
    void DeliverPdfFile(const std::string& pdf, const std::string& title,
                        const std::string& programFolder) const override {
        CheckedPdfPages(pdf, PdfCheck::Dropped);
        const std::string folder = PrintedFolder(programFolder);
        std::string temporary = folder + "/.kelvane-print-XXXXXX";
        const int fd = mkstemp(temporary.data());
        if (fd < 0) {
            throw PrinterError(std::string("Unable to create the print file: ") + std::strerror(errno));
        }
        ::close(fd);
        QFile::remove(QString::fromStdString(temporary));
        if (!QFile::copy(QString::fromStdString(pdf), QString::fromStdString(temporary)) ||
            !SameSize(pdf, temporary)) {
            QFile::remove(QString::fromStdString(temporary));
            throw PrinterError("Unable to copy the file into " + folder);
        }
        try {
            MoveToFreePdfName(temporary, folder, PdfBaseName(title));
        } catch (...) {
            QFile::remove(QString::fromStdString(temporary));
            throw;
        }
        DeliveryNotice::Delivered();
    }

  private:
    static std::string PrintedFolder(const std::string& programFolder) {
        const std::string folder = programFolder + "printed";
        if (!QDir().mkpath(QString::fromStdString(folder))) {
            throw PrinterError("Unable to create the folder " + folder);
        }
        return folder;
    }
};

// A CUPS destination; an empty name stands for lp's default (PDF files only).
class CupsOutput : public PrintOutput {
  public:
    explicit CupsOutput(std::string name) : name_(std::move(name)) {}

    bool KeepsFiles() const override { return false; }

    void Configure(QPrinter& device) const override {
        // Switches from PDF output back to CUPS; a name Qt does not know leaves the device as it was, and
        // the job still goes to that name.
        device.setPrinterName(QString::fromStdString(name_));
    }

    std::string NewDrawingFile(const std::string&, int& lock) const override {
        return MakeTemporaryFile(QDir::tempPath().toStdString() + "/kelvane-print-XXXXXX", lock);
    }

    Delivery DeliverDrawing(std::string& drawn, const std::string& title,
                            const QPrinter& device) const override {
        // The options QPrinter itself would send: the paper by its name and the orientation.
        const QPageLayout layout = device.pageLayout();
        const std::string media = layout.pageSize().key().toStdString();
        cups_option_t* options = nullptr;
        int optionCount = cupsAddOption("media", media.c_str(), 0, &options);
        if (layout.orientation() == QPageLayout::Landscape) {
            optionCount = cupsAddOption("landscape", "", optionCount, &options);
        }
        optionCount =
            cupsAddOption("print-color-mode", device.colorMode() == QPrinter::Color ? "color" : "monochrome",
                          optionCount, &options);
        const int jobId = SubmitJob(name_, drawn, title, optionCount, options);
        cupsFreeOptions(optionCount, options);
        if (jobId == 0) {
            // The queue or its scheduler went away since the job started: not the document's fault.
            const std::string message = cupsLastErrorString();
            if (cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) {
                throw PrinterWaiting(WaitReason::PrinterRejecting, message);
            }
            if (!SchedulerReachable()) {
                throw PrinterWaiting(WaitReason::SchedulerDown, message);
            }
            throw PrinterError(message);
        }
        DeliveryNotice::Delivered();
        Delivery delivery;
        delivery.jobId = jobId;
        return delivery;
    }

    void ForgetDrawing(QPrinter& device) const override {
        if (device.outputFormat() == QPrinter::NativeFormat && !device.outputFileName().isEmpty()) {
            device.setOutputFileName(QString());
        }
    }

    void DeliverPdfFile(const std::string& pdf, const std::string& title, const std::string&) const override {
        // lp takes an empty or cut file without a word, and the printer prints nothing. A file that is not
        // there at all is lp's to report, in its own words.
        if (::access(pdf.c_str(), F_OK) == 0) {
            CheckedPdfPages(pdf, PdfCheck::Dropped);
        }
        std::vector<std::string> arguments{"lp", "-t", title};
        if (!name_.empty()) {
            arguments.insert(arguments.end(), {"-d", name_});
        }
        // After "--" lp takes every argument as a file, even one that starts with "-".
        arguments.insert(arguments.end(), {"--", pdf});
        const ExternalProgram::Result result = ExternalProgram::Run(arguments, kLpTimeLimitMs);
        if (!result.started) {
            throw PrinterError("Unable to start lp: " + OneLine(result.output));
        }
        if (result.timedOut) {
            throw PrinterError("lp did not finish within " + std::to_string(kLpTimeLimitMs / 1000) +
                               " seconds");
        }
        if (result.exitCode != 0) {
            const std::string message = OneLine(result.output);
            if (!SchedulerReachable()) {
                throw PrinterWaiting(WaitReason::SchedulerDown, message);
            }
            throw PrinterError(message.empty() ? "lp failed with exit code " + std::to_string(result.exitCode)
                                               : message);
        }
        DeliveryNotice::Delivered();
    }

  private:
    std::string name_;
};

}  // namespace

std::unique_ptr<PrintOutput> PrintOutput::Named(const std::string& printerName) {
    if (printerName == kBuiltinPdfPrinter) {
        return std::make_unique<PdfFolderOutput>();
    }
    return std::make_unique<CupsOutput>(printerName);
}

std::unique_ptr<PrintOutput> PrintOutput::ForPdfFile(const std::string& installedName) {
    if (installedName.empty() && DefaultPrinterName() == kBuiltinPdfPrinter) {
        return std::make_unique<PdfFolderOutput>();
    }
    return Named(installedName);
}
