/*
 * Drives the main window together with a real controller on a temporary program folder. The tests
 * queue rows, click widgets found by their object names, and then check the queue, the files on
 * disk and the values stored in user.ini. Open builds the controller first and the window on top
 * of it; a second Open acts as a restart, because both are made anew while the files in the folder
 * stay. Pointers to widgets taken before such a restart are no longer valid. The window's messages
 * and questions go to callbacks that record them, so no dialog waits for a user.
 */
#include "ui/main_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

#include "platform/registry.h"
#include "queue/controller.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"
#include "support/qt_application.h"
#include "support/temp_dir.h"
#include "ui/settings_overview_dialog.h"

namespace fs = std::filesystem;

namespace {

// One message the window wanted to show, with what a test checks about it.
struct Message {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
};

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Widgets need a QApplication. From the second test of the process on, the call finds the
        // existing one and returns.
        EnsureQtApplication<QApplication>();
        program_ = programDir_.Path();
        // Folder() is built from program_, which therefore has to be set first.
        fs::create_directory(Folder());
    }
    void TearDown() override {
        // The window was built on *controller_, so it has to go before the controller does.
        window_.reset();
        controller_.reset();
    }

    std::string Folder() const { return program_ + "/in"; }
    std::string UserHive() const { return program_ + "/user.ini"; }

    // A controller on the temporary program folder, started as the server starts it, and its window;
    // `beforeWindow` runs in between.
    MainWindow& Open(const std::function<void()>& beforeWindow = {}) {
        // The old window goes first here too: the assignment below destroys the controller it was
        // built on.
        window_.reset();
        controller_ = std::make_unique<Controller>(
            Controller::Locations{program_ + "/", program_ + "/machine.ini", UserHive()});
        controller_->Start();
        if (beforeWindow) {
            beforeWindow();
        }
        window_ = std::make_unique<MainWindow>(*controller_);
        // The second callback reads answer_ at the moment of the question, so a test can change
        // the answer between two clicks.
        window_->SetPrompts({[this](const QString& caption, const QString& text, QMessageBox::Icon icon) {
                                 messages_.push_back({caption, text, icon});
                             },
                             [this](const QString& text) {
                                 questions_.push_back(text);
                                 return answer_;
                             }});
        return *window_;
    }

    // Queues a row for a file the way collection leaves it: under its locked name in the folder.
    std::string Queue(const std::string& type, const std::string& file, std::time_t modified) {
        // Queue("TIFF", "a", 100) makes the file in/a_kv@lk_TIFF in the program folder. The file
        // really exists, so that the tests can see whether removing a row deletes it.
        std::string locked = Folder() + "/" + file + "_kv@lk_" + type;
        std::ofstream(locked) << "data";
        QueueRow row;
        row.type = type;
        row.file = file;
        row.path = Folder();
        row.settings = "Office";
        row.modified = modified;
        controller_->Queue().Append(row);
        return locked;
    }

    // The texts come from the queue itself in its current row order, not from the view, so a sort
    // shows up here as a changed order of the rows.
    std::vector<std::string> Column(int column) const {
        std::vector<std::string> parts;
        parts.reserve(controller_->Queue().Count());
        for (int i = 0; i < controller_->Queue().Count(); ++i) {
            parts.push_back(controller_->Queue().Row(i).Part(column));
        }
        return parts;
    }

    void Select(int row) {
        QTreeView* view = window_->findChild<QTreeView*>("pzlCurrent");
        // ClearAndSelect replaces an earlier selection, and Rows extends the index in column 0 to
        // the whole row.
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The object names are what ties the tests to the window: findChild gives a null pointer for a
    // name it does not find.
    void Click(const char* button) { window_->findChild<QPushButton*>(button)->click(); }
    void ClickHeader(int column) {
        // Sends the signal in which a real header click ends, without mouse events. Qt does not
        // move the sort indicator for this signal alone, so the tests see what the window's own
        // handler does with it.
        emit window_->findChild<QTreeView*>("pzlCurrent")->header()->sectionClicked(column);
    }

    // Opens the user's file anew on each call, so it sees what has been stored and not what the
    // window or controller holds in memory. "<absent>" tells a missing key or value from one
    // stored as an empty text.
    std::string UserValue(const std::string& name) const {
        Registry registry(UserHive());
        if (!registry.OpenKey(Controller::kUserKey, false) || !registry.ValueExists(name)) {
            return "<absent>";
        }
        // A value that cannot be read as text is read as a number and returned in digits, so a
        // stored 1 compares equal to "1".
        try {
            return registry.ReadString(name);
        } catch (const RegistryError&) {
            return std::to_string(registry.ReadInteger(name));
        }
    }

    // Declared before the controller and the window, and so destroyed after them: the folder
    // outlives both.
    TempDir programDir_{"kelvane-ui"};
    std::string program_;
    std::unique_ptr<Controller> controller_;
    std::unique_ptr<MainWindow> window_;
    std::vector<Message> messages_;
    std::vector<QString> questions_;
    bool answer_ = true;
};

