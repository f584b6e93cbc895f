#include "queue/controller.h"

#include <unistd.h>

#include <map>

#include "platform/registry.h"
#include "queue/job_processor.h"
#include "queue_fixture.h"
#include "settings/settings_file.h"

class ControllerTest : public ::testing::Test {
  protected:
    void SetUp() override { EnsureQtApplication<QCoreApplication>(); }

    Controller::Locations Locations() const {
        return {program_.Path() + "/", program_ / "machine.ini", program_ / "user.ini"};
    }
    void WriteMachineValues(const std::function<void(Registry&)>& write) const {
        Registry registry(program_ / "machine.ini");
        ASSERT_TRUE(registry.OpenKey(Controller::kMachineKey, true));
        write(registry);
    }
    void SaveOneSetting(const std::string& folder) const {
        SettingsLL list;
        auto* setting = new SettingsLLEntry();
        ApplyNewSettingDefaults(*setting, "Courier New");
        setting->SetField(SettingsLLEntry::Name, "Office");
        setting->SetField(SettingsLLEntry::Path, folder.c_str());
        list.Append(setting);
        SaveSettingsFile(list, SettingsFilePath(program_.Path() + "/"));
    }

    // A started controller with one setting collecting from `in`, taking files of any age.
    std::unique_ptr<Controller> StartCollecting(const TempDir& in) const {
        SaveOneSetting(in.Path());
        auto controller = std::make_unique<Controller>(Locations());
        controller->Start();
        controller->Monitor().SetMinimumFileAge(0);
        return controller;
    }

    TempDir program_;
};

TEST_F(ControllerTest, FirstStartUsesTheDefaultsAndCreatesTheDataFile) {
    Controller controller(Locations());
    controller.Start();
    EXPECT_EQ(controller.Timers().Interval(TimerList::MonitorFolders), 1000);
    EXPECT_EQ(controller.MaxInSpoolers(), 0);
    EXPECT_EQ(controller.ErrorPath(), "");
    EXPECT_EQ(controller.SettingsList().Count(), 0);
    EXPECT_EQ(ReadText(program_ / "davodavovi.dat"), std::string("\xF0\xF2\xF1"));
    EXPECT_TRUE(controller.Timers().Active());
}

