// Drives the real code paths for the HTML and e-mail benchmark, one process per run so that the whole
// process is timed from outside (run-html-mail-bench):
//   bench_html_mail html PRINTER PAGE...      prints each page with PrintHTML on PRINTER
//   bench_html_mail mail PRINTER FOLDER       collection and processing passes over FOLDER, a setting with
//                                             EMail=1, until every message there is printed and moved
//                                             (attachments are not printed)
//   bench_html_mail mail-collect PRINTER FOLDER   collection passes only, until every message is converted
//                                             (the e-mail step's own cost: no page is printed)
// Both say the main thread's CPU time in collection passes and, for "mail", in processing passes.
// PRINTER is a CUPS queue or "KelvanePDF" (then the documents go to ./printed/).
#include <sys/resource.h>
#include <sys/time.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engines/html/html_engine.h"
#include "engines/html/html_registration.h"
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

// User and system CPU seconds of the calling thread.
struct ThreadTimes {
    double user = 0;
    double system = 0;
};

ThreadTimes Now() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
            usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6};
}

void Add(ThreadTimes& total, const ThreadTimes& from) {
    const ThreadTimes to = Now();
    total.user += to.user - from.user;
    total.system += to.system - from.system;
}

int PrintMail(const std::string& printerName, const std::string& folder, bool print) {
    RegisterHtmlEngine();  // as the server does at start: the messages' pages are HTML jobs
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
    ThreadTimes collecting;
    ThreadTimes processing;
    for (;;) {
        bool left = false;
        for (const auto& entry : fs::directory_iterator(folder)) {
            left = left || entry.path().extension() == ".eml";
        }
        // Printing: until the pages of the converted messages have printed and the messages moved too.
        left = left || (print && (controller.Queue().Count() != 0 || controller.EMail().Waiting() != 0));
        if (!left || passes > 10000) {
            break;
        }
        const ThreadTimes start = Now();
        controller.MonitorFolders(false);
        Add(collecting, start);
        if (print) {
            const ThreadTimes printStart = Now();
            controller.tmrProcessJobsTimer();
            Add(processing, printStart);
        }
        ++passes;
    }
    std::fprintf(stderr, "%d collection passes: user %.2f s, system %.2f s\n", passes, collecting.user,
                 collecting.system);
    if (print) {
        std::fprintf(stderr, "processing passes: user %.2f s, system %.2f s\n", processing.user,
                     processing.system);
    }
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
    if (mode == "mail" || mode == "mail-collect") {
        return PrintMail(argv[2], argv[3], mode == "mail");
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
