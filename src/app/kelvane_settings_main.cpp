// kelvane-settings: edits the settings data file from the command line, then asks a running server to
// reload it (as confirming the settings dialog does).
#include <QCoreApplication>
#include <iostream>
#include <set>

#include "app/settings_tool.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string folder = QCoreApplication::applicationDirPath().toStdString() + "/";
    int result = RunSettingsTool(args, folder, std::cin, std::cout, std::cerr);

    static const std::set<std::string> kChanging{"add", "set", "remove", "import", "general"};
    bool changed = false;
    for (const std::string& arg : args) {
        if (kChanging.count(arg)) {
            changed = true;
            break;
        }
    }
    if (result == 0 && changed && SingleInstance::SendToPrimary("reload")) {
        std::cerr << "The running server reloads its settings.\n";
    }
    return result;
}
