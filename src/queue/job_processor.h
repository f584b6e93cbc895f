// Job processing: works through the queue from the top, prints every "Ok" row with its type's engine on the
// printer of the setting that collected it, then moves or deletes the file, logs it and removes the row.
// Rows whose type has no engine yet, or whose setting is gone, stay in the queue untouched.
//
// Every job ends in one recorded state. Only a printed file is moved or deleted and logged as printed. A
// file that failed, and a printed file that cannot reach its destination folder, is set aside into the
// collection folder's "failed" folder with an error line saying where, so that it is neither lost nor
// printed twice. The job's result alone decides (engines/job/job_result.h): a job whose CUPS printer cannot
// take it now (scheduler down, queue stopped or rejecting) waits in the queue, with one error line when its
// printer starts waiting and one when it prints again.
//
// A delivered document is recorded beside its locked file before the file is moved
// (queue/delivery_record.h): a file found with such a record is disposed of as printed without printing it
// again, so that a server that dies between the two never prints a document twice.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "engines/job/job_result.h"
#include "queue/controller.h"
#include "queue/delivery_record.h"
#include "settings/file_types.h"

class JobProcessor {
  public:
    // Prints one locked file; `footerOn` is the type's file-name footer setting.
    using PrintFunction =
        std::function<JobResult(const FileType& type, SettingsLLEntry& setting, const std::string& lockedPath,
                                const std::string& displayPath, bool footerOn)>;
    using HasEngineFunction = std::function<bool(const FileType& type, SettingsLLEntry& setting)>;

    struct Retry {
        int attempts = 60;
        int waitMilliseconds = 1000;
    };

    // Prints through the print engines.
    explicit JobProcessor(Controller& controller);
    JobProcessor(Controller& controller, HasEngineFunction hasEngine, PrintFunction print, Retry retry);

    // Works through the queue. Between two jobs it lets the controller apply what users and clients asked
    // for meanwhile (Controller::BetweenJobs); nothing reaches a job under way. Ends early, between two
    // jobs, when a stop is requested (StopRequested()) or printing is switched off.
    void ProcessJobs();

  private:
    // Where a job's file went: the job history's disposition and place.
    struct Placement {
        const char* disposition;
        std::string place;
    };
    // Moves the printed file to its destination folder (retrying), or deletes it when there is none; a file
    // that cannot be moved is set aside.
    Placement DisposePrinted(const QueueRow& row, const FileType& type, SettingsLLEntry& setting,
                             const std::string& lockedPath);
    // Records beside the locked file that its document was delivered (queue/delivery_record.h); an error
    // line when it cannot.
    bool RecordDelivery(const std::string& lockedPath, DeliveryRecord::Preparation& preparation);
    // Moves the locked file into the collection folder's "failed" folder with an error line saying where.
    Placement SetAside(const QueueRow& row, const std::string& lockedPath, const char* why);
    // True when a job for `printerName` waits without being tried: its printer, or the scheduler of every
    // CUPS printer, already made a job wait in this pass.
    bool WaitsThisPass(const std::string& printerName) const;
    // Keeps the waiting printers up to date with a job's result for `printerName`: one error line when a
    // printer (or the scheduler) starts making jobs wait, one when a job for it no longer waits.
    void NoteWaiting(const std::string& printerName, const JobResult& result);

    Controller& controller_;
    HasEngineFunction hasEngine_;
    PrintFunction print_;
    Retry retry_;
    bool schedulerDown_ = false;
    std::set<std::string> waitingPrinters_;  // stopped or rejecting, by the setting's printer name
    std::set<std::string> waitedThisPass_;   // printer names; "" for the scheduler
};
