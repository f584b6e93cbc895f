/*
 * Shows the controller's general settings and its list of settings as fixed texts, with a shell
 * command for the program that edits them. All of it is read in the constructor, so later changes
 * appear only in a newly created dialog. EditCommand needs no dialog and quotes the folder so that
 * the command can be pasted into a shell.
 */
#include "ui/settings_overview_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include "queue/controller.h"

SettingsOverviewDialog::SettingsOverviewDialog(Controller& controller, QWidget* parent) : QDialog(parent) {
    setObjectName("frmSettings");
    setWindowTitle(QString::fromUtf8(controller.Translate("frmSettings", "Caption", "Settings")));

    auto* layout = new QVBoxLayout(this);
    GeneralSettings general = controller.SettingsDialogValues();
    auto* form = new QFormLayout;
    form->addRow("Error file folder:", new QLabel(QString::fromStdString(general.errorLogDir)));
    // QString::number is overloaded for several integer types; the cast picks one whatever type
    // the field has.
    form->addRow("Poll seconds:", new QLabel(QString::number(static_cast<long long>(general.pollSecs))));
    form->addRow("Max. spooler jobs:",
                 new QLabel(QString::number(static_cast<long long>(general.maxInSpoolers))));
    form->addRow("Language:", new QLabel(QString::fromStdString(general.language)));
    layout->addLayout(form);

    SettingsLL& list = controller.SettingsList();
    // The rows are created up front from Count(), and the loop below fills one per entry, so the
    // list must not change in between.
    auto* table = new QTableWidget(list.Count(), 2, this);
    table->setObjectName("lbSettings");
    table->setHorizontalHeaderLabels({"Name", "Collection folder"});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    int row = 0;
    list.Rewind();
    while (auto* setting = static_cast<SettingsLLEntry*>(list.Next())) {
        table->setItem(row, 0,
                       new QTableWidgetItem(QString::fromUtf8(setting->GetField(SettingsLLEntry::Name))));
        table->setItem(row, 1,
                       new QTableWidgetItem(QString::fromUtf8(setting->GetField(SettingsLLEntry::Path))));
        ++row;
    }
    table->resizeColumnToContents(0);
    layout->addWidget(table);

    auto* how = new QLabel(
        "Settings are edited with the kelvane-settings program (\"kelvane-settings help\" lists its "
        "commands); the running server reloads them as soon as the program has changed them. The settings "
        "of this server:\n" +
            EditCommand(QString::fromUtf8(controller.Locale().ProgramFolder())),
        this);
    how->setObjectName("lblEditCommand");
    how->setWordWrap(true);
    // Lets the user mark the command and copy it.
    how->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(how);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role in a button box, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, 360);
}

QString SettingsOverviewDialog::EditCommand(const QString& programFolder) {
    QString folder = programFolder;
    // Quoted for a POSIX shell when it holds anything beyond plain path characters.
    static const QRegularExpression plain("^[A-Za-z0-9_./+-]+$");
    if (!plain.match(folder).hasMatch()) {
        // A single quote can't be escaped within single quotes, so each one closes the quoting,
        // adds \' and opens it again: /srv/it's becomes '/srv/it'\''s'.
        folder = "'" + folder.replace("'", "'\\''") + "'";
    }
    return "kelvane-settings --folder " + folder + " list";
}
