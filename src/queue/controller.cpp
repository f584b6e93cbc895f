#include "queue/controller.h"

#include <QCoreApplication>
#include <QTimer>
#include <climits>

#include "core/busy_flag.h"
#include "engines/job/print_file_cleanup.h"
#include "core/dyn_string.h"
#include "platform/printers.h"
#include "platform/registry.h"
#include "queue/email_collection.h"
#include "settings/settings_file.h"

namespace {

// The poll interval in milliseconds, kept within what a timer can hold: at least a second, at most about
// 24 days (a larger value would overflow the timer and make it fire continuously).
int PollInterval(long long seconds) {
    long long ms = seconds * 1000;
    if (ms < 1000) {
        return 1000;
    }
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

void ReportEscaped(const char* where) {
    try {
        throw;
    } catch (const std::exception& e) {
        ErrorFile::ToStandardError(std::string(where) + ": " + e.what());
    } catch (int code) {
        ErrorFile::ToStandardError(std::string(where) + ": error " + std::to_string(code));
    } catch (...) {
        ErrorFile::ToStandardError(std::string(where) + ": unknown error");
    }
}

}  // namespace

Controller::Controller(Locations locations, QObject* parent)
    : QObject(parent),
      locations_(std::move(locations)),
      locale_(std::make_unique<LocaleInfo>(nullptr, locations_.programFolder)),
      disposition_(LockMarker, errors_),
      monitor_(settingsList_, queue_, LockMarker,
               MonitorHooks{
                   [this](const std::string& text) { ShowStatus(QString::fromStdString(text)); },
                   [] { QCoreApplication::processEvents(); },
                   [this](bool active) { timers_.SetActive(active); },
                   [this] { return MaxInSpoolers != 0 && MaxInSpoolers < SpoolerTotal(); },
                   [this](SettingsLLEntry& setting, std::vector<std::string>& pendingMoves) {
                       CollectEMailFor(*this, setting, pendingMoves);
                   },
                   "Unlocking",
                   [this](const char* message, const char* detail) { errors_.WriteErrorLine(message, detail); },
               }) {
    SettingsFilePath = ::SettingsFilePath(locale_->ProgramFolder());
    timers_.SetHandler(TimerList::MonitorFolders, [this] { tmrMonitorFoldersTimer(); });
    timers_.SetHandler(TimerList::ProcessJobs, [this] { tmrProcessJobsTimer(); });
    timers_.SetHandler(TimerList::ClearStatus, [this] { tmrClearStatusTimer(); });
    timers_.SetHandler(TimerList::Minimize, [this] { MinimizeTimer(); });
    // Whoever shows a text, the clear-status timer knows whether there is one to clear.
    connect(this, &Controller::statusChanged, this,
            [this](const QString& text, bool) { statusShown_ = !text.isEmpty(); });
    // A change in a watched folder runs a pass at once rather than at the next tick (a busy controller
    // leaves it to the tick, which sees the change too).
    connect(
        &watcher_, &FolderWatcher::changed, this,
        [this] {
            if (timers_.Active()) {
                tmrMonitorFoldersTimer();
            }
        },
        Qt::QueuedConnection);
}

Controller::~Controller() {
    timers_.SetActive(false);
}

void Controller::Start() {
    try {
        ReadGeneralSettings();
    } catch (...) {
        ReportEscaped("reading the general settings");
    }
    std::string problem;
    try {
        switch (LoadSettingsAtStartup(settingsList_, SettingsFilePath, problem)) {
            case StartupLoad::Loaded:
                break;
            case StartupLoad::Created:
                ErrorFile::ToStandardError("no settings yet; created " + SettingsFilePath);
                break;
            case StartupLoad::Repaired:
                ErrorFile::ToStandardError(problem);
                break;
        }
    } catch (...) {
        // A data file that can be neither read nor written back leaves the server without settings: a
        // failed start, so that a service manager sees it and restarts or reports.
        ReportEscaped("settings data file");
        throw;
    }
    locale_->SetLanguage(Language.c_str());
    monitor_.SetUnlockingText(Translate("frmMain", "txtUnlocking", "Unlocking"));
    errors_.SetErrorPath(ErrorPath);
    RemoveAbandonedPrintFiles(locations_.programFolder + "printed");
    MonitorFolders(true);
    WatchFolders();
    ReadSortState();
    timers_.SetActive(true);
}

void Controller::ReadGeneralSettings() {
    Registry registry(locations_.machineHive);
    if (!registry.OpenKey(kMachineKey, false)) {
        return;
    }
    // An absent or mistyped value ends the reading there; the values after it keep what they held.
    try {
        ErrorPath = registry.ReadString("ErrorPath");
        timers_.SetInterval(TimerList::MonitorFolders, PollInterval(registry.ReadInteger("PollSecs")));
        MaxInSpoolers = registry.ReadInteger("MaxInSpoolers");
        Language = registry.ReadString("Language");
    } catch (...) {
    }
    errors_.SetErrorPath(ErrorPath);
}

void Controller::WriteGeneralSettings(const GeneralSettings& values) {
    Registry registry(locations_.machineHive);
    if (!registry.OpenKey(kMachineKey, true)) {
        return;
    }
    ErrorPath = values.errorLogDir;
    registry.WriteString("ErrorPath", ErrorPath);
    long long pollSecs = static_cast<long long>(values.pollSecs);
    timers_.SetInterval(TimerList::MonitorFolders, PollInterval(pollSecs));
    registry.WriteInteger("PollSecs", static_cast<int>(pollSecs));
    MaxInSpoolers = static_cast<int>(values.maxInSpoolers);
    registry.WriteInteger("MaxInSpoolers", MaxInSpoolers);
    Language = values.language;
    registry.WriteString("Language", Language);
    errors_.SetErrorPath(ErrorPath);
}

void Controller::LoadSettings() {
    bool active = timers_.Active();
    struct Restore {
        TimerList& timers;
        bool active;
        ~Restore() { timers.SetActive(active); }
    } restore{timers_, active};
    try {
        ReadGeneralSettings();
    } catch (...) {
    }
    LoadSettingsFile(settingsList_, SettingsFilePath);
}

void Controller::SaveSettings() {
    SaveSettingsFile(settingsList_, SettingsFilePath);
}

int Controller::SpoolerTotal() {
    if (spoolerCounter_) {
        return spoolerCounter_();
    }
    int total = 0;
    try {
        for (const std::string& printer : InstalledPrinters()) {
            int count = 0;
            if (CountSpoolJobs(printer, count)) {
                SpoolJobCount = count;
                total += count;
            }
        }
    } catch (...) {
        // The count ends with the total so far.
    }
    return total;
}

void Controller::MonitorFolders(bool unlockPass) {
    if (unlockPass) {
        monitor_.MonitorFolders(true);
        return;
    }
    monitor_.MonitorFolders(false);
}

void Controller::ProcessJobs(bool calledFromEMailStep) {
    if (jobProcessor_) {
        jobProcessor_(calledFromEMailStep);
    }
}

void Controller::tmrMonitorFoldersTimer() {
    if (reloadPending_ && !EngineBusy && !ProcessingBusy && !MonitoringBusy) {
        ReloadNow();
    }
    if (chkStopCollecting || EngineBusy || ProcessingBusy || MonitoringBusy) {
        return;
    }
    // With every folder watched, an idle tick costs nothing: a pass runs when a folder changed or the last
    // pass left a file for later.
    const bool changed = watcher_.TakeChanged();
    if (watching_ && watcher_.AllWatched() && !changed && !passWanted_ && monitor_.HeldBack() == 0) {
        return;
    }
    passWanted_ = false;
    monitor_.SetClosedFiles(watcher_.TakeClosed());
    const int queued = queue_.rowCount();
    {
        BusyFlag busy(MonitoringBusy);
        ShowStatus(Translate("frmMain", "txtMonitoringFolders", "Monitoring folders.."));
        try {
            MonitorFolders(false);
        } catch (...) {
            timers_.SetActive(true);
            ReportEscaped("collection pass");
        }
    }
    if (watching_ && queue_.rowCount() > queued) {
        // What a change brought is printed now, not at the next tick of the processing timer.
        QTimer::singleShot(0, this, [this] { tmrProcessJobsTimer(); });
    }
}

void Controller::WatchFolders() {
    std::vector<std::string> folders;
    bool pollOnly = false;
    settingsList_.Rewind();
    while (auto* setting = static_cast<SettingsLLEntry*>(settingsList_.Next())) {
        folders.emplace_back(setting->GetField(SettingsLLEntry::Path));
        // Job files and mailboxes change where no folder event says so.
        pollOnly = pollOnly || DynString(setting->GetField(SettingsLLEntry::UseJobs)).IsTrue() ||
                   DynString(setting->GetField(SettingsLLEntry::EMail)).IsTrue();
    }
    watching_ = watcher_.SetFolders(folders) && !pollOnly;
    passWanted_ = true;
}

void Controller::tmrProcessJobsTimer() {
    if (chkStopPrinting || EngineBusy || ProcessingBusy || MonitoringBusy) {
        return;
    }
    BusyFlag busy(ProcessingBusy);
    if (queue_.rowCount() != 0) {
        // An empty queue is a pass with nothing to show: the idle status bar is not redrawn every tick.
        ShowStatus(Translate("frmMain", "txtProcessingJobs", "Processing jobs.."));
    }
    QCoreApplication::processEvents();
    try {
        ProcessJobs(false);
    } catch (...) {
        ReportEscaped("processing pass");
    }
}

void Controller::tmrClearStatusTimer() {
    if (!statusShown_) {
        return;  // already clear: an idle server redraws nothing
    }
    emit statusChanged(QString(), false);
}

void Controller::MinimizeTimer() {
    emit hideRequested();
}

Controller::GeneralSettings Controller::SettingsDialogValues() const {
    GeneralSettings values;
    values.errorLogDir = ErrorPath;
    values.pollSecs = timers_.Interval(TimerList::MonitorFolders) / 1000;
    values.maxInSpoolers = MaxInSpoolers;
    values.language = Language;
    return values;
}

void Controller::ConfirmSettingsDialog(const GeneralSettings& values) {
    bool active = timers_.Active();
    WriteGeneralSettings(values);
    timers_.SetActive(active);
    SaveSettings();
    ReloadNow();
}

void Controller::CancelSettingsDialog() {
    LoadSettings();
}

void Controller::RequestReload() {
    if (EngineBusy || ProcessingBusy || MonitoringBusy) {
        reloadPending_ = true;
        return;
    }
    ReloadNow();
}

void Controller::ReloadNow() {
    reloadPending_ = false;
    try {
        LoadSettings();
    } catch (...) {
        ReportEscaped("loading the settings");
    }
    queue_.Clear();
    MonitorFolders(true);
    WatchFolders();
}

void Controller::FormClose() {
    timers_.SetActive(false);
}

void Controller::ShowStatus(const QString& text, bool warning) {
    emit statusChanged(text, warning);
}

const char* Controller::Translate(const char* section, const char* key, const char* defaultText) {
    return locale_->Translate(section, key, defaultText);
}

void Controller::ReadSortState() {
    try {
        Registry registry(locations_.userHive);
        if (!registry.OpenKey(kUserKey, false)) {
            return;
        }
        std::string column = registry.ReadString("pzlCurrent_SortedColumn");
        size_t used = 0;
        int number = std::stoi(column, &used);
        if (used != column.size()) {
            return;
        }
        std::string direction = registry.ReadString("pzlCurrent_SortedDirection");
        queue_.SortBy(number, direction == "sdAscending" ? Qt::AscendingOrder : Qt::DescendingOrder);
    } catch (...) {
        // absent or not a number: the queue keeps its order
    }
}
