// The whole road of a file through a real CUPS scheduler (scripts/test-spooler): collection, job
// processing, the image engine, disposition and the print log. kv-held holds every job, so its jobs stay
// queued and their documents can be read back; kv-printer is the scheduler's default.
#include <cups/cups.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/time.h>
#include <unistd.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "queue/controller.h"
#include "queue/job_processor.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"
#include "support/captured_stderr.h"
#include "support/pdf_probe.h"
#include "support/server_start.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary, so that CR LF pairs reach the comparisons unchanged. A file that does not exist
// gives an empty string, the same as an empty file.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Puts the access and modification times 60 seconds back, so that a file written a moment ago does
// not look fresh to the collection.
void SetOld(const std::string& path) {
    struct timeval times[2];
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= 60;
    times[1] = times[0];
    ::utimes(path.c_str(), times);
}

// One CUPS job, with its strings copied so that they outlive the array libcups returned.
struct Job {
    int id;
    std::string title;
    std::string user;
};

// Lists the jobs of all users (the 0) that are not yet finished. A failed request gives a count of
// -1 and so an empty list: an empty result alone does not prove that the scheduler answered.
std::vector<Job> ActiveJobs(const char* printer) {
    cups_job_t* jobs = nullptr;
    int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer, 0, CUPS_WHICHJOBS_ACTIVE);
    std::vector<Job> result;
    // A count of -1 turned into an unsigned size would ask for an enormous reserve and throw.
    result.reserve(count > 0 ? count : 0);
    for (int i = 0; i < count; ++i) {
        result.push_back({jobs[i].id, jobs[i].title, jobs[i].user});
    }
    // The titles and users belong to this array, so it is freed only after the loop has copied
    // them.
    cupsFreeJobs(count, jobs);
    return result;
}

// Counts finished jobs as well, for printers that may complete a job before the test can look at
// it.
int AllJobs(const char* printer) {
    cups_job_t* jobs = nullptr;
    int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printer, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count, jobs);
    return count;
}

class EndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("KELVANE_TEST_SPOOLER")) {
            GTEST_SKIP() << "needs the test spooler (scripts/test-spooler)";
        }
        // libcups lets these two variables override the scheduler's default printer, and a test
        // below relies on that default being kv-printer.
        unsetenv("LPDEST");
        unsetenv("PRINTER");
        // Jobs left by an interrupted run would spoil the job counts. The last argument purges the
        // jobs rather than just cancelling them.
        for (const char* printer : {"kv-held", "kv-printer", "kv-second"}) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, printer, CUPS_JOBID_ALL, 1);
        }
        // program_ ends in a slash and in_ and out_ do not, so file names are appended to program_
        // directly and to the others after a "/".
        program_ = root_.path().toStdString() + "/program/";
        in_ = root_.path().toStdString() + "/in";
        out_ = root_.path().toStdString() + "/out";
        for (const std::string& folder : {program_, in_, out_}) {
            fs::create_directories(folder);
        }
        // The setting Office collects PNG files from in/ and prints them on kv-held, landscape, on a user
        // paper of 100 x 150 mm, moving printed files to out/ and logging them.
        auto* setting = new SettingsLLEntry();
        // The defaults come first, so that the values in the table below have the last word.
        ApplyNewSettingDefaults(*setting, "Courier New");
        // SetField takes every value as text, numbers and flags included. The JPG printer is one
        // that does not exist, for the test of the default printer.
        const std::pair<unsigned, std::string> fields[] = {
            {SettingsLLEntry::Name, "Office"},
            {SettingsLLEntry::Path, in_},
            {SettingsLLEntry::PngPrinter, "kv-held"},
            {SettingsLLEntry::PngOrientation, "1"},
            {SettingsLLEntry::PngWidth, "100"},
            {SettingsLLEntry::PngHeight, "150"},
            {SettingsLLEntry::PngMoveDir, out_},
            {SettingsLLEntry::WriteLogEntry, "1"},
            {SettingsLLEntry::JpgPrinter, "no-such-printer"},
        };
        for (const auto& [id, value] : fields) {
            setting->SetField(id, value.c_str());
        }
        // Fills controller_ and processor_. Each status text replaces the one before, so
        // lastStatus_ holds the latest only.
        StartServer(program_, setting, controller_, processor_,
                    [this](const std::string& text) { lastStatus_ = text; });
    }
    void TearDown() override {
        for (const char* printer : {"kv-held", "kv-printer", "kv-second"}) {
            cupsCancelJob2(CUPS_HTTP_DEFAULT, printer, CUPS_JOBID_ALL, 1);
        }
    }

    // Saves a 200 x 100 pixel image in the collected folder and backdates it. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    void Drop(const std::string& name, const char* format) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        ASSERT_TRUE(image.save(QString::fromStdString(in_ + "/" + name), format));
        SetOld(in_ + "/" + name);
    }
    // Sends filler jobs straight to CUPS, past the controller, so they load the spooler without
    // appearing in the controller's queue. cupsPrintFile returns 0 on failure.
    void Submit(const char* printer, int jobs) {
        std::string path = root_.path().toStdString() + "/filler.txt";
        std::ofstream(path) << "filler\n";
        for (int i = 0; i < jobs; ++i) {
            ASSERT_GT(cupsPrintFile(printer, path.c_str(), "filler", 0, nullptr), 0) << cupsLastErrorString();
        }
    }
    std::string Errors() const { return ReadText(program_ + "kelvane_errors.err"); }

    // Declared first and so destroyed last: the folder is still there while the processor and the
    // controller are torn down.
    QTemporaryDir root_;
    std::string program_, in_, out_;
    std::unique_ptr<Controller> controller_;
    std::unique_ptr<JobProcessor> processor_;
    std::string lastStatus_;
};

}  // namespace

