// Notices that the settings data file or the machine hive changed on disk, whoever changed them (the
// settings tool as another user, an editor, a configuration manager), so that the server reloads them.
// A file-system watch reacts within a moment; a poll at a fixed interval catches what the watch misses
// (network file systems, a folder that appeared later). The settings tool's "reload" message stays the
// fast path; Accept() keeps the watch from reloading a second time for the same change.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <string>
#include <vector>

class SettingsWatch : public QObject {
    Q_OBJECT
  public:
    SettingsWatch(std::vector<std::string> files, int pollMs, QObject* parent = nullptr);

    // The files as they are now are what the server has loaded.
    void Accept();
    // The files and the folders watched, for the start-up report.
    const std::vector<std::string>& Files() const { return files_; }

  signals:
    // The content of a file may have changed since the last Accept() or signal.
    void changed();

  private:
    struct Stamp {
        bool exists = false;
        long long inode = 0, size = 0, modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::vector<Stamp> Stamps() const;
    void Compare();
    void Rewatch();

    std::vector<std::string> files_;
    std::vector<Stamp> accepted_;
    QFileSystemWatcher watcher_;
    QTimer settle_;  // a save is a write and a rename: compare once the burst is over
    QTimer poll_;
};
