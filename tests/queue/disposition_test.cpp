#include "queue/disposition.h"

#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "queue/error_file.h"
#include "queue_fixture.h"

namespace {

class RecordingErrors : public ErrorReporter {
  public:
    void WriteErrorLine(const char* message, const char* detail) override {
        lines.push_back(std::string(message) + " (" + detail + ")");
    }
    std::vector<std::string> lines;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

TEST(DisposeFile, MovesTheLockedFileReplacingAnOlderCopy) {
    TempFolder in, out;
    RecordingErrors errors;
    Disposition disposition("_kv@lk_", errors);
    WriteFile(in / "report_old_kv@lk_TIFF", "new");
    WriteFile(out / "report_old.TIFF", "older and longer");
    ::chmod((in / "report_old_kv@lk_TIFF").c_str(), 0444);

    EXPECT_EQ(
        disposition.DisposeFile("report_old", in.Path() + "/", "report_old", out.Path() + "/", "TIFF", true),
        DisposeResult::Moved);
    EXPECT_EQ(ReadText(out / "report_old.TIFF"), "new");
    EXPECT_TRUE(FilesIn(in.Path()).empty());
    EXPECT_TRUE(errors.lines.empty());
}

TEST(DisposeFile, AMissingDestinationFolderIsReportedAndTheFileKept) {
    TempFolder in;
    RecordingErrors errors;
    Disposition disposition("_kv@lk_", errors);
    WriteFile(in / "scan_kv@lk_TIFF");
    std::string missing = in / "no-such-folder";

    EXPECT_EQ(disposition.DisposeFile("scan", in.Path(), "scan", missing, "TIFF", true), DisposeResult::Kept);
    EXPECT_EQ(errors.lines, std::vector<std::string>{"Directory doesn't exist. (" + missing + ")"});
    EXPECT_EQ(FilesIn(in.Path()), std::set<std::string>{"scan_kv@lk_TIFF"});
}

TEST(DisposeFile, AFailedCopyKeepsTheSource) {
    TempFolder in, out;
    RecordingErrors errors;
    Disposition disposition("_kv@lk_", errors);
    WriteFile(in / "a_kv@lk_PDF");
    fs::create_directory(out / "a.PDF");  // the destination name is taken by a folder
    EXPECT_EQ(disposition.DisposeFile("a", in.Path(), "a", out.Path(), "PDF", true), DisposeResult::Failed);
    EXPECT_TRUE(fs::exists(in / "a_kv@lk_PDF"));
}

TEST(UnmarkedPath, ReplacesTheFirstMarkerByAFullStop) {
    RecordingErrors errors;
    Disposition disposition("_kv@lk_", errors);
    EXPECT_EQ(disposition.UnmarkedPath("/in/report_old_kv@lk_TIFF"), "/in/report_old.TIFF");
    EXPECT_EQ(disposition.UnmarkedPath("/in/plain.txt"), "/in/plain.txt");
}

TEST(PrintLog, LinesAreAppendedUnderTheRenameLock) {
    TempFolder in;
    RecordingErrors errors;
    Disposition disposition("_kv@lk_", errors);

    disposition.WriteLogLine(in.Path() + "/", in / "a.TIFF");
    // A companion left behind by a writer that died is taken back as the log.
    fs::rename(in / "print.log", in / "print.tmp");
    WriteFile(in / "print.tmp", ReadText(in / "print.tmp"), 60);
    disposition.WriteLogLine(in.Path() + "/", in / "b.PNG");

    EXPECT_EQ(FilesIn(in.Path()), std::set<std::string>{"print.log"});
    std::vector<std::string> lines = Lines(ReadText(in / "print.log"));
    ASSERT_EQ(lines.size(), 2u);
    // "Mon Jan 03 09:05:07 2005 /path\r"
    EXPECT_EQ(lines[0].size(), 24 + 1 + (in / "a.TIFF").size() + 1);
    EXPECT_EQ(lines[0].substr(25), in / "a.TIFF\r");
    EXPECT_EQ(lines[1].substr(25), in / "b.PNG\r");
    EXPECT_TRUE(errors.lines.empty());
}

TEST(PrintLog, GivesUpAfterTwentyAttempts) {
    TempFolder in;
    RecordingErrors errors;
    Disposition disposition("_kv@lk_", errors, LogLockPolicy{20, 1, 30});
    WriteFile(in / "print.log", "kept\r\n");
    WriteFile(in / "print.tmp", "held\r\n");

    disposition.WriteLogLine(in.Path() + "/", "/in/x.TXT");
    std::string log = in / "print.log";
    EXPECT_EQ(errors.lines,
              std::vector<std::string>{"Failed to write log:" + log + " with /in/x.TXT (" + log + ")"});
    EXPECT_EQ(ReadText(in / "print.log"), "kept\r\n");
    EXPECT_EQ(ReadText(in / "print.tmp"), "held\r\n");
}

TEST(PrintLog, TwoProcessesAppendingLoseNoLine) {
    TempFolder in;
    constexpr int kLines = 500;
    pid_t children[2];
    for (int writer = 0; writer < 2; ++writer) {
        children[writer] = ::fork();
        ASSERT_GE(children[writer], 0);
        if (children[writer] == 0) {
            RecordingErrors errors;
            Disposition disposition("_kv@lk_", errors, LogLockPolicy{1000, 1, 30});
            for (int i = 0; i < kLines; ++i) {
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
    std::set<std::string> unique;
    for (const std::string& line : lines) {
        unique.insert(line.substr(25));
    }
    EXPECT_EQ(unique.size(), 2u * kLines);
    EXPECT_EQ(FilesIn(in.Path()), std::set<std::string>{"print.log"});
}

TEST(ErrorFileTest, LinesGoToTheFileOrToStandardError) {
    TempFolder folder;
    for (std::string path : {folder.Path(), folder.Path() + "/"}) {
        ErrorFile errors(path);
        EXPECT_EQ(errors.Path(), folder / "kelvane_errors.err");
    }
    EXPECT_EQ(ErrorFile("").Path(), "/kelvane_errors.err");

    ErrorFile errors(folder.Path());
    errors.WriteErrorLine("Directory doesn't exist.", "/out");
    errors.WriteErrorLine("second", "x");
    EXPECT_EQ(ReadText(folder / "kelvane_errors.err"), "Directory doesn't exist. (/out)\r\nsecond (x)\r\n");

    ErrorFile nowhere(folder / "missing");
    ::testing::internal::CaptureStderr();
    nowhere.WriteErrorLine("lost?", "no");
    std::string seen = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(seen.find("lost? (no)"), std::string::npos);
}
