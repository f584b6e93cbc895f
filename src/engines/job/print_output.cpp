#include "engines/job/print_output.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <pwd.h>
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
#include "engines/job/printer_choice_ahead.h"
#include "engines/job/printer_error.h"
#include "platform/printers.h"
#include "platform/queue_request.h"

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

bool SameSize(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_size == second.st_size;
}

// The user the process runs as, by name; empty when it has none.
std::string ProcessUser() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    return {};
}

// True while the jobs of this thread go in another user's name than the process's (CupsJobUser).
bool InOtherUsersName() {
    const std::string process = ProcessUser();
    return !process.empty() && process != cupsUser();
}

// Whether the scheduler refused the last request for who asked, not for what was asked.
bool RefusedTheUser() {
    const ipp_status_t status = cupsLastError();
    return status == IPP_STATUS_ERROR_FORBIDDEN || status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
           status == IPP_STATUS_ERROR_NOT_AUTHENTICATED;
}

// Hands `file` to the CUPS queue `name` as one job in a single Print-Job request; the CUPS job id, 0 when
// it was refused (cupsLastError says why). cupsPrintFile2 asks the scheduler three more times per job,
// once for every attribute the printer has (the largest answer of all), to set up destinations that are
// not queues yet (printers found on the network): only for a name the scheduler does not know as a queue
// is it left to do that.
int SubmitJob(const std::string& name, const std::string& file, const std::string& title, int optionCount,
              cups_option_t* options) {
    ipp_t* request = NewQueueRequest(IPP_OP_PRINT_JOB, name);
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

// SubmitJob in the job user's name (CupsJobUser), and again in the process's own when the scheduler's
// policy does not let the service submit in the file owner's name; first, the job's printer is confirmed
// (printer_choice_ahead.h). Returns the CUPS job id. Throws PrinterWaiting when the queue or its scheduler
// went away since the job started (not the document's fault), PrinterError with the scheduler's message
// otherwise.
int SubmitInJobUsersName(const std::string& name, const std::string& file, const std::string& title,
                         int optionCount, cups_option_t* options) {
    ConfirmPrinterForJob();
    int jobId = SubmitJob(name, file, title, optionCount, options);
    if (jobId == 0 && RefusedTheUser() && InOtherUsersName()) {
        const std::string owner = cupsUser();
        cupsSetUser(nullptr);
        jobId = SubmitJob(name, file, title, optionCount, options);
        cupsSetUser(owner.c_str());
    }
    if (jobId == 0) {
        const std::string message = cupsLastErrorString();
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) {
            throw PrinterWaiting(WaitReason::PrinterRejecting, message);
        }
        if (!SchedulerReachable()) {
            throw PrinterWaiting(WaitReason::SchedulerDown, message);
        }
        throw PrinterError(message);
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
        delivery.printer = kBuiltinPdfPrinter;
        delivery.pdfFile = MoveToFreePdfName(drawn, folder, PdfBaseName(title));
        drawn.clear();
        DeliveryNotice::Delivered();
        return delivery;
    }

    void ForgetDrawing(QPrinter&) const override {}

    // A copy in printed/, named as the printer's own documents are. The copy is made under a hidden name
    // first, so that printed/ never shows half a file, and is given its name only when it is whole.
    Delivery DeliverPdfFile(const std::string& pdf, const std::string& title,
                            const std::string& programFolder) const override {
        Delivery delivery;
        delivery.printer = kBuiltinPdfPrinter;
        delivery.pages = CheckedPdfPages(pdf, PdfCheck::Dropped);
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
            delivery.pdfFile = MoveToFreePdfName(temporary, folder, PdfBaseName(title));
        } catch (...) {
            QFile::remove(QString::fromStdString(temporary));
            throw;
        }
        DeliveryNotice::Delivered();
        return delivery;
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

// A CUPS queue.
class CupsOutput : public PrintOutput {
  public:
    explicit CupsOutput(std::string name) : name_(std::move(name)) {}

    bool KeepsFiles() const override { return false; }

    void Configure(QPrinter& device) const override {
        // Switches from PDF output back to CUPS; a name Qt does not know leaves the device as it was, and
        // the job still goes to that name. Naming the printer it already has is left out: Qt would look
        // the printer up again.
        const QString name = QString::fromStdString(name_);
        if (device.outputFormat() != QPrinter::NativeFormat || device.printerName() != name) {
            device.setPrinterName(name);
        }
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
        int jobId = 0;
        try {
            jobId = SubmitInJobUsersName(name_, drawn, title, optionCount, options);
        } catch (...) {
            cupsFreeOptions(optionCount, options);
            throw;
        }
        cupsFreeOptions(optionCount, options);
        DeliveryNotice::Delivered();
        Delivery delivery;
        delivery.printer = name_;
        delivery.jobId = jobId;
        return delivery;
    }

    void ForgetDrawing(QPrinter& device) const override {
        if (device.outputFormat() == QPrinter::NativeFormat && !device.outputFileName().isEmpty()) {
            device.setOutputFileName(QString());
        }
    }

    Delivery DeliverPdfFile(const std::string& pdf, const std::string& title,
                            const std::string&) const override {
        // The scheduler would take an empty or cut file without a word, and the printer print nothing;
        // a file that cannot be read at all would be reported as a queue it does not know.
        if (::access(pdf.c_str(), R_OK) != 0) {
            throw PrinterError("Unable to read the file: " + std::string(std::strerror(errno)));
        }
        Delivery delivery;
        delivery.pages = CheckedPdfPages(pdf, PdfCheck::Dropped);
        delivery.jobId = SubmitInJobUsersName(name_, pdf, title, 0, nullptr);
        delivery.printer = name_;
        DeliveryNotice::Delivered();
        return delivery;
    }

  private:
    std::string name_;
};

}  // namespace

CupsJobUser::CupsJobUser(const std::string& user) {
    if (!user.empty()) {
        saved_ = cupsUser();
        cupsSetUser(user.c_str());
        changed_ = true;
    }
}

CupsJobUser::~CupsJobUser() {
    if (changed_) {
        cupsSetUser(saved_.c_str());
    }
}

std::unique_ptr<PrintOutput> PrintOutput::Named(const std::string& printerName) {
    if (printerName == kBuiltinPdfPrinter) {
        return std::make_unique<PdfFolderOutput>();
    }
    return std::make_unique<CupsOutput>(printerName);
}
