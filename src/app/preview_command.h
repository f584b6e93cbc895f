// kelvane-settings preview SETTING FILE -o OUT.pdf: a dry run of one file with one setting (queue/dry_run.h)
// from the command line, so that an administrator sees what a setting prints before files arrive.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "settings/settings_ll_entry.h"

// The words after the setting's name: FILE and "-o OUT" (or "--output OUT", "--output=OUT") in any order.
struct PreviewArguments {
    std::string file;
    std::string output;
    std::string problem;  // a usage error, in words; empty when the words are sound
};
PreviewArguments ParsePreviewArguments(const std::vector<std::string>& words);

// Prints FILE with `setting` into OUT; what was written goes to `out`, why not to `err`, each line starting
// with "kelvane-settings: ". Needs a QGuiApplication. Returns 0 when OUT was written, else 1.
int RunPreview(SettingsLLEntry& setting, const PreviewArguments& arguments, std::ostream& out,
               std::ostream& err);
