#include "queue/controller.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <utility>

#include "core/dyn_string.h"
#include "engines/job/job_events.h"
#include "engines/job/print_file_cleanup.h"
#include "platform/printers.h"
#include "platform/registry.h"
#include "queue/delivery_record.h"
#include "queue/locked_name.h"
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
      disposition_(errors_),
      history_([this](const std::string& message, const std::string& detail) {
          errors_.WriteErrorLine(message.c_str(), detail.c_str());
      }),
      monitor_(
          settingsList_, queue_,
          MonitorHooks{
              [this](const std::string& text) { ShowStatus(QString::fromStdString(text)); },
              [] { ProcessEventsInsideJob(); },
              [this](bool active) { timers_.SetActive(active); },
              [this] { return maxInSpoolers_ != 0 && maxInSpoolers_ < SpoolerTotal(); },
              [this](SettingsLLEntry& setting) { return emailCollection_.Collect(setting); },
              "Unlocking",
              [this](const char* message, const char* detail) { errors_.WriteErrorLine(message, detail); },
          }) {
    settingsFilePath_ = ::SettingsFilePath(locale_->ProgramFolder());
    timers_.SetHandler(TimerList::MonitorFolders, [this] { tmrMonitorFoldersTimer(); });
    timers_.SetHandler(TimerList::ProcessJobs, [this] { tmrProcessJobsTimer(); });
    timers_.SetHandler(TimerList::ClearStatus, [this] { tmrClearStatusTimer(); });
    timers_.SetHandler(TimerList::Minimize, [this] { MinimizeTimer(); });
    // Whoever shows a text, the clear-status timer knows whether there is one to clear.
    connect(this, &Controller::statusChanged, this,
            [this](const QString& text, bool) { statusShown_ = !text.isEmpty(); });
    // A change in a watched folder runs a pass at once rather than at the next tick; one that comes while a
    // pass runs is collected as soon as that pass ends.
    connect(
        &watcher_, &FolderWatcher::changed, this,
        [this] {
            if (!timers_.Active()) {
                return;
            }
            if (PassRunning()) {
                changedDuringPass_ = true;
                return;
            }
            tmrMonitorFoldersTimer();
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
        switch (LoadSettingsAtStartup(settingsList_, settingsFilePath_, problem)) {
            case StartupLoad::Loaded:
                break;
            case StartupLoad::Created:
                ErrorFile::ToStandardError("no settings yet; created " + settingsFilePath_);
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
    locale_->SetLanguage(language_.c_str());
    monitor_.SetUnlockingText(Translate("frmMain", "txtUnlocking", "Unlocking"));
    errors_.SetErrorPath(errorPath_);
    RemoveAbandonedPrintFiles(locations_.programFolder + "printed");
    startedAt_ = QDateTime::currentMSecsSinceEpoch();
    history_.Open(locations_.programFolder + JobHistory::kFileName);
    PruneHistory();
    pruneTimer_ = new QTimer(this);
    connect(pruneTimer_, &QTimer::timeout, this, [this] {
        if (!PassRunning()) {
            PruneHistory();
        }
    });
    pruneTimer_->start(10 * 60 * 1000);
    MonitorFolders(true);
    WatchFolders();
    ReadSortState();
    timers_.SetActive(true);
}

void Controller::ReadGeneralSettings() {
    GeneralSettings values = SettingsDialogValues();
    if (::ReadGeneralSettings(locations_.machineHive, values)) {
        ApplyGeneralSettings(values);
    }
}

void Controller::WriteGeneralSettings(const GeneralSettings& values) {
    if (::WriteGeneralSettings(locations_.machineHive, values)) {
        ApplyGeneralSettings(values);
    }
}

void Controller::ApplyGeneralSettings(const GeneralSettings& values) {
    errorPath_ = values.errorLogDir;
    // A poll interval that did not change leaves the timer as it is (one clamped to the longest a timer
    // holds is not a whole number of seconds).
    if (values.pollSecs != SettingsDialogValues().pollSecs) {
        timers_.SetInterval(TimerList::MonitorFolders, PollInterval(static_cast<long long>(values.pollSecs)));
    }
    maxInSpoolers_ = static_cast<int>(values.maxInSpoolers);
    language_ = values.language;
    historyDays_ = values.historyDays;
    webPort_ = values.webPort;
    webAddresses_ = values.webAddresses;
    errors_.SetErrorPath(errorPath_);
}

void Controller::PruneHistory() {
    if (historyDays_ <= 0 || !history_.IsOpen()) {
        return;
    }
    const long long before = QDateTime::currentMSecsSinceEpoch() - historyDays_ * 86400000LL;
    // In small batches, each its own short write, with the event loop turning in between, so that a large
    // backlog never holds up a job.
    if (history_.Prune(before, 500) == 500) {
        QTimer::singleShot(100, this, [this] {
            if (!PassRunning()) {
                PruneHistory();
            }
        });
    }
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
    // Read whole before anything changes: a damaged file leaves the settings in force as they were, not
    // the part of it read before the damage.
    SettingsLL fresh;
    LoadSettingsFile(fresh, settingsFilePath_);
    settingsList_.Clear(true);
    while (fresh.Count() > 0) {
        fresh.Rewind();
        QLinkEntry* entry = fresh.Next();
        fresh.Remove(entry, false);
        settingsList_.Append(entry);
    }
    settingsList_.Rewind();
}

void Controller::SaveSettings() {
    SaveSettingsFile(settingsList_, settingsFilePath_);
}

void Controller::ReadSettingsFile(SettingsLL& into) const {
    LoadSettingsFile(into, settingsFilePath_);
}

void Controller::StoreEditedSettings(SettingsLL& edited, const GeneralSettings& values) {
    SaveSettingsFile(edited, settingsFilePath_);
    bool active = timers_.Active();
    WriteGeneralSettings(values);
    timers_.SetActive(active);
}

bool Controller::RemoveQueued(unsigned long long id) {
    const int index = queue_.IndexOf(id);
    if (index < 0) {
        return false;
    }
    const std::string lockedPath = LockedName::Of(queue_.Row(index)).Path();
    queue_.Remove(index);
    // Deleted before the claim is given up: an unlock pass of another server in between would give the
    // file its name back, and it would be printed after all.
    ::unlink(lockedPath.c_str());
    monitor_.ReleaseClaim(lockedPath);
    DeliveryRecord::Remove(lockedPath);
    emailCollection_.PageEnded(lockedPath, EMailCollection::PageEnd::kGone);
    return true;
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
                spoolJobCount_ = count;
                total += count;
            }
        }
    } catch (...) {
        // The count ends with the total so far.
    }
    return total;
}

