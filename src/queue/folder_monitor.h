// Collection: turns matching files of the collection folders into queue rows by renaming each one to a
// locked name (the rename is the lock), reads job files, and gives locked files their names back at start-up
// (the unlock pass). Locked names are made and taken apart by queue/locked_name.h (doc/locked-names.md).
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_claim.h"
#include "platform/file_search.h"
#include "platform/open_writers.h"
#include "queue/queue_model.h"
#include "settings/file_types.h"
#include "settings/settings_ll.h"

// What the e-mail step of a setting hands to collection.
struct EMailStepFiles {
    struct Page {
        std::string name;  // a message's page in the collection folder, queued as HTML
        // Whether the page was queued, told once.
        std::function<void(bool queued)> queued;
    };
    std::vector<Page> pages;  // queued first, in this order, ahead of the setting's other files
    // Moves of attachments ("source|destination"), carried out once the setting's files are collected.
    std::vector<std::string> pendingMoves;
    bool more = false;  // messages were left for a pass soon
};

// What the monitor asks of its owner.
struct MonitorHooks {
    std::function<void(const std::string&)> showStatus;
    std::function<void()> processPendingEvents;
    std::function<void(bool)> setTimersActive;
    // True when the spoolers hold more jobs than the general setting MaxInSpoolers allows.
    std::function<bool()> spoolersFull;
    // The e-mail step of a setting, run before its files are collected.
    std::function<EMailStepFiles(SettingsLLEntry&)> collectEMail;
    std::string unlockingText = "Unlocking";
    // Writes one line to the error file ("message (detail)").
    std::function<void(const char* message, const char* detail)> reportError;
};

class FolderMonitor {
  public:
    struct LockResult {
        std::time_t modified = 0;
        std::string baseName;  // empty when the file could not be locked
        std::string fileName;  // the name the file had before it was locked
    };

    FolderMonitor(SettingsLL& settings, QueueModel& queue, MonitorHooks hooks);
    FolderMonitor(const FolderMonitor&) = delete;
    FolderMonitor& operator=(const FolderMonitor&) = delete;

    // The status text of the unlock pass, set once the language is known.
    void SetUnlockingText(std::string text) { hooks_.unlockingText = std::move(text); }

    // Files modified more recently than this are left for a later pass (writers on other machines).
    void SetMinimumFileAge(int seconds) { minimumFileAge_ = seconds; }

    // One pass over all settings: a collection pass, or an unlock pass. A collection pass queues at most
    // `claimLimit` files from each setting's folder, so that the first of a burst can print while the rest
    // wait under their own names; Unfinished() then says that a pass should follow soon.
    void MonitorFolders(bool unlockPass, size_t claimLimit = SIZE_MAX);
    // The last collection pass stopped at its limit with files left to take.
    bool Unfinished() const { return unfinished_; }
    // Files (st_dev, st_ino) seen closed after writing, with their paths: the next collection pass takes
    // them without waiting for their age, and forgets them once it has been through every file. A close does
    // not say that the writer is done: a logger opens, appends and closes its file every second. So a path
    // taken on its close that is written and closed again within the minimum age belongs to a writer that
    // comes back; its files wait for their age from then on (for ten minutes after the writer was last seen),
    // so that what it goes on writing prints once, whole, rather than a line at a time.
    void SetClosedFiles(const std::map<std::pair<dev_t, ino_t>, std::string>& closed);
    // Files the last collection pass left for later (too new, open for writing, or spoolers full), so that
    // a server woken only by changes knows to look again.
    int HeldBack() const { return heldBack_; }
    // Renames folder/fileName to its locked name for `typeName`. Only regular files are locked: a symbolic
    // link is never followed, and a name whose locked form would be longer than a file name may be is left
    // as it is; so is a file whose locked name is taken by something no server holds (dropped there by
    // someone), which would block it for good. Each is reported with one error line the first time it is
    // seen.
    LockResult LockFile(const std::string& fileName, const std::string& folder, const std::string& typeName);
    // The same for a file a search of `folder` found, without looking at it again.
    LockResult LockFile(const FoundFile& file, const std::string& folder, const std::string& typeName);
    // Gives a locked file its display name back (LockedName::DisplayName, B.T). A file
    // that another live server (or this one) holds claimed is left alone: it is in that server's queue.
    // A file whose document was delivered already (queue/delivery_record.h) keeps its locked name and is
    // queued for `settingName`, to be disposed of as printed.
    void UnlockFile(const std::string& fileName, const std::string& folder, const std::string& settingName);

    // The claim this server holds on a file it locked, by locked path; nullptr when it holds none.
    const FileClaim* ClaimOf(const std::string& lockedPath) const;
    // Gives the claim up once the file is disposed of, set aside, or no longer queued.
    void ReleaseClaim(const std::string& lockedPath);
    // Each request is "source|destination"; existing sources are moved. The list is emptied.
    void RunPendingMoves(std::vector<std::string>& pendingMoves);

    // Job files (doc/job-files.md): one job file of the setting's folder per pass, queued in line order.
    bool ReadJobFile(SettingsLLEntry& setting);
    bool MatchJobLine(SettingsLLEntry& setting, const FileType& type, const std::string& name,
                      const std::string& extension);

  private:
    // A type a setting prints, with its mask.
    struct Wanted {
        const FileType* type;
        std::string mask;
    };

    // The search options of a collection pass: old enough or seen closed, not held open by a writer.
    FileSearchOptions CollectionSearch();
    // The names `mask` takes in `folder` (the job files).
    std::vector<std::string> Search(const std::string& folder, const std::string& mask);
    // Collects the files of every type the setting prints from its collection folder, at most `claimLimit`.
    void CollectSetting(SettingsLLEntry& setting, size_t claimLimit);
    // Queues the page of a message before the setting's other files; whether it was queued.
    bool CollectEMailPage(SettingsLLEntry& setting, const std::string& page);
    // Locks and queues `files` of `folder`, type by type in the order of `wanted`, each file as the first
    // type whose mask takes it and locks it; stops when `claimLimit` are queued and one more is waiting.
    // The number queued.
    size_t CollectFiles(const std::vector<FoundFile>& files, const std::vector<Wanted>& wanted,
                        const std::string& folder, const std::string& settingName,
                        size_t claimLimit = SIZE_MAX);
    LockResult Lock(const std::string& fileName, const std::string& folder, const std::string& typeName,
                    bool link, bool regular, std::time_t modified);
    void QueueLocked(const LockResult& lock, const std::string& typeName, const std::string& folder,
                     const std::string& settingName);

    SettingsLL& settings_;
    QueueModel& queue_;
    MonitorHooks hooks_;
    void ReportOnce(const std::string& path, const std::string& message);

    int minimumFileAge_ = 2;
    std::set<std::string> reported_;            // paths already reported as not lockable
    std::map<std::string, FileClaim> claims_;   // by locked path: the files this server has queued
    std::set<std::pair<dev_t, ino_t>> closed_;  // files this pass may take without waiting for their age
    // By path: when a file was taken on its close, and when a writer that comes back was last seen.
    std::map<std::string, std::chrono::steady_clock::time_point> takenOnClose_;
    std::map<std::string, std::chrono::steady_clock::time_point> returningWriters_;
    int heldBack_ = 0;
    bool unfinished_ = false;
};