TEST_F(MainWindowTest, PauseAndResumeActOnTheSelectedRowOrSayNothingIsSelected) {
    Open();
    Queue("TIFF", "a", 100);
    Queue("TXT", "b", 200);
    // Kept to check below that pausing and resuming leave the row's date text as it was.
    std::string dateText = controller_->Queue().Row(1).Part(QueueRow::DateTime);

    // No row has been selected yet, so each button has to give one message and leave both rows
    // alone.
    for (const char* button : {"btnPause", "btnResume"}) {
        SCOPED_TRACE(button);
        messages_.clear();
        Click(button);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0].text, "Nothing selected");
        // This message has no icon, while the same text from btnRemove comes with the information
        // icon.
        EXPECT_EQ(messages_[0].icon, QMessageBox::NoIcon);
        EXPECT_EQ(Column(QueueRow::Status), (std::vector<std::string>{"Ok", "Ok"}));
    }

    // The loop left a message behind, and the check near the end expects none from the clicks that
    // follow.
    messages_.clear();
    Select(1);
    Click("btnPause");
    EXPECT_EQ(Column(QueueRow::Status), (std::vector<std::string>{"Ok", "Paused"}));
    Click("btnResume");
    EXPECT_EQ(Column(QueueRow::Status), (std::vector<std::string>{"Ok", "Ok"}));
    EXPECT_EQ(controller_->Queue().Row(1).Part(QueueRow::DateTime), dateText);

    // Row 1 is still selected, yet both rows change: the buttons for all files do not go by the
    // selection.
    Click("btnPauseAll");
    EXPECT_EQ(Column(QueueRow::Status), (std::vector<std::string>{"Paused", "Paused"}));
    Click("btnResumeAll");
    EXPECT_EQ(Column(QueueRow::Status), (std::vector<std::string>{"Ok", "Ok"}));
    EXPECT_TRUE(messages_.empty());
    // Pausing and resuming leave the locked file in place.
    EXPECT_TRUE(fs::exists(Folder() + "/a_kv@lk_TIFF"));
}

TEST_F(MainWindowTest, RemoveAsksAndDeletesTheLockedFile) {
    Open();
    std::string a = Queue("TIFF", "a", 100);
    std::string b = Queue("TXT", "b", 200);
    std::string c = Queue("PNG", "c", 300);

    Click("btnRemove");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].caption, "Information");
    EXPECT_EQ(messages_[0].text, "Nothing selected");
    EXPECT_EQ(messages_[0].icon, QMessageBox::Information);
    // With no row selected the user gets the message and is not asked anything.
    EXPECT_TRUE(questions_.empty());

    Select(1);
    // After a "no" both the row and its locked file have to stay.
    answer_ = false;
    Click("btnRemove");
    EXPECT_EQ(questions_, std::vector<QString>{"Remove File?"});
    EXPECT_EQ(controller_->Queue().Count(), 3);
    EXPECT_TRUE(fs::exists(b));

    // No new Select is needed: the refused removal left row 1 selected, so this click acts on b
    // again.
    answer_ = true;
    Click("btnRemove");
    EXPECT_EQ(Column(QueueRow::File), (std::vector<std::string>{"a", "c"}));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_TRUE(fs::exists(a));

    answer_ = false;
    Click("btnRemoveAll");
    // The questions pile up over the test, so the newest one is at the back.
    EXPECT_EQ(questions_.back(), "Remove all Files?");
    EXPECT_EQ(controller_->Queue().Count(), 2);
    answer_ = true;
    Click("btnRemoveAll");
    EXPECT_EQ(controller_->Queue().Count(), 0);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(c));
    // Nothing else may be left in the folder either, such as a file under its unlocked name.
    EXPECT_TRUE(fs::is_empty(Folder()));
}

