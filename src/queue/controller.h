// The server's controller: owns the settings list, the queue, the timers and the busy flags that keep
// collection, processing and printing apart, applies the general settings (platform/general_settings.h) and
// schedules the passes. It works without any window; a main window shows it and calls it, and changes its
// state only through the methods below.
//
// Everything runs on one thread. What the window, the queue socket or the web console asks for while a job
// prints waits until that job has ended and is applied between two jobs (BetweenJobs): a worker thread
// would leave the print engines, which draw with Qt and talk to the web engine through this thread's event
// loop, and every user action needing locks, for nothing a page-by-page repaint does not give already.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/busy_flag.h"
#include "core/locale_info.h"
#include "platform/folder_watcher.h"
#include "platform/general_settings.h"
#include "queue/disposition.h"
#include "queue/email_collection.h"
#include "queue/error_file.h"
#include "queue/folder_monitor.h"
#include "queue/job_history.h"
#include "queue/queue_model.h"
#include "queue/timer_list.h"
#include "settings/settings_ll.h"

class Controller : public QObject {
    Q_OBJECT
  public:
    struct Locations {
        std::string programFolder;  // ends with "/"; holds the settings data file and the language files
        std::string machineHive;    // INI file of the machine-wide registry hive
        std::string userHive;       // INI file of the current user's registry hive
    };

    static constexpr const char* kMachineKey = GeneralSettings::kMachineKey;
    static constexpr const char* kUserKey = "\\Kelvane\\TfrmMain";

    explicit Controller(Locations locations, QObject* parent = nullptr);
    ~Controller() override;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Loads the general settings and the settings data file, applies the language, runs the unlock pass,
    // restores the queue's sort state and switches the timers on. Throws when the settings data file can
    // be neither read nor written back: the server cannot run without it.
    void Start();

    // Reads the general settings from the machine hive and applies them (the poll interval, the error
    // file's folder, the spooler limit, the language); values that cannot be read keep what they held.
    void ReadGeneralSettings();
    // Writes the general settings to the machine hive and applies them; nothing changes when the hive's
    // key cannot be made.
    void WriteGeneralSettings(const GeneralSettings& values);
    // Throws when the data file cannot be read or is damaged; the timers' states are kept either way.
    void LoadSettings();
    void SaveSettings();

    // A collection pass queues at most `claimLimit` files per setting (queue/folder_monitor.h).
    void MonitorFolders(bool unlockPass, size_t claimLimit = SIZE_MAX);
    void ProcessJobs();
    // Called by job processing between two jobs, and only there: runs the whole event loop once, so that
    // the window's actions, the queue socket and the web console are served while a long pass goes on.
    // Inside a job the engines let only repaints and timers through (engines/job/job_events.h), so a
    // remove, pause or switch that arrives during a job is applied here, after it. Then, when a folder
    // changed or a tick came during the pass, or the last collection pass stopped at its limit, a
    // collection pass runs, so that files arriving during a long pass are queued while it goes on.
    void BetweenJobs();
    // Jobs waiting in the spoolers of all installed printers; a printer that cannot be counted adds nothing.
    int SpoolerTotal();
    // Replaces the spooler count (tests count a spooler of their own).
    void SetSpoolerCounter(std::function<int()> counter) { spoolerCounter_ = std::move(counter); }

    void tmrMonitorFoldersTimer();
    void tmrProcessJobsTimer();
    void tmrClearStatusTimer();
    void MinimizeTimer();

    // The settings dialog, as the main window drives it.
    GeneralSettings SettingsDialogValues() const;
    void ConfirmSettingsDialog(const GeneralSettings& values);
    void CancelSettingsDialog();
    // The settings data file as it is on disk now, into a list of the caller's (the settings dialog edits a
    // copy). Throws when it cannot be read or is damaged.
    void ReadSettingsFile(SettingsLL& into) const;
    // Stores what the settings dialog edited: `edited` as the settings data file, then the general settings;
    // the timers keep their state. Throws when the data file cannot be written (the general settings are
    // then left as they were). The server takes them up at RequestReload.
    void StoreEditedSettings(SettingsLL& edited, const GeneralSettings& values);
    // The settings data file was changed by the command-line tool: load it, empty the queue, unlock. Waits
    // for a running pass to end.
    void RequestReload();

    void FormClose();

    // Job processing is plugged in by the print side; without it queued rows stay untouched.
    void SetJobProcessor(std::function<void()> processor) { jobProcessor_ = std::move(processor); }

    void ShowStatus(const QString& text, bool warning = false);

    const char* Translate(const char* section, const char* key, const char* defaultText);

    // Takes a queued file out of the queue for good, as the window's and the queue socket's remove do: the
    // row goes, the file held under its locked name is deleted, and this server gives up its claim on it
    // (so that a file that could not be deleted is given back by the next unlock pass of any server).
    // False when no row has that id.
    bool RemoveQueued(unsigned long long id);

    // The general settings in force.
    const std::string& ErrorPath() const { return errorPath_; }
    int HistoryDays() const { return historyDays_; }
    int WebPort() const { return webPort_; }
    const std::string& WebAddresses() const { return webAddresses_; }
    int MaxInSpoolers() const { return maxInSpoolers_; }
    // Changes the spooler limit for this run only (WriteGeneralSettings stores it).
    void SetMaxInSpoolers(int limit) { maxInSpoolers_ = limit; }
    const std::string& Language() const { return language_; }
    const std::string& SettingsFilePath() const { return settingsFilePath_; }

