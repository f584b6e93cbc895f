/*
 * Builds the queue window with its button panel and tray icon, and passes what the user does there
 * on to the controller. The caption tables drive both the building of the widgets and their
 * translation, which finds them again by object name. Many handlers work on the selected row, but
 * the queue can change while a question or dialog is open, so nothing relies on a row number
 * across one. Check boxes and sort order are saved as they change, the window's placement when the
 * window is destroyed.
 */
#include "ui/main_window.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "core/dyn_string.h"
#include "engines/job/file_bytes.h"
#include "platform/stop_request.h"
#include "queue/controller.h"
#include "queue/locked_name.h"
#include "ui/help.h"
#include "ui/image_preview.h"
#include "ui/kelvane_logo.h"
#include "ui/preview_image.h"
#include "ui/settings_dialog.h"
#include "ui/text_preview.h"
#include "ui/ui_text.h"

namespace {

constexpr const char* kSection = "frmMain";

struct Caption {
    const char* name;  // object name and translation key
    const char* text;  // design caption, the default of the translation
};

// One entry for each queue column, in the model's column order. The names serve only as
// translation keys, unlike those of the check boxes and buttons below, which are object names as
// well.
constexpr Caption kColumns[] = {
    {"pzlCurrent.Type", "Type"},     {"pzlCurrent.File", "File"},
    {"pzlCurrent.Path", "Path"},     {"pzlCurrent.Settings", "Settings"},
    {"pzlCurrent.Status", "Status"}, {"pzlCurrent.DateTime", "Date / time"},
};
// Runs parallel to kColumns. The loops over it go up to QueueRow::kColumnCount, so a new column
// needs a width here and a caption above.
constexpr int kColumnWidths[] = {55, 100, 140, 60, 70, 120};

constexpr Caption kCheckBoxes[] = {
    {"chkStopCollecting", "Stop collecting"},
    {"chkStopPrinting", "Stop printing"},
};

// The order is tied to the handlers table in BuildPanel, and the position of btnSettings (6) is
// used there too. Moving or adding an entry means changing both places.
constexpr Caption kButtons[] = {
    {"btnPause", "&Pause File"},    {"btnPauseAll", "Pause All"}, {"btnResume", "&Resume File"},
    {"btnResumeAll", "Resume All"}, {"btnRemove", "Remove File"}, {"btnRemoveAll", "Remove All"},
    {"btnSettings", "&Settings"},   {"btnHide", "&Hide"},         {"btnClose", "&Close"},
    {"btnHelp", "&Help"},
};

// Tray menu items: object name, translation key, design caption.
struct MenuItem {
    const char* name;
    const char* key;
    const char* text;
};
// In the same order as the handlers in BuildTrayIcon. The doubled ampersand in "Settings && About"
// shows as a single one, where a lone ampersand would mark a shortcut letter.
constexpr MenuItem kMenuItems[] = {
    {"popClose", "popMenu.Close", "&Close"},
    {"popPause", "popMenu.Pauseprinting", "&Pause printing"},
    {"popResumeprinting", "popMenu.Resumeprinting", "&Resume printing"},
    {"popShow", "popMenu.Show", "Show"},
    {"popHide", "popMenu.Hide", "Hide"},
    {"popSettings", "popMenu.Settings", "Settings && About"},
    {"popHelp", "popMenu.Help", "&Help"},
};

// The font the TXT files of a setting print in; the engine's default when the setting is gone.
QFont PlainTextFontOf(Controller& controller, const std::string& settingName) {
    SettingsLLEntry* setting = controller.SettingsList().FindByName(settingName.c_str());
    if (setting == nullptr) {
        return PlainTextFont({}, 0, false, false);
    }
    DynString size, bold, italic;
    setting->GetField(SettingsLLEntry::TxtFontSize, size);
    setting->GetField(SettingsLLEntry::TxtFontBold, bold);
    setting->GetField(SettingsLLEntry::TxtFontItalic, italic);
    return PlainTextFont(setting->GetField(SettingsLLEntry::TxtFontName), static_cast<int>(size.ToInt()),
                         bold.IsTrue(), italic.IsTrue());
}

}  // namespace

