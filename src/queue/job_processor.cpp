#include "queue/job_processor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <cstdlib>
#include <future>

#include "core/busy_flag.h"
#include "core/dyn_string.h"
#include "core/file_sha256.h"
#include "engines/job/delivery_notice.h"
#include "engines/job/engine_table.h"
#include "engines/job/print_output.h"
#include "engines/job/printer_setup.h"
#include "platform/stop_request.h"
#include "queue/delivery_record.h"
#include "queue/job_trace.h"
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

long long Now() {
    return QDateTime::currentMSecsSinceEpoch();
}

// The file as the job history describes it, read before it is printed and moved: size and SHA-256.
void Fingerprint(const std::string& path, JobRecord& record) {
    int64_t size = 0;
    std::string digest;
    if (FileSha256(path, size, digest)) {
        record.size = size;
        record.sha256 = digest;
    }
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
              context.jobUser = FileOwner(lockedPath);
              return PrintQueuedFile(context, type, setting, lockedPath, displayPath);
          },
          Retry{}) {}

JobProcessor::JobProcessor(Controller& controller, HasEngineFunction hasEngine, PrintFunction print,
                           Retry retry)
    : controller_(controller), hasEngine_(std::move(hasEngine)), print_(std::move(print)), retry_(retry) {}

void JobProcessor::ProcessJobs() {
    BusyFlag busy = controller_.ProcessingPass();
    waitedThisPass_.clear();
    // The scheduler is asked whether a printer takes jobs about once per printer and second of the pass.
    const PrinterAnswersForPass printerAnswers;

    QueueModel& queue = controller_.Queue();
    const int maxInSpoolers = controller_.MaxInSpoolers();
    int total = 0;
    int index = 0;
    while (index < queue.Count()) {
        // What users and clients asked for during the last job is applied here, between two jobs. A remove
        // or a new sort may move the row to look at next: it is found again by its id.
        const unsigned long long next = queue.Row(index).id;
        controller_.BetweenJobs();
        if (const int moved = queue.IndexOf(next); moved >= 0) {
            index = moved;
        }
        if (index >= queue.Count() || controller_.StopPrinting()) {
            break;
        }
        if (StopRequested()) {
            break;  // the rows left keep their locked names for the next start
        }
        if (maxInSpoolers != 0) {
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
            DeliveryRecord::Remove(lockedPath);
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
            DeliveryRecord::Remove(lockedPath);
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
        JobRecord record;
        record.queued = row.queuedAt;
        record.file = OwnName(row);
        record.folder = row.path;
        record.setting = row.settings;
        record.type = row.type;
        record.printer = setting->GetField(type->printer);
        const std::string printerSetting = record.printer;
        const std::string owner = FileOwner(lockedPath);
        if (print && DeliveryRecord::Delivered(lockedPath)) {
            // Delivered by a server that stopped before it could move the file (this one or another on
            // the same folder): it is disposed of as printed and never printed again.
            record.started = Now();
            Fingerprint(lockedPath, record);
            record.reason = "delivered before its server stopped; not printed again";
        } else if (print) {
            const std::string printerName = setting->GetField(type->printer);
            if (WaitsThisPass(printerName)) {
                ++index;  // waits, locked and queued, for its printer
                continue;
            }
            record.started = Now();
            // Read beside the job, whose engine reads the same file: a large file takes about as long to
            // read whole as to print. libstdc++ runs it on a thread of its own, or here at the get() when
            // no thread can be started.
            std::future<JobRecord> fingerprint =
                std::async(std::launch::async | std::launch::deferred, [lockedPath] {
                    JobRecord read;
                    Fingerprint(lockedPath, read);
                    return read;
                });
            bool footerOn = type->filenameFooter != FileType::kNone &&
                            DynString(setting->GetField(type->filenameFooter)).IsTrue();
            bool recorded = false;
            JobResult result;
            std::string problem;
            DeliveryRecord::Preparation preparation(lockedPath);
            if (!preparation.Written(problem)) {
                controller_.Errors().WriteErrorLine("The delivery record could not be prepared.",
                                                    problem.c_str());
            }
            {
                // Recorded the moment the output has the document, before anything else can happen.
                DeliveryNotice notice(
                    [&] { recorded = recorded || RecordDelivery(lockedPath, preparation); });
                result = print_(*type, *setting, lockedPath, locked.DisplayPath(), footerOn);
            }
            // Before anything can move or delete the file.
            const JobRecord read = fingerprint.get();
            record.size = read.size;
            record.sha256 = read.sha256;
            if (result.outcome == JobOutcome::Printed && !recorded) {
                RecordDelivery(lockedPath, preparation);  // an output that does not tell
            } else if (result.outcome != JobOutcome::Printed && !recorded) {
                DeliveryRecord::Remove(lockedPath);  // the prepared record, never delivered
            }
#ifdef KELVANE_TEST_HOOKS
            // Tests stop the server here, between the delivery and the move, as a crash would.
            if (result.outcome == JobOutcome::Printed && std::getenv("KELVANE_TEST_EXIT_AFTER_DELIVERY")) {
                std::_Exit(86);
            }
#endif
            NoteWaiting(printerName, result);
            outcome = result.outcome;
            record.reason = result.message;
            if (!result.printer.empty()) {
                record.printer = result.printer;  // the default printer by its name
            }
            record.cupsJob = result.cupsJob;
            record.pages = result.pages;
            // Looked up again, not trusted across a job that may have run for minutes.
            setting = controller_.SettingsList().FindByName(row.settings.c_str());
        }
        int now = queue.IndexOf(row.id);
        if (outcome == JobOutcome::Waiting) {
            index = now >= 0 ? now + 1 : index;
            continue;
        }
        Placement placement{"deleted", {}};
        if (outcome == JobOutcome::Failed) {
            record.outcome = "failed";
            if (record.reason.empty()) {
                record.reason = "the file could not be printed";
            }
            placement = SetAside(row, lockedPath, "The file could not be printed and was set aside.");
        } else if (!print) {
            record.outcome = "skipped";
            record.reason = "shorter than the setting's HTMLMinLen";
            ::unlink(lockedPath.c_str());  // too short to print, as the HTMLMinLen setting asks
        } else if (setting) {
            record.outcome = "printed";
            placement = DisposePrinted(row, *type, *setting, lockedPath);
        } else {
            record.outcome = "printed";
            record.reason = "its setting is gone";
            placement =
                SetAside(row, lockedPath, "The file was printed, but its setting is gone; it was set aside.");
        }
        record.ended = Now();
        record.disposition = placement.disposition;
        record.place = placement.place;
        controller_.History().Record(record);
        TraceJob(record, owner, printerSetting);
        if (!Exists(lockedPath)) {
            // Moved, deleted or set aside: the delivery record has done its work.
            controller_.Monitor().ReleaseClaim(lockedPath);
            DeliveryRecord::Remove(lockedPath);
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

bool JobProcessor::RecordDelivery(const std::string& lockedPath, DeliveryRecord::Preparation& preparation) {
    std::string problem;
    // Flushed before it is renamed into place; one that could not be is prepared again by Commit. (One
    // that could not even be written was reported when the job began.)
    const bool written = preparation.Written(problem);
    if (!preparation.Wait(problem) && written) {
        controller_.Errors().WriteErrorLine("The delivery record could not be prepared.", problem.c_str());
    }
    if (DeliveryRecord::Commit(lockedPath, problem)) {
        return true;
    }
    controller_.Errors().WriteErrorLine(
        "The delivery could not be recorded; should the server stop before the file is moved, it prints "
        "again.",
        problem.c_str());
    return false;
}

JobProcessor::Placement JobProcessor::DisposePrinted(const QueueRow& row, const FileType& type,
                                                     SettingsLLEntry& setting,
                                                     const std::string& lockedPath) {
    std::string destination = setting.GetField(type.moveDir);
    if (destination.empty()) {
        ::unlink(lockedPath.c_str());
        return {"deleted", {}};
    }
    for (int attempt = 1; attempt <= retry_.attempts; ++attempt) {
        DisposeResult result =
            controller_.Disposal().DisposeFile(row.file, row.path, row.file, destination, row.type, true);
        if (result == DisposeResult::Moved) {
            return {"moved", destination};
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
    return SetAside(row, lockedPath, "The file was printed but could not be moved; it was set aside.");
}

JobProcessor::Placement JobProcessor::SetAside(const QueueRow& row, const std::string& lockedPath,
                                               const char* why) {
    std::string placed = controller_.Disposal().SetAside(lockedPath, row.path, OwnName(row));
    if (placed.empty()) {
        controller_.Errors().WriteErrorLine("The file could not be set aside and keeps its locked name.",
                                            lockedPath.c_str());
        return {"kept", lockedPath};
    }
    controller_.Errors().WriteErrorLine(why, placed.c_str());
    return {"set aside", placed};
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
