#include <fcntl.h>
#include <unistd.h>

#include "queue/delivery_record.h"
#include "queue_fixture.h"

TEST_F(CollectionTest, LockedNamesFollowTheBaseNameRule) {
    struct Case {
        const char* file;
        const char* mask;
        const char* type;
        const char* locked;
        const char* base;
    } cases[] = {
        {"report.old.tif", "*.tif", "TIFF", "report_old_kv@lk_TIFF", "report_old"},
        {"a.b.c.txt", "*.txt", "TXT", "a_b_c_kv@lk_TXT", "a_b_c"},
        {"README", "README", "TXT", "README_kv@lk_TXT", "README"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        for (const char* folder : {"", "/"}) {
            TempDir place;
            WriteFile(place / c.file);
            auto result = monitor_.LockFile(c.file, place.Path() + folder, c.type);
            EXPECT_EQ(result.baseName, c.base);
            EXPECT_NE(result.modified, 0);
            EXPECT_EQ(FilesIn(place.Path()), std::set<std::string>{c.locked});
        }
    }
}

TEST_F(CollectionTest, ACollectionPassLocksMatchingFilesOfEveryEnabledType) {
    for (const char* name : {"page.htm", "page.html", "scan.tif", "note.txt", "photo.JPG", "doc.pdf",
                             "keep.xyz", ".hidden.tif"}) {
        WriteFile(folder_ / name);
    }
    fs::create_directory(folder_ / "folder.tif");
    WriteFile(folder_ / "readonly.png");
    ::chmod((folder_ / "readonly.png").c_str(), 0444);
    setting_->SetField(SettingsLLEntry::TxtPrinter, "NONE");

    monitor_.MonitorFolders(false);

    std::string f = folder_.Path();
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "TIFF scan " + f + " Office Ok",
                          "JPG photo " + f + " Office Ok",
                          "PNG readonly " + f + " Office Ok",
                          "HTML page " + f + " Office Ok",
                          "PDF doc " + f + " Office Ok",
                      }));
    // page.htm took the locked name first; page.html cannot take the same one and waits.
    EXPECT_EQ(FilesIn(f), (std::set<std::string>{"scan_kv@lk_TIFF", "photo_kv@lk_JPG", "readonly_kv@lk_PNG",
                                                 "page_kv@lk_HTML", "page.html", "doc_kv@lk_PDF", "note.txt",
                                                 "keep.xyz", ".hidden.tif", "folder.tif"}));
    // Locking changes no file's modes: renaming needs no write permission on the file.
    struct stat info {};
    ASSERT_EQ(::stat((folder_ / "readonly_kv@lk_PNG").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    EXPECT_EQ(timerStates_, (std::vector<bool>{false, true}));

    // Once the first is processed, the second is collected.
    fs::remove(folder_ / "page_kv@lk_HTML");
    queue_.Clear();
    monitor_.MonitorFolders(false);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"HTML page " + f + " Office Ok"}));
}

// A name that several types' masks take is queued once, by the first type in collection order that can lock
// it: here TIFF, unless the locked name it would give is too long, when the next type (TXT) takes it.
TEST_F(CollectionTest, ANameTakenBySeveralTypesIsQueuedOnceByTheFirstThatLocksIt) {
    setting_->SetField(SettingsLLEntry::TifExtn, "*.txt");
    const std::string base(245, 'n');  // 245 + "_kv@lk_TIFF" > 255 bytes, 245 + "_kv@lk_TXT" = 255
    WriteFile(folder_ / "a.txt");
    WriteFile(folder_ / (base + ".txt"));

    monitor_.MonitorFolders(false);

    const std::string f = folder_.Path();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"TIFF a " + f + " Office Ok",
                                                "TXT " + base + " " + f + " Office Ok"}));
    EXPECT_EQ(FilesIn(f), (std::set<std::string>{"a_kv@lk_TIFF", base + "_kv@lk_TXT"}));
}

TEST_F(CollectionTest, AWideMaskNeverLocksALockedFileAgain) {
    setting_->SetField(SettingsLLEntry::TxtExtn, "*.*");
    WriteFile(folder_ / "a.txt");
    monitor_.MonitorFolders(false);
    monitor_.MonitorFolders(false);
    EXPECT_EQ(queue_.Count(), 1);
    EXPECT_EQ(FilesIn(folder_.Path()), std::set<std::string>{"a_kv@lk_TXT"});
}

