#include "queue/folder_monitor.h"

#include <sys/stat.h>

#include "core/dyn_string.h"
#include "core/file_utils.h"
#include "platform/file_mask.h"
#include "platform/file_search.h"
#include "platform/rename_no_replace.h"

namespace {

std::string Join(const std::string& folder, const std::string& name) {
    return folder + "/" + name;
}

// Restores the timers however the pass ends.
class TimersOffDuringPass {
  public:
    explicit TimersOffDuringPass(const MonitorHooks& hooks) : hooks_(hooks) { Set(false); }
    ~TimersOffDuringPass() { Set(true); }
    TimersOffDuringPass(const TimersOffDuringPass&) = delete;
    TimersOffDuringPass& operator=(const TimersOffDuringPass&) = delete;

  private:
    void Set(bool active) const {
        if (hooks_.setTimersActive) {
            hooks_.setTimersActive(active);
        }
    }
    const MonitorHooks& hooks_;
};

}  // namespace

FolderMonitor::FolderMonitor(SettingsLL& settings, QueueModel& queue, std::string lockMarker,
                             MonitorHooks hooks)
    : settings_(settings), queue_(queue), lockMarker_(std::move(lockMarker)), hooks_(std::move(hooks)) {}

std::string FolderMonitor::BaseName(const std::string& fileName) {
    std::string base = fileName;
    if (size_t dot = base.find_last_of('.'); dot != std::string::npos) {
        base.erase(dot);
    }
    for (char& c : base) {
        if (c == '.') {
            c = '_';
        }
    }
    return base;
}

std::vector<std::string> FolderMonitor::Search(const std::string& folder, const std::string& mask) {
    FileSearchOptions options;
    options.writers = &writers_;
    options.minAgeSeconds = minimumFileAge_;
    options.closedAfterWriting = &closed_;
    options.heldBack = &heldBack_;
    std::vector<std::string> names = FindFiles(folder, mask, options);
    // A name that carries the marker is already queued: a wide mask such as "*.*" must not lock it again.
    std::erase_if(names,
                  [this](const std::string& name) { return name.find(lockMarker_) != std::string::npos; });
    return names;
}

void FolderMonitor::MonitorFolders(bool unlockPass) {
    if (unlockPass) {
        TimersOffDuringPass timers(hooks_);
        settings_.Rewind();
        while (auto* setting = static_cast<SettingsLLEntry*>(settings_.Next())) {
            std::string folder = setting->GetField(SettingsLLEntry::Path);
            FileSearchOptions everything;
            everything.minAgeSeconds = 0;
            for (const std::string& name : FindFiles(folder, "*", everything)) {
                if (hooks_.showStatus) {
                    hooks_.showStatus(hooks_.unlockingText + " " + name);
                }
                UnlockFile(name, folder);
            }
        }
        return;
    }

    heldBack_ = 0;
    struct Forget {
        std::set<std::pair<dev_t, ino_t>>& closed;
        ~Forget() { closed.clear(); }
    } forget{closed_};
    if (hooks_.spoolersFull && hooks_.spoolersFull()) {
        heldBack_ = 1;  // nothing was looked at: everything waits
        return;
    }
    std::vector<std::string> pendingMoves;
    TimersOffDuringPass timers(hooks_);
    writers_ = OpenWriters::OnDemand();
    // The list cursor is shared with whoever else walks the settings during the pass, so walk by position.
    std::vector<SettingsLLEntry*> settings;
    settings_.Rewind();
    while (auto* setting = static_cast<SettingsLLEntry*>(settings_.Next())) {
        settings.push_back(setting);
    }
    for (SettingsLLEntry* setting : settings) {
        if (DynString(setting->GetField(SettingsLLEntry::UseJobs)).IsTrue()) {
            ReadJobFile(*setting);
        } else {
            if (DynString(setting->GetField(SettingsLLEntry::EMail)).IsTrue() && hooks_.collectEMail) {
                hooks_.collectEMail(*setting, pendingMoves);
            }
            std::string folder = setting->GetField(SettingsLLEntry::Path);
            std::string name = setting->GetField(SettingsLLEntry::Name);
            std::vector<std::string> listing = Search(folder, "*");
            for (const FileType& type : AllFileTypes()) {
                if (std::string(setting->GetField(type.printer)) != "NONE") {
                    LocalMonitor(*setting, type, folder, name, &listing);
                }
            }
        }
        RunPendingMoves(pendingMoves);
    }
}

