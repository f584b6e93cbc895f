// Change notification for the collection folders, so that an idle server sleeps instead of reading every
// folder once per poll interval. Folders on local file systems are watched with inotify; on network shares
// (NFS, SMB/CIFS, AFS, Ceph, 9P, FUSE mounts such as sshfs) changes made by other machines raise no events,
// so those folders are told apart by their file-system type (statfs) and left to the poll. A file that a
// local program wrote and closed is reported with its path (IN_CLOSE_WRITE), so that it needs no wait for
// its age unless its writer turns out to come back (queue/folder_monitor.h).
#pragma once

#include <sys/types.h>

#include <QObject>
#include <QSocketNotifier>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// True for the file-system types (statfs f_type) whose changes made elsewhere inotify cannot see.
bool IsNetworkFileSystem(long type);

class FolderWatcher : public QObject {
    Q_OBJECT
  public:
    explicit FolderWatcher(QObject* parent = nullptr);
    ~FolderWatcher() override;
    FolderWatcher(const FolderWatcher&) = delete;
    FolderWatcher& operator=(const FolderWatcher&) = delete;

    // Watches these folders from now on (and no others). Answers true when every one is watched: it exists,
    // lies on a local file system and inotify took the watch; false when at least one has to be polled.
    bool SetFolders(const std::vector<std::string>& folders);
    bool AllWatched() const { return allWatched_; }

    // Whether a file of this name can be collected: hidden names and locked names (the server's own
    // renames and delivery records) are never taken, so their events wake no pass.
    static bool Collectable(const char* name);

    // True when a watched folder saw a collectable file arrive or close since the last call (or events
    // were lost, or a folder went away); clears it.
    bool TakeChanged();
    // The files (st_dev, st_ino) closed after writing since the last call, each with its path as the
    // folder was given and the name the event carried.
    std::map<std::pair<dev_t, ino_t>, std::string> TakeClosed();

  signals:
    // Something arrived in a watched folder, or a watched folder went away.
    void changed();

  private:
    void ReadEvents();

    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<int, std::string> folders_;  // watch descriptor to folder
    std::map<std::pair<dev_t, ino_t>, std::string> closed_;
    bool changed_ = false;
    bool allWatched_ = false;
};