MainWindow::MainWindow(Controller& controller, QWidget* parent)
    : QMainWindow(parent), controller_(controller), state_(controller.StorageLocations().userHive) {
    setObjectName("frmMain");
    setWindowTitle("Kelvane Pro.");
    setMinimumSize(685, 420);
    prompts_ = MessageBoxPrompts(this);

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(central);
    BuildQueueView();
    // The list goes in first to stand on the left. BuildPanel adds its panel to the central
    // widget's layout itself, so that widget must already be set.
    layout->addWidget(pzlCurrent_, 1);
    BuildPanel();

    auto* sbMain = new QStatusBar(this);
    sbMain->setObjectName("sbMain");
    sbMain->setSizeGripEnabled(false);
    // Lets the bar paint its palette's window colour, which ShowStatus uses for warnings.
    sbMain->setAutoFillBackground(true);
    sbText_ = new QLabel(sbMain);
    sbText_->setObjectName("sbMainText");
    sbMain->addWidget(sbText_, 1);
    setStatusBar(sbMain);
    // Must follow setStatusBar: asked for its status bar earlier, the main window would create an
    // empty one of its own.
    ShowStatus("Idle", false);

    BuildTrayIcon();

    // F1 reaches the window from whichever control has the focus.
    auto* help = new QAction(this);
    help->setShortcut(Qt::Key_F1);
    help->setShortcutContext(Qt::WindowShortcut);
    connect(help, &QAction::triggered, this, &MainWindow::btnHelpClick);
    addAction(help);

    UseLanguageForDates(controller_.SettingsDialogValues().language);
    controller_.Queue().RefreshDates();  // rows queued at start were dated before the language was known
    // Looks up buttons, check boxes and menu items by name, so it has to come after
    // BuildQueueView, BuildPanel and BuildTrayIcon.
    TranslateCaptions();
    RestoreState();

    settingsDialog_ = new SettingsDialog(controller_, this);
    // Repeats the start-up steps in the same order: first the language of the dates, then the
    // dates already in the queue, then the captions.
    connect(settingsDialog_, &SettingsDialog::languageChanged, this, [this] {
        UseLanguageForDates(controller_.SettingsDialogValues().language);
        controller_.Queue().RefreshDates();
        TranslateCaptions();
    });
    imgPreview_ = new ImagePreview(controller_.StorageLocations().userHive, this);
    rtfPreview_ = new TextPreview(controller_.StorageLocations().userHive, this);
    // pzlCurrentDblClick opens both previews through this function. exec returns only when the
    // preview is closed, and events, timers included, keep running meanwhile.
    runPreview_ = [](QDialog& preview) { preview.exec(); };
    // The prompts were set before the settings dialog existed; this second call hands them on to
    // it.
    SetPrompts(prompts_);
    connect(pzlCurrent_, &QTreeView::doubleClicked, this, &MainWindow::pzlCurrentDblClick);

    connect(&controller_, &Controller::statusChanged, this, &MainWindow::ShowStatus);
    connect(&controller_, &Controller::hideRequested, this, [this] {
        // Without a notification area a hidden window could never be brought back.
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            hide();
        }
    });
}

MainWindow::~MainWindow() {
    state_.WritePlacement(saveGeometry());
}

