// The application object of a test process, made on first use and never deleted (the process-wide printer
// object may outlive the tests). `App` is the least the test needs: QCoreApplication for timers and
// sockets, QGuiApplication for printing and fonts, QApplication for widgets. Tests run offscreen.
#pragma once

#include <QCoreApplication>

template <class App>
void EnsureQtApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    // Qt's own event dispatcher, as the server's main() chooses it: the HTML engine's wait for the web engine
    // holds socket notifiers back, which the GLib dispatcher does not (engines/html/job_event_loop.h).
    if (qEnvironmentVariableIsEmpty("QT_NO_GLIB")) {
        qputenv("QT_NO_GLIB", "1");
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "kelvane_test";
    static char* argv[] = {name, nullptr};
    new App(argc, argv);
}
