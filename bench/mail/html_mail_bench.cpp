// Drives the real code paths for the HTML and e-mail benchmark, one process per run so that the whole
// process is timed from outside (run-html-mail-bench):
//   bench_html_mail html PRINTER PAGE...      prints each page with PrintHTML on PRINTER
//   bench_html_mail mail PRINTER FOLDER       collection passes over FOLDER, a setting with EMail=1, until
//                                             every message there is printed (attachments are not printed)
// PRINTER is a CUPS queue or "KelvanePDF" (then the documents go to ./printed/).
#include <sys/time.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engines/html/html_engine.h"
#include "engines/html/web_page_renderer.h"
#include "engines/job/engine_context.h"
#include "engines/job/printer.h"
#include "engines/job/printer_setup.h"
#include "queue/controller.h"
#include "queue/job_processor.h"
#include "settings/file_types.h"
#include "settings/setting_fields.h"
#include "settings/settings_file.h"
#include "support/print_job.h"

namespace fs = std::filesystem;

namespace {

int PrintPages(const std::string& printerName, int count, char** pages) {
    StderrErrors errors;
    bool busy = false;
    EngineContext context{errors, {}, busy};
    context.programFolder = fs::current_path().string() + "/";
    Printer& printer = Printer::Instance();
    SetPtr(printer, errors, printerName, 0, 210, 297, true, true);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        const std::string page = fs::absolute(pages[i]).string();
        HtmlJobOptions options;
        options.collectionFolder = fs::path(page).parent_path().string();
        options.leaveImages = true;
        // A page that fails is an error line on standard error; the others still print.
        failed += PrintHTML(context, page, page, options) ? 0 : 1;
    }
    WebPageRenderer::Instance().Shutdown();
    return failed == 0 ? 0 : 1;
}

int PrintMail(const std::string& printerName, const std::string& folder) {
    const std::string program = fs::current_path().string() + "/program/";
    fs::create_directories(program);
    fs::create_directories(program + "done");
    fs::create_directories(program + "pages");
    SettingsLL list;
    auto* setting = new SettingsLLEntry();
    ApplyNewSettingDefaults(*setting, "Courier New");
    for (const FileType& type : AllFileTypes()) {
        setting->SetField(type.printer, "NONE");
    }
    setting->SetField(SettingsLLEntry::Name, "Mail");
    setting->SetField(SettingsLLEntry::Path, fs::absolute(folder).string().c_str());
    setting->SetField(SettingsLLEntry::EMail, "1");
    setting->SetField(SettingsLLEntry::HTMLPrinter, printerName.c_str());
    setting->SetField(SettingsLLEntry::EmlMoveDir, (program + "done").c_str());
    // The printed pages and their pictures are kept, for the peers to print the same pages.
    setting->SetField(SettingsLLEntry::HTMLMoveDir, (program + "pages").c_str());
    list.Append(setting);
    SaveSettingsFile(list, SettingsFilePath(program));
    Controller controller(Controller::Locations{program, program + "machine.ini", program + "user.ini"});
    controller.Start();
    controller.Timers().SetActive(false);
    controller.Errors().SetErrorPath(program);
    JobProcessor processor(controller);
    controller.SetJobProcessor([&processor] { processor.ProcessJobs(); });
    int passes = 0;
    for (;;) {
        bool left = false;
        for (const auto& entry : fs::directory_iterator(folder)) {
            left = left || entry.path().extension() == ".eml";
        }
        if (!left || passes > 100000) {
            break;
        }
        controller.MonitorFolders(false);
        ++passes;
    }
    std::fprintf(stderr, "%d collection passes\n", passes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s html PRINTER PAGE... | mail PRINTER FOLDER\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string mode = argv[1];
    if (mode == "html") {
        return PrintPages(argv[2], argc - 3, argv + 3);
    }
    return PrintMail(argv[2], argv[3]);
}
