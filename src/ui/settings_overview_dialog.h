// A read-only look at the server's configuration from the main window: the general settings and, per
// setting, its name and collection folder, with the command that edits them. Settings are changed with
// the kelvane-settings program, which asks the running server to reload them.
#pragma once

#include <QDialog>

class Controller;

class SettingsOverviewDialog : public QDialog {
    Q_OBJECT
  public:
    // Reads the settings list once, here; the dialog keeps its own copy of the texts, so passes that run
    // while it is open never see their list cursor moved.
    explicit SettingsOverviewDialog(Controller& controller, QWidget* parent = nullptr);

    // The command line that lists the settings of this server's program folder.
    static QString EditCommand(const QString& programFolder);
};
