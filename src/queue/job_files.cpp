// Job files: the part of the folder monitor that queues files in the order a delivered job file lists them.
#include <strings.h>
#include <unistd.h>

#include "core/dyn_string.h"
#include "platform/file_search.h"
#include "queue/folder_monitor.h"
#include "queue/locked_name.h"
#include "settings/job_file_lines.h"

// Offers each line of the first job file found to the file types in AllFileTypes() order and stops
// at the first that accepts it, so a line is queued at most once. True means a job file was
// consumed, even when no line matched.
bool FolderMonitor::ReadJobFile(SettingsLLEntry& setting) {
    std::string folder = setting.GetField(SettingsLLEntry::Path);
    std::vector<std::string> jobFiles = Search(folder, "*.job");
    if (jobFiles.empty()) {
        return false;
    }
    std::string jobPath = JoinPath(folder, jobFiles.front());

    DynString content;
    content.LoadFromFile(jobPath.c_str());  // unreadable: treated as empty
    for (const JobFileLine& line : SplitJobFileLines(content.Text())) {
        for (const FileType& type : AllFileTypes()) {
            if (MatchJobLine(setting, type, line.name, line.extension)) {
                break;
            }
        }
    }
    ::unlink(jobPath.c_str());
    return true;
}

bool FolderMonitor::MatchJobLine(SettingsLLEntry& setting, const FileType& type, const std::string& name,
                                 const std::string& extension) {
    std::string mask =
        type.fixedMask ? std::string(type.fixedMask) : std::string(setting.GetField(type.mask));
    // Only a leading star is dropped and case is ignored: the mask "*.pdf" becomes ".pdf", which
    // accepts the extension ".PDF".
    if (!mask.empty() && mask.front() == '*') {
        mask.erase(0, 1);
    }
    if (mask.size() != extension.size() || ::strcasecmp(mask.c_str(), extension.c_str()) != 0) {
        return false;
    }
    // A type whose printer is NONE still claims the line: nothing is queued, and ReadJobFile tries
    // no later type for it.
    if (std::string(setting.GetField(type.printer)) == "NONE") {
        return true;
    }
    std::string settingName = setting.GetField(SettingsLLEntry::Name);
    std::string folder = setting.GetField(SettingsLLEntry::Path);
    QueueLocked(LockFile(name + extension, folder, type.name), type.name, folder, settingName);
    return true;
}
