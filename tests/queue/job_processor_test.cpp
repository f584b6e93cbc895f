#include "queue/job_processor.h"

#include <map>

#include "engines/job/delivery_notice.h"
#include "engines/job/print_output.h"
#include "platform/stop_request.h"
#include "queue/delivery_record.h"
#include "queue_fixture.h"
#include "settings/settings_file.h"

class JobProcessorTest : public ::testing::Test {
  protected:
    // Besides the framework, one test calls this again for each of its cases, so it has to replace
    // the controller, the setting and the processor completely. The temporary folders and the
    // recording vectors are not reset here.
    void SetUp() override {
        EnsureQtApplication<QCoreApplication>();
        controller_ = std::make_unique<Controller>(
            Controller::Locations{program_.Path() + "/", program_ / "machine.ini", program_ / "user.ini"});
        controller_->Errors().SetErrorPath(program_.Path());
        // Reads the field at call time, so a test can fill the spooler after this setup has run.
        controller_->SetSpoolerCounter([this] { return spoolerJobs_; });
        // The fixture keeps a plain pointer to change fields later and does not delete the setting
        // itself; it is handed to the controller's list below.
        setting_ = new SettingsLLEntry();
        ApplyNewSettingDefaults(*setting_, "Courier New");
        setting_->SetField(SettingsLLEntry::Name, "Office");
        setting_->SetField(SettingsLLEntry::Path, in_.Path().c_str());
        controller_->SettingsList().Append(setting_);
        processor_ = std::make_unique<JobProcessor>(
            *controller_,
            [](const FileType& type, SettingsLLEntry&) { return std::string(type.name) != "RTF"; },
            [this](const FileType& type, SettingsLLEntry& setting, const std::string& locked,
                   const std::string& display, bool footer) {
                // The job must still lie under its locked name while it is printed; moving or
                // deleting comes after the result.
                EXPECT_TRUE(fs::exists(locked));
                std::string name = fs::path(display).filename().string();
                const std::string printer = setting.GetField(type.printer);
                auto planned = outcomes_.find(name);
                // Names without a planned result count as printed, so a test lists just the
                // exceptions. The keys are display names such as "bad.PNG", not locked names.
                JobResult result = planned == outcomes_.end() ? JobResult::Printed() : planned->second;
                // A missing scheduler or a waiting printer overrides the planned result. The
                // scheduler is looked at first, and only for printers that need it, so the
                // built-in one goes on printing while it is down.
                if (!schedulerUp_ && PrintOutput::NeedsScheduler(printer)) {
                    result = JobResult::Waiting(WaitReason::SchedulerDown,
                                                "The print scheduler cannot be reached");
                } else if (auto waiting = waitingPrinters_.find(printer); waiting != waitingPrinters_.end()) {
                    result = JobResult::Waiting(waiting->second, "The printer cannot take jobs");
                }
                // Noted before the result matters, so tried_ also shows jobs that were told to
                // wait, while printed_ holds the successful ones.
                tried_.push_back(name);
                if (duringPrint_) {
                    duringPrint_(locked);
                }
                if (result.IsPrinted()) {
                    printed_.push_back(name + (footer ? "+footer" : ""));
                }
                // The request is made while this job is still in hand. The job must therefore be
                // finished normally, and the stop takes effect before the next one.
                if (stopAfter_ == name) {
                    RequestStop();
                }
                return result;
            },
            JobProcessor::Retry{3, 1});
        QObject::connect(controller_.get(), &Controller::statusChanged,
                         [this](const QString& text, bool warning) {
                             status_.push_back({text.toStdString(), warning});
                         });
    }

