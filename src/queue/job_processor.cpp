#include "queue/job_processor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include "core/busy_flag.h"
#include "core/dyn_string.h"
#include "engines/job/engine_table.h"
#include "engines/job/print_output.h"
#include "platform/stop_request.h"
#include "queue/locked_name.h"

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The name a set-aside file gets: the name it was dropped with, else its unlocked name.
std::string OwnName(const QueueRow& row) {
    return row.originalName.empty() ? LockedName::Of(row).DisplayName() : row.originalName;
}

}  // namespace

JobProcessor::JobProcessor(Controller& controller)
    : JobProcessor(
          controller, [](const FileType& type, SettingsLLEntry& setting) { return HasEngine(type, setting); },
          [&controller](const FileType& type, SettingsLLEntry& setting, const std::string& lockedPath,
                        const std::string& displayPath, bool footerOn) {
              EngineContext context{controller.Errors(),
                                    [&controller](const std::string& text) {
                                        controller.ShowStatus(QString::fromStdString(text));
                                    },
                                    controller.EngineBusyFlag()};
              context.FilenameFooterOn = footerOn;
              context.programFolder = controller.StorageLocations().programFolder;
              return PrintQueuedFile(context, type, setting, lockedPath, displayPath);
          },
          Retry{}) {}

JobProcessor::JobProcessor(Controller& controller, HasEngineFunction hasEngine, PrintFunction print,
                           Retry retry)
    : controller_(controller), hasEngine_(std::move(hasEngine)), print_(std::move(print)), retry_(retry) {}

void JobProcessor::ProcessJobs(bool calledFromEMailStep) {
    if (calledFromEMailStep && controller_.ProcessingBusy()) {
        return;
    }
    BusyFlag busy = controller_.ProcessingPass();
    waitedThisPass_.clear();

    QueueModel& queue = controller_.Queue();
    const int maxInSpoolers = controller_.MaxInSpoolers();
    int total = 0;
    int index = 0;
    while (index < queue.Count()) {
        if (StopRequested()) {
            break;  // the rows left keep their locked names for the next start
        }
        if (!calledFromEMailStep && maxInSpoolers != 0) {
            total = controller_.SpoolerTotal();
            if (maxInSpoolers < total) {
                break;
            }
        }
        const QueueRow row = queue.Row(index);
        SettingsLLEntry* setting =
            row.status == kStatusOk ? controller_.SettingsList().FindByName(row.settings.c_str()) : nullptr;
        const FileType* type = FindFileType(row.type);
        if (!setting || !type || !hasEngine_(*type, *setting)) {
            ++index;  // paused, setting gone, or no engine for the type yet: the row stays as it is
            continue;
        }
        const LockedName locked = LockedName::Of(row);
        const std::string lockedPath = locked.Path();
        if (!Exists(lockedPath)) {
            // Taken away by its owner: nothing was printed, and nothing is logged.
            controller_.Errors().WriteErrorLine("The file disappeared before it was printed.",
                                                lockedPath.c_str());
            controller_.Monitor().ReleaseClaim(lockedPath);
            controller_.EMail().PageEnded(lockedPath, EMailCollection::PageEnd::kGone);
            queue.Remove(index);
            continue;
        }
        if (const FileClaim* claim = controller_.Monitor().ClaimOf(lockedPath);
            claim && !claim->Names(lockedPath)) {
            // Something was put in the locked file's place (a link to a file elsewhere, say): the file the
            // server locked is gone from here, and what stands in its place is not printed.
            controller_.Errors().WriteErrorLine("The queued file was replaced; it is not printed.",
                                                lockedPath.c_str());
            controller_.Monitor().ReleaseClaim(lockedPath);
            controller_.EMail().PageEnded(lockedPath, EMailCollection::PageEnd::kGone);
            queue.Remove(index);
            continue;
        }
        bool print = true;
        if (std::string(row.type) == "HTML") {
            long minimum = DynString(setting->GetField(SettingsLLEntry::HTMLMinLen)).ToInt();
            struct stat info {};
            if (minimum >= 0 && ::stat(lockedPath.c_str(), &info) == 0 && info.st_size < minimum) {
                print = false;
            }
        }
        JobOutcome outcome = JobOutcome::Printed;
        if (print) {
            const std::string printerName = setting->GetField(type->printer);
            if (WaitsThisPass(printerName)) {
                ++index;  // waits, locked and queued, for its printer
                continue;
            }
            bool footerOn = type->filenameFooter != FileType::kNone &&
                            DynString(setting->GetField(type->filenameFooter)).IsTrue();
            const JobResult result = print_(*type, *setting, lockedPath, locked.DisplayPath(), footerOn);
            NoteWaiting(printerName, result);
            outcome = result.outcome;
            // The user may have removed or reordered rows while the engine let the message loop run.
            setting = controller_.SettingsList().FindByName(row.settings.c_str());
        }
        int now = queue.IndexOf(row.id);
        if (outcome == JobOutcome::Waiting) {
            index = now >= 0 ? now + 1 : index;
            continue;
        }
        if (outcome == JobOutcome::Failed) {
            SetAside(row, lockedPath, "The file could not be printed and was set aside.");
        } else if (!print) {
            ::unlink(lockedPath.c_str());  // too short to print, as the HTMLMinLen setting asks
        } else if (setting) {
            DisposePrinted(row, *type, *setting, lockedPath);
        } else {
            SetAside(row, lockedPath, "The file was printed, but its setting is gone; it was set aside.");
        }
        if (!Exists(lockedPath)) {
            controller_.Monitor().ReleaseClaim(lockedPath);
        }
        // A message's page took its message with it: printed (even when the page itself could not be
        // moved) or set aside.
        controller_.EMail().PageEnded(lockedPath, outcome == JobOutcome::Failed
                                                      ? EMailCollection::PageEnd::kFailed
                                                      : EMailCollection::PageEnd::kPrinted);
        now = queue.IndexOf(row.id);
        if (now >= 0) {
            if (Exists(lockedPath)) {
                queue.SetStatus(now, kStatusPaused);  // could not be set aside: kept, locked, for a person
                ++now;
            } else {
                queue.Remove(now);
            }
        }
        if (outcome == JobOutcome::Printed && print && setting &&
            DynString(setting->GetField(SettingsLLEntry::WriteLogEntry)).IsTrue()) {
            controller_.Disposal().WriteLogLine(row.path, locked.DisplayPath());
        }
        index = now >= 0 ? now : index;
    }
    if (maxInSpoolers != 0 && maxInSpoolers < total) {
        QString text =
            QString::number(total) + controller_.Translate("frmMain", "txtTooManySpoolerjobs",
                                                           " - too many spooler jobs, slowing down..");
        controller_.ShowStatus(text, true);
    }
}