TEST_F(EndToEndTest, ADroppedImageIsPrintedOnTheSettingsPrinterMovedAndLogged) {
    Drop("photo.png", "PNG");
    CollectEverything(*controller_);
    ASSERT_EQ(controller_->Queue().Count(), 1);
    // Capturing starts after collection, so the text holds only what the processing tick writes.
    CapturedStderr trace;
    controller_->tmrProcessJobsTimer();
    const std::string traced = trace.Text();

    std::vector<Job> jobs = ActiveJobs("kv-held");
    ASSERT_EQ(jobs.size(), 1u);
    // The title carries the extension in capitals, although the file was dropped as photo.png.
    EXPECT_EQ(jobs[0].title, "DavodavOvi: " + in_ + "/photo.PNG");
    char document[32];
    // CUPS names a spooled document after its job number, padded to five digits, and the
    // document's number: job 7 gives /d00007-001.
    std::snprintf(document, sizeof document, "/d%05d-001", jobs[0].id);
    PdfPageInfo info = ReadPdfInfo(std::getenv("KELVANE_TEST_SPOOL_DIR") + std::string(document));
    EXPECT_EQ(info.pages, 1);
    // 150 x 100 mm: the user paper turned to landscape.
    EXPECT_NEAR(info.widthPoints, 150 / 25.4 * 72, 1.5);
    // 100 mm is about 283.5 points and 150 mm about 425.2, so a page left in portrait fails by far
    // more than the tolerance.
    EXPECT_NEAR(info.heightPoints, 100 / 25.4 * 72, 1.5);

    EXPECT_EQ(controller_->Queue().Count(), 0);
    EXPECT_TRUE(fs::exists(out_ + "/photo.PNG"));
    // While a file waits in the queue it bears this lock name; after printing it must be gone from
    // the folder.
    EXPECT_FALSE(fs::exists(in_ + "/photo_kv@lk_PNG"));
    std::string log = ReadText(in_ + "/print.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_NE(log.find(in_ + "/photo.PNG\r\n"), std::string::npos);
    EXPECT_EQ(Errors(), "");

    // The history and the trace name the CUPS job, its pages and the file's owner, the job's user.
    const std::vector<JobRecord> history = controller_->History().Find({}, 0, 10);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].cupsJob, jobs[0].id);
    EXPECT_EQ(history[0].pages, 1);
    EXPECT_EQ(history[0].printer, "kv-held");
    // The test process created the file, so its effective user is the owner expected for the job.
    const std::string owner = ::getpwuid(::geteuid())->pw_name;
    EXPECT_EQ(jobs[0].user, owner);
    // Unlike the title and the log, the trace line keeps the extension as it was dropped, in small
    // letters.
    EXPECT_NE(traced.find("kelvane: job printed: file=" + in_ +
                          "/photo.png setting=Office type=PNG "
                          "printer=kv-held cups-job=" +
                          std::to_string(jobs[0].id) + " pages=1 owner=" + owner + "\n"),
              std::string::npos)
        << traced;
}

