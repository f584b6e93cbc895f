#include "queue/folder_monitor.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/dyn_string.h"
#include "platform/file_mask.h"
#include "platform/file_placement.h"
#include "platform/file_search.h"
#include "platform/rename_no_replace.h"
#include "platform/stop_request.h"
#include "queue/delivery_record.h"
#include "queue/locked_name.h"

namespace {

// One spelling of a path for the claims' keys: the same folder may be given with or without a final "/".
std::string ClaimKey(const std::string& path) {
    std::string key;
    key.reserve(path.size());
    for (char c : path) {
        if (c != '/' || key.empty() || key.back() != '/') {
            key += c;
        }
    }
    return key;
}

// How long a writer that came back is remembered after it was last seen.
constexpr std::chrono::minutes kReturningWriterMemory{10};

// The longest file name that Linux file systems take.
constexpr size_t kMaxFileNameBytes = 255;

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

FolderMonitor::FolderMonitor(SettingsLL& settings, QueueModel& queue, MonitorHooks hooks)
    : settings_(settings), queue_(queue), hooks_(std::move(hooks)) {}

void FolderMonitor::SetClosedFiles(const std::map<std::pair<dev_t, ino_t>, std::string>& closed) {
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::seconds window(minimumFileAge_);
    std::erase_if(takenOnClose_, [&](const auto& taken) { return now - taken.second > window; });
    std::erase_if(returningWriters_,
                  [&](const auto& writer) { return now - writer.second > kReturningWriterMemory; });
    // Added to what a pass that stopped at its limit left untaken.
    for (const auto& [file, path] : closed) {
        const std::string key = ClaimKey(path);
        if (takenOnClose_.count(key) != 0 || returningWriters_.count(key) != 0) {
            returningWriters_[key] = now;
            continue;
        }
        closed_.insert(file);
    }
}

FileSearchOptions FolderMonitor::CollectionSearch() {
    FileSearchOptions options;
    options.leaveOutWriters = true;
    // A name that carries the marker is already queued: a wide mask such as "*.*" must not lock it again.
    options.leaveOutLocked = true;
    options.minAgeSeconds = minimumFileAge_;
    options.closedAfterWriting = &closed_;
    options.heldBack = &heldBack_;
    return options;
}

std::vector<std::string> FolderMonitor::Search(const std::string& folder, const std::string& mask) {
    return FindFiles(folder, mask, CollectionSearch());
}

void FolderMonitor::MonitorFolders(bool unlockPass, size_t claimLimit) {
    if (unlockPass) {
        // The queue these claims belonged to is gone: their files are given back with the rest.
        claims_.clear();
        TimersOffDuringPass timers(hooks_);
        settings_.Rewind();
        while (auto* setting = static_cast<SettingsLLEntry*>(settings_.Next())) {
            std::string folder = setting->GetField(SettingsLLEntry::Path);
            FileSearchOptions everything;
            everything.minAgeSeconds = 0;
            DeliveryRecord::RemoveStale(folder);
            for (const std::string& name : FindFiles(folder, "*", everything)) {
                if (hooks_.showStatus) {
                    hooks_.showStatus(hooks_.unlockingText + " " + name);
                }
                UnlockFile(name, folder, setting->GetField(SettingsLLEntry::Name));
            }
        }
        return;
    }

    heldBack_ = 0;
    unfinished_ = false;
    // What was seen closed is forgotten once the pass has been through every file; a pass that stopped at
    // its limit keeps what it did not take for the next one.
    struct Forget {
        std::set<std::pair<dev_t, ino_t>>& closed;
        const bool& unfinished;
        ~Forget() {
            if (!unfinished) {
                closed.clear();
            }
        }
    } forget{closed_, unfinished_};
    if (hooks_.spoolersFull && hooks_.spoolersFull()) {
        heldBack_ = 1;  // nothing was looked at: everything waits
        return;
    }
    std::vector<std::string> pendingMoves;
    TimersOffDuringPass timers(hooks_);
    // The list cursor is shared with whoever else walks the settings during the pass, so walk by position.
    std::vector<SettingsLLEntry*> settings;
    settings_.Rewind();
    while (auto* setting = static_cast<SettingsLLEntry*>(settings_.Next())) {
        settings.push_back(setting);
    }
    for (SettingsLLEntry* setting : settings) {
        if (StopRequested()) {
            break;
        }
        if (DynString(setting->GetField(SettingsLLEntry::UseJobs)).IsTrue()) {
            ReadJobFile(*setting);
        } else {
            if (DynString(setting->GetField(SettingsLLEntry::EMail)).IsTrue() && hooks_.collectEMail) {
                EMailStepFiles email = hooks_.collectEMail(*setting);
                pendingMoves = std::move(email.pendingMoves);
                for (const EMailStepFiles::Page& page : email.pages) {
                    const bool queued = CollectEMailPage(*setting, page.name);
                    if (page.queued) {
                        page.queued(queued);
                    }
                }
                unfinished_ = unfinished_ || email.more;
            }
            CollectSetting(*setting, claimLimit);
        }
        RunPendingMoves(pendingMoves);
    }
}

void FolderMonitor::CollectSetting(SettingsLLEntry& setting, size_t claimLimit) {
    // The types the setting prints, in the order they are collected.
    std::vector<Wanted> wanted;
    for (const FileType& type : AllFileTypes()) {
        if (std::string(setting.GetField(type.printer)) != "NONE") {
            wanted.push_back({&type, type.fixedMask ? type.fixedMask : setting.GetField(type.mask)});
        }
    }
    if (wanted.empty()) {
        return;
    }
    std::vector<FileMask> masks;
    masks.reserve(wanted.size());
    for (const Wanted& w : wanted) {
        masks.emplace_back(w.mask);
    }
    const std::string folder = setting.GetField(SettingsLLEntry::Path);
    FileSearchOptions options = CollectionSearch();
    options.anyOf = &masks;
    CollectFiles(FindFileEntries(folder, "*", options), wanted, folder,
                 setting.GetField(SettingsLLEntry::Name), claimLimit);
}

bool FolderMonitor::CollectEMailPage(SettingsLLEntry& setting, const std::string& page) {
    const std::string folder = setting.GetField(SettingsLLEntry::Path);
    struct stat info {};
    if (::lstat(JoinPath(folder, page).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    FoundFile file;
    file.name = page;
    file.modified = info.st_mtime;
    file.device = info.st_dev;
    file.inode = info.st_ino;
    const FileType& html = *FindFileType("HTML");
    return CollectFiles({file}, {{&html, setting.GetField(html.mask)}}, folder,
                        setting.GetField(SettingsLLEntry::Name)) == 1;
}

size_t FolderMonitor::CollectFiles(const std::vector<FoundFile>& files, const std::vector<Wanted>& wanted,
                                   const std::string& folder, const std::string& settingName,
                                   size_t claimLimit) {
    // Each name is folded once and held against every type's mask: takes[i * types + t] says whether type
    // t takes file i.
    std::vector<FileMask> masks;
    masks.reserve(wanted.size());
    for (const Wanted& w : wanted) {
        masks.emplace_back(w.mask);
    }
    const size_t types = masks.size();
    std::vector<char> takes(files.size() * types, 0);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::u32string folded = FileMask::Fold(files[i].name);
        for (size_t t = 0; t < types; ++t) {
            takes[i * types + t] = masks[t].MatchesFoldedName(folded) ? 1 : 0;
        }
    }
    // Type by type, as each type's files were always queued together; a file an earlier type locked is
    // gone from under its name, one that type could not lock is tried again by the next type that takes it.
    std::vector<char> locked(files.size(), 0);
    size_t queued = 0;
    bool stopped = false;
    for (size_t t = 0; t < types && !stopped; ++t) {
        for (size_t i = 0; i < files.size(); ++i) {
            if (takes[i * types + t] == 0 || locked[i] != 0) {
                continue;
            }
            if (queued >= claimLimit) {
                stopped = unfinished_ =
                    true;  // left for a pass soon, in the order this one would have taken it
                break;
            }
            if (hooks_.showStatus) {
                hooks_.showStatus("Locking " + files[i].name);
            }
            const LockResult lock = LockFile(files[i], folder, wanted[t].type->name);
            locked[i] = lock.baseName.empty() ? 0 : 1;
            queued += locked[i];
            QueueLocked(lock, wanted[t].type->name, folder, settingName);
        }
        if (hooks_.processPendingEvents) {
            hooks_.processPendingEvents();
        }
    }
    return queued;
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
    row.originalName = lock.fileName;
    queue_.Append(std::move(row));
}

FolderMonitor::LockResult FolderMonitor::LockFile(const std::string& fileName, const std::string& folder,
                                                  const std::string& typeName) {
    struct stat info {};
    // Only regular files: a job-file line may name a folder or nothing at all, and a symbolic link may lead
    // to a file that whoever dropped it cannot read.
    if (::lstat(JoinPath(folder, fileName).c_str(), &info) != 0) {
        return {};
    }
    return Lock(fileName, folder, typeName, S_ISLNK(info.st_mode), S_ISREG(info.st_mode), info.st_mtime);
}

FolderMonitor::LockResult FolderMonitor::LockFile(const FoundFile& file, const std::string& folder,
                                                  const std::string& typeName) {
    // The search looked at the file already; the claim below makes sure that what is renamed is still a
    // regular file, the one claimed.
    LockResult result = Lock(file.name, folder, typeName, file.link, true, file.modified);
    if (!result.baseName.empty() && closed_.erase({file.device, file.inode}) != 0) {
        takenOnClose_[ClaimKey(JoinPath(folder, file.name))] = std::chrono::steady_clock::now();
    }
    return result;
}

FolderMonitor::LockResult FolderMonitor::Lock(const std::string& fileName, const std::string& folder,
                                              const std::string& typeName, bool link, bool regular,
                                              std::time_t modified) {
    LockResult result;
    std::string fullName = JoinPath(folder, fileName);
    const LockedName locked = LockedName::ForFile(folder, fileName, typeName);
    std::string lockedName = locked.Path();
    if (link) {
        ReportOnce(fullName, "Symbolic links are not collected.");
        return result;
    }
    if (!regular) {
        return result;
    }
    if (locked.FileName().size() > kMaxFileNameBytes) {
        ReportOnce(fullName, "The file name is too long to lock; the file is left as it is.");
        return result;
    }
    result.modified = modified;
    // Claimed before it is renamed, so that no other server's unlock pass can see it locked but unclaimed;
    // a file another server claimed first is that server's.
    FileClaim claim = FileClaim::Take(fullName);
    if (!claim.Valid() || !claim.Names(fullName)) {
        if (::access(fullName.c_str(), R_OK) != 0 && errno == EACCES) {
            ReportOnce(fullName, "The file cannot be read; it is not collected.");
        }
        return result;  // else another server claimed it first
    }
    if (!RenameNoReplace(fullName, lockedName)) {
        if (errno == EEXIST) {
            // A locked name that no server's queue holds was put there by someone else: the file it blocks
            // would wait for ever without a word. One held by a live server is a clash that ends when that
            // file is printed (x.tif and x.tiff).
            struct stat blocker {};
            const bool regular = ::lstat(lockedName.c_str(), &blocker) == 0 && S_ISREG(blocker.st_mode);
            if (!regular || FileClaim::Take(lockedName).Valid()) {
                ReportOnce(fullName, "The file cannot be locked: " + lockedName +
                                         " is in the way and no server holds it; the file is not collected.");
            }
        }
        return result;
    }
    claims_[ClaimKey(lockedName)] = std::move(claim);
    result.baseName = locked.base;
    result.fileName = fileName;
    return result;
}

void FolderMonitor::ReportOnce(const std::string& path, const std::string& message) {
    if (reported_.insert(path).second && hooks_.reportError) {
        hooks_.reportError(message.c_str(), path.c_str());
    }
}

void FolderMonitor::UnlockFile(const std::string& fileName, const std::string& folder,
                               const std::string& settingName) {
    // The marker is looked for in the file name only: a folder whose name happens to hold it is left alone.
    std::optional<LockedName> locked = LockedName::Parse(folder, fileName);
    if (!locked) {
        return;
    }
    const std::string lockedPath = locked->Path();
    // Only a file whose server is gone: a live server holds its queued files claimed.
    FileClaim claim = FileClaim::Take(lockedPath);
    if (!claim.Valid()) {
        return;
    }
    struct stat info {};
    if (DeliveryRecord::Delivered(lockedPath) && ::lstat(lockedPath.c_str(), &info) == 0) {
        // Its server delivered it and stopped before moving it: queued as it is, under its claim, for job
        // processing to dispose of as printed. Given back, it would be printed a second time.
        claims_[ClaimKey(lockedPath)] = std::move(claim);
        QueueLocked(LockResult{info.st_mtime, locked->base, locked->DisplayName()}, locked->type, folder,
                    settingName);
        return;
    }
    RenameNoReplace(lockedPath, locked->DisplayPath());
}

const FileClaim* FolderMonitor::ClaimOf(const std::string& lockedPath) const {
    auto found = claims_.find(ClaimKey(lockedPath));
    return found == claims_.end() ? nullptr : &found->second;
}

void FolderMonitor::ReleaseClaim(const std::string& lockedPath) {
    claims_.erase(ClaimKey(lockedPath));
}

void FolderMonitor::RunPendingMoves(std::vector<std::string>& pendingMoves) {
    for (const std::string& request : pendingMoves) {
        size_t bar = request.find('|');
        std::string source = request.substr(0, bar);
        std::string destination = bar == std::string::npos ? std::string() : request.substr(bar + 1);
        struct stat info {};
        if (::stat(source.c_str(), &info) == 0) {
            const size_t slash = destination.find_last_of('/');
            const std::string folder =
                slash == std::string::npos ? std::string(".") : destination.substr(0, slash);
            PlaceFile(source, folder, destination.substr(slash + 1));
        }
    }
    pendingMoves.clear();
}