void Controller::MonitorFolders(bool unlockPass, size_t claimLimit) {
    if (unlockPass) {
        monitor_.MonitorFolders(true);
        return;
    }
    monitor_.MonitorFolders(false, claimLimit);
}

void Controller::ProcessJobs() {
    if (jobProcessor_) {
        jobProcessor_();
    }
}

void Controller::BetweenJobs() {
    // Until nothing is left to do, but never long: an accepted connection needs a second turn to be read.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Collection between two jobs of a processing pass (the pass goes on through what it queues), not
    // before its first: a pass starts right after the collection that queued its first job. Not while a
    // reload waits for the pass to end, nor when collecting is switched off.
    const bool firstJob = std::exchange(beforeFirstJob_, false);
    if (!firstJob && (changedDuringPass_ || monitor_.Unfinished()) && processingBusy_ && !monitoringBusy_ &&
        !engineBusy_ && !reloadPending_ && !chkStopCollecting_ && timers_.Active()) {
        changedDuringPass_ = false;
        CollectIfDue();
    }
}

void Controller::tmrMonitorFoldersTimer() {
    if (reloadPending_ && !PassRunning()) {
        ReloadNow();
    }
    if (chkStopCollecting_) {
        return;
    }
    if (PassRunning()) {
        changedDuringPass_ = true;  // looked at between two jobs, or once the pass ends
        return;
    }
    if (CollectIfDue() > 0) {
        // What a pass queued is printed now, not at the next tick of the processing timer.
        QTimer::singleShot(0, this, [this] { tmrProcessJobsTimer(); });
    }
    CollectChangesMissedDuringPass();
}

