// The kelvane server: one instance per user, the controller started on the program folder beside the
// executable and shown by the main window. Without a display it runs on Qt's offscreen platform; closing
// the window, SIGTERM and SIGINT end it cleanly (queued files keep their locked names and are given back
// by the next start's unlock pass).
#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "engines/word_application.h"
#include "platform/registry.h"
#include "platform/single_instance.h"
#include "queue/controller.h"
#include "queue/job_processor.h"
#include "ui/main_window.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
    stopRequested = 1;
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

    std::signal(SIGTERM, RequestStop);
    std::signal(SIGINT, RequestStop);
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, &app, [] {
        if (stopRequested) {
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
