// The settings dialog and the setting details dialog driven through their real widgets: the round trips
// against the settings data file, the checks on OK, the enabling rules, the field mapping of all fields
// and translated entries.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "core/dyn_string.h"
#include "ui/field_binding.h"
#include "ui/folder_edit.h"
#include "ui/main_window.h"
#include "ui/radio_group.h"
#include "ui/setting_details_dialog.h"
#include "ui/settings_dialog.h"
#include "ui_fixture.h"

namespace {

// Printers first, then fonts. Fixed names keep the tests independent of the printers and fonts of
// the machine.
const SettingDetailsDialog::Sources kSources{{"laser", "fax-out"}, {"Courier New", "Liberation Sans"}};

// Encodes all fields into one record, so a single comparison covers the whole setting. The length
// is passed on explicitly, so a zero byte would not cut the record short.
std::string RecordBytes(SettingsLLEntry& setting) {
    DynString out(nullptr, 64);
    setting.Fields().Encode(out);
    return std::string(out.Text(), static_cast<size_t>(out.Length()));
}

// A value other than the default for every field, within its bounds.
std::string OtherValue(const FieldInfo& field) {
    switch (field.kind) {
        case FieldKind::Boolean:
            return std::string(field.defaultText) == "1" ? "0" : "1";
        case FieldKind::Integer:
        case FieldKind::Index: {
            // Without bounds there is nothing to stay within, so any number will do.
            if (field.minimum == FieldInfo::kNoBound) {
                return "12345";
            }
            // Three above the default, or just below the maximum if that is too far. A default of
            // 2 with a maximum of 4 gives 5, which is too large, and so 3; a default of 1 with a
            // maximum of 1 gives 0.
            long value = std::stol(field.defaultText) + 3;
            return std::to_string(value <= field.maximum ? value
                                  : field.maximum == 1   ? 0
                                                         : field.maximum - 1);
        }
        case FieldKind::Word:
            return "odd";
        case FieldKind::Printer:
            // Odd ids get a printer from kSources and even ids a name that is in no list, so both
            // chosen and typed printers are covered.
            return field.id % 2 ? "laser" : "typed printer";
        default:
            break;
    }
    // The name carries a letter outside ASCII, as two UTF-8 bytes, to show that the encoding
    // survives the controls.
    if (field.id == SettingsLLEntry::Name) {
        return "B\xC3\xBCro";
    }
    // The field's own name is part of the value, so two fields swapped in the mapping cannot pass
    // unnoticed.
    return std::string("/srv/") + field.name + " \xC3\xA4";
}

// Builds both dialogs with Answering() for their prompts, so messages and questions are recorded
// in the fixture and no box waits for a user. Tests then work the real controls by object name.
class SettingDialogsTest : public UiFixture {
  protected:
    std::unique_ptr<SettingDetailsDialog> Details(SettingsLL& list) {
        auto dialog = std::make_unique<SettingDetailsDialog>(controller_->Locale(), list, kSources);
        dialog->SetPrompts(Answering());
        return dialog;
    }
    template <typename T>
    T* Find(QWidget& form, const char* name) {
        // The search goes through all levels of the form and matches type as well as name, so a
        // control of another class is also reported as not found.
        T* control = form.findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // The sources are set before Load(), and the settings come from the data file, so a test
    // writes that file before calling this.
    std::unique_ptr<SettingsDialog> Settings() {
        auto dialog = std::make_unique<SettingsDialog>(*controller_);
        dialog->SetPrompts(Answering());
        dialog->SetDetailsSources(kSources);
        dialog->Load();
        return dialog;
    }
    void SelectLine(SettingsDialog& dialog, const QString& text) {
        auto* list = dialog.findChild<QListWidget*>("lbSettings");
        // Demands exactly one line, as a name that is missing or listed twice would make the
        // selection meaningless.
        auto found = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        list->setCurrentItem(found[0]);
    }
    // Gives the lines in the order shown, which is sorted and can differ from the order in the
    // data file.
    QStringList Lines(SettingsDialog& dialog) {
        auto* list = dialog.findChild<QListWidget*>("lbSettings");
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) {
            lines << list->item(i)->text();
        }
        return lines;
    }
    // Read anew on each call and in binary mode, so that two calls compare the exact contents of
    // the file at two moments.
    std::string FileBytes() {
        std::ifstream in(DataFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// Goes through the controls in both directions: Fill() and a look at each control, then WriteTo()
// into an empty entry. The look in between matters, because two mistakes that cancel each other
// out would still give the same record.
TEST_F(SettingDialogsTest, EveryFieldRoundTripsThroughTheControlsToTheSameRecordBytes) {
    Start();
    // E-mail and job files exclude each other: one setting with each.
    for (unsigned exclusive : {unsigned(SettingsLLEntry::EMail), unsigned(SettingsLLEntry::UseJobs)}) {
        SCOPED_TRACE(exclusive);
        SettingsLLEntry original;
        for (const FieldInfo& field : AllSettingFields()) {
            // A field without a default text gets a font that kSources lists.
            std::string value = field.defaultText == nullptr ? "Liberation Sans" : OtherValue(field);
            // The general rule could tick both boxes, and the dialog would then untick one. Here
            // just the field of this round is set.
            if (field.id == SettingsLLEntry::EMail || field.id == SettingsLLEntry::UseJobs) {
                value = field.id == exclusive ? "1" : "0";
            }
            original.SetField(field.id, value.c_str());
        }
        SettingsLL list;
        auto dialog = Details(list);
        dialog->Fill(original);
        for (const FieldInfo& field : AllSettingFields()) {
            EXPECT_EQ(ControlValue(*dialog, field).toStdString(), original.GetField(field.id)) << field.name;
        }
        SettingsLLEntry written;
        dialog->WriteTo(written);
        EXPECT_EQ(RecordBytes(written), RecordBytes(original));
    }
}

// Each case stores a value, fills the dialog and writes it back. The result shows what the control
// made of it: check boxes give 1 or 0, number boxes keep to their bounds, and boxes that allow
// typing return the text unchanged.
TEST_F(SettingDialogsTest, FillingConvertsValuesByTheKindOfControl) {
    Start();
    struct Case {
        unsigned id;
        const char* stored;
        const char* writtenBack;
    } cases[] = {
        {SettingsLLEntry::TifColor, "yes", "1"},            // read as yes by its first letter
        {SettingsLLEntry::TifColor, "False", "0"},          //
        {SettingsLLEntry::TxtFontSize, "500", "72"},        // shown at the nearest bound
        {SettingsLLEntry::TxtFontSize, "2", "8"},           //
        {SettingsLLEntry::HTMLMinLen, "-70000", "-70000"},  // no bounds
        {SettingsLLEntry::EmlUseSpecificDir, "7", "0"},     // other values leave the collection folder
        {SettingsLLEntry::TifSkipPages, "sometimes", "sometimes"},  // typed text is kept
        {SettingsLLEntry::BmpPrinter, "not installed", "not installed"},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so nothing left in a control by an earlier value can show up
        // in the result.
        SettingsLL list;
        auto dialog = Details(list);
        SettingsLLEntry setting;
        // Fills the other fields with ordinary values first; the value under test must come after,
        // or it would be overwritten.
        ApplyNewSettingDefaults(setting, "Courier New");
        setting.SetField(c.id, c.stored);
        dialog->Fill(setting);
        SettingsLLEntry written;
        dialog->WriteTo(written);
        EXPECT_STREQ(written.GetField(c.id), c.writtenBack)
            << FindSettingField(c.id)->name << " " << c.stored;
    }
}

// Names and folders are compared by different rules. "office" is a new name beside "Office", so
// letter case counts, while "/srv/Mail" and "/srv/mail" are the same folder. A slash at the end
// does make folders differ here. Both checks run even if the first fails, so the last case expects
// two messages, the name first.
TEST_F(SettingDialogsTest, OkChecksTheNameAndTheEMailSourceInOrder) {
    WriteSettings({"Office", "Fax"});
    Start();
    SettingsLL& list = controller_->SettingsList();
    // Taken from the very list the dialog checks against, so the dialog can tell the edited entry
    // from a real duplicate.
    SettingsLLEntry* fax = list.FindByName("Fax");
    const QString filledIn = "Name must be filled in!";
    const QString unique = "Name must be unique!";
    const QString different = "Collection folder and email source must be different!";
    struct Case {
        const char* label;
        const char* name;
        bool editingFax;
        bool specificSource;
        const char* path;
        const char* source;
        QStringList expected;
    } cases[] = {
        {"empty name", "", false, false, "/srv/in", "", {filledIn}},
        {"letter case differs", "office", false, false, "/srv/in", "", {}},
        {"taken name", "Office", false, false, "/srv/in", "", {unique}},
        {"own name while updating", "Fax", true, false, "/srv/in", "", {}},
        {"same folder in other case", "New", false, true, "/srv/Mail", "/srv/mail", {different}},
        {"trailing slash differs", "New", false, true, "/srv/mail/", "/srv/mail", {}},
        {"same folder, source not used", "New", false, false, "/srv/mail", "/srv/mail", {}},
        {"empty name and same folders", "", false, true, "/srv/mail", "/srv/mail", {filledIn, different}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The fixture collects messages over the whole test; without this the next case would also
        // see those of the last.
        messages_.clear();
        auto dialog = Details(list);
        dialog->FillNew();
        // Null means a new setting, for which any equal name is a clash. With the entry given, its
        // own name is allowed.
        dialog->SetEditedSetting(c.editingFax ? fax : nullptr);
        Find<QLineEdit>(*dialog, "edtName")->setText(c.name);
        Find<FolderEdit>(*dialog, "Path")->setText(c.path);
        Find<FolderEdit>(*dialog, "EmlSpecificDir")->setText(c.source);
        Find<QRadioButton>(*dialog, c.specificSource ? "EmlUseSpecificDir" : "EmlUseCollectionDir")
            ->setChecked(true);
        Find<QPushButton>(*dialog, "btnOk")->click();
        // Compares the whole list, which checks the order of the messages and that there are no
        // others.
        EXPECT_EQ(ShownTexts(), c.expected);
        // OK closes the dialog only when nothing was reported.
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.expected.isEmpty());
    }
}

// The dialog refuses what the settings tool refuses: both ask settings/setting_checks.h.
TEST_F(SettingDialogsTest, OkRefusesAMoveFolderThatIsTheCollectionFolder) {
    WriteSettings({"Office"});
    Start();
    struct Case {
        const char* label;
        const char* moveDir;
        QStringList expected;
    } cases[] = {
        {"the collection folder",
         "/srv/in/",
         {"PngMoveDir: The destination folder of PNG files must not be the collection folder: a moved file "
          "would be printed again."}},
        {"another folder", "/srv/done", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        messages_.clear();
        auto dialog = Details(controller_->SettingsList());
        dialog->FillNew();
        Find<QLineEdit>(*dialog, "edtName")->setText("New");
        Find<FolderEdit>(*dialog, "Path")->setText("/srv/in");
        Find<FolderEdit>(*dialog, "PngMoveDir")->setText(c.moveDir);
        Find<QPushButton>(*dialog, "btnOk")->click();
        EXPECT_EQ(ShownTexts(), c.expected);
        EXPECT_EQ(dialog->result() == QDialog::Accepted, c.expected.isEmpty());
    }
}

// One dialog is used for all rows, so each row starts from the state the one before left behind.
// Order therefore matters where two rows share a trigger or belong to one radio pair.
TEST_F(SettingDialogsTest, EnablingRules) {
    Start();
    SettingsLL list;
    // The state a setting is filled with, then what each dependent box shows.
    struct Case {
        const char* trigger;
        bool ticked;
        std::vector<const char*> dependents;
    } cases[] = {
        {"chkEMail", true, {"pgEml"}},
        {"chkEMail", false, {"pgEml"}},
        {"chkLimitPages", true, {"TifLimitPages"}},
        {"chkLimitPages", false, {"TifLimitPages"}},
        {"ScaleToFax", true, {"TifScaleAbsWidth", "TifScaleXdpi", "TifScaleYdpi"}},
        {"ScaleToFax", false, {"TifScaleAbsWidth", "TifScaleXdpi", "TifScaleYdpi"}},
        {"EmlUseSpecificDir", true, {"EmlSpecificDir"}},
        {"EmlUseCollectionDir", true, {}},  // the source folder is greyed again, below
        {"TifPaperSize", false, {"TifWidth", "TifHeight"}},
        {"RtfPaperSize", false, {"RtfWidth", "RtfHeight"}},
        {"TxtPaperSize", false, {"TxtWidth", "TxtHeight"}},
        {"BmpPaperSize", false, {"BmpWidth", "BmpHeight"}},
        {"JpgPaperSize", false, {"JpgWidth", "JpgHeight"}},
        {"GifPaperSize", false, {"GifWidth", "GifHeight"}},
        {"PngPaperSize", false, {"PngWidth", "PngHeight"}},
        {"WmfPaperSize", false, {"WmfWidth", "WmfHeight"}},
        {"HTMLPaperSize", false, {"HTMLWidth", "HTMLHeight"}},
        {"HTMLPaperSize", true, {"HTMLWidth", "HTMLHeight"}},
    };
    auto dialog = Details(list);
    // A box's own state: the source folder also greys with the e-mail pages it sits on.
    auto OwnEnabled = [&dialog, this](const char* name) {
        return !Find<QWidget>(*dialog, name)->testAttribute(Qt::WA_ForceDisabled);
    };
    dialog->FillNew();
    // The design states: e-mail pages, source folder, page limit and fax scaling greyed; sizes enabled.
    for (const char* name : {"pgEml", "EmlSpecificDir", "TifLimitPages", "TifScaleXdpi"}) {
        EXPECT_FALSE(OwnEnabled(name)) << name;
    }
    EXPECT_TRUE(OwnEnabled("TifWidth"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.trigger) + (c.ticked ? " on" : " off"));
        // A box signals only when its state changes. The size boxes start out ticked, so unticking
        // them is a real change.
        Find<QAbstractButton>(*dialog, c.trigger)->setChecked(c.ticked);
        // The dependents must equal the tick. The EmlUseCollectionDir row lists none because
        // ticking it has the opposite effect, which is checked after the loop.
        for (const char* dependent : c.dependents) {
            EXPECT_EQ(OwnEnabled(dependent), c.ticked) << dependent;
        }
    }
    EXPECT_FALSE(OwnEnabled("EmlSpecificDir"));
    // Greyed sizes are written back all the same.
    Find<QSpinBox>(*dialog, "HTMLWidth")->setValue(150);
    Find<QCheckBox>(*dialog, "HTMLPaperSize")->setChecked(false);
    // HTMLWidth is disabled by now, and 150 must still reach the setting, so unticking the paper
    // size does not lose the number.
    SettingsLLEntry written;
    dialog->WriteTo(written);
    EXPECT_STREQ(written.GetField(SettingsLLEntry::HTMLWidth), "150");
}

// The steps build on each other, and messages_ is not cleared between them, so messagesAfter is a
// running total. Only ticking UseJobs adds to it; ticking e-mail clears the other box without a
// word.
TEST_F(SettingDialogsTest, JobFilesAndEMailExcludeEachOther) {
    Start();
    SettingsLL list;
    auto dialog = Details(list);
    dialog->FillNew();
    auto* eMail = Find<QCheckBox>(*dialog, "chkEMail");
    auto* useJobs = Find<QCheckBox>(*dialog, "UseJobs");
    struct Step {
        QCheckBox* box;
        bool tick;
        bool eMailAfter;
        bool useJobsAfter;
        size_t messagesAfter;
    } steps[] = {
        {eMail, true, true, false, 0},      // ticking e-mail says nothing
        {useJobs, true, false, true, 1},    // job files untick e-mail and explain themselves
        {useJobs, false, false, false, 1},  // unticking shows nothing
        {useJobs, true, false, true, 2},   {eMail, true, true, false, 2},  // unticks job files silently
        {eMail, false, false, false, 2},
    };
    for (const Step& step : steps) {
        step.box->setChecked(step.tick);
        EXPECT_EQ(eMail->isChecked(), step.eMailAfter);
        EXPECT_EQ(useJobs->isChecked(), step.useJobsAfter);
        EXPECT_EQ(messages_.size(), step.messagesAfter);
    }
    // Checked once at the end: the text that explains why e-mail was unticked.
    EXPECT_EQ(messages_.back().text, SettingDetailsDialog::kJobFileText);

    // A stored setting with job files explains them once, while it is filled.
    messages_.clear();
    SettingsLLEntry setting;
    ApplyNewSettingDefaults(setting, "Courier New");
    setting.SetField(SettingsLLEntry::UseJobs, "1");
    // A second dialog, so that the message comes from filling and not from boxes left over from
    // the steps.
    auto second = Details(list);
    second->Fill(setting);
    EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(SettingDialogsTest, TranslatedEntriesStillStoreTheEnglishWord) {
    // Written before Start(), which is when the controller reads the language. The keys are
    // control names, with the English entry after a dot for items of a list.
    std::ofstream(program_ + "/kelvane_German.ini")
        << "[frmSetDet]\nTifSkipPages.odd=ungerade\nTifSkipPages.even=gerade\ngrpTifOrientation.Landscape="
           "Quer\n"
           "lblName=Name der Einstellung\ntsTifScale=Skalierung\n";
    SetLanguage("German");
    Start();
    SettingsLL list;
    auto dialog = Details(list);
    dialog->FillNew();
    auto* skip = Find<QComboBox>(*dialog, "TifSkipPages");
    EXPECT_EQ(skip->itemText(1), "ungerade");
    // The file has no line for this entry, so the English word stays.
    EXPECT_EQ(skip->itemText(3), "short");
    EXPECT_EQ(Find<QLabel>(*dialog, "lblName")->text(), "Name der Einstellung");
    auto* tifPages = Find<QTabWidget>(*dialog, "TiffPages");
    // The key in the file is the name of the page, tsTifScale, but the text appears on the tab of
    // its parent.
    EXPECT_EQ(tifPages->tabText(2), "Skalierung");
    EXPECT_EQ(Find<RadioGroup>(*dialog, "grpTifOrientation")->ItemText(1), "Quer");

    // Chosen by position. The setting must get the English word, or it would be unreadable once
    // the language changes.
    skip->setCurrentIndex(1);
    SettingsLLEntry written;
    dialog->WriteTo(written);
    EXPECT_STREQ(written.GetField(SettingsLLEntry::TifSkipPages), "odd");
    skip->setCurrentText("gerade");  // typed as the entry shows it
    dialog->WriteTo(written);
    EXPECT_STREQ(written.GetField(SettingsLLEntry::TifSkipPages), "even");

    // The way back: the stored English word has to find its translated entry.
    written.SetField(SettingsLLEntry::TifSkipPages, "even");
    dialog->Fill(written);
    EXPECT_EQ(skip->currentText(), "gerade");
}

// The dialog edits a list of its own, so an added setting shows in its lines at once while the
// data file and the controller keep theirs until OK.
TEST_F(SettingDialogsTest, AddThenCancelLeavesTheDataFileAndTheServerAsTheyWere) {
    WriteSettings({"Office"});
    Start();
    const std::string before = FileBytes();
    auto dialog = Settings();
    // The runner stands in for the modal details dialog: it types and clicks as a user would, then
    // returns whether the setting was accepted.
    dialog->SetDetailsRunner([this](SettingDetailsDialog& details) {
        Find<QLineEdit>(details, "edtName")->setText("Added");
        Find<QPushButton>(details, "btnOk")->click();
        return details.result() == QDialog::Accepted;
    });
    Find<QPushButton>(*dialog, "btnAdd")->click();
    EXPECT_EQ(Lines(*dialog), (QStringList{"Added", "Office"}));
    // The server's own list is not the one edited.
    EXPECT_EQ(Names(controller_->SettingsList()), std::vector<std::string>{"Office"});
    Find<QPushButton>(*dialog, "btnCancel")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Byte for byte, so even rewriting the file with the same settings in another form would fail.
    EXPECT_EQ(FileBytes(), before);
    EXPECT_EQ(Names(controller_->SettingsList()), std::vector<std::string>{"Office"});

    // Shown again, the dialog starts from the file: the added setting is gone.
    dialog->Load();
    EXPECT_EQ(Lines(*dialog), QStringList{"Office"});
}

TEST_F(SettingDialogsTest, DeleteThenOkRemovesTheSettingFromTheDataFileAndTheServer) {
    // Deliberately not in alphabetical order, to tell the sorted lines from the order kept in the
    // file.
    WriteSettings({"Office", "Fax", "Archive"});
    Start();
    auto dialog = Settings();
    EXPECT_EQ(Lines(*dialog), (QStringList{"Archive", "Fax", "Office"}));  // sorted

    Find<QPushButton>(*dialog, "btnDel")->click();  // nothing selected
    // An assertion that stops the test, because the next line reads the first message.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "Nothing selected!");
    EXPECT_TRUE(questions_.empty());

    SelectLine(*dialog, "Fax");
    // Answers the question with No, so the line must stay.
    answer_ = false;
    Find<QPushButton>(*dialog, "btnDel")->click();
    EXPECT_EQ(questions_, std::vector<QString>{"Remove setting?"});
    EXPECT_EQ(Lines(*dialog).size(), 3);
    answer_ = true;
    // The selection survived the refusal, so a second click is enough.
    Find<QPushButton>(*dialog, "btnDel")->click();
    EXPECT_EQ(Lines(*dialog), (QStringList{"Archive", "Office"}));
    // Still all three on disk: deleting takes effect with OK.
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Office", "Fax", "Archive"}));

    // A large value that must arrive unchanged, which shows that the box does not cap it below
    // this.
    Find<QSpinBox>(*dialog, "PollSecs")->setValue(2419200);
    Find<QPushButton>(*dialog, "btnOk")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The file keeps the original order of the remaining settings and does not take over the
    // sorting of the lines.
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"Office", "Archive"}));
    EXPECT_EQ(Names(controller_->SettingsList()), (std::vector<std::string>{"Office", "Archive"}));
    // Opened after OK, so it reads what the dialog wrote to the file.
    Registry machine(program_ + "/machine.ini");
    ASSERT_TRUE(machine.OpenKey(Controller::kMachineKey, false));
    EXPECT_EQ(machine.ReadInteger("PollSecs"), 2419200);
}

TEST_F(SettingDialogsTest, UpdateRenamesInPlaceAndSelectsTheMovedLine) {
    WriteSettings({"Office", "Fax"});
    Start();
    auto dialog = Settings();
    // Counts the details dialogs, to show that Update without a selection opens none and gives a
    // message instead.
    int opened = 0;
    dialog->SetDetailsRunner([&](SettingDetailsDialog& details) {
        ++opened;
        EXPECT_EQ(Find<QLineEdit>(details, "edtName")->text(), "Office");
        Find<QLineEdit>(details, "edtName")->setText("Accounts");
        Find<QPushButton>(details, "btnOk")->click();  // its own name is not a clash
        return details.result() == QDialog::Accepted;
    });
    Find<QPushButton>(*dialog, "btnUpd")->click();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(messages_.size(), 1u);

    SelectLine(*dialog, "Office");
    auto* list = dialog->findChild<QListWidget*>("lbSettings");
    // Sends the signal the list gives on a double-click, which saves working out mouse positions.
    emit list->itemDoubleClicked(list->currentItem());  // a double-click is Update
    EXPECT_EQ(opened, 1);
    // "Accounts" sorts before "Fax", so the line was moved. The selection has to follow it, or the
    // next click on Update or Delete would hit another setting.
    EXPECT_EQ(Lines(*dialog), (QStringList{"Accounts", "Fax"}));
    EXPECT_EQ(list->currentItem()->text(), "Accounts");
    // Still the first setting of the list.
    EXPECT_EQ(Names(dialog->EditedSettings()), (std::vector<std::string>{"Accounts", "Fax"}));
}

TEST_F(SettingDialogsTest, NewSettingWithoutFontsWarns) {
    Start();
    SettingsLL list;
    // No printers and no fonts. The warning comes while a new setting is filled, since there is no
    // font to suggest.
    SettingDetailsDialog dialog(controller_->Locale(), list, {{}, {}});
    dialog.SetPrompts(Answering());
    dialog.FillNew();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].caption, "Warning");
    EXPECT_EQ(messages_[0].text, "No fonts for current printer!");
    // Printer boxes: default, NONE, then the spooler's printers.
    auto withPrinters = Details(list);
    // Built from kSources. The two fixed entries come first and the printers follow in the order
    // given.
    auto* box = Find<QComboBox>(*withPrinters, "PDFPrinter");
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->itemText(i);
    }
    EXPECT_EQ(items, (QStringList{"default", "NONE", "laser", "fax-out"}));
    // Every translated caption names a control of the dialog.
    for (const QString& key : SettingDetailsDialog::CaptionKeys()) {
        // A key without a control would be a translation that never appears.
        EXPECT_NE(withPrinters->findChild<QWidget*>(key), nullptr) << key.toStdString();
    }
    // Fixes the number of keys, so adding or removing a caption has to be matched here.
    EXPECT_EQ(SettingDetailsDialog::CaptionKeys().size(), 166);
}

}  // namespace