TEST_F(MainWindowTest, CaptionsComeFromTheLanguageFile) {
    // BTNPAUSE differs in letter case from the object name btnPause and still has to be found.
    // btnResume, chkStopCollecting and the date column are left out on purpose of the checks
    // below, which expect their English texts. The bytes C3 A4 are the UTF-8 form of one accented
    // letter.
    std::ofstream(program_ + "/kelvane_German.ini")
        << "[FRMMAIN]\r\nBTNPAUSE=Anhalten\r\nchkStopPrinting=Nicht drucken\r\npzlCurrent.Type=Typ\r\n"
           "popMenu.Settings=Einstellungen && Info\r\ntxtNothingSelected=Nichts gew\xC3\xA4hlt\r\n";
    {
        // The block ends the life of this object before Open starts a controller on the same file.
        Registry machine(program_ + "/machine.ini");
        ASSERT_TRUE(machine.OpenKey(Controller::kMachineKey, true));
        machine.WriteString("ErrorPath", program_);
        machine.WriteInteger("PollSecs", 1);
        machine.WriteInteger("MaxInSpoolers", 0);
        machine.WriteString("Language", "German");
    }
    // A row queued before the window knew the language (at start) shows its date in that language.
    QLocale::setDefault(QLocale(QLocale::English));
    const std::time_t modified = 1'700'000'000;
    MainWindow& window = Open([&] { Queue("TIFF", "a", modified); });
    // The expected text is computed instead of written out, because the local date and time depend
    // on the time zone of the machine.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(modified);
    const QLocale german(QLocale::German);
    EXPECT_EQ(controller_->Queue().data(controller_->Queue().index(0, QueueRow::DateTime)).toString(),
              german.toString(local.date(), QLocale::ShortFormat) + ' ' +
                  german.toString(local.time(), QLocale::LongFormat));
    // The default locale belongs to the whole process, so it is set back for the tests that
    // follow.
    QLocale::setDefault(QLocale::system());
    EXPECT_EQ(window.windowTitle(), "Kelvane Pro.");
    EXPECT_EQ(window.findChild<QPushButton*>("btnPause")->text(), "Anhalten");
    EXPECT_EQ(window.findChild<QPushButton*>("btnResume")->text(), "&Resume File");
    EXPECT_EQ(window.findChild<QCheckBox*>("chkStopPrinting")->text(), "Nicht drucken");
    EXPECT_EQ(window.findChild<QCheckBox*>("chkStopCollecting")->text(), "Stop collecting");
    EXPECT_EQ(controller_->Queue().headerData(0, Qt::Horizontal).toString(), "Typ");
    EXPECT_EQ(controller_->Queue().headerData(5, Qt::Horizontal).toString(), "Date / time");
    // In a menu text "&&" stands for one visible ampersand; the doubled form has to arrive
    // unchanged.
    EXPECT_EQ(window.findChild<QAction*>("popSettings")->text(), "Einstellungen && Info");
    EXPECT_EQ(window.findChild<QAction*>("popShow")->text(), "Show");

    Click("btnPause");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, QString::fromUtf8("Nichts gew\xC3\xA4hlt"));
}

