// The checks a setting must pass before it is kept, in one place for everything that edits settings (the
// settings tool, the setting details dialog): each problem with the key of its translated text.
#pragma once

#include <string>
#include <vector>

#include "settings/settings_ll.h"
#include "settings/settings_ll_entry.h"

struct SettingProblem {
    std::string key;   // its text's key in the language files (section "frmMain"); empty: English only
    std::string text;  // the English text
};

// The problems of `setting`, in the order they are shown: a name filled in and unique in `list` (`replaces`,
// the entry `setting` is to replace, if any, does not count), an e-mail source that is not the collection
// folder, no move folder that is the collection folder, and not both job files and e-mail. The list's
// cursor is moved.
std::vector<SettingProblem> CheckSetting(SettingsLLEntry& setting, SettingsLL& list,
                                         const SettingsLLEntry* replaces);

// The same folder, by name (a final "/" aside) or, where both exist, by identity.
bool SameFolderName(std::string a, std::string b);