TEST_F(EndToEndTest, APrinterThatIsNotInstalledPrintsOnTheDefaultPrinter) {
    // The job may be finished by the time it is counted, so the test compares totals over all
    // jobs, not active ones.
    int before = AllJobs("kv-printer");
    Drop("picture.jpg", "JPG");
    CollectEverything(*controller_);
    controller_->tmrProcessJobsTimer();
    EXPECT_EQ(AllJobs("kv-printer"), before + 1);
    EXPECT_TRUE(ActiveJobs("kv-held").empty());
    EXPECT_EQ(Errors(), "");
    EXPECT_FALSE(fs::exists(in_ + "/picture_kv@lk_JPG"));  // no JpgMoveDir: deleted after printing
}

TEST_F(EndToEndTest, FullSpoolersHoldCollectionAndPrintingBack) {
    Drop("a.png", "PNG");
    Submit("kv-held", 4);
    controller_->SetMaxInSpoolers(3);
    CollectEverything(*controller_);
    EXPECT_EQ(controller_->Queue().Count(), 0);  // four jobs waiting: nothing is collected
    EXPECT_TRUE(fs::exists(in_ + "/a.png"));

    // A limit of 0 means no limit: the four jobs still wait, yet the file is now collected.
    controller_->SetMaxInSpoolers(0);
    CollectEverything(*controller_);
    ASSERT_EQ(controller_->Queue().Count(), 1);
    // With the image already in the queue, three jobs against a limit of two now test the check
    // made before printing, not the one before collection.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, "kv-held", CUPS_JOBID_ALL, 1);
    Submit("kv-held", 3);
    controller_->SetMaxInSpoolers(2);
    controller_->tmrProcessJobsTimer();
    EXPECT_EQ(controller_->Queue().Count(), 1);
    EXPECT_EQ(ActiveJobs("kv-held").size(), 3u);
    // The number in front is the count of waiting jobs, not the limit.
    EXPECT_EQ(lastStatus_, "3 - too many spooler jobs, slowing down..");
}

TEST_F(EndToEndTest, PausedRowsWaitAndRowsOfAGoneSettingStay) {
    Drop("first.png", "PNG");
    Drop("second.png", "PNG");
    CollectEverything(*controller_);
    ASSERT_EQ(controller_->Queue().Count(), 2);
    controller_->Queue().SetStatus(0, kStatusPaused);
    // A copy of the second row under a setting that does not exist makes three rows. Only the
    // second prints, so the orphan moves from index 2 to index 1.
    QueueRow orphan = controller_->Queue().Row(1);
    orphan.settings = "Removed";
    controller_->Queue().Append(orphan);

    controller_->tmrProcessJobsTimer();
    ASSERT_EQ(controller_->Queue().Count(), 2);
    EXPECT_EQ(controller_->Queue().Row(0).file, "first");
    EXPECT_EQ(controller_->Queue().Row(1).settings, "Removed");
    std::vector<Job> jobs = ActiveJobs("kv-held");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].title, "DavodavOvi: " + in_ + "/second.PNG");
    EXPECT_TRUE(fs::exists(in_ + "/first_kv@lk_PNG"));
}

TEST_F(EndToEndTest, ADamagedImageIsSetAsideNotMovedNorLogged) {
    // The temporary stream closes at the end of this statement, before SetOld; a later flush would
    // make the file look fresh again.
    std::ofstream(in_ + "/broken.png") << "this is no PNG";
    SetOld(in_ + "/broken.png");
    CollectEverything(*controller_);
    ASSERT_EQ(controller_->Queue().Count(), 1);
    controller_->tmrProcessJobsTimer();

    EXPECT_EQ(controller_->Queue().Count(), 0);
    EXPECT_TRUE(ActiveJobs("kv-held").empty());
    // The file gets its dropped name back, small letters included, with its content untouched.
    EXPECT_EQ(ReadText(in_ + "/failed/broken.png"), "this is no PNG");
    EXPECT_FALSE(fs::exists(out_ + "/broken.PNG"));
    EXPECT_FALSE(fs::exists(in_ + "/print.log"));
    EXPECT_NE(
        Errors().find("The file could not be printed and was set aside. (" + in_ + "/failed/broken.png)"),
        std::string::npos)
        << Errors();
}

