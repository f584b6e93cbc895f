// The kelvane server: one instance per user, the controller started on the program folder beside the
// executable and shown by the main window. Without a display it runs on Qt's offscreen platform; closing
// the window, SIGTERM and SIGINT end it cleanly (queued files keep their locked names and are given back
// by the next start's unlock pass).
#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "engines/word_application.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "platform/stop_request.h"
#include "queue/controller.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelvane Pro");
    // The window hides to the notification area; closing a dialog while it is hidden must not end the
    // program. The window's own close does.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    if (!instance.BecomePrimary()) {
        SingleInstance::SendToPrimary("show");
        return 0;
    }

    std::string programFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    Controller::Locations locations{
        programFolder,
        Registry::DefaultPath(Registry::Hive::LocalMachine, programFolder),
        Registry::DefaultPath(Registry::Hive::CurrentUser, programFolder),
    };
    Controller controller(locations);
    JobProcessor processor(controller);
    controller.SetJobProcessor([&processor](bool fromEMailStep) { processor.ProcessJobs(fromEMailStep); });
    QObject::connect(&instance, &SingleInstance::messageReceived, &controller,
                     [&controller](const QString& message) {
                         if (message == "reload") {
                             controller.RequestReload();
                         }
                     });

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
        std::fprintf(stderr, "kelvane: start-up failed: %s\n", e.what());
        return 0;
    }
    // Built after the start, so that the captions are translated with the configured language; no timer
    // has fired yet, so the restored check boxes hold from the first pass on.
    MainWindow window(controller);
    QObject::connect(&window, &MainWindow::closed, &app, &QCoreApplication::quit);
    QObject::connect(&instance, &SingleInstance::messageReceived, &window, [&window](const QString& message) {
        if (message == "show") {
            window.ShowAndRaise();
        }
    });
    window.show();
    int result = app.exec();
    controller.FormClose();
    WordApplication::Shared().Quit();
    return result;
}