// The mask in the dialog is changed to "*.memo" after filling, while the setting still holds the
// old one. So notes.memo prints and notes.txt is refused, which shows that the values on screen
// count and not the stored ones.
TEST_F(SettingDialogsTest, TestPrintPrintsThePickedFileWithTheValuesShownAndOpensThePdf) {
    Start();
    const std::string in = program_ + "/in";
    std::ofstream(in + "/notes.memo") << "Notes\n";
    // Both files exist, so a refusal can only come from the mask.
    std::ofstream(in + "/notes.txt") << "Notes\n";
    SettingsLLEntry setting;
    ApplyNewSettingDefaults(setting, "Liberation Mono");
    setting.SetField(SettingsLLEntry::Name, "Office");
    setting.SetField(SettingsLLEntry::Path, in.c_str());
    SettingsLL list;
    auto dialog = Details(list);
    dialog->Fill(setting);
    // Changed in the dialog, not stored: the test print follows what is shown.
    Find<QLineEdit>(*dialog, "TxtExtn")->setText("*.memo");
    struct Case {
        const char* label;
        std::string picked;
        bool printed;
    } cases[] = {
        {"a name the shown mask takes", in + "/notes.memo", true},
        {"a name only the stored mask takes", in + "/notes.txt", false},
    };
    for (const Case& c : cases) {
        QStringList opened;
        // The first hook stands for the file dialog and the second for the PDF viewer. Both refer
        // to variables of this round, so they are replaced in the next.
        dialog->SetTestPrintHooks({[&c] { return QString::fromStdString(c.picked); },
                                   [&opened](const QString& pdf) { opened << pdf; }});
        messages_.clear();

        // Returns the path of the PDF, or an empty string if nothing was printed.
        const QString pdf = dialog->btnTestPrintClick();

        EXPECT_EQ(!pdf.isEmpty(), c.printed) << c.label;
        EXPECT_EQ(opened, c.printed ? QStringList{pdf} : QStringList{}) << c.label;
        // A refusal has to be explained by exactly one message, and a print needs none.
        EXPECT_EQ(messages_.size(), c.printed ? 0u : 1u) << c.label;
        if (c.printed) {
            QFile written(pdf);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << c.label;
            EXPECT_EQ(written.read(5), "%PDF-") << c.label;
            // Removes the folder around the PDF with everything in it, so the print must keep its
            // output in a folder of its own.
            QDir(QFileInfo(pdf).path()).removeRecursively();
        }
        // The picked file has to be left in place with its contents, whether it was printed or
        // not.
        std::ifstream picked(c.picked);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(picked), {}), "Notes\n") << c.label;
    }
    // Just the two originals: the test print left no copy or renamed file in the collection
    // folder.
    EXPECT_EQ(QDir(QString::fromStdString(in)).entryList(QDir::Files).size(), 2);
}

