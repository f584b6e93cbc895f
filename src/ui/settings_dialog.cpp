/*
 * Builds the tabbed settings dialog in code and edits a private list of settings until OK. The
 * constructor creates the controls and then their captions; Load has to run before each showing,
 * as it fills the controls and settings_ from the controller. The Add, Update and Delete handlers
 * change settings_ and the visible rows together, and the two are tied by the setting's name
 * alone. OK gathers settings_ and Values(), lets the controller store them and asks for a reload;
 * Cancel goes straight to reject. A change of language is applied to this dialog first and then
 * announced by languageChanged.
 */
#include "ui/settings_dialog.h"

#include <cups/cups.h>
#include <gmime/gmime-version.h>
#include <tiffio.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>

#include "core/locale_info.h"
#include "core/program_files.h"
#include "core/version.h"
#include "ui/folder_edit.h"
#include "ui/help.h"
#include "ui/kelvane_logo.h"
#include "ui/ui_text.h"

namespace {

constexpr const char* kSection = "frmSettings";
constexpr const char* kPlacementKey = "\\Kelvane\\TfrmSettings";
constexpr const char* kDetailsPlacementKey = "\\Kelvane\\TfrmSetDet";

// Copies a list through its own record stream, so the copy holds exactly what the file would.
void CopySettings(SettingsLL& from, SettingsLL& to) {
    const unsigned char* data = nullptr;
    int size = from.Serialise(&data);
    to.Parse(data, size, true);
}

// Without a line break indexOf gives -1, and left(-1) returns the whole string, so a one-line text
// passes through complete.
QString FirstLine(const char* text) {
    QString all = QString::fromUtf8(text);
    return all.left(all.indexOf('\n')).trimmed();
}

// The property that keeps a control's caption as designed.
constexpr const char* kDesignText = "kelvaneDesignText";

}  // namespace