    // Puts a row and its file in place as if the file had already been collected: Queue("TIFF",
    // "a") writes "data" to a_kv@lk_TIFF in the collection folder. The row is appended at the end,
    // so the order of calls is the order of printing.
    void Queue(const char* type, const char* file, const char* status = kStatusOk,
               const char* setting = "Office", const std::string& content = "data") {
        WriteFile(in_ / (std::string(file) + "_kv@lk_" + type), content);
        QueueRow row;
        row.type = type;
        row.file = file;
        row.path = in_.Path();
        row.settings = setting;
        row.status = status;
        controller_->Queue().Append(row);
    }
    std::vector<std::string> Remaining() const {
        std::vector<std::string> rows;
        rows.reserve(static_cast<size_t>(controller_->Queue().Count()));
        for (int i = 0; i < controller_->Queue().Count(); ++i) {
            rows.push_back(controller_->Queue().Row(i).file);
        }
        return rows;
    }
    // Returns the whole file, so an exact comparison also catches a line too many.
    std::string ErrorLines() const { return ReadText(program_ / "kelvane_errors.err"); }
    // Without this, a test that requests a stop would end the processing of the tests that run
    // after it in the same process.
    void TearDown() override { ClearStopRequest(); }

    // The order of these members matters: the processor is destroyed before the controller it was
    // given, and both before the folders they work in.
    TempDir program_, in_, out_;
    std::unique_ptr<Controller> controller_;
    std::unique_ptr<JobProcessor> processor_;
    SettingsLLEntry* setting_ = nullptr;
    std::vector<std::string> printed_;
    std::map<std::string, JobResult> outcomes_;  // by display name; Printed when absent
    bool schedulerUp_ = true;
    std::map<std::string, WaitReason> waitingPrinters_;  // printers that cannot take jobs now
    std::vector<std::string> tried_;                     // every job handed to the print function
    std::string stopAfter_;
    std::function<void(const std::string& locked)> duringPrint_;  // the print function's own part
    std::vector<std::pair<std::string, bool>> status_;
    int spoolerJobs_ = 0;
};

TEST_F(JobProcessorTest, PrintsOkRowsTopToBottomAndSkipsWhatMustWait) {
    // The footer is switched on for PNG alone, so b carries the "+footer" mark and the TIFF and
    // JPG jobs do not.
    setting_->SetField(SettingsLLEntry::PngFilenameFooter, "1");
    Queue("TIFF", "paused", kStatusPaused);
    Queue("TIFF", "a");
    Queue("PNG", "b");
    // No setting of this name is in the list. Such a row stays in the queue with its file, like
    // the paused one and the one without an engine, and does not hold up the rows below it.
    Queue("TIFF", "orphan", kStatusOk, "Deleted setting");
    Queue("RTF", "noengine");
    Queue("JPG", "c");

    processor_->ProcessJobs();

    EXPECT_EQ(printed_, (std::vector<std::string>{"a.TIFF", "b.PNG+footer", "c.JPG"}));
    EXPECT_EQ(Remaining(), (std::vector<std::string>{"paused", "orphan", "noengine"}));
    // No destination folder: printed files are deleted; the others keep their locked names.
    EXPECT_EQ(FilesIn(in_.Path()),
              (std::set<std::string>{"paused_kv@lk_TIFF", "orphan_kv@lk_TIFF", "noengine_kv@lk_RTF"}));
    EXPECT_FALSE(controller_->ProcessingBusy());
}

TEST_F(JobProcessorTest, PrintedFilesAreMovedAndLogged) {
    setting_->SetField(SettingsLLEntry::TifMoveDir, out_.Path().c_str());
    setting_->SetField(SettingsLLEntry::WriteLogEntry, "1");
    Queue("TIFF", "report_old");
    processor_->ProcessJobs();
    EXPECT_EQ(FilesIn(out_.Path()), std::set<std::string>{"report_old.TIFF"});
    EXPECT_EQ(FilesIn(in_.Path()), std::set<std::string>{"print.log"});
    // The log names the file by its display name in the collection folder, not by its locked name
    // or by the folder it was moved to.
    EXPECT_NE(ReadText(in_ / "print.log").find(in_ / "report_old.TIFF\r\n"), std::string::npos);
}

