// Renders the windows for the documentation: the main window with queued files, the settings dialog, three
// pages of the setting details dialog and both previews, as PNG files into the folder given as the first
// argument; a second argument names a language whose file from share/ is used (German).
// Run by scripts/screenshots on the offscreen platform; the printers shown are made up.
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QTabWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/registry.h"
#include "queue/controller.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"
#include "ui/image_preview.h"
#include "ui/main_window.h"
#include "ui/radio_group.h"
#include "ui/setting_details_dialog.h"
#include "ui/settings_dialog.h"
#include "ui/text_preview.h"

namespace {

// Takes the picture from the widget itself and ends the program with status 1 if it cannot be
// written. Each finished path goes to standard output, so a run lists what it made.
void Save(QWidget& widget, const QString& path) {
    widget.show();
    // Handling one event can post others, such as a layout followed by a repaint. A few rounds let
    // the window settle before it is grabbed.
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
    }
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    std::printf("%s\n", qPrintable(path));
}

// Drawn in code, so the preview shot needs no image file and looks alike on each run.
QImage SamplePicture() {
    QImage image(640, 420, QImage::Format_RGB32);
    QPainter painter(&image);
    // Start and end share the same x, so the colour changes from top to bottom only.
    QLinearGradient sky(0, 0, 0, 420);
    sky.setColorAt(0, QColor(90, 150, 220));
    sky.setColorAt(1, QColor(220, 235, 250));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(250, 210, 60));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(500, 100), 55, 55);
    painter.setBrush(QColor(60, 130, 70));
    // The outline begins and ends in the two bottom corners, so the hills fill the picture down to
    // its edge.
    painter.drawPolygon(QPolygon({QPoint(0, 420), QPoint(0, 300), QPoint(180, 200), QPoint(360, 320),
                                  QPoint(520, 240), QPoint(640, 300), QPoint(640, 420)}));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the argument check because QApplication takes its own options, such as
    // -platform, out of argc and argv. What is left is the folder and the language.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s output-folder [language]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const std::string language = argc > 2 ? argv[2] : "";
    // "German" gives "-german", hence main-window-german.png. Without a language the names carry
    // no suffix, so both sets can lie in one folder.
    const QString suffix = language.empty() ? QString() : "-" + QString::fromStdString(language).toLower();
    QDir().mkpath(out);

    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kelvane-shots-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        return 1;
    }
    const std::string program = pattern;
    // The language name is used here as typed, unlike in the suffix, so its letter case must match
    // the file in share/. A missing file ends the run with an exception.
    if (!language.empty()) {
        std::filesystem::copy_file(std::string(KELVANE_SOURCE_DIR) + "/share/kelvane_" + language + ".ini",
                                   program + "/kelvane_" + language + ".ini");
    }
    {
        // The block ends the Registry object before the controller is given the same machine.ini.
        Registry machine(program + "/machine.ini");
        machine.OpenKey(Controller::kMachineKey, true);
        machine.WriteString("ErrorPath", "/var/log/kelvane");
        machine.WriteInteger("PollSecs", 5);
        machine.WriteInteger("MaxInSpoolers", 50);
        machine.WriteString("Language", language);
    }
    SettingsLL list;
    for (const char* name : {"Office", "Fax in", "Accounts"}) {
        auto* setting = new SettingsLLEntry();
        // The defaults go in first; after the SetField calls they would overwrite the values meant
        // for the pictures.
        ApplyNewSettingDefaults(*setting, "DejaVu Sans Mono");
        setting->SetField(SettingsLLEntry::Name, name);
        setting->SetField(SettingsLLEntry::Path, (std::string("/srv/print/") + name).c_str());
        setting->SetField(SettingsLLEntry::TifPrinter, "office-laser");
        setting->SetField(SettingsLLEntry::TifMoveDir, "/srv/print/done");
        setting->SetField(SettingsLLEntry::BmpPrintMode, "1");
        setting->SetField(SettingsLLEntry::WriteLogEntry, "1");
        list.Append(setting);
    }
    // Written before the controller exists, so that it starts with these three settings.
    SaveSettingsFile(list, SettingsFilePath(program + "/"));

    {
        Controller controller({program + "/", program + "/machine.ini", program + "/user.ini"});
        controller.Start();
        controller.Timers().SetActive(false);  // a still picture: no passes
        MainWindow window(controller);
        struct Row {
            const char* type;
            const char* file;
            const char* path;
            const char* settings;
            const char* status;
            std::time_t modified;
        } rows[] = {
            {"TIFF", "fax-20261212-0931", "/srv/print/Fax in", "Fax in", "Ok", 1797067860},
            {"PNG", "floor plan", "/srv/print/Office", "Office", "Ok", 1797068100},
            {"RTF", "letter to Mrs Hill", "/srv/print/Office", "Office", "Paused", 1797068520},
            {"TXT", "stock list", "/srv/print/Accounts", "Accounts", "Ok", 1797068700},
            {"PDF", "invoice 4711", "/srv/print/Accounts", "Accounts", "Ok", 1797068820},
        };
        // The rows go straight into the queue. No such files exist, and with the timers off no
        // pass looks for them.
        for (const Row& r : rows) {
            QueueRow row;
            row.type = r.type;
            row.file = r.file;
            row.path = r.path;
            row.settings = r.settings;
            row.status = r.status;
            row.modified = r.modified;
            controller.Queue().Append(row);
        }
        window.resize(760, 425);
        Save(window, out + "/main-window" + suffix + ".png");

        SettingsDialog& settings = window.Settings();
        // Loads the values and the settings list; the rows and pages chosen below need them in
        // place.
        settings.Load();
        settings.findChild<QTabWidget*>("Pages")->setCurrentIndex(3);
        // The dialog sorts its lines, so row 1 is "Fax in", between "Accounts" and "Office".
        settings.findChild<QListWidget*>("lbSettings")->setCurrentRow(1);
        Save(settings, out + "/settings-dialog" + suffix + ".png");
        settings.findChild<QTabWidget*>("Pages")->setCurrentIndex(2);
        Save(settings, out + "/settings-general" + suffix + ".png");
        settings.findChild<QTabWidget*>("Pages")->setCurrentIndex(1);
        Save(settings, out + "/settings-version" + suffix + ".png");
        settings.findChild<QTabWidget*>("Pages")->setCurrentIndex(0);
        Save(settings, out + "/settings-about" + suffix + ".png");
        settings.hide();

        // Works on the settings dialog's own list, with printers and fonts given by hand, so the
        // pictures do not depend on what the machine has installed.
        SettingDetailsDialog details(controller.Locale(), settings.EditedSettings(),
                                     {{"office-laser", "fax-printer", "KelvanePDF"}, {"DejaVu Sans Mono"}});
        // The name has to be one of those saved above, since the result is used without a check.
        details.Fill(*settings.EditedSettings().FindByName("Office"));
        auto* pages = details.findChild<QTabWidget*>("SettingPages");
        pages->setCurrentIndex(1);
        Save(details, out + "/details-tiff" + suffix + ".png");
        pages->setCurrentIndex(4);
        Save(details, out + "/details-bmp" + suffix + ".png");
        pages->setCurrentIndex(9);
        Save(details, out + "/details-html" + suffix + ".png");
        pages->setCurrentIndex(0);
        // Ticked last because it enables the e-mail pages; the earlier shots show the setting as
        // it was filled in.
        details.findChild<QCheckBox*>("chkEMail")->setChecked(true);
        Save(details, out + "/details-email" + suffix + ".png");
        details.hide();

        ImagePreview& image = window.ImagePreviewWindow();
        image.SetImage(SamplePicture());
        image.resize(520, 380);
        // Chosen explicitly so that the picture is fitted to the window whatever zoom was set
        // before.
        image.Zoom().SetItemIndex(static_cast<int>(ZoomMode::ToPage));
        Save(image, out + "/image-preview" + suffix + ".png");
        image.hide();

        TextPreview& text = window.TextPreviewWindow();
        // In RTF \fs counts half points, so \fs32 is a 16 point heading and \fs22 is 11 point
        // text. The colour table opens with an empty entry for the default colour, which makes
        // \cf1 the blue and \cf0 the return to the default.
        text.SetContent(
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New "
            "Roman;}}{\\colortbl;\\red30\\green70\\blue140;}"
            "\\f0\\fs32\\cf1\\b Kelvane Pro\\b0\\cf0\\fs22\\par\\par "
            "\\f1 Dear Mrs Hill,\\par\\par This letter was dropped into a collection folder and is waiting "
            "in "
            "the queue. The preview shows it on pages of 8.5 by 11 inches, as it "
            "would look in a word processor.\\par\\par\\qc\\i Centred and italic\\i0\\par\\ql\\par Kind "
            "regards\\par}");
        text.resize(880, 640);
        Save(text, out + "/text-preview" + suffix + ".png");
        text.hide();
    }
    // Comes after the block, so the window and the controller are gone before their folder is
    // deleted.
    std::filesystem::remove_all(program);
    return 0;
}
