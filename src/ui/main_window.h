// The main window: shows the controller's queue and status, lets the operator pause, resume and remove
// queued files, stop collecting or printing, look at the settings, hide to the notification area and open
// the help. The window holds no queue of its own: the list is a view of the controller's QueueModel.
#pragma once

#include <QMainWindow>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <functional>
#include <string>

#include "ui/window_state.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;
class Controller;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    // How the window asks the user; replaceable so that tests answer instead of a person.
    struct Prompts {
        // A box with an OK button. An empty caption shows the application's name.
        std::function<void(const QString& caption, const QString& text, QMessageBox::Icon icon)> message;
        // The "Confirmation" box with Yes and No; true on Yes.
        std::function<bool(const QString& text)> confirm;
    };

    // The controller must outlive the window. Restores the check boxes (into the controller's flags), the
    // sort indicator and the placement from the user hive, and translates the captions with the
    // controller's locale, so build the window after the controller has started.
    explicit MainWindow(Controller& controller, QWidget* parent = nullptr);
    ~MainWindow() override;

    void SetPrompts(Prompts prompts) { prompts_ = std::move(prompts); }

    // Rewrites the row with the new status; the other parts stay as they are.
    void SetRowStatus(int row, const std::string& status);
    // Removes the row and deletes its locked file; a failed deletion is not reported (the next start's
    // unlock pass gives the file its name back).
    void RemoveRow(int row);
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
    void popPauseClick();
    void popResumeprintingClick();
    // A header click: sorts the queue (the order of processing) and stores the sort state.
    void pzlCurrentColumnClick(int column);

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
};
