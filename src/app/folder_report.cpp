/*
 * Compares the state of the settings' folders with that of the previous check and writes a line
 * only where it changed. Check walks the list and calls Note for each folder; Note reads the old
 * state from problems_ and records the new one in `seen`, which replaces problems_ at the end.
 */
#include "app/folder_report.h"

#include "core/dyn_string.h"

FolderReport::FolderReport(ServiceAccount account, Writer writer)
    : account_(std::move(account)), writer_(std::move(writer)) {}

void FolderReport::Check(SettingsLL& settings) {
    std::map<std::string, std::string> seen;
    settings.Rewind();
    while (auto* setting = static_cast<SettingsLLEntry*>(settings.Next())) {
        std::string name = setting->GetField(SettingsLLEntry::Name);
        Note(name, "collection folder", setting->GetField(SettingsLLEntry::Path), seen);
        // The separate e-mail folder counts only while e-mail is on and the setting selects it.
        if (DynString(setting->GetField(SettingsLLEntry::EMail)).IsTrue() &&
            DynString(setting->GetField(SettingsLLEntry::EmlUseSpecificDir)).ToInt() == 1) {
            Note(name, "e-mail source folder", setting->GetField(SettingsLLEntry::EmlSpecificDir), seen);
        }
    }
    // Settings that were removed are forgotten, so that they are reported afresh if they come back.
    problems_ = std::move(seen);
}

void FolderReport::Note(const std::string& setting, const char* what, const std::string& folder,
                        std::map<std::string, std::string>& seen) {
    // The folder is part of the key, so a setting given another path starts afresh.
    std::string key = setting + "\t" + folder;
    std::string problem = FolderProblem(folder, account_);
    auto before = problems_.find(key);
    bool known = before != problems_.end();
    // A folder seen for the first time and usable gives no line, while a problem that turns into a
    // different one is written again.
    if (!problem.empty() && (!known || before->second != problem)) {
        writer_("setting " + setting + ": " + what + " " + folder + " " + problem);
    } else if (problem.empty() && known && !before->second.empty()) {
        writer_("setting " + setting + ": " + what + " " + folder + " is usable again");
    }
    seen[key] = problem;
}