TEST_F(MainWindowTest, HeaderClicksSortTheQueueAndStoreTheSortState) {
    Open();
    Queue("TXT", "b", 300);
    Queue("TIFF", "c", 100);
    Queue("PNG", "a", 200);
    QHeaderView* header = window_->findChild<QTreeView*>("pzlCurrent")->header();
    // Merely opening the window stores no sort state; the first click does.
    EXPECT_EQ(UserValue("pzlCurrent_SortedColumn"), "<absent>");

    // The steps build on each other. The first click on a column sorts ascending and a second one
    // on the same column turns the order round. By date the rows are c (100), a (200), b (300); by
    // type they are PNG, TIFF, TXT, which gives a, c, b.
    struct Step {
        int column;
        std::vector<std::string> files;
        const char* storedColumn;
        const char* storedDirection;
    } steps[] = {
        {QueueRow::File, {"a", "b", "c"}, "1", "sdAscending"},
        {QueueRow::File, {"c", "b", "a"}, "1", "sdDescending"},
        {QueueRow::DateTime, {"c", "a", "b"}, "5", "sdAscending"},
        {QueueRow::Settings, {"c", "a", "b"}, "5", "sdAscending"},  // not sortable: nothing changes
        {QueueRow::Type, {"a", "c", "b"}, "0", "sdAscending"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.column);
        ClickHeader(step.column);
        EXPECT_EQ(Column(QueueRow::File), step.files);
        EXPECT_EQ(UserValue("pzlCurrent_SortedColumn"), step.storedColumn);
        EXPECT_EQ(UserValue("pzlCurrent_SortedDirection"), step.storedDirection);
        // After the click on the Settings column the indicator still has to stand on column 5, the
        // one the rows are sorted by.
        EXPECT_EQ(header->sortIndicatorSection(), std::stoi(step.storedColumn));
    }

    // A new window shows the stored state.
    ClickHeader(QueueRow::Type);
    // Open destroys the window that header belongs to, so the header is looked up again.
    MainWindow& reopened = Open();
    QHeaderView* again = reopened.findChild<QTreeView*>("pzlCurrent")->header();
    EXPECT_EQ(again->sortIndicatorSection(), 0);
    // The last step left Type ascending and the extra click turned it round, so descending is what
    // the new window has to restore.
    EXPECT_EQ(again->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(MainWindowTest, ColumnsGrowForALongNewNameAndNeverShrink) {
    Open();
    QTreeView* view = window_->findChild<QTreeView*>("pzlCurrent");
    QHeaderView* header = view->header();
    const int designed = header->sectionSize(QueueRow::File);
    Queue("PNG", "a", 100);
    EXPECT_EQ(header->sectionSize(QueueRow::File), designed);  // a short name fits the designed width
    const int type = header->sectionSize(QueueRow::Type);

    const std::string longName(80, 'w');
    Queue("PNG", longName, 200);
    const int grown = header->sectionSize(QueueRow::File);
    // At least the width of the text: the column may add margins, so an exact width is not
    // expected.
    EXPECT_GE(grown, view->fontMetrics().horizontalAdvance(QString::fromStdString(longName)));
    EXPECT_EQ(header->sectionSize(QueueRow::Type), type);  // other columns keep their width

    Queue("PNG", "b", 300);
    // Row 1 is the long name. Neither another short name nor the loss of the longest one may make
    // the column narrower.
    controller_->Queue().Remove(1);
    EXPECT_EQ(header->sectionSize(QueueRow::File), grown);
}

TEST_F(MainWindowTest, CheckBoxesDriveTheControllerAndPersistPerUser) {
    MainWindow& window = Open();
    auto* collecting = window.findChild<QCheckBox*>("chkStopCollecting");
    auto* printing = window.findChild<QCheckBox*>("chkStopPrinting");
    ASSERT_NE(collecting, nullptr);
    ASSERT_NE(printing, nullptr);
    EXPECT_FALSE(controller_->StopCollecting());
    EXPECT_FALSE(controller_->StopPrinting());
    EXPECT_FALSE(collecting->isChecked());

    // A click on one box must leave the other setting alone.
    printing->click();
    EXPECT_TRUE(controller_->StopPrinting());
    EXPECT_FALSE(controller_->StopCollecting());
    EXPECT_EQ(UserValue("chkStopPrinting"), "1");

    // From here on the boxes are looked up through window_, because the earlier pointers belong to
    // the window that Open destroys.
    Open();
    EXPECT_TRUE(controller_->StopPrinting());
    EXPECT_FALSE(controller_->StopCollecting());
    // The printing box came back checked, so this click clears it, while the click on the
    // collecting box sets that one.
    window_->findChild<QCheckBox*>("chkStopPrinting")->click();
    window_->findChild<QCheckBox*>("chkStopCollecting")->click();
    EXPECT_FALSE(controller_->StopPrinting());
    EXPECT_TRUE(controller_->StopCollecting());

    // The second restart finds the two states swapped, which shows that clearing a box is stored
    // as well as setting it.
    Open();
    EXPECT_FALSE(controller_->StopPrinting());
    EXPECT_TRUE(controller_->StopCollecting());
}

TEST_F(MainWindowTest, StatusBarTrayMenuAndHiding) {
    MainWindow& window = Open();
    auto* text = window.findChild<QLabel*>("sbMainText");
    EXPECT_EQ(text->text(), "Idle");
    // Taken before the warning, to compare with the colour after it has been cleared.
    QColor normal = window.statusBar()->palette().color(QPalette::Window);

    // The signal is sent by hand, so no spooler is needed. The true argument marks the text as a
    // warning, which colours the bar yellow.
    emit controller_->statusChanged(" - too many spooler jobs, slowing down..", true);
    EXPECT_EQ(text->text(), " - too many spooler jobs, slowing down..");
    EXPECT_EQ(window.statusBar()->palette().color(QPalette::Window), QColor(Qt::yellow));
    // The timer's handler is called directly instead of waiting for it. It clears the text and the
    // colour; "Idle" does not come back.
    controller_->tmrClearStatusTimer();
    EXPECT_EQ(text->text(), "");
    EXPECT_EQ(window.statusBar()->palette().color(QPalette::Window), normal);

    auto* pause = window.findChild<QAction*>("popPause");
    auto* resume = window.findChild<QAction*>("popResumeprinting");
    // The controller's timers run after Start. Pause stops them and Resume starts them again, and
    // the check marks of the two actions have to stay opposite.
    EXPECT_TRUE(controller_->Timers().Active());
    EXPECT_TRUE(resume->isChecked());
    pause->trigger();
    EXPECT_FALSE(controller_->Timers().Active());
    EXPECT_TRUE(pause->isChecked());
    EXPECT_FALSE(resume->isChecked());
    resume->trigger();
    EXPECT_TRUE(controller_->Timers().Active());
    EXPECT_FALSE(pause->isChecked());

    // The 4-second hide only happens when the notification area can bring the window back.
    window.show();
    controller_->MinimizeTimer();
    EXPECT_EQ(window.isVisible(), !QSystemTrayIcon::isSystemTrayAvailable());
    // This has to show the window whether the line above hid it or not.
    window.ShowAndRaise();
    EXPECT_TRUE(window.isVisible());
}

TEST_F(MainWindowTest, SettingsOverviewListsEverySettingAndTheEditCommand) {
    SettingsLL list;
    for (const char* name : {"Office", "Fax room"}) {
        auto* setting = new SettingsLLEntry();
        // The defaults come first, so that they cannot replace the name and path set after them.
        ApplyNewSettingDefaults(*setting, "Courier New");
        setting->SetField(SettingsLLEntry::Name, name);
        setting->SetField(SettingsLLEntry::Path, (program_ + "/" + name).c_str());
        list.Append(setting);
    }
    // The file has to be in the program folder before Open starts a controller there.
    SaveSettingsFile(list, SettingsFilePath(program_ + "/"));
    Open();

    SettingsOverviewDialog dialog(*controller_);
    auto* table = dialog.findChild<QTableWidget*>("lbSettings");
    // An assertion, because item() gives a null pointer for a row that does not exist.
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), "Office");
    EXPECT_EQ(table->item(1, 0)->text(), "Fax room");
    EXPECT_EQ(table->item(1, 1)->text(), QString::fromStdString(program_ + "/Fax room"));
    // Just the end is compared, which leaves the wording in front of the command free.
    EXPECT_TRUE(dialog.findChild<QLabel*>("lblEditCommand")
                    ->text()
                    .endsWith(QString::fromStdString("kelvane-settings --folder " + program_ + "/ list")));
    // A folder with a space is put in single quotes, so that a shell takes it as one argument; the
    // path above is expected without quotes.
    EXPECT_EQ(SettingsOverviewDialog::EditCommand("/opt/my kelvane/"),
              "kelvane-settings --folder '/opt/my kelvane/' list");
}

}  // namespace
