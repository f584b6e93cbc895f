// Where a finished document goes: the two kinds of output the printer object prints to. A CUPS destination
// gets a drawn document, and a PDF file as it stands, as one job (one IPP Print-Job request); the built-in
// "KelvanePDF" printer keeps both as files in the program folder's printed/, named after the document title.
//
// Both kinds are told apart here and nowhere else: the printer object, the PDF and DOC jobs and the
// clean-up at start ask their output, never the printer's name.
#pragma once

#include <memory>
#include <string>

class QPrinter;

// What a delivered document became.
struct Delivery {
    std::string printer;  // the printer it went to, by name
    int jobId = 0;        // the CUPS job id; 0 for the built-in printer
    int pages = 0;
    std::string pdfFile;  // the file the built-in printer wrote; empty for CUPS

    // Counts a further document of the same job in: its printer and job id are the last ones.
    void Add(const Delivery& next) {
        printer = next.printer;
        jobId = next.jobId != 0 ? next.jobId : jobId;
        pages += next.pages;
        pdfFile = next.pdfFile;
    }
};

// While it lives, the CUPS jobs this thread submits are in `user`'s name (the job's requesting user) instead
// of the process's own; an empty name changes nothing. A scheduler that refuses the job in that name gets
// it again in the process's own.
class CupsJobUser {
  public:
    explicit CupsJobUser(const std::string& user);
    ~CupsJobUser();
    CupsJobUser(const CupsJobUser&) = delete;
    CupsJobUser& operator=(const CupsJobUser&) = delete;

  private:
    std::string saved_;
    bool changed_ = false;
};

class PrintOutput {
  public:
    virtual ~PrintOutput() = default;

    // The output for a printer name as the printer object resolved it (never empty). The built-in printer's
    // name gives the file output, any other name a CUPS destination.
    static std::unique_ptr<PrintOutput> Named(const std::string& printerName);
    // Whether printing on the printer a setting names ("default" included) goes through the CUPS scheduler.
    static bool NeedsScheduler(const std::string& printerSetting) {
        return !Named(printerSetting)->KeepsFiles();
    }

    // True for the built-in printer: documents become files and no scheduler is involved.
    virtual bool KeepsFiles() const = 0;

    // Points the device at this output before a document's settings are made: PDF output without an
    // unprintable border, or the CUPS destination (a name Qt does not know leaves the device as it was).
    virtual void Configure(QPrinter& device) const = 0;

    // A fresh empty file, locked through `lock` (see print_file_cleanup.h), that a document is drawn into
    // before it is delivered. `programFolder` ends with "/". Throws PrinterError.
    virtual std::string NewDrawingFile(const std::string& programFolder, int& lock) const = 0;

    // Delivers the finished drawing `drawn`, titled `title`, with the device's paper, orientation and colour
    // mode. The file output moves it away (`drawn` is then cleared); CUPS copies it. Throws PrinterError,
    // PrinterWaiting when the scheduler is gone or the queue rejects jobs.
    virtual Delivery DeliverDrawing(std::string& drawn, const std::string& title,
                                    const QPrinter& device) const = 0;

    // After a document, delivered or not: a CUPS device must not keep writing into the drawing's name.
    virtual void ForgetDrawing(QPrinter& device) const = 0;

    // Delivers a PDF file as it stands, titled `title`; `pdf` itself stays where it is. Throws PrinterError,
    // PrinterWaiting when the scheduler went away.
    virtual Delivery DeliverPdfFile(const std::string& pdf, const std::string& title,
                                    const std::string& programFolder) const = 0;
};
