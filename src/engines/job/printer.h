// The printer object: one wrapper around QPrinter that every engine prints through. It selects a CUPS
// destination or the built-in "KelvanePDF" printer, holds the device settings (the QPrinter's page layout
// and colour mode) and runs one document at a time.
//
// A document is drawn into a temporary PDF file and only delivered when it is complete, to the selected
// printer's output (print_output.h): CUPS as one job titled with the document title, or, for KelvanePDF,
// programFolder/printed/ under a name made from the title. An aborted document is thrown away, so no half
// page ever reaches a printer; nor does a file that was not written whole (a full disk) or that holds fewer
// pages than were begun (pdf_check.h). See doc/printing.md.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engines/job/device_mode.h"
#include "engines/job/print_output.h"

class QPainter;
class QPrinter;

class Printer {
  public:
    // Selects the printer chosen for the job running on this thread (PrinterChosenForJob in
    // printer_setup.h), without one the system default printer. Needs a QGuiApplication.
    Printer();
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The process-wide printer object, made on first use; it lives until the process ends.
    static Printer& Instance();

    // Makes `name` the current printer; an empty name selects the system default. The name is not checked
    // against the installed printers: that is SelectPtr's job. The device settings carry over to the new
    // printer.
    void Select(const std::string& name);
    const std::string& PrinterName() const { return name_; }
    // True while the built-in printer is selected (its documents become files, see print_output.h).
    bool IsBuiltinPdf() const;
    const PrintOutput& Output() const { return *output_; }

    // The device: its page layout and colour mode are the settings of the next document, its resolution and
    // page rectangle the device pixels that document is drawn in.
    QPrinter& Device() { return *device_; }

    // What SetPtr found before it changed the device settings, for ReSetPtr to put back.
    DeviceMode& Saved() { return saved_; }

    // Starts a document. `programFolder` (ending in "/") is where KelvanePDF keeps printed/. Throws
    // PrinterError when the document cannot be started; nothing is open then.
    void BeginDoc(const std::string& title, const std::string& programFolder);
    bool Printing() const { return canvas_ != nullptr; }
    // The painter of the current document, in device pixels of the printable area.
    QPainter& Canvas() { return *canvas_; }
    // Ends the current page and begins the next. Throws PrinterError when the device refuses.
    void NewPage();
    // The pages of the current document so far (BeginDoc begins the first).
    int PagesBegun() const { return pagesBegun_; }

    // Finishes the document; `finish`, when given, may rework the finished PDF file (its path is passed)
    // before it is delivered. Throws PrinterError when the document cannot be finished or delivered, or
    // when the finished file is not whole or lacks pages; the document is gone either way.
    void EndDoc(const std::function<void(const std::string&)>& finish = {});
    // Throws the current document away. Never throws.
    void Abort() noexcept;

    // Delivers the finished PDF file `pdf` as it stands to the current printer's output (see
    // PrintOutput::DeliverPdfFile), counted in Delivered().
    void DeliverPdfFile(const std::string& pdf, const std::string& title, const std::string& programFolder);

    // What the last delivered document became: its CUPS job id (0 for KelvanePDF) and, for KelvanePDF, the
    // file written.
    int LastJobId() const { return lastJobId_; }
    const std::string& LastPdfFile() const { return lastPdfFile_; }
    // Every document delivered since ForgetDeliveries(): the printer and job id of the last, the pages of
    // all. A job's result is filled from it.
    const Delivery& Delivered() const { return delivered_; }
    void ForgetDeliveries() { delivered_ = {}; }

  private:
    void Deliver();
    void DiscardTemporary() noexcept;
    // Replaces the device by a new one with the same settings, after a document that failed.
    void RenewDevice() noexcept;

    std::unique_ptr<QPrinter> device_;
    std::unique_ptr<QPainter> canvas_;
    std::string name_;
    std::unique_ptr<PrintOutput> output_;
    DeviceMode saved_{DeviceMode::kPortrait, 5, 1270, 2286, true};
    std::string title_;
    std::string temporary_;
    int temporaryLock_ = -1;  // an open descriptor of temporary_, locked while the document is in progress
    int pagesBegun_ = 0;
    int lastJobId_ = 0;
    std::string lastPdfFile_;
    Delivery delivered_;
};