void MainWindow::BuildQueueView() {
    pzlCurrent_ = new QTreeView(this);
    pzlCurrent_->setObjectName("pzlCurrent");
    pzlCurrent_->setModel(&controller_.Queue());
    pzlCurrent_->setRootIsDecorated(false);
    pzlCurrent_->setItemsExpandable(false);
    // All rows are 18 pixels high by the style sheet below, so the view may measure one row and
    // take its height for the others.
    pzlCurrent_->setUniformRowHeights(true);
    pzlCurrent_->setAllColumnsShowFocus(true);
    pzlCurrent_->setSelectionMode(QAbstractItemView::SingleSelection);
    pzlCurrent_->setSelectionBehavior(QAbstractItemView::SelectRows);
    pzlCurrent_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pzlCurrent_->setStyleSheet("QTreeView::item { height: 18px; }");

    QHeaderView* header = pzlCurrent_->header();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // These are only the starting widths; captions and new rows can widen the columns later.
    for (int column = 0; column < QueueRow::kColumnCount; ++column) {
        header->resizeSection(column, kColumnWidths[column]);
    }
    // Sorting is done here rather than by the view's own sorting, which would sort once more whenever the
    // view is set up and would let the Settings column sort.
    connect(header, &QHeaderView::sectionClicked, this, &MainWindow::pzlCurrentColumnClick);
    // Columns grow to show what new rows hold (a long file or folder name), never below the designed width.
    // Only the new rows are measured: the rows already there were measured when they came, and measuring
    // every row on every insert made a burst of files cost the square of its length.
    connect(&controller_.Queue(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                QHeaderView* view = pzlCurrent_->header();
                const QAbstractItemModel& model = controller_.Queue();
                for (int column = 0; column < QueueRow::kColumnCount; ++column) {
                    // Starting from the present width means that this handler never narrows a
                    // column. With File at 100 pixels, a row that needs 180 widens it to 180, and
                    // a later row that needs 120 leaves it there.
                    int wanted = std::max(view->sectionSize(column), kColumnWidths[column]);
                    if (!view->isHidden()) {
                        wanted = std::max(wanted, view->sectionSizeHint(column));
                    }
                    for (int row = first; row <= last; ++row) {
                        wanted = std::max(
                            wanted, pzlCurrent_->sizeHintForIndex(model.index(row, column, parent)).width());
                    }
                    if (wanted != view->sectionSize(column)) {
                        view->resizeSection(column, wanted);
                    }
                }
            });
}

void MainWindow::BuildPanel() {
    auto* panel = new QWidget(this);
    // 105 pixels as designed, wider when the font or a translated caption needs it.
    panel->setMinimumWidth(105);
    // The panel keeps the width that its contents ask for, and the list takes the rest of the
    // window.
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 4, 4, 4);

    chkStopCollecting_ = new QCheckBox(kCheckBoxes[0].text, panel);
    chkStopCollecting_->setObjectName(kCheckBoxes[0].name);
    chkStopPrinting_ = new QCheckBox(kCheckBoxes[1].text, panel);
    chkStopPrinting_->setObjectName(kCheckBoxes[1].name);
    column->addWidget(chkStopCollecting_);
    column->addWidget(chkStopPrinting_);
    // RestoreState ticks the boxes through the same signal, so a restored tick passes through here
    // as well and is written back with the same value.
    connect(chkStopCollecting_, &QCheckBox::toggled, this, [this](bool checked) {
        controller_.SetStopCollecting(checked);
        state_.WriteCheckBox("chkStopCollecting", checked);
    });
    connect(chkStopPrinting_, &QCheckBox::toggled, this, [this](bool checked) {
        controller_.SetStopPrinting(checked);
        state_.WriteCheckBox("chkStopPrinting", checked);
    });

    // Entry i belongs to kButtons[i]; the two tables must keep the same order and length, as
    // nothing else ties a button to its action.
    void (MainWindow::*const handlers[])() = {
        &MainWindow::btnPauseClick,     &MainWindow::btnPauseAllClick, &MainWindow::btnResumeClick,
        &MainWindow::btnResumeAllClick, &MainWindow::btnRemoveClick,   &MainWindow::btnRemoveAllClick,
        &MainWindow::btnSettingsClick,  &MainWindow::btnHideClick,     &MainWindow::btnCloseClick,
        &MainWindow::btnHelpClick,
    };
    for (size_t i = 0; i < std::size(kButtons); ++i) {
        auto* button = new QPushButton(kButtons[i].text, panel);
        button->setObjectName(kButtons[i].name);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, handlers[i]);
        column->addWidget(button);
        // 6 is the position of btnSettings in kButtons. The button is kept because
        // btnSettingsClick disables it while the dialog is open and reads that state as the sign
        // that it is.
        if (i == 6) {
            btnSettings_ = button;
        }
    }
    column->addStretch(1);
    centralWidget()->layout()->addWidget(panel);
}

