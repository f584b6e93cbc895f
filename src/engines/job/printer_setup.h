// Printer set-up around every print job: choosing the printer by name and changing its device settings
// (orientation, paper, colour) for one job, then putting them back. The changes live in this process's
// printer object only; a printer's own defaults in CUPS are never written.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "core/error_reporter.h"
#include "engines/job/printer.h"
#include "platform/printers.h"

// The printer a setting's name selects, and whether it can take a job now, from one question to the
// scheduler (none for the built-in printer). "default", and any name that is not installed (compared
// exactly, letter case included), choose the system default printer.
struct PrinterChoice {
    std::string setting;  // the name as the setting has it
    // The printer selected: a CUPS queue, or kBuiltinPdfPrinter (named, or the default when CUPS has
    // none). When the scheduler cannot be reached: the setting's name, or empty for "default".
    std::string printer;
    PrinterReadiness readiness = PrinterReadiness::Ready;
};
PrinterChoice ChoosePrinter(const std::string& setting);

// Throws PrinterWaiting, with its reason, when `choice` is a CUPS printer that cannot take a job now: the
// job waits before anything is drawn, converted or queued.
void CheckPrinterReady(const PrinterChoice& choice);

// The steps of ChoosePrinter, for a job that chooses ahead of the answer (printer_choice_ahead.h).
// What ChoosePrinter answers without a question: the job's own choice (ChosenForJob), the built-in printer,
// or an answer the pass keeps (PrinterAnswersForPass, counted as a use); none when it must ask.
std::optional<PrinterChoice> ChoiceWithoutQuestion(const std::string& setting);
// The question itself, in the name of this thread's CUPS user. Remembers the answer as the setting's last;
// safe on any thread.
PrinterChoice AskSchedulerAbout(const std::string& setting);
// The setting's last answer, when it chose a CUPS printer that could take jobs; none otherwise.
std::optional<PrinterChoice> LastReadyAnswer(const std::string& setting);
// Keeps a ready answer for the later jobs of the pass that lives on this thread, if one does.
void KeepForPass(const PrinterChoice& choice);

// While it lives, ChoosePrinter on this thread answers `choice.setting` with `choice` instead of asking
// the scheduler again, so that one question serves every step of a job.
class ChosenForJob {
  public:
    explicit ChosenForJob(const PrinterChoice& choice);
    ~ChosenForJob();
    ChosenForJob(const ChosenForJob&) = delete;
    ChosenForJob& operator=(const ChosenForJob&) = delete;

  private:
    const PrinterChoice* saved_;
};

// The CUPS printer or built-in printer chosen for the job on this thread (the ChosenForJob that lives), when
// it can take the job; empty without one.
std::string PrinterChosenForJob();

// While it lives (a job-processing pass), ChoosePrinter on this thread reuses an answer that said a printer
// can take jobs for the later jobs of the pass on the same setting name, for at most `maxUses` jobs and
// `maxAge` after the question, so that a burst asks the scheduler about once per printer and second
// rather than once per job. An answer that a printer cannot take jobs is never reused: that printer is
// asked again at its next job. A printer stopped meanwhile gets the jobs of that short time, which its
// scheduler holds for it; one that rejects them makes them wait in the queue (the Print-Job says so).
class PrinterAnswersForPass {
  public:
    explicit PrinterAnswersForPass(std::chrono::milliseconds maxAge = std::chrono::seconds(1),
                                   int maxUses = 50);
    ~PrinterAnswersForPass();
    PrinterAnswersForPass(const PrinterAnswersForPass&) = delete;
    PrinterAnswersForPass& operator=(const PrinterAnswersForPass&) = delete;

    // The answer kept for `setting`, counted as one more use; nullptr when there is none young enough.
    const PrinterChoice* Reuse(const std::string& setting);
    void Keep(const PrinterChoice& choice);

  private:
    struct Answer {
        PrinterChoice choice;
        std::chrono::steady_clock::time_point askedAt;
        int uses = 0;
    };
    std::chrono::milliseconds maxAge_;
    int maxUses_;
    std::map<std::string, Answer> answers_;
    PrinterAnswersForPass* saved_;
};

// Selects the printer ChoosePrinter chooses for `name`. Reports nothing.
void SelectPtr(Printer& printer, const std::string& name);

// SelectPtr, saves the device settings into printer.Saved(), then sets the orientation (non-zero:
// landscape), the paper (when `setPaperSize`: a user size of widthMm x heightMm) and the colour mode. A
// failing step ends SetPtr with two error lines; what was already changed stays changed. Never throws.
void SetPtr(Printer& printer, ErrorReporter& errors, const std::string& name, int orientation, int widthMm,
            int heightMm, bool color, bool setPaperSize);

// Writes the settings saved by the last SetPtr back (orientation, paper, colour); the printer stays
// selected. A failure is two error lines. Never throws.
void ReSetPtr(Printer& printer, ErrorReporter& errors);