int Controller::CollectIfDue() {
    // With every folder watched, an idle tick costs nothing: a pass runs when a folder changed or the last
    // pass left a file for later.
    const bool changed = watcher_.TakeChanged();
    if (watching_ && watcher_.AllWatched() && !changed && !passWanted_ && monitor_.HeldBack() == 0 &&
        !monitor_.Unfinished()) {
        return 0;
    }
    passWanted_ = false;
    monitor_.SetClosedFiles(watcher_.TakeClosed());
    const int queued = queue_.rowCount();
    {
        BusyFlag busy(monitoringBusy_);
        ShowStatus(Translate("frmMain", "txtMonitoringFolders", "Monitoring folders.."));
        try {
            MonitorFolders(false, claimLimit_);
        } catch (...) {
            timers_.SetActive(true);
            ReportEscaped("collection pass");
        }
    }
    claimLimit_ = monitor_.Unfinished() ? std::min<size_t>(claimLimit_ * 2, 1U << 20) : 1;
    return queue_.rowCount() - queued;
}

void Controller::CollectChangesMissedDuringPass() {
    if (!changedDuringPass_ && !monitor_.Unfinished()) {
        return;
    }
    changedDuringPass_ = false;
    // After the busy flags of the pass that ends now are down.
    QTimer::singleShot(0, this, [this] {
        if (timers_.Active()) {
            tmrMonitorFoldersTimer();
        }
    });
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
    lastTickAt_ = QDateTime::currentMSecsSinceEpoch();
    if (chkStopPrinting_ || PassRunning()) {
        return;
    }
    BusyFlag busy(processingBusy_);
    passStartedAt_ = lastTickAt_;
    struct PassEnd {
        Controller& c;
        ~PassEnd() {
            c.passStartedAt_ = 0;
            c.lastPassEndedAt_ = QDateTime::currentMSecsSinceEpoch();
        }
    } passEnd{*this};
    if (queue_.rowCount() != 0) {
        // An empty queue is a pass with nothing to show: the idle status bar is not redrawn every tick.
        ShowStatus(Translate("frmMain", "txtProcessingJobs", "Processing jobs.."));
    }
    beforeFirstJob_ = true;
    try {
        ProcessJobs();
    } catch (...) {
        ReportEscaped("processing pass");
    }
    beforeFirstJob_ = false;
    CollectChangesMissedDuringPass();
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

GeneralSettings Controller::SettingsDialogValues() const {
    GeneralSettings values;
    values.errorLogDir = errorPath_;
    values.pollSecs = timers_.Interval(TimerList::MonitorFolders) / 1000.0;
    values.maxInSpoolers = maxInSpoolers_;
    values.language = language_;
    values.historyDays = historyDays_;
    values.webPort = webPort_;
    values.webAddresses = webAddresses_;
    return values;
}

void Controller::ConfirmSettingsDialog(const GeneralSettings& values) {
    StoreEditedSettings(settingsList_, values);
    ReloadNow();
}

void Controller::CancelSettingsDialog() {
    LoadSettings();
}

void Controller::RequestReload() {
    if (PassRunning()) {
        reloadPending_ = true;
        return;
    }
    ReloadNow();
}

void Controller::ReloadNow() {
    reloadPending_ = false;
    try {
        LoadSettings();
    } catch (const SettingsFileError& e) {
        // Missing or unreadable: the settings in force stay, and so does the queue.
        errors_.WriteErrorLine("The settings data file could not be read; the settings in force stay.",
                               e.what());
        return;
    } catch (...) {
        // Damaged (an editor's half-written save, a bad copy): kept aside as at start, while the server
        // goes on with the settings it had until a good file appears.
        std::string copy;
        try {
            copy = KeepDamagedCopy(settingsFilePath_);
        } catch (const SettingsFileError& e) {
            copy = e.what();
        }
        errors_.WriteErrorLine(
            "The settings data file is damaged; the settings in force stay until a good file is saved. "
            "A copy of the damaged file was kept",
            copy.c_str());
        return;
    }
    queue_.Clear();
    emailCollection_.Forget();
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