// The window is built once and goes to German and back to English, so the captions have to change
// in the existing controls and not only in new ones.
TEST_F(SettingDialogsTest, LanguageIsAListOfTheShippedLanguagesAndTakesEffectAtOnce) {
    // Copied before Start(), so that the file is in the program folder from the beginning. English
    // needs no file and is offered anyway.
    std::filesystem::copy_file(std::string(KELVANE_SOURCE_DIR) + "/share/kelvane_German.ini",
                               program_ + "/kelvane_German.ini");
    Start();
    MainWindow window(*controller_);
    window.SetPrompts(Answering());
    SettingsDialog& dialog = window.Settings();
    auto* pause = Find<QPushButton>(window, "btnPause");
    auto* language = Find<QComboBox>(dialog, "Language");
    struct Step {
        const char* chosen;
        const char* pauseCaption;
        const char* settingsTitle;
        QLocale::Language dates;
    } steps[] = {
        {"German", "&Datei anhalten", "Einstellungen", QLocale::German},
        {"English", "&Pause File", "Settings", QLocale::English},
    };
    for (const Step& step : steps) {
        // Loaded again in each round, as the list must offer the same languages whichever one is
        // in use.
        dialog.Load();
        QStringList offered;
        for (int i = 0; i < language->count(); ++i) {
            // The item data holds the language name that is stored; the visible text may be
            // translated. The empty first entry stands for no language chosen.
            offered << language->itemData(i).toString();
        }
        EXPECT_EQ(offered, (QStringList{"", "English", "German"})) << step.chosen;
        language->setCurrentIndex(language->findData(step.chosen));

        // Stores the choice and applies it in one step; the checks below follow without a restart.
        dialog.btnOkClick();

        EXPECT_EQ(controller_->SettingsDialogValues().language, step.chosen);
        EXPECT_EQ(pause->text(), step.pauseCaption) << step.chosen;
        EXPECT_EQ(dialog.windowTitle(), step.settingsTitle) << step.chosen;
        // A QLocale built without arguments is the default one, so this shows that dates and
        // numbers follow the language too.
        EXPECT_EQ(QLocale().language(), step.dates) << step.chosen;
    }
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // after this one.
    QLocale::setDefault(QLocale::system());
}
