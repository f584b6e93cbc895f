/*
 * Tests a whole setting for conflicts between its own fields and with the other settings in the
 * list, and collects the problems instead of stopping at the first. The move folders to test come
 * from the file type table, so a type added there is covered without a change here. An empty
 * result means that no check objected.
 */
#include "settings/setting_checks.h"

#include <strings.h>
#include <sys/stat.h>

#include "core/dyn_string.h"
#include "settings/file_types.h"
#include "settings/setting_fields.h"

bool SameFolderName(std::string a, std::string b) {
    // A lone "/" is kept, as stripping it would leave an empty name.
    while (a.size() > 1 && a.back() == '/') {
        a.pop_back();
    }
    while (b.size() > 1 && b.back() == '/') {
        b.pop_back();
    }
    struct stat first {};
    struct stat second {};
    // Device and inode together identify a folder, so a symbolic link or a path with ".." is
    // recognised as the same place. If stat fails for either path, the names are compared instead,
    // letter case included.
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return a == b;
}

std::vector<SettingProblem> CheckSetting(SettingsLLEntry& setting, SettingsLL& list,
                                         const SettingsLLEntry* replaces) {
    std::vector<SettingProblem> problems;
    const std::string name = setting.GetField(SettingsLLEntry::Name);
    if (name.empty()) {
        problems.push_back({"txtNameMustBeFilledIn", "Name must be filled in!"});
    }
    list.Rewind();
    while (auto* other = static_cast<SettingsLLEntry*>(list.Next())) {
        // The entry itself and the one it replaces are recognised by address, so keeping one's own
        // name is no clash.
        if (other != &setting && other != replaces && name == other->GetField(SettingsLLEntry::Name)) {
            problems.push_back({"txtNameMustBeUnique", "Name must be unique!"});
            break;
        }
    }
    const std::string path = setting.GetField(SettingsLLEntry::Path);
    const std::string source = setting.GetField(SettingsLLEntry::EmlSpecificDir);
    // Letter case aside, as the folder names have always been compared here.
    if (DynString(setting.GetField(SettingsLLEntry::EmlUseSpecificDir)).ToInt() == 1 &&
        ::strcasecmp(source.c_str(), path.c_str()) == 0) {
        problems.push_back(
            {"txtCollectionFolderEMailSource", "Collection folder and email source must be different!"});
    }
    // A file moved into the folder it was collected from would be printed again at every pass.
    for (const FileType& type : AllFileTypes()) {
        if (type.moveDir == FileType::kNone) {
            continue;
        }
        const std::string destination = setting.GetField(type.moveDir);
        if (!destination.empty() && SameFolderName(destination, path)) {
            // The id must have a row in the settings table, since the lookup's result is used
            // without a null test.
            problems.push_back({"", std::string(FindSettingField(type.moveDir)->name) +
                                        ": The destination folder of " + type.name +
                                        " files must not be the collection folder: a moved file would be "
                                        "printed again."});
        }
    }
    if (DynString(setting.GetField(SettingsLLEntry::UseJobs)).IsTrue() &&
        DynString(setting.GetField(SettingsLLEntry::EMail)).IsTrue()) {
        problems.push_back(
            {"", "UseJobs and EMail cannot both be set: a setting collects either by job files or e-mail."});
    }
    return problems;
}
