// kelvane-settings: edits the settings of an installation from the command line, checks them, shows and
// steers the running server, and prints a file with a setting into a PDF (preview); a running server
// reloads what the tool changed.
#include <QApplication>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "app/program_folder.h"
#include "app/settings_tool.h"
#include "engines/external/word_application.h"
#include "engines/html/html_registration.h"
#include "engines/html/job_event_loop.h"
#include "engines/html/web_page_renderer.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int qtArgc = 1;  // our own arguments are not Qt's
    if (!SettingsToolPrints(args)) {
        QCoreApplication app(qtArgc, argv);
        return RunSettingsTool(args, ChooseProgramFolder(""), std::cin, std::cout, std::cerr);
    }
    // The preview prints as the server does, with the same application object and event dispatcher.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    ChooseJobSafeEventDispatcher();
    // A preview prints every type the server prints, HTML pages too.
    RegisterHtmlEngine();
    QApplication app(qtArgc, argv);
    const int result = RunSettingsTool(args, ChooseProgramFolder(""), std::cin, std::cout, std::cerr);
    WordApplication::Shared().Quit();
    // The web engine's page and profile go before the application object, as Qt WebEngine requires.
    WebPageRenderer::Instance().Shutdown();
    return result;
}
