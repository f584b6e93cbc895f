// The kelvane server: one instance per program folder (per user when the program folder is the
// executable's), the controller started on the chosen program folder and shown by the main window.
// Without a display it runs on Qt's offscreen platform; closing the window, SIGTERM and SIGINT end it
// cleanly (queued files keep their locked names and are given back by the next start's unlock pass).
// A start that cannot work (program folder, settings, socket) ends with status 1, so that a service
// manager sees the failure.
#include <sys/stat.h>
#include <unistd.h>

#include <unistd.h>
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include "app/first_start.h"
#include "app/folder_access.h"
#include "app/folder_report.h"
#include "app/program_folder.h"
#include "app/queue_service.h"
#include "app/server_options.h"
#include "app/server_status.h"
#include "app/service_notify.h"
#include "app/settings_watch.h"
#include "app/web_console.h"
#include "app/web_token.h"
#include "core/version.h"
#include "engines/external/word_application.h"
#include "engines/html/html_registration.h"
#include "engines/html/job_event_loop.h"
#include "engines/html/web_page_renderer.h"
#include "engines/job/engine_warm_up.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "platform/stop_request.h"
#include "queue/controller.h"
#include "queue/error_file.h"
#include "queue/job_processor.h"
#include "ui/main_window.h"

namespace {

// Every loop of the server checks the stop request, so it ends within seconds. Should a document take
// longer than that, the alarm ends the process: the file keeps its locked name and the next start gives it
// back, and an unfinished print file is removed then.
constexpr unsigned kStopDeadlineSeconds = 9;

void OnStopSignal(int) {
    RequestStop();
    std::signal(SIGALRM, SIG_DFL);
    ::alarm(kStopDeadlineSeconds);
}

void Report(const std::string& text) {
    ErrorFile::ToStandardError(text);
}

// What must hold before the controller may start: a program folder it can write (the settings data file
// is written back at the first start, printed/ is made there), and settings files it can read. A settings
// file that exists but cannot be read must stop the start: the controller would take it for a damaged
// file and write an empty list over it.
std::string StartupProblem(const std::string& folder, const std::vector<std::string>& files) {
    if (std::string problem = FolderProblem(folder, ServiceAccount::Current()); !problem.empty()) {
        return "program folder " + folder + " " + problem;
    }
    for (const std::string& file : files) {
        struct stat info;
        if (::stat(file.c_str(), &info) != 0) {
            if (errno != ENOENT) {
                return "cannot examine " + file + ": " + std::strerror(errno);
            }
        } else if (::access(file.c_str(), R_OK) != 0) {
            return "cannot read " + file + ": " + std::strerror(errno);
        }
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    ServerOptions options = ServerOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
    switch (options.action) {
        case ServerOptions::Action::Help:
            std::cout << ServerOptions::Usage();
            return 0;
        case ServerOptions::Action::Version:
            std::cout << VersionText("kelvane");
            return 0;
        case ServerOptions::Action::UsageError:
            std::cerr << "kelvane: " << options.error << "\nTry 'kelvane --help'.\n";
            return 2;
        case ServerOptions::Action::Run:
            break;
    }
    const ProgramFolder folder = ChooseProgramFolder(options.programFolder);

    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ChooseJobSafeEventDispatcher();
    RegisterHtmlEngine();
    // The web engine that draws HTML pages shares its graphics context with the application's; Qt wants to
    // know before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int qtArgc = 1;  // our own options are not Qt's
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName("Kelvane Pro");
    QApplication::setApplicationVersion(KELVANE_VERSION);
    // The window hides to the notification area; closing a dialog while it is hidden must not end the
    // program. The window's own close does.
    QApplication::setQuitOnLastWindowClosed(false);

    Controller::Locations locations{
        folder.path,
        Registry::DefaultPath(Registry::Hive::LocalMachine, folder.path),
        Registry::DefaultPath(Registry::Hive::CurrentUser, folder.path),
    };
    Report(std::string("Kelvane Pro ") + KELVANE_VERSION + " starting: program folder " + folder.path + " (" +
           folder.source + ")");
    // A personal program folder (the desktop entry's ~/.local/share/kelvane) is made on first use; a
    // system one is made by the installation, and a missing one is a mistake worth stopping for.
    const char* home = std::getenv("HOME");
    const bool personal = folder.chosen && home != nullptr && *home == '/' &&
                          folder.path.rfind(std::string(home) + "/", 0) == 0;
    std::error_code madeError;
    if (personal && std::filesystem::create_directories(folder.path, madeError)) {
        Report("made the program folder " + folder.path);
    }
    if (personal) {
        for (const std::string& line : MakePersonalConfiguration(folder, home)) {
            Report(line);
        }
    }
    const std::string settingsFile = folder.path + "davodavovi.dat";
    if (std::string problem = StartupProblem(folder.path, {settingsFile, locations.machineHive});
        !problem.empty()) {
        Report("start-up failed: " + problem);
        return 1;
    }

    const QString serverName = QString::fromStdString(folder.ServerName());
    SingleInstance instance(serverName, nullptr, folder.chosen);
    if (!instance.BecomePrimary()) {
        if (SingleInstance::SendToPrimary("show", serverName)) {
            Report("a server is already running on " + serverName.toStdString() +
                   "; asked it to show its window");
            return 0;
        }
        Report("start-up failed: cannot listen on " + serverName.toStdString() +
               (instance.Problem().isEmpty() ? std::string() : ": " + instance.Problem().toStdString()));
        return 1;
    }

    Controller controller(locations);
    JobProcessor processor(controller);
    controller.SetJobProcessor([&processor] { processor.ProcessJobs(); });

    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGINT, OnStopSignal);
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, &app, [] {
        if (StopRequested()) {
            QCoreApplication::quit();
        }
    });
    stopWatch.start(200);