void JobProcessor::DisposePrinted(const QueueRow& row, const FileType& type, SettingsLLEntry& setting,
                                  const std::string& lockedPath) {
    std::string destination = setting.GetField(type.moveDir);
    if (destination.empty()) {
        ::unlink(lockedPath.c_str());
        return;
    }
    for (int attempt = 1; attempt <= retry_.attempts; ++attempt) {
        DisposeResult result =
            controller_.Disposal().DisposeFile(row.file, row.path, row.file, destination, row.type, true);
        if (result == DisposeResult::Moved) {
            return;
        }
        if (result == DisposeResult::NoFolder) {
            break;  // reported by DisposeFile
        }
        if (attempt == retry_.attempts) {
            controller_.Errors().WriteErrorLine("Failed to move file.", lockedPath.c_str());
            break;
        }
        if (!SleepUnlessStopped(retry_.waitMilliseconds)) {
            break;
        }
    }
    // Printed, so it must never be printed again: set aside, not given back to the collection folder.
    SetAside(row, lockedPath, "The file was printed but could not be moved; it was set aside.");
}

void JobProcessor::SetAside(const QueueRow& row, const std::string& lockedPath, const char* why) {
    std::string placed = controller_.Disposal().SetAside(lockedPath, row.path, OwnName(row));
    if (placed.empty()) {
        controller_.Errors().WriteErrorLine("The file could not be set aside and keeps its locked name.",
                                            lockedPath.c_str());
        return;
    }
    controller_.Errors().WriteErrorLine(why, placed.c_str());
}

bool JobProcessor::WaitsThisPass(const std::string& printerName) const {
    if (!PrintOutput::NeedsScheduler(printerName)) {
        return false;
    }
    return (schedulerDown_ && waitedThisPass_.count("")) ||
           (waitingPrinters_.count(printerName) && waitedThisPass_.count(printerName));
}

void JobProcessor::NoteWaiting(const std::string& printerName, const JobResult& result) {
    ErrorReporter& errors = controller_.Errors();
    const char* detail = printerName.c_str();
    if (result.outcome == JobOutcome::Waiting && result.waitReason == WaitReason::SchedulerDown) {
        waitedThisPass_.insert("");
        if (!schedulerDown_) {
            schedulerDown_ = true;
            errors.WriteErrorLine(
                "The print scheduler cannot be reached; jobs for its printers wait in the queue.", detail);
        }
        return;
    }
    if (schedulerDown_ && PrintOutput::NeedsScheduler(printerName)) {
        schedulerDown_ = false;
        errors.WriteErrorLine("The print scheduler can be reached again; waiting jobs are printed.", detail);
    }
    if (result.outcome == JobOutcome::Waiting) {
        waitedThisPass_.insert(printerName);
        if (waitingPrinters_.insert(printerName).second) {
            errors.WriteErrorLine(result.waitReason == WaitReason::PrinterStopped
                                      ? "The printer is stopped; its jobs wait in the queue."
                                      : "The printer does not accept jobs; its jobs wait in the queue.",
                                  detail);
        }
    } else if (waitingPrinters_.erase(printerName) != 0) {
        errors.WriteErrorLine("The printer takes jobs again; its waiting jobs are printed.", detail);
    }
}