void MainWindow::BuildTrayIcon() {
    popMenu_ = new QMenu(this);
    popMenu_->setObjectName("popMenu");
    // Entry i belongs to kMenuItems[i]. Except for the pause and resume pair and Show, the menu
    // shares its handlers with the buttons of the panel, so both ways behave alike.
    void (MainWindow::*const handlers[])() = {
        &MainWindow::btnCloseClick, &MainWindow::popPauseClick, &MainWindow::popResumeprintingClick,
        &MainWindow::ShowAndRaise,  &MainWindow::btnHideClick,  &MainWindow::btnSettingsClick,
        &MainWindow::btnHelpClick,
    };
    for (size_t i = 0; i < std::size(kMenuItems); ++i) {
        QAction* action = popMenu_->addAction(kMenuItems[i].text);
        action->setObjectName(kMenuItems[i].name);
        connect(action, &QAction::triggered, this, handlers[i]);
    }
    popPause_ = popMenu_->findChild<QAction*>("popPause");
    popResumeprinting_ = popMenu_->findChild<QAction*>("popResumeprinting");
    // The two items show which state holds, one ticked and the other not, starting with Resume.
    // popPauseClick and popResumeprintingClick keep them opposite.
    popPause_->setCheckable(true);
    popResumeprinting_->setCheckable(true);
    popResumeprinting_->setChecked(true);

    trayIcon_ = new QSystemTrayIcon(QIcon(KelvaneLogo(64)), this);
    trayIcon_->setObjectName("RxTrayIcon");
    trayIcon_->setToolTip("Kelvane Pro");
    trayIcon_->setContextMenu(popMenu_);
    connect(trayIcon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A plain click or a double click brings the window back. Other reasons, such as the right
        // click that opens the menu, must not raise it.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            ShowAndRaise();
        }
    });
    // Set whether or not there is a notification area, as the window uses the same picture.
    setWindowIcon(trayIcon_->icon());
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        trayIcon_->show();
    }
}

QString MainWindow::Text(const char* key, const char* defaultText) const {
    return Translated(controller_.Locale(), kSection, key, defaultText);
}

void MainWindow::TranslateCaptions() {
    QStringList columns;
    for (const Caption& caption : kColumns) {
        columns << Text(caption.name, caption.text);
    }
    // The captions go to the model before the header is measured, since the size hints below come
    // from the captions that the model returns.
    controller_.Queue().SetCaptions(columns);
    // The designed widths, wider where a translated caption would be cut.
    QHeaderView* header = pzlCurrent_->header();
    for (int column = 0; column < QueueRow::kColumnCount; ++column) {
        // A caption that needs 70 pixels widens the Type column from 55 to 70; one that needs 40
        // leaves it at 55.
        header->resizeSection(column, std::max(kColumnWidths[column], header->sectionSizeHint(column)));
    }
    for (const Caption& caption : kCheckBoxes) {
        findChild<QCheckBox*>(caption.name)->setText(Text(caption.name, caption.text));
    }
    // Found by the names that BuildPanel set from this same table, so the lookups succeed as long
    // as building and translating share it.
    for (const Caption& caption : kButtons) {
        findChild<QPushButton*>(caption.name)->setText(Text(caption.name, caption.text));
    }
    for (const MenuItem& item : kMenuItems) {
        popMenu_->findChild<QAction*>(item.name)->setText(Text(item.key, item.text));
    }
}

