// kelvane-settings: edits the settings of an installation from the command line, checks them and shows
// the running server's queue; a running server reloads what the tool changed.
#include <QCoreApplication>
#include <iostream>

#include "app/program_folder.h"
#include "app/settings_tool.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunSettingsTool(args, ChooseProgramFolder(""), std::cin, std::cout, std::cerr);
}