TEST_F(CollectionTest, FilesStillBeingWrittenAreLeftForALaterPass) {
    monitor_.SetMinimumFileAge(2);
    WriteFile(folder_ / "fresh.txt", "x", 0);
    WriteFile(folder_ / "open.txt", "x", 60);
    int writer = ::open((folder_ / "open.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(writer, 0);

    // A new file that no type takes is not looked at, and holds nothing back.
    WriteFile(folder_ / "fresh.xyz", "x", 0);

    monitor_.MonitorFolders(false);
    EXPECT_EQ(queue_.Count(), 0);
    EXPECT_EQ(FilesIn(folder_.Path()), (std::set<std::string>{"fresh.txt", "fresh.xyz", "open.txt"}));
    EXPECT_EQ(monitor_.HeldBack(), 2);

    ::close(writer);
    WriteFile(folder_ / "fresh.txt", "x", 10);
    monitor_.MonitorFolders(false);
    EXPECT_EQ(queue_.Count(), 2);
}

TEST_F(CollectionTest, FullSpoolersStopTheCollectionPass) {
    maxInSpoolers_ = 3;
    WriteFile(folder_ / "a.txt");
    spoolerTotal_ = 4;
    monitor_.MonitorFolders(false);
    EXPECT_EQ(queue_.Count(), 0);
    EXPECT_TRUE(timerStates_.empty());
    spoolerTotal_ = 3;
    monitor_.MonitorFolders(false);
    EXPECT_EQ(queue_.Count(), 1);
}

TEST_F(CollectionTest, TheUnlockPassGivesLockedFilesTheirNamesBack) {
    setting_->SetField(SettingsLLEntry::TifExtn, "*.tif?");
    WriteFile(folder_ / "scan_kv@lk_TIFF");
    WriteFile(folder_ / "other.txt");
    // A name that exists already is never replaced by an unlock.
    WriteFile(folder_ / "twice_kv@lk_TXT", "locked");
    WriteFile(folder_ / "twice.TXT", "waiting");
    // A folder that is not a collection folder of any setting is not visited.
    TempDir elsewhere;
    WriteFile(elsewhere / "x_kv@lk_PDF");

    monitor_.MonitorFolders(true);
    EXPECT_EQ(FilesIn(folder_.Path()),
              (std::set<std::string>{"scan.TIFF", "other.txt", "twice_kv@lk_TXT", "twice.TXT"}));
    EXPECT_EQ(ReadText(folder_ / "twice.TXT"), "waiting");
    EXPECT_EQ(FilesIn(elsewhere.Path()), std::set<std::string>{"x_kv@lk_PDF"});
    EXPECT_EQ(queue_.Count(), 0);

    monitor_.MonitorFolders(false);
    EXPECT_EQ(FilesIn(folder_.Path()).count("scan_kv@lk_TIFF"), 1u);
}

TEST_F(CollectionTest, AFileStrandedByACrashIsCollectedAgainByTheDefaultMask) {
    // A server killed while fax.tif was queued: the next start names it fax.TIFF, which "*.tif" takes.
    WriteFile(folder_ / "fax_kv@lk_TIFF");
    monitor_.MonitorFolders(true);
    EXPECT_EQ(FilesIn(folder_.Path()), std::set<std::string>{"fax.TIFF"});
    WriteFile(folder_ / "fax.TIFF");  // old enough to be taken
    monitor_.MonitorFolders(false);
    EXPECT_EQ(Rows(), std::vector<std::string>{"TIFF fax " + folder_.Path() + " Office Ok"});
}

// A file its dead server had delivered already keeps its locked name and is queued for disposal, not
// given back to be printed again; a record whose file is gone is cleared away.
TEST_F(CollectionTest, TheUnlockPassQueuesADeliveredFileAndClearsStaleRecords) {
    WriteFile(folder_ / "fax_kv@lk_TIFF");
    WriteFile(folder_ / "moved_kv@lk_TIFF");
    std::string problem;
    ASSERT_TRUE(DeliveryRecord::Write(folder_ / "fax_kv@lk_TIFF", problem)) << problem;
    ASSERT_TRUE(DeliveryRecord::Write(folder_ / "moved_kv@lk_TIFF", problem)) << problem;
    fs::remove(folder_ / "moved_kv@lk_TIFF");  // moved by its server, which died before the record went

    monitor_.MonitorFolders(true);
    EXPECT_EQ(FilesIn(folder_.Path()),
              (std::set<std::string>{"fax_kv@lk_TIFF", ".fax_kv@lk_TIFF.delivered"}));
    EXPECT_EQ(Rows(), std::vector<std::string>{"TIFF fax " + folder_.Path() + " Office Ok"});
    EXPECT_NE(monitor_.ClaimOf(folder_ / "fax_kv@lk_TIFF"), nullptr);
}

TEST_F(CollectionTest, LinksAndOverlongNamesAreNeverLockedAndReportedOnce) {
    TempDir outside;
    WriteFile(outside / "secret.txt", "not for you");
    ::chmod((outside / "secret.txt").c_str(), 0400);
    fs::create_symlink(outside / "secret.txt", folder_ / "evil.txt");
    fs::create_directory_symlink(outside.Path(), folder_ / "dir.txt");
    fs::create_symlink(folder_ / "nowhere", folder_ / "dangling.txt");
    const std::string longName = std::string(250, 'n') + ".txt";  // 250 + "_kv@lk_TXT" > 255 bytes
    WriteFile(folder_ / longName);

    monitor_.MonitorFolders(false);
    monitor_.MonitorFolders(false);

    EXPECT_EQ(queue_.Count(), 0);
    EXPECT_EQ(FilesIn(folder_.Path()),
              (std::set<std::string>{"evil.txt", "dir.txt", "dangling.txt", longName}));
    EXPECT_EQ(errors_, (std::vector<std::string>{
                           "Symbolic links are not collected. (" + (folder_ / "evil.txt") + ")",
                           "The file name is too long to lock; the file is left as it is. (" +
                               (folder_ / longName) + ")",
                       }));
    struct stat info {};
    ASSERT_EQ(::stat((outside / "secret.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0400u);
    EXPECT_EQ(ReadText(outside / "secret.txt"), "not for you");
}

TEST_F(CollectionTest, TheUnlockPassLeavesFilesThatALiveServerHolds) {
    // Another server on the same folder: its queued file is claimed for as long as it runs.
    SettingsLL otherSettings;
    QueueModel otherQueue;
    auto other = std::make_unique<FolderMonitor>(otherSettings, otherQueue, MonitorHooks{});
    WriteFile(folder_ / "theirs.txt");
    ASSERT_EQ(other->LockFile("theirs.txt", folder_.Path(), "TXT").baseName, "theirs");
    WriteFile(folder_ / "orphan_kv@lk_TXT");  // left by a server that died

    monitor_.MonitorFolders(true);
    EXPECT_EQ(FilesIn(folder_.Path()), (std::set<std::string>{"theirs_kv@lk_TXT", "orphan.TXT"}));

    other.reset();  // that server ends: its claims go with it
    monitor_.MonitorFolders(true);
    EXPECT_EQ(FilesIn(folder_.Path()), (std::set<std::string>{"theirs.TXT", "orphan.TXT"}));
}

TEST_F(CollectionTest, PendingMovesRunAndEmptyTheList) {
    TempDir target;
    WriteFile(folder_ / "mail.eml", "message");
    std::vector<std::string> moves{(folder_ / "mail.eml") + "|" + (target / "mail.eml"),
                                   (folder_ / "missing") + "|" + (target / "missing")};
    monitor_.RunPendingMoves(moves);
    EXPECT_TRUE(moves.empty());
    EXPECT_EQ(FilesIn(target.Path()), std::set<std::string>{"mail.eml"});
    EXPECT_FALSE(fs::exists(folder_ / "mail.eml"));
}

TEST_F(CollectionTest, ALockedNameNoServerHoldsIsReportedOnceAndOneAServerHoldsIsNot) {
    // Someone dropped b's locked name while the server runs: b.txt could never be locked.
    WriteFile(folder_ / "b_kv@lk_TXT", "dropped");
    WriteFile(folder_ / "b.txt", "waiting");
    // c.txt is queued by another live server; a second c.txt waits for it without a word.
    SettingsLL otherSettings;
    QueueModel otherQueue;
    FolderMonitor other(otherSettings, otherQueue, MonitorHooks{});
    WriteFile(folder_ / "c.txt");
    ASSERT_EQ(other.LockFile("c.txt", folder_.Path(), "TXT").baseName, "c");
    WriteFile(folder_ / "c.txt", "second");

    monitor_.MonitorFolders(false);
    monitor_.MonitorFolders(false);

    EXPECT_EQ(queue_.Count(), 0);
    EXPECT_EQ(FilesIn(folder_.Path()),
              (std::set<std::string>{"b_kv@lk_TXT", "b.txt", "c_kv@lk_TXT", "c.txt"}));
    EXPECT_EQ(errors_, std::vector<std::string>{"The file cannot be locked: " + (folder_ / "b_kv@lk_TXT") +
                                                " is in the way and no server holds it; the file is not "
                                                "collected. (" +
                                                (folder_ / "b.txt") + ")"});
    EXPECT_EQ(ReadText(folder_ / "b_kv@lk_TXT"), "dropped");
}

// A pass with a claim limit takes the first files in the order a whole pass would, and the passes after it
// take the rest in the same order; files seen closed keep that until they are taken.
TEST_F(CollectionTest, APassStoppedAtItsLimitLeavesTheRestInOrderForTheNext) {
    monitor_.SetMinimumFileAge(3600);
    std::map<std::pair<dev_t, ino_t>, std::string> closed;
    for (const char* name : {"e.txt", "b.tif", "d.txt", "a.tif", "c.tif"}) {
        WriteFile(folder_ / name, "x", 0);
        struct stat info {};
        ASSERT_EQ(::stat((folder_ / name).c_str(), &info), 0);
        closed[{info.st_dev, info.st_ino}] = folder_ / name;
    }
    WriteFile(folder_ / "new.tif", "x", 0);  // not seen closed: waits for its age whatever the limit
    monitor_.SetClosedFiles(closed);
    const std::string f = folder_.Path();
    const struct {
        size_t limit;
        std::vector<std::string> rows;
        bool unfinished;
    } passes[] = {
        {2, {"TIFF a", "TIFF b"}, true},
        {2, {"TIFF a", "TIFF b", "TIFF c", "TXT d"}, true},
        {2, {"TIFF a", "TIFF b", "TIFF c", "TXT d", "TXT e"}, false},
    };
    for (const auto& pass : passes) {
        monitor_.MonitorFolders(false, pass.limit);
        std::vector<std::string> rows;
        for (const std::string& row : Rows()) {
            rows.push_back(row.substr(0, row.find(' ', row.find(' ') + 1)));
        }
        EXPECT_EQ(rows, pass.rows);
        EXPECT_EQ(monitor_.Unfinished(), pass.unfinished);
        EXPECT_EQ(monitor_.HeldBack(), 1);  // new.tif
    }
    EXPECT_EQ(FilesIn(f), (std::set<std::string>{"a_kv@lk_TIFF", "b_kv@lk_TIFF", "c_kv@lk_TIFF",
                                                 "d_kv@lk_TXT", "e_kv@lk_TXT", "new.tif"}));
}

TEST_F(CollectionTest, AWriterThatComesBackAfterItsCloseWaitsForItsFilesAge) {
    monitor_.SetMinimumFileAge(2);
    auto closed = [this](const std::vector<std::string>& names) {
        std::map<std::pair<dev_t, ino_t>, std::string> files;
        for (const std::string& name : names) {
            struct stat info {};
            EXPECT_EQ(::stat((folder_ / name).c_str(), &info), 0);
            files[{info.st_dev, info.st_ino}] = folder_.Path() + "/" + name;
        }
        monitor_.SetClosedFiles(files);
    };
    // A logger's first line, closed: taken at once, as any file seen closed.
    WriteFile(folder_ / "log.txt", "line 1\n", 0);
    closed({"log.txt"});
    monitor_.MonitorFolders(false);
    ASSERT_EQ(Rows(), std::vector<std::string>{"TXT log " + folder_.Path() + " Office Ok"});
    // Printed and gone, as job processing leaves it.
    ASSERT_TRUE(fs::remove(folder_ / "log_kv@lk_TXT"));
    monitor_.ReleaseClaim(folder_ / "log_kv@lk_TXT");
    queue_.Clear();

    // It opens the name again, appends and closes: a writer that comes back. Its file now waits for its
    // age, while a file written once and closed beside it is still taken at once.
    WriteFile(folder_ / "log.txt", "line 2\n", 0);
    WriteFile(folder_ / "once.txt", "report", 0);
    closed({"log.txt", "once.txt"});
    monitor_.MonitorFolders(false);
    EXPECT_EQ(Rows(), std::vector<std::string>{"TXT once " + folder_.Path() + " Office Ok"});
    EXPECT_EQ(monitor_.HeldBack(), 1);
    std::ofstream(folder_ / "log.txt", std::ios::app) << "line 3\n";
    closed({"log.txt"});
    monitor_.MonitorFolders(false);
    EXPECT_EQ(queue_.Count(), 1);

    // Once the writer has been quiet for the minimum age, all it wrote is taken in one piece.
    WriteFile(folder_ / "log.txt", "line 2\nline 3\n", 3);
    monitor_.MonitorFolders(false);
    ASSERT_EQ(queue_.Count(), 2);
    EXPECT_EQ(ReadText(folder_ / "log_kv@lk_TXT"), "line 2\nline 3\n");
}