    try {
        controller.Start();
    } catch (const std::exception& e) {
        Report(std::string("start-up failed: ") + e.what());
        return 1;
    } catch (...) {
        Report("start-up failed: the settings data file " + controller.SettingsFilePath() +
               " cannot be used");
        return 1;
    }
    // What the first job would set up, done while no file waits for it; when the first pass is already
    // printing the files found at start, that job has done it.
    QTimer::singleShot(0, &app, [&controller] {
        if (!controller.PassRunning()) {
            WarmUpEngines(FirstPrinterInUse(controller.SettingsList()));
        }
    });
    const int pollMs = controller.Timers().Interval(TimerList::MonitorFolders);
    Report("settings data file " + controller.SettingsFilePath() + ", " +
           std::to_string(controller.SettingsList().Count()) + " settings; general settings " +
           locations.machineHive + "; collecting every " + std::to_string(pollMs / 1000) + " s");
    Report("error file " + controller.Errors().Path() + "; answering on " + serverName.toStdString());
    std::string errorFolder = controller.ErrorPath().empty() ? "/" : controller.ErrorPath();
    if (std::string problem = FolderProblem(errorFolder, ServiceAccount::Current()); !problem.empty()) {
        Report("ErrorPath " + errorFolder + " " + problem + "; error lines go to standard error only");
    }

    // Settings changed on disk by anyone reach the server; the tool's message is the faster way.
    SettingsWatch watch({controller.SettingsFilePath(), locations.machineHive}, std::max(pollMs, 1000));
    Report("watching " + controller.SettingsFilePath() + " and " + locations.machineHive + " for changes");
    QObject::connect(&watch, &SettingsWatch::changed, &controller, [&controller] {
        Report("the settings changed on disk; reloading");
        controller.RequestReload();
    });

    ServerStatus status(controller, ServiceAccount::Current());
    QueueService queueService(controller, status);
    instance.SetAnswerer([&queueService](const QString& line) { return queueService.Answer(line); });

    // The web console, on the addresses and port of the general settings (a change takes a restart).
    std::unique_ptr<WebConsole> web;
    if (controller.WebPort() > 0 && controller.WebPort() < 65536) {
        std::string problem;
        const std::string token = WebToken(folder.path, problem);
        if (!problem.empty()) {
            Report("web console: " + problem);
        }
        web = std::make_unique<WebConsole>(controller, status, token);
        const auto port = static_cast<quint16>(controller.WebPort());
        if (web->Listen(controller.WebAddresses(), port, problem)) {
            Report("web console on port " + std::to_string(port) + " of " + controller.WebAddresses());
        } else {
            Report("web console not started: " + problem);
            web.reset();
        }
    }
    QObject::connect(&instance, &SingleInstance::messageReceived, &controller,
                     [&controller, &watch](const QString& message) {
                         if (message == "reload") {
                             Report("reloading the settings, as kelvane-settings asked");
                             watch.Accept();
                             controller.RequestReload();
                         }
                     });

    // Collection folders that cannot be used are reported once, and again when that changes. The list is
    // walked with its cursor, so never while a pass (which may let this timer fire) is using it.
    FolderReport folders(ServiceAccount::Current(), Report);
    auto checkFolders = [&controller, &folders] {
        if (!controller.PassRunning()) {
            folders.Check(controller.SettingsList());
        }
    };
    checkFolders();
    QTimer folderCheck;
    QObject::connect(&folderCheck, &QTimer::timeout, &app, checkFolders);
    folderCheck.start(std::max(pollMs, 5000));

    // Built after the start, so that the captions are translated with the configured language; no timer
    // has fired yet, so the restored check boxes hold from the first pass on.
    MainWindow window(controller);
    QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit);
    QObject::connect(&instance, &SingleInstance::messageReceived, &window, [&window](const QString& message) {
        if (message == "show") {
            window.ShowAndRaise();
        }
    });
    // On the offscreen platform (a service without a display) no one can see the window: it is made, and
    // shown on a "show" request, but not shown at start, so that it does not paint the queue for every job.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        window.show();
    }

    // Under systemd (Type=notify): ready now, and a keep-alive for the watchdog whenever a job ends and
    // from the event loop that runs the passes.
    ServiceNotify service;
    QObject::connect(&controller.Queue(), &QAbstractItemModel::rowsRemoved, &service, &ServiceNotify::Alive);
    service.Ready(std::to_string(controller.SettingsList().Count()) + " settings, collecting every " +
                  std::to_string(pollMs / 1000) + " s");
    int result = app.exec();
    service.Stopping();
    controller.FormClose();
    WordApplication::Shared().Quit();
    // The web engine's page and profile go before the application object, as Qt WebEngine requires.
    WebPageRenderer::Instance().Shutdown();
    Report("stopped");
    return result;
}