TEST_F(ControllerTest, GeneralSettingsAreReadUntilAValueIsMissingOrMistyped) {
    struct Case {
        const char* label;
        std::function<void(Registry&)> write;
        int interval;
        int maxInSpoolers;
        const char* language;
    } cases[] = {
        {"all present",
         [](Registry& r) {
             r.WriteString("ErrorPath", "/var/log");
             r.WriteInteger("PollSecs", 5);
             r.WriteInteger("MaxInSpoolers", 7);
             r.WriteString("Language", "German");
         },
         5000, 7, "German"},
        {"PollSecs missing stops the reading",
         [](Registry& r) {
             r.WriteInteger("MaxInSpoolers", 7);
             r.WriteString("Language", "German");
         },
         1000, 0, ""},
        {"MaxInSpoolers of the wrong type",
         [](Registry& r) {
             r.WriteInteger("PollSecs", 3);
             r.WriteString("MaxInSpoolers", "7");
             r.WriteString("Language", "German");
         },
         3000, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(program_ / "machine.ini");
        WriteMachineValues(c.write);
        Controller controller(Locations());
        controller.ReadGeneralSettings();
        EXPECT_EQ(controller.Timers().Interval(TimerList::MonitorFolders), c.interval);
        EXPECT_EQ(controller.MaxInSpoolers(), c.maxInSpoolers);
        EXPECT_EQ(controller.Language(), c.language);
    }
}

TEST_F(ControllerTest, TheSettingsDialogRoundTrip) {
    TempDir in;
    SaveOneSetting(in.Path());
    Controller controller(Locations());
    controller.Start();
    WriteFile(in / "left_kv@lk_TIFF");  // left locked by a crashed run

    // Cancel drops the edits made to the list.
    auto* added = new SettingsLLEntry();
    added->SetField(SettingsLLEntry::Name, "Unsaved");
    controller.SettingsList().Append(added);
    controller.CancelSettingsDialog();
    EXPECT_EQ(controller.SettingsList().Count(), 1);

    // Confirm writes the registry and the data file, empties the queue and runs an unlock pass.
    controller.Queue().Append(QueueRow{});
    GeneralSettings values = controller.SettingsDialogValues();
    EXPECT_EQ(values.pollSecs, 1);
    values.pollSecs = 30.7;
    values.maxInSpoolers = 4;
    values.errorLogDir = in.Path();
    controller.Timers().SetActive(false);
    controller.ConfirmSettingsDialog(values);

    EXPECT_EQ(controller.Queue().Count(), 0);
    EXPECT_TRUE(fs::exists(in / "left.TIFF"));
    EXPECT_EQ(controller.Timers().Interval(TimerList::MonitorFolders), 30000);
    EXPECT_TRUE(controller.Timers().Active());  // the unlock pass switches the timers on

    Controller restarted(Locations());
    restarted.ReadGeneralSettings();
    EXPECT_EQ(restarted.MaxInSpoolers(), 4);
    EXPECT_EQ(restarted.ErrorPath(), in.Path());
    EXPECT_EQ(restarted.Timers().Interval(TimerList::MonitorFolders), 30000);
}

TEST_F(ControllerTest, BusyFlagsKeepPassesApart) {
    TempDir in;
    std::unique_ptr<Controller> started = StartCollecting(in);
    Controller& controller = *started;
    WriteFile(in / "a.tif");

    int processed = 0;
    controller.SetJobProcessor([&] {
        ++processed;
        EXPECT_TRUE(controller.ProcessingBusy());
        controller.tmrMonitorFoldersTimer();  // from inside a processing pass: nothing happens
    });
    controller.tmrProcessJobsTimer();
    EXPECT_EQ(processed, 1);
    EXPECT_FALSE(controller.ProcessingBusy());
    EXPECT_EQ(controller.Queue().Count(), 0);

    const std::function<void(bool)> holds[] = {[&](bool on) { controller.EngineBusyFlag() = on; },
                                               [&](bool on) { controller.SetStopCollecting(on); }};
    for (const auto& hold : holds) {
        hold(true);
        controller.tmrMonitorFoldersTimer();
        EXPECT_EQ(controller.Queue().Count(), 0);
        hold(false);
    }
    controller.SetStopPrinting(true);
    controller.tmrProcessJobsTimer();
    EXPECT_EQ(processed, 1);

    controller.tmrMonitorFoldersTimer();
    EXPECT_EQ(controller.Queue().Count(), 1);
    EXPECT_FALSE(controller.MonitoringBusy());

    // A failing pass still clears its flag.
    controller.SetStopPrinting(false);
    controller.SetJobProcessor([] { throw 99; });
    ::testing::internal::CaptureStderr();
    controller.tmrProcessJobsTimer();
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(controller.ProcessingBusy());
}

// A file that arrives while a pass runs is collected as soon as that pass ends: with an hour between
// ticks, nothing else would collect it.
TEST_F(ControllerTest, AFileArrivingDuringAPassIsCollectedWhenThePassEnds) {
    TempDir in;
    WriteMachineValues([&](Registry& r) {
        r.WriteString("ErrorPath", program_.Path());
        r.WriteInteger("PollSecs", 3600);
    });
    std::unique_ptr<Controller> started = StartCollecting(in);
    Controller& controller = *started;
    controller.tmrMonitorFoldersTimer();  // the first pass after the start: the folder is empty
    ASSERT_EQ(controller.Queue().Count(), 0);

    // Handles events for at most `rounds` x 20 ms (a loaded machine is slow) until `done` holds.
    const auto pumpUntil = [](const std::function<bool()>& done, int rounds) {
        for (int i = 0; i < rounds && !done(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            ::usleep(10000);
        }
    };
    int passes = 0;
    controller.SetJobProcessor([&] {
        if (++passes == 1) {
            WriteFile(in / "late.tif");
            // The folder's events reach the controller while this pass still runs.
            pumpUntil([] { return false; }, 50);
        }
    });
    controller.tmrProcessJobsTimer();
    EXPECT_EQ(controller.Queue().Count(), 0) << "collected during the processing pass";

    pumpUntil([&] { return controller.Queue().Count() == 1; }, 250);
    EXPECT_EQ(controller.Queue().Count(), 1);
}

TEST_F(ControllerTest, RemoveQueuedDeletesTheFileAndGivesUpItsClaim) {
    TempDir in;
    std::unique_ptr<Controller> started = StartCollecting(in);
    Controller& controller = *started;
    WriteFile(in / "a.tif");
    WriteFile(in / "b.tif");
    controller.MonitorFolders(false);
    ASSERT_EQ(controller.Queue().Count(), 2);
    const int row = controller.Queue().Row(0).file == "a" ? 0 : 1;
    const unsigned long long id = controller.Queue().Row(row).id;
    const std::string locked = in / "a_kv@lk_TIFF";
    ASSERT_NE(controller.Monitor().ClaimOf(locked), nullptr);

    // A second name for the same file shows whether this server still holds it once the locked name is gone.
    TempDir elsewhere;
    ASSERT_EQ(::link(locked.c_str(), (elsewhere / "a").c_str()), 0);
    EXPECT_FALSE(FileClaim::Take(elsewhere / "a").Valid());

    EXPECT_TRUE(controller.RemoveQueued(id));
    EXPECT_EQ(controller.Queue().IndexOf(id), -1);
    EXPECT_EQ(controller.Queue().Count(), 1);
    EXPECT_EQ(FilesIn(in.Path()), std::set<std::string>{"b_kv@lk_TIFF"});
    EXPECT_EQ(controller.Monitor().ClaimOf(locked), nullptr);
    EXPECT_TRUE(FileClaim::Take(elsewhere / "a").Valid());

    EXPECT_FALSE(controller.RemoveQueued(id));
    EXPECT_EQ(controller.Queue().Count(), 1);
}

// A burst starts printing after its first claim, and the rest is claimed in a few passes, not one per
// file; a file that arrives while a pass has jobs left to print is collected between two of them and printed
// in that pass, rather than after it.
TEST_F(ControllerTest, ABurstPrintsFromItsFirstClaimAndCollectsBetweenJobs) {
    TempDir in;
    WriteMachineValues([&](Registry& r) {
        r.WriteString("ErrorPath", program_.Path());
        r.WriteInteger("PollSecs", 3600);  // no tick helps
    });
    std::unique_ptr<Controller> started = StartCollecting(in);
    Controller& controller = *started;
    controller.tmrMonitorFoldersTimer();  // the first pass after the start: the folder is empty
    const std::vector<std::string> burst = {"a.TIFF", "b.TIFF", "c.TIFF", "d.TIFF", "e.TIFF",
                                            "f.TIFF", "g.TIFF", "h.TIFF", "i.TXT"};
    for (const char* name :
         {"i.txt", "h.tif", "g.tif", "f.tif", "e.tif", "d.tif", "c.tif", "b.tif", "a.tif"}) {
        WriteFile(in / name);
    }
    int passes = 0;
    int collections = 0;
    std::vector<std::string> printed;
    std::map<std::string, int> passOf;
    std::vector<int> queuedThen;
    int lateDuring = 0;  // the pass during which late.tif arrived
    JobProcessor processor(
        controller, [](const FileType&, SettingsLLEntry&) { return true; },
        [&](const FileType&, SettingsLLEntry&, const std::string&, const std::string& display, bool) {
            const std::string name = fs::path(display).filename().string();
            printed.push_back(name);
            passOf[name] = passes;
            queuedThen.push_back(controller.Queue().Count());
            if (lateDuring == 0 && controller.Queue().Count() >= 3) {
                WriteFile(in / "late.tif");
                lateDuring = passes;
            }
            return JobResult::Printed();
        },
        JobProcessor::Retry{1, 1});
    controller.SetJobProcessor([&] {
        ++passes;
        processor.ProcessJobs();
    });
    QObject::connect(&controller, &Controller::statusChanged, [&](const QString& text, bool) {
        collections += text == "Monitoring folders.." ? 1 : 0;
    });

    // The folder's events start the passes.
    for (int i = 0; i < 500 && printed.size() < burst.size() + 1; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ::usleep(10000);
    }
    ASSERT_EQ(printed.size(), burst.size() + 1);
    EXPECT_EQ(queuedThen[0], 1) << "the first job waited for more claims";
    std::vector<std::string> inOrder = printed;
    std::erase(inOrder, "late.TIFF");
    EXPECT_EQ(inOrder, burst) << "the files of the burst print in the order of one whole pass";
    ASSERT_NE(lateDuring, 0);
    EXPECT_EQ(passOf["late.TIFF"], lateDuring) << "what came during the pass waited for it to end";
    EXPECT_LE(collections, 6) << "a burst of 9 in passes of 1, 2, 4, 8 and the late file";
    EXPECT_EQ(controller.Queue().Count(), 0);
}
