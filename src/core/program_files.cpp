/*
 * Finds a named read-only file by trying the program folder and then each folder that
 * SharedFolders lists, taking the first path that is a regular file. Each folder is given a
 * closing "/" so that paths come from plain joining. Nothing is cached: the environment, the
 * executable's path and the file system are asked again when the search needs them.
 */
#include "core/program_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

// stat follows links, so a link to a regular file counts; a folder or a failed stat does not.
bool IsRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

}  // namespace

std::vector<std::string> SharedFolders() {
    if (const char* folder = std::getenv("KELVANE_SHARE_FOLDER"); folder != nullptr && *folder != '\0') {
        return {WithSlash(folder)};
    }
    std::vector<std::string> folders;
    // An installation under any prefix (/usr, /usr/local, /opt/kelvane, a scratch root) keeps its shared
    // files in share/kelvane beside its bin/ folder.
    std::string exe(4096, '\0');
    // readlink writes no terminator; the returned length alone marks the end of the path.
    ssize_t length = ::readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (length > 0) {
        exe.resize(static_cast<size_t>(length));
        size_t slash = exe.rfind('/');
        std::string bin = slash == std::string::npos ? std::string() : exe.substr(0, slash);
        size_t parent = bin.rfind('/');
        // For /opt/kelvane/bin/x, bin is "/opt/kelvane/bin" and the result is
        // "/opt/kelvane/share/kelvane/".
        if (parent != std::string::npos && bin.substr(parent + 1) == "bin") {
            folders.push_back(bin.substr(0, parent) + "/share/kelvane/");
        }
    }
    const std::string system = "/usr/share/kelvane/";
    // An executable in /usr/bin has already given this same folder, which would otherwise be
    // searched twice.
    if (std::find(folders.begin(), folders.end(), system) == folders.end()) {
        folders.push_back(system);
    }
    return folders;
}

std::string FindProgramFile(const std::string& programFolder, const std::string& name) {
    // Only a bare name is accepted, since one such as "../x" would lead out of the folders
    // searched.
    if (name.empty() || name.find('/') != std::string::npos) {
        return {};
    }
    std::string own = WithSlash(programFolder) + name;
    if (IsRegularFile(own)) {
        return own;
    }
    for (const std::string& folder : SharedFolders()) {
        if (IsRegularFile(folder + name)) {
            return folder + name;
        }
    }
    return {};
}
