// The folder watcher on a local folder: a file written and closed is reported by its identity at once, the
// server's own hidden and locked names wake nothing, a folder that cannot be watched leaves the poll on,
// and network file systems are told apart by type.
#include "platform/folder_watcher.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

namespace {

void EnsureApplication() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "folder_watcher_test";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);  // lives as long as the process
    }
}

// Runs the event loop until the watcher reports a change, at most a few seconds.
bool WaitForChange(FolderWatcher& watcher) {
    bool changed = false;
    QObject::connect(&watcher, &FolderWatcher::changed, [&] { changed = true; });
    const QDeadlineTimer deadline(5000);
    while (!changed && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return changed;
}

TEST(FolderWatcherTest, AFileClosedAfterWritingIsReportedByItsIdentity) {
    EnsureApplication();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.path().toStdString();
    FolderWatcher watcher;
    ASSERT_TRUE(watcher.SetFolders({path})) << "a temporary folder is on a local file system";
    EXPECT_FALSE(watcher.TakeChanged());

    const std::string file = path + "/fax.tif";
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "data", 4), 4);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    ::close(fd);

    ASSERT_TRUE(WaitForChange(watcher));
    EXPECT_TRUE(watcher.TakeChanged());
    EXPECT_FALSE(watcher.TakeChanged());
    const auto closed = watcher.TakeClosed();
    ASSERT_EQ(closed.count({st.st_dev, st.st_ino}), 1u);
    EXPECT_EQ(closed.at({st.st_dev, st.st_ino}), file);
    EXPECT_TRUE(watcher.TakeClosed().empty());

    // A folder that does not exist cannot be watched: the poll stays for it.
    EXPECT_FALSE(watcher.SetFolders({path, path + "/missing"}));
    EXPECT_FALSE(watcher.AllWatched());
    EXPECT_TRUE(watcher.SetFolders({path}));
}

// The server's own renames to locked names and its hidden delivery records are events in the folder it
// collects from; they must not wake a pass each.
TEST(FolderWatcherTest, HiddenAndLockedNamesWakeNothing) {
    EnsureApplication();
    QTemporaryDir folder, other;
    ASSERT_TRUE(folder.isValid() && other.isValid());
    const std::string path = folder.path().toStdString();
    FolderWatcher watcher, sentinel;
    ASSERT_TRUE(watcher.SetFolders({path}));
    ASSERT_TRUE(sentinel.SetFolders({other.path().toStdString()}));

    const std::string hidden = path + "/.fax.tif_kv@lk_TIFF.delivered";
    ::close(::open(hidden.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    const std::string dropped = path + "/fax.tif";
    ::close(::open(dropped.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(watcher.TakeChanged() || WaitForChange(watcher));  // the drop itself wakes it
    watcher.TakeChanged();
    watcher.TakeClosed();
    ASSERT_EQ(::rename(dropped.c_str(), (path + "/fax.tif_kv@lk_TIFF").c_str()), 0);
    ASSERT_EQ(::rename(hidden.c_str(), (path + "/.other").c_str()), 0);
    ::close(::open((path + "/.prepared").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    // Events are queued in the order of the calls: once the other folder's event is read, these were too.
    ::close(::open((other.path().toStdString() + "/x").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(WaitForChange(sentinel));
    QCoreApplication::processEvents();
    EXPECT_FALSE(watcher.TakeChanged());
    EXPECT_TRUE(watcher.TakeClosed().empty());

    EXPECT_TRUE(FolderWatcher::Collectable("fax.tif"));
    EXPECT_FALSE(FolderWatcher::Collectable(".fax.tif"));
    EXPECT_FALSE(FolderWatcher::Collectable("fax.tif_kv@lk_TIFF"));
}

TEST(FolderWatcherTest, NetworkFileSystemsAreToldApartByType) {
    const struct {
        long type;
        bool network;
    } cases[] = {
        {NFS_SUPER_MAGIC, true},       {SMB_SUPER_MAGIC, true},       {0xFF534D42, true} /* CIFS */,
        {0xFE534D42, true} /* SMB2 */, {0x65735546, true} /* FUSE */, {0x01021997, true} /* 9P */,
        {EXT4_SUPER_MAGIC, false},     {XFS_SUPER_MAGIC, false},      {TMPFS_MAGIC, false},
        {BTRFS_SUPER_MAGIC, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNetworkFileSystem(c.type), c.network) << std::hex << c.type;
    }
}

}  // namespace
