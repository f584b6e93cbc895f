// The main window: shows the controller's queue and status, lets the operator pause, resume and remove
// queued files, stop collecting or printing, look at the settings, hide to the notification area and open
// the help. The window holds no queue of its own: the list is a view of the controller's QueueModel, and
// every change (a removed file, a stop switch) is a call on the controller; the window deletes no file.
#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <functional>
#include <string>

#include "ui/user_prompts.h"
#include "ui/window_state.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;
class Controller;
class ImagePreview;
class SettingsDialog;
class TextPreview;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // How the window asks the user; replaceable so that tests answer instead of a person.
    using Prompts = UserPrompts;

    // The controller must outlive the window. Restores the check boxes (into the controller's flags), the
    // sort indicator and the placement from the user hive, and translates the captions with the
    // controller's locale, so build the window after the controller has started.
    explicit MainWindow(Controller& controller, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Also used by the settings dialog and the dialogs it opens.
    void SetPrompts(Prompts prompts);

    // Rewrites the row with the new status; the other parts stay as they are.
    void SetRowStatus(int row, const std::string& status);
    // Brings the window back from the notification area or from behind other windows.
    void ShowAndRaise();
    // The selected queue row, or -1.
    int SelectedRow() const;

    void btnPauseClick();
    void btnPauseAllClick();
    void btnResumeClick();
    void btnResumeAllClick();
    void btnRemoveClick();
    void btnRemoveAllClick();
    void btnSettingsClick();
    void btnHideClick();
    void btnCloseClick();
    void btnHelpClick();
    // A double-click on a queued file: an "Ok" or "Paused" row of an image type opens the image preview,
    // RTF and TXT the text preview; a file that cannot be read is reported and the queue stays as it is.
    void pzlCurrentDblClick();
    void popPauseClick();
    void popResumeprintingClick();
    // A header click: sorts the queue (the order of processing) and stores the sort state.
    void pzlCurrentColumnClick(int column);

    // The dialog and the preview windows, built with the window and kept for its life.
    SettingsDialog& Settings() { return *settingsDialog_; }
    ImagePreview& ImagePreviewWindow() { return *imgPreview_; }
    TextPreview& TextPreviewWindow() { return *rtfPreview_; }
    // Shows a preview window; replaceable so that tests look at it instead of waiting for a person.
    void SetPreviewRunner(std::function<void(QDialog&)> runner) { runPreview_ = std::move(runner); }

  signals:
    // The window was closed: the program ends.
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildQueueView();
    void BuildPanel();
    void BuildTrayIcon();
    void TranslateCaptions();
    void RestoreState();
    void ShowStatus(const QString& text, bool warning);
    void HideToTray();
    QString Text(const char* key, const char* defaultText) const;

    Controller& controller_;
    WindowState state_;
    WindowState::Sort sort_;
    Prompts prompts_;

    QTreeView* pzlCurrent_ = nullptr;
    QLabel* sbText_ = nullptr;
    QCheckBox* chkStopCollecting_ = nullptr;
    QCheckBox* chkStopPrinting_ = nullptr;
    QPushButton* btnSettings_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    QMenu* popMenu_ = nullptr;
    QAction* popPause_ = nullptr;
    QAction* popResumeprinting_ = nullptr;
    SettingsDialog* settingsDialog_ = nullptr;
    ImagePreview* imgPreview_ = nullptr;
    TextPreview* rtfPreview_ = nullptr;
    std::function<void(QDialog&)> runPreview_;
};
