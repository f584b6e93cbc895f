// Job processing: works through the queue from the top, prints every "Ok" row with its type's engine on the
// printer of the setting that collected it, then moves or deletes the file, logs it and removes the row.
// Rows whose type has no engine yet, or whose setting is gone, stay in the queue untouched.
//
// Every job ends in one recorded state. Only a printed file is moved or deleted and logged as printed. A
// file that failed, and a printed file that cannot reach its destination folder, is set aside into the
// collection folder's "failed" folder with an error line saying where, so that it is neither lost nor
// printed twice. A job for a CUPS printer waits in the queue while the scheduler cannot be reached.
#pragma once

#include <functional>
#include <string>

#include "engines/job/job_outcome.h"
#include "queue/controller.h"
#include "settings/file_types.h"

class JobProcessor {
  public:
    // Prints one locked file; `footerOn` is the type's file-name footer setting.
    using PrintFunction = std::function<JobOutcome(const FileType& type, SettingsLLEntry& setting,
                                                   const std::string& lockedPath,
                                                   const std::string& displayPath, bool footerOn)>;
    using HasEngineFunction = std::function<bool(const FileType& type, SettingsLLEntry& setting)>;
    // True when the print scheduler accepts connections.
    using SchedulerProbe = std::function<bool()>;

    struct Retry {
        int attempts = 60;
        int waitMilliseconds = 1000;
    };

    // Prints through the print engines.
    explicit JobProcessor(Controller& controller);
    JobProcessor(Controller& controller, HasEngineFunction hasEngine, PrintFunction print, Retry retry,
                 SchedulerProbe schedulerProbe = {});

    // Works through the queue. Ends early, between two jobs, when a stop is requested (StopRequested()).
    void ProcessJobs(bool calledFromEMailStep);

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
    // Moves the locked file into the collection folder's "failed" folder with an error line saying where.
    Placement SetAside(const QueueRow& row, const std::string& lockedPath, const char* why);
    // Whether a job for `printerName` can go to its printer now; asks the scheduler at most once per pass
    // while it answers, and writes one error line when it goes away and one when it is back.
    bool PrinterReachable(const std::string& printerName);
    bool ProbeScheduler();

    Controller& controller_;
    HasEngineFunction hasEngine_;
    PrintFunction print_;
    Retry retry_;
    SchedulerProbe schedulerProbe_;
    bool schedulerDown_ = false;
    bool schedulerCheckedThisPass_ = false;
};