void MainWindow::RestoreState() {
    chkStopCollecting_->setChecked(state_.ReadCheckBox("chkStopCollecting"));
    chkStopPrinting_->setChecked(state_.ReadCheckBox("chkStopPrinting"));
    // The toggled signal only fires on a change; the flags follow the boxes either way.
    controller_.SetStopCollecting(chkStopCollecting_->isChecked());
    controller_.SetStopPrinting(chkStopPrinting_->isChecked());

    // The controller already put the queue in this order at start; the header shows it.
    sort_ = state_.ReadSort();
    // This only sets the arrow. sort_ is what later clicks are compared with, so it must hold the
    // order that the header shows.
    pzlCurrent_->header()->setSortIndicator(sort_.column, sort_.order);

    QByteArray placement = state_.ReadPlacement();
    // restoreGeometry returns false for data it cannot use, so a damaged placement is treated like
    // a missing one: default size, centred on the primary screen.
    if (placement.isEmpty() || !restoreGeometry(placement)) {
        resize(685, 425);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            // The frame is centred, not just the inner area, so that the title bar counts too. The
            // available area leaves out space taken by desktop panels.
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

void MainWindow::ShowStatus(const QString& text, bool warning) {
    sbText_->setText(text);
    QPalette palette = statusBar()->palette();
    // An ordinary message puts back the window's own colour, which is what ends the yellow of an
    // earlier warning. The member call needs this-> because the local variable hides palette().
    palette.setColor(QPalette::Window,
                     warning ? QColor(Qt::yellow) : this->palette().color(QPalette::Window));
    statusBar()->setPalette(palette);
}

int MainWindow::SelectedRow() const {
    QModelIndexList rows = pzlCurrent_->selectionModel()->selectedRows();
    // The view allows a single selected row, so the first is the only one; -1 stands for no
    // selection, and the callers test for it.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void MainWindow::SetRowStatus(int row, const std::string& status) {
    controller_.Queue().SetStatus(row, status);
}

void MainWindow::btnPauseClick() {
    int row = SelectedRow();
    if (row < 0) {
        prompts_.message({}, Text("txtNothingSelected", "Nothing selected"), QMessageBox::NoIcon);
        return;
    }
    // Pausing sets the status of this one row only; popPauseClick is the one that stops the
    // timers.
    SetRowStatus(row, kStatusPaused);
}

void MainWindow::btnResumeClick() {
    int row = SelectedRow();
    if (row < 0) {
        prompts_.message({}, Text("txtNothingSelected", "Nothing selected"), QMessageBox::NoIcon);
        return;
    }
    // Kept the same whatever status the row has now, so this is not limited to rows that were
    // paused.
    SetRowStatus(row, kStatusOk);
}

void MainWindow::btnPauseAllClick() {
    // Goes through the rows by number. No question is asked in between, so no dialog lets other
    // events in during the loop.
    for (int row = 0; row < controller_.Queue().Count(); ++row) {
        SetRowStatus(row, kStatusPaused);
    }
}

void MainWindow::btnResumeAllClick() {
    for (int row = 0; row < controller_.Queue().Count(); ++row) {
        SetRowStatus(row, kStatusOk);
    }
}

void MainWindow::btnRemoveClick() {
    int row = SelectedRow();
    if (row < 0) {
        prompts_.message("Information", Text("txtNothingSelected", "Nothing selected"),
                         QMessageBox::Information);
        return;
    }
    // Passes keep running while the question is open and may remove or add rows meanwhile: remove the
    // row that was asked about, wherever it is by then.
    unsigned long long id = controller_.Queue().Row(row).id;
    if (prompts_.confirm(Text("txtRemoveFile", "Remove File?"))) {
        controller_.RemoveQueued(id);
    }
}

void MainWindow::btnRemoveAllClick() {
    // One question covers the whole queue. Files that arrive while it is open are removed as well,
    // because the loop below reads the count afresh.
    if (!prompts_.confirm(Text("txtRemoveAllFiles", "Remove all Files?"))) {
        return;
    }
    // Takes the first row again and again, since the rows behind it move up. The loop ends only
    // because RemoveQueued takes the row out of the queue.
    while (controller_.Queue().Count() > 0) {
        controller_.RemoveQueued(controller_.Queue().Row(0).id);
    }
}

void MainWindow::btnSettingsClick() {
    // A collection pass walks the settings list with its cursor; reading the list for the dialog now
    // would move that cursor under the pass. Open the dialog once the pass is over.
    if (controller_.MonitoringBusy()) {
        // Tries again every 100 milliseconds until the pass is over. Several clicks during one
        // pass each start their own retry; the first to get through opens the dialog, and the
        // others then find the button disabled.
        QTimer::singleShot(100, this, &MainWindow::btnSettingsClick);
        return;
    }
    if (!btnSettings_->isEnabled()) {
        return;  // already open (the tray menu can ask again)
    }
    // Disabled before exec, because exec handles events and the tray menu or a waiting retry can
    // call this method again while the dialog is open.
    btnSettings_->setEnabled(false);
    settingsDialog_->Load();
    settingsDialog_->exec();
    btnSettings_->setEnabled(true);
}

void MainWindow::btnHideClick() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        hide();
    } else {
        // Without a notification area the window is minimised, so that the desktop can still bring
        // it back.
        showMinimized();
    }
}

void MainWindow::btnCloseClick() {
    // Goes through closeEvent, so the button and the tray menu ask the same question about waiting
    // files as the window's own close button.
    close();
}

void MainWindow::btnHelpClick() {
    OpenHelp(controller_.Locale(), 0, prompts_);
}