TEST_F(JobProcessorTest, APrintedFileThatCannotBeArchivedIsSetAsideNeverPrintedAgain) {
    // The destination is not created when it is missing; the file goes to "failed" instead.
    std::string missing = out_ / "missing";
    setting_->SetField(SettingsLLEntry::TifMoveDir, missing.c_str());
    fs::create_directory(out_ / "x.PNG");  // taken by a folder: the file gets a free name instead
    setting_->SetField(SettingsLLEntry::PngMoveDir, out_.Path().c_str());
    setting_->SetField(SettingsLLEntry::JpgMoveDir, in_.Path().c_str());  // the collection folder itself
    setting_->SetField(SettingsLLEntry::WriteLogEntry, "1");
    Queue("TIFF", "scan");
    Queue("PNG", "x");
    Queue("JPG", "loop");

    processor_->ProcessJobs();

    EXPECT_TRUE(Remaining().empty());
    EXPECT_EQ(FilesIn(in_.Path()), (std::set<std::string>{"failed", "print.log"}));
    // The "failed" folder is made inside the collection folder when first needed, and the files
    // there have shed the lock marker.
    EXPECT_EQ(FilesIn(in_ / "failed"), (std::set<std::string>{"scan.TIFF", "loop.JPG"}));
    EXPECT_EQ(FilesIn(out_.Path()), (std::set<std::string>{"x.PNG", "x_2.PNG"}));
    // Each failed move gives two lines, the cause and then where the file went, in queue order.
    // The PNG adds none, because taking the free name x_2.PNG is a success.
    EXPECT_EQ(ErrorLines(), "Directory doesn't exist. (" + missing + ")\r\n" +
                                "The file was printed but could not be moved; it was set aside. (" +
                                (in_ / "failed/scan.TIFF") + ")\r\n" +
                                "The destination folder is the collection folder. (" + in_.Path() + ")\r\n" +
                                "The file was printed but could not be moved; it was set aside. (" +
                                (in_ / "failed/loop.JPG") + ")\r\n");
    // All three printed: each is logged once.
    std::string log = ReadText(in_ / "print.log");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
}

TEST_F(JobProcessorTest, AFailedJobIsSetAsideUnderItsOwnNameAndNotLogged) {
    setting_->SetField(SettingsLLEntry::WriteLogEntry, "1");  // no destination: printed files are deleted
    outcomes_["bad.PNG"] = JobResult::Failed("Bad data", true);
    Queue("PNG", "bad");
    Queue("PNG", "good");
    fs::create_directory(in_ / "failed");
    // Takes the name the failed job would get. The older file must survive with its content, so
    // the new one becomes bad_2.PNG, and the error line has to give that final name.
    WriteFile(in_ / "failed/bad.PNG", "an earlier one");

    processor_->ProcessJobs();

    EXPECT_EQ(printed_, std::vector<std::string>{"good.PNG"});
    EXPECT_TRUE(Remaining().empty());
    EXPECT_EQ(FilesIn(in_ / "failed"), (std::set<std::string>{"bad.PNG", "bad_2.PNG"}));
    EXPECT_EQ(ReadText(in_ / "failed/bad.PNG"), "an earlier one");
    EXPECT_EQ(ReadText(in_ / "failed/bad_2.PNG"), "data");
    EXPECT_EQ(ErrorLines(),
              "The file could not be printed and was set aside. (" + (in_ / "failed/bad_2.PNG") + ")\r\n");
    std::string log = ReadText(in_ / "print.log");
    EXPECT_EQ(log.find("bad"), std::string::npos);
    EXPECT_NE(log.find("good.PNG"), std::string::npos);
}

TEST_F(JobProcessorTest, AFileTakenAwayWhileQueuedIsReportedNotLogged) {
    setting_->SetField(SettingsLLEntry::WriteLogEntry, "1");
    Queue("PNG", "gone");
    // The row stays while its file goes. The processor has to notice this before printing, drop
    // the row and write no log entry, as nothing was printed.
    fs::remove(in_ / "gone_kv@lk_PNG");
    processor_->ProcessJobs();
    EXPECT_TRUE(printed_.empty());
    EXPECT_TRUE(Remaining().empty());
    EXPECT_FALSE(fs::exists(in_ / "print.log"));
    EXPECT_EQ(ErrorLines(),
              "The file disappeared before it was printed. (" + (in_ / "gone_kv@lk_PNG") + ")\r\n");
}

