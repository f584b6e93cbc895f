/*
 * Runs Disposition and ErrorFile against real temporary folders. A file under its locked name is
 * moved to a destination or into "failed", taking a numbered name where the plain one is in use.
 * Log lines go to print.log, which bears the name print.tmp while a writer holds it, so the tests
 * plant either file to imitate live or dead writers. Failures reach RecordingErrors, whose lines
 * are compared with the expected text.
 */
#include "queue/disposition.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include "queue/error_file.h"
#include "queue_fixture.h"

namespace {

// Keeps reports in memory as "message (detail)", the same form ErrorFile writes, so a test can
// check both the wording and that nothing was reported.
class RecordingErrors : public ErrorReporter {
  public:
    void WriteErrorLine(const char* message, const char* detail) override {
        lines.push_back(std::string(message) + " (" + detail + ")");
    }
    std::vector<std::string> lines;
};

// Splits at "\n" only, so the "\r" that ends a log line stays in the result and the expected
// strings have to include it.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

// The plain name is a file, _2 is a link and _3 is a folder, so the search has to go on to
// report_4.TIFF. Anything at a name counts as taken, whatever its kind; writing through the link
// would change the target outside.
TEST(DisposeFile, NeverReplacesAnythingAtTheDestination) {
    TempDir in, out, outside;
    RecordingErrors errors;
    Disposition disposition(errors);
    WriteFile(out / "report.TIFF", "older and longer");
    WriteFile(outside / "target", "not ours");
    fs::create_symlink(outside / "target", out / "report_2.TIFF");  // a link planted at the next name
    fs::create_directory(out / "report_3.TIFF");
    // The locked name is made of the base name and the type given to DisposeFile: "report" and
    // "TIFF" give report_kv@lk_TIFF.
    WriteFile(in / "report_kv@lk_TIFF", "new");
    ::chmod((in / "report_kv@lk_TIFF").c_str(), 0440);

    // Receives the final path, which the caller can't work out from its arguments because the
    // number depends on what is in the folder.
    std::string placed;
    EXPECT_EQ(
        disposition.DisposeFile("report", in.Path() + "/", "report", out.Path() + "/", "TIFF", true, &placed),
        DisposeResult::Moved);
    EXPECT_EQ(placed, out / "report_4.TIFF");
    EXPECT_EQ(ReadText(out / "report_4.TIFF"), "new");
    EXPECT_EQ(ReadText(out / "report.TIFF"), "older and longer");
    EXPECT_EQ(ReadText(outside / "target"), "not ours");
    EXPECT_TRUE(FilesIn(in.Path()).empty());
    EXPECT_TRUE(errors.lines.empty());
    // The server changes no file's modes.
    struct stat info {};
    ASSERT_EQ(::stat((out / "report_4.TIFF").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0440u);
}

TEST(DisposeFile, AMissingOrLoopingDestinationFolderIsReportedAndTheFileUntouched) {
    TempDir in;
    RecordingErrors errors;
    Disposition disposition(errors);
    WriteFile(in / "scan_kv@lk_TIFF");
    std::string missing = in / "no-such-folder";

    EXPECT_EQ(disposition.DisposeFile("scan", in.Path(), "scan", missing, "TIFF", true),
              DisposeResult::NoFolder);
    // "/./" spells the collection folder differently, so comparing the two strings would not
    // notice that they are the same place.
    EXPECT_EQ(disposition.DisposeFile("scan", in.Path(), "scan", in.Path() + "/./", "TIFF", true),
              DisposeResult::NoFolder);
    EXPECT_EQ(errors.lines, (std::vector<std::string>{
                                "Directory doesn't exist. (" + missing + ")",
                                "The destination folder is the collection folder. (" + in.Path() + "/./)"}));
    EXPECT_EQ(FilesIn(in.Path()), std::set<std::string>{"scan_kv@lk_TIFF"});
}

TEST(DisposeFile, AcrossFileSystemsTheCopyIsCompleteBeforeItGetsItsName) {
    // /dev/shm is a tmpfs on Linux, the temporary folder usually is not; skip where both are one.
    struct stat shm {
    }, tmp{};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(fs::temp_directory_path().c_str(), &tmp) != 0 ||
        shm.st_dev == tmp.st_dev || ::access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "needs /dev/shm on another file system";
    }
    TempDir in;
    std::string out = "/dev/shm/kelvane-dispose-XXXXXX";
    // mkdtemp replaces the X's inside the string itself, so from here on `out` holds the name of
    // the real folder.
    ASSERT_NE(::mkdtemp(out.data()), nullptr);
    RecordingErrors errors;
    Disposition disposition(errors);
    WriteFile(in / "a_kv@lk_PDF", std::string(300000, 'p'));
    ::chmod((in / "a_kv@lk_PDF").c_str(), 0604);
    WriteFile(out + "/a.PDF", "kept");

    // A rename can't cross file systems, so this move has to copy the data and then delete the
    // source.
    EXPECT_EQ(disposition.DisposeFile("a", in.Path(), "a", out, "PDF", true), DisposeResult::Moved);
    // The exact listing also shows that no partly written or temporary file stays beside the
    // finished copy.
    EXPECT_EQ(FilesIn(out), (std::set<std::string>{"a.PDF", "a_2.PDF"}));
    EXPECT_EQ(ReadText(out + "/a.PDF"), "kept");
    EXPECT_EQ(ReadText(out + "/a_2.PDF"), std::string(300000, 'p'));
    struct stat info {};
    ASSERT_EQ(::stat((out + "/a_2.PDF").c_str(), &info), 0);
    // The copy is a new file, so its mode has to be carried over from the source; a rename would
    // have kept it by itself.
    EXPECT_EQ(info.st_mode & 0777, 0604u);
    EXPECT_TRUE(FilesIn(in.Path()).empty());
    fs::remove_all(out);
}

TEST(DisposeFile, AFullDiskKeepsTheSourceAndEveryArchivedFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    TempDir in, mountPoint;
    if (std::system(
            ("mount -t tmpfs -o size=64k kelvane-full " + mountPoint.Path() + " 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    RecordingErrors errors;
    Disposition disposition(errors);
    WriteFile(mountPoint / "big.TIFF", "archived earlier");
    // 256 KiB can't fit in the 64 KiB file system, so the copy runs out of space part of the way
    // through.
    WriteFile(in / "big_kv@lk_TIFF", std::string(256 * 1024, 'b'));

    EXPECT_EQ(disposition.DisposeFile("big", in.Path(), "big", mountPoint.Path(), "TIFF", true),
              DisposeResult::Failed);
    EXPECT_EQ(ReadText(in / "big_kv@lk_TIFF").size(), 256u * 1024);
    // The unfinished copy has been removed again, and the earlier file still has its name. The
    // source was checked first, as it is now the only full copy.
    EXPECT_EQ(FilesIn(mountPoint.Path()), std::set<std::string>{"big.TIFF"});
    EXPECT_EQ(ReadText(mountPoint / "big.TIFF"), "archived earlier");
    std::system(("umount " + mountPoint.Path()).c_str());
}

TEST(SetAside, MovesIntoTheFailedFolderUnderAFreeName) {
    TempDir in, outside;
    RecordingErrors errors;
    Disposition disposition(errors);
    WriteFile(in / "a_kv@lk_PNG", "one");
    EXPECT_EQ(disposition.SetAside(in / "a_kv@lk_PNG", in.Path(), "a.b.png"), in / "failed/a.b.png");
    WriteFile(in / "a_kv@lk_PNG", "two");
    // The number goes before the last dot only: "a.b.png" becomes "a.b_2.png", not "a_2.b.png".
    EXPECT_EQ(disposition.SetAside(in / "a_kv@lk_PNG", in.Path(), "a.b.png"), in / "failed/a.b_2.png");
    EXPECT_EQ(ReadText(in / "failed/a.b.png"), "one");

    // A link planted as "failed" does not lead the file out of the collection folder.
    TempDir other;
    fs::create_directory_symlink(outside.Path(), other / "failed");
    WriteFile(other / "x_kv@lk_PNG");
    // An empty result means that nothing was moved; the file keeps its locked name in the
    // collection folder.
    EXPECT_EQ(disposition.SetAside(other / "x_kv@lk_PNG", other.Path(), "x.png"), "");
    EXPECT_TRUE(fs::exists(other / "x_kv@lk_PNG"));
    EXPECT_TRUE(FilesIn(outside.Path()).empty());
}

TEST(PrintLog, LinesAreAppendedUnderTheRenameLock) {
    TempDir in;
    RecordingErrors errors;
    Disposition disposition(errors);

    disposition.WriteLogLine(in.Path() + "/", in / "a.TIFF");
    // A companion left behind by a writer that died is taken back as the log.
    fs::rename(in / "print.log", in / "print.tmp");
    // The text is read before the file is rewritten, so the content stays the same and only its
    // age changes.
    WriteFile(in / "print.tmp", ReadText(in / "print.tmp"), 60);
    disposition.WriteLogLine(in.Path() + "/", in / "b.PNG");

    EXPECT_EQ(FilesIn(in.Path()), std::set<std::string>{"print.log"});
    std::vector<std::string> lines = Lines(ReadText(in / "print.log"));
    ASSERT_EQ(lines.size(), 2u);
    // "Mon Jan 03 09:05:07 2005 /path\r"
    EXPECT_EQ(lines[0].size(), 24 + 1 + (in / "a.TIFF").size() + 1);
    // The time stamp takes 24 characters and a space follows, so the path starts at index 25.
    EXPECT_EQ(lines[0].substr(25), in / "a.TIFF\r");
    EXPECT_EQ(lines[1].substr(25), in / "b.PNG\r");
    EXPECT_TRUE(errors.lines.empty());
}

TEST(PrintLog, ControlCharactersCannotForgeALineAndALinkIsNotWrittenThrough) {
    TempDir in, outside;
    RecordingErrors errors;
    Disposition disposition(errors);
    disposition.WriteLogLine(in.Path() + "/", in / "x\r\nMon Jan 01 00:00:00 2001 forged.TXT");
    // Written raw, the "\r\n" in the name would end the line and the rest would pass for an entry
    // of its own. Escaped as \x0D and \x0A it stays within one line.
    std::vector<std::string> lines = Lines(ReadText(in / "print.log"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(25), in / "x\\x0D\\x0AMon Jan 01 00:00:00 2001 forged.TXT\r");

    TempDir linked;
    WriteFile(outside / "victim", "untouched");
    fs::create_symlink(outside / "victim", linked / "print.log");
    disposition.WriteLogLine(linked.Path() + "/", linked / "a.TXT");
    EXPECT_EQ(ReadText(outside / "victim"), "untouched");
}

TEST(PrintLog, ACompanionLeftByAKilledWriterIsTakenBackAtOnceAHeldOneIsNot) {
    TempDir in;
    RecordingErrors errors;
    // A writer killed while it held the log: "print.tmp" stays, unlocked, a few seconds old.
    WriteFile(in / "print.tmp", "earlier\r\n", 3);
    Disposition disposition(errors, LogLockPolicy{20, 10, 300});
    disposition.WriteLogLine(in.Path() + "/", "/in/a.TXT");
    EXPECT_TRUE(errors.lines.empty());
    EXPECT_EQ(FilesIn(in.Path()), std::set<std::string>{"print.log"});
    EXPECT_EQ(ReadText(in / "print.log").substr(0, 9), "earlier\r\n");

    // A live writer holds its companion locked: it is left alone however old it looks.
    fs::rename(in / "print.log", in / "print.tmp");
    WriteFile(in / "print.tmp", "held\r\n", 10);
    // Opened before the fork because a flock belongs to the open file, which parent and child
    // share. After the parent closes its descriptor, the child's copy keeps the lock until the
    // child is killed.
    int held = ::open((in / "print.tmp").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // The child locks on its own time, so the parent sleeps 200 ms before it tries to write.
    pid_t child = ::fork();
    if (child == 0) {
        ::flock(held, LOCK_EX);
        ::pause();
        ::_exit(0);
    }
    ::close(held);
    ::usleep(200000);
    Disposition impatient(errors, LogLockPolicy{3, 10, 300});
    impatient.WriteLogLine(in.Path() + "/", "/in/b.TXT");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The first write was seen to report nothing, so this one line comes from the second writer
    // giving up.
    EXPECT_EQ(errors.lines.size(), 1u);
    EXPECT_EQ(ReadText(in / "print.tmp"), "held\r\n");
}

TEST(PrintLog, GivesUpAfterTwentyAttempts) {
    TempDir in;
    RecordingErrors errors;
    Disposition disposition(errors, LogLockPolicy{20, 1, 30});
    WriteFile(in / "print.log", "kept\r\n");
    // Here print.log exists beside its companion. Taking print.tmp back by a rename would replace
    // the log and lose "kept", so both files have to come out unchanged.
    WriteFile(in / "print.tmp", "held\r\n");

    disposition.WriteLogLine(in.Path() + "/", "/in/x.TXT");
    std::string log = in / "print.log";
    // The report names both the log and the path that could not be entered, so the lost entry can
    // still be found.
    EXPECT_EQ(errors.lines,
              std::vector<std::string>{"Failed to write log:" + log + " with /in/x.TXT (" + log + ")"});
    EXPECT_EQ(ReadText(in / "print.log"), "kept\r\n");
    EXPECT_EQ(ReadText(in / "print.tmp"), "held\r\n");
}

TEST(PrintLog, TwoProcessesAppendingLoseNoLine) {
    TempDir in;
    constexpr int kLines = 500;
    pid_t children[2];
    for (int writer = 0; writer < 2; ++writer) {
        children[writer] = ::fork();
        ASSERT_GE(children[writer], 0);
        // The child builds its own objects and leaves through _exit, so it never returns into the
        // test runner. Its exit code is the only way its error lines reach the parent.
        if (children[writer] == 0) {
            RecordingErrors errors;
            Disposition disposition(errors, LogLockPolicy{1000, 1, 30});
            for (int i = 0; i < kLines; ++i) {
                // Every entry is distinct, such as "/w1/37", so a lost or doubled one can be told
                // apart.
                disposition.WriteLogLine(in.Path() + "/",
                                         "/w" + std::to_string(writer) + "/" + std::to_string(i));
            }
            ::_exit(errors.lines.empty() ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<std::string> lines = Lines(ReadText(in / "print.log"));
    EXPECT_EQ(lines.size(), 2u * kLines);
    // The count alone would miss one line lost and another written twice. Without their time
    // stamps, 1000 different entries prove that each arrived once.
    std::set<std::string> unique;
    for (const std::string& line : lines) {
        unique.insert(line.substr(25));
    }
    EXPECT_EQ(unique.size(), 2u * kLines);
    EXPECT_EQ(FilesIn(in.Path()), std::set<std::string>{"print.log"});
}

TEST(ErrorFileTest, LinesGoToTheFileOrToStandardError) {
    TempDir folder;
    // With or without a final slash, the folder has to give the same path.
    for (const std::string& path : {folder.Path(), folder.Path() + "/"}) {
        ErrorFile errors(path);
        EXPECT_EQ(errors.Path(), folder / "kelvane_errors.err");
    }
    EXPECT_EQ(ErrorFile("").Path(), "/kelvane_errors.err");

    ErrorFile errors(folder.Path());
    errors.WriteErrorLine("Directory doesn't exist.", "/out");
    errors.WriteErrorLine("second", "x");
    EXPECT_EQ(ReadText(folder / "kelvane_errors.err"), "Directory doesn't exist. (/out)\r\nsecond (x)\r\n");

    // The missing folder is not created; the line goes to standard error instead of being dropped.
    ErrorFile nowhere(folder / "missing");
    ::testing::internal::CaptureStderr();
    nowhere.WriteErrorLine("lost?", "no");
    std::string seen = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(seen.find("lost? (no)"), std::string::npos);
}

TEST(SetAside, TheFailedFolderTakesTheCollectionFoldersGroupAndGroupPermissions) {
    struct Case {
        const char* label;
        mode_t collection;
        mode_t failed;  // with a umask of 027
    };
    const Case cases[] = {
        {"group may write, set-group-ID", 02770, 02770},
        {"group may write", 0770, 0770},
        {"group may read", 0750, 0750},
        {"private", 0700, 0700},
        {"open to all", 0777, 0770},
    };
    // Under this mask a folder made with 0777 comes out as 0750. The cases that expect 0770
    // therefore need the group's write permission set after creation, while "open to all" shows
    // that rights for others are not passed on. The variable hides the function's name, hence the
    // "::".
    const mode_t umask = ::umask(027);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir in;
        ::chmod(in.Path().c_str(), c.collection);
        // Another group than the creator's own, as a shared drop folder has.
        const gid_t group = ::getgid() == 0 ? 4242 : ::getgid();
        // An owner of -1 leaves the owner as it is. An ordinary user may give a folder only to a
        // group he belongs to, so the foreign group is used only when running with group 0.
        if (::chown(in.Path().c_str(), static_cast<uid_t>(-1), group) != 0) {
            GTEST_SKIP() << "cannot give the folder a group";
        }
        WriteFile(in / "a_kv@lk_PNG", "one");
        RecordingErrors errors;
        Disposition disposition(errors);
        ASSERT_EQ(disposition.SetAside(in / "a_kv@lk_PNG", in.Path(), "a.png"), in / "failed/a.png");
        struct stat info {};
        ASSERT_EQ(::stat((in / "failed").c_str(), &info), 0);
        // The mask has four digits so that the set-group-ID bit is compared as well.
        EXPECT_EQ(info.st_mode & 07777, c.failed);
        EXPECT_EQ(info.st_gid, group);
    }
    ::umask(umask);
}