void MainWindow::SetPrompts(Prompts prompts) {
    prompts_ = std::move(prompts);
    // Keeps the settings dialog on the same prompts as the window.
    if (settingsDialog_ != nullptr) {
        settingsDialog_->SetPrompts(prompts_);
    }
}

void MainWindow::pzlCurrentDblClick() {
    int row = SelectedRow();
    if (row < 0) {
        return;
    }
    const QueueRow& item = controller_.Queue().Row(row);
    // Files in another state are passed over without a message, and so are types that have no
    // preview.
    if (item.status != kStatusOk && item.status != kStatusPaused) {
        return;
    }
    const std::string type = item.type;
    if (!IsImagePreviewType(type) && !IsTextPreviewType(type)) {
        return;
    }
    // A copy, because the error message below may need the path after the preview has run. item
    // refers to a row in the queue, so it must not be used once runPreview_ has let other events
    // in.
    const std::string lockedPath = LockedName::Of(item).Path();
    // The file is read whole here and closed before the window opens; a pass that runs meanwhile may
    // print and move it without the preview holding it.
    try {
        if (IsImagePreviewType(type)) {
            imgPreview_->SetImage(LoadPreviewImage(lockedPath, type));
            runPreview_(*imgPreview_);
        } else {
            // Content and font are both worked out before the preview opens, while the row behind
            // item is still in place.
            rtfPreview_->SetContent(ReadWholeFile(lockedPath), PlainTextFontOf(controller_, item.settings));
            runPreview_(*rtfPreview_);
        }
    } catch (const std::exception& e) {
        // Catches a failed read or a picture that cannot be loaded, as well as errors thrown while
        // the preview is open, and names the locked file with the reason.
        prompts_.message("Error", QString::fromUtf8(e.what()) + "\n" + QString::fromStdString(lockedPath),
                         QMessageBox::Critical);
    }
}

void MainWindow::popPauseClick() {
    controller_.Timers().SetActive(false);
    // Qt flips a checkable item on each click, so choosing Pause twice would untick it. Both ticks
    // are therefore set outright.
    popPause_->setChecked(true);
    popResumeprinting_->setChecked(false);
}

void MainWindow::popResumeprintingClick() {
    controller_.Timers().SetActive(true);
    popPause_->setChecked(false);
    popResumeprinting_->setChecked(true);
}

void MainWindow::ShowAndRaise() {
    // show() would leave a minimised window minimised, so that case needs showNormal().
    if (isMinimized()) {
        showNormal();
    } else {
        show();
    }
    raise();
    activateWindow();
}

void MainWindow::pzlCurrentColumnClick(int column) {
    QHeaderView* header = pzlCurrent_->header();
    if (column < 0 || column >= QueueRow::kColumnCount || column == QueueRow::Settings) {
        // The header moved its indicator on the click already; put it back.
        header->setSortIndicator(sort_.column, sort_.order);
        return;
    }
    // A second click on the same column turns the order round; another column starts ascending.
    // From File ascending, a click on File gives descending, and then a click on Type gives Type
    // ascending.
    if (column == sort_.column) {
        sort_.order = sort_.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        sort_ = {column, Qt::AscendingOrder};
    }
    controller_.Queue().sort(sort_.column, sort_.order);
    // Sets the arrow from sort_, as the header changes it by its own rule on a click and could
    // show another order than the one used.
    header->setSortIndicator(sort_.column, sort_.order);
    // The selection stays on a row number; after a sort that number holds another file.
    pzlCurrent_->clearSelection();
    state_.WriteSort(sort_);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing ends the server: with files waiting, that is asked first.
    if (int queued = controller_.Queue().rowCount();
        queued > 0 && !StopRequested() &&
        !prompts_.confirm(Text("txtCloseWithQueuedFiles",
                               "%1 files are still queued. They keep their locked names and print at the "
                               "next start. Quit anyway?")
                              .arg(queued))) {
        // Reached only when files are queued, no stop was requested and the answer was no. The
        // tests run in that order, so a requested stop closes the window without a question.
        event->ignore();
        return;
    }
    // Comes after the last point at which closing can be refused, so a refused close leaves the
    // controller untouched. closed() is sent at the very end, when FormClose has returned and the
    // tray icon is hidden.
    controller_.FormClose();
    trayIcon_->hide();
    event->accept();
    emit closed();
}
