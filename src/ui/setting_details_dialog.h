// The setting details dialog: one setting on eleven pages (e-mail, one page per file type, other), with
// the printer and font boxes, the rules that enable and disable controls, the checks made on OK and the
// translation of its captions (section "frmSetDet"). Values pass between the controls and the setting
// only through the field binding (field_binding.h).
#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "ui/user_prompts.h"

class LocaleInfo;
class QTabWidget;
class SettingsLL;
class SettingsLLEntry;

class SettingDetailsDialog : public QDialog {
    Q_OBJECT
  public:
    // What the boxes offer: the spooler's printers in its order, and the fonts of the printer.
    struct Sources {
        std::vector<std::string> printers;
        QStringList fonts;
    };
    // The installed printers and the fonts fontconfig knows (which are the fonts every printer gets).
    static Sources SystemSources();

    static constexpr const char* kJobFileText =
        "A job file is a text file with a .job extension which is placed into your collection folder.\n"
        "It specifies the order in which other existing files are processed.\n"
        "The format is:\n\nabc.txt\ndef.tif\nghi.jpg\n\n"
        "The job file is deleted after processing the other files that it specifies.\n"
        "The use of job files and email/html printing are mutually exclusive - you cannot use both!";

    // The names of the controls whose captions are translated, each its own key in section "frmSetDet".
    static QStringList CaptionKeys();

    // `settings` is the list the name must be unique in; it must outlive the dialog.
    SettingDetailsDialog(LocaleInfo& locale, SettingsLL& settings, const Sources& sources,
                         QWidget* parent = nullptr);

    // Set before filling: the job-file explanation and the no-fonts warning may be shown while filling.
    void SetPrompts(UserPrompts prompts) { prompts_ = std::move(prompts); }
    // The setting being updated, left out of the uniqueness check; nullptr while adding.
    void SetEditedSetting(const SettingsLLEntry* setting) { edited_ = setting; }

    // The defaults of a new setting, with the first font chosen (or the no-fonts warning).
    void FillNew();
    void Fill(SettingsLLEntry& setting);
    void WriteTo(SettingsLLEntry& setting);

    // The messages of the three checks that fail, in order; empty when the input may be stored.
    QStringList Validate();
    // OK: shows each failed check's message, closes with OK only when none failed.
    void btnOkClick();
    void btnHelpClick();
    // The help context of the page in front (F1).
    int CurrentHelpContext() const;

    // "Test print": a file the user picks is printed with the setting as the dialog shows it, as the
    // server would print it but into a PDF of its own (queue/dry_run.h), which is then opened. The file
    // stays as it is. Picking and opening are replaceable, so that tests answer instead of a person.
    struct TestPrintHooks {
        std::function<QString()> pickFile;                // empty: cancelled
        std::function<void(const QString& pdf)> openPdf;  // the desktop's PDF viewer by default
    };
    void SetTestPrintHooks(TestPrintHooks hooks) { testPrint_ = std::move(hooks); }
    // The PDF written, or empty when nothing was (cancelled, or the file could not be printed: said in a
    // message).
    QString btnTestPrintClick();

  private:
    void Build(const Sources& sources);
    void ConnectRules();
    void Translate();
    QString Text(const char* section, const char* key, const char* defaultText);

    LocaleInfo& locale_;
    SettingsLL& settings_;
    const SettingsLLEntry* edited_ = nullptr;
    UserPrompts prompts_;
    TestPrintHooks testPrint_;
    QTabWidget* settingPages_ = nullptr;
};