TEST_F(JobProcessorTest, JobsForCupsPrintersWaitWhileTheSchedulerIsDown) {
    // Three kinds of printer are in play: the built-in one, a named CUPS printer, and for JPG the
    // "default" that the new setting came with.
    setting_->SetField(SettingsLLEntry::PngPrinter, "KelvanePDF");
    setting_->SetField(SettingsLLEntry::TifPrinter, "office-laser");
    Queue("TIFF", "fax");   // a named CUPS printer
    Queue("JPG", "photo");  // "default"
    Queue("PNG", "local");  // the built-in printer needs no scheduler
    schedulerUp_ = false;

    processor_->ProcessJobs();
    // A second pass with the scheduler still down must add no second error line and must not print
    // the local job again.
    processor_->ProcessJobs();
    EXPECT_EQ(printed_, std::vector<std::string>{"local.PNG"});
    EXPECT_EQ(Remaining(), (std::vector<std::string>{"fax", "photo"}));
    EXPECT_TRUE(fs::exists(in_ / "fax_kv@lk_TIFF"));

    schedulerUp_ = true;
    processor_->ProcessJobs();
    EXPECT_EQ(printed_, (std::vector<std::string>{"local.PNG", "fax.TIFF", "photo.JPG"}));
    EXPECT_TRUE(Remaining().empty());
    // One line when the scheduler is lost and one when it is back. Both name office-laser, the
    // printer of the first waiting job; photo causes no line of its own.
    EXPECT_EQ(
        ErrorLines(),
        "The print scheduler cannot be reached; jobs for its printers wait in the queue. (office-laser)\r\n"
        "The print scheduler can be reached again; waiting jobs are printed. (office-laser)\r\n");
}

TEST_F(JobProcessorTest, AJobWhosePrinterCannotTakeItWaitsWithoutASecondLook) {
    // The scheduler counts as up here, so the waiting comes from the print function's own result.
    // That must be enough to keep the row and the locked file, and must not be taken for a
    // failure.
    outcomes_["fax.TIFF"] = JobResult::Waiting(WaitReason::SchedulerDown, "Connection refused");
    Queue("TIFF", "fax");
    processor_->ProcessJobs();
    EXPECT_EQ(Remaining(), std::vector<std::string>{"fax"});
    EXPECT_TRUE(fs::exists(in_ / "fax_kv@lk_TIFF"));
    EXPECT_FALSE(fs::exists(in_ / "failed"));
}

TEST_F(JobProcessorTest, AStoppedOrRejectingPrinterHoldsItsOwnJobsWithOneLineEachWay) {
    struct Case {
        const char* label;
        WaitReason reason;
        const char* line;
    };
    for (const Case& c :
         {Case{"stopped", WaitReason::PrinterStopped,
               "The printer is stopped; its jobs wait in the queue. (office-laser)\r\n"},
          Case{"rejecting", WaitReason::PrinterRejecting,
               "The printer does not accept jobs; its jobs wait in the queue. (office-laser)\r\n"}}) {
        SCOPED_TRACE(c.label);
        // Gives each case a controller and processor that remember nothing about the printer from
        // the case before.
        SetUp();
        setting_->SetField(SettingsLLEntry::TifPrinter, "office-laser");
        setting_->SetField(SettingsLLEntry::PngPrinter, "front-desk");
        Queue("TIFF", "fax1");
        Queue("TIFF", "fax2");
        Queue("PNG", "photo");  // another CUPS printer goes on printing
        waitingPrinters_["office-laser"] = c.reason;

        processor_->ProcessJobs();
        processor_->ProcessJobs();
        // One try per pass for the waiting printer; its second job is not drawn at all.
        EXPECT_EQ(tried_, (std::vector<std::string>{"fax1.TIFF", "photo.PNG", "fax1.TIFF"}));
        EXPECT_EQ(Remaining(), (std::vector<std::string>{"fax1", "fax2"}));
        EXPECT_FALSE(fs::exists(in_ / "failed"));

        waitingPrinters_.clear();
        processor_->ProcessJobs();
        EXPECT_TRUE(Remaining().empty());
        EXPECT_EQ(printed_, (std::vector<std::string>{"photo.PNG", "fax1.TIFF", "fax2.TIFF"}));
        EXPECT_EQ(ErrorLines(),
                  std::string(c.line) +
                      "The printer takes jobs again; its waiting jobs are printed. (office-laser)\r\n");
        // SetUp leaves these and the error file as they are, so they are emptied here; otherwise
        // the second case would also see the results of the first.
        printed_.clear();
        tried_.clear();
        fs::remove(program_ / "kelvane_errors.err");
    }
}