SettingsDialog::SettingsDialog(Controller& controller, QWidget* parent)
    : QDialog(parent),
      controller_(controller),
      placement_(controller.StorageLocations().userHive, kPlacementKey) {
    setObjectName("frmSettings");
    setWindowTitle("Settings");
    prompts_ = MessageBoxPrompts(this);
    // The default runner shows the details dialog modally. SetDetailsRunner can replace it, for
    // instance to fill in and close the dialog without a user.
    runDetails_ = [](SettingDetailsDialog& details) { return details.exec() == QDialog::Accepted; };
    Build();
    // Translate looks the controls up by object name, so it can only run once Build has created
    // them.
    Translate();
    pages_->setCurrentIndex(0);

    QByteArray placement = placement_.ReadPlacement();
    // Without a stored placement, or with one Qt rejects, the dialog is centred on the primary
    // screen. adjustSize comes first because the centring needs the final size.
    if (placement.isEmpty() || !restoreGeometry(placement)) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            adjustSize();
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::Build() {
    auto* column = new QVBoxLayout(this);
    // The layout keeps the window at its size hint, so the user can't resize it and it follows
    // captions that grow or shrink in translation.
    column->setSizeConstraint(QLayout::SetFixedSize);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("Pages");
    column->addWidget(pages_);

    // About: a white panel with the name and the logo.
    auto* about = new QWidget;
    about->setObjectName("tsAbout");
    // A plain child widget doesn't paint its palette's window colour unless this is set; without
    // it the page would keep the tab's background.
    about->setAutoFillBackground(true);
    QPalette white = about->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    about->setPalette(white);
    auto* aboutColumn = new QVBoxLayout(about);
    aboutColumn->addStretch(1);
    auto* logo = new QLabel(about);
    logo->setObjectName("imgLogo");
    logo->setPixmap(KelvaneLogo(128));
    logo->setAlignment(Qt::AlignCenter);
    aboutColumn->addWidget(logo);
    auto* name = new QLabel("Kelvane Pro", about);
    name->setObjectName("lblProduct");
    QFont big = name->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    name->setFont(big);
    name->setAlignment(Qt::AlignCenter);
    aboutColumn->addWidget(name);
    auto* version = new QLabel(QString("Version %1").arg(KELVANE_VERSION), about);
    version->setObjectName("lblProductVersion");
    version->setAlignment(Qt::AlignCenter);
    aboutColumn->addWidget(version);
    auto* what = new QLabel("Hot-folder print server for Linux", about);
    what->setAlignment(Qt::AlignCenter);
    aboutColumn->addWidget(what);
    aboutColumn->addStretch(1);
    pages_->addTab(about, "About");

    auto* versionPage = new QWidget;
    versionPage->setObjectName("tsVersion");
    auto* versionColumn = new QVBoxLayout(versionPage);
    auto* list = new QTreeWidget(versionPage);
    list->setObjectName("ListView1");
    list->setColumnCount(2);
    list->setHeaderLabels({"Item", "Value"});
    list->setRootIsDecorated(false);
    for (const auto& [label, value] : VersionFacts()) {
        list->addTopLevelItem(new QTreeWidgetItem({label, value}));
    }
    list->resizeColumnToContents(0);
    versionColumn->addWidget(list);
    pages_->addTab(versionPage, "Version");

    auto* general = new QWidget;
    general->setObjectName("tsGeneral");
    auto* grid = new QGridLayout(general);
    // The object name given here is also the key under which Translate finds the label and looks
    // up its text, so a rename has to be made in both places.
    auto label = [general](const char* name, const char* text) {
        auto* l = new QLabel(text, general);
        l->setObjectName(name);
        return l;
    };
    pollSecs_ = new QSpinBox(general);
    pollSecs_->setObjectName("PollSecs");
    // From one second to 28 days (28 * 86400 = 2419200). A spin box clamps what setValue gives it,
    // so a stored 0 is shown as 1 in Load and written back as 1 by OK.
    pollSecs_->setRange(1, 2419200);
    pollSecs_->setValue(10);
    errorLogDir_ = new FolderEdit(general);
    errorLogDir_->setObjectName("ErrorLogDir");
    errorLogDir_->setMinimumWidth(240);
    maxInSpoolers_ = new QSpinBox(general);
    maxInSpoolers_->setObjectName("MaxInSpoolers");
    maxInSpoolers_->setRange(0, 10000);
    maxInSpoolers_->setValue(16);
    // The language file's name, L in kelvane_L.ini; the first entry, empty, follows the system's language.
    language_ = new QComboBox(general);
    language_->setObjectName("Language");
    // The item's data, not its text, is what Load compares and Values stores. That leaves
    // Translate free to change the caption of this entry, which has to stay at index 0.
    language_->addItem("Language of the system", QString());
    for (const QString& language : ShippedLanguages(controller_.Locale().ProgramFolder())) {
        language_->addItem(language, language);
    }
    grid->addWidget(label("lblPollSecs", "Poll Seconds"), 0, 0);
    grid->addWidget(pollSecs_, 0, 1, Qt::AlignLeft);
    grid->addWidget(label("lblErrorLogDir", "Error log in"), 1, 0);
    grid->addWidget(errorLogDir_, 1, 1);
    grid->addWidget(label("lblMaxInSpoolers", "Maximum files allowed in spoolers"), 2, 0);
    grid->addWidget(maxInSpoolers_, 2, 1, Qt::AlignLeft);
    grid->addWidget(label("lblLanguage", "Language"), 3, 0);
    grid->addWidget(language_, 3, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
    pages_->addTab(general, "General");

    auto* settingsPage = new QWidget;
    settingsPage->setObjectName("tsSettings");
    auto* row = new QHBoxLayout(settingsPage);
    lbSettings_ = new QListWidget(settingsPage);
    lbSettings_->setObjectName("lbSettings");
    // Sorted rows don't follow the order of settings_, so a row number says nothing about the
    // entry's position; the handlers look entries up by name instead.
    lbSettings_->setSortingEnabled(true);
    row->addWidget(lbSettings_, 1);
    auto* buttons = new QVBoxLayout;
    struct Button {
        const char* name;
        const char* text;
        void (SettingsDialog::*handler)();
    };
    for (const Button& b : {Button{"btnAdd", "Add", &SettingsDialog::btnAddClick},
                            Button{"btnUpd", "Update", &SettingsDialog::btnUpdClick},
                            Button{"btnDel", "Delete", &SettingsDialog::btnDelClick}}) {
        auto* button = new QPushButton(b.text, settingsPage);
        button->setObjectName(b.name);
        // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one
        // would then take the Enter key from Ok.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    connect(lbSettings_, &QListWidget::itemDoubleClicked, this, &SettingsDialog::btnUpdClick);
    pages_->addTab(settingsPage, "Settings List");
    pages_->setMinimumSize(395, 300);

    auto* bottom = new QHBoxLayout;
    auto* help = new QPushButton("&Help", this);
    help->setObjectName("btnHelp");
    help->setAutoDefault(false);
    auto* ok = new QPushButton("&Ok", this);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("btnCancel");
    cancel->setAutoDefault(false);
    bottom->addWidget(help);
    bottom->addStretch(1);
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    column->addLayout(bottom);
    connect(help, &QPushButton::clicked, this, &SettingsDialog::btnHelpClick);
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::btnOkClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* f1 = new QAction(this);
    f1->setShortcut(Qt::Key_F1);
    f1->setShortcutContext(Qt::WindowShortcut);
    connect(f1, &QAction::triggered, this,
            [this] { OpenHelp(controller_.Locale(), pages_->currentIndex() == 0 ? 100 : 200, prompts_); });
    addAction(f1);
}

QStringList SettingsDialog::ShippedLanguages(const std::string& programFolder) {
    QStringList languages{"English"};
    // The program folder is searched first, so its spelling of a language wins over one in a
    // shared folder that differs only in case.
    std::vector<std::string> folders{programFolder};
    for (const std::string& shared : SharedFolders()) {
        folders.push_back(shared);
    }
    for (const std::string& folder : folders) {
        for (const QString& file : QDir(QString::fromStdString(folder))
                                       .entryList({"kelvane_*.ini"}, QDir::Files | QDir::Readable)) {
            // Cuts off "kelvane_" (8 characters) and ".ini" (4): "kelvane_German.ini" has 18
            // characters, and mid(8, 6) leaves "German". A file named "kelvane_.ini" leaves
            // nothing and is skipped below.
            const QString language = file.mid(8, file.size() - 12);
            if (!language.isEmpty() && !languages.contains(language, Qt::CaseInsensitive)) {
                languages << language;
            }
        }
    }
    // Sorting starts at the second element, which keeps English at the head of the list.
    std::sort(languages.begin() + 1, languages.end());
    return languages;
}

// Qt's running version stands beside the one compiled against, and libtiff reports the loaded
// library. The CUPS and GMime numbers are header macros, so they tell what the program was built
// with, not what is installed.
std::vector<std::pair<QString, QString>> SettingsDialog::VersionFacts() {
    return {
        {"Product", "Kelvane Pro"},
        {"Version", KELVANE_VERSION},
        {"Build type", KELVANE_BUILD_TYPE},
        {"Compiler", KELVANE_COMPILER},
        {"Source revision", KELVANE_SOURCE_REVISION},
        {"Qt", QString("%1 (built with %2)").arg(qVersion(), QT_VERSION_STR)},
        {"CUPS", QString("%1.%2.%3").arg(CUPS_VERSION_MAJOR).arg(CUPS_VERSION_MINOR).arg(CUPS_VERSION_PATCH)},
        {"libtiff", FirstLine(TIFFGetVersion())},
        {"GMime",
         QString("%1.%2.%3").arg(GMIME_MAJOR_VERSION).arg(GMIME_MINOR_VERSION).arg(GMIME_MICRO_VERSION)},
    };
}

QString SettingsDialog::Text(const char* section, const char* key, const char* defaultText) {
    return Translated(controller_.Locale(), section, key, defaultText);
}

void SettingsDialog::Translate() {
    // The captions as designed are the defaults; kept from the first translation so that the dialog can be
    // translated again into another language.
    auto design = [](QObject* object, const QString& text) {
        if (!object->property(kDesignText).isValid()) {
            object->setProperty(kDesignText, text);
        }
        return object->property(kDesignText).toString().toUtf8();
    };
    setWindowTitle(Text(kSection, "Caption", "Settings"));
    for (int i = 0; i < pages_->count(); ++i) {
        // The byte arrays are named variables because constData() points into them and they must
        // live until Text has returned.
        QByteArray key = pages_->widget(i)->objectName().toUtf8();
        QByteArray text = design(pages_->widget(i), pages_->tabText(i));
        pages_->setTabText(i, Text(kSection, key.constData(), text.constData()));
    }
    for (const char* name : {"btnAdd", "btnUpd", "btnDel", "btnHelp", "btnOk", "btnCancel"}) {
        // The result is used unchecked, so each name in this list must belong to a button that
        // Build creates; the same holds for the labels below.
        auto* button = findChild<QPushButton*>(name);
        QByteArray text = design(button, button->text());
        button->setText(Text(kSection, name, text.constData()));
    }
    for (const char* name : {"lblPollSecs", "lblErrorLogDir", "lblMaxInSpoolers", "lblLanguage"}) {
        auto* label = findChild<QLabel*>(name);
        QByteArray text = design(label, label->text());
        label->setText(Text(kSection, name, text.constData()));
    }
    // This caption is put together from the literal each time, so it needs no stored design text.
    // Changing the item's text leaves its data as it is.
    language_->setItemText(0, Text(kSection, "txtSystemLanguage", "Language of the system") + " (" +
                                  QString::fromStdString(LocaleInfo::SystemLanguageName()) + ")");
}

void SettingsDialog::Load() {
    GeneralSettings general = controller_.SettingsDialogValues();
    errorLogDir_->setText(QString::fromStdString(general.errorLogDir));
    pollSecs_->setValue(static_cast<int>(general.pollSecs));
    maxInSpoolers_->setValue(static_cast<int>(general.maxInSpoolers));
    const QString language = QString::fromStdString(general.language);
    int index = -1;
    // Ends at the first match; case is ignored, so a stored "german" selects "German".
    for (int i = 0; i < language_->count() && index < 0; ++i) {
        if (language_->itemData(i).toString().compare(language, Qt::CaseInsensitive) == 0) {
            index = i;
        }
    }
    if (index < 0) {
        // A language written by hand without its file here: kept as it is.
        language_->addItem(language, language);
        index = language_->count() - 1;
    }
    language_->setCurrentIndex(index);

    // The data file is what OK will replace; after an earlier OK it may also be newer than the server's
    // list, which reloads it only between passes.
    try {
        controller_.ReadSettingsFile(settings_);
    } catch (...) {
        // A failed read may have left part of the list behind, so it is emptied before the
        // server's list is copied in. If the copy fails as well, the dialog opens with no
        // settings.
        settings_.Clear(true);
        try {
            CopySettings(controller_.SettingsList(), settings_);
        } catch (...) {
            settings_.Clear(true);
        }
    }
    lbSettings_->clear();
    // Next continues from the list's own cursor, so without Rewind the walk could start past the
    // first entry.
    settings_.Rewind();
    while (auto* setting = static_cast<SettingsLLEntry*>(settings_.Next())) {
        lbSettings_->addItem(QString::fromUtf8(setting->GetField(SettingsLLEntry::Name)));
    }
}

GeneralSettings SettingsDialog::Values() const {
    // The values this dialog has no field for (history, web console) stay as they are.
    GeneralSettings values = controller_.SettingsDialogValues();
    values.errorLogDir = errorLogDir_->text().toStdString();
    values.pollSecs = pollSecs_->value();
    values.maxInSpoolers = maxInSpoolers_->value();
    values.language = language_->currentData().toString().toStdString();
    return values;
}

SettingDetailsDialog::Sources SettingsDialog::Sources() const {
    return sources_ ? *sources_ : SettingDetailsDialog::SystemSources();
}

// Gives the details dialog the edited copy of the list, not the server's, so it sees settings
// added or renamed since the last OK. It shares this dialog's prompts and opens where the previous
// details dialog was left.
std::unique_ptr<SettingDetailsDialog> SettingsDialog::NewDetails() {
    auto details = std::make_unique<SettingDetailsDialog>(controller_.Locale(), settings_, Sources(), this);
    details->SetPrompts(prompts_);
    QByteArray placement =
        WindowState(controller_.StorageLocations().userHive, kDetailsPlacementKey).ReadPlacement();
    if (!placement.isEmpty()) {
        details->restoreGeometry(placement);
    }
    return details;
}

bool SettingsDialog::RunDetails(SettingDetailsDialog& details) {
    bool ok = runDetails_(details);
    // Written after OK and Cancel alike, and while the dialog still exists; the caller destroys it
    // on return.
    WindowState(controller_.StorageLocations().userHive, kDetailsPlacementKey)
        .WritePlacement(details.saveGeometry());
    return ok;
}

void SettingsDialog::btnAddClick() {
    std::unique_ptr<SettingDetailsDialog> details = NewDetails();
    details->FillNew();
    details->SetEditedSetting(nullptr);
    if (!RunDetails(*details)) {
        return;
    }
    // The entry is created only after OK, so a cancelled Add leaves nothing to undo.
    auto* setting = new SettingsLLEntry();
    details->WriteTo(*setting);
    settings_.Append(setting);
    lbSettings_->addItem(QString::fromUtf8(setting->GetField(SettingsLLEntry::Name)));
}

void SettingsDialog::btnUpdClick() {
    QListWidgetItem* line = lbSettings_->currentItem();
    // In a list widget the current item and the selection are separate: an item can be current
    // without being selected, and then it doesn't count as chosen.
    if (line == nullptr || !line->isSelected()) {
        prompts_.message({}, Text("frmMain", "txtNothingSelected", "Nothing selected!"), QMessageBox::NoIcon);
        return;
    }
    SettingsLLEntry* setting = settings_.FindByName(line->text().toUtf8().constData());
    if (setting == nullptr) {
        return;
    }
    std::unique_ptr<SettingDetailsDialog> details = NewDetails();
    details->SetEditedSetting(setting);
    details->Fill(*setting);
    if (!RunDetails(*details)) {
        return;
    }
    // The entry in settings_ is written only after OK, so Cancel in the details dialog leaves it
    // as it was.
    details->WriteTo(*setting);
    // takeItem hands the item over to the caller, hence the delete; `line` must not be used after
    // this. The new row takes the name just written, is sorted in under it and becomes current
    // again.
    delete lbSettings_->takeItem(lbSettings_->row(line));
    auto* renamed = new QListWidgetItem(QString::fromUtf8(setting->GetField(SettingsLLEntry::Name)));
    lbSettings_->addItem(renamed);
    lbSettings_->setCurrentItem(renamed);
}

void SettingsDialog::btnDelClick() {
    QListWidgetItem* line = lbSettings_->currentItem();
    if (line == nullptr || !line->isSelected()) {
        prompts_.message({}, Text("frmMain", "txtNothingSelected", "Nothing selected!"), QMessageBox::NoIcon);
        return;
    }
    if (!prompts_.confirm(Text(kSection, "txtRemoveSetting", "Remove setting?"))) {
        return;
    }
    // Looked up while the row still exists, as its text is the key. The entry goes first and the
    // row last, so a name that isn't found leaves both untouched.
    SettingsLLEntry* setting = settings_.FindByName(line->text().toUtf8().constData());
    if (setting == nullptr) {
        return;
    }
    settings_.Remove(setting, true);
    delete lbSettings_->takeItem(lbSettings_->row(line));
}

void SettingsDialog::btnOkClick() {
    // Read before the store, because afterwards the controller may already answer with the new
    // language and the comparison below would find no change.
    const std::string languageBefore = controller_.SettingsDialogValues().language;
    try {
        controller_.StoreEditedSettings(settings_, Values());
    } catch (const std::exception& e) {
        prompts_.message("Error", QString("The settings were not saved: %1").arg(QString::fromUtf8(e.what())),
                         QMessageBox::Critical);
        return;
    } catch (...) {
        prompts_.message("Error", "The settings were not saved.", QMessageBox::Critical);
        return;
    }
    // Loaded back, the queue emptied and the unlock pass run once no pass is busy.
    controller_.RequestReload();
    // The order matters: SetLanguage switches the translations, Translate then reads them for this
    // dialog, and the signal comes last so that its receivers also get the new texts.
    const std::string language = Values().language;
    if (language != languageBefore) {
        // At once, not at the next start: the windows are translated again with the new file.
        controller_.Locale().SetLanguage(language.c_str());
        Translate();
        emit languageChanged();
    }
    accept();
}

void SettingsDialog::btnHelpClick() {
    OpenHelp(controller_.Locale(), 100, prompts_);
}

// accept, reject and closing the window all end here in QDialog, so the placement is kept
// whichever way the dialog closes.
void SettingsDialog::done(int result) {
    placement_.WritePlacement(saveGeometry());
    QDialog::done(result);
}