    // The two switches of the main window: while one is on, the collection (or processing) timer does
    // nothing.
    void SetStopCollecting(bool stop) { chkStopCollecting_ = stop; }
    bool StopCollecting() const { return chkStopCollecting_; }
    void SetStopPrinting(bool stop) { chkStopPrinting_ = stop; }
    bool StopPrinting() const { return chkStopPrinting_; }

    // What is running now. A collection pass walks the settings list with its cursor, so whoever else walks
    // it waits until no pass runs.
    bool MonitoringBusy() const { return monitoringBusy_; }
    bool ProcessingBusy() const { return processingBusy_; }
    bool EngineBusy() const { return engineBusy_; }
    bool PassRunning() const { return monitoringBusy_ || processingBusy_ || engineBusy_; }
    // Marks a processing pass for as long as the returned flag lives.
    [[nodiscard]] BusyFlag ProcessingPass() { return BusyFlag(processingBusy_); }
    // The flag an engine raises while it prints; it is handed to the engines with their context.
    bool& EngineBusyFlag() { return engineBusy_; }
    // Jobs the last printer counted by SpoolerTotal held.
    int SpoolJobCount() const { return spoolJobCount_; }

    // When (milliseconds since the epoch) the server started, the processing timer last ticked (whether
    // or not printing is stopped), the last processing pass ended, and the pass running now began (0 when
    // none runs): the health check and the metrics read them.
    long long StartedAt() const { return startedAt_; }
    long long LastTickAt() const { return lastTickAt_; }
    long long LastPassEndedAt() const { return lastPassEndedAt_; }
    long long PassStartedAt() const { return passStartedAt_; }

    // The job history in the program folder (history.sqlite), opened by Start; jobs older than the
    // HistoryDays general setting are pruned between passes.
    JobHistory& History() { return history_; }
    void PruneHistory();

    SettingsLL& SettingsList() { return settingsList_; }
    QueueModel& Queue() { return queue_; }
    TimerList& Timers() { return timers_; }
    LocaleInfo& Locale() { return *locale_; }
    ErrorFile& Errors() { return errors_; }
    Disposition& Disposal() { return disposition_; }
    FolderMonitor& Monitor() { return monitor_; }
    // The e-mail step, and the messages that wait for their pages' jobs.
    EMailCollection& EMail() { return emailCollection_; }
    const Locations& StorageLocations() const { return locations_; }

  signals:
    void statusChanged(const QString& text, bool warning);
    void hideRequested();

  private:
    void ApplyGeneralSettings(const GeneralSettings& values);
    void ReadSortState();
    void ReloadNow();
    // Watches the collection folders; the poll stays for settings whose folders cannot be watched.
    void WatchFolders();
    // Runs a collection pass when one is due: a folder changed, the poll or the last pass asks for one.
    // Returns how many rows it queued.
    int CollectIfDue();
    // Runs a collection pass after the current one when a folder changed while it ran, or the last
    // collection pass stopped at its limit.
    void CollectChangesMissedDuringPass();

    Locations locations_;
    // The general settings in force (the poll interval is the monitor timer's) and the running state.
    std::string errorPath_;
    std::string settingsFilePath_;
    int maxInSpoolers_ = 0;
    std::string language_;
    int historyDays_ = 90;
    int webPort_ = 8631;
    std::string webAddresses_ = "127.0.0.1";
    long long startedAt_ = 0;
    long long lastTickAt_ = 0;
    long long lastPassEndedAt_ = 0;
    long long passStartedAt_ = 0;
    bool engineBusy_ = false;
    bool monitoringBusy_ = false;
    bool processingBusy_ = false;
    int spoolJobCount_ = 0;
    bool chkStopCollecting_ = false;
    bool chkStopPrinting_ = false;
    std::unique_ptr<LocaleInfo> locale_;
    SettingsLL settingsList_;
    QueueModel queue_;
    TimerList timers_;
    ErrorFile errors_;
    Disposition disposition_;
    JobHistory history_;
    QTimer* pruneTimer_ = nullptr;
    FolderMonitor monitor_;
    EMailCollection emailCollection_{*this};
    std::function<void()> jobProcessor_;
    std::function<int()> spoolerCounter_;
    bool reloadPending_ = false;
    FolderWatcher watcher_;
    bool watching_ = false;           // every setting's folder is watched: passes run on changes only
    bool passWanted_ = true;          // the next tick runs a pass whatever the watcher saw
    bool changedDuringPass_ = false;  // a folder changed or a tick came while a pass ran: collect soon
    bool beforeFirstJob_ = false;     // a processing pass has not reached its first job yet
    // How many files the next collection pass takes from one folder: one after a pass that took all it
    // found, so that the first job of a burst starts after its first claim; twice as many after each pass
    // that stopped at its limit, so that a burst takes a few passes over its folder, not one per file.
    size_t claimLimit_ = 1;
    bool statusShown_ = true;  // the status bar may show a text the clear-status timer has not cleared
};
