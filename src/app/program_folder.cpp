#include "app/program_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/single_instance.h"

namespace {

// "~/..." is the user's home: a desktop launcher passes the text as written, with no shell to expand it.
std::string Normalised(std::string folder) {
    const char* home = std::getenv("HOME");
    if ((folder == "~" || folder.rfind("~/", 0) == 0) && home != nullptr && *home != '\0') {
        folder = home + folder.substr(1);
    }
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(folder, error);
    std::string text = error ? folder : path.lexically_normal().string();
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

std::string ExecutableFolder() {
    std::string exe(4096, '\0');
    ssize_t length = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (length <= 0) {
        return "./";
    }
    exe.resize(static_cast<size_t>(length));
    return exe.substr(0, exe.rfind('/') + 1);
}

// An installation names its program folder in share/kelvane/program-folder beside its bin/ folder (the
// package: /var/lib/kelvane). Only the running executable's own installation counts, so that a build
// tree on a machine with the package installed keeps its own folder.
std::string InstallationDefault(const std::string& executableFolder) {
    std::filesystem::path bin = std::filesystem::path(executableFolder).parent_path();
    if (bin.filename() != "bin") {
        return {};
    }
    std::ifstream file(bin.parent_path() / "share" / "kelvane" / "program-folder");
    std::string line;
    std::getline(file, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
        line.pop_back();
    }
    return line.empty() || line[0] != '/' ? std::string() : line;
}

}  // namespace

std::string ProgramFolder::ServerName() const {
    if (chosen) {
        return path + "kelvane.socket";
    }
    return SingleInstance::DefaultServerName(QString::fromStdString(path)).toStdString();
}

ProgramFolder ChooseProgramFolder(const std::string& option, const char* environment,
                                  const std::string& installationDefault,
                                  const std::string& executableFolder) {
    if (!option.empty()) {
        return {Normalised(option), true, "--program-folder"};
    }
    if (environment != nullptr && *environment != '\0') {
        return {Normalised(environment), true, "KELVANE_PROGRAM_FOLDER"};
    }
    if (!installationDefault.empty()) {
        return {Normalised(installationDefault), true, "installation default"};
    }
    return {Normalised(executableFolder), false, "executable"};
}

ProgramFolder ChooseProgramFolder(const std::string& option) {
    std::string executableFolder = ExecutableFolder();
    return ChooseProgramFolder(option, std::getenv("KELVANE_PROGRAM_FOLDER"),
                               InstallationDefault(executableFolder), executableFolder);
}
