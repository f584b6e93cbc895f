#include "queue/job_processor.h"

#include "queue_fixture.h"
#include "settings/settings_file.h"

class JobProcessorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureQtApplication();
        controller_ = std::make_unique<Controller>(
            Controller::Locations{program_.Path() + "/", program_ / "machine.ini", program_ / "user.ini"});
        controller_->Errors().SetErrorPath(program_.Path());
        controller_->SetSpoolerCounter([this] { return spoolerJobs_; });
        setting_ = new SettingsLLEntry();
        ApplyNewSettingDefaults(*setting_, "Courier New");
        setting_->SetField(SettingsLLEntry::Name, "Office");
        setting_->SetField(SettingsLLEntry::Path, in_.Path().c_str());
        controller_->SettingsList().Append(setting_);
        processor_ = std::make_unique<JobProcessor>(
            *controller_,
            [this](const FileType& type, SettingsLLEntry&) { return std::string(type.name) != "RTF"; },
            [this](const FileType&, SettingsLLEntry&, const std::string& locked, const std::string& display,
                   bool footer) {
                EXPECT_TRUE(fs::exists(locked));
                printed_.push_back(fs::path(display).filename().string() + (footer ? "+footer" : ""));
            },
            JobProcessor::Retry{3, 1});
        QObject::connect(controller_.get(), &Controller::statusChanged,
                         [this](const QString& text, bool warning) {
                             status_.push_back({text.toStdString(), warning});
                         });
    }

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
        for (int i = 0; i < controller_->Queue().Count(); ++i) {
            rows.push_back(controller_->Queue().Row(i).file);
        }
        return rows;
    }
    std::string ErrorLines() const { return ReadText(program_ / "kelvane_errors.err"); }

    TempFolder program_, in_, out_;
    std::unique_ptr<Controller> controller_;
    std::unique_ptr<JobProcessor> processor_;
    SettingsLLEntry* setting_ = nullptr;
    std::vector<std::string> printed_;
    std::vector<std::pair<std::string, bool>> status_;
    int spoolerJobs_ = 0;
};

TEST_F(JobProcessorTest, PrintsOkRowsTopToBottomAndSkipsWhatMustWait) {
    setting_->SetField(SettingsLLEntry::PngFilenameFooter, "1");
    Queue("TIFF", "paused", kStatusPaused);
    Queue("TIFF", "a");
    Queue("PNG", "b");
    Queue("TIFF", "orphan", kStatusOk, "Deleted setting");
    Queue("RTF", "noengine");
    Queue("JPG", "c");

    processor_->ProcessJobs(false);

    EXPECT_EQ(printed_, (std::vector<std::string>{"a.TIFF", "b.PNG+footer", "c.JPG"}));
    EXPECT_EQ(Remaining(), (std::vector<std::string>{"paused", "orphan", "noengine"}));
    // No destination folder: printed files are deleted; the others keep their locked names.
    EXPECT_EQ(FilesIn(in_.Path()),
              (std::set<std::string>{"paused_kv@lk_TIFF", "orphan_kv@lk_TIFF", "noengine_kv@lk_RTF"}));
    EXPECT_FALSE(controller_->ProcessingBusy);
}

TEST_F(JobProcessorTest, PrintedFilesAreMovedAndLogged) {
    setting_->SetField(SettingsLLEntry::TifMoveDir, out_.Path().c_str());
    setting_->SetField(SettingsLLEntry::WriteLogEntry, "1");
    Queue("TIFF", "report_old");
    processor_->ProcessJobs(false);
    EXPECT_EQ(FilesIn(out_.Path()), std::set<std::string>{"report_old.TIFF"});
    EXPECT_EQ(FilesIn(in_.Path()), std::set<std::string>{"print.log"});
    EXPECT_NE(ReadText(in_ / "print.log").find(in_ / "report_old.TIFF\r\n"), std::string::npos);
}

TEST_F(JobProcessorTest, AFileThatCannotBeArchivedIsKeptAndReported) {
    std::string missing = out_ / "missing";
    setting_->SetField(SettingsLLEntry::TifMoveDir, missing.c_str());
    fs::create_directory(out_ / "x.PNG");  // the destination name is taken by a folder: every copy fails
    setting_->SetField(SettingsLLEntry::PngMoveDir, out_.Path().c_str());
    Queue("TIFF", "scan");
    Queue("PNG", "x");

    processor_->ProcessJobs(false);

    EXPECT_TRUE(Remaining().empty());
    EXPECT_EQ(FilesIn(in_.Path()), (std::set<std::string>{"scan_kv@lk_TIFF", "x_kv@lk_PNG"}));
    EXPECT_EQ(ErrorLines(), "Directory doesn't exist. (" + missing + ")\r\nFailed to move file. (" +
                                (in_ / "x_kv@lk_PNG") + ")\r\n");
}

TEST_F(JobProcessorTest, AShortHtmlFileIsDeletedUnprinted) {
    setting_->SetField(SettingsLLEntry::HTMLMinLen, "100");
    setting_->SetField(SettingsLLEntry::HTMLMoveDir, out_.Path().c_str());
    Queue("HTML", "short", kStatusOk, "Office", "0123456789");
    processor_->ProcessJobs(false);
    EXPECT_TRUE(printed_.empty());
    EXPECT_TRUE(FilesIn(in_.Path()).empty());
    EXPECT_TRUE(FilesIn(out_.Path()).empty());

    setting_->SetField(SettingsLLEntry::HTMLMinLen, "-1");
    Queue("HTML", "tiny", kStatusOk, "Office", "x");
    processor_->ProcessJobs(false);
    EXPECT_EQ(printed_, std::vector<std::string>{"tiny.HTML"});
}

TEST_F(JobProcessorTest, FullSpoolersHoldProcessingBackWithAYellowStatus) {
    controller_->MaxInSpoolers = 2;
    spoolerJobs_ = 3;
    Queue("TIFF", "a");
    processor_->ProcessJobs(false);
    EXPECT_TRUE(printed_.empty());
    ASSERT_FALSE(status_.empty());
    EXPECT_EQ(status_.back(),
              (std::pair<std::string, bool>{"3 - too many spooler jobs, slowing down..", true}));

    // From the e-mail step the spoolers are not counted.
    processor_->ProcessJobs(true);
    EXPECT_EQ(printed_, std::vector<std::string>{"a.TIFF"});
}
