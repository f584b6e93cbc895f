/*
 * Gives a new program folder its first configuration by running the settings tool inside this
 * process, once for the general settings and once to add a setting. Both runs go through one
 * lambda that collects complaints, and the second is tried even if the first failed.
 */
#include "app/first_start.h"

#include <filesystem>
#include <sstream>

#include "app/settings_tool.h"
#include "platform/registry.h"
#include "settings/settings_file.h"

std::vector<std::string> MakePersonalConfiguration(const ProgramFolder& folder, const std::string& home) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string hive = Registry::DefaultPath(Registry::Hive::LocalMachine, folder.path);
    // Either file alone is enough to leave the folder untouched, so an existing configuration is
    // never added to.
    if (fs::exists(SettingsFilePath(folder.path), error) || fs::exists(hive, error)) {
        return {};
    }
    std::vector<std::string> lines;
    auto run = [&](const std::vector<std::string>& args) {
        std::vector<std::string> full{"--program-folder", folder.path};
        full.insert(full.end(), args.begin(), args.end());
        std::istringstream in;
        std::ostringstream out, err;
        int code = RunSettingsTool(full, folder.path, in, out, err);
        std::string said = err.str();
        while (!said.empty() && said.back() == '\n') {
            said.pop_back();
        }
        // The tool's error text is passed on only for a failed run, without its final line ends,
        // since each entry is one report line.
        if (code != 0 && !said.empty()) {
            lines.push_back(said);
        }
        return code == 0;
    };
    if (run({"general", "ErrorPath=" + folder.path, "PollSecs=5"})) {
        lines.push_back("first start: the error file goes to " + folder.path);
    }
    const std::string in = home + "/Kelvane";
    const std::string done = in + "/done";
    // This makes the collection folder as well, because done lies inside it.
    fs::create_directories(done, error);
    std::vector<std::string> add{"add", "Kelvane", "Path=" + in, "WriteLogEntry=1"};
    for (const char* type :
         {"Tif", "Rtf", "Txt", "Bmp", "Jpg", "Gif", "Png", "Wmf", "HTML", "PDF", "DOC", "Eml"}) {
        // Each type needs its own field, such as TifMoveDir; with an empty one the printed file
        // would be deleted.
        add.push_back(std::string(type) + "MoveDir=" + done);
    }
    if (run(add)) {
        lines.push_back("first start: made the setting Kelvane, which prints the files dropped into " + in +
                        " and moves them to " + done);
    }
    return lines;
}
