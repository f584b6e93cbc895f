/*
 * Tells the server when one of its files on disk is no longer the one it loaded. File-system
 * events restart a short timer and a second timer polls; both end in Compare, which renews the
 * watches, takes new stamps and emits changed() when they differ from accepted_. Accept moves that
 * baseline forward without a signal.
 */
#include "app/settings_watch.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QStringList>

SettingsWatch::SettingsWatch(std::vector<std::string> files, int pollMs, QObject* parent)
    : QObject(parent), files_(std::move(files)) {
    settle_.setSingleShot(true);
    settle_.setInterval(300);
    connect(&settle_, &QTimer::timeout, this, &SettingsWatch::Compare);
    connect(&poll_, &QTimer::timeout, this, &SettingsWatch::Compare);
    // Each event restarts the 300 ms timer, so events at 0, 100 and 250 ms lead to one comparison
    // at 550 ms.
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { settle_.start(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settle_.start(); });
    Rewatch();
    accepted_ = Stamps();
    poll_.start(pollMs);
}

void SettingsWatch::Accept() {
    accepted_ = Stamps();
}

std::vector<SettingsWatch::Stamp> SettingsWatch::Stamps() const {
    std::vector<Stamp> stamps;
    for (const std::string& file : files_) {
        // A file that stat cannot find keeps the default stamp, so its appearing or vanishing
        // counts as a change too.
        Stamp stamp;
        struct stat info;
        if (::stat(file.c_str(), &info) == 0) {
            stamp.exists = true;
            stamp.inode = static_cast<long long>(info.st_ino);
            stamp.size = static_cast<long long>(info.st_size);
            stamp.modifiedNs =
                static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
        }
        stamps.push_back(stamp);
    }
    return stamps;
}

void SettingsWatch::Compare() {
    // Both files are replaced by rename when saved, which ends the watch on the old file.
    Rewatch();
    std::vector<Stamp> now = Stamps();
    if (now == accepted_) {
        return;
    }
    // Moved before the signal, so one change is announced once even if the slot does not call
    // Accept().
    accepted_ = now;
    emit changed();
}

void SettingsWatch::Rewatch() {
    QStringList paths;
    for (const std::string& file : files_) {
        QFileInfo info(QString::fromStdString(file));
        // The folder is watched even while the file is absent, so that its creation raises an
        // event.
        paths << info.absolutePath();
        if (info.exists()) {
            paths << info.absoluteFilePath();
        }
    }
    paths.removeDuplicates();
    const QStringList watched = watcher_.files() + watcher_.directories();
    QStringList missing;
    for (const QString& path : paths) {
        if (!watched.contains(path)) {
            missing << path;
        }
    }
    if (!missing.isEmpty()) {
        watcher_.addPaths(missing);
    }
}
