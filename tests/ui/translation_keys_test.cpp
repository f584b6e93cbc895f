// The shipped German language file holds every key the program looks up: the windows are built and
// their messages brought up with the file loaded, and every lookup that fell back to its English default
// is a key the file lacks.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <set>

#include "queue/job_processor.h"
#include "ui/folder_edit.h"
#include "ui/main_window.h"
#include "ui/setting_details_dialog.h"
#include "ui/settings_dialog.h"
#include "ui/ui_text.h"
#include "ui_fixture.h"

namespace {

// These tests run the windows and the queue passes with German selected and check what text comes
// out. SetUp puts the language file and the language choice in place before a controller exists,
// then installs an observer that counts lookups and collects the keys not found. The first test
// drives windows and dialogs and judges the collected keys, while the other two record
// statusChanged texts instead. Because the observer points into the fixture, TearDown removes it
// before the base class destroys the controller.
class TranslationKeysTest : public UiFixture {
  protected:
    void SetUp() override {
        // Has to run first, since it sets program_, which the copy target and SetLanguage both
        // use.
        UiFixture::SetUp();
        std::filesystem::copy_file(std::string(KELVANE_SOURCE_DIR) + "/share/kelvane_German.ini",
                                   program_ + "/kelvane_German.ini");
        SetLanguage("German");
        SetLookupObserver([this](const char* section, const char* key, bool found) {
            ++lookups_;
            if (!found) {
                missing_.insert(std::string(section) + "/" + key);
            }
        });
    }
    void TearDown() override {
        SetLookupObserver({});
        UiFixture::TearDown();
    }

    int lookups_ = 0;
    // A set, so a key missed by several windows is reported once, whereas lookups_ counts repeats
    // too.
    std::set<std::string> missing_;
};

TEST_F(TranslationKeysTest, TheShippedGermanFileHoldsEveryKeyTheProgramLooksUp) {
    WriteSettings({"Office"});
    Controller& controller = Start();
    // Stops here if the file did not load, so that this failure is not buried under a list of
    // missing keys.
    ASSERT_TRUE(controller.Locale().Loaded());

    // Main window: captions, then each message.
    MainWindow window(controller);
    window.SetPrompts(Answering());
    // The prompts read answer_ when a question is asked, so setting it after SetPrompts still
    // works; each question is declined.
    answer_ = false;
    window.findChild<QPushButton*>("btnPause")->click();
    window.findChild<QPushButton*>("btnRemove")->click();
    window.findChild<QPushButton*>("btnRemoveAll")->click();
    QueueRow row;
    row.type = "TXT";
    row.file = "a";
    row.path = program_ + "/in";
    controller.Queue().Append(row);
    QTreeView* view = window.findChild<QTreeView*>("pzlCurrent");
    // The earlier btnRemove click met an empty queue; with row 0 selected, the second click takes
    // the other path and its texts.
    view->selectionModel()->select(view->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    window.findChild<QPushButton*>("btnRemove")->click();

    // Settings dialog and details dialog with all three refusals.
    SettingsDialog& settings = window.Settings();
    settings.SetDetailsSources({{}, {"Courier New"}});
    settings.Load();
    settings.findChild<QPushButton*>("btnUpd")->click();
    // The runner works the dialog from code and must be set before btnAdd is clicked below.
    settings.SetDetailsRunner([](SettingDetailsDialog& details) {
        details.findChild<QRadioButton*>("EmlUseSpecificDir")->setChecked(true);
        // Giving the specific folder the same text as Path sets up the same-folder refusal.
        details.findChild<FolderEdit*>("EmlSpecificDir")
            ->setText(details.findChild<FolderEdit*>("Path")->text());
        details.btnOkClick();  // empty name, same folders
        details.findChild<QLineEdit*>("edtName")->setText("Office");
        details.btnOkClick();  // taken name, same folders
        return false;
    });
    settings.findChild<QPushButton*>("btnAdd")->click();
    auto* list = settings.findChild<QListWidget*>("lbSettings");
    list->setCurrentRow(0);
    settings.findChild<QPushButton*>("btnDel")->click();
    // The exact counts prove that the prompts really came up; a skipped one would leave its keys
    // untested while missing_ stayed empty.
    EXPECT_EQ(questions_.size(), 3u);
    EXPECT_EQ(messages_.size(), 7u);
    for (const ShownMessage& message : messages_) {
        // These are fragments of English wording, so a hit means a message was not translated.
        EXPECT_FALSE(message.text.contains("selected") || message.text.contains("must be"))
            << message.text.toStdString();
    }

    // Guards the next check, because missing_ would also be empty if the observer were hardly
    // called.
    EXPECT_GT(lookups_, 220);  // captions, entries and messages of all windows
    EXPECT_TRUE(missing_.empty()) << [this] {
        std::string keys;
        for (const std::string& key : missing_) {
            keys += key + " ";
        }
        return keys;
    }();
}

TEST_F(TranslationKeysTest, StatusTextsOfThePassesAreTranslated) {
    {
        Registry machine(program_ + "/machine.ini");
        ASSERT_TRUE(machine.OpenKey(Controller::kMachineKey, true));
        // Replaces the 0 that SetLanguage wrote in SetUp; with the counter below returning 5
        // against this limit of 1, the row has to wait.
        machine.WriteInteger("MaxInSpoolers", 1);
    }
    Controller& controller = Start();
    JobProcessor processor(controller);
    controller.SetJobProcessor([&processor] { processor.ProcessJobs(); });
    controller.SetSpoolerCounter([] { return 5; });
    std::vector<QString> shown;
    QObject::connect(&controller, &Controller::statusChanged,
                     [&shown](const QString& text, bool) { shown.push_back(text); });
    // The timer handlers are called directly, so no event loop or waiting is needed.
    controller.tmrMonitorFoldersTimer();
    QueueRow row;  // waits: the spoolers are full
    row.type = "TXT";
    row.file = "a";
    row.path = program_ + "/in";
    controller.Queue().Append(row);
    controller.tmrProcessJobsTimer();
    const QStringList english{"Monitoring folders..", "Processing jobs..", "too many spooler jobs"};
    // Without a minimum, the loop would pass with nothing recorded.
    ASSERT_GE(shown.size(), 3u);
    for (const QString& text : shown) {
        for (const QString& word : english) {
            EXPECT_FALSE(text.contains(word)) << text.toStdString();
        }
    }
}

TEST_F(TranslationKeysTest, TheUnlockPassAtStartShowsItsTranslatedStatus) {
    WriteSettings({"Office"});
    std::ofstream(program_ + "/in/left_kv@lk_TXT") << "text";
    // Built here rather than through Start(), so that the slot is connected before the controller
    // starts and the unlock status is caught.
    Controller controller({program_ + "/", program_ + "/machine.ini", program_ + "/user.ini"});
    std::vector<QString> shown;
    QObject::connect(&controller, &Controller::statusChanged,
                     [&shown](const QString& text, bool) { shown.push_back(text); });
    controller.Start();
    // The unlock turns "_kv@lk_" back into a dot: left_kv@lk_TXT becomes left.TXT.
    EXPECT_TRUE(std::filesystem::exists(program_ + "/in/left.TXT"));
    EXPECT_NE(std::find(shown.begin(), shown.end(), QString::fromUtf8("Entsperre left_kv@lk_TXT")),
              shown.end())
        << (shown.empty() ? std::string("nothing shown") : shown.back().toStdString());
}

}  // namespace
