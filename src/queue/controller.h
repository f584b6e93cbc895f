// The server's controller: owns the general settings, the settings list, the queue, the timers and the busy
// flags that keep collection, processing and printing apart. It works without any window; a main window
// shows it and calls it.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "core/locale_info.h"
#include "platform/folder_watcher.h"
#include "queue/disposition.h"
#include "queue/error_file.h"
#include "queue/folder_monitor.h"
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
    // What the settings dialog edits besides the settings list.
    struct GeneralSettings {
        std::string errorLogDir;
        double pollSecs = 1;
        double maxInSpoolers = 0;
        std::string language;
    };

    static constexpr const char* kMachineKey = "\\SOFTWARE\\TARNWICK\\DavodavOvi";
    static constexpr const char* kUserKey = "\\Kelvane\\TfrmMain";

    explicit Controller(Locations locations, QObject* parent = nullptr);
    ~Controller() override;
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Loads the general settings and the settings data file, applies the language, runs the unlock pass,
    // restores the queue's sort state and switches the timers on. Throws when the settings data file can
    // be neither read nor written back: the server cannot run without it.
    void Start();

    void ReadGeneralSettings();
    void WriteGeneralSettings(const GeneralSettings& values);
    // Throws when the data file cannot be read or is damaged; the timers' states are kept either way.
    void LoadSettings();
    void SaveSettings();

    void MonitorFolders(bool unlockPass);
    void ProcessJobs(bool calledFromEMailStep);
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
    // The settings data file was changed by the command-line tool: load it, empty the queue, unlock. Waits
    // for a running pass to end.
    void RequestReload();

    void FormClose();

    // Job processing is plugged in by the print side; without it queued rows stay untouched.
    void SetJobProcessor(std::function<void(bool calledFromEMailStep)> processor) {
        jobProcessor_ = std::move(processor);
    }

    void ShowStatus(const QString& text, bool warning = false);

    // How many jobs failed since the start (their files were set aside, or kept when that failed).
    int JobsFailed() const { return jobsFailed_; }
    void NoteJobFailed() { ++jobsFailed_; }
    const char* Translate(const char* section, const char* key, const char* defaultText);

    // General settings and state, named as the rest of the system refers to them.
    std::string ErrorPath;
    std::string SettingsFilePath;
    const std::string LockMarker = "_kv@lk_";
    bool EngineBusy = false;
    int MaxInSpoolers = 0;
    std::string Language;
    bool MonitoringBusy = false;
    bool ProcessingBusy = false;
    int SpoolJobCount = 0;
    bool chkStopCollecting = false;
    bool chkStopPrinting = false;

    SettingsLL& SettingsList() { return settingsList_; }
    QueueModel& Queue() { return queue_; }
    TimerList& Timers() { return timers_; }
    LocaleInfo& Locale() { return *locale_; }
    ErrorFile& Errors() { return errors_; }
    Disposition& Disposer() { return disposition_; }
    FolderMonitor& Monitor() { return monitor_; }
    const Locations& Paths() const { return locations_; }

  signals:
    void statusChanged(const QString& text, bool warning);
    void hideRequested();

  private:
    void ReadSortState();
    void ReloadNow();
    // Watches the collection folders; the poll stays for settings whose folders cannot be watched.
    void WatchFolders();

    Locations locations_;
    std::unique_ptr<LocaleInfo> locale_;
    SettingsLL settingsList_;
    QueueModel queue_;
    TimerList timers_;
    ErrorFile errors_;
    Disposition disposition_;
    FolderMonitor monitor_;
    std::function<void(bool)> jobProcessor_;
    std::function<int()> spoolerCounter_;
    bool reloadPending_ = false;
    int jobsFailed_ = 0;
    FolderWatcher watcher_;
    bool watching_ = false;    // every setting's folder is watched: passes run on changes only
    bool passWanted_ = true;   // the next tick runs a pass whatever the watcher saw
    bool statusShown_ = true;  // the status bar may show a text the clear-status timer has not cleared
};
