#include "queue/job_processor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>

#include "core/busy_flag.h"
#include "core/dyn_string.h"
#include "engines/print_dispatch.h"

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string WithSlash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + '/';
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
                                    controller.EngineBusy};
              context.FilenameFooterOn = footerOn;
              context.programFolder = controller.Paths().programFolder;
              PrintQueuedFile(context, type, setting, lockedPath, displayPath);
          },
          Retry{}) {}

JobProcessor::JobProcessor(Controller& controller, HasEngineFunction hasEngine, PrintFunction print,
                           Retry retry)
    : controller_(controller), hasEngine_(std::move(hasEngine)), print_(std::move(print)), retry_(retry) {}

void JobProcessor::ProcessJobs(bool calledFromEMailStep) {
    if (calledFromEMailStep && controller_.ProcessingBusy) {
        return;
    }
    BusyFlag busy(controller_.ProcessingBusy);

    QueueModel& queue = controller_.Queue();
    const int maxInSpoolers = controller_.MaxInSpoolers;
    int total = 0;
    int index = 0;
    while (index < queue.Count()) {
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
        std::string lockedPath = WithSlash(row.path) + row.file + controller_.LockMarker + row.type;
        bool print = true;
        if (std::string(row.type) == "HTML") {
            long minimum = DynString(setting->GetField(SettingsLLEntry::HTMLMinLen)).ToInt();
            struct stat info {};
            if (minimum >= 0 && ::stat(lockedPath.c_str(), &info) == 0 && info.st_size < minimum) {
                print = false;
            }
        }
        if (print) {
            bool footerOn = type->filenameFooter != FileType::kNone &&
                            DynString(setting->GetField(type->filenameFooter)).IsTrue();
            print_(*type, *setting, lockedPath, controller_.Disposer().UnmarkedPath(lockedPath), footerOn);
            // The user may have removed or reordered rows while the engine let the message loop run.
            setting = controller_.SettingsList().FindByName(row.settings.c_str());
        }
        if (setting) {
            Dispose(row, *type, *setting, lockedPath, print);
        }
        int now = queue.IndexOf(row.id);
        if (now >= 0) {
            queue.Remove(now);
        }
        if (setting && DynString(setting->GetField(SettingsLLEntry::WriteLogEntry)).IsTrue()) {
            controller_.Disposer().WriteLogLine(WithSlash(row.path),
                                                controller_.Disposer().UnmarkedPath(lockedPath));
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

void JobProcessor::Dispose(const QueueRow& row, const FileType& type, SettingsLLEntry& setting,
                           const std::string& lockedPath, bool print) {
    std::string destination = print ? setting.GetField(type.moveDir) : std::string();
    if (!destination.empty() && Exists(lockedPath)) {
        for (int attempt = 1; attempt <= retry_.attempts; ++attempt) {
            DisposeResult result = controller_.Disposer().DisposeFile(row.file, WithSlash(row.path), row.file,
                                                                      destination, row.type, true);
            if (result == DisposeResult::Moved) {
                return;
            }
            if (result == DisposeResult::Kept) {
                return;  // reported; the file stays under its locked name
            }
            if (attempt == retry_.attempts) {
                // Never delete a printed original that could not be archived: it stays under its locked name.
                controller_.Errors().WriteErrorLine("Failed to move file.", lockedPath.c_str());
                return;
            }
            QThread::msleep(static_cast<unsigned long>(retry_.waitMilliseconds));
        }
    }
    if (Exists(lockedPath)) {
        ::unlink(lockedPath.c_str());
    }
}