void FolderMonitor::LocalMonitor(SettingsLLEntry& setting, const FileType& type, const std::string& folder,
                                 const std::string& settingName, const std::vector<std::string>* listing) {
    std::string mask = type.fixedMask ? type.fixedMask : setting.GetField(type.mask);
    if (!mask.empty()) {
        std::string collectionFolder = setting.GetField(SettingsLLEntry::Path);
        std::vector<std::string> matches;
        if (listing) {
            const FileMask compiled(mask);
            for (const std::string& name : *listing) {
                if (compiled.Matches(name)) {
                    matches.push_back(name);
                }
            }
        } else {
            matches = Search(collectionFolder, mask);
        }
        for (const std::string& name : matches) {
            if (hooks_.showStatus) {
                hooks_.showStatus("Locking " + name);
            }
            QueueLocked(LockFile(name, collectionFolder, type.name), type.name, folder, settingName);
        }
    }
    if (hooks_.processPendingEvents) {
        hooks_.processPendingEvents();
    }
}

void FolderMonitor::QueueLocked(const LockResult& lock, const std::string& typeName,
                                const std::string& folder, const std::string& settingName) {
    if (lock.baseName.empty()) {
        return;  // stays under its own name and is tried again at the next pass
    }
    QueueRow row;
    row.type = typeName;
    row.file = lock.baseName;
    row.path = folder;
    row.settings = settingName;
    row.status = kStatusOk;
    row.modified = lock.modified;
    queue_.Append(std::move(row));
}

FolderMonitor::LockResult FolderMonitor::LockFile(const std::string& fileName, const std::string& folder,
                                                  const std::string& typeName) {
    LockResult result;
    std::string fullName = Join(folder, fileName);
    std::string base = BaseName(fileName);
    std::string lockedName = Join(folder, base + lockMarker_ + typeName);

    struct stat info {};
    // Only regular files: a job-file line may name a folder or nothing at all.
    if (::stat(fullName.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return result;
    }
    result.modified = info.st_mtime;
    if (!RenameNoReplace(fullName, lockedName)) {
        return result;
    }
    if (::stat(lockedName.c_str(), &info) != 0) {
        return result;
    }
    if (!(info.st_mode & S_IWUSR)) {
        ::chmod(lockedName.c_str(), (info.st_mode & 07777) | S_IWUSR);
    }
    result.baseName = base;
    return result;
}

void FolderMonitor::UnlockFile(const std::string& fileName, const std::string& folder) {
    // The marker is looked for in the file name only: a folder whose name happens to hold it is left alone.
    size_t at = fileName.find(lockMarker_);
    if (at == std::string::npos) {
        return;
    }
    std::string newName = fileName.substr(0, at) + "." + fileName.substr(at + lockMarker_.size());
    RenameNoReplace(Join(folder, fileName), Join(folder, newName));
}

void FolderMonitor::RunPendingMoves(std::vector<std::string>& pendingMoves) {
    for (const std::string& request : pendingMoves) {
        size_t bar = request.find('|');
        std::string source = request.substr(0, bar);
        std::string destination = bar == std::string::npos ? std::string() : request.substr(bar + 1);
        struct stat info {};
        if (::stat(source.c_str(), &info) == 0) {
            CopyThenDelete(source.c_str(), destination.c_str());
        }
    }
    pendingMoves.clear();
}
