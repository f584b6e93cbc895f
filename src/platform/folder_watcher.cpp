/*
 * Turns inotify events into a flag, a map of closed files and one signal. The constructor opens
 * the descriptor and lets a socket notifier call ReadEvents from the Qt event loop; SetFolders
 * decides which folders are watched, and until it is called no event arrives. TakeChanged and
 * TakeClosed each hand over what has gathered and reset it, so the same event is not reported
 * twice. Folders that cannot be watched show only in allWatched_.
 */
#include "platform/folder_watcher.h"

#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/lock_marker.h"

namespace {

// Types <linux/magic.h> may not name on every kernel version.
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;
constexpr long kFuseMagic = 0x65735546;  // sshfs, GlusterFS, ...
constexpr long kCephMagic = 0x00C36400;
constexpr long kNinePMagic = 0x01021997;
constexpr long kAfsMagic = 0x5346414F;
constexpr long kKafsMagic = 0x6B414653;
constexpr long kCodaMagic = 0x73757245;
constexpr long kOcfs2Magic = 0x7461636F;
constexpr long kGfs2Magic = 0x01161970;

// IN_CREATE is needed for links, which appear without a write being closed, and IN_MOVED_TO for
// files renamed into the folder. The two SELF events tell of the folder's own end. Queue overflow
// and IN_IGNORED arrive without being asked for.
constexpr uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

// A type not listed here counts as local and gets a watch.
bool IsNetworkFileSystem(long type) {
    switch (type) {
        case NFS_SUPER_MAGIC:
        case SMB_SUPER_MAGIC:
        case kCifsMagic:
        case kSmb2Magic:
        case kFuseMagic:
        case kCephMagic:
        case kNinePMagic:
        case kAfsMagic:
        case kKafsMagic:
        case kCodaMagic:
        // Cluster file systems: other nodes write without this kernel seeing it.
        case kOcfs2Magic:
        case kGfs2Magic:
            return true;
        default:
            return false;
    }
}

FolderWatcher::FolderWatcher(QObject* parent) : QObject(parent) {
    // On failure the descriptor stays negative and there is no notifier; SetFolders then answers
    // false for whatever it is given.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { ReadEvents(); });
    }
}

FolderWatcher::~FolderWatcher() {
    // The notifier goes first, as it must not watch a descriptor that is already closed.
    notifier_.reset();
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool FolderWatcher::SetFolders(const std::vector<std::string>& folders) {
    for (const auto& [wd, folder] : folders_) {
        ::inotify_rm_watch(fd_, wd);
    }
    folders_.clear();
    // Files closed under the former watches are forgotten, but changed_ is kept, so a change not
    // yet taken still counts.
    closed_.clear();
    allWatched_ = fd_ >= 0;
    for (const std::string& folder : folders) {
        struct statfs fs {};
        if (fd_ < 0 || folder.empty() || ::statfs(folder.c_str(), &fs) != 0 ||
            IsNetworkFileSystem(static_cast<long>(fs.f_type))) {
            allWatched_ = false;
            continue;
        }
        // IN_ONLYDIR makes the call fail for a path that is not a directory.
        const int wd = ::inotify_add_watch(fd_, folder.c_str(), kEvents | IN_ONLYDIR);
        if (wd < 0) {
            allWatched_ = false;
            continue;
        }
        // Two settings may share a folder; one watch serves both (the kernel gives the same descriptor).
        folders_.emplace(wd, folder);
    }
    return allWatched_;
}

bool FolderWatcher::Collectable(const char* name) {
    return name[0] != '.' && !CarriesLockMarker(name);
}

bool FolderWatcher::TakeChanged() {
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

std::map<std::pair<dev_t, ino_t>, std::string> FolderWatcher::TakeClosed() {
    std::map<std::pair<dev_t, ino_t>, std::string> closed;
    closed.swap(closed_);
    return closed;
}

void FolderWatcher::ReadEvents() {
    // The cast below needs the alignment of inotify_event. A read delivers whole events only, so
    // none is split across two buffers.
    alignas(inotify_event) char buffer[16384];
    bool any = false;  // an event that may concern a file a pass collects
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) {
            break;  // EAGAIN: all read
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // `len` includes the padding after the name: "a.txt" arrives in 16 bytes, so with the
            // 16-byte header the step is 32.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // Tested before the lookup, because an overflow event carries the descriptor -1, which
            // belongs to no folder.
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                any = true;  // events were lost: a pass over everything finds what they said
                continue;
            }
            const auto folder = folders_.find(event->wd);
            // Events still queued for a removed watch, and the IN_IGNORED its removal raises, end
            // here.
            if (folder == folders_.end()) {
                continue;
            }
            if ((event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
                // The folder is gone or elsewhere: the poll takes over for it.
                allWatched_ = false;
                any = true;
                continue;
            }
            if (event->len > 0 && !Collectable(event->name)) {
                continue;
            }
            struct stat st {};
            const std::string path = folder->second + "/" + event->name;
            // stat follows links, so the key is the target's device and inode, as in the file
            // search. A file already gone gets no entry but still counts as a change.
            if ((event->mask & IN_CLOSE_WRITE) != 0 && event->len > 0 && ::stat(path.c_str(), &st) == 0) {
                closed_[{st.st_dev, st.st_ino}] = path;
            }
            any = true;
        }
    }
    if (any) {
        // Set before the signal, so that a directly connected slot already finds TakeChanged true.
        // However many events were read, one signal goes out.
        changed_ = true;
        emit changed();
    }
}
