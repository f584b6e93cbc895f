// The settings dialog: About and Version pages, the general settings (poll interval, error-log folder,
// spooler limit, language) and the list of settings with Add, Update and Delete through the setting
// details dialog. Texts are translated in section "frmSettings".
//
// The dialog edits a copy of the settings list, which the controller reads from the settings data file when
// the dialog is shown. The server's own list is never touched while the dialog is open, so a collection or
// printing pass that runs meanwhile (the timers keep going) never meets a half-edited setting or a deleted
// one. OK has the controller save the copy atomically over the data file and reload, which it does between
// passes; Cancel drops the copy, which discards every Add, Update and Delete.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "queue/controller.h"
#include "settings/settings_ll.h"
#include "ui/setting_details_dialog.h"
#include "ui/user_prompts.h"
#include "ui/window_state.h"

class QListWidget;
class QSpinBox;
class QComboBox;
class QTabWidget;
class FolderEdit;

class SettingsDialog : public QDialog {
    Q_OBJECT
  public:
    // Runs a filled details dialog; true when it closed with OK.
    using DetailsRunner = std::function<bool(SettingDetailsDialog&)>;

    // The controller must outlive the dialog.
    explicit SettingsDialog(Controller& controller, QWidget* parent = nullptr);
    ~SettingsDialog() override;

    void SetPrompts(UserPrompts prompts) { prompts_ = std::move(prompts); }
    void SetDetailsRunner(DetailsRunner runner) { runDetails_ = std::move(runner); }
    // Fixed printer and font lists for the details dialogs; without them the system's are read per use.
    void SetDetailsSources(SettingDetailsDialog::Sources sources) { sources_ = std::move(sources); }

    // Fills the dialog for a showing: the controller's general values and a fresh copy of the settings.
    void Load();
    GeneralSettings Values() const;
    // The copy the dialog edits.
    SettingsLL& EditedSettings() { return settings_; }

    void btnAddClick();
    void btnUpdClick();
    void btnDelClick();
    // Saves and reloads, then closes with OK; a settings file that cannot be written keeps the dialog open
    // with the edits and says why.
    void btnOkClick();
    void btnHelpClick();

    // The build facts shown on the Version page, as label and value.
    static std::vector<std::pair<QString, QString>> VersionFacts();
    // The languages the Language box offers besides the system's: English and one per language file
    // kelvane_<L>.ini in `programFolder` or a shared folder, by name.
    static QStringList ShippedLanguages(const std::string& programFolder);

    void done(int result) override;

  signals:
    // OK stored another language, and the controller's translations now answer in it.
    void languageChanged();

  private:
    void Build();
    void Translate();
    QString Text(const char* section, const char* key, const char* defaultText);
    SettingDetailsDialog::Sources Sources() const;
    std::unique_ptr<SettingDetailsDialog> NewDetails();
    // Runs the details dialog and keeps its placement for the next one.
    bool RunDetails(SettingDetailsDialog& details);

    Controller& controller_;
    SettingsLL settings_;
    WindowState placement_;
    UserPrompts prompts_;
    DetailsRunner runDetails_;
    std::optional<SettingDetailsDialog::Sources> sources_;
    QTabWidget* pages_ = nullptr;
    QListWidget* lbSettings_ = nullptr;
    QSpinBox* pollSecs_ = nullptr;
    QSpinBox* maxInSpoolers_ = nullptr;
    FolderEdit* errorLogDir_ = nullptr;
    QComboBox* language_ = nullptr;
};
