// The trace line of a finished job, and the line for a job that went to the built-in printer because its
// setting named none.
#include "queue/job_trace.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "support/captured_stderr.h"
#include "support/temp_dir.h"

namespace {

// Builds a successful job with fixed names; tests that need a failure change the copy they get.
JobRecord Printed(const std::string& printer, int cupsJob, int pages) {
    JobRecord record;
    record.file = "photo.png";
    record.folder = "/srv/in";
    record.setting = "Office";
    record.type = "PNG";
    record.printer = printer;
    record.cupsJob = cupsJob;
    record.pages = pages;
    record.outcome = "printed";
    return record;
}

// Counts line ends, so a last line without one would not be included.
long Lines(const std::string& text) {
    return std::count(text.begin(), text.end(), '\n');
}

}  // namespace

TEST(JobTraceTest, TheLineNamesEveryFieldAndQuotesWhatIsNotOneWord) {
    // The -1 stands for an unknown number of pages and is written as "unknown", whereas a CUPS job
    // number of 0 is written as it is.
    JobRecord failed = Printed("kv-held", 0, -1);
    // Quotes and line breaks in a file name must be escaped, here to \" and \x0A, or one job could
    // look like several lines or fields.
    failed.file = "re \"port\"\nx.png";
    failed.setting = "Front desk";
    failed.outcome = "failed";
    failed.reason = "Unable to read the image";
    // An empty owner is written as "unknown", and the reason appears at the end for the failed
    // job. Values are quoted when they hold more than one plain word, such as "Front desk".
    struct Case {
        const char* label;
        JobRecord record;
        std::string owner;
        std::string line;
    } cases[] = {
        {"printed", Printed("kv-held", 12, 3), "alice",
         "job printed: file=/srv/in/photo.png setting=Office type=PNG printer=kv-held cups-job=12 pages=3 "
         "owner=alice"},
        {"hostile name, failed", failed, "",
         "job failed: file=\"/srv/in/re \\\"port\\\"\\x0Ax.png\" setting=\"Front desk\" type=PNG "
         "printer=kv-held cups-job=0 pages=unknown owner=unknown reason=\"Unable to read the image\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JobTraceLine(c.record, c.owner), c.line) << c.label;
    }
}

TEST(JobTraceTest, AJobOnTheBuiltInPrinterThatNoPrinterWasNamedForGetsASecondLine) {
    // The second line needs two things at once: the job ended on KelvanePDF, and the setting did
    // not ask for it. Asking for KelvanePDF by name gives one line, and so does "default" when it
    // leads to a CUPS printer.
    struct Case {
        const char* label;
        std::string printerSetting;
        std::string printedOn;
        long lines;
        std::string why;
    } cases[] = {
        {"default", "default", "KelvanePDF", 2, "the setting names no printer"},
        {"not installed", "gone-printer", "KelvanePDF", 2, "the printer gone-printer is not installed"},
        {"named", "KelvanePDF", "KelvanePDF", 1, ""},
        {"CUPS default", "default", "kv-printer", 1, ""},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so the count covers the lines of this job alone.
        CapturedStderr captured;
        TraceJob(Printed(c.printedOn, 0, 1), "alice", c.printerSetting);
        const std::string text = captured.Text();
        EXPECT_EQ(Lines(text), c.lines) << c.label << ": " << text;
        EXPECT_NE(text.find(" kelvane: job printed: file=/srv/in/photo.png"), std::string::npos) << c.label;
        if (c.lines == 2) {
            EXPECT_NE(text.find("job went to the built-in printer KelvanePDF: " + c.why), std::string::npos)
                << c.label << ": " << text;
        }
    }
}

TEST(JobTraceTest, TheOwnerIsTheFilesUserNameAndEmptyForNoFile) {
    TempDir folder;
    const std::string file = folder.File("a.txt");
    std::ofstream(file) << "x";
    // The file just written belongs to the effective user of this process, so that user's name is
    // what FileOwner must return.
    const passwd* self = ::getpwuid(::geteuid());
    ASSERT_NE(self, nullptr);

    EXPECT_EQ(FileOwner(file), self->pw_name);
    EXPECT_EQ(FileOwner(folder.File("missing")), "");
}
