// What became of one queued file's print job, and why. Job processing decides the file's fate from this
// alone: a printed file is disposed of, a failed one set aside, a waiting one stays queued for a later pass.
#pragma once

#include <string>

enum class JobOutcome {
    Printed,  // the document reached the spooler, or the built-in printer's folder, whole
    Failed,   // reported with an error line; nothing, or not all of it, was printed
    Waiting,  // the printer cannot take jobs now; nothing was printed and the job is tried again later
};

// Why a job waits: never the file, always its printer.
enum class WaitReason {
    None,
    SchedulerDown,     // the print scheduler cannot be reached
    PrinterStopped,    // the scheduler holds the printer's queue stopped
    PrinterRejecting,  // the printer's queue does not accept jobs
};

struct JobResult {
    JobOutcome outcome = JobOutcome::Failed;
    // Failed: true when the file itself cannot be printed as it stands (unreadable, damaged); false when the
    // printer or the system failed it.
    bool fileAtFault = false;
    WaitReason waitReason = WaitReason::None;
    // The message of the error line the failure wrote, or why the job waits; empty when printed.
    std::string message;
    // Printed: where it went. The printer actually used (the default resolved to its name, "KelvanePDF" for
    // the built-in printer), its CUPS job id (0 for the built-in printer) and the pages delivered (-1 when
    // not known).
    std::string printer;
    int cupsJob = 0;
    int pages = -1;

    static JobResult Printed() { return Of(JobOutcome::Printed, false, WaitReason::None, {}); }
    static JobResult Failed(std::string message, bool fileAtFault) {
        return Of(JobOutcome::Failed, fileAtFault, WaitReason::None, std::move(message));
    }
    static JobResult Waiting(WaitReason reason, std::string message) {
        return Of(JobOutcome::Waiting, false, reason, std::move(message));
    }

    bool IsPrinted() const { return outcome == JobOutcome::Printed; }
    // True when the whole document was delivered.
    explicit operator bool() const { return IsPrinted(); }

  private:
    static JobResult Of(JobOutcome outcome, bool fileAtFault, WaitReason waitReason, std::string message) {
        JobResult result;
        result.outcome = outcome;
        result.fileAtFault = fileAtFault;
        result.waitReason = waitReason;
        result.message = std::move(message);
        return result;
    }
};