TEST_F(EndToEndTest, WhileTheSchedulerIsDownJobsWaitAndPrintWhenItIsBack) {
    Drop("photo.png", "PNG");
    CollectEverything(*controller_);
    ASSERT_EQ(controller_->Queue().Count(), 1);

    // The client now talks to a socket where no scheduler listens, as when CUPS is stopped.
    const std::string server = cupsServer();
    cupsSetServer((root_.path().toStdString() + "/no-scheduler.sock").c_str());
    // Two ticks, to show that a lasting outage is reported once and not at every try.
    controller_->tmrProcessJobsTimer();
    controller_->tmrProcessJobsTimer();
    // Put back before the checks, since ActiveJobs must ask the real scheduler.
    cupsSetServer(server.c_str());
    EXPECT_EQ(controller_->Queue().Count(), 1);
    EXPECT_TRUE(fs::exists(in_ + "/photo_kv@lk_PNG"));
    EXPECT_TRUE(ActiveJobs("kv-held").empty());

    controller_->tmrProcessJobsTimer();
    EXPECT_EQ(controller_->Queue().Count(), 0);
    EXPECT_EQ(ActiveJobs("kv-held").size(), 1u);
    EXPECT_TRUE(fs::exists(out_ + "/photo.PNG"));
    // Compared whole, so a repeated line or one about the file itself would fail the test.
    EXPECT_EQ(Errors(),
              "The print scheduler cannot be reached; jobs for its printers wait in the queue. (kv-held)\r\n"
              "The print scheduler can be reached again; waiting jobs are printed. (kv-held)\r\n");
}

TEST_F(EndToEndTest, AStoppedOrRejectingPrinterMakesItsFilesWaitWithOneLineEachWay) {
    struct Case {
        const char* label;
        const char* hold;     // the administrator's command that holds the printer back
        const char* release;  // and the one that lets it print again
        const char* line;
    };
    const Case cases[] = {
        {"rejecting", "cupsreject", "cupsaccept",
         "The printer does not accept jobs; its jobs wait in the queue. (kv-second)\r\n"},
        {"stopped", "cupsdisable", "cupsenable",
         "The printer is stopped; its jobs wait in the queue. (kv-second)\r\n"},
    };
    // Changes the setting in the running controller, so both cases print on kv-second.
    controller_->SettingsList().FindByName("Office")->SetField(SettingsLLEntry::PngPrinter, "kv-second");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The administrator's commands often live in sbin folders that an ordinary user's PATH
        // lacks. The ASSERT leaves only the lambda.
        const auto admin = [](const char* command) {
            const std::string line = std::string("PATH=\"$PATH:/usr/sbin:/sbin\" ") + command + " kv-second";
            ASSERT_EQ(std::system(line.c_str()), 0) << line;
        };
        Drop("photo.png", "PNG");
        CollectEverything(*controller_);
        ASSERT_EQ(controller_->Queue().Count(), 1);
        // Held back only after collection, so the file is already queued when the printer refuses.
        admin(c.hold);
        controller_->tmrProcessJobsTimer();
        controller_->tmrProcessJobsTimer();
        EXPECT_EQ(controller_->Queue().Count(), 1);
        EXPECT_TRUE(fs::exists(in_ + "/photo_kv@lk_PNG"));
        EXPECT_FALSE(fs::exists(in_ + "/failed"));
        EXPECT_TRUE(ActiveJobs("kv-second").empty());  // nothing handed to a queue that would hold it

        admin(c.release);
        controller_->tmrProcessJobsTimer();
        EXPECT_EQ(controller_->Queue().Count(), 0);
        EXPECT_TRUE(fs::exists(out_ + "/photo.PNG"));
        EXPECT_EQ(Errors(),
                  std::string(c.line) +
                      "The printer takes jobs again; its waiting jobs are printed. (kv-second)\r\n");
        // Both cases use the same file name and compare the whole error file, so each must start
        // without the other's traces.
        fs::remove(out_ + "/photo.PNG");
        fs::remove(program_ + "kelvane_errors.err");
        cupsCancelJob2(CUPS_HTTP_DEFAULT, "kv-second", CUPS_JOBID_ALL, 1);
    }
}