TEST_F(JobProcessorTest, AQueuedFileSwappedForALinkIsNotPrinted) {
    TempDir outside;
    WriteFile(outside / "secret", "not for you");
    WriteFile(in_ / "swap.png");
    // Locks the file through the monitor instead of writing it under its locked name, as Queue
    // does, so the controller has handled the real file before it is swapped.
    ASSERT_EQ(controller_->Monitor().LockFile("swap.png", in_.Path(), "PNG").baseName, "swap");
    QueueRow row;
    row.type = "PNG";
    row.file = "swap";
    row.path = in_.Path();
    row.settings = "Office";
    controller_->Queue().Append(row);
    fs::remove(in_ / "swap_kv@lk_PNG");
    // The link has exactly the name the row stands for, so the name alone cannot show the swap.
    fs::create_symlink(outside / "secret", in_ / "swap_kv@lk_PNG");

    processor_->ProcessJobs();

    EXPECT_TRUE(printed_.empty());
    EXPECT_TRUE(Remaining().empty());
    EXPECT_EQ(ReadText(outside / "secret"), "not for you");
    // The row is dropped but the link is left where it is: it is neither followed nor moved or
    // deleted, and its target keeps its content.
    EXPECT_TRUE(fs::is_symlink(in_ / "swap_kv@lk_PNG"));
    EXPECT_EQ(ErrorLines(),
              "The queued file was replaced; it is not printed. (" + (in_ / "swap_kv@lk_PNG") + ")\r\n");
}

TEST_F(JobProcessorTest, AStopRequestEndsProcessingBetweenJobs) {
    stopAfter_ = "a.PNG";
    Queue("PNG", "a");
    Queue("PNG", "b");
    processor_->ProcessJobs();
    EXPECT_EQ(printed_, std::vector<std::string>{"a.PNG"});
    EXPECT_EQ(Remaining(), std::vector<std::string>{"b"});
    // The job that was not begun keeps both its row and its locked file.
    EXPECT_TRUE(fs::exists(in_ / "b_kv@lk_PNG"));
}

TEST_F(JobProcessorTest, AShortHtmlFileIsDeletedUnprinted) {
    setting_->SetField(SettingsLLEntry::HTMLMinLen, "100");
    setting_->SetField(SettingsLLEntry::HTMLMoveDir, out_.Path().c_str());
    // The content is 10 bytes, below the minimum of 100. The file is deleted and not moved, even
    // though a destination is set.
    Queue("HTML", "short", kStatusOk, "Office", "0123456789");
    processor_->ProcessJobs();
    EXPECT_TRUE(printed_.empty());
    EXPECT_TRUE(FilesIn(in_.Path()).empty());
    EXPECT_TRUE(FilesIn(out_.Path()).empty());

    // With -1 there is no lower limit in effect: a single byte is printed.
    setting_->SetField(SettingsLLEntry::HTMLMinLen, "-1");
    Queue("HTML", "tiny", kStatusOk, "Office", "x");
    processor_->ProcessJobs();
    EXPECT_EQ(printed_, std::vector<std::string>{"tiny.HTML"});
}

TEST_F(JobProcessorTest, FullSpoolersHoldProcessingBackWithAYellowStatus) {
    // Three jobs in the spooler exceed the limit of two, so the pass prints nothing and says why
    // in the status; true marks it as a warning.
    controller_->SetMaxInSpoolers(2);
    spoolerJobs_ = 3;
    Queue("TIFF", "a");
    processor_->ProcessJobs();
    EXPECT_TRUE(printed_.empty());
    ASSERT_FALSE(status_.empty());
    EXPECT_EQ(status_.back(),
              (std::pair<std::string, bool>{"3 - too many spooler jobs, slowing down..", true}));
}

// Every job that ends is recorded once, with the file as dropped and where it went.
TEST_F(JobProcessorTest, FinishedJobsAreRecordedInTheHistory) {
    // The history has to be open before the pass, or there would be no stored jobs to find
    // afterwards.
    ASSERT_TRUE(controller_->History().Open(program_ / "history.sqlite"));
    setting_->SetField(SettingsLLEntry::PngMoveDir, out_.Path().c_str());
    outcomes_["bad.PNG"] = JobResult::Failed("The image data is damaged.", true);
    Queue("PNG", "bad");
    Queue("PNG", "good");
    Queue("PNG", "paused", kStatusPaused);

    processor_->ProcessJobs();

    std::vector<JobRecord> jobs = controller_->History().Find({}, 0, 10);
    // Three rows were queued but two jobs ended; a paused row leaves no record.
    ASSERT_EQ(jobs.size(), 2u);
    // Find returns the newest first, so the job printed last comes before the one that failed.
    const JobRecord& good = jobs[0];
    EXPECT_EQ(good.file, "good.PNG");
    EXPECT_EQ(good.folder, in_.Path());
    EXPECT_EQ(good.setting, "Office");
    EXPECT_EQ(good.type, "PNG");
    EXPECT_EQ(good.outcome, "printed");
    EXPECT_EQ(good.disposition, "moved");
    // For a moved file the place is the destination folder; for one set aside, further down, it is
    // the full path with the file name.
    EXPECT_EQ(good.place, out_.Path());
    EXPECT_EQ(good.size, 4);
    EXPECT_EQ(good.sha256, "3a6eb0790f39ac87c94f3856b2dd2c5d110e6811602261a9a923d3bb23adc8b7");  // "data"
    EXPECT_GT(good.queued, 0);
    // Equal times are allowed, since a short job can begin and end within one tick of the clock.
    EXPECT_GE(good.started, good.queued);
    EXPECT_GE(good.ended, good.started);
    const JobRecord& bad = jobs[1];
    EXPECT_EQ(bad.outcome, "failed");
    EXPECT_EQ(bad.reason, "The image data is damaged.");
    EXPECT_EQ(bad.disposition, "set aside");
    EXPECT_EQ(bad.place, in_ / "failed/bad.PNG");
}

// The delivery is recorded the moment the output has the document, before the file is moved; a file found
// with a record (its server stopped before the move) is disposed of as printed and not printed again. No
// record stays behind.
TEST_F(JobProcessorTest, ADeliveredDocumentIsRecordedAndNeverPrintedAgain) {
    setting_->SetField(SettingsLLEntry::TifMoveDir, out_.Path().c_str());
    setting_->SetField(SettingsLLEntry::WriteLogEntry, "1");
    Queue("TIFF", "delivered");
    Queue("TIFF", "fresh");
    std::string problem;
    // Stands for a server that stopped after delivery: the record is there before this processor
    // first sees the row.
    ASSERT_TRUE(DeliveryRecord::Write(in_ / "delivered_kv@lk_TIFF", problem)) << problem;
    bool recordedAtDelivery = false;
    // Runs for "fresh" alone, as the other job must not reach the print function. The notice takes
    // no file name, so the processor has to tie it to the current job before printing starts, and
    // the record must exist as soon as the notice returns.
    duringPrint_ = [&](const std::string& locked) {
        EXPECT_FALSE(DeliveryRecord::Delivered(locked));
        DeliveryNotice::Delivered();
        recordedAtDelivery = DeliveryRecord::Delivered(locked);
    };

    processor_->ProcessJobs();

    // "delivered" is missing here but appears in the destination and in the log below: it is
    // treated as printed without being printed again.
    EXPECT_EQ(printed_, std::vector<std::string>{"fresh.TIFF"});
    EXPECT_TRUE(recordedAtDelivery);
    EXPECT_EQ(FilesIn(out_.Path()), (std::set<std::string>{"delivered.TIFF", "fresh.TIFF"}));
    EXPECT_EQ(FilesIn(in_.Path()), std::set<std::string>{"print.log"});
    const std::string log = ReadText(in_ / "print.log");
    EXPECT_NE(log.find(in_ / "delivered.TIFF\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(in_ / "fresh.TIFF\r\n"), std::string::npos) << log;
    EXPECT_EQ(ErrorLines(), "");
}
